// The dialog model through the scripted view: the shared cases, the
// transcript, choosers and boxes answered from the script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/kit_cases.hpp"
#include "platform/kit/testing/menu_sweep.hpp"

namespace {

namespace sc = kit::scripted;
namespace cases = kit::cases;

class Scripted_Test : public ::testing::Test {
 protected:
  void SetUp() override { kit::headless::Reset(); }
  void TearDown() override {
    sc::Stop();
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
  }
};

TEST_F(Scripted_Test, GridCellsReadBack) { cases::Grid_Cells_Read_Back(sc::Start); }
TEST_F(Scripted_Test, FieldsInOrderAndStates) { cases::Fields_In_Order_And_States(sc::Start); }
TEST_F(Scripted_Test, PageLoopReturnsToDialogLoop) { cases::Page_Loop_Returns_To_Dialog_Loop(sc::Start); }
TEST_F(Scripted_Test, ModalDialogEndsWithItsButton) { cases::Modal_Dialog_Ends_With_Its_Button(sc::Start); }
TEST_F(Scripted_Test, ModalDialogClosesAsCancel) { cases::Modal_Dialog_Closes_As_Cancel(sc::Start); }
TEST_F(Scripted_Test, MainWindowMenu) { cases::Main_Window_Menu(sc::Start); }
TEST_F(Scripted_Test, TabPagesLoadWithTheirDialog) { cases::Tab_Pages_Load_With_Their_Dialog(sc::Start); }
TEST_F(Scripted_Test, PanesMouseAndTimer) { cases::Panes_Mouse_And_Timer(sc::Start); }
TEST_F(Scripted_Test, EditorSavesAndAsks) { cases::Editor_Saves_And_Asks(sc::Start); }
TEST_F(Scripted_Test, WindowsDrawIntoTheirImages) { cases::Windows_Draw_Into_Their_Images(sc::Start); }
TEST_F(Scripted_Test, TreeNestingAndExpand) { cases::Tree_Nesting_And_Expand(sc::Start); }
TEST_F(Scripted_Test, PagesWithinPages) { cases::Pages_Within_Pages(sc::Start); }
TEST_F(Scripted_Test, GridColumnOptionsSetAtRunTime) {
  cases::Grid_Column_Options_Set_At_Run_Time(sc::Start);
}

// Columns cut and given back, or added past the row template, are built as
// the template's columns in their places: a box column takes ticks, a menu
// column its options.
TEST_F(Scripted_Test, GridColumnsGrowAsTheirTemplate) {
  kit::Use_Resources(&cases::Test_Resources());
  cases::Fill_Grid_Page();
  kit::WGridColumns(cases::Grid, 2);
  kit::WGridColumns(cases::Grid, 8);
  EXPECT_EQ(kit::WInfoGrid(cases::Grid, kit::Grid_Columns), 8);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  namespace md = kit::model;
  EXPECT_TRUE(md::Tick_Cell(cases::Grid_Page, cases::Grid, 3, 1, true));
  EXPECT_TRUE(md::Choose_Cell(cases::Grid_Page, cases::Grid, 4, 1, 3));
  EXPECT_TRUE(md::Tick_Cell(cases::Grid_Page, cases::Grid, 8, 1, true));   // as column 3
  EXPECT_FALSE(md::Tick_Cell(cases::Grid_Page, cases::Grid, 6, 1, true));  // as column 1, a text
  EXPECT_TRUE(md::Type_Cell(cases::Grid_Page, cases::Grid, 2, 1, "1.5"));  // kept from before
  kit::WDialogUnload();
}

TEST_F(Scripted_Test, TranscriptChoosersAndBoxes) {
  kit::Use_Resources(&cases::Test_Resources());
  sc::Start({sc::Answer_File("/data/a.pcr"), sc::Answer_File(""), sc::Answer_Colour(0x123456),
             sc::Answer_Box(kit::Button::No), sc::Answer_Box(kit::Button::Retry), sc::Press(cases::Refine),
             sc::Type(999, "x"), sc::Menu(40001)});
  std::string name = "old";
  kit::WSelectFile("PCR (*.pcr)|*.pcr|", name, "Pick");
  EXPECT_EQ(name, "/data/a.pcr");
  EXPECT_EQ(kit::WInfoCommonDialog(), kit::Common_OK);
  std::string folder = "/tmp";
  kit::WSelectDir(folder, "Folder");
  EXPECT_EQ(folder, "");
  EXPECT_EQ(kit::WInfoCommonDialog(), kit::Common_Cancel);
  int rgb = 7;
  kit::WSelectColour(rgb);
  EXPECT_EQ(rgb, 0x123456);
  kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 1, "Go?", "Ask");
  EXPECT_EQ(kit::WInfoDialog(kit::Dialog_Last_Answer), kit::Answer_No);
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1, "Fine", "Info");  // Retry is not a choice
  EXPECT_EQ(kit::WInfoDialog(kit::Dialog_Last_Answer), kit::Answer_Yes);
  EXPECT_EQ(kit::headless::Calls().size(), 2u);

  // Acts on a dialog: an unknown field is refused; a menu command reaches
  // the window loop once the dialog is gone.
  kit::WDialogLoad(cases::Grid_Page);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  kit::Message m = kit::WMessage();
  EXPECT_EQ(m.type, kit::Push_Button);
  EXPECT_EQ(m.value1, cases::Refine);
  kit::WDialogUnload();
  m = kit::WMessage();
  EXPECT_EQ(m.type, kit::Menu_Select);
  EXPECT_EQ(m.value1, 40001);
  // The script has run out: the window loop is closed.
  EXPECT_EQ(kit::WMessage().type, kit::Close_Request);
  const std::vector<std::string> want = {"file \"Pick\": \"/data/a.pcr\"",
                                         "file \"Folder\": cancelled",
                                         "colour: 1193046",
                                         "box \"Ask\": No",
                                         "box \"Info\": OK",
                                         "press 1269",
                                         "refused type 999 \"x\"",
                                         "menu 40001",
                                         "end"};
  EXPECT_EQ(sc::Transcript(), want);
}

