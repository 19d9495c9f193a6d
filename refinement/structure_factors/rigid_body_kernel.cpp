#include "qd/structure_factors/rigid_body_kernel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/rigid_body/rigid_body.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/rigid_body_internal.hpp"

namespace qd::structure_factors {
namespace {

namespace rb = qd::rigid_body;
namespace m3 = vdl::math3d;
using Cx = std::complex<double>;

constexpr double Two_Pi = 6.283185307179586;
constexpr double Two_Pi2 = 19.739208802178716;

// The cosine and sine sums over the operators of one atom, sum fo T cos
// phi and sum fo T sin phi (fo the object factor, 1 for atoms; the sine sum
// only for acentric phases), or the derivatives of both.
struct Pair {
  Cx c{}, s{};
};

// The operator sums of one atom and their derivatives with respect to the
// fractional position, the six betas (off-diagonal ones counted once), the
// parameters of an object (columns 19-64) and the 21 TLS slots of its
// group.
struct Atom_Work {
  double f = 0.0, fpp = 0.0, tiso = 0.0, q = 0.0;  // q = occupancy tiso
  Pair C{};
  std::array<Pair, 3> dX{};
  std::array<Pair, 6> dY{};
  std::array<Pair, 46> dO{};
  std::array<Pair, 21> dT{};
  std::array<Pair, 3> dR{};            // over the Cartesian point of the TLS displacement
  const rb::Group* Tls = nullptr;      // the TLS group whose tensors displace the atom
  bool Object = false;                 // a user object (negative species)
  double dF_Pos[3] = {0.0, 0.0, 0.0};  // dF2 over the fractional position
};

// Per thread: the reflections of a pattern may be computed on several
// threads at once.
thread_local std::vector<Atom_Work> Work;

void Add_Deriv(int32_t a, int32_t k, double d) {
  const int32_t n = Atom_Param_No(a, k);
  if (n != 0) Deriv(n) += static_cast<float>(static_cast<double>(Atom_Code(a, k)) * d);
}

void Add_Phase_Deriv(int32_t phase, int32_t slot, int32_t pattern, double d) {
  if (slot < 1 || slot > Phase_Slots) return;
  const int32_t n = Phase_Param_No(phase, slot, pattern);
  if (n != 0) Deriv(n) += static_cast<float>(static_cast<double>(Phase_Code(phase, slot, pattern)) * d);
}

std::string Two_Chars(const std::string& type) {
  std::string t = type.substr(0, std::min<std::size_t>(type.size(), 2));
  t.resize(2, ' ');
  return t;
}

// The set-up of the phase when the model has changed since its last one:
// the full one for the kernel with derivatives, any for the other.
void Check_Setup(int32_t pattern, int32_t phase, int32_t nat, int32_t atom_offset, bool full) {
  rb::Size_Rigid_Groups(std::max(atom_offset + nat, 1), std::max(Pcr.NPHASE, phase));
  if (rb::RB.Serial_Seen != rb::Model_Serial) {
    std::fill(rb::RB.RB_READY.begin(), rb::RB.RB_READY.end(), 0);
    rb::RB.Serial_Seen = rb::Model_Serial;
  }
  const int32_t ready = rb::RB.RB_READY[static_cast<std::size_t>(phase - 1)];
  // A reduced set-up lacks the TLS tensors and generated groups.
  if (full ? ready != 1 : ready == 0) {
    if (full)
      Setup_Rigid_Groups(pattern, phase, nat, atom_offset);
    else
      Setup_Atom_Groups(phase, nat, atom_offset);
    detail::Place_Molecule_Atoms(phase);
  }
}

// The first atom of the group of atom a.
int32_t Group_Head(int32_t a, int32_t atom_offset) {
  while (a > atom_offset + 1 && rb::RB.AT_GRPNUM[static_cast<std::size_t>(a - 1)] != 1) --a;
  return a;
}

// The derivatives over the internal coordinates of the molecule atoms up to
// atom a of the chain that starts at head, for the Cartesian gradient g at a.
void Add_Chain_Derivs(int32_t head, int32_t a, const rb::M3& euler, const std::array<double, 3>& g) {
  const rb::Rigid_Groups& st = rb::RB;
  std::size_t mi = 0;
  while (mi < st.CHAIN_FIRST.size() && st.CHAIN_FIRST[mi] != head) ++mi;
  if (mi >= st.CHAIN_DX.size()) return;
  const std::size_t n = static_cast<std::size_t>(st.CHAIN_NAT[mi]);
  const std::size_t k = static_cast<std::size_t>(a - head);
  const std::vector<rb::V3>& dx = st.CHAIN_DX[mi];
  if (k >= n || dx.size() < n * n * 3) return;
  for (std::size_t j = 1; j <= k; ++j)
    for (std::size_t c = 0; c < 3; ++c) {
      const rb::V3 d = m3::Mat_Vec(euler, dx[(k * n + j) * 3 + c]);
      Add_Deriv(head + static_cast<int32_t>(j), 9 + static_cast<int32_t>(c),
                g[0] * d[0] + g[1] * d[1] + g[2] * d[2]);
    }
}

// A gradient sign g over the Cartesian position of atom r handed to the
// parameters that move it: its fractional position when free; else the
// origin (through dtrans), the angles and the internal coordinates of its
// group. Satellite atoms pass nothing further.
void Push_Reference_Gradient(int32_t r, const rb::V3& g, double sign, int32_t atom_offset, const rb::M3& cr,
                             std::vector<std::array<double, 3>>& dtrans) {
  const rb::Rigid_Groups& st = rb::RB;
  const std::size_t ir = static_cast<std::size_t>(r - 1);
  std::array<double, 3> gf{};
  for (std::size_t m = 0; m < 3; ++m) gf[m] = sign * (cr[0][m] * g[0] + cr[1][m] * g[1] + cr[2][m] * g[2]);
  const int32_t rg = st.AT_GROUP[ir];
  if (st.AT_GRPNUM[ir] == 0 || rg <= 0) {
    for (int32_t m = 0; m < 3; ++m) Add_Deriv(r, 1 + m, gf[static_cast<std::size_t>(m)]);
    return;
  }
  const rb::Group& grp = st.Groups[static_cast<std::size_t>(rg - 1)];
  if (std::abs(grp.Kind) == 2) return;
  const auto dot = [&](const rb::V3& d) { return sign * (g[0] * d[0] + g[1] * d[1] + g[2] * d[2]); };
  for (std::size_t m = 0; m < 3; ++m) dtrans[static_cast<std::size_t>(rg - 1)][m] += gf[m];
  const int32_t head = Group_Head(r, atom_offset);
  const std::array<int32_t, 3> angle_slot = {At_Rb_Theta, At_Rb_Phi, At_Rb_Chi};
  for (std::size_t k = 0; k < 3; ++k)
    Add_Deriv(head, angle_slot[k], dot(m3::Mat_Vec(grp.DM_Rot[k], st.AT_LOCAL[ir])));
  if (std::abs(grp.Kind) == 4) {
    Add_Chain_Derivs(head, r, grp.M_Rot, {sign * g[0], sign * g[1], sign * g[2]});
    return;
  }
  const Atom_Params& ra = Atom(r);
  const rb::M3 jr = m3::Mat_Mul(grp.M_Rot, rb::Internal_Jacobian(ra.Mag == 1 || ra.Mag == 2 ? ra.Mag : 0,
                                                                 {ra.Value[8], ra.Value[9], ra.Value[10]}));
  for (int32_t k = 0; k < 3; ++k) {
    const std::size_t kk = static_cast<std::size_t>(k);
    Add_Deriv(r, 9 + k, dot({jr[0][kk], jr[1][kk], jr[2][kk]}));
  }
}

// What the steps of one reflection share: its arguments, the phase with its
// groups, and whether derivatives are formed. Built once per call.
struct Reflection_Frame {
  int32_t pattern, phase, nsym, atom_offset, natoms, jtyp;
  bool acentric, deriv;
  const vdl::math3d::Vec3<float>& h;
  float s2;
  const rb::Rigid_Groups& st;
  const Phase_Control& ph;
  const rb::M3& n_mat;  // the orthogonalisation matrix of the cell
};

// The structure factor F(h) = Pc + i Ps and the Friedel mean or
// single-crystal |F|^2 that the derivatives are taken of.
struct F2_Gradient {
  Cx F, Pc, Ps;
  double K;     // Sf_Mult_Sq
  bool single;  // |F(h)|^2, else the Friedel mean
};

// dF2 of the change d of an atom's sums weighted by z (q (f + i f'') for
// its positions, or the derivative of that weight).
inline double dF2_Of(const F2_Gradient& g, const Cx& z, const Pair& d) {
  if (g.single) return 2.0 * g.K * std::real(std::conj(g.F) * z * (d.c + Cx(0.0, 1.0) * d.s));
  return 2.0 * g.K * std::real(std::conj(g.Pc) * z * d.c + std::conj(g.Ps) * z * d.s);
}
inline double dF2_Of(const F2_Gradient& g, const Atom_Work& w, const Pair& d) {
  return dF2_Of(g, w.q * Cx(w.f, w.fpp), d);
}

inline double Dot(const std::array<double, 3>& g, const rb::V3& d) {
  return g[0] * d[0] + g[1] * d[1] + g[2] * d[2];
}

// The displacement of atom a (index ia): its betas when free, or 2 pi^2 N U
// N^t of the tensors of its TLS group (its own, or that of the reference
// group of its satellite) at its Cartesian point r_tls relative to the
// group's centre of mass, with w.Tls set; zero betas otherwise.
inline std::array<double, 6> Displacement_Betas(const Reflection_Frame& f, std::size_t ia, bool free_atom,
                                                const Atom_Params& atom, Atom_Work& w, rb::V3& r_tls) {
  const rb::Rigid_Groups& st = f.st;
  const rb::M3& n_mat = f.n_mat;
  const auto& par = atom.Value;
  const int32_t gn = st.AT_GROUP[ia];
  std::array<double, 6> beta{};
  if (free_atom) {
    for (std::size_t m = 0; m < 6; ++m) beta[m] = par[12 + m];
  } else if (gn > 0) {
    const rb::Group& g = st.Groups[static_cast<std::size_t>(gn - 1)];
    const rb::Group* t = nullptr;
    rb::V3 r = st.AT_CART[ia];
    if (std::abs(g.Kind) == 5) {
      t = &g;
    } else if (std::abs(g.Kind) == 2 && g.Ref > 0 &&
               std::abs(st.Groups[static_cast<std::size_t>(g.Ref - 1)].Kind) == 5) {
      t = &st.Groups[static_cast<std::size_t>(g.Ref - 1)];
      const rb::V3& ref = st.AT_CART[static_cast<std::size_t>(g.Ref_Atom[0] - 1)];
      for (std::size_t k = 0; k < 3; ++k) r[k] += ref[k];
    }
    if (t) {
      w.Tls = t;
      for (std::size_t k = 0; k < 3; ++k) r_tls[k] = r[k] - t->Com[k];
      const std::array<double, 6> u6 = rb::TLS_U(t->T, t->L, t->S, r_tls);
      const double u[3][3] = {{u6[0], u6[3], u6[4]}, {u6[3], u6[1], u6[5]}, {u6[4], u6[5], u6[2]}};
      double wm[3][3] = {};
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) {
          double v = 0.0;
          for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) v += n_mat[p][k] * u[k][l] * n_mat[q][l];
          wm[p][q] = Two_Pi2 * v;
        }
      beta = {wm[0][0], wm[1][1], wm[2][2], wm[0][1], wm[0][2], wm[1][2]};
    }
  }
  return beta;
}

