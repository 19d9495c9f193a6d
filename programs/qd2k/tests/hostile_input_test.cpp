// qd2k on mutated control, dimension and data files: each run ends with
// status 1 and a message that names the file, the line and the field (the
// sanitizer build runs these too, so none of them may read or write past
// what it holds), within a time a cycle takes. And on a user's first day:
// what the program says when the command line and the control file do not
// agree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/run_files.hpp"
#include "platform/records/testing/second_user.hpp"
#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

const fs::path Examples = fs::path(QS_SOURCE_DIR) / "examples";

// A fresh folder with the files of an example (a new one at each call).
fs::path Example_Folder(const std::string& example) {
  static int made = 0;
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-hostile-" + std::to_string(++made) + "-");
  for (const auto& f : fs::directory_iterator(Examples / example))
    if (f.is_regular_file()) fs::copy_file(f.path(), dir / f.path().filename());
  return dir;
}

bool Found_On_Path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && ::access((fs::path(d) / name).c_str(), X_OK) == 0) return true;
  return false;
}

void Edit(const fs::path& file, const std::function<void(std::string&)>& change) {
  std::string text = Bytes(file);
  change(text);
  std::ofstream(file, std::ios::binary) << text;
}

// qd2k with the arguments in the folder, under a time limit and as the
// user the words of as_user make it; the exit status (-1 when it did not
// exit by itself) and the seconds it took.
int Run_Timed(const fs::path& dir, const std::vector<std::string>& args, double* seconds = nullptr,
              const std::vector<std::string>& as_user = {}) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> argv = as_user;
  for (const char* w : {"timeout", "-k", "5", "600", QS_PROGRAM_PATH}) argv.push_back(w);
  argv.insert(argv.end(), args.begin(), args.end());
  const int st = qd2k_job::Spawn_In(dir, argv, "/dev/null", "qd2k.screen");
  if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A sanitizer's report also ends the program with status 1: the screen
  // must hold none.
  const std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_EQ(screen.find("Sanitizer"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("runtime error:"), std::string::npos) << screen;
  return st >= 0 && WIFEXITED(st) && WEXITSTATUS(st) != 124 ? WEXITSTATUS(st) : -1;
}

struct Case {
  const char* name;
  const char* example;
  const char* args;
  std::function<void(const fs::path&)> mutate;
  std::vector<std::string> said;  // texts of the screen, in any order
};

