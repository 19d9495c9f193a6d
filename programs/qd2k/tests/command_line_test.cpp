// The command line of qd2k taken apart into job code, data file and third
// word, and the lines it refuses.
#include <gtest/gtest.h>

#include "qd/console_main/console_main.hpp"

using qd::console_main::Command;
using qd::console_main::Parse_Command_Line;

namespace {

struct Case {
  std::vector<std::string> args;
  const char *job, *data, *ext, *log;
  bool prompt, sequential;
};

TEST(CommandLine, WordsOfTheLine) {
  const Case cases[] = {
      {{"job"}, "job", "job", "", "", false, false},
      {{"job", "job", "mylog"}, "job", "job", "", "mylog.log", false, false},
      {{"job.pcr", "data.xrdml", "out"}, "job", "data", ".xrdml", "out.log", false, false},
      {{"job", "data.dat", "lprompt"}, "job", "data", ".dat", "", true, false},
      {{"my job", "d"}, "my job", "d", "", "", false, false},
      {{"job", "my data"}, "job", "my data", "", "", false, false},
      {{"job", "d", "a", "b"}, "job", "d", "", "a b.log", false, false},
      {{"../run/job.new", "../data/x"}, "../run/job", "../data/x", "", "", false, false},
      // The job code is the path without the extension of its last
      // component: a dot in a folder name starts none.
      {{"./pbso4"}, "./pbso4", "./pbso4", "", "", false, false},
      {{"v1.2/pbso4", "v1.2/neutron"}, "v1.2/pbso4", "v1.2/neutron", "", "", false, false},
      {{"../x/pbso4"}, "../x/pbso4", "../x/pbso4", "", "", false, false},
      {{"/home/u/.cache/r.1/pbso4.pcr"},
       "/home/u/.cache/r.1/pbso4",
       "/home/u/.cache/r.1/pbso4",
       "",
       "",
       false,
       false},
      // Quotes are part of the names they are in: the arguments are not
      // split again.
      {{"my\"job", "d\"x.dat"}, "my\"job", "d\"x", ".dat", "", false, false},
      {{"\"a b\"", "c d", "e"}, "\"a b\"", "c d", "", "e.log", false, false},
      {{"job", "\"", "\""}, "job", "\"", "", "\".log", false, false},
      // Only the words cyc and seq start the sequential mode.
      {{"SEQ", "a"}, "", "", "", "", false, true},
      {{"cyc"}, "", "", "", "", false, true},
      {{"cycle1"}, "cycle1", "cycle1", "", "", false, false},
      {{"sequence", "d.dat"}, "sequence", "d", ".dat", "", false, false},
      // After the end of the options every word is the job's, one named
      // as an option (or the help) too.
      {{"--", "-script=x", "-h.dat", "lprompt"}, "-script=x", "-h", ".dat", "", true, false},
      {{"--", "-threads=2"}, "-threads=2", "-threads=2", "", "", false, false},
      {{"--", "seq", "a"}, "", "", "", "", false, true},
  };
  for (const Case& c : cases) {
    const Command r = Parse_Command_Line(c.args);
    SCOPED_TRACE(c.args[0]);
    EXPECT_TRUE(r.Error.empty());
    EXPECT_FALSE(r.Empty);
    EXPECT_EQ(r.Sequential, c.sequential);
    EXPECT_EQ(r.Job_Code, c.job);
    EXPECT_EQ(r.Data_File, c.data);
    EXPECT_EQ(r.Data_Ext, c.ext);
    EXPECT_EQ(r.Log_File, c.log);
    EXPECT_EQ(r.Prompt_At_End, c.prompt);
  }
  EXPECT_TRUE(Parse_Command_Line({}).Empty);
}

TEST(CommandLine, ALineOverItsLengthIsRefused) {
  // 256 characters pass; one more is refused rather than cut.
  EXPECT_TRUE(Parse_Command_Line({"job", std::string(252, 'd')}).Error.empty());
  const Command r = Parse_Command_Line({"job", std::string(253, 'd')});
  EXPECT_NE(r.Error.find("longer than 256"), std::string::npos);
  EXPECT_TRUE(r.Job_Code.empty());
}

}  // namespace

TEST(CommandLine, TheThreadsOptionIsNoWordOfTheJob) {
  struct Threads_Case {
    std::vector<std::string> args;
    int32_t threads;
  };
  const Threads_Case cases[] = {
      {{"-threads=4", "job", "data.dat"}, 4},
      {{"job", "-threads", "7", "data.dat"}, 7},
      {{"job", "data.dat", "-threads=1"}, 1},
      {{"-threads=3", "--", "job", "data.dat"}, 3},
  };
  for (const Threads_Case& c : cases) {
    const Command r = Parse_Command_Line(c.args);
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_TRUE(r.Error.empty());
    EXPECT_EQ(r.Threads, c.threads);
    EXPECT_EQ(r.Job_Code, "job");
    EXPECT_EQ(r.Data_File, "data");
    EXPECT_TRUE(r.Log_File.empty());
  }
  EXPECT_EQ(Parse_Command_Line({"job"}).Threads, 0);
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"job", "-threads=0"}, {"job", "-threads"}, {"job", "-threads", "x"}, {"-threads=99999", "job"}}) {
    const Command r = Parse_Command_Line(bad);
    EXPECT_NE(r.Error.find("-threads"), std::string::npos) << bad.back();
    EXPECT_TRUE(r.Job_Code.empty());
  }
}