// The ATOM and BETA lines of atom j of the phase in its orientation file.
void Write_Orientation_Atom(int unit, const Atom_Params& atom, int32_t j, const std::array<double, 6>& beta) {
  const auto& par = atom.Value;
  records::Write_Formatted(
      unit, "(A,A2,I2,3F8.5,/,A,A2,I2,1X,6F8.5)",
      {"ATOM      ", Two_Chars(atom.Atom_Type), j, par[0], par[1], par[2], "BETA      ",
       Two_Chars(atom.Atom_Type), j, static_cast<float>(beta[0]), static_cast<float>(beta[1]),
       static_cast<float>(beta[2]), static_cast<float>(beta[3]), static_cast<float>(beta[4]),
       static_cast<float>(beta[5])});
}

// The ATOM and BETA lines of the free atoms and of the atoms of TLS groups
// in the orientation file that the set-up of the phase has opened, written
// once, after that set-up and before any reflection.
void Write_Pending_Orientation(int32_t pattern, int32_t phase, int32_t nat, int32_t atom_offset) {
  const std::size_t iph = static_cast<std::size_t>(phase - 1);
  if (iph >= detail::Ort_Pending.size() || detail::Ort_Pending[iph] == 0) return;
  const int ort_unit = 139 + phase;
  const Phase_Control& ph = Phase(phase);
  const vdl::math3d::Vec3<float> h{};
  const Reflection_Frame f{.pattern = pattern,
                           .phase = phase,
                           .nsym = ph.Nsym,
                           .atom_offset = atom_offset,
                           .natoms = std::max(nat, 0),
                           .jtyp = std::abs(Phase_Pat(phase, pattern).Jtyp),
                           .acentric = false,
                           .deriv = false,
                           .h = h,
                           .s2 = 0.0f,
                           .st = rb::RB,
                           .ph = ph,
                           .n_mat = ph.Cell.Orth_Cr_cel};
  for (int32_t j = 1; j <= f.natoms; ++j) {
    const std::size_t ia = static_cast<std::size_t>(atom_offset + j - 1);
    const Atom_Params& atom = Atom(atom_offset + j);
    const bool free_atom = rb::RB.AT_GRPNUM[ia] == 0;
    Atom_Work w;
    rb::V3 r_tls{};
    const std::array<double, 6> beta = Displacement_Betas(f, ia, free_atom, atom, w, r_tls);
    if (free_atom || w.Tls) Write_Orientation_Atom(ort_unit, atom, j, beta);
  }
  records::Close(ort_unit);
  detail::Ort_Pending[iph] = 0;
}

