/*
 * Computes the nuclear and magnetic intensities of one reflection together, in one pass over atoms
 * and symmetry operators, and adds their parameter derivatives to the least-squares vector.
 * Calc_StrFac_NucMag_Joint collects positions and moments into a model with two callbacks and
 * hands it to NucMag_Two_Results. That fills one Work entry per atom, adds the entries into totals
 * and turns the totals into intensities. Derivatives come last, in Add_Joint_Derivatives, because
 * each atom's derivative needs the totals over the atoms as well as its own sums in Work.
 */
#include "qd/structure_factors/nucmag_joint.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"

namespace qd::structure_factors {
namespace {

using V3 = vdl::math3d::Vec3<float>;
using M3 = vdl::math3d::Mat3<float>;

constexpr float Two_Pi = 6.2831855f;
constexpr float Pi = 3.1415927f;
constexpr double Mag_Length = 0.26954200863838196;

// One atom's part of one reflection. In the notes below h' is the index turned by an operator, D
// the anisotropic damping exp(-b), and g the six products of h' components in the order 11 22 33
// 12 13 23.
struct Atom_Sums {
  bool Magnetic = false;
  float Cr = 0.0f, Sr = 0.0f;       // nuclear operator sums
  std::array<float, 3> X1{}, X3{};  // sum D sin h', sum D cos h'
  std::array<float, 6> Y1{}, Y3{};  // sum D cos g, sum D sin g (betas)
  // w and w2 are occupancy times isotropic damping times f and f''; w0 and w02 leave the occupancy
  // out, so the occupancy derivative needs no division and holds at zero occupancy.
  float w = 0.0f, w2 = 0.0f, w0 = 0.0f, w02 = 0.0f;
  M3 Cm{}, Sm{};                   // magnetic sums
  std::array<M3, 3> dCm{}, dSm{};  // their position derivatives (2 pi included)
  bool Betas = false;              // a beta of a magnetic atom is refined: the sums below are formed
  std::array<M3, 6> bCm{}, bSm{};  // their beta derivatives (beta11 22 33 12 13 23)
  // The magnetic weight with and without occupancy, split for the same reason as w and w0.
  float p = 0.0f, p0 = 0.0f;
};

// Per thread: the reflections of a pattern may be computed on several
// threads at once.
thread_local std::vector<Atom_Sums> Work;

// Rotations act on fractional components, moments are stored along unit vectors of the axes, hence
// the division by L before and the product after. With L = (4, 5, 6) and only m[0][1] = 1, d = (0,
// 5, 0) gives (4, 0, 0). No L may be zero.
V3 Apply(const M3& m, const V3& d, const std::array<float, 3>& L) {
  V3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    r[i] = L[i] * (m[i][0] * d[0] / L[0] + m[i][1] * d[1] / L[1] + m[i][2] * d[2] / L[2]);
  return r;
}

float Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// The magnetic amplitude is linear in the moment, so its change for a moment change d is the
// operator sum applied to d; the dot product with the gradient turns that into an intensity
// change. Putting differentiated matrices in Cm and Sm gives the derivative by another parameter
// through the same call.
float Moment_Gradient::operator()(const V3& d) const {
  float r = Dot(G_Re, Apply(Cm, d, L)) * p;
  if (Imaginary) r += Dot(G_Im, Apply(Sm, d, L)) * p;
  return r;
}

namespace {

// The magnetic rotations of the nops operators of group g, turned by a
// domain matrix tm acting on moments (has_t, not a twin).
std::vector<M3> Domain_Magnetic_Rotations(const vdl::magnetic::Magnetic_Space_Group_Type& g, int32_t nops,
                                          bool has_t, bool twin, const Rot3I& tm) {
  std::vector<M3> rm(static_cast<std::size_t>(nops));
  // The result has nops entries even if the group lists fewer magnetic operators, so the operator
  // loop can index it freely.
  for (int32_t s = 0; s < nops && s < static_cast<int32_t>(g.Mag_Ops.size()); ++s) {
    const Rot3I& r = g.Mag_Ops[static_cast<std::size_t>(s)].Rotation;
    M3& m = rm[static_cast<std::size_t>(s)];
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) {
        float v = 0.0f;
        if (has_t && !twin) {
          // This is the transpose of tm times the rotation: with an identity rotation, m[0][1]
          // equals tm[1][0]. A twin keeps the plain rotation because its matrix has already turned
          // the reflection index instead.
          for (std::size_t k = 0; k < 3; ++k) v += static_cast<float>(tm[k][i]) * static_cast<float>(r[k][j]);
        } else {
          v = static_cast<float>(r[i][j]);
        }
        m[i][j] = v;
      }
  }
  return rm;
}

// The operator sums of one atom (values v at r) for reflection h over the
// nops operators: nuclear, with their derivative sums, and magnetic
// through the rotations rm.
void Sum_Over_Operators(const vdl::magnetic::Magnetic_Space_Group_Type& g, int32_t nops, const V3& h,
                        const V3& r, const Atom_Params& at, const std::vector<M3>& rm, bool nuclear,
                        bool acentric, bool deriv, Atom_Sums& w) {
  const auto& v = at.Value;
  for (int32_t s = 0; s < nops; ++s) {
    const vdl::symmetry::Sym_Op& op = g.Sym_Ops[static_cast<std::size_t>(s)];
    V3 hr{};
    // The index is multiplied from the left, h' = h R, so that h'.r equals h.(R r) and the atom
    // itself need not be moved for each operator.
    for (std::size_t m = 0; m < 3; ++m)
      hr[m] = h[0] * static_cast<float>(op.Rotation[0][m]) + h[1] * static_cast<float>(op.Rotation[1][m]) +
              h[2] * static_cast<float>(op.Rotation[2][m]);
    const float ht = h[0] * op.Translation[0] + h[1] * op.Translation[1] + h[2] * op.Translation[2];
    const std::array<float, 6> gq = {hr[0] * hr[0], hr[1] * hr[1], hr[2] * hr[2],
                                     hr[0] * hr[1], hr[0] * hr[2], hr[1] * hr[2]};
    // Off-diagonal betas occur twice in the symmetric quadratic form, hence the factor 2. The six
    // values enter whatever N_t is, and D is 1 when they are all zero.
    const float b = v[12] * gq[0] + v[13] * gq[1] + v[14] * gq[2] +
                    2.0f * (v[15] * gq[3] + v[16] * gq[4] + v[17] * gq[5]);
    const float d = std::exp(-b);
    const float phi = Two_Pi * (hr[0] * r[0] + hr[1] * r[1] + hr[2] * r[2] + ht);
    const float dc = d * std::cos(phi), ds = d * std::sin(phi);
    if (nuclear) {
      w.Cr += dc;
      // With an inversion centre the sine parts of paired images cancel, so Sr, X3 and Y3 stay
      // zero and the formulas that use them need no separate case.
      if (acentric) w.Sr += ds;
      if (deriv) {
        for (std::size_t m = 0; m < 3; ++m) {
          w.X1[m] += ds * hr[m];
          if (acentric) w.X3[m] += dc * hr[m];
        }
        for (std::size_t m = 0; m < 6; ++m) {
          w.Y1[m] += dc * gq[m];
          if (acentric) w.Y3[m] += ds * gq[m];
        }
      }
    }
    if (w.Magnetic) {
      const M3& mm = rm[static_cast<std::size_t>(s)];
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 3; ++k) {
          w.Cm[i][k] += dc * mm[i][k];
          w.Sm[i][k] += ds * mm[i][k];
          if (!deriv) continue;
          for (std::size_t l = 0; l < 3; ++l) {
            // The derivative of D cos(phi) by coordinate l is -2 pi h'_l D sin(phi), and that of
            // the sine is +2 pi h'_l D cos(phi). The factor 2 pi is included here, whereas X1 and
            // X3 get it only when the derivatives are formed.
            w.dCm[l][i][k] -= Two_Pi * hr[l] * ds * mm[i][k];
            w.dSm[l][i][k] += Two_Pi * hr[l] * dc * mm[i][k];
          }
          if (!w.Betas) continue;
          // d(exp(-b))/d(beta_m) = -g_m exp(-b), the cross terms counted twice.
          for (std::size_t m = 0; m < 6; ++m) {
            const float gm = m >= 3 ? 2.0f * gq[m] : gq[m];
            w.bCm[m][i][k] -= gm * dc * mm[i][k];
            w.bSm[m][i][k] -= gm * ds * mm[i][k];
          }
        }
    }
  }
}

// The nuclear sums of the weighted atoms: cosine (1 of f, 2 of f'') and
// sine (3 of f'', 4 of f).
struct Nuclear_Sums {
  float a1 = 0.0f, a2 = 0.0f, b3 = 0.0f, b4 = 0.0f;
};

// The derivatives of both intensities by the refined parameters of the
// natoms atoms from atom_offset: the nuclear ones (F = A + iB, single: in
// its single-crystal form) and the magnetic ones through the gradients pi
// (axes L), positions chained through a domain shift (tm).
void Add_Joint_Derivatives(int32_t natoms, int32_t atom_offset, float s2, bool nuclear, bool single,
                           bool acentric, float A, float B, const Nuclear_Sums& sums, const V3& L,
                           const Perp_Intensity& pi, const Magnetic_Domain_Args* dom, const Rot3I& tm,
                           const Two_Result_Model& model) {
  const float a1 = sums.a1, a2 = sums.a2, b3 = sums.b3, b4 = sums.b4;
  for (int32_t j = 1; j <= natoms; ++j) {
    const int32_t gat = atom_offset + j;
    const Atom_Params& at = Atom(gat);
    const Atom_Sums& w = Work[static_cast<std::size_t>(j - 1)];
    const V3& m = model.Moments[static_cast<std::size_t>(j - 1)];
    // Nuclear terms: positions, Biso, occupancy and (N_t above 1) betas.
    std::array<float, 3> dpos{};
    float dbiso = 0.0f, docc = 0.0f;
    std::array<float, 6> dbeta{};
    if (nuclear) {
      // Takes the changes of this atom's cosine and sine sums and returns the change of the
      // nuclear intensity. The single-crystal form differentiates A^2 + B^2, the other the sum of
      // four squares; it must match the choice made for f2_nuclear.
      const auto grad = [&](float dcr, float dsr, float ww, float ww2) {
        // d(F2)/d of the operator sums of this atom times the weights.
        if (single) return 2.0f * (A * (ww * dcr - ww2 * dsr) + B * (ww2 * dcr + ww * dsr));
        return 2.0f * (a1 * ww * dcr + b4 * ww * dsr + a2 * ww2 * dcr + b3 * ww2 * dsr);
      };
      for (std::size_t c = 0; c < 3; ++c) dpos[c] = grad(-Two_Pi * w.X1[c], Two_Pi * w.X3[c], w.w, w.w2);
      // Biso enters only through exp(-Biso s2), so its derivative is -s2 times the response to the
      // atom's whole contribution, with no extra operator sum.
      dbiso = -s2 * grad(w.Cr, w.Sr, w.w, w.w2);
      docc = grad(w.Cr, w.Sr, w.w0, w.w02);
      for (std::size_t c = 0; c < 6; ++c) {
        const float mm = c >= 3 ? 2.0f : 1.0f;
        dbeta[c] = -mm * grad(w.Y1[c], w.Y3[c], w.w, w.w2);
      }
    }
    Moment_Gradient mg;
    if (w.Magnetic) {
      mg.Cm = w.Cm;
      mg.Sm = w.Sm;
      mg.p = w.p;
      mg.L = L;
      mg.G_Re = pi.G_Re;
      mg.G_Im = pi.G_Im;
      mg.Imaginary = acentric;
      // The response to the atom's full moment is the response to scaling its amplitude, which is
      // what Biso needs; with p0 in place of p it gives the occupancy derivative.
      const float whole = mg(m);
      for (std::size_t c = 0; c < 3; ++c) {
        Moment_Gradient dg = mg;
        dg.Cm = w.dCm[c];
        dg.Sm = w.dSm[c];
        dpos[c] += dg(m);
      }
      dbiso += -s2 * whole;
      Moment_Gradient g0 = mg;
      g0.p = w.p0;
      docc += g0(m);
      // The beta sums are filled only when Betas is set, so the loop is skipped otherwise.
      for (std::size_t c = 0; c < 6 && w.Betas; ++c) {
        Moment_Gradient dg = mg;
        dg.Cm = w.bCm[c];
        dg.Sm = w.bSm[c];
        dbeta[c] += dg(m);
      }
    }
    if (!nuclear && !w.Magnetic) continue;
    // Positions moved by a domain shift take the chain rule through T.
    for (int32_t c = 1; c <= 3; ++c) {
      // The sums were taken at y = T r + t, so the derivative by r_l is the sum over i of T[i][l]
      // times that by y_i. The result goes into d, not back into dpos, since the next components
      // still need the unchanged values.
      float d = dpos[static_cast<std::size_t>(c - 1)];
      if (dom != nullptr && dom->Shift) {
        const std::size_t l = static_cast<std::size_t>(c - 1);
        d = static_cast<float>(tm[0][l]) * dpos[0] + static_cast<float>(tm[1][l]) * dpos[1] +
            static_cast<float>(tm[2][l]) * dpos[2];
      }
      if (model.Position_Derivative) model.Position_Derivative(gat, c, d);
    }
    const auto add = [&](int32_t col, float d) {
      // Columns count from 1. Parameter number 0 means not refined; otherwise the derivative is
      // scaled by the code multiplier and added, so several atoms can share one parameter.
      const int32_t n = at.Param_No[static_cast<std::size_t>(col - 1)];
      if (n != 0) Deriv(n) += at.Code[static_cast<std::size_t>(col - 1)] * d;
    };
    add(4, dbiso);
    add(5, docc);
    // A purely magnetic reflection adds beta derivatives only if the magnetic beta sums were
    // formed; a nuclear one adds them for any N_t above 1.
    if ((nuclear || w.Betas) && at.N_t > 1)
      for (int32_t c = 13; c <= 18; ++c) add(c, dbeta[static_cast<std::size_t>(c - 13)]);
    if (w.Magnetic && model.Moment_Derivative) model.Moment_Derivative(gat, mg);
  }
}

}  // namespace