void Expect_Refused(const Case& c) {
  SCOPED_TRACE(c.name);
  const fs::path dir = Example_Folder(c.example);
  c.mutate(dir);
  const int rc = Run_Timed(dir, qd2k_job::Words(c.args));
  const std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_EQ(rc, 1) << screen;
  for (const std::string& s : c.said) EXPECT_NE(screen.find(s), std::string::npos) << s << "\n" << screen;
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

std::function<void(const fs::path&)> In_Pcr(const std::string& file, const std::string& from,
                                            const std::string& to) {
  return [=](const fs::path& dir) { Edit(dir / file, [&](std::string& s) { Replace(s, from, to); }); };
}

void Dim_File(const fs::path& dir, int point, int reflx, int param, int overl) {
  std::ofstream(dir / "quandrel.dim") << "MaxPOINT = " << point << " !\nMaxREFLX = " << reflx
                                      << " !\nMaxPARAM = " << param << " !\nMaxOVERL = " << overl << " !\n";
}

const std::string Pb_Line = "Pb     PB      0.18800  0.25000  0.16700  1.40000   0.50000   0   0   0    0";

TEST(HostileInput, CountsPastWhatTheRunHoldsAreRefused) {
  const Case cases[] = {
      {"refined parameters above MaxPARAM",
       "pbso4",
       "pbso4 neutron.dat",
       In_Pcr("pbso4.pcr", "      31    !Number", "     600    !Number"),
       {"Error reading the PCR file: pbso4.pcr",
        "The number of refined parameters (600) must lie between 0 and MaxPARAM (500)", "at line:     25"}},
      {"a small MaxPARAM in quandrel.dim",
       "pbso4",
       "pbso4 neutron.dat",
       [](const fs::path& dir) { Dim_File(dir, 70000, 20000, 20, 2024); },
       {"The number of refined parameters (31) must lie between 0 and MaxPARAM (20)", "at line:     25"}},
      {"refined parameters above MaxPARAM, single crystal",
       "pbso4_sxtal",
       "pbso4_sxtal",
       In_Pcr("pbso4_sxtal.pcr", "      35    !Number", "     501    !Number"),
       {"Error reading the PCR file: pbso4_sxtal.pcr",
        "The number of refined parameters (501) must lie between 0 and MaxPARAM (500)"}},
      {"an operator range past the group's operators",
       "pbso4",
       "pbso4 neutron.dat",
       In_Pcr("pbso4.pcr", Pb_Line,
              "Pb     PB      0.18800  0.25000  0.16700  1.40000   0.50000   1 1000   0    0"),
       {"The operators In Fin (1 1000) of atom Pb must be 0 or numbers from 1 to 4", "at line:     49"}},
      {"an operator range of huge values",
       "pbso4",
       "pbso4 neutron.dat",
       In_Pcr("pbso4.pcr", Pb_Line,
              "Pb     PB      0.18800  0.25000  0.16700  1.40000   0.50000 2147483647 2147483647 0 0"),
       {"The operators In Fin (2147483647 2147483647) of atom Pb", "at line:     49"}},
      {"dimensions of 2e8",
       "pbso4",
       "pbso4 neutron.dat",
       [](const fs::path& dir) { Dim_File(dir, 200000000, 200000000, 200000000, 200000000); },
       {"Error allocating RJAC", "this run can hold",
        "Lower MaxPARAM (200000000 in quandrel.dim, standard 500)"}},
      {"Laue_Sets of 2e9",
       "pbso4_laue",
       "pbso4_laue",
       In_Pcr("pbso4_laue.pcr", "\n         2         1         0         1",
              "\n2000000000         1         0         1"),
       {"Error reading the PCR file: pbso4_laue.pcr", "Laue_Sets = 2000000000, names read: 2"}},
      {"a Laue cell of 1e5 A",
       "pbso4_laue",
       "pbso4_laue",
       In_Pcr("pbso4_laue.pcr", "   8.482000   5.398000   6.959000", "  100000.00  100000.00  100000.00"),
       {"unique reflections, more than this run can hold", "SinTheta/L(max)"}},
  };
  for (const Case& c : cases) Expect_Refused(c);
}

TEST(HostileInput, FilesThatNeverEndALineAreRefused) {
  const Case cases[] = {
      {"/dev/zero as the data file",
       "pbso4",
       "pbso4 neutron.dat",
       [](const fs::path& dir) {
         fs::remove(dir / "neutron.dat");
         fs::create_symlink("/dev/zero", dir / "neutron.dat");
       },
       {"Data file: neutron.dat  line: 1", "Reason: line 1 is longer than 1048576 characters"}},
      {"/dev/zero as the resolution file",
       "pbso4_resolution",
       "pbso4 neutron_res.dat",
       [](const fs::path& dir) {
         fs::remove(dir / "instrument.irf");
         fs::create_symlink("/dev/zero", dir / "instrument.irf");
       },
       {"resolution file instrument.irf",
        "Reason: line 1 of instrument.irf is longer than 1048576 characters"}},
  };
  for (const Case& c : cases) Expect_Refused(c);
}

TEST(HostileInput, TimeOfFlightBombs) {
  // A rise rate of a million stops the run at once instead of after minutes
  // of a first cycle, naming the first point whose profile is not a number
  // and the pulse of the peaks there; a last point cut short is no point.
  const fs::path dir = Example_Folder("pbso4_tof");
  Edit(dir / "pbso4_tof.pcr", [](std::string& s) {
    Replace(s, "  0.050000  0.030000  0.200000  0.010000", "  0.050000  0.030000  1000000.0  0.010000");
  });
  double seconds = 0;
  EXPECT_EQ(Run_Timed(dir, {"pbso4_tof"}, &seconds), 1) << Bytes(dir / "qd2k.screen");
  EXPECT_LT(seconds, 60.0);
  const std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_NE(screen.find("The calculated profile at point     1 of pattern  1 (TOF 3000.0) is not a number"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("profile function Npr 9; FWHM 8.1344, eta 0.0000, alpha 0.19038E+07"),
            std::string::npos)
      << screen;

  const Case cut{"a last data line cut short",
                 "pbso4_tof",
                 "pbso4_tof",
                 [](const fs::path& d) {
                   Edit(d / "tof.dat", [](std::string& s) {
                     while (!s.empty() && s.back() == '\n') s.pop_back();
                     s.resize(s.rfind('\n') + 19);
                   });
                 },
                 {"Data file: tof.dat  line: 2407", "Incomplete point: 2 of the 3 numbers (X, Y, sigma)"}};
  Expect_Refused(cut);
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

TEST(HostileInput, AFileThatCannotBeOpenedIsNamedWithTheReason) {
  Expect_Refused({"a missing control file",
                  "pbso4",
                  "nosuch neutron.dat",
                  [](const fs::path&) {},
                  {"Error opening file: nosuch.pcr Unit: 1", "Reason: no such file or directory"}});
  // Permissions bind a user other than root: the runs below are made as
  // nobody, in a folder it may write (the control file read-only, which the
  // run refines but does not rewrite) and in one it may only read.
  if (::getuid() != 0 || !Found_On_Path("setpriv"))
    GTEST_SKIP() << "needs root and setpriv to run as another user";
  const std::vector<std::string> nobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  const fs::path own = Example_Folder("pbso4");
  fs::permissions(own, fs::perms::all);
  fs::permissions(own / "pbso4.pcr", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string control = Bytes(own / "pbso4.pcr");
  EXPECT_EQ(Run_Timed(own, {"pbso4", "neutron.dat"}, nullptr, nobody), 1) << Bytes(own / "qd2k.screen");
  EXPECT_TRUE(fs::exists(own / "pbso4.out"));
  EXPECT_EQ(Bytes(own / "pbso4.pcr"), control);
  EXPECT_NE(Bytes(own / "qd2k.screen").find("pbso4.pcr: permission denied"), std::string::npos);
  const fs::path read_only = Example_Folder("pbso4");
  fs::permissions(read_only, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  // The screen file is opened before the user changes, so it can be written.
  EXPECT_EQ(Run_Timed(read_only, {"pbso4", "neutron.dat"}, nullptr, nobody), 1);
  const std::string said = Bytes(read_only / "qd2k.screen");
  EXPECT_NE(said.find("Error opening file: pbso4.out Unit: 7"), std::string::npos) << said;
  EXPECT_NE(
      said.find(
          "Reason: no temporary can be made beside it: its folder cannot be written (permission denied)"),
      std::string::npos)
      << said;
  if (!::testing::Test::HasFailure()) {
    fs::remove_all(own);
    fs::remove_all(read_only);
  }
}

TEST(HostileInput, ArgumentsAreTakenAsGiven) {
  // A quote in a job code is part of the name: the job runs and its files
  // carry the name.
  const fs::path dir = Example_Folder("pbso4");
  fs::rename(dir / "pbso4.pcr", dir / "pb\"so4.pcr");
  EXPECT_EQ(Run_Timed(dir, {"pb\"so4", "neutron.dat"}), 0) << Bytes(dir / "qd2k.screen");
  EXPECT_TRUE(fs::exists(dir / "pb\"so4.out"));
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

// The hidden temporaries that runs killed while writing left beside the
// job's outputs go at the next run, which leaves none of its own; hidden
// files without their mark (a user's .pbso4.pcr.backup), of other names,
// and links, stay as they are.
TEST(HostileInput, TemporariesOfKilledRunsGoAtTheNextRun) {
  const fs::path dir = Example_Folder("pbso4");
  const std::string mark(records::Temporary_Mark);
  const std::vector<std::string> left = {".pbso4.out" + mark + "Ab12Cd", ".pbso4.pcr" + mark + "x1y2z3",
                                         ".pbso41.qst" + mark + "QQQQQQ", ".pbso4_2.prf" + mark + "abc123",
                                         ".edma.input" + mark + "zzzzzz"};
  const std::vector<std::string> kept = {".other.out" + mark + "abcdef",
                                         ".pbso4.out" + mark + "abc",
                                         ".pbso4.pcr.bak" + mark + "abcdef",
                                         ".pbso4x.out" + mark + "abcdef",
                                         ".pbso4.out",
                                         ".pbso4.pcr.backup",
                                         ".pbso4.out.before",
                                         ".pbso4.out.Ab12Cd"};
  for (const std::string& f : left) std::ofstream(dir / f) << "cut short";
  for (const std::string& f : kept) std::ofstream(dir / f) << "a user's " << f;
  fs::create_symlink("pbso4.pcr", dir / (".pbso4.sum" + mark + "LLLLLL"));
  ASSERT_EQ(Run_Timed(dir, {"pbso4", "neutron.dat"}), 0) << Bytes(dir / "qd2k.screen");
  std::vector<std::string> hidden;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    if (e.path().filename().string()[0] == '.') hidden.push_back(e.path().filename().string());
  std::sort(hidden.begin(), hidden.end());
  std::vector<std::string> expected = kept;
  expected.push_back(".pbso4.sum" + mark + "LLLLLL");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(hidden, expected);
  for (const std::string& f : kept) EXPECT_EQ(Bytes(dir / f), "a user's " + f);
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

// Another user of a shared folder (mode 1777) plants links where the
// job's listing and summary go, to a file of mode 666 that user may write
// and to a set-user-id program: the run replaces the links, and its new
// files take a new file's mode (the umask's), not the targets'; the other
// user can append to neither, and the targets are untouched.
TEST(HostileInput, OutputsInPlaceOfAnotherUsersLinksTakeANewFilesMode) {
  if (const std::string no = fixture::No_Second_User(); !no.empty()) GTEST_SKIP() << no;
  const fs::path own = Example_Folder("pbso4");
  const fs::path dir = own / "shared";
  fixture::Make_Shared_Folder(dir);
  for (const char* f : {"pbso4.pcr", "neutron.dat"}) fs::rename(own / f, dir / f);
  const std::string bait = (dir / "bait").string(), tool = (dir / "tool").string();
  for (const std::vector<std::string>& argv : {std::vector<std::string>{"touch", bait},
                                               {"chmod", "666", bait},
                                               {"cp", "/bin/true", tool},
                                               {"chmod", "4755", tool},
                                               {"ln", "-s", "bait", (dir / "pbso4.out").string()},
                                               {"ln", "-s", "tool", (dir / "pbso4.sum").string()}})
    ASSERT_EQ(fixture::As_Nobody(argv), 0) << argv[0];
  const mode_t mask = ::umask(022);
  const int status = Run_Timed(dir, {"pbso4", "neutron.dat"});
  ::umask(mask);
  ASSERT_EQ(status, 0) << Bytes(dir / "qd2k.screen");
  for (const char* f : {"pbso4.out", "pbso4.sum", "pbso4.prf"}) {
    SCOPED_TRACE(f);
    struct stat st;
    ASSERT_EQ(::lstat((dir / f).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_NE(fixture::As_Nobody({"tee", "-a", (dir / f).string()}), 0);
  }
  EXPECT_EQ(Bytes(dir / "bait"), "");
  EXPECT_EQ(fs::status(tool).permissions() & fs::perms::mask,
            fs::perms::set_uid | fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                fs::perms::others_read | fs::perms::others_exec);
  if (!::testing::Test::HasFailure()) fs::remove_all(own);
}

TEST(FirstDay, TheDataFileOfTheCommandLineGivesWayToTheControlFile) {
  const fs::path dir = Example_Folder("pbso4");
  EXPECT_EQ(Run_Timed(dir, {"pbso4", "xray.dat"}), 0) << Bytes(dir / "qd2k.screen");
  const std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_NE(
      screen.find(" => The data file given on the command line, xray.dat, is not read: this control file "
                  "names the data file of each pattern"),
      std::string::npos)
      << screen;
  EXPECT_NE(screen.find(" => Data file of pattern 1: neutron.dat"), std::string::npos);
  // The data file the control file names, or none: nothing to say.
  for (const char* args : {"pbso4 neutron.dat", "pbso4"}) {
    fs::copy_file(Examples / "pbso4/pbso4.pcr", dir / "pbso4.pcr", fs::copy_options::overwrite_existing);
    EXPECT_EQ(Run_Timed(dir, qd2k_job::Words(args)), 0);
    EXPECT_EQ(Bytes(dir / "qd2k.screen").find("is not read"), std::string::npos) << args;
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

// A run whose messages go to the log named on the command line: a control
// file, a data file or a job that cannot be read leaves that log written,
// ending with the reason, and the screen names it.
TEST(FirstDay, TheLogNamedHoldsTheReasonOfAStop) {
  const struct {
    const char* args;
    std::function<void(const fs::path&)> mutate;
    const char* logged;
  } cases[] = {
      {"pbso4 neutron.dat run9", In_Pcr("pbso4.pcr", " 1.909000 1.909000", " 1.909000 1.90A000"),
       "FindFMT: invalid character in a numeric field !"},
      {"pbso4 neutron.dat run8",
       [](const fs::path& d) {
         Edit(d / "neutron.dat", [](std::string& s) { Replace(s, "   220   214", "   220   21A"); });
       },
       "neutron.dat"},
      {"pbso4 neutron.dat run6", [](const fs::path& d) { fs::remove(d / "neutron.dat"); }, "neutron.dat"},
      {"nosuch x.dat run7", [](const fs::path&) {}, " => Error opening file: nosuch.pcr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const fs::path dir = Example_Folder("pbso4");
    c.mutate(dir);
    EXPECT_EQ(Run_Timed(dir, qd2k_job::Words(c.args)), 1);
    const std::string log = qd2k_job::Words(c.args).back() + ".log";
    EXPECT_NE(Bytes(dir / "qd2k.screen").find(" => The run stopped: the reason is written in " + log),
              std::string::npos)
        << Bytes(dir / "qd2k.screen");
    EXPECT_NE(Bytes(dir / log).find(c.logged), std::string::npos) << Bytes(dir / log);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
  }
}

TEST(FirstDay, AWrongAtomCountNamesThePhaseItsNatAndTheLinesFound) {
  const std::string flags = "   5   0   0   0   0   0   0          0.0000   0   0";
  const Case cases[] = {
      {"Nat 6 for five atom lines",
       "pbso4",
       "pbso4",
       In_Pcr("pbso4.pcr", flags, "   6   0   0   0   0   0   0          0.0000   0   0"),
       {"Phase 1 (PbSO4) declares Nat = 6, but 5 atom lines were found: this line is no atom line",
        "at line:     61"}},
      {"Nat 4 for five atom lines",
       "pbso4",
       "pbso4",
       In_Pcr("pbso4.pcr", flags, "   4   0   0   0   0   0   0          0.0000   0   0"),
       {"Phase 1 (PbSO4) declares Nat = 4, but this line after its 4 atom lines is one more atom line",
        "at line:     57"}},
  };
  for (const Case& c : cases) Expect_Refused(c);
}

TEST(FirstDay, ACodePastTheRefinedParametersIsNamed) {
  const fs::path dir = Example_Folder("pbso4");
  Edit(dir / "pbso4.pcr", [](std::string& s) { Replace(s, "      31    !Number", "      30    !Number"); });
  EXPECT_EQ(Run_Timed(dir, {"pbso4"}), 0) << Bytes(dir / "qd2k.screen");
  const std::string warning =
      " => Warning: the code of Cell_C_ph1_pat1 gives parameter 31, above the 30 refined parameters: it is not "
      "refined";
  EXPECT_NE(Bytes(dir / "qd2k.screen").find(warning), std::string::npos) << Bytes(dir / "qd2k.screen");
  EXPECT_NE(Bytes(dir / "pbso4.out").find(warning), std::string::npos);
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
