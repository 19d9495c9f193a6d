// Converting a profile's abscissa between x-spaces.
#include "plotter/xspace/conversions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kit/headless.hpp"

namespace {

using namespace plotter;
using profiles::Plot_Profile;
using profiles::Plot_Profile_File;

// Checks the converters against tabulated reflections, hand-worked flight times, a file of
// inverted times and excluded regions. Make fills a profile whose arrays carry their point
// numbers, so an array that misses a reversal no longer matches x. The tests run chains of
// conversions on one profile or on copies, each step starting from the result before it. Message
// boxes go to the headless kit, which records their text for the tests to read.
struct Reflection {
  float tth = 0;
  double d = 0, q = 0, s = 0;
};

// The reflections of PbSO4 with python3-cctbx's d, Q and s.
std::vector<Reflection> Positions() {
  // A file that cannot be opened gives an empty list, which the count of 60 in the test then
  // catches.
  std::ifstream in(std::string(QS_TEST_DATA) + "/pbso4_positions.txt");
  std::vector<Reflection> r;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int h = 0, k = 0, l = 0;
    Reflection x;
    // The three indices are read to step over them; the tests use the angle and the three
    // positions.
    fields >> h >> k >> l >> x.tth >> x.d >> x.q >> x.s;
    r.push_back(x);
  }
  return r;
}

// A profile whose points and reflections stand at the positions; every
// point array numbers its points.
void Make(const std::vector<Reflection>& r, Plot_Profile& p, Plot_Profile_File& f) {
  p.n_points = static_cast<std::int32_t>(r.size());
  // The wavelength must be the one behind the table's angles, or the computed d would not match
  // its column.
  p.instr_const[0] = 1.909f;
  f.nrefl = p.n_points;
  for (std::size_t i = 0; i < r.size(); ++i) {
    // Each array gets its own variation of the point number (plus 0.5, plus 0.25, negated, plus
    // 1), so exchanged arrays show up as well.
    const float n = static_cast<float>(i);
    p.x.push_back(r[i].tth);
    p.y.push_back(n);
    p.y_calc.push_back(n + 0.5f);
    p.sigma.push_back(n + 0.25f);
    p.background.push_back(-n);
    p.point_status.push_back(static_cast<std::int32_t>(i));
    p.contrib_count.push_back(static_cast<std::int32_t>(i) + 1);
    f.refl_pos.push_back(r[i].tth);
  }
  p.alloc_ycalc = true;
}

TEST(Conversions, ReflectionsGoToDQAndSAsTheOracleAndBack) {
  kit::headless::Reset();
  const std::vector<Reflection> r = Positions();
  ASSERT_EQ(r.size(), 60u);
  Plot_Profile p;
  Plot_Profile_File f;
  Make(r, p, f);
  const std::size_t n = r.size();
  xspace::Convert_2theta_To_D(p, f);
  for (std::size_t i = 0; i < n; ++i) {
    // Reflections are compared at i and points at n - 1 - i: of 60, the first reflection matches
    // the last point.
    EXPECT_NEAR(f.refl_pos[i], r[i].d, 1e-5) << i;
    // The points reversed, every array with x.
    const std::size_t j = n - 1 - i;
    EXPECT_NEAR(p.x[j], r[i].d, 1e-5);
    EXPECT_EQ(p.y[j], static_cast<float>(i));
    EXPECT_EQ(p.y_calc[j], static_cast<float>(i) + 0.5f);
    EXPECT_EQ(p.sigma[j], static_cast<float>(i) + 0.25f);
    EXPECT_EQ(p.background[j], -static_cast<float>(i));
    EXPECT_EQ(p.point_status[j], static_cast<std::int32_t>(i));
    EXPECT_EQ(p.contrib_count[j], static_cast<std::int32_t>(i) + 1);
  }
  // After the reversal d rises along the array, so the limits must be its two ends.
  EXPECT_EQ(p.x_min, p.x.front());
  EXPECT_EQ(p.x_max, p.x.back());

  // Copies, so that the ways to Q and to s both start from the same d profile.
  Plot_Profile q = p;
  Plot_Profile_File fq = f;
  xspace::Convert_D_To_Q(q, fq);
  Plot_Profile s = p;
  Plot_Profile_File fs = f;
  xspace::Convert_D_To_S(s, fs);
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(fq.refl_pos[i], r[i].q, 1e-5) << i;
    EXPECT_NEAR(fs.refl_pos[i], r[i].s, 1e-5) << i;
    EXPECT_EQ(q.y[i], static_cast<float>(i));  // back in the first order
  }
  // Q to s and s to Q keep the order; both ways return to d.
  xspace::Convert_Q_To_S(q, fq);
  for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(fq.refl_pos[i], r[i].s, 1e-5);
  xspace::Convert_S_To_Q(q, fq);
  xspace::Convert_Q_To_D(q, fq);
  xspace::Convert_S_To_D(s, fs);
  xspace::Convert_D_To_2theta(s, fs);
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(fq.refl_pos[i], r[i].d, 1e-5);
    // This copy went from 2theta to d, s, d and back to 2theta. The four reversals cancel, so
    // index i is again the first order; the tolerance is wider for the rounding gathered on the
    // way.
    EXPECT_NEAR(s.x[i], r[i].tth, 2e-4) << i;
    EXPECT_EQ(s.y[i], static_cast<float>(i));
  }
}

