// wqd2k's engine on PbSO4 in the test process: the same .sum and .prf as
// qd2k's, a finish request through the stop-request file, and a sequential
// series started from the menu through dialog 101.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>

#include "pbso4_job.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/sink.hpp"
#include "wqd2k/gui/front_end.hpp"
#include "wqd2k/gui/live_plot.hpp"
#include "wqd2k/gui/main_gui.hpp"
#include "wqd2k/gui/resources.hpp"
#include "wqd2k/gui/sequential_gui.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace win = wqd2k::gui;
using pbso4_job::Bytes;
using pbso4_job::Lines;

// qd2k in the folder, its screen into a file there; its exit status.
int Run_Qd2k(const fs::path& dir) {
  std::ofstream input(dir / "qd2k.input");
  const int st = qd2k_job::Spawn_In(dir, {QS_QD2K_PATH, "pbso4", "neutron.dat"}, "qd2k.input", "qd2k.screen");
  return st >= 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The lines of a listing without what names the program, the date or the
// time of the run.
std::vector<std::string> Comparable(const std::string& text) {
  static const std::regex varying("Date:|Time:|CPU Time|minutes|PROGRAM|version\\)|Version");
  std::vector<std::string> out;
  for (const std::string& l : Lines(text))
    if (!std::regex_search(l, varying)) out.push_back(l);
  return out;
}

// The windowed program on PbSO4 in the folder, scripted with no acts: its
// exit status, and the texts of the boxes it showed.
int Run_Windowed(const fs::path& dir, std::vector<std::string>& boxes) {
  int status = 0;
  {
    pbso4_job::Scoped_Place here(dir);
    kit::headless::Reset();
    sc::Start({});
    status = win::Refinement_Main_Gui({"pbso4", "neutron.dat"});
  }
  boxes.clear();
  for (const kit::headless::Call& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) boxes.push_back(c.text);
  return status;
}

class Pbso4_Runs_Test : public ::testing::Test {
 protected:
  void TearDown() override {
    sc::Stop();
    vdl::messages::Set_Message_Sink(vdl::messages::Console_Sink);
    qd::console::Number_Lines = qd::console::Number_Layout::Console;
    qd::console::Hooks = {};
    qd::Msg.Unit = 6;
    ::unsetenv("QUANDREL");
  }
  std::string Pane() { return kit::headless::Window_Text(win::Output_Pane); }
};

TEST_F(Pbso4_Runs_Test, SameSummaryAndProfileAsTheConsoleProgram) {
  const fs::path console = pbso4_job::Job_Folder("wqd2k-console-");
  ASSERT_EQ(Run_Qd2k(console), 0) << Bytes(console / "qd2k.screen");
  const fs::path windowed = pbso4_job::Job_Folder("wqd2k-windowed-");
  {
    pbso4_job::Scoped_Place here(windowed);
    kit::headless::Reset();
    sc::Start({});
    win::Refinement_Main_Gui({"pbso4", "neutron.dat"});
  }
  EXPECT_NE(Pane().find(" => Writing results for cycle       9"), std::string::npos) << Pane();
  const std::vector<std::string> sum = Comparable(Bytes(windowed / "pbso4.sum"));
  ASSERT_GT(sum.size(), 50u);
  EXPECT_EQ(sum, Comparable(Bytes(console / "pbso4.sum")));
  const std::string prf = Bytes(windowed / "pbso4.prf");
  ASSERT_GT(prf.size(), 1000u);
  EXPECT_EQ(Comparable(prf), Comparable(Bytes(console / "pbso4.prf")));
  fs::remove_all(console);
  fs::remove_all(windowed);
}

// A run whose profile file cannot be written (a folder in its place) says
// so in a box, ends its listing with it, keeps the old files and ends the
// session in error, as a shell that started it sees.
TEST_F(Pbso4_Runs_Test, AnOutputNotWrittenIsSaidAndEndsTheSessionInError) {
  const fs::path windowed = pbso4_job::Job_Folder("wqd2k-unwritten-");
  fs::create_directory(windowed / "pbso4.prf");
  const std::string control = Bytes(windowed / "pbso4.pcr");
  std::vector<std::string> shown;
  EXPECT_EQ(Run_Windowed(windowed, shown), 1);
  std::string boxes;
  for (const std::string& b : shown) boxes += b + "\n";
  EXPECT_NE(boxes.find("The file pbso4.prf could not be written"), std::string::npos) << boxes;
  const std::vector<std::string> listing = Lines(Bytes(windowed / "pbso4.out"));
  ASSERT_FALSE(listing.empty());
  EXPECT_EQ(listing.back().find(" => The file pbso4.prf could not be written"), 0u) << listing.back();
  EXPECT_EQ(Bytes(windowed / "pbso4.pcr"), control);
  EXPECT_TRUE(fs::is_directory(windowed / "pbso4.prf"));
  fs::remove_all(windowed);
}

// A divergence (S off its mirror, its x and y swapped) shows in its box,
// after the program's own text, where the control file gives the parameter
// of the largest last shift beside its sigma.
TEST_F(Pbso4_Runs_Test, ADivergenceBoxNamesWhereTheControlFileGivesTheParameter) {
  const fs::path windowed = pbso4_job::Job_Folder("wqd2k-diverging-");
  std::string control = Bytes(windowed / "pbso4.pcr");
  qd2k_job::Replace(control, "S      S       0.06300  0.25000", "S      S       0.25000  0.06300");
  std::ofstream(windowed / "pbso4.pcr", std::ios::binary) << control;
  std::vector<std::string> boxes;
  EXPECT_EQ(Run_Windowed(windowed, boxes), 1);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(
      boxes[0],
      "Unrecoverable divergence!! \nThe largest last shift beside its sigma was that of X_S_ph1, read from "
      "pbso4.pcr line 51, field 3 (its code: line 52, field 1)");
  fs::remove_all(windowed);
}

// A data file the control file names that lies only in the folder the
// program started in, not beside the control file, is found there as qd2k
// finds it: the run goes to its end, the results beside the control file.
TEST_F(Pbso4_Runs_Test, ADataFileOfTheStartingFolderIsFoundAsTheConsoleProgramFindsIt) {
  const fs::path dir = pbso4_job::Job_Folder("wqd2k-here-");
  fs::create_directories(dir / "jobs");
  fs::create_directories(dir / "here");
  fs::rename(dir / "pbso4.pcr", dir / "jobs" / "pbso4.pcr");
  fs::rename(dir / "neutron.dat", dir / "here" / "neutron.dat");
  {
    pbso4_job::Scoped_Place here(dir / "here");
    kit::headless::Reset();
    sc::Start({});
    EXPECT_EQ(win::Refinement_Main_Gui({"../jobs/pbso4"}), 0);
  }
  EXPECT_NE(Pane().find(" => Writing results for cycle       9"), std::string::npos) << Pane();
  EXPECT_TRUE(fs::exists(dir / "jobs" / "pbso4.sum"));
  EXPECT_NE(Bytes(dir / "jobs" / "pbso4.pcr").find("\nneutron.dat"), std::string::npos);
  fs::remove_all(dir);
}

TEST_F(Pbso4_Runs_Test, AFinishRequestEndsTheCyclesAfterTheFirst) {
  const fs::path dir = pbso4_job::Job_Folder("wqd2k-finish-");
  std::string pcr = Bytes(dir / "pbso4.pcr");
  pcr.replace(pcr.find("   0   0   1   0   4"), 20, "   0   0   1   0  -4");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  fs::create_directories(dir / "suite");
  std::ofstream(dir / "suite" / "quandrel.tmp") << "  QUANDREL FINISH REQUIRED  \n";
  ::setenv("QUANDREL", (dir / "suite").c_str(), 1);
  {
    pbso4_job::Scoped_Place here(dir);
    kit::headless::Reset();
    sc::Start({});
    win::Refinement_Main_Gui({"pbso4"});
  }
  const std::string pane = Pane();
  EXPECT_NE(pane.find("\r\n => Termination forced by user at cycle       1\r\n"
                      " => The program proceeds with final calculations\r\n"),
            std::string::npos)
      << pane;
  EXPECT_EQ(pane.find("Writing results for cycle       2"), std::string::npos);
  EXPECT_EQ(win::Live_Plot_Title(1).substr(0, 9), "Cycle:  1");
  EXPECT_TRUE(fs::exists(dir / "pbso4.prf"));
  EXPECT_TRUE(fs::exists(dir / "suite" / "quandrel.tmp"));
  fs::remove_all(dir);
}

// The job converges at cycle 13 of the 15 asked for, and the driver then
// sets its counter to 15: the live plot's title names the cycle run, after
// a run from the command line as after Run of the same file.
TEST_F(Pbso4_Runs_Test, TitleNamesTheLastCycleRunEitherWay) {
  const fs::path dir = pbso4_job::Job_Folder("wqd2k-title-");
  {
    pbso4_job::Scoped_Place here(dir);
    kit::headless::Reset();
    sc::Start({});
    win::Start_Up_Gui({"pbso4", "neutron.dat"});
    const std::string converged = "Convergence reached at this CYCLE !!!!: CYCLE No.      13";
    const std::size_t first = Pane().find(converged);
    ASSERT_NE(first, std::string::npos) << Pane();
    EXPECT_EQ(win::Live_Plot_Title(1).substr(0, 9), "Cycle: 13");
    // The run rewrote the control file with the refined values: Run starts
    // from the same file again.
    fs::copy_file(fs::path(QS_TEST_DATA) / "pbso4.pcr", dir / "pbso4.pcr",
                  fs::copy_options::overwrite_existing);
    win::Serve_Message_Gui(kit::Message{kit::Menu_Select, win::Cmd_Run});
    ASSERT_NE(Pane().find(converged, first + 1), std::string::npos) << Pane();
    EXPECT_EQ(win::Live_Plot_Title(1).substr(0, 9), "Cycle: 13");
  }
  fs::remove_all(dir);
}

TEST_F(Pbso4_Runs_Test, SequentialSeriesFromTheMenu) {
  const fs::path dir = pbso4_job::Job_Folder("wqd2k-series-");
  fs::copy_file(dir / "neutron.dat", dir / "scan1.dat");
  fs::copy_file(dir / "neutron.dat", dir / "scan2.dat");
  {
    pbso4_job::Scoped_Place here(dir);
    kit::headless::Reset();
    sc::Start({sc::Menu(win::Cmd_Sequential), sc::Menu(win::Cmd_Load), sc::Type(win::Ctl_Job_Code, "pbso4"),
               sc::Type(win::Ctl_Data_Code, "scan"), sc::Type(win::Ctl_Extension, "dat"),
               sc::Type(win::Ctl_First, "1"), sc::Type(win::Ctl_Last, "2"), sc::Tick(win::Ctl_Save_Prf),
               sc::Press(win::Ctl_OK)});
    win::Refinement_Main_Gui({});
  }
  const std::string pane = Pane();
  EXPECT_NE(pane.find(" => ## Quandrel processing scan1.dat"), std::string::npos) << pane;
  EXPECT_NE(pane.find(" => ## Quandrel processing scan2.dat"), std::string::npos);
  EXPECT_NE(
      pane.find(" => Number of processed files:        2\r\n => Normal end...Details in pbso4.log file"),
      std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "scan1.prf"));
  EXPECT_TRUE(fs::exists(dir / "scan2.prf"));
  // The log stays open after the series; the end of the program closes it.
  records::Close_All();
  EXPECT_NE(Bytes(dir / "pbso4.log").find("L O G   F I L E"), std::string::npos);
  EXPECT_EQ(win::Sequential_Mode, 1);
  fs::remove_all(dir);
}

}  // namespace
