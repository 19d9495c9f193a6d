#pragma once
// Shared by the tests that run wqd2k's engine in the test process on a copy
// of the PbSO4 example with the live plot on (Ls2 = 4): a fresh job folder,
// its files, and the program from start-up with a home of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace pbso4_job {

namespace fs = std::filesystem;

inline std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A fresh folder named by the prefix, the test and the process, holding
// the example's neutron data and the committed control file (Ls2 = 4), with
// a home folder of its own inside.
inline fs::path Job_Folder(const std::string& prefix) {
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const fs::path dir = fs::temp_directory_path() / (prefix + test + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4/neutron.dat", dir / "neutron.dat");
  fs::copy_file(fs::path(QS_TEST_DATA) / "pbso4.pcr", dir / "pbso4.pcr");
  return dir;
}

// The working directory and HOME of the test, put back at the end of scope.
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
