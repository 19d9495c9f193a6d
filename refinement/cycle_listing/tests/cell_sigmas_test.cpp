// The direct cell and its standard deviations from the reciprocal metric,
// against the inverse of the metric tensor and numerical propagation.
#include "qd/cycle_listing/cell_sigmas.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace cy = qd::cycle_listing;

namespace {

using D6 = std::array<double, 6>;

// A..F of a direct cell (degrees): the reciprocal metric G* = G^-1 with
// A = G*11, B = G*22, C = G*33, D = 2 G*23, E = 2 G*13, F = 2 G*12.
D6 Metric_Of(const D6& cell) {
  const double r = M_PI / 180.0;
  const double a = cell[0], b = cell[1], c = cell[2];
  const double ca = std::cos(cell[3] * r), cb = std::cos(cell[4] * r), cg = std::cos(cell[5] * r);
  const double g[3][3] = {
      {a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}};
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                     g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  auto inv = [&](int i, int j) {
    const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
    return (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
  };
  return {inv(0, 0), inv(1, 1), inv(2, 2), 2 * inv(1, 2), 2 * inv(0, 2), 2 * inv(0, 1)};
}

// The direct cell of A..F, by inverting the metric.
D6 Cell_Of(const D6& m) {
  const double gs[3][3] = {
      {m[0], m[5] / 2, m[4] / 2}, {m[5] / 2, m[1], m[3] / 2}, {m[4] / 2, m[3] / 2, m[2]}};
  const double det = gs[0][0] * (gs[1][1] * gs[2][2] - gs[1][2] * gs[2][1]) -
                     gs[0][1] * (gs[1][0] * gs[2][2] - gs[1][2] * gs[2][0]) +
                     gs[0][2] * (gs[1][0] * gs[2][1] - gs[1][1] * gs[2][0]);
  double g[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      g[i][j] = (gs[i1][j1] * gs[i2][j2] - gs[i1][j2] * gs[i2][j1]) / det;
    }
  const double a = std::sqrt(g[0][0]), b = std::sqrt(g[1][1]), c = std::sqrt(g[2][2]);
  const double d = 180.0 / M_PI;
  return {a,
          b,
          c,
          std::acos(g[1][2] / (b * c)) * d,
          std::acos(g[0][2] / (a * c)) * d,
          std::acos(g[0][1] / (a * b)) * d};
}

}  // namespace

TEST(Cell_Sigmas, CellAndPropagatedSigmasOfEveryKindOfMetric) {
  struct Case {
    D6 cell;
    std::array<bool, 6> refined;
  };
  for (const Case& k : {Case{{8.48, 5.40, 6.96, 90, 90, 90}, {true, true, true, false, false, false}},
                        Case{{4.9, 4.9, 5.4, 90, 90, 120}, {true, true, true, false, false, true}},
                        Case{{7.1, 9.3, 5.2, 90, 104.5, 90}, {true, true, true, false, true, false}},
                        Case{{6.3, 7.7, 8.1, 81.0, 97.0, 112.0}, {true, true, true, true, true, true}}}) {
    SCOPED_TRACE(k.cell[5]);
    const D6 m = Metric_Of(k.cell);
    // A covariance with correlations among the refined coefficients.
    D6 sd{};
    for (int i = 0; i < 6; ++i)
      sd[static_cast<std::size_t>(i)] = k.refined[static_cast<std::size_t>(i)]
                                            ? 1e-4 * std::fabs(m[static_cast<std::size_t>(i)]) + 1e-7
                                            : 0.0;
    cy::Cell_Matrix s{};
    for (std::size_t i = 0; i < 6; ++i)
      for (std::size_t j = i; j < 6; ++j) s[i][j] = static_cast<float>(sd[i] * sd[j] * (i == j ? 1.0 : 0.3));
    std::array<float, 6> mf{};
    for (std::size_t i = 0; i < 6; ++i) mf[i] = static_cast<float>(m[i]);
    cy::Cell_Matrix cov = s;
    cy::Calc_Cell_Sigmas_From_Cov(s, mf, 1.0f);
    const D6 cell = Cell_Of(m);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(mf[i], cell[i], i < 3 ? 2e-5 * cell[i] : 2e-3) << i;
    // Numerical propagation: sigma^2 = J C J' with J by central differences.
    for (std::size_t q = 0; q < 6; ++q) {
      D6 jac{};
      for (std::size_t i = 0; i < 6; ++i) {
        const double e = 1e-6 * std::max(std::fabs(m[i]), 1e-3);
        D6 up = m, dn = m;
        up[i] += e;
        dn[i] -= e;
        jac[i] = (Cell_Of(up)[q] - Cell_Of(dn)[q]) / (2 * e);
      }
      double v = 0.0;
      for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = 0; j < 6; ++j) v += jac[i] * (i <= j ? cov[i][j] : cov[j][i]) * jac[j];
      const double expect = std::sqrt(std::max(0.0, v));
      EXPECT_NEAR(s[q][q], expect, 0.02 * expect + 1e-7) << "sigma " << q;
    }
  }
}

TEST(Cell_Sigmas, FixedAnglesHaveNoSigmaAndTheLinearSigma) {
  // Cubic, refined through A = B = C alone: right angles without sigma and
  // sigma(a) = sigma(b).
  const D6 m = Metric_Of({5.0, 5.0, 5.0, 90, 90, 90});
  cy::Cell_Matrix s{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = i; j < 3; ++j) s[i][j] = 1e-10f;
  std::array<float, 6> mf{
      static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]), 0, 0, 0};
  const cy::Cell_Matrix cov = s;
  cy::Calc_Cell_Sigmas_From_Cov(s, mf, 2.0f);
  for (std::size_t i = 3; i < 6; ++i) {
    EXPECT_EQ(mf[i], 90.0f);
    EXPECT_EQ(s[i][i], 0.0f);
  }
  EXPECT_NEAR(mf[0], 5.0f, 1e-5);
  EXPECT_EQ(s[0][0], s[1][1]);
  // g' S g for g = (1, 1, 1, 0, 0, 0): nine entries of 1e-10, times 2.
  EXPECT_NEAR(cy::Calc_Linear_Sigma(cov, {1, 1, 1, 0, 0, 0}, 2.0f), std::sqrt(9e-10 * 2.0), 1e-9);
  // A negative quadratic form gives 0, not an error.
  cy::Cell_Matrix neg{};
  neg[0][0] = -1.0f;
  EXPECT_EQ(cy::Calc_Linear_Sigma(neg, {1, 0, 0, 0, 0, 0}, 1.0f), 0.0f);
}
