// Multipole form-factor model against a direct quadrature of the multipole
// density's plane-wave transform (powers past 12 among them), its
// derivatives against central differences, and its parity; the dispatch of
// the sp-hybrid and multipole words.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ff_model_checks.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/ff_dispatch.hpp"
#include "qd/structure_factors/ff_models.hpp"
#include "run_arrays.hpp"

namespace {

using namespace qd;
using namespace qd::structure_factors;

// One "mult" record of the fixture. params holds 32 values from the start because the reader fills
// as many as the vector already has; if it were empty, the first parameter of the record would
// land in fr.
struct Multipole_Case {
  std::array<int32_t, 6> powers{};
  float s2 = 0.0f;
  Vec3F u{};
  std::vector<float> params = std::vector<float>(32);
  double fr = 0.0, fi = 0.0;
};

std::vector<Multipole_Case> Read_Cases() {
  return ff_checks::Read_Records<Multipole_Case>(QS_TEST_DATA "/hybrid_quadrature.txt", "mult",
                                                 [](std::istringstream& is, Multipole_Case& c) {
                                                   for (int32_t& n : c.powers) is >> n;
                                                   is >> c.s2 >> c.u[0] >> c.u[1] >> c.u[2];
                                                   for (float& p : c.params) is >> p;
                                                   is >> c.fr >> c.fi;
                                                 });
}

// The exponents Zed(s1), Zed(s2), Zed(1) .. Zed(4).
constexpr std::array<int32_t, 6> Zed_Params = {2, 4, 8, 14, 22, 32};

class Multipole_Test : public ::testing::Test {
 protected:
  void SetUp() override { ff_checks::Start_Model_Test(); }
  void TearDown() override { Ff_Objects.clear(); }

