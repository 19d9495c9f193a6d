// The console message routines of the library, the message-line rule and
// the stop path, on the recording sink and on the console itself.
#include "vdl/messages/console.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "vdl/messages/messages.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/threads/pool.hpp"

using namespace vdl::messages;

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Scratch(const std::string& what) {
  return (std::filesystem::temp_directory_path() /
          ("qs-console-" + what + "-" + std::to_string(::getpid()) + ".txt"))
      .string();
}

int Open_For_Writing(int unit, const std::string& path) {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  return records::Open(unit, path, o);
}

// A child's standard output on the file out, its input empty, the
// listing file on unit 7 with one line, and the console sink.
void Child_On_Files(const std::string& out, const std::string& file) {
  int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int null = ::open("/dev/null", O_RDONLY);
  std::fflush(stdout);
  ::dup2(fd, 1);
  ::dup2(null, 0);
  Open_For_Writing(7, file);
  records::Write_Record(7, "listing line");
  Set_Message_Sink(Console_Sink);
}

class Console_Test : public ::testing::Test {
 protected:
  void SetUp() override { Start_Recording(); }
  void TearDown() override {
    records::Close_All();
    Set_Message_Sink(Console_Sink);
  }
};

}  // namespace

TEST_F(Console_Test, MessageLineRule) {
  struct Case {
    const char* text;
    const char* line;
    bool prefixed;
  };
  const Case cases[] = {
      {"", "  ", false},
      {"    ", "  ", false},
      {"=> Done  ", "=> Done", false},
      {" => Done", " => Done", false},
      {"a=b", "a=b", false},
      {"Reading  ", " => Reading", true},
      {"  two blanks", " =>   two blanks", true},
      {"  =late", " =>   =late", true},
  };
  for (const Case& c : cases) {
    Message_Record r = Message_Line(c.text);
    EXPECT_EQ(r.line, c.line) << '"' << c.text << '"';
    EXPECT_EQ(r.prefixed, c.prefixed) << '"' << c.text << '"';
  }
}

TEST_F(Console_Test, ScreenLinesOfEachRoutine) {
  struct Case {
    std::function<void()> call;
    const char* screen;
  };
  const Case cases[] = {
      {[] { Info_Message_Con("Cell refined  "); }, " => Cell refined  \n"},
      {[] { Print_Screen_Line_Con(""); }, "  \n"},
      {[] { Print_Screen_Line_Con("=> kept  "); }, "=> kept\n"},
      {[] { Print_Screen_Line_Con(" => kept"); }, " => kept\n"},
      {[] { Print_Screen_Line_Con("Joined"); }, " =>Joined\n"},
      {[] { Print_Screen_Line_Con(" own blank "); }, " => own blank\n"},
      {[] { Print_Text_Con("  as it is   "); }, "  as it is\n"},
      {[] { Error_Message_Con("Bad cell  "); }, " => Message Error: Bad cell\n"},
      {[] { Error_Message_Con("Bad cell", std::nullopt, "Set_Cell  ", false); },
       " => Error in Subroutine: Set_Cell\n => Message Error: Bad cell\n"},
      {[] { Error_Message_Con("", std::nullopt, ""); }, " => Error in Subroutine: \n => Message Error: \n"},
  };
  for (const Case& c : cases) {
    Start_Recording();
    c.call();
    EXPECT_EQ(Recorded().screen, c.screen);
    EXPECT_TRUE(Recorded().stops.empty());
  }
}

TEST_F(Console_Test, LinesForAnotherUnitGoToIt) {
  const std::string path = Scratch("unit");
  ASSERT_EQ(Open_For_Writing(21, path), records::Ok);
  Info_Message_Con("Kept blanks  ", 21);
  Error_Message_Con("Missing", 21, "Reader");
  records::Close(21);
  EXPECT_EQ(Bytes(path), " => Kept blanks  \n => Error in Subroutine: Reader\n => Message Error: Missing\n");
  EXPECT_EQ(Recorded().screen, "");
  std::filesystem::remove(path);
}

// The error message of code shared by console and windowed programs: the
// box of a sink that has one, then the records on the unit; the console has
// no box and the screen stays empty.
TEST_F(Console_Test, ErrorMessageShowsTheSinksBoxThenEchoes) {
  static std::vector<std::string> boxes;
  boxes.clear();
  const Message_Sink boxed = [] {
    Message_Sink s = Recording_Sink;
    s.error = [](std::string_view text) { boxes.emplace_back(text); };
    return s;
  }();
  const std::string path = Scratch("error");
  for (const Message_Sink* sink : {&Recording_Sink, &Console_Sink, &boxed}) {
    Set_Message_Sink(*sink);
    ASSERT_EQ(Open_For_Writing(21, path), records::Ok);
    Error_Message("Zero norm  ", 21);
    Error_Message("No unit");
    records::Close(21);
    EXPECT_EQ(Bytes(path), " ****\n **** ERROR: Zero norm\n ****\n  \n");
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{"Zero norm  ", "No unit"}));
  EXPECT_EQ(Recorded().screen, "");
  std::filesystem::remove(path);
}

TEST_F(Console_Test, QuestionsTakeOneLineAndTheEndOfInputIsEmpty) {
  Recorded().answers = {"yes please", ""};
  Question_Message_Con(std::string_view(" Go on? (y/n) "));
  EXPECT_EQ(Console_Answer, 'y');
  Question_Message_Con();
  EXPECT_EQ(Console_Answer, ' ');
  Console_Answer = 'x';
  Question_Message_Con(std::string_view("Again? "));  // no input left
  EXPECT_EQ(Console_Answer, ' ');
  EXPECT_EQ(Recorded().screen, " \n Go on? (y/n)  \n \nAgain? ");
}

