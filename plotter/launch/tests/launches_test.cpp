// The launches of the main window on the scripted kit, each reaching a
// stand-in program that logs its argument vector and working folder: names
// with blanks, quotes, ";" and "$" arrive as one word each, the suite
// folder goes before PATH, companion files are passed only when they exist,
// preference commands are split into words.
#include "plotter/launch/launches.hpp"

#include <algorithm>
#include <functional>

#include "launch_fixture.hpp"
#include "platform/kit/io.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/files/gui/gui.hpp"
#include "plotter/launch/programs.hpp"

namespace {

namespace sc = kit::scripted;
namespace en = plotter::engine;
using launch_fixture::Bytes;
namespace fs = std::filesystem;
using fs::path;
namespace launch = plotter::launch;

using Launches = launch_fixture::Launch_Test;

TEST(Launch_Words, PreferenceCommandsSplitIntoWords) {
  using V = std::vector<std::string>;
  EXPECT_EQ(launch::Command_Words("xterm -e"), (V{"xterm", "-e"}));
  EXPECT_EQ(launch::Command_Words("  open   -a  \"Text Edit\" "), (V{"open", "-a", "Text Edit"}));
  EXPECT_EQ(launch::Command_Words("a\"b c\"d \"\""), (V{"ab cd", ""}));
  EXPECT_EQ(launch::Command_Words(""), V{});
  EXPECT_EQ(launch::Without_Extension("/d.v/run"), "/d.v/run");
  EXPECT_EQ(launch::Without_Extension("/d/al2o3.pcr"), "/d/al2o3");
  EXPECT_EQ(launch::Bare_Name("C:\\d\\x.vdf"), "x.vdf");
}

TEST_F(Launches, EachCommandStartsItsProgramWithItsWords) {
  const std::string odd = (dir / "work" / "my run; $HOME 'q\".pcr").string();
  struct Case {
    int command;
    std::vector<sc::Act> acts;
    std::function<void()> before;
    std::string program;  // the stand-in that must run
    path folder;          // where it was found
    std::vector<std::string> args;
  };
  auto& e = en::Preferences().environment;
  auto& c = en::Config();
  const std::vector<Case> cases = {
      {40117, {}, [&] { c.last_job = odd; }, "nkadix", suite, {"--", odd}},
      {40134,
       {},
       [&] {
         c.last_job = "al2o3.pcr";
         std::ofstream("al2o3.inp") << "x\n";
       },
       "mapdens",
       suite,
       {"--", "al2o3.inp"}},
      // No companion file: no argument at all.
      {40108, {}, [&] { c.last_job = "al2o3.pcr"; }, "qd_studio", suite, {}},
      {40142, {}, [] {}, "gmodalis", suite, {}},
      {40188, {sc::Answer_File(odd)}, [] {}, "dicvol06", suite, {odd}},
      // Not in the suite folder: found on PATH; not the suite's program, it
      // is given its file as a name no program takes for an option.
      {40193, {sc::Answer_File("t.inp")}, [] {}, "treor90", dir / "bin", {"./t.inp"}},
      // A console program inside the console prefix's words.
      {40197,
       {sc::Answer_File("r f.inp")},
       [&] { e.console_prefix = "term -x"; },
       "term",
       dir / "bin",
       {"-x", (suite / "runfetch").string(), "-fil", "--", "r f.inp"}},
      {40104,
       {},
       [&] {
         e.text_editor = "ed \"two words\"";
         c.last_job = odd;
       },
       "ed",
       dir / "bin",
       {"two words", odd}},
      {40076,
       {},
       [&] { e.text_editor = "ed"; },
       "ed",
       dir / "bin",
       {(suite / "Docs/spectrel-2006_news.txt").string()}},
      {40084,
       {},
       [&] { e.web_navigator = "browse"; },
       "browse",
       dir / "bin",
       {(suite / "Docs/qd_frame.htm").string()}},
      {40132, {}, [] {}, "xdg-open", dir / "bin", {(dir / "work").string()}},
      {40225, {sc::Answer_File("a.pik")}, [&] { e.text_editor = "ed"; }, "ed", dir / "bin", {"./a.pik"}},
  };
  for (const char* p : {"nkadix", "mapdens", "qd_studio", "gmodalis", "dicvol06", "runfetch"}) Stub(suite, p);
  for (const char* p : {"treor90", "term", "ed", "browse", "xdg-open"}) Stub(stubs, p);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    fs::remove(dir / (k.program + ".log"));
    e.console_prefix.clear();
    k.before();
    sc::Start(k.acts);
    EXPECT_TRUE(launch::Launch_Command(k.command));
    EXPECT_EQ(Logged(k.program, "prog"), (k.folder / k.program).string());
    EXPECT_EQ(Logged(k.program, "cwd"), (dir / "work").string());
    EXPECT_EQ(Args(k.program), k.args);
  }
  EXPECT_TRUE(Boxes().empty());
  // A cancelled chooser runs nothing.
  fs::remove(dir / "dicvol06.log");
  sc::Start({sc::Answer_File("")});
  launch::Launch_Command(40188);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(dir / "dicvol06.log"));
  EXPECT_FALSE(launch::Launch_Command(40005));
}

