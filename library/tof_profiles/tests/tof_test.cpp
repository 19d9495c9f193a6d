#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "vdl/tof_profiles/tof.hpp"

namespace tof = vdl::tof_profiles;

namespace {

struct Ref {
  std::string kind;
  double alpha, beta, gamma, dt, value;
};

std::vector<Ref> Read_Refs(std::vector<std::array<double, 4>>& exp1) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/tof_reference.txt");
  std::vector<Ref> refs;
  std::string ln;
  while (std::getline(in, ln)) {
    if (ln.empty() || ln[0] == '#') continue;
    std::istringstream s(ln);
    Ref r;
    s >> r.kind;
    if (r.kind.rfind("mod_", 0) == 0 || r.kind.rfind("ic_", 0) == 0) continue;
    if (r.kind == "exp1") {
      std::array<double, 4> e{};
      s >> e[0] >> e[1] >> e[2] >> e[3];
      exp1.push_back(e);
      continue;
    }
    s >> r.alpha >> r.beta >> r.gamma >> r.dt >> r.value;
    refs.push_back(r);
  }
  return refs;
}

struct Flag_Guard {
  bool saved = tof::TOF_Lorentzian_On;
  ~Flag_Guard() { tof::TOF_Lorentzian_On = saved; }
};

}  // namespace

// The profile against numerical convolutions of the pulse with a unit
// Gaussian (eta 0) and a unit Lorentzian (eta 1), tails included.
TEST(TOF_Profile, AgainstNumericalConvolution) {
  Flag_Guard guard;
  std::vector<std::array<double, 4>> exp1;
  const std::vector<Ref> refs = Read_Refs(exp1);
  ASSERT_EQ(refs.size(), 96u);
  std::map<std::string, double> peak;
  for (const Ref& r : refs) {
    const std::string key = r.kind + std::to_string(r.alpha) + std::to_string(r.gamma);
    peak[key] = std::max(peak[key], r.value);
  }
  for (const Ref& r : refs) {
    const bool lorentz = r.kind == "lorentz";
    tof::TOF_Lorentzian_On = lorentz;
    float value = -1;
    tof::Calc_TOF_Profile(static_cast<float>(r.dt), static_cast<float>(r.alpha), static_cast<float>(r.beta),
                          static_cast<float>(r.gamma), lorentz ? 1.0f : 0.0f, value);
    const double tol = 1e-6 * peak[r.kind + std::to_string(r.alpha) + std::to_string(r.gamma)];
    EXPECT_NEAR(value, r.value, tol) << r.kind << " alpha " << r.alpha << " gamma " << r.gamma << " dt "
                                     << r.dt;
  }
  for (const auto& e : exp1) {
    const std::complex<double> w = tof::Exp_E1_Complex({e[0], e[1]});
    EXPECT_NEAR(w.real(), e[2], 1e-12 + 1e-9 * std::fabs(e[2])) << e[0] << " " << e[1];
    EXPECT_NEAR(w.imag(), e[3], 1e-12 + 1e-9 * std::fabs(e[3])) << e[0] << " " << e[1];
  }
}

