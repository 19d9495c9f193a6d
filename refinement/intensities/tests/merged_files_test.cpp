// The files written from the run's reflections: the merged intensity file of
// a magnetic phase and the grouped integrated intensities, each read back
// through the integrated-intensity parser.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "qd/intensities/grouped.hpp"
#include "qd/intensities/int_file.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/merge.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;
using namespace qd::intensities;

std::vector<std::string> Messages;

std::vector<std::string> Lines_Of(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

bool Exists(const std::string& file) { return std::ifstream(file).good(); }

class Files_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Fresh_Run_State();
    Messages.clear();
    Print_Message = [](std::string_view t) { Messages.emplace_back(t); };
    Dim.MaxPOINT = 100;
    Dim.MaxREFLX = 100;
    Dim.MaxPARAM = 10;
    Dim.MaxOVERL = 5;
    Dim.NPATT = 1;
    Allocate_Refinement_Arrays();
    Pcr.Pcr_Title = "Merged test job";
    Reset_Int_Data();
    Phase(1).Phase_Name = "Magnetic phase";
    vdl::symmetry::Set_SpaceGroup("P 1", Phase(1).Spg);
    vdl::cell::Set_Crystal_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, Phase(1).Cell);
    Phase_Pat(1, 1).Jtyp = 1;
    Phase_Value(1, 1, 1) = 2.0f;   // scale of cod 0 and 1
    Phase_Value(1, 12, 1) = 1.5f;  // scale of cod 6
  }
  // Entry i (1-based) of the phase takes slot MaxREFLX - i + 1.
  static void Entry(int32_t i, std::array<int32_t, 3> h, int32_t ivk, float fobs, float sigma, float s,
                    int32_t cod, float ff) {
    const int32_t n = Dim.MaxREFLX - i + 1;
    Arr.IREFS(n, 1) = (1 << 27) + (1 << 24) + (h[0] + 128) * 65536 + (h[1] + 128) * 256 + (h[2] + 128);
    Arr.IHKL(n, 1) = ivk;
    Arr.FOBS(n, 1) = fobs;
    Arr.SIGM(n, 1) = sigma;
    Arr.REFS(n, 4, 1) = s;
    Arr.ICOD(n, 1) = cod;
    Arr.FF(n, 1) = ff;
    Arr.CORR(n, 1) = 1.0f;
    Int_Data(1, 1).NREF = std::max(Int_Data(1, 1).NREF, i);
  }
  static Int_Result Read_Back(const std::string& file, Int_Header& header, std::vector<Int_Row>& rows) {
    Int_Context ctx;
    ctx.file = file;
    ctx.Nvk = Phase(1).Nvk;
    ctx.Jtyp = Phase_Pat(1, 1).Jtyp;
    for (int32_t v = 0; v < ctx.Nvk; ++v) {
      const Vec3R& k = Phase(1).Prop_Vectors[static_cast<std::size_t>(v)];
      ctx.kvec.push_back({k[0], k[1], k[2]});
    }
    const std::vector<std::string> lines = Lines_Of(file);
    return Parse_Int_File(lines, ctx, header, rows);
  }
};

