// Intensity corrections and the ordering of a block.
#include "qd/pattern_reflections/intensity_correction.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "qd/pattern_reflections/sort_reflections.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "small_run.hpp"

namespace {

using namespace qd;
using namespace qd::pattern_reflections;

class Correction_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Pcr_Pat(1) = Pcr_Pattern{};
    Pattern(1) = Pattern_Params{};
    Pattern(1).Cthm = 0.8f;
  }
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
  const float c2 = (1.0f - 2.0f * v) * (1.0f - 2.0f * v);
  Pcr_Pat(1).JOBTYP = 1;
  EXPECT_NEAR(Corr(30.0f), lorentz, 1e-5f * lorentz);
  Pcr_Pat(1).JOBTYP = 0;
  EXPECT_NEAR(Corr(30.0f), lorentz * (1.0f + 0.8f * c2), 1e-5f * lorentz);
  Pcr_Pat(1).ILOR = -1;
  EXPECT_FLOAT_EQ(Corr(30.0f), 1.0f);  // no Lorentz and no polarisation
  Pcr_Pat(1).ILOR = 3;
  Pattern(1).Rpolarz = 0.5f;
  EXPECT_NEAR(Corr(30.0f), lorentz * (0.5f + 0.5f * c2), 1e-5f * lorentz);
  // Low-angle factor below Sent0, X-rays with Ilo = 0 only.
  Pcr_Pat(1).ILOR = 0;
  Pattern(1).Sent0 = 40.0f;
  const float f = std::sin(t) / std::sin(20.0f * 3.1415927f / 180.0f);
  EXPECT_NEAR(Corr(30.0f), f * lorentz * (1.0f + 0.8f * c2), 1e-5f * lorentz);
}

// A layered sample (Ilo 6): the phases above the phase's own layer absorb,
// its own layer gives 0.5 (1 - exp(-2 Rmua / S)) / Rmua, none without Rmua;
// its Lorentz-polarisation factor is that of Ilo 0 without the low-angle
// factor, at any Sent0 (0 too), on X-rays and neutrons.
TEST_F(Correction_Test, LayeredSampleIsIloZeroWithItsLayers) {
  pr_test::Allocate_Small_Run(20, 5);
  Pcr.NPHASE = 2;
  const float t = 30.0f * 3.1415927f / 360.0f, s = std::sin(t);
  for (int32_t job : {0, 1, 2, 3}) {
    for (float sent0 : {0.0f, 10.0f, 40.0f}) {
      SCOPED_TRACE(testing::Message() << "Job " << job << ", Sent0 " << sent0);
      Pcr_Pat(1).JOBTYP = job;
      Pattern(1).Sent0 = 0.0f;
      Pcr_Pat(1).ILOR = 0;
      const float ilo0 = Corr(30.0f);
      Pcr_Pat(1).ILOR = 6;
      Pattern(1).Sent0 = sent0;
      Phase_Pat(1, 1).RMua = 0.0f;
      EXPECT_NEAR(Corr(30.0f), ilo0, 1e-6f * ilo0);
      const bool xray = job == 0 || job == 2;
      Phase_Pat(1, 1).RMua = 0.1f;
      const float own = 0.5f * (1.0f - std::exp(-0.2f / s)) / 0.1f;
      EXPECT_NEAR(Corr(30.0f), xray ? ilo0 * own : ilo0, 1e-5f * ilo0);
      // Phase 2 lies under the layer of phase 1.
      float c = 0.0f;
      Phase_Pat(2, 1).RMua = 0.0f;
      Calc_Intensity_Correction(2, 1, s * s, s, std::cos(t), 30.0f, c, 1);
      EXPECT_NEAR(c, xray ? ilo0 * std::exp(-0.2f / s) : ilo0, 1e-5f * ilo0);
      Phase_Pat(1, 1).RMua = 0.0f;
    }
  }
  Deallocate_Refinement_Arrays();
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
  pc.Corr_B[3] = 1000.0f;
  const auto lp = [](float tt) {
    const float t = tt * 3.1415927f / 360.0f, v = std::sin(t) * std::sin(t);
    return 1.0f / (2.0f * v * std::cos(t));
  };
  EXPECT_NEAR(Corr(30.0f), 1.5f * lp(30.0f), 1e-4f);
  EXPECT_NEAR(Corr(10.0f), 0.5f * lp(10.0f), 1e-4f);
  EXPECT_NEAR(Corr(60.0f), 4.0f * lp(60.0f), 1e-4f);
  EXPECT_NEAR(Corr(70.0f), 5.0f * lp(70.0f), 1e-4f);
}

