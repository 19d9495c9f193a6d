/*
 * Computes the magnetic structure factor of one reflection, its intensity perpendicular to the
 * scattering vector and, on request, the derivatives by the atoms' parameters, for moments given
 * by operator matrices or by a helix. Set_Up_Call first fills the thread's Call; the core then
 * sums each atom over the operators into Work, adds up the vector M(h) and projects it. The
 * derivative step reads Call, Work and the intensity gradients back, so it must follow on the same
 * thread. Moments along the cell axes sit in Caches, which all threads share and which is filled
 * without a lock, so they have to be ready before reflections are spread over threads. The cached
 * moments stay in use until their ready flag is cleared.
 */
#include "qd/structure_factors/magnetic_kernel.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <span>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/magnetic_internal.hpp"
#include "qd/structure_factors/scatt_coeffs.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace qd::structure_factors {
using detail::Chain_Through_Domain;
using detail::Domain_Position;
using detail::Reduce_Magnetic_Phase;
using detail::Set_Up_Call;
namespace {

using V3 = vdl::math3d::Vec3<float>;
using M3 = vdl::math3d::Mat3<float>;

constexpr float Two_Pi = 6.2831855f;
constexpr float Deg = 0.017453292f;
constexpr double Mag_Length = 0.26954200863838196;

using detail::Magnetic_Call;
using detail::Moment_Model;
using detail::Operator_Terms;

// The sums of one atom over the operators, kept for the derivative pass.
struct Atom_Sums {
  // Stays false for atoms that do not contribute; the derivative pass skips them.
  bool Used = false;
  M3 A{}, B{}, Bs{};               // sum M C (times c), sum M S (acentric), sum M S (always)
  std::array<M3, 3> dA{}, dB{};    // d/dx'_q of A and B (2 pi included)
  bool Betas = false;              // the beta sums below are formed
  std::array<M3, 6> dAb{}, dBb{};  // d/dbeta_m of A and B (beta11 22 33 12 13 23)
  float p = 0.0f;                  // the amplitude p_j
  // Kept apart so that the occupancy derivative needs no division by an occupancy that may be
  // zero.
  float p0 = 0.0f;                 // the same without the occupancy
};

// Per thread: the reflections of a pattern may be computed on several
// threads at once.
thread_local std::vector<Atom_Sums> Work;
thread_local Magnetic_Call Call;
// With 4 operators, operator 2 of set 1 (both from 0) is at 1 * 4 + 2 = 6.
thread_local std::vector<M3> Mag_Mats;  // [set * nops + s]

// Not thread_local, unlike the work above: one copy of the moments serves every reflection.
Magnetic_Caches Caches;

V3 Mul(const M3& m, const V3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}
V3 Add(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 Scale(float s, const V3& a) { return {s * a[0], s * a[1], s * a[2]}; }
M3 To_Real(const Rot3I& r) {
  M3 m{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) m[i][j] = static_cast<float>(r[i][j]);
  return m;
}

void Ensure_Cache_Size() {
  const std::size_t n = static_cast<std::size_t>(Max_Atoms);
  // Resizing wipes the moments of all phases, so it is done just when the size differs, in
  // practice on first use.
  if (Caches.Mom_Coef_Re.size() == n) return;
  Caches.Mom_Coef_Re.assign(n, V3{});
  Caches.Mom_Coef_Im.assign(n, V3{});
  Caches.Mom_Deriv.assign(n, {});
}

// The moment u(m, phi, theta) in Cartesian components, angles in degrees.
V3 Spherical(float m, float phi, float theta) {
  // For m = 2, phi = 0, theta = 90 this gives (2, 0, 0).
  const float p = phi * Deg, t = theta * Deg;
  return {m * std::sin(t) * std::cos(p), m * std::sin(t) * std::sin(p), m * std::cos(t)};
}
V3 Spherical_dPhi(float m, float phi, float theta) {
  // The trailing Deg makes the slope one per degree, the unit in which the angle is stored and
  // refined. The z component does not depend on phi.
  const float p = phi * Deg, t = theta * Deg;
  return {-m * std::sin(t) * std::sin(p) * Deg, m * std::sin(t) * std::cos(p) * Deg, 0.0f};
}
V3 Spherical_dTheta(float m, float phi, float theta) {
  const float p = phi * Deg, t = theta * Deg;
  return {m * std::cos(t) * std::cos(p) * Deg, m * std::cos(t) * std::sin(p) * Deg, -m * std::sin(t) * Deg};
}

void Prepare_Moments(int32_t phase, int32_t pattern, int32_t offset, int32_t nat, Moment_Model model) {
  Ensure_Cache_Size();
  const Axis_Metric m = Phase_Axis_Metric(phase, pattern);
  const int32_t jbt = Phase(phase).Jbt;
  auto axes = [&](const V3& u) { return Cartesian_To_Axes(phase, m, u); };
  for (int32_t j = 1; j <= nat; ++j) {
    const int32_t g = offset + j;
    if (g < 1 || g > Max_Atoms) continue;
    Atom_Params& at = Atom(g);
    // Done here, before the sums, because it writes to the atom itself; the core then treats the
    // atoms as read-only.
    Reduce_Magnetic_Phase(at);
    const auto& v = at.Value;
    const std::size_t gi = static_cast<std::size_t>(g - 1);
    V3& re = Caches.Mom_Coef_Re[gi];
    V3& im = Caches.Mom_Coef_Im[gi];
    auto& d = Caches.Mom_Deriv[gi];
    if (model == Moment_Model::Helix) {
      const float chi = v[7] * Deg, phi = v[8] * Deg, theta = v[9] * Deg;
      // e_t, e_p and e_r form a right-handed orthonormal frame; with phi = theta = 0 they are x, y
      // and z.
      const V3 e_t{std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)};
      const V3 e_p{-std::sin(phi), std::cos(phi), 0.0f};
      const V3 e_r{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
      const float cc = std::cos(chi), sc = std::sin(chi);
      // Chi turns the pair within the plane normal to e_r: at chi = 0 they are e_t and e_p, at chi
      // = 90 they are e_p and -e_t.
      const V3 ur = Add(Scale(cc, e_t), Scale(sc, e_p));   // m_R of unit length
      const V3 ui = Add(Scale(-sc, e_t), Scale(cc, e_p));  // m_I of unit length
      const float mr = v[5], mi = v[6];
      re = axes(Scale(mr, ur));
      im = axes(Scale(mi, ui));
      // Derivatives by the two amplitudes use the unit vectors, so they hold for an amplitude of
      // zero as well.
      d[0] = axes(ur);
      d[1] = axes(ui);
      // d/dChi: m_R -> m_I direction, m_I -> -m_R direction.
      d[2] = axes(Scale(mr * Deg, ui));
      d[3] = axes(Scale(-mi * Deg, ur));
      // d/dPhi: de_t = cos(theta) e_p, de_p = -(cos phi, sin phi, 0).
      const V3 dep{-std::cos(phi), -std::sin(phi), 0.0f};
      const V3 det_p = Scale(std::cos(theta), e_p);
      d[4] = axes(Scale(mr * Deg, Add(Scale(cc, det_p), Scale(sc, dep))));
      d[5] = axes(Scale(mi * Deg, Add(Scale(-sc, det_p), Scale(cc, dep))));
      // d/dTheta: de_t = -e_r, de_p = 0.
      d[6] = axes(Scale(-mr * cc * Deg, e_r));
      d[7] = axes(Scale(mi * sc * Deg, e_r));
    } else if (jbt > 0) {
      // The components are already along the axes, so no derivatives are stored: a unit vector
      // along the axis serves in the derivative pass.
      re = {v[5], v[6], v[7]};
      im = {v[8], v[9], v[10]};
    } else {
      re = axes(Spherical(v[5], v[6], v[7]));
      im = axes(Spherical(v[8], v[9], v[10]));
      // The slots hold first the two magnitudes, then phi and theta of the real part, then phi and
      // theta of the imaginary part. This is not the order of the parameter columns.
      d[0] = axes(Spherical(1.0f, v[6], v[7]));
      d[1] = axes(Spherical(1.0f, v[9], v[10]));
      d[2] = axes(Spherical_dPhi(v[5], v[6], v[7]));
      d[3] = axes(Spherical_dTheta(v[5], v[6], v[7]));
      d[4] = axes(Spherical_dPhi(v[8], v[9], v[10]));
      d[5] = axes(Spherical_dTheta(v[8], v[9], v[10]));
    }
  }
  Caches.Moments_Ready[static_cast<std::size_t>(phase - 1)] = true;
  // The pattern is remembered because the conversion to axes used that pattern's metric.
  Caches.Moments_Pattern[static_cast<std::size_t>(phase - 1)] = pattern;
}

// The moment matrices of the nsets sets of the phase for its nops
// operators, turned by the domain's matrix tmat (has_t, not a twin).
void Set_Mag_Mats(const Phase_Control& ph, int32_t nsets, int32_t nops, bool has_t, bool twin,
                  const Rot3I& tmat) {
  Mag_Mats.assign(static_cast<std::size_t>(nsets * nops), M3{});
  const M3 tr = To_Real(tmat);
  for (int32_t m = 0; m < nsets; ++m)
    for (int32_t s = 0; s < nops; ++s) {
      // The tables are read at s itself, also for the inversion partners that Set_Up_Call appends
      // after the operators, so they must hold matrices for those positions too.
      M3 mm = To_Real(
          Mag_Rot_Table(ph.Mag_Rot_Num[static_cast<std::size_t>(m)][static_cast<std::size_t>(s)]));
      // The product is operator times domain matrix: the moment is turned by the domain first,
      // then by the operator. A twin law has already acted on the indices in Set_Up_Call and must
      // not turn the moments as well.
      if (has_t && !twin) {
        M3 p{};
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t q = 0; q < 3; ++q)
            p[i][q] = mm[i][0] * tr[0][q] + mm[i][1] * tr[1][q] + mm[i][2] * tr[2][q];
        mm = p;
      }
      Mag_Mats[static_cast<std::size_t>(m * nops + s)] = mm;
    }
}

// The derivatives of the intensity (its gradients in pi) by the refined
// parameters of the natoms atoms from atom_offset: positions through the
// domain, the displacement, the occupancy, the moments of the model and
// the magnetic phase.
void Add_Magnetic_Derivatives(const Phase_Control& ph, int32_t natoms, int32_t atom_offset, float s2,
                              const Magnetic_Domain_Args* dom, const Perp_Intensity& pi, bool helix) {
  const float rho = Call.Rho, sigma = Call.Sigma, a = Call.A;
  const float rs = rho * sigma;
  const int32_t c = Call.C;
  const bool acentric = c == 1;
  const float mult2 = static_cast<float>(ph.Sf_Mult_Sq);
  const bool spherical = ph.Jbt < 0;
  const auto dot = [](const V3& u, const V3& q) { return u[0] * q[0] + u[1] * q[1] + u[2] * q[2]; };
  for (int32_t j = 1; j <= natoms; ++j) {
    const Atom_Sums& w = Work[static_cast<std::size_t>(j - 1)];
    if (!w.Used) continue;
    const int32_t g = atom_offset + j;
    const Atom_Params& at = Atom(g);
    const std::size_t gi = static_cast<std::size_t>(g - 1);
    const V3& R = Caches.Mom_Coef_Re[gi];
    const V3& I = Caches.Mom_Coef_Im[gi];
    const auto& md = Caches.Mom_Deriv[gi];
    const float pa = w.p * a;
    // dI for the moment parts replaced by (r, i) in the atom's contribution
    // of amplitude scale, with the operator sums A and B replaced by da and
    // db (their derivatives) or not (term).
    const auto sums_term = [&](const M3& da, const M3& db, float scale, const V3& r, const V3& i) {
      float d = dot(pi.G_Re, Scale(scale, Add(Mul(da, r), Scale(rs, Mul(db, i)))));
      // In the centric case M(h) is real and G_Im was not filled, so the imaginary part is left
      // out.
      if (acentric) d += dot(pi.G_Im, Scale(scale, Add(Mul(db, r), Scale(-rs, Mul(da, i)))));
      return d;
    };
    const auto term = [&](float scale, const V3& r, const V3& i) { return sums_term(w.A, w.B, scale, r, i); };
    const auto moment_term = [&](const V3& r, const V3& i) { return term(pa, r, i); };
    // Position derivatives with respect to the moved coordinates x'.
    std::array<float, 3> dpos{};
    for (std::size_t l = 0; l < 3; ++l) {
      const V3 dre = Scale(pa, Add(Mul(w.dA[l], R), Scale(rs, Mul(w.dB[l], I))));
      dpos[l] = dot(pi.G_Re, dre);
      if (acentric) dpos[l] += dot(pi.G_Im, Scale(pa, Add(Mul(w.dB[l], R), Scale(-rs, Mul(w.dA[l], I)))));
    }
    // The sums were formed at the moved position, whereas the refined coordinates are those before
    // the domain operation.
    const std::array<float, 3> dcoord = Chain_Through_Domain(Call, dom, dpos);
    const float whole = moment_term(R, I);
    const V3 zero{};
    for (int32_t q = 1; q <= 12; ++q) {
      const int32_t n = at.Param_No[static_cast<std::size_t>(q - 1)];
      if (n == 0) continue;
      float d = 0.0f;
      if (q <= 3) {
        d = dcoord[static_cast<std::size_t>(q - 1)];
      } else if (q == 4) {
        // The displacement enters as exp(-B s2), so its slope is -s2 times the atom's whole
        // contribution.
        d = -s2 * whole;
      } else if (q == 5) {
        d = term(w.p0 * a, R, I);  // the contribution without the occupancy
      } else if (q == 12) {
        if (acentric) {
          const V3 dre = Scale(Two_Pi * pa, Add(Scale(rho, Mul(w.A, I)), Scale(-sigma, Mul(w.B, R))));
          const V3 dim = Scale(Two_Pi * pa, Add(Scale(sigma, Mul(w.A, R)), Scale(rho, Mul(w.B, I))));
          d = dot(pi.G_Re, dre) + dot(pi.G_Im, dim);
        } else {
          // Centric: the exact derivative of the cosine sums, through the
          // sine sums.
          const V3 dre = Scale(-Two_Pi * sigma * static_cast<float>(c) * pa, Mul(w.Bs, R));
          d = dot(pi.G_Re, dre);
        }
      } else if (helix) {
        // An amplitude moves one part of the moment and passes zero for the other; an angle moves
        // both. Column 11 has no meaning for the helix and gives a zero derivative.
        switch (q) {
          case 6: d = moment_term(md[0], zero); break;
          case 7: d = moment_term(zero, md[1]); break;
          case 8: d = moment_term(md[2], md[3]); break;
          case 9: d = moment_term(md[4], md[5]); break;
          case 10: d = moment_term(md[6], md[7]); break;
          default: d = 0.0f; break;
        }
      } else if (spherical) {
        // The slot numbers jump because the cache stores both magnitudes first: column 7 (phi of
        // the real part) is slot 2, and column 9 (the imaginary magnitude) is slot 1.
        switch (q) {
          case 6: d = moment_term(md[0], zero); break;
          case 7: d = moment_term(md[2], zero); break;
          case 8: d = moment_term(md[3], zero); break;
          case 9: d = moment_term(zero, md[1]); break;
          case 10: d = moment_term(zero, md[4]); break;
          default: d = moment_term(zero, md[5]); break;
        }
      } else {
        V3 e{};
        // Columns 6-8 are the real and 9-11 the imaginary components: column 10 gives (10 - 6) % 3
        // = 1, the second axis of the imaginary part.
        e[static_cast<std::size_t>((q - 6) % 3)] = 1.0f;
        d = q <= 8 ? moment_term(e, zero) : moment_term(zero, e);
      }
      // Added, not assigned: several atoms or columns may share one parameter number, each
      // weighted by its own code.
      Deriv(n) += at.Code[static_cast<std::size_t>(q - 1)] * mult2 * d;
    }
    if (!w.Betas) continue;
    for (int32_t q = 13; q <= 18; ++q) {
      const int32_t n = at.Param_No[static_cast<std::size_t>(q - 1)];
      if (n == 0) continue;
      const std::size_t m = static_cast<std::size_t>(q - 13);
      // The minus sign of d(exp(-b)) is already in dAb and dBb, and the positional sums are not
      // involved.
      Deriv(n) += at.Code[static_cast<std::size_t>(q - 1)] * mult2 * sums_term(w.dAb[m], w.dBb[m], pa, R, I);
    }
  }
}

// Whether a beta of the atom is refined.
bool Betas_Refined(const Atom_Params& at) {
  for (int32_t q = 13; q <= 18; ++q)
    if (at.Param_No[static_cast<std::size_t>(q - 1)] != 0) return true;
  return false;
}

// Shared body of the three public entry points. It sets f2 and, where there is room, the vector of
// the reflection in Arr.Mhv; derivatives are added when both the caller wants them and the
// refinement has them on. Atoms without an entry in form_factors have theirs evaluated.
void Magnetic_Core(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                   int32_t atom_offset, int32_t icent, const V3& h_in, float s2, float& f2,
                   const Magnetic_Domain_Args* dom, Moment_Model model,
                   std::span<const float> form_factors = {}, bool want_derivatives = true) {
  const Phase_Control& ph = Phase(phase);
  const bool helix = model == Moment_Model::Helix;
  const int32_t ajbt = std::abs(ph.Jbt);
  Set_Up_Call(Call, pattern, reflection, phase, nsym, icent, h_in, dom, model);
  const int32_t k = Call.K;
  const float rho = Call.Rho, sigma = Call.Sigma, a = Call.A;
  const float rs = rho * sigma;
  const bool has_t = Call.Has_T, twin = Call.Twin;
  // These references point into the thread's Call and stay good until the next Set_Up_Call on this
  // thread.
  const Rot3I& tmat = Call.T;
  const V3& h = Call.H;
  const int32_t nops = Call.Nops, c = Call.C;
  const Axis_Metric& metric = Call.Metric;
  const bool deriv = want_derivatives && Call.Deriv;
  const std::vector<Operator_Terms>& Ops = Call.Ops;

  // A negative or zero MagMat gives no sets; every atom then fails the set test below and f2 comes
  // out as 0.
  const int32_t nsets = std::clamp(ph.MagMat, 0, Max_Mag_Matrices);
  Set_Mag_Mats(ph, nsets, nops, has_t, twin, tmat);
  // The flag alone is not enough: the basis-function kernel raises it without sizing the moment
  // arrays. The pattern is not compared here; Ensure_Moments does that.
  if (!Caches.Moments_Ready[static_cast<std::size_t>(phase - 1)] || Caches.Mom_Coef_Re.empty())
    Prepare_Moments(phase, pattern, atom_offset, nat, model);

  const int32_t natoms = std::max(nat, 0);
  // Starts every atom from zero sums and Used = false, so nothing is carried over from the
  // reflection before.
  Work.assign(static_cast<std::size_t>(natoms), Atom_Sums{});
  // The sums are multiplied by c = 2 for a centric call; on these phases the half cancels it, and
  // on the others the factor of 2 remains.
  const double kconst = (ajbt == Abs_Jbt_Crystal_Magnetic || ajbt == Abs_Jbt_Modulated) && c == 2
                            ? 0.5 * Mag_Length
                            : Mag_Length;
  V3 re_m{}, im_m{};
  for (int32_t j = 1; j <= natoms; ++j) {
    const int32_t g = atom_offset + j;
    const Atom_Params& at = Atom(g);
    Atom_Sums& w = Work[static_cast<std::size_t>(j - 1)];
    // Clearing bit 2 leaves zero for N_t 0 and 2, which carry no moment here; N_t 1, 3 and 4 pass.
    if ((at.N_t & ~2) == 0 || !Vector_Matches(phase, at.Vek, k)) continue;
    // Checked before at.Mag - 1 is used as an index into the sets.
    if (at.Mag < 1 || at.Mag > nsets) continue;
    w.Used = true;
    const auto& v = at.Value;
    const V3 x = Domain_Position(Call, dom, {v[0], v[1], v[2]});
    const std::size_t set = static_cast<std::size_t>(at.Mag - 1);
    const float magph = v[11];
    w.Betas = deriv && Betas_Refined(at);
    for (int32_t s = 0; s < nops; ++s) {
      const Operator_Terms& o = Ops[static_cast<std::size_t>(s)];
      const V3& hr = o.hr;
      const float phi_s = ph.Mag_Phase[set][static_cast<std::size_t>(s)];
      // All terms are in turns until multiplied by 2 pi: with sigma = -1, magph = 0.25 and the
      // rest zero, arg is -pi/2, so the cosine is 0 and the sine -1. Sigma acts on the magnetic
      // phases but not on the positional part.
      const float arg = Two_Pi *
                        (sigma * (phi_s + magph) + o.ht + hr[0] * x[0] + hr[1] * x[1] + hr[2] * x[2]);
      const float b = detail::Beta_Exponent(v, hr);
      // Betas of zero give t = 1. The factor depends on the rotated indices, so it has to stay
      // inside the operator sum, unlike the isotropic one.
      const float t = std::exp(-b);
      const float cs = t * std::cos(arg), sn = t * std::sin(arg);
      const M3& mm = Mag_Mats[set * static_cast<std::size_t>(nops) + static_cast<std::size_t>(s)];
      if (w.Betas) {
        const std::array<float, 6> gb = detail::Beta_Gradient(hr);
        for (std::size_t m = 0; m < 6; ++m)
          for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t q = 0; q < 3; ++q) {
              w.dAb[m][i][q] -= gb[m] * mm[i][q] * cs;
              w.dBb[m][i][q] -= gb[m] * mm[i][q] * sn;
            }
      }
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t q = 0; q < 3; ++q) {
          w.A[i][q] += mm[i][q] * cs;
          // Formed even without derivatives, since it becomes B in an acentric call.
          w.Bs[i][q] += mm[i][q] * sn;
          if (!deriv) continue;
          for (std::size_t l = 0; l < 3; ++l) {
            // Sine goes into dA and cosine into dB, as differentiation swaps them; the factor 2 pi
            // and the minus sign of dA follow once after the loop.
            w.dA[l][i][q] += mm[i][q] * hr[l] * sn;
            w.dB[l][i][q] += mm[i][q] * hr[l] * cs;
          }
        }
    }
    const float cf = static_cast<float>(c);
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t q = 0; q < 3; ++q) {
        // With a centre, x and -x double the cosines and cancel the sines: A takes the factor c,
        // and B and its derivatives become zero.
        w.A[i][q] *= cf;
        w.B[i][q] = c == 1 ? w.Bs[i][q] : 0.0f;
        for (std::size_t l = 0; l < 3; ++l) {
          w.dA[l][i][q] *= -Two_Pi * cf;
          w.dB[l][i][q] = c == 1 ? Two_Pi * w.dB[l][i][q] : 0.0f;
        }
        for (std::size_t m = 0; m < 6 && w.Betas; ++m) {
          w.dAb[m][i][q] *= cf;
          // No factor is needed when c is 1, since the accumulated sums are then complete.
          if (c != 1) w.dBb[m][i][q] = 0.0f;
        }
      }
    const float f = static_cast<std::size_t>(j) <= form_factors.size()
                        ? form_factors[static_cast<std::size_t>(j - 1)]
                        : Magnetic_Form_Factor(pattern, g, s2);
    // Same product as p without the occupancy v[4]; the two must change together or the occupancy
    // derivative no longer fits the value.
    w.p0 = static_cast<float>(kconst * std::exp(-static_cast<double>(v[3]) * s2) * static_cast<double>(f));
    w.p = static_cast<float>(kconst * std::exp(-static_cast<double>(v[3]) * s2) * static_cast<double>(v[4]) *
                             static_cast<double>(f));
    const std::size_t gi = static_cast<std::size_t>(g - 1);
    const V3& R = Caches.Mom_Coef_Re[gi];
    const V3& I = Caches.Mom_Coef_Im[gi];
    const float pa = w.p * a;
    re_m = Add(re_m, Scale(pa, Add(Mul(w.A, R), Scale(rs, Mul(w.B, I)))));
    // Stays zero for a centric call, which is also what goes into Arr.Mhv.
    if (c == 1) im_m = Add(im_m, Scale(pa, Add(Mul(w.B, R), Scale(-rs, Mul(w.A, I)))));
  }

  const bool acentric = c == 1;
  // Projects the total vector, so it must come after the atom loop: the atoms interfere and their
  // intensities cannot be added one by one.
  const Perp_Intensity pi = Perpendicular_Intensity(metric, h, s2, re_m, im_m, acentric, deriv);
  const float mult2 = static_cast<float>(ph.Sf_Mult_Sq);
  f2 = mult2 * pi.Value;
  // The vector carries Sf_Mult, the intensity Sf_Mult_Sq. A reflection number below 1 stores
  // nothing.
  if (reflection >= 1 && Arr.Mhv.Allocated())
    for (int32_t i = 1; i <= 3; ++i)
      Arr.Mhv(i, reflection) = ph.Sf_Mult * std::complex<float>(re_m[static_cast<std::size_t>(i - 1)],
                                                                im_m[static_cast<std::size_t>(i - 1)]);
  // Written as a negation so that a NaN also stops here; at s2 = 0 the intensity and its gradients
  // are zero anyway.
  if (!deriv || !(s2 > 0.0f)) return;

  Add_Magnetic_Derivatives(ph, natoms, atom_offset, s2, dom, pi, helix);
}

}  // namespace

