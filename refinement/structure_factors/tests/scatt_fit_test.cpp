// The fit of an analytic X-ray scattering factor to a table: the gradient
// against central differences, the slots each table size frees, the stored
// row, and the ends of the minimiser (no iterations, a step that has nowhere
// to go).
#include "qd/structure_factors/scatt_fit.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "qd/run_state/run_state.hpp"

namespace {

using namespace qd;
using namespace qd::structure_factors;
using Vec = std::array<float, 10>;

// A table of the form of carbon (four terms and a constant) at n points.
void Table(int n, std::vector<float>& s, std::vector<float>& f) {
  const float c[9] = {2.31f, 20.84f, 1.02f, 10.21f, 1.59f, 0.569f, 0.865f, 51.65f, 0.216f};
  s.assign(static_cast<std::size_t>(n), 0.0f);
  f.assign(static_cast<std::size_t>(n), 0.0f);
  for (int i = 0; i < n; ++i) {
    const float x = n == 1 ? 0.3f : 0.05f + 1.2f * static_cast<float>(i) / static_cast<float>(n - 1);
    float v = c[8];
    for (int k = 0; k < 4; ++k) v += c[2 * k] * std::exp(-c[2 * k + 1] * x * x);
    s[static_cast<std::size_t>(i)] = x;
    f[static_cast<std::size_t>(i)] = v;
  }
}

TEST(ScattFit, GradientEqualsCentralDifferences) {
  std::vector<float> s, f;
  for (int n : {3, 8, 12}) {
    Table(n, s, f);
    Scatt_Fit.Fit_Npts = n;
    for (int i = 0; i < n; ++i) {
      Scatt_Fit.Fit_S2[static_cast<std::size_t>(i)] = s[static_cast<std::size_t>(i)] *
                                                      s[static_cast<std::size_t>(i)];
      Scatt_Fit.Fit_F[static_cast<std::size_t>(i)] = f[static_cast<std::size_t>(i)];
    }
    const Vec p = {2.0f, 15.0f, 1.2f, 8.0f, 1.4f, 0.7f, 0.9f, 40.0f, 0.3f, 0.0f};
    Vec g{};
    Calc_Fit_Gradient(p, g);
    const int m = std::min(n, 9);
    for (int i = 0; i < 10; ++i) {
      Vec up = p, down = p;
      const float h = 1e-3f * std::max(1.0f, std::abs(p[static_cast<std::size_t>(i)]));
      up[static_cast<std::size_t>(i)] += h;
      down[static_cast<std::size_t>(i)] -= h;
      float cu = 0.0f, cd = 0.0f;
      Calc_Fit_Chi2(up, cu);
      Calc_Fit_Chi2(down, cd);
      if (i >= m) {
        EXPECT_EQ(g[static_cast<std::size_t>(i)], 0.0f) << n << " slot " << i + 1;
        continue;
      }
      const float numeric = (cu - cd) / (2.0f * h);
      EXPECT_NEAR(g[static_cast<std::size_t>(i)], numeric, 2e-3f * std::max(1.0f, std::abs(numeric)))
          << n << " points, slot " << i + 1;
    }
  }
}

TEST(ScattFit, StoredRowByTableSize) {
  std::vector<float> s, f;
  for (int n : {1, 2, 3, 7, 8, 9, 20}) {
    Table(n, s, f);
    Scatt_Tables& t = Scatt(2, 3);
    t = Scatt_Tables{};
    t.Scat_Table_Value[10] = 6.0f;  // Z stays
    Scatt_Fit.Fit_Param.fill(0.0f);
    Scatt_Fit.Fit_Npts = n;
    for (int i = 0; i < n; ++i) {
      Scatt_Fit.Fit_S2[static_cast<std::size_t>(i)] = s[static_cast<std::size_t>(i)] *
                                                      s[static_cast<std::size_t>(i)];
      Scatt_Fit.Fit_F[static_cast<std::size_t>(i)] = f[static_cast<std::size_t>(i)];
    }
    Vec start{};
    for (int i = 0; i < std::min(n, 9); ++i) start[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
    float chi_start = 0.0f;
    Calc_Fit_Chi2(start, chi_start);

    Fit_Scatt_Coeffs(3, n, 2, s, f);
    const Vec& p = Scatt_Fit.Fit_Param;
    float chi_end = 0.0f;
    Calc_Fit_Chi2(p, chi_end);
    EXPECT_TRUE(std::isfinite(chi_end)) << n;
    EXPECT_LT(chi_end, chi_start) << n;
    const auto& v = t.Scat_Table_Value;
    // Slots past the free ones keep their start 0; an odd count leaves the
    // last exponent at 0.
    const int m = std::min(n, 9);
    for (int i = m; i < 9; ++i) EXPECT_EQ(v[static_cast<std::size_t>(i)], i == 2 ? -1.0e-6f : 0.0f) << n;
    EXPECT_EQ(p[9], 0.0f);
    EXPECT_FLOAT_EQ(v[9], v[0] + v[2] + v[4] + v[6] + v[8]) << n;
    EXPECT_EQ(v[10], 6.0f);
    if (n == 1) {
      // One point: a constant equal to the value.
      EXPECT_NEAR(v[0], f[0], 1e-5f * f[0]);
      EXPECT_EQ(v[2], -1.0e-6f);
      EXPECT_FLOAT_EQ(v[9], v[0] - 1.0e-6f);
    }
  }
}

TEST(ScattFit, MinimiserEnds) {
  std::vector<float> s, f;
  Table(5, s, f);
  Fit_Scatt_Coeffs(1, 5, 1, s, f);
  // No iterations: nothing moves.
  Vec p = {1, 2, 3, 4, 5, 0, 0, 0, 0, 0};
  const Vec before = p;
  Minimise_Variable_Metric(p, 0, 10);
  EXPECT_EQ(p, before);
  // At the minimum of a constant fit the next step has no direction: the
  // minimiser keeps the point instead of running into 0/0.
  Table(1, s, f);
  Fit_Scatt_Coeffs(1, 1, 1, s, f);
  p = Scatt_Fit.Fit_Param;
  Minimise_Variable_Metric(p, 5, 10);
  for (float x : p) EXPECT_TRUE(std::isfinite(x));
  EXPECT_NEAR(p[0], f[0], 1e-5f * f[0]);
  // An empty table fits nothing.
  Fit_Scatt_Coeffs(4, 0, 1, s, f);
  EXPECT_EQ(Scatt(1, 4).Scat_Table_Value[0], 0.0f);
  EXPECT_EQ(Scatt(1, 4).Scat_Table_Value[2], -1.0e-6f);
}

}  // namespace
