// The factor CORR: every derivative against central differences over the
// preferred-orientation models, the temperature factor, microabsorption and
// the intensity ratio; and the plain cases.
#include "qd/pattern_reflections/pref_orient.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "qd/profile_data/helpers.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "small_run.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;
using namespace qd::pattern_reflections;
using Vec3 = vdl::math3d::Vec3<float>;

class Pref_Test : public ::testing::Test {
 protected:
  vdl::cell::Cell_Type cell;
  void SetUp() override {
    // The order matters: the state is reset, then the arrays are freed and allocated anew, and
    // only then are values written into the run.
    Fresh_Run_State();
    pr_test::Allocate_Small_Run(10, 20);
    vdl::symmetry::Set_SpaceGroup("P n m a", Phase(1).Spg);
    vdl::cell::Set_Crystal_Cell({8.482f, 5.398f, 6.959f}, {90.0f, 90.0f, 90.0f}, cell);
    // Slots 6 to 8 take the diagonal terms the tests use to form q = 1/d^2. All angles are 90
    // degrees, so there are no cross terms.
    Phase_Value(1, 6, 1) = cell.GR[0][0];
    Phase_Value(1, 7, 1) = cell.GR[1][1];
    Phase_Value(1, 8, 1) = cell.GR[2][2];
    Phase_Pat(1, 1).Pr3 = 1.0f;
    // The squared length of the direction (0, 0, 1). It is stored separately, so a test that
    // changes Pr1 to Pr3 must set it again.
    Phase_Pat(1, 1).Pr_Length2 = cell.GR[2][2];
  }
  void TearDown() override { Deallocate_Refinement_Arrays(); }

  // The intensity of unit input for reflection h at wavelength j.
  float Intensity(const Vec3& h, int32_t j, int32_t deriv) {
    const float q = h[0] * h[0] * cell.GR[0][0] + h[1] * h[1] * cell.GR[1][1] + h[2] * h[2] * cell.GR[2][2];
    const float lambda = 1.54f;
    // Bragg's law with sqrt(q) = 1/d: sin theta = lambda / (2d).
    const float sin_t = 0.5f * lambda * std::sqrt(q);
    // With an input of 1 the returned intensity is the factor itself, which is why it can be
    // compared directly with CORR.
    float n = 1.0f;
    Calc_Pref_Orient_CW(1, j, 1, 1, q, 0.25f * q, h, Phase_Metric(1, 1), sin_t, n, deriv);
    return n;
  }
};

TEST_F(Pref_Test, NoTextureIsTheTemperatureFactor) {
  Phase_Value(1, 2, 1) = 0.7f;
  const Vec3 h = {1, 2, 3};
  const float q = cell.GR[0][0] + 4 * cell.GR[1][1] + 9 * cell.GR[2][2];
  // The factor is exp(-2 B s^2) with s^2 = q / 4. For (1, 2, 3), q is about 0.337, so B = 0.7
  // gives about 0.889.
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
  // Slot 13 still holds 0.3, the untextured share, and slot 2 is zeroed to leave texture alone.
  // The result is 0.7 * 1.638 + 0.3, about 1.447.
  EXPECT_NEAR(Intensity({1, 2, 0}, 1, 0), 0.7f * std::exp(2.4674013f * 0.2f) + 0.3f, 1e-5f);
}

