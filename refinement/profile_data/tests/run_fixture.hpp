#pragma once
// A scratch directory as the working directory, small run arrays, the
// recording message sink, and a state with npatt patterns whose data files
// are given by name and layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/recording.hpp"

namespace fixture {

namespace fs = std::filesystem;
namespace msg = vdl::messages;

inline std::string Data_Path(const std::string& name) { return std::string(QS_TEST_DATA) + "/" + name; }

inline void Write_File(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

inline std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A step that must stop, what it is prepared with, and what the screen shows.
struct Stop_Case {
  const char* what;
  std::function<void()> prepare;
  std::function<void()> step;
  const char* screen;
};

class Run_Test : public ::testing::Test {
 protected:
  fs::path dir, home;

  // A test may call SetUp again for each of its cases: home stays the
  // folder the test started in, so that TearDown goes back there and not
  // into the scratch folder it removes.
  void SetUp() override {
    if (home.empty()) home = fs::current_path();
    dir = fs::temp_directory_path() /
          ("qs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
           std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    qd::console::Start_Console(msg::Recording_Sink);
    msg::Start_Recording();
    Make_Run(1, 8000);
  }
  void TearDown() override {
    records::Close_All();
    qd::Deallocate_Refinement_Arrays();
    fs::current_path(home);
    fs::remove_all(dir);
  }

  // A fresh state of npatt measured free-format patterns with the data
  // files d1, d2, ... and arrays of maxpoint rows.
  static void Make_Run(int32_t npatt, int32_t maxpoint) {
    qd::Fresh_Run_State();
    qd::Dim.MaxPOINT = maxpoint;
    qd::Dim.MaxREFLX = 10;
    qd::Dim.MaxPARAM = 20;
    qd::Dim.MaxOVERL = 10;
    qd::Dim.NPATT = npatt;
    qd::Allocate_Refinement_Arrays();
    for (auto* col : {&qd::Arr.TXV, &qd::Arr.Y, &qd::Arr.VAR, &qd::Arr.YC, &qd::Arr.BK})
      std::fill(col->begin(), col->end(), 0.0f);
    qd::console::Multi_Pattern_Names = false;
    qd::Pcr.File_Names[0] = "job";
    for (int32_t p = 1; p <= qd::Max_Patterns; ++p) {
      qd::Pcr_Pat(p).JOBTYP = 1;
      qd::Pcr.File_Names[static_cast<std::size_t>(p)] = "d" + std::to_string(p);
    }
    qd::profile_data::Keep_Open = false;
  }

  // Pattern p read in the layout instr: the abscissa of its pattern line
  // is the time of flight for the multi-bank layout's banks, 2theta for
  // the others.
  static void Use_Layout(int32_t p, int32_t instr) {
    qd::Pcr_Pat(p).INSTR = instr;
    qd::Pcr_Pat(p).IXUNIT = instr == 14 || instr == -14 ? 1 : 0;
  }

  // The run of f, which must end in a stop; returns the recorded screen.
  static std::string Stopped(const std::function<void()>& f) {
    try {
      f();
    } catch (const msg::Recorded_Stop&) {
      return msg::Recorded().screen;
    }
    ADD_FAILURE() << "no stop; screen:\n" << msg::Recorded().screen;
    return std::string();
  }
};

}  // namespace fixture
