#include "cycle_listing/cell_update.hpp"

#include <cmath>
#include <cstddef>

#include "cell/metrics.hpp"
#include "numerics/scalar.hpp"
#include "run_state/run_state.hpp"

namespace qd::cycle_listing {

namespace {

using G6 = std::array<double, 6>;

double Quadratic(const G6& g, const std::array<std::array<double, 6>, 6>& c) {
  double v = 0.0;
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) v += g[i] * c[i][j] * g[j];
  return v > 0.0 ? v : 0.0;
}

// Gradient of N / Delta from the gradients of N and Delta.
G6 Ratio_Gradient(double n, const G6& dn, double delta, const G6& dd) {
  G6 g{};
  for (std::size_t i = 0; i < 6; ++i) g[i] = (dn[i] * delta - n * dd[i]) / (delta * delta);
  return g;
}

// Gradient of q^2 / (P Q).
G6 Cos2_Gradient(double q, const G6& dq, double pp, const G6& dp, double qq, const G6& dqq) {
  G6 g{};
  const double pq = pp * qq;
  for (std::size_t i = 0; i < 6; ++i)
    g[i] = 2.0 * q * dq[i] / pq - q * q * (dp[i] * qq + pp * dqq[i]) / (pq * pq);
  return g;
}

}  // namespace