TEST_F(Launches, ItoInputIsReplacedOnlyAfterYes) {
  Stub(suite, "ito15");
  std::ofstream("mine.ito") << "peaks\n";
  std::ofstream("ito_inp.dat") << "old\n";
  sc::Start({sc::Answer_File("mine.ito"), sc::Answer_Box(kit::Button::No)});
  launch::Launch_Command(40192);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Bytes("ito_inp.dat"), "old\n");
  EXPECT_FALSE(fs::exists(dir / "ito15.log"));
  sc::Start({sc::Answer_File("mine.ito"), sc::Answer_Box(kit::Button::Yes)});
  launch::Launch_Command(40192);
  EXPECT_EQ(Args("ito15"), std::vector<std::string>{"./ito_inp.dat"});
  EXPECT_EQ(Bytes("ito_inp.dat"), "peaks\n");
}

TEST_F(Launches, AProgramThatCannotStartIsNamedAndAnExitStatusReported) {
  sc::Start({});
  launch::Launch_Command(40142);  // no gmodalis anywhere
  EXPECT_TRUE(Box_Shown("The program gmodalis could not be started")) << testing::PrintToString(Boxes());
  Stub(suite, "gmodalis");
  Stub(stubs, "wfail", 3);
  en::Preferences().environment.refinement_program = "wfail";
  sc::Start({sc::Answer_File("x.pcr")});
  std::ofstream("x.pcr") << "NPATT 1\n";
  launch::Launch_Command(40135);
  EXPECT_TRUE(Box_Shown("The program wfail ended with status 3")) << testing::PrintToString(Boxes());
  EXPECT_TRUE(Box_Shown("PRF File not found"));
  EXPECT_TRUE(Box_Shown("Error loading PRF file ..."));
}