// A run that stops at unplayed acts stops at the first act refused (a
// field or button not there); the acts after it are not played, and the
// stop names the script's line and the act. An answer for a box the view
// did not show is passed over.
TEST_F(Scripted_Test, AnActThatCannotBePlayedStopsTheScript) {
  kit::Use_Resources(&cases::Test_Resources());
  const std::string file = ::testing::TempDir() + "stop_" + std::to_string(::getpid()) + ".acts";
  for (const char* bad : {"type 999 x", "press 4321"}) {
    SCOPED_TRACE(bad);
    std::ofstream(file) << "press 1269\nbox yes\n" << bad << "\npress 1269\n";
    std::vector<sc::Act> acts;
    std::string error;
    ASSERT_TRUE(sc::Read_Script(file, acts, error)) << error;
    sc::Start(acts);
    sc::Stop_At_Unplayed_Acts(true);
    kit::WDialogLoad(cases::Grid_Page);
    kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
    EXPECT_EQ(kit::WMessage().value1, cases::Refine);
    // The second press is never played: the script has run out.
    EXPECT_NE(kit::WMessage().value1, cases::Refine);
    kit::WDialogUnload();
    EXPECT_EQ(std::count(sc::Transcript().begin(), sc::Transcript().end(), "press 1269"), 1);
    ASSERT_TRUE(sc::Stopped_At().stopped);
    EXPECT_EQ(sc::Stopped_At().act.line, 3);
    const std::string act = sc::Describe(sc::Stopped_At().act);
    EXPECT_EQ(sc::Transcript().back(), "end");
    EXPECT_NE(std::find(sc::Transcript().begin(), sc::Transcript().end(), "stopped at " + act),
              sc::Transcript().end());
    EXPECT_EQ(sc::Stop_Text("a.acts").rfind("a.acts, line 3: the act \"" + act + "\" cannot be played", 0),
              0u)
        << sc::Stop_Text("a.acts");
    sc::Stop();
  }
  std::remove(file.c_str());
  // Without the stop (a test playing refused acts on purpose) the script
  // goes on.
  sc::Start({sc::Type(999, "x"), sc::Press(cases::Refine)});
  kit::WDialogLoad(cases::Grid_Page);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  EXPECT_EQ(kit::WMessage().value1, cases::Refine);
  kit::WDialogUnload();
  EXPECT_FALSE(sc::Stopped_At().stopped);
}

