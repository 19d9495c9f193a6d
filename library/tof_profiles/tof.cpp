#include "vdl/tof_profiles/tof.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vdl::tof_profiles {

namespace {

constexpr double Sigma2_Of_Fwhm2 = 0.18033688011112042;  // 1/(8 ln 2)
constexpr double Dsigma2_Dgamma = 0.36067376022224085;   // 1/(4 ln 2)
constexpr double Two_Over_Pi = 0.6366197723675814;

template <class T>
T Erfc_T(T x) {
  const T z = std::fabs(x);
  const T s = T(1) / (T(1) + T(0.5) * z);
  const T r =
      s *
      std::exp(
          -z * z - T(1.26551223) +
          s * (T(1.00002368) +
               s * (T(0.37409196) +
                    s * (T(0.09678418) +
                         s * (T(-0.18628806) +
                              s * (T(0.27886807) +
                                   s * (T(-1.13520398) +
                                        s * (T(1.48851587) + s * (T(-0.82215223) + s * T(0.17087277))))))))));
  return x >= T(0) ? r : T(2) - r;
}

// e^u f(y) with the exponential split into n = max(1, nint(0.003 u))
// factors, so that a large u times a tiny f stays finite.
double Split_Exp(double u, double f) {
  const double q = std::round(0.003 * u);  // halves away from zero
  const int n = q >= 2.0 ? static_cast<int>(std::min(q, 1.0e6)) : 1;
  const double g = std::exp(u / n);
  double e = f * g;
  for (int i = 1; i < n; ++i) {
    // Once the product is 0, infinite or not a number, the factors left
    // cannot change it (0 by an infinite factor is not a number): the
    // result is known without them.
    if (e == 0.0) return std::isinf(g) ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    if (std::isnan(e) || std::isinf(e)) return e;
    e *= g;
  }
  return e;
}

// The Gaussian part for sigma^2: value, then d/dalpha, d/dbeta, d/ddt,
// d/dsigma^2 (zero when the value is 1e-30 or less).
std::array<double, 5> Gauss_Part(double dt, double alpha, double beta, double sigma2, bool want_der) {
  const double s = std::sqrt(2.0 * sigma2);
  const double nrm = 0.5 * alpha * beta / (alpha + beta);
  const double u = 0.5 * alpha * (alpha * sigma2 + 2.0 * dt), y = (alpha * sigma2 + dt) / s;
  const double v = 0.5 * beta * (beta * sigma2 - 2.0 * dt), z = (beta * sigma2 - dt) / s;
  const double a = Split_Exp(u, Erfc_dp(y)), c = Split_Exp(v, Erfc_dp(z));
  const double omega = nrm * (a + c);
  std::array<double, 5> r{omega, 0, 0, 0, 0};
  if (!want_der || !(omega > 1.0e-30)) return r;
  const double ad = Split_Exp(u, Derfc_dp(y)), cd = Split_Exp(v, Derfc_dp(z));
  const double m = 2.0 / (s * s * s);
  r[3] = nrm * (alpha * a - beta * c + (ad - cd) / s);
  r[1] = nrm * (2.0 * omega / (alpha * alpha) + s * (y * a + 0.5 * ad));
  r[2] = nrm * (2.0 * omega / (beta * beta) + s * (z * c + 0.5 * cd));
  r[4] = 0.5 * nrm *
         (alpha * alpha * a + beta * beta * c + ad * m * (alpha * sigma2 - dt) +
          cd * m * (beta * sigma2 + dt));
  return r;
}

bool Degenerate(double alpha, double beta, double width) {
  return !(width > 0.0) || alpha == 0.0 || beta == 0.0 || alpha + beta == 0.0;
}

// e^u erfc(y) for an edge of the moderator pulse, where u - y^2 =
// -dt^2 / (2 sigma^2) never overflows. The four edges cancel to a part in
// 1e4 or more, so erfc is taken to full double precision: directly below
// y = 5, as exp(u - y^2) times the continued fraction of e^(y^2) erfc(y)
// above (erfc itself would fall into subnormal numbers before 27), and from
// the asymptotic series from y = 27 on.
double Edge_Term(double u, double y) {
  if (y < 5.0) return Split_Exp(u, std::erfc(y));
  const double gauss = std::exp(u - y * y);
  if (y < 27.0) {
    double t = 0.0;
    for (int k = 100; k >= 1; --k) t = 0.5 * k / (y + t);
    return gauss / (1.7724538509055159 * (y + t));
  }
  const double x = 2.0 * y * y;
  return gauss / (y * 1.7724538509055159) * (1.0 - 1.0 / x + 3.0 / (x * x) - 15.0 / (x * x * x));
}

// e^u erfc'(y) = -(2 / sqrt(pi)) exp(u - y^2).
double Edge_Slope(double u, double y) { return -1.128379167096 * std::exp(u - y * y); }

}  // namespace