// The listing it writes to ends with the error once, then what the screen
// said of the stop, and is put in place; an output the run had not
// finished keeps its old file, said before the question.
TEST_F(Console_Test, FatalErrorWritesAsksThenStopsWithTheErrorStatus) {
  const std::string path = Scratch("fatal");
  const std::string data = Scratch("fatal-data");
  std::ofstream(data) << "the last run's\n";
  ASSERT_EQ(Open_For_Writing(21, path), records::Ok);
  records::Mark_Listing(21);
  ASSERT_EQ(Open_For_Writing(22, data), records::Ok);
  ASSERT_EQ(records::Write_Record(22, "half of the data"), records::Ok);
  Recorded().answers = {"q"};
  try {
    Error_Message_Con("No data", 21, "Read_Data", true);
    ADD_FAILURE() << "the program went on";
  } catch (const Recorded_Stop& stop) {
    EXPECT_EQ(stop.status, Stop_Error);
  }
  EXPECT_FALSE(records::Is_Connected(21));  // closed before the stop, file in place
  EXPECT_FALSE(records::Is_Connected(22));
  const std::string kept = " => The file " + data +
                           " is kept as it was: the run ended before it was written whole\n";
  EXPECT_EQ(Bytes(path),
            " => Error in Subroutine: Read_Data\n => Message Error: No data\n"
            " => Fatal error: the program stops here.\n" +
                kept);
  EXPECT_EQ(Bytes(data), "the last run's\n");
  EXPECT_EQ(Recorded().screen, kept + "\n => Press <enter> to finish \n");
  EXPECT_EQ(Console_Answer, 'q');
  std::filesystem::remove(path);
  std::filesystem::remove(data);
}

TEST_F(Console_Test, WaitForEnterTakesTheEndOfInputAsEnterAndStopsWithItsStatus) {
  for (int status : {Stop_Normal, Stop_Error}) {
    Recorded().screen.clear();
    Recorded().answers = {};  // the input has ended
    try {
      Wait_For_Enter(status);
      ADD_FAILURE() << "the program went on";
    } catch (const Recorded_Stop& stop) {
      EXPECT_EQ(stop.status, status);
    }
    EXPECT_EQ(Recorded().screen, "\n => Press <enter> to finish \n");
  }
}

TEST_F(Console_Test, SilentSinkDropsLinesAndAnswersEmpty) {
  Set_Message_Sink(Silent_Sink);
  Console_Answer = 'x';
  Print_Screen_Line_Con("gone");
  Question_Message_Con(std::string_view("? "));
  EXPECT_EQ(Console_Answer, ' ');
  EXPECT_EQ(Recorded().screen, "");
}

// The console sink itself, in a child process with its standard streams on
// files: the question stays unended, the end of the input is an empty answer,
// and the stop closes the units before the program ends with the status
// asked for: at the normal end a replaced file is put in place, after an
// error only the listing is, ending with what the screen showed since it
// took its last line, the other files keeping their old bytes.
TEST(Console_Sink, StopClosesUnitsAndEndsWithItsStatus) {
  const std::string out = Scratch("stdout");
  const std::string file = Scratch("listing");
  for (const bool listing : {false, true})
    for (int status : {Stop_Normal, Stop_Error}) {
      SCOPED_TRACE(std::string(listing ? "a listing, " : "a file, ") + "status " + std::to_string(status));
      std::ofstream(file) << "the last run's\n";
      auto child = [&] {
        Child_On_Files(out, file);
        if (listing) records::Mark_Listing(7);
        Print_Screen_Line_Con("Before");
        Question_Message_Con(std::string_view("Answer: "));
        Print_Text_Con(std::string(1, Console_Answer) + "|");
        Stop_Program(status);
      };
      EXPECT_EXIT(child(), ::testing::ExitedWithCode(status), "");
      const bool placed = listing || status == Stop_Normal;
      EXPECT_EQ(Bytes(out),
                " =>Before\n \nAnswer:  |\n" +
                    (placed ? std::string()
                            : " => The file " + file +
                                  " is kept as it was: the run ended before it was written whole\n"));
      const std::string ended = listing && status != Stop_Normal ? " =>Before\n \n |\n" : "";
      EXPECT_EQ(Bytes(file), placed ? "listing line\n" + ended : "the last run's\n");
    }
  std::filesystem::remove(out);
  std::filesystem::remove(file);
}

// A fatal error met by every chunk of a loop on several threads, with the
// console sink, in a child process: the lines of the error are written
// once, the units are closed with the listing in place ending with them, and the program
// ends with the error status (not a crash of threads ending the program
// beside each other).
TEST(Console_Sink, AFatalErrorOnTheThreadsOfALoopEndsTheProgramOnce) {
  const std::string out = Scratch("threads-stdout");
  const std::string file = Scratch("threads-listing");
  for (const int32_t threads : {2, 8}) {
    auto child = [&] {
      Child_On_Files(out, file);
      records::Mark_Listing(7);
      vdl::threads::Set_Thread_Count(threads);
      vdl::threads::For_Chunks(64, [](int32_t c) {
        if (c >= 3) Error_Message_Con("Chunk " + std::to_string(c), 6, "Loop", true);
      });
      std::exit(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(Stop_Error), "");
    EXPECT_EQ(Bytes(out),
              " => Error in Subroutine: Loop\n => Message Error: Chunk 3\n"
              " => Fatal error: the program stops here.\n\n => Press <enter> to finish \n");
    EXPECT_EQ(Bytes(file),
              "listing line\n => Error in Subroutine: Loop\n => Message Error: Chunk 3\n"
              " => Fatal error: the program stops here.\n");
  }
  std::filesystem::remove(out);
  std::filesystem::remove(file);
}
