#pragma once
// The refinement analysis of a powder pattern (Ana), in the summary and the
// run-record file.
#include <array>
#include <cstdint>

#include "qd/run_state/run_state.hpp"

namespace qd::final_output {

// A value per phase ([ph - 1]).
using Phase_Row = std::array<float, Max_Phases>;

// The seed of the Poisson draws of the refinement analysis: all zero, so
// that the generator is seeded from the clock; a test sets its own.
inline std::array<int32_t, 8> Analysis_Seed{};
// Points without contributing reflections enter the analysis's point sums
// too (never set by the control file).
inline bool All_Points_Flag = false;
// 1 widens the excluded regions of the analysis by each reflection's
// profile range; 0 in this build.
inline float Peak_Range_Factor = 0.0f;

// True exactly when a <= x <= b (false when any of them is NaN).
bool Value_In_Range(float x, float a, float b);

// The position of reflection r of pattern p as the analysis places it:
// the stored position with the pattern's zero and the shifts of its x
// unit; counted false leaves out the base zero of a time-of-flight
// pattern, as for the neighbours of the reflection being counted.
float Analysis_Position(int32_t r, int32_t p, bool counted);

// The analysis of the refinement of powder pattern p, appended to the
// summary (unit 8) and, for Rpa above 0, to the run-record file (unit 2):
// the range of the reflections, their widths and effective number at
// three levels of overlap, the misfit of four regions, the expected
// R-factors of pure counting statistics, the refined parameters by kind,
// the phases' sharpest reflections and ratios, the estimates of SCOR, the
// parameters met in several places and the verdict. C, RB, RF are the
// phases' chi-square sums of integrated intensities, Bragg and RF factors;
// I their observed intensity sums, replaced by the phase fractions.
// Ratios with a zero denominator are written as 0.
void Write_Refinement_Analysis(int32_t p, int32_t nphase, int32_t nvaried, const Phase_Row& C,
                               const Phase_Row& RB, const Phase_Row& RF, Phase_Row& I);

}  // namespace qd::final_output
