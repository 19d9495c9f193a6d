#pragma once
// A control file of the working directory read and its run set up, as the
// console program does it, for the benchmarks that time a stage of a run.
#include <string>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/messages/sink.hpp"

namespace bench {

// Reads code.pcr and sets the run up (units 7 and 8 rewritten); false when
// it cannot be.
inline bool Set_Up_Job(const std::string& code) {
  records::Close(7);
  records::Close(8);
  qd::Deallocate_Refinement_Arrays();
  qd::console::Start_Console(vdl::messages::Silent_Sink);
  qd::Pcr.File_Names[0] = code;
  qd::Pcr.File_Names[1].clear();  // the data file of this job, not of the last one
  qd::pcr_reader::Caller.Ask_Keyboard = false;
  qd::pcr_reader::Read_Pcr(code + ".pcr");
  records::Close(1);
  qd::console::Open_Job_Files_Con(2, 0, 0);
  return qd::setup::Setup_Refinement() == qd::setup::Setup_Exit::Normal;
}

}  // namespace bench
