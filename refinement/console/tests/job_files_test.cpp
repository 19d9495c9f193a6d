// The job-file opener: every option's unit and name, the searches with
// their alternatives, the failure messages, and the state kept between
// calls (suffixed names, reflection-output names, the error flag).
#include "qd/console/job_files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"

using namespace qd::console;
namespace fs = std::filesystem;

namespace {

// Tests the job-file opener against real files in a temporary folder. The fixture makes that
// folder the working directory and resets the run state; a test then creates the inputs it needs,
// calls Open_Job_Files_Con and compares the connected file, the unit and the error message with
// what it expects. The opener's state is global, so tests with several cases reset it and close
// the units between them. Bytes reads a file back whole, after the units are closed.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the text is in the file before the opener looks for it.
void Touch(const std::string& name, const std::string& text = "line\n") {
  std::ofstream(name, std::ios::binary) << text;
}

// The working directory belongs to the whole process, and the tests use relative names, so two of
// these tests cannot run at once in one process.
class Job_Files_Test : public ::testing::Test {
 protected:
  fs::path dir;
  fs::path home;

  void SetUp() override {
    home = fs::current_path();
    // The test's name and the process number keep test processes running side by side out of each
    // other's folders.
    dir = fs::temp_directory_path() /
          ("qs-jobfiles-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    Reset("job");
  }
  void TearDown() override {
    // Units are closed and the old working directory restored before the folder is removed, so
    // that neither an open file nor the process itself still stands in it.
    records::Close_All();
    fs::current_path(home);
    fs::remove_all(dir);
    Reset("");
  }
  // A fresh state: the job code, pattern 1's data file "data", pattern 12's
  // "d12", no extension, no error, no suffixed names.
  static void Reset(const std::string& code) {
    // The two flags below belong to the opener, in qd::console, and are set back by hand beside
    // the run state. File_Names holds the job code at 0 and the data-file name of pattern n at n.
    qd::Fresh_Run_State();
    Multi_Pattern_Names = false;
    Hkl_Out_Names = false;
    qd::Pcr.File_Names[0] = code;
    qd::Pcr.File_Names[1] = "data";
    qd::Pcr.File_Names[12] = "d12";
  }
};

// One row of the option table: the call, what exists before it, and the unit and name it must end
// with.
struct Open_Case {
  int32_t nopf, ipat, iph;
  bool multi;                      // option 1000 given first
  std::vector<std::string> files;  // present before the call
  int32_t unit;
  const char* name;  // the file connected to the unit
};

}  // namespace

TEST_F(Job_Files_Test, EachOptionOpensItsFileOnItsUnit) {
  // Paired rows show the search order: first the fallback alone exists, then both files do and the
  // job's own name wins. The place of the suffix differs by option: option 19 puts the phase first
  // (job1_2.sub), while option 11 puts it last, so pattern 12 with phase -3 gives job + _12 + 3,
  // job_123.prf. Option 22 leaves the suffix out for pattern 1, and option 17 does so for pattern
  // 0.
  const Open_Case cases[] = {
      {1, 0, 0, false, {"job.pcr"}, 1, "job.pcr"},
      {-1, 0, 0, false, {"job.new"}, 1, "job.new"},
      {3, 0, 0, false, {}, 3, "job.sym"},
      {4, 0, 0, false, {}, 2, "job.rpa"},
      {7, 1, 0, true, {}, 9, "job_1.fou"},
      {8, 12, 0, true, {}, 10, "job_12.hkl"},
      {9, 0, 0, false, {}, 11, "job.sav"},
      {10, 1, 3, true, {}, 16, "job3_1.hkl"},
      {11, 12, 0, true, {}, 17, "job_12.prf"},
      {11, 1, 1, false, {}, 17, "job.prf"},
      {11, 1, -1, false, {}, 17, "job.prf"},
      {11, 1, -3, false, {}, 17, "job3.prf"},
      {11, 12, -3, true, {}, 17, "job_123.prf"},
      {12, 1, 0, false, {"data.bac"}, 12, "data.bac"},
      {12, 1, 0, false, {"job.bac", "data.bac"}, 12, "job.bac"},
      {-12, 1, 0, false, {}, 12, "job.bac"},
      {14, 0, 0, false, {}, 14, "job.sim"},
      {15, 0, 2, false, {}, 18, "job2.sch"},
      {16, 0, 0, false, {}, 19, "job.new"},
      {17, 3, 0, true, {}, 21, "job_3.inp"},
      {17, 12, 0, true, {}, 21, "job_12.inp"},
      {17, 0, 0, true, {}, 21, "job.ins"},
      {18, 0, 16, false, {}, 22, "job16.atm"},
      {19, 2, 1, true, {}, 23, "job1_2.sub"},
      {20, 0, 0, false, {"global.shp"}, 24, "global.shp"},
      {20, 0, 0, false, {"job.shp", "global.shp"}, 24, "job.shp"},
      {21, 2, 0, true, {"cor_2.cor"}, 25, "cor_2.cor"},
      {21, 2, 0, true, {"job_2.cor", "cor_2.cor"}, 25, "job_2.cor"},
      {22, 1, 2, true, {}, 26, "job2_cltr.int"},
      {22, 2, 2, true, {}, 26, "job2_2_cltr.int"},
      {24, 1, 3, true, {}, 29, "job3_1.mic"},
      {25, 0, 0, false, {}, 31, "job.spf"},
      {26, 0, 0, false, {}, 32, "edma.input"},
      {6, 1, 2, false, {"job2.hkl", "data.int"}, 15, "job2.hkl"},
      {6, 1, 2, false, {"data.int"}, 15, "data.int"},
      {6, 2, 1, true, {"hkl1_2.hkl"}, 15, "hkl1_2.hkl"},
      {6, 1, 1, false, {"job1.int"}, 15, "job1.int"},
  };
  for (const Open_Case& c : cases) {
    SCOPED_TRACE("option " + std::to_string(c.nopf) + " -> " + c.name);
    // A row with suffixed names would otherwise pass them on to the next row.
    Reset("job");
    for (const std::string& f : c.files) Touch(f);
    // Option 1000 opens no file but switches the suffix on, so it goes after the reset and before
    // the open under test.
    if (c.multi) Open_Job_Files_Con(1000, 0, 0);
    Open_Job_Files_Con(c.nopf, c.ipat, c.iph);
    EXPECT_FALSE(qd::Msg.Open_Error) << qd::Msg.Text;
    EXPECT_EQ(Job_Unit, c.unit);
    EXPECT_EQ(records::File_Of_Unit(c.unit), c.name);
    records::Close_All();
    // A file left behind could win the next search: job2.hkl from one row of option 6 would be
    // found before the data.int that the following row expects.
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  }
}

TEST_F(Job_Files_Test, ListingsOpenOnUnitsSevenAndEight) {
  Open_Job_Files_Con(2, 0, 0);
  EXPECT_FALSE(qd::Msg.Open_Error);
  EXPECT_EQ(records::File_Of_Unit(7), "job.out");
  EXPECT_EQ(records::File_Of_Unit(8), "job.sum");
}

TEST_F(Job_Files_Test, DataFileSearchKeepsTheExtensionThatOpened) {
  struct Case {
    const char* given;
    std::vector<std::string> files;
    const char* opened;  // nullptr: none opens
    const char* ext;
  };
  // A blank extension starts the search at .dat, so data.dat wins over data.csv. A given one is
  // tried first, then the fixed list: .xy with just data.xrdml present ends as .xrdml. When
  // nothing opens, the extension keeps the last one tried, also .xrdml.
  const Case cases[] = {
      {"", {"data.dat", "data.csv"}, "data.dat", ".dat"}, {"", {"data.csv"}, "data.csv", ".csv"},
      {".dat", {"data.uxd"}, "data.uxd", ".uxd"},         {".xy", {"data.xy", "data.dat"}, "data.xy", ".xy"},
      {".xy", {"data.xrdml"}, "data.xrdml", ".xrdml"},    {"", {}, nullptr, ".xrdml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("extension '") + c.given + "'");
    Reset("job");
    // Set after Reset, which starts from a fresh run state.
    qd::Pcr_Pat(1).Data_Ext = c.given;
    for (const std::string& f : c.files) Touch(f);
    Open_Job_Files_Con(5, 1, 0);
    EXPECT_EQ(Job_Unit, 4);
    EXPECT_EQ(qd::Pcr_Pat(1).Data_Ext, c.ext);
    if (c.opened) {
      EXPECT_FALSE(qd::Msg.Open_Error);
      EXPECT_EQ(records::File_Of_Unit(4), c.opened);
    } else {
      EXPECT_TRUE(qd::Msg.Open_Error);
      EXPECT_EQ(qd::Msg.Text,
                " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=data Unit: 4");
    }
    records::Close_All();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  }
}

TEST_F(Job_Files_Test, FailuresLeaveTheirMessage) {
  struct Case {
    int32_t nopf, ipat, iph;
    const char* code;
    const char* message;
  };
  // None of the files exists, and the folder nodir is missing too, so even options that create a
  // file fail. Options 20 and 21 report the last name tried, whereas 6 and 12 list several
  // candidates. The unit fills two columns, hence "Unit: 1" but "Unit:24".
  const Case cases[] = {
      {0, 0, 0, "job", " => Illegal option nopf:0"},
      {23, 1, 1, "job", " => Illegal option nopf:23"},
      {27, 0, 0, "job", " => Illegal option nopf:27"},
      {-2, 0, 0, "job", " => Illegal option nopf:-2"},
      {1, 0, 0, "job", " => Error opening file: job.pcr Unit: 1"},
      {-1, 0, 0, "job", " => Error opening file: job.new Unit: 1"},
      {20, 0, 0, "job", " => Error opening file: global.shp Unit:24"},
      {21, 0, 0, "job", " => Error opening file: cor.cor Unit:25"},
      {13, 1, 0, "job", "Error opening Instrumental Resolution File: missing.irf"},
      {6, 1, 1, "job", " => Error opening a (hkl)-file: job1.hkl,hkl1.hkl,data.int Unit:15"},
      {12, 1, 0, "job", " => Error opening a BAC-file: job.bac   - or - data.bac"},
      {3, 0, 0, "nodir/job", " => Error opening file: nodir/job.sym Unit: 3"},
      // A listing that cannot be made is reported like any other file; the
      // summary is then not opened.
      {2, 0, 0, "nodir/job", " => Error opening file: nodir/job.out Unit: 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("option " + std::to_string(c.nopf));
    Reset(c.code);
    // Given in every row, though option 13 is the one whose message shows it.
    qd::Pcr_Pat(1).Irf_File_Names = "missing.irf";
    Open_Job_Files_Con(c.nopf, c.ipat, c.iph);
    EXPECT_TRUE(qd::Msg.Open_Error);
    EXPECT_EQ(qd::Msg.Text, c.message);
    // Every file here is missing; an illegal option tried none.
    const bool illegal = std::string(c.message).find("Illegal") != std::string::npos;
    EXPECT_EQ(qd::Msg.Reason, illegal ? "" : "no such file or directory");
    // This matters for the option 2 row: when job.out fails on unit 7, unit 8 must stay closed.
    EXPECT_FALSE(records::Is_Connected(8));
    records::Close_All();
  }
}

TEST_F(Job_Files_Test, BackgroundOutputAndSummaryFailures) {
  // The fallback is the data file's base name in the working directory,
  // never a file beside the data.
  Reset("nodir/job");
  // The job's folder does not exist, so nodir/job.bac fails and the search falls back. Dropping
  // the folder from nodir/data leaves data.bac, which can be created.
  qd::Pcr.File_Names[1] = "nodir/data";
  Open_Job_Files_Con(-12, 1, 0);
  EXPECT_FALSE(qd::Msg.Open_Error);
  EXPECT_EQ(records::File_Of_Unit(12), "data.bac");
  records::Close(12);
  Reset("nodir/job");
  fs::remove("data.bac");
  // A directory under the fallback's name makes that second try fail as well. Job_Unit still gives
  // the unit of the failed attempt.
  fs::create_directory("data.bac");
  Open_Job_Files_Con(-12, 1, 0);
  EXPECT_EQ(qd::Msg.Text, " => Error opening a BAC-file: data.bac");
  EXPECT_EQ(Job_Unit, 12);

  Reset("job");
  fs::create_directory("job.sum");  // a directory cannot become the summary
  Open_Job_Files_Con(2, 0, 0);
  EXPECT_TRUE(qd::Msg.Open_Error);
  EXPECT_EQ(qd::Msg.Text, " => Error opening file: job.sum Unit: 8");
  EXPECT_EQ(qd::Msg.Reason, "is a directory");
  // The listing opened before the summary failed and stays connected, although the error flag is
  // set.
  EXPECT_EQ(records::File_Of_Unit(7), "job.out");
}

TEST_F(Job_Files_Test, TheErrorFlagStaysUntilTheRunClearsIt) {
  Open_Job_Files_Con(1, 0, 0);  // no control file
  ASSERT_TRUE(qd::Msg.Open_Error);
  // This open succeeds, yet the flag and the text still tell of job.pcr. A caller that tests the
  // flag after an open must have cleared any earlier error first.
  Open_Job_Files_Con(3, 0, 0);
  EXPECT_EQ(records::File_Of_Unit(3), "job.sym");
  EXPECT_TRUE(qd::Msg.Open_Error);
  EXPECT_EQ(qd::Msg.Text, " => Error opening file: job.pcr Unit: 1");
}

TEST_F(Job_Files_Test, ReflectionOutputNamedAfterWhereTheInputWasFound) {
  Touch("data.int");
  // With no job2.hkl present the search reaches data.int, a name not built from the job code. That
  // sets Hkl_Out_Names, and option 10 then writes hkl_out2.hkl instead of job2.hkl, so option 6
  // has to come first.
  Open_Job_Files_Con(6, 1, 2);
  EXPECT_TRUE(Hkl_Out_Names);
  Open_Job_Files_Con(10, 1, 2);
  EXPECT_EQ(records::File_Of_Unit(16), "hkl_out2.hkl");

  // Intensities in the data file itself: its own name comes first.
  records::Close_All();
  qd::Pcr_Pat(1).Int_Flag = true;
  qd::Pcr_Pat(1).Data_Ext = ".int";
  Open_Job_Files_Con(6, 1, 2);
  // There is no Reset since the first search, so the false shows that option 6 itself turns the
  // flag off again.
  EXPECT_FALSE(Hkl_Out_Names);
  EXPECT_EQ(records::File_Of_Unit(15), "data.int");
  Open_Job_Files_Con(10, 1, 2);
  EXPECT_EQ(records::File_Of_Unit(16), "job2.hkl");
}

TEST_F(Job_Files_Test, AppendingFilesKeepWhatTheyHold) {
  Touch("job.rpa", "first run\n");
  // Option 4 meets an existing file and must add to it; option 9 below finds none and must create
  // it.
  Open_Job_Files_Con(4, 0, 0);
  records::Write_Record(2, "second run");
  Open_Job_Files_Con(9, 0, 0);
  records::Write_Record(11, "saved");
  // Closing comes before reading back, so that records still held by the units are in the files.
  records::Close_All();
  EXPECT_EQ(Bytes("job.rpa"), "first run\nsecond run\n");
  EXPECT_EQ(Bytes("job.sav"), "saved\n");
}

// The pattern suffix of a run of several patterns ends with that run: the
// next control file opened starts a run whose single pattern writes job.prf.
TEST_F(Job_Files_Test, SuffixedNamesHoldForOneRun) {
  Touch("job.pcr");
  Open_Job_Files_Con(1, 0, 0);
  // Given after the control file is opened, because option 1 ends suffixed names; the other way
  // round the profile would be job.prf.
  Open_Job_Files_Con(1000, 0, 0);
  Open_Job_Files_Con(11, 1, 0);
  EXPECT_EQ(records::File_Of_Unit(17), "job_1.prf");
  records::Close_All();

  // No Reset here: opening the control file must drop the suffix by itself.
  Open_Job_Files_Con(1, 0, 0);
  EXPECT_FALSE(Multi_Pattern_Names);
  Open_Job_Files_Con(11, 1, 0);
  EXPECT_EQ(records::File_Of_Unit(17), "job.prf");
  EXPECT_FALSE(qd::Msg.Open_Error);
}

// A job code beginning "starting" is a job code like any other: its control
// file opens with what it holds, and nothing cuts it.
TEST_F(Job_Files_Test, StartingJobCodeKeepsItsControlFile) {
  for (const char* code : {"starting", "starting_set"}) {
    Reset(code);
    const std::string pcr = std::string(code) + ".pcr";
    Touch(pcr, "COMM PbSO4\n! Files\n");
    Open_Job_Files_Con(1, 0, 0);
    ASSERT_FALSE(qd::Msg.Open_Error);
    std::string line;
    EXPECT_EQ(records::Read_Record(1, line), records::Ok);
    EXPECT_EQ(line, "COMM PbSO4");
    records::Close_All();
    // Compared after closing, so the check covers the open, the read and the close: none of them
    // may change the control file.
    EXPECT_EQ(Bytes(pcr), "COMM PbSO4\n! Files\n");
  }
}
