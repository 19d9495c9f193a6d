#pragma once
// Shared by the tests that run wqd2k's engine in the test process on a copy
// of the PbSO4 example with the live plot on (Ls2 = 4), over the helpers of
// qd2k's tests: a fresh job folder with the committed control file, and the
// working directory and home of the program for the length of a scope.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../qd2k/tests/qd2k_job.hpp"

namespace pbso4_job {

namespace fs = std::filesystem;
using qd2k_job::Bytes;
using qd2k_job::Lines;

// The example's neutron data and the committed control file in a fresh
// folder, with a home folder of its own inside.
inline fs::path Job_Folder(const std::string& prefix) {
  std::string example_pcr;
  const fs::path dir = qd2k_job::Job_Folder(prefix, example_pcr);
  fs::create_directories(dir / "home");
  fs::copy_file(fs::path(QS_TEST_DATA) / "pbso4.pcr", dir / "pbso4.pcr");
  return dir;
}

struct Scoped_Place {
  fs::path before = fs::current_path();
  std::string home;
  explicit Scoped_Place(const fs::path& dir) {
    const char* h = std::getenv("HOME");
    home = h ? h : "/";
    ::setenv("HOME", (dir / "home").c_str(), 1);
    fs::current_path(dir);
  }
  ~Scoped_Place() {
    fs::current_path(before);
    ::setenv("HOME", home.c_str(), 1);
  }
};

}  // namespace pbso4_job