// A peak export, then the indexing program on the file written after a
// Yes: nothing runs after a No, the ITO15 input is the export's copy.
TEST_F(Launches, ExportsRunTheirProgramOnlyAfterYes) {
  const fs::path prf = fs::path(QS_TEST_DATA).parent_path().parent_path().parent_path() /
                       "files/tests/data/pbso4.prf";
  ASSERT_TRUE(plotter::files::gui::Open_Prf_File(prf.string()));
  en::State().peaks = {{30, 900, 100}, {50, 500, 101.5f}};
  for (const char* p : {"treor90", "ito15"}) Stub(stubs, p);
  Stub(suite, "wavefind");
  sc::Start({sc::Press(1), sc::Answer_File("two.inp"), sc::Answer_Box(kit::Button::No)});
  EXPECT_TRUE(launch::Launch_Command(en::Cmd_Save_Peaks_Treor));
  EXPECT_TRUE(fs::exists("two.inp"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(dir / "treor90.log"));
  sc::Start({sc::Press(1), sc::Answer_File("three.inp"), sc::Answer_Box(kit::Button::Yes)});
  launch::Launch_Command(en::Cmd_Save_Peaks_Treor);
  EXPECT_EQ(Logged("treor90", "prog"), (stubs / "treor90").string());  // the bare name, on PATH
  EXPECT_EQ(Args("treor90"), std::vector<std::string>{"./three.inp"});
  sc::Start({sc::Type(1594, ""), sc::Press(1), sc::Answer_File("two.ito"), sc::Answer_Box(kit::Button::Yes)});
  launch::Launch_Command(en::Cmd_Save_Peaks_Ito);
  EXPECT_EQ(Args("ito15"), std::vector<std::string>{"./ito_inp.dat"});
  EXPECT_EQ(Bytes("ito_inp.dat"), Bytes("two.ito"));
  sc::Start({sc::Press(1), sc::Answer_File("peaks.sat"), sc::Answer_Box(kit::Button::Yes)});
  launch::Launch_Command(en::Cmd_Save_Peaks_Wavefind);
  EXPECT_EQ(Args("wavefind"), (std::vector<std::string>{"--", "peaks.sat"}));
  EXPECT_TRUE(Boxes().size() >= 3u);
  EXPECT_TRUE(sc::Script().empty());
}

// GValenz beside the plotter's own program before PATH, with the control
// file's .vdf; the manuals in the PDF reader; a missing program named.
TEST_F(Launches, GValenzAndTheManualsStartFromTheirWords) {
  const path own = dir / "own";
  fs::create_directories(own);
  launch::Set_Program_Folder(own.string());
  auto& e = en::Preferences().environment;
  en::Config().last_job = "al2o3.pcr";
  std::ofstream("al2o3.vdf") << "x\n";
  Stub(own, "gvalenz");
  Stub(stubs, "gvalenz");
  Stub(stubs, "pdfview");
  e.pdf_reader = "pdfview";
  const struct {
    int command;
    const char* program;
    path folder;
    std::vector<std::string> args;
  } cases[] = {{40129, "gvalenz", own, {"./al2o3.vdf"}},
               {40085, "pdfview", stubs, {(suite / "Docs/Quandrel_Manual.pdf").string()}},
               {40086, "pdfview", stubs, {(suite / "Docs/Manual_QD_Studio.pdf").string()}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.command);
    fs::remove(dir / (std::string(k.program) + ".log"));
    sc::Start({});
    EXPECT_TRUE(launch::Launch_Command(k.command));
    EXPECT_EQ(Logged(k.program, "prog"), (k.folder / k.program).string());
    EXPECT_EQ(Args(k.program), k.args);
  }
  EXPECT_TRUE(Boxes().empty());
  fs::remove(own / "gvalenz");
  fs::remove(stubs / "gvalenz");
  sc::Start({});
  launch::Launch_Command(40129);
  EXPECT_TRUE(Box_Shown("The program gvalenz could not be started")) << testing::PrintToString(Boxes());
  launch::Set_Program_Folder("");
}

// Without a suite folder the manuals are those of the data folder of the
// tree the plotter runs from: never a file of the working folder (one of
// that name planted there) nor of the root's Docs folder.
TEST_F(Launches, ManualsWithoutASuiteFolderAreTheTrees) {
  auto& e = en::Preferences().environment;
  e.suite_directory.clear();
  e.pdf_reader = "pdfview";
  Stub(stubs, "pdfview");
  fs::create_directories("Docs");
  std::ofstream("Docs/Quandrel_Manual.pdf") << "planted\n";
  sc::Start({});
  EXPECT_TRUE(launch::Launch_Command(40085));
  const std::vector<std::string> args = Args("pdfview");
  ASSERT_EQ(args.size(), 1u);
  EXPECT_TRUE(path(args[0]).is_absolute()) << args[0];
  EXPECT_EQ(path(args[0]).filename(), "Quandrel_Manual.pdf");
  EXPECT_NE(fs::weakly_canonical(args[0]), fs::weakly_canonical("Docs/Quandrel_Manual.pdf"));
  EXPECT_NE(args[0], "/Docs/Quandrel_Manual.pdf");
}

// From a build tree, where each program has a folder of its name beside
// the plotter's: the suite's programs are found there.
TEST_F(Launches, TheSuitesProgramsAreFoundInTheBuildTree) {
  const path tree = dir / "build" / "programs";
  fs::create_directories(tree / "spectrel-2006");
  kit::Set_Own_Folder((tree / "spectrel-2006").string());
  launch::Set_Program_Folder("");
  en::Config().last_job = "al2o3.pcr";
  for (const char* name : {"nkadix", "gmodalis", "mapdens", "qd_studio"}) {
    fs::create_directories(tree / name);
    Stub(tree / name, name);
  }
  const std::pair<int, const char*> cases[] = {
      {40117, "nkadix"}, {40142, "gmodalis"}, {40134, "mapdens"}, {40108, "qd_studio"}};
  for (const auto& [command, name] : cases) {
    SCOPED_TRACE(name);
    sc::Start({});
    EXPECT_TRUE(launch::Launch_Command(command));
    EXPECT_EQ(Logged(name, "prog"), (tree / name / name).string());
  }
  EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());
  kit::Set_Own_Folder("");
}

TEST_F(Launches, InternalEditorOpensAChildWindowThatItsCloseBoxCloses) {
  en::Preferences().environment.use_internal_editor = true;
  std::ofstream("job.pcr") << "COMM x\r\n";
  en::Config().last_job = "job.pcr";
  sc::Start({});
  launch::Launch_Command(40104);
  const int handle = launch::Editor_Window();
  ASSERT_GT(handle, 0);
  EXPECT_TRUE(kit::headless::Has_Editor(handle));
  const auto& calls = kit::headless::Calls();
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const auto& c) {
    return c.kind == kit::headless::Call_Kind::Edit_File && c.window == handle && c.text == "job.pcr";
  }));
  EXPECT_TRUE(launch::Editor_Message(kit::Message{kit::Close_Request, 0, 0, 0, 0, 0, handle}));
  EXPECT_FALSE(kit::headless::Window_Open(handle));
  EXPECT_EQ(launch::Editor_Window(), 0);
}

}  // namespace
