// The resampling onto a grid, the plot graphics file and the observed
// anomalous differences of two patterns: identical ones, a scaled one,
// pairs that cannot be compared, and two synthetic X-ray patterns whose
// file numpy loads and models with np.interp
// (tools/final_output/observed_anomalous_reference.py).
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "qd/final_output/final_output.hpp"
#include "qd/final_output/tests/text_lines.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"

using namespace fixture;
using qd::Arr;

namespace {

TEST(Resample_To_Grid, InterpolatesInOneSweep) {
  using qd::final_output::Resample_To_Grid;
  const std::vector<float> x{1.0f, 2.0f, 2.0f, 4.0f};
  std::vector<float> y{10.0f, 20.0f, 30.0f, 50.0f, 99.0f, 99.0f};
  // Grid 0.5, 1.5, ..., 4.5: below the first point and above the last the
  // end values; 2.0 falls on the first of the two equal abscissae.
  Resample_To_Grid(4, x, y, 0.5f, 1.0f, 5);
  EXPECT_EQ(y, (std::vector<float>{10.0f, 15.0f, 35.0f, 45.0f, 50.0f, 0.0f}));
  std::vector<float> z{1.0f, 2.0f, 3.0f, 4.0f};
  Resample_To_Grid(4, x, z, 2.0f, 0.0f, 1);
  EXPECT_EQ(z, (std::vector<float>{2.0f, 0.0f, 0.0f, 0.0f}));
}

class Anomalous_Test : public Run_Test {
 protected:
  void SetUp() override {
    Run_Test::SetUp();
    Make_Run(2, 100);
    qd::Pcr.File_Names = {};
    qd::Pcr.File_Names[0] = "job";
    qd::Pcr.File_Names[1] = "res";
    qd::Pcr.File_Names[2] = "ref";
    qd::Pcr.Pcr_Title = "Anomalous pair";
    for (int32_t p = 1; p <= 2; ++p) {
      qd::Pattern(p).Lambda1 = 1.5f;
      qd::Dim.NPTS[static_cast<std::size_t>(p - 1)] = 11;
      for (int32_t i = 1; i <= 11; ++i) {
        Arr.TXV(i, p) = 20.0f + 2.0f * static_cast<float>(i - 1);
        Arr.Y(i, p) = 100.0f + 10.0f * static_cast<float>(i);
        Arr.YC(i, p) = 90.0f + 10.0f * static_cast<float>(i);
      }
    }
  }
};

TEST_F(Anomalous_Test, IdenticalPatternsGiveNothing) {
  ASSERT_TRUE(qd::final_output::Write_Pgf_File(1, 2, 11, 11));
  const std::vector<std::string> t = Lines(Bytes("job_12.pgf"));
  ASSERT_EQ(t.size(), 25u + 3 * (11 + 11) + 1);
  EXPECT_EQ(t[0], "");
  EXPECT_EQ(t[1], "# .PGF (Spectrel Graphics file) created by Quandrel:");
  EXPECT_EQ(t[5], "# MAIN LEGEND TEXT:  Anomalous pair");
  EXPECT_EQ(t[6], "# X LEGEND TEXT   : SinTheta/Lambda (1/Angtr.)");
  const float x0 = 2.0f * std::sin(10.0f * 3.14159265f / 180.0f) / 1.5f;
  std::ostringstream first;
  first.precision(6);
  first << std::fixed << x0;
  EXPECT_EQ(t[8].substr(13, 14), std::string(14 - first.str().size(), ' ') + first.str()) << t[8];
  EXPECT_EQ(t[9], "# YMIN YMAX:       0.000000      0.000000      0.000000      0.000000   1   1");
  EXPECT_EQ(t[24], "# NUMBER OF PATTERNS:            3          ");
  EXPECT_EQ(t[26], "# >>>>>>>> PATTERN #:      1");
  EXPECT_EQ(t[27], "#        FILE NAME  :  Observed: res minus ref");
  EXPECT_EQ(t[29], "#  NUMBER OF POINTS :         11");
  for (std::size_t j = 0; j < 3; ++j)
    for (std::size_t i = 0; i < 11; ++i)
      EXPECT_EQ(t[36 + 22 * j + i].substr(10), "      0.000000") << j << " " << i;
  EXPECT_EQ(t.back(), "# END OF FILE ");
}

TEST_F(Anomalous_Test, ScaledPatternAndRefusals) {
  // The resonant pattern calculated twice as strong, observed likewise:
  // scaled back, the differences vanish.
  for (int32_t i = 1; i <= 11; ++i) {
    Arr.Y(i, 1) *= 2.0f;
    Arr.YC(i, 1) *= 2.0f;
  }
  ASSERT_TRUE(qd::final_output::Write_Pgf_File(1, 2, 11, 11));
  const std::vector<std::string> t = Lines(Bytes("job_12.pgf"));
  for (std::size_t i = 36; i < 47; ++i) EXPECT_NEAR(std::stof(t[i].substr(10)), 0.0f, 1e-3f) << t[i];
  // Patterns of ten and more take a separator; a pair without calculated
  // intensity, or of single points, writes nothing.
  EXPECT_EQ(qd::final_output::Pgf_File_Name(12, 3), "job_12_3.pgf");
  for (int32_t i = 1; i <= 11; ++i) Arr.YC(i, 1) = 0.0f;
  ASSERT_TRUE(qd::final_output::Write_Pgf_File(1, 2, 11, 11));
  bool said = false;
  for (const std::string& line : msg::Recorded_Lines())
    said = said || line.find("no calculated intensity in pattern 1, no file written") != std::string::npos;
  EXPECT_TRUE(said);
  fs::remove("job_12.pgf");
  ASSERT_TRUE(qd::final_output::Write_Pgf_File(1, 2, 1, 11));
  EXPECT_FALSE(fs::exists("job_12.pgf"));
}

// The synthetic pair: the three curves of the file equal numpy's model,
// and numpy's loadtxt of the committed copy gives them back.
TEST_F(Anomalous_Test, SyntheticPairAgreesWithNumpy) {
  Make_Run(2, 200);
  qd::Pcr.File_Names[1] = "res";
  qd::Pcr.File_Names[2] = "ref";
  qd::Pcr.Pcr_Title = "Synthetic anomalous pair";
  std::map<int32_t, std::array<double, 4>> model;
  std::string pgf_line;
  std::istringstream in(Bytes(Data_Path("observed_anomalous.txt")));
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "pattern") {
      int32_t k = 0, n = 0;
      float lambda = 0.0f, zero = 0.0f, r = 0.0f;
      w >> k >> lambda >> zero >> r >> n;
      qd::Pattern(k).Lambda1 = lambda;
      qd::Pattern(k).Rpolarz = r;
      qd::Pattern_Value(1, k) = zero;
      qd::Dim.NPTS[static_cast<std::size_t>(k - 1)] = n;
    } else if (tag == "point") {
      int32_t k = 0, i = 0;
      w >> k >> i >> Arr.TXV(i, k) >> Arr.Y(i, k) >> Arr.YC(i, k) >> Arr.BK(i, k);
    } else if (tag == "curve") {
      int32_t j = 0;
      std::array<double, 4> v{};
      w >> j >> v[0] >> v[1] >> v[2] >> v[3];
      model[j] = v;
    } else if (tag == "pgf") {
      pgf_line = line;
    }
  }
  ASSERT_EQ(model.size(), 151u);
  ASSERT_TRUE(qd::final_output::Write_Pgf_File(1, 2, 151, 121));
  const std::string written = Bytes("job_12.pgf");
  if (std::getenv("QS_WRITE_FIXTURES") != nullptr)
    std::ofstream(Data_Path("observed_anomalous.pgf"), std::ios::binary) << written;
  // The data lines, as loadtxt takes them: every line not opening with "#".
  double scale = 0.0;
  for (const auto& [j, v] : model) scale = std::max(scale, std::abs(v[1]));
  std::size_t row = 0;
  for (const std::string& line : Lines(written)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t curve = row / 151, j = row % 151 + 1;
    ++row;
    std::istringstream w(line);
    double x = 0.0, y = 0.0;
    w >> x >> y;
    ASSERT_LT(curve, 3u) << line;
    EXPECT_NEAR(x, model[static_cast<int32_t>(j)][0], 2e-6) << line;
    EXPECT_NEAR(y, model[static_cast<int32_t>(j)][1 + curve], 2e-4 * scale) << curve << " " << j;
  }
  EXPECT_EQ(row, 3u * 151u);
  // The committed file has the same data lines, and numpy read all of them.
  std::string committed_rows;
  for (const std::string& line : Lines(Bytes(Data_Path("observed_anomalous.pgf"))))
    if (!line.empty() && line[0] != '#') committed_rows += line + "\n";
  std::string rows;
  for (const std::string& line : Lines(written))
    if (!line.empty() && line[0] != '#') rows += line + "\n";
  EXPECT_EQ(rows, committed_rows);
  EXPECT_EQ(pgf_line.substr(0, 8), "pgf 453 ") << pgf_line;
}

}  // namespace
