#pragma once
// The lines a set-up step writes on the listing (unit 7), through a scratch
// file named per process.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"

namespace setup_test {

template <typename F>
std::vector<std::string> Listing_Of(F&& step) {
  const std::string file = "listing_" + std::to_string(::getpid()) + ".out";
  records::Close(7);
  records::Open(7, file);
  try {
    step();
  } catch (...) {  // a stop: the file goes all the same
    records::Close(7);
    std::remove(file.c_str());
    throw;
  }
  records::Close(7);
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::remove(file.c_str());
  return lines;
}

// The run arrays of one pattern with small dimensions.
inline void Small_Run(int32_t params = 10) {
  qd::Deallocate_Refinement_Arrays();
  qd::Dim = {};
  qd::Dim.MaxPOINT = 10;
  qd::Dim.MaxREFLX = 10;
  qd::Dim.MaxPARAM = params;
  qd::Dim.MaxOVERL = 5;
  qd::Dim.NPATT = 1;
  qd::Allocate_Refinement_Arrays();
}

}  // namespace setup_test
