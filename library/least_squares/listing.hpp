#pragma once
// The listing of a fit's result on an open text unit: correlations above
// the threshold, the refined parameters with their deviations, final Chi2.
#include <span>

#include "least_squares/state.hpp"

namespace vdl::least_squares {

// After LM_Der or LM_Dif. Turns Lsq_Correlation into correlations in percent
// (a second call prints the same report).
void Write_LSQ_Output(float chi2, int unit, const LSQ_Conditions& conditions, const LSQ_State& state);

// The same report preceded by the agreement factors of the fitted curve and
// the final F-lambda; with write_fit_file, the curve goes to "LM_fit.xy"
// (x, observed, calculated, sqrt(1/w)) in the current directory.
void Write_LSQ_Output_Fit(float chi2, float flambda, int32_t m, std::span<const float> x,
                          std::span<const float> yobs, std::span<const float> ycalc, std::span<const float> w,
                          int unit, const LSQ_Conditions& conditions, const LSQ_State& state,
                          bool write_fit_file = false);

}  // namespace vdl::least_squares
