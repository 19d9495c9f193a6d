/*
 * Computes the magnetic intensity of a conical arrangement of moments, and its derivatives,
 * directly from the atoms' parameters without symmetry operators. The cone axis and its angle
 * derivatives are prepared once per phase and kept in the shared magnetic caches until their ready
 * flag is cleared. Each reflection then sums the atoms' cosine and sine parts into G and W, scales
 * G² + W² by a factor of the angle between axis and scattering vector, and reuses the stored atom
 * terms for the derivatives.
 */
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "qd/structure_factors/scatt_coeffs.hpp"

namespace qd::structure_factors {
namespace {

using V3 = vdl::math3d::Vec3<float>;
constexpr float Two_Pi = 6.2831855f;
constexpr float Deg = 0.017453292f;

V3 To_Fractional(int32_t phase, const V3& u) {
  const auto& m = Phase(phase).Cell.Orth_Cr_cel;
  return {m[0][0] * u[0] + m[0][1] * u[1] + m[0][2] * u[2], m[1][0] * u[0] + m[1][1] * u[1] + m[1][2] * u[2],
          m[2][0] * u[0] + m[2][1] * u[1] + m[2][2] * u[2]};
}

// The axis comes from the first atom alone, as a unit vector with azimuth Value[8] and polar angle
// Value[9] in degrees. Its derivatives carry Deg because the refined angles are in degrees. A
// wrong ICENT or NSYM only writes a warning; the calculation goes on.
void Prepare_Cone(int32_t phase, int32_t nsym, int32_t nat, int32_t offset, int32_t icent) {
  Magnetic_Caches& c = Mag_Caches();
  if (icent != 1) (void)records::Write_Record(Listing_Unit, " Warning! ICENT should be equal to 1");
  if (nsym != 0) (void)records::Write_Record(Listing_Unit, " Warning! NSYM should be equal to 0");
  const std::size_t q = static_cast<std::size_t>(phase - 1);
  if (nat >= 1) {
    const Atom_Params& first = Atom(offset + 1);
    const float phi = first.Value[8] * Deg, theta = first.Value[9] * Deg;
    c.Cone_Axis[q] = To_Fractional(
        phase, {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)});
    c.Cone_Axis_dPhi[q] = To_Fractional(
        phase, {-std::sin(theta) * std::sin(phi) * Deg, std::sin(theta) * std::cos(phi) * Deg, 0.0f});
    c.Cone_Axis_dTheta[q] = To_Fractional(
        phase, {std::cos(theta) * std::cos(phi) * Deg, std::cos(theta) * std::sin(phi) * Deg,
                -std::sin(theta) * Deg});
  }
  for (int32_t j = 1; j <= nat; ++j) {
    Atom_Params& at = Atom(offset + j);
    // Only whole turns are dropped, so satellite phases do not change: 1.3 becomes 0.3 and -1.3
    // becomes -0.3. Phases that are not refined are left as given.
    if (at.Param_No[7] != 0) at.Value[7] -= std::trunc(at.Value[7]);
  }
  c.Moments_Ready[q] = true;
}

}  // namespace

