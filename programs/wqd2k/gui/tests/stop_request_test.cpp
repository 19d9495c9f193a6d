// The stop-request file: its place, the lines that request something, and
// the finish and stop requests read by the cycle driver between cycles.
#include "wqd2k/gui/stop_request.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kit/headless.hpp"
#include "qd/console/output.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/recording.hpp"

namespace win = wqd2k::gui;
namespace msg = vdl::messages;
namespace fs = std::filesystem;

namespace {

// A folder of nothing but blanks counts as unset and gives the bare name, which resolves against
// the working directory. Trailing blanks are dropped before the slash is added, while leading and
// inner ones stay part of the folder.
TEST(Stop_Request, PlaceOfTheFile) {
  EXPECT_EQ(win::Stop_Request_Path(""), "quandrel.tmp");
  EXPECT_EQ(win::Stop_Request_Path("    "), "quandrel.tmp");
  EXPECT_EQ(win::Stop_Request_Path("/opt/quandrel  "), "/opt/quandrel/quandrel.tmp");
  EXPECT_EQ(win::Stop_Request_Path(" /a b"), " /a b/quandrel.tmp");
  // The joined path is cut at 256 characters: 250 + 1 for the slash + 12 for the name would be
  // 263, so the last 7 are lost.
  EXPECT_EQ(win::Stop_Request_Path(std::string(250, 'd')).size(), 256u);
}

// Blanks around the line are ignored, but the match is otherwise exact: case, single inner blanks
// and no trailing words, and a leading tab is not a blank. In the last check 232 blanks and the 24
// letters of the request fill 256 exactly, so the X is the 257th character and goes unseen.
TEST(Stop_Request, LinesThatRequestSomething) {
  struct Case {
    const char* line;
    win::Stop_Request want;
  };
  for (const Case& c : {Case{"QUANDREL FINISH REQUIRED", win::Stop_Request::Finish},
                        Case{"   QUANDREL FINISH REQUIRED   ", win::Stop_Request::Finish},
                        Case{"QUANDREL STOP REQUIRED", win::Stop_Request::Stop},
                        Case{" QUANDREL STOP REQUIRED ", win::Stop_Request::Stop},
                        Case{"quandrel finish required", win::Stop_Request::None},
                        Case{"QUANDREL FINISH REQUIRED NOW", win::Stop_Request::None},
                        Case{"\tQUANDREL FINISH REQUIRED", win::Stop_Request::None},
                        Case{"QUANDREL  FINISH REQUIRED", win::Stop_Request::None},
                        Case{"", win::Stop_Request::None}, Case{"      ", win::Stop_Request::None}})
    EXPECT_EQ(win::Parse_Stop_Request(c.line), c.want) << "[" << c.line << "]";
  // Only the first 256 characters of the line are read.
  EXPECT_EQ(win::Parse_Stop_Request(std::string(232, ' ') + "QUANDREL FINISH REQUIRED" + "X"),
            win::Stop_Request::Finish);
}

class Stop_Request_Poll_Test : public ::testing::Test {
 protected:
  fs::path dir, old_cwd;

  void SetUp() override {
    qd::console::Start_Console(msg::Recording_Sink);
    msg::Start_Recording();
    kit::headless::Reset();
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = fs::path(::testing::TempDir()) / ("stop_request_" + std::to_string(::getpid()));
    fs::create_directories(dir / "suite");
    old_cwd = fs::current_path();
    fs::current_path(dir);
    ::unsetenv("QUANDREL");
    qd::Pcr = qd::Pcr_Control{};
    // A finish request is expected to move the counter to NCY + 1, here 8.
    qd::Pcr.NCY = 7;
  }
  void TearDown() override {
    ::unsetenv("QUANDREL");
    // The working directory has to leave the folder before the folder is deleted.
    fs::current_path(old_cwd);
    fs::remove_all(dir);
    msg::Set_Message_Sink(msg::Console_Sink);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // poll reads it.
  static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
};

TEST_F(Stop_Request_Poll_Test, FileInTheSuiteFolderOrTheWorkingDirectory) {
  struct Case {
    bool in_suite, env_set;
    const char* text;
    // 8 means the finish was taken; 3 is the starting value left untouched.
    int32_t cycle_after;
  };
  for (const Case& c : {Case{true, true, "QUANDREL FINISH REQUIRED\n", 8},
                        Case{false, false, "QUANDREL FINISH REQUIRED\n", 8},     // unset: working directory
                        Case{false, true, "QUANDREL FINISH REQUIRED\n", 3},      // not in the suite folder
                        Case{true, true, "\nQUANDREL FINISH REQUIRED\n", 3},     // second line only
                        Case{true, true, "", 3},                                 // empty file
                        Case{true, true, "QUANDREL FINISH REQUIRED\r\n", 8}}) {  // written on Windows
    // Both places are cleared for each row: the suite file of the first row would otherwise answer
    // the third, which expects no request.
    fs::remove(dir / "quandrel.tmp");
    fs::remove(dir / "suite" / "quandrel.tmp");
    if (c.env_set)
      ::setenv("QUANDREL", (dir / "suite").c_str(), 1);
    else
      ::unsetenv("QUANDREL");
    const fs::path file = c.in_suite ? dir / "suite" / "quandrel.tmp" : dir / "quandrel.tmp";
    Write(file, c.text);
    int32_t cycle = 3;
    win::Check_Stop_Request_Gui(cycle);
    EXPECT_EQ(cycle, c.cycle_after) << c.text << c.in_suite << c.env_set;
    EXPECT_TRUE(fs::exists(file));  // never removed
  }
  // A finish request only moves the counter: over all rows no stop and no box was recorded.
  EXPECT_TRUE(msg::Recorded().stops.empty());
  EXPECT_TRUE(kit::headless::Calls().empty());
}

TEST_F(Stop_Request_Poll_Test, StopLineShowsTheBoxAndEndsTheProgram) {
  Write(dir / "quandrel.tmp", "QUANDREL STOP REQUIRED\n");
  int32_t cycle = 2;
  // With the recording sink a program stop arrives as an exception, so the test outlives it and
  // can inspect what was recorded.
  EXPECT_THROW(win::Check_Stop_Request_Gui(cycle), msg::Recorded_Stop);
  EXPECT_EQ(cycle, 2);
  // Fatal on a mismatch, since the next lines index the first call.
  ASSERT_EQ(kit::headless::Calls().size(), 1u);
  EXPECT_EQ(kit::headless::Calls()[0].text, "QUANDREL INTERRUPTED");
  EXPECT_EQ(kit::headless::Calls()[0].title, "Stop/Warning Box");
  ASSERT_EQ(msg::Recorded().stops.size(), 1u);
  EXPECT_NE(msg::Recorded().stops[0], 0);
}

}  // namespace