namespace detail {

void Reduce_Magnetic_Phase(Atom_Params& atom) {
  // The phase is in turns, so dropping whole turns leaves the sums as they are: 1.25 becomes 0.25
  // and -1.25 becomes -0.25. A phase that is not refined is left as given.
  if (atom.Param_No[11] != 0) atom.Value[11] -= std::trunc(atom.Value[11]);
}

// Assigns every field of call, because the same object is reused from one reflection to the next
// and an old value would otherwise survive.
void Set_Up_Call(Magnetic_Call& call, int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym,
                 int32_t icent, const V3& h_in, const Magnetic_Domain_Args* dom, Moment_Model model) {
  const Phase_Control& ph = Phase(phase);
  const int32_t ajbt = std::abs(ph.Jbt);
  // Without a Kvec in the domain arguments, reflection must be a valid entry of the pattern, since
  // its vector is read from there.
  call.K = dom != nullptr && dom->Kvec ? *dom->Kvec : Arr.IHKL(reflection, pattern);
  call.Rho = dom != nullptr && dom->Chirality ? -1.0f : 1.0f;
  call.Has_T = dom != nullptr && dom->Matrix.has_value();
  call.T = call.Has_T ? *dom->Matrix : Rot3I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  call.Twin = call.Has_T && dom->Option == 'T';
  call.H = h_in;
  // A twin law acts on the indices as a row vector, h T, so the columns of T are used.
  if (call.Twin)
    for (std::size_t i = 0; i < 3; ++i)
      call.H[i] = h_in[0] * static_cast<float>(call.T[0][i]) + h_in[1] * static_cast<float>(call.T[1][i]) +
                  h_in[2] * static_cast<float>(call.T[2][i]);
  const V3& h = call.H;

  call.Nops = std::clamp(nsym, 0, Max_Operators);
  call.C = icent;
  // The entry just after the nsym operators tells whether the centre reverses time; the bounds on
  // nsym protect that read.
  call.Anti = (ajbt == Abs_Jbt_Crystal_Magnetic || ajbt == Abs_Jbt_Modulated) && nsym >= 0 &&
              nsym < Max_Time_Rev && ph.Time_Rev[static_cast<std::size_t>(nsym)] == -1;
  if (call.Anti) {
    // The centre no longer simply doubles the cosine sums, so the call becomes acentric and the
    // operator model sums the partners one by one.
    call.C = 1;
    if (model == Moment_Model::Operators) call.Nops = std::min(2 * call.Nops, Max_Operators);
  }
  const int32_t k = call.K;
  const auto equiv = [&](int32_t kv) {
    // A vector outside the stored range counts as having no entry instead of reading past the
    // table.
    return kv >= 1 && kv <= std::min(ph.Nvk, Max_Kvectors)
               ? Kvec_Equiv_Minus[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(kv - 1)]
               : 0;
  };
  call.A = 1.0f;
  // The helix takes the half in every case; the other models take it when the phase has vectors
  // and either Hel is 1 or this vector has no entry in the table, or for the anti-centre of the
  // operator model.
  if (model == Moment_Model::Helix || (call.Anti && model == Moment_Model::Operators) ||
      (ph.Nvk != 0 && (ph.Hel == 1 || equiv(k) == 0)))
    call.A = 0.5f;
  // With Nvk = 4, vectors 1 and 2 give -1; 3 and 4 give +1 unless the table has an entry for them,
  // which gives -1 again. The integer division makes Nvk = 1 fall to the table.
  call.Sigma = k <= ph.Nvk / 2 ? -1.0f : (equiv(k) != 0 ? -1.0f : 1.0f);
  call.Metric = Phase_Axis_Metric(phase, pattern);
  call.Deriv = Atom_Derivatives_On(phase);

  // Rotated indices and phases of the operators (the inversion partners of
  // the anti-centre case follow the operators).
  call.Ops.assign(static_cast<std::size_t>(call.Nops), Operator_Terms{});
  for (int32_t s = 0; s < call.Nops; ++s) {
    Operator_Terms& o = call.Ops[static_cast<std::size_t>(s)];
    // The first operator is taken as the identity: its tables are not read and its translation
    // phase stays 0.
    if (s == 0) {
      o.hr = h;
      continue;
    }
    // With nsym = 4, position 5 is the partner of operator 1: the same rotation and translation,
    // with both hr and ht negated.
    const int32_t base = s < nsym ? s : s - nsym;
    const float inv = s < nsym ? 1.0f : -1.0f;
    const M3 r = To_Real(Mag_Rot_Table(ph.Rot_Num[static_cast<std::size_t>(base)]));
    const V3& t = ph.Op_Trans[static_cast<std::size_t>(base)];
    for (std::size_t m = 0; m < 3; ++m) o.hr[m] = inv * (h[0] * r[0][m] + h[1] * r[1][m] + h[2] * r[2][m]);
    o.ht = inv * (h[0] * t[0] + h[1] * t[1] + h[2] * t[2]);
  }
}

V3 Domain_Position(const Magnetic_Call& call, const Magnetic_Domain_Args* dom, const V3& x) {
  // Without a shift the position is returned as it is, even if a domain matrix is present;
  // Chain_Through_Domain must test the same condition.
  if (dom == nullptr || !dom->Shift) return x;
  const V3& t = *dom->Shift;
  V3 y{};
  for (std::size_t i = 0; i < 3; ++i)
    y[i] = static_cast<float>(call.T[i][0]) * x[0] + static_cast<float>(call.T[i][1]) * x[1] +
           static_cast<float>(call.T[i][2]) * x[2] + t[i];
  return y;
}

std::array<float, 3> Chain_Through_Domain(const Magnetic_Call& call, const Magnetic_Domain_Args* dom,
                                          const std::array<float, 3>& d) {
  if (dom == nullptr || !dom->Shift) return d;
  std::array<float, 3> r{};
  // Uses the transpose of T, since the gradient by x is T' times the gradient by T x + t; the
  // shift itself drops out.
  for (std::size_t l = 0; l < 3; ++l)
    r[l] = static_cast<float>(call.T[0][l]) * d[0] + static_cast<float>(call.T[1][l]) * d[1] +
           static_cast<float>(call.T[2][l]) * d[2];
  return r;
}

}  // namespace detail