// The sums of atom a (of species) over the operators into w: the cosine
// and sine sums and, with derivatives, those over its position, its betas,
// its object parameters and the TLS slots and point of its group. The hot
// loop of the kernel, compiled on its own: inlined into the atom loop it
// takes some 3% more instructions.
[[gnu::noinline]] void Add_Operator_Sums(const Reflection_Frame& f, int32_t a, int32_t species,
                                         const Atom_Params& atom, const std::array<double, 6> beta,
                                         const rb::V3 r_tls, Atom_Work& w, Column_Derivs& dfr,
                                         Column_Derivs& dfi) {
  const auto& par = atom.Value;
  const vdl::math3d::Vec3<float>& h = f.h;
  const rb::M3& n_mat = f.n_mat;
  const bool acentric = f.acentric, deriv = f.deriv;
  for (int32_t op = 1; op <= f.nsym; ++op) {
    const vdl::symmetry::Sym_Op& s = f.ph.Spg.Operators[static_cast<std::size_t>(op - 1)];
    std::array<double, 3> hr{};
    for (int m = 0; m < 3; ++m)
      hr[m] = h[0] * static_cast<double>(s.Rotation[0][m]) + h[1] * static_cast<double>(s.Rotation[1][m]) +
              h[2] * static_cast<double>(s.Rotation[2][m]);
    const double ht = h[0] * static_cast<double>(s.Translation[0]) +
                      h[1] * static_cast<double>(s.Translation[1]) +
                      h[2] * static_cast<double>(s.Translation[2]);
    const std::array<double, 6> g = {hr[0] * hr[0], hr[1] * hr[1], hr[2] * hr[2],
                                     hr[0] * hr[1], hr[0] * hr[2], hr[1] * hr[2]};
    const double e = beta[0] * g[0] + beta[1] * g[1] + beta[2] * g[2] +
                     2.0 * (beta[3] * g[3] + beta[4] * g[4] + beta[5] * g[5]);
    const double t = std::exp(-e);
    const rb::V3 hf = {static_cast<float>(hr[0]), static_cast<float>(hr[1]), static_cast<float>(hr[2])};
    Cx fo(1.0, 0.0);
    if (w.Object) {
      float fr = 1.0f, fi = 0.0f;
      Object_Term(f.pattern, f.phase, species, a, f.s2, hf, fr, fi, deriv ? &dfr : nullptr,
                  deriv ? &dfi : nullptr);
      fo = Cx(fr, fi);
    }
    const double phi = Two_Pi * (hr[0] * par[0] + hr[1] * par[1] + hr[2] * par[2] + ht);
    const double c = std::cos(phi), sn = acentric ? std::sin(phi) : 0.0;
    const Pair term{fo * (t * c), fo * (t * sn)};
    w.C.c += term.c;
    w.C.s += term.s;
    if (!deriv) continue;
    const auto add = [](Pair& to, double k, const Pair& v) {
      to.c += k * v.c;
      to.s += k * v.s;
    };
    // d cos(phi)/dx = -2 pi h' sin(phi), d sin(phi)/dx = 2 pi h' cos(phi);
    // a centric phase has no sine sum.
    const Pair dphase{fo * (-t * std::sin(phi)), acentric ? fo * (t * c) : Cx{}};
    for (std::size_t m = 0; m < 3; ++m) add(w.dX[m], Two_Pi * hr[m], dphase);
    for (std::size_t m = 0; m < 6; ++m) add(w.dY[m], -g[m], term);
    if (w.Object)
      for (std::size_t m = 0; m < 46; ++m) {
        const Cx dfo(dfr[m + 18], dfi[m + 18]);
        w.dO[m].c += dfo * (t * c);
        w.dO[m].s += dfo * (t * sn);
      }
    if (w.Tls) {
      std::array<double, 21> de{};
      rb::Calc_TLS_Beta_Derivs(hf, n_mat, r_tls, de);
      for (std::size_t p = 0; p < 21; ++p) add(w.dT[p], de[p], term);
      std::array<double, 3> dr{};
      rb::Calc_TLS_Position_Derivs(hf, n_mat, w.Tls->L, w.Tls->S, r_tls, dr);
      for (std::size_t k = 0; k < 3; ++k) add(w.dR[k], dr[k], term);
    }
  }
}

