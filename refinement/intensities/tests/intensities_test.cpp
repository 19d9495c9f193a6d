// The integrated-intensity file, its reader into the run arrays, the
// correction coefficients and the extinction models.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "qd/intensities/coefficients.hpp"
#include "qd/intensities/extinction.hpp"
#include "qd/intensities/int_file.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/phase_kind.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;
using namespace qd::intensities;

struct Stopped {};
std::vector<std::string> Messages;
void Record(std::string_view text) { Messages.emplace_back(text); }
void Throw_Stop(int) { throw Stopped{}; }

std::vector<std::string> File_Lines(const std::string& name) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/" + name);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

class Int_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Fresh_Run_State();
    Print_Message = Record;
    Stop_Run = Throw_Stop;
    Messages.clear();
    Dim.MaxPOINT = 400;
    Dim.MaxREFLX = 400;
    Dim.MaxPARAM = 10;
    Dim.MaxOVERL = 5;
    Dim.NPATT = 1;
    Allocate_Refinement_Arrays();
    Reset_Int_Data();
    for (int32_t j = 1; j <= 2; ++j) {
      Phase_Control& ph = Phase(j);
      ph.Spg_Symbol = "P n m a";
      vdl::symmetry::Set_SpaceGroup(ph.Spg_Symbol, ph.Spg);
      vdl::cell::Set_Crystal_Cell({8.482f, 5.398f, 6.959f}, {90.0f, 90.0f, 90.0f}, ph.Cell);
      Phase_Pat(j, 1).Irf = 4;
      Phase_Pat(j, 1).Contrib = 1;
      Phase_Pat(j, 1).RMub = 3.0f;
      Phase_Pat(j, 1).Jtyp = 1;
    }
  }
  static bool Stops(int32_t phase, const std::vector<std::string>& lines) {
    try {
      Read_Int_Lines(1, phase, lines, "t.int");
    } catch (const Stopped&) {
      return true;
    }
    return false;
  }
  static std::string All_Messages() {
    std::string all;
    for (const auto& m : Messages) all += m + "\n";
    return all;
  }
};

struct Expected {
  int32_t nref, nobserv;
  float sumf, sumf2, sumf2w, meanvar;
};

Expected Expected_For(const std::string& file) {
  for (const std::string& line : File_Lines("pbso4_expected.txt")) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string name;
    Expected e{};
    in >> name >> e.nref >> e.nobserv >> e.sumf >> e.sumf2 >> e.sumf2w >> e.meanvar;
    if (name == file) return e;
  }
  ADD_FAILURE() << "no expected line for " << file;
  return {};
}

// cctbx F^2 of PbSO4 in two layouts: F^2 with CR LF lines and an extra text,
// and F with a short format that the reader completes. Rows, counts, sums
// and the mean variance against the script's numpy values.
TEST_F(Int_Test, PbSO4FilesGiveTheScriptsSums) {
  for (const char* file : {"pbso4_f2.int", "pbso4_f.int"}) {
    SCOPED_TRACE(file);
    SetUp();
    const std::vector<std::string> lines = File_Lines(file);
    ASSERT_FALSE(Stops(1, lines)) << All_Messages();
    const Expected e = Expected_For(file);
    const Int_Phase_Data& d = Int_Data(1, 1);
    EXPECT_EQ(d.NREF, e.nref);
    EXPECT_EQ(d.Nobserv, e.nobserv);
    EXPECT_NEAR(d.SumF, e.sumf, 1e-5f * e.sumf);
    EXPECT_NEAR(d.SumF2, e.sumf2, 1e-5f * e.sumf2);
    EXPECT_NEAR(d.SumF2w, e.sumf2w, 1e-5f * e.sumf2w);
    EXPECT_NEAR(d.MeanVariance, e.meanvar, 1e-5f * e.meanvar);
    // The first reflection lands in the top row; (0 0 2) with its identity.
    const int32_t top = Dim.MaxREFLX;
    EXPECT_EQ(Arr.IREFS(top, 1), (1 << 27) + (1 << 24) + 128 * 65536 + 128 * 256 + 130);
    EXPECT_NEAR(Arr.REFS(top, 4, 1), 1.0f / 6.959f, 1e-6f);
    EXPECT_EQ(Arr.ICOD(top, 1), 1);
    if (std::string(file) == "pbso4_f2.int") {
      EXPECT_EQ(Arr.extraSXinfo(top, 1), " ref");
      EXPECT_FLOAT_EQ(Arr.FOBS(top, 1), 1028.42f);
    } else {
      EXPECT_NE(All_Messages().find("(3i4,2f10.3,i4,3f8.0)"), std::string::npos);
      EXPECT_NEAR(Arr.FOBS(top, 1), 32.069f * 32.069f, 1e-3f);
    }
  }
}