Rot3I Mag_Rot_Table(int32_t code) {
  const int32_t n = std::abs(code);
  // An unknown code gives a matrix of zeros, so that such an operator adds nothing to the sums.
  if (n < 1 || n > 36) return Rot3I{};
  Rot3I r = vdl::symmetry::Model_Rotations[static_cast<std::size_t>(n - 1)];
  // A negative code is the same rotation with every element negated.
  if (code < 0)
    for (auto& row : r)
      for (int32_t& x : row) x = -x;
  return r;
}

Magnetic_Caches& Mag_Caches() { return Caches; }

void Ensure_Moments(int32_t phase, int32_t pattern, int32_t atom_offset, int32_t nat) {
  const std::size_t q = static_cast<std::size_t>(phase - 1);
  // Stricter than the test in the core: moments made for another pattern are made again. It
  // prepares the operator model, so it does not suit a helix phase.
  if (!Caches.Moments_Ready[q] || Caches.Moments_Pattern[q] != pattern || Caches.Mom_Coef_Re.empty())
    Prepare_Moments(phase, pattern, atom_offset, nat, Moment_Model::Operators);
}

// Tells whether moments still have to be prepared, without preparing them.
bool Moments_Pending(int32_t pattern, int32_t phase) {
  const Phase_Control& ph = Phase(phase);
  const std::size_t q = static_cast<std::size_t>(phase - 1);
  const int32_t ajbt = std::abs(ph.Jbt);
  if (!Caches.Moments_Ready[q]) return true;
  // The cone axis and the basis functions keep nothing beyond the flag.
  if (ajbt == Abs_Jbt_User_Magnetic || (ph.Isy == -2 && ph.Hel != 2)) return false;
  // Another pattern counts as pending just for crystal and magnetic phases with Isy 2; for the
  // rest a raised flag and sized arrays are enough.
  return Caches.Mom_Coef_Re.empty() ||
         (ajbt == Abs_Jbt_Crystal_Magnetic && ph.Isy == 2 && Caches.Moments_Pattern[q] != pattern);
}

