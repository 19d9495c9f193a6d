// The non-resonant profile of a resonant pattern and the simulated
// anomalous differences: three Gaussian peaks whose middle reflection the
// reference lacks, checked against the profile written out by hand.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "qd/final_output/final_output.hpp"
#include "qd/final_output/tests/text_lines.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"

using namespace fixture;
using qd::Arr;

namespace {

int32_t Word(int32_t h, int32_t k, int32_t l) {
  return (1 << 27) + (1 << 24) + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
}

constexpr float Fwhm = 0.5f;
constexpr int32_t Points = 41;  // 20 to 40 degrees in steps of 0.5

// The unit-area Gaussian of FWHM H, cut at eight widths.
double Gauss(double d) {
  if (std::fabs(d) > 8.0 * Fwhm) return 0.0;
  return 2.0 / Fwhm * std::sqrt(std::log(2.0) / M_PI) *
         std::exp(-4.0 * std::log(2.0) * d * d / (Fwhm * Fwhm));
}

class Simulated_Anomalous_Test : public Run_Test {
 protected:
  // Pattern 1 resonant with reflections at 24, 30, 36 (F^2 100, 50, 30),
  // pattern 2 the reference without the middle one (F^2 80 and 20), scale 2.
  void SetUp() override {
    Run_Test::SetUp();
    Make_Run(2, 100);
    qd::Pcr.File_Names[0] = "job";
    qd::Pcr.File_Names[1] = "res";
    qd::Pcr.File_Names[2] = "ref";
    qd::Pcr.Pcr_Title = "COMM Anglesite pair";
    qd::Pcr.NPHASE = 1;
    qd::Phase(1) = {};
    const float pos[3] = {24.0f, 30.0f, 36.0f};
    const float f2[3] = {100.0f, 50.0f, 30.0f};
    for (int32_t p = 1; p <= 2; ++p) {
      qd::Pattern(p).Lambda1 = 1.54f;
      qd::Pattern(p).Wdt = 8.0f;
      qd::Pattern(p).Thmin = 20.0f;
      qd::Pattern(p).Thmax = 40.0f;
      qd::Pattern(p).Step = 0.5f;
      qd::Dim.NPTS[static_cast<std::size_t>(p - 1)] = Points;
      qd::Phase_Pat(1, p).Npr = 5;
      qd::Phase_Pat(1, p).Contrib = 1;
      qd::Phase_Value(1, 1, p) = 2.0f;
    }
    qd::Phase_Pat(1, 1).Nrefl_Phase = 3;
    qd::Phase_Pat(1, 2).Nrefl_Phase = 2;
    qd::profile_cw::Cycle_Pattern(1).Prepared = {1, 1, 1};
    for (int32_t r = 1; r <= 3; ++r) {
      Arr.IREFS(r, 1) = Word(r, 0, 0);
      Arr.REFS(r, 1, 1) = Fwhm;
      Arr.REFS(r, 2, 1) = pos[r - 1];
      Arr.REFS(r, 3, 1) = 1.0f;
      Arr.CORR(r, 1) = 1.0f;
      Arr.FF(r, 1) = f2[r - 1];
    }
    Arr.IREFS(1, 2) = Word(1, 0, 0);
    Arr.IREFS(2, 2) = Word(3, 0, 0);
    Arr.FF(1, 2) = 80.0f;
    Arr.FF(2, 2) = 20.0f;
    for (int32_t i = 1; i <= Points; ++i) {
      const double x = 20.0 + 0.5 * (i - 1);
      Arr.TXV(i, 1) = static_cast<float>(x);
      qd::profile_cw::KR(i, 1) = 1 + qd::Dim.MaxREFLX * 3;
      Arr.BK(i, 1) = 10.0f;
      Arr.YC(i, 1) = static_cast<float>(
          2.0 * (100.0 * Gauss(x - 24) + 50.0 * Gauss(x - 30) + 30.0 * Gauss(x - 36)));
      Arr.Y(i, 1) = Arr.YC(i, 1) + 10.0f;
    }
    qd::profile_cw::KR(2, 1) = qd::Dim.MaxREFLX;  // an excluded point
  }
  // The non-resonant profile at point i as written by hand.
  static double Expected(int32_t i) {
    if (i == 2) return 0.0;
    const double x = 20.0 + 0.5 * (i - 1);
    return 2.0 * (80.0 * Gauss(x - 24) + 20.0 * Gauss(x - 36));
  }
};

TEST_F(Simulated_Anomalous_Test, NonresonantProfileTakesThePartnersStructureFactors) {
  EXPECT_EQ(qd::final_output::Reflection_Partners(1, 2), (std::vector<int32_t>{1, 0, 2}));
  EXPECT_EQ(qd::final_output::Reflection_Partners(1, 1), (std::vector<int32_t>{1, 2, 3}));
  std::vector<float> y(Points + 2, -1.0f);
  qd::final_output::Calc_Nonresonant_Profile(1, 2, y);
  for (int32_t i = 1; i <= Points; ++i)
    EXPECT_NEAR(y[static_cast<std::size_t>(i - 1)], Expected(i), 1e-5 * 400.0) << "point " << i;
  EXPECT_EQ(y[Points], 0.0f);
  EXPECT_GT(y[8], 100.0f);  // the peak at 24 degrees is there
  // The resonant pattern against itself gives back its own profile.
  qd::final_output::Calc_Nonresonant_Profile(1, 1, y);
  for (int32_t i = 3; i <= Points; ++i)
    EXPECT_NEAR(y[static_cast<std::size_t>(i - 1)], Arr.YC(i, 1), 1e-5 * 400.0) << "point " << i;
}

TEST_F(Simulated_Anomalous_Test, DifferenceFiles) {
  qd::final_output::Noise_Seed = {12345, 678};
  ASSERT_TRUE(qd::final_output::Write_Anomalous_Simulated_Differences(1, 2, Points));
  const std::vector<std::string> prf = Lines(Bytes("job_12.prf"));
  EXPECT_EQ(prf[0], "Anomalous-Difference patterns for :  Anglesite pair");
  EXPECT_EQ(prf[1], "3111   1.0000   0.0000");
  // Blocks of 3 decimals: observed (A - D) and calculated (B - C) differences,
  // scaled so that the largest net observation (2 F^2 G(0) at 24) is 100.
  const double s = 100.0 / (200.0 * Gauss(0.0));
  std::vector<double> obs, calc;
  {
    std::istringstream in(Bytes("job_12.prf"));
    std::string line;
    for (int k = 0; k < 5; ++k) std::getline(in, line);
    for (int32_t i = 0; i < 2 * Points; ++i) {
      double v;
      in >> v;
      (i < Points ? obs : calc).push_back(v);
    }
  }
  ASSERT_EQ(calc.size(), static_cast<std::size_t>(Points));
  EXPECT_NEAR(calc[8], 20.0, 2e-3);   // 2 (100 - 80) G(0) s
  EXPECT_NEAR(calc[20], 50.0, 2e-3);  // the reflection the reference lacks
  EXPECT_NEAR(calc[32], 10.0, 2e-3);
  for (int32_t i = 1; i <= Points; ++i) {
    const auto j = static_cast<std::size_t>(i - 1);
    const double a = (Arr.Y(i, 1) - 10.0) * s, c = Expected(i);
    // D is a Poisson count of C + b less b: within five standard deviations.
    EXPECT_NEAR(a - obs[j], c * s, 5.0 * std::sqrt(c + 10.0) * s + 1e-3) << "point " << i;
  }

  const std::vector<std::string> pgf = Lines(Bytes("job_12.pgf"));
  ASSERT_EQ(pgf.size(), 26u + 4 * (11 + Points) + 1);
  EXPECT_EQ(pgf[5], "# MAIN LEGEND TEXT:  COMM Anglesite pair");
  EXPECT_EQ(pgf[6], "# MAIN LEGEND TEXT:  Anomalous dispersion patterns for :  Anglesite pair");
  EXPECT_EQ(pgf[7], "# X LEGEND TEXT   : 2Theta (degrees)");
  EXPECT_EQ(pgf[9].substr(0, 41), "# XMIN XMAX:      20.000000     40.000000");
  EXPECT_EQ(pgf[25], "# NUMBER OF PATTERNS:            4          ");
  // Curve 1, the scaled net observation, peaks at exactly 100.
  EXPECT_EQ(pgf[37 + 8].substr(0, 10), " 24.000000");
  EXPECT_NEAR(std::stod(pgf[37 + 8].substr(10)), 100.0, 1e-5);
  EXPECT_EQ(pgf[26 + 3 * (11 + Points) + 2], "#        FILE NAME  :  Calculated: res minus ref");
  // Curve 4 lies 1.2 times the most negative observed difference lower.
  double low = obs[0];
  for (double v : obs) low = std::min(low, v);
  const std::size_t c4 = 37 + 3 * (11 + Points);
  EXPECT_NEAR(std::stod(pgf[c4 + 20].substr(10)), 1.2 * low + 50.0, 2e-2);
  EXPECT_EQ(pgf.back(), "# END OF FILE ");

  // The same seed draws the same noise; a fresh one other noise over the
  // same calculated block.
  const std::string first = Bytes("job_12.prf");
  ASSERT_TRUE(qd::final_output::Write_Anomalous_Simulated_Differences(1, 2, Points));
  EXPECT_EQ(Bytes("job_12.prf"), first);
  qd::final_output::Noise_Seed = {};
  ASSERT_TRUE(qd::final_output::Write_Anomalous_Simulated_Differences(1, 2, Points));
  EXPECT_NE(Bytes("job_12.prf"), first);
}

TEST_F(Simulated_Anomalous_Test, NoPositiveObservationWritesNothing) {
  for (int32_t i = 1; i <= Points; ++i) Arr.Y(i, 1) = 10.0f;
  ASSERT_TRUE(qd::final_output::Write_Anomalous_Simulated_Differences(1, 2, Points));
  EXPECT_FALSE(fs::exists("job_12.prf"));
  EXPECT_FALSE(fs::exists("job_12.pgf"));
  bool said = false;
  for (const std::string& line : msg::Recorded_Lines())
    said = said || line.find("no positive net observed intensity, no file written") != std::string::npos;
  EXPECT_TRUE(said);
}

// Two synthetic PbSO4 X-ray patterns: reflections with cctbx's F^2 with and
// without Pb's f' and f'' (a seventh of them missing from the reference),
// Gaussian profiles laid out by numpy (tools/final_output/anomalous_profiles.py).
// The resonant pattern's peaks with the reference's structure factors give
// numpy's non-resonant profile; against itself, its own profile.
class Nonresonant_Profile : public Run_Test {};

TEST_F(Nonresonant_Profile, SyntheticPbSO4PatternsAgreeWithNumpy) {
  Make_Run(2, 1100);
  qd::Deallocate_Refinement_Arrays();
  qd::Dim.MaxREFLX = 100;
  qd::Dim.MaxOVERL = 100;
  qd::Allocate_Refinement_Arrays();
  qd::Pcr.NPHASE = 1;
  qd::Phase(1) = {};
  std::vector<double> x, resonant, nonresonant;
  int32_t np = 0, nq = 0;
  for (const std::string& l : Lines(Bytes(Data_Path("anomalous_profiles.txt")))) {
    std::istringstream w(l);
    std::string what;
    w >> what;
    if (what == "refl") {
      int32_t h = 0, k = 0, m = 0;
      double tt = 0, width = 0, factor = 0, f2p = 0, f2q = 0;
      w >> h >> k >> m >> tt >> width >> factor >> f2p >> f2q;
      ++np;
      Arr.IREFS(np, 1) = Word(h, k, m);
      Arr.REFS(np, 1, 1) = static_cast<float>(width);
      Arr.REFS(np, 2, 1) = static_cast<float>(tt);
      Arr.REFS(np, 3, 1) = static_cast<float>(factor);
      Arr.CORR(np, 1) = 1.0f;
      Arr.FF(np, 1) = static_cast<float>(f2p);
      if (f2q > 0.0) {
        ++nq;
        Arr.IREFS(nq, 2) = Word(h, k, m);
        Arr.FF(nq, 2) = static_cast<float>(f2q);
      }
    } else if (what == "point") {
      double a = 0, b = 0, c = 0;
      w >> a >> b >> c;
      x.push_back(a);
      resonant.push_back(b);
      nonresonant.push_back(c);
    }
  }
  ASSERT_EQ(np, 54);
  ASSERT_EQ(x.size(), 1001u);
  const auto n = static_cast<int32_t>(x.size());
  for (int32_t p = 1; p <= 2; ++p) {
    qd::Pattern(p).Wdt = 8.0f;
    qd::Dim.NPTS[static_cast<std::size_t>(p - 1)] = n;
    qd::Phase_Pat(1, p).Npr = 5;
    qd::Phase_Value(1, 1, p) = 0.01f;
  }
  qd::Phase_Pat(1, 1).Nrefl_Phase = np;
  qd::Phase_Pat(1, 2).Nrefl_Phase = nq;
  qd::profile_cw::Cycle_Pattern(1).Prepared.assign(static_cast<std::size_t>(np), 1);
  for (int32_t i = 1; i <= n; ++i) {
    Arr.TXV(i, 1) = static_cast<float>(x[static_cast<std::size_t>(i - 1)]);
    qd::profile_cw::KR(i, 1) = 1 + static_cast<int64_t>(qd::Dim.MaxREFLX) * np;
  }
  const double top = *std::max_element(resonant.begin(), resonant.end());
  // Positions near 20-60 degrees in single precision carry 2e-6 to 4e-6
  // degrees, which the flanks of peaks 0.08 degrees wide turn into up to
  // 1e-3 of the value; the two profiles differ by far more (f' and f'' of
  // Pb, the reflections the reference lacks).
  std::size_t apart = 0;
  for (std::size_t i = 0; i < resonant.size(); ++i)
    if (std::fabs(resonant[i] - nonresonant[i]) > 0.1 * resonant[i] && resonant[i] > 1e-3 * top) ++apart;
  EXPECT_GT(apart, 100u);
  std::vector<float> y(static_cast<std::size_t>(n));
  for (const auto& [q, expected] : {std::pair{2, &nonresonant}, std::pair{1, &resonant}}) {
    qd::final_output::Calc_Nonresonant_Profile(1, q, y);
    for (std::size_t i = 0; i < y.size(); ++i) {
      const double e = (*expected)[i];
      EXPECT_NEAR(y[i], e, 1e-3 * std::fabs(e) + 1e-6 * top) << "reference " << q << " point " << x[i];
    }
  }
}

}  // namespace
