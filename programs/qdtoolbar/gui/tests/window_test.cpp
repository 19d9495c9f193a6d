#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/scripted.hpp"
#include "qdtoolbar/gui/gui.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace tb = qdtoolbar::toolbar;
namespace gui = qdtoolbar::gui;
namespace sc = kit::scripted;
namespace fs = std::filesystem;

namespace {

// A job folder with abc.pcr and abc.red, a program folder holding only a
// gredux that does nothing, and the window run over a script.
class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per process (each test runs in its own), short enough for
    // the status bar to show whole.
    dir = fs::temp_directory_path() / ("qdtb" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    fs::copy_file("/bin/true", dir / "bin/gredux");
    for (const char* f : {"abc.pcr", "abc.red"}) std::ofstream(dir / f) << "x\n";
    old = fs::current_path();
    fs::current_path(dir);
    old_path = std::getenv("PATH");
    ::setenv("PATH", "/nonexistent", 1);
    tb::Set_Initial_Values("LINU");
    tb::Set_Program_Folder((dir / "bin").string());
    tb::Read_Command_Line_Job({(dir / "abc.pcr").string()});
    tb::Clear_Launches();
  }
  void TearDown() override {
    ::setenv("PATH", old_path.c_str(), 1);
    tb::Set_Program_Folder("");
    fs::current_path(old);
    fs::remove_all(dir);
  }
  // The window over a script of acts, on the scripted view or the Qt view.
  void Run(std::vector<sc::Act> acts, bool qt = false) {
    kit::headless::Reset();
    if (qt)
      kit::qt::Start(std::move(acts));
    else
      sc::Start(std::move(acts));
    kit::Use_Resources(&gui::Resources());
    gui::Open_Main_Window();
    gui::Toolbar_Event_Loop();
    if (qt)
      kit::qt::Stop();
    else
      sc::Stop();
  }
  static const kit::model::Menu_State& Item(int id) { return *kit::model::Menu_Item(id); }
  fs::path dir, old;
  std::string old_path;
};

}  // namespace

TEST_F(Window, StatusBarMenusAndAvailability) {
  Run({sc::Menu(gui::Cmd_Exit)});
  EXPECT_EQ(kit::headless::Status_Part(1), "Working Directory:");
  EXPECT_EQ(kit::headless::Status_Part(2), dir.string() + "/");
  EXPECT_EQ(kit::headless::Status_Part(4), "abc");
  EXPECT_EQ(kit::headless::Status_Part(6), "pcr");
  EXPECT_EQ(kit::headless::Status_Part(8).size(), 10u);
  // No tools: the three items and their popup disabled.
  for (int id : {40117, 40112, 40114}) {
    EXPECT_FALSE(Item(id).enabled);
    EXPECT_EQ(Item(id).text, "---- Not Defined ----");
  }
  EXPECT_FALSE(Item(gui::Popup_Tools).enabled);
  // Only the file types present are offered.
  EXPECT_TRUE(Item(40018).enabled);
  EXPECT_TRUE(Item(40037).enabled);
  EXPECT_FALSE(Item(40019).enabled);
  // Programs found beside qdtoolbar are offered; the others are disabled
  // and say why.
  EXPECT_TRUE(Item(40006).enabled);
  EXPECT_FALSE(Item(40007).enabled);
  EXPECT_EQ(Item(40007).text, "absentia is not installed");
  EXPECT_EQ(Item(40104).text, "wqd2k is not installed");
  EXPECT_FALSE(Item(40116).enabled);  // no VESTA configured
}

TEST_F(Window, CommandsCloseRequestAndExit) {
  Run({sc::Menu(gui::Cmd_Redux), sc::Close(), sc::Answer_Box(kit::Button::No), sc::Menu(gui::Cmd_Clear_Job),
       sc::Close(), sc::Answer_Box(kit::Button::Yes)});
  ASSERT_EQ(tb::Launches().size(), 1u);
  EXPECT_EQ(tb::Launches()[0].argv,
            (std::vector<std::string>{(dir / "bin/gredux").string(), "--", "abc.red"}));
  EXPECT_EQ(tb::Launches()[0].folder, dir.string());
  EXPECT_EQ(tb::Settings().job_code, "");
  EXPECT_EQ(kit::headless::Status_Part(4), "");
  EXPECT_TRUE(sc::Script().empty());
}

