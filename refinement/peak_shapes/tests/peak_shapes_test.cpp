// Peak shapes: the pseudo-Voigt kernels and the width composition, the
// fourteen profile functions (area, half height, logarithmic slope), the
// Pearson VII constants, and the axial-divergence peak against a numerical
// integration of its model.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "qd/peak_shapes/axial.hpp"
#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/peak_shapes/pv_kernels.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/tof_profiles/tof.hpp"

namespace ps = qd::peak_shapes;

namespace {

constexpr int Pat = 1;
constexpr int Ph = 1;

// The peak of profile npr at T with FWHM h (right width hr for 11) seen at
// T + delta, as the profile routine describes it.
float Value_At(int npr, float delta, float h, float t = 40.0f, float hr = 0.0f) {
  ps::Peak_Point_State& s = ps::Peak_Point;
  s.PEAK_PHASE = Ph;
  s.PEAK_FWHM = h;
  s.PEAK_FWHM_R = hr;
  s.PEAK_DELTA = delta;
  s.PEAK_X = t;
  s.POINT_X = t + delta;
  const float hs = (npr == 11 && delta > 0.0f) ? hr : h;
  const float x = (delta / hs) * (delta / hs);
  return ps::Profile_Value(Pat, npr, x, t);
}

// Integral over delta by the trapezoid rule on a fine grid, in double.
double Area(const std::function<float(float)>& f, float lo, float hi, int n) {
  double sum = 0.0;
  const double step = (static_cast<double>(hi) - lo) / n;
  for (int i = 0; i <= n; ++i) {
    const double w = (i == 0 || i == n) ? 0.5 : 1.0;
    sum += w * f(static_cast<float>(lo + step * i));
  }
  return sum * step;
}

void Set_Shape(float eta, float eta_r = 0.0f) {
  ps::Shape(Ph, Pat).SHAPE_PH = eta;
  ps::Shape(Ph, Pat).SHAPE_R_PH = eta_r;
}

void Set_Profile_State(int npr) {
  ps::Peak_Point_State& s = ps::Peak_Point;
  s.TRI_FRAC1 = 0.2f;
  s.TRI_FRAC2 = 0.1f;
  s.TRI_OFFSET = 0.05f;
  s.AXIAL_SL = 0.02f;
  s.AXIAL_DL = 0.01f;
  s.ASYM_ON = true;
  s.AXIAL_DL_ZERO = false;
  if (npr == 6) {
    Set_Shape(1.7f);
    ps::Peak_Point.PEAK_PHASE = Ph;
    ps::Check_PearsonVII_M(Ph, Pat);
  } else {
    Set_Shape(0.4f, 0.6f);
  }
}

}  // namespace

