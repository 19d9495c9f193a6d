// Multipole form-factor model (MULT): two monopoles and, for each order L =
// 1..4, a Slater radial function times the populations of the 2L + 1
// density-normalised harmonics. The plane wave's expansion gives each order
// the factor i^L: even orders the real part, odd orders the imaginary part.
#include <array>
#include <cmath>
#include <cstddef>

#include "qd/structure_factors/ff_gaunt.hpp"
#include "qd/structure_factors/ff_models.hpp"
#include "qd/structure_factors/ff_models_internal.hpp"
#include "vdl/harmonics/harmonics.hpp"

namespace qd::structure_factors {

namespace {

using detail::Column;
using vdl::harmonics::Exp_Bessel_Integral;

// Parameter of the first population of order L (1..4); its 2L + 1
// populations follow, then Zed(L).
constexpr std::array<int32_t, 5> First_Population = {0, 5, 9, 15, 23};

// j_L of the normalised Slater function zeta^(n+3) / (n+2)! r^n exp(-zeta
// r), and when asked its derivative with respect to zeta. The factorial is
// exact past 12!.
float Slater_Transform(int32_t n, int32_t big, float zeta, float q, float* dj) {
  const double norm = std::pow(static_cast<double>(zeta), n + 3) / Factorial_Real(n + 2);
  const double v = norm * static_cast<double>(Exp_Bessel_Integral(n, big, zeta, q));
  if (dj != nullptr) {
    const double w = norm * static_cast<double>(Exp_Bessel_Integral(n + 1, big, zeta, q));
    *dj = static_cast<float>(v * static_cast<double>(n + 3) / static_cast<double>(zeta) - w);
  }
  return static_cast<float>(v);
}

}  // namespace

void Calc_Mag_FF_Multipole(int32_t atom, float s2, const Vec3F& u, float& fr, float& fi, Column_Derivs* dr,
                           Column_Derivs* di) {
  fr = 0.0f;
  fi = 0.0f;
  for (Column_Derivs* d : {dr, di})
    if (d != nullptr)
      for (int32_t c = 19; c <= 50; ++c) Column(*d, c) = 0.0f;
  const auto q = static_cast<float>(12.566370614359172 * static_cast<double>(std::sqrt(s2)));
  const vdl::harmonics::Vec3_R v = {u[0], u[1], u[2]};

  // Orders 4, 3, 2, 1: the factor i^L is +1, -i, -1, +i.
  for (int32_t big = 4; big >= 1; --big) {
    const int32_t first = First_Population[static_cast<std::size_t>(big)];
    const int32_t zed_param = first + 2 * big + 1;
    const float zed = Ff_Param(atom, zed_param);
    if (zed <= 0.0f) continue;
    const bool even = big % 2 == 0;
    const float sign = big == 1 || big == 4 ? 1.0f : -1.0f;
    Column_Derivs* d = even ? dr : di;
    const float zeta = zed / Bohr_Radius;
    float dj = 0.0f;
    const float j = Slater_Transform(Ff_Integer(atom, big + 2), big, zeta, q, d != nullptr ? &dj : nullptr);
    float sum = 0.0f;
    for (int32_t i = 0; i <= 2 * big; ++i) {
      const auto [m, p] = Harmonic_Order(big, i);
      const float y = vdl::harmonics::Norm_Real_Harmonic(big, m, p, v);
      sum += Ff_Param(atom, first + i) * y;
      if (d != nullptr) Column(*d, Ff_Param_Column(first + i)) += sign * j * y;
    }
    (even ? fr : fi) += sign * j * sum;
    if (d != nullptr) Column(*d, Ff_Param_Column(zed_param)) += sign * sum * dj / Bohr_Radius;
  }

  // The second monopole (parameters 3, 4), then the first (1, 2).
  const float y00 = vdl::harmonics::Norm_Real_Harmonic(0, 0, 1, v);
  for (int32_t pop_param : {3, 1}) {
    const float zed = Ff_Param(atom, pop_param + 1);
    if (zed <= 0.0f) continue;
    const float pop = Ff_Param(atom, pop_param);
    float dj = 0.0f;
    const float j = Slater_Transform(Ff_Integer(atom, (pop_param + 1) / 2), 0, zed / Bohr_Radius, q,
                                     dr != nullptr ? &dj : nullptr);
    fr += j * pop * y00;
    if (dr != nullptr) {
      Column(*dr, Ff_Param_Column(pop_param)) += j * y00;
      Column(*dr, Ff_Param_Column(pop_param + 1)) += pop * y00 * dj / Bohr_Radius;
    }
  }

  const auto times_four_pi = [](float x) {
    return static_cast<float>(12.566370614359172 * static_cast<double>(x));
  };
  fr = times_four_pi(fr);
  fi = times_four_pi(fi);
  for (Column_Derivs* d : {dr, di})
    if (d != nullptr)
      for (int32_t c = 19; c <= 50; ++c) Column(*d, c) = times_four_pi(Column(*d, c));
}

}  // namespace qd::structure_factors
