// The refinement and pair-distribution runs on the scripted kit: the
// argument vectors a stand-in refinement program receives for the kinds of
// control file, the sequential dialog's line and script, and the real
// programs run on the examples with their profile files loaded.
#include "plotter/launch/runs.hpp"

#include "launch_fixture.hpp"
#include "platform/records/testing/spawn_program.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/launch/launches.hpp"
#include "plotter/launch/programs.hpp"
#include "plotter/profiles/profiles.hpp"

namespace {

namespace sc = kit::scripted;
namespace en = plotter::engine;
namespace launch = plotter::launch;
namespace profiles = plotter::profiles;
using launch_fixture::Bytes;
namespace fs = std::filesystem;
using fs::path;
using V = std::vector<std::string>;

using Runs = launch_fixture::Launch_Test;

const path Prf_Fixture = path(QS_TEST_DATA).parent_path().parent_path().parent_path() /
                         "files/tests/data/pbso4.prf";

TEST_F(Runs, ControlFileKindsChooseTheDataArgument) {
  struct Case {
    const char* name;  // the control file chosen, in the working folder
    const char* text;
    std::vector<const char*> present;  // other files of the folder
    std::vector<sc::Act> acts;         // after the control file's chooser
    const char* program;
    V args;
  };
  const std::vector<Case> cases = {
      {"np.pcr", "COMM x\nNPATT 1 1\n", {}, {}, "wrec", {"--", "np"}},
      {"j3.pcr", "COMM x\n!Job Npr\n  -3   5\n", {}, {}, "wrec", {"--", "j3"}},
      // Both data files there: the code names them, no chooser.
      {"j1.pcr", "COMM x\n!Job Npr\n   1   5\n", {"j1.dat", "j1.int"}, {}, "wrec", {"--", "j1", "j1"}},
      {"j1i.pcr", "COMM x\n!Job Npr\n   1   5\n", {"j1i.int"}, {}, "wrec", {"--", "j1i", "j1i"}},
      {"nd.pcr",
       "COMM x\n!Job\n 1\n",
       {},
       {sc::Answer_File("sub dir/my data.xy")},
       "wrec",
       {"--", "nd", "my data.xy"}},
      {"my run.pcr", "NPATT 1\n", {}, {}, "wrec", {"--", "my run"}},
      // A console program ends its words with the end prompt, a data word
      // before it.
      {"np.pcr", "NPATT 1\n", {}, {}, "qrec", {"--", "np", "np", "lprompt"}},
      {"j1.pcr", "!Job\n 1\n", {"j1.dat"}, {}, "qrec", {"--", "j1", "j1", "lprompt"}},
  };
  Stub(stubs, "wrec");
  Stub(stubs, "qrec");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& f : fs::directory_iterator(".")) fs::remove(f.path());
    fs::remove(dir / (std::string(c.program) + ".log"));
    std::ofstream(c.name) << c.text;
    for (const char* f : c.present) std::ofstream(f) << "1\n";
    en::Preferences().environment.refinement_program = c.program;
    std::vector<sc::Act> acts = {sc::Answer_File((dir / "work" / c.name).string())};
    acts.insert(acts.end(), c.acts.begin(), c.acts.end());
    sc::Start(acts);
    EXPECT_FALSE(launch::Run_Quandrel_Pcr());  // the stand-in writes no profile file
    EXPECT_EQ(Args(c.program), c.args);
    EXPECT_TRUE(sc::Script().empty());
    EXPECT_EQ(en::Config().last_job, launch::Without_Extension(c.name) + ".pcr");
  }
}

