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

// The sums and R factors of pattern ip from Y, YC, VAR, the background and
// the points' contributing ranges (profile_cw::KR); when
// cycle is the last cycle (NCY) or conv is 123, also Scor, reported on the
// listing (unit 7) and the summary (unit 8).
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
