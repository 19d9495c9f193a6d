/*
 * Fits a sum of exponentials in s^2 to a table by least squares and copies the result into a
 * species' coefficient row. The fit entry squares and stages the points, sets start values and
 * runs the minimiser, which asks the gradient and chi-square routines for values at each trial
 * point. Both read the points and their number from the shared Scatt_Fit state, so staging must
 * come first and two fits cannot run at once.
 */
#include "qd/structure_factors/scatt_fit.hpp"

#include <algorithm>
#include <cmath>

#include "qd/run_state/run_state.hpp"

namespace qd::structure_factors {
namespace {

using Vec = std::array<float, 10>;

// The number of points limits the free parameters: 4 points free p[0] to p[3], 5 points also free
// p[4], and the cap of 9 leaves p[9] fixed.
int32_t Free_Slots() { return std::min(Scatt_Fit.Fit_Npts, 9); }

float Dot(const Vec& a, const Vec& b, int32_t n) {
  float s = 0.0f;
  for (int32_t i = 0; i < n; ++i) s += a[static_cast<std::size_t>(i)] * b[static_cast<std::size_t>(i)];
  return s;
}

Vec Times(const std::array<Vec, 10>& h, const Vec& v, int32_t n) {
  Vec r{};
  for (int32_t j = 0; j < n; ++j) r[static_cast<std::size_t>(j)] = Dot(h[static_cast<std::size_t>(j)], v, n);
  return r;
}

bool Finite(const Vec& v) {
  return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

}  // namespace

void Reset_Scatt_Fit() { Scatt_Fit = Scatt_Fit_State{}; }

void Calc_Fit_Chi2(const Vec& p, float& chi2) {
  chi2 = 0.0f;
  const int32_t ng = (Free_Slots() + 1) / 2;
  for (int32_t i = 0; i < Scatt_Fit.Fit_Npts; ++i) {
    const float x = Scatt_Fit.Fit_S2[static_cast<std::size_t>(i)];
    float y = 0.0f;
    for (int32_t k = 0; k < ng; ++k)
      y += p[static_cast<std::size_t>(2 * k)] * std::exp(-p[static_cast<std::size_t>(2 * k + 1)] * x);
    const float r = Scatt_Fit.Fit_F[static_cast<std::size_t>(i)] - y;
    chi2 += r * r;
  }
}

void Calc_Fit_Gradient(const Vec& p, Vec& g) {
  g.fill(0.0f);
  const int32_t m = Free_Slots(), ng = (m + 1) / 2;
  for (int32_t i = 0; i < Scatt_Fit.Fit_Npts; ++i) {
    const float x = Scatt_Fit.Fit_S2[static_cast<std::size_t>(i)];
    float y = 0.0f;
    for (int32_t k = 0; k < ng; ++k)
      y += p[static_cast<std::size_t>(2 * k)] * std::exp(-p[static_cast<std::size_t>(2 * k + 1)] * x);
    const float r = Scatt_Fit.Fit_F[static_cast<std::size_t>(i)] - y;
    for (int32_t k = 0; k < ng; ++k) {
      const auto a = static_cast<std::size_t>(2 * k);
      const float e = std::exp(-p[a + 1] * x);
      g[a] += -2.0f * r * e;
      g[a + 1] += 2.0f * r * p[a] * x * e;
    }
  }
  // For an odd m the loop above also wrote slot m, the last term's exponent. Zeroing it keeps that
  // slot out of both the step and the metric update, so the minimiser can run over all 10 slots
  // without moving it.
  for (int32_t i = m; i < 10; ++i) g[static_cast<std::size_t>(i)] = 0.0f;
}

void Minimise_Variable_Metric(Vec& p, int32_t itmax, int32_t n) {
  if (itmax == 0) return;
  n = std::clamp(n, 0, 10);
  Vec g{};
  float f0 = 0.0f;
  Calc_Fit_Gradient(p, g);
  Calc_Fit_Chi2(p, f0);
  std::array<Vec, 10> h{};
  // With a unit metric the first direction is plain steepest descent.
  for (int32_t i = 0; i < 10; ++i) h[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0f;
  for (int32_t it = 0; it < itmax; ++it) {
    const Vec d = Times(h, g, n);
    const float g0 = -Dot(g, d, n);
    // A parabola with minimum value zero reaches it at 2 f0 / |g0|. For x^2 from x = 1: d = 2, g0
    // = -4, f0 = 1, so step = 0.5 and q = 0.
    const float step = std::min(1.0f, std::abs(2.0f * f0 / g0));
    Vec q = p, gq{};
    for (int32_t i = 0; i < n; ++i)
      q[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i)] - step * d[static_cast<std::size_t>(i)];
    Calc_Fit_Gradient(q, gq);
    const float g1 = -Dot(gq, d, n);
    float f1 = 0.0f;
    Calc_Fit_Chi2(q, f1);
    const float z = 3.0f * std::abs(f0 - f1) / step + g0 + g1;
    const float radicand = z * z - g0 * g1;
    // The negated comparisons also catch NaN; p still holds the last accepted point here.
    if (!(radicand >= 0.0f) || !std::isfinite(step) || !(step > 0.0f)) return;
    const float w = std::sqrt(radicand);
    // Continuing the x^2 example: g1 = 0, f1 = 0, z = 6 - 4 = 2, w = 2, so alpha = 0.5 and the
    // trial lands on the minimum.
    const float alpha = step * (1.0f - (g1 + w - z) / (g1 - g0 + 2.0f * w));
    Vec sigma{}, trial = p;
    for (int32_t i = 0; i < n; ++i) {
      sigma[static_cast<std::size_t>(i)] = -alpha * d[static_cast<std::size_t>(i)];
      trial[static_cast<std::size_t>(i)] += sigma[static_cast<std::size_t>(i)];
    }
    Vec g_new{};
    float f_new = 0.0f;
    Calc_Fit_Gradient(trial, g_new);
    Calc_Fit_Chi2(trial, f_new);
    if (!Finite(trial) || !Finite(g_new) || !std::isfinite(f_new)) return;
    // The gradient change needs the old g, so it is formed before g is overwritten.
    Vec y{};
    for (int32_t i = 0; i < n; ++i)
      y[static_cast<std::size_t>(i)] = g_new[static_cast<std::size_t>(i)] - g[static_cast<std::size_t>(i)];
    p = trial;
    g = g_new;
    f0 = f_new;
    const float sy = Dot(sigma, y, n);
    const Vec hy = Times(h, y, n);
    const float yhy = Dot(y, hy, n);
    // Without curvature along the step the metric cannot be updated: the
    // point reached is the result.
    if (!(sy != 0.0f) || !(yhy != 0.0f) || !std::isfinite(sy) || !std::isfinite(yhy)) return;
    // Both corrections are symmetric, so h stays symmetric.
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < n; ++i)
        h[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] +=
            sigma[static_cast<std::size_t>(j)] * sigma[static_cast<std::size_t>(i)] / sy -
            hy[static_cast<std::size_t>(j)] * hy[static_cast<std::size_t>(i)] / yhy;
  }
}

void Fit_Scatt_Coeffs(int32_t species, int32_t npts, int32_t pattern, std::span<const float> s,
                      std::span<const float> f) {
  npts = std::clamp(npts, 0,
                    std::min<int32_t>(Max_Fit_Points, static_cast<int32_t>(std::min(s.size(), f.size()))));
  for (int32_t i = 0; i < npts; ++i) {
    const auto k = static_cast<std::size_t>(i);
    Scatt_Fit.Fit_S2[k] = s[k] * s[k];
    Scatt_Fit.Fit_F[k] = f[k];
  }
  // Must be set before the minimiser runs, since the free slots follow from it; points left from a
  // longer earlier fit are then ignored.
  Scatt_Fit.Fit_Npts = npts;
  Vec& p = Scatt_Fit.Fit_Param;
  p.fill(0.0f);
  const int32_t m = std::min(npts, 9);
  // Distinct start values matter: terms starting with equal amplitude and exponent would get equal
  // gradients and move together.
  for (int32_t i = 0; i < m; ++i) p[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
  // An empty table has nothing to fit: the first trial step would be 0/0.
  if (npts > 0) Minimise_Variable_Metric(p, 3, 10);
  // Done before the copy and the sum, so the row and f(0) both include the replacement; with two
  // points or fewer p[2] is still 0 and is replaced here.
  if (std::abs(p[2]) <= 1.0e-10f) p[2] = -1.0e-6f;
  Scatt_Tables& t = Scatt(pattern, species);
  for (std::size_t i = 0; i < 9; ++i) t.Scat_Table_Value[i] = p[i];
  // At s = 0 each exponential is 1, so f(0) is the sum of the amplitudes.
  t.Scat_Table_Value[9] = p[0] + p[2] + p[4] + p[6] + p[8];
}

}  // namespace qd::structure_factors