void NucMag_Two_Results(int32_t pattern, int32_t reflection, int32_t phase, int32_t nat, int32_t atom_offset,
                        int32_t icent, const V3& h_in, float s2, float& f2_nuclear, float& f2_magnetic,
                        const Magnetic_Domain_Args* dom, const Two_Result_Model& model) {
  const Phase_Control& ph = Phase(phase);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const vdl::magnetic::Magnetic_Space_Group_Type& g = ph.Mag_Spg;
  // A non-negative Parts overrides the reflection's own tag. Tag 0 asks for the nuclear part, 2
  // for both, and other values for the magnetic part alone; a Mag_Only phase with tag 0 therefore
  // gives two zeros.
  const int32_t tag = model.Parts >= 0 ? model.Parts : Arr.IHKL(reflection, pattern);
  const bool nuclear = (tag == 0 || tag == 2) && !ph.Mag_Only;
  const bool magnetic = tag != 0;
  const bool acentric = icent == 1;
  const bool deriv = Atom_Derivatives_On(phase);
  const bool has_t = dom != nullptr && dom->Matrix.has_value();
  const Rot3I tm = has_t ? *dom->Matrix : Rot3I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const bool twin = has_t && dom->Option == 'T';
  V3 h = h_in;
  // A twin turns the index once here, h T, and everything below uses the turned h.
  if (twin)
    for (std::size_t i = 0; i < 3; ++i)
      h[i] = h_in[0] * static_cast<float>(tm[0][i]) + h_in[1] * static_cast<float>(tm[1][i]) +
             h_in[2] * static_cast<float>(tm[2][i]);
  const Axis_Metric metric = Phase_Axis_Metric(phase, pattern);
  // The lower of the two counts keeps the indexing of Sym_Ops within its range.
  const int32_t nops = std::clamp(std::min<int32_t>(g.Multip, static_cast<int32_t>(g.Sym_Ops.size())), 0,
                                  Max_Operators);

  // The magnetic rotations, turned by a domain matrix acting on moments.
  const std::vector<M3> rm = Domain_Magnetic_Rotations(g, nops, has_t, twin, tm);
  const int32_t natoms = std::max(nat, 0);
  // Resets the sums left by the previous reflection on this thread; the code below only adds to
  // them.
  Work.assign(static_cast<std::size_t>(natoms), Atom_Sums{});
  const int32_t jtyp = std::abs(pp.Jtyp);
  Nuclear_Sums sums;
  float &a1 = sums.a1, &a2 = sums.a2, &b3 = sums.b3, &b4 = sums.b4;
  V3 re_m{}, im_m{};
  for (int32_t j = 1; j <= natoms; ++j) {
    const int32_t gat = atom_offset + j;
    const Atom_Params& at = Atom(gat);
    Atom_Sums& w = Work[static_cast<std::size_t>(j - 1)];
    const auto& v = at.Value;
    V3 r = model.Positions[static_cast<std::size_t>(j - 1)];
    // Only a domain with a shift moves the atoms. If it has no matrix, tm is the identity and the
    // step is a plain translation.
    if (dom != nullptr && dom->Shift) {
      const V3& t = *dom->Shift;
      V3 y{};
      for (std::size_t i = 0; i < 3; ++i)
        y[i] = static_cast<float>(tm[i][0]) * r[0] + static_cast<float>(tm[i][1]) * r[1] +
               static_cast<float>(tm[i][2]) * r[2] + t[i];
      r = y;
    }
    // Magnetic and Betas must be set before Sum_Over_Operators, which reads them to decide which
    // sums to form.
    w.Magnetic = magnetic && (at.N_t == 1 || at.N_t == 3);
    w.Betas = false;
    for (int32_t c = 13; c <= 18 && deriv && w.Magnetic && at.N_t == 3; ++c)
      w.Betas = w.Betas || at.Param_No[static_cast<std::size_t>(c - 1)] != 0;
    const float tiso = std::exp(-v[3] * s2);
    if (nuclear) {
      float f = 1.0f, fpp = 0.0f;
      Species_Form_Factor(pattern, Atom_Species(gat, 1, pattern), jtyp, s2, f, fpp);
      w.w0 = tiso * f;
      w.w02 = tiso * fpp;
      w.w = v[4] * w.w0;
      w.w2 = v[4] * w.w02;
    }
    if (w.Magnetic) {
      const float f = Magnetic_Form_Factor(pattern, gat, s2);
      w.p0 = static_cast<float>(Mag_Length * static_cast<double>(tiso) * static_cast<double>(f));
      w.p = static_cast<float>(Mag_Length * static_cast<double>(v[4]) * static_cast<double>(tiso) *
                               static_cast<double>(f));
    }
    Sum_Over_Operators(g, nops, h, r, at, rm, nuclear, acentric, deriv, w);
    if (nuclear) {
      a1 += w.w * w.Cr;
      a2 += w.w2 * w.Cr;
      b3 += w.w2 * w.Sr;
      b4 += w.w * w.Sr;
    }
    if (w.Magnetic) {
      const V3& m = model.Moments[static_cast<std::size_t>(j - 1)];
      // The rotations were summed first and meet the moment only here, which linearity allows: one
      // product per atom instead of one per operator.
      const V3 cr = Apply(w.Cm, m, metric.L), sr = Apply(w.Sm, m, metric.L);
      for (std::size_t i = 0; i < 3; ++i) {
        re_m[i] += w.p * cr[i];
        im_m[i] += w.p * sr[i];
      }
    }
  }

  f2_nuclear = 0.0f;
  f2_magnetic = 0.0f;
  // A and B are the real and imaginary parts of the sum of (w + i w2)(Cr + i Sr).
  const float A = a1 - b3, B = a2 + b4;
  const bool single = std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2;
  if (nuclear) {
    Arr.ASFA(reflection, pattern) = A;
    Arr.BSFA(reflection, pattern) = B;
    if (Pcr_Pat(pattern).JFOU != 0 || Pcr.JCIL == -5 || Pcr.JCIL == -4 || Pcr.JCIL == -1) {
      const float q = A * A + B * B;
      // The arcsine covers only -pi/2 to pi/2, so a negative A is reflected through pi and
      // negative results move up by 2 pi. A = -1, B = 1 gives 2.356; A = 1, B = -1 gives 5.498.
      // For a tiny q the phase is 0 or pi by the sign of A.
      float u = std::abs(q) >= 1.0e-5f ? B / std::sqrt(q) : 0.0f;
      u = std::clamp(u, -1.0f, 1.0f);
      const float phi0 = std::abs(q) >= 1.0e-6f ? std::asin(u) : 0.0f;
      float fh = A < 0.0f ? Pi - phi0 : phi0;
      if (fh < 0.0f) fh += Two_Pi;
      Arr.FHASEN(reflection, pattern) = fh;
    }
    // The four squares are the mean over h and -h, where b3 and b4 change sign. With a1 = 3, b3 =
    // 1, a2 = 1, b4 = 2 the two intensities are 13 and 17, and the squares sum to 15.
    f2_nuclear = single ? A * A + B * B : a1 * a1 + b3 * b3 + a2 * a2 + b4 * b4;
  }
  Perp_Intensity pi;
  if (magnetic) {
    pi = Perpendicular_Intensity(metric, h, s2, re_m, im_m, acentric, deriv);
    f2_magnetic = pi.Value;
  }
  // A reflection without magnetic part stores zeros, so no amplitude from an earlier calculation
  // remains.
  if (reflection >= 1 && Arr.Mhv.Allocated())
    for (int32_t i = 1; i <= 3; ++i)
      Arr.Mhv(i, reflection) = magnetic ? std::complex<float>(re_m[static_cast<std::size_t>(i - 1)],
                                                              im_m[static_cast<std::size_t>(i - 1)])
                                        : std::complex<float>();
  if (!deriv) return;

  Add_Joint_Derivatives(natoms, atom_offset, s2, nuclear, single, acentric, A, B, sums, metric.L, pi, dom, tm,
                        model);
}

