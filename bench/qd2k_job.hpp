#pragma once
// A qd2k job of a benchmark (read and set up by job_setup.hpp): the text of
// its files edited, and one refinement cycle timed.
#include <chrono>
#include <cstdint>
#include <string>

#include "cycles/cycles.hpp"
#include "job_setup.hpp"
#include "run_state/run_state.hpp"

namespace bench {

// Seconds of one refinement cycle of the job set up.
inline double Time_One_Cycle() {
  qd::Pcr.NCY = 1;
  int32_t skip = 0;
  const auto start = std::chrono::steady_clock::now();
  qd::cycles::Run_Refinement_Cycles(skip, qd::Pcr.NREFPAR);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