void Calc_Cell_Sigmas(int32_t p, Cov6& cov, Cell6& cell, int32_t ph) {
  std::array<double, 6> m{};
  std::array<std::array<double, 6>, 6> c{};
  for (int32_t i = 0; i < 6; ++i) {
    m[static_cast<std::size_t>(i)] = Phase_Value(ph, 6 + i, p);
    for (int32_t j = 0; j < 6; ++j) {
      const int32_t ni = Phase_Param_No(ph, 6 + i, p), nj = Phase_Param_No(ph, 6 + j, p);
      double cij = 0.0;
      if (ni >= 1 && nj >= 1 && ni <= Dim.MaxPARAM && nj <= Dim.MaxPARAM)
        cij = static_cast<double>(Phase_Code(ph, 6 + i, p)) * Phase_Code(ph, 6 + j, p) * Arr.RJAC(ni, nj);
      c[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = cij;
      cov[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = static_cast<float>(cij);
    }
  }
  const double A = m[0], B = m[1], C = m[2], D = m[3], E = m[4], F = m[5];
  const double delta = 4 * A * B * C + D * E * F - A * D * D - B * E * E - C * F * F;
  const G6 dd{4 * B * C - D * D, 4 * A * C - E * E, 4 * A * B - F * F,
              E * F - 2 * A * D, D * F - 2 * B * E, D * E - 2 * C * F};
  const double na = 4 * B * C - D * D, nb = 4 * A * C - E * E, nc = 4 * A * B - F * F;
  const G6 dna{0, 4 * C, 4 * B, -2 * D, 0, 0}, dnb{4 * C, 0, 4 * A, 0, -2 * E, 0},
      dnc{4 * B, 4 * A, 0, 0, 0, -2 * F};
  const double n_len[3] = {na, nb, nc};
  const G6* d_len[3] = {&dna, &dnb, &dnc};
  std::array<double, 6> sig{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double x = delta != 0.0 ? std::fabs(n_len[i] / delta) : 0.0;
    cell[i] = static_cast<float>(std::sqrt(x));
    const double len = std::sqrt(x);
    sig[i] = len > 0.0 && delta != 0.0
                 ? std::sqrt(Quadratic(Ratio_Gradient(n_len[i], *d_len[i], delta, dd), c)) / (2 * len)
                 : 0.0;
  }
  const double q[3] = {E * F - 2 * A * D, D * F - 2 * B * E, D * E - 2 * C * F};
  const G6 dq[3] = {{-2 * D, 0, 0, -2 * A, F, E}, {0, -2 * E, 0, F, -2 * B, D}, {0, 0, -2 * F, E, D, -2 * C}};
  // cos^2 of alpha, beta, gamma: q^2 over the products of the other two length numerators.
  const double pp[3] = {nb, na, na}, qq[3] = {nc, nc, nb};
  const G6* dp[3] = {&dnb, &dna, &dna};
  const G6* dqq[3] = {&dnc, &dnc, &dnb};
  const double c_fixed[3] = {c[3][3], c[4][4], c[5][5]};
  for (std::size_t k = 0; k < 3; ++k) {
    const double prod = pp[k] * qq[k];
    const double cos2 = prod != 0.0 ? q[k] * q[k] / prod : 0.0;
    if (std::fabs(cos2) <= 1.0e-10) {
      cell[3 + k] = 90.0f;
      sig[3 + k] = 0.0;
      continue;
    }
    double angle = std::atan(std::sqrt(std::fabs(1.0 - cos2) / cos2)) * 180.0 / 3.1415927;
    if (q[k] < 0.0) angle = 180.0 - angle;
    cell[3 + k] = static_cast<float>(angle);
    const double v = Quadratic(Cos2_Gradient(q[k], dq[k], pp[k], *dp[k], qq[k], *dqq[k]), c);
    const double den = 2.0 * std::sqrt(std::fabs(cos2 * (1.0 - cos2)));
    sig[3 + k] = std::fabs(c_fixed[k]) <= 1.0e-30 || den == 0.0 ? 0.0
                                                                : std::sqrt(v) / den * 180.0 / 3.1415927;
  }
  if (std::fabs(cell[0] - cell[1]) < 1.0e-9) sig[0] = sig[1];
  for (std::size_t i = 0; i < 6; ++i) cov[i][i] = static_cast<float>(sig[i]);
}

void Update_Cell(int32_t p, int32_t ph) {
  Cov6 cov{};
  Cell_Update& cu = Last_Cell_Update;
  Calc_Cell_Sigmas(p, cov, cu.Cell_Direct, ph);
  for (std::size_t i = 3; i < 6; ++i) {
    float& angle = cu.Cell_Direct[i];
    if (std::fabs(angle - 90.0f) < 2.0e-5f) angle = 90.0f;
    if (std::fabs(angle - 120.0f) < 2.0e-5f) angle = 120.0f;
  }
  Phase_Pattern& pp = Phase_Pat(ph, p);
  for (std::size_t i = 0; i < 6; ++i) {
    cu.Cell_Sigma[i] = cov[i][i];
    Slot_Shifts[5 + i] = cu.Cell_Direct[i] - pp.Cell_Constants[i];
    pp.Cell_Constants[i] = cu.Cell_Direct[i];
  }
  Phase_Control& pc = Phase(ph);
  const bool hexagonal = pc.Laue >= 8 && pc.Laue <= 12;
  for (int32_t i = 1; i <= 6; ++i) {
    const int32_t n = Phase_Param_No(ph, 5 + i, p);
    if (n < 1 || n > Dim.MaxPARAM || (hexagonal && i != 1 && i != 3)) continue;
    Arr.VALX(n) = cu.Cell_Direct[static_cast<std::size_t>(i - 1)];
    Arr.SVALX(n) = cu.Cell_Sigma[static_cast<std::size_t>(i - 1)];
  }
  const Cell6& x = pp.Cell_Constants;
  const double ca = vdl::numerics::Cosd_sp(x[3]), cb = vdl::numerics::Cosd_sp(x[4]),
               cg = vdl::numerics::Cosd_sp(x[5]);
  const double v = static_cast<double>(x[0]) * x[1] * x[2] *
                   std::sqrt(std::fabs(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg));
  double rel = 0.0;
  for (std::size_t i = 0; i < 3; ++i)
    if (x[i] != 0.0f) rel += std::pow(static_cast<double>(cu.Cell_Sigma[i]) / x[i], 2);
  pp.Phase_Cell_Volume = {static_cast<float>(v), static_cast<float>(v * v * rel)};
  if (hexagonal)
    for (std::size_t i = 3; i < 6; ++i) cu.Cell_Sigma[i] = 0.0f;
  const Vec3R lengths{x[0], x[1], x[2]}, angles{x[3], x[4], x[5]};
  vdl::cell::Set_Crystal_Cell(lengths, angles, pc.Cell, "A");
  pc.Cell.Lengths_Sigma = {cu.Cell_Sigma[0], cu.Cell_Sigma[1], cu.Cell_Sigma[2]};
  pc.Cell.Angles_Sigma = {cu.Cell_Sigma[3], cu.Cell_Sigma[4], cu.Cell_Sigma[5]};
}

}  // namespace qd::cycle_listing