// A real put in a field or cell and left as shown reads back whole, not as
// its text's rounding; one typed reads as typed.
TEST_F(Scripted_Test, AnUneditedRealReadsBackWhole) {
  kit::Use_Resources(&cases::Test_Resources());
  kit::WDialogLoad(cases::Grid_Page);
  kit::WGridRows(cases::Grid, 3);
  for (int r = 1; r <= 2; ++r) kit::WGridPutCellReal(cases::Grid, 2, r, 0.123456789, "(f8.3)");
  kit::WGridPutCellReal(cases::Grid, 2, 3, 55.3f, "(f8.1)");
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  EXPECT_TRUE(kit::model::Type_Cell(cases::Grid_Page, cases::Grid, 2, 2, "0.1230"));
  double x = 0;
  kit::WGridGetCellReal(cases::Grid, 2, 1, x);
  EXPECT_EQ(x, 0.123456789);
  kit::WGridGetCellReal(cases::Grid, 2, 2, x);
  EXPECT_EQ(x, 0.123);
  float f = 0;
  kit::WGridGetCellReal(cases::Grid, 2, 3, f);
  EXPECT_EQ(f, 55.3f);
  EXPECT_EQ(kit::WInfoError(), kit::Err_None);
  kit::WDialogUnload();
}

// A program's dialog loop that goes on reading after the script ran out
// (its button 2 taken as nothing) is closed next, and the transcript says
// "end" once however often the program reads; a modal dialog shown again
// is cancelled again.
TEST_F(Scripted_Test, ScriptRunOutEndsTheSession) {
  kit::Use_Resources(&cases::Test_Resources());
  sc::Start({sc::Press(cases::Refine)});
  kit::WDialogLoad(cases::Grid_Page);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  EXPECT_EQ(kit::WMessage().value1, cases::Refine);
  kit::Message m = kit::WMessage();
  EXPECT_EQ(m.type, kit::Push_Button);
  EXPECT_EQ(m.value1, 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kit::WMessage().type, kit::Close_Request);
  kit::WDialogLoad(cases::Sub_Page);
  for (int i = 0; i < 2; ++i) {
    kit::WDialogShow(-1, -1, 0, kit::Modal);
    EXPECT_EQ(kit::WInfoDialog(kit::Exit_Button), 2);
  }
  EXPECT_EQ(sc::Transcript(), (std::vector<std::string>{"press " + std::to_string(cases::Refine), "end"}));
}

// A program of the test menu: Load asks for a file, Run draws and says so
// in the status bar, Sequential is ticked, Exit ends; a command is greyed
// after Load has run once.
void Menu_Program() {
  kit::Use_Resources(&cases::Test_Resources());
  kit::WindowOpen("Main", 320, 200, cases::Main_Menu);
  for (;;) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request || (m.type == kit::Menu_Select && m.value1 == cases::Exit)) return;
    if (m.type != kit::Menu_Select) continue;
    if (m.value1 == cases::Load) {
      std::string name;
      kit::WSelectFile("*.pcr", 0, name, "Load");
      kit::WMenuSetState(cases::Run, kit::Item_Enabled, 0);
    }
    if (m.value1 == cases::Run) {
      graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
      graphics::IGrAreaClear();
      kit::WindowOutStatusBar(1, "done");
    }
  }
}

// What the program does is numbered by the act it answers: the start is
// act 0, the acts count from 1 without the answers, and what follows the
// end of the script is one act more; the view's echo of a typed field is
// not the program's.
TEST_F(Scripted_Test, ActivityIsNumberedByTheAct) {
  sc::Start({sc::Menu(cases::Load), sc::Answer_File(""), sc::Menu(cases::Mode), sc::Menu(cases::Run)});
  Menu_Program();
  sc::Stop();
  EXPECT_EQ(sc::Activity_Of(0), (std::vector<std::string>{"main window \"Main\" opened"}));
  EXPECT_EQ(
      sc::Activity_Of(1),
      (std::vector<std::string>{"chooser \"Load\"", "menu item " + std::to_string(cases::Run) + " changed"}));
  EXPECT_TRUE(sc::Activity_Of(2).empty());
  EXPECT_TRUE(sc::Activity_Of(3).empty());  // refused: greyed by Load
  EXPECT_EQ(sc::Acts_Played(), 4);
  sc::Start({sc::Menu(cases::Run)});
  Menu_Program();
  sc::Stop();
  EXPECT_EQ(sc::Activity_Of(1), (std::vector<std::string>{"drawing in window 0", "status 1 \"done\""}));
}

