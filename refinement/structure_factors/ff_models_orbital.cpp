// Orbital form-factor models: one p (DIPO), d (QUAD) or f (HXAP) orbital
// psi = R(r) sum_k a_k exp(i phi_k) y_lk, whose density |psi|^2 expands
// through the real Gaunt coefficients into harmonics of even degree L
// <= 2l, and whose form factor is 4 pi Occ sum_L i^L <j_L> sum_K c_LK y_LK(u).
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qd/structure_factors/ff_gaunt.hpp"
#include "qd/structure_factors/ff_models.hpp"
#include "qd/structure_factors/ff_models_internal.hpp"
#include "qd/structure_factors/kernel_notes.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "vdl/harmonics/harmonics.hpp"
#include "vdl/messages/messages.hpp"

namespace qd::structure_factors {

namespace detail {

// The cycle in which each atom last reported a zero norm (-1 = never).
namespace {
std::vector<int32_t> Zero_Norm_Cycle;
}

bool Zero_Norm_Result(int32_t atom, float norm, float& fr, float& fi, Column_Derivs* dr, Column_Derivs* di) {
  fr = 0.0f;
  fi = 0.0f;
  if (norm > 1.0e-5f) return false;
  if (dr != nullptr) dr->fill(0.0f);
  if (di != nullptr) di->fill(0.0f);
  Now_Or_Noted([atom] {
    if (Zero_Norm_Cycle.size() < static_cast<std::size_t>(Max_Atoms)) Zero_Norm_Cycle.assign(Max_Atoms, -1);
    int32_t& last = Zero_Norm_Cycle[static_cast<std::size_t>(atom - 1)];
    if (last == Kernel_Cycle()) return;
    last = Kernel_Cycle();
    vdl::messages::Error_Message("Zero norm of an orbital, nothing is calculated", 6);
  });
  return true;
}

float Reduced_Degrees(float phi) {
  float r = std::fmod(phi, 360.0f);
  if (r < 0.0f) r += 360.0f;
  return r;
}

Orbital_Sums Orbital_Angular_Sums(int32_t l, std::span<const float> a, std::span<const float> phase,
                                  std::span<const float> j, std::span<const float> dj, const Vec3F& u) {
  // The harmonics of u of every even degree up to 2l, by Gaunt index, with
  // the factor i^L.
  std::array<std::array<float, 13>, 4> y{};
  for (int32_t big = 0; big <= 2 * l; big += 2)
    for (int32_t k = 0; k <= 2 * big; ++k) {
      const auto [m, p] = Harmonic_Order(big, k);
      const float sign = (big / 2) % 2 == 0 ? 1.0f : -1.0f;
      y[static_cast<std::size_t>(big / 2)][static_cast<std::size_t>(k)] =
          sign * vdl::harmonics::Real_Harmonic(big, m, p, {u[0], u[1], u[2]});
    }
  Orbital_Sums out;
  for (const Gaunt_Term& t : Real_Gaunt_Terms(l)) {
    const auto k1 = static_cast<std::size_t>(t.K1), k2 = static_cast<std::size_t>(t.K2);
    const auto g = static_cast<std::size_t>(t.L / 2);
    const float yv = y[g][static_cast<std::size_t>(t.K)];
    const float w = t.G * j[g] * yv;
    const float dw = t.G * dj[g] * yv;
    if (k1 == k2) {
      out.Bracket += a[k1] * a[k1] * w;
      out.D_Radial += a[k1] * a[k1] * dw;
      out.D_Amplitude[k1] += 2.0f * a[k1] * w;
      continue;
    }
    const float c = std::cos(phase[k1] - phase[k2]);
    const float s = std::sin(phase[k1] - phase[k2]);
    out.Bracket += 2.0f * a[k1] * a[k2] * c * w;
    out.D_Radial += 2.0f * a[k1] * a[k2] * c * dw;
    out.D_Amplitude[k1] += 2.0f * a[k2] * c * w;
    out.D_Amplitude[k2] += 2.0f * a[k1] * c * w;
    const float dp = -2.0f * a[k1] * a[k2] * s * w * Deg_To_Rad;
    out.D_Phase[k1] += dp;
    out.D_Phase[k2] -= dp;
  }
  return out;
}

}  // namespace detail

namespace {

using namespace detail;

// Gaunt index of the model's amplitude i (0-based) of degree l: the order
// l+, l-, (l-1)+, (l-1)-, .., 1+, 1-, 0.
int32_t Harmonic_Of_Amplitude(int32_t l, int32_t i) {
  const int32_t m = l - i / 2;
  if (m == 0) return l;
  return i % 2 == 0 ? l + m : l - m;
}

// Columns of the model's parameters: Occ, the first amplitude, then an
// amplitude and its phase for each other harmonic, then Zeff.
int32_t Amplitude_Column(int32_t i) { return i == 0 ? Ff_Param_Column(2) : Ff_Param_Column(2 * i + 1); }
int32_t Phase_Column(int32_t i) { return Ff_Param_Column(2 * i + 2); }  // i >= 1
int32_t Zeff_Column(int32_t l) { return Ff_Param_Column(4 * l + 3); }

void Orbital_Form_Factor(int32_t l, int32_t pattern, int32_t atom, float s2, const Vec3F& u, float& fr,
                         float& fi, Column_Derivs* dr, Column_Derivs* di) {
  const auto n = static_cast<std::size_t>(2 * l + 1);
  // Amplitudes and phases by Gaunt index, the phases reduced and written back.
  std::array<float, Max_Orbital_Harmonics> raw{}, phase{};
  for (std::size_t i = 0; i < n; ++i) {
    const auto ii = static_cast<int32_t>(i);
    const auto k = static_cast<std::size_t>(Harmonic_Of_Amplitude(l, ii));
    raw[k] = Atom_Value(atom, Amplitude_Column(ii));
    if (i > 0) {
      float& p = Atom_Value(atom, Phase_Column(ii));
      const float reduced = Reduced_Degrees(p);
      if (std::bit_cast<uint32_t>(reduced) != std::bit_cast<uint32_t>(p)) p = reduced;
      phase[k] = reduced * Deg_To_Rad;
    }
  }
  float norm2 = 0.0f;
  for (std::size_t k = 0; k < n; ++k) norm2 += raw[k] * raw[k];
  const float norm = std::sqrt(norm2);
  if (Zero_Norm_Result(atom, norm, fr, fi, dr, di)) return;
  std::array<float, Max_Orbital_Harmonics> a{};
  for (std::size_t k = 0; k < n; ++k) a[k] = raw[k] / norm;

  std::array<float, 4> j{}, dj{};
  const auto orders = static_cast<std::size_t>(l + 1);
  Orbital_Radial_Integrals(pattern, atom, l, Ff_Param(atom, 4 * l + 3), s2, std::span<float>(j).first(orders),
                           std::span<float>(dj).first(orders));

  // The bracket sum_L i^L j_L S_L and its derivatives by normalised
  // amplitude, by phase (per degree) and by Zeff.
  const Orbital_Sums sums = Orbital_Angular_Sums(l, a, phase, j, dj, u);
  const float occ = Ff_Param(atom, 1);
  fr = Four_Pi * occ * sums.Bracket;
  if (dr == nullptr) return;
  Column_Derivs& d = *dr;
  Column(d, Ff_Param_Column(1)) = Four_Pi * sums.Bracket;
  float dot = 0.0f;
  for (std::size_t m = 0; m < n; ++m) dot += sums.D_Amplitude[m] * a[m];
  for (std::size_t i = 0; i < n; ++i) {
    const auto ii = static_cast<int32_t>(i);
    const auto k = static_cast<std::size_t>(Harmonic_Of_Amplitude(l, ii));
    // Through the normalisation: d a_m / d A_k = (delta_mk - a_m a_k) / Norm.
    Column(d, Amplitude_Column(ii)) = Four_Pi * occ * (sums.D_Amplitude[k] - dot * a[k]) / norm;
    if (i > 0) Column(d, Phase_Column(ii)) = Four_Pi * occ * sums.D_Phase[k];
  }
  Column(d, Zeff_Column(l)) = Four_Pi * occ * sums.D_Radial;
}

// The degree of an orbital model, 0 for another atom.
int32_t Orbital_Degree_Of(int32_t atom) {
  switch (Atom_Ff_Model(atom)) {
    case Ff_Model_Kind::Dipo: return 1;
    case Ff_Model_Kind::Quad: return 2;
    case Ff_Model_Kind::Hxap: return 3;
    default: return 0;
  }
}

}  // namespace

bool Orbital_Phases_Pending(int32_t first, int32_t count) {
  for (int32_t atom = first; atom < first + count; ++atom) {
    const int32_t l = Orbital_Degree_Of(atom);
    for (int32_t i = 1; i <= 2 * l; ++i) {
      const float p = Atom_Value(atom, Phase_Column(i));
      if (std::bit_cast<uint32_t>(Reduced_Degrees(p)) != std::bit_cast<uint32_t>(p)) return true;
    }
  }
  return false;
}

void Calc_Mag_FF_P_Orbital(int32_t pattern, int32_t atom, float s2, const Vec3F& u, float& fr, float& fi,
                           Column_Derivs* dr, Column_Derivs* di) {
  Orbital_Form_Factor(1, pattern, atom, s2, u, fr, fi, dr, di);
}

void Calc_Mag_FF_D_Orbital(int32_t pattern, int32_t atom, float s2, const Vec3F& u, float& fr, float& fi,
                           Column_Derivs* dr, Column_Derivs* di) {
  Orbital_Form_Factor(2, pattern, atom, s2, u, fr, fi, dr, di);
}

void Calc_Mag_FF_F_Orbital(int32_t pattern, int32_t atom, float s2, const Vec3F& u, float& fr, float& fi,
                           Column_Derivs* dr, Column_Derivs* di) {
  Orbital_Form_Factor(3, pattern, atom, s2, u, fr, fi, dr, di);
}

}  // namespace qd::structure_factors
