// The operating-system services on the headless backend.
#include <gtest/gtest.h>

#include "platform/kit/headless.hpp"
#include "platform/kit/testing/kit_cases.hpp"

namespace {

namespace fs = std::filesystem;
namespace cases = kit::cases;

void Start_Headless(std::vector<kit::scripted::Act>) { kit::Set_Backend(kit::Headless_Backend()); }

class Io_Test : public ::testing::Test {
 protected:
  fs::path home, dir;
  void SetUp() override {
    kit::headless::Reset();
    home = fs::current_path();
    dir = fs::temp_directory_path() / ("kit_io_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::current_path(home);
    fs::remove_all(dir);
    kit::scripted::Stop();
    kit::headless::Reset();
  }
};

TEST_F(Io_Test, CommandPassesWordsUnchanged) { cases::Command_Passes_Words_Unchanged(Start_Headless, dir); }
TEST_F(Io_Test, HelpFileReachesTheDesktop) { cases::Help_File_Reaches_The_Desktop(Start_Headless, dir); }

TEST_F(Io_Test, SaveDialogChangesFolder) { cases::Save_Dialog_Changes_Folder(kit::scripted::Start, dir); }
TEST_F(Io_Test, SaveDialogAsksBeforeReplacing) {
  cases::Save_Dialog_Asks_Before_Replacing(kit::scripted::Start, dir);
}
TEST_F(Io_Test, SaveDialogProposesTheName) {
  cases::Save_Dialog_Proposes_The_Name(kit::scripted::Start, dir,
                                       [] { return kit::scripted::Choosers().back().proposed; });
}

TEST_F(Io_Test, MissingHelpFileIsNamedInABox) {
  kit::WHelpFile((dir / "gone.chm").string());
  EXPECT_EQ(kit::WInfoError(), kit::Err_No_Help);
  ASSERT_EQ(kit::headless::Calls().size(), 1u);
  EXPECT_EQ(kit::headless::Calls()[0].text, "Help file not found: " + (dir / "gone.html").string());
}

// A page of the suite folder: under QUANDREL, else in a data folder above
// the program; without either, the box says what was looked for.
TEST_F(Io_Test, SuitePageUnderQuandrelElseBesideTheProgram) {
  const char* was = std::getenv("QUANDREL");
  const std::string kept = was ? was : "";
  ::setenv("QUANDREL", (dir.string() + "/").c_str(), 1);
  EXPECT_EQ(kit::Suite_Page("Html/page.html"), dir.string() + "/Html/page.html");
  ::unsetenv("QUANDREL");
  EXPECT_EQ(kit::Suite_Page("Html/qs-no-such-page.html"), "");
  kit::WHelpSuitePage("Html/qs-no-such-page.html");
  if (was) ::setenv("QUANDREL", kept.c_str(), 1);
  EXPECT_EQ(kit::WInfoError(), kit::Err_No_Help);
  ASSERT_EQ(kit::headless::Calls().size(), 1u);
  EXPECT_EQ(kit::headless::Calls()[0].text,
            "Help file not found: QUANDREL is not set, and no data folder above the program holds "
            "Html/qs-no-such-page.html (set QUANDREL to the suite's data folder)");
}

// A help file that no browser can show is said too.
TEST_F(Io_Test, MissingBrowserIsNamedInABox) {
  std::ofstream(dir / "page.html") << "<html></html>\n";
  const char* was = std::getenv("PATH");
  const std::string path = was ? was : "";
  ::setenv("PATH", (dir / "no programs here").c_str(), 1);
  kit::WHelpFile((dir / "page.html").string());
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(kit::WInfoError(), kit::Err_No_Help);
  ASSERT_EQ(kit::headless::Calls().size(), 1u);
  EXPECT_EQ(kit::headless::Calls()[0].text, "No browser could be started for the help file " +
                                                (dir / "page.html").string() + ": is xdg-open installed?");
}

// A program of the suite is found beside the running program, then on PATH;
// a path is taken as it is, and what is nowhere is empty.
TEST_F(Io_Test, SuiteProgramsBesideThisOneThenOnPath) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(kit::Own_Folder(), self.parent_path().string());
  fs::copy_file("/bin/true", dir / "qs-kit-probe");
  fs::copy_file("/bin/true", dir / self.filename());
  const char* was = std::getenv("PATH");
  const std::string path = was ? was : "";
  ::setenv("PATH", (dir.string() + ":" + path).c_str(), 1);
  EXPECT_EQ(kit::Find_Suite_Program("qs-kit-probe"), (dir / "qs-kit-probe").string());
  EXPECT_EQ(kit::Find_Suite_Program(self.filename().string()), self.string());
  EXPECT_EQ(kit::Find_Suite_Program("qs-kit-nothere"), "");
  EXPECT_EQ(kit::Suite_Program("qs-kit-nothere"), "qs-kit-nothere");
  EXPECT_EQ(kit::Find_Suite_Program((dir / "qs-kit-probe").string()), (dir / "qs-kit-probe").string());
  EXPECT_EQ(kit::Find_Suite_Program("./qs-kit-nothere"), "");
  // Beside the folder set for the running program's, then on PATH, then in
  // the folder of its name beside that one (the build tree's).
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "qs-kit-tree");
  fs::copy_file("/bin/true", dir / "qs-kit-tree" / "qs-kit-tree");
  fs::copy_file("/bin/true", dir / "bin" / "qs-kit-probe");
  kit::Set_Own_Folder((dir / "bin").string());
  EXPECT_EQ(kit::Find_Suite_Program("qs-kit-probe"), (dir / "bin" / "qs-kit-probe").string());
  EXPECT_EQ(kit::Find_Suite_Program("qs-kit-tree"), (dir / "qs-kit-tree" / "qs-kit-tree").string());
  kit::Set_Own_Folder("");
  ::setenv("PATH", path.c_str(), 1);
}