// F(h) = Pc + i Ps, Pc and Ps the cosine and sine sums weighted by
// q (f + i f''), with every atom's sums kept in Work.
void Sum_Atoms(const Reflection_Frame& f, Cx& Pc, Cx& Ps) {
  const rb::Rigid_Groups& st = f.st;
  Column_Derivs dfr{}, dfi{};
  for (int32_t j = 1; j <= f.natoms; ++j) {
    const int32_t a = f.atom_offset + j;
    const std::size_t ia = static_cast<std::size_t>(a - 1);
    const Atom_Params& atom = Atom(a);
    const auto& par = atom.Value;
    Atom_Work& w = Work[static_cast<std::size_t>(j - 1)];
    const bool free_atom = st.AT_GRPNUM[ia] == 0;
    w.tiso = std::exp(-static_cast<double>(par[3]) * static_cast<double>(f.s2));
    float ff = 1.0f, fpp = 0.0f;
    const int32_t species = Atom_Species(a, 1, f.pattern);
    Species_Form_Factor(f.pattern, species, f.jtyp, f.s2, ff, fpp);
    w.f = ff;
    w.fpp = fpp;
    w.Object = species < 0;
    rb::V3 r_tls{};
    const std::array<double, 6> beta = Displacement_Betas(f, ia, free_atom, atom, w, r_tls);
    Add_Operator_Sums(f, a, species, atom, beta, r_tls, w, dfr, dfi);
    w.q = static_cast<double>(par[4]) * w.tiso;
    const Cx z = w.q * Cx(w.f, w.fpp);
    Pc += z * w.C.c;
    Ps += z * w.C.s;
  }
}

