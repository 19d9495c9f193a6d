#pragma once
// The set-up of one call that the magnetic kernels share: the propagation
// vector of the reflection, the half factor and phase sign of its Fourier
// component, the chirality and domain arguments, the centring in force, the
// metric of the pattern's cell and the rotated indices and phases of the
// operators.
#include <array>
#include <cstdint>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace qd::structure_factors::detail {

// The description of the moments the call serves: the magnetic matrices of
// the operators, the helix, or basis functions of representations.
enum class Moment_Model { Operators, Helix, Basis };

struct Operator_Terms {
  vdl::math3d::Vec3<float> hr{};  // h R_s
  float ht = 0.0f;                // h . t_s
};

struct Magnetic_Call {
  int32_t K = 0;       // propagation-vector index of the reflection
  float Rho = 1.0f;    // -1 with the chirality flag
  float Sigma = 1.0f;  // -1 for k, +1 for the -k partner
  float A = 1.0f;      // half factor of the Fourier component
  bool Has_T = false, Twin = false;
  Rot3I T{};                     // domain matrix (identity when absent)
  vdl::math3d::Vec3<float> H{};  // the indices used (h T for a twin)
  int32_t Nops = 0;              // operators summed
  int32_t C = 1;                 // centring in force: 1 acentric, 2 centric
  bool Anti = false;             // a centre carrying time reversal
  Axis_Metric Metric;
  bool Deriv = false;
  std::vector<Operator_Terms> Ops;
};

// The anisotropic exponent b = h' beta h' of the betas in positions 13-18
// of an atom's values (v[12..17]: beta11 22 33 12 13 23), and its gradient
// with respect to them (the cross terms counted twice): the factor of an
// operator is exp(-b) and d(exp(-b))/d(beta_m) = -g_m exp(-b).
inline float Beta_Exponent(const std::array<float, Atom_Slots>& v, const vdl::math3d::Vec3<float>& hr) {
  return v[12] * hr[0] * hr[0] + v[13] * hr[1] * hr[1] + v[14] * hr[2] * hr[2] +
         2.0f * (v[15] * hr[0] * hr[1] + v[16] * hr[0] * hr[2] + v[17] * hr[1] * hr[2]);
}
inline std::array<float, 6> Beta_Gradient(const vdl::math3d::Vec3<float>& hr) {
  return {hr[0] * hr[0],        hr[1] * hr[1],        hr[2] * hr[2],
          2.0f * hr[0] * hr[1], 2.0f * hr[0] * hr[2], 2.0f * hr[1] * hr[2]};
}

// Fills call for the kernel of the given moment model. With a time-reversed
// centre on a |Jbt| 10 or 15 phase the call is acentric; the operator model
// then sums the inversion partners of the operators too and halves the
// component, the other models keep their operators.
void Set_Up_Call(Magnetic_Call& call, int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym,
                 int32_t icent, const vdl::math3d::Vec3<float>& h, const Magnetic_Domain_Args* domain,
                 Moment_Model model);

// Position x of an atom moved by the domain translation of the call: T x + t.
vdl::math3d::Vec3<float> Domain_Position(const Magnetic_Call& call, const Magnetic_Domain_Args* domain,
                                         const vdl::math3d::Vec3<float>& x);

// The coordinate derivatives through a domain translation: the chain rule
// from the derivatives with respect to the moved coordinates.
std::array<float, 3> Chain_Through_Domain(const Magnetic_Call& call, const Magnetic_Domain_Args* domain,
                                          const std::array<float, 3>& dmoved);

// A refined magnetic phase (column 12) reduced to its fractional part, sign
// kept.
void Reduce_Magnetic_Phase(Atom_Params& atom);

}  // namespace qd::structure_factors::detail
