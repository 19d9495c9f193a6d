// The small per-pattern exports, each read back by the suite's own reader:
// the profile-point file by the .spr reader (contributions against numpy's
// pseudo-Voigt), the background file by the background reader, the
// difference-plus-background and simulated patterns by the data readers
// (the noise Poisson about the pattern), the time-of-flight resolution
// export by the resolution-file reader.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "qd/final_output/pattern_exports.hpp"
#include "qd/final_output/tests/text_lines.hpp"
#include "qd/irf/irf.hpp"
#include "qd/peak_shapes/background_point.hpp"
#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "qd/setup/setup.hpp"
#include "qd/spr_file/spr_file.hpp"

using namespace fixture;
namespace fo = qd::final_output;

namespace {

int32_t Word(int32_t ph, int32_t h, int32_t k, int32_t l) {
  return (1 << 27) * ph + (1 << 24) + ((h + 128) << 16) + ((k + 128) << 8) + (l + 128);
}

class Pattern_Exports_Test : public Run_Test {
 protected:
  // The contributions leave the peak state of the profile routines as
  // their last reflection set it; the tests after these start afresh.
  void TearDown() override {
    qd::peak_shapes::Shape(1, 1) = {};
    qd::peak_shapes::Peak_Point = {};
    Run_Test::TearDown();
  }
  // Pattern 1 of n points from x0 in steps of dx, constant step.
  static void Points(int32_t n, float x0, float dx) {
    qd::Dim.NPTS[0] = n;
    qd::Pattern(1).Thmin = x0;
    qd::Pattern(1).Step = dx;
    qd::Pattern(1).Thmax = x0 + dx * static_cast<float>(n - 1);
    qd::Pattern(1).Equal_Step = 1;
    for (int32_t i = 1; i <= n; ++i) {
      qd::Arr.TXV(i, 1) = x0 + dx * static_cast<float>(i - 1);
      qd::profile_cw::KR(i, 1) = 0;
    }
  }
  static void One_Phase(int32_t jbt, int32_t npr, int32_t nref) {
    qd::Pcr.NPHASE = 1;
    qd::Phase(1) = {};
    qd::Phase(1).Jbt = jbt;
    qd::Phase_Pat(1, 1) = {};
    qd::Phase_Pat(1, 1).Npr = npr;
    qd::Phase_Pat(1, 1).Contrib = 1;
    qd::Phase_Pat(1, 1).Nrefl_Phase = nref;
    for (int32_t s = 1; s <= 100; ++s) qd::Phase_Value(1, s, 1) = 0.0f;
  }
  static int64_t Range(int32_t first, int32_t last) {
    return first + static_cast<int64_t>(qd::Dim.MaxREFLX) * last;
  }
};

// The reflections of tools/final_output/spr_contributions.py: two on one
// point, one beyond the range, one below the first point.
TEST_F(Pattern_Exports_Test, ProfilePointFileReadBack) {
  Points(21, 10.0f, 0.1f);
  One_Phase(2, 5, 6);
  qd::Phase_Value(1, 1, 1) = 2.0f;
  const float refl[6][6] = {
      {10.52f, 0.12f, 0.4f, 11.0f, 1.0f, 100.0f}, {11.00f, 0.13f, 0.5f, 12.0f, 0.9f, 200.0f},
      {11.03f, 0.13f, 0.5f, 13.0f, 1.0f, 300.0f}, {12.50f, 0.14f, 0.6f, 14.0f, 1.0f, 400.0f},
      {11.50f, 0.14f, 0.6f, 15.0f, 1.1f, 500.0f}, {9.00f, 0.14f, 0.6f, 16.0f, 1.0f, 600.0f}};
  for (int32_t r = 1; r <= 6; ++r) {
    const float* v = refl[r - 1];
    qd::Arr.IREFS(r, 1) = Word(1, r, 0, 0);
    qd::Arr.REFS(r, 2, 1) = v[0];
    qd::Arr.REFS(r, 1, 1) = v[1];
    qd::Arr.GAM(r, 1) = v[2];
    qd::Arr.REFS(r, 3, 1) = v[3];
    qd::Arr.CORR(r, 1) = v[4];
    qd::Arr.FF(r, 1) = v[5];
  }
  for (int32_t i = 1; i <= 21; ++i) {
    qd::Arr.BK(i, 1) = 5.0f + static_cast<float>(i);
    qd::Arr.Y(i, 1) = 50.0f + static_cast<float>(i);
    qd::Arr.VAR(i, 1) = qd::Arr.Y(i, 1);
  }
  qd::profile_cw::KR(6, 1) = Range(1, 2);
  qd::profile_cw::KR(11, 1) = Range(1, 5);
  qd::profile_cw::KR(16, 1) = Range(2, 5);
  qd::Pcr_Pat(1).Spr_File_Names = "job";
  ASSERT_TRUE(fo::Write_Spr_File(1, 21));

  const std::vector<std::string> lines = Lines(Bytes("job.spr"));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], "     2     5     0");  // the last point found is not written
  EXPECT_EQ(lines[4].substr(0, 24), "     1     6     1     2");
  qd::spr_file::Spr_Data data;
  std::string message;
  ASSERT_TRUE(qd::spr_file::Parse_Spr_Lines(lines, "job.spr", 0, qd::Dim.MaxREFLX, data, message)) << message;
  ASSERT_EQ(data.count, 2);
  std::map<int, std::vector<double>> c;
  std::map<int, double> sum;
  std::ifstream in(Data_Path("spr_contributions.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string kind;
    int i = 0;
    s >> kind >> i;
    if (kind == "c") {
      int r = 0;
      double v = 0;
      s >> r >> v;
      c[i].push_back(v);
    } else if (kind == "sum") {
      s >> sum[i];
    }
  }
  const int points[2] = {6, 11};
  for (int j = 0; j < 2; ++j) {
    const qd::spr_file::Spr_Record& rec = data.records[static_cast<std::size_t>(j)];
    const std::vector<double>& expected = c[points[j]];
    ASSERT_EQ(rec.profile.size(), expected.size()) << "point " << points[j];
    for (std::size_t k = 0; k < expected.size(); ++k)
      EXPECT_NEAR(rec.profile[k], expected[k], 1.0e-4 + 2.0e-6 * expected[k]) << points[j] << " " << k;
    EXPECT_NEAR(rec.V1, sum[points[j]], 1.0e-5 * sum[points[j]]) << points[j];
    EXPECT_FLOAT_EQ(rec.V3, 45.0f);  // observed net counts
    EXPECT_FLOAT_EQ(rec.V4, 5.0f + static_cast<float>(points[j]));
  }
  // The point of five contributions: a line of five.
  EXPECT_EQ(lines[7].size(), 24u + 5u * 12u);
}

