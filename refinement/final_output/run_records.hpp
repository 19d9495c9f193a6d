#pragma once
// The files that collect the results of many runs: the saved reflections of
// a pattern (.sav, Rpa 2), the sequential-results file (.seq, Rpa below -1)
// and the closing line of the run-record file (.rpa, Rpa 1 and more).
#include <cstdint>

namespace qd::final_output {

// The unit of the saved-results file (.sav, Rpa 2), open during a
// pattern's pass: its header, the reflections of the pass between the two
// plot limits of the pattern (written by Final_Reflection_Pass), and the
// closing -100.
inline constexpr int Saved_Results_Unit = 11;
void Write_Saved_Results_Header(int32_t ip);
void Write_Saved_Results_End();

// The sequential-results file (job code + ".seq", Rpa below -1): started
// afresh for Rpa -3 (which becomes -2, so that the later runs of a series
// append), appended otherwise; the run's Chi2, the R-factors, volumes and
// weight fractions of the phases and every refined parameter. False (with
// the message) when it cannot be opened or written.
bool Write_Sequential_Results(float chi2_final);

// The closing line of the run-record file (.rpa, unit 2, Rpa 1 and more),
// which is then closed.
void Close_Run_Record();

}  // namespace qd::final_output
