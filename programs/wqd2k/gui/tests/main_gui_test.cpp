// The windowed program's front end on the scripted view, over a fake run:
// the command line, Load, the last-directory file, the window's share of
// the screen and the start of the control-file editor.
#include "wqd2k/gui/main_gui.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kit/backend.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/sink.hpp"
#include "wqd2k/gui/front_end.hpp"
#include "wqd2k/gui/input_files.hpp"
#include "wqd2k/gui/resources.hpp"
#include "wqd2k/gui/sequential_gui.hpp"

namespace {

namespace fs = std::filesystem;
namespace win = wqd2k::gui;
namespace sc = kit::scripted;

// What the fake run saw of the job.
struct Seen_Run {
  std::string job, data, ext;
  bool multi = false;
};
std::vector<Seen_Run> Runs;
void Fake_Run() {
  Runs.push_back({qd::Pcr.File_Names[0], qd::Pcr.File_Names[1], qd::Pcr_Pat(1).Data_Ext, win::Multi_Pattern});
}

std::vector<std::vector<std::string>> Started;
int Record_Start(const std::vector<std::string>& argv, bool) {
  Started.push_back(argv);
  return 0;
}

void Touch(const fs::path& p, const std::string& text = "") { std::ofstream(p) << text; }
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Main_Gui_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("main_gui_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    fs::current_path(dir);
    if (home.empty()) {
      const char* h = std::getenv("HOME");
      home = h ? h : "/";
    }
    ::setenv("HOME", (dir / "home").c_str(), 1);
    kit::headless::Reset();
    Runs.clear();
    Started.clear();
    win::Gui_Single_Run = Fake_Run;
  }
  void TearDown() override {
    sc::Stop();
    vdl::messages::Set_Message_Sink(vdl::messages::Console_Sink);
    qd::Msg.Unit = 6;
    fs::current_path(before);
    ::setenv("HOME", home.c_str(), 1);
    fs::remove_all(dir);
  }
  // The program from start to the end of the script.
  void Run(const std::vector<std::string>& words, std::vector<sc::Act> script = {}) {
    sc::Start(std::move(script));
    win::Refinement_Main_Gui(words);
  }
  std::string Pane() { return kit::headless::Window_Text(win::Output_Pane); }
  // The working directory of the test program, taken before any test.
  inline static const fs::path before = fs::current_path();
  fs::path dir;
  std::string home;
};

TEST_F(Main_Gui_Test, CommandLines) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> files;  // name=content
    const char* job;
    const char* data;
    const char* ext;
    bool multi;
  };
  const std::vector<Case> cases = {
      {{"job.PCr"}, {"job.pcr=t\n", "job.dat"}, "job", "job", ".dat", false},
      {{"job.pcr", "x.XYS"}, {"job.pcr=t\n", "x.XYS"}, "job", "x", ".XYS", false},
      {{"job", "data"}, {"job.pcr=t\n", "data.dat"}, "job", "data", ".dat", false},
      {{"job", "xx.int"}, {"job.pcr=t\n", "xx.int"}, "job", "xx", ".int", false},
      // A data word naming no file: the search by the job code.
      {{"job", "missing.dat"}, {"job.pcr=t\n", "job.uxd"}, "job", "job", ".uxd", false},
      // No data file at all: the dialog, cancelled, leaves it blank.
      {{"job.new"}, {"job.new.pcr=t\n"}, "job.new", "", "", false},
      {{"m"}, {"m.pcr=COMM x\nNPATT 2 1 1\n", "m.dat"}, "m", "", "", true},
      {{"s"}, {"s.pcr=COMM x\n!Job Npr\n  -2   5\n"}, "s", "s", "", true},
      {{"t"}, {"t.pcr=COMM x\n!Job Npr\n   3   5\n"}, "t", "t", "", true},
      {{"u"}, {"u.pcr=COMM x\n!Job Npr\n   1   5\n", "u.xys"}, "u", "u", ".xys", false},
      {{"\"q t.pcr\"", "\"q.dat\""}, {"q t.pcr=t\n", "q.dat"}, "q t", "q", ".dat", false},
  };
  for (const Case& c : cases) {
    SetUp();
    for (const std::string& f : c.files) {
      const std::size_t eq = f.find('=');
      Touch(f.substr(0, eq), eq == std::string::npos ? "" : f.substr(eq + 1));
    }
    Run(c.words);
    ASSERT_EQ(Runs.size(), 1u) << c.words[0];
    EXPECT_EQ(Runs[0].job, c.job) << c.words[0];
    EXPECT_EQ(Runs[0].data, c.data) << c.words[0];
    EXPECT_EQ(Runs[0].ext, c.ext) << c.words[0];
    EXPECT_EQ(Runs[0].multi, c.multi) << c.words[0];
    EXPECT_EQ(win::Sequential_Mode, 0);
    TearDown();
  }
  SetUp();
}