void Calc_StrFac_Magnetic_User(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                               int32_t atom_offset, int32_t icent, const std::array<int32_t, 3>& hint,
                               const V3& h, float s2, float& f2, std::optional<int32_t> kvec) {
  const Phase_Control& ph = Phase(phase);
  const int32_t k = kvec ? *kvec : Arr.IHKL(reflection, pattern);
  const auto equiv = [&](int32_t kv) {
    return kv >= 1 && kv <= std::min(ph.Nvk, Max_Kvectors)
               ? Kvec_Equiv_Minus[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(kv - 1)]
               : 0;
  };
  // Sign with which the atom's magnetic phase enters: negative for the first half of the vector
  // list and for vectors with a nonzero equivalent entry, else positive. It has no effect when k
  // is 0, since only satellites use it.
  const float sigma = k <= ph.Nvk / 2 ? -1.0f : (equiv(k) != 0 ? -1.0f : 1.0f);
  if (!Mag_Caches().Moments_Ready[static_cast<std::size_t>(phase - 1)])
    Prepare_Cone(phase, nsym, nat, atom_offset, icent);
  f2 = 0.0f;
  // Must come before the division by s below; f2 is already zero here.
  if (!(s2 > 0.0f)) return;  // no scattering vector
  const Magnetic_Caches& mc = Mag_Caches();
  const std::size_t q = static_cast<std::size_t>(phase - 1);
  const V3& u = mc.Cone_Axis[q];
  const float s = std::sqrt(s2);
  // The cosine of the angle between cone axis and scattering vector: u is fractional and h
  // reciprocal, so their sum is the Cartesian product, and 2s is the length of h.
  const float c = (u[0] * h[0] + u[1] * h[1] + u[2] * h[2]) / (2.0f * s);
  const bool satellite = k != 0;
  // With h along the axis (c = 1) a satellite gets 0.5 and a fundamental reflection 0; with h
  // perpendicular (c = 0) they get 0.25 and 1. The absolute value keeps rounding of c just past 1
  // from giving a negative intensity.
  const float v = satellite ? (1.0f + c * c) * 0.25f : std::abs(1.0f - c * c);
  const int32_t natoms = std::max(nat, 0);
  struct Term {
    float b = 0.0f, b0 = 0.0f, t = 0.0f, cphi = 0.0f, sphi = 0.0f;  // b0: b without the occupancy
  };
  // The derivatives need the complete G and W, so the first loop stores each atom's terms for the
  // second.
  std::vector<Term> terms(static_cast<std::size_t>(natoms));
  float G = 0.0f, W = 0.0f;
  for (int32_t j = 1; j <= natoms; ++j) {
    const int32_t g = atom_offset + j;
    const auto& p = Atom(g).Value;
    Term& t = terms[static_cast<std::size_t>(j - 1)];
    const float f = Magnetic_Form_Factor(pattern, g, s2);
    const double b0 = 0.26954200863838196 * static_cast<double>(f) *
                      std::exp(-static_cast<double>(p[3]) * s2);
    t.b0 = static_cast<float>(b0);
    t.b = static_cast<float>(static_cast<double>(p[4]) * b0);
    const float hr = static_cast<float>(hint[0]) * p[0] + static_cast<float>(hint[1]) * p[1] +
                     static_cast<float>(hint[2]) * p[2];
    const float phi = satellite ? Two_Pi * (hr + sigma * p[7]) : Two_Pi * hr;
    // Satellites see the moment component perpendicular to the cone axis, fundamental reflections
    // the one along it.
    t.t = satellite ? std::sin(p[6] * Deg) : std::cos(p[6] * Deg);
    t.cphi = std::cos(phi);
    t.sphi = std::sin(phi);
    G += t.b * p[5] * t.t * t.cphi;
    W += t.b * p[5] * t.t * t.sphi;
  }
  f2 = v * (G * G + W * W);
  if (!Atom_Derivatives_On(phase) || natoms < 1) return;
  const float v2 = 2.0f * v;
  for (int32_t j = 1; j <= natoms; ++j) {
    const int32_t g = atom_offset + j;
    const Atom_Params& at = Atom(g);
    const auto& p = at.Value;
    const Term& t = terms[static_cast<std::size_t>(j - 1)];
    const float R = t.b * p[5] * t.t * t.cphi, J = t.b * p[5] * t.t * t.sphi;
    for (int32_t col = 1; col <= 10; ++col) {
      const int32_t n = at.Param_No[static_cast<std::size_t>(col - 1)];
      // The axis angles belong to the whole phase, so their derivative is added once, through the
      // first atom.
      if (n == 0 || (col >= 9 && j != 1)) continue;
      float d = 0.0f;
      if (col <= 3) {
        // A shift of x turns the atom's phase, so G changes by -J and W by R, each times 2 pi h;
        // this gives W R - G J.
        d = v2 * Two_Pi * static_cast<float>(hint[static_cast<std::size_t>(col - 1)]) * (W * R - G * J);
      } else if (col == 4) {
        d = -v2 * s2 * (G * R + W * J);
      } else if (col == 5 || col == 6) {
        // The atom's terms without that factor.
        const float w = col == 5 ? t.b0 * p[5] : t.b;
        d = v2 * (G * w * t.t * t.cphi + W * w * t.t * t.sphi);
      } else if (col == 7) {
        const float dt = satellite ? std::cos(p[6] * Deg) * Deg : -std::sin(p[6] * Deg) * Deg;
        d = v2 * t.b * p[5] * (G * t.cphi + W * t.sphi) * dt;
      } else if (col == 8) {
        d = satellite ? v2 * Two_Pi * sigma * (W * R - G * J) : 0.0f;
      } else {
        const V3& du = col == 9 ? mc.Cone_Axis_dPhi[q] : mc.Cone_Axis_dTheta[q];
        // Follows the absolute value in v: its slope changes sign if rounding has taken 1 - c²
        // below zero.
        const float dvdc = satellite ? 0.5f * c : (1.0f - c * c >= 0.0f ? -2.0f * c : 2.0f * c);
        d = (G * G + W * W) * dvdc * (du[0] * h[0] + du[1] * h[1] + du[2] * h[2]) / (2.0f * s);
      }
      Deriv(n) += at.Code[static_cast<std::size_t>(col - 1)] * d;
    }
  }
}

}  // namespace qd::structure_factors