double Erfc_dp(double x) { return Erfc_T<double>(x); }
float Erfc_sp(float x) { return Erfc_T<float>(x); }
double Derfc_dp(double x) { return -1.128379167096 * std::exp(-x * x); }
float Derfc_sp(float x) { return -1.128379167096f * std::exp(-x * x); }

std::complex<double> Exp_E1_Complex(std::complex<double> z) {
  const double az = std::abs(z);
  if (az == 0.0) return {1.0e300, 0.0};
  if (az <= 10.0 || (z.real() <= 0.0 && az < 20.0)) {
    std::complex<double> sum = 1.0, r = 1.0;
    for (int k = 1; k <= 150; ++k) {
      const double dk = k;
      r = -r * dk * z / ((dk + 1.0) * (dk + 1.0));
      sum += r;
      if (std::abs(r) <= 1.0e-15 * std::abs(sum)) break;
    }
    const std::complex<double> e1 = -0.5772156649015328 - std::log(z) + z * sum;
    return std::exp(z) * e1;
  }
  std::complex<double> t = 0.0;
  for (int k = 120; k >= 1; --k) {
    const double dk = k;
    t = dk / (1.0 + dk / (z + t));
  }
  std::complex<double> w = 1.0 / (z + t);
  if (z.real() <= 0.0 && std::fabs(z.imag()) <= 1.0e-9) w -= std::complex<double>(0.0, M_PI) * std::exp(z);
  return w;
}

