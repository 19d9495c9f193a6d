// The windowed message routines on the headless kit: the boxes, the echo
// records on a unit, the fatal stop and the "Info Window".
#include "vdl/messages/gui/messages_gui.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/records/records.hpp"
#include "vdl/messages/messages.hpp"

using namespace vdl::messages;
using namespace vdl::messages::gui;
namespace hl = kit::headless;
using hl::Call_Kind;

namespace {

// Runs the windowed routines on three views of the kit and checks what they leave behind: the
// calls in the headless log and the bytes of a file connected as unit 21. SetUp gives each test an
// empty log, a closed "Info Window" and a new file; TearDown undoes this and restores the default
// stop. Fatal stops are tested twice, once with Watch_Stop in place of the program's end and once
// with the real exit in a child process.
constexpr int Unit = 21;

// unit_still_open starts as true, so a stop that never ran cannot pass for one that found the unit
// closed.
struct Stop_Seen {
  int calls = 0;
  bool unit_still_open = true;
  std::string file_then;
};
Stop_Seen stop_seen;
std::string echo_path;

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks at the unit and the file during the stop itself, which shows that the closing came before
// it. It returns, so the test goes on after a fatal error.
void Watch_Stop() {
  ++stop_seen.calls;
  stop_seen.unit_still_open = records::Is_Connected(Unit);
  stop_seen.file_then = Bytes(echo_path);
}

}  // namespace

// The views the routines are run on: the headless one, the scripted one
// and the Qt one on the offscreen platform.
enum class View { Headless, Scripted, Qt };

class Messages_Test : public ::testing::TestWithParam<View> {
 protected:
  std::filesystem::path dir;

  void SetUp() override {
    hl::Reset();
    if (GetParam() == View::Scripted) kit::scripted::Start({});
    if (GetParam() == View::Qt) kit::qt::Start({});
    // The window's handle and flag are global and outlive a test, so they are reset here as well
    // as in TearDown.
    Close_Info_Window();
    stop_seen = {};
    dir = std::filesystem::temp_directory_path() /
          ("qs-messages-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(::getpid()));
    // The name of a parameterized test holds a slash, as in "InfoWindowCollectsLines/Headless", so
    // the path has two new levels to create.
    std::filesystem::create_directories(dir);
    echo_path = (dir / "echo.out").string();
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    ASSERT_EQ(records::Open(Unit, echo_path, o), records::Ok);
  }
  void TearDown() override {
    // Without this, Watch_Stop would stay installed for the tests that follow, and the exit test
    // needs the default stop.
    Set_Stop_Routine(nullptr);
    Close_Info_Window();
    records::Close_All();
    if (GetParam() == View::Qt) kit::qt::Stop();
    kit::scripted::Stop();
    hl::Reset();
    std::filesystem::remove_all(dir);
  }
  // The user's answer to the next box, as each view takes it.
  void Answer_Next_Box(kit::Button b) {
    // The headless view has its own queue of answers; the scripted and Qt views both take theirs
    // from the script.
    if (GetParam() == View::Headless)
      hl::Queue_Answer(b);
    else
      kit::scripted::Script().push_back(kit::scripted::Answer_Box(b));
  }
  // What the routines wrote to the unit.
  std::string Echoed() {
    // The unit is closed before the file is read, so a test calls this after its last echo.
    records::Close(Unit);
    return Bytes(echo_path);
  }
};

TEST_P(Messages_Test, BoxesHaveTheirTitlesButtonsAndIcons) {
  std::string long_title(85, 'T');
  Info_Message_Gui("  Cell refined.   ");
  Warning_Box_Gui("Low counts");
  Error_Message_Gui("Bad cell", std::nullopt, "Set_Crystal_Cell");
  Question_Message_Gui("Overwrite?", "Control file");
  Question_Message_Gui("Overwrite?", long_title);
  Titled_Message_Gui("Stop refinement?");
  struct Expect {
    std::string title, text;
    // Buttons, icon and the constant 1, in the order WMessageBox is given them.
    std::vector<int> flags;
  } expected[] = {
      {"Information Message", "  Cell refined.", {kit::Buttons_OK, kit::Icon_Information, 1}},
      {"Warning Message", "Low counts", {kit::Buttons_OK, kit::Icon_Exclamation, 1}},
      {"Error Message", "Bad cell", {kit::Buttons_OK, kit::Icon_Exclamation, 1}},  // no routine name
      {"Control file", "Overwrite?", {kit::Buttons_Yes_No, kit::Icon_Question, 1}},
      {std::string(80, 'T'), "Overwrite?", {kit::Buttons_Yes_No, kit::Icon_Question, 1}},
      {"", "Stop refinement?", {kit::Buttons_Yes_No, kit::Icon_Stop, 1}},
  };
  const auto& calls = hl::Calls();
  // Stops the test on a wrong count, since the loop below uses the log's size to index expected.
  ASSERT_EQ(calls.size(), std::size(expected));
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].kind, Call_Kind::Message_Box) << i;
    EXPECT_EQ(calls[i].title, expected[i].title) << i;
    EXPECT_EQ(calls[i].text, expected[i].text) << i;
    EXPECT_EQ(calls[i].flags, expected[i].flags) << i;
  }
  EXPECT_EQ(Echoed(), "");  // no unit given: nothing written
}