// Equal s and equal calculated intensity merge without symmetry; an
// intensity of 0.01 or less is listed and counted but not written; cod 6
// takes slot 12 as scale; 1000 or more widens the field named in the format
// line, so the file reads back to the written rows; amplitude data are
// written as the F^2 they are held as.
TEST_F(Files_Test, MergedFileReadsBack) {
  Pcr.File_Names[0] = fixture::Scratch_Dir() + "/magjob";
  Int_Phase_Data& d = Int_Data(1, 1);
  d.Lambda = 2.4f;
  d.Itypdata = 1;
  Entry(1, {1, 0, 0}, 0, 100.0f, 2.0f, 0.1f, 1, 50.0f);
  Entry(2, {0, 1, 0}, 0, 104.0f, 2.0f, 0.1f, 1, 50.0f);
  Entry(3, {0, 0, 1}, 0, 5.0f, 1.0f, 0.100005f, 1, 50.02f);
  Entry(4, {1, 1, 0}, 0, 3.0f, 1.0f, 0.2f, 1, 0.004f);
  Entry(5, {2, 0, 0}, 0, 2000.0f, 10.0f, 0.3f, 6, 1000.0f);
  float rf = 0.0f;
  ASSERT_TRUE(Merge_Equivalents_Kvec(1, 1, rf));
  records::Close(15);
  EXPECT_NEAR(rf, 100.0f * (2.0f + 95.04f + 2.992f + 500.0f) / 2110.0f, 1e-3f);
  const std::string file = Pcr.File_Names[0] + "_1_1_merged.int";
  Int_Header h;
  std::vector<Int_Row> rows;
  const Int_Result r = Read_Back(file, h, rows);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(h.title, "Merged test job");
  EXPECT_EQ(h.format, "(3i4,2f13.4,i3,f13.4,3f8.4)");
  EXPECT_EQ(h.Itypdata, 0);
  EXPECT_FLOAT_EQ(h.Lambda, 2.4f);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE((rows[0].h == 1 && rows[0].k == 0) || (rows[0].h == 0 && rows[0].k == 1));
  EXPECT_FLOAT_EQ(rows[0].value, 102.0f);
  EXPECT_FLOAT_EQ(rows[0].sigma, 4.0f);  // the two sigmas over Fin - Ini = 1
  EXPECT_FLOAT_EQ(rows[0].c[0], 100.0f);
  EXPECT_FLOAT_EQ(rows[1].value, 5.0f);
  EXPECT_EQ(rows[2].h, 2);
  EXPECT_EQ(rows[2].cod, 6);
  EXPECT_FLOAT_EQ(rows[2].c[0], 1500.0f);
  EXPECT_FLOAT_EQ(rows[2].c[1], 0.3f);
  std::ifstream mrg(Pcr.File_Names[0] + "_1_1.mrg");
  std::stringstream all;
  all << mrg.rdbuf();
  EXPECT_NE(all.str().find(" => Number of reflections read               :      5"), std::string::npos);
  EXPECT_NE(all.str().find(" => RF-factor (obs-calc) after averaging     :  28.44"), std::string::npos);
  EXPECT_EQ(all.str().find("SPACE GROUP"), std::string::npos);
}

// With propagation vectors: the vector lines, the ivk column and h + k in
// the record; the file reads back with the phase's vectors. A vector number
// outside 1..Nvk or a cod above 24 is refused before anything is written;
// two-digit phase and pattern numbers stay whole in the name.
TEST_F(Files_Test, MergedFileWithVectorsAndRefusals) {
  Pcr.File_Names[0] = fixture::Scratch_Dir() + "/kvjob";
  Phase(1).Nvk = 1;
  Phase(1).Prop_Vectors[0] = {0.0f, 0.0f, 0.5f};
  Int_Data(1, 1).Lambda = 1.0f;
  Phase_Value(1, 2, 1) = 3.0f;  // scale of cod 2
  Entry(1, {1, 0, 0}, 1, 40.0f, 2.0f, 0.15f, 1, 10.0f);
  Entry(2, {0, 1, 1}, 1, 60.0f, 3.0f, 0.25f, 2, 20.0f);
  float rf = 0.0f;
  ASSERT_TRUE(Merge_Equivalents_Kvec(1, 1, rf));
  records::Close(15);
  const std::string file = Pcr.File_Names[0] + "_1_1_merged.int";
  const std::vector<std::string> text = Lines_Of(file);
  ASSERT_GE(text.size(), 6u);
  EXPECT_EQ(text[1], "(4i4,2f13.4,i3,4f8.4)");
  EXPECT_EQ(text[4], "    1");
  EXPECT_EQ(text[5], "    1   0.00000   0.00000   0.50000");
  Int_Header h;
  std::vector<Int_Row> rows;
  const Int_Result r = Read_Back(file, h, rows);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].ivk, 1);
  EXPECT_EQ(rows[1].l, 1);
  EXPECT_FLOAT_EQ(rows[1].value, 60.0f);
  EXPECT_FLOAT_EQ(rows[1].c[0], 60.0f);
  EXPECT_FLOAT_EQ(rows[1].c[2], 0.0f);                         // H1 = h + kx
  EXPECT_NE(text.back().find("    1.50"), std::string::npos);  // H3 = l + kz after the declared fields

  // X-ray peak clusters with an orientation matrix: the cluster line comes
  // before the matrix rows, as the reader takes them.
  Pcr.File_Names[0] = fixture::Scratch_Dir() + "/clusters";
  Phase_Pat(1, 1).Jtyp = 0;
  Int_Phase_Data& d = Int_Data(1, 1);
  d.iPow = 2;
  d.cos2thm = 0.8f;
  d.K = 0.5f;
  d.muR = 0.25f;
  d.UB_Given = true;
  d.UB_Matrix = {{{0.1f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}, {0.0f, 0.0f, 0.3f}}};
  ASSERT_TRUE(Merge_Equivalents_Kvec(1, 1, rf));
  records::Close(15);
  const Int_Result c = Read_Back(Pcr.File_Names[0] + "_1_1_merged.int", h, rows);
  ASSERT_TRUE(c.ok) << c.message;
  EXPECT_TRUE(h.xray_line);
  EXPECT_FLOAT_EQ(h.muR, 0.25f);
  EXPECT_FLOAT_EQ(h.UB[2][2], 0.3f);
  EXPECT_EQ(rows.size(), 2u);
  Phase_Pat(1, 1).Jtyp = 1;

  Pcr.File_Names[0] = fixture::Scratch_Dir() + "/refused";
  Entry(2, {0, 1, 1}, 0, 60.0f, 3.0f, 0.25f, 2, 20.0f);
  EXPECT_FALSE(Merge_Equivalents_Kvec(1, 1, rf));
  Entry(2, {0, 1, 1}, 1, 60.0f, 3.0f, 0.25f, 25, 20.0f);
  EXPECT_FALSE(Merge_Equivalents_Kvec(1, 1, rf));
  EXPECT_FALSE(Exists(Pcr.File_Names[0] + "_1_1_merged.int"));
  EXPECT_FALSE(Exists(Pcr.File_Names[0] + "_1_1.mrg"));
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_NE(Messages[0].find("propagation vector 0"), std::string::npos);
  EXPECT_NE(Messages[1].find("scale factor 25"), std::string::npos);
  EXPECT_EQ(Merged_Base_Name(12, 10), Pcr.File_Names[0] + "_12_10");
}