TEST_F(Runs, ANewControlFileReplacesTheOldOnlyAfterYesAndTheProfileIsLoaded) {
  // The stand-in writes the profile under the numbered name.
  // The job is its first word after the end of the options.
  Stub(stubs, "wrec", 0, "cp '" + Prf_Fixture.string() + "' \"$2_1.prf\"\n");
  en::Preferences().environment.refinement_program = "wrec";
  std::ofstream("abc.pcr") << "old\n";
  std::ofstream("abc.new") << "NPATT 1\n";
  sc::Start({sc::Answer_File((dir / "work/abc.new").string()), sc::Answer_Box(kit::Button::No)});
  EXPECT_FALSE(launch::Run_Quandrel_Pcr());
  EXPECT_EQ(Bytes("abc.pcr"), "old\n");
  EXPECT_FALSE(fs::exists(dir / "wrec.log"));

  sc::Start({sc::Answer_File((dir / "work/abc.new").string()), sc::Answer_Box(kit::Button::Yes)});
  launch::Profile_Run(false);
  EXPECT_EQ(Bytes("abc.pcr"), "NPATT 1\n");
  EXPECT_EQ(Args("wrec"), (V{"--", "abc"}));
  ASSERT_EQ(profiles::List().nperfiles, 1);
  EXPECT_NE(profiles::List().files[1].file_name.find("abc_1.prf"), std::string::npos);
  EXPECT_TRUE(en::State().prf_mode);
  EXPECT_TRUE(en::In_Mode(en::Mode_Single));
}

TEST_F(Runs, SequentialDialogBuildsTheLineAndTheScript) {
  struct Case {
    const char* program;
    std::vector<sc::Act> acts;
    const char* line;  // after "seq pbso4"
  };
  const std::string pcr = (dir / "work/pbso4.pcr").string();
  const std::vector<Case> cases = {
      {"qd2k",
       {sc::Type(1407, "neu"), sc::Type(1402, "20"), sc::Tick(1403)},
       " neu      1     20 Y N N N N N"},
      // The windowed program reads no end-prompt answer; the temperature
      // file comes bare.
      {"wqd2k",
       {sc::Type(1407, "neu.xy"), sc::Tick(1404), sc::Tick(1710), sc::Press(1711),
        sc::Answer_File((dir / "t dir/temps.txt").string())},
       " neu.xy      1      2 N Y N N Y -temp temps.txt"},
  };
  fs::create_directories(dir / "t dir");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    en::Preferences().environment.refinement_program = c.program;
    std::vector<sc::Act> acts = {sc::Press(1400), sc::Answer_File(pcr)};
    acts.insert(acts.end(), c.acts.begin(), c.acts.end());
    acts.push_back(sc::Tick(1736));
    acts.push_back(sc::Press(1));
    sc::Start(acts);
    launch::Sequential_Run run;
    std::string message;
    ASSERT_TRUE(launch::Write_Sequential_Batch(run, message)) << message;
    EXPECT_EQ(run.line, std::string("seq pbso4") + c.line);
    EXPECT_EQ(launch::Script_File(), (dir / "work/pbso4_QDseq.sh").string());
    // The script names the program, keeps one line (the last dialog's) and
    // can be run.
    const std::string script = Bytes(launch::Script_File());
    EXPECT_EQ(script.rfind("#!/bin/sh\n" + std::string(c.program) + " -- seq ", 0), 0u) << script;
    EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 2);
    EXPECT_NE(fs::status(launch::Script_File()).permissions() & fs::perms::owner_exec, fs::perms::none);
  }
  sc::Start({sc::Press(2)});
  launch::Sequential_Run run;
  std::string message;
  EXPECT_FALSE(launch::Write_Sequential_Batch(run, message));
  EXPECT_EQ(message, "Cancelled");
}

TEST_F(Runs, SequentialScriptRefinesNumberedCopies) {
  const path example = path(QS_EXAMPLES_DIR) / "pbso4";
  fs::copy_file(example / "pbso4.pcr", "pbso4.pcr");
  for (int k = 1; k <= 3; ++k) fs::copy_file(example / "neutron.dat", "neu" + std::to_string(k) + ".dat");
  en::Preferences().environment.refinement_program = QS_QD2K_PATH;
  sc::Start({sc::Press(1400), sc::Answer_File((dir / "work/pbso4.pcr").string()), sc::Type(1407, "neu"),
             sc::Type(1402, "3"), sc::Tick(1403), sc::Tick(1736), sc::Press(1)});
  launch::Sequential_Run run;
  std::string message;
  ASSERT_TRUE(launch::Write_Sequential_Batch(run, message)) << message;
  std::string screen;
  ASSERT_EQ(fixture::Run_Program(dir / "work", {"sh", launch::Script_File()}, screen), 0) << screen;
  EXPECT_NE(screen.find(" => Number of processed files:     3"), std::string::npos) << screen;
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(fs::exists("neu" + std::to_string(k) + ".prf")) << k;
  EXPECT_TRUE(fs::exists("pbso4.seq"));
}