TEST(SortReflections, StableOrderOfABlockWithItsArrays) {
  pr_test::Allocate_Small_Run(20, 5);
  Pcr.NPHASE = 2;
  Phase_Pat(1, 1).Nrefl_Phase = 2;
  Phase_Pat(2, 1).Nrefl_Phase = 4;
  Phase_Pat(2, 1).Npr = 5;  // widths and marks move whatever the profile
  const float pos[] = {50.0f, 10.0f, 30.0f, 20.0f, 30.0f, 5.0f};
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
  Sort_Reflections(1, 20, 1000);
  const int32_t all[] = {6, 2, 4, 3, 5, 1};
  for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(Arr.IREFS(i, 1), all[i - 1]);
  Deallocate_Refinement_Arrays();
}

// Too few passes leave the exchanges of neighbours where they stopped, and
// an entry that is not a number keeps being exchanged; with room for the
// passes, ties keep their order.
TEST(SortReflections, PassesOfNeighbourExchanges) {
  const float nan = std::nanf("");
  struct Case {
    std::vector<float> pos;
    int32_t passes;
    std::vector<int32_t> order;
  } cases[] = {
      {{4.0f, 3.0f, 2.0f, 1.0f}, 1, {2, 4, 1, 3}},
      {{4.0f, 3.0f, 2.0f, 1.0f}, 2, {4, 3, 2, 1}},
      {{5.0f, 1.0f, 5.0f, 1.0f, 5.0f}, 3, {2, 4, 1, 3, 5}},
      {{0.0f, -0.0f, -1.0f}, 2, {3, 1, 2}},  // zeros of either sign tie
      {{-2.0f, 3.0f, -0.5f, 1.0e-30f, 2.0e6f}, 3, {1, 3, 4, 2, 5}},
      {{3.0f, nan, 1.0f}, 5, {3, 1, 2}},
  };
  for (const Case& c : cases) {
    const int32_t m = static_cast<int32_t>(c.pos.size());
    SCOPED_TRACE(testing::Message() << m << " entries, " << c.passes << " passes");
    pr_test::Allocate_Small_Run(20, 5);
    Pcr.NPHASE = 1;
    Phase_Pat(1, 1).Nrefl_Phase = m;
    for (int32_t i = 1; i <= m; ++i) {
      Arr.REFS(i, 2, 1) = c.pos[static_cast<std::size_t>(i - 1)];
      Arr.IREFS(i, 1) = i;
    }
    Sort_Reflections(1, c.passes, 1);
    for (int32_t i = 1; i <= m; ++i) EXPECT_EQ(Arr.IREFS(i, 1), c.order[static_cast<std::size_t>(i - 1)]);
    Deallocate_Refinement_Arrays();
  }
}

// A long block of positions of either sign with many ties takes the order
// of a stable sort.
TEST(SortReflections, LongBlockTakesTheStableOrder) {
  constexpr int32_t m = 3000;
  pr_test::Allocate_Small_Run(m, 5);
  Pcr.NPHASE = 1;
  Phase_Pat(1, 1).Nrefl_Phase = m;
  std::vector<float> pos(static_cast<std::size_t>(m));
  for (int32_t i = 0; i < m; ++i) {
    const int32_t v = (i * 7919) % 613 - 306;
    pos[static_cast<std::size_t>(i)] = i % 5 == 0 ? -0.0f
                                                  : static_cast<float>(v) * (v % 3 == 0 ? 1.0e5f : 0.37f);
    Arr.REFS(i + 1, 2, 1) = pos[static_cast<std::size_t>(i)];
    Arr.IREFS(i + 1, 1) = i + 1;
  }
  std::vector<int32_t> order(static_cast<std::size_t>(m));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return pos[static_cast<std::size_t>(a - 1)] < pos[static_cast<std::size_t>(b - 1)];
  });
  Sort_Reflections(1, m, 1);
  int32_t wrong = 0;
  for (int32_t i = 1; i <= m; ++i) wrong += Arr.IREFS(i, 1) != order[static_cast<std::size_t>(i - 1)];
  EXPECT_EQ(wrong, 0);
  Deallocate_Refinement_Arrays();
}

}  // namespace