TEST_F(Main_Gui_Test, AMissingControlFileIsSaidFirstAndNothingRuns) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"nosuch"}, {"nosuch.pcr", "data.dat"}, {"\"job"}}) {
    SetUp();
    Run(words);
    EXPECT_TRUE(Runs.empty()) << words[0];
    EXPECT_FALSE(fs::exists("nosuch.pcr"));
    std::vector<std::string> asked;
    for (const kit::headless::Call& c : kit::headless::Calls())
      if (c.kind == kit::headless::Call_Kind::Message_Box) asked.push_back(c.text);
    ASSERT_EQ(asked.size(), 1u) << words[0];
    EXPECT_EQ(asked[0], words[0] == "\"job"
                            ? "! The command line names no control file !"
                            : "! The control file " + (dir / "nosuch.pcr").string() + " does not exist !");
    TearDown();
  }
  SetUp();
  Touch("job.pcr", "t\n");
  Touch("job.dat");
  Run({"job"});
  EXPECT_EQ(Runs.size(), 1u);
  // The banner goes ahead of the run, its leading blanks gone in the pane.
  EXPECT_NE(Pane().find("\r\n => ** PROGRAM Quandrel.2k (Version 5.80 - May2016-KLX TMV) **\r\n"),
            std::string::npos);
  EXPECT_NE(Pane().find("\r\n => (Multi_Pattern:  Linux-version)\r\n\r\n"), std::string::npos);
}

TEST_F(Main_Gui_Test, AnAbsoluteControlFileIsTakenAsItIs) {
  fs::create_directories("jobs");
  Touch("jobs/job.pcr", "t\n");
  Touch("jobs/job.dat");
  Run({(dir / "jobs" / "job.pcr").string()});
  ASSERT_EQ(Runs.size(), 1u);
  EXPECT_EQ(Runs[0].job, "job");
  EXPECT_EQ(Runs[0].data, "job");
  EXPECT_EQ(win::Job_Files.Last_Directory, (dir / "jobs").string() + "/");
  EXPECT_EQ(fs::current_path(), dir / "jobs");
}

TEST_F(Main_Gui_Test, SequentialFromTheFirstWord) {
  for (const char* first : {"Cycle", "SEQ", "seqjob"}) {
    SetUp();
    Touch("job.pcr", "t\n");
    Run({first});
    EXPECT_EQ(win::Sequential_Mode, 1) << first;
    EXPECT_TRUE(Runs.empty());
    EXPECT_EQ(kit::WMenuGetState(win::Cmd_Sequential, kit::Item_Checked), 1);
    EXPECT_EQ(kit::WMenuGetState(win::Cmd_Normal, kit::Item_Checked), 0);
    // A blank command text asks dialog 101, which the ended script cancels.
    EXPECT_NE(Pane().find(" => Sequential run of Quandrel cancelled!"), std::string::npos) << Pane();
    TearDown();
  }
  SetUp();
  Touch("job.pcr", "t\n");
  win::Gui_Run_Job = [] { return true; };
  Run({"cyc", "job", "d", "7", "8", "nnnnn", "multi_pattern"});
  EXPECT_EQ(win::Front_End_State.Seq_Command_Line, "multi_pattern");
  EXPECT_TRUE(win::Multi_Pattern);
}

