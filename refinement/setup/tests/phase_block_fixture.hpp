#pragma once
// One phase contributing with profile 5 to one pattern, every phase slot
// zero, and the listing of a step as lines without their trailing blanks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "listing_capture.hpp"
#include "qd/run_state/run_state.hpp"

namespace setup_test {

inline std::vector<std::string> Listed(const std::function<void()>& step) {
  std::vector<std::string> lines = Listing_Of(step);
  for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  return lines;
}

inline bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

class Phase_Block_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    qd::Fresh_Run_State();
    qd::Phase_Pat(1, 1).Contrib = 1;
    qd::Phase_Pat(1, 1).Npr = 5;
  }
};

}  // namespace setup_test
