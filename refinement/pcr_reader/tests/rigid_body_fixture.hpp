#pragma once
// Control files of a rigid-body phase built on the single-pattern PbSO4
// file: its flag line and atom block replaced.
#include <cstdio>
#include <string>
#include <vector>

#include "reader_fixture.hpp"

namespace fixture {

// The PbSO4 file whose phase has Jbt 4, nat atoms given by atom_lines and
// furth further parameters given by further_lines after its profile block.
inline std::string Rigid_Body_File(const std::string& single_pcr, int nat,
                                   const std::vector<std::string>& atom_lines, int furth = 0,
                                   const std::vector<std::string>& further_lines = {}) {
  char flags[120];
  std::snprintf(flags, sizeof flags, "%4d   0   0 0.0 0.0 1.0   4   0   0   0 %4d         0.000   0   5   0",
                nat, furth);
  return Edited(single_pcr, {{28, 1, {flags}}, {33, 10, atom_lines}, {56, 0, further_lines}});
}

// The four lines of a group's first atom.
inline std::vector<std::string> Head_Lines(const std::string& label, const std::string& values18,
                                           const std::string& values916, int deg, int kind) {
  return {label + "  C      " + values18 + "   0", "   0 0 0 0 0 0 0 0",
          "   " + values916 + " " + std::to_string(deg) + " " + std::to_string(kind), "   0 0 0 0 0 0 0"};
}

}  // namespace fixture