TEST_F(Main_Gui_Test, LoadFindsTheControlAndDataFiles) {
  struct Case {
    const char* chosen;
    std::vector<std::string> files;
    const char* job;
    const char* data;
    const char* ext;
    bool copied;  // job.pcr now holds the .new file
  };
  const std::vector<Case> cases = {
      {"job.new", {"job.new=new\n!Job\n   1\n", "job.pcr=old\n", "job.dat"}, "job", "job", ".dat", true},
      {"job.NEW", {"job.NEW=new\n!Job\n   1\n", "job.dat"}, "job", "job", ".dat", true},
      {"job.New", {"job.New=new\n!Job\n   1\n", "job.pcr=old\n", "job.dat"}, "job", "job", ".dat", false},
      {"abc.pcr", {"abc.pcr=t\n  1\n", "abc.uxd", "abc.dat"}, "abc", "abc", ".dat", false},
      {"abc.pcr", {"abc.pcr=t\n  1\n", "abc1.int"}, "abc", "abc", ".int", false},
      {"m.pcr", {"m.pcr=t\nNPATT 2\n! c\nW_PAT 1\n  1\n"}, "m", "m", "", false},
      {"k.pcr", {"k.pcr=t\n!Job\n   2\n"}, "k", "k", "", false},
      {"k.pcr", {"k.pcr=t\n!Job\n  -3\n"}, "k", "k", "", false},
  };
  for (const Case& c : cases) {
    SetUp();
    for (const std::string& f : c.files) {
      const std::size_t eq = f.find('=');
      Touch(f.substr(0, eq), eq == std::string::npos ? "" : f.substr(eq + 1));
    }
    Run({}, {sc::Menu(win::Cmd_Load), sc::Answer_File((dir / c.chosen).string())});
    ASSERT_EQ(Runs.size(), 1u) << c.chosen;
    EXPECT_EQ(Runs[0].job, c.job) << c.chosen;
    EXPECT_EQ(Runs[0].data, c.data) << c.chosen;
    EXPECT_EQ(Runs[0].ext, c.ext) << c.chosen;
    if (c.copied) {
      EXPECT_EQ(Bytes("job.pcr"), "new\n!Job\n   1\n") << c.chosen;
    }
    if (std::string(c.chosen) == "job.New") {
      EXPECT_EQ(Bytes("job.pcr"), "old\n");
    }
    TearDown();
  }
  SetUp();
  // A job of kind -2 looks for its data file, here through the dialog.
  Touch("n.pcr", "t\n  -2\n");
  Touch(dir / "home" / "scan.longext1");
  Run({}, {sc::Menu(win::Cmd_Load), sc::Answer_File((dir / "n.pcr").string()),
           sc::Answer_File((dir / "home" / "scan.longext1").string())});
  ASSERT_EQ(Runs.size(), 1u);
  EXPECT_EQ(Runs[0].data, "scan");
  EXPECT_EQ(Runs[0].ext, ".longe");
  EXPECT_EQ(win::Job_Files.Last_Directory, (dir / "home").string() + "/");
}

// A control file chosen that is not there is made empty, as every output
// is: a link to nothing is replaced by the file, its target never made.
TEST_F(Main_Gui_Test, AMissingControlFileIsMadeWithoutFollowingALink) {
  fs::create_symlink("planted", "gone.pcr");
  Run({}, {sc::Menu(win::Cmd_Load), sc::Answer_File((dir / "gone.pcr").string())});
  EXPECT_TRUE(Runs.empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status("planted")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("gone.pcr")));
  EXPECT_EQ(Bytes("gone.pcr"), "");
  bool said = false;
  for (const kit::headless::Call& c : kit::headless::Calls())
    said = said || (c.kind == kit::headless::Call_Kind::Message_Box &&
                    c.text.find("Error reading the gone.pcr file") != std::string::npos);
  EXPECT_TRUE(said);
}

TEST_F(Main_Gui_Test, CancelledDialogsRunNothing) {
  Touch("abc.pcr", "t\n  1\n");
  Run({}, {sc::Menu(win::Cmd_Load), sc::Answer_File(""), sc::Menu(win::Cmd_Load),
           sc::Answer_File((dir / "abc.pcr").string()), sc::Answer_File("")});
  EXPECT_TRUE(Runs.empty());
  EXPECT_TRUE(win::Job_Files.Data_File.empty());
  EXPECT_FALSE(win::Front_End_State.Job_Was_Run);
}

