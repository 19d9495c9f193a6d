// Program starts and folders of the operating-system module.
#include "platform/os/os.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::vector<std::string>> recorded;
int Record(const std::vector<std::string>& argv, bool wait) {
  recorded.push_back(argv);
  return wait ? 5 : 0;
}

}  // namespace

// A word with blanks stays one argument (no shell splits it); a waited
// start gives the exit status, a program that is not there -1.
TEST(Os, SpawnPassesWordsAndGivesTheStatus) {
  // test(1) takes each word as one: equal words give 0, unequal 1, and a
  // word split in two would leave it too many (status 2).
  EXPECT_EQ(os::Spawn({"test", "a b;$x", "=", "a b;$x"}, true), 0);
  EXPECT_EQ(os::Spawn({"test", "a b;$x", "=", "a b"}, true), 1);
  EXPECT_EQ(os::Spawn({"qs-os-no-such-program"}, true), -1);
  EXPECT_EQ(os::Spawn({}, false), -1);
  EXPECT_EQ(os::Spawn({"true"}, false), 0);
}

TEST(Os, StartGoesThroughTheRoutineSet) {
  recorded.clear();
  os::Set_Start_Routine(Record);
  EXPECT_EQ(os::Start({"prog", "x y"}, true), 5);
  os::Set_Start_Routine(nullptr);
  EXPECT_EQ(os::Start({"false"}, true), 1);
  EXPECT_EQ(recorded, (std::vector<std::vector<std::string>>{{"prog", "x y"}}));
}

TEST(Os, FoldersAndTheirFiles) {
  const fs::path old = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("qs-os-" + std::to_string(::getpid()));
  ASSERT_TRUE(os::Make_Folder((dir / "sub").string()));
  for (const char* f : {"b1.dat", "a1.dat", "a12.dat", "a1.txt"}) std::ofstream(dir / f) << "x";
  std::vector<std::string> names;
  EXPECT_TRUE(os::List_Files(dir.string(), "a?.*", names));
  EXPECT_EQ(names, (std::vector<std::string>{"a1.dat", "a1.txt"}));
  EXPECT_FALSE(os::List_Files((dir / "none").string(), "*", names));
  EXPECT_TRUE(names.empty());
  // A file is no folder: the current folder stays.
  EXPECT_FALSE(os::Change_Folder((dir / "b1.dat").string()));
  std::string here;
  ASSERT_TRUE(os::Current_Folder(here));
  EXPECT_EQ(here, old.string());
  EXPECT_TRUE(os::Change_Folder(dir.string()));
  ASSERT_TRUE(os::Current_Folder(here));
  EXPECT_EQ(fs::path(here), fs::canonical(dir));
  fs::current_path(old);
  fs::remove_all(dir);
}