TEST_P(Messages_Test, QuestionAnswersAreAskedOfTheKitAfterwards) {
  // Queued beforehand, because the box takes its answer while the routine is still running.
  Answer_Next_Box(kit::Button::No);
  Question_Message_Gui("Save the file?", "Save");
  EXPECT_EQ(kit::WInfoDialog(kit::Dialog_Last_Answer), kit::Answer_No);
  Titled_Message_Gui("Really?", "Sure");  // nothing queued: the default, Yes
  EXPECT_EQ(kit::WInfoDialog(kit::Dialog_Last_Answer), kit::Answer_Yes);
}

TEST_P(Messages_Test, EchoRecordsOnTheUnit) {
  Info_Message_Gui("Done   ", Unit);
  Warning_Box_Gui(" Check the zero  ", Unit);
  Error_Message_Gui("No phases", Unit);
  Error_Message_Gui("Wrong symbol", Unit, "Set_SpaceGroup  ", false);
  // Echo puts one blank before each record. "Done" has a second from Echo_Information, and " Check
  // the zero" keeps its own after the one that follows the colon.
  EXPECT_EQ(Echoed(),
            "  \n"
            "  Done\n"
            "  \n"
            " ****\n"
            " **** WARNING:  Check the zero\n"
            " ****\n"
            " ****\n"
            " **** ERROR: No phases\n"
            " ****\n"
            "  \n"
            " ****\n"
            " **** ERROR: Wrong symbol\n"
            " ****\n"
            "  \n"
            " **** Subroutine: Set_SpaceGroup\n");
  EXPECT_EQ(stop_seen.calls, 0);
}

TEST_P(Messages_Test, FatalStopWritesClosesThenEnds) {
  // Must precede the fatal call with a unit, as the default stop would end the test process.
  Set_Stop_Routine(Watch_Stop);
  Error_Message_Gui("Lost", std::nullopt, "Reader", true);  // no unit: the program goes on
  EXPECT_EQ(stop_seen.calls, 0);

  Error_Message_Gui("Missing data file", Unit, "Read_Pattern", true);
  ASSERT_EQ(hl::Calls().size(), 2u);
  EXPECT_EQ(hl::Calls()[1].title, "Error Message");
  EXPECT_EQ(hl::Calls()[1].text, "Missing data file");
  EXPECT_EQ(stop_seen.calls, 1);
  EXPECT_FALSE(stop_seen.unit_still_open);
  // The empty record is written without Echo, so it is a bare line feed, unlike the "  " record of
  // two blanks above it.
  EXPECT_EQ(stop_seen.file_then,
            " ****\n"
            " **** ERROR: Missing data file\n"
            " ****\n"
            "  \n"
            " **** Subroutine: Read_Pattern\n"
            "\n"
            " **** The Program Will Stop Here.\n");
}

