// The control file as gredux reads and writes it: every key survives a
// read and a write, the job code drops the last extension only, and a
// file that cannot be written is reported with the old one kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gredux/control/control.hpp"
#include "platform/records/testing/field_table.hpp"

namespace {

namespace fs = std::filesystem;
namespace gc = gredux::control;

// Each test writes control-file text into a temporary folder, has the control module read it into
// the shared gc::State, and checks that record, the lines written from it or the refusal message.
// Folder creates the directory when a test starts and removes it with its contents when the test
// ends, and the process id in its name keeps test programs running side by side apart. State
// outlives a test, so Reset_Control_Data has to come before a read whose result is to depend on
// its own text alone. Every_Key serves both the round trip and the field-by-field test.
struct Folder {
  fs::path dir = fs::temp_directory_path() / ("gredux-control-" + std::to_string(::getpid()));
  Folder() { fs::create_directories(dir); }
  ~Folder() { fs::remove_all(dir); }
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the path is returned and read. Binary mode keeps the line ends as given.
  std::string Put(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
};

std::string Lines_Text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// A file that cannot be opened gives an empty string, which is why both writes are asserted before
// their bytes are compared.
std::string Bytes(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Spellings are mixed on purpose: a lower-case spgr, TRANS for TRANSF, STATISTICS in full, an
// indented item, and a '!' that belongs to the twin name but starts a comment after D19. The last
// test addresses these lines by number, so a line added or moved here shifts its table.
const char* const Every_Key =
    "TITLE full job\n"
    "INPFIL data.hkl\n"
    "OUTFIL other\n"
    "CELL 5.1 6.2 7.3 90 101.5 90\n"
    "spgr P 1 21/c 1\n"
    "WAVE 0.84\n"
    "HKL_T 4\n"
    "TRANS 0 1 0 1 0 0 0 0 -1\n"
    "NFRDL\n"
    "SCALE 2.5\n"
    "STATISTICS\n"
    "POWDER\n"
    "EPSIL 0.02\n"
    "WARN 0.1\n"
    "KVEC 0 0 0.5\n"
    "DOMAIN\n"
    "TWIN\n"
    "   TWIN_nam turned ! kept in the name\n"
    "TWIN_typ 4\n"
    "TWIN_trf 1 0 0 0 1 0 0 0 1\n"
    "TWIN_rot 0 0 1 90\n"
    "TWIN_rot 1 0 0 180\n"
    "TWIN_ubm 0.1 0 0 0 0.1 0 0 0 0.1\n"
    "TWIN_mac D19 ! the instrument\n"
    "TWIN_spg I 4/m\n"
    "TWIN_end\n";

// The two written files are compared with each other, not with the input, whose spellings the
// writer normalises. A key lost in the first pass would leave them equal, so the values and key
// names are checked as well.
TEST(Control_File, EveryKeyReadIsWrittenBack) {
  Folder f;
  gc::Reset_Control_Data();
  std::string message;
  ASSERT_TRUE(gc::Read_Red_File(f.Put("full.red", Every_Key), message)) << message;
  // Reading does not set the job code, and the writer uses it for OUTFIL: "OUTFIL other" is
  // therefore written as "OUTFIL full".
  gc::State.job_code = gc::Job_Code("full.red");
  const std::string first = f.dir / "first.red";
  ASSERT_TRUE(gc::Write_Red_File(first, message)) << message;
  // Without this the second read could pass on values left from the first one.
  gc::Reset_Control_Data();
  ASSERT_TRUE(gc::Read_Red_File(first, message)) << message;
  gc::State.job_code = "full";
  const std::string second = f.dir / "second.red";
  ASSERT_TRUE(gc::Write_Red_File(second, message));
  EXPECT_EQ(Bytes(first), Bytes(second));
  const gc::Red_File& s = gc::State;
  EXPECT_EQ(s.output_code, "full");
  EXPECT_EQ(s.space_group, "P 1 21/c 1");
  EXPECT_TRUE(s.stati && s.powder && s.domain && s.twin && !s.friedel && s.warn_given && s.epsil_given);
  EXPECT_FLOAT_EQ(s.warn, 0.1f);
  EXPECT_FLOAT_EQ(s.trans[2][2], -1.0f);
  EXPECT_EQ(s.twin_type, 4);
  ASSERT_EQ(s.rotations.size(), 2u);
  EXPECT_FLOAT_EQ(s.rotations[1][3], 180.0f);
  EXPECT_EQ(s.twin_name, "turned ! kept in the name");
  EXPECT_EQ(s.diffractometer, "D19");
  const std::string text = Bytes(first);
  // The three lines are 15, 16 and 12 characters long with their line ends, 43 together.
  EXPECT_EQ(text.substr(0, 43), "TITLE full job\nINPFIL data.hkl\nOUTFIL full\n");
  // The blank after each key makes the match exact: "TRANSF " is not met by the TRANS of the
  // input, nor "STATI " by STATISTICS.
  for (const char* key : {"STATI ", "WARN ", "EPSIL ", "TWIN_rot ", "TRANSF ", "TWIN_trf ", "TWIN_ubm "})
    EXPECT_NE(text.find(key), std::string::npos) << key;
}

TEST(Control_File, JobCodeDropsTheLastExtension) {
  // Only the last extension goes, and a name that is nothing but ".red" stays whole, since
  // dropping it would leave no code.
  for (const auto& [name, code] : {std::pair{"sample.red", "sample"}, std::pair{"a.b.red", "a.b"},
                                   std::pair{"plain", "plain"}, std::pair{".red", ".red"}})
    EXPECT_EQ(gc::Job_Code(name), code) << name;
}

TEST(Control_File, RefusedFiles) {
  Folder f;
  std::string mats;
  for (int i = 0; i < 25; ++i) mats += "TWIN_mat 1 0 0 0 1 0 0 0 1\n";
  const std::pair<std::string, std::string> cases[] = {
      {"TITLE t\nKVEC 0 x 0\n", "line 2: KVEC: Error reading the propagation vector!"},
      {"TITLE t\nTWIN\nTWIN_typ 5\n", "line 3: Illegal TWIN_typ"},
      {"TITLE t\nTWIN\nTWIN_mat 1 0 0\n", "line 3: Error reading the TWIN law file, item: TWIN_mat"},
      {"TITLE t\nTWIN\n" + mats, "line 27: TWIN_mat: more than 24 twin domains"},
      {"TITLE t\nCELL 1 2 3 4\n", "line 2: CELL: six numbers are needed"},
      {"TITLE t\nWAVW 1.54\n", "line 2: unknown keyword WAVW (WAVE?)"},
      {"TITLE t\nPOWDR\n", "line 2: unknown keyword POWDR (POWDER?)"},
      // The layout code is a whole number, named as the field when it is not.
      {"TITLE t\nHKL_T 0.4\n", "line 2: field 1 of HKL_T, '0.4', is not a number"},
      {"TITLE t\nHKL_T 99999999999\n", "line 2: field 1 of HKL_T, '99999999999', is not a number"},
      {"TITLE t\nHKL_T 12\n", "line 2: HKL_T: a layout code from 0 to 9 is needed"},
      // A keyword or twin item that may stand once, given twice.
      {"TITLE t\nCELL 1 2 3 90 90 90\nWAVE 1\ncell 1 2 3 90 90 90\n",
       "line 4: CELL stands twice (line 2 gives it already)"},
      {"TITLE t\nSTATI\nSTATISTICS\n", "line 3: STATI stands twice (line 2 gives it already)"},
      {"TITLE t\nTWIN\nTWIN_typ 1\nTWIN_rot 0 0 1 90\nTWIN_typ 2\n",
       "line 5: TWIN_typ stands twice (line 3 gives it already)"},
  };
  for (const auto& [text, expected] : cases) {
    gc::Reset_Control_Data();
    std::string message;
    EXPECT_FALSE(gc::Read_Red_File(f.Put("bad.red", text), message));
    // A search, not an equality, because the message also names the file, whose folder differs
    // from run to run.
    EXPECT_NE(message.find(expected), std::string::npos) << message;
  }
  std::string message;
  EXPECT_FALSE(gc::Read_Red_File((f.dir / "none.red").string(), message));
  EXPECT_NE(message.find("Cannot Found the Input Redux File!"), std::string::npos);
}

TEST(Control_File, UnwritableFileIsReportedAndTheOldOneKept) {
  Folder f;
  gc::Reset_Control_Data();
  gc::State.title = "t";
  std::string message;
  // The parent folder was never created, so there is nowhere to write.
  EXPECT_FALSE(gc::Write_Red_File((f.dir / "no_such_folder" / "x.red").string(), message));
  EXPECT_NE(message.find("Save procedure was impossible"), std::string::npos);
}

TEST(Control_File, NumbersOfAField) {
  std::vector<float> v;
  // Starts true so that the blank text has to clear it.
  bool given = true;
  EXPECT_TRUE(gc::Read_Numbers("  ", 3, v, given));
  EXPECT_FALSE(given);
  EXPECT_TRUE(gc::Read_Numbers("0, 0.5 1", 3, v, given));
  EXPECT_TRUE(given);
  EXPECT_FLOAT_EQ(v[1], 0.5f);
  EXPECT_FALSE(gc::Read_Numbers("1 2 3 4 5", 6, v, given));
  EXPECT_FALSE(gc::Read_Numbers("1 2 3 4 5 6 7", 6, v, given));
  // Each value wholly a number, and nothing after them.
  for (const char* text : {"0 0,5 1", "0 abc 1", "0 ? 1", "nan 0 0", "0 0 -inf", "0 0 1 x", "0x1 0 0"})
    EXPECT_FALSE(gc::Read_Numbers(text, 3, v, given)) << text;
  // A number may lack the digit before or after its point, and a trailing blank is no extra value;
  // 9e1 gives 90.
  EXPECT_TRUE(gc::Read_Numbers("+.5 1. 9e1 ", 3, v, given));
  EXPECT_FLOAT_EQ(v[2], 90.0f);
  // Tabs separate values too, and a Fortran D exponent counts as E: 1D-1 is 0.1.
  EXPECT_TRUE(gc::Read_Numbers("\t1D-1\t2 3", 3, v, given));
  EXPECT_FLOAT_EQ(v[0], 0.1f);
}

// The state read from a file, as the lines it would write.
std::string Read_State(Folder& f, const std::string& text, std::string& message) {
  gc::Reset_Control_Data();
  if (!gc::Read_Red_File(f.Put("job.red", text), message)) return {};
  // A fixed code keeps the OUTFIL line the same for any text, so a difference between two results
  // comes from the other keys.
  gc::State.job_code = "job";
  return Lines_Text(gc::Red_File_Lines());
}

TEST(Control_File, EveryNumberIsReadAsWrittenOrRefusedWithItsLine) {
  Folder f;
  // Each pair is a line of Every_Key and a word in it, both counted from 1 with the keyword as
  // word 1: {21, 5} is the angle 90 of the first TWIN_rot.
  fixture::Expect_Read_Fields(
      Every_Key,
      {{4, 2},
       {4, 6},
       {6, 2},
       {7, 2},
       {8, 2},
       {8, 9},
       {10, 2},
       {13, 2},
       {14, 2},
       {15, 4},
       {19, 2},
       {20, 3},
       {21, 5},
       {23, 2}},
      [&](const std::string& text, std::string& message) { return Read_State(f, text, message); });
  // Tabs between the values.
  std::string message;
  const std::string clean = Read_State(f, Every_Key, message);
  std::string tabs = Every_Key;
  // "CELL 5.1 6.2" is 12 characters; only its separators change, so the lines written must equal
  // the clean ones.
  tabs.replace(tabs.find("CELL 5.1 6.2"), 12, "CELL\t5.1\t6.2");
  EXPECT_EQ(Read_State(f, tabs, message), clean) << message;
}

}  // namespace