// Files without points, names, and profiles without a point shape.
TEST_F(Pattern_Exports_Test, ProfilePointFileEdges) {
  Points(5, 10.0f, 0.1f);
  One_Phase(0, 5, 1);
  qd::Arr.IREFS(1, 1) = Word(1, 1, 0, 0);
  qd::Arr.REFS(1, 2, 1) = 10.2f;
  struct Case {
    const char* given;
    const char* file;
  };
  for (const Case& n :
       {Case{"job", "job.spr"}, Case{"run.1/job", "run.1/job.spr"}, Case{"job.pts", "job.pts"}}) {
    qd::Pcr_Pat(1).Spr_File_Names = n.given;
    EXPECT_EQ(fo::Spr_Export_Name(1), n.file);
  }
  // No profile-matching phase (and, with one, a single point): the counts
  // are 0 and no point follows.
  std::filesystem::create_directory("run.1");
  qd::Pcr_Pat(1).Spr_File_Names = "run.1/job";
  for (int32_t jbt : {0, 2}) {
    qd::Phase(1).Jbt = jbt;
    ASSERT_TRUE(fo::Write_Spr_File(1, 5));
    const std::vector<std::string> l = Lines(Bytes("run.1/job.spr"));
    ASSERT_EQ(l.size(), 4u) << jbt;
    EXPECT_EQ(l[1], "     0     0     0");
  }
  // Time of flight with a profile that has no point shape.
  qd::Pcr_Pat(1).IXUNIT = 1;
  qd::Phase_Pat(1, 1).Npr = 7;
  EXPECT_FALSE(fo::Write_Spr_File(1, 5));
  EXPECT_NE(msg::Recorded().screen.find("no time-of-flight point shape for profile 7"), std::string::npos);
}