TEST_F(Window, JobFromTheFileDialogAndTheAboutBox) {
  fs::create_directories(dir / "other");
  std::ofstream(dir / "other/a.b.pcr") << "x\n";
  Run({sc::Menu(40018), sc::Answer_File((dir / "other/a.b.pcr").string()), sc::Menu(gui::Cmd_Search_Files),
       sc::Answer_File(""), sc::Menu(gui::Cmd_About), sc::Press(1), sc::Menu(gui::Cmd_Exit)});
  EXPECT_EQ(tb::Settings().job_code, "a.b");
  EXPECT_EQ(tb::Settings().job_type, "PCR");
  EXPECT_EQ(kit::headless::Status_Part(2), (dir / "other").string() + "/");
  EXPECT_EQ(fs::current_path(), dir / "other");
}

TEST(Resources, LayOutCleanly) {
  kit::qt::Start();
  const auto faults = kit::qt::Layout_Faults(gui::Resources());
  kit::qt::Stop();
  for (const auto& f : faults) ADD_FAILURE() << f;
}

class Dimension_Dialog : public Window, public ::testing::WithParamInterface<bool> {};

TEST_P(Dimension_Dialog, RewritesEveryLineOrNothing) {
  tb::Settings().dim_file = (dir / "quandrel.dim").string();
  std::string text;
  for (int k = 1; k <= 40; ++k) text += "line " + std::to_string(k) + "\n";
  text.replace(0, 6, "MaxPOINT  = 50000     ! points");
  std::ofstream(dir / "quandrel.dim") << text;
  // Cancel leaves the file as it was; OK keeps all 40 lines and names the
  // three without room for their number.
  Run({sc::Menu(gui::Cmd_Dimensions), sc::Type(gui::Dims_First_Field, "123456"), sc::Press(2),
       sc::Menu(gui::Cmd_Dimensions), sc::Type(gui::Dims_First_Field, "123456"), sc::Press(1),
       sc::Answer_Box(kit::Button::OK), sc::Menu(gui::Cmd_Exit)},
      GetParam());
  std::ifstream in(dir / "quandrel.dim");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[0], "MaxPOINT  = 123456    ! points");
  EXPECT_EQ(lines[39], "line 40");
  bool reported = false;
  for (const std::string& t : sc::Transcript())
    reported = reported || t.find("box \"Information Message\"") == 0;
  EXPECT_TRUE(reported);
}

// A file saved on Windows keeps its CR LF ends and its lines no value
// changed as they were read; the changed value's line takes its place.
TEST_P(Dimension_Dialog, KeepsTheLinesOfTheFileRead) {
  tb::Settings().dim_file = (dir / "quandrel.dim").string();
  const std::string text =
      "MaxPOINT  = 50000     ! points\r\nMaxREFLX  =  20000    ! r\r\n! a remark\r\nMaxPARAM  =   300     ! p\r\n"
      "MaxOVERL  =  2000     ! o\r\nshorten   =  0.7      ! f\r\n";
  std::ofstream(dir / "quandrel.dim", std::ios::binary) << text;
  Run({sc::Menu(gui::Cmd_Dimensions), sc::Type(gui::Dims_First_Field, "60000"), sc::Press(1),
       sc::Answer_Box(kit::Button::OK), sc::Menu(gui::Cmd_Exit)},
      GetParam());
  std::ifstream in(dir / "quandrel.dim", std::ios::binary);
  std::string want = text;
  want.replace(0, 30, "MaxPOINT  =  60000    ! points");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), want);
}

// A link in the dimension file's place (to a user's file) is replaced by
// the file the dialog writes; the file it led to is kept as it was.
TEST_P(Dimension_Dialog, ALinkInItsPlaceIsReplacedAndItsTargetKept) {
  tb::Settings().dim_file = (dir / "quandrel.dim").string();
  const std::string text =
      "MaxPOINT  = 50000     ! points\nMaxREFLX  = 20000     ! r\nMaxPARAM  =   300     ! p\n"
      "MaxOVERL  =  2000     ! o\nshorten   =  0.7      ! f\n";
  std::ofstream(dir / "mine.txt") << text;
  fs::create_symlink("mine.txt", dir / "quandrel.dim");
  Run({sc::Menu(gui::Cmd_Dimensions), sc::Type(gui::Dims_First_Field, "60000"), sc::Press(1),
       sc::Answer_Box(kit::Button::OK), sc::Menu(gui::Cmd_Exit)},
      GetParam());
  std::ifstream mine(dir / "mine.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), text);
  ASSERT_FALSE(fs::is_symlink(dir / "quandrel.dim"));
  std::ifstream in(dir / "quandrel.dim");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "MaxPOINT  =  60000    ! points");
}