// The grouping walk: reflections closer than cw times their mean width are
// grouped (the last of a group carries the sum and the root of the summed
// variances); a weak neighbour within the mean width joins by the ci rule;
// the marks count the closed groups with Jvi = 12.
TEST(Grouping, Walk) {
  struct Case {
    std::vector<float> pos, fobs, sigm;
    float cw, ci;
    int32_t jvi;
    std::vector<float> want_fobs, want_sigm;
    std::vector<int32_t> want_mark;
  };
  const Case cases[] = {
      {{10.0f, 10.01f}, {50.0f, 30.0f}, {3.0f, 4.0f}, 1.0f, 0.2f, 11, {-1.0f, 80.0f}, {3.0f, 5.0f}, {0, 0}},
      {{10.0f, 10.08f, 11.0f},
       {50.0f, 5.0f, 7.0f},
       {3.0f, 4.0f, 1.0f},
       1.0f,
       0.2f,
       11,
       {-1.0f, 55.0f, 7.0f},
       {3.0f, 5.0f, 1.0f},
       {0, 1, 0}},
      {{10.0f, 11.0f, 12.0f, 12.01f},
       {1.0f, 2.0f, 3.0f, 4.0f},
       {1.0f, 1.0f, 1.0f, 1.0f},
       1.0f,
       0.2f,
       12,
       {1.0f, 2.0f, -1.0f, 7.0f},
       {1.0f, 1.0f, 1.0f, std::sqrt(2.0f)},
       {1, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<float> fobs = c.fobs, sigm = c.sigm;
    const std::vector<float> fwhm(c.pos.size(), 0.1f);
    const Grouping g = Group_Overlapped(fobs, sigm, c.pos, fwhm, c.cw, c.ci, c.jvi);
    for (std::size_t j = 0; j < fobs.size(); ++j) {
      SCOPED_TRACE(j);
      EXPECT_FLOAT_EQ(fobs[j], c.want_fobs[j]);
      EXPECT_FLOAT_EQ(sigm[j], c.want_sigm[j]);
      EXPECT_EQ(g.mark[j], c.want_mark[j]);
    }
  }
}

// The walk over a long list against numpy, with both kinds of marks.
TEST(Grouping, WalkAgreesWithNumpy) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/grouping_walk.txt");
  std::string line;
  float cw = 0.0f, ci = 0.0f;
  std::vector<float> pos, fwhm, fobs, sigm, want_f, want_s;
  std::vector<int32_t> want_size, want_11, want_12;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    if (line.rfind("# cw", 0) == 0) {
      std::string tag;
      is >> tag >> tag >> cw >> tag >> ci;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    float v[6];
    int32_t m[3];
    for (float& x : v) is >> x;
    for (int32_t& x : m) is >> x;
    pos.push_back(v[0]), fwhm.push_back(v[1]), fobs.push_back(v[2]), sigm.push_back(v[3]);
    want_f.push_back(v[4]), want_s.push_back(v[5]);
    want_size.push_back(m[0]), want_11.push_back(m[1]), want_12.push_back(m[2]);
  }
  ASSERT_EQ(pos.size(), 120u);
  for (const int32_t jvi : {11, 12}) {
    std::vector<float> f = fobs, s = sigm;
    const Grouping g = Group_Overlapped(f, s, pos, fwhm, cw, ci, jvi);
    for (std::size_t j = 0; j < pos.size(); ++j) {
      SCOPED_TRACE(j);
      EXPECT_NEAR(f[j], want_f[j], 1e-5f * std::max(1.0f, std::abs(want_f[j])));
      EXPECT_NEAR(s[j], want_s[j], 1e-5f * want_s[j]);
      EXPECT_EQ(g.size[j], want_size[j]);
      EXPECT_EQ(g.mark[j], jvi == 12 ? want_12[j] : want_11[j]);
    }
  }
}

class Grouped_Test : public Files_Test {
 protected:
  // Entry j of the reflection order is reflection r = j + 10.
  static void Order(int32_t j, std::array<int32_t, 3> h, float pos, float fobs, float sigm) {
    const int32_t r = j + 10;
    Arr.FHASEN(j, 1) = static_cast<float>(r);
    Arr.FOBS(j, 1) = fobs;
    Arr.SIGM(j, 1) = sigm;
    Arr.IREFS(r, 1) = (1 << 27) + (1 << 24) + (h[0] + 128) * 65536 + (h[1] + 128) * 256 + (h[2] + 128);
    Arr.REFS(r, 1, 1) = 0.1f;
    Arr.REFS(r, 2, 1) = pos;
    Arr.REFS(r, 4, 1) = 1.0f / pos;
    Arr.MLT(r, 1) = 4;
    Arr.ASFA(r, 1) = 1.25f;
    Arr.BSFA(r, 1) = -0.5f;
  }
};

// |Jvi| = 11 on an X-ray pattern: the heading, the cluster line with muR and
// the records read back through the parser; a null intensity and sigma get
// sigma 1; a file that cannot be opened is reported and nothing written.
TEST_F(Grouped_Test, ClusterFileReadsBack) {
  Pcr.File_Names[0] = fixture::Scratch_Dir() + "/grp";
  Phase(1).Jvi = 11;
  Phase_Pat(1, 1).Jtyp = 0;
  Pattern(1).Lambda1 = 1.5406f;
  Pattern(1).muR[0] = 0.35f;
  Pattern(1).Cthm = 0.8f;
  Pattern(1).Rpolarz = 0.5f;
  records::Open(7, fixture::Scratch_Dir() + "/grp.out",
                {records::Open_Status::Replace, records::Open_Action::Write});
  Order(1, {1, 0, 0}, 20.0f, 50.0f, 3.0f);
  Order(2, {0, 1, 0}, 20.01f, 30.0f, 4.0f);
  Order(3, {1, 1, 0}, 25.0f, 0.0f, 0.0f);
  Order(4, {2, 0, 0}, 30.0f, 12.0f, 1.0f);
  ASSERT_TRUE(Write_Grouped_Intensities(4, 1, 1));
  const std::string file = Pcr.File_Names[0] + "1_cltr.int";
  const std::vector<std::string> text = Lines_Of(file);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text[0].substr(0, 16), "! Phase No:   1 ");
  EXPECT_NE(text[0].find("Overlapped reflections re-grouped  -> Obs = j LP F^2"), std::string::npos);
  Int_Header h;
  std::vector<Int_Row> rows;
  const Int_Result r = Read_Back(file, h, rows);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(h.format, "(3i4,2f16.5,i4,3f14.4)");
  EXPECT_EQ(h.iPow, 2);
  EXPECT_FLOAT_EQ(h.Lambda, 1.5406f);
  EXPECT_FLOAT_EQ(h.cos2thm, 0.8f);
  EXPECT_FLOAT_EQ(h.K, 0.5f);
  EXPECT_FLOAT_EQ(h.muR, 0.35f);
  ASSERT_EQ(rows.size(), 4u);
  const float want_value[] = {-1.0f, 80.0f, 0.0f, 12.0f}, want_sigma[] = {3.0f, 5.0f, 1.0f, 1.0f};
  for (std::size_t j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    EXPECT_FLOAT_EQ(rows[j].value, want_value[j]);
    EXPECT_FLOAT_EQ(rows[j].sigma, want_sigma[j]);
    EXPECT_EQ(rows[j].cod, 1);
    EXPECT_FLOAT_EQ(rows[j].c[0], 1.25f);
    EXPECT_FLOAT_EQ(rows[j].c[1], -0.5f);
  }
  EXPECT_FLOAT_EQ(rows[3].c[2], 30.0f);
  EXPECT_EQ(rows[1].k, 1);

  Pcr.File_Names[0] = fixture::Scratch_Dir() + "/no_such_dir/grp";
  EXPECT_FALSE(Write_Grouped_Intensities(4, 1, 1));
  EXPECT_FALSE(Messages.empty());
  records::Close(7);
}

