// The job the toolbar runs, as a user starts it: the one named on its
// command line, in the folder the toolbar was started in, whatever folder
// the settings remember, and a job whose name reads as an option of the
// programs it starts ("-script=x.pcr") passed to each of them after the end
// of their options. On the scripted view and in a window (a real one under
// xvfb-run, the offscreen platform otherwise); the programs started are
// stand-ins that note their folder and words.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kit/testing/await.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "platform/records/testing/spawn_program.hpp"

namespace {

namespace fs = std::filesystem;

std::string Text_Of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A stand-in that writes its folder and its words, one a line, to
// <log>/<name>.args (aside first, then renamed, so that it is read whole).
void Stand_In(const fs::path& bin, const std::string& name, const fs::path& log) {
  const fs::path file = bin / name, note = log / (name + ".args");
  std::ofstream(file) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
                      << note.string() << ".part' && mv '" << note.string() << ".part' '" << note.string()
                      << "'\n";
  fs::permissions(file, fs::perms::owner_all);
}

struct Toolbar_Run {
  fs::path home, bin, log, work;
  int status = -1;
  std::string screen;
};

// A home with tqd.set (the follow-up plotter, the console qd2k without a
// terminal, the settings' last folder remembered), stand-ins of qd2k and
// spectrel-2006 alone on PATH, and the toolbar run from work on the words
// given, "Run Quandrel" then Exit.
Toolbar_Run Run_Toolbar(const std::string& name, bool window, const std::string& remembered,
                        const std::vector<std::string>& words, const std::vector<std::string>& files) {
  Toolbar_Run r;
  const fs::path top = fs::path(fixture::Scratch_Dir()) / name;
  fs::remove_all(top);
  r.home = top / "home", r.bin = top / "bin", r.log = top / "log", r.work = top / "w";
  for (const fs::path& d : {r.home / ".qds", r.bin, r.log, r.work, top / "other"}) fs::create_directories(d);
  for (const std::string& f : files) {
    std::ofstream(r.work / f) << "x\n";
    std::ofstream(top / "other" / f) << "other\n";
  }
  std::ofstream(r.home / ".qds" / "tqd.set")
      << "r_s2006\nr_qd2k\n  Prefix = env\n  LastDirectory = " << remembered << "\n";
  for (const char* p : {"qd2k", "spectrel-2006"}) Stand_In(r.bin, p, r.log);
  std::ofstream(top / "acts.txt") << "menu 40104\nmenu 40009\n";
  std::vector<std::string> argv = {QS_PROGRAM_PATH, "-script=" + (top / "acts.txt").string()};
  if (!window) argv.emplace_back("-scripted");
  argv.insert(argv.end(), words.begin(), words.end());
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const bool offscreen = window && std::getenv("DISPLAY") == nullptr;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string platform_kept = platform ? platform : "";
  ::setenv("PATH", (r.bin.string() + ":/usr/bin:/bin").c_str(), 1);
  ::setenv("HOME", r.home.c_str(), 1);
  if (offscreen) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  r.status = fixture::Run_Program(r.work, argv, r.screen);
  ::setenv("PATH", path.c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);
  if (offscreen && platform)
    ::setenv("QT_QPA_PLATFORM", platform_kept.c_str(), 1);
  else if (offscreen)
    ::unsetenv("QT_QPA_PLATFORM");
  return r;
}

// The job named on the command line is the one run, from the folder the
// toolbar started in, and a name that reads as an option reaches qd2k and
// the follow-up plotter as a file: after "--". On the scripted view the
// plotter, which would run beside the window, is named, not started.
void Expect_Named_Jobs_Run(bool window) {
  struct Case {
    const char* name;
    std::vector<std::string> words, files;
    const char* code;
    const char* profile;
  };
  const Case cases[] = {
      {"named", {"pbso4.pcr"}, {"pbso4.pcr", "pbso4.dat", "pbso4.prf"}, "pbso4", "pbso4.prf"},
      {"option",
       {"--", "-script=x.pcr"},
       {"-script=x.pcr", "-script=x.dat", "-script=x.prf", "x.prf"},
       "-script=x",
       "-script=x.prf"},
      // A name is its bytes to the programs started, those that are no
      // UTF-8 and a blank at its start among them, beside the files of the
      // names it would be taken for.
      {"bytes",
       {"\xff\xfeq.pcr"},
       {"\xff\xfeq.pcr", "\xff\xfeq.dat", "\xff\xfeq.prf", "\xef\xbf\xbd\xef\xbf\xbdq.pcr"},
       "\xff\xfeq",
       "\xff\xfeq.prf"},
      {"blank",
       {" pbso4.pcr"},
       {" pbso4.pcr", " pbso4.dat", " pbso4.prf", "pbso4.pcr"},
       " pbso4",
       " pbso4.prf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("qdtb_launch_") + (window ? "window_" : "scripted_") + c.name;
    const fs::path other = fs::path(fixture::Scratch_Dir()) / name / "other";
    const Toolbar_Run r = Run_Toolbar(name, window, other.string(), c.words, c.files);
    EXPECT_EQ(r.status, 0) << r.screen;
    const std::string work = fs::canonical(r.work).string();
    const std::string code = c.code;
    EXPECT_EQ(Text_Of(r.log / "qd2k.args"), work + "\n--\n" + code + "\n" + code + "\nlprompt\n") << r.screen;
    const std::string plotter = (r.bin / "spectrel-2006").string();
    if (window) {
      ASSERT_TRUE(kit::testing::Await_File(r.log / "spectrel-2006.args")) << r.screen;
      EXPECT_EQ(Text_Of(r.log / "spectrel-2006.args"), work + "\n--\n" + c.profile + "\n");
    } else {
      EXPECT_NE(r.screen.find("Not started without a window: " + plotter + " -- " + c.profile + "\n"),
                std::string::npos)
          << r.screen;
    }
    // The folder remembered now is the one of the job run; the other kept.
    EXPECT_NE(Text_Of(r.home / ".qds" / "tqd.set").find("LastDirectory = " + work + "\n"), std::string::npos);
    for (const std::string& f : c.files) EXPECT_EQ(Text_Of(other / f), "other\n") << f;
  }
}

// A job chosen by a control file of another name than its code's (a blank
// after its ending) beside the code's own is not refined: said, and qd2k
// is not started on the other file.
TEST(Qdtoolbar_Launches, AControlFileOfAnotherNameIsNotRefinedInItsStead) {
  const Toolbar_Run r = Run_Toolbar("qdtb_launch_trailing", false, "", {"pbso4.pcr "},
                                    {"pbso4.pcr ", "pbso4.pcr", "pbso4.dat"});
  EXPECT_FALSE(fs::exists(r.log / "qd2k.args")) << r.screen;
  EXPECT_NE(
      r.screen.find("The refinement of the job pbso4 reads the control file \"pbso4.pcr\", not the job's "
                    "file \"pbso4.pcr \": the job is not refined"),
      std::string::npos)
      << r.screen;
}

TEST(Qdtoolbar_Launches, NamedJobRunsAfterTheEndOfOptionsOnTheScriptedView) { Expect_Named_Jobs_Run(false); }

TEST(Qdtoolbar_Launches, NamedJobRunsAfterTheEndOfOptionsInAWindow) { Expect_Named_Jobs_Run(true); }

}  // namespace