namespace detail {

std::array<double, 7> TOF_Profile_dp(double dt, double alpha, double beta, double gamma, double eta,
                                     bool lorentzian) {
  std::array<double, 7> out{};
  if (Degenerate(alpha, beta, gamma)) return out;
  const double sigma2 = Sigma2_Of_Fwhm2 * gamma * gamma;
  const std::array<double, 5> g = Gauss_Part(dt, alpha, beta, sigma2, true);
  const double omega_g = g[0];
  // Gaussian derivatives: alpha, beta, dt, gamma.
  const double g_gamma = g[4] * 2.0 * Sigma2_Of_Fwhm2 * gamma;
  if (!lorentzian) {
    out = {omega_g, g[1], g[2], g[3], 0.0, g_gamma, 0.0};
  } else {
    const double nrm = 0.5 * alpha * beta / (alpha + beta);
    const std::complex<double> wp = Exp_E1_Complex({alpha * dt, alpha * gamma / 2.0});
    const std::complex<double> wq = Exp_E1_Complex({-beta * dt, beta * gamma / 2.0});
    const double lp = -Two_Over_Pi * wp.imag(), lq = -Two_Over_Pi * wq.imag();
    const double rp = -Two_Over_Pi * wp.real(), rq = -Two_Over_Pi * wq.real();
    const double omega_l = nrm * (lp + lq);
    // The -1/z terms of d/dz (e^z E1(z)) cancel between the two edges.
    const double l_dt = nrm * (alpha * lp - beta * lq);
    const double l_alpha = nrm * (2.0 * omega_l / (alpha * alpha) + dt * lp + 0.5 * gamma * rp);
    const double l_beta = nrm * (2.0 * omega_l / (beta * beta) - dt * lq + 0.5 * gamma * rq);
    const double l_gamma = 0.5 * nrm * (alpha * rp + beta * rq);
    const double ge = 1.0 - eta;
    out = {ge * omega_g + eta * omega_l,
           ge * g[1] + eta * l_alpha,
           ge * g[2] + eta * l_beta,
           ge * g[3] + eta * l_dt,
           0.0,
           ge * g_gamma + eta * l_gamma,
           omega_l - omega_g};
  }
  out[4] = out[5] / (Dsigma2_Dgamma * gamma);
  return out;
}

std::array<double, 8> TOF_Moderator_dp(double dt, double wavelength, double alpha, double beta, double gamma,
                                       double eta, double kappa, bool lorentzian) {
  constexpr double k = 0.05, Energy = 81.799, Inv_Pi = 0.3183098861837907;
  std::array<double, 8> out{};
  const double l2 = wavelength * wavelength;
  const std::array<double, 4> a{(1.0 - k) * alpha, (1.0 + k) * alpha, alpha, beta};
  if (Degenerate(alpha, beta, gamma) || kappa == 0.0 || l2 == 0.0) return out;
  // Where beta meets one of the three alpha rates the coefficients are
  // singular but the pulse is not: the profile there is the limit, the mean
  // of its values a small step either side (exact to the square of the step).
  constexpr double Near = 2.0e-3;
  for (std::size_t j = 0; j < 3; ++j) {
    if (std::fabs(beta - a[j]) < Near * std::fabs(alpha)) {
      const double step = 2.0 * Near * std::fabs(alpha);
      const std::array<double, 8> lo = TOF_Moderator_dp(dt, wavelength, alpha, a[j] - step, gamma, eta, kappa,
                                                        lorentzian);
      const std::array<double, 8> hi = TOF_Moderator_dp(dt, wavelength, alpha, a[j] + step, gamma, eta, kappa,
                                                        lorentzian);
      for (std::size_t i = 0; i < 8; ++i) out[i] = 0.5 * (lo[i] + hi[i]);
      return out;
    }
  }
  const double sigma2 = Sigma2_Of_Fwhm2 * gamma * gamma, s = std::sqrt(2.0 * sigma2);
  const double r = std::exp(-Energy / (kappa * l2));
  const double nrm = 0.25 * alpha * (1.0 - k * k) / (k * k);
  const double d1 = a[0] - beta, d2 = a[1] - beta, d3 = alpha - beta;
  // The coefficients, their factors of R, and their derivatives by alpha, beta.
  const double r4 = 2.0 * alpha * alpha * beta * k * k / (d1 * d3 * d2);
  const std::array<double, 4> dr{-a[0] / d1, -a[1] / d2, 2.0 * alpha / d3, r4};
  const std::array<double, 4> c{1.0 + r * dr[0], 1.0 + r * dr[1], -2.0 + r * dr[2], r * dr[3]};
  const double c4_alpha = c[3] * (2.0 / alpha - (1.0 - k) / d1 - 1.0 / d3 - (1.0 + k) / d2);
  const std::array<double, 4> c_alpha{(1.0 - k) * r * beta / (d1 * d1), (1.0 + k) * r * beta / (d2 * d2),
                                      -2.0 * r * beta / (d3 * d3), c4_alpha};
  const std::array<double, 4> c_beta{-r * a[0] / (d1 * d1), -r * a[1] / (d2 * d2),
                                     2.0 * r * alpha / (d3 * d3), -c4_alpha * alpha / beta};
  const std::array<double, 4> rate_of_alpha{1.0 - k, 1.0 + k, 1.0, 0.0};
  const double r_kappa = Energy / (kappa * kappa) / l2 * r;  // dR / dkappa

  std::array<double, 4> e{}, ed{}, y{};
  double omega_g = 0.0;
  for (std::size_t j = 0; j < 4; ++j) {
    y[j] = (a[j] * sigma2 - dt) / s;
    const double u = 0.5 * a[j] * (a[j] * sigma2 - 2.0 * dt);
    e[j] = Edge_Term(u, y[j]);
    ed[j] = Edge_Slope(u, y[j]);
    omega_g += c[j] * e[j];
  }
  // Sums over the four terms of t_j weighted by the coefficients (and their
  // derivatives by alpha, beta and R).
  auto derivative_sums = [&](const std::array<double, 4>& t, const std::array<double, 4>& by_rate) {
    std::array<double, 3> d{};  // alpha, beta, kappa
    for (std::size_t j = 0; j < 4; ++j) {
      d[0] += c_alpha[j] * t[j] + rate_of_alpha[j] * c[j] * by_rate[j];
      d[1] += c_beta[j] * t[j] + (j == 3 ? c[j] * by_rate[j] : 0.0);
      d[2] += r_kappa * dr[j] * t[j];
    }
    return d;
  };
  std::array<double, 3> g{};
  double g_dt = 0.0, g_gamma = 0.0;
  if (omega_g > 1.0e-35) {
    std::array<double, 4> by_rate{};
    for (std::size_t j = 0; j < 4; ++j) {
      by_rate[j] = s * (y[j] * e[j] + 0.5 * ed[j]);
      g_dt += c[j] * (-a[j] * e[j] - ed[j] / s);
      g_gamma += Sigma2_Of_Fwhm2 * gamma * c[j] * a[j] * a[j] * e[j] +
                 Dsigma2_Dgamma * gamma / (s * s * s) * c[j] * (a[j] * sigma2 + dt) * ed[j];
    }
    g = derivative_sums(e, by_rate);
  }
  if (!lorentzian) {
    const double value = nrm * omega_g;
    out = {value, value / alpha + nrm * g[0], nrm * g[1], nrm * g_dt, 0.0, nrm * g_gamma, 0.0, nrm * g[2]};
  } else {
    std::array<double, 4> l{}, q{};
    double omega_l = 0.0, sum_c = 0.0, l_dt = 0.0, l_gamma = 0.0;
    for (std::size_t j = 0; j < 4; ++j) {
      const std::complex<double> w = Exp_E1_Complex({-a[j] * dt, a[j] * gamma / 2.0});
      l[j] = -Two_Over_Pi * w.imag();
      q[j] = -Inv_Pi * gamma * w.real();
      omega_l += c[j] * l[j];
      sum_c += c[j];
      l_dt -= c[j] * a[j] * l[j];
      l_gamma -= Inv_Pi * c[j] * a[j] * w.real();
    }
    // The -1/z terms of d/dz (e^z E1(z)) are the same for the four terms.
    const std::complex<double> inv_p3 = 1.0 / std::complex<double>(-alpha * dt, alpha * gamma / 2.0);
    l_dt -= Two_Over_Pi * alpha * inv_p3.imag() * sum_c;
    l_gamma += Inv_Pi * alpha * inv_p3.real() * sum_c;
    std::array<double, 4> by_rate{};
    for (std::size_t j = 0; j < 4; ++j) by_rate[j] = -dt * l[j] + q[j];
    const std::array<double, 3> lo = derivative_sums(l, by_rate);
    const double ge = 1.0 - eta;
    const double value = nrm * (ge * omega_g + eta * omega_l);
    out = {value,
           value / alpha + nrm * (ge * g[0] + eta * lo[0]),
           nrm * (ge * g[1] + eta * lo[1]),
           nrm * (ge * g_dt + eta * l_dt),
           0.0,
           nrm * (ge * g_gamma + eta * l_gamma),
           nrm * (omega_l - omega_g),
           nrm * (ge * g[2] + eta * lo[2])};
  }
  out[4] = out[5] / (Dsigma2_Dgamma * gamma);
  return out;
}

}  // namespace detail