TEST_F(Io_Test, FoldersAndFiles) {
  std::string here;
  kit::IOsDirChange(dir.string());
  kit::IOsDirName(here);
  EXPECT_EQ(fs::path(here), dir);
  // A folder that is not there: the last error, and the folder stays.
  kit::IOsDirChange((dir / "missing").string());
  EXPECT_EQ(kit::WInfoError(), kit::Err_Dir_Change);
  kit::IOsDirName(here);
  EXPECT_EQ(fs::path(here), dir);

  kit::IOsDirMake("sub/deeper");
  EXPECT_TRUE(fs::is_directory("sub/deeper"));
  std::ofstream("a1.dat") << "one\n";
  std::ofstream("a2.dat") << "two\n";
  std::ofstream("b.txt") << "three\n";
  kit::IOsCopyFile("a1.dat", "a2.dat");  // over the file there
  EXPECT_EQ(cases::Read_All("a2.dat"), "one\n");
  std::vector<std::string> names;
  kit::IOsDirInfo("", "a?.dat", names);
  EXPECT_EQ(names, (std::vector<std::string>{"a1.dat", "a2.dat"}));
  EXPECT_EQ(kit::IOsDirCount(".", "*"), 3);  // the folder sub is not counted
  kit::IOsDeleteFile("b.txt");
  EXPECT_FALSE(fs::exists("b.txt"));
  EXPECT_EQ(kit::WInfoError(), kit::Err_None);
  kit::IOsDeleteFile("b.txt");
  EXPECT_EQ(kit::WInfoError(), kit::Err_File_Op);
  kit::IOsCopyFile("none.dat", "c.dat");
  EXPECT_EQ(kit::WInfoError(), kit::Err_File_Op);

  std::string value = "x";
  setenv("KIT_IO_TEST", "a b", 1);
  kit::IOsVariable("KIT_IO_TEST", value);
  EXPECT_EQ(value, "a b");
  kit::IOsVariable("KIT_IO_TEST_UNSET", value);
  EXPECT_EQ(value, "");
  EXPECT_EQ(kit::IOsSystemName(), "LIN");
  EXPECT_EQ(kit::IOsPathSeparator(), '/');
}

}  // namespace