TEST(PvKernels, ValuesSlopesAndWidthComposition) {
  EXPECT_NEAR(ps::PseudoVoigt_Area(0.5f, 0.0f), 0.78802851f, 1e-7);
  EXPECT_FLOAT_EQ(ps::PseudoVoigt_Peak(0.3f, 0.0f), 1.0f);
  // Slopes against central differences in x and eta.
  for (float x : {0.0f, 0.3f, 1.7f}) {
    const double e = 1e-3;
    const double dx = (ps::PseudoVoigt_Area(0.4f, static_cast<float>(x + e)) -
                       ps::PseudoVoigt_Area(0.4f, static_cast<float>(x - e))) /
                      (2 * e);
    if (x > 0.0f) {
      EXPECT_NEAR(-dx, ps::PseudoVoigt_Slope(0.4f, x), 2e-3) << x;
    }
    EXPECT_NEAR(ps::PseudoVoigt_Area(1.0f, x) - ps::PseudoVoigt_Area(0.0f, x), ps::PseudoVoigt_dEta(x), 1e-6);
    EXPECT_NEAR(ps::PseudoVoigt_Peak(1.0f, x) - ps::PseudoVoigt_Peak(0.0f, x), ps::PseudoVoigt_Peak_dEta(x),
                1e-6);
  }
  float h = 0.0f, q = 0.0f, eta = 0.0f;
  ps::Calc_FWHM_Eta_Terms(0, 0.3f, 0.0f, h, q, &eta);
  EXPECT_FLOAT_EQ(h, 0.3f);
  EXPECT_EQ(q, 0.0f);
  EXPECT_FLOAT_EQ(eta, 1.0e-6f);
  ps::Calc_FWHM_Eta_Terms(0, 0.0f, 0.2f, h, q, &eta);
  EXPECT_FLOAT_EQ(h, 0.2f);
  EXPECT_NEAR(eta, 1.0f, 1e-6);
  ps::Calc_FWHM_Eta(1.0f, 1.0f, h, eta);
  EXPECT_NEAR(h, 1.63464f, 1e-5);
  EXPECT_NEAR(eta, 0.68254f, 1e-5);
  // A negative polynomial still gives a real H in mode 0.
  ps::Calc_FWHM_Eta_Terms(0, 0.01f, -1.0f, h, q, &eta);
  EXPECT_TRUE(std::isfinite(h));
  // Mode 1 with one slot missing writes nothing.
  float dg = -7.0f, dl = -7.0f;
  ps::Calc_FWHM_Eta_Terms(1, 0.2f, 0.1f, h, q, nullptr, &dg, nullptr);
  EXPECT_EQ(dg, -7.0f);
  // Derivatives of H and eta against central differences.
  const float hg = 0.12f, hl = 0.07f, e = 1e-3f;
  float h0, eta0, deta_g, deta_l;
  ps::Calc_FWHM_Eta(hg, hl, h0, eta0);
  ps::Calc_FWHM_Eta_Deriv(hg, hl, h0, dg, dl, deta_g, deta_l);
  float hp, ep, hm, em;
  ps::Calc_FWHM_Eta(hg + e, hl, hp, ep);
  ps::Calc_FWHM_Eta(hg - e, hl, hm, em);
  EXPECT_NEAR(dg, (hp - hm) / (2 * e), 2e-3);
  EXPECT_NEAR(deta_g, (ep - em) / (2 * e), 5e-3);
  ps::Calc_FWHM_Eta(hg, hl + e, hp, ep);
  ps::Calc_FWHM_Eta(hg, hl - e, hm, em);
  EXPECT_NEAR(dl, (hp - hm) / (2 * e), 2e-3);
  EXPECT_NEAR(deta_l, (ep - em) / (2 * e), 5e-3);
  float dq = 0.0f;
  ps::Calc_FWHM_Eta_Terms(2, 0.0f, 0.0f, h, q = 0.5f, nullptr, nullptr, nullptr, &dq);
  EXPECT_NEAR(dq, 1.36603f - (0.95438f - 0.33348f * 0.5f) * 0.5f, 1e-6);
  // Voigt widths of the pseudo-Voigt.
  struct Case {
    float eta, hg, hl;
  };
  for (const Case& c :
       {Case{0.0f, 1.00278f, 0.00166f}, Case{0.5f, 0.73746f, 0.43591f}, Case{1.0f, -0.00469f, 0.99531f}}) {
    ps::Calc_Voigt_Widths(1.0f, c.eta, dg, dl);
    EXPECT_NEAR(dg, c.hg, 2e-5) << c.eta;
    EXPECT_NEAR(dl, c.hl, 2e-5) << c.eta;
  }
}