// The sweep names each command that falls through to nothing, with its
// menu text, and a greyed one; Exit, which ends the program, acts, and a
// command left without action is not tried.
TEST_F(Scripted_Test, MenuSweepNamesTheCommandsThatDoNothing) {
  kit::sweep::Sweep s;
  s.start = [](const std::filesystem::path&) { Menu_Program(); };
  const auto faults = kit::sweep::Sweep_Commands(cases::Test_Resources(), s, "menu");
  const std::string mode = "menu: command " + std::to_string(cases::Mode) + " \"Sequential\" does nothing";
  EXPECT_EQ(faults, std::vector<std::string>{mode});
  s.without_action = {cases::Mode};
  s.lead = {sc::Menu(cases::Load), sc::Answer_File("")};
  const std::string run = "menu: command " + std::to_string(cases::Run) + " \"Run\" is greyed at this start";
  EXPECT_EQ(kit::sweep::Sweep_Commands(cases::Test_Resources(), s, "menu"), std::vector<std::string>{run});
}

// A box printed by a program run without a window shows a carriage return
// as the end of a line, as its window does: the file a message names
// stands apart from the reason.
TEST_F(Scripted_Test, ABoxPrintsACarriageReturnAsTheEndOfALineAndANulWhole) {
  sc::Start_Program_Run({});
  testing::internal::CaptureStdout();
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1,
                   "ERROR Opening file: desc.xye\rxmin value >= xmax value", "Error Message");
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1, "one\r\ntwo\r\rthree", "Note");
  // A NUL read into a quoted value ends neither the value nor the text: it
  // is shown as \0.
  using namespace std::string_literals;
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1,
                   "The weight '1.\0"
                   "000' is not a number\nline 3"s,
                   "Error Message");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " => Error Message:\n    ERROR Opening file: desc.xye\n    xmin value >= xmax value\n"
            " => Note:\n    one\n    two\n    \n    three\n"
            " => Error Message:\n    The weight '1.\\0000' is not a number\n    line 3\n");
}

TEST_F(Scripted_Test, HeadlessEndsEveryLoop) {
  kit::Use_Resources(&cases::Test_Resources());
  kit::WDialogLoad(cases::Sub_Page);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  EXPECT_EQ(kit::WInfoDialog(kit::Exit_Button), 2);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  const kit::Message m = kit::WMessage();
  EXPECT_EQ(m.type, kit::Push_Button);
  EXPECT_EQ(m.value1, 2);
  EXPECT_EQ(kit::WMessagePeek().type, -1);
  // An unknown dialog is still loaded (its fields made on first use), with
  // the last error set.
  kit::WDialogLoad(4711);
  EXPECT_EQ(kit::WInfoError(), kit::Err_No_Dialog);
  kit::WDialogPutString(5, "kept");
  std::string text;
  kit::WDialogGetString(5, text);
  EXPECT_EQ(text, "kept");
  kit::WDialogUnload();
  EXPECT_EQ(kit::Current_Dialog(), cases::Sub_Page);
  kit::WDialogPutString(4711, "none");
  EXPECT_EQ(kit::WInfoError(), kit::Err_No_Field);
}

}  // namespace

