// The cycles end to end on a small profile-matching job: a pattern is
// calculated from a known model, the model is put off (zero shift, cell,
// widths, scale, background) and refined back; the same with Poisson noise
// lands within three standard deviations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "qd/console/output.hpp"
#include "qd/cycles/bragg_rfactors.hpp"
#include "qd/cycles/cycles.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/threads/pool.hpp"

namespace cy = qd::cycles;
namespace msg = vdl::messages;
using qd::Arr;

namespace {

constexpr int Np = 2001;
constexpr int Npar = 5;

struct Model {
  float zero = 0.03f, a = 4.0f, u = 0.01f, w = 0.012f, scale = 1.0f, bck = 100.0f;
};

class Refinement_Test : public ::testing::Test {
 protected:
  int nrefl = 0;

  void SetUp() override {
    qd::Fresh_Run_State();
    qd::console::Start_Console(msg::Recording_Sink);
    msg::Start_Recording();
    qd::Dim.MaxPOINT = Np + 10;
    qd::Dim.MaxREFLX = 200;
    qd::Dim.MaxPARAM = 10;
    qd::Dim.MaxOVERL = 64;
    qd::Dim.NPATT = 1;
    qd::Dim.NPTS[0] = Np;
    qd::Allocate_Refinement_Arrays();
    qd::Pcr.NPHASE = 1;
    qd::Pcr.Codes_Decoded = true;
    qd::Pcr.File_Names[0] = "cubic";
    qd::Pcr.File_Names[1] = "cubic_data";
    qd::Pcr_Pattern& pc = qd::Pcr_Pat(1);
    pc.JOBTYP = 1;
    pc.NBCKGD = 0;
    pc.Nba_Sign = 1;
    qd::Pattern_Params& pat = qd::Pattern(1);
    pat.Thmin = 20.0f;
    pat.Step = 0.03f;
    pat.Thmax = 20.0f + 0.03f * (Np - 1);
    pat.Equal_Step = 1;
    pat.Wdt = 12.0f;
    pat.AsyLim = 0.0f;
    pat.Bkpos = 50.0f;
    pat.Lambda1 = 1.5406f;
    pat.Lambda2 = 1.5406f;
    for (int i = 1; i <= Np; ++i) Arr.TXV(i, 1) = pat.Thmin + pat.Step * static_cast<float>(i - 1);
    qd::Phase(1).Jbt = 2;  // profile matching: the intensities stay as given
    qd::Phase_Pat(1, 1).Contrib = 1;
    qd::Phase_Pat(1, 1).Npr = 5;
    qd::Phase_Value(1, 17, 1) = 0.5f;  // eta
    qd::Phase_Value(1, 4, 1) = -0.004f;
    // Reflections of a primitive cubic cell, h >= k >= l >= 0, up to the end
    // of the pattern (80 degrees), in order of position as the set-up
    // generates them.
    std::vector<std::array<int, 3>> hkl;
    for (int h = 1; h <= 6; ++h)
      for (int k = 0; k <= h; ++k)
        for (int l = 0; l <= k; ++l)
          if (h * h + k * k + l * l <= 11) hkl.push_back({h, k, l});
    std::stable_sort(hkl.begin(), hkl.end(), [](const auto& a, const auto& b) {
      return a[0] * a[0] + a[1] * a[1] + a[2] * a[2] < b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
    });
    for (const auto& [h, k, l] : hkl) {
      ++nrefl;
      Arr.IREFS(nrefl, 1) = (1 << 27) + (1 << 24) + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
      Arr.REFS(nrefl, 3, 1) = 1.0f;
      Arr.FF(nrefl, 1) = 400.0f + 3000.0f / static_cast<float>(h * h + k * k + l * l);
      Arr.SPEC_REF(nrefl, 1) = false;
      Arr.IHKL(nrefl, 1) = 0;
      Arr.GGI(nrefl, 1) = 0.0f;
      Arr.CCI(nrefl, 1) = 0.0f;
      Arr.SL_I(nrefl, 1) = 0.0f;  // no axial divergence of the reflection's own
      Arr.DL_I(nrefl, 1) = 0.0f;
    }
    qd::Phase_Pat(1, 1).Nrefl_Phase = nrefl;
    // Refined: 1 Zero, 2 cell (A = B = C), 3 U, 4 W, 5 Bck_0; the scale of
    // a profile-matching phase of this kind stays fixed.
    auto refine = [](float& code, int32_t& num, int k) {
      code = 1.0f;
      num = k;
    };
    refine(qd::Pattern_Code(1, 1), qd::Pattern_Param_No(1, 1), 1);
    for (int s = 6; s <= 8; ++s) refine(qd::Phase_Code(1, s, 1), qd::Phase_Param_No(1, s, 1), 2);
    refine(qd::Phase_Code(1, 3, 1), qd::Phase_Param_No(1, 3, 1), 3);
    refine(qd::Phase_Code(1, 5, 1), qd::Phase_Param_No(1, 5, 1), 4);
    refine(qd::Pattern_Code(14, 1), qd::Pattern_Param_No(14, 1), 5);
    const char* names[Npar] = {"Zero", "Cell_A", "U", "W", "Bck_0"};
    for (int k = 1; k <= Npar; ++k) Arr.NAMPAR(k) = names[k - 1];
  }
  void TearDown() override {
    qd::Fresh_Run_State();
    msg::Set_Message_Sink(msg::Console_Sink);
  }
  static void Set_Model(const Model& m) {
    qd::Pattern_Value(1, 1) = m.zero;
    for (int s = 6; s <= 8; ++s) qd::Phase_Value(1, s, 1) = 1.0f / (m.a * m.a);
    qd::Phase_Value(1, 3, 1) = m.u;
    qd::Phase_Value(1, 5, 1) = m.w;
    qd::Phase_Value(1, 1, 1) = m.scale;
    qd::Pattern_Value(14, 1) = m.bck;
    // Positions and widths as the set-up gives them before the first cycle.
    bool g = false, l = false;
    for (int r = 1; r <= qd::Phase_Pat(1, 1).Nrefl_Phase; ++r) qd::profile_cw::Prepare_Refl_CW(r, 1, g, l);
  }
  // The calculated pattern of the model (one cycle of a calculation job).
  void Calculate(const Model& m) {
    Set_Model(m);
    qd::Pcr_Pat(1).JOBTYP = 2;
    qd::Pcr.NREFPAR = 0;
    Arr.NPAR_Varied = 0;
    qd::Pcr.NCY = 1;
    int32_t skip = 0;
    try {
      cy::Run_Refinement_Cycles(skip, 0);
    } catch (const msg::Recorded_Stop&) {
      FAIL() << msg::Recorded().screen;
    }
    ASSERT_EQ(skip, 0);
    for (int i = 1; i <= Np; ++i) Arr.Y(i, 1) = Arr.YC(i, 1) + Arr.BK(i, 1);
    qd::Pcr_Pat(1).JOBTYP = 1;
  }
  int32_t Refine(const Model& start, int cycles) {
    Set_Model(start);
    qd::Pcr.NREFPAR = Npar;
    Arr.NPAR_Varied = Npar;
    qd::Pcr.NCY = cycles;
    qd::Pcr.Eps = 0.01f;
    int32_t skip = 0;
    try {
      cy::Run_Refinement_Cycles(skip, Npar);
    } catch (const msg::Recorded_Stop&) {
      ADD_FAILURE() << msg::Recorded().screen;
      return -1;
    }
    return skip;
  }
  static Model Current() {
    Model m;
    m.zero = qd::Pattern_Value(1, 1);
    m.a = 1.0f / std::sqrt(qd::Phase_Value(1, 6, 1));
    m.u = qd::Phase_Value(1, 3, 1);
    m.w = qd::Phase_Value(1, 5, 1);
    m.scale = qd::Phase_Value(1, 1, 1);
    m.bck = qd::Pattern_Value(14, 1);
    return m;
  }
};

Model Start() {
  Model s;
  s.zero = 0.02f;  // 0.01 degrees off
  s.a = 4.004f;    // 0.1 per cent off (0.02 Angstrom on an 8 Angstrom cell)
  s.u = 0.015f;
  s.w = 0.017f;
  s.bck = 105.0f;
  return s;
}

}  // namespace

