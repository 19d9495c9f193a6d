#pragma once
// A qd2k job of a benchmark (read and set up by job_setup.hpp): the text of
// its files edited, and one refinement cycle timed.
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "job_setup.hpp"
#include "qd/cycles/cycles.hpp"
#include "qd/run_state/run_state.hpp"

namespace bench {

// The whole text of a file ("" when it cannot be read).
inline std::string File_Text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the first occurrence of from in text, if any.
inline void Replace_First(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
}

// Seconds of one refinement cycle of the job set up.
inline double Time_One_Cycle() {
  qd::Pcr.NCY = 1;
  int32_t skip = 0;
  const auto start = std::chrono::steady_clock::now();
  qd::cycles::Run_Refinement_Cycles(skip, qd::Pcr.NREFPAR);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
