// The magnetic structure factor of a phase whose moments are combinations
// of basis functions of irreducible representations (Isy -2), for powder
// reflections with derivatives and, through the same sums, for the
// single-crystal simulation without them.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <span>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/magnetic_basis_internal.hpp"
#include "qd/structure_factors/magnetic_internal.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"

namespace qd::structure_factors {
namespace {

using V3 = vdl::math3d::Vec3<float>;
using C = std::complex<float>;
using CV3 = std::array<C, 3>;

constexpr float Two_Pi = 6.2831855f;
constexpr double Mag_Length = 0.26954200863838196;

// The sums of one atom over the operators, kept for the derivatives.
struct Basis_Sums {
  bool Used = false;
  float b = 0.0f, b0 = 0.0f;  // the atom factor, and the same without the occupancy
  float f = 1.0f;             // the half factor of the coefficients
  CV3 P{};                    // sum e^(i phi) M'
  std::array<CV3, 3> Dx{};    // sum i 2 pi h_l e^(i phi) M'
  std::array<CV3, 9> D{};     // sum e^(i phi) T (u_m B_m)
  bool Betas = false;         // the atom's betas (13-18) weigh each operator
  std::array<CV3, 6> Db{};    // d/dbeta_m of P (beta11 22 33 12 13 23)
};

// Per thread: the reflections of a pattern may be computed on several
// threads at once.
thread_local std::vector<Basis_Sums> Work;
thread_local detail::Magnetic_Call Call;

CV3 Rotate(const Rot3I& t, const CV3& v) {
  CV3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    r[i] = static_cast<float>(t[i][0]) * v[0] + static_cast<float>(t[i][1]) * v[1] +
           static_cast<float>(t[i][2]) * v[2];
  return r;
}

void Add_Scaled(CV3& to, C s, const CV3& v) {
  for (std::size_t i = 0; i < 3; ++i) to[i] += s * v[i];
}

V3 Real_Part(const CV3& v) { return {v[0].real(), v[1].real(), v[2].real()}; }
V3 Imag_Part(const CV3& v) { return {v[0].imag(), v[1].imag(), v[2].imag()}; }

// The atom-parameter column of coefficient m (1..9): C1-C6 in 6-11, C7-C9
// in 13-15.
std::size_t Coefficient_Column(int32_t m) { return static_cast<std::size_t>(m <= 6 ? 4 + m : 5 + m); }

// An atom of a crystal and magnetic (or modulated) phase with moment and
// betas (N_t 3) keeps its betas in 13-18: its coefficients stop at C6 and
// its magnetic part takes the anisotropic factor of every operator, as its
// nuclear part does. The atom lines of a magnetic phase (Jbt +-1) hold
// C7-C9 there.
bool Basis_Atom_Betas(int32_t ajbt, const Atom_Params& at) { return ajbt != Abs_Jbt_Magnetic && at.N_t == 3; }

// The derivatives of the intensity of the atoms' refined parameters, from
// the sums of Work and the gradient of the perpendicular intensity.
void Add_Basis_Derivatives(int32_t natoms, int32_t atom_offset, float s2, const Magnetic_Domain_Args* dom,
                           const Rot3I& tm, const Perp_Intensity& pi, bool acentric, float sigma,
                           int32_t nbas, float mult2) {
  const auto dot = [](const V3& u, const V3& x) { return u[0] * x[0] + u[1] * x[1] + u[2] * x[2]; };
  // dI of a change dM of M(h) (the scale s applied to v).
  const auto change = [&](C s, const CV3& v) {
    CV3 d{};
    Add_Scaled(d, s, v);
    float r = dot(pi.G_Re, Real_Part(d));
    if (acentric) r += dot(pi.G_Im, Imag_Part(d));
    return r;
  };
  for (int32_t j = 1; j <= natoms; ++j) {
    const Basis_Sums& w = Work[static_cast<std::size_t>(j - 1)];
    if (!w.Used) continue;
    const int32_t g = atom_offset + j;
    const Atom_Params& at = Atom(g);
    std::array<float, 3> moved{};
    for (std::size_t l = 0; l < 3; ++l) moved[l] = change(C(w.b, 0.0f), w.Dx[l]);
    std::array<float, 3> coord = moved;
    if (dom != nullptr && dom->Shift)
      for (std::size_t l = 0; l < 3; ++l)
        coord[l] = static_cast<float>(tm[0][l]) * moved[0] + static_cast<float>(tm[1][l]) * moved[1] +
                   static_cast<float>(tm[2][l]) * moved[2];
    for (int32_t col = 1; col <= (w.Betas ? 18 : 15); ++col) {
      const int32_t n = at.Param_No[static_cast<std::size_t>(col - 1)];
      if (n == 0) continue;
      float d = 0.0f;
      if (w.Betas && col >= 13) {
        d = change(C(w.b, 0.0f), w.Db[static_cast<std::size_t>(col - 13)]);
      } else if (col <= 3) {
        d = coord[static_cast<std::size_t>(col - 1)];
      } else if (col == 4) {
        d = change(C(-s2 * w.b, 0.0f), w.P);
      } else if (col == 5) {
        d = change(C(w.b0, 0.0f), w.P);
      } else if (col == 12) {
        d = change(C(0.0f, Two_Pi * sigma * w.b), w.P);
      } else {
        const int32_t m = col <= 11 ? col - 5 : col - 6;
        if (m <= nbas) d = change(C(w.f * w.b, 0.0f), w.D[static_cast<std::size_t>(m - 1)]);
      }
      Deriv(n) += at.Code[static_cast<std::size_t>(col - 1)] * mult2 * d;
    }
  }
}

}  // namespace

namespace detail {

int32_t Basis_Slot(int32_t phase, int32_t mag) {
  int32_t offset = 0;
  for (int32_t q = 1; q < phase; ++q) offset += std::abs(Phase(q).MagMat);
  return offset + mag;
}

void Basis_Core(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                int32_t atom_offset, int32_t icent, const V3& h_in, float s2, float& f2,
                const Magnetic_Domain_Args* dom, std::span<const float> form_factors, bool want_derivatives) {
  const Phase_Control& ph = Phase(phase);
  const int32_t ajbt = std::abs(ph.Jbt);
  Set_Up_Call(Call, pattern, reflection, phase, nsym, icent, h_in, dom, Moment_Model::Basis);
  const float sigma = Call.Sigma;
  const float sigma_b = Call.Rho * sigma;  // the chirality turns the imaginary basis parts
  const bool acentric = Call.C == 1;
  const bool deriv = want_derivatives && Call.Deriv;
  // The moment matrix: the domain's rotation, or none for a twin law.
  const bool rotate = Call.Has_T && !Call.Twin;
  const Rot3I tm = rotate ? Call.T : Rot3I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

  Magnetic_Caches& caches = Mag_Caches();
  const std::size_t q = static_cast<std::size_t>(phase - 1);
  if (!caches.Moments_Ready[q]) {
    for (int32_t j = 1; j <= nat; ++j)
      if (atom_offset + j >= 1 && atom_offset + j <= Max_Atoms) Reduce_Magnetic_Phase(Atom(atom_offset + j));
    caches.Moments_Ready[q] = true;
    caches.Moments_Pattern[q] = pattern;
  }

  const double pconst = (ajbt == Abs_Jbt_Crystal_Magnetic || ajbt == Abs_Jbt_Modulated) && !acentric
                            ? 0.5 * Mag_Length
                            : Mag_Length;
  const int32_t nbas = std::clamp(ph.N_Bas, 0, 9);
  const int32_t nreps = std::abs(ph.Ireps);
  const int32_t natoms = std::max(nat, 0);
  Work.assign(static_cast<std::size_t>(natoms), Basis_Sums{});
  CV3 m_h{};
  for (int32_t j = 1; j <= natoms; ++j) {
    const int32_t g = atom_offset + j;
    const Atom_Params& at = Atom(g);
    Basis_Sums& w = Work[static_cast<std::size_t>(j - 1)];
    if ((at.N_t & ~2) == 0 || !Vector_Matches(phase, at.Vek, Call.K)) continue;
    if (at.Mag < 1 || at.Mag > nreps) continue;
    w.Used = true;
    const auto& v = at.Value;
    V3 r{v[0], v[1], v[2]};
    if (dom != nullptr && dom->Shift) {
      const V3 x = r;
      for (std::size_t i = 0; i < 3; ++i)
        r[i] = static_cast<float>(tm[i][0]) * x[0] + static_cast<float>(tm[i][1]) * x[1] +
               static_cast<float>(tm[i][2]) * x[2] + (*dom->Shift)[i];
    }
    const float fm = static_cast<std::size_t>(j) <= form_factors.size()
                         ? form_factors[static_cast<std::size_t>(j - 1)]
                         : Magnetic_Form_Factor(pattern, g, s2);
    const double t = pconst * std::exp(-static_cast<double>(v[3]) * s2) * static_cast<double>(fm);
    w.b0 = static_cast<float>(t);
    w.b = static_cast<float>(t * static_cast<double>(v[4]));
    w.f = Call.A;
    w.Betas = Basis_Atom_Betas(ajbt, at);
    const int32_t natom_bas = w.Betas ? std::min(nbas, 6) : nbas;

    // The complex coefficients and the unit factors of the imaginary ones.
    std::array<C, 9> coef{}, unit{};
    for (int32_t m = 1; m <= natom_bas; ++m) {
      const std::size_t k = static_cast<std::size_t>(m - 1);
      const float c = w.f * v[Coefficient_Column(m)];
      const bool imaginary = ph.Ri_Indicator[k] == 1;
      coef[k] = imaginary ? C(0.0f, -c * sigma) : C(c, 0.0f);
      unit[k] = imaginary ? C(0.0f, -sigma) : C(1.0f, 0.0f);
    }
    const int32_t slot = Basis_Slot(phase, at.Mag);
    const float magph = v[11];
    for (int32_t n = 0; n < Call.Nops; ++n) {
      const detail::Operator_Terms& o = Call.Ops[static_cast<std::size_t>(n)];
      std::array<CV3, 9> basis{};
      CV3 s{};
      for (int32_t m = 1; m <= natom_bas; ++m) {
        const std::size_t at_index = Basis_Index(slot, m, n + 1);
        const Vec3R br = at_index < Basr.size() ? Basr[at_index] : Vec3R{};
        const Vec3R bi = at_index < Basi.size() ? Basi[at_index] : Vec3R{};
        CV3& b = basis[static_cast<std::size_t>(m - 1)];
        for (std::size_t i = 0; i < 3; ++i) b[i] = C(br[i], -sigma_b * bi[i]);
        Add_Scaled(s, coef[static_cast<std::size_t>(m - 1)], b);
      }
      const CV3 moment = Rotate(tm, s);
      const float phi = Two_Pi * (o.hr[0] * r[0] + o.hr[1] * r[1] + o.hr[2] * r[2] + o.ht + sigma * magph);
      const V3& hr = o.hr;
      const float tb = w.Betas ? std::exp(-detail::Beta_Exponent(v, hr)) : 1.0f;
      const C e(tb * std::cos(phi), tb * std::sin(phi));
      Add_Scaled(w.P, e, moment);
      if (!deriv) continue;
      for (std::size_t l = 0; l < 3; ++l) Add_Scaled(w.Dx[l], C(0.0f, Two_Pi * o.hr[l]) * e, moment);
      if (w.Betas) {
        const std::array<float, 6> gb = detail::Beta_Gradient(hr);
        for (std::size_t m = 0; m < 6; ++m) Add_Scaled(w.Db[m], -gb[m] * e, moment);
      }
      for (int32_t m = 1; m <= natom_bas; ++m) {
        const std::size_t k = static_cast<std::size_t>(m - 1);
        CV3 ub{};
        Add_Scaled(ub, unit[k], basis[k]);
        Add_Scaled(w.D[k], e, Rotate(tm, ub));
      }
    }
    Add_Scaled(m_h, C(w.b, 0.0f), w.P);
  }

  const Perp_Intensity pi = Perpendicular_Intensity(Call.Metric, Call.H, s2, Real_Part(m_h), Imag_Part(m_h),
                                                    acentric, deriv);
  const float mult2 = static_cast<float>(ph.Sf_Mult_Sq);
  f2 = mult2 * pi.Value;
  if (reflection >= 1 && Arr.Mhv.Allocated())
    for (int32_t i = 1; i <= 3; ++i)
      Arr.Mhv(i, reflection) = ph.Sf_Mult * m_h[static_cast<std::size_t>(i - 1)];
  if (!deriv || !(s2 > 0.0f)) return;

  Add_Basis_Derivatives(natoms, atom_offset, s2, dom, tm, pi, acentric, sigma, nbas, mult2);
}

}  // namespace detail

void Calc_StrFac_Magnetic_Irreps(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym,
                                 int32_t nat, int32_t atom_offset, int32_t icent, const V3& h, float s2,
                                 float& f2, const Magnetic_Domain_Args* domain) {
  detail::Basis_Core(pattern, reflection, phase, nsym, nat, atom_offset, icent, h, s2, f2, domain, {}, true);
}

}  // namespace qd::structure_factors
