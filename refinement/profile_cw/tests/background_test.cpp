// The refined background: interpolation between points with the appended
// end point, the analytic models, the clip, and the derivatives of the
// interpolated background (flat beyond the end points, as the value is).
#include <gtest/gtest.h>

#include <cmath>

#include "qd/peak_shapes/background_point.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"

namespace pc = qd::profile_cw;
namespace peak_shapes = qd::peak_shapes;
using qd::Arr;

namespace {

class Background_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    qd::Dim = qd::Run_Dimensions{};
    qd::Dim.MaxPOINT = 20;
    qd::Dim.MaxREFLX = 4;
    qd::Dim.MaxPARAM = 8;
    qd::Dim.MaxOVERL = 2;
    qd::Dim.NPTS[0] = 11;
    qd::Allocate_Refinement_Arrays();
    qd::Pcr.NREFPAR = 8;
    qd::Pcr_Pat(1) = qd::Pcr_Pattern{};
    qd::Pcr_Pat(1).JOBTYP = 0;
    qd::Pattern(1) = qd::Pattern_Params{};
    qd::Pattern_Params& p = qd::Pattern(1);
    p.Thmin = 10.0f;
    p.Step = 1.0f;
    p.Thmax = 20.0f;
    p.Equal_Step = 1;
    p.Bkpos = 15.0f;
    for (int i = 1; i <= 11; ++i) {
      Arr.TXV(i, 1) = 9.0f + static_cast<float>(i);
      Arr.Y(i, 1) = 1000.0f;
      Arr.VAR(i, 1) = 1.0f;
      Arr.BK(i, 1) = -5.0f;
    }
    pc::Cycle_Pattern(1) = pc::Pattern_Cycle_State{};
  }
  void TearDown() override { qd::Deallocate_Refinement_Arrays(); }
};

}  // namespace

TEST_F(Background_Test, InterpolationAppendsTheEndPointAndIsFlatOutside) {
  qd::Pcr_Pattern& c = qd::Pcr_Pat(1);
  qd::Pattern_Params& p = qd::Pattern(1);
  c.NBCKGD = 2;
  c.Nba_Sign = 1;
  p.Bck_Pos[0] = 12.0f;
  p.Bck_Pos[1] = 16.0f;
  qd::Pattern_Value(14, 1) = 100.0f;
  qd::Pattern_Value(15, 1) = 140.0f;
  qd::Pattern_Param_No(14, 1) = 1;
  qd::Pattern_Param_No(15, 1) = 2;
  ASSERT_TRUE(pc::Bkg_Interp(1));
  pc::Calc_Background(1);
  const float expected[11] = {100, 100, 100, 110, 120, 130, 140, 140, 140, 140, -5};
  // The point at Thmax is not recomputed: it keeps the value it had, which
  // the clip then sets to 0.
  for (int i = 1; i <= 10; ++i) EXPECT_FLOAT_EQ(Arr.BK(i, 1), expected[i - 1]) << i;
  EXPECT_EQ(Arr.BK(11, 1), 0.0f);
  EXPECT_FLOAT_EQ(p.Bck_Pos[2], 20.0f);
  EXPECT_FLOAT_EQ(qd::Pattern_Value(16, 1), 140.0f);
  // Derivatives: flat before the first point and after the last.
  pc::Set_Background_Flags(1);
  ASSERT_TRUE(pc::Cycle_Pattern(1).BKG_REFINED);
  const float d1[11] = {1, 1, 1, 0.75f, 0.5f, 0.25f, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 11; ++i) {
    pc::Calc_Yi_CW(i, 1, Arr.TXV(i, 1));
    EXPECT_FLOAT_EQ(Arr.DERIV(1), d1[i - 1]) << i;
    EXPECT_FLOAT_EQ(Arr.DERIV(2), 1.0f - d1[i - 1]) << i;
  }
}

TEST_F(Background_Test, AnalyticModelsAndTheClip) {
  qd::Pcr_Pattern& c = qd::Pcr_Pat(1);
  // Polynomial in x/Bkpos - 1 with the inverse powers.
  c.NBCKGD = 0;
  qd::Pattern_Value(14, 1) = 50.0f;
  qd::Pattern_Value(15, 1) = 30.0f;
  qd::Pattern_Value(23, 1) = 100.0f;
  pc::Calc_Background(1);
  for (int i = 1; i <= 11; ++i) {
    const float x = Arr.TXV(i, 1);
    EXPECT_NEAR(Arr.BK(i, 1), 50.0f + 30.0f * (x / 15.0f - 1.0f) + 100.0f / x, 1e-4) << i;
  }
  // Chebyshev: T_1 at the ends is -1 and +1.
  c.NBCKGD = 5;
  c.Nba_Sign = -1;
  qd::Pattern_Value(23, 1) = 0.0f;
  qd::Pattern_Value(15, 1) = 20.0f;
  pc::Calc_Background(1);
  EXPECT_NEAR(Arr.BK(1, 1), 30.0f, 1e-4);
  EXPECT_NEAR(Arr.BK(11, 1), 70.0f, 1e-4);
  // A refinement job clips negative values and values above the highest count.
  qd::Pattern_Value(14, 1) = -100.0f;
  pc::Calc_Background(1);
  EXPECT_EQ(Arr.BK(1, 1), 0.0f);
  qd::Pattern_Value(14, 1) = 2000.0f;
  pc::Calc_Background(1);
  EXPECT_EQ(Arr.BK(11, 1), 0.0f);
  c.JOBTYP = 2;  // a calculation keeps them
  pc::Calc_Background(1);
  EXPECT_NEAR(Arr.BK(11, 1), 2020.0f, 1e-3);
}

