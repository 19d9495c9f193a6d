#pragma once
// Agreement factors of a profile pattern after a cycle: the sums and R
// factors over the points outside the excluded regions and their twins
// over the points with Bragg contributions (Stats(p), run_state.hpp), the
// serial-correlation factor Scor of the standard deviations, the derived
// expected R factor and Chi2, and the reliability-factor listing.
//
// A ratio whose denominator is zero (no counted point, no point with Bragg
// contributions, no more points than refined parameters) is set to 0, never
// to an infinity or a NaN.
#include <array>
#include <cstdint>
#include <string>

namespace qd::agreement {

// How the agreement and the parameters of a cycle are listed (its stop
// code): a cycle, whose listing is the final one when it is cycle NCY; the
// converged model (123), final, its shifts zero; the model a run that did
// not converge leaves, final, its shifts zero; a cycle whose model the
// final listing gives after it, never final.
inline constexpr int32_t Cycle_Listed = 0;
inline constexpr int32_t Converged_Listed = 123;
inline constexpr int32_t Unconverged_Listed = 124;
inline constexpr int32_t Cycle_Before_Final = 1;
// The listing of cycle `cycle` with that code is the final one.
inline bool Final_Listing(int32_t cycle, int32_t code, int32_t ncy) {
  return code == Converged_Listed || code == Unconverged_Listed || (code == Cycle_Listed && cycle == ncy);
}

// The sums and R factors of pattern ip from Y, YC, VAR, the background and
// the points' contributing ranges (profile_cw::KR); when the listing of
// the cycle with the code conv is the final one, also Scor, reported on
// the listing (unit 7) and the summary (unit 8).
void Calc_Sigma_Correction(int32_t ip, int32_t cycle, int32_t conv);

// Dof, Rexp, Chi2, Chi2_Dev, Nsigma_GoF and DW_Expected of pattern ip with
// their Bragg twins, from the sums of the same cycle and the point counts
// N_Used and N_Bragg. Dof is the number of points less the refined
// parameters per pattern, 0 when there are not more points than those.
void Calc_Rfactor_Stats(int32_t ip);

// The fit label of each pattern, "L.S." or "M.L.".
using Fit_Labels = std::array<std::string, 80>;

// The reliability factors of pattern ip: the listing when list, the summary
// and (JCIL > 0) the record file on unit 2 when final, four screen lines
// always; Rexp_Net and Rexp_Net_B are updated.
void Write_Rfactors(int32_t ip, bool list, bool final, int32_t cycle, const Fit_Labels& labels);

}  // namespace qd::agreement
