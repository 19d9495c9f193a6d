#pragma once
// A folder of the test process's own inside the test's temporary folder:
// the test programs of other builds may run at the same time in the same
// temporary folder and write files of the same names. The folder is removed
// when the process ends, unless QS_KEEP_SCRATCH is set (to look at the files
// of a failed test).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fixture {

inline std::string Scratch_Dir() {
  static const std::string dir = [] {
    const std::string d = ::testing::TempDir() + "/qs_" + std::to_string(::getpid());
    std::filesystem::create_directories(d);
    if (std::getenv("QS_KEEP_SCRATCH") == nullptr)
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(::testing::TempDir() + "/qs_" + std::to_string(::getpid()), ignored);
      });
    return d;
  }();
  return dir;
}

}  // namespace fixture