namespace {

// Tab pages that hold the same controls: an act goes to the page shown, and
// the kit tells which page that is.
TEST(Scripted_Pages, SameControlsOnEveryPageActOnThePageShown) {
  kit::headless::Reset();
  kit::Resource_Table t;
  kit::Dialog_Resource d;
  d.id = 500;
  d.caption = "Pages";
  kit::Control_Resource tab = kit::Control_At(501, kit::Control::Tab, "");
  tab.pages = {510, 520};
  d.controls = {tab, kit::Control_At(1, kit::Control::Default_Push, "OK")};
  t.dialogs.push_back(d);
  for (int page : {510, 520}) {
    kit::Dialog_Resource p;
    p.id = page;
    p.caption = std::to_string(page);
    p.controls = {kit::Control_At(530, kit::Control::Push, "Atoms")};
    t.dialogs.push_back(p);
  }
  kit::Use_Resources(&t);
  sc::Start({sc::Choose(501, 2), sc::Press(530), sc::Press(1)});
  kit::WDialogLoad(500);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  EXPECT_EQ(kit::WMessage().type, kit::Field_Changed);
  int shown = 0;
  kit::WDialogGetTab(501, shown);
  EXPECT_EQ(shown, 520);
  const kit::Message m = kit::WMessage();
  EXPECT_EQ(m.type, kit::Push_Button);
  EXPECT_EQ(m.dialog, 520);
  EXPECT_EQ(kit::WMessage().value1, 1);
  kit::WDialogUnload();
  sc::Stop();
  kit::Use_Resources(nullptr);
  kit::headless::Reset();
}

}  // namespace

namespace {

// The values of an act as written: a whole number each, as many as the act
// takes; a decimal comma, a word or a value too many is named with its line.
TEST(Scripted_Script, ActValuesAreReadAsWritten) {
  const std::string path = ::testing::TempDir() + "values_" + std::to_string(::getpid()) + ".txt";
  const struct {
    std::string line, error;
  } cases[] = {
      {"press 1,5", "\"press\" is not an act with its values: '1,5' is not a whole number"},
      {"menu 40002 7", "\"menu\" is not an act with its values: '7' is one value too many"},
      {"mouse 4 1 nan 200", "\"mouse\" is not an act with its values: 'nan' is not a whole number"},
      {"tick 1027 ?", "\"tick\" is not an act with its values: '?' is not a whole number"},
      {"box maybe", "\"box\" is not an act with its values: 'maybe' is none of ok, cancel, yes and no"},
  };
  for (const auto& c : cases) {
    std::ofstream(path) << "press +1028\n" << c.line << "\n";
    std::vector<sc::Act> acts;
    std::string error;
    EXPECT_FALSE(sc::Read_Script(path, acts, error)) << c.line;
    EXPECT_EQ(error, path + ", line 2: " + c.error);
    ASSERT_EQ(acts.size(), 1u) << c.line;
    EXPECT_EQ(sc::Describe(acts[0]), "press 1028");
  }
  std::remove(path.c_str());
}

// A script file's acts on grid cells: text typed into a cell, a box ticked
// or cleared, a menu option chosen; a cell line short of its values is
// named with its line.
TEST(Scripted_Script, CellLinesAreReadOrNamedWithTheirLine) {
  const std::string path = ::testing::TempDir() + "cells_" + std::to_string(::getpid()) + ".txt";
  std::ofstream(path) << "cell 1353 3 2 0.0712 5\ntick-cell 1353 4 2 0\ntick-cell 1353 4 3\n"
                      << "choose-cell 1215 1 1 7\ncell 1353 3\n";
  std::vector<sc::Act> acts;
  std::string error;
  EXPECT_FALSE(sc::Read_Script(path, acts, error));
  EXPECT_EQ(error, path + ", line 5: \"cell\" is not an act with its values: it takes 3 whole numbers");
  std::vector<std::string> read;
  for (const sc::Act& a : acts) read.push_back(sc::Describe(a));
  EXPECT_EQ(read, (std::vector<std::string>{"type cell 1353 3,2 \"0.0712 5\"", "untick cell 1353 4,2",
                                            "tick cell 1353 4,3", "choose cell 1215 1,1 7"}));
  std::remove(path.c_str());
}

}  // namespace

// A script saved by a Windows editor (a byte-order mark, CR LF line ends)
// gives the acts of the same script with plain line ends: no act word with
// the mark before it, no file name or typed text with a carriage return.
TEST(Scripted_Script, ByteOrderMarkAndWindowsLineEndsAreNoPartOfTheActs) {
  const std::string plain = "# the model\nfile SrTiO3_Template.vdf\ntype 3 Pn'ma\npress 1\n";
  std::string windows = "\xEF\xBB\xBF";
  for (char c : plain) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  std::vector<std::vector<sc::Act>> read(2);
  for (std::size_t k = 0; k < 2; ++k) {
    const std::string path =
        (dir / ("qs-script-" + std::to_string(::getpid()) + "-" + std::to_string(k))).string();
    std::ofstream(path, std::ios::binary) << (k == 0 ? plain : windows);
    std::string error;
    EXPECT_TRUE(sc::Read_Script(path, read[k], error)) << error;
    std::filesystem::remove(path);
  }
  ASSERT_EQ(read[1].size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read[1][i].kind, read[0][i].kind);
    EXPECT_EQ(read[1][i].field, read[0][i].field);
    EXPECT_EQ(read[1][i].text, read[0][i].text);
  }
  EXPECT_EQ(read[1][0].text, "SrTiO3_Template.vdf");
  EXPECT_EQ(read[1][1].text, "Pn'ma");
}