// Two phases in one pattern: the second starts below the first's rows and
// counts only its own; reflections forbidden in the group are excluded.
TEST_F(Int_Test, SecondPhaseFollowsTheFirst) {
  const std::vector<std::string> f1 = Split(
      "t\n(3i4,2f8.2,i4)\n1.0 0 0\n   0   0   2   90.00    2.00   1\n"
      "   1   0   0   50.00    3.00   1\n   2   0   0   40.00    2.00  25\n");
  ASSERT_FALSE(Stops(1, f1)) << All_Messages();
  EXPECT_EQ(Int_Data(1, 1).NREF, 3);
  // (1 0 0) is absent in P n m a: excluded and listed; Cod 25 excluded.
  EXPECT_EQ(Arr.ICOD(Dim.MaxREFLX - 1, 1), 0);
  EXPECT_FLOAT_EQ(Arr.SIGM(Dim.MaxREFLX - 1, 1), 3.0f);
  EXPECT_EQ(Arr.ICOD(Dim.MaxREFLX - 2, 1), 0);
  EXPECT_EQ(Int_Data(1, 1).Nobserv, 1);
  const std::vector<std::string> f2 = Split(
      "t2\n(3i4,2f8.2,i4)\n1.0\n   0   2   0   10.00    1.00   1\n\nend of the data\n");
  ASSERT_FALSE(Stops(2, f2)) << All_Messages();
  EXPECT_EQ(Int_Data(2, 1).NREF, 1);  // the blank line after the last reflection ends the data
  EXPECT_EQ(Arr.IREFS(Dim.MaxREFLX - 3, 1) >> 27, 2);
}

// A blank line before more reflections, which fixed columns would read as
// the null indices that end the data, stops the read naming its line.
TEST_F(Int_Test, ABlankLineBeforeMoreReflectionsStops) {
  const std::vector<std::string> f = Split(
      "t\n(3i4,2f8.2,i4)\n1.0 0 0\n   0   0   2   90.00    2.00   1\n\n"
      "   0   4   0   10.00    1.00   1\n");
  EXPECT_TRUE(Stops(1, f));
  EXPECT_NE(All_Messages().find(" => t.int, line 5: a blank line stands before the reflection of line 6"),
            std::string::npos)
      << All_Messages();
}

// The half-wavelength fraction (x-Lambda/2, slot 35) gives each reflection
// its code for the companion 2h (in P n m a every 2h is allowed); a value in
// the slot of Ext7 gives none.
TEST_F(Int_Test, HalfWavelengthCompanionsFollowTheFraction) {
  const std::vector<std::string> f = Split(
      "t\n(3i4,2f8.2,i4)\n1.0 0 0\n   0   0   2   90.00    2.00   1\n   0   1   1   50.00    2.00   2\n");
  for (int32_t slot : {19, 35}) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    SetUp();
    Phase_Value(1, 35, 1) = 0.0f;
    Phase_Value(1, slot, 1) = 0.1f;
    ASSERT_FALSE(Stops(1, f)) << All_Messages();
    EXPECT_EQ(Arr.IWW(Dim.MaxREFLX, 1), slot == 35 ? 1 : 0);
    EXPECT_EQ(Arr.IWW(Dim.MaxREFLX - 1, 1), slot == 35 ? 2 : 0);
  }
  Phase_Value(1, 35, 1) = 0.0f;
}