TEST(ProfileValue, UnitAreaHalfHeightAndLogSlopeOfEveryShape) {
  const float h = 0.2f;
  for (int npr : {0, 1, 2, 3, 4, 5, 6, 7, 11, 12}) {
    SCOPED_TRACE(npr);
    Set_Profile_State(npr);
    const float hr = 0.3f;
    // Lorentzian tails need a wide range: the area outside +-L is about
    // (2/pi) H/(2L) for the Lorentzian part.
    const float range = 400.0f * h;
    double area = Area([&](float d) { return Value_At(npr, d, h, 40.0f, hr); }, -range, range, 400000);
    const double tail = (npr == 1 || npr == 4 || npr == 5 || npr == 7 || npr == 11 || npr == 12) ? 2e-3
                                                                                                 : 2e-4;
    EXPECT_NEAR(area, 1.0, tail);
    if (npr <= 3 || npr == 5 || npr == 6) {
      const float top = Value_At(npr, 0.0f, h);
      EXPECT_NEAR(Value_At(npr, 0.5f * h, h) / top, 0.5f, 2e-6);
      EXPECT_NEAR(Value_At(npr, -0.5f * h, h) / top, 0.5f, 2e-6);
    }
    // PEAK_DLNX = -d ln(value)/dx with x = (delta/H)^2, on either side.
    // (Profile 4 takes each component's slope at its own distance.)
    if (npr != 4 && npr != 7 && npr != 12) {
      for (float d : {-0.23f, 0.07f, 0.19f}) {
        const float hs = (npr == 11 && d > 0.0f) ? hr : h;
        Value_At(npr, d, h, 40.0f, hr);
        const float dlnx = ps::Peak_Point.PEAK_DLNX;
        const double e = 1e-3;
        const double x = (d / hs) * (d / hs);
        auto ln_at = [&](double xx) {
          const float dd = static_cast<float>((d < 0 ? -1.0 : 1.0) * std::sqrt(xx) * hs);
          return std::log(static_cast<double>(Value_At(npr, dd, h, 40.0f, hr)));
        };
        EXPECT_NEAR(dlnx, -(ln_at(x + e) - ln_at(x - e)) / (2 * e), 2e-3 * std::max(1.0f, std::fabs(dlnx)))
            << d;
      }
    }
  }
}

TEST(ProfileValue, SpecialCasesAgreeWithSimplerShapes) {
  const float h = 0.15f;
  // Pseudo-Voigt at eta 0 and 1 is the Gaussian and the Lorentzian.
  for (float d : {0.0f, 0.05f, -0.2f}) {
    Set_Shape(0.0f);
    const float g5 = Value_At(5, d, h), l0 = ps::Peak_Point.PEAK_DLNX;
    EXPECT_NEAR(g5, Value_At(0, d, h), 1e-5);
    EXPECT_NEAR(l0, ps::Peak_Point.PEAK_DLNX, 1e-5);
    Set_Shape(1.0f);
    EXPECT_NEAR(Value_At(5, d, h), Value_At(1, d, h), 1e-5);
    // Profile 4 without outer components is profile 5.
    Set_Shape(0.4f);
    ps::Peak_Point.TRI_FRAC1 = 0.0f;
    ps::Peak_Point.TRI_FRAC2 = 0.0f;
    ps::Peak_Point.TRI_OFFSET = 0.03f;
    EXPECT_NEAR(Value_At(4, d, h), Value_At(5, d, h), 1e-6);
    // Split pseudo-Voigt with equal halves: 2 f/(H (1.0126586 eta + 2.128934)).
    Set_Shape(0.0f, 0.0f);
    EXPECT_NEAR(Value_At(11, d, h, 40.0f, h), Value_At(0, d, h), 2e-5);
  }
  // Pearson VII at m = 1, 2 and 1.5 is profile 1, 2 and 3.
  for (auto [m, npr] : {std::pair{1.0f, 1}, std::pair{2.0f, 2}, std::pair{1.5f, 3}}) {
    Set_Shape(m);
    ps::Peak_Point.PEAK_PHASE = Ph;
    ps::Check_PearsonVII_M(Ph, Pat);
    for (float d : {0.0f, 0.1f, -0.3f}) {
      const float v6 = Value_At(6, d, h), s6 = ps::Peak_Point.PEAK_DLNX;
      EXPECT_NEAR(v6, Value_At(npr, d, h), 2e-5 * v6) << m;
      EXPECT_NEAR(s6, ps::Peak_Point.PEAK_DLNX, 2e-5 * s6) << m;
    }
  }
  Set_Shape(1.0f);
  ps::Check_PearsonVII_M(Ph, Pat);
  EXPECT_NEAR(ps::Shape(Ph, Pat).PVII_NORM, 0.6366198f, 1e-6);
  EXPECT_NEAR(ps::Shape(Ph, Pat).PVII_K, 4.0f, 1e-6);
}

