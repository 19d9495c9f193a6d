// sp-hybrid form-factor model (DISP): an s function and a p orbital mixed
// with refinable amplitudes and phases. The density |psi|^2 is the p
// orbital's density, the s density, and the odd s-p cross density
//   2 y00 A(00+) R_s R_p sum_m A(1m) cos(Phi(00+) - Phi(1m)) y1m,
// whose order-1 transform is the imaginary part of the form factor.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "qd/structure_factors/ff_gaunt.hpp"
#include "qd/structure_factors/ff_models.hpp"
#include "qd/structure_factors/ff_models_internal.hpp"
#include "vdl/harmonics/harmonics.hpp"

namespace qd::structure_factors {

namespace {

using namespace detail;

// The p harmonics by Gaunt index (y11-, y10, y11+) and the model's
// amplitude and phase columns of each (A(11+) has no phase); the s
// amplitude and phase.
constexpr std::array<int32_t, 3> P_Amplitude_Param = {3, 5, 2};
constexpr std::array<int32_t, 3> P_Phase_Param = {4, 6, 0};
constexpr int32_t S_Amplitude_Param = 7, S_Phase_Param = 8;
constexpr int32_t Zeff_P_Param = 9, Zeff_S_Param = 10;

constexpr float Two_Y00 = 0.56418955f;

struct Radial_Parts {
  std::array<float, 2> Jp{}, dJp{};  // j0, j2 of R_p^2 and their Zeff(p) derivatives
  std::array<float, 1> Js{}, dJs{};  // j0 of R_s^2 and its Zeff(s) derivative
  float Jsp = 0.0f;                  // j1 of R_s R_p
  std::array<float, 2> dJsp{};       // by Zeff(s), Zeff(p)
};

Radial_Parts Radial_Integrals(int32_t atom, float q) {
  const int32_t np = std::abs(Ff_Integer(atom, 1));
  const int32_t ns = std::abs(Ff_Integer(atom, 2));
  const bool slater = Ff_Integer(atom, 3) < 0;
  const float zp = Ff_Param(atom, Zeff_P_Param), zs = Ff_Param(atom, Zeff_S_Param);
  Radial_Parts r;
  if (slater) {
    Calc_Slater_Radial_Integrals(np, 2, zp, q, r.Jp, r.dJp);
    Calc_Slater_Radial_Integrals(ns, 0, zs, q, r.Js, r.dJs);
    Calc_Slater_SP_Radial_Integral(ns, np, zs, zp, q, r.Jsp, r.dJsp);
  } else {
    Calc_Hydrogen_Radial_Integrals(np, 1, 2, zp, q, r.Jp, r.dJp);
    Calc_Hydrogen_Radial_Integrals(ns, 0, 0, zs, q, r.Js, r.dJs);
    Calc_Hydrogen_SP_Radial_Integral(ns, np, zs, zp, q, r.Jsp, r.dJsp);
  }
  return r;
}

}  // namespace

void Calc_Mag_FF_SP_Hybrid(int32_t atom, float s2, const Vec3F& u, float& fr, float& fi, Column_Derivs* dr,
                           Column_Derivs* di) {
  const auto q = static_cast<float>(12.566370614359172 * static_cast<double>(std::sqrt(s2)));
  std::array<float, 3> phase{};
  for (std::size_t k = 0; k < 3; ++k) {
    if (P_Phase_Param[k] == 0) continue;
    float& p = Ff_Param(atom, P_Phase_Param[k]);
    p = Reduced_Degrees(p);
    phase[k] = p * Deg_To_Rad;
  }
  float& p0 = Ff_Param(atom, S_Phase_Param);
  p0 = Reduced_Degrees(p0);
  const float phase0 = p0 * Deg_To_Rad;

  std::array<float, 3> a{};
  float norm2 = 0.0f;
  for (std::size_t k = 0; k < 3; ++k) {
    a[k] = Ff_Param(atom, P_Amplitude_Param[k]);
    norm2 += a[k] * a[k];
  }
  float a0 = Ff_Param(atom, S_Amplitude_Param);
  norm2 += a0 * a0;
  const float norm = std::sqrt(norm2);
  if (Zero_Norm_Result(atom, norm, fr, fi, dr, di)) return;
  for (float& v : a) v /= norm;
  a0 /= norm;

  const Radial_Parts rad = Radial_Integrals(atom, q);

  // p x p and s x s: the even part.
  const Orbital_Sums pp = Orbital_Angular_Sums(1, a, phase, rad.Jp, rad.dJp, u);
  const float y00 = vdl::harmonics::Real_Harmonic(0, 0, 1, {u[0], u[1], u[2]});
  const float ss = y00 * y00 * a0 * a0 * rad.Js[0];
  const float re = pp.Bracket + ss;

  // s x p: S1 = sum_m c1m y1m(u) and its derivatives.
  float s1 = 0.0f, ds1_a0 = 0.0f, ds1_phi0 = 0.0f;
  std::array<float, 3> ds1_a{}, ds1_phi{};
  for (std::size_t k = 0; k < 3; ++k) {
    const auto [m, p] = Harmonic_Order(1, static_cast<int32_t>(k));
    const float y = vdl::harmonics::Real_Harmonic(1, m, p, {u[0], u[1], u[2]});
    const float c = std::cos(phase0 - phase[k]), s = std::sin(phase0 - phase[k]);
    s1 += Two_Y00 * a0 * a[k] * c * y;
    ds1_a0 += Two_Y00 * a[k] * c * y;
    ds1_a[k] = Two_Y00 * a0 * c * y;
    const float dp = -Two_Y00 * a0 * a[k] * s * y * Deg_To_Rad;
    ds1_phi0 += dp;
    ds1_phi[k] = -dp;
  }

  const float occ = Ff_Param(atom, 1);
  fr = Four_Pi * occ * re;
  fi = Four_Pi * occ * rad.Jsp * s1;

  // Gradients by the normalised amplitudes (p by Gaunt index, then s),
  // taken through the normalisation into the raw amplitude columns.
  const auto amplitudes = [&](Column_Derivs& d, const std::array<float, 4>& g) {
    const float dot = g[0] * a[0] + g[1] * a[1] + g[2] * a[2] + g[3] * a0;
    for (std::size_t k = 0; k < 3; ++k)
      Column(d, Ff_Param_Column(P_Amplitude_Param[k])) = Four_Pi * occ * (g[k] - dot * a[k]) / norm;
    Column(d, Ff_Param_Column(S_Amplitude_Param)) = Four_Pi * occ * (g[3] - dot * a0) / norm;
  };
  if (dr != nullptr) {
    Column_Derivs& d = *dr;
    Column(d, Ff_Param_Column(1)) = Four_Pi * re;
    amplitudes(d,
               {pp.D_Amplitude[0], pp.D_Amplitude[1], pp.D_Amplitude[2], 2.0f * y00 * y00 * a0 * rad.Js[0]});
    for (std::size_t k = 0; k < 3; ++k)
      if (P_Phase_Param[k] != 0) Column(d, Ff_Param_Column(P_Phase_Param[k])) = Four_Pi * occ * pp.D_Phase[k];
    Column(d, Ff_Param_Column(S_Phase_Param)) = 0.0f;
    Column(d, Ff_Param_Column(Zeff_P_Param)) = Four_Pi * occ * pp.D_Radial;
    Column(d, Ff_Param_Column(Zeff_S_Param)) = Four_Pi * occ * y00 * y00 * a0 * a0 * rad.dJs[0];
  }
  if (di != nullptr) {
    Column_Derivs& d = *di;
    Column(d, Ff_Param_Column(1)) = Four_Pi * rad.Jsp * s1;
    amplitudes(d, {rad.Jsp * ds1_a[0], rad.Jsp * ds1_a[1], rad.Jsp * ds1_a[2], rad.Jsp * ds1_a0});
    for (std::size_t k = 0; k < 3; ++k)
      if (P_Phase_Param[k] != 0)
        Column(d, Ff_Param_Column(P_Phase_Param[k])) = Four_Pi * occ * rad.Jsp * ds1_phi[k];
    Column(d, Ff_Param_Column(S_Phase_Param)) = Four_Pi * occ * rad.Jsp * ds1_phi0;
    Column(d, Ff_Param_Column(Zeff_P_Param)) = Four_Pi * occ * rad.dJsp[1] * s1;
    Column(d, Ff_Param_Column(Zeff_S_Param)) = Four_Pi * occ * rad.dJsp[0] * s1;
  }
}

}  // namespace qd::structure_factors
