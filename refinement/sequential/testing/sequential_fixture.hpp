#pragma once
// The fixture of the sequential tests: a scratch working directory, a fresh
// message state and a fake run of one job that records the data file it was
// given and leaves the listings and result files a run writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/sequential/sequential.hpp"
#include "vdl/messages/recording.hpp"

namespace fixture {

namespace fs = std::filesystem;
namespace msg = vdl::messages;

inline std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Touch(const std::string& name, const std::string& text = "x\n") { std::ofstream(name) << text; }

class Sequential_Test : public ::testing::Test {
 protected:
  fs::path home, dir;
  void SetUp() override {
    home = fs::current_path();
    dir = fs::path(fixture::Scratch_Dir()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    msg::Start_Recording();
    qd::Msg.Unit = 6;
    qd::Dim.NPATT = 1;
    qd::Pcr.NPHASE = 1;
    qd::Seq_File_Count = 0;
    Runs.clear();
  }
  void TearDown() override {
    records::Close_All();
    fs::current_path(home);
    fs::remove_all(dir);
  }

 public:
  // The data files the fake run was given, and what it leaves behind.
  static inline std::vector<std::string> Runs;
  static bool Fake_Run() {
    Runs.push_back(qd::Pcr.File_Names[1] + qd::Pcr_Pat(1).Data_Ext);
    EXPECT_EQ(qd::Msg.Unit, qd::sequential::Log_Unit);
    for (const char* f : {"job.out", "job.sum", "job.prf", "job1.hkl", "job12.hkl", "job_1.dis"})
      Touch(f, qd::Pcr.File_Names[1] + "\n");
    qd::Stats[0].Chi2 = 1.234f * static_cast<float>(Runs.size());
    return true;
  }
  static float Chi2() { return qd::Stats[0].Chi2; }
  static inline std::vector<std::string> Screen;
  static void Show(std::string_view line) { Screen.emplace_back(line); }
};

}  // namespace fixture