namespace {

// A number field reads one number as a file's number is read (a sign, D
// and E exponents, "1." and ".5"); a decimal comma, two values, a word,
// "?", nan, infinity and a number beyond a float are refused, and the
// refusal names the field by its caption, a cell by its column and row.
TEST_F(Scripted_Test, NumberFieldsReadOneNumberAndNameTheFieldTheyRefuse) {
  kit::Use_Resources(&cases::Test_Resources());
  kit::WDialogLoad(cases::Sub_Page);
  const struct {
    const char* text;
    double value;
  } read[] = {{"1.5", 1.5}, {" +1.5 ", 1.5}, {"1.5D0", 1.5}, {".5", 0.5},
              {"1.", 1.0},  {"9e1", 90.0},   {"-2", -2.0}};
  for (const auto& c : read) {
    kit::WDialogPutString(cases::Sub_Text, c.text);
    float f = 0;
    kit::WDialogGetReal(cases::Sub_Text, f);
    EXPECT_EQ(kit::WInfoError(), kit::Err_None) << c.text;
    EXPECT_FLOAT_EQ(f, static_cast<float>(c.value)) << c.text;
  }
  for (const char* bad : {"1,5", "1.5 2", "abc", "?", "nan", "-inf", "0x10", "1e39", ""}) {
    kit::WDialogPutString(cases::Sub_Text, bad);
    float f = 0;
    kit::WDialogGetReal(cases::Sub_Text, f);
    EXPECT_EQ(kit::WInfoError(), kit::Err_Bad_Number) << bad;
    EXPECT_EQ(f, static_cast<float>(kit::Undefined_Real)) << bad;
    const std::string shown = *bad ? "'" + std::string(bad) + "'" : "nothing";
    EXPECT_EQ(kit::WInfoBadNumber(), "\"Text\" holds " + shown + ", which is not a number");
  }
  int n = 0;
  kit::WDialogPutString(cases::Sub_Text, "+12");
  kit::WDialogGetInteger(cases::Sub_Text, n);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(kit::WInfoError(), kit::Err_None);
  kit::WDialogPutString(cases::Sub_Text, "1e12");
  kit::WDialogGetInteger(cases::Sub_Text, n);
  EXPECT_EQ(kit::WInfoError(), kit::Err_Bad_Number);
  kit::WDialogUnload();

  kit::WDialogLoad(cases::Grid_Page);
  kit::WGridRows(cases::Grid, 2);
  kit::WGridPutCellString(cases::Grid, 2, 2, "0,25");
  double x = 0;
  kit::WGridGetCellReal(cases::Grid, 2, 2, x);
  EXPECT_EQ(kit::WInfoError(), kit::Err_Bad_Number);
  EXPECT_EQ(kit::WInfoBadNumber(), "\"x\" of row 2 holds '0,25', which is not a number");
  // One refusal, named by place and by caption alike: a real beyond the
  // single reals too.
  EXPECT_EQ(kit::Unread_Value(), "Atoms Information: row 2, column \"x\": '0,25' is not a number");
  float single = 0;
  kit::WGridPutCellString(cases::Grid, 2, 1, "1e39");
  kit::WGridGetCellReal(cases::Grid, 2, 1, single);
  EXPECT_EQ(kit::WInfoError(), kit::Err_Bad_Number);
  EXPECT_EQ(kit::WInfoBadNumber(), "\"x\" of row 1 holds '1e39', which is not a number");
  EXPECT_EQ(kit::Unread_Value(), "Atoms Information: row 1, column \"x\": '1e39' is not a number");
  kit::WDialogUnload();
}

}  // namespace
