#pragma once
// What the orbital, sp-hybrid and multipole form-factor models share: the
// phase reduction, the zero-norm report, and the angular sums of an orbital
// density expanded through the real Gaunt coefficients.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "qd/structure_factors/ff_models.hpp"

namespace qd::structure_factors::detail {

inline constexpr float Deg_To_Rad = 0.017453292f;
inline constexpr int32_t Max_Orbital_Harmonics = 7;  // 2l + 1 for l = 3

// 4 pi, formed in double and rounded.
inline constexpr float Four_Pi = static_cast<float>(4.0 * 3.141592653589793);

// An angle in degrees reduced into [0, 360).
float Reduced_Degrees(float phi);

// FR = FI = 0, and for an amplitude norm <= 1e-5 also every derivative,
// with "Zero norm of an orbital, nothing is calculated" once per atom and
// kernel cycle: true then, and the model computes nothing more.
bool Zero_Norm_Result(int32_t atom, float norm, float& fr, float& fi, Column_Derivs* dr, Column_Derivs* di);

// sum over even L <= 2l of i^L j_L S_L for the density |sum_k a_k exp(i
// phi_k) y_lk|^2 (amplitudes and phases, in radians, by Gaunt index) seen
// along u, with its derivatives by each amplitude (the L = 0 term
// included), by each phase per degree, and by the radial parameter through
// dj.
struct Orbital_Sums {
  float Bracket = 0.0f;
  float D_Radial = 0.0f;
  std::array<float, Max_Orbital_Harmonics> D_Amplitude{}, D_Phase{};
};
Orbital_Sums Orbital_Angular_Sums(int32_t l, std::span<const float> a, std::span<const float> phase,
                                  std::span<const float> j, std::span<const float> dj, const Vec3F& u);

// Column c of a derivative vector (entry c - 1).
inline float& Column(Column_Derivs& d, int32_t c) { return d[static_cast<std::size_t>(c - 1)]; }

}  // namespace qd::structure_factors::detail