TEST_F(Refinement_Test, ExactPatternRefinesBackToItsModel) {
  const Model truth;
  ASSERT_NO_FATAL_FAILURE(Calculate(truth));
  for (int i = 1; i <= Np; ++i) Arr.VAR(i, 1) = Arr.Y(i, 1);
  ASSERT_EQ(Refine(Start(), 40), 0) << msg::Recorded().screen;
  const Model m = Current();
  EXPECT_NEAR(m.zero, truth.zero, 1e-4);
  EXPECT_NEAR(m.a, truth.a, 1e-4);
  EXPECT_NEAR(m.u, truth.u, 1e-4);
  EXPECT_NEAR(m.w, truth.w, 1e-4);
  EXPECT_NEAR(m.bck, truth.bck, 1e-2);
  EXPECT_LT(qd::Pcr.Chi2_Global, 1e-3f);
  EXPECT_NE(msg::Recorded().screen.find("Normal end, final calculations and writing..."), std::string::npos);
}

TEST_F(Refinement_Test, NoisyPatternLandsWithinThreeSigma) {
  const Model truth;
  ASSERT_NO_FATAL_FAILURE(Calculate(truth));
  std::mt19937 gen(20261219);
  // The variances are the model's counts: weights from the noisy counts
  // themselves would pull every estimate down by about one count.
  for (int i = 1; i <= Np; ++i) {
    std::poisson_distribution<int> d(Arr.Y(i, 1));
    Arr.VAR(i, 1) = Arr.Y(i, 1);
    Arr.Y(i, 1) = static_cast<float>(d(gen));
  }
  ASSERT_EQ(Refine(Start(), 40), 0) << msg::Recorded().screen;
  const Model m = Current();
  auto sigma = [](int k) { return Arr.SVALX(k); };
  EXPECT_NEAR(m.zero, truth.zero, 3 * sigma(1));
  EXPECT_NEAR(1.0f / (m.a * m.a), 1.0f / (truth.a * truth.a), 3 * sigma(2));
  EXPECT_NEAR(m.u, truth.u, 3 * sigma(3));
  EXPECT_NEAR(m.w, truth.w, 3 * sigma(4));
  EXPECT_NEAR(m.bck, truth.bck, 3 * sigma(5));
  // Over all points (the cycle's Chi2 divides by the points with peaks).
  const qd::Pattern_Stats& st = qd::Stats[0];
  EXPECT_NEAR(st.Sum_W_Diff2 / static_cast<float>(st.N_Used - Npar), 1.0f, 0.1f);
}

