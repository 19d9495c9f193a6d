/*
 * Turns the six reciprocal-metric coefficients into cell lengths and angles and carries their
 * covariances through to standard deviations. Two entry points gather the coefficients and a full
 * symmetric covariance matrix, one from the refinement arrays and one from a matrix given by the
 * caller, and both hand them to the same conversion. That conversion writes squared lengths and
 * squared cosines as ratios of polynomials, so one quotient-rule gradient and one quadratic form
 * serve all six values. A separate function gives the sigma of any linear combination of the
 * coefficients.
 */
#include "qd/cycle_listing/cell_sigmas.hpp"

#include <cmath>

#include "qd/run_state/run_state.hpp"

namespace qd::cycle_listing {

namespace {

using Six = std::array<double, 6>;
using Cov = std::array<std::array<double, 6>, 6>;

// First-order variance g' C g. The sum runs over the full matrix, so c must be filled on both
// sides of the diagonal.
double Quadratic(const Six& g, const Cov& c) {
  double v = 0.0;
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) v += g[i] * c[i][j] * g[j];
  return v;
}

// Gradient of the ratio p/q from the gradients of p and q.
Six Ratio_Gradient(double p, const Six& gp, double q, const Six& gq) {
  // Quotient rule for each of the six coefficients; q must not be zero.
  Six g{};
  for (std::size_t i = 0; i < 6; ++i) g[i] = (gp[i] * q - p * gq[i]) / (q * q);
  return g;
}

// Cell and standard deviations of the coefficients m = A..F with the
// covariance c; fixed[k] is true when the coefficient controlling angle k
// (D, E, F for alpha, beta, gamma) has no variance.
void Cell_From(const Six& m, const Cov& c, std::array<float, 6>& cell, std::array<float, 6>& sigma) {
  const double A = m[0], B = m[1], C = m[2], D = m[3], E = m[4], F = m[5];
  // Four times the determinant of the reciprocal metric tensor, whose off-diagonal elements are
  // D/2, E/2 and F/2.
  const double delta = 4 * A * B * C + D * E * F - A * D * D - B * E * E - C * F * F;
  const Six gdelta{4 * B * C - D * D, 4 * A * C - E * E, 4 * A * B - F * F,
                   E * F - 2 * A * D, D * F - 2 * B * E, D * E - 2 * C * F};
  const double na = 4 * B * C - D * D, nb = 4 * A * C - E * E, nc = 4 * A * B - F * F;
  const Six gna{0, 4 * C, 4 * B, -2 * D, 0, 0}, gnb{4 * C, 0, 4 * A, 0, -2 * E, 0},
      gnc{4 * B, 4 * A, 0, 0, 0, -2 * F};
  const double n[3] = {na, nb, nc};
  const Six* gn[3] = {&gna, &gnb, &gnc};
  for (int k = 0; k < 3; ++k) {
    // The squared length is the cofactor over the determinant, the factors of 4 cancelling. With A
    // = B = C = 0.04 and D = E = F = 0, n = 0.0064 and delta = 0.000256, so the square is 25 and
    // the length 5 A.
    const double len2 = std::fabs(n[k] / delta);
    const double len = std::sqrt(len2);
    cell[static_cast<std::size_t>(k)] = static_cast<float>(len);
    // Rounding can leave a tiny negative variance, which would make the root below NaN.
    const double v = std::max(0.0, Quadratic(Ratio_Gradient(n[k], *gn[k], delta, gdelta), c));
    // The variance is that of the squared length, hence the division by 2 len: a sigma of 0.01 on
    // 25 becomes 0.001 on 5.
    sigma[static_cast<std::size_t>(k)] = len > 0.0 ? static_cast<float>(std::sqrt(v) / (2.0 * len)) : 0.0f;
  }
  // cos^2 of each angle: q^2 over the product of the other two lengths'
  // numerators; q is the derivative of delta by the angle's coefficient.
  const double q[3] = {gdelta[3], gdelta[4], gdelta[5]};
  const Six gq[3] = {
      {-2 * D, 0, 0, -2 * A, F, E}, {0, -2 * E, 0, F, -2 * B, D}, {0, 0, -2 * F, E, D, -2 * C}};
  const double den[3] = {nb * nc, na * nc, na * nb};
  // Product rule for each denominator, in the same order as den.
  const Six gden[3] = {[&] {
                         Six g{};
                         for (std::size_t i = 0; i < 6; ++i) g[i] = gnb[i] * nc + nb * gnc[i];
                         return g;
                       }(),
                       [&] {
                         Six g{};
                         for (std::size_t i = 0; i < 6; ++i) g[i] = gna[i] * nc + na * gnc[i];
                         return g;
                       }(),
                       [&] {
                         Six g{};
                         for (std::size_t i = 0; i < 6; ++i) g[i] = gna[i] * nb + na * gnb[i];
                         return g;
                       }()};
  for (int k = 0; k < 3; ++k) {
    const std::size_t kk = static_cast<std::size_t>(k);
    const double c2 = q[k] * q[k] / den[k];
    // A cosine within 1e-5 of zero, about 0.0006 degrees from 90, is taken as a right angle. This
    // also keeps the next step from dividing by zero.
    if (std::fabs(c2) <= 1.0e-10) {
      cell[3 + kk] = 90.0f;
      sigma[3 + kk] = 0.0f;
      continue;
    }
    double angle = std::atan(std::sqrt(std::fabs(1.0 - c2) / c2)) * 180.0 / 3.1415927;
    // Squaring lost the sign of the cosine, and the arc tangent gives only the acute angle. For a
    // squared cosine of 0.25 it gives 60, which a negative q turns into 120.
    if (q[k] < 0.0) angle = 180.0 - angle;
    cell[3 + kk] = static_cast<float>(angle);
    Six gq2{};
    for (std::size_t i = 0; i < 6; ++i) gq2[i] = 2 * q[k] * gq[k][i];
    const double v = std::max(0.0, Quadratic(Ratio_Gradient(q[k] * q[k], gq2, den[k], gden[k]), c));
    // The derivative of cos^2 by the angle is 2 sin cos in size, so s is |sin cos|; the result is
    // in radians until it is scaled to degrees.
    const double s = std::sqrt(std::fabs(c2 * (1.0 - c2)));
    sigma[3 + kk] = s > 0.0 ? static_cast<float>(std::sqrt(v) / (2.0 * s) * 180.0 / 3.1415927) : 0.0f;
    // An angle whose coefficient is not refined has no standard deviation.
    if (std::fabs(c[3 + kk][3 + kk]) <= 1.0e-30) sigma[3 + kk] = 0.0f;
  }
  if (std::fabs(cell[0] - cell[1]) < 1.0e-9f) sigma[0] = sigma[1];
}

}  // namespace