// Unit area (Lorentzian tails beyond the range added in closed form) and
// every derivative against central differences.
TEST(TOF_Profile, AreaAndDerivatives) {
  const double params[][4] = {{0.5, 0.05, 8.0, 0.3}, {2.0, 0.5, 1.0, 0.7}, {1.0, 1.0, 3.0, 0.0}};
  for (const auto& p : params) {
    for (bool lorentz : {false, true}) {
      const double eta = lorentz ? p[3] : 0.0;
      const double x = 400.0 * p[2], h = p[2] / 20.0;
      const int n = static_cast<int>(2.0 * x / h);
      double area = 0;
      for (int i = 0; i <= n; ++i) {
        const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        area += w * tof::detail::TOF_Profile_dp(-x + i * h, p[0], p[1], p[2], eta, lorentz)[0];
      }
      area *= h / 3.0;
      area += eta * 2.0 * (p[2] / 2.0) / (M_PI * x);
      EXPECT_NEAR(area, 1.0, 1e-5) << p[0] << " " << lorentz;

      // Derivatives: alpha, beta, dt, gamma, eta (slots 1, 2, 3, 5, 6).
      const int slots[] = {1, 2, 3, 5, 6};
      for (int slot : slots) {
        std::vector<double> analytic, numeric;
        for (double k : {-8.0, -2.0, -0.5, 0.0, 0.4, 1.5, 5.0, 20.0}) {
          double a[5] = {k * p[2], p[0], p[1], p[2], eta};
          const int which = slot == 1 ? 1 : slot == 2 ? 2 : slot == 3 ? 0 : slot == 5 ? 3 : 4;
          if (which == 4 && !lorentz) continue;
          const double step = 1e-5 * std::max(1.0, std::fabs(a[which]));
          auto at = [&](double d) {
            double b[5] = {a[0], a[1], a[2], a[3], a[4]};
            b[which] += d;
            return tof::detail::TOF_Profile_dp(b[0], b[1], b[2], b[3], b[4], lorentz)[0];
          };
          numeric.push_back((at(step) - at(-step)) / (2 * step));
          analytic.push_back(tof::detail::TOF_Profile_dp(a[0], a[1], a[2], a[3], a[4], lorentz)[slot]);
        }
        double largest = 0;
        for (double v : analytic) largest = std::max(largest, std::fabs(v));
        for (std::size_t i = 0; i < analytic.size(); ++i)
          EXPECT_NEAR(analytic[i], numeric[i], 1e-4 * largest) << "slot " << slot << " point " << i;
      }
    }
  }
}

TEST(TOF_Profile, EdgeCases) {
  Flag_Guard guard;
  EXPECT_FLOAT_EQ(tof::Erfc_sp(0.0f), 1.00000003f);
  EXPECT_DOUBLE_EQ(tof::Erfc_dp(-0.7), 2.0 - tof::Erfc_dp(0.7));
  EXPECT_EQ(tof::Exp_E1_Complex({0.0, 0.0}), std::complex<double>(1.0e300, 0.0));
  tof::TOF_Lorentzian_On = true;
  float value = 0;
  tof::TOF_Derivatives der{};
  tof::Calc_TOF_Profile(3.0f, 0.5f, 0.05f, 8.0f, 0.0f, value, &der);
  const auto d = tof::detail::TOF_Profile_dp(3.0, 0.5, 0.05, 8.0, 0.0, false);
  EXPECT_FLOAT_EQ(value, static_cast<float>(d[0]));
  const auto l = tof::detail::TOF_Profile_dp(3.0, 0.5, 0.05, 8.0, 1.0, true);
  EXPECT_FLOAT_EQ(der[5], static_cast<float>(l[0] - d[0]));
  // Far from the peak on both sides the value stays finite.
  for (float dt : {-3000.0f, 30000.0f}) {
    tof::Calc_TOF_Profile(dt, 0.5f, 0.05f, 8.0f, 0.5f, value, &der);
    EXPECT_TRUE(std::isfinite(value));
    for (float v : der) EXPECT_TRUE(std::isfinite(v)) << dt;
  }
  tof::TOF_Lorentzian_On = false;
  tof::Calc_TOF_Profile(3.0f, 0.5f, 0.05f, 8.0f, 0.5f, value, &der);
  EXPECT_EQ(der[5], 0.0f);
  // No width or a zero rate: 0, never NaN.
  for (const auto& q : {std::array<float, 3>{0.5f, 0.05f, 0.0f},
                        {0.5f, 0.05f, -1.0f},
                        {0.0f, 0.05f, 8.0f},
                        {0.5f, -0.5f, 8.0f}}) {
    tof::Calc_TOF_Profile(3.0f, q[0], q[1], q[2], 0.3f, value, &der);
    EXPECT_EQ(value, 0.0f);
    for (float v : der) EXPECT_EQ(v, 0.0f);
    tof::TOF_Gauss_Derivatives gd{};
    tof::Calc_TOF_Profile_Gauss(3.0f, q[0], q[1], q[2], value, &gd);
    EXPECT_EQ(value, 0.0f);
  }
  // The Gaussian variant at sigma^2 of the FWHM profile.
  tof::TOF_Gauss_Derivatives gd{};
  tof::Calc_TOF_Profile_Gauss(3.0f, 0.5f, 0.05f, static_cast<float>(0.18033688011112042 * 64.0), value, &gd);
  EXPECT_FLOAT_EQ(value, static_cast<float>(d[0]));
  EXPECT_NEAR(gd[4], d[5], 1e-5 * std::fabs(d[5]));
  EXPECT_NEAR(gd[3], d[4], 1e-5 * std::fabs(d[4]));
}

