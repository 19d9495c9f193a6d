// Program starts and folders of the operating-system module.
#include "platform/os/os.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