// Jvi = 12: the .pow list stops two entries before the end and the .cdr
// template holds the placeholder content; a time-of-flight group is written
// members first, backwards, then its total.
TEST_F(Grouped_Test, PowderListAndTimeOfFlightOrder) {
  Pcr.File_Names[0] = fixture::Scratch_Dir() + "/powjob";
  Phase(1).Jvi = 12;
  records::Open(7, fixture::Scratch_Dir() + "/pow.out",
                {records::Open_Status::Replace, records::Open_Action::Write});
  for (int32_t j = 1; j <= 10; ++j) Order(j, {j, 0, 0}, 10.0f + static_cast<float>(j), 5.0f, 1.0f);
  ASSERT_TRUE(Write_Grouped_Intensities(10, 1, 1));
  EXPECT_EQ(Lines_Of(Pcr.File_Names[0] + ".pow").size(), 8u);
  const std::vector<std::string> cdr = Lines_Of(Pcr.File_Names[0] + ".cdr");
  ASSERT_FALSE(cdr.empty());
  EXPECT_EQ(cdr[1], "CELL ");
  EXPECT_EQ(cdr[2], "  5.0000  6.0000  7.0000   90.00   90.00   90.00");
  EXPECT_EQ(cdr[4], " 1");
  EXPECT_EQ(cdr.back(), "&CONTROL  IPOW=1, RVMIN=1 /");

  Pcr.File_Names[0] = fixture::Scratch_Dir() + "/tofjob";
  Phase(1).Jvi = 11;
  Pcr_Pat(1).IXUNIT = 1;
  Phase_Pat(1, 1).Jtyp = -1;
  Order(1, {1, 0, 0}, 5000.0f, 10.0f, 1.0f);
  Order(2, {2, 0, 0}, 5000.01f, 20.0f, 1.0f);
  Order(3, {3, 0, 0}, 5000.02f, 30.0f, 1.0f);
  ASSERT_TRUE(Write_Grouped_Intensities(3, 1, 1));
  Int_Header h;
  std::vector<Int_Row> rows;
  const Int_Result r = Read_Back(Pcr.File_Names[0] + "1_cltr.int", h, rows);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(h.format, "(3i4,2f16.5,i4,4f14.4)");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].h, 2);
  EXPECT_EQ(rows[1].h, 1);
  EXPECT_EQ(rows[2].h, 3);
  EXPECT_FLOAT_EQ(rows[0].value, -1.0f);
  EXPECT_FLOAT_EQ(rows[2].value, 60.0f);
  records::Close(7);
}

}  // namespace