TEST_F(Pref_Test, DerivativesEqualCentralDifferences) {
  struct Param {
    float* value;
    int32_t* code;
    float start;
  };
  Pattern(1).MORE = 1;
  // Each entry pairs a value with its parameter number. The loop below numbers them from 1, so
  // entry i of this list has its derivative in DERIV(i + 1).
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
  // The fourth element is the squared length of the direction in the first three. For (1, 1, 0)
  // that is the sum of the first two diagonal terms.
  Phase_Pat(1, 1).PO_Directions[0] = {0, 0, 1, cell.GR[2][2]};
  Phase_Pat(1, 1).PO_Directions[1] = {1, 1, 0, cell.GR[0][0] + cell.GR[1][1]};
  Phase_Pat(1, 1).N_Int_steps = 6;
  // The ten parameters are checked under every model. Where a model does not use one, the
  // numerical derivative is 0 and DERIV must agree within the tolerance.
  for (int32_t nori : {0, 1, 2, 3}) {
    Pcr_Pat(1).NORI = nori;
    for (int32_t j : {1, 2}) {
      for (const Vec3& h : {Vec3{1, 2, 3}, Vec3{2, 0, 1}, Vec3{0, 1, 1}}) {
        // Cleared before each derivative call so that no contribution from the previous
        // reflection, wavelength or model remains in the sums.
        for (int32_t k = 1; k <= Arr.NPAR_Varied; ++k) Arr.DERIV(k) = 0.0f;
        Intensity(h, j, 1);
        std::vector<float> d(params.size());
        // Copied out before the value-only calls below, so the comparison does not depend on what
        // those calls leave in DERIV.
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
          // Entry 9 is Lambda_rat. The test is for exact equality, since the first wavelength must
          // contribute nothing at all.
          EXPECT_EQ(d[9], 0.0f);
        }
      }
    }
  }
}

// Absorption and extinction of time-of-flight entries against numpy over
// every correction kind, both sides of the series switches and of x = 3.
TEST_F(Pref_Test, TofSampleFactorsMatchNumpy) {
  std::ifstream in(QS_TEST_DATA "/tof_sample_factors.txt");
  ASSERT_TRUE(in.good());
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream r(line);
    int kind = 0;
    float a1, a2, bank, d, ext, f2, volume;
    double c, g1, g2, R, dR;
    r >> kind >> a1 >> a2 >> bank >> d >> ext >> f2 >> volume >> c >> g1 >> g2 >> R >> dR;
    Pattern(1).Iabscor = kind;
    Phase_Value(1, 41, 1) = a1;
    Phase_Value(1, 42, 1) = a2;
    Phase_Value(1, 17, 1) = ext;
    Pattern_Value(9, 1) = bank;
    Phase_Pat(1, 1).Phase_Cell_Volume[0] = volume;
    // The coefficients are set from half the bank value, so they must be set again for each line
    // of the table before the factors are calculated.
    profile_data::Set_Absorption_Coeffs(0.5f * bank);
    const Tof_Sample_Factors f = Calc_Tof_Sample_Factors(1, 1, d, f2);
    // Absolute below 1 and relative above: 0.5 is allowed 2e-5, and 50 is allowed 1e-3.
    auto tol = [](double v) { return 2e-5 * std::max(1.0, std::abs(v)); };
    EXPECT_NEAR(f.C, c, tol(c)) << line;
    EXPECT_NEAR(f.G1, g1, tol(g1)) << line;
    EXPECT_NEAR(f.G2, g2, tol(g2)) << line;
    EXPECT_NEAR(f.R, R, tol(R)) << line;
    // This derivative can be tiny, so an absolute tolerance like the one above would accept nearly
    // anything. It is compared relatively, with 1e-12 to cover an expected 0.
    EXPECT_NEAR(f.dR, dR, 1e-4 * std::abs(dR) + 1e-12) << line;
    ++cases;
  }
  // The count makes a shortened table fail; without it, a file with no data lines would pass with
  // nothing compared.
  EXPECT_EQ(cases, 16);
}