void Calc_TOF_Profile_Moderator(float dt, float l1, float alpha, float beta, float gamma, float eta,
                                float kappa, float l2, float& value, TOF_Moderator_Derivatives* der) {
  const std::array<double, 8> r = detail::TOF_Moderator_dp(dt, static_cast<double>(l1) * l2, alpha, beta,
                                                           gamma, eta, kappa, TOF_Lorentzian_On);
  value = static_cast<float>(r[0]);
  if (der)
    for (std::size_t i = 0; i < 7; ++i) (*der)[i] = static_cast<float>(r[i + 1]);
}

void Calc_TOF_Profile(float dt, float alpha, float beta, float gamma, float eta, float& value,
                      TOF_Derivatives* der) {
  const std::array<double, 7> r = detail::TOF_Profile_dp(dt, alpha, beta, gamma, eta, TOF_Lorentzian_On);
  value = static_cast<float>(r[0]);
  if (der)
    for (std::size_t i = 0; i < 6; ++i) (*der)[i] = static_cast<float>(r[i + 1]);
}

void Calc_TOF_Profile_Gauss(float dt, float alpha, float beta, float sigma2, float& value,
                            TOF_Gauss_Derivatives* der) {
  if (Degenerate(alpha, beta, sigma2)) {
    value = 0.0f;
    if (der) der->fill(0.0f);
    return;
  }
  const std::array<double, 5> g = Gauss_Part(dt, alpha, beta, sigma2, der != nullptr);
  value = static_cast<float>(g[0]);
  if (!der) return;
  (*der)[0] = static_cast<float>(g[1]);
  (*der)[1] = static_cast<float>(g[2]);
  (*der)[2] = static_cast<float>(g[3]);
  (*der)[3] = static_cast<float>(g[4]);
  (*der)[4] = static_cast<float>(g[4] * 2.0 * std::sqrt(Sigma2_Of_Fwhm2 * static_cast<double>(sigma2)));
}

}  // namespace vdl::tof_profiles