// Needed after a change of moments, angles or cell: while a flag is up, the cached values are used
// and the atoms' parameters are not read again. The arrays keep their size.
void Clear_Moments_Ready() { Caches.Moments_Ready.fill(false); }

void Clear_Moments_Ready(int32_t phase) {
  if (phase >= 1 && phase <= Max_Phases) Caches.Moments_Ready[static_cast<std::size_t>(phase - 1)] = false;
}

Axis_Metric Phase_Axis_Metric(int32_t phase, int32_t pattern) {
  Axis_Metric m;
  const auto& cell = Phase_Pat(phase, pattern).Cell_Constants;
  const vdl::cell::Cell_Type& ct = Phase(phase).Cell;
  // The pattern's cell counts when all three lengths are positive; the angles follow the same
  // choice, so lengths and angles are not mixed from two cells.
  const bool given = cell[0] > 0.0f && cell[1] > 0.0f && cell[2] > 0.0f;
  for (std::size_t i = 0; i < 3; ++i) m.L[i] = given ? cell[i] : ct.Cell_Lengths[i];
  const float al = given ? cell[3] : ct.Cell_Angles[0];
  const float be = given ? cell[4] : ct.Cell_Angles[1];
  const float ga = given ? cell[5] : ct.Cell_Angles[2];
  m.Ca = std::cos(al * Deg);
  m.Cb = std::cos(be * Deg);
  m.Cg = std::cos(ga * Deg);
  return m;
}