// The pseudo-Voigt's values of many x at once are those of the point
// routine bit for bit, through the exponential's underflow and beyond;
// the other profiles are left to it.
TEST(ProfileValue, ValuesOfManyXAreThoseOfOneX) {
  const std::vector<float> x = {0.0f, 1.0e-7f, 0.01f, 0.37f, 1.0f, 2.5f, 9.75f, 37.4f, 37.6f, 64.0f, 1.0e30f};
  std::vector<float> many(x.size(), -1.0f);
  Set_Shape(0.37f);
  ps::Peak_Point.PEAK_PHASE = Ph;
  ps::Peak_Point.PEAK_FWHM = 0.13f;
  ps::Peak_Point.PEAK_DLNX = 5.0f;
  ASSERT_TRUE(ps::Profile_Values_Of_X(Pat, 5, x, many));
  EXPECT_EQ(ps::Peak_Point.PEAK_DLNX, 0.0f);
  for (std::size_t i = 0; i < x.size(); ++i)
    EXPECT_EQ(std::bit_cast<uint32_t>(many[i]),
              std::bit_cast<uint32_t>(ps::Profile_Value(Pat, 5, x[i], 40.0f, false)))
        << x[i];
  for (int npr : {0, 4, 7, 8, 11}) {
    std::vector<float> untouched(x.size(), -1.0f);
    EXPECT_FALSE(ps::Profile_Values_Of_X(Pat, npr, x, untouched)) << npr;
    EXPECT_EQ(untouched, std::vector<float>(x.size(), -1.0f)) << npr;
  }
}

// The time-of-flight shapes take their inputs from TOF_SHAPE and return
// the library's values at PEAK_DELTA.
TEST(ProfileValue, TimeOfFlightShapesAreTheLibrarys) {
  ps::Peak_Point_State& s = ps::Peak_Point;
  s.TOF_SHAPE = {0.08f, 0.03f, 25.0f, 0.3f, 20.0f, 2.3f};
  qd::Pattern_Value(9, Pat) = 1.9f;
  vdl::tof_profiles::TOF_Lorentzian_On = true;
  for (float dt : {-40.0f, 0.0f, 15.0f, 120.0f}) {
    s.PEAK_DELTA = dt;
    float conv = 0.0f, mod = 0.0f;
    vdl::tof_profiles::Calc_TOF_Profile(dt, 0.08f, 0.03f, 25.0f, 0.3f, conv);
    vdl::tof_profiles::Calc_TOF_Profile_Moderator(dt, 2.3f, 0.08f, 0.03f, 25.0f, 0.3f, 20.0f, 1.9f, mod);
    EXPECT_GT(conv, 0.0f);
    EXPECT_EQ(ps::Profile_Value(Pat, 9, 0.0f, 0.0f), conv) << dt;
    EXPECT_EQ(ps::Profile_Value(Pat, 10, 0.0f, 0.0f), conv) << dt;
    EXPECT_EQ(ps::Profile_Value(Pat, 13, 0.0f, 0.0f), mod) << dt;
  }
  vdl::tof_profiles::TOF_Lorentzian_On = false;
}