// F(h) with the stored partial structure factor of Irf 3 and -4 added to
// Pc, or stored as ASFA and BSFA otherwise, and its phase in FHASEN when a
// map or a report asks for it.
Cx Store_Structure_Factor(const Reflection_Frame& f, const Phase_Pattern& pp, int32_t reflection, Cx& Pc,
                          const Cx& Ps) {
  const int32_t pattern = f.pattern;
  const Phase_Control& ph = f.ph;
  if (pp.Irf == 3 || pp.Irf == -4)
    Pc += Cx(Arr.ASFA(reflection, pattern) / ph.Sf_Mult, Arr.BSFA(reflection, pattern) / ph.Sf_Mult);
  const Cx F = Pc + Cx(0.0, 1.0) * Ps;
  if (pp.Irf != 3 && pp.Irf != -4) {
    Arr.ASFA(reflection, pattern) = static_cast<float>(ph.Sf_Mult * F.real());
    Arr.BSFA(reflection, pattern) = static_cast<float>(ph.Sf_Mult * F.imag());
  }
  if (Pcr_Pat(pattern).JFOU != 0 || Pcr.JCIL == -5 || Pcr.JCIL == -4 || Pcr.JCIL == -1) {
    const float A = static_cast<float>(F.real()), B = static_cast<float>(F.imag());
    const float q = A * A + B * B;
    float u = std::abs(q) >= 1.0e-5f ? B / std::sqrt(q) : 0.0f;
    u = std::clamp(u, -1.0f, 1.0f);
    const float phi0 = std::abs(q) >= 1.0e-6f ? std::asin(u) : 0.0f;
    float phi = A < 0.0f ? 3.1415927f - phi0 : phi0;
    if (phi < 0.0f) phi += 6.2831855f;
    Arr.FHASEN(reflection, pattern) = phi;
  }
  return F;
}

// The TLS displacement moves with the Cartesian point of an atom relative
// to its group's centre of mass: gT over that point (g_atom, per atom), and
// per TLS group the sum of gT of its atoms (g_tls; the centre of mass moves
// with every atom that has a share in it).
void Tls_Point_Gradients(const Reflection_Frame& f, const F2_Gradient& g,
                         std::vector<std::array<double, 3>>& g_tls,
                         std::vector<std::array<double, 3>>& g_atom) {
  for (int32_t j = 1; j <= f.natoms; ++j) {
    const Atom_Work& w = Work[static_cast<std::size_t>(j - 1)];
    if (!w.Tls) continue;
    auto& ga = g_atom[static_cast<std::size_t>(j - 1)];
    for (std::size_t k = 0; k < 3; ++k) {
      ga[k] = dF2_Of(g, w, w.dR[k]);
      g_tls[static_cast<std::size_t>(w.Tls - f.st.Groups.data())][k] += ga[k];
    }
  }
}

// The derivatives of free atom a: its position and, with N_t above 1, its
// betas and object parameters.
void Add_Free_Atom_Derivs(const F2_Gradient& g, int32_t a, const Atom_Params& atom, const Atom_Work& w) {
  for (int32_t m = 0; m < 3; ++m) Add_Deriv(a, 1 + m, w.dF_Pos[m]);
  if (atom.N_t > 1) {
    for (int32_t m = 0; m < 6; ++m)
      Add_Deriv(a, 13 + m, (m >= 3 ? 2.0 : 1.0) * dF2_Of(g, w, w.dY[static_cast<std::size_t>(m)]));
    if (w.Object)
      for (int32_t m = 0; m < 46; ++m) Add_Deriv(a, 19 + m, dF2_Of(g, w, w.dO[static_cast<std::size_t>(m)]));
  }
}

// The angles of group g at atom a (of the group started at head) and the
// internal coordinates of the atom, for the Cartesian gradient gc.
void Add_Angle_And_Internal_Derivs(const Reflection_Frame& f, const rb::Group& g, int32_t head, int32_t a,
                                   const Atom_Params& atom, const std::array<double, 3>& gc) {
  const rb::V3& local = f.st.AT_LOCAL[static_cast<std::size_t>(a - 1)];
  const std::array<int32_t, 3> angle_slot = {At_Rb_Theta, At_Rb_Phi, At_Rb_Chi};
  for (std::size_t k = 0; k < 3; ++k) {
    // Satellites copy Theta and Phi of their reference group when they
    // have one reference atom: those angles are the reference group's.
    int32_t owner = head;
    if (std::abs(g.Kind) == 2 && k < 2) {
      if (g.Ref_Atom[1] != 0) continue;  // from the reference atoms (Add_Two_Reference_Derivs)
      owner = Group_Head(g.Ref_Atom[0], f.atom_offset);
    }
    Add_Deriv(owner, angle_slot[k], Dot(gc, m3::Mat_Vec(g.DM_Rot[k], local)));
  }
  // A Z-matrix molecule moves with its centre, its angles and the
  // internal coordinates of its atoms.
  if (std::abs(g.Kind) == 4) {
    Add_Chain_Derivs(head, a, g.M_Rot, gc);
    return;
  }
  const rb::M3 jm = m3::Mat_Mul(g.M_Rot,
                                rb::Internal_Jacobian(atom.Mag == 1 || atom.Mag == 2 ? atom.Mag : 0,
                                                      {atom.Value[8], atom.Value[9], atom.Value[10]}));
  for (int32_t k = 0; k < 3; ++k) {
    const std::size_t kk = static_cast<std::size_t>(k);
    Add_Deriv(a, 9 + k, Dot(gc, {jm[0][kk], jm[1][kk], jm[2][kk]}));
  }
}

