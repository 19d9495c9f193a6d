// The background under a point (stored, or read from a file and shifted)
// and the Gaussian terms of the low-angle asymmetry.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "qd/peak_shapes/background_point.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"

namespace ps = qd::peak_shapes;

namespace {

class Background_Point_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    qd::Dim = qd::Run_Dimensions{};
    qd::Dim.MaxPOINT = 20;
    qd::Dim.MaxREFLX = 10;
    qd::Dim.MaxPARAM = 5;
    qd::Dim.MaxOVERL = 4;
    qd::Dim.NPATT = 1;
    qd::Dim.NPTS[0] = 5;
    qd::Allocate_Refinement_Arrays();
    qd::Pattern_Params& p = qd::Pattern(1);
    p.Thmin = 10.0f;
    p.Step = 1.0f;
    p.Equal_Step = 1;
    for (int i = 1; i <= 5; ++i) {
      qd::Arr.TXV(i, 1) = 9.0f + static_cast<float>(i);
      qd::Arr.BK(i, 1) = 100.0f + 10.0f * static_cast<float>(i * i);
    }
    qd::Pcr_Pat(1).NBCKGD = 1;
    qd::Pcr_Pat(1).Nba_Sign = 1;
    for (int k = 14; k <= 17; ++k) qd::Pattern_Value(k, 1) = 0.0f;
    qd::Pattern_Value(14, 1) = 1.0f;
  }
  void TearDown() override {
    qd::Deallocate_Refinement_Arrays();
    qd::Pcr_Pat(1) = qd::Pcr_Pattern{};
    qd::Pattern(1) = qd::Pattern_Params{};
  }
};

}  // namespace

TEST_F(Background_Point_Test, FileBackgroundIsShiftedScaledAndInterpolated) {
  // Identity: the stored profile itself.
  for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(ps::Get_Background_Point(i, 1), qd::Arr.BK(i, 1));
  // a = 2, b = 5, shift d = 0.5: halfway between the stored points.
  qd::Pattern_Value(14, 1) = 2.0f;
  qd::Pattern_Value(15, 1) = 5.0f;
  qd::Pattern_Value(17, 1) = 0.5f;
  EXPECT_FLOAT_EQ(ps::Get_Background_Point(2, 1), 2.0f * 0.5f * (140.0f + 190.0f) + 5.0f);
  // Past the last point: the last interval extended (h = 5.5).
  EXPECT_FLOAT_EQ(ps::Get_Background_Point(5, 1), 2.0f * (350.0f + 0.5f * 90.0f) + 5.0f);
  // Before the first: the first interval extended (h = -0.5, l = 1).
  qd::Pattern_Value(17, 1) = -1.5f;
  EXPECT_FLOAT_EQ(ps::Get_Background_Point(1, 1), 2.0f * (110.0f - 1.5f * 30.0f) + 5.0f);
  // Varying step: the first point takes the first stored value.
  qd::Pattern(1).Equal_Step = 0;
  EXPECT_FLOAT_EQ(ps::Get_Background_Point(1, 1), 2.0f * 110.0f + 5.0f);
  // Any other background kind, or 1 given negative: BK as stored.
  qd::Pcr_Pat(1).Nba_Sign = -1;
  EXPECT_FLOAT_EQ(ps::Get_Background_Point(3, 1), 190.0f);
  qd::Pcr_Pat(1).Nba_Sign = 1;
  qd::Pcr_Pat(1).NBCKGD = 0;
  EXPECT_FLOAT_EQ(ps::Get_Background_Point(3, 1), 190.0f);
}

// Without damping the filter hands back the residual whole, so the
// background becomes Y - YC except at the excluded points. Regions wholly
// below the first abscissa are passed over; one that reaches the last point
// ends the scan, so a later region is never blanked.
TEST_F(Background_Point_Test, FourierFilterAddsTheResidualOutsideTheExcludedRegions) {
  qd::Pcr_Pat(1).NBCKGD = 2;
  qd::Pcr_Pat(1).Nba_Sign = -1;
  qd::Pattern(1).Bck_Window = 0.0f;
  struct Case {
    int32_t equal_step;
    std::vector<std::array<float, 2>> regions;
    std::vector<bool> blank;  // per point
  };
  const Case cases[] = {
      {1, {{5.0f, 9.0f}, {11.2f, 12.1f}}, {false, true, true, false, false}},
      {0, {{5.0f, 9.0f}, {11.2f, 12.1f}}, {false, true, true, false, false}},
      {1, {{13.0f, 20.0f}, {10.0f, 10.4f}}, {false, false, false, true, true}},
  };
  for (const Case& c : cases) {
    qd::Pattern(1).Equal_Step = c.equal_step;
    qd::Pcr_Pat(1).NEXCRG = static_cast<int32_t>(c.regions.size());
    for (std::size_t r = 0; r < c.regions.size(); ++r) {
      qd::Pattern(1).Excl_Low[r] = c.regions[r][0];
      qd::Pattern(1).Excl_High[r] = c.regions[r][1];
    }
    std::vector<float> bk;
    for (int i = 1; i <= 5; ++i) {
      qd::Arr.Y(i, 1) = 300.0f + 7.0f * static_cast<float>(i);
      qd::Arr.YC(i, 1) = 20.0f * static_cast<float>(i % 3);
      qd::Arr.BK(i, 1) = 100.0f + 10.0f * static_cast<float>(i * i);
      bk.push_back(qd::Arr.BK(i, 1));
    }
    ps::Filter_Background(1, 4 * 5);
    for (int i = 1; i <= 5; ++i) {
      const float want = c.blank[static_cast<std::size_t>(i - 1)] ? bk[static_cast<std::size_t>(i - 1)]
                                                                  : qd::Arr.Y(i, 1) - qd::Arr.YC(i, 1);
      EXPECT_NEAR(qd::Arr.BK(i, 1), want, 1e-3f) << c.equal_step << " point " << i;
    }
  }
}

TEST(Gauss_Terms, ValuesAndSignChange) {
  float fa = 1.0f, fb = 1.0f;
  ps::Calc_Gauss_Terms(0.0f, fa, fb);
  EXPECT_EQ(fa, 0.0f);
  EXPECT_EQ(fb, 0.0f);
  ps::Calc_Gauss_Terms(0.7f, fa, fb);
  EXPECT_FLOAT_EQ(fa, 1.4f * std::exp(-0.49f));
  EXPECT_FLOAT_EQ(fb, fa * (4.0f * 0.49f - 3.0f));
  ps::Calc_Gauss_Terms(std::sqrt(3.0f) / 2.0f, fa, fb);
  EXPECT_NEAR(fb, 0.0f, 1e-6);
}