void Calc_Cell_Sigmas(int32_t ip, Cell_Matrix& s, std::array<float, 6>& cell, int32_t ph) {
  Six m{};
  Cov c{};
  std::array<int32_t, 6> num{};
  std::array<float, 6> mult{};
  for (int32_t i = 0; i < 6; ++i) {
    m[static_cast<std::size_t>(i)] = Phase_Value(ph, 6 + i, ip);
    num[static_cast<std::size_t>(i)] = Phase_Param_No(ph, 6 + i, ip);
    mult[static_cast<std::size_t>(i)] = Phase_Code(ph, 6 + i, ip);
  }
  // A coefficient without a parameter number keeps a zero row and column and adds nothing to any
  // sigma. The multipliers turn parameter covariances into those of the coefficients, so two
  // coefficients tied to one parameter come out fully correlated.
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j)
      if (num[i] != 0 && num[j] != 0)
        c[i][j] = static_cast<double>(mult[i]) * mult[j] * Arr.RJAC(num[i], num[j]);
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j)
      if (i != j) s[i][j] = static_cast<float>(c[i][j]);
  std::array<float, 6> sigma{};
  Cell_From(m, c, cell, sigma);
  for (std::size_t i = 0; i < 6; ++i) s[i][i] = sigma[i];
}

void Calc_Cell_Sigmas_From_Cov(Cell_Matrix& s, std::array<float, 6>& m, float factor) {
  Six mm{};
  Cov c{};
  for (std::size_t i = 0; i < 6; ++i) {
    mm[i] = m[i];
    // Reads only the diagonal and the upper triangle of s and mirrors them, so the lower triangle
    // of the caller's matrix does not matter.
    for (std::size_t j = i; j < 6; ++j) c[i][j] = c[j][i] = static_cast<double>(s[i][j]) * factor;
  }
  std::array<float, 6> sigma{};
  Cell_From(mm, c, m, sigma);
  // The variances on the diagonal are lost here. Calc_Linear_Sigma needs them, so it has to be
  // called on s before this function.
  for (std::size_t i = 0; i < 6; ++i) s[i][i] = sigma[i];
}

float Calc_Linear_Sigma(const Cell_Matrix& s, const std::array<float, 6>& g, float factor) {
  double v = 0.0;
  for (std::size_t i = 0; i < 6; ++i) {
    v += static_cast<double>(s[i][i]) * g[i] * g[i];
    // Each pair is visited once, above the diagonal, and doubled for its mirror element.
    for (std::size_t j = i + 1; j < 6; ++j) v += 2.0 * s[i][j] * g[i] * g[j];
  }
  return static_cast<float>(std::sqrt(std::max(0.0, v) * factor));
}

}  // namespace qd::cycle_listing