// Run with no job loaded runs nothing, says what is missing and leaves the
// window open for the next command.
TEST_F(Main_Gui_Test, RunWithoutAJobSaysSoAndStaysOpen) {
  Touch("abc.pcr", "t\n  1\n");
  Run({}, {sc::Menu(win::Cmd_Run), sc::Answer_Box(kit::Button::OK), sc::Menu(win::Cmd_Normal)});
  EXPECT_TRUE(Runs.empty());
  std::vector<std::string> boxes;
  for (const auto& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) boxes.push_back(c.text);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("No job is loaded"), std::string::npos) << boxes[0];
  const auto& t = sc::Transcript();
  EXPECT_NE(std::find(t.begin(), t.end(), "menu " + std::to_string(win::Cmd_Normal)), t.end());
}

TEST_F(Main_Gui_Test, LastDirectoryFile) {
  const fs::path file = dir / "home" / ".quandrel_dir";
  // No words, no file: made empty; Exit writes two blank lines.
  Run({});
  EXPECT_EQ(Bytes(file), "\n\n");
  EXPECT_EQ(fs::current_path(), dir);
  // A folder on its first line becomes the current directory, where Load
  // starts; Exit rewrites both lines.
  fs::create_directories(dir / "work");
  Touch(dir / "work" / "job.pcr", "t\n  1\n");
  Touch(dir / "work" / "job.dat");
  Touch(file, (dir / "work").string() + "\nold\n");
  Run({});
  EXPECT_EQ(fs::current_path(), dir / "work");
  EXPECT_EQ(Bytes(file), (dir / "work").string() + "/\n\n");
  Run({}, {sc::Menu(win::Cmd_Load), sc::Answer_File((dir / "work" / "job.pcr").string())});
  EXPECT_EQ(Bytes(file), (dir / "work").string() + "/\njob\n");
  // Words on the command line leave it as it was until Run or Exit (a
  // run killed on the way finds the last session's).
  Touch(file, "/elsewhere/\nold\n");
  sc::Start({});
  win::Start_Up_Gui({"job"});
  EXPECT_EQ(Bytes(file), "/elsewhere/\nold\n");
  sc::Stop();
  Run({"job"}, {sc::Menu(win::Cmd_Run)});
  EXPECT_EQ(Runs.size(), 4u);
  EXPECT_EQ(Bytes(file), (dir / "work").string() + "/\njob\n");
}

// A link in the last-directory file's place is replaced by the program's
// file, never written through: what it led to stays as it was, whatever it
// holds. A file there of anything else than this program's two lines is
// the user's (kept as it is, said); a folder in its place, or a home that
// cannot be written into, is said and changes nothing.
TEST_F(Main_Gui_Test, LastDirectoryFileThatIsNotOneToWrite) {
  const fs::path file = dir / "home" / ".quandrel_dir", target = dir / "shared.dir";
  fs::create_directories(dir / "work");
  Touch(dir / "work" / "job.pcr", "t\n  1\n");
  Touch(dir / "work" / "job.dat");
  const auto boxes = [] {
    std::vector<std::string> texts;
    for (const auto& c : kit::headless::Calls())
      if (c.kind == kit::headless::Call_Kind::Message_Box) texts.push_back(c.text);
    return texts;
  };
  struct Case {
    const char* what;
    const char* text;  // the user's file
  };
  const Case cases[] = {{"its own lines", "\r\n"},
                        {"three lines", "/a/\njob\nmy own line\n"},
                        {"a line of words", "my notes\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("a link to ") + c.what);
    kit::headless::Reset();
    Touch(target, c.text);
    fs::remove(file);
    fs::create_symlink(target, file);
    Run({(dir / "work" / "job").string()});
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(Bytes(file), (dir / "work").string() + "/\njob\n");
    EXPECT_EQ(Bytes(target), c.text);
    EXPECT_TRUE(boxes().empty());
  }
  for (const Case& c : {cases[1], cases[2]}) {
    SCOPED_TRACE(c.what);
    kit::headless::Reset();
    Touch(file, c.text);
    Run({(dir / "work" / "job").string()}, {sc::Answer_Box(kit::Button::OK)});
    EXPECT_EQ(Bytes(file), c.text);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find(file.string() + " holds other lines"), std::string::npos) << boxes()[0];
    EXPECT_EQ(kit::Start_Files_Not_Read(true).size(), 1u);
  }
  fs::remove(file);
  fs::create_directory(file);
  kit::headless::Reset();
  Run({(dir / "work" / "job").string()}, {sc::Answer_Box(kit::Button::OK)});
  EXPECT_TRUE(fs::is_directory(file));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("is no file that can be read"), std::string::npos) << boxes()[0];
  // A settings file the run cannot keep makes it end in error.
  EXPECT_EQ(kit::Start_Files_Not_Read(true).size(), 1u);
  fs::remove(file);
  if (::geteuid() != 0) {
    fs::permissions(dir / "home", fs::perms::owner_read | fs::perms::owner_exec);
    kit::headless::Reset();
    Run({(dir / "work" / "job").string()}, {sc::Answer_Box(kit::Button::OK)});
    fs::permissions(dir / "home", fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(file));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find(file.string() + " was not saved"), std::string::npos) << boxes()[0];
  }
}