TEST_F(Refinement_Test, FewerPointsWithPeaksThanParametersStopWithAMessage) {
  // Five points, all under the first peak: the Chi2 divisor 5 - 6 is not
  // positive.
  qd::Dim.NPTS[0] = 5;
  qd::Pattern(1).Thmin = 22.15f;
  qd::Pattern(1).Thmax = 22.15f + 4 * 0.03f;
  for (int i = 1; i <= 5; ++i) Arr.TXV(i, 1) = 22.15f + 0.03f * static_cast<float>(i - 1);
  Set_Model(Model{});
  for (int i = 1; i <= 5; ++i) {
    Arr.Y(i, 1) = 500.0f;
    Arr.VAR(i, 1) = 500.0f;
  }
  qd::Pcr.NREFPAR = Npar;
  Arr.NPAR_Varied = Npar;
  qd::Pcr.NCY = 3;
  int32_t skip = 0;
  EXPECT_THROW(cy::Run_Refinement_Cycles(skip, Npar), msg::Recorded_Stop);
  EXPECT_NE(msg::Recorded().screen.find("Chi2 cannot be formed for pattern   1"), std::string::npos)
      << msg::Recorded().screen;
}

// A count that is not a number ends the cycles before anything is listed,
// without the final output, naming the point it stands at.
TEST_F(Refinement_Test, CountThatIsNotANumberEndsTheCyclesNamingIt) {
  ASSERT_NO_FATAL_FAILURE(Calculate(Model{}));
  for (int i = 1; i <= Np; ++i) Arr.VAR(i, 1) = Arr.Y(i, 1);
  Arr.Y(Np / 2, 1) = std::nanf("");
  msg::Start_Recording();
  EXPECT_EQ(Refine(Start(), 5), 1);
  const std::string& screen = msg::Recorded().screen;
  EXPECT_NE(screen.find("At cycle   1 a value the run computed is not a number"), std::string::npos)
      << screen;
  char named[64];
  std::snprintf(named, sizeof named, "The observed count at point%6d of pattern  1", Np / 2);
  EXPECT_NE(screen.find(named), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Writing results for cycle"), std::string::npos) << screen;
}

TEST_F(Refinement_Test, BraggRFactorsAndTheIntensitiesOfProfileMatching) {
  ASSERT_NO_FATAL_FAILURE(Calculate(Model{}));
  std::vector<float> ff;
  for (int k = 1; k <= nrefl; ++k) ff.push_back(Arr.FF(k, 1));
  // The observed profile is the calculated one: R_B = 0, intensities kept.
  cy::Calc_Bragg_Rfactors(false, 0);
  EXPECT_LT(qd::Phase_Pat(1, 1).R_Bragg, 0.01f);
  for (int k = 1; k <= nrefl; ++k)
    EXPECT_NEAR(Arr.FF(k, 1), ff[static_cast<std::size_t>(k - 1)],
                1e-3f * ff[static_cast<std::size_t>(k - 1)]);
  // Observed peaks 10 per cent higher: every intensity of the
  // profile-matching phase takes the factor, and R_B is about 10 / 1.1.
  for (int i = 1; i <= Np; ++i) Arr.Y(i, 1) = 1.1f * Arr.YC(i, 1) + Arr.BK(i, 1);
  cy::Calc_Bragg_Rfactors(false, 0);
  EXPECT_NEAR(qd::Phase_Pat(1, 1).R_Bragg, 100.0f * 0.1f / 1.1f, 0.1f);
  // (Reflections whose peaks lie wholly inside the pattern.)
  int inside = 0;
  for (int k = 1; k <= nrefl; ++k) {
    if (qd::profile_cw::Cycle_Pattern(1).Prepared[static_cast<std::size_t>(k - 1)] == 0 ||
        Arr.REFS(k, 2, 1) > 77.0f)
      continue;
    ++inside;
    EXPECT_NEAR(Arr.FF(k, 1), 1.1f * ff[static_cast<std::size_t>(k - 1)],
                2e-3f * ff[static_cast<std::size_t>(k - 1)])
        << k;
  }
  EXPECT_GT(inside, 5);
  EXPECT_NE(msg::Recorded().screen.find(" =>    Bragg R-factor:"), std::string::npos);
}

// The shares of the observed counts of an exact pattern: every peak's
// calculated integral is its profile's area within the pattern, observed
// equal to calculated; the peak that runs past the last point weighs that
// point by the step before it (nothing is read beyond the pattern).
TEST_F(Refinement_Test, SharesOfTheObservedCountsUpToTheLastPoint) {
  ASSERT_NO_FATAL_FAILURE(Calculate(Model{}));
  Arr.TXV(Np + 1, 1) = -1.0e6f;  // beyond the pattern: must not count
  for (int i = 1; i <= Np; ++i) Arr.VAR(i, 1) = Arr.Y(i, 1);
  float ymax = 0.0f;
  for (int i = 1; i <= Np; ++i) ymax = std::max(ymax, Arr.Y(i, 1));
  int at_end = 0;
  for (int k = 1; k <= nrefl; ++k) {
    SCOPED_TRACE(k);
    const cy::Reflection_Share r = cy::Share_Observed_Counts(1, 1, k, ymax, {true, false});
    if (!r.In_Pattern) continue;
    // The profile's area, less what lies outside the pattern (the last
    // peak stands 0.6 degrees before the end).
    EXPECT_GT(r.C, 0.7f);
    EXPECT_LT(r.C, 1.02f);
    EXPECT_NEAR(r.O, r.C, 1e-3f * r.C);
    EXPECT_NEAR(r.Kappa, 1.0f, 1e-3f);
    EXPECT_GT(r.V, 0.0f);
    if (r.Position + 12.0f * Arr.REFS(k, 1, 1) > qd::Pattern(1).Thmax) ++at_end;
  }
  EXPECT_GE(at_end, 1);
  // Past the end of the pattern, when asked: no share.
  qd::Pattern(1).Thmax = 60.0f;
  int beyond = 0;
  for (int k = 1; k <= nrefl; ++k)
    if (!cy::Share_Observed_Counts(1, 1, k, ymax, {true, false}).In_Pattern) ++beyond;
  EXPECT_GT(beyond, 0);
}

// The shares of a pass, on one thread or several, are those of one
// reflection at a time bit for bit: with asymmetry, with points in no
// reflection's range inside a peak's window, for the pseudo-Voigt and the
// Gaussian, the background in YC or not.
TEST_F(Refinement_Test, SharesOfAPassAreThoseOfOneReflectionAtATime) {
  ASSERT_NO_FATAL_FAILURE(Calculate(Model{}));
  for (int i = 1; i <= Np; ++i) {
    Arr.Y(i, 1) = Arr.YC(i, 1) * (1.0f + 0.1f * std::sin(0.7f * static_cast<float>(i))) + Arr.BK(i, 1);
    Arr.VAR(i, 1) = Arr.Y(i, 1);
  }
  for (int i = 625; i <= 640; ++i) qd::profile_cw::KR(i, 1) = 0;  // about the peak near 39 degrees
  qd::Pattern(1).AsyLim = 90.0f;
  qd::Phase_Value(1, qd::Ph_Asy1, 1) = 0.05f;
  qd::Phase_Value(1, qd::Ph_Asy2, 1) = -0.02f;
  float ymax = 0.0f;
  for (int i = 1; i <= Np; ++i) ymax = std::max(ymax, Arr.Y(i, 1));
  std::vector<int32_t> ks;
  for (int k = 1; k <= nrefl; ++k) ks.push_back(k);
  for (const auto& [npr, threads, in_yc] :
       {std::tuple{5, 1, false}, std::tuple{5, 4, false}, std::tuple{5, 4, true}, std::tuple{0, 4, false}}) {
    SCOPED_TRACE(testing::Message() << "npr " << npr << ", threads " << threads << ", in YC " << in_yc);
    qd::Phase_Pat(1, 1).Npr = npr;
    vdl::threads::Set_Thread_Count(threads);
    const std::vector<cy::Reflection_Share> pass = cy::Share_Observed_Counts_Of(1, 1, ks, ymax,
                                                                                {true, in_yc});
    for (int k = 1; k <= nrefl; ++k) {
      const cy::Reflection_Share& a = pass[static_cast<std::size_t>(k - 1)];
      const cy::Reflection_Share b = cy::Share_Observed_Counts(1, 1, k, ymax, {true, in_yc});
      EXPECT_EQ(a.In_Pattern, b.In_Pattern) << k;
      EXPECT_EQ(std::bit_cast<uint64_t>(a.C_Raw), std::bit_cast<uint64_t>(b.C_Raw)) << k;
      EXPECT_EQ(std::bit_cast<uint64_t>(a.O_Raw), std::bit_cast<uint64_t>(b.O_Raw)) << k;
      EXPECT_EQ(std::bit_cast<uint32_t>(a.V), std::bit_cast<uint32_t>(b.V)) << k;
    }
  }
  vdl::threads::Set_Thread_Count(0);
}

namespace {

// One profile pass of the pattern as the driver makes it, by the pair of
// the pattern's calculation mode; returns YC, VX and the triangle of RJAC.
std::vector<double> Profile_Pass(int mode, int npar) {
  namespace pc = qd::profile_cw;
  qd::Pattern_Calc_Mode[0] = mode;
  const bool b = mode == 1 || mode == 5;
  for (int j = 1; j <= npar; ++j) {
    Arr.VX(j) = 0.0f;
    for (int l = 1; l <= npar; ++l) Arr.RJAC(j, l) = 0.0f;
  }
  pc::Set_Background_Flags(1);
  pc::Order_Contributing_Reflections(1, Np);
  pc::Pattern_Cycle_State& st = pc::Cycle_Pattern(1);
  st.Prepared.assign(static_cast<std::size_t>(qd::Dim.MaxREFLX), 0);
  if (st.BKG_REFINED) pc::Calc_Background(1);
  bool g = false, l = false;
  int next = 1;
  for (int i = 1; i <= Np; ++i) {
    const int64_t k = pc::KR(i, 1);
    if (k == qd::Dim.MaxREFLX) continue;
    st.FIRST_REF = pc::First_Of(k);
    st.LAST_REF = pc::Last_Of(k);
    if (st.FIRST_REF == 0 || st.LAST_REF == 0) {
      if (st.BKG_REFINED) (b ? pc::Calc_Yi_CW_B : pc::Calc_Yi_CW)(i, 1, Arr.TXV(i, 1));
      continue;
    }
    for (int r = next; r <= st.LAST_REF; ++r) (b ? pc::Prepare_Refl_CW_B : pc::Prepare_Refl_CW)(r, 1, g, l);
    next = std::max(next, st.LAST_REF + 1);
    (b ? pc::Calc_Yi_CW_B : pc::Calc_Yi_CW)(i, 1, Arr.TXV(i, 1));
  }
  std::vector<double> out;
  for (int i = 1; i <= Np; ++i) out.push_back(Arr.YC(i, 1));
  for (int j = 1; j <= npar; ++j) {
    out.push_back(Arr.VX(j));
    for (int m = j; m <= npar; ++m) out.push_back(Arr.RJAC(j, m));
  }
  return out;
}

}  // namespace

TEST_F(Refinement_Test, ShortFormGivesTheProfileAndNormalEquationsOfTheGeneralPair) {
  ASSERT_NO_FATAL_FAILURE(Calculate(Model{}));
  for (int i = 1; i <= Np; ++i) Arr.VAR(i, 1) = Arr.Y(i, 1);
  // Asymmetry below 50 degrees, a neutron pattern (cos 2theta
  // displacement), and the shape, asymmetry and displacement parameters
  // refined beside the five of the fixture.
  qd::Pattern(1).AsyLim = 50.0f;
  qd::Pcr_Pat(1).Perp_Displacement = true;
  qd::Phase_Value(1, 14, 1) = 0.08f;
  qd::Phase_Value(1, 35, 1) = -0.03f;
  qd::Phase_Value(1, 15, 1) = 0.002f;
  qd::Phase_Value(1, 41, 1) = 0.02f;
  qd::Phase_Value(1, 42, 1) = 0.015f;
  qd::Pattern_Value(2, 1) = 0.01f;
  const int npar = 10;
  qd::Phase_Param_No(1, 17, 1) = 6;
  qd::Phase_Param_No(1, 14, 1) = 7;
  qd::Phase_Param_No(1, 41, 1) = 8;
  qd::Phase_Param_No(1, 42, 1) = 9;
  qd::Pattern_Param_No(2, 1) = 10;
  qd::Pcr.NREFPAR = npar;
  for (const int npr : {5, 12}) {
    qd::Phase_Pat(1, 1).Npr = npr;
    for (const int mode : {1, 5}) {
      Set_Model(Start());
      const std::vector<double> general = Profile_Pass(0, npar);
      const std::vector<double> short_form = Profile_Pass(mode, npar);
      ASSERT_EQ(general.size(), short_form.size());
      int nonzero = 0;
      for (std::size_t n = 0; n < general.size(); ++n) {
        EXPECT_NEAR(short_form[n], general[n], 1e-6 * std::fabs(general[n]) + 1e-30)
            << "profile " << npr << " entry " << n;
        nonzero += general[n] != 0.0;
      }
      // Every refined parameter reaches the normal matrix.
      EXPECT_GT(nonzero, Np / 2 + npar * (npar + 1) / 2) << npr;
    }
  }
}

TEST_F(Refinement_Test, ShortFormRefusesWhatItCannotCalculate) {
  // A phase's own shifts and an atom's operator range in modes 1 and 5.
  for (const auto& [npr, mode, kind, text] : {std::tuple{5, 5, 1, "(Ph_Shift) in the short form"},
                                              std::tuple{5, 1, 2, "(In, Fin) in the short form"}}) {
    Set_Model(Model{});
    qd::Phase_Pat(1, 1).Npr = npr;
    qd::Pattern_Calc_Mode[0] = mode;
    qd::Phase_Pat(1, 1).Ph_Shift = kind == 1 ? 1 : 0;
    qd::Atom(1).In = kind == 2 ? 2 : 0;
    qd::Atom(1).Fin = kind == 2 ? 3 : 0;
    // The range matters for an atom of a crystal phase; the check stops the
    // run before any structure factor.
    const int32_t nat = qd::Phase(1).Nat;
    if (kind == 2) qd::Phase(1).Jbt = 0, qd::Phase(1).Nat = 1;
    qd::Pcr.NCY = 1;
    int32_t skip = 0;
    msg::Start_Recording();
    EXPECT_THROW(cy::Run_Refinement_Cycles(skip, 0), msg::Recorded_Stop);
    EXPECT_NE(msg::Recorded().screen.find(text), std::string::npos) << msg::Recorded().screen;
    qd::Phase(1).Jbt = 2;
    qd::Phase(1).Nat = nat;
  }
  qd::Atom(1).In = qd::Atom(1).Fin = 0;
  qd::Phase_Pat(1, 1).Ph_Shift = 0;
}

// A finish request ends the cycles after the first polled cycle, also at the
// last cycle; without the plot option -4 of the first pattern the request is
// never polled. The poll here asks to finish as the windowed program's does
// on a finish request in its stop-request file.
int Finish_Polls = 0;
void Request_Finish(int32_t& cycle) {
  ++Finish_Polls;
  cycle = qd::Pcr.NCY + 1;
}

TEST_F(Refinement_Test, FinishRequestEndsTheCyclesWithTheFinalCalculations) {
  const Model truth;
  ASSERT_NO_FATAL_FAILURE(Calculate(truth));
  for (int i = 1; i <= Np; ++i) Arr.VAR(i, 1) = Arr.Y(i, 1);
  cy::Hooks.Check_Stop_Request = Request_Finish;
  struct Case {
    int32_t plot_option, cycles;
    bool forced;
  };
  for (const Case& c : {Case{-4, 40, true}, Case{-4, 1, true}, Case{4, 3, false}, Case{0, 3, false}}) {
    SCOPED_TRACE(std::to_string(c.plot_option) + " " + std::to_string(c.cycles));
    msg::Start_Recording();
    Finish_Polls = 0;
    qd::Pcr_Pat(1).LST2 = c.plot_option;
    ASSERT_EQ(Refine(Start(), c.cycles), 0);
    EXPECT_EQ(Finish_Polls > 0, c.forced);
    const std::string& screen = msg::Recorded().screen;
    EXPECT_EQ(screen.find("Termination forced by user at cycle       1") != std::string::npos, c.forced);
    EXPECT_EQ(screen.find("The program proceeds with final calculations") != std::string::npos, c.forced);
    EXPECT_EQ(screen.find("CYCLE:       2") != std::string::npos, !c.forced);
    EXPECT_NE(screen.find("Normal end, final calculations and writing..."), std::string::npos);
    if (c.forced) {
      EXPECT_EQ(cy::Results.ICYCLE, c.cycles + 1);
    }
  }
  cy::Hooks = cy::Cycle_Hooks{};
}
