#pragma once
// Blocks of the listing and the summary: the Bragg R-factors, volumes and
// weight fractions of the phases of a pattern after its reflection pass,
// and the dimensions block that ends the listing.
#include <array>
#include <cstdint>

#include "qd/run_state/run_state.hpp"

namespace qd::final_output {

// The weight fractions (in %) of the phases of pattern ip from their scale,
// cell volume, ATZ and Brindley factor (a Brindley factor below 1e-4 becomes
// 1), with their standard deviations; magnetic-only and non-contributing
// phases get 0.
void Weight_Fractions(int32_t ip, std::array<float, Max_Phases>& fraction,
                      std::array<float, Max_Phases>& sigma);

// The block of Bragg R-factors, volumes and weight fractions of the phases
// of pattern ip, on the listing and the summary, with a BRAG record of each
// phase in the run-record file (Rpa 1 and more).
void Write_Bragg_Block(int32_t ip);

// The closing block of the listing on the unit: the run's dimensions with
// the memory of its arrays, then the fixed limits of this build.
void Write_Dimensions_Report(int unit);

}  // namespace qd::final_output
