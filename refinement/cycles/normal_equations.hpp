#pragma once
// Solution of the normal equations of a refinement cycle: the accumulated
// triangle of RJAC (row index not above column index) and VX become the
// covariance matrix and the damped shifts of the NPAR refined parameters.
#include <cstdint>
#include <span>

namespace qd::cycles {

// Results kept between cycles of one call of the driver.
struct Lsq_State {
  float COND_LSQ = 0.0f;  // infinity-norm condition estimate of the normal matrix
};
inline Lsq_State Lsq;

enum class Solve_Status { Solved, Singular_Diagonal };

// Mirrors the triangle, refuses a diagonal element below 1e-30 (reported
// on the listing, unit 7, and the screen; nothing is inverted), inverts the
// npar x npar matrix by Gauss-Jordan elimination in double precision with
// row equilibration and partial pivoting, and leaves in RJAC the inverse
// times max(1, chi2) and in VX the shifts. A shift whose sign differs from
// the last accepted one (prev_shift, npar entries, zero at the start; zero
// counts as positive) and whose size is at least 0.75 of it is halved and
// not stored; every other shift is accepted and stored. A vanishing pivot
// (below 1e-37) ends the program.
Solve_Status Solve_Normal_Equations(int32_t npar, float chi2, std::span<float> prev_shift);

}  // namespace qd::cycles