void Calc_StrFac_NucMag_Joint(int32_t pattern, int32_t reflection, int32_t phase, int32_t nat,
                              int32_t atom_offset, int32_t icent, const V3& h, float s2, float& f2_nuclear,
                              float& f2_magnetic, const Magnetic_Domain_Args* domain, int32_t parts) {
  // Must come before the moment caches are read below.
  Ensure_Moments(phase, pattern, atom_offset, nat);
  const int32_t natoms = std::max(nat, 0);
  thread_local std::vector<V3> pos, mom;
  pos.assign(static_cast<std::size_t>(natoms), V3{});
  mom.assign(static_cast<std::size_t>(natoms), V3{});
  const Magnetic_Caches& c = Mag_Caches();
  for (int32_t j = 1; j <= natoms; ++j) {
    const Atom_Params& at = Atom(atom_offset + j);
    pos[static_cast<std::size_t>(j - 1)] = {at.Value[0], at.Value[1], at.Value[2]};
    mom[static_cast<std::size_t>(j - 1)] = c.Mom_Coef_Re[static_cast<std::size_t>(atom_offset + j - 1)];
  }
  const bool spherical = Phase(phase).Jbt < 0;
  Two_Result_Model model;
  model.Parts = parts;
  model.Positions = pos;
  model.Moments = mom;
  const auto own = [](int32_t g, int32_t col, float d) {
    const Atom_Params& at = Atom(g);
    const int32_t n = at.Param_No[static_cast<std::size_t>(col - 1)];
    if (n != 0) Deriv(n) += at.Code[static_cast<std::size_t>(col - 1)] * d;
  };
  model.Position_Derivative = own;
  // Each refined moment column supplies a direction in which the moment changes: a cached
  // derivative vector for spherical input, otherwise the unit vector of that axis, so column 7
  // gives (0, 1, 0).
  model.Moment_Derivative = [&](int32_t g, const Moment_Gradient& mg) {
    const auto& md = Mag_Caches().Mom_Deriv[static_cast<std::size_t>(g - 1)];
    for (int32_t q = 6; q <= 8; ++q) {
      if (Atom(g).Param_No[static_cast<std::size_t>(q - 1)] == 0) continue;
      V3 d{};
      if (spherical) {
        d = q == 6 ? md[0] : q == 7 ? md[2] : md[3];
      } else {
        d[static_cast<std::size_t>(q - 6)] = 1.0f;
      }
      own(g, q, mg(d));
    }
  };
  NucMag_Two_Results(pattern, reflection, phase, nat, atom_offset, icent, h, s2, f2_nuclear, f2_magnetic,
                     domain, model);
}

}  // namespace qd::structure_factors
