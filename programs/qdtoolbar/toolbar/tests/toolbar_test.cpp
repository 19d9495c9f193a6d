/*
 * Calls the toolbar library and compares the settings, launch list, messages and files it leaves
 * behind with written-out expectations. The fixture moves the process into a folder of its own for
 * each test, puts a recorder in place of the real program start, and gathers message texts in one
 * global list. The settings are a single shared object: a test changes it through a reference, the
 * library call reads it, and the launches are then read back. Two tests put the real start back
 * and judge it by the log that a stub program writes. Hooks and environment variables that the
 * fixture does not reset are put back by the tests that set them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/os.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace tb = qdtoolbar::toolbar;
namespace fs = std::filesystem;

namespace {

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// text is on disk before the next call reads it. The parent folder must already exist.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// A file that is not there gives an empty string, which lets the script test poll a log that no
// program has written yet.
std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Kept at file scope because the sink is a plain function with no way to reach the fixture; SetUp
// empties it so that no text carries over from an earlier test.
std::vector<std::string> messages;
// Programs are recorded by the launcher; none is started.
int Start_Nothing(const std::vector<std::string>&, bool) { return 0; }
// Keeps the second argument and drops the first. The view is copied into a string, since the text
// behind it need not outlive the call.
void Collect(std::string_view, std::string_view text) { messages.emplace_back(text); }

// A fresh folder made current, Linux settings, an empty launch list.
class Toolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name and the process id keep tests that run at the same time in separate
    // processes out of each other's folders.
    dir = fs::temp_directory_path() /
          ("qdtoolbar_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    // An earlier process with the same id may have left a folder behind; stale job files in it
    // would change which file a command picks.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Taken before the move, because TearDown has to return here.
    old = fs::current_path();
    fs::current_path(dir);
    tb::Set_Initial_Values("LINU");
    // Assigned after the initial values, so the test's folder holds whatever those set. The
    // closing separator is part of the form the tests expect of this setting.
    tb::Settings().working_directory = dir.string() + "/";
    tb::Clear_Launches();
    messages.clear();
    tb::Set_Message_Sink(Collect);
    // Its result of 0 counts as a successful start; FailedStartIsReported puts in a routine that
    // returns -1 to get the other outcome.
    os::Set_Start_Routine(Start_Nothing);
  }
  // Runs even when an ASSERT has ended the test early. The process leaves the folder before it is
  // removed, as it would otherwise be left in a current folder that no longer exists.
  void TearDown() override {
    os::Set_Start_Routine(nullptr);
    fs::current_path(old);
    fs::remove_all(dir);
  }
  // The code and the files are independent, so a test can name a job whose own files are absent,
  // such as "abc_new" beside abc.prf. Files from an earlier call stay in the folder.
  void Job(const std::string& code, std::vector<std::string> files) {
    tb::Settings().job_code = code;
    for (const std::string& f : files) Write(dir / f, "x\n");
  }
  // The launches as "argv words | flags".
  std::vector<std::string> Seen() {
    std::vector<std::string> out;
    for (const tb::Launch& l : tb::Launches()) {
      std::string t;
      // Taken by value because the word is rewritten for display while the recorded launch must
      // stay as it is.
      for (std::string w : l.argv) {
        // Swaps the test's folder, whose name changes with each run, for a fixed word: the folder
        // with its closing slash becomes "WORK/".
        if (w.rfind(dir.string(), 0) == 0) w = "WORK" + w.substr(dir.string().size());
        // Cuts a path to its last part, so the result does not depend on where a program was
        // found; "WORK/abc.vesta" becomes "abc.vesta". A word ending in a slash is left whole. The
        // cut also hides a leading "./", which shows only in tests that compare argv itself.
        if (w.find('/') != std::string::npos && w.back() != '/') w = fs::path(w).filename().string();
        // Joining with blanks loses the borders between arguments: "a b.inp" looks like two words
        // here. Tests that care about the borders compare argv directly.
        t += (t.empty() ? "" : " ") + w;
      }
      out.push_back(t + " | " + std::to_string(l.flags));
    }
    return out;
  }
  fs::path dir, old;
};

using Strings = std::vector<std::string>;

// Takes k from 0 to 4, with 4 the factor line. The blanks matter: each "!" stands at index 22, and
// the rewrite tests check that it stays there. The text serves both as input and as the expected
// result.
const char* Standard_Line(int k) {
  static const char* const lines[5] = {
      "MaxPOINT  = 50000     ! Maximum number of data points per pattern",
      "MaxREFLX  = 20000     ! Maximum number of reflections",
      "MaxPARAM  =   300     ! Maximum number of free parameters",
      "MaxOVERL  =  2000     ! Maximum number of reflections contributing to a point",
      "shorten   =  0.7      ! Control the size of the window corresponding to the wqd2k program"};
  return lines[k];
}

}  // namespace

TEST_F(Toolbar, SettingsFileKeysAndEdgeCases) {
  // The behaviour text is cut to its first 10 characters, "onTop and " with its last blank. Of the
  // five tool lines, the one without an equals sign adds nothing and "fourth" comes after three
  // tools are already held, so three remain.
  Write(dir / "tqd.set",
        "! comment\n\n   r_qst\n  Prefix =\n  Editor =\n  Browser = \n  PSViewer = gv -x\n"
        "  lastdir = /nowhere\n  Behaviour = onTop and more than ten\n"
        "  Tools Defined = /opt/a b/tool Text= My tool\n"
        "  Tools Defined = /usr/bin/a-very-long-program-name-indeed\n  Tools Defined without equals\n"
        "  Tools Defined = third\n  Tools Defined = fourth\n  LastDirectory = " +
            dir.string() + "\n");
  // Given a value first, so that the blank Editor line is seen to clear it.
  tb::Settings().editor_command = "vi";
  ASSERT_TRUE(tb::Read_Settings_File((dir / "tqd.set").string()));
  const tb::Toolbar_Settings& s = tb::Settings();
  EXPECT_TRUE(s.run_viewer);
  EXPECT_FALSE(s.run_densyn || s.run_plotter || s.run_plotter2006 || s.run_vesta || s.use_console_refinement);
  EXPECT_EQ(s.console_prefix, "xterm -geometry 140 -bg black -fg green -e");  // blank keeps the platform's
  EXPECT_EQ(s.editor_command, "");  // blank means the internal editor
  EXPECT_EQ(s.browser_command, "firefox");
  EXPECT_EQ(s.ps_viewer, "gv -x");
  EXPECT_EQ(s.behaviour_mode, "onTop and ");
  // An ASSERT, because the lines after it index up to the third tool.
  ASSERT_EQ(s.tools.size(), 3u);
  EXPECT_EQ(s.tools[0].program, "/opt/a b/tool");
  EXPECT_EQ(s.tools[0].label, "My tool");
  EXPECT_EQ(s.tools[1].program, "/usr/bin/a-very-long-program-name-indeed");
  // A tool without a Text part takes its label from the program, cut to 20 characters: "/usr/bin/"
  // is 9 and "a-very-long" is 11. The program itself keeps its full length.
  EXPECT_EQ(s.tools[1].label, "/usr/bin/a-very-long");
  EXPECT_EQ(s.tools[2].program, "third");
  EXPECT_EQ(s.working_directory, dir.string() + "/");  // the separator added
}

// Writes the settings, resets them, reads the file and compares the two texts, so a field that is
// written but not read back shows up as a difference.
TEST_F(Toolbar, SettingsLinesReadBackAsTheSettings) {
  tb::Toolbar_Settings& s = tb::Settings();
  s.run_densyn = s.run_vesta = s.use_console_refinement = true;
  s.refinement_program = "qd2k";
  s.vesta_program = "/opt/VESTA/VESTA";
  s.console_prefix = "env";
  // A label cut to 20 characters that ends in a carriage return must not
  // read back one character shorter.
  s.tools = {{"Gnuplot", "/usr/bin/gnuplot"}, {"/bin/true", "/bin/true"}, {"tool\r\r", "tool\r\r\r"}};
  tb::Note_Last_Directory();
  const std::string file = (dir / "tqd.set").string();
  Write(file, tb::Settings_Text(s));
  // The line holds the folder without the closing separator that the setting itself carries; the
  // previous test shows that reading adds it again.
  EXPECT_NE(Read(file).find("  LastDirectory = " + dir.string() + "\n"), std::string::npos);
  // A copy is needed because s refers to the shared settings, which the reset on the next line
  // changes; without it the comparison would set the object against itself.
  const tb::Toolbar_Settings written = s;
  tb::Set_Initial_Values("LINU");
  ASSERT_TRUE(tb::Read_Settings_File(file));
  EXPECT_EQ(tb::Settings_Text(tb::Settings()), tb::Settings_Text(written));
  EXPECT_EQ(tb::Settings().refinement_program, "qd2k");
  ASSERT_EQ(tb::Settings().tools.size(), 3u);
  // The braces above give a tool's label first and its program second.
  EXPECT_EQ(tb::Settings().tools[0].label, "Gnuplot");
  EXPECT_EQ(tb::Settings().tools[2].label, "tool");
  // Settings_Lines gives the lines without their newlines; joined with one after each they must
  // equal Settings_Text exactly.
  std::string lines;
  for (const std::string& line : tb::Settings_Lines(written)) lines += line + "\n";
  EXPECT_EQ(lines, tb::Settings_Text(written));
  // The key is the first word alone, so "Tools Defined" gives "Tools". A comment line gives an
  // empty key even when it names a known setting.
  EXPECT_EQ(tb::Settings_Key("  Tools Defined = x"), "Tools");
  EXPECT_EQ(tb::Settings_Key("Terminal = xterm"), "");
  EXPECT_EQ(tb::Settings_Key("  ! r_qst"), "");
}

TEST_F(Toolbar, WorkingDirectoryAndJobSelection) {
  // The folder has to exist, since naming a job inside it makes it the current one.
  fs::create_directories(dir / "w");
  tb::Read_Command_Line_Job({(dir / "w/abc.pcr").string()});
  EXPECT_EQ(tb::Settings().working_directory, (dir / "w").string() + "/");
  EXPECT_EQ(fs::current_path(), dir / "w");
  EXPECT_EQ(tb::Settings().job_code, "abc");
  EXPECT_EQ(tb::Settings().job_type, "pcr");
  // The type begins at the last dot, so "st0.1.pcr" splits into "st0.1" and "pcr".
  tb::Read_Command_Line_Job({"st0.1.pcr"});
  EXPECT_EQ(tb::Settings().job_code, "st0.1");
  EXPECT_EQ(tb::Settings().job_type, "pcr");
  // With three arguments no job is taken and the old code is cleared, while the working directory
  // stays as it was.
  tb::Read_Command_Line_Job({"x.y.pcr", "second", "third"});
  EXPECT_EQ(tb::Settings().job_code, "");
  EXPECT_EQ(tb::Settings().working_directory, (dir / "w").string() + "/");

  const std::string path = (dir / "a.b.pcr").string();
  // The file was never created, so the call goes by the path alone. Here the type comes out in
  // capitals, unlike the command line's, and the path's folder becomes current.
  ASSERT_TRUE(tb::Set_Job_From_Path(path));
  EXPECT_EQ(tb::Settings().job_code, "a.b");
  EXPECT_EQ(tb::Settings().job_type, "PCR");
  EXPECT_EQ(fs::current_path(), dir);
  ASSERT_TRUE(tb::Set_Job_From_Path(dir.string() + "/noext"));
  EXPECT_EQ(tb::Settings().job_type, "");
  ASSERT_TRUE(tb::Set_Job_From_Path(dir.string() + "/j.xrdml"));
  EXPECT_EQ(tb::Settings().job_type, "XRDML");
  // A name with no folder part is refused.
  EXPECT_FALSE(tb::Set_Job_From_Path("bare.pcr"));
  // Clearing empties the code but leaves the file name, which is still that of the last path
  // accepted: the refused "bare.pcr" did not replace it.
  tb::Clear_Job();
  EXPECT_EQ(tb::Settings().job_code, "");
  EXPECT_EQ(tb::Settings().job_file_name, "j.xrdml");

  // A text of 75 characters is the longest left whole. The one below has 5 + 4 + 67 = 76, so the
  // first 5, three dots and the last 67 are kept, which makes 75 again.
  EXPECT_EQ(tb::Shorten_Directory(std::string(75, 'a')), std::string(75, 'a'));
  const std::string longer = "12345" + std::string(4, 'x') + std::string(67, 'z');
  EXPECT_EQ(tb::Shorten_Directory(longer), "12345..." + std::string(67, 'z'));
}

TEST_F(Toolbar, LaunchArgvIsWordsNeverAShellText) {
  tb::Toolbar_Settings& s = tb::Settings();
  s.console_prefix = "xterm -T \"My Title\" -e";
  // Quotes group blanks into one word and are dropped, and a quoted part joins the text it
  // touches: d"e f" gives "de f".
  EXPECT_EQ(tb::Split_Words("a  \"b c\" d\"e f\""), (Strings{"a", "b c", "de f"}));
  // For a program outside the suite each file gets "./" in front, so a name that starts with a
  // dash could not be taken for an option. The shell characters pass through as plain text.
  EXPECT_EQ(tb::Launch_Argv("nothere-qd", {"a b.pcr", "$(rm -rf x);'q'"}, true),
            (Strings{"xterm", "-T", "My Title", "-e", "nothere-qd", "./a b.pcr", "./$(rm -rf x);'q'"}));
  // A program of the suite takes its files after the end of its options.
  EXPECT_EQ(tb::Launch_Argv("qd2k", {"-script=x", "-script=x", "lprompt"}, true),
            (Strings{"xterm", "-T", "My Title", "-e", "qd2k", "--", "-script=x", "-script=x", "lprompt"}));
  // With false as the last argument the console prefix is left out.
  EXPECT_EQ(tb::Launch_Argv("nothere-qd", {}, false), (Strings{"nothere-qd"}));
  // An empty program name gives an empty vector even when files are named, and Launch_Program then
  // records nothing.
  EXPECT_TRUE(tb::Launch_Argv("", {"x"}, false).empty());
  tb::Launch_Program("", tb::Launch_Go_On, {"x"});
  EXPECT_TRUE(tb::Launches().empty());
  // Found beside qdtoolbar before the suite folder and PATH.
  fs::create_directories(dir / "bin");
  fs::copy_file("/bin/true", dir / "bin/gredux");
  tb::Set_Program_Folder((dir / "bin").string());
  EXPECT_EQ(tb::Find_Program("gredux"), (dir / "bin/gredux").string());
  EXPECT_TRUE(tb::Program_Available("gredux"));
  EXPECT_FALSE(tb::Program_Available("nothere-qd"));
  EXPECT_TRUE(tb::Program_Available("sh"));  // on PATH
  // In the build tree each program has a folder of its name.
  fs::create_directories(dir / "thermion");
  fs::copy_file("/bin/true", dir / "thermion/thermion");
  // The program folder is still "bin"; the match lies in a folder beside it, named after the
  // program.
  EXPECT_EQ(tb::Find_Program("thermion"), (dir / "thermion/thermion").string());
  // The fixture does not reset the program folder, so it is emptied here for the tests that follow
  // in the same process.
  tb::Set_Program_Folder("");
}

// Every program the toolbar starts, by the names its settings give (the
// opener, the browser, the terminal, the console prefix, VESTA) and the
// suite's own: one planted under that name in the suite's data folder or
// in the job's folder, with PATH naming the current folder too, is never
// taken; an outside program is PATH's, the suite's its own.
TEST_F(Toolbar, ProgramsPlantedInTheSuitesOrTheJobsFolderAreNeverStarted) {
  tb::Set_Initial_Values("LINU");
  tb::Toolbar_Settings& s = tb::Settings();
  s.vesta_program = "vesta";
  s.suite_folder = (dir / "q").string() + "/";
  fs::create_directories(dir / "q");
  fs::create_directories(dir / "bin");
  // A setting may hold a whole command, such as a terminal with its options; its first word is the
  // program that gets looked up, so that is the name planted.
  std::vector<std::string> names;
  for (const std::string& setting : {s.file_manager, s.browser_command, s.terminal_program, s.console_prefix,
                                     s.vesta_program, s.refinement_program})
    if (const Strings words = tb::Split_Words(setting); !words.empty()) names.push_back(words[0]);
  for (std::string_view suite : os::Suite_Program_Names()) names.emplace_back(suite);
  for (const std::string& n : names) {
    // Both copies are made executable, so a lookup that passes them over does so because of where
    // they lie and not because they could not run.
    for (const fs::path& planted : {dir / "q" / n, dir / n}) {
      Write(planted, "#!/bin/sh\n");
      fs::permissions(planted, fs::perms::owner_all);
    }
  }
  // The one outside program that may be found; it shows that the search goes on past the planted
  // copies to a later entry of PATH.
  fs::copy_file("/bin/true", dir / "bin/xdg-open");
  const char* kept = std::getenv("PATH");
  // Copied to a string before setenv, which may invalidate the pointer getenv gave. In the new
  // value both "." and the empty entry between the colons mean the current folder.
  const std::string old_path = kept ? kept : "";
  ::setenv("PATH", (".::" + (dir / "bin").string()).c_str(), 1);
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    const std::string found = tb::Find_Program(n);
    // A hit anywhere under the test's folder counts as planted, except in "bin". There only
    // xdg-open exists, so for every other name a path under this folder fails.
    const bool planted = found.rfind(dir.string() + "/", 0) == 0 && found != (dir / "bin" / n).string();
    EXPECT_FALSE(planted) << found;
  }
  EXPECT_EQ(tb::Find_Program("xdg-open"), (dir / "bin/xdg-open").string());
  ::setenv("PATH", old_path.c_str(), 1);
}

// A program that cannot be started is said in a box.
TEST_F(Toolbar, FailedStartIsReported) {
  os::Set_Start_Routine([](const std::vector<std::string>&, bool) { return -1; });
  Job("abc", {"abc.vdf"});
  // The refresh pointer may be null.
  ASSERT_TRUE(tb::Run_Launch_Command(40120, nullptr));
  // The launch is recorded although its start failed. The message names xterm, the first word of
  // the vector, and not thermion, which xterm was to run.
  EXPECT_EQ(Seen(), (Strings{"xterm -geometry 140 -bg black -fg green -e thermion -- abc.vdf | 0"}));
  EXPECT_EQ(messages, (Strings{"The program xterm could not be started: is it installed?"}));
}

// Every launch command on a job: its argument vector and flags.
TEST_F(Toolbar, LaunchCommandTable) {
  // The files are created and the code is set separately. The launches are written in the form
  // Seen gives, and refresh is the value the call must leave in the flag.
  struct Case {
    int command;
    std::vector<std::string> files;
    std::string code;
    Strings seen;
    bool refresh;
  };
  const std::string xterm = "xterm -geometry 140 -bg black -fg green -e";
  // Rows for one command differ in the files present and so show the order of choice: 40105
  // prefers abc.inp to abc.bin, and 40111 falls back from "abc_new" to abc.prf. For 40116, abc.cif
  // decides whether "abc_new" gives abc.vesta or abc_new.vesta.
  const std::vector<Case> cases = {
      {40006, {"abc.red"}, "abc", {"gredux -- abc.red | 0"}, true},
      {40006, {}, "abc", {"gredux | 0"}, true},
      {40007, {"abc.red"}, "abc", {"absentia | 0"}, false},
      {40102, {"abc.dic"}, "abc", {xterm + " dicvol06 abc.dic | 0"}, true},
      {40109, {"a b\"c.inp"}, "a b\"c", {xterm + " treor90 a b\"c.inp | 0"}, true},
      {40118, {"abc.sat"}, "abc", {xterm + " wavefind -- abc.sat | 0"}, true},
      {40132, {"abc.buf", "abc.cif"}, "abc", {xterm + " importa -- abc.buf | 0"}, true},
      {40132, {"abc.cif"}, "abc", {xterm + " importa -- abc.cif | 0"}, true},
      {40125, {}, "abc", {xterm + " sigilor | 0"}, true},
      {40101, {}, "abc", {"gvalenz | 0"}, true},
      {40103, {"abc.pcr"}, "", {"kadix | 0"}, false},
      {40105, {"abc.bin"}, "abc", {"mapdens -- abc.bin | 0"}, false},
      {40105, {"abc.inp", "abc.bin"}, "abc", {"mapdens -- abc.inp | 0"}, false},
      {40107, {"abc1.qst", "abc.vdf"}, "abc", {"qd_studio -- abc1.qst | 0"}, false},
      {40107, {}, "abc", {"qd_studio | 0"}, false},
      {40111, {"abc.prf", "abc_1.prf"}, "abc", {"spectrel-2006 -- abc.prf | 0"}, false},
      {40111, {"abc.prf"}, "abc_new", {"spectrel-2006 -- abc.prf | 0"}, false},
      {40111, {"abc_NP01.prf"}, "abc", {"spectrel-2006 -- abc_NP01.prf | 0"}, false},
      {40111, {}, "abc", {"spectrel-2006 | 0"}, false},
      {40108, {"abc.prf"}, "abc", {}, false},
      {40116, {"abc.vesta", "abc.cif"}, "abc_new", {"VESTA abc.vesta | 0"}, false},
      {40116, {"abc.vesta"}, "abc_new", {"VESTA abc_new.vesta | 0"}, false},
      {40116, {"abc2.mcif", "abc3.mcif"}, "abc", {"VESTA abc2.mcif | 0"}, false},
      {40122, {}, "abc", {"xdg-open WORK/ | 0"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " " + c.code);
    // Job only adds files, so the folder is emptied for each row; a file from the row before could
    // otherwise be picked as a fallback.
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    tb::Clear_Launches();
    tb::Settings().vesta_program = "VESTA";
    Job(c.code, c.files);
    // Starts as the opposite of the expected value, so a command that does not write the flag
    // fails the check.
    bool refresh = !c.refresh;
    ASSERT_TRUE(tb::Run_Launch_Command(c.command, &refresh));
    EXPECT_EQ(Seen(), c.seen);
    EXPECT_EQ(refresh, c.refresh);
  }
  // The texts gather over the whole table. Two rows give one each, in table order: 40111 with no
  // files, then 40108, which launches nothing.
  EXPECT_EQ(messages, (Strings{"Sorry, good file for Spectrel-2006 not found!",
                               "Sorry, this version of Spectrel is not running under Linux/MacOS!"}));
  // On this platform the same command starts "wdicvol06", with no console prefix.
  tb::Settings().platform = "WIND";
  Job("abc", {"abc.dic"});
  tb::Clear_Launches();
  tb::Run_Launch_Command(40102);
  EXPECT_EQ(Seen(), (Strings{"wdicvol06 abc.dic | 0"}));
  // A tool that is not defined starts nothing.
  tb::Clear_Launches();
  tb::Run_Launch_Command(40114);
  EXPECT_TRUE(tb::Launches().empty());
  // An id that is not a launch command is refused with false.
  EXPECT_FALSE(tb::Run_Launch_Command(40001));
}

TEST_F(Toolbar, ControlFileScan) {
  // NPATT counts in capitals near the start of a line; 24 blanks in, in small letters or on the
  // sixth line it does not. Under "!Job Npr" the second number is 5 in all four texts, so the
  // first decides: 2 and -3 give true, 0 and -1 give false.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"title\nx\nNPATT 2\n", true},  {"title\n" + std::string(24, ' ') + "NPATT 2\n", false},
      {"npatt 1\n", false},           {"!Job Npr\n   2  5\n", true},
      {"!Job Npr\n  -3  5\n", true},  {"!Job Npr\n  -1  5\n", false},
      {"!Job Npr\n   0  5\n", false}, {"a\nb\nc\nd\ne\nNPATT\n", false},
  };
  for (const auto& [text, declares] : cases) {
    // One file is rewritten for each text and read by its bare name, which works because the
    // test's folder is current.
    Write(dir / "j.pcr", text);
    EXPECT_EQ(tb::Control_File_Declares_Data("j.pcr"), declares) << text;
  }
}

namespace {
std::string chosen_data;
bool Choose(std::string& path) {
  path = chosen_data;
  return !chosen_data.empty();
}
}  // namespace

TEST_F(Toolbar, RefinementRunAndFollowUpOrder) {
  tb::Set_Data_File_Chooser(Choose);
  tb::Toolbar_Settings& s = tb::Settings();
  // All the follow-ups are switched on, so that their order can be seen in one list.
  s.run_densyn = s.run_plotter2006 = s.run_plotter = s.run_viewer = s.run_vesta = true;
  s.vesta_program = "VESTA";
  // No control file: the program bare, no follow-up, the job forgotten.
  Job("abc", {"abc.inp"});
  tb::Run_Refinement_Job();
  EXPECT_EQ(Seen(), (Strings{"wqd2k | 0"}));
  // The forgotten code is why Job is called again before the next run.
  EXPECT_EQ(s.job_code, "");
  // A data file: waited for, then the follow-ups in their order.
  tb::Clear_Launches();
  Job("abc",
      {"abc.pcr", "abc.xrdml", "abc_1.inp", "abc_2.inp", "abc_4.inp", "abc.prf", "abc.qst", "abc.cif"});
  // Left over from the first Job call, which had no control file; the second run is to find just
  // the numbered files.
  fs::remove(dir / "abc.inp");
  s.refinement_program = "Wqd2k";
  tb::Run_Refinement_Job();
  // The numbered files are taken from 1 up to the first gap: abc_3.inp is missing, so abc_4.inp
  // gets no densyn. The refinement carries flags 2 and each densyn 3, while the later programs
  // carry 0.
  EXPECT_EQ(Seen(), (Strings{"Wqd2k -- abc | 2", "densyn -- abc_1.inp | 3", "densyn -- abc_2.inp | 3",
                             "spectrel-2006 -- abc.prf | 0", "spectrel abc.prf | 0",
                             "qd_studio -- abc.qst | 0", "VESTA abc.cif | 0"}));
  // The console build; no data: the dialog, cancelled, starts nothing.
  s.refinement_program = "qd2k";
  s.console_prefix = "env";
  s.run_densyn = s.run_plotter2006 = s.run_plotter = s.run_viewer = s.run_vesta = false;
  // Takes away the job's data file, so the run has to ask the chooser.
  fs::remove(dir / "abc.xrdml");
  tb::Clear_Launches();
  chosen_data.clear();
  tb::Run_Refinement_Job();
  EXPECT_TRUE(tb::Launches().empty());
  // A data file in another folder: the run stays in the working directory
  // and is given the data file's path.
  fs::create_directories(dir / "other");
  Write(dir / "other/d 1.dat", "x\n");
  chosen_data = (dir / "other/d 1.dat").string();
  // Job is not called again: the cancelled dialog kept the code "abc". The launch list was just
  // shown to be empty, so exactly one launch is expected.
  tb::Run_Refinement_Job();
  ASSERT_EQ(tb::Launches().size(), 1u);
  EXPECT_EQ(tb::Launches()[0].argv, (Strings{"env", "qd2k", "--", "abc", chosen_data, "lprompt"}));
  // The launch's folder is the working directory without its closing separator, not the folder of
  // the data file.
  EXPECT_EQ(tb::Launches()[0].folder, dir.string());
  // One in the working directory goes by its bare name.
  Write(dir / "d.dat", "x\n");
  chosen_data = (dir / "d.dat").string();
  tb::Clear_Launches();
  tb::Run_Refinement_Job();
  // The chooser returned a full path, and the folder was taken off because it is the working
  // directory.
  EXPECT_EQ(tb::Launches()[0].argv, (Strings{"env", "qd2k", "--", "abc", "d.dat", "lprompt"}));
  // Without a job, the console build in its console form.
  s.job_code.clear();
  tb::Clear_Launches();
  tb::Run_Refinement_Job();
  // The chooser would still answer with d.dat, but without a job neither a data file nor "--" is
  // passed.
  EXPECT_EQ(tb::Launches()[0].argv, (Strings{"env", "qd2k"}));
  // The fixture does not reset the chooser, so it is taken out here.
  tb::Set_Data_File_Chooser(nullptr);
}

// The real start: the stand-in program sees each word as one argument and
// starts in the working directory.
TEST_F(Toolbar, StandInProgramSeesArgvAndFolder) {
  os::Set_Start_Routine(nullptr);
  fs::create_directories(dir / "bin");
  // The stub logs the file name it was started under, so a copy named "gredux" shows which program
  // the search found.
  fs::copy_file(QDTOOLBAR_STUB, dir / "bin/gredux");
  tb::Set_Program_Folder((dir / "bin").string());
  const std::string log = (dir / "log.txt").string();
  ::setenv("QDTOOLBAR_STUB_LOG", log.c_str(), 1);
  Job("a b;$(touch bad)'\"", {"a b;$(touch bad)'\".red"});
  tb::Settings().refinement_program = "gredux";
  tb::Settings().job_code = "a b;$(touch bad)'\"";
  // Launch_Wait lets the log be read straight after the call, with no polling as in the script
  // test.
  tb::Launch_Program("gredux", tb::Launch_Wait, {"a b;$(touch bad)'\".red"});
  ::unsetenv("QDTOOLBAR_STUB_LOG");
  tb::Set_Program_Folder("");
  // The stub writes its name, its folder and its arguments with tabs between them, so a file name
  // split at its blank would show an extra tab.
  EXPECT_EQ(Read(log), "gredux\t" + dir.string() + "\t--\ta b;$(touch bad)'\".red\n");
  // A shell would have carried out the $(touch bad) in the name and left this file in the current
  // folder.
  EXPECT_FALSE(fs::exists(dir / "bad"));
}

TEST_F(Toolbar, DimensionFileRewrite) {
  const std::string file = (dir / "quandrel.dim").string();
  // Missing: the standard lines; the first rewrite moves each number one
  // column right.
  tb::Dimensions d = tb::Read_Dimensions(file);
  ASSERT_EQ(d.lines.size(), 5u);
  EXPECT_EQ(d.factor, 0.7);
  const int big[4] = {123456, 20000, 300, 2000};
  std::vector<std::string> kept;
  std::vector<std::string> lines = tb::Dimension_Lines(d, big, 0.7, &kept);
  // Numbers are set to the right in six columns that end four blanks before the "!". So 123456
  // fills the field, 300 gets three more blanks in front, and 0.7 is written with three decimals
  // as 0.700.
  EXPECT_EQ(lines[0], "MaxPOINT  = 123456    ! Maximum number of data points per pattern");
  EXPECT_EQ(lines[2], "MaxPARAM  =    300    ! Maximum number of free parameters");
  EXPECT_EQ(lines[4],
            "shorten   =  0.700    ! Control the size of the window corresponding to the wqd2k program");
  EXPECT_TRUE(kept.empty());
  // An empty text means the file was written; the last check of this test gets a text back because
  // the folder does not exist.
  ASSERT_EQ(tb::Write_Lines(file, lines), "");
  d = tb::Read_Dimensions(file);
  EXPECT_EQ(d.values[0], 123456);
  // A second rewrite with the values just read must give the same lines, so the shift of one
  // column happens once and does not build up.
  EXPECT_EQ(tb::Dimension_Lines(d, d.values, d.factor, nullptr), lines);  // the layout holds

  // Four lines: no factor line is added. A line with no room is kept and
  // reported; a value that does not read takes its standard value.
  Write(dir / "quandrel.dim",
        "MaxPOINT = 9 ! x\nMaxREFLX  = abc       ! y\nMaxPARAM  =   1       ! z\nMaxOVERL  =   2       !\n");
  d = tb::Read_Dimensions(file);
  EXPECT_EQ(d.values[0], 9);
  EXPECT_EQ(d.values[1], 20000);
  // Stands for "no factor line", which is why the 0.5 passed below appears nowhere in the four
  // lines.
  EXPECT_EQ(d.factor_line, -1);
  kept.clear();
  lines = tb::Dimension_Lines(d, d.values, 0.5, &kept);
  ASSERT_EQ(lines.size(), 4u);
  // The "!" follows too closely for the six-column field, so the line stays as it was. The report
  // counts lines from 1.
  EXPECT_EQ(lines[0], "MaxPOINT = 9 ! x");
  EXPECT_EQ(kept, (std::vector<std::string>{"line 1"}));

  // Forty lines with "shorten" on line 7 and a comment on line 5: every
  // line is kept, line 7 alone of the rest changes.
  std::string text;
  for (int k = 0; k < 4; ++k) text += std::string(Standard_Line(k)) + "\n";
  text += "! the window factor is below\n \nxx\nshorten   =  0.9      ! factor\n";
  // Eight lines are already there, so 9 to 40 bring the total to 40.
  for (int k = 9; k <= 40; ++k) text += "line " + std::to_string(k) + "\n";
  Write(dir / "quandrel.dim", text);
  d = tb::Read_Dimensions(file);
  // Counted from 0, unlike the numbers in reports. The comment at index 4 also speaks of a factor
  // but is not taken for the factor line.
  EXPECT_EQ(d.factor_line, 7);
  EXPECT_EQ(d.factor, 0.9);
  lines = tb::Dimension_Lines(d, d.values, 0.25, nullptr);
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[4], "! the window factor is below");
  // This line held a single blank; blanks at the end of a line are not written back.
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[7], "shorten   =  0.250    ! factor");
  EXPECT_EQ(lines[39], "line 40");
  EXPECT_NE(tb::Write_Lines((dir / "no/such/quandrel.dim").string(), lines), "");
}

// Each value of the dimension file read wholly as a number: a decimal
// comma, a word, "?", nan or infinity is not its first digits but the
// standard value, named with the file and line; a plus sign, and the file
// saved by a Windows editor, read as written.
TEST_F(Toolbar, DimensionValuesReadAsWrittenOrNamed) {
  const std::string file = (dir / "quandrel.dim").string();
  std::string standard;
  for (int k = 0; k < 5; ++k) standard += std::string(Standard_Line(k)) + "\n";
  // Returns the five standard lines with the value on one of them replaced, counting lines from 0.
  // The new value takes the place of the old one from the first non-blank after "=" to the next
  // blank, and the blanks after it are not adjusted.
  const auto with = [&](std::size_t line, const std::string& value) {
    std::vector<std::string> lines;
    for (int k = 0; k < 5; ++k) lines.emplace_back(Standard_Line(k));
    std::string& l = lines[line];
    const std::size_t from = l.find_first_not_of(' ', l.find('=') + 1);
    l.replace(from, l.find(' ', from) - from, value);
    std::string text;
    for (const std::string& x : lines) text += x + "\n";
    return text;
  };
  for (const auto& [line, value] :
       {std::pair<std::size_t, const char*>{0, "50000"}, {2, "300"}, {4, "0.7"}}) {
    // Several of these begin like a number: reading "5,0000" up to the comma would give 5, and
    // "3.5e" would give 3.5 from an unfinished exponent.
    for (const char* bad : {"5,0000", "abc", "?", "nan", "-inf", "3.5e"}) {
      SCOPED_TRACE(std::to_string(line + 1) + ": " + bad);
      Write(dir / "quandrel.dim", with(line, bad));
      const tb::Dimensions d = tb::Read_Dimensions(file);
      // All three values are checked in every round, so a bad line must not disturb the good ones
      // either.
      EXPECT_EQ(d.values[0], 50000);
      EXPECT_EQ(d.values[2], 300);
      EXPECT_EQ(d.factor, 0.7);
      ASSERT_EQ(d.unread.size(), 1u);
      // Only the start of the report is compared, up to "is not a number". The index is raised by
      // one because the report counts lines from 1.
      EXPECT_EQ(d.unread[0].rfind(
                    file + ", line " + std::to_string(line + 1) + ": '" + bad + "' is not a number", 0),
                0u)
          << d.unread[0];
    }
    Write(dir / "quandrel.dim", with(line, std::string("+") + value));
    tb::Dimensions d = tb::Read_Dimensions(file);
    EXPECT_TRUE(d.unread.empty());
    EXPECT_EQ(d.values[0], 50000);
    EXPECT_EQ(d.values[2], 300);
    EXPECT_EQ(d.factor, 0.7);
  }
  // The D exponent is Fortran's way of writing a double: 7D-1 is 0.7.
  Write(dir / "quandrel.dim", with(4, "7D-1"));
  EXPECT_EQ(tb::Read_Dimensions(file).factor, 0.7);
  // The three bytes are the UTF-8 byte order mark; the loop then ends each line with a carriage
  // return and a newline.
  std::string windows = "\xEF\xBB\xBF";
  for (const char c : standard) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Write(dir / "quandrel.dim", windows);
  const tb::Dimensions d = tb::Read_Dimensions(file);
  EXPECT_TRUE(d.unread.empty());
  // Equal to the standard text, so neither the mark before the first line nor the carriage return
  // after each one is left in the lines.
  EXPECT_EQ(d.lines[0], Standard_Line(0));
  EXPECT_EQ(d.lines[4], Standard_Line(4));
  // The settings file too: its first key is not lost behind the mark.
  Write(dir / "tqd.set", "\xEF\xBB\xBFr_densyn\r\n  Editor = gedit\r\n");
  tb::Set_Initial_Values("LINU");
  ASSERT_TRUE(tb::Read_Settings_File((dir / "tqd.set").string()));
  EXPECT_TRUE(tb::Settings().run_densyn);
  EXPECT_EQ(tb::Settings().editor_command, "gedit");
}

// The Help menu's documents: folder, file and route by platform.
TEST_F(Toolbar, HelpDocumentsByPlatform) {
  using R = tb::Help_Route;
  struct Case {
    const char* platform;
    int command;
    std::string path;  // "/" is the platform's separator, "Q/" the suite folder
    R route;
  };
  const std::string web = tb::Web_Site;
  // The route depends on the platform as well as the document: redux.pdf goes to Kit under LINU
  // and to Opener under MACO. The .inf, .new and .txt files go to Editor, and web addresses to
  // Browser.
  const std::vector<Case> cases = {
      {"LINU", 40083, "Q/Html/absentia.html", R::Kit},
      {"LINU", 40047, "Q/Html/redux.html", R::Opener},
      {"WIND", 40047, "Q/Help/redux.chm", R::Kit},
      {"WIND", 40090, "Q/Help/qdstudio.chm", R::Kit},
      {"MACO", 40083, "Q/Html/absentia.html", R::Opener},
      {"LINU", 40075, "Q/Docs/redux.pdf", R::Kit},
      {"MACO", 40075, "Q/Docs/redux.pdf", R::Opener},
      {"WIND", 40064, "Q/Docs/laminar_Manual.pdf", R::Opener},
      {"LINU", 40008, "Q/Docs/Short_guide_to_Nanopair.pdf", R::Kit},
      {"LINU", 40079, "Q/Docs/modalis.inf", R::Editor},
      {"LINU", 40097, "Q/Docs/spectrel.new", R::Editor},
      {"LINU", 40100, "Q/Html/Tessaro/TESSARO_news.txt", R::Editor},
      {"LINU", 40050, "Q/kadix_htman/index.htm", R::Kit},
      {"WIND", 40050, "Q/kadix_htman/index.htm", R::Kit},
      {"MACO", 40072, "Q/Html/Tessaro/tessaro.html", R::Opener},
      {"LINU", 40060, "Q/Docs/Quandrel_News.htm", R::Kit},
      {"LINU", 40106, web + "/progs/tessaro/tessaro_main.htm", R::Browser},
      {"MACO", 40016, web + "/sites/quandrel/php/Quandrel_News.htm", R::Browser},
      {"LINU", 40013, web + "/sites/quandrel/php/downloads.html", R::Browser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + " " + std::to_string(c.command));
    tb::Set_Initial_Values(c.platform);
    tb::Toolbar_Settings& s = tb::Settings();
    // Read after the values are set for the row's platform, because the separator changes with it.
    const std::string sep(1, s.separator);
    // The blank in the folder name checks that a path is not cut at it.
    s.suite_folder = "/opt/q s" + sep;
    s.help_folder = s.suite_folder + (s.platform == "WIND" ? "Help" : "Html") + sep;
    s.docs_folder = s.suite_folder + "Docs" + sep;
    std::string want = c.path;
    // Only paths in the suite folder get its name and the platform's separator; a web address
    // keeps its slashes.
    if (want.rfind("Q/", 0) == 0) {
      want = want.substr(2);
      std::replace(want.begin(), want.end(), '/', s.separator);
      want = s.suite_folder + want;
    }
    tb::Help_Target t;
    ASSERT_TRUE(tb::Help_Document(c.command, t));
    EXPECT_EQ(t.path, want);
    EXPECT_EQ(t.route, c.route);
  }
  tb::Help_Target t;
  // Neither id has a document; 40006 is one of the launch commands.
  EXPECT_FALSE(tb::Help_Document(40009, t));
  EXPECT_FALSE(tb::Help_Document(40006, t));
}

// Without QUANDREL the pages and manuals are those of the data folder of
// the tree the toolbar runs from, never those of the job's folder: a page
// planted there under the name of the suite's is not opened.
TEST_F(Toolbar, HelpWithoutTheSuiteFolderIsNeverTheJobFolders) {
  for (const char* f : {"Html/redux.html", "Docs/redux.pdf", "Docs/modalis.inf", "kadix_htman/index.htm"}) {
    fs::create_directories((dir / f).parent_path());
    Write(dir / f, "planted\n");
  }
  const char* suite = std::getenv("QUANDREL");
  // Both values are copied before the environment is changed, since getenv's pointers lead into
  // it.
  const std::string kept = suite ? suite : "", home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::unsetenv("QUANDREL");
  ::setenv("HOME", dir.c_str(), 1);
  // HOME points at the test's folder during this call, so the home folder of whoever runs the test
  // plays no part. Both variables are put back before any check can end the test.
  tb::Read_Toolbar_Settings();
  ::setenv("HOME", home.c_str(), 1);
  if (suite) ::setenv("QUANDREL", kept.c_str(), 1);
  for (int id : tb::Help_Commands()) {
    tb::Help_Target t;
    ASSERT_TRUE(tb::Help_Document(id, t));
    if (t.route == tb::Help_Route::Browser) continue;
    SCOPED_TRACE(std::to_string(id) + " " + t.path);
    // A relative path would be resolved against the current folder, which here is the job's own.
    EXPECT_TRUE(fs::path(t.path).is_absolute());
    // Both sides are resolved first, since the temporary folder may be reached through a link and
    // the same place would then have two names. The weak form also accepts a path whose file does
    // not exist.
    EXPECT_NE(fs::weakly_canonical(t.path).string().rfind(fs::weakly_canonical(dir).string(), 0), 0u);
  }
  tb::Help_Target redux;
  ASSERT_TRUE(tb::Help_Document(40047, redux));
  EXPECT_EQ(fs::weakly_canonical(redux.path),
            fs::weakly_canonical(fs::path(QS_HELP_FOLDER) / "Html/redux.html"));
}

// Every page and manual of the Help menu is made by the build, except the
// manuals of programs that are not the suite's.
TEST_F(Toolbar, EveryHelpDocumentIsMade) {
  tb::Set_Initial_Values("LINU");
  tb::Toolbar_Settings& s = tb::Settings();
  s.suite_folder = std::string(QS_HELP_FOLDER) + "/";
  s.help_folder = s.suite_folder + "Html/";
  s.docs_folder = s.suite_folder + "Docs/";
  int made = 0;
  for (int id : tb::Help_Commands()) {
    tb::Help_Target t;
    if (!tb::Help_Document(id, t) || t.route == tb::Help_Route::Browser || t.route == tb::Help_Route::Editor)
      continue;
    const std::string name = fs::path(t.path).filename().string();
    if (name.rfind("dicvol06", 0) == 0 || t.path.find("Tessaro") != std::string::npos ||
        t.path.find("kadix_htman") != std::string::npos || fs::path(t.path).extension() == ".htm")
      continue;
    EXPECT_TRUE(fs::is_regular_file(t.path)) << id << " " << t.path;
    // Adds 1 for each file found; the total guards against the skips above passing over everything
    // unnoticed. Adding or dropping a document of this kind changes the number.
    made += fs::is_regular_file(t.path);
  }
  EXPECT_EQ(made, 22);
  std::ifstream pdf(s.docs_folder + "redux.pdf", std::ios::binary);
  // If the file cannot be read the five zero bytes remain and the comparison with the PDF
  // signature fails.
  std::string head(5, '\0');
  pdf.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

// The opener's trace line, the viewer settings, and the browser; every path
// one argument, never quoted.
TEST_F(Toolbar, HelpDocumentsOpenThroughTheViewerSettings) {
  tb::Toolbar_Settings& s = tb::Settings();
  s.platform = "MACO";
  // The setting is split into words, so the option becomes an argument of its own while the path
  // after it stays whole.
  s.browser_command = "firefox --new-window";
  s.pdf_viewer = "evince";
  const std::string q = (dir / "q").string();
  for (const char* f : {"/Html/redux.html", "/Docs/a b.pdf", "/it's \"here\".pdf"}) {
    fs::create_directories(fs::path(q + f).parent_path());
    Write(q + f, "x\n");
  }
  testing::internal::CaptureStdout();
  tb::Open_Help({q + "/Html/redux.html", tb::Help_Route::Opener});
  tb::Open_Help({q + "/Docs/a b.pdf", tb::Help_Route::Kit});
  tb::Open_Help({q + "/it's \"here\".pdf", tb::Help_Route::Opener});
  tb::Open_Help({"https://x/y.htm", tb::Help_Route::Browser});
  // This route adds no launch and no message here, though the file does not exist.
  tb::Open_Help({q + "/Docs/notes.inf", tb::Help_Route::Editor});
  // A file that is not there is said.
  tb::Open_Help({q + "/Docs/gone.pdf", tb::Help_Route::Kit});
  // Only the two calls with the Opener route print a trace; Kit, Browser and Editor print nothing.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WHelpfile: " + q + "/Html/redux.html\nWHelpfile: " + q + "/it's \"here\".pdf\n");
  // Six calls leave four launches: the Editor call and the missing file add none. The HTML page
  // went to the browser and both PDF files to the PDF viewer.
  ASSERT_EQ(tb::Launches().size(), 4u);
  EXPECT_EQ(tb::Launches()[0].argv, (Strings{"firefox", "--new-window", q + "/Html/redux.html"}));
  EXPECT_EQ(tb::Launches()[1].argv, (Strings{"evince", q + "/Docs/a b.pdf"}));
  EXPECT_EQ(tb::Launches()[2].argv, (Strings{"evince", q + "/it's \"here\".pdf"}));
  EXPECT_EQ(tb::Launches()[3].argv, (Strings{"firefox", "--new-window", "https://x/y.htm"}));
  EXPECT_EQ(messages, (Strings{"Help file not found: " + q + "/Docs/gone.pdf"}));
  // A blank browser opens no web page.
  tb::Clear_Launches();
  // Blanks alone count as no browser.
  s.browser_command = "  ";
  tb::Open_In_Browser("https://x/y.htm");
  EXPECT_TRUE(tb::Launches().empty());
}

// A document with no viewer setting goes to the window's opener; without
// one the desktop's viewer is started on it.
TEST_F(Toolbar, HelpDocumentWithoutViewerGoesToTheOpener) {
  tb::Settings().pdf_viewer = "";
  const std::string pdf = (dir / "a b.pdf").string();
  Write(pdf, "x\n");
  tb::Open_Help({pdf, tb::Help_Route::Kit});
  ASSERT_EQ(tb::Launches().size(), 1u);
  EXPECT_EQ(tb::Launches()[0].argv, (Strings{"xdg-open", pdf}));
  // Static, so that the lambda can reach it without a capture.
  static std::string opened;
  tb::Set_Document_Opener([](const std::string& path) { opened = path; });
  tb::Open_Help({pdf, tb::Help_Route::Kit});
  // Taken out before the checks, because the fixture does not reset the opener.
  tb::Set_Document_Opener(nullptr);
  EXPECT_EQ(opened, pdf);
  // Still the one launch from before: the opener took the document in place of a started viewer.
  EXPECT_EQ(tb::Launches().size(), 1u);
}

// "Run a Script": the console prefix's words and the name as one argument,
// started in the working directory with no shell.
TEST_F(Toolbar, ScriptRunsAsOneArgumentInTheWorkingDirectory) {
  tb::Toolbar_Settings& s = tb::Settings();
  s.console_prefix = "xterm -e";
  // An empty name leaves the words of the prefix alone.
  EXPECT_EQ(tb::Script_Argv(""), (Strings{"xterm", "-e"}));
  EXPECT_EQ(tb::Script_Argv("/a b/run it.sh"), (Strings{"xterm", "-e", "/a b/run it.sh"}));
  // No file "ls" lies in the working directory, so the name stays bare; the script further down
  // does exist there and is passed as "./" and its name.
  EXPECT_EQ(tb::Script_Argv("ls"), (Strings{"xterm", "-e", "ls"}));
  s.console_prefix = "";
  EXPECT_TRUE(tb::Script_Argv("  ").empty());

  os::Set_Start_Routine(nullptr);
  fs::create_directories(dir / "bin");
  // Two copies of the stub: one plays the terminal and logs the arguments it is given, the other
  // plays the script and logs its own start when there is no prefix.
  fs::copy_file(QDTOOLBAR_STUB, dir / "bin/term");
  const std::string name = "my script;$(touch bad)'\".sh";
  fs::copy_file(QDTOOLBAR_STUB, dir / name);
  const fs::path log = dir / "log.txt";
  ::setenv("QDTOOLBAR_STUB_LOG", log.c_str(), 1);
  // The quotes keep the terminal's path one word even if the temporary folder's name holds a
  // blank.
  s.console_prefix = "\"" + (dir / "bin/term").string() + "\" -e";
  tb::Run_Script(name);
  s.console_prefix = "";
  tb::Run_Script(name);
  // The starts do not wait: the stand-ins' lines come in their own time.
  const auto lines = [&] {
    const std::string t = Read(log);
    return std::count(t.begin(), t.end(), '\n');
  };
  // Waits at most 500 times 10 ms, about 5 seconds, and stops as soon as both lines are there.
  for (int i = 0; i < 500 && lines() < 2; ++i) ::usleep(10000);
  ::unsetenv("QDTOOLBAR_STUB_LOG");
  std::string got = Read(log);
  const std::string a = "term\t" + dir.string() + "\t-e\t./" + name + "\n";
  const std::string b = name + "\t" + dir.string() + "\n";
  // The two programs run side by side, so either line may come first. The script's line ends after
  // the folder because it was started without arguments.
  EXPECT_TRUE(got == a + b || got == b + a) << got;
  EXPECT_FALSE(fs::exists(dir / "bad"));
}
