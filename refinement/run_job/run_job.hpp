#pragma once
// One run of a control file: its job files opened, the listings stamped,
// the control file read and the run set up, then the refinement cycles, and
// the closing lines with the CPU time and the end date.
//
// A control file that asks for a global search runs it in place of the
// cycles: simulated annealing, or the Monte Carlo search, which refuses
// before the set-up ("not yet supported") a job it has no structure factor
// or no limits for. After the cycles or the search the result files are
// written (final_output).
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
