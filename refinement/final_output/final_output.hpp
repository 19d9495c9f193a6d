#pragma once
// The end of a finished run: Write_Final_Output turns the refined state into
// the result files (the control-file rewrite, the calculated profile with
// its background, the profile files of the patterns) while the listing
// (unit 7) and the summary (unit 8) are still open.
//
// This build writes the profile file for the plotter (Prf 1) and the column
// profile file (Prf 3 and -3). The other result files of the end of a run
// are reported as not yet supported when the control file asks for them.
#include <array>
#include <cstdint>
#include <string>

#include "run_state/run_state.hpp"

namespace qd::final_output {

// Per pattern ([p - 1]): the largest observed or calculated-plus-background
// intensity and the smallest background value, filled by Write_Final_Output.
inline std::array<float, Max_Patterns> Pattern_Ymax{};
inline std::array<float, Max_Patterns> Pattern_Ymin{};

// The first output the control file asks for that this build cannot write,
// by its field and value ("Hkl = 2, pattern 1"); empty when there is none.
// The run refuses such a file as soon as it is read.
std::string Unsupported_Output();

// Writes the result files of the run. False (with the message on the
// screen) when one of them could not be written: the control file, or a
// profile file that could not be opened, written or renamed into place.
bool Write_Final_Output(int32_t max_phases = Max_Phases);

// The closing block of the listing on the unit: the run's dimensions with
// the memory of its arrays, then the fixed limits of this build.
void Write_Dimensions_Report(int unit);

// The profile file of pattern ip for the plotter on unit 17 (open for
// writing): its head with the zero shift, the observed and calculated
// profiles, the nref reflections with their positions, the excluded
// regions and, when nvk_total is not 0, the propagation vectors with the
// vector index of every reflection. Fixed-width fields: a value too wide
// for its field is written as asterisks, as the plotter's layout has it.
void Write_Prf_File(int32_t ip, int32_t nvk_total, int32_t nref, float zero, float ymax);

// The tab-separated column listing of pattern ip on unit 17 (open for
// writing): layout 3 (points, then reflections) or -3 (points and
// reflections side by side, only when there are no more reflections than
// points: otherwise PL_PRF becomes 3). Any other PL_PRF writes nothing. A
// value too wide for its field is written with fewer decimals, or wider,
// never as asterisks, so that column readers can load every line.
void Write_XY_Bragg_File(int32_t ip, int32_t nref, int32_t nvk_total, float ymin, float ymax);

}  // namespace qd::final_output