// The sequential button starts the windowed refinement program with the
// words of the series, and the program takes them: the stand-in logs the
// words, and wqd2k run on them refines the three numbered copies.
TEST_F(Runs, SequentialButtonStartsTheRefinementProgramOnWordsItTakes) {
  const path example = path(QS_EXAMPLES_DIR) / "pbso4";
  fs::copy_file(example / "pbso4.pcr", "pbso4.pcr");
  for (int k = 1; k <= 3; ++k) fs::copy_file(example / "neutron.dat", "neu" + std::to_string(k) + ".dat");
  en::Preferences().environment.refinement_program = "wqd2k";
  Stub(suite, "wqd2k");
  sc::Start({sc::Press(1400), sc::Answer_File((dir / "work/pbso4.pcr").string()), sc::Type(1407, "neu"),
             sc::Type(1402, "3"), sc::Tick(1403), sc::Press(1)});
  EXPECT_TRUE(launch::Launch_Command(40161));
  const V words = Args("wqd2k");
  ASSERT_EQ(words, (V{"--", "seq", "pbso4", "neu", "1", "3", "Y", "N", "N", "N", "N"}));
  std::ofstream("acts.txt") << "# no acts\n";
  V argv = {QS_WQD2K_PATH, "-scripted", "-script=acts.txt"};
  argv.insert(argv.end(), words.begin(), words.end());
  std::string screen;
  ASSERT_EQ(fixture::Run_Program(dir / "work", argv, screen), 0) << screen;
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(fs::exists("neu" + std::to_string(k) + ".prf")) << k << screen;
  EXPECT_TRUE(fs::exists("pbso4.seq"));
}

TEST_F(Runs, RunQuandrelRefinesTheExampleAndLoadsItsProfile) {
  const path example = path(QS_EXAMPLES_DIR) / "pbso4";
  for (const char* f : {"pbso4.pcr", "neutron.dat"}) fs::copy_file(example / f, f);
  en::Preferences().environment.refinement_program = QS_QD2K_PATH;
  sc::Start({sc::Answer_File((dir / "work/pbso4.pcr").string())});
  EXPECT_TRUE(launch::Launch_Command(40135));
  EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());
  ASSERT_EQ(profiles::List().nperfiles, 1);
  EXPECT_GT(profiles::List().profiles[1].n_points, 2000);
  EXPECT_TRUE(en::State().prf_mode);
  EXPECT_EQ(en::State().xspace, "2theta");
  EXPECT_EQ(en::Config().last_job, "pbso4.pcr");
}

TEST_F(Runs, RunPaircalcComputesTheJobAndLoadsItsProfile) {
  fs::copy_file(path(QS_EXAMPLES_DIR) / "nanopair_ni/ni.vdf", "ni.vdf");
  en::Preferences().environment.suite_directory = path(QS_NANOPAIR_PATH).parent_path().string();
  sc::Start({sc::Answer_File((dir / "work/ni.vdf").string())});
  EXPECT_TRUE(launch::Launch_Command(40207));
  EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());
  ASSERT_EQ(profiles::List().nperfiles, 1);
  EXPECT_GT(profiles::List().profiles[1].n_points, 1000);
  EXPECT_TRUE(en::State().prf_mode);
  EXPECT_NE(en::State().xspace, "----");

  // A job named without its extension looks for its own profile file.
  std::string job = "nojob";
  EXPECT_FALSE(launch::Run_Paircalc(job));
  EXPECT_TRUE(Box_Shown("PRF File not found"));
  EXPECT_EQ(profiles::List().nperfiles, 1);

  // A profile file that does not read names its line.
  std::ofstream("bad.prf") << "t\n# R G\nnpts: 1,5\nh\nh\n1.0 0.1 0.01 0.1\n";
  job = "bad";
  EXPECT_FALSE(launch::Run_Paircalc(job));
  EXPECT_TRUE(Box_Shown("Unknown PRF Format\rbad.prf: ERROR: number of points (file bad.prf, line 3)"))
      << testing::PrintToString(Boxes());
  EXPECT_EQ(profiles::List().nperfiles, 1);
}

}  // namespace
