#pragma once
// One run of a control file: its job files opened, the listings stamped,
// the control file read and the run set up, then the refinement cycles, and
// the closing lines with the CPU time and the end date.
//
// After a normal end of the cycles the result files are written
// (final_output). This build has no global searches: a search job ends with
// a "not yet supported" message.
#include <cstdint>
#include <optional>

namespace qd::run_job {

// mode 1 reads the job's ".new" control file, any other mode its ".pcr";
// plot_request goes to the control-file reader. Every error of the job
// files and the control file ends the program through the stop box. True
// when the run and every file it wrote succeeded; false after an abnormal
// end of the cycles or a result file, listing or summary that could not be
// written (each reported on the screen).
bool Run_Pcr_Job(int32_t mode, std::optional<int32_t> plot_request = std::nullopt);

}  // namespace qd::run_job