// A run's work folder: the first one made removes the folders of dead runs
// (the mark, a process that is gone), and nothing else of the temporary
// folder: not a live run's, nor one without the mark, nor a link.
TEST(Os, WorkFoldersOfDeadRunsAreRemovedByTheNextRun) {
  const fs::path tmp = fs::temp_directory_path() / ("qs-os-work-" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  const char* kept = std::getenv("TMPDIR");
  const std::string old_tmp = kept ? kept : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  // A process that has ended, waited for: its id names no process.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string mark(os::Work_Folder_Mark);
  const fs::path dead = tmp / (".nkadix-" + std::to_string(child) + mark);
  const fs::path live = tmp / (".nkadix-" + std::to_string(::getppid()) + mark);
  const fs::path unmarked = tmp / (".nkadix-" + std::to_string(child));
  const fs::path link = tmp / (".qd_studio-" + std::to_string(child) + mark);
  for (const fs::path& f : {dead, live, unmarked}) {
    fs::create_directories(f);
    std::ofstream(f / "job.pcr") << "a job\n";
  }
  fs::create_directory_symlink(unmarked, link);
  const std::string mine = os::Make_Work_Folder("nkadix");
  ASSERT_FALSE(mine.empty());
  EXPECT_EQ(fs::path(mine).filename().string(), ".nkadix-" + std::to_string(::getpid()) + mark);
  EXPECT_EQ(fs::status(mine).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(dead));
  for (const fs::path& f : {live, unmarked}) EXPECT_TRUE(fs::exists(f / "job.pcr")) << f;
  EXPECT_TRUE(fs::is_symlink(link));
  os::Remove_Work_Folder(mine);
  EXPECT_FALSE(fs::exists(mine));
  // Only this run's own folder is ever removed by name.
  os::Remove_Work_Folder(live.string());
  EXPECT_TRUE(fs::exists(live));
  if (kept)
    ::setenv("TMPDIR", old_tmp.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  fs::remove_all(tmp);
}

// A program of the suite gets its files after the end of the options, any
// other program each relative name as "./name": no name reads as an option.
TEST(Os, FilesAreNeverOptionsOfTheProgramStarted) {
  EXPECT_EQ(os::Start_On_Files({"/opt/bin/spectrel-2006"}, {"-script=x.prf"}),
            (std::vector<std::string>{"/opt/bin/spectrel-2006", "--", "-script=x.prf"}));
  EXPECT_EQ(os::Start_On_Files({"qd2k"}, {"-j", "-j", "lprompt"}),
            (std::vector<std::string>{"qd2k", "--", "-j", "-j", "lprompt"}));
  EXPECT_EQ(os::Start_On_Files({"runfetch", "-fil"}, {"-r.inp"}),
            (std::vector<std::string>{"runfetch", "-fil", "--", "-r.inp"}));
  EXPECT_EQ(os::Start_On_Files({"mapdens"}, {}), std::vector<std::string>{"mapdens"});
  EXPECT_EQ(os::Start_On_Files({"open", "-e"}, {"-x.pcr", "/abs/-y", "../z", "sub/w"}),
            (std::vector<std::string>{"open", "-e", "./-x.pcr", "/abs/-y", "../z", "./sub/w"}));
  EXPECT_EQ(os::Start_On_Files({"xdg-open"}, {"-page.html"}),
            (std::vector<std::string>{"xdg-open", "./-page.html"}));
  EXPECT_TRUE(os::Start_On_Files({}, {"x"}).empty());
  EXPECT_TRUE(os::Is_Suite_Program("/usr/local/bin/nkadix"));
  EXPECT_FALSE(os::Is_Suite_Program("/usr/bin/nkadix-old"));
}

// The suite's programs are those of the tree: a new program is one of
// them (it takes "--" as every program does).
TEST(Os, TheSuitesProgramsAreTheTreesPrograms) {
  std::vector<std::string> tree;
  for (const auto& e :
       fs::directory_iterator((fs::path(QS_TEST_DATA) / "../../../../programs").lexically_normal()))
    if (fs::is_regular_file(e.path() / "main.cpp")) tree.push_back(e.path().filename().string());
  std::sort(tree.begin(), tree.end());
  std::vector<std::string> named(os::Suite_Program_Names().begin(), os::Suite_Program_Names().end());
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, tree);
}

// A page is the suite folder's or the tree's, never one of the current
// folder found by its bare relative name.
TEST(Os, SuitePagesComeFromTheSuitesFolder) {
  const char* suite = std::getenv("QUANDREL");
  const std::string kept = suite ? suite : "";
  const fs::path old = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("qs-os-page-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Html");
  std::ofstream(dir / "Html" / "redux.html") << "planted\n";
  fs::current_path(dir);
  ::unsetenv("QUANDREL");
  const std::string page = os::Suite_Page("Html/redux.html"), folder = os::Suite_Folder_Holding("Html");
  ::setenv("QUANDREL", " /opt/suite/ ", 1);
  EXPECT_EQ(os::Suite_Page("Html/redux.html"), "/opt/suite/Html/redux.html");
  EXPECT_EQ(os::Suite_Folder_Holding("Docs"), "/opt/suite/");
  fs::current_path(old);
  if (suite)
    ::setenv("QUANDREL", kept.c_str(), 1);
  else
    ::unsetenv("QUANDREL");
  // The test's own tree has no page of that name above it.
  EXPECT_NE(page, "Html/redux.html");
  EXPECT_TRUE(page.empty() || fs::path(page).is_absolute()) << page;
  EXPECT_TRUE(fs::path(folder).is_absolute()) << folder;
  EXPECT_NE(fs::weakly_canonical(folder), fs::weakly_canonical(dir));
  fs::remove_all(dir);
}