TEST(ProfileValue, PearsonConstantsAndTheirExponentDerivative) {
  EXPECT_NEAR(ps::Gamma_Ratio(1), 0.156535f, 1e-6);
  // The derivatives are those of the function (1.390517 and 0.516378 at
  // the ends, by differences of scipy's gamma).
  EXPECT_NEAR(ps::Gamma_Ratio_D(1), 1.3905173f, 1e-6);
  EXPECT_NEAR(ps::Gamma_Ratio(51), 0.939207f, 1e-6);
  EXPECT_NEAR(ps::Gamma_Ratio_D(51), 0.5163783f, 1e-6);
  // PVII_NORM = 2 w Gamma(m)/(Gamma(m - 1/2) sqrt(pi)), also after the
  // recurrence (m = 10.6), and PVII_DLNC = d ln(PVII_NORM)/dm between nodes.
  auto norm = [](float mm) {
    ps::Shape(Ph, Pat).SHAPE_PH = mm;
    ps::Check_PearsonVII_M(Ph, Pat);
    return ps::Shape(Ph, Pat).PVII_NORM;
  };
  auto exact = [](double mm) {
    const double w = std::sqrt(std::pow(2.0, 1.0 / mm) - 1.0);
    return 2.0 * w * std::tgamma(mm) / std::tgamma(mm - 0.5) / std::sqrt(M_PI);
  };
  for (float m : {0.6f, 0.71f, 1.23f, 3.77f, 10.6f, 10.65f}) {
    EXPECT_NEAR(norm(m), exact(m), 1e-3 * exact(m)) << m;  // linear in the table
    const double e = 2e-3;
    const double fd = (std::log(exact(m + e)) - std::log(exact(m - e))) / (2 * e);
    norm(m);
    EXPECT_NEAR(ps::Shape(Ph, Pat).PVII_DLNC, fd, 6e-3 * std::max(1.0, std::fabs(fd))) << m;
  }
}

TEST(ProfileValue, TripleDerivativesAgainstCentralDifferences) {
  Set_Shape(0.35f);
  ps::Peak_Point_State& s = ps::Peak_Point;
  const float h = 0.2f, d = 0.06f;
  auto v = [&]() { return Value_At(4, d, h) * h; };
  s.TRI_FRAC1 = 0.2f;
  s.TRI_FRAC2 = 0.15f;
  s.TRI_OFFSET = 0.05f;
  float* fields[] = {nullptr, &s.TRI_FRAC1, &s.TRI_FRAC2, &s.TRI_OFFSET};
  for (int kind = 1; kind <= 4; ++kind) {
    float* f = kind == 1 ? &ps::Shape(Ph, Pat).SHAPE_PH : fields[kind - 1];
    const float keep = *f, e = 1e-3f;
    *f = keep + e;
    const float vp = v();
    *f = keep - e;
    const float vm = v();
    *f = keep;
    v();
    float r = -99.0f;
    ps::Calc_Triple_PV_Deriv(Pat, kind, r);
    EXPECT_NEAR(r, (vp - vm) / (2 * e), 3e-3) << kind;
  }
  float r = 5.0f;
  ps::Calc_Triple_PV_Deriv(Pat, 9, r);
  EXPECT_EQ(r, 5.0f);
}

TEST(ProfileValue, NumericalProfileInterpolatesItsTables) {
  ps::Numerical_Profile& np = ps::Num_Profile;
  np.NUM_PROF_NZ = 3;
  np.NUM_PROF_Z = {-1.0f, 0.0f, 1.0f};
  np.NUM_PROF_NSHP = 2;
  np.NUM_PROF_POS = {20.0f, 60.0f};
  np.NUM_PROF_VAL[0] = {0.0f, 1.0f, 0.0f};
  np.NUM_PROF_VAL[1] = {0.0f, 3.0f, 0.0f};
  // Halfway between the shapes at 40 degrees, z = 0.5: 0.5 * 2 = 1, over H.
  EXPECT_NEAR(Value_At(8, 0.1f, 0.2f, 40.0f), 1.0f / 0.2f, 1e-5);
  EXPECT_NEAR(ps::Peak_Point.PEAK_DLNX, -0.5f * (-4.0f) / (0.5f * 2.0f), 1e-5);
  // At or beyond the last abscissa the value is exactly 0.
  EXPECT_EQ(Value_At(8, 0.2f, 0.2f, 40.0f), 0.0f);
  EXPECT_EQ(ps::Peak_Point.PEAK_DLNX, 0.0f);
  // One shape: the peak position is not used; past the last shape: the last.
  np.NUM_PROF_NSHP = 1;
  EXPECT_NEAR(Value_At(8, -0.1f, 0.2f, 90.0f), 0.5f / 0.2f, 1e-5);
  np.NUM_PROF_NSHP = 2;
  EXPECT_NEAR(Value_At(8, 0.0f, 0.2f, 75.0f), 3.0f / 0.2f, 1e-5);
}

