// The windowed build of the run's output helpers: the pane rule, number
// lines in both destinations, the stop/warning and error boxes.
#include "wqd2k/gui/messages_gui.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kit/editor.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/sink.hpp"
#include "wqd2k/gui/front_end.hpp"

namespace {

namespace win = wqd2k::gui;
namespace fs = std::filesystem;

// Any unit but 6 does, since the tests put qd::Msg.Unit back to 6 to send output to the pane
// again.
constexpr int File_Unit = 34;

class Messages_Gui_Test : public ::testing::Test {
 protected:
  // Runs more than once in a test that loops over cases, each time after a headless Reset and
  // without a TearDown between, so nothing here may rely on a previous teardown.
  void SetUp() override {
    kit::headless::Reset();
    ASSERT_TRUE(kit::WindowOpen("Quandrel Program", 800, 600, 0));
    std::vector<int> panes;
    ASSERT_TRUE(kit::WindowSplit(2, panes));
    win::Output_Pane = panes[0];
    // The pane is selected before the editor is opened, so that the editor's text is what
    // Window_Text returns for Output_Pane.
    kit::WindowSelect(win::Output_Pane);
    kit::WEditFile("", kit::Editor_Options{kit::Font_Default, true, false, false, false});
    win::Start_Windowed_Messages();
    // The process id keeps test processes running at the same time off each other's file.
    file = fs::temp_directory_path() / ("messages_gui_" + std::to_string(::getpid()) + ".log");
  }
  // Msg.Unit, the message sink and Output_Pane are global, so they are put back here for later
  // tests. The result of Close is dropped because the unit is normally closed already; it is still
  // open only when an assertion left Both early.
  void TearDown() override {
    qd::Msg.Unit = 6;
    (void)records::Close(File_Unit);
    fs::remove(file);
    vdl::messages::Set_Message_Sink(vdl::messages::Console_Sink);
    win::Output_Pane = -1;
  }
  // What a run of message calls puts in the pane and in a file.
  template <class Calls>
  void Both(Calls calls, std::string& pane, std::string& text) {
    // The calls run twice, first to the pane and then to the file, so they must be repeatable. The
    // pane is read between the two runs and holds the first run's lines only.
    calls();
    pane = kit::headless::Window_Text(win::Output_Pane);
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    ASSERT_EQ(records::Open(File_Unit, file.string(), o), 0);
    records::Mark_Report(File_Unit);  // as the run's log is
    qd::Msg.Unit = File_Unit;
    calls();
    // Unit 6 comes back before the close, so no later message is aimed at a closed unit. The file
    // is read only once it is closed.
    qd::Msg.Unit = 6;
    ASSERT_EQ(records::Close(File_Unit), 0);
    std::ifstream in(file);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  fs::path file;
};

TEST_F(Messages_Gui_Test, MessageLinesInThePaneAndInAFile) {
  struct Case {
    const char* text;
    const char* pane;
    const char* file;
  };
  // Text that opens with an arrow, with or without one blank before it, gets no second one. Other
  // text gets " => ", and there the places differ: "  two blanks" loses its leading blanks in the
  // pane but keeps them in the file. Blank text gives an empty pane line and two blanks in the
  // file.
  for (const Case& c :
       {Case{"", "", "  "}, Case{"   ", "", "  "}, Case{"=> as it is  ", "=> as it is", "=> as it is"},
        Case{" => arrow second", " => arrow second", " => arrow second"},
        Case{"  two blanks", " => two blanks", " =>   two blanks"},
        Case{"plain", " => plain", " => plain"}}) {
    // A fresh pane for each case; the file needs no such step, as Both opens it with Replace.
    kit::headless::Reset();
    SetUp();
    std::string pane, text;
    Both([&] { win::Print_Message_Gui(c.text); }, pane, text);
    EXPECT_EQ(pane, std::string(c.pane) + "\r\n") << '"' << c.text << '"';
    EXPECT_EQ(text, std::string(c.file) + "\n") << '"' << c.text << '"';
  }
}

TEST_F(Messages_Gui_Test, NumberLinesAreTheSameInBothPlaces) {
  std::string pane, text;
  Both(
      [] {
        // The last argument picks the numbers: 1 the integer, 2 the real, 3 both joined by "and",
        // while 0 and 4 print none. The integer fills eight columns, so 7 follows seven blanks,
        // but 123456789 takes the room it needs instead of being cut.
        win::Print_Message_Number_Gui(" Cycle", 7, 0.0f, 1);
        win::Print_Message_Number_Gui(" Big", 123456789, 0.0f, 1);
        win::Print_Message_Number_Gui(" Chi2", 0, 2.5f, 2);
        win::Print_Message_Number_Gui(" Both", 12, 1.0e-7f, 3);
        // With 0 the text is set in by three blanks and gets no arrow from the rule; with 4 it
        // gets the usual arrow.
        win::Print_Message_Number_Gui("=>No number", 5, 1.0f, 0);
        win::Print_Message_Number_Gui(" Four", 5, 1.0f, 4);
      },
      pane, text);
  const std::string lines =
      " => Cycle       7\n"
      " => Big 123456789\n"
      " => Chi2   2.50000\n"
      " => Both      12and   0.100000E-06\n"
      "   =>No number\n"
      " => Four\n";
  EXPECT_EQ(text, lines);
  std::string crlf;
  // The pane ends lines with CR LF and the file with LF, so the one expected text is converted for
  // the pane.
  for (char ch : lines) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  EXPECT_EQ(pane, crlf);
}

TEST_F(Messages_Gui_Test, AppendedLinesLandAtTheEndAfterTyping) {
  win::Print_Message_Gui("first");
  // Typing at position 1 puts text ahead of the first message, so the next line shows that
  // appending goes to the end and not to where the typing was. The appended line keeps its leading
  // blanks, loses the trailing ones and gets no arrow.
  kit::WEditPutTextPart("typed", 1);
  win::Append_Scroll_Line_Gui("  last  ");
  EXPECT_EQ(kit::headless::Window_Text(win::Output_Pane), "typed => first\r\n  last\r\n");
}

TEST_F(Messages_Gui_Test, BoxesAndTheirTitles) {
  win::Warning_Message_Gui(" Goes on  ", 0);
  win::Error_Box_Gui("! Error opening the x.pcr file !");
  // A caption of 90 letters and two blanks comes out as its first 80 letters.
  win::Error_Box_Gui("text", std::string(90, 'c') + "  ");
  std::vector<kit::headless::Call> boxes;
  for (const auto& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) boxes.push_back(c);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].title, "Stop/Warning Box");
  EXPECT_EQ(boxes[0].text, " Goes on");
  EXPECT_EQ(boxes[0].flags, (std::vector<int>{kit::Buttons_OK, kit::Icon_Stop, 1}));
  EXPECT_EQ(boxes[1].title, "Error Message");
  EXPECT_EQ(boxes[1].flags, (std::vector<int>{kit::Buttons_OK, kit::Icon_Exclamation, 1}));
  EXPECT_EQ(boxes[2].title, std::string(80, 'c'));
  // A warning, and only the warning's box, reaches the pane from the
  // engine's console routine too: no line follows the box.
  EXPECT_EQ(kit::headless::Window_Text(win::Output_Pane), "");
}

TEST_F(Messages_Gui_Test, AStopEndsTheProgramAfterTheBox) {
  EXPECT_EXIT(
      {
        win::Warning_Message_Gui("Quandrel stopped!", 1);
        std::fputs("after the box", stderr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "^$");
}

TEST_F(Messages_Gui_Test, AStopSaysTheRefusalOnTheStandardError) {
  // The lines that name the refused file and line, prefixed by the rule or
  // written with their own arrow, reach the shell that started the program.
  EXPECT_EXIT(
      {
        win::Print_Message_Gui(" Error reading the PCR file: x.pcr");
        win::Print_Message_Gui(" => field 1, 'abc', is not a number");
        win::Print_Message_Gui(" => Please check your input file at line:      2 !");
        win::Warning_Message_Gui("Program interrupted", 1);
      },
      ::testing::ExitedWithCode(1),
      "^ => Error reading the PCR file: x.pcr\n => field 1, 'abc', is not a number\n"
      " => Please check your input file at line:      2 !\n$");
}

}  // namespace