// Theta and Phi of a satellite with two reference atoms are those of the
// direction from the second to the first: they move with both atoms.
void Add_Two_Reference_Derivs(const Reflection_Frame& f, const rb::Group& g, int32_t a,
                              const std::array<double, 3>& gc, std::vector<std::array<double, 3>>& dtrans) {
  const rb::V3& local = f.st.AT_LOCAL[static_cast<std::size_t>(a - 1)];
  const rb::M3& cr = f.ph.Cell.Cr_Orth_cel;
  const rb::V3 v = m3::Mat_Vec(cr, {g.Ref_Xyz[0][0] - g.Ref_Xyz[1][0], g.Ref_Xyz[0][1] - g.Ref_Xyz[1][1],
                                    g.Ref_Xyz[0][2] - g.Ref_Xyz[1][2]});
  const double x = v[0], y = v[1], zc = v[2];
  const double rho2 = x * x + y * y, r2 = rho2 + zc * zc, rho = std::sqrt(rho2);
  if (rho > 1.0e-8 && r2 > 0.0) {
    const double dth = Dot(gc, m3::Mat_Vec(g.DM_Rot[0], local)),
                 dph = Dot(gc, m3::Mat_Vec(g.DM_Rot[1], local));
    const rb::V3 gv = {static_cast<float>(dth * x * zc / (r2 * rho) - dph * y / rho2),
                       static_cast<float>(dth * y * zc / (r2 * rho) + dph * x / rho2),
                       static_cast<float>(-dth * rho / r2)};
    Push_Reference_Gradient(g.Ref_Atom[0], gv, 1.0, f.atom_offset, cr, dtrans);
    Push_Reference_Gradient(g.Ref_Atom[1], gv, -1.0, f.atom_offset, cr, dtrans);
  }
}

// The origin of the group gn of atom a: a satellite's is its first
// reference atom, which moves with the origin, the angles and the internal
// coordinates of that atom; any other group's collects the fractional
// gradient in dtrans.
void Add_Origin_Derivs(const Reflection_Frame& f, const rb::Group& g, int32_t gn, const Atom_Work& w,
                       const std::array<double, 3>& gc, std::vector<std::array<double, 3>>& dtrans) {
  const rb::Rigid_Groups& st = f.st;
  if (std::abs(g.Kind) != 2) {
    for (std::size_t m = 0; m < 3; ++m) dtrans[static_cast<std::size_t>(gn - 1)][m] += w.dF_Pos[m];
    return;
  }
  const int32_t r1 = g.Ref_Atom[0];
  const std::size_t ir = static_cast<std::size_t>(r1 - 1);
  const int32_t rg = st.AT_GROUP[ir];
  if (rg <= 0) {
    for (int32_t m = 0; m < 3; ++m) Add_Deriv(r1, 1 + m, w.dF_Pos[m]);
    return;
  }
  const rb::Group& ref = st.Groups[static_cast<std::size_t>(rg - 1)];
  const int32_t rhead = Group_Head(r1, f.atom_offset);
  for (std::size_t m = 0; m < 3; ++m) dtrans[static_cast<std::size_t>(rg - 1)][m] += w.dF_Pos[m];
  const std::array<int32_t, 3> angle_slot = {At_Rb_Theta, At_Rb_Phi, At_Rb_Chi};
  for (std::size_t k = 0; k < 3; ++k)
    Add_Deriv(rhead, angle_slot[k], Dot(gc, m3::Mat_Vec(ref.DM_Rot[k], st.AT_LOCAL[ir])));
  const Atom_Params& ra = Atom(r1);
  const rb::M3 jr = m3::Mat_Mul(ref.M_Rot, rb::Internal_Jacobian(ra.Mag == 1 || ra.Mag == 2 ? ra.Mag : 0,
                                                                 {ra.Value[8], ra.Value[9], ra.Value[10]}));
  for (int32_t k = 0; k < 3; ++k) {
    const std::size_t kk = static_cast<std::size_t>(k);
    Add_Deriv(r1, 9 + k, Dot(gc, {jr[0][kk], jr[1][kk], jr[2][kk]}));
  }
}