TEST(ProfileValueDeathTest, IllegalRequestsEndTheProgram) {
  Set_Shape(0.5999f);
  EXPECT_EXIT(ps::Check_PearsonVII_M(Ph, Pat), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(Value_At(14, 0.0f, 0.1f), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(Value_At(-1, 0.0f, 0.1f), ::testing::ExitedWithCode(1), "");
  Set_Shape(0.6f);
  ps::Check_PearsonVII_M(Ph, Pat);
  EXPECT_NEAR(ps::Shape(Ph, Pat).PVII_NORM,
              2 * 0.156535f * std::sqrt(std::pow(2.0f, 1 / 0.6f) - 1) / 1.7724538f, 1e-5);
}

TEST(AxialDivergence, TablesHoldTheRuleHalves) {
  ps::Init_Gauss_Legendre();
  ASSERT_TRUE(ps::Gauss_Legendre_Ready());
  EXPECT_EQ(ps::Gauss_Abscissa(0), 0.0f);
  EXPECT_NEAR(ps::Gauss_Abscissa(1), 0.23861919f, 1e-7);
  EXPECT_NEAR(ps::Gauss_Weight(3), 0.17132451f, 1e-7);
  const int orders[] = {6, 10, 20, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000};
  int offset = 0;
  for (int n : orders) {
    double sum = 0.0;
    for (int k = 1; k <= n / 2; ++k) sum += ps::Gauss_Weight(offset + k);
    EXPECT_NEAR(sum, 1.0, 2e-6) << n;  // half of the length of [-1, 1]
    offset += n / 2;
  }
  EXPECT_EQ(offset, 1883);
}

TEST(AxialDivergence, ProfileAgreesWithIntegrationOfItsModel) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/axial_reference.txt");
  std::string line;
  std::getline(in, line);
  int count = 0;
  double peak = 0.0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    float t, h, eta, sl, dl, x;
    double ref;
    s >> t >> h >> eta >> sl >> dl >> x >> ref;
    const ps::Axial_Result r = ps::Calc_Prof_Asym(eta, h, sl, dl, x, t, true, 0);
    peak = std::max(peak, ref);
    // The quadrature of the 1/sqrt end singularity limits the accuracy.
    EXPECT_NEAR(r.value, ref, 5e-3 * std::max(ref, 1.0)) << line;
    ++count;
  }
  EXPECT_EQ(count, 108);
}