TEST(TOF_Profile, AbsurdRatesCostNoMoreThanOthers) {
  // A rise rate of a million (alph1 of 1e6) splits e^u into a million
  // factors; a product that is 0 already (erfc below the double range) or
  // infinite is known without them. Ten thousand points take well under a
  // second, and give what the full product gives.
  Flag_Guard guard;
  float value = 0;
  tof::TOF_Derivatives der{};
  for (int i = 0; i < 10000; ++i)
    tof::Calc_TOF_Profile(static_cast<float>(i % 50), 1.0e6f, 0.03f, 80.0f, 0.0f, value, &der);
  const auto d = tof::detail::TOF_Profile_dp(10.0, 1.0e6, 0.03, 80.0, 0.0, false);
  tof::Calc_TOF_Profile(10.0f, 1.0e6f, 0.03f, 80.0f, 0.0f, value, nullptr);
  EXPECT_EQ(std::isnan(value), std::isnan(d[0]));
  if (!std::isnan(d[0])) {
    EXPECT_FLOAT_EQ(value, static_cast<float>(d[0]));
  }
}

namespace {

struct Moderator_Ref {
  std::string kind;
  double alpha, beta, gamma, wavelength, kappa, dt, value;
};

std::vector<Moderator_Ref> Read_Moderator_Refs() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/tof_reference.txt");
  std::vector<Moderator_Ref> refs;
  for (std::string ln; std::getline(in, ln);) {
    std::istringstream s(ln);
    Moderator_Ref r;
    s >> r.kind;
    if (r.kind.rfind("mod_", 0) != 0 && r.kind.rfind("ic_", 0) != 0) continue;
    s >> r.alpha >> r.beta >> r.gamma >> r.wavelength >> r.kappa >> r.dt >> r.value;
    refs.push_back(r);
  }
  return refs;
}

}  // namespace

// The moderator profile against numerical convolutions of its four-exponential
// pulse with a unit Gaussian and a unit Lorentzian, and against the true
// Ikeda-Carpenter pulse convolved with the Gaussian; the wavelength is given
// as two factors.
TEST(TOF_Moderator, AgainstNumericalConvolution) {
  Flag_Guard guard;
  const std::vector<Moderator_Ref> refs = Read_Moderator_Refs();
  ASSERT_EQ(refs.size(), 144u);
  std::map<std::string, double> peak;
  auto key = [](const Moderator_Ref& r) {
    return r.kind + std::to_string(r.alpha) + std::to_string(r.gamma);
  };
  for (const Moderator_Ref& r : refs) peak[key(r)] = std::max(peak[key(r)], r.value);
  for (const Moderator_Ref& r : refs) {
    const bool lorentz = r.kind == "mod_lorentz";
    tof::TOF_Lorentzian_On = lorentz;
    float value = -1;
    tof::Calc_TOF_Profile_Moderator(static_cast<float>(r.dt), static_cast<float>(r.wavelength / 2.0),
                                    static_cast<float>(r.alpha), static_cast<float>(r.beta),
                                    static_cast<float>(r.gamma), lorentz ? 1.0f : 0.0f,
                                    static_cast<float>(r.kappa), 2.0f, value);
    const double tol = (r.kind == "ic_gauss" ? 3e-3 : 1e-6) * peak[key(r)];
    EXPECT_NEAR(value, r.value, tol) << r.kind << " alpha " << r.alpha << " gamma " << r.gamma << " dt "
                                     << r.dt;
  }
}