  // Atom 1 is replaced as a whole and gets the word MULT, so a test that wants another word or
  // refined columns must set them after this call.
  static void Load(const std::array<int32_t, 6>& powers, const std::vector<float>& params) {
    ff_checks::Load_Model_Atom("MULT", powers, params);
  }
};

TEST_F(Multipole_Test, FormFactorEqualsTheQuadratureOfTheDensity) {
  const auto cases = Read_Cases();
  // A fixture that cannot be opened yields an empty list, and the loop below would then pass
  // without checking anything.
  ASSERT_EQ(cases.size(), 9u);
  for (const auto& c : cases) {
    const std::string what = "powers " + std::to_string(c.powers[5]) + " s2 " + std::to_string(c.s2);
    Load(c.powers, c.params);
    // fr and fi start at 9 so that a result the model fails to assign shows up.
    float fr = 9.0f, fi = 9.0f;
    Column_Derivs dr{}, di{};
    // The fill with 5 tells entries the model sets to 0 from entries it leaves alone; arrays still
    // zero from their initialisation could not show the difference.
    dr.fill(5.0f);
    di.fill(5.0f);
    Calc_Mag_FF_Multipole(1, c.s2, c.u, fr, fi, &dr, &di);
    // The margin is part fixed, for values near 0, and part relative: an expected 10 allows 2e-5 +
    // 2e-5 = 4e-5.
    EXPECT_NEAR(fr, c.fr, 2.0e-5 + 2.0e-6 * std::abs(c.fr)) << what;
    EXPECT_NEAR(fi, c.fi, 2.0e-5 + 2.0e-6 * std::abs(c.fi)) << what;
    // Even orders (monopoles, L = 2, 4) only in DR, odd ones only in DI;
    // nothing outside columns 19-50.
    for (int32_t j = 1; j <= 32; ++j) {
      // Each exponent follows the parity of the populations it belongs to: parameter 8, Zed(1),
      // counts as odd with 5-7, and 22, Zed(3), with 15-21.
      const bool odd = (j >= 5 && j <= 8) || (j >= 15 && j <= 22);
      // Parameter j is column 18 + j, so index 17 + j: j = 1 gives 18 and j = 32 gives 49.
      const auto k = static_cast<std::size_t>(17 + j);
      if (odd) {
        EXPECT_EQ(dr[k], 0.0f) << what << " parameter " << j;
      } else {
        EXPECT_EQ(di[k], 0.0f) << what << " parameter " << j;
      }
    }
    // Indices 17 and 50 are columns 18 and 51, the neighbours of the multipole's range, and must
    // still hold the fill value.
    EXPECT_EQ(dr[17], 5.0f);
    EXPECT_EQ(di[50], 5.0f);
    std::vector<ff_checks::Step> steps;
    for (int32_t j = 1; j <= 32; ++j) {
      const bool zed = std::find(Zed_Params.begin(), Zed_Params.end(), j) != Zed_Params.end();
      // A term with Zed <= 0 is absent, its entries 0 whatever the step.
      if (zed && Ff_Param(1, j) <= 0.0f) continue;
      // An exponent moves by 1% of itself, so Zed - h stays positive and its term is present on
      // both sides: 2.5 is tried at 2.525 and 2.475. A population moves by 0.01.
      steps.push_back({j, zed ? 1.0e-2f * Ff_Param(1, j) : 1.0e-2f});
    }
    // The checker evaluates once with both vectors and then without them at x + h and x - h,
    // restoring x each time. DR and DI are both compared for every listed parameter, so a part
    // required to be 0 above must also show a flat difference.
    ff_checks::Expect_Derivatives(
        what,
        [&](float& r, float& i, Column_Derivs* dr2, Column_Derivs* di2) {
          Calc_Mag_FF_Multipole(1, c.s2, c.u, r, i, dr2, di2);
        },
        steps, 3.0e-4f, 3.0e-3f);
  }
}

// At q = 0 the monopoles give their populations in electrons; a reversed
// direction keeps FR and turns FI; no positive exponent gives nothing.
TEST_F(Multipole_Test, MonopolesParityAndAbsentTerms) {
  std::vector<float> p(32, 0.0f);
  for (std::size_t j = 0; j < p.size(); ++j) p[j] = 0.1f * static_cast<float>(j % 7) - 0.25f;
  // Zed_Params counts from 1 and the vector from 0. The exponents become 2.2 for parameter 2 up to
  // 5.2 for parameter 32, all positive, so every term is present.
  for (int32_t j : Zed_Params) p[static_cast<std::size_t>(j - 1)] = 2.0f + 0.1f * static_cast<float>(j);
  Load({2, 3, 2, 3, 4, 4}, p);
  float fr = 0.0f, fi = 0.0f, fr2 = 0.0f, fi2 = 0.0f;
  Calc_Mag_FF_Multipole(1, 0.0f, {0.2f, 0.1f, 0.9f}, fr, fi);
  // p[0] = -0.25 and p[2] = -0.05 give -0.3. The factor 0.269542 is absent because the model is
  // called directly and not through the dispatch.
  EXPECT_NEAR(fr, p[0] + p[2], 1.0e-6f);
  EXPECT_EQ(fi, 0.0f);
  // A direction of zero length must not end in a division by zero: a NaN would fail the
  // comparison.
  Calc_Mag_FF_Multipole(1, 0.0f, {0.0f, 0.0f, 0.0f}, fr2, fi2);
  EXPECT_NEAR(fr2, fr, 1.0e-6f);

  Calc_Mag_FF_Multipole(1, 0.05f, {0.2f, -0.4f, 0.9f}, fr, fi);
  Calc_Mag_FF_Multipole(1, 0.05f, {-0.2f, 0.4f, -0.9f}, fr2, fi2);
  // Without a clearly non-zero FI the sign check below would hold trivially, as 0 equals -0.
  EXPECT_GT(std::abs(fi), 1.0e-3f);
  EXPECT_NEAR(fr2, fr, 1.0e-6f);
  EXPECT_NEAR(fi2, -fi, 1.0e-6f);

  for (int32_t j : Zed_Params) Ff_Param(1, j) = 0.0f;
  // Zed(s1) and Zed(3) go negative while the others stay 0, so both ways for a term to be absent
  // are tried. fr and fi still hold the previous results and must be overwritten.
  Ff_Param(1, 2) = -1.0f;
  Ff_Param(1, 22) = -0.5f;
  Column_Derivs dr{}, di{};
  dr.fill(5.0f);
  di.fill(5.0f);
  Calc_Mag_FF_Multipole(1, 0.05f, {0.2f, -0.4f, 0.9f}, fr, fi, &dr, &di);
  EXPECT_EQ(fr, 0.0f);
  EXPECT_EQ(fi, 0.0f);
  for (std::size_t k = 18; k < 50; ++k) {
    EXPECT_EQ(dr[k], 0.0f) << k;
    EXPECT_EQ(di[k], 0.0f) << k;
  }
}

// The words DISP and MULT reach their models: the results times 0.269542,
// the derivatives of unrefined columns 19-32 cleared, the multipole's
// columns past 32 kept as the model gives them.
TEST_F(Multipole_Test, DispatchRunsTheSpHybridAndMultipoleModels) {
  const float length = 0.269542f, s2 = 0.05f;
  const Vec3F u = {0.3f, -0.5f, 0.8f};
  std::vector<float> mult(32);
  for (std::size_t j = 0; j < mult.size(); ++j) mult[j] = 0.05f * static_cast<float>(j % 9) - 0.2f;
  for (int32_t j : Zed_Params) mult[static_cast<std::size_t>(j - 1)] = 2.5f;
  struct Word {
    const char* text;
    bool sp;
    std::array<int32_t, 6> integers;
    std::vector<float> params;
  };
  const Word words[] = {
      {"DISP", true, {3, 3, 0, 0, 0, 0}, {1.1f, 0.4f, -0.3f, 70.0f, 0.8f, 20.0f, 0.5f, 15.0f, 5.0f, 4.0f}},
      {"MULT", false, {2, 4, 2, 3, 4, 5}, mult},
  };
  for (const Word& w : words) {
    Load(w.integers, w.params);
    // Load has just written MULT, so the word under test has to be set after it.
    Atom(1).Atom_Type = w.text;
    // Occ or A(00+), A(11-), the third and tenth parameters and Zed(3) refined.
    int32_t n = 0;
    // Column 40 is parameter 22, Zed(3): an odd-order exponent that lies past column 32.
    for (int32_t c : {19, 21, 23, 28, 40}) Atom_Param_No(1, c) = ++n;
    float fr = 0.0f, fi = 0.0f, want_fr = 0.0f, want_fi = 0.0f;
    Column_Derivs dr{}, di{}, want_dr{}, want_di{};
    if (w.sp)
      Calc_Mag_FF_SP_Hybrid(1, s2, u, want_fr, want_fi, &want_dr, &want_di);
    else
      Calc_Mag_FF_Multipole(1, s2, u, want_fr, want_fi, &want_dr, &want_di);
    // The expected values come from a direct call with the same parameters, so only the selection,
    // scaling and clearing done by the dispatch are tested here.
    Calc_Mag_FF_Model(1, 1, s2, u, fr, fi, &dr, &di);
    EXPECT_NE(want_fi, 0.0f) << w.text;
    EXPECT_FLOAT_EQ(fr, length * want_fr) << w.text;
    EXPECT_FLOAT_EQ(fi, length * want_fi) << w.text;
    for (int32_t c = 19; c <= 50; ++c) {
      const auto e = static_cast<std::size_t>(c - 1);
      // Column 20 is unrefined and must come back 0, while column 33, unrefined too, must keep its
      // scaled derivative.
      const bool kept = Atom_Param_No(1, c) != 0 || c > 32;
      EXPECT_FLOAT_EQ(dr[e], kept ? length * want_dr[e] : 0.0f) << w.text << " column " << c;
      EXPECT_FLOAT_EQ(di[e], kept ? length * want_di[e] : 0.0f) << w.text << " column " << c;
    }
    if (!w.sp) {
      // Index 39 is column 40, Zed(3). A non-zero value shows that a derivative past column 32
      // really came through, not just that two zeros agree.
      EXPECT_NE(di[39], 0.0f);
    }
    float ev = 0.0f, evi = 0.0f;
    Eval_Mag_FF_Model(1, 1, s2, u, ev, evi);
    EXPECT_FLOAT_EQ(ev, fr) << w.text;
    EXPECT_FLOAT_EQ(evi, fi) << w.text;
  }
}

}  // namespace
