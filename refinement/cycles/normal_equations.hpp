#pragma once
// Solution of the normal equations of a refinement cycle: the accumulated
// triangle of RJAC (row index not above column index) and VX become the
// covariance matrix and the damped shifts of the NPAR refined parameters.
#include <cstdint>
#include <span>
#include <vector>

#include "qd/run_state/run_state.hpp"

namespace qd::cycles {

// Results kept between cycles of one call of the driver.
struct Lsq_State {
  float COND_LSQ = 0.0f;  // infinity-norm condition estimate of the normal matrix
};
inline Lsq_State Lsq;

// Unresolved: a pivot fell below the resolution asked for (nothing is
// changed).
enum class Solve_Status { Solved, Singular_Diagonal, Unresolved };

// A pivot below the resolution: its column (1-based) and its magnitude on
// the equilibrated rows.
struct Faint_Pivot {
  int32_t k = 0;
  double pivot = 0.0;
};

// Replaces the full n x n matrix a (1-based, as RJAC) by its inverse and
// the n-vector b (as VX) by the solution a^-1 b, and sets cond to the
// infinity-norm condition estimate; the matrix, the vector and the work
// are double, with row equilibration and partial pivoting (the normal
// matrix of a basis with a far origin, a background polynomial about one
// end of its range, is conditioned some 1e7: in double its solution is
// that of any other origin). n < 1 sets cond to 0 and leaves the rest;
// n = 1 sets cond to 1. A pivot (or the single element, or a whole row)
// below 1e-37 in magnitude is reported on the listing and the screen and
// ends the program.
Solve_Status Invert_Normal_Matrix(Run_Array<double>& a, Run_Array<double>& b, int32_t n, float& cond);
// The same with the pivots taken in panels of block (at least 1) columns;
// the panel's size changes no bit of the results, only the speed. With a
// resolution, pivots of the equilibrated rows below it leave a, b and cond
// as they were and give Unresolved, with those pivots in faint.
Solve_Status Invert_Normal_Matrix_Blocked(Run_Array<double>& a, Run_Array<double>& b, int32_t n, float& cond,
                                          int32_t block, double resolution = 0.0,
                                          std::vector<Faint_Pivot>* faint = nullptr);

// Mirrors the triangle, refuses a diagonal element below 1e-30 (reported
// on the listing, unit 7, and the screen; nothing is inverted), inverts the
// npar x npar matrix by Gauss-Jordan elimination in double precision with
// row equilibration and partial pivoting, and leaves in RJAC the inverse
// times max(1, chi2) and in VX the shifts, both double. A parameter the
// data do not tell from those before it (the pivot of its column on the
// equilibrated rows below 1e-12: the float derivatives resolve no more)
// keeps its value at this cycle, said on the listing and the screen: its
// shift is 0, its variance the inverse of its diagonal times that pivot,
// its covariances with the others 0. A shift whose sign differs from
// the last accepted one (prev_shift, npar entries, zero at the start; zero
// counts as positive) and whose size is at least 0.75 of it is halved and
// not stored; every other shift is accepted and stored. A vanishing pivot
// (below 1e-37) ends the program (Invert_Normal_Matrix).
Solve_Status Solve_Normal_Equations(int32_t npar, float chi2, std::span<float> prev_shift);

}  // namespace qd::cycles