// The derivatives of every atom: B and the occupancy, then those of a free
// atom, or of the TLS slots, angles, internal coordinates and origin of
// its group; the group origins are accumulated in dtrans.
void Add_Atom_Derivs(const Reflection_Frame& f, const F2_Gradient& g,
                     const std::vector<std::array<double, 3>>& g_tls,
                     const std::vector<std::array<double, 3>>& g_atom,
                     std::vector<std::array<double, 3>>& dtrans) {
  const rb::Rigid_Groups& st = f.st;
  const rb::M3& n_mat = f.n_mat;
  for (int32_t j = 1; j <= f.natoms; ++j) {
    const int32_t a = f.atom_offset + j;
    const std::size_t ia = static_cast<std::size_t>(a - 1);
    const Atom_Params& atom = Atom(a);
    Atom_Work& w = Work[static_cast<std::size_t>(j - 1)];
    // B and the occupancy through the weight q (f + i f'') alone, so that
    // an occupancy of 0 has its derivative too.
    Add_Deriv(a, At_Biso, dF2_Of(g, -static_cast<double>(f.s2) * w.q * Cx(w.f, w.fpp), w.C));
    Add_Deriv(a, At_Occ, dF2_Of(g, w.tiso * Cx(w.f, w.fpp), w.C));
    for (std::size_t m = 0; m < 3; ++m) w.dF_Pos[m] = dF2_Of(g, w, w.dX[m]);
    const int32_t gn = st.AT_GROUP[ia];
    if (st.AT_GRPNUM[ia] == 0) {
      Add_Free_Atom_Derivs(g, a, atom, w);
      continue;
    }
    if (gn <= 0) continue;
    if (w.Tls)
      for (int32_t p = 0; p < 21; ++p)
        Add_Phase_Deriv(f.phase, w.Tls->TLS_Slot + 1 + p, f.pattern,
                        dF2_Of(g, w, w.dT[static_cast<std::size_t>(p)]));
    const rb::Group& grp = st.Groups[static_cast<std::size_t>(gn - 1)];
    // The Cartesian gradient N^t dF/dx, with that of the TLS displacement
    // (which the origin does not move).
    std::array<double, 3> gc{};
    for (std::size_t i = 0; i < 3; ++i) {
      gc[i] = n_mat[0][i] * w.dF_Pos[0] + n_mat[1][i] * w.dF_Pos[1] + n_mat[2][i] * w.dF_Pos[2];
      if (w.Tls) {
        const double share = w.Tls->Mass > 0.0f ? st.AT_MASS[ia] / w.Tls->Mass : 0.0;
        gc[i] += g_atom[static_cast<std::size_t>(j - 1)][i] -
                 share * g_tls[static_cast<std::size_t>(w.Tls - st.Groups.data())][i];
      }
    }
    // The group's first atom carries its origin and angles.
    Add_Angle_And_Internal_Derivs(f, grp, Group_Head(a, f.atom_offset), a, atom, gc);
    if (std::abs(grp.Kind) == 2 && grp.Ref_Atom[1] != 0) Add_Two_Reference_Derivs(f, grp, a, gc, dtrans);
    Add_Origin_Derivs(f, grp, gn, w, gc, dtrans);
  }
}

// The origins of the groups other than satellites, on their first atoms.
void Add_Origin_Sums(const Reflection_Frame& f, const std::vector<std::array<double, 3>>& dtrans) {
  const rb::Rigid_Groups& st = f.st;
  for (int32_t j = 1; j <= f.natoms; ++j) {
    const int32_t a = f.atom_offset + j;
    const std::size_t ia = static_cast<std::size_t>(a - 1);
    if (st.AT_GRPNUM[ia] != 1) continue;
    const int32_t gn = st.AT_GROUP[ia];
    const rb::Group& g = st.Groups[static_cast<std::size_t>(gn - 1)];
    if (std::abs(g.Kind) == 2) continue;
    for (int32_t m = 0; m < 3; ++m)
      Add_Deriv(a, 12 + m, dtrans[static_cast<std::size_t>(gn - 1)][static_cast<std::size_t>(m)]);
  }
}

}  // namespace

void Calc_StrFac_Rigid_Body(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                            int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                            float& f2) {
  Ready_Rigid_Body(pattern, phase, nat, atom_offset);
  const Phase_Control& ph = Phase(phase);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const Reflection_Frame f{.pattern = pattern,
                           .phase = phase,
                           .nsym = nsym,
                           .atom_offset = atom_offset,
                           .natoms = std::max(nat, 0),
                           .jtyp = std::abs(pp.Jtyp),
                           .acentric = icent == 1,
                           .deriv = Pcr.NREFPAR > 0 && std::abs(Pcr.ICRYG) < 2 && !ph.Atoms_Fixed,
                           .h = h,
                           .s2 = s2,
                           .st = rb::RB,
                           .ph = ph,
                           .n_mat = ph.Cell.Orth_Cr_cel};
  Work.assign(static_cast<std::size_t>(f.natoms), Atom_Work{});

  Cx Pc{}, Ps{};
  Sum_Atoms(f, Pc, Ps);
  const Cx F = Store_Structure_Factor(f, pp, reflection, Pc, Ps);
  const F2_Gradient g{.F = F,
                      .Pc = Pc,
                      .Ps = Ps,
                      .K = static_cast<double>(ph.Sf_Mult_Sq),
                      .single = std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2};
  // The Friedel mean (|F(h)|^2 + |F(-h)|^2) / 2 = |Pc|^2 + |Ps|^2.
  f2 = static_cast<float>((g.single ? std::norm(F) : std::norm(Pc) + std::norm(Ps)) * g.K);
  if (!f.deriv) return;

  std::vector<std::array<double, 3>> g_tls(static_cast<std::size_t>(rb::Max_Groups), {0.0, 0.0, 0.0});
  std::vector<std::array<double, 3>> g_atom(static_cast<std::size_t>(f.natoms), {0.0, 0.0, 0.0});
  Tls_Point_Gradients(f, g, g_tls, g_atom);
  // Group derivatives accumulated per group: the fractional-position sum of
  // its atoms and of the atoms of its satellites.
  std::vector<std::array<double, 3>> dtrans(static_cast<std::size_t>(rb::Max_Groups), {0.0, 0.0, 0.0});
  Add_Atom_Derivs(f, g, g_tls, g_atom, dtrans);
  Add_Origin_Sums(f, dtrans);
}

