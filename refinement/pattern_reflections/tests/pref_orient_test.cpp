// The factor CORR: every derivative against central differences over the
// preferred-orientation models, the temperature factor, microabsorption and
// the intensity ratio; and the plain cases.
#include "pattern_reflections/pref_orient.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "cell/metrics.hpp"
#include "run_state/arrays.hpp"
#include "run_state/run_state.hpp"
#include "small_run.hpp"
#include "symmetry/builder.hpp"

namespace {

using namespace qd;
using namespace qd::pattern_reflections;
using Vec3 = vdl::math3d::Vec3<float>;

class Pref_Test : public ::testing::Test {
 protected:
  vdl::cell::Cell_Type cell;
  void SetUp() override {
    pr_test::Allocate_Small_Run(10, 20);
    Phase(1) = Phase_Control{};
    vdl::symmetry::Set_SpaceGroup("P n m a", Phase(1).Spg);
    vdl::cell::Set_Crystal_Cell({8.482f, 5.398f, 6.959f}, {90.0f, 90.0f, 90.0f}, cell);
    for (int k = 1; k <= 100; ++k) {
      Phase_Value(1, k, 1) = 0.0f;
      Phase_Param_No(1, k, 1) = 0;
    }
    for (int k = 1; k <= 13; ++k) {
      Pattern_Value(k, 1) = 0.0f;
      Pattern_Param_No(k, 1) = 0;
    }
    Phase_Value(1, 6, 1) = cell.GR[0][0];
    Phase_Value(1, 7, 1) = cell.GR[1][1];
    Phase_Value(1, 8, 1) = cell.GR[2][2];
    Phase_Pat(1, 1) = Phase_Pattern{};
    Phase_Pat(1, 1).Pr3 = 1.0f;
    Phase_Pat(1, 1).Pr_Length2 = cell.GR[2][2];
    Pcr_Pat(1) = Pcr_Pattern{};
    Pattern(1) = Pattern_Params{};
  }
  void TearDown() override { Deallocate_Refinement_Arrays(); }

  // The intensity of unit input for reflection h at wavelength j.
  float Intensity(const Vec3& h, int32_t j, int32_t deriv) {
    const float q = h[0] * h[0] * cell.GR[0][0] + h[1] * h[1] * cell.GR[1][1] + h[2] * h[2] * cell.GR[2][2];
    const float lambda = 1.54f;
    const float sin_t = 0.5f * lambda * std::sqrt(q);
    float n = 1.0f;
    Calc_Pref_Orient_CW(1, j, 1, 1, q, 0.25f * q, h, Phase_Metric(1, 1), sin_t, n, deriv);
    return n;
  }
};

TEST_F(Pref_Test, NoTextureIsTheTemperatureFactor) {
  Phase_Value(1, 2, 1) = 0.7f;
  const Vec3 h = {1, 2, 3};
  const float q = cell.GR[0][0] + 4 * cell.GR[1][1] + 9 * cell.GR[2][2];
  EXPECT_NEAR(Intensity(h, 1, 0), std::exp(-2.0f * 0.7f * 0.25f * q), 1e-6f);
  EXPECT_EQ(Arr.CORR(1, 1), Intensity(h, 1, 0));
  // March-Dollase with G1 = 1 leaves every reflection unchanged.
  Pcr_Pat(1).NORI = 1;
  Phase_Value(1, 12, 1) = 1.0f;
  Phase_Value(1, 13, 1) = 0.3f;
  EXPECT_NEAR(Intensity(h, 1, 0), std::exp(-2.0f * 0.7f * 0.25f * q), 1e-6f);
  // Exponential with h perpendicular to the direction: (pi/2)^2.
  Pcr_Pat(1).NORI = 0;
  Phase_Value(1, 2, 1) = 0.0f;
  Phase_Value(1, 12, 1) = 0.2f;
  EXPECT_NEAR(Intensity({1, 2, 0}, 1, 0), 0.7f * std::exp(2.4674013f * 0.2f) + 0.3f, 1e-5f);
}

TEST_F(Pref_Test, DerivativesEqualCentralDifferences) {
  struct Param {
    float* value;
    int32_t* code;
    float start;
  };
  Pattern(1).MORE = 1;
  const std::vector<Param> params = {
      {&Phase_Value(1, 2, 1), &Phase_Param_No(1, 2, 1), 0.6f},    // Bov
      {&Phase_Value(1, 12, 1), &Phase_Param_No(1, 12, 1), 0.8f},  // G1
      {&Phase_Value(1, 13, 1), &Phase_Param_No(1, 13, 1), 0.2f},  // G2
      {&Phase_Value(1, 85, 1), &Phase_Param_No(1, 85, 1), 0.7f},  // r of axis 1
      {&Phase_Value(1, 86, 1), &Phase_Param_No(1, 86, 1), 0.4f},  // its fraction
      {&Phase_Value(1, 87, 1), &Phase_Param_No(1, 87, 1), 1.3f},  // r of axis 2
      {&Pattern_Value(10, 1), &Pattern_Param_No(10, 1), 0.05f},   // P0
      {&Pattern_Value(11, 1), &Pattern_Param_No(11, 1), 0.3f},    // Cp
      {&Pattern_Value(12, 1), &Pattern_Param_No(12, 1), 0.2f},    // Tau
      {&Pattern_Value(13, 1), &Pattern_Param_No(13, 1), 0.5f},    // Lambda_rat
  };
  Arr.NPAR_Varied = static_cast<int32_t>(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    *params[i].value = params[i].start;
    *params[i].code = static_cast<int32_t>(i) + 1;
  }
  Phase_Pat(1, 1).naxes = 2;
  Phase_Pat(1, 1).PO_Directions[0] = {0, 0, 1, cell.GR[2][2]};
  Phase_Pat(1, 1).PO_Directions[1] = {1, 1, 0, cell.GR[0][0] + cell.GR[1][1]};
  Phase_Pat(1, 1).NOrstp = 6;
  for (int32_t nori : {0, 1, 2, 3}) {
    Pcr_Pat(1).NORI = nori;
    for (int32_t j : {1, 2}) {
      for (const Vec3& h : {Vec3{1, 2, 3}, Vec3{2, 0, 1}, Vec3{0, 1, 1}}) {
        for (int32_t k = 1; k <= Arr.NPAR_Varied; ++k) Arr.DERIV(k) = 0.0f;
        Intensity(h, j, 1);
        std::vector<float> d(params.size());
        for (std::size_t i = 0; i < params.size(); ++i) d[i] = Arr.DERIV(static_cast<int32_t>(i) + 1);
        for (std::size_t i = 0; i < params.size(); ++i) {
          const float v0 = *params[i].value, step = 1e-3f;
          *params[i].value = v0 + step;
          const float up = Intensity(h, j, 0);
          *params[i].value = v0 - step;
          const float down = Intensity(h, j, 0);
          *params[i].value = v0;
          EXPECT_NEAR(d[i], (up - down) / (2.0f * step), 2e-3f)
              << "NORI " << nori << " wavelength " << j << " parameter " << i + 1;
        }
        // The ratio belongs to the second wavelength only.
        if (j == 1) {
          EXPECT_EQ(d[9], 0.0f);
        }
      }
    }
  }
}

}  // namespace
