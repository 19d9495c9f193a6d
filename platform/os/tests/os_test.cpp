// Program starts and folders of the operating-system module.
#include "platform/os/os.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/testing/second_user.hpp"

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

// A program named bare is PATH's, from the folders PATH names from the
// root: an empty or relative entry, which stands for the current folder
// (a job's), finds nothing, so a file planted there is never started.
TEST(Os, AProgramNamedBareIsOnlyPathsFromTheRoot) {
  const fs::path dir = fs::temp_directory_path() / ("qs-os-path-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "job");
  const fs::path mark = dir / "planted-ran";
  for (const fs::path& planted : {dir / "job/qs-os-planted", dir / "job/true"}) {
    std::ofstream(planted) << "#!/bin/sh\ntouch '" << mark.string() << "'\n";
    fs::permissions(planted, fs::perms::owner_all);
  }
  fs::copy_file("/bin/true", dir / "bin/qs-os-ours");
  const char* kept = std::getenv("PATH");
  const std::string old_path = kept ? kept : "";
  const fs::path here = fs::current_path();
  fs::current_path(dir / "job");
  ::setenv("PATH", (":.:job:" + (dir / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
  EXPECT_EQ(os::Find_On_Path("qs-os-planted"), "");
  EXPECT_EQ(os::Find_On_Path("qs-os-ours"), (dir / "bin/qs-os-ours").string());
  EXPECT_EQ(os::Find_On_Path("true").rfind("/", 0), 0u);
  EXPECT_EQ(os::Find_On_Path("./qs-os-planted"), "./qs-os-planted");  // a path, as given
  EXPECT_EQ(os::Spawn({"qs-os-planted"}, true), -1);
  EXPECT_EQ(os::Spawn({"true"}, true), 0);
  EXPECT_EQ(os::Spawn({"qs-os-ours"}, true), 0);
  EXPECT_FALSE(fs::exists(mark));
  ::setenv("PATH", old_path.c_str(), 1);
  fs::current_path(here);
  fs::remove_all(dir);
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

namespace {

// TMPDIR set for a test's while, as it was after.
struct Scoped_Tmpdir {
  explicit Scoped_Tmpdir(const char* value) {
    const char* kept = std::getenv("TMPDIR");
    had = kept != nullptr;
    old = had ? kept : "";
    if (value)
      ::setenv("TMPDIR", value, 1);
    else
      ::unsetenv("TMPDIR");
  }
  ~Scoped_Tmpdir() {
    if (had)
      ::setenv("TMPDIR", old.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  Scoped_Tmpdir(const Scoped_Tmpdir&) = delete;
  Scoped_Tmpdir& operator=(const Scoped_Tmpdir&) = delete;
  bool had;
  std::string old;
};

// Whether a work folder's name is this run's of the program: the mark,
// then six random letters or digits.
bool Named_As_Work_Folder(const std::string& folder, const std::string& program) {
  const std::string name = fs::path(folder).filename().string();
  const std::string head = "." + program + "-" + std::to_string(::getpid()) +
                           std::string(os::Work_Folder_Mark) + ".";
  return name.size() == head.size() + 6 && name.rfind(head, 0) == 0 &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(head.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

// A run's work folder: made new under a name no one can tell ahead, and
// the first one made removes the folders of dead runs (the mark, a process
// that is gone, of this version's names and the earlier ones'), and
// nothing else of the temporary folder: not a live run's, nor one without
// the mark, nor a link.
TEST(Os, WorkFoldersOfDeadRunsAreRemovedByTheNextRun) {
  const fs::path tmp = fs::temp_directory_path() / ("qs-os-work-" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  const Scoped_Tmpdir set(tmp.c_str());
  // A process that has ended, waited for: its id names no process.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string mark(os::Work_Folder_Mark);
  const fs::path dead = tmp / (".nkadix-" + std::to_string(child) + mark);
  const fs::path dead_now = tmp / (".qd_studio-" + std::to_string(child) + mark + ".a1B2c3");
  const fs::path live = tmp / (".nkadix-" + std::to_string(::getppid()) + mark + ".a1B2c3");
  const fs::path unmarked = tmp / (".nkadix-" + std::to_string(child));
  const fs::path link = tmp / (".qd_studio-" + std::to_string(child) + mark);
  for (const fs::path& f : {dead, dead_now, live, unmarked}) {
    fs::create_directories(f);
    std::ofstream(f / "job.pcr") << "a job\n";
  }
  fs::create_directory_symlink(unmarked, link);
  const std::string mine = os::Make_Work_Folder("nkadix");
  ASSERT_FALSE(mine.empty());
  EXPECT_EQ(fs::path(mine).parent_path(), tmp);
  EXPECT_TRUE(Named_As_Work_Folder(mine, "nkadix")) << mine;
  EXPECT_EQ(fs::status(mine).permissions() & fs::perms::all, fs::perms::owner_all);
  for (const fs::path& f : {dead, dead_now}) EXPECT_FALSE(fs::exists(f)) << f;
  for (const fs::path& f : {live, unmarked}) EXPECT_TRUE(fs::exists(f / "job.pcr")) << f;
  EXPECT_TRUE(fs::is_symlink(link));
  // Each is a folder of its own.
  const std::string second = os::Make_Work_Folder("nkadix");
  EXPECT_TRUE(Named_As_Work_Folder(second, "nkadix")) << second;
  EXPECT_NE(second, mine);
  os::Remove_Work_Folder(mine);
  os::Remove_Work_Folder(second);
  EXPECT_FALSE(fs::exists(mine));
  // Only this run's own folder is ever removed by name.
  os::Remove_Work_Folder(live.string());
  EXPECT_TRUE(fs::exists(live));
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

// A TMPDIR that cannot be used is refused naming it and why; an empty one
// is no TMPDIR (the system's /tmp).
TEST(Os, AnUnusableTemporaryFolderIsRefusedNamingWhy) {
  const fs::path dir = fs::temp_directory_path() / ("qs-os-tmpdir-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "shut");
  std::ofstream(dir / "a file") << "x";
  struct Case {
    std::string tmpdir, reason;
  };
  const std::vector<Case> cases = {
      {(dir / "a file").string(), "it is no folder"},
      {(dir / "none").string(), "no such file or directory"},
      {"relative/tmp", "its name is not absolute"},
      {"/" + std::string(5000, 'x'), "file name too long"},
      {(dir / "line\nend").string(), "its name holds a control character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpdir.substr(0, 80));
    const Scoped_Tmpdir set(c.tmpdir.c_str());
    std::string why;
    EXPECT_EQ(os::Make_Work_Folder("nkadix", &why), "");
    EXPECT_NE(why.find("(TMPDIR) cannot be used: " + c.reason), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    EXPECT_LT(why.size(), 300u) << why;
  }
  {
    const Scoped_Tmpdir set("");
    EXPECT_EQ(os::Temporary_Folder(), "/tmp");
  }
  // A folder that cannot be entered binds a user other than root.
  ::chmod((dir / "shut").c_str(), 0);
  if (::access((dir / "shut").c_str(), W_OK | X_OK) != 0) {
    const Scoped_Tmpdir set((dir / "shut").c_str());
    std::string why;
    EXPECT_EQ(os::Make_Work_Folder("nkadix", &why), "");
    EXPECT_NE(why.find("shut (TMPDIR) cannot be used: permission denied"), std::string::npos) << why;
  }
  ::chmod((dir / "shut").c_str(), 0700);
  fs::remove_all(dir);
}

// Another user who plants folders and links of the names a work folder
// would once have taken (the program, the process id and the mark) in a
// shared temporary folder stops nothing and gets nothing: the work folder
// is a new one of this user's alone, the planted ones untouched.
TEST(Os, NamesAnotherUserPlantsAreNeverTaken) {
  if (const std::string no = fixture::No_Second_User(); !no.empty()) GTEST_SKIP() << no;
  const fs::path shared = fs::temp_directory_path() / ("qs-os-shared-" + std::to_string(::getpid())) / "tmp";
  fs::remove_all(shared.parent_path());
  fixture::Make_Shared_Folder(shared);
  const Scoped_Tmpdir set(shared.c_str());
  const std::string name = ".nkadix-" + std::to_string(::getpid()) + std::string(os::Work_Folder_Mark);
  ASSERT_EQ(fixture::As_Nobody({"mkdir", "-m", "777", (shared / name).string()}), 0);
  ASSERT_EQ(fixture::As_Nobody({"mkdir", (shared / "theirs").string()}), 0);
  ASSERT_EQ(fixture::As_Nobody({"ln", "-s", "theirs", (shared / (name + ".AAAAAA")).string()}), 0);
  const std::string mine = os::Make_Work_Folder("nkadix");
  ASSERT_FALSE(mine.empty());
  struct stat st;
  ASSERT_EQ(::lstat(mine.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_NE(fs::path(mine).filename(), name);
  EXPECT_TRUE(fs::is_empty(shared / name));
  EXPECT_TRUE(fs::is_symlink(shared / (name + ".AAAAAA")));
  os::Remove_Work_Folder(mine);
  fs::remove_all(shared.parent_path());
}

// The settings folder is HOME's .qds; an unset, empty, relative HOME, or
// one that names no folder, is none, said.
TEST(Os, OnlyAHomeFolderFromTheRootHoldsTheSettings) {
  const fs::path dir = fs::temp_directory_path() / ("qs-os-home-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  std::ofstream(dir / "a file") << "x";
  const char* kept = std::getenv("HOME");
  const std::string old_home = kept ? kept : "";
  struct Case {
    const char* home;
    std::string said;
  };
  const std::string file = (dir / "a file").string(), none = (dir / "none").string();
  const std::vector<Case> cases = {
      {nullptr, "HOME is not set"},
      {"", "HOME is empty"},
      {"   ", "HOME is empty"},
      {"home", "HOME (home) is no absolute folder name"},
      {file.c_str(), "HOME (" + file + ") is no folder"},
      {none.c_str(), "HOME (" + none + "): no such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    if (c.home)
      ::setenv("HOME", c.home, 1);
    else
      ::unsetenv("HOME");
    std::string why;
    EXPECT_EQ(os::Settings_Folder(&why), "");
    EXPECT_EQ(why, c.said + ": there is no settings folder, and the settings are kept for this session only");
  }
  ::setenv("HOME", (dir / "home/").c_str(), 1);
  EXPECT_EQ(os::Home_Folder(), (dir / "home").string());
  EXPECT_EQ(os::Settings_Folder(), (dir / "home/.qds").string());
  ::setenv("HOME", old_home.c_str(), 1);
  fs::remove_all(dir);
}

// A remembered folder reads back as the same folder: blanks at its ends
// are kept by quotes, a name with a line break is not written at all.
TEST(Os, ARememberedFolderReadsBackAsTheSameFolder) {
  struct Case {
    std::string folder, text;  // text blank: none written
    bool refused;
  };
  const std::vector<Case> cases = {
      {"/home/u/job", "/home/u/job", false},
      {"/home/u/job ", "\"/home/u/job \"", false},
      {"/home/u/ job/", "/home/u/ job/", false},
      {" x", "\" x\"", false},
      {"\"q\"", "\"\"q\"\"", false},
      {"/home/u/a \"b\"", "/home/u/a \"b\"", false},
      {"", "", false},
      {"/home/u/job\nx", "", true},
      {"/home/u/job\rx", "", true},
      {"/home/u/job\tx", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    std::string why;
    const std::string text = os::Folder_Text(c.folder, &why);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(!why.empty(), c.refused) << why;
    if (c.refused) {
      EXPECT_NE(why.find("is not remembered"), std::string::npos) << why;
      continue;
    }
    // Read back as written, and with the blanks and the carriage return a
    // line may get around it.
    EXPECT_EQ(os::Remembered_Folder(text), c.folder);
    EXPECT_EQ(os::Remembered_Folder("   " + text + "  \r"), c.folder);
  }
  // A name as older files hold it, unquoted with blanks around.
  EXPECT_EQ(os::Remembered_Folder("  /home/u/job  "), "/home/u/job");
}