void Ready_Rigid_Body(int32_t pattern, int32_t phase, int32_t nat, int32_t atom_offset) {
  Check_Setup(pattern, phase, nat, atom_offset, true);
  Write_Pending_Orientation(pattern, phase, nat, atom_offset);
}

bool Rigid_Body_Ready(int32_t phase) {
  const std::size_t iph = static_cast<std::size_t>(phase - 1);
  return rb::RB.Serial_Seen == rb::Model_Serial && iph < rb::RB.RB_READY.size() &&
         rb::RB.RB_READY[iph] == 1 && (iph >= detail::Ort_Pending.size() || detail::Ort_Pending[iph] == 0);
}

void Ready_Rigid_Sxtal(int32_t pattern, int32_t phase, int32_t nat, int32_t atom_offset) {
  Check_Setup(pattern, phase, nat, atom_offset, false);
}

void Calc_StrFac_Rigid_Sxtal(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                             int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                             float& f2) {
  Check_Setup(pattern, phase, nat, atom_offset, false);
  const rb::Rigid_Groups& st = rb::RB;
  const Phase_Control& ph = Phase(phase);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const bool acentric = icent == 1;
  const int32_t jtyp = std::abs(pp.Jtyp);
  Cx U{}, V{};
  for (int32_t j = 1; j <= nat; ++j) {
    const int32_t a = atom_offset + j;
    const auto& par = Atom(a).Value;
    const bool free_atom = st.AT_GRPNUM[static_cast<std::size_t>(a - 1)] == 0;
    Cx C{};
    for (int32_t op = 1; op <= nsym; ++op) {
      const vdl::symmetry::Sym_Op& s = ph.Spg.Operators[static_cast<std::size_t>(op - 1)];
      std::array<double, 3> hr{};
      for (int m = 0; m < 3; ++m)
        hr[m] = h[0] * static_cast<double>(s.Rotation[0][m]) + h[1] * static_cast<double>(s.Rotation[1][m]) +
                h[2] * static_cast<double>(s.Rotation[2][m]);
      double t = 1.0;
      if (free_atom)
        t = std::exp(-(par[12] * hr[0] * hr[0] + par[13] * hr[1] * hr[1] + par[14] * hr[2] * hr[2] +
                       2.0 * (par[15] * hr[0] * hr[1] + par[16] * hr[0] * hr[2] + par[17] * hr[1] * hr[2])));
      const double phi = Two_Pi *
                         (hr[0] * par[0] + hr[1] * par[1] + hr[2] * par[2] + h[0] * s.Translation[0] +
                          h[1] * s.Translation[1] + h[2] * s.Translation[2]);
      C += Cx(t * std::cos(phi), acentric ? t * std::sin(phi) : 0.0);
    }
    float f = 1.0f, fpp = 0.0f;
    Species_Form_Factor(pattern, Atom_Species(a, 1, pattern), jtyp, s2, f, fpp);
    const double w = static_cast<double>(par[4]) * std::exp(-static_cast<double>(par[3]) * s2);
    U += w * f * C;
    V += w * fpp * C;
  }
  // F(h) = U + i V.
  if (pp.Irf == 3 || pp.Irf == -4) {
    U += Arr.ASFA(reflection, pattern) / ph.Sf_Mult;
    U += Cx(0.0, Arr.BSFA(reflection, pattern) / ph.Sf_Mult);
  } else {
    const Cx F = U + Cx(0.0, 1.0) * V;
    Arr.ASFA(reflection, pattern) = static_cast<float>(ph.Sf_Mult * F.real());
    Arr.BSFA(reflection, pattern) = static_cast<float>(ph.Sf_Mult * F.imag());
  }
  const bool single = std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2;
  const double F2 = single ? std::norm(U + Cx(0.0, 1.0) * V) : std::norm(U) + std::norm(V);
  f2 = static_cast<float>(F2 * static_cast<double>(ph.Sf_Mult_Sq));
}

}  // namespace qd::structure_factors