TEST_P(Messages_Test, FatalStopEndsTheProgramWithTheErrorStatus) {
  // The call runs in a child process, so the exit leaves this one running; the file read next is
  // what the child left at the path.
  EXPECT_EXIT(Error_Message_Gui("Fatal", Unit, std::nullopt, true), ::testing::ExitedWithCode(1), "");
  std::string text = Bytes(echo_path);  // the rewritten file was put in place
  const std::string last = "\n **** The Program Will Stop Here.\n";
  // Keeps the subtraction below from wrapping round when the text is shorter than the ending.
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

TEST_P(Messages_Test, InfoWindowCollectsLines) {
  // The odd height makes the rounding visible: half of 1025 is not whole.
  hl::Set_Screen(1280, 1025);
  Print_Screen_Line_Gui("First line   ");
  ASSERT_TRUE(Info_Window_Open);
  // Kept because closing sets Info_Window_Id to -1, and the old window is still asked about
  // afterwards.
  int id = Info_Window_Id;
  const auto& calls = hl::Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, Call_Kind::Open_Child);
  EXPECT_EQ(calls[0].title, "Info Window");
  // The kit's default width; half the screen height, halves up (1024 and
  // 513 on the headless screen).
  EXPECT_EQ(calls[0].flags[3], std::lround(0.8 * kit::WInfoScreen(kit::Screen_Width)));
  // In whole numbers this equals rounding halves up: 1025 gives 513 and 1024 gives 512.
  EXPECT_EQ(calls[0].flags[4], (kit::WInfoScreen(kit::Screen_Height) + 1) / 2);
  EXPECT_EQ(calls[1].kind, Call_Kind::Edit_File);
  EXPECT_EQ(calls[1].text, "");
  // The font, then view_only, toolbar, menu_bar and command_line; the last is 1 because the mode
  // defaults to 0.
  EXPECT_EQ(calls[1].flags, (std::vector<int>{kit::Font_Courier_New, 1, 0, 0, 1}));

  Print_Screen_Line_Gui("   ");
  Print_Screen_Line_Gui("  third", 1);  // the mode of a later call changes nothing
  // The blank text leaves a bare line end, and "  third" keeps its leading blanks.
  EXPECT_EQ(hl::Window_Text(id), "First line\r\n\r\n  third\r\n");
  EXPECT_EQ(calls.back().kind, Call_Kind::Select_Window);
  EXPECT_EQ(calls.back().window, kit::Main_Window);
  // Three lines were printed, yet the log may hold just one window opening and one editor opening.
  int opened = 0;
  for (const auto& c : calls) opened += c.kind == Call_Kind::Open_Child || c.kind == Call_Kind::Edit_File;
  EXPECT_EQ(opened, 2);

  Close_Info_Window();
  EXPECT_FALSE(Info_Window_Open);
  EXPECT_EQ(Info_Window_Id, -1);
  EXPECT_FALSE(hl::Window_Open(id));
  // calls refers to the growing log, so its size is saved: it proves the second close silent and
  // then indexes the first call of the new window.
  std::size_t logged = calls.size();
  Close_Info_Window();  // nothing open: only the state is reset
  EXPECT_EQ(calls.size(), logged);

  // A fresh window after a close; mode 1 has no entry field.
  Print_Screen_Line_Gui("again", 1);
  EXPECT_NE(Info_Window_Id, id);
  EXPECT_EQ(hl::Window_Text(Info_Window_Id), "again\r\n");
  EXPECT_EQ(calls[logged].kind, Call_Kind::Open_Child);
  EXPECT_EQ(calls[logged + 1].flags.back(), 0);
}

TEST_P(Messages_Test, InfoWindowWithAnOtherModeHasNoEditor) {
  Print_Screen_Line_Gui("text", 2);
  EXPECT_TRUE(Info_Window_Open);
  EXPECT_FALSE(hl::Has_Editor(Info_Window_Id));
  for (const auto& c : hl::Calls()) EXPECT_NE(c.kind, Call_Kind::Edit_File);
}

INSTANTIATE_TEST_SUITE_P(Views, Messages_Test, ::testing::Values(View::Headless, View::Scripted, View::Qt),
                         [](const ::testing::TestParamInfo<View>& v) {
                           // These names become part of the test names, where googletest takes
                           // letters, digits and underscores.
                           return std::string(v.param == View::Headless   ? "Headless"
                                              : v.param == View::Scripted ? "Scripted"
                                                                          : "Qt");
                         });