V3 Cartesian_To_Axes(int32_t phase, const Axis_Metric& m, const V3& u) {
  // Goes through fractional components and then multiplies by the axis lengths, so the result
  // keeps the unit of the moment: on a cubic cell of 5, (1, 0, 0) becomes 0.2 and then 1 again.
  const V3 f = Mul(Phase(phase).Cell.Orth_Cr_cel, u);
  return {m.L[0] * f[0], m.L[1] * f[1], m.L[2] * f[2]};
}

// Returns |v|^2 less the squared component along the scattering vector, for v given along the cell
// axes. For an orthogonal cell with a = 2 and h = (1, 0, 0), s2 is 0.0625 and q is 4: v = (3, 0,
// 0) gives 9 - 4 * 1.5^2 = 0, while v = (0, 3, 0) gives the full 9.
Perp_Intensity Perpendicular_Intensity(const Axis_Metric& m, const V3& h, float s2, const V3& re,
                                       const V3& im, bool imaginary, bool gradients) {
  Perp_Intensity r;
  if (!(s2 > 0.0f)) return r;  // no scattering vector: no perpendicular part
  // With s2 = (sin(theta)/lambda)^2 this is d squared, which turns h . v into the component along
  // the unit scattering vector.
  const float q = 0.25f / s2;
  const auto part = [&](const V3& v, V3& grad) {
    const float len2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] +
                       2.0f * (v[0] * v[1] * m.Cg + v[0] * v[2] * m.Cb + v[1] * v[2] * m.Ca);
    const float hv = h[0] * v[0] / m.L[0] + h[1] * v[1] / m.L[1] + h[2] * v[2] / m.L[2];
    if (gradients) {
      const V3 gv{v[0] + v[1] * m.Cg + v[2] * m.Cb, v[0] * m.Cg + v[1] + v[2] * m.Ca,
                  v[0] * m.Cb + v[1] * m.Ca + v[2]};
      // Half the gradient is the metric applied to v less the projected part; the 2 comes from the
      // squares. Left at zero when gradients is false.
      for (std::size_t i = 0; i < 3; ++i) grad[i] = 2.0f * (gv[i] - q * hv * h[i] / m.L[i]);
    }
    return len2 - q * hv * hv;
  };
  r.Value = part(re, r.G_Re);
  // G_Im is filled just here, so callers must not use it after passing imaginary = false.
  if (imaginary) r.Value += part(im, r.G_Im);
  return r;
}