// The background file read back by the background reader, the difference
// layouts, and the XYDATA file read by the data reader.
TEST_F(Pattern_Exports_Test, BackgroundFilesReadBack) {
  Points(25, 10.0f, 0.05f);
  qd::Pattern_Value(1, 1) = 0.02f;
  qd::Irf(1).Zero_i = 0.01f;
  for (int32_t i = 1; i <= 25; ++i) {
    qd::Arr.BK(i, 1) = 100.0f + 3.3f * static_cast<float>(i) + (i == 3 ? 0.2f : 0.0f);
    qd::Arr.YC(i, 1) = 10.0f * static_cast<float>(i % 4);
    qd::Arr.Y(i, 1) = qd::Arr.BK(i, 1) + qd::Arr.YC(i, 1) + static_cast<float>(i % 3) - 1.0f;
    qd::Arr.VAR(i, 1) = qd::Arr.Y(i, 1);
  }
  std::vector<float> background(25);
  for (int32_t i = 1; i <= 25; ++i)
    background[static_cast<std::size_t>(i - 1)] = qd::peak_shapes::Get_Background_Point(i, 1);
  qd::Pcr_Pat(1).IPL = 2;
  ASSERT_TRUE(fo::Write_Background_File(1));
  EXPECT_EQ(Lines(Bytes("job.bac"))[0].substr(0, 68),
            "        9.970000        0.050000       11.170000  Background of: job");
  for (int32_t i = 1; i <= 25; ++i) qd::Arr.BK(i, 1) = -1.0f;
  qd::setup::Read_Background_File(1);
  for (int32_t i = 1; i <= 25; ++i)
    EXPECT_EQ(qd::Arr.BK(i, 1), std::round(background[static_cast<std::size_t>(i - 1)])) << i;
  // Differences, rounded to whole counts (negative ones too).
  qd::Pcr_Pat(1).IPL = 3;
  ASSERT_TRUE(fo::Write_Background_File(1));
  std::vector<std::string> l = Lines(Bytes("job.bac"));
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[1], "       0       1      -1       0       1      -1       0       1      -1       0");
  qd::Pattern(1).Equal_Step = 0;
  ASSERT_TRUE(fo::Write_Background_File(1));
  l = Lines(Bytes("job.bac"));
  EXPECT_EQ(l[0].substr(0, 31), "!  Difference pattern for : job");
  EXPECT_EQ(l[1], "        9.9700        0.3000");  // over the background read back

  // Difference plus background in XYDATA form, read as a data file.
  qd::Pcr_Pat(1).IPL = 4;
  qd::Pattern(1).TSAMP = 295.0f;
  ASSERT_TRUE(fo::Write_Background_File(1));
  std::vector<float> x(25), y(25), v(25);
  for (int32_t i = 1; i <= 25; ++i) {
    x[static_cast<std::size_t>(i - 1)] = qd::Arr.TXV(i, 1) - 0.03f;
    y[static_cast<std::size_t>(i - 1)] = qd::Arr.Y(i, 1) - qd::Arr.YC(i, 1);
    v[static_cast<std::size_t>(i - 1)] = qd::Arr.VAR(i, 1);
  }
  qd::Pcr.File_Names[1] = "job";
  qd::Pcr_Pat(1).Data_Ext = ".bac";
  qd::Pcr_Pat(1).INSTR = 10;
  ASSERT_EQ(qd::profile_data::Read_Profile_Data(1), qd::profile_data::Read_Status::Read)
      << qd::profile_data::Status_Text;
  ASSERT_EQ(qd::Dim.NPTS[0], 25);
  for (int32_t i = 1; i <= 25; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    EXPECT_NEAR(qd::Arr.TXV(i, 1), x[k], 1.0e-4f) << i;
    EXPECT_NEAR(qd::Arr.Y(i, 1), y[k], 0.006f) << i;
    EXPECT_NEAR(qd::Arr.VAR(i, 1), v[k], 0.01f * std::sqrt(v[k]) + 1.0e-3f) << i;
  }
}

