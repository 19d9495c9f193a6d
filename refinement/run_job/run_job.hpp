#pragma once
// One run of a control file: its job files opened, the listings stamped,
// the control file read and the run set up, then the refinement cycles, and
// the closing lines with the CPU time and the end date.
//
// This build has no global searches and no final output yet: a search job
// ends with a "not yet supported" message, and the final output is reported
// as not yet supported after a normal end of the cycles.
#include <cstdint>
#include <optional>

namespace qd::run_job {

// mode 1 reads the job's ".new" control file, any other mode its ".pcr";
// plot_request goes to the control-file reader. Every error ends the
// program through the stop box.
void Run_Pcr_Job(int32_t mode, std::optional<int32_t> plot_request = std::nullopt);

}  // namespace qd::run_job