float Magnetic_Form_Factor(int32_t pattern, int32_t atom, float s2) {
  const int32_t n = std::abs(Atom_Species(atom, 2, pattern));
  // An atom without a magnetic species gets a constant factor of 1.
  if (n == 0) return 1.0f;
  const int32_t nscat = Pcr_Pat(pattern).NSCAT;
  // A negative NSCAT means that the first -NSCAT species are interpolated from tables, at 2000
  // sqrt(s2), so 500 for s2 = 0.0625; species beyond them use the formula below.
  if (nscat < 0 && n <= -nscat) {
    float v = 1.0f;
    Interp_Scatt_Factor(pattern, 2000.0f * std::sqrt(s2), n, v);
    return v;
  }
  const auto& c = Scatt(pattern, n).Scat_Table_Value;
  // Three exponentials and a constant; at s2 = 0 the factor is the sum of c[0], c[2], c[4] and
  // c[6].
  return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) + c[6];
}

bool Atom_Derivatives_On(int32_t phase) {
  // All three must hold: something is refined, the magnitude of ICRYG is below 2 and the atoms of
  // the phase are not fixed.
  return Pcr.NREFPAR != 0 && std::abs(Pcr.ICRYG) < 2 && !Phase(phase).Atoms_Fixed;
}

bool Vector_Matches(int32_t phase, int32_t v, int32_t k) {
  if (v == 0) return true;
  if (v > 0) return k == v;
  const Phase_Control& ph = Phase(phase);
  // A negative v stands for a pair of vectors. With v = -1 and Nvk = 4, sign 'Y' pairs vector 1
  // with 3, the block order; otherwise it is paired with the next one, 2.
  const int32_t partner = ph.Nvk_Sign == 'Y' ? -v + ph.Nvk / 2 : -v + 1;
  return k == -v || k == partner;
}

