#pragma once
// The cycle listing: after the normal equations of a cycle are solved, the
// solution is applied to every refined quantity of the atoms, the phases
// and the patterns by the one shift rule (shift_rule.hpp), and the cycle is
// reported on the listing (unit 7, every cycle or only the last one), the
// summary (unit 8, the last cycle) and the record file (unit 2, the last
// cycle when JCIL > 0), with a few lines on the screen.
//
// The global chi-square listed at the end of a cycle is Pcr.Chi2_Global,
// set by the cycle driver before the call.
#include <array>
#include <cstdint>
#include <string>

#include "qd/agreement/agreement.hpp"
#include "qd/cycle_listing/shift_rule.hpp"

namespace qd::cycle_listing {

// The state of one cycle's listing, reset at each call of
// Write_Cycle_Parameters and shared by its sections.
struct Cycle_Listing_State {
  agreement::Fit_Labels Labels;  // "L.S.", "M.L." for a used pattern of IWGT 1
  Stored_Marks Marks;
  int32_t N_Out = 0;  // parameters stopped at a limit
  // Shift and listed sigma of the quantities of the atom or pattern at hand.
  std::array<float, 1800> Shifts{}, Sigmas{};
  std::array<float, 5> Factors{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};  // listing factors of a layered phase
};
inline Cycle_Listing_State Listing;

// Applies and lists the solution of cycle `cycle`; stop_code is one of the
// listing codes of agreement.hpp (123 the converged model, its shifts
// zero). Final: agreement::Final_Listing (the last cycle, the converged
// model or the model a run that did not converge leaves); Full: Final, or
// every cycle when ISHOR is 0.
void Write_Cycle_Parameters(int32_t cycle, int32_t stop_code);

// Shifts and lists the profile parameters of phase ph in pattern p.
void Write_Profile_Cycle_Parameters(int32_t p, int32_t ph, int32_t& n_out, bool full, bool final,
                                    Stored_Marks& marks);

// The first model feature of the job that the cycle listing cannot apply
// yet, by name; empty when there is none. The cycle driver refuses such a
// job before its first cycle.
std::string Unsupported_Cycle_Feature();

// The principal axes of the displacement ellipsoid of an atom of phase ph
// on the listing (unit 7): coef holds beta11, beta22, beta33, beta12,
// beta13, beta23 times 10^4. The eigenvalues of U in the orthonormal frame
// with their eigenvectors, Uequiv and Bequiv, then, for a positive
// (semi-)definite tensor, the r.m.s. displacements and their angles with
// the cell axes.
void Write_ADP_Eigen(int32_t ph, const std::array<float, 6>& coef);

}  // namespace qd::cycle_listing