// The time-of-flight factor's derivatives, absorption and extinction among
// them, against central differences of the intensity.
TEST_F(Pref_Test, TofDerivativesEqualCentralDifferences) {
  struct Param {
    int32_t slot;
    float start, step;
  };
  // Slot 17 starts at 2000 and needs a step of 10, or 0.5 percent. A step of 1e-3 would be lost in
  // the float rounding of the intensity.
  const std::vector<Param> params = {
      {2, 0.6f, 1e-3f}, {12, 0.8f, 1e-3f}, {41, 0.3f, 1e-3f}, {42, 0.05f, 1e-3f}, {17, 2.0e3f, 10.0f}};
  Pattern_Value(9, 1) = 1.9f;
  Phase_Pat(1, 1).Phase_Cell_Volume[0] = cell.Direct_Volume;
  // Half of the 1.9 set above. It is called once, as only Iabscor and f2 change in the loops
  // below.
  profile_data::Set_Absorption_Coeffs(0.95f);
  Pcr_Pat(1).NORI = 1;
  Arr.NPAR_Varied = static_cast<int32_t>(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    Phase_Value(1, params[i].slot, 1) = params[i].start;
    Phase_Param_No(1, params[i].slot, 1) = static_cast<int32_t>(i) + 1;
  }
  const Vec3 h = {1, 2, 3};
  const float q = cell.GR[0][0] + 4 * cell.GR[1][1] + 9 * cell.GR[2][2];
  // The d-spacing, about 1.72 for (1, 2, 3). The call below has no argument for it, so it is
  // stored with the reflection.
  Arr.REFS(1, 4, 1) = 1.0f / std::sqrt(q);
  auto intensity = [&](int32_t deriv) {
    float n = 1.0f;
    Calc_Pref_Orient_TOF(1, 1, 1, q, 0.25f * q, h, Phase_Metric(1, 1), n, deriv);
    return n;
  };
  for (int32_t kind : {1, 2, 3, 4}) {
    for (float f2 : {0.0f, 40.0f, 3000.0f}) {
      Pattern(1).Iabscor = kind;
      Arr.FF(1, 1) = f2;
      for (int32_t k = 1; k <= Arr.NPAR_Varied; ++k) Arr.DERIV(k) = 0.0f;
      const float n0 = intensity(1);
      EXPECT_EQ(Arr.CORR(1, 1), n0);
      for (std::size_t i = 0; i < params.size(); ++i) {
        // A reference into the run arrays: the shifts act on the value the calculation reads, and
        // v must be put back to v0 before the next parameter is tested.
        float& v = Phase_Value(1, params[i].slot, 1);
        const float v0 = v, step = params[i].step;
        v = v0 + step;
        const float up = intensity(0);
        v = v0 - step;
        const float down = intensity(0);
        v = v0;
        const float numeric = (up - down) / (2.0f * step);
        // The extinction derivative is small: compared relatively.
        const float tol = params[i].slot == 17 ? 1e-2f * std::abs(numeric) + 1e-9f
                                               : 2e-3f * std::max(1.0f, std::abs(numeric));
        // The tolerance for slot 17 scales with the numerical derivative. If the step caused no
        // change, the check would shrink to comparing two near-zero values, so a nonzero f2 must
        // give a visible change.
        if (params[i].slot == 17 && f2 > 0.0f) {
          EXPECT_NE(numeric, 0.0f);
        }
        EXPECT_NEAR(Arr.DERIV(static_cast<int32_t>(i) + 1), numeric, tol)
            << "Iabscor " << kind << " F2 " << f2 << " slot " << params[i].slot;
      }
    }
  }
}

// Energy-dispersive entries: the factor against numpy over both models,
// textures across and along the direction; the derivatives against central
// differences; a zero ratio or direction reported and left untextured.
TEST_F(Pref_Test, EnergyFactorMatchesNumpy) {
  std::ifstream in(QS_TEST_DATA "/energy_pref_orient.txt");
  ASSERT_TRUE(in.good());
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream r(line);
    int nori = 0;
    float g1, g2, bov;
    Vec3 h, p;
    double k;
    r >> nori >> g1 >> g2 >> bov >> h[0] >> h[1] >> h[2] >> p[0] >> p[1] >> p[2] >> k;
    Pcr_Pat(1).NORI = nori;
    Phase_Value(1, 2, 1) = bov;
    Phase_Value(1, 12, 1) = g1;
    Phase_Value(1, 13, 1) = g2;
    Phase_Pat(1, 1).Pr1 = p[0];
    Phase_Pat(1, 1).Pr2 = p[1];
    Phase_Pat(1, 1).Pr3 = p[2];
    // Recomputed for every line because the direction changes with it.
    Phase_Pat(1, 1).Pr_Length2 = p[0] * p[0] * cell.GR[0][0] + p[1] * p[1] * cell.GR[1][1] +
                                 p[2] * p[2] * cell.GR[2][2];
    const float q = h[0] * h[0] * cell.GR[0][0] + h[1] * h[1] * cell.GR[1][1] + h[2] * h[2] * cell.GR[2][2];
    // An input of 2 shows that the call multiplies the intensity by the factor instead of
    // replacing it.
    float n = 2.0f;
    Calc_Pref_Orient_Energy(1, 1, 1, q, 0.25f * q, h, Phase_Metric(1, 1), n, 0);
    EXPECT_NEAR(Arr.CORR(1, 1), k, 2e-6 * std::max(1.0, k)) << line;
    EXPECT_FLOAT_EQ(n, 2.0f * Arr.CORR(1, 1));
    ++cases;
  }
  EXPECT_EQ(cases, 56);
}

