#pragma once
// Test support of the cycle's listings: a small run allocated from given
// dimensions, and listing units opened on scratch files and read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"

namespace fixture {

// Fresh dimensions and run arrays: max_param parameters, max_point points
// and max_reflx reflections per pattern, one pattern; no parameter has
// limits (the control-file reader clears NUMPAR) and the increments and
// covariances start at zero (a run's arrays start unset, as the normal
// equations overwrite them).
inline void Small_Run(int32_t max_param, int32_t max_point = 4, int32_t max_reflx = 4) {
  qd::Dim = qd::Run_Dimensions{};
  qd::Dim.MaxPOINT = max_point;
  qd::Dim.MaxREFLX = max_reflx;
  qd::Dim.MaxOVERL = 2;
  qd::Dim.MaxPARAM = max_param;
  qd::Dim.NPATT = 1;
  qd::Allocate_Refinement_Arrays();
  for (int32_t& n : qd::Arr.NUMPAR) n = 0;
  std::fill(qd::Arr.VX.begin(), qd::Arr.VX.end(), 0.0f);
  std::fill(qd::Arr.RJAC.begin(), qd::Arr.RJAC.end(), 0.0f);
}

struct Scratch_Units {
  std::map<int, std::string> files;

  explicit Scratch_Units(std::initializer_list<int> units) {
    for (int u : units) {
      const std::string f = ::testing::TempDir() + std::to_string(::getpid()) + "_unit" + std::to_string(u) +
                            ".txt";
      records::Open_Options o;
      o.status = records::Open_Status::Replace;
      o.action = records::Open_Action::Write;
      records::Open(u, f, o);
      files[u] = f;
    }
  }
  ~Scratch_Units() {
    for (auto& [u, f] : files) {
      records::Close(u);
      std::remove(f.c_str());
    }
  }
  // The lines written so far on the unit (the unit is closed and reopened
  // for appending).
  std::vector<std::string> Lines(int u) {
    records::Close(u);
    std::vector<std::string> lines;
    std::ifstream in(files[u]);
    for (std::string s; std::getline(in, s);) lines.push_back(s);
    records::Open_Options o;
    o.status = records::Open_Status::Unknown;
    o.action = records::Open_Action::Write;
    o.position = records::Open_Position::Append;
    records::Open(u, files[u], o);
    return lines;
  }
};

}  // namespace fixture
