#pragma once
// A fresh directory per test, with helpers to make and read files byte for
// byte. Every unit still open is closed after the test.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/records/records.hpp"

class Units_Test : public ::testing::Test {
 protected:
  std::filesystem::path dir;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("qs-units-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    records::Close_All();
    std::filesystem::remove_all(dir);
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  void Make(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Bytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Names of the entries of the test directory (or of a folder in it), in
  // the order of their names.
  std::vector<std::string> Entries(const std::string& folder = "") const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir / folder))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs writes under a file-size limit of 4096 bytes (SIGXFSZ ignored),
  // the limit and the signal put back afterwards.
  static void Under_Size_Limit(const std::function<void()>& writes) {
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    writes();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
  }
  // All records of a formatted unit up to its end, and the status that ended them.
  static std::vector<std::string> Records(int unit, int* end_status = nullptr) {
    std::vector<std::string> out;
    std::string r;
    int st;
    while ((st = records::Read_Record(unit, r)) == records::Ok) out.push_back(r);
    if (end_status) *end_status = st;
    return out;
  }
};

inline records::Open_Options Opts(records::Open_Status s, records::Open_Action a,
                                  records::Open_Position p = records::Open_Position::As_Is,
                                  records::Open_Form f = records::Open_Form::Formatted,
                                  records::Open_Access acc = records::Open_Access::Sequential) {
  records::Open_Options o;
  o.status = s;
  o.action = a;
  o.position = p;
  o.form = f;
  o.access = acc;
  return o;
}