// Unit area and every derivative against central differences.
TEST(TOF_Moderator, AreaAndDerivatives) {
  // alpha, beta, gamma, wavelength, kappa, eta
  const double params[][6] = {
      {0.5, 0.05, 8.0, 1.5, 50.0, 0.3}, {2.0, 0.5, 1.0, 2.0, 20.0, 0.7}, {1.0, 0.1, 3.0, 1.0, 1.0, 0.5}};
  for (const auto& p : params) {
    for (bool lorentz : {false, true}) {
      SCOPED_TRACE(std::to_string(p[0]) + (lorentz ? " lorentz" : " gauss"));
      const double eta = lorentz ? p[5] : 0.0;
      auto profile = [&](const std::array<double, 6>& a) {
        return tof::detail::TOF_Moderator_dp(a[0], p[3], a[1], a[2], a[3], a[4], a[5], lorentz);
      };
      const double x = 400.0 * p[2], h = p[2] / 20.0;
      const int n = static_cast<int>(2.0 * x / h);
      double area = 0;
      for (int i = 0; i <= n; ++i) {
        const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        area += w * profile({-x + i * h, p[0], p[1], p[2], eta, p[4]})[0];
      }
      area = area * h / 3.0 + eta * 2.0 * (p[2] / 2.0) / (M_PI * x);
      EXPECT_NEAR(area, 1.0, 1e-5);
      // Slots of the derivatives (alpha, beta, dt, gamma, eta, kappa) and
      // the argument each belongs to.
      const std::pair<int, int> slots[] = {{1, 1}, {2, 2}, {3, 0}, {5, 3}, {6, 4}, {7, 5}};
      for (const auto& [slot, which] : slots) {
        if (slot == 6 && !lorentz) continue;
        std::vector<double> analytic, numeric;
        for (double k : {-8.0, -2.0, -0.5, 0.0, 0.4, 1.5, 5.0, 20.0}) {
          const std::array<double, 6> a{k * p[2], p[0], p[1], p[2], eta, p[4]};
          // The four terms cancel to a part in 1e4 on the Lorentzian side: a
          // relative step of 1e-3 keeps the differences above the rounding of
          // e^z E1(z); dt moves by a thousandth of the width.
          const double step = 1e-3 * (which == 0 ? p[2] : std::fabs(a[static_cast<std::size_t>(which)]));
          const auto moved = static_cast<std::size_t>(which);
          auto at = [&](double d) {
            std::array<double, 6> b = a;
            b[moved] += d;
            return profile(b)[0];
          };
          numeric.push_back((at(step) - at(-step)) / (2 * step));
          analytic.push_back(profile(a)[static_cast<std::size_t>(slot)]);
        }
        double largest = 0;
        for (double v : analytic) largest = std::max(largest, std::fabs(v));
        for (std::size_t i = 0; i < analytic.size(); ++i)
          EXPECT_NEAR(analytic[i], numeric[i], 1e-4 * largest + 1e-14) << "slot " << slot << " point " << i;
      }
      const auto d = profile({1.0, p[0], p[1], p[2], eta, p[4]});
      EXPECT_DOUBLE_EQ(d[4], d[5] / (0.36067376022224085 * p[2]));
    }
  }
}