TEST(Conversions, TimeOfFlightInvertsTheQuadratic) {
  // 1000 * 2 + 10 * 4 = 2040, so d is 2.
  EXPECT_FLOAT_EQ(xspace::Tof_To_D(2040, 1000, 10), 2.0f);
  EXPECT_FLOAT_EQ(xspace::Tof_To_D(2500, 1000, 0), 2.5f);
  // A large dtt2, either sign: d goes back to the same time.
  for (float dtt2 : {-400.0f, 250.0f, 4000.0f})
    for (float t : {1000.0f, 5000.0f, 20000.0f}) {
      // With dtt2 = -400 the time peaks at 7000^2 / 1600 = 30625, so even t = 20000 still has a
      // real root.
      const float d = xspace::Tof_To_D(t, 7000, dtt2);
      EXPECT_GT(d, 0) << dtt2 << " " << t;
      EXPECT_NEAR(d * (dtt2 * d + 7000), t, t * 1e-5) << dtt2 << " " << t;
    }
  Plot_Profile p;
  Plot_Profile_File f;
  p.n_points = 2;
  p.x = {2040, 3000};
  p.y = {1, 2};
  p.instr_const = {1000, 10, 0, 0, 0};
  f.nexcl = 2;
  // The bound of -5 gets the first region deleted, and the second then moves into slot 0 as 2040
  // to 2500.
  f.excl_low[0] = -5, f.excl_high[0] = 100;
  f.excl_low[1] = 2040, f.excl_high[1] = 2500;
  kit::headless::Reset();
  xspace::Convert_TOF_To_D(p, f);
  EXPECT_FLOAT_EQ(p.x[0], 2.0f);
  // d rises with the time, so y keeps its order.
  EXPECT_EQ(p.y, (std::vector<float>{1, 2}));
  ASSERT_EQ(f.nexcl, 1);
  EXPECT_FLOAT_EQ(f.excl_low[0], 2.0f);
  ASSERT_EQ(kit::headless::Calls().size(), 1u);
  // The format I3 pads the region number to three places, which explains the blanks before the 1.
  EXPECT_EQ(
      kit::headless::Calls()[0].text,
      "The excluded region No.   1 of\r contains an invalid value.\rThis excluded region will be deleted");
  xspace::Convert_D_To_TOF(p, f);
  EXPECT_FLOAT_EQ(p.x[0], 2040);
  EXPECT_FLOAT_EQ(f.excl_high[0], 2500);
}

TEST(Conversions, TimeOfFlightFollowsTheNumpyInversion) {
  // c60_tof's points (dtt1 1600, dtt2 -0.5) and large dtt2 of either sign;
  // d goes back to the same time.
  std::ifstream in(std::string(QS_TEST_DATA) + "/tof_to_d.txt");
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    // A case line holds dtt1, dtt2 and the number of rows; each row after it holds a time and its
    // d.
    if (line.rfind("case", 0) != 0) continue;
    std::istringstream head(line.substr(4));
    float dtt1 = 0, dtt2 = 0;
    int n = 0;
    head >> dtt1 >> dtt2 >> n;
    Plot_Profile p;
    Plot_Profile_File f;
    std::vector<float> want;
    // The count is tested before the read, so the line of the next case is not swallowed.
    for (int i = 0; i < n && std::getline(in, line); ++i) {
      std::istringstream row(line);
      float t = 0, d = 0;
      row >> t >> d;
      p.x.push_back(t);
      p.y.push_back(static_cast<float>(i));
      want.push_back(d);
    }
    ASSERT_EQ(static_cast<int>(want.size()), n);
    p.n_points = n;
    p.instr_const = {dtt1, dtt2, 0, 0, 0};
    // Kept apart because the conversion overwrites p.x.
    const std::vector<float> times = p.x;
    xspace::Convert_TOF_To_D(p, f);
    for (int i = 0; i < n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      // The tolerance is relative, less than two single-precision epsilons; the way back to the
      // time is allowed ten times more.
      ASSERT_NEAR(p.x[k], want[k], 2e-7f * want[k]) << dtt2 << " " << times[k];
      ASSERT_NEAR(p.x[k] * (dtt2 * p.x[k] + dtt1), times[k], 2e-6f * times[k]) << dtt2 << " " << times[k];
    }
    ++cases;
  }
  // Without this count a file that cannot be opened would pass with no case run.
  EXPECT_EQ(cases, 4);
}

TEST(Conversions, RegionsOf2thetaTurnIntoDOrAreDeleted) {
  kit::headless::Reset();
  Plot_Profile p;
  Plot_Profile_File f;
  p.n_points = 3;
  p.x = {-1, 10, 30};
  p.y = {5, 6, 7};
  p.instr_const[0] = 1.5f;
  f.file_name = "scan.dat";
  f.nexcl = 2;
  // The first region is deleted for its bound of -1; the second goes on to the checks in slot 0.
  f.excl_low[0] = -1, f.excl_high[0] = 30;
  f.excl_low[1] = 10, f.excl_high[1] = 30;
  xspace::Convert_2theta_To_D(p, f);
  ASSERT_EQ(f.nexcl, 1);
  // The bounds change places: 30 degrees gives the low d, 2.898, and 10 degrees the high one,
  // 8.605.
  EXPECT_FLOAT_EQ(f.excl_low[0], 1.5f / (2 * std::sin(15 * static_cast<float>(M_PI) / 180)));
  EXPECT_FLOAT_EQ(f.excl_high[0], 1.5f / (2 * std::sin(5 * static_cast<float>(M_PI) / 180)));
  EXPECT_EQ(
      kit::headless::Calls().back().text,
      "The excluded region No.   1 of\rscan.dat contains an invalid value.\rThis excluded region will be "
      "deleted");
  // The non-positive angle takes the d of the point after it.
  EXPECT_EQ(p.x[1], p.x[2]);
  // y is reversed along with x.
  EXPECT_EQ(p.y, (std::vector<float>{7, 6, 5}));
}

}  // namespace
