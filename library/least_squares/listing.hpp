#pragma once
// The listing of a fit's result on an open text unit: correlations above
// the threshold, the refined parameters with their deviations, final Chi2.
#include <span>
#include <string>

#include "vdl/least_squares/state.hpp"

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

// The report after LM_Der_Tikhonov for the n free parameters given as
// vectors; names are written at the given fixed length. Multiplies
// Lsq_Correlation (fractions) by 100: call it once per fit.
void Write_LSQ_Output_Tikhonov(float chi2, int unit, const LSQ_Conditions& conditions,
                               std::span<const float> values, std::span<const float> sigmas,
                               std::span<const std::string> names, std::size_t name_length);

}  // namespace vdl::least_squares
