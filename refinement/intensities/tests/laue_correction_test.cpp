// The Laue correction factors against the script's numpy and cctbx values,
// and their relative derivatives against central differences.
#include <cmath>
#include <fstream>
#include <functional>

#include "laue_fixture.hpp"
#include "qd/intensities/extinction.hpp"
#include "vdl/reflections/reflection_queries.hpp"

namespace {

using namespace laue_test;
using namespace qd::intensities;

constexpr int32_t Row = 1;  // the row the single-observation cases use

struct Refined {
  float* value;
  int32_t number;
};

// The relative derivative of CORR by each refined value against a central
// difference of log(CORR), taken in double around the float routine.
void Check_Derivatives(const std::function<void()>& correct, int32_t ir, const std::vector<Refined>& refined,
                       const std::string& what) {
  for (std::size_t i = 1; i <= refined.size(); ++i) Arr.DERIV(static_cast<int32_t>(i)) = 0.0f;
  correct();
  std::vector<float> analytic;
  for (const Refined& r : refined) analytic.push_back(Arr.DERIV(r.number));
  for (std::size_t i = 0; i < refined.size(); ++i) {
    float& v = *refined[i].value;
    const float keep = v;
    const float h = std::max(1.0e-3f * std::abs(keep), 2.0e-4f);
    v = keep + h;
    correct();
    const double up = std::log(static_cast<double>(Arr.CORR(ir, 1)));
    v = keep - h;
    correct();
    const double down = std::log(static_cast<double>(Arr.CORR(ir, 1)));
    v = keep;
    const double numeric = (up - down) / (2.0 * static_cast<double>(h));
    EXPECT_NEAR(analytic[i], numeric, 2e-3 * std::max(1.0, std::abs(numeric)))
        << what << ", parameter " << refined[i].number;
  }
}

void Place(int32_t ir, float base, float nu) {
  Arr.REFS(ir, 3, 1) = base;
  Arr.BETI(ir, 1) = nu;
  Arr.IHKL(ir, 1) = 0;
}

class Laue_Correction : public Laue_Run {
 protected:
  void SetUp() override {
    Laue_Run::SetUp();
    Phase(1).Ext_Model = 1;
    Phase_Value(1, 13, 1) = 0.02f;
    Pattern_Params& pat = Pattern(1);
    pat.Inc_Spect = 1;
    pat.Det_Eff = 1;
    const float c[3] = {0.3f, -0.15f, 0.05f};
    for (int32_t k = 0; k < 3; ++k) Pattern_Value(41 + k, 1) = c[k];
    Pattern_Value(1, 1) = 0.1f;
    Pattern_Value(2, 1) = -0.05f;
  }
};

// Every observation of the files: flux, efficiency, extinction and their
// product with the base factor as the script computes them; the derivatives
// of Ext1, C1..C3, E1 and E2 on a few of them.
TEST_F(Laue_Correction, ChebyshevSpectrumEfficiencyAndExtinction) {
  const Expected e = Read_Expected();
  intensities::Read_Laue_Intensities(1, 1);
  Phase_Param_No(1, 13, 1) = 1;
  for (int32_t k = 0; k < 3; ++k) Pattern_Param_No(41 + k, 1) = 2 + k;
  Pattern_Param_No(1, 1) = 5;
  Pattern_Param_No(2, 1) = 6;
  int32_t checked = 0;
  for (std::size_t i = 0; i < e.rows.size(); ++i) {
    const Expected_Row& x = e.rows[i];
    if (x.icod == 0) continue;
    const int32_t ir = Dim.MaxREFLX - static_cast<int32_t>(i);
    const float hkl[3] = {static_cast<float>(x.h), static_cast<float>(x.k), static_cast<float>(x.l)};
    const float f2 = static_cast<float>(x.f2);
    auto correct = [&] {
      Calc_Laue_Correction(1, ir, 1, hkl, Arr.REFS(ir, 4, 1), Arr.REFS(ir, 5, 1), f2, checked + 1);
    };
    correct();
    const Laue_Obs_Columns& c = Laue_Obs(1, 1);
    const std::size_t n = static_cast<std::size_t>(checked);
    SCOPED_TRACE("row " + std::to_string(ir));
    EXPECT_NEAR(c.Flux[n], x.F, 1e-5 * x.F);
    EXPECT_NEAR(c.Eff[n], x.E, 1e-5 * x.E);
    EXPECT_NEAR(c.Ext[n], x.y, 1e-5);
    EXPECT_EQ(c.Hkl[n][0], x.h);
    const double product = x.base * x.F * x.E * x.y;
    EXPECT_NEAR(Arr.CORR(ir, 1), product, 3e-5 * product);
    if (checked % 10 == 0) {
      Check_Derivatives(correct, ir,
                        {{&Phase_Value(1, 13, 1), 1},
                         {&Pattern_Value(41, 1), 2},
                         {&Pattern_Value(42, 1), 3},
                         {&Pattern_Value(43, 1), 4},
                         {&Pattern_Value(1, 1), 5},
                         {&Pattern_Value(2, 1), 6}},
                        "row " + std::to_string(ir));
    }
    ++checked;
  }
  EXPECT_GT(checked, 80);
}

// The anisotropic extinction with no spectrum, absorption or efficiency
// model (base factor 1), a refinable histogram of four knots, and the fixed
// histogram of the spectrum file.
TEST_F(Laue_Correction, OtherModels) {
  Pattern_Params& pat = Pattern(1);
  const float knots[4] = {0.8f, 1.2f, 1.6f, 2.0f}, values[4] = {1.0f, 1.5f, 1.2f, 0.7f};
  const float ext[6] = {0.01f, 0.02f, 0.015f, 0.002f, -0.001f, 0.003f};
  std::ifstream in(Data("flux_histogram.dat"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::string refusal;
  Fixed_Histogram(1) = Parse_Flux_Histogram(lines, "flux_histogram.dat", refusal);
  ASSERT_EQ(refusal, "");
  int32_t cases = 0;
  for (const std::string& line : Fixture_Lines("laue_factors.txt")) {
    std::istringstream is(line);
    std::string kind;
    int32_t h = 0, k = 0, l = 0;
    float lambda = 0, nu = 0, f2 = 0;
    double expected = 0;
    is >> kind >> h >> k >> l >> lambda >> nu >> f2 >> expected;
    const float hkl[3] = {static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
    const float stl = vdl::reflections::Get_Hkl_S_R({hkl[0], hkl[1], hkl[2]}, Phase(1).Cell);
    Place(Row, 1.7f, nu);
    for (int32_t n = 1; n <= 12; ++n) Arr.DERIV(n) = 0.0f;
    for (int32_t j = 1; j <= 60; ++j) Pattern_Param_No(j, 1) = 0;
    Phase_Param_No(1, 13, 1) = 0;
    auto correct = [&] { Calc_Laue_Correction(1, Row, 1, hkl, stl, lambda, f2, 1); };
    SCOPED_TRACE(line);
    if (kind == "aniso") {
      Phase(1).Ext_Model = 4;
      pat.Inc_Spect = pat.Det_Eff = pat.Abs_Model = 0;
      std::vector<Refined> refined;
      for (int32_t j = 0; j < 6; ++j) {
        Phase_Value(1, 13 + j, 1) = ext[j];
        Phase_Param_No(1, 13 + j, 1) = j + 1;
        refined.push_back({&Phase_Value(1, 13 + j, 1), j + 1});
      }
      correct();
      EXPECT_NEAR(Arr.CORR(Row, 1), expected, 1e-5);
      Check_Derivatives(correct, Row, refined, "anisotropic extinction");
      for (int32_t j = 0; j < 6; ++j) Phase_Param_No(1, 13 + j, 1) = 0;
    } else if (kind == "knots") {
      Phase(1).Ext_Model = 0;
      pat.Inc_Spect = 4;
      pat.Det_Eff = 2;  // no efficiency factor
      std::vector<Refined> refined;
      for (int32_t j = 0; j < 4; ++j) {
        pat.Bck_Pos[static_cast<std::size_t>(j)] = knots[j];
        Pattern_Value(41 + j, 1) = values[j];
        Pattern_Param_No(41 + j, 1) = j + 1;
        refined.push_back({&Pattern_Value(41 + j, 1), j + 1});
      }
      correct();
      EXPECT_NEAR(Laue_Obs(1, 1).Flux[0], expected, 1e-5);
      EXPECT_NEAR(Arr.CORR(Row, 1), 1.7 * expected, 2e-5);
      Check_Derivatives(correct, Row, refined, "histogram knots");
    } else if (kind == "fixed") {
      Phase(1).Ext_Model = 0;
      pat.Inc_Spect = 2;
      pat.Det_Eff = 0;
      correct();
      EXPECT_NEAR(Laue_Obs(1, 1).Flux[0], expected, 1e-5);
      EXPECT_NEAR(Arr.CORR(Row, 1), 1.7 * expected / std::cos(nu * M_PI / 180.0), 2e-5 * expected);
    }
    ++cases;
  }
  EXPECT_EQ(cases, 15);
}

// Edges of the spectrum and efficiency models.
TEST_F(Laue_Correction, Edges) {
  const float hkl[3] = {1.0f, 2.0f, 3.0f};
  const float stl = vdl::reflections::Get_Hkl_S_R({1.0f, 2.0f, 3.0f}, Phase(1).Cell);
  Phase(1).Ext_Model = 0;
  Pattern_Params& pat = Pattern(1);
  Place(Row, 1.0f, 0.0f);
  auto flux = [&](float lambda) {
    Calc_Laue_Correction(1, Row, 1, hkl, stl, lambda, 100.0f, 1);
    return Laue_Obs(1, 1).Flux[0];
  };
  // At the normalisation wavelength the spectrum is 1 and its derivatives 0.
  Pattern_Param_No(41, 1) = 1;
  Arr.DERIV(1) = 5.0f;
  EXPECT_FLOAT_EQ(flux(pat.Lambda_norm), 1.0f);
  EXPECT_NEAR(Arr.DERIV(1), 0.0f, 1e-6f);
  // Counting of the coefficients stops at the first null one that is not
  // refined; a refined null one keeps its term and its derivative.
  Pattern_Value(41, 1) = 0.0f;
  const float later = flux(1.7f);
  EXPECT_NE(later, 1.0f);
  EXPECT_NE(Arr.DERIV(1), 0.0f);
  Pattern_Param_No(41, 1) = 0;
  EXPECT_FLOAT_EQ(flux(1.7f), 1.0f);
  Pattern_Param_No(41, 1) = 1;
  // The efficiency of null coefficients is 1, not 1/cos(nu).
  for (int32_t k = 1; k <= 12; ++k) Pattern_Value(k, 1) = 0.0f;
  Arr.BETI(Row, 1) = 40.0f;
  (void)flux(1.7f);
  EXPECT_FLOAT_EQ(Laue_Obs(1, 1).Eff[0], 1.0f);
  // A knot histogram on an inner knot: its value, all the derivative on it
  // and none on its neighbour in the interval.
  pat.Inc_Spect = 3;
  pat.Bck_Pos[0] = 0.8f, pat.Bck_Pos[1] = 1.4f, pat.Bck_Pos[2] = 2.0f;
  Pattern_Value(41, 1) = 1.0f, Pattern_Value(42, 1) = 2.0f, Pattern_Value(43, 1) = 0.5f;
  Pattern_Param_No(41, 1) = 2, Pattern_Param_No(42, 1) = 1, Pattern_Param_No(43, 1) = 0;
  Arr.DERIV(1) = Arr.DERIV(2) = 9.0f;
  EXPECT_FLOAT_EQ(flux(1.4f), 2.0f);
  EXPECT_FLOAT_EQ(Arr.DERIV(1), 0.5f);
  EXPECT_FLOAT_EQ(Arr.DERIV(2), 0.0f);
  EXPECT_FLOAT_EQ(flux(2.0f), 0.5f);
  // Outside the knots: flux 1.
  EXPECT_FLOAT_EQ(flux(2.2f), 1.0f);
  // The fixed histogram at and past its last wavelength keeps its last flux.
  pat.Inc_Spect = 2;
  Fixed_Histogram(1).lambda = {0.8f, 1.4f, 2.0f};
  Fixed_Histogram(1).flux = {1.0f, 3.0f, 2.0f};
  EXPECT_FLOAT_EQ(flux(2.0f), 2.0f);
  EXPECT_FLOAT_EQ(flux(2.5f), 2.0f);
  EXPECT_NEAR(flux(0.5f), 0.0f, 1e-6f);  // the first interval extrapolated
  EXPECT_FLOAT_EQ(flux(1.1f), 2.0f);
  // Beyond the limiting sphere the isotropic extinction is 1 with a warning.
  Phase(1).Ext_Model = 1;
  Pending_Warning_Flag = false;
  Calc_Laue_Correction(1, Row, 1, hkl, 2.0f, 1.0f, 100.0f, 1);
  EXPECT_TRUE(Pending_Warning_Flag);
  EXPECT_NE(Pending_Warning.find("Extinction correction fixed to 1.0"), std::string::npos);
  // Chebyshev terms by the recurrence equal cos(k arccos x) inside [-1, 1].
  for (float x : {-1.0f, -0.3f, 0.0f, 0.7f, 1.0f})
    for (int32_t k = 0; k <= 12; ++k)
      EXPECT_NEAR(Chebyshev_T(k, x), std::cos(k * std::acos(static_cast<double>(x))), 2e-5) << k << " " << x;
  EXPECT_FLOAT_EQ(Chebyshev_T(3, 1.2f), 1.0f);
}

}  // namespace