TEST(TOF_Moderator, EdgeCases) {
  Flag_Guard guard;
  // R = 0: the second difference of the alpha edges alone.
  const auto plain = tof::detail::TOF_Moderator_dp(2.0, 1.0, 1.0, 0.1, 3.0, 0.0, 1.0e-3, false);
  const double nrm = 0.25 * (1 - 0.0025) / 0.0025;
  double second = 0;
  for (auto [rate, c] : {std::pair{0.95, 1.0}, {1.05, 1.0}, {1.0, -2.0}}) {
    const double s2 = 9.0 / (8 * std::log(2.0)), s = std::sqrt(2 * s2);
    second += c * std::exp(0.5 * rate * (rate * s2 - 4.0)) * std::erfc((rate * s2 - 2.0) / s);
  }
  EXPECT_NEAR(plain[0], nrm * second, 1e-6 * plain[0]);
  // The asymptotic form of the edge terms joins the direct one where y crosses 27.
  // (alpha 90 and gamma 1 put y of the alpha term at 27 at the peak.)
  const double s2 = 0.18033688011112042, s = std::sqrt(2 * s2);
  auto at_y = [&](double y) {
    return tof::detail::TOF_Moderator_dp(90.0 * s2 - y * s, 1.0, 90.0, 10.0, 1.0, 0.0, 20.0, false)[0];
  };
  EXPECT_NEAR(at_y(26.999999), at_y(27.000001), 1e-6 * at_y(27.0));
  // The Lorentzian switch and its fraction.
  float value = 0, off = 0;
  tof::TOF_Moderator_Derivatives der{};
  tof::TOF_Lorentzian_On = false;
  tof::Calc_TOF_Profile_Moderator(3.0f, 1.5f, 0.5f, 0.05f, 8.0f, 0.5f, 50.0f, 1.0f, off, &der);
  EXPECT_EQ(der[5], 0.0f);
  tof::TOF_Lorentzian_On = true;
  tof::Calc_TOF_Profile_Moderator(3.0f, 1.5f, 0.5f, 0.05f, 8.0f, 0.0f, 50.0f, 1.0f, value, &der);
  EXPECT_FLOAT_EQ(value, off);
  // Inputs for which the profile is not defined give 0, never NaN.
  const float cases[][8] = {{3, 1.5f, 0.5f, 0.05f, 0, 0.5f, 50, 1},
                            {3, 1.5f, 0.5f, 0.05f, 8, 0.5f, 0, 1},
                            {3, 0, 0.5f, 0.05f, 8, 0.5f, 50, 1},
                            {3, 1.5f, 0, 0.05f, 8, 0.5f, 50, 1}};
  for (const auto& c : cases) {
    der.fill(-1.0f);
    tof::Calc_TOF_Profile_Moderator(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], value, &der);
    EXPECT_EQ(value, 0.0f);
    for (float v : der) EXPECT_EQ(v, 0.0f);
  }
}

// Where beta meets alpha, 0.95 alpha or 1.05 alpha the coefficients are
// singular; the profile and its derivatives are the limit there: finite, and
// the mean of the values a little either side.
TEST(TOF_Moderator, LimitWhereBetaMeetsAnAlphaRate) {
  for (bool lorentzian : {false, true}) {
    for (double rate : {0.95, 1.0, 1.05}) {
      const double alpha = 0.5, beta = rate * alpha, h = 0.003 * alpha;
      for (double dt : {-3.0, 0.0, 2.0, 10.0}) {
        const auto at = tof::detail::TOF_Moderator_dp(dt, 1.5, alpha, beta, 8.0, 0.4, 50.0, lorentzian);
        const auto lo = tof::detail::TOF_Moderator_dp(dt, 1.5, alpha, beta - h, 8.0, 0.4, 50.0, lorentzian);
        const auto hi = tof::detail::TOF_Moderator_dp(dt, 1.5, alpha, beta + h, 8.0, 0.4, 50.0, lorentzian);
        ASSERT_GT(at[0], 0.0) << rate << " " << dt;
        for (std::size_t i = 0; i < 8; ++i) {
          const double mean = 0.5 * (lo[i] + hi[i]);
          EXPECT_TRUE(std::isfinite(at[i]));
          EXPECT_NEAR(at[i], mean, 1e-4 * (std::fabs(mean) + std::fabs(at[0])))
              << "entry " << i << " rate " << rate << " dt " << dt << " lorentzian " << lorentzian;
        }
      }
    }
  }
}
