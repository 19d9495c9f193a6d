// Pseudo-Voigt widths, intensity corrections and the ordering of a block.
#include "pattern_reflections/peak_width.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "pattern_reflections/intensity_correction.hpp"
#include "pattern_reflections/sort_reflections.hpp"
#include "run_state/arrays.hpp"
#include "run_state/run_state.hpp"

namespace {

using namespace qd;
using namespace qd::pattern_reflections;

TEST(PeakWidth, FwhmAndMixing) {
  struct Case {
    float hg, hl, h, eta;
  };
  // A zero hl gives eta = 1e-6 rather than 0, so the mixing has a small floor. Equal widths of 1
  // combine to 1.63464, less than their sum of 2, with eta = 0.68254.
  const Case cases[] = {{1.0f, 0.0f, 1.0f, 1.0e-6f}, {0.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.63464f, 0.68254f}};
  for (const Case& c : cases) {
    float h = 0.0f, eta = 0.0f;
    Calc_FWHM_Eta(c.hg, c.hl, h, eta);
    EXPECT_NEAR(h, c.h, 2e-5f) << c.hg << " " << c.hl;
    EXPECT_NEAR(eta, c.eta, 2e-5f) << c.hg << " " << c.hl;
  }
  // Starts h at 1 so that the expected 0 must have been written by the call.
  float h = 1.0f, eta = 0.0f;
  Calc_FWHM_Eta(0.0f, 0.0f, h, eta);
  EXPECT_EQ(h, 0.0f);
  EXPECT_EQ(eta, 1.0e-6f);
}

TEST(PeakWidth, DerivativesAgainstCentralDifferences) {
  for (const auto& [hg, hl] : {std::pair{0.3f, 0.1f}, std::pair{0.1f, 0.4f}, std::pair{0.25f, 0.25f}}) {
    float h = 0.0f, eta = 0.0f, dhg = 0.0f, dhl = 0.0f, deg = 0.0f, del = 0.0f;
    Calc_FWHM_Eta(hg, hl, h, eta);
    Calc_FWHM_Eta_Deriv(hg, hl, h, dhg, dhl, deg, del);
    // The step is far below the smallest width, 0.1, so hg - d and hl - d stay positive. It is
    // also large enough that float rounding in the difference stays well under the 2e-3 tolerance.
    const float d = 1e-3f;
    float hp, ep, hm, em;
    Calc_FWHM_Eta(hg + d, hl, hp, ep);
    Calc_FWHM_Eta(hg - d, hl, hm, em);
    EXPECT_NEAR(dhg, (hp - hm) / (2 * d), 2e-3f);
    EXPECT_NEAR(deg, (ep - em) / (2 * d), 2e-3f);
    Calc_FWHM_Eta(hg, hl + d, hp, ep);
    Calc_FWHM_Eta(hg, hl - d, hm, em);
    EXPECT_NEAR(dhl, (hp - hm) / (2 * d), 2e-3f);
    EXPECT_NEAR(del, (ep - em) / (2 * d), 2e-3f);
  }
}

TEST(PeakWidth, VoigtWidthsOfAPseudoVoigt) {
  struct Case {
    float eta, hg, hl;
  };
  // The expected ends are those of an approximation: at eta = 0, hg is 1.00278, and at eta = 1 it
  // is slightly negative. The 2e-3 tolerance is tighter than these offsets, so an inversion
  // returning exactly 1 and 0 would fail. Just above eta = 1 the result switches to hl = 0 with hg
  // = 1.4757.
  const Case cases[] = {{0.0f, 1.00278f, 0.00166f}, {0.5f, 0.73746f, 0.43591f}, {1.0f, -0.00469f, 0.99531f},
                        {1.0001f, 1.4757f, 0.0f}};
  for (const Case& c : cases) {
    float hg = 0.0f, hl = 0.0f;
    Calc_Voigt_Widths(1.0f, c.eta, hg, hl);
    EXPECT_NEAR(hg, c.hg, 2e-3f) << c.eta;
    EXPECT_NEAR(hl, c.hl, 2e-3f) << c.eta;
  }
}

class Correction_Test : public ::testing::Test {
 protected:
  // The run state is global, so both entries are reset before each test; flags set by one test
  // would otherwise change the factor seen by the next.
  void SetUp() override {
    Pcr_Pat(1) = Pcr_Pattern{};
    Pattern(1) = Pattern_Params{};
    Pattern(1).Cthm = 0.8f;
  }
  // Takes 2theta in degrees. Dividing by 360 instead of 180 also halves the angle, so 30 becomes
  // theta = 15 degrees in radians.
  static float Corr(float two_theta) {
    const float t = two_theta * 3.1415927f / 360.0f;
    float c = 0.0f;
    Calc_Intensity_Correction(1, 1, std::sin(t) * std::sin(t), std::sin(t), std::cos(t), two_theta, c, 1);
    return c;
  }
};

TEST_F(Correction_Test, LorentzPolarisationByGeometry) {
  const float t = 30.0f * 3.1415927f / 360.0f, v = std::sin(t) * std::sin(t), c = std::cos(t);
  const float lorentz = 1.0f / (2.0f * v * c);
  // The square of cos 2theta, from cos 2theta = 1 - 2 sin^2 theta. At 30 degrees it is 0.75, so
  // the Cthm of 0.8 gives a polarisation factor of 1.6.
  const float c2 = (1.0f - 2.0f * v) * (1.0f - 2.0f * v);
  Pcr_Pat(1).JOBTYP = 1;
  EXPECT_NEAR(Corr(30.0f), lorentz, 1e-5f * lorentz);
  Pcr_Pat(1).JOBTYP = 0;
  EXPECT_NEAR(Corr(30.0f), lorentz * (1.0f + 0.8f * c2), 1e-5f * lorentz);
  Pcr_Pat(1).ILOR = -1;
  EXPECT_FLOAT_EQ(Corr(30.0f), 1.0f);  // no Lorentz and no polarisation
  Pcr_Pat(1).ILOR = 3;
  // Rpolarz now sets the weights and Cthm, still 0.8, has no part: 0.5 + 0.5 * 0.75 = 0.875.
  Pattern(1).Rpolarz = 0.5f;
  EXPECT_NEAR(Corr(30.0f), lorentz * (0.5f + 0.5f * c2), 1e-5f * lorentz);
  // Low-angle factor below Sent0, X-rays with Ilo = 0 only.
  Pcr_Pat(1).ILOR = 0;
  Pattern(1).Sent0 = 40.0f;
  // The ratio of sin theta to the sine of half of Sent0: sin 15 / sin 20 = 0.757.
  const float f = std::sin(t) / std::sin(20.0f * 3.1415927f / 180.0f);
  EXPECT_NEAR(Corr(30.0f), f * lorentz * (1.0f + 0.8f * c2), 1e-5f * lorentz);
}

// The user table interpolates; before its first abscissa the first interval,
// at and past its last the last interval (no read beyond the table).
TEST_F(Correction_Test, UserTableUsesItsEndIntervals) {
  Pcr_Pat(1).JOBTYP = 1;
  Pcr_Pattern& pc = Pcr_Pat(1);
  pc.ICORR = 1;
  pc.NCorr = 3;
  pc.Corr_A[0] = 20.0f;
  pc.Corr_A[1] = 40.0f;
  pc.Corr_A[2] = 60.0f;
  pc.Corr_B[0] = 1.0f;
  pc.Corr_B[1] = 2.0f;
  pc.Corr_B[2] = 4.0f;
  pc.Corr_A[3] = 0.0f;  // garbage beyond the table must not matter
  // Extrapolating from entry 3 into this one would give 4 - 166 = -162 at 70 degrees instead of 5.
  pc.Corr_B[3] = 1000.0f;
  const auto lp = [](float tt) {
    const float t = tt * 3.1415927f / 360.0f, v = std::sin(t) * std::sin(t);
    return 1.0f / (2.0f * v * std::cos(t));
  };
  EXPECT_NEAR(Corr(30.0f), 1.5f * lp(30.0f), 1e-4f);
  // The first interval rises by 1 over 20 degrees, so 10 degrees before it the factor is 1 - 0.5 =
  // 0.5. Likewise 70 lies 10 past the end at 0.1 per degree: 4 + 1 = 5.
  EXPECT_NEAR(Corr(10.0f), 0.5f * lp(10.0f), 1e-4f);
  EXPECT_NEAR(Corr(60.0f), 4.0f * lp(60.0f), 1e-4f);
  EXPECT_NEAR(Corr(70.0f), 5.0f * lp(70.0f), 1e-4f);
}

TEST(SortReflections, StableOrderOfABlockWithItsArrays) {
  Deallocate_Refinement_Arrays();
  Dim.MaxPOINT = 10;
  Dim.MaxREFLX = 20;
  Dim.MaxPARAM = 5;
  Dim.MaxOVERL = 5;
  Dim.NPATT = 1;
  Allocate_Refinement_Arrays();
  Pcr.NPHASE = 2;
  // Entries 1 and 2 belong to phase 1 and entries 3 to 6 to phase 2. Phase 1 is deliberately out
  // of order, 50 before 10, so sorting it by mistake would show.
  Phase_Pat(1, 1).Nrefl_Phase = 2;
  Phase_Pat(2, 1).Nrefl_Phase = 4;
  Phase_Pat(2, 1).Npr = 5;  // widths and marks move whatever the profile
  const float pos[] = {50.0f, 10.0f, 30.0f, 20.0f, 30.0f, 5.0f};
  // Column 2 of REFS is the sort key. The other arrays carry the original index, so each can be
  // checked to have moved with its reflection.
  for (int32_t i = 1; i <= 6; ++i) {
    Arr.REFS(i, 2, 1) = pos[i - 1];
    Arr.IREFS(i, 1) = i;
    Arr.HALFG(i, 1) = static_cast<float>(i);
    Arr.SPEC_REF(i, 1) = i == 4;
  }
  Sort_Reflections(1, 20, 2);
  const int32_t order[] = {1, 2, 6, 4, 3, 5};  // phase 1 untouched, 3 before 5
  for (int32_t i = 1; i <= 6; ++i) {
    EXPECT_EQ(Arr.IREFS(i, 1), order[i - 1]);
    EXPECT_EQ(Arr.HALFG(i, 1), static_cast<float>(order[i - 1]));
    EXPECT_EQ(Arr.SPEC_REF(i, 1), order[i - 1] == 4);
  }
  // Starts from the order left by the first call and now sorts both phases together; the tie at 30
  // still keeps 3 before 5.
  Sort_Reflections(1, 20, 1000);
  const int32_t all[] = {6, 2, 4, 3, 5, 1};
  for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(Arr.IREFS(i, 1), all[i - 1]);
  Deallocate_Refinement_Arrays();
}

}  // namespace