TEST_F(Pref_Test, EnergyDerivativesAndDegenerateTextures) {
  // These slots get parameter numbers 1, 2 and 3, which are also their places in DERIV.
  const std::vector<int32_t> slots = {2, 12, 13};
  Arr.NPAR_Varied = 3;
  for (std::size_t i = 0; i < slots.size(); ++i) Phase_Param_No(1, slots[i], 1) = static_cast<int32_t>(i) + 1;
  const Vec3 h = {1, 2, 3};
  const float q = cell.GR[0][0] + 4 * cell.GR[1][1] + 9 * cell.GR[2][2];
  auto intensity = [&](int32_t deriv) {
    float n = 1.0f;
    Calc_Pref_Orient_Energy(1, 1, 1, q, 0.25f * q, h, Phase_Metric(1, 1), n, deriv);
    return n;
  };
  for (int32_t nori : {0, 1}) {
    Pcr_Pat(1).NORI = nori;
    Phase_Value(1, 2, 1) = 0.6f;
    Phase_Value(1, 12, 1) = 0.8f;
    Phase_Value(1, 13, 1) = 0.2f;
    for (int32_t k = 1; k <= 3; ++k) Arr.DERIV(k) = 0.0f;
    intensity(1);
    for (std::size_t i = 0; i < slots.size(); ++i) {
      float& v = Phase_Value(1, slots[i], 1);
      const float v0 = v;
      v = v0 + 1e-3f;
      const float up = intensity(0);
      v = v0 - 1e-3f;
      const float down = intensity(0);
      v = v0;
      EXPECT_NEAR(Arr.DERIV(static_cast<int32_t>(i) + 1), (up - down) / 2e-3f, 2e-3f)
          << "NORI " << nori << " slot " << slots[i];
    }
  }
  // G1 = 0 with March-Dollase, then a direction of no length: only the
  // temperature factor, each reported once.
  static std::vector<std::string> messages;
  // The handler is global and is put back before the ASSERT on the message count. A failing ASSERT
  // leaves the test at once and would otherwise leave the replacement installed.
  const auto saved = Print_Message;
  Print_Message = [](std::string_view t) { messages.emplace_back(t); };
  Pcr_Pat(1).NORI = 1;
  Phase_Value(1, 12, 1) = 0.0f;
  // Slot 2 still holds the 0.6 set in the loop, so the factor without texture is about 0.904.
  const float t = std::exp(-2.0f * 0.6f * 0.25f * q);
  // A preparation on a thread neither reports nor remembers it; the
  // calling thread then does, once.
  float quiet = 1.0f;
  Calc_Pref_Orient_Energy(1, 1, 1, q, 0.25f * q, h, Phase_Metric(1, 1), quiet, 0, false);
  EXPECT_FLOAT_EQ(quiet, t);
  EXPECT_TRUE(messages.empty());
  // The quiet call leaves the condition marked as unreported. The next normal call prints the
  // message and clears the mark, and the one after it prints nothing.
  EXPECT_TRUE(Energy_Orientation_Unreported(1, 1));
  EXPECT_FLOAT_EQ(intensity(0), t);
  EXPECT_FALSE(Energy_Orientation_Unreported(1, 1));
  EXPECT_FLOAT_EQ(intensity(0), t);
  Phase_Value(1, 12, 1) = 0.8f;
  // Slot 12 is valid again, so the zero length alone must now cause the fallback to the
  // temperature factor.
  Phase_Pat(1, 1).Pr_Length2 = 0.0f;
  Pcr_Pat(1).NORI = 0;
  EXPECT_FLOAT_EQ(intensity(0), t);
  Print_Message = saved;
  // One message for both conditions: after the report for G1 = 0, the zero-length direction of the
  // same phase and pattern adds no second one.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("G1 = 0 for phase 1 and pattern 1"), std::string::npos) << messages[0];
}

}  // namespace
