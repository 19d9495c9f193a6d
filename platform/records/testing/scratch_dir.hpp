#pragma once
// A folder of the test process's own inside the test's temporary folder:
// the test programs of other builds may run at the same time in the same
// temporary folder and write files of the same names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fixture {

inline std::string Scratch_Dir() {
  static const std::string dir = [] {
    const std::string d = ::testing::TempDir() + "/qs_" + std::to_string(::getpid());
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace fixture