// Files that must stop with a message naming the file and the line.
TEST_F(Int_Test, HostileFilesStopNamingTheLine) {
  struct Case {
    const char* what;
    const char* text;
    const char* needle;
  };
  const Case cases[] = {
      {"empty", "", "Error reading the format item"},
      {"no format", "title\nno format here\n", "Error reading the format item"},
      {"bad format", "t\n(3i4,2q8.2)\n1.0\n", "line 2"},
      {"nested format without reals", "t\n((((((((((((((((((((((((((((3i4))))))))))))))))))))))))))))\n1.0\n",
       "line 2: the data format ((((((((((((((((((((((((((((3i4)))))))))))))))))))))))))))) gives the code (Cod)"},
      {"format nested too deeply once completed",
       "t\n((((((((((((((((((((((((((((i4)))))))))))))))))))))))))))\n1.0\n", "line 2"},
      {"bad control", "t\n(3i4,2f8.2,i4)\n1.0 x 0\n   0   0   2   90.00    2.00   1\n", "line 3"},
      {"h = 200",
       "t\n(3i4,2f8.2,i4)\n1.0 0 0\n   0   0   2   90.00    2.00   1\n 200   0   2   90.00    2.00   1\n",
       "line 5"},
      {"nothing read", "t\n(3i4,2f8.2,i4)\n1.0 0 0\n", "Zero reflections"},
      {"cluster beyond the sphere",
       "t\n(3i4,2f8.2,i4)\n3.0 0 2\n0.8 0.0 0.0\n   0   0  12   90.00    2.00   1\n",
       "Error in the list of reflections"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Phase_Pat(1, 1).Jtyp = 0;
    EXPECT_TRUE(Stops(1, Split(c.text)));
    EXPECT_NE(All_Messages().find(c.needle), std::string::npos) << All_Messages();
  }
  // A repeat of 10^9 in the format reads only the items of a line.
  SetUp();
  EXPECT_FALSE(Stops(1, Split("t\n(3i4,2f8.2,i4,1000000000f8.2)\n1.0\n   0   0   2   90.00    2.00   1\n")));
  EXPECT_EQ(Int_Data(1, 1).NREF, 0 + 1);
}

// Commas between the values of the files' lines: on a reflection line (of
// fixed columns) every one is refused naming the file, the line and the
// field, the last line too (never taken for the end of the list); on a
// k-vector line (free format) they separate the values as blanks do.
TEST(Int_File_Commas, ReflectionsAreRefusedAndVectorsRead) {
  const auto lines_of = [](const std::string& name) {
    std::ifstream in(std::string(QS_SOURCE_DIR) + "/" + name);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  const auto with_commas = [](const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const bool ends_value = line[i] != ' ' && i + 1 < line.size() && line[i + 1] == ' ' &&
                              line.find_first_not_of(' ', i + 1) != std::string::npos;
      out += line[i];
      if (ends_value) out += ',';
    }
    return out;
  };
  const struct {
    const char* file;
    int32_t nvk;
    std::size_t first_row;  // 0-based
  } files[] = {{"examples/afm_domains_sxtal/afm_domains.int", 0, 3},
               {"programs/qd2k/tests/data/modmag_betas.int", 1, 5}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const std::vector<std::string> clean = lines_of(f.file);
    ASSERT_GT(clean.size(), f.first_row);
    Int_Context ctx;
    ctx.file = "job.int";
    ctx.Nvk = f.nvk;
    Int_Header h;
    std::vector<Int_Row> rows;
    ASSERT_TRUE(Parse_Int_File(clean, ctx, h, rows).ok);
    const std::vector<Int_Row> clean_rows = rows;
    for (std::size_t at = f.first_row; at < clean.size(); ++at) {
      std::vector<std::string> lines = clean;
      lines[at] = with_commas(lines[at]);
      const Int_Result r = Parse_Int_File(lines, ctx, h, rows);
      const std::string line = "job.int, line " + std::to_string(at + 1) + ":";
      ASSERT_FALSE(r.ok) << lines[at];
      EXPECT_NE(r.message.find(line), std::string::npos) << r.message;
      EXPECT_NE(r.message.find("(field "), std::string::npos) << r.message;
    }
    if (f.nvk == 0) continue;
    std::vector<std::string> lines = clean;
    lines[f.first_row - 1] = "1, 0.0,0.0,0.0";
    ASSERT_TRUE(Parse_Int_File(lines, ctx, h, rows).ok);
    ASSERT_EQ(rows.size(), clean_rows.size());
    ASSERT_EQ(h.kvec.size(), 1u);
    EXPECT_EQ(h.kvec[0], (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
  }
}

// Through the job-file opener: the job code, the phase number and ".hkl";
// a missing file stops with the names tried.
TEST_F(Int_Test, ReadsTheJobFileAndReportsAMissingOne) {
  const std::string code = fixture::Scratch_Dir() + "/intjob";
  Pcr.File_Names[0] = code;
  {
    std::ofstream out(code + "1.hkl");
    out << "t\n(3i4,2f8.2,i4)\n1.0\n   0   0   2   90.00    2.00   1\n";
  }
  Read_Int_Data(1, 1);
  EXPECT_EQ(Int_Data(1, 1).NREF, 1);
  EXPECT_FALSE(records::Is_Connected(15));
  std::remove((code + "1.hkl").c_str());
  bool stopped = false;
  try {
    Read_Int_Data(1, 1);
  } catch (const Stopped&) {
    stopped = true;
  }
  EXPECT_TRUE(stopped);
  EXPECT_NE(All_Messages().find("Error opening a (hkl)-file"), std::string::npos) << All_Messages();
}

TEST_F(Int_Test, FormatFieldsAndCompletion) {
  EXPECT_EQ(Count_Real_Fields("(3i4,2f10.2,i4,3f8.2)"), 5);
  EXPECT_EQ(Count_Real_Fields("(3i4,f10.2,2x,F8.2)"), 2);
  EXPECT_EQ(Count_Real_Fields("(3i4,i4)"), 0);
  EXPECT_EQ(Complete_Format("(3i4,2f8.2,i4,2f8.2)", 1), "(3i4,2f8.2,i4,2f8.2,1f8.0)");
}

// Flipping ratios with UB and nuclear structure factors, and a propagation
// vector file whose vector number is out of range.
TEST_F(Int_Test, FlippingRatiosAndVectors) {
  const std::vector<std::string> f = Split(
      "flip\n(3i4,2f8.4,i4,6f8.3)\n1.0 2 0 0.0 0.9 1 0 1\n1 0 0\n0 1 0\n0 0 1\n"
      "   0   2   0  1.5000  0.0100   1   1.000   2.000   3.000   4.000   5.000   6.000\n");
  ASSERT_FALSE(Stops(1, f)) << All_Messages();
  const int32_t n = Dim.MaxREFLX;
  EXPECT_FLOAT_EQ(Int_Data(1, 1).polarp, 1.0f);
  EXPECT_FLOAT_EQ(Int_Data(1, 1).polarm, 0.9f);
  EXPECT_FLOAT_EQ(Arr.GAM(n, 1), 1.0f);  // (0 2 0) perpendicular to the third axis
  EXPECT_FLOAT_EQ(Arr.REFS(n, 5, 1), 1.0f);
  EXPECT_FLOAT_EQ(Arr.REFS(n, 6, 1), 2.0f);
  EXPECT_FLOAT_EQ(Arr.REFS(n, 3, 1), 5.0f);
  EXPECT_FLOAT_EQ(Int_Data(1, 1).SumF2, 0.5f);
  SetUp();
  Phase(1).Nvk = 1;
  Phase(1).Prop_Vectors[0] = {0.0f, 0.0f, 0.5f};
  const std::string head = "k\n(4i4,2f8.2,i4)\n1.0 0 0\n1\n1 0.0 0.0 0.5\n";
  ASSERT_FALSE(Stops(1, Split(head + "   0   0   0   1   10.00    1.00   1\n"))) << All_Messages();
  EXPECT_NEAR(Arr.REFS(Dim.MaxREFLX, 4, 1), 0.25f / 6.959f, 1e-6f);
  EXPECT_EQ(Int_Data(1, 1).Nobserv_Sat, 1);
  SetUp();
  Phase(1).Nvk = 1;
  EXPECT_TRUE(Stops(1, Split(head + "   0   0   2   2   10.00    1.00   1\n")));
  EXPECT_NE(All_Messages().find("line 6"), std::string::npos);
}

// One sigma rule for every kind of row, and so a finite, positive weight
// for each: the sigma as read, of F2, of a row with propagation vectors or
// of a flipping ratio; an amplitude F of sigma(F) gives sigma(F^2) = 2 F
// sigma(F), and never below sigma(F)^2 (the whole of it at F = 0); a sigma
// of 0 or a negative one is refused naming the file, the line and the
// reflection.
TEST_F(Int_Test, EveryKindOfRowTakesTheOneSigmaRule) {
  struct Case {
    const char* what;
    int32_t nvk;
    const char* head;  // title, format and control line (and vectors)
    const char* row;
    float value, sigma;  // as stored
  };
  const char* const f2 = "t\n(3i4,2f8.2,i4)\n1.0 0 0\n";
  const char* const f1 = "t\n(3i4,2f8.2,i4)\n1.0 1 0\n";
  const char* const kv = "k\n(4i4,2f8.2,i4)\n1.0 1 0\n1\n1 0.0 0.0 0.5\n";
  const char* const k2 = "k\n(4i4,2f8.2,i4)\n1.0 0 0\n1\n1 0.0 0.0 0.5\n";
  const char* const fr = "flip\n(3i4,2f8.4,i4,5f8.3)\n1.0 2 0 1.0 1.0 0 0 0\n";
  const Case cases[] = {
      {"F2", 0, f2, "   0   0   2   90.00    0.50   1", 90.0f, 0.5f},
      {"F", 0, f1, "   0   0   2    3.00    0.50   1", 9.0f, 3.0f},
      {"F = 0", 0, f1, "   0   0   2    0.00    0.50   1", 0.0f, 0.25f},
      {"F below sigma(F) / 2", 0, f1, "   0   0   2    0.10    0.50   1", 0.01f, 0.25f},
      {"F at sigma(F) / 2", 0, f1, "   0   0   2    0.25    0.50   1", 0.0625f, 0.25f},
      {"F2 with vectors", 1, k2, "   0   0   0   1   90.00    0.50   1", 90.0f, 0.5f},
      {"F with vectors", 1, kv, "   0   0   0   1    4.00    0.25   1", 16.0f, 2.0f},
      {"F = 0 with vectors", 1, kv, "   0   0   0   1    0.00    0.50   1", 0.0f, 0.25f},
      {"flipping ratio", 0, fr, "   0   2   0  1.5000  0.0100   1   1.000   2.000   3.000   4.000   5.000",
       1.5f, 0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Phase(1).Nvk = c.nvk;
    Phase(1).Prop_Vectors[0] = {0.0f, 0.0f, 0.5f};
    ASSERT_FALSE(Stops(1, Split(std::string(c.head) + c.row + "\n"))) << All_Messages();
    EXPECT_FLOAT_EQ(Arr.FOBS(Dim.MaxREFLX, 1), c.value);
    EXPECT_FLOAT_EQ(Arr.SIGM(Dim.MaxREFLX, 1), c.sigma);
    // A sigma of 0 or below is refused, whatever the kind: the field after
    // the value (columns 21-28, or 25-32 after the vector number).
    for (const char* bad : {"    0.00", "   -0.50"}) {
      SCOPED_TRACE(bad);
      SetUp();
      Phase(1).Nvk = c.nvk;
      Phase(1).Prop_Vectors[0] = {0.0f, 0.0f, 0.5f};
      std::string row = c.row;
      row.replace(c.nvk != 0 ? 24 : 20, 8, bad);
      const std::string text = std::string(c.head) + row + "\n";
      const auto line = std::count(text.begin(), text.end(), '\n');
      EXPECT_TRUE(Stops(1, Split(text)));
      EXPECT_NE(All_Messages().find("t.int, line " + std::to_string(line) + ": the sigma of reflection"),
                std::string::npos)
          << All_Messages();
      EXPECT_NE(All_Messages().find("a standard uncertainty is positive"), std::string::npos)
          << All_Messages();
    }
  }
}

// The extra information of a row ends where its comment begins, a mark
// glued to the last number too.
TEST_F(Int_Test, TheExtraTextEndsAtAComment) {
  const std::vector<std::string> f = Split(
      "t\n(3i4,2f8.2,i4,3f8.2)\n0.9 0 0\n"
      "   0   0   2    7.55    0.65   1    0.00    0.00    0.00!\n"
      "   0   0   4    1.00    0.10   1    0.00    0.00    0.00#9\n"
      "   0   0   6    2.00    0.20   1    0.00    0.00    0.00 ref ! a note\n");
  ASSERT_FALSE(Stops(1, f)) << All_Messages();
  ASSERT_EQ(Int_Data(1, 1).NREF, 3) << All_Messages();
  const int32_t n = Dim.MaxREFLX;
  EXPECT_EQ(vdl::Trimmed(Arr.extraSXinfo(n, 1), vdl::Trim::Both), "");
  EXPECT_EQ(vdl::Trimmed(Arr.extraSXinfo(n - 1, 1), vdl::Trim::Both), "");
  EXPECT_EQ(vdl::Trimmed(Arr.extraSXinfo(n - 2, 1), vdl::Trim::Both), "ref");
}

// The data reduction ends its flipping-ratio format with a text field, where
// a dubious group's mark stands: the file reads as written, the numbers
// missing after the text read as absent and the mark is the extra text.
TEST_F(Int_Test, FlippingRatiosOfTheDataReductionReadAsWritten) {
  ASSERT_FALSE(Stops(1, File_Lines("redux_pbso4_flipping.int"))) << All_Messages();
  ASSERT_EQ(Int_Data(1, 1).NREF, 3) << All_Messages();
  EXPECT_FLOAT_EQ(Int_Data(1, 1).polarp, 0.94f);
  struct Row {
    int32_t h, k, l;
    float R, sigma, gam;
    bool dubious;
  };
  const Row rows[] = {{2, 0, 0, 1.25f, 0.02f, 0.94055f, false},
                      {1, 1, 1, 1.25f, 0.15f, 0.99547f, true},
                      {0, 2, 0, 0.80f, 0.03f, 0.98557f, false}};
  int32_t n = Dim.MaxREFLX;
  for (const Row& r : rows) {
    const int32_t id = Arr.IREFS(n, 1) & 0xFFFFFF;
    EXPECT_EQ(id, (r.h + 128) * 65536 + (r.k + 128) * 256 + (r.l + 128)) << r.h << r.k << r.l;
    EXPECT_FLOAT_EQ(Arr.FOBS(n, 1), r.R);
    EXPECT_FLOAT_EQ(Arr.SIGM(n, 1), r.sigma);
    EXPECT_FLOAT_EQ(Arr.GAM(n, 1), r.gam);
    EXPECT_EQ(Arr.ICOD(n, 1), 1);
    for (int32_t c = 1; c <= 3; ++c) EXPECT_FLOAT_EQ(Arr.REFS(n, c, 1), 0.0f);
    EXPECT_EQ(vdl::Trimmed(Arr.extraSXinfo(n, 1), vdl::Trim::Both), r.dubious ? "<- Dubious reflection" : "");
    --n;
  }
}

TEST(Coefficients, TableValues) {
  EXPECT_FLOAT_EQ(BC_Lorentz_B(0.75f), 0.15f);
  EXPECT_FLOAT_EQ(BC_Lorentz_B(1.0f), 0.1375f);
  EXPECT_FLOAT_EQ(BC_Lorentz_B(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(BC_Lorentz_B(-1.0f), 0.45f);
  EXPECT_FLOAT_EQ(BC_Gauss_A(1.0f), 1.3f);
  EXPECT_FLOAT_EQ(BC_Gauss_A(-1.0f), 0.34f);
  EXPECT_FLOAT_EQ(BC_Gauss_B(1.0f), -0.005f);
  float f = 0.0f;
  Cluster_LP_Factor(1, 0.8f, 0.0f, 0.0f, 0.5f, std::sqrt(0.5f), f);
  const float lorentz = 1.0f / (2.0f * 0.5f * std::sqrt(0.5f));
  EXPECT_NEAR(f, lorentz * std::exp(-0.0f), 1e-6f);
  Cluster_LP_Factor(0, 0.8f, 0.3f, 0.0f, 0.5f, std::sqrt(0.5f), f);
  EXPECT_NEAR(f, lorentz * 0.7f, 1e-5f);
  EXPECT_FLOAT_EQ(Orientation_Gam({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 0, 0, 3), 0.0f);
}

// Extinction factors against cctbx (isotropic Shelx-like) and the numpy
// Becker-Coppens values, and the derivatives against central differences.
TEST_F(Int_Test, ExtinctionAgainstTheScript) {
  Arr.IHKL(1, 1) = 0;
  int32_t cases = 0;
  for (const std::string& line : File_Lines("extinction_expected.txt")) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    float hkl[3], f2, lambda, x1, x2, y;
    int32_t model;
    in >> hkl[0] >> hkl[1] >> hkl[2] >> f2 >> lambda >> model >> x1 >> x2 >> y;
    Phase(1).Ext_Model = model;
    Phase_Value(1, 13, 1) = x1;
    Phase_Value(1, 14, 1) = x2;
    const vdl::reflections::Hkl_R h{hkl[0], hkl[1], hkl[2]};
    const float s = vdl::reflections::Get_Hkl_S_R(h, Phase(1).Cell);
    float path = 0.0f, x = 0.0f;
    ASSERT_TRUE(CW_Path_Factor(s, lambda, Phase(1).Cell.Direct_Volume, path, x));
    Arr.REFS(1, 1, 1) = path;
    Arr.REFS(1, 2, 1) = model == 2 ? BC_Gauss_A(x) : BC_Lorentz_A(x);
    Arr.REFS(1, 3, 1) = model == 2 ? BC_Gauss_B(x) : BC_Lorentz_B(x);
    Arr.FF(1, 1) = f2;
    Calc_Extinction(1, 1, 1, hkl, s * s, lambda);
    EXPECT_NEAR(Arr.CORR(1, 1), y, 2e-5f) << line;
    // Derivatives of the first two parameters by central differences.
    Phase_Param_No(1, 13, 1) = 1;
    Phase_Param_No(1, 14, 1) = model == 1 ? 0 : 2;
    Calc_Extinction(1, 1, 1, hkl, s * s, lambda);
    const float y0 = Arr.CORR(1, 1);
    for (int32_t j = 1; j <= (model == 1 ? 1 : 2); ++j) {
      const float analytic = Arr.DERIV(j) * y0 / f2;  // dy/dx
      float& p = Phase_Value(1, 12 + j, 1);
      const float keep = p, step = 0.005f * std::abs(keep);
      p = keep + step;
      Calc_Extinction(1, 1, 1, hkl, s * s, lambda);
      const float up = Arr.CORR(1, 1);
      p = keep - step;
      Calc_Extinction(1, 1, 1, hkl, s * s, lambda);
      const float down = Arr.CORR(1, 1);
      p = keep;
      const float numeric = (up - down) / (2.0f * step);
      EXPECT_NEAR(analytic, numeric, 5e-3f * std::abs(numeric) + 3e-7f / step) << line << " parameter " << j;
    }
    Phase_Param_No(1, 13, 1) = Phase_Param_No(1, 14, 1) = 0;
    ++cases;
  }
  EXPECT_GT(cases, 20);
}

TEST_F(Int_Test, ExtinctionGuards) {
  float hkl[3] = {2.0f, 0.0f, 0.0f};
  Arr.REFS(1, 6, 1) = 0.0f;
  Arr.IHKL(1, 1) = 0;
  Arr.FF(1, 1) = 100.0f;
  // Beyond the limiting sphere: y0 and the warning.
  Phase(1).Ext_Model = 1;
  Calc_Extinction(1, 1, 1, hkl, 4.0f, 1.0f);
  EXPECT_FLOAT_EQ(Arr.CORR(1, 1), 1.0f);
  EXPECT_TRUE(Pending_Warning_Flag);
  EXPECT_NE(Pending_Warning.find("Check cell parameters"), std::string::npos) << Pending_Warning;
  // A negative isotropic parameter is used and kept as 1e-5.
  Phase_Value(1, 13, 1) = -0.3f;
  Calc_Extinction(1, 1, 1, hkl, 0.05f, 1.0f);
  EXPECT_FLOAT_EQ(Phase_Value(1, 13, 1), 1.0e-5f);
  // Becker-Coppens with Ext2 = 0: refused by the check, y = 1 in a cycle.
  Phase(1).Ext_Model = 2;
  Phase_Value(1, 13, 1) = 0.3f;
  Phase_Value(1, 14, 1) = 0.0f;
  EXPECT_FALSE(Check_Extinction_Model(1, 1).empty());
  Pending_Warning.clear();
  Calc_Extinction(1, 1, 1, hkl, 0.05f, 1.0f);
  EXPECT_FLOAT_EQ(Arr.CORR(1, 1), 1.0f);
  EXPECT_NE(Pending_Warning.find("Ext2"), std::string::npos);
  // Peak clusters take column 1 as it is.
  Int_Data(1, 1).iPow = 2;
  Arr.REFS(1, 1, 1) = 7.5f;
  Calc_Extinction(1, 1, 1, hkl, 0.05f, 1.0f);
  EXPECT_FLOAT_EQ(Arr.CORR(1, 1), 7.5f);
}

}  // namespace