// A field that is not a number is refused by its name on OK; the file is
// not written with a 0 or an undefined value in its place.
TEST_P(Dimension_Dialog, AFieldThatIsNoNumberIsRefusedByName) {
  tb::Settings().dim_file = (dir / "quandrel.dim").string();
  const std::string text =
      "MaxPOINT  = 50000     ! points\nMaxREFLX  = 20000     ! r\nMaxPARAM  =   300     ! p\n"
      "MaxOVERL  =  2000     ! o\nshorten   =  0.7      ! f\n";
  for (const auto& [field, typed, name] : {std::tuple{gui::Dims_Factor, "0,5", "window size factor"},
                                           {gui::Dims_Factor, "nan", "window size factor"}}) {
    SCOPED_TRACE(typed);
    std::ofstream(dir / "quandrel.dim") << text;
    Run({sc::Menu(gui::Cmd_Dimensions), sc::Type(field, typed), sc::Press(1), sc::Answer_Box(kit::Button::OK),
         sc::Menu(gui::Cmd_Exit)},
        GetParam());
    std::ifstream in(dir / "quandrel.dim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    bool named = false;
    for (const kit::headless::Call& c : kit::headless::Calls())
      named = named || (c.kind == kit::headless::Call_Kind::Message_Box && c.title == "Error Message" &&
                        c.text.find(std::string("The ") + name + ", '" + typed + "', is not a number") == 0);
    EXPECT_TRUE(named);
  }
}

INSTANTIATE_TEST_SUITE_P(Views, Dimension_Dialog, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Qt" : "Scripted"; });

TEST_F(Window, SettingsDialog) {
  tb::Settings().settings_file = (dir / "qds/tqd.set").string();
  tb::Settings().editor_command = "vi";
  // Browse then Cancel: nothing changes.
  Run({sc::Menu(gui::Cmd_Settings), sc::Press(gui::Browse_Editor), sc::Answer_File("/usr/bin/emacs"),
       sc::Press(2), sc::Menu(gui::Cmd_Exit)});
  EXPECT_EQ(tb::Settings().editor_command, "vi");
  // Rows 1 and 3 filled: two tools; the console build; Save settings twice
  // writes twice and stays; OK keeps the rest.
  Run({sc::Menu(gui::Cmd_Settings), sc::Type(gui::Set_Tool_Path[0], "/bin/true"),
       sc::Type(gui::Set_Tool_Label[0], "True"), sc::Type(gui::Set_Tool_Path[2], "/bin/false"),
       sc::Type(gui::Set_Tool_Label[2], "False"), sc::Tick(gui::Set_Console), sc::Press(gui::Browse_Editor),
       sc::Answer_File("/usr/bin/emacs"), sc::Press(gui::Set_Save), sc::Answer_Box(kit::Button::OK),
       sc::Press(gui::Set_Save), sc::Answer_Box(kit::Button::OK), sc::Press(1), sc::Menu(gui::Cmd_Exit)});
  const tb::Toolbar_Settings& s = tb::Settings();
  ASSERT_EQ(s.tools.size(), 2u);
  EXPECT_EQ(s.tools[1].label, "False");
  EXPECT_EQ(s.refinement_program, "qd2k");
  EXPECT_EQ(s.editor_command, "/usr/bin/emacs");
  EXPECT_TRUE(Item(40112).enabled);
  EXPECT_EQ(Item(40112).text, "False");
  EXPECT_EQ(Item(40114).text, "---- Not Defined ----");
  EXPECT_TRUE(Item(gui::Popup_Tools).enabled);
  int saved = 0;
  for (const std::string& t : sc::Transcript()) saved += t.find("box \"Information Message\"") == 0;
  EXPECT_EQ(saved, 2);
  EXPECT_TRUE(fs::exists(dir / "qds/tqd.set"));
}

// "Run a Script": Browse fills the field only (the current directory stays
// the working one), OK starts the prefix's words and the name as one
// argument there, Cancel starts nothing.
TEST_F(Window, ScriptDialog) {
  tb::Settings().console_prefix = "xterm -e";
  fs::create_directories(dir / "elsewhere");
  const std::string script = (dir / "elsewhere/my script;$(touch bad)'.sh").string();
  Run({sc::Menu(gui::Cmd_Run_Script), sc::Press(gui::Script_Browse), sc::Answer_File(script), sc::Press(1),
       sc::Menu(gui::Cmd_Run_Script), sc::Type(gui::Script_Name, "other"), sc::Press(2),
       sc::Menu(gui::Cmd_Exit)});
  ASSERT_EQ(tb::Launches().size(), 1u);
  EXPECT_EQ(tb::Launches()[0].argv, (std::vector<std::string>{"xterm", "-e", script}));
  EXPECT_EQ(tb::Launches()[0].folder, dir.string());
  EXPECT_EQ(fs::current_path(), dir);
}

// The Help menu: documents that are there open through the browser
// setting, the others are disabled and say why; a text file opens in the
// internal editor, which keeps it while its window is open; "onTop" from
// the settings dialog keeps the window on top.
TEST_F(Window, HelpCommandsAndOnTop) {
  tb::Toolbar_Settings& s = tb::Settings();
  s.suite_folder = (dir / "q").string() + "/";
  s.help_folder = s.suite_folder + "Html/";
  s.docs_folder = s.suite_folder + "Docs/";
  fs::create_directories(dir / "q/Html");
  fs::create_directories(dir / "q/Docs");
  std::ofstream(dir / "q/Html/redux.html") << "<html></html>\n";
  std::ofstream(dir / "q/Docs/modalis.inf") << "Modalis notes\n";
  std::ofstream(dir / "q/Docs/valenz.inf") << "Valenz notes\n";
  // A browser is no program of the suite: it is found on PATH, never in
  // the suite's folder of programs.
  fs::create_directories(dir / "path");
  fs::copy_file("/bin/true", dir / "path/firefox");
  fs::copy_file("/bin/true", dir / "bin/firefox");
  ::setenv("PATH", (dir / "path").c_str(), 1);
  s.browser_command = "firefox";
  s.editor_command.clear();
  Run({sc::Menu(40047), sc::Menu(gui::Cmd_Check_Updates), sc::Menu(40079), sc::Menu(40081),
       sc::Menu(gui::Cmd_Settings), sc::Tick(gui::Set_On_Top), sc::Press(1), sc::Menu(gui::Cmd_Exit)});
  ASSERT_EQ(tb::Launches().size(), 2u);
  const std::string firefox = (dir / "path/firefox").string();
  EXPECT_EQ(tb::Launches()[0].argv, (std::vector<std::string>{firefox, s.help_folder + "redux.html"}));
  EXPECT_EQ(
      tb::Launches()[1].argv,
      (std::vector<std::string>{firefox, std::string(tb::Web_Site) + "/sites/quandrel/php/downloads.html"}));
  EXPECT_TRUE(Item(40047).enabled);
  EXPECT_EQ(Item(40047).text, "Redux");
  EXPECT_FALSE(Item(40083).enabled);
  EXPECT_EQ(Item(40083).text, "absentia.html is not installed");
  EXPECT_TRUE(Item(gui::Cmd_Check_Updates).enabled);
  std::vector<std::string> opened, edited;
  for (const kit::headless::Call& c : kit::headless::Calls()) {
    if (c.kind == kit::headless::Call_Kind::Open_Child) opened.push_back(c.title);
    if (c.kind == kit::headless::Call_Kind::Edit_File) edited.push_back(c.text);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"Quandrel Suite Editor"}));
  EXPECT_EQ(edited, (std::vector<std::string>{s.docs_folder + "modalis.inf"}));
  EXPECT_TRUE(kit::WindowIsOnTop());
  EXPECT_EQ(s.behaviour_mode, "onTop");
  // Without a browser the web pages are unavailable.
  s.browser_command.clear();
  Run({sc::Menu(gui::Cmd_Exit)});
  EXPECT_FALSE(Item(gui::Cmd_Check_Updates).enabled);
  EXPECT_EQ(Item(gui::Cmd_Check_Updates).text, "No browser is set");
}

// Each command of the menu has one role: no number twice.
TEST(Resources, MenuNumbersAreUnique) {
  std::map<int, int> seen;
  for (const kit::Menu_Resource& m : gui::Resources().menus)
    for (const kit::Menu_Entry& e : m.entries)
      if (e.id != 0) {
        EXPECT_EQ(++seen[e.id], 1) << e.id << " " << e.text;
      }
}

// The outside editor: its words, then the job's file as one argument, the
// command shown on the standard output.
TEST_F(Window, OutsideEditorGetsTheFileAsOneArgument) {
  tb::Settings().editor_command = "\"/opt/my editor/ed\" -w";
  testing::internal::CaptureStdout();
  Run({sc::Menu(gui::Cmd_Editor), sc::Menu(gui::Cmd_Exit)});
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(tb::Launches().size(), 1u);
  EXPECT_EQ(tb::Launches()[0].argv, (std::vector<std::string>{"/opt/my editor/ed", "-w", "./abc.pcr"}));
  EXPECT_NE(out.find("Prog_Editor: /opt/my editor/ed -w ./abc.pcr\n"), std::string::npos) << out;
}