TEST_F(Main_Gui_Test, ShareOfTheScreen) {
  struct Case {
    const char* dim;
    float shorten;
  };
  for (const Case& c :
       {Case{nullptr, 0.7f}, Case{"max_points 100\n", 0.7f}, Case{"shorten 0.5\n", 0.7f},
        Case{"shorten = abc\n", 0.7f}, Case{"a\n  shorten = 0.5 \nshorten = 0.9\n", 0.5f},
        Case{"Shorten = 0.3\n", 0.7f}, Case{"shorten=1.0\n", 1.0f}, Case{"shorten = 0,5\n", 0.7f},
        Case{"shorten = nan\n", 0.7f}, Case{"shorten = +.5D0 ! half\r\n", 0.5f}}) {
    const fs::path dim = dir / "quandrel.dim";
    fs::remove(dim);
    if (c.dim) Touch(dim, c.dim);
    EXPECT_FLOAT_EQ(win::Read_Window_Shorten(dim.string()), c.shorten) << (c.dim ? c.dim : "no file");
  }
  // The window: half of each dimension for "shorten = 0.5".
  Touch(dir / "home" / "quandrel.dim", "shorten = 0.5\n");
  static int width = 0, height = 0;
  sc::Start({});
  kit::Backend b = kit::Active_Backend();
  b.open_main = [](std::string_view, int w, int h, int) {
    width = w;
    height = h;
    return true;
  };
  kit::Set_Backend(b);
  win::Refinement_Main_Gui({});
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 512);
}

TEST_F(Main_Gui_Test, EditPcrStartsTheEditorWithoutWaiting) {
  Touch("job.pcr", "t\n");
  Touch("job.dat");
  sc::Start({sc::Menu(win::Cmd_Edit_Pcr)});
  kit::Backend b = kit::Active_Backend();
  b.run_program = Record_Start;
  kit::Set_Backend(b);
  // Before any job nothing starts, and a box says so.
  win::Refinement_Main_Gui({});
  EXPECT_TRUE(Started.empty());
  sc::Start({sc::Menu(win::Cmd_Edit_Pcr)});
  b = kit::Active_Backend();
  b.run_program = Record_Start;
  kit::Set_Backend(b);
  win::Refinement_Main_Gui({"job"});
  ASSERT_EQ(Started.size(), 1u);
  EXPECT_EQ(Started[0], (std::vector<std::string>{"nkadix", "--", "job.pcr"}));
  // An editor that cannot start is said in a box.
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  ::setenv("PATH", (dir / "home").c_str(), 1);
  Run({"job"}, {sc::Menu(win::Cmd_Edit_Pcr), sc::Answer_Box(kit::Button::OK)});
  ::setenv("PATH", saved.c_str(), 1);
  std::vector<std::string> boxes;
  for (const auto& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) boxes.push_back(c.text);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "No job is loaded: load its control file (.pcr) with Load first");
  EXPECT_EQ(boxes[1], "The control-file editor nkadix could not be started on job.pcr: is it installed?");
}

TEST_F(Main_Gui_Test, SplitPath) {
  struct Case {
    const char* full;
    const char* file;
    const char* folder;
  };
  for (const Case& c : {Case{"name.pcr", "name.pcr", ""}, Case{"/a/b/name.pcr  ", "name.pcr", "/a/b/"},
                        Case{"/a/b/", "", "/a/b/"}, Case{"/x", "x", "/"}}) {
    std::string file, folder;
    win::Split_Path_Gui(c.full, file, folder);
    EXPECT_EQ(file, c.file) << c.full;
    EXPECT_EQ(folder, c.folder) << c.full;
  }
}

}  // namespace
