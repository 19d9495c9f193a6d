#pragma once
// Solution of the normal equations of a refinement cycle: the accumulated
// triangle of RJAC (row index not above column index) and VX become the
// covariance matrix and the damped shifts of the NPAR refined parameters.
#include <cstdint>
#include <span>

#include "qd/run_state/run_state.hpp"

namespace qd::cycles {

// Results kept between cycles of one call of the driver.
struct Lsq_State {
  float COND_LSQ = 0.0f;  // infinity-norm condition estimate of the normal matrix
};
inline Lsq_State Lsq;

enum class Solve_Status { Solved, Singular_Diagonal };

// Replaces the full n x n matrix a (1-based, as RJAC) by its inverse and
// the n-vector b (as VX) by the solution a^-1 b, and sets cond to the
// infinity-norm condition estimate; the work is done in double precision
// with row equilibration and partial pivoting. n < 1 sets cond to 0 and
// leaves the rest; n = 1 sets cond to 1. A pivot (or the single element,
// or a whole row) below 1e-37 in magnitude is reported on the listing and
// the screen and ends the program.
Solve_Status Invert_Normal_Matrix(Run_Array<float>& a, Run_Array<float>& b, int32_t n, float& cond);
// The same with the pivots taken in panels of block (at least 1) columns;
// the panel's size changes no bit of the results, only the speed.
Solve_Status Invert_Normal_Matrix_Blocked(Run_Array<float>& a, Run_Array<float>& b, int32_t n, float& cond,
                                          int32_t block);

// Mirrors the triangle, refuses a diagonal element below 1e-30 (reported
// on the listing, unit 7, and the screen; nothing is inverted), inverts the
// npar x npar matrix by Gauss-Jordan elimination in double precision with
// row equilibration and partial pivoting, and leaves in RJAC the inverse
// times max(1, chi2) and in VX the shifts. A shift whose sign differs from
// the last accepted one (prev_shift, npar entries, zero at the start; zero
// counts as positive) and whose size is at least 0.75 of it is halved and
// not stored; every other shift is accepted and stored. A vanishing pivot
// (below 1e-37) ends the program (Invert_Normal_Matrix).
Solve_Status Solve_Normal_Equations(int32_t npar, float chi2, std::span<float> prev_shift);

}  // namespace qd::cycles