TEST_F(Background_Test, FileBackgroundDerivativesAgainstCentralDifferences) {
  // A background read from a file: a BK(h) + b at h from (1 + c) x + d.
  qd::Pcr_Pattern& c = qd::Pcr_Pat(1);
  c.NBCKGD = 1;
  c.Nba_Sign = 1;
  for (int i = 1; i <= 11; ++i) Arr.BK(i, 1) = 100.0f + 3.0f * static_cast<float>(i * i);
  const float values[4] = {1.7f, 20.0f, 0.01f, 0.3f};
  for (int k = 0; k < 4; ++k) {
    qd::Pattern_Value(14 + k, 1) = values[k];
    qd::Pattern_Param_No(14 + k, 1) = k + 1;
  }
  pc::Set_Background_Flags(1);
  ASSERT_TRUE(pc::Cycle_Pattern(1).BKG_FILE);
  for (int i = 2; i <= 9; ++i) {
    pc::Calc_Yi_CW(i, 1, Arr.TXV(i, 1));
    for (int k = 0; k < 4; ++k) {
      float& v = qd::Pattern_Value(14 + k, 1);
      const float keep = v, e = k == 2 ? 1e-4f : 1e-3f;
      v = keep + e;
      const float up = peak_shapes::Get_Background_Point(i, 1);
      v = keep - e;
      const float dn = peak_shapes::Get_Background_Point(i, 1);
      v = keep;
      // The scale enters once: the slope is that of the scaled background.
      EXPECT_NEAR(Arr.DERIV(k + 1), (up - dn) / (2 * e), 0.02f * std::fabs((up - dn) / (2 * e)) + 0.05f)
          << "point " << i << " slot " << 14 + k;
    }
  }
}

// The Debye terms of a background take the scattering vector of the axis,
// in the value and in its derivatives (time of flight: Q = 2 pi Dtt1 / t).
TEST_F(Background_Test, DebyeTermDerivativesFollowTheAxis) {
  for (int32_t unit : {0, 1}) {
    qd::Pcr_Pattern& c = qd::Pcr_Pat(1);
    c.IXUNIT = unit;
    c.NBCKGD = 1;
    c.Nba_Sign = -1;
    c.JOBTYP = 1;
    qd::Pattern(1).Lambda1 = 1.5f;
    qd::Pattern(1).Dtt1_Eff = 20.0f;
    for (int s = 14; s <= 37; ++s) qd::Pattern_Value(s, 1) = 0.0f, qd::Pattern_Param_No(s, 1) = 0;
    qd::Pattern_Value(14, 1) = 500.0f;  // a level the clip keeps
    qd::Pattern_Value(26, 1) = 40.0f;   // amplitude A_1
    qd::Pattern_Value(32, 1) = 2.5f;    // distance r_1
    qd::Pattern_Param_No(26, 1) = 1;
    qd::Pattern_Param_No(32, 1) = 2;
    pc::Set_Background_Flags(1);
    ASSERT_TRUE(pc::Cycle_Pattern(1).BKG_REFINED);
    for (int i = 2; i <= 10; i += 4) {
      pc::Calc_Background(1);
      pc::Calc_Yi_CW(i, 1, Arr.TXV(i, 1));
      for (int k = 0; k < 2; ++k) {
        float& v = qd::Pattern_Value(k == 0 ? 26 : 32, 1);
        const float keep = v, e = k == 0 ? 0.1f : 1e-3f;
        v = keep + e;
        pc::Calc_Background(1);
        const float up = Arr.BK(i, 1);
        v = keep - e;
        pc::Calc_Background(1);
        const float dn = Arr.BK(i, 1);
        v = keep;
        EXPECT_NEAR(Arr.DERIV(k + 1), (up - dn) / (2 * e), 0.01f * std::fabs((up - dn) / (2 * e)) + 1e-3f)
            << "axis " << unit << " point " << i << " term " << k;
      }
    }
  }
}