// Counts no field of their layout holds (a background past 1e8 in eight
// columns, differences of 1e12) are written wider after a blank, never as
// asterisks, and read back with every digit.
TEST_F(Pattern_Exports_Test, LargeCountsReadBackWithTheirDigits) {
  Points(12, 10.0f, 0.05f);
  for (int32_t i = 1; i <= 12; ++i) {
    qd::Arr.BK(i, 1) = 1.5e8f * static_cast<float>(i);
    qd::Arr.YC(i, 1) = 0.0f;
    qd::Arr.Y(i, 1) = 1.25e12f * static_cast<float>(i) + 0.3f;
    qd::Arr.VAR(i, 1) = qd::Arr.Y(i, 1);
  }
  std::vector<float> background(12);
  for (int32_t i = 1; i <= 12; ++i)
    background[static_cast<std::size_t>(i - 1)] = qd::peak_shapes::Get_Background_Point(i, 1);
  qd::Pcr_Pat(1).IPL = 2;
  ASSERT_TRUE(fo::Write_Background_File(1));
  for (const std::string& l : Lines(Bytes("job.bac"))) EXPECT_EQ(l.find('*'), std::string::npos) << l;
  qd::setup::Read_Background_File(1);
  for (int32_t i = 1; i <= 12; ++i)
    EXPECT_EQ(qd::Arr.BK(i, 1), std::round(background[static_cast<std::size_t>(i - 1)])) << i;
  qd::Pcr_Pat(1).IPL = 4;
  ASSERT_TRUE(fo::Write_Background_File(1));
  for (const std::string& l : Lines(Bytes("job.bac"))) EXPECT_EQ(l.find('*'), std::string::npos) << l;
  std::vector<float> y(12);
  for (int32_t i = 1; i <= 12; ++i) y[static_cast<std::size_t>(i - 1)] = qd::Arr.Y(i, 1);
  qd::Pcr.File_Names[1] = "job";
  qd::Pcr_Pat(1).Data_Ext = ".bac";
  qd::Pcr_Pat(1).INSTR = 10;
  ASSERT_EQ(qd::profile_data::Read_Profile_Data(1), qd::profile_data::Read_Status::Read)
      << qd::profile_data::Status_Text;
  for (int32_t i = 1; i <= 12; ++i)
    EXPECT_NEAR(qd::Arr.Y(i, 1), y[static_cast<std::size_t>(i - 1)],
                5e-6 * y[static_cast<std::size_t>(i - 1)])
        << i;
}

