// The inputs of a run, which no output replaces whatever it calls them, and
// the temporaries of outputs, held by their process: those of a killed run
// go at the next run, those of a live one stay.
#include "platform/records/run_files.hpp"

#include "platform/records/file_outcomes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "units_fixture.hpp"

namespace {

using records::Open_Action;
using records::Open_Status;

int Read_All(int unit, const std::string& file) {
  if (const int st = records::Open(unit, file, Opts(Open_Status::Old, Open_Action::Read)); st != records::Ok)
    return st;
  std::string record;
  while (records::Read_Record(unit, record) == records::Ok) {
  }
  return records::Close(unit);
}

TEST_F(Units_Test, AnOutputThatIsAnInputIsRefusedUnderEveryName) {
  records::Guard_Inputs(true);
  Make("data.dat", "the only copy\n");
  std::filesystem::create_directories(dir / "sub");
  std::filesystem::create_symlink(Path("data.dat"), Path("link.dat"));
  std::filesystem::create_hard_link(Path("data.dat"), Path("hard.dat"));
  ASSERT_EQ(Read_All(10, Path("data.dat")), records::Ok);
  for (const std::string name : {"data.dat", "sub/../data.dat", "./data.dat", "link.dat", "hard.dat"}) {
    SCOPED_TRACE(name);
    for (const auto& o : {Opts(Open_Status::Replace, Open_Action::Write),
                          Opts(Open_Status::Unknown, Open_Action::Write, records::Open_Position::Append),
                          Opts(Open_Status::Unknown, Open_Action::Read_Write)}) {
      EXPECT_EQ(records::Open(11, Path(name), o), records::Err_Open);
      EXPECT_EQ(records::Open_Failure_Reason(), "it is also the input " + Path("data.dat") + " of this run");
    }
    EXPECT_EQ(records::Write_Text_File(Path(name), std::vector<std::string>{"summary"}), records::Err_Open);
  }
  EXPECT_EQ(Bytes("data.dat"), "the only copy\n");
  // Reading it again is no writing.
  EXPECT_EQ(Read_All(12, Path("link.dat")), records::Ok);
  // Another file is written, and a file rewritten on purpose once forgotten.
  EXPECT_EQ(records::Write_Text_File(Path("other.dat"), std::vector<std::string>{"x"}), records::Ok);
  // Forgotten under another of its names, it stays an input.
  records::Forget_Input(Path("hard.dat"));
  EXPECT_EQ(records::Write_Text_File(Path("data.dat"), std::vector<std::string>{"refined"}),
            records::Err_Open);
  records::Forget_Input(Path("./data.dat"));
  EXPECT_EQ(records::Write_Text_File(Path("data.dat"), std::vector<std::string>{"refined"}), records::Ok);
  EXPECT_EQ(Bytes("data.dat"), "refined\n");
  // Without the guard (a library's own caller) a file read may be rewritten.
  ASSERT_EQ(Read_All(13, Path("other.dat")), records::Ok);
  records::Guard_Inputs(false);
  EXPECT_EQ(records::Write_Text_File(Path("other.dat"), std::vector<std::string>{"y"}), records::Ok);
}

// Answers read from a file on the standard input are an input of the run:
// no output replaces that file under any of its names.
TEST_F(Units_Test, TheStandardInputIsAnInputOfTheRun) {
  Make("keys.txt", "1\n2\n");
  std::filesystem::create_symlink(Path("keys.txt"), Path("results.txt"));
  std::filesystem::create_hard_link(Path("keys.txt"), Path("hard.txt"));
  ASSERT_NE(std::freopen(Path("keys.txt").c_str(), "r", stdin), nullptr);
  records::Guard_Inputs(true);
  for (const std::string name : {"keys.txt", "results.txt", "hard.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(records::Write_Text_File(Path(name), std::vector<std::string>{"results"}), records::Err_Open);
    EXPECT_EQ(records::Open_Failure_Reason(),
              "it is also the input " + Path("keys.txt") + " (the standard input) of this run");
  }
  EXPECT_EQ(Bytes("keys.txt"), "1\n2\n");
  // The keyboard of a device is no file of the run.
  ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
  records::Guard_Inputs(true);
  EXPECT_EQ(records::Write_Text_File(Path("keys.txt"), std::vector<std::string>{"results"}), records::Ok);
  records::Guard_Inputs(false);
}

TEST_F(Units_Test, AFileTheRunWritesIsNoInputOfItUnderAnyName) {
  records::Guard_Inputs(true);
  std::filesystem::create_directories(dir / "sub");
  // An output being written, read under another of its names: neither
  // the read nor the output is made.
  Make("out.sum", "the data\n");
  std::filesystem::create_hard_link(Path("out.sum"), Path("data.dat"));
  ASSERT_EQ(records::Open(10, Path("out.sum"), Opts(Open_Status::Replace, Open_Action::Write)), records::Ok);
  ASSERT_EQ(records::Write_Record(10, "summary"), records::Ok);
  EXPECT_NE(Read_All(11, Path("data.dat")), records::Ok);
  EXPECT_EQ(records::Open_Failure_Reason(), "it is also the output " + Path("out.sum") + " of this run");
  EXPECT_EQ(records::Close(10), records::Err_System);
  EXPECT_EQ(Bytes("out.sum"), "the data\n");
  // A second output that is a first one under another name is not written.
  ASSERT_EQ(records::Write_Text_File(Path("new.sum"), std::vector<std::string>{"summary"}), records::Ok);
  std::filesystem::create_symlink(Path("new.sum"), Path("link.sum"));
  for (const std::string name : {"link.sum", "sub/../link.sum"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(records::Open(12, Path(name), Opts(Open_Status::Replace, Open_Action::Write)),
              records::Err_Open);
    EXPECT_EQ(records::Open_Failure_Reason(), "it is also the output " + Path("new.sum") + " of this run");
  }
  EXPECT_EQ(Bytes("new.sum"), "summary\n");
  // Written, it is read back under its own name, not under another.
  EXPECT_EQ(Read_All(11, Path("./new.sum")), records::Ok);
  EXPECT_NE(Read_All(11, Path("link.sum")), records::Ok);
  // An output named as an input while it is written, in any spelling of
  // its name, is not read, and does not replace the file named.
  Make("out.prf", "the last run's\n");
  ASSERT_EQ(records::Open(10, Path("out.prf"), Opts(Open_Status::Replace, Open_Action::Write)), records::Ok);
  EXPECT_NE(Read_All(11, Path("sub/../out.prf")), records::Ok);
  EXPECT_EQ(records::Open_Failure_Reason(), "it is also the output " + Path("out.prf") + " of this run");
  EXPECT_EQ(records::Close(10), records::Err_System);
  EXPECT_EQ(Bytes("out.prf"), "the last run's\n");
  // A held replacement of an input is refused as well, and leaves no temporary.
  std::filesystem::create_hard_link(Path("data.dat"), Path("out.lst"));
  records::Hold_Replacement(Path("out.lst"));
  EXPECT_EQ(records::Open(10, Path("out.lst"), Opts(Open_Status::Replace, Open_Action::Write)),
            records::Err_Open);
  EXPECT_EQ(Entries().size(), 7u);
  records::Release_Held_Replacements(true);
  records::Write_Failures(true);
  records::Outputs_Not_Opened(true);
  records::Guard_Inputs(false);
}

// A child that makes a temporary of the file and says so on its pipe, then
// either ends at once (its hold ended as a kill ends it) or waits until
// the other pipe closes.
pid_t Child_With_Temporary(const std::string& file, bool stay, int& stay_end) {
  int made[2], wait[2];
  if (::pipe(made) != 0 || ::pipe(wait) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(made[0]);
    ::close(wait[1]);
    records::Temporary t;
    const char ok = records::Make_Temporary(file, t) ? 'y' : 'n';
    if (::write(made[1], &ok, 1) != 1) ::_exit(1);
    char c;
    while (stay && ::read(wait[0], &c, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(made[1]);
  ::close(wait[0]);
  char ok = 'n';
  if (::read(made[0], &ok, 1) != 1 || ok != 'y') return -1;
  ::close(made[0]);
  stay_end = wait[1];
  if (!stay) {
    int st = 0;
    ::waitpid(pid, &st, 0);
  }
  return pid;
}

TEST_F(Units_Test, TemporariesOfKilledRunsGoAndThoseOfLiveRunsStay) {
  int dead_end = -1, live_end = -1;
  const pid_t live = Child_With_Temporary(Path("out.prf"), true, live_end);
  ASSERT_GT(live, 0);
  // A run killed beside the live one leaves its temporary beside the live one's.
  ASSERT_GT(Child_With_Temporary(Path("out.prf"), false, dead_end), 0);
  ::close(dead_end);
  const std::string mark(records::Temporary_Mark);
  Make(".other.prf" + mark + "abc123", "another output's");
  Make(".out.prf", "no temporary's name");
  // A user's hidden files carry no mark, whatever their names.
  Make(".out.prf.backup", "a user's");
  Make(".out.prf.Ab12Cd", "a user's");
  std::filesystem::create_symlink(Path("elsewhere"), Path(".out.prf" + mark + "zz9999"));
  ASSERT_EQ(Entries().size(), 7u);
  // This run's own temporary of the same output is held too.
  ASSERT_EQ(records::Open(10, Path("out.prf"), Opts(Open_Status::Replace, Open_Action::Write)), records::Ok);
  EXPECT_EQ(Entries().size(), 7u);  // the dead one gone, this run's made
  records::Remove_Earlier_Temporaries(dir.string(), [](std::string_view o) { return o == "out.prf"; });
  const std::vector<std::string> left = Entries();
  EXPECT_EQ(left.size(), 7u);
  for (const std::string& kept :
       {".other.prf" + mark + "abc123", std::string(".out.prf"), std::string(".out.prf.backup"),
        std::string(".out.prf.Ab12Cd"), ".out.prf" + mark + "zz9999"})
    EXPECT_EQ(std::count(left.begin(), left.end(), kept), 1) << kept;
  EXPECT_EQ(records::Close(10), records::Ok);
  EXPECT_TRUE(std::filesystem::exists(Path("out.prf")));
  // Once the other run has ended, its temporary is taken for dead.
  ::close(live_end);
  int st = 0;
  ::waitpid(live, &st, 0);
  records::Remove_Earlier_Temporaries(dir.string(), [](std::string_view o) { return o == "out.prf"; });
  EXPECT_EQ(Entries().size(), 6u);
}

// A run that puts its files in place together and is killed among the
// renames leaves their list: while it lives nothing of it is touched. The
// next run of its job makes, at its start, the renames still to be made
// where each file is still the one listed; a file changed since stays, the
// killed run's kept visible beside it as <name>.killed. A list of another
// job waits for the end of the run that met it: finished then, unless the
// run read or wrote one of its files. A list its run did not end (killed
// while it wrote it) made no rename: it goes, and so do its temporaries.
TEST_F(Units_Test, TheRenamesOfAKilledStageAreFinishedOnlyOverTheFilesListed) {
  Make("a.out", "old a\n");
  Make("c.out", "old c\n");
  Make("job.ctl", "old control\n");
  // A child of this test is a run of its job, or of another when it names one.
  const auto killed_run = [&](const std::vector<std::string>& names, const char* job, int& wait_end) {
    int made[2], wait[2];
    if (::pipe(made) != 0 || ::pipe(wait) != 0) return pid_t{-1};
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(made[0]);
      ::close(wait[1]);
      if (job != nullptr) records::Name_Run_Job(job);
      std::vector<records::Planned_Rename> renames;
      std::vector<records::Temporary> temps;
      for (const std::string& name : names) {
        records::Temporary t;
        if (!records::Make_Temporary(Path(name), t)) ::_exit(1);
        const std::string text = "new " + name + "\n";
        if (::write(t.fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(1);
        renames.push_back({t.dir, t.temp_leaf, t.leaf});
        temps.push_back(t);
      }
      std::vector<records::Temporary> lists;
      if (!records::Begin_Renames(renames, lists) ||
          !records::Rename_Over(temps[0].dir, temps[0].temp_leaf, temps[0].leaf))
        ::_exit(1);
      const char ok = 'y';
      if (::write(made[1], &ok, 1) != 1) ::_exit(1);
      char c;
      while (::read(wait[0], &c, 1) > 0) {
      }
      ::_exit(0);  // killed: nothing of its own is removed
    }
    ::close(made[1]);
    ::close(wait[0]);
    char ok = 'n';
    const bool ready = ::read(made[0], &ok, 1) == 1 && ok == 'y';
    ::close(made[0]);
    wait_end = wait[1];
    return ready ? pid : pid_t{-1};
  };
  const auto end = [](pid_t pid, int wait_end) {
    ::close(wait_end);
    int st = 0;
    ::waitpid(pid, &st, 0);
  };
  const auto all = [&](std::initializer_list<const char*> names) {
    std::string text;
    for (const char* n : names) text += Bytes(n);
    return text;
  };
  int wait_end = -1;
  pid_t pid = killed_run({"a.out", "b.out", "c.out", "job.ctl"}, nullptr, wait_end);
  ASSERT_GT(pid, 0);
  records::Restart_Run_Renames();
  records::Remove_Earlier_Temporaries(dir.string(), [](std::string_view) { return true; });
  EXPECT_EQ(all({"a.out", "c.out", "job.ctl"}), "new a.out\nold c\nold control\n");
  EXPECT_EQ(Entries().size(), 7u);
  end(pid, wait_end);
  // The user changes two of the files it was still to replace.
  Make("c.out", "the user's c\n");
  ASSERT_EQ(std::remove(Path("job.ctl").c_str()), 0);
  Make("job.ctl", "the user's control\n");
  records::Restart_Run_Renames();
  records::Remove_Earlier_Temporaries(dir.string(), [](std::string_view) { return true; });
  EXPECT_EQ(all({"a.out", "b.out", "c.out", "job.ctl", "c.out.killed", "job.ctl.killed"}),
            "new a.out\nnew b.out\nthe user's c\nthe user's control\nnew c.out\nnew job.ctl\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.out", "b.out", "c.out", "c.out.killed", "job.ctl",
                                                 "job.ctl.killed"}));
  // Another job's: it waits for the end of the run, which leaves it when
  // one of its files is one of the run's, and finishes it when none is.
  pid = killed_run({"d.out", "e.out"}, "another job", wait_end);
  ASSERT_GT(pid, 0);
  end(pid, wait_end);
  records::Restart_Run_Renames();
  records::Remove_Earlier_Temporaries(dir.string(), [](std::string_view) { return true; });
  records::Note_File_For_Renames(Path("e.out"));
  records::End_Run_Renames();
  EXPECT_EQ(Bytes("d.out") + Bytes("e.out"), "new d.out\n");
  EXPECT_EQ(Entries().size(), 9u);
  pid = killed_run({"g.out", "h.out"}, "another job", wait_end);
  ASSERT_GT(pid, 0);
  end(pid, wait_end);
  records::Restart_Run_Renames();
  records::Remove_Earlier_Temporaries(dir.string(), [](std::string_view) { return true; });
  EXPECT_EQ(Bytes("e.out") + Bytes("h.out"), "");
  records::End_Run_Renames();
  EXPECT_EQ(Bytes("e.out") + Bytes("h.out"), "new e.out\nnew h.out\n");
  EXPECT_EQ(Entries().size(), 10u);
  // A list without its end.
  const std::string temp = ".f.out" + std::string(records::Temporary_Mark) + "abc123";
  Make(temp, "new f\n");
  Make(".job.ctl" + std::string(records::Renames_Mark) + "xyz789", temp + "\n");
  records::Restart_Run_Renames();
  records::Remove_Earlier_Temporaries(dir.string(), [](std::string_view) { return true; });
  EXPECT_EQ(Entries().size(), 10u);
}

// A replaced file is gone once its replacement is in place, whichever way
// it is put there (a unit closed, a held replacement started on its
// thread, a writer of its own): a small one at once, a large one (its
// blocks take the file system a while to give back) by a process of its
// own, which leaves no second name of it behind.
TEST_F(Units_Test, AReplacedFileIsFreedWhateverItsSize) {
  enum class Way { Unit, Held, Own_Writer };
  for (const off_t size : {off_t{1000}, off_t{64} << 20})
    for (const Way way : {Way::Unit, Way::Held, Way::Own_Writer}) {
      SCOPED_TRACE(std::to_string(size) + " bytes, way " + std::to_string(static_cast<int>(way)));
      Make("out.lst", "the last run's\n");
      ASSERT_EQ(::truncate(Path("out.lst").c_str(), size), 0);
      const int old = ::open(Path("out.lst").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(old, 0);
      if (way == Way::Own_Writer) {
        ASSERT_TRUE(records::Replace_File(Path("out.lst"), "this run's\n"));
      } else {
        if (way == Way::Held) records::Hold_Replacement(Path("out.lst"));
        ASSERT_EQ(records::Open(10, Path("out.lst"), Opts(Open_Status::Replace, Open_Action::Write)),
                  records::Ok);
        ASSERT_EQ(records::Write_Record(10, "this run's"), records::Ok);
        ASSERT_EQ(records::Close(10), records::Ok);
        if (way == Way::Held) {
          records::Start_Held_Replacements();
          EXPECT_TRUE(records::Finish_Replacements().empty());
        }
      }
      EXPECT_EQ(Bytes("out.lst"), "this run's\n");
      // The remover of a large file is a child of this process: waiting for
      // every child waits for it.
      int status = 0;
      while (::waitpid(-1, &status, 0) > 0) {
      }
      struct stat st;
      ASSERT_EQ(::fstat(old, &st), 0);
      EXPECT_EQ(st.st_nlink, 0u);
      EXPECT_EQ(st.st_size, size);
      ::close(old);
      EXPECT_EQ(Entries(), std::vector<std::string>{"out.lst"});
    }
}

// Two outputs of the run that are one file (links to it, hard links of each
// other, or the second a link to the first): the second is refused naming the first, and the first is
// refused its place naming the second, or, put in place before the second
// came, given back what its name was; whichever way either is written,
// the links and the file keep what they were.
TEST_F(Units_Test, TwoOutputsThatAreOneFileAreBothRefusedAndEveryFileKept) {
  enum class Second { Unit, Own_Writer, Held, After_The_First };
  enum class Layout { Links, Hard_Links, Link_To_The_First };
  for (const Layout layout : {Layout::Links, Layout::Hard_Links, Layout::Link_To_The_First})
    for (const Second second : {Second::Unit, Second::Own_Writer, Second::Held, Second::After_The_First}) {
      const bool symbolic = layout != Layout::Hard_Links;
      SCOPED_TRACE("layout " + std::to_string(static_cast<int>(layout)) + ", the second written way " +
                   std::to_string(static_cast<int>(second)));
      records::Guard_Inputs(true);
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      Make("f", "keep\n");
      if (layout == Layout::Link_To_The_First) {
        Make("a.out", "keep\n");
        std::filesystem::create_symlink("a.out", Path("b.out"));
      } else if (symbolic) {
        std::filesystem::create_symlink("f", Path("a.out"));
        std::filesystem::create_symlink("f", Path("b.out"));
      } else {
        std::filesystem::create_hard_link(Path("f"), Path("a.out"));
        std::filesystem::create_hard_link(Path("f"), Path("b.out"));
      }
      const std::vector<std::string> before = Entries();
      if (second == Second::Held) records::Hold_Replacement(Path("a.out"));
      ASSERT_EQ(records::Open(10, Path("a.out"), Opts(Open_Status::Replace, Open_Action::Write)),
                records::Ok);
      ASSERT_EQ(records::Write_Record(10, "the listing"), records::Ok);
      // Written whole and put in place before the second is opened.
      if (second == Second::After_The_First) {
        ASSERT_EQ(records::Close(10), records::Ok);
        EXPECT_EQ(Bytes("a.out"), "the listing\n");
      }
      const std::string first = "it is also the output " + Path("a.out") + " of this run";
      if (second == Second::Own_Writer) {
        std::string why;
        EXPECT_FALSE(records::Replace_File(Path("b.out"), "the summary\n", &why));
        EXPECT_EQ(why, first);
      } else {
        EXPECT_EQ(records::Open(11, Path("b.out"), Opts(Open_Status::Replace, Open_Action::Write)),
                  records::Err_Open);
        EXPECT_EQ(records::Open_Failure_Reason(), first);
      }
      const std::vector<std::string> refused = {Path("a.out") + ": it is also the output " + Path("b.out") +
                                                " of this run"};
      // A held replacement is refused when the stage puts it in place.
      if (second == Second::Held) {
        EXPECT_EQ(records::Close(10), records::Ok);
        EXPECT_EQ(records::Release_Held_Replacements(true), std::vector<std::string>{Path("a.out")});
      } else if (second != Second::After_The_First) {
        EXPECT_NE(records::Close(10), records::Ok);
      }
      EXPECT_EQ(records::Write_Failures(true),
                second == Second::After_The_First ? std::vector<std::string>{} : refused);
      EXPECT_EQ(Entries(), before);
      EXPECT_EQ(Bytes("f"), "keep\n");
      EXPECT_EQ(Bytes("a.out"), "keep\n");
      EXPECT_EQ(std::filesystem::is_symlink(Path("a.out")), layout == Layout::Links);
      EXPECT_EQ(std::filesystem::is_symlink(Path("b.out")), symbolic);
      EXPECT_EQ(std::filesystem::hard_link_count(Path("f")), symbolic ? 1u : 3u);
      records::Outputs_Not_Opened(true);
      records::Guard_Inputs(false);
    }
}

// A file written in the place of another: a new file, or one in the place
// of a link, gets a new file's mode (the umask's), never the mode of the
// link's target; a rewritten file keeps its permission bits but none of
// set-user-id, set-group-id or sticky.
TEST_F(Units_Test, AnOutputTakesANewFilesModeOrItsOwnNeverALinksTargets) {
  const mode_t mask = ::umask(022);
  Make("bait", "theirs\n");
  Make("tool", "#!/bin/sh\n");
  ASSERT_EQ(::chmod(Path("bait").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(Path("tool").c_str(), 04755), 0);
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    mode_t mode;
  };
  const std::vector<Case> cases = {
      {"a link to a file of mode 666",
       [](const std::string& f) { std::filesystem::create_symlink("bait", f); }, 0644},
      {"a link to a set-user-id program",
       [](const std::string& f) { std::filesystem::create_symlink("tool", f); }, 0644},
      {"a set-user-id, set-group-id, sticky file of its own",
       [](const std::string& f) {
         std::ofstream(f) << "old\n";
         ::chmod(f.c_str(), 07750);
       },
       0750},
      {"a file of its own of mode 604",
       [](const std::string& f) {
         std::ofstream(f) << "old\n";
         ::chmod(f.c_str(), 0604);
       },
       0604},
      {"no file", [](const std::string&) {}, 0644},
  };
  int k = 0;
  for (const Case& c : cases)
    for (const bool unit : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (unit ? ", a unit" : ", a writer of its own"));
      const std::string file = Path("out" + std::to_string(++k));
      c.make(file);
      if (unit) {
        ASSERT_EQ(records::Open(10, file, Opts(Open_Status::Replace, Open_Action::Write)), records::Ok);
        ASSERT_EQ(records::Write_Record(10, "new"), records::Ok);
        ASSERT_EQ(records::Close(10), records::Ok);
      } else {
        ASSERT_TRUE(records::Replace_File(file, "new\n"));
      }
      struct stat st;
      ASSERT_EQ(::lstat(file.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat(Path("tool").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 04755u);
  EXPECT_EQ(Bytes("bait"), "theirs\n");
}

}  // namespace

namespace {

std::vector<std::string> Said;
void Note_Said(const std::string& line) { Said.push_back(line); }

}  // namespace

// A file the run read and rewrites on purpose that another program changed
// since the run read it (edited in place, or replaced) stays as it is: the
// run's goes beside it as its .new, a file of that name kept as its
// backup, and the screen and the listing say so; one still as read is
// replaced, held back with the stage or not.
TEST_F(Units_Test, AFileChangedSinceTheRunReadItIsKeptAndTheRunsWrittenAsNew) {
  const records::Notice_Sink was = records::Set_Notice_Sink(Note_Said);
  int job = 0;
  for (const char* change : {"none", "in place", "replaced", "beside a .new"}) {
    for (const bool staged : {true, false}) {
      SCOPED_TRACE(std::string(change) + (staged ? ", staged" : ""));
      // A job of its own each (a run keeps a file's first backup).
      const std::string code = "job" + std::to_string(++job);
      const auto name = [&code](const char* ending) { return code + ending; };
      Said.clear();
      records::Guard_Inputs(true);
      Make(name(".pcr"), "as read\n");
      std::remove(Path(name(".new")).c_str());
      std::remove(Path(name(".new.bak")).c_str());
      ASSERT_EQ(Read_All(10, Path(name(".pcr"))), records::Ok);
      records::Forget_Input(Path(name(".pcr")));
      if (staged) records::Hold_Every_Replacement();
      ASSERT_EQ(records::Open(11, Path(name(".out")), Opts(Open_Status::Replace, Open_Action::Write)),
                records::Ok);
      records::Mark_Listing(11);
      ASSERT_EQ(records::Open(12, Path(name(".pcr")), Opts(Open_Status::Replace, Open_Action::Write)),
                records::Ok);
      ASSERT_EQ(records::Write_Record(12, "refined"), records::Ok);
      const std::string c = change;
      if (c == "in place") {
        const int fd = ::open(Path(name(".pcr")).c_str(), O_WRONLY | O_APPEND);
        ASSERT_EQ(::write(fd, "edited\n", 7), 7);
        ::close(fd);
      } else if (c == "replaced") {
        std::remove(Path(name(".pcr")).c_str());
        Make(name(".pcr"), "another program's\n");
      } else if (c == "beside a .new") {
        Make(name(".pcr"), "another program's\n");
        Make(name(".new"), "a user's .new\n");
      }
      const std::string now = Bytes(name(".pcr"));
      ASSERT_EQ(records::Close(12), records::Ok);
      ASSERT_EQ(records::Close(11), records::Ok);
      if (staged) (void)records::Release_Held_Replacements(true);
      records::Guard_Inputs(false);
      if (c == "none") {
        EXPECT_EQ(Bytes(name(".pcr")), "refined\n");
        EXPECT_FALSE(std::filesystem::exists(Path(name(".new"))));
        EXPECT_TRUE(Said.empty());
        continue;
      }
      EXPECT_EQ(Bytes(name(".pcr")), now);
      EXPECT_EQ(Bytes(name(".new")), "refined\n");
      if (c == "beside a .new") {
        EXPECT_EQ(Bytes(name(".new.bak")), "a user's .new\n");
      }
      ASSERT_EQ(Said.size(), 1u);
      EXPECT_NE(Said[0].find("The file " + Path(name(".pcr")) +
                             " was changed by another program since this run read it"),
                std::string::npos)
          << Said[0];
      // The listing says it too, closed before or put in place with it.
      EXPECT_NE(Bytes(name(".out")).find("was changed by another program"), std::string::npos)
          << Bytes(name(".out"));
    }
  }
  records::Set_Notice_Sink(was);
}

// The folder of a file is opened as its path leads, through the links this
// user or the superuser made; one reached through another user's link,
// which that user may point anywhere at any time, is refused, saying so,
// and no file is made through it.
TEST_F(Units_Test, AFolderReachedThroughAnotherUsersLinkIsRefused) {
  std::filesystem::create_directories(dir / "real");
  std::filesystem::create_directory_symlink(dir / "real", dir / "mine");
  std::string leaf, why;
  int fd = records::Open_Folder_Of(Path("mine/x.out"), leaf, &why);
  ASSERT_GE(fd, 0) << why;
  EXPECT_EQ(leaf, "x.out");
  ::close(fd);
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another user needs the tests run as root";
  std::filesystem::create_directory_symlink(dir / "real", dir / "theirs");
  ASSERT_EQ(::lchown(Path("theirs").c_str(), 65534, 65534), 0);
  errno = 0;
  fd = records::Open_Folder_Of(Path("theirs/x.out"), leaf, &why);
  EXPECT_LT(fd, 0);
  EXPECT_EQ(errno, EPERM);
  EXPECT_NE(why.find("the link theirs of another user"), std::string::npos) << why;
  EXPECT_EQ(records::Write_Text_File(Path("theirs/x.out"), std::vector<std::string>{"new"}),
            records::Err_Open);
  EXPECT_NE(records::Open_Failure_Reason().find("of another user"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "real" / "x.out"));
}
