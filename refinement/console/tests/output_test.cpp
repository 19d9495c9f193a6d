// The run's console output helpers on the recording sink: message and number
// lines, warnings and their stop, the elapsed time, the date stamp, the seed,
// keyboard lines and the hooks of the refinement state.
#include "qd/console/output.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/records/records.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/random/uniform.hpp"

using namespace qd::console;
namespace msg = vdl::messages;

namespace {

// Reads in binary mode, so the bytes are compared as they stand in the file. A file that cannot be
// opened gives an empty string, which then shows up as a failed comparison.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test starts with the recording sink in place and an empty record, so screen output is
// compared as text. Files go to a directory of the test's own.
class Output_Test : public ::testing::Test {
 protected:
  std::filesystem::path dir;

  void SetUp() override {
    // The test's name and the process id keep apart tests that run at the same time from several
    // processes.
    dir = std::filesystem::temp_directory_path() /
          ("qs-output-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Start_Console(msg::Recording_Sink);
    msg::Start_Recording();
  }
  void TearDown() override {
    // Units are closed before their directory is removed. The message unit and the sink are global
    // and outlive the fixture, so both are put back for the next test.
    records::Close_All();
    qd::Msg.Unit = 6;
    msg::Set_Message_Sink(msg::Console_Sink);
    std::filesystem::remove_all(dir);
  }
  // Returns the path so that the test can read the file back once the unit is closed. The check is
  // an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
  std::string Open_File(int unit, const std::string& name) {
    const std::string path = (dir / name).string();
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    EXPECT_EQ(records::Open(unit, path, o), records::Ok);
    return path;
  }
};

}  // namespace

TEST_F(Output_Test, MessageLinesOnTheScreenAndOnTheLogFile) {
  // Covers each kind of text: an empty one becomes two blanks, one that already has its arrow
  // stays as it is, and others get " => " in front. Trailing blanks go but leading ones stay, so "
  // Two blanks" has three blanks after the arrow.
  const char* texts[] = {"", "=> Done  ", " => As it is", "Reading pattern  ", "  Two blanks"};
  const char* expected = "  \n=> Done\n => As it is\n => Reading pattern\n =>   Two blanks\n";
  for (const char* t : texts) Print_Message_Con(t);
  EXPECT_EQ(msg::Recorded().screen, expected);

  const std::string log = Open_File(34, "job.log");
  qd::Msg.Unit = 34;
  for (const char* t : texts) Print_Message_Con(t);
  // The unit is closed first, so that the comparison sees the finished file.
  records::Close(34);
  EXPECT_EQ(Bytes(log), expected);
  EXPECT_EQ(msg::Recorded().screen, expected);  // nothing more on the screen
}

TEST_F(Output_Test, NumberLines) {
  struct Case {
    const char* text;
    int32_t i;
    float r;
    int32_t mode;
    const char* line;
  };
  // Mode 1 adds the integer in eight columns, mode 2 the real in sixteen with four decimals, mode
  // 3 both joined by "and"; modes 0 and 4 print the text alone. So 12 after "Cycles:" stands
  // behind six blanks. A text beginning with "=>" gets one blank in front, while "==>" is also
  // kept as an arrow.
  const Case cases[] = {
      {"Cycles:  ", 12, 0.0f, 1, " => Cycles:      12"},
      {"=> Cycles:", 12, 0.0f, 1, " => Cycles:      12"},
      {"==> N", 7, 0.0f, 1, " ==> N       7"},
      {"Phase", 123456789, 0.0f, 1, " => Phase 123456789"},  // too wide for I8: wider after a blank
      {"Chi2:", 0, 1.5f, 2, " => Chi2:          1.5000"},
      {"Pattern", 3, -2.25f, 3, " => Pattern       3 and          -2.2500"},
      {"Alone  ", 3, 2.0f, 0, " => Alone"},
      {"Alone", 3, 2.0f, 4, " => Alone"},
  };
  for (const Case& c : cases) {
    // Starting again empties the record, so each case is compared with its own line only.
    msg::Start_Recording();
    Print_Message_Number_Con(c.text, c.i, c.r, c.mode);
    EXPECT_EQ(msg::Recorded().screen, std::string(c.line) + "\n") << c.text << " mode " << c.mode;
  }
}

// Every way the run's routines end the program, and the calls that go on.
TEST_F(Output_Test, StopsAndTheirStatus) {
  struct Case {
    const char* what;
    // The call is stored, not made, so that it runs inside the try block below.
    std::function<void()> call;
    int status;  // -1: the program goes on
    const char* screen;
  };
  // A stop value of 0 lets the program go on, while 1 and -1 both end it with the error status.
  // The leading blank of " Scale factor fixed" is kept, hence two blanks after the arrow.
  const Case cases[] = {
      {"warning, stop 0", [] { Warning_Message_Con(" Scale factor fixed", 0); }, -1,
       " =>  Scale factor fixed\n"},
      {"warning, stop 1", [] { Warning_Message_Con(" Too many data points ", 1); }, msg::Stop_Error,
       " =>  Too many data points\n"},
      {"warning, stop -1", [] { Warning_Message_Con("=> Hole(s)", -1); }, msg::Stop_Error, "=> Hole(s)\n"},
      {"library error", [] { msg::Error_Message_Con("Bad atom"); }, -1, " => Message Error: Bad atom\n"},
      {"library fatal error", [] { msg::Error_Message_Con("Bad atom", std::nullopt, std::nullopt, true); },
       msg::Stop_Error,
       " => Message Error: Bad atom\n => Fatal error: the program stops here.\n\n => Press <enter> to finish \n"},
      {"state's stop after an error", [] { qd::Stop_Run(msg::Stop_Error); }, msg::Stop_Error, ""},
      {"normal end", [] { msg::Stop_Program(msg::Stop_Normal); }, msg::Stop_Normal, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    msg::Start_Recording();
    int status = -1;
    // The recording sink reports a stop by throwing Recorded_Stop, so the test survives it and can
    // read the status. Without a throw the status stays -1.
    try {
      c.call();
    } catch (const msg::Recorded_Stop& stop) {
      status = stop.status;
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(msg::Recorded().screen, c.screen);
  }
  // A warning is offered to the sink first (the windowed sink shows its box).
  msg::Start_Recording();
  Warning_Message_Con("Offered", 0);
  EXPECT_EQ(msg::Recorded().warnings, 1);
}

// Uses the real console sink, whose stop ends the process. EXPECT_EXIT runs the block in a child
// process, so the sink set there does not reach the other tests.
TEST(Output_Console, WarningWithStopEndsTheProcessWithStatusOne) {
  EXPECT_EXIT(
      {
        Start_Console();
        Warning_Message_Con("Control file not read", 1);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(Output_Test, ElapsedTimeOnTheScreenAndTheListings) {
  Write_CPU_Time_Con(3);
  EXPECT_EQ(msg::Recorded().screen, "");

  const std::string out = Open_File(7, "job.out");
  const std::string sum = Open_File(8, "job.sum");
  Write_CPU_Time_Con(1);
  // The start reading names another day than today's: counting days of the
  // month once gave a run over a month end (the 31st to the 1st) a negative
  // time, and any run whose start day was not today's a day too many.
  std::string date, time;
  Write_Date_Time(date, time);
  // A reference, so the stored reading itself changes. The new day always differs from the old
  // one: the 12th becomes 31 and the 31st becomes 1.
  int32_t& day = qd::console::Timing.Date_Values[2];
  day = day == 31 ? 1 : 31;
  Write_CPU_Time_Con(2);
  records::Close(7);
  records::Close(8);

  const std::vector<std::string> lines = msg::Recorded_Lines();
  // Fatal on failure, because the lines are indexed below.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "  ");
  EXPECT_EQ(lines[1], "  ");
  // Four characters of arrow, 23 of label, ten of number and eight of " seconds" make 45; the
  // number therefore starts at 27 and the unit at 37.
  ASSERT_EQ(lines[2].size(), 4u + 23 + 10 + 8);
  EXPECT_EQ(lines[2].substr(0, 27), " =>               CPU Time:");
  EXPECT_EQ(lines[2].substr(37), " seconds");
  const float seconds = std::stof(lines[2].substr(27, 10));
  EXPECT_GE(seconds, 0.0f);
  // A day counted too many would add 86400 seconds and break this bound.
  EXPECT_LT(seconds, 60.0f);
  EXPECT_EQ(lines[3], " => " + std::string(23, ' ') + "     0.000 minutes");

  // The listings hold the same text without the four characters of the arrow.
  const std::string time_line = lines[2].substr(4);
  const std::string listing = "\n \n" + time_line + "\n" + std::string(23, ' ') + "     0.000 minutes\n";
  EXPECT_EQ(Bytes(out), listing);
  EXPECT_EQ(Bytes(sum), listing);
  EXPECT_GE(qd::console::Timing.Date_Values[0], 2000);  // the end reading replaced it
}

TEST_F(Output_Test, DateStamp) {
  std::string date, time, line;
  // Day 2 and month 1 differ, so a swap would show: the date string puts the month first, the
  // printed line the day. The fourth value, 60, appears in none of the three strings.
  Format_Date_Time({2017, 1, 2, 60, 9, 5, 3, 250}, date, time, line);
  EXPECT_EQ(date, "20170102");
  EXPECT_EQ(time, "090503.250");
  EXPECT_EQ(line, "    Date: 02/01/2017  Time: 09:05:03.250");

  Write_Date_Time(date, time);
  // The present time is not known in advance, so only lengths and the fixed beginning are checked.
  EXPECT_EQ(date.size(), 8u);
  EXPECT_EQ(time.size(), 10u);
  EXPECT_EQ(Date_Time_Line.size(), 40u);
  EXPECT_EQ(Date_Time_Line.substr(0, 10), "    Date: ");
}

TEST_F(Output_Test, RandomSeeds) {
  auto draw = [] {
    std::vector<float> v;
    for (int i = 0; i < 4; ++i) v.push_back(vdl::random::Random_Uniform());
    return v;
  };
  // A first seed other than zero must give the same four numbers each time it is set.
  const std::vector<int32_t> fixed = {12345, 678};
  Set_Random_Seed_Con(fixed);
  const std::vector<float> a = draw();
  Set_Random_Seed_Con(fixed);
  EXPECT_EQ(draw(), a);
  // With zero in first place, setting the same seeds again must give other numbers.
  const std::vector<int32_t> fresh = {0, 678};
  Set_Random_Seed_Con(fresh);
  const std::vector<float> b = draw();
  Set_Random_Seed_Con(fresh);
  EXPECT_NE(draw(), b);
  EXPECT_NE(b, a);
}

TEST_F(Output_Test, KeyboardLinesAndTheEndOfInput) {
  // The answers are used up in order. The first loses its trailing blanks, the second is cut to
  // four characters, and the third read finds none left and must clear the old text.
  msg::Recorded().answers = {"data_file  ", "0123456789"};
  std::string text = "old";
  Read_Keyboard_Line(text);
  EXPECT_EQ(text, "data_file");
  Read_Keyboard_Line(text, 4);
  EXPECT_EQ(text, "0123");
  Read_Keyboard_Line(text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(msg::Recorded().screen, "");
}

TEST_F(Output_Test, RefinementStateReportsThroughTheCore) {
  // The state's own message call must reach the sink that the fixture's Start_Console set up.
  qd::Print_Message("Dimension file not found");
  EXPECT_EQ(msg::Recorded().screen, " => Dimension file not found\n");
  int32_t v = 5;
  // Under the console both hooks must leave the value passed to them unchanged.
  Update_Live_Plot_Con(v);
  Check_Stop_Request_Con(v);
  EXPECT_EQ(v, 5);
}
