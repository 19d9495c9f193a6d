#pragma once
// The listing of a fit's result on an open text unit: correlations above
// the threshold, the refined parameters with their deviations, final Chi2.
#include "least_squares/state.hpp"

namespace vdl::least_squares {

// After LM_Der or LM_Dif. Turns Lsq_Correlation into correlations in percent
// (a second call prints the same report).
void Write_LSQ_Output(float chi2, int unit, const LSQ_Conditions& conditions, const LSQ_State& state);

}  // namespace vdl::least_squares