void Calc_StrFac_Magnetic(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                          int32_t atom_offset, int32_t icent, const V3& h, float s2, float& f2,
                          const Magnetic_Domain_Args* domain) {
  Magnetic_Core(pattern, reflection, phase, nsym, nat, atom_offset, icent, h, s2, f2, domain,
                Moment_Model::Operators);
}

void Magnetic_Value_From_Table(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                               int32_t atom_offset, int32_t icent, const V3& h, float s2, float& f2,
                               std::span<const float> form_factors, const Magnetic_Domain_Args* domain) {
  // Passing false keeps the parameter derivatives untouched, whatever the refinement settings are.
  Magnetic_Core(pattern, reflection, phase, nsym, nat, atom_offset, icent, h, s2, f2, domain,
                Moment_Model::Operators, form_factors, false);
}

void Calc_StrFac_Magnetic_Helix(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                                int32_t atom_offset, int32_t icent, const V3& h, float s2, float& f2,
                                const Magnetic_Domain_Args* domain) {
  // The ready flag does not record the model, so moments of a phase cached for the operator model
  // must be cleared before it is computed as a helix, and the other way round.
  Magnetic_Core(pattern, reflection, phase, nsym, nat, atom_offset, icent, h, s2, f2, domain,
                Moment_Model::Helix);
}

}  // namespace qd::structure_factors