TEST(AxialDivergence, DerivativesAgainstCentralDifferencesOfTheModel) {
  // Central differences of the integrated model. The quadrature's own
  // differences are no reference: its error moves with the nodes. Where the
  // end singularity of the weight meets the peak centre the quadrature of
  // the lower orders is least accurate (up to 15 per cent of the
  // range at the centre, 6 elsewhere).
  std::ifstream in(std::string(QS_TEST_DATA) + "/axial_derivatives.txt");
  std::string line;
  std::getline(in, line);
  struct Row {
    float t, h, eta, sl, dl, x;
    std::array<double, 5> d;
  };
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    Row r{};
    double value;
    s >> r.t >> r.h >> r.eta >> r.sl >> r.dl >> r.x >> value;
    for (double& v : r.d) s >> v;
    rows.push_back(r);
  }
  ASSERT_EQ(rows.size(), 36u);
  for (std::size_t first = 0; first < rows.size(); first += 9) {
    std::array<double, 5> range{};
    for (std::size_t i = first; i < first + 9; ++i)
      for (std::size_t w = 0; w < 5; ++w) range[w] = std::max(range[w], std::fabs(rows[i].d[w]));
    for (std::size_t i = first; i < first + 9; ++i) {
      const Row& r = rows[i];
      SCOPED_TRACE(::testing::Message() << r.t << " " << r.sl << " " << r.dl << " " << r.x);
      const ps::Axial_Result a = ps::Calc_Prof_Asym(r.eta, r.h, r.sl, r.dl, r.x, r.t, true, 0);
      const float got[5] = {a.d_pos, a.d_fwhm, a.d_eta, a.d_a1, a.d_a2};
      const double share = std::fabs(r.x - r.t) < 0.01f ? 0.15 : 0.06;
      for (std::size_t w = 0; w < 5; ++w) EXPECT_NEAR(got[w], r.d[w], share * range[w]) << "derivative " << w;
      // Given as S_L + D_L and D_L - S_L (an odd convention), the two
      // derivatives are the half sum and half difference.
      const ps::Axial_Result b = ps::Calc_Prof_Asym(r.eta, r.h, r.sl + r.dl, r.dl - r.sl, r.x, r.t, true, 1);
      EXPECT_NEAR(b.value, a.value, 1e-5f * std::max(1.0f, a.value));
      EXPECT_NEAR(b.d_a1, 0.5f * (a.d_a1 + a.d_a2), 1e-3f * std::max(1.0f, std::fabs(a.d_a1)));
      EXPECT_NEAR(b.d_a2, 0.5f * (a.d_a2 - a.d_a1), 1e-3f * std::max(1.0f, std::fabs(a.d_a1)));
    }
  }
}

TEST(AxialDivergence, PlainPeakWithoutDivergenceAndAtNinetyDegrees) {
  float d_t, d_h, d_e, v;
  for (float x : {39.9f, 40.0f, 40.13f}) {
    ps::PseudoVoigt_Deriv(x, 40.0f, 0.3f, 0.1f, d_t, d_h, d_e, v);
    const ps::Axial_Result off = ps::Calc_Prof_Asym(0.3f, 0.1f, 0.02f, 0.01f, x, 40.0f, false, 0);
    EXPECT_FLOAT_EQ(off.value, v);
    EXPECT_EQ(off.d_a1, 0.0f);
    // S_L = D_L = 0 with the asymmetry on: the same plain peak.
    const ps::Axial_Result zero = ps::Calc_Prof_Asym(0.3f, 0.1f, 0.0f, 0.0f, x, 40.0f, true, 0);
    EXPECT_FLOAT_EQ(zero.value, v);
    EXPECT_FLOAT_EQ(zero.d_pos, d_t);
    EXPECT_EQ(zero.d_a1, 0.0f);
    EXPECT_EQ(zero.d_a2, 0.0f);
    // At 90 degrees the divergence does not broaden the peak.
    const ps::Axial_Result ninety = ps::Calc_Prof_Asym(0.3f, 0.1f, 0.02f, 0.01f, x + 50.0f, 90.0f, true, 0);
    EXPECT_NEAR(ninety.value, v, 3e-4f * v);  // x + 50 rounds
  }
  // The array form agrees with the point form.
  std::vector<float> xs{29.8f, 29.95f, 30.0f, 30.1f}, vs(4);
  ps::Calc_Prof_Asym_B(xs, vs, 30.0f, 0.5f, 0.1f, 0.02f, 0.01f);
  for (std::size_t i = 0; i < xs.size(); ++i)
    EXPECT_FLOAT_EQ(vs[i], ps::Calc_Prof_Asym(0.5f, 0.1f, 0.02f, 0.01f, xs[i], 30.0f, true, 0).value);
  // Helpers: Gaussian and Lorentzian ends of the pseudo-Voigt.
  ps::Gauss_Profile_Deriv(30.05f, 30.0f, 0.1f, d_t, d_h, v);
  EXPECT_NEAR(v, 0.93943727f / 0.1f * 0.5f, 1e-4);
  ps::Lorentz_Profile_Deriv(30.05f, 30.0f, 0.1f, d_t, d_h, v);
  EXPECT_NEAR(v, 0.63661975f / 0.1f * 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(ps::Asym_Angle_Term(0.5f, 0.5f), 1.5707963f);
}