// Seeded noise: the counts of a simulation are Poisson about it (the mean
// and variance of the deviations in each tenth of the points within three
// standard deviations), replace its Y and are read back by the data reader;
// the observed counts of Job 4 stay as measured.
TEST_F(Pattern_Exports_Test, SimulatedPatternPoisson) {
  const int32_t n = 4000;
  Make_Run(1, n + 1);
  Points(n, 5.0f, 0.025f);
  std::vector<float> mean(n);
  for (int32_t i = 1; i <= n; ++i) {
    mean[static_cast<std::size_t>(i - 1)] = 20.0f + 5000.0f * static_cast<float>(i % 97) / 97.0f;
    qd::Arr.Y(i, 1) = mean[static_cast<std::size_t>(i - 1)];
  }
  qd::Pcr.IDUM = 1;
  qd::Pcr.Pcr_Title = "COMMSimulated pattern";
  qd::Pcr_Pat(1).JOBTYP = 2;
  fo::Simulation_Seed = {12345, 678, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(fo::Write_Simulated_Pattern(1));
  fo::Simulation_Seed = {};
  const std::vector<std::string> l = Lines(Bytes("job.sim"));
  EXPECT_EQ(l[0], "        5.000000        0.025000      104.974998  Simulated pattern");
  for (int d = 0; d < 10; ++d) {
    double sd = 0, sv = 0, sm = 0;
    const int from = d * n / 10, to = (d + 1) * n / 10;
    for (int j = from; j < to; ++j) {
      const double dev = qd::Arr.Y(j + 1, 1) - mean[static_cast<std::size_t>(j)];
      sd += dev;
      sv += dev * dev / mean[static_cast<std::size_t>(j)];
      sm += mean[static_cast<std::size_t>(j)];
    }
    const double m = to - from;
    EXPECT_LT(std::fabs(sd), 3.0 * std::sqrt(sm)) << "tenth " << d;
    EXPECT_LT(std::fabs(sv / m - 1.0), 3.0 * std::sqrt(2.0 / m)) << "tenth " << d;
  }
  std::vector<float> noisy(n);
  for (int32_t i = 1; i <= n; ++i) noisy[static_cast<std::size_t>(i - 1)] = qd::Arr.Y(i, 1);
  qd::Pcr.File_Names[1] = "job";
  qd::Pcr_Pat(1).Data_Ext = ".sim";
  qd::Pcr_Pat(1).INSTR = 0;
  ASSERT_EQ(qd::profile_data::Read_Profile_Data(1), qd::profile_data::Read_Status::Read);
  ASSERT_EQ(qd::Dim.NPTS[0], n);
  for (int32_t i = 1; i <= n; ++i) ASSERT_EQ(qd::Arr.Y(i, 1), noisy[static_cast<std::size_t>(i - 1)]) << i;

  // A measured pattern (Job 4): the file gets the noise, Y keeps its counts.
  qd::Pcr_Pat(1).JOBTYP = 4;
  for (int32_t i = 1; i <= n; ++i) qd::Arr.Y(i, 1) = mean[static_cast<std::size_t>(i - 1)];
  ASSERT_TRUE(fo::Write_Simulated_Pattern(1));
  for (int32_t i = 1; i <= n; ++i) ASSERT_EQ(qd::Arr.Y(i, 1), mean[static_cast<std::size_t>(i - 1)]);
  EXPECT_NE(Bytes("job.sim"), "");
}

// The resolution export of a time-of-flight pattern, read back by the
// resolution-file reader as written: the bank's 2theta in degrees (the
// pattern holds 2 sin(theta) of it), the table with its count; a bank of
// more reflections than a table holds keeps as many, its first and last
// among them.
TEST_F(Pattern_Exports_Test, TofResolutionExportReadBack) {
  Points(10, 2000.0f, 10.0f);
  One_Phase(0, 9, 3);
  qd::Pcr_Pat(1).IXUNIT = 1;
  qd::Pcr_Pat(1).IRESO = 0;
  qd::Pattern_Value(1, 1) = -3.5f;
  qd::Pattern_Value(9, 1) = 2.0f * std::sin(72.5f * 3.1415927f / 180.0f);
  qd::Pattern(1).Bank_2Theta = 145.0f;
  qd::Pattern(1).Dtt1_Eff = 7500.0f;
  qd::Pattern(1).Dtt2_Eff = -2.5f;
  const auto fill = [](int32_t r, float d) {
    qd::Arr.IREFS(r, 1) = Word(1, r % 100, 0, 0);
    qd::Arr.REFS(r, 4, 1) = d;
    qd::Arr.REFS(r, 2, 1) = 7500.0f * d;
    qd::Arr.REFS(r, 5, 1) = 0.05f * static_cast<float>(r);
    qd::Arr.REFS(r, 6, 1) = 0.01f * static_cast<float>(r);
    qd::Arr.HALFG(r, 1) = 30.0f * static_cast<float>(r);
    qd::Arr.HALFL(r, 1) = 2.0f * static_cast<float>(r);
    qd::Arr.SPEC_REF(r, 1) = false;
  };
  const float d[3] = {1.2f, 1.2005f, 1.5f};
  for (int32_t r = 1; r <= 3; ++r) fill(r, d[r - 1]);
  const auto write = [](int32_t count) {
    ASSERT_TRUE(fo::Open_Tof_Irf_Export());
    fo::Tof_Irf_Bank_Header(1);
    for (int32_t r = 1; r <= count; ++r) fo::Tof_Irf_Reflection(1, 1, r);
    fo::Tof_Irf_Bank_End(1);
    ASSERT_TRUE(fo::Close_Tof_Irf_Export());
  };
  write(3);
  const std::vector<std::string> l = Lines(Bytes("TOF_irf_file.irf"));
  ASSERT_EQ(l.size(), 2u + 10u + 1u + 2u + 1u);
  EXPECT_EQ(l[2], "! " + std::string(52, '-') + "  Bank 1");
  EXPECT_EQ(l[10], "TWOTH     145.000");
  EXPECT_EQ(l[12], "LIST_SIG_GAM_ALF_BET_SHIFT     2");
  EXPECT_EQ(l.back(), "END");
  const auto read_back = [] {
    qd::Pcr_Pat(1).IRESO = 5;
    qd::Pcr_Pat(1).Irf_File_Names = "TOF_irf_file.irf";
    const int32_t status = qd::irf::Read_IRF_File(1);
    qd::Pcr_Pat(1).IRESO = 0;
    return status;
  };
  ASSERT_GE(read_back(), 0) << qd::Msg.Text;
  const qd::irf::Irf_Pattern& ip = qd::irf::Irf_Pat(1);
  ASSERT_EQ(ip.Sig_Gam.N, 2);
  const int32_t kept[2] = {1, 3};
  for (int k = 0; k < 2; ++k) {
    const int32_t r = kept[k];
    EXPECT_NEAR(ip.Sig_Gam.X[static_cast<std::size_t>(k)], d[r - 1], 1.0e-5f);
    EXPECT_NEAR(ip.Sig_Gam.Col[0][static_cast<std::size_t>(k)], 30.0f * static_cast<float>(r), 1.0e-4f);
    EXPECT_NEAR(ip.Sig_Gam.Col[1][static_cast<std::size_t>(k)], 2.0f * static_cast<float>(r), 1.0e-4f);
    EXPECT_NEAR(ip.Alf_Bet.Col[0][static_cast<std::size_t>(k)], 0.05f * static_cast<float>(r), 1.0e-5f);
    EXPECT_NEAR(ip.Alf_Bet.Col[1][static_cast<std::size_t>(k)], 0.01f * static_cast<float>(r), 1.0e-5f);
    EXPECT_EQ(ip.Shift.Col[0][static_cast<std::size_t>(k)], 0.0f);
  }
  EXPECT_FLOAT_EQ(qd::Irf(1).Zero_i, -3.5f);
  EXPECT_FLOAT_EQ(qd::Irf(1).Dtt1_i, 7500.0f);
  EXPECT_FLOAT_EQ(qd::Irf(1).TwoThetaBank, 145.0f);

  // 450 reflections: the table holds the reader's most, from the first d
  // to the last.
  constexpr int32_t many = 450;
  qd::Deallocate_Refinement_Arrays();
  qd::Dim.MaxREFLX = many;
  qd::Allocate_Refinement_Arrays();
  for (int32_t r = 1; r <= many; ++r) fill(r, 0.5f + 0.005f * static_cast<float>(r));
  write(many);
  ASSERT_GE(read_back(), 0) << qd::Msg.Text;
  ASSERT_EQ(ip.Sig_Gam.N, qd::irf::Max_Irf_Points);
  EXPECT_NEAR(ip.Sig_Gam.X.front(), 0.505f, 1.0e-5f);
  EXPECT_NEAR(ip.Sig_Gam.X.back(), 0.5f + 0.005f * many, 1.0e-4f);
  EXPECT_NEAR(ip.Sig_Gam.Col[0].back(), 30.0f * many, 1.0e-2f);
}

}  // namespace
