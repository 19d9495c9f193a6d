// The broadening of a delta spectrum against numpy's profiles
// (tools/laminar/make_broadening_fixtures.py), the trimming of the rise near
// the origin, the refusal of widths that are not real, and the cycles of
// stacking vectors that decide whether rows have sharp peaks.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "laminar/powder/powder.hpp"

namespace {

namespace lk = laminar::kernel;
namespace lp = laminar::powder;

struct Case {
  std::string name;
  int32_t n = 0, j0 = 0;
  double tth0 = 0.0, step = 0.0;
  std::vector<double> params, values;
};

std::vector<Case> Read_Cases() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/broadening_delta.txt");
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "case") {
      Case c;
      s >> c.name >> c.n >> c.tth0 >> c.step >> c.j0;
      for (double v; s >> v;) c.params.push_back(v);
      cases.push_back(c);
    } else if (tag == "values") {
      for (double v; s >> v;) cases.back().values.push_back(v);
    }
  }
  return cases;
}

// A pattern of n points from tth0 in steps of step degrees, 1 at point j0
// (none for j0 0).
void Delta_Pattern(const Case& c) {
  lk::Reset_Model();
  auto& calc = lk::calculation;
  calc.n_points = c.n;
  calc.th2_min = c.tth0 * lk::constants.deg2rad;
  calc.d_theta = 0.5 * c.step * lk::constants.deg2rad;
  calc.th2_max = calc.th2_min + (c.n - 1) * 2.0 * calc.d_theta;
  lp::spectrum.fill(0.0);
  if (c.j0 >= 1) lp::spectrum[c.j0 - 1] = 1.0;
  lp::broadened_spectrum.fill(-1.0);
  lp::pv_mix = 0.0f;
}

TEST(Broadening, DeltaSpectrumGivesNumpysProfiles) {
  const auto cases = Read_Cases();
  ASSERT_EQ(cases.size(), 4u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Delta_Pattern(c);
    auto& d = lk::diffraction;
    double cut_off = 0.0;
    if (c.name == "gaussn" || c.name == "lornzn") {
      d.FWHM = c.params[0];
      c.name == "gaussn" ? lp::GAUSSN(cut_off) : lp::LORNZN(cut_off);
    } else {
      d.lambda = c.params[0], d.lambda2 = c.params[1], d.ratio = c.params[2];
      d.broad_u = c.params[3], d.broad_v = c.params[4], d.broad_w = c.params[5];
      d.broad_x = static_cast<float>(c.params[6]);
      d.broad_Dg = static_cast<float>(c.params[7]), d.broad_Dl = static_cast<float>(c.params[8]);
      d.broadening_type = lk::PSEUDO_VOIGT;
      lp::PV(cut_off);
      EXPECT_EQ(d.broadening_type, lk::PSEUDO_VOIGT);
    }
    double top = 0.0;
    for (double v : c.values) top = std::max(top, v);
    for (int32_t j = 0; j < c.n; ++j)
      ASSERT_NEAR(lp::broadened_spectrum[j], c.values[j], 2e-5 * top) << "point " << j + 1;
  }
}

TEST(Broadening, TrimCutsAtTheTwoThetaOfTheFirstRise) {
  Case c{"trim", 200, 0, 0.0, 0.05, {}, {}};
  Delta_Pattern(c);
  // A falling start, a rise at point 11, then a peak.
  for (int32_t i = 0; i < 10; ++i) lp::spectrum[i] = 100.0 - i;
  lp::spectrum[10] = 95.0;
  lp::spectrum[19] = 50.0;
  double cut_off = 0.0;
  ASSERT_TRUE(lp::Find_Trim_Angle(cut_off));
  EXPECT_DOUBLE_EQ(cut_off, 2.0 * 10 * lk::calculation.d_theta);  // the 2 theta of point 11
  // GAUSSN leaves every point up to the rise out: the first ten give nothing.
  lk::diffraction.FWHM = 0.5;
  lp::GAUSSN(cut_off);
  for (int32_t i = 0; i <= 10; ++i) EXPECT_EQ(lp::broadened_spectrum[i], 0.0) << i;
  EXPECT_GT(lp::broadened_spectrum[11], 0.0);
}

TEST(Broadening, WidthsThatAreNotRealAreRefusedBeforeAnythingIsAdded) {
  Case c{"bad", 300, 0, 10.0, 0.02, {}, {}};
  Delta_Pattern(c);
  lp::spectrum[10] = 5.0;
  auto& d = lk::diffraction;
  d.lambda = 1.5406;
  // HG^2 = u tan^2 + v tan + w goes negative at the high-angle end only.
  d.broad_u = 0.0, d.broad_v = -0.1, d.broad_w = 0.01;
  d.broad_Dg = d.broad_Dl = 100000.0f;
  d.broadening_type = lk::PSEUDO_VOIGT;
  double cut_off = 0.0;
  lp::PV(cut_off);
  EXPECT_EQ(d.broadening_type, lk::NONE);
  for (int32_t j = 0; j < c.n; ++j) ASSERT_EQ(lp::broadened_spectrum[j], -1.0) << j;
  // The same for a streak's segments.
  lp::streaks = {};
  lp::streaks.n_streaks = 1;
  lp::streaks.start = {1, 300};
  for (int32_t j = 0; j < 300; ++j) lp::streak_two_theta[j] = static_cast<float>(10.0 + 0.5 * j);
  lp::broadened_spectrum.fill(-1.0);
  bool ok = true;
  lp::Calc_Streak_Broadening(ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(lp::broadened_spectrum[0], -1.0);
}

TEST(Broadening, CyclesOfStackingVectorsDecideSharpRows) {
  struct Row {
    double rz11, rz22;
    bool sharp, ok;
  };
  for (const Row& r : {Row{1.0, 2.0, true, true}, Row{2.0, 1.0, false, true}, Row{0.0, 1.0, false, false}}) {
    lk::Reset_Model();
    lk::layer.n_layers = 2;
    lk::setup.pair_exists[0][0] = lk::setup.pair_exists[1][1] = true;
    lk::stacking.R_ij[0][0][2] = r.rz11;
    lk::stacking.R_ij[1][1][2] = r.rz22;
    lp::any_sharp = false;
    bool ok = true;
    lp::L_STEP(ok);
    EXPECT_EQ(ok, r.ok) << r.rz11 << " " << r.rz22;
    if (r.ok) {
      EXPECT_EQ(lp::any_sharp, r.sharp) << r.rz11 << " " << r.rz22;
    }
  }
}

}  // namespace
