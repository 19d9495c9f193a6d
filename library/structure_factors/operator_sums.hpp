#pragma once
// The geometric sums of one atom over the reduced operators at one
// reflection, on the real type T (float in the module, double where a
// reference is wanted):
//   A_j = sum_k T_k cos(2 pi (h R_k . x + h . t_k)),
//   B_j = sum_k T_k sin(2 pi (h R_k . x + h . t_k))  (not for a group centric at the origin),
// T_k = exp(-(b11 h1^2 + b22 h2^2 + b33 h3^2 + 2 b12 h1 h2 + 2 b13 h1 h3 + 2 b23 h2 h3)) with
// h = h R_k for an anisotropic atom, 1 otherwise. The phase is summed in T
// and multiplied by 2 pi in double. The indices may be integers or reals.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vdl::structure_factors {

inline constexpr double Two_Pi = 6.283185307179586;

template <typename T>
struct Atom_Sums {
  T A = 0;
  T B = 0;
};

// The sums that the derivatives need, over the same operators:
//   D(j) = sum T sin(phi) h_j and E(j) = sum T cos(phi) h_j (j = 1..3),
//   D(4..9) = sum T cos(phi) p and E(4..9) = sum T sin(phi) p with
//   p = h1^2, h2^2, h3^2, h1 h2, h1 h3, h2 h3.
// E stays zero for a group centric at the origin.
template <typename T>
struct Atom_Derivative_Sums {
  std::array<T, 9> D{};
  std::array<T, 9> E{};
};

// The phase 2 pi (h1 x1 + h2 x2 + h3 x3 + ht) of an atom at x, its cycles
// summed in T and multiplied by 2 pi in double.
template <typename T>
T Phase_Angle(T h1, T h2, T h3, T x1, T x2, T x3, T ht) {
  const T cycles = h1 * x1 + h2 * x2 + h3 * x3 + ht;
  return static_cast<T>(Two_Pi * static_cast<double>(cycles));
}

// The anisotropic temperature factor at the rotated indices h1, h2, h3.
template <typename T>
T Anisotropic_Factor(const std::array<T, 6>& b, T h1, T h2, T h3) {
  return std::exp(-(b[0] * h1 * h1 + b[1] * h2 * h2 + b[2] * h3 * h3 + 2 * b[3] * h1 * h2 +
                    2 * b[4] * h1 * h3 + 2 * b[5] * h2 * h3));
}

// hr: nop rotated index triples; htr: nop phase terms h.t in cycles;
// beta: the six coefficients b11, b22, b33, b12, b13, b23, or nullptr;
// deriv: the derivative sums to add to, or nullptr.
template <typename T, typename Hkl, typename Phase>
Atom_Sums<T> Operator_Sums(const Hkl* hr, const Phase* htr, int32_t nop, const std::array<T, 3>& x,
                           const std::array<T, 6>* beta, bool centric,
                           Atom_Derivative_Sums<T>* deriv = nullptr) {
  Atom_Sums<T> s;
  for (int32_t k = 0; k < nop; ++k) {
    const auto& h = hr[k];
    const T h1 = static_cast<T>(h[0]);
    const T h2 = static_cast<T>(h[1]);
    const T h3 = static_cast<T>(h[2]);
    const T arg = Phase_Angle(h1, h2, h3, x[0], x[1], x[2], static_cast<T>(htr[k]));
    const T t = beta ? Anisotropic_Factor(*beta, h1, h2, h3) : T{1};
    const T ct = t * std::cos(arg);
    const T st = t * std::sin(arg);
    s.A += ct;
    if (!centric) s.B += st;
    if (deriv) {
      const std::array<T, 3> hv{h1, h2, h3};
      const std::array<T, 6> p{h1 * h1, h2 * h2, h3 * h3, h1 * h2, h1 * h3, h2 * h3};
      for (std::size_t j = 0; j < 3; ++j) deriv->D[j] += st * hv[j];
      for (std::size_t j = 0; j < 6; ++j) deriv->D[j + 3] += ct * p[j];
      if (!centric) {
        for (std::size_t j = 0; j < 3; ++j) deriv->E[j] += ct * hv[j];
        for (std::size_t j = 0; j < 6; ++j) deriv->E[j + 3] += st * p[j];
      }
    }
  }
  return s;
}

}  // namespace vdl::structure_factors
