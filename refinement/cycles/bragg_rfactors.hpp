#pragma once
// Bragg and structure-factor R-factors of every phase in every 2theta
// pattern, from the observed counts apportioned among the overlapping
// reflections in proportion to their calculated shares; the intensities of
// profile-matching phases (|JBT| = 2) are rescaled to the apportioned ones.
#include <cstdint>

namespace qd::cycles {

// R_B goes to Phase_Pat(ph, ip).R_Bragg; the factors are listed on unit 7
// when listing is true and always shown on the screen. Patterns that are not
// 2theta patterns, and integrated data, are reported as not yet supported.
void Calc_Bragg_Rfactors(bool listing, int32_t option);

}  // namespace qd::cycles
