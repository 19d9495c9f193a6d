#include "qd/structure_factors/crystal_kernel.hpp"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/kept_factors.hpp"
#include "qd/structure_factors/object_form_factors.hpp"
#include "qd/structure_factors/object_harmonics.hpp"
#include "qd/structure_factors/scatt_coeffs.hpp"
#include "vdl/numerics/sincos.hpp"
#include "vdl/numerics/sincos_wide.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::structure_factors {
namespace {

constexpr float Two_Pi = 6.2831855f;
constexpr float Pi = 3.1415927f;
constexpr float Mott_Bethe = 0.023934f;

// The operator sums of one atom and its derivative sums: X over positions
// (x, y, z), Y over the six betas and the object parameters (minus the
// derivative of the operator sum by the column). Index 1..4 as the cosine/sine and the
// real/imaginary object parts pair them.
struct Atom_Sums {
  float Cr = 0.0f, Ci = 0.0f, Sr = 0.0f, Si = 0.0f;
  float w = 0.0f, w2 = 0.0f;    // occ Tiso f and occ Tiso f''
  float w0 = 0.0f, w02 = 0.0f;  // the same without the occupancy
  std::array<std::array<float, 3>, 4> X{};
  std::array<std::array<float, 52>, 4> Y{};  // columns 13-64: betas, then object parameters
};

// Scratch of one call, kept between calls so that a call does not allocate;
// per thread, as reflections may be computed on several.
thread_local std::vector<Atom_Sums> Work;

// The terms of one operator for the reflection in hand, the same for every
// atom: h R, h t and the products of h R that multiply the betas.
struct Operator_Terms {
  std::array<float, 3> hr{};
  float ht = 0.0f;
  std::array<float, 6> g{};
};
thread_local std::vector<Operator_Terms> Operators_Of_Reflection;

// The form factors of the species met so far in one reflection's sum: most
// atoms of a structure share a few species, and each form factor costs four
// exponentials.
struct Species_Factor {
  int32_t Species = 0;
  float F = 1.0f, Fpp = 0.0f;
};
thread_local std::vector<Species_Factor> Species_Seen;

// Where the general kernel and the one of plain crystal phases differ.
struct Kernel_Rules {
  bool Atom_Ranges = true;        // an atom's In and Fin choose its operators
  bool Stored_B_As_Sine = false;  // a stored B joins the sine sum, not the f'' one
  bool Derivatives = false;
  bool Phase_Angle = false;
  float Angle_Floor = 1.0e-6f;    // |F|^2 below which the phase angle is 0
  bool Powder_Form_Only = false;  // f2 never takes the single-crystal form
  const Kernel_Positions* Positions = nullptr;
};

void Structure_Factor(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                      int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                      float& f2, const Kernel_Rules& rules);

void Chain_Position_Derivative(const Kernel_Positions& positions, int32_t j, int32_t col, float d) {
  for (const Position_Link& l :
       positions.Links[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(col - 1)])
    Deriv(l.Param_No) += l.Factor * d;
}

}  // namespace

void Object_Term(int32_t pattern, int32_t phase, int32_t species, int32_t atom, float s2,
                 const vdl::math3d::Vec3<float>& h, float& fr, float& fi, Column_Derivs* dfr,
                 Column_Derivs* dfi) {
  if (vdl::Same_Text(Atom(atom).Atom_Type, "SASH"))
    Calc_Object_FF_Ylm(pattern, phase, species, atom, s2, h, fr, fi, dfr, dfi);
  else
    Calc_Object_Form_Factor(pattern, phase, species, atom, s2, h, fr, fi, dfr, dfi);
}

void Species_Form_Factor(int32_t pattern, int32_t n, int32_t jtyp, float s2, float& f, float& fpp) {
  f = 1.0f;
  fpp = 0.0f;
  if (n <= 0) return;
  const Scatt_Tables& e = Scatt(pattern, n);
  const int32_t nscat = Pcr_Pat(pattern).NSCAT;
  if (nscat < 0 && n <= -nscat && e.Scat_Npts > 0) {
    float v = 1.0f;
    Interp_Scatt_Factor(pattern, 2000.0f * std::sqrt(s2), n, v);
    f = v + e.Scat_Val1;
    fpp = e.Scat_Val2;
    return;
  }
  const auto& c = e.Scat_Table_Value;
  float fx = c[8];
  for (std::size_t i = 0; i < 4; ++i) fx += c[2 * i] * std::exp(-c[2 * i + 1] * s2);
  if (jtyp == 4) {
    // Mott-Bethe. At s2 = 0 the limit of the neutral atom, sum a_i b_i.
    if (s2 > 0.0f) {
      f = Mott_Bethe * (c[10] - (fx + e.Scat_Val1)) / s2;
    } else {
      float ab = 0.0f;
      for (std::size_t i = 0; i < 4; ++i) ab += c[2 * i] * c[2 * i + 1];
      f = Mott_Bethe * ab;
    }
  } else {
    f = fx + e.Scat_Val1;
  }
  fpp = e.Scat_Val2;
}

void Calc_StrFac_Crystal(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                         int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                         float& f2) {
  Kernel_Rules rules;
  rules.Derivatives = Pcr.NREFPAR != 0 && std::abs(Pcr.ICRYG) < 2 && !Phase(phase).Atoms_Fixed;
  rules.Phase_Angle = Pcr_Pat(pattern).JFOU != 0 || Pcr.JCIL == -5 || Pcr.JCIL == -4 || Pcr.JCIL == -1;
  Structure_Factor(pattern, reflection, phase, nsym, nat, atom_offset, icent, h, s2, f2, rules);
}

void Calc_StrFac_Displaced(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                           int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                           const Kernel_Positions& positions, float& f2) {
  Kernel_Rules rules;
  rules.Derivatives = Pcr.NREFPAR != 0 && std::abs(Pcr.ICRYG) < 2 && !Phase(phase).Atoms_Fixed;
  rules.Phase_Angle = Pcr_Pat(pattern).JFOU != 0 || Pcr.JCIL == -5 || Pcr.JCIL == -4 || Pcr.JCIL == -1;
  rules.Positions = &positions;
  Structure_Factor(pattern, reflection, phase, nsym, nat, atom_offset, icent, h, s2, f2, rules);
}

void Calc_StrFac_Simple(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                        int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                        float& f2) {
  Kernel_Rules rules;
  rules.Atom_Ranges = false;
  rules.Stored_B_As_Sine = true;
  rules.Derivatives = Pcr.NREFPAR != 0 && std::abs(Pcr.ICRYG) != 2 && nat > 0;
  rules.Phase_Angle = Pcr_Pat(pattern).JFOU != 0;
  rules.Angle_Floor = 1.0e-7f;
  Structure_Factor(pattern, reflection, phase, nsym, nat, atom_offset, icent, h, s2, f2, rules);
}

void Calc_StrFac_Crystal_Alt(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                             int32_t atom_offset, int32_t derivatives, const vdl::math3d::Vec3<float>& h,
                             float s2, float& f2) {
  Kernel_Rules rules;
  rules.Derivatives = derivatives == 1;
  rules.Phase_Angle = true;
  rules.Powder_Form_Only = true;
  Structure_Factor(pattern, reflection, phase, nsym, nat, atom_offset, Phase(phase).Cen, h, s2, f2, rules);
}

namespace {

// The terms of operators 1..nsym (as far as the group of ph has them) for
// reflection h; their count returned.
int32_t Set_Operator_Terms(const Phase_Control& ph, int32_t nsym, const vdl::math3d::Vec3<float>& h) {
  const int32_t nops = std::max(std::min(nsym, static_cast<int32_t>(ph.Spg.Operators.size())), 0);
  Operators_Of_Reflection.resize(static_cast<std::size_t>(nops));
  for (int32_t op = 1; op <= nops; ++op) {
    const vdl::symmetry::Sym_Op& s = ph.Spg.Operators[static_cast<std::size_t>(op - 1)];
    Operator_Terms& o = Operators_Of_Reflection[static_cast<std::size_t>(op - 1)];
    for (int m = 0; m < 3; ++m)
      o.hr[m] = h[0] * static_cast<float>(s.Rotation[0][m]) + h[1] * static_cast<float>(s.Rotation[1][m]) +
                h[2] * static_cast<float>(s.Rotation[2][m]);
    o.ht = h[0] * s.Translation[0] + h[1] * s.Translation[1] + h[2] * s.Translation[2];
    o.g = {o.hr[0] * o.hr[0], o.hr[1] * o.hr[1], o.hr[2] * o.hr[2],
           o.hr[0] * o.hr[1], o.hr[0] * o.hr[2], o.hr[1] * o.hr[2]};
  }
  return nops;
}

// The form factor and f'' of a species, computed once per reflection.
void Cached_Form_Factor(int32_t pattern, int32_t species, int32_t jtyp, float s2, float& f, float& fpp) {
  const auto seen = std::find_if(Species_Seen.begin(), Species_Seen.end(),
                                 [&](const Species_Factor& e) { return e.Species == species; });
  if (seen != Species_Seen.end()) {
    f = seen->F;
    fpp = seen->Fpp;
  } else {
    Species_Form_Factor(pattern, species, jtyp, s2, f, fpp);
    Species_Seen.push_back({species, f, fpp});
  }
}

// The first and last operator an atom sums over: its In and Fin, or every
// operator, within those the group has.
std::pair<int32_t, int32_t> Operator_Range(int32_t in, int32_t fin, int32_t nsym, int32_t nops,
                                           const Kernel_Rules& rules) {
  int32_t first = in, last = fin;
  if (!rules.Atom_Ranges || first == 0 || last == 0) {
    first = 1;
    last = nsym;
  }
  return {std::max(first, 1), std::min(last, nops)};
}

// The operator sums of atom j (from atom_offset) over its operators, with
// the derivative sums the refined parameters read, into Work.
void Sum_Atom(int32_t pattern, int32_t phase, int32_t j, int32_t atom_offset, int32_t nsym, int32_t nops,
              bool acentric, int32_t jtyp, float s2, const Kernel_Rules& rules, Column_Derivs& dfr,
              Column_Derivs& dfi) {
  const bool deriv = rules.Derivatives;
  const int32_t i = atom_offset + j;
  const Atom_Params& atom = Atom(i);
  Atom_Sums& w = Work[static_cast<std::size_t>(j - 1)];
  const auto& par = atom.Value;
  const float tiso = std::exp(-par[3] * s2);
  float f = 1.0f, fpp = 0.0f;
  const int32_t species = Atom_Species(i, 1, pattern);
  if (species > 0) Cached_Form_Factor(pattern, species, jtyp, s2, f, fpp);
  // Without betas the anisotropic factor is exp(-0) = 1 for every operator.
  const bool anisotropic = par[12] != 0.0f || par[13] != 0.0f || par[14] != 0.0f || par[15] != 0.0f ||
                           par[16] != 0.0f || par[17] != 0.0f;
  const vdl::math3d::Vec3<float> r = rules.Positions ? rules.Positions->Xyz[static_cast<std::size_t>(j - 1)]
                                                     : vdl::math3d::Vec3<float>{par[0], par[1], par[2]};
  // The derivative sums only of the columns the derivatives below read:
  // positions when one is refined (or passed on to mode amplitudes), the
  // betas and object parameters of an anisotropic atom when one is.
  const bool columns_y = atom.N_t > 1;
  bool want_x = rules.Positions != nullptr, want_y = species < 0 && columns_y;
  for (int32_t col = 1; col <= 3; ++col)
    want_x = want_x || atom.Param_No[static_cast<std::size_t>(col - 1)] != 0;
  for (int32_t col = 13; col <= 18 && columns_y; ++col)
    want_y = want_y || atom.Param_No[static_cast<std::size_t>(col - 1)] != 0;
  want_x = want_x && deriv;
  want_y = want_y && deriv;
  w.Cr = w.Ci = w.Sr = w.Si = 0.0f;
  w.X = {};
  if (columns_y) w.Y = {};

  const auto [first, last] = Operator_Range(atom.In, atom.Fin, nsym, nops, rules);
  const int32_t passes = last < first ? 0 : last - first + 1;
  for (int32_t pass = 1; pass <= passes; ++pass) {
    const int32_t op = pass == 1 ? 1 : first + pass - 1;
    const Operator_Terms& o = Operators_Of_Reflection[static_cast<std::size_t>(op - 1)];
    const std::array<float, 3>& hr = o.hr;
    const std::array<float, 6>& g = o.g;
    const float arg = par[12] * g[0] + par[13] * g[1] + par[14] * g[2] +
                      2.0f * (par[15] * g[3] + par[16] * g[4] + par[17] * g[5]);
    const float t = anisotropic ? std::exp(-arg) : 1.0f;
    const float phi = Two_Pi * (hr[0] * r[0] + hr[1] * r[1] + hr[2] * r[2] + o.ht);
    const float c = std::cos(phi), sn = std::sin(phi);
    if (species >= 0 && std::isfinite(t) && std::isfinite(phi)) {
      // An atom's own form factor (fr 1, fi 0): the imaginary sums stay 0,
      // and t fr is t.
      const float tc = t * c, ts = t * sn;
      w.Cr += tc;
      if (acentric) w.Sr += ts;
      if (want_x) {
        for (int m = 0; m < 3; ++m) {
          w.X[0][m] += ts * hr[m];
          if (acentric) w.X[2][m] += tc * hr[m];
        }
      }
      if (want_y) {
        for (int m = 0; m < 6; ++m) {
          w.Y[0][m] += tc * g[m];
          if (acentric) w.Y[2][m] += ts * g[m];
        }
      }
      continue;
    }
    float fr = 1.0f, fi = 0.0f;
    if (species < 0) {
      Object_Term(pattern, phase, species, i, s2, hr, fr, fi, deriv ? &dfr : nullptr, deriv ? &dfi : nullptr);
    }
    w.Cr += t * fr * c;
    w.Ci += t * fi * c;
    if (acentric) {
      w.Sr += t * fr * sn;
      w.Si += t * fi * sn;
    }
    if (!deriv) continue;
    for (int m = 0; m < 3; ++m) {
      w.X[0][m] += t * fr * sn * hr[m];
      w.X[1][m] += t * fi * sn * hr[m];
      if (acentric) {
        w.X[2][m] += t * fr * c * hr[m];
        w.X[3][m] += t * fi * c * hr[m];
      }
    }
    if (!columns_y) continue;
    for (int m = 0; m < 6; ++m) {
      w.Y[0][m] += t * fr * c * g[m];
      w.Y[1][m] += t * fi * c * g[m];
      if (acentric) {
        w.Y[2][m] += t * fr * sn * g[m];
        w.Y[3][m] += t * fi * sn * g[m];
      }
    }
    if (species >= 0) continue;
    for (std::size_t m = 6; m < 52; ++m) {
      const float dr = dfr[m + 12], di = dfi[m + 12];
      w.Y[0][m] -= dr * t * c;
      w.Y[1][m] -= di * t * c;
      if (acentric) {
        w.Y[2][m] -= dr * t * sn;
        w.Y[3][m] -= di * t * sn;
      }
    }
  }
  w.w0 = tiso * f;
  w.w02 = tiso * fpp;
  w.w = par[4] * w.w0;
  w.w2 = par[4] * w.w02;
}

// The atoms whose operator sums are formed in the lanes of the vector
// registers, one atom a lane, at most this many at a time.
constexpr int32_t Lanes = 8;

// An atom Sum_Atom sums by its first branch alone at every operator: its
// own form factor, no betas and no columns past the fifth (its
// temperature factor of every operator is 1, and its phases finite).
bool Plain_Atom(const Atom_Params& atom, int32_t species) {
  const auto& par = atom.Value;
  return species >= 0 && atom.N_t <= 1 && par[12] == 0.0f && par[13] == 0.0f && par[14] == 0.0f &&
         par[15] == 0.0f && par[16] == 0.0f && par[17] == 0.0f;
}

// The operator sums of eight atoms, one a lane, at x, y and z, over the
// operators first..last: per lane, the operations of Sum_Atom's first
// branch in its order (t is 1, so t c is c and t s is s). Stored at cr and
// sr, and with x_sums the position sums X[0] and X[2] at x0 and x2 (row m
// from m stride on); the lanes whose phases were all finite returned, bit
// k for lane k.
__attribute__((target("avx2,fma"))) int Sum_Eight(const float* x_at, const float* y_at, const float* z_at,
                                                  int32_t first, int32_t last, bool acentric, bool x_sums,
                                                  float* cr, float* sr, float* x0, float* x2,
                                                  std::size_t stride) {
  const __m256 x = _mm256_loadu_ps(x_at), y = _mm256_loadu_ps(y_at), z = _mm256_loadu_ps(z_at);
  const __m256 two_pi = _mm256_set1_ps(Two_Pi);
  const __m256 infinity = _mm256_set1_ps(HUGE_VALF);
  const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
  __m256 finite = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
  __m256 c_sum = _mm256_setzero_ps(), s_sum = _mm256_setzero_ps();
  __m256 p0[3], p2[3];
  for (int m = 0; m < 3; ++m) p0[m] = p2[m] = _mm256_setzero_ps();
  const int32_t passes = last < first ? 0 : last - first + 1;
  for (int32_t pass = 1; pass <= passes; ++pass) {
    const int32_t op = pass == 1 ? 1 : first + pass - 1;
    const Operator_Terms& o = Operators_Of_Reflection[static_cast<std::size_t>(op - 1)];
    const __m256 h[3] = {_mm256_set1_ps(o.hr[0]), _mm256_set1_ps(o.hr[1]), _mm256_set1_ps(o.hr[2])};
    const __m256 sum = _mm256_add_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(h[0], x), _mm256_mul_ps(h[1], y)), _mm256_mul_ps(h[2], z)),
        _mm256_set1_ps(o.ht));
    const __m256 phi = _mm256_mul_ps(two_pi, sum);
    finite = _mm256_and_ps(finite, _mm256_cmp_ps(_mm256_and_ps(phi, magnitude), infinity, _CMP_LT_OQ));
    __m256 sn, c;
    vdl::numerics::Sincos_Eight(phi, sn, c);
    c_sum = _mm256_add_ps(c_sum, c);
    if (acentric) s_sum = _mm256_add_ps(s_sum, sn);
    if (!x_sums) continue;
    for (int m = 0; m < 3; ++m) {
      p0[m] = _mm256_add_ps(p0[m], _mm256_mul_ps(sn, h[m]));
      if (acentric) p2[m] = _mm256_add_ps(p2[m], _mm256_mul_ps(c, h[m]));
    }
  }
  _mm256_storeu_ps(cr, c_sum);
  _mm256_storeu_ps(sr, s_sum);
  for (std::size_t m = 0; m < 3 && x_sums; ++m) {
    _mm256_storeu_ps(x0 + m * stride, p0[m]);
    _mm256_storeu_ps(x2 + m * stride, p2[m]);
  }
  return _mm256_movemask_ps(finite);
}

// The sums of a run of plain atoms in the lanes (set by Sum_Plain_Atoms:
// a reflection's sums are not the place to clear what is then set).
struct Lane_Run {
  int32_t count = 0, first = 1, last = 0;
  std::array<float, Lanes> x, y, z;  // lanes past count at 0
  std::array<bool, Lanes> want_x;
  bool any_x = false;
  // Out: the cosine and sine sums, and the position ones X[0] and X[2]
  // (row m from m Lanes on).
  std::array<float, Lanes> cr, sr;
  std::array<float, 3 * Lanes> x0, x2;
  int finite = 0;  // bit k: every phase of lane k is finite
};

// The operator sums of the plain atoms from atom j on that share j's
// operators (Lanes at most), into Work as Sum_Atom forms them: their count,
// 0 when j is not such an atom or stands alone.
int32_t Sum_Plain_Atoms(int32_t pattern, int32_t phase, int32_t j, int32_t natoms, int32_t atom_offset,
                        int32_t nsym, int32_t nops, bool acentric, int32_t jtyp, float s2,
                        const Kernel_Rules& rules) {
  Lane_Run run;
  for (int32_t k = 0; k < Lanes && j + k <= natoms; ++k) {
    const Atom_Params& atom = Atom(atom_offset + j + k);
    if (!Plain_Atom(atom, Atom_Species(atom_offset + j + k, 1, pattern))) break;
    const std::pair<int32_t, int32_t> range = Operator_Range(atom.In, atom.Fin, nsym, nops, rules);
    if (k == 0) std::tie(run.first, run.last) = range;
    if (range != std::pair<int32_t, int32_t>(run.first, run.last)) break;
    const vdl::math3d::Vec3<float> r = rules.Positions
                                           ? rules.Positions->Xyz[static_cast<std::size_t>(j + k - 1)]
                                           : vdl::math3d::Vec3<float>{atom.Value[0], atom.Value[1],
                                                                      atom.Value[2]};
    const auto u = static_cast<std::size_t>(k);
    run.x[u] = r[0];
    run.y[u] = r[1];
    run.z[u] = r[2];
    bool want_x = rules.Positions != nullptr;
    for (std::size_t col = 0; col < 3; ++col) want_x = want_x || atom.Param_No[col] != 0;
    run.want_x[u] = want_x && rules.Derivatives;
    run.any_x = run.any_x || run.want_x[u];
    run.count = k + 1;
  }
  if (run.count < 2) return 0;
  for (auto k = static_cast<std::size_t>(run.count); k < static_cast<std::size_t>(Lanes); ++k)
    run.x[k] = run.y[k] = run.z[k] = 0.0f;
  run.finite = Sum_Eight(run.x.data(), run.y.data(), run.z.data(), run.first, run.last, acentric, run.any_x,
                         run.cr.data(), run.sr.data(), run.x0.data(), run.x2.data(), Lanes);
  for (int32_t k = 0; k < run.count; ++k) {
    const auto u = static_cast<std::size_t>(k);
    const int32_t i = atom_offset + j + k;
    Atom_Sums& w = Work[static_cast<std::size_t>(j + k - 1)];
    const auto& par = Atom(i).Value;
    const float tiso = std::exp(-par[3] * s2);
    float f = 1.0f, fpp = 0.0f;
    const int32_t species = Atom_Species(i, 1, pattern);
    if (species > 0) Cached_Form_Factor(pattern, species, jtyp, s2, f, fpp);
    w.Ci = w.Si = 0.0f;
    w.Cr = run.cr[u];
    w.Sr = acentric ? run.sr[u] : 0.0f;
    w.X = {};
    if (run.want_x[u])
      for (std::size_t m = 0; m < 3; ++m) {
        w.X[0][m] = run.x0[m * Lanes + u];
        if (acentric) w.X[2][m] = run.x2[m * Lanes + u];
      }
    w.w0 = tiso * f;
    w.w02 = tiso * fpp;
    w.w = par[4] * w.w0;
    w.w2 = par[4] * w.w02;
  }
  // A phase that is not finite takes Sum_Atom's other branch.
  for (int32_t k = 0; k < run.count; ++k)
    if ((run.finite & (1 << k)) == 0) {
      Column_Derivs dfr{}, dfi{};
      Sum_Atom(pattern, phase, j + k, atom_offset, nsym, nops, acentric, jtyp, s2, rules, dfr, dfi);
    }
  return run.count;
}

// The atoms of a crystal phase for one pattern, kept through a pass
// (Hold_Atom_Tables): usable when every atom is a plain one (Plain_Atom)
// with the In and Fin of the first. Arrays by atom (j - 1), the positions
// padded with zeros to whole sets of lanes.
struct Atom_Table {
  int32_t pattern = 0, phase = 0, nat = 0, atom_offset = 0;
  bool usable = false;
  int32_t in = 0, fin = 0;  // In and Fin of every atom
  std::vector<float> x, y, z, biso, occ;
  std::vector<int32_t> slot;     // the atom's species among species
  std::vector<int32_t> species;  // the species met, in the atoms' order
  std::vector<uint8_t> want_x;   // a position of the atom is refined
  std::vector<int32_t> refined;  // the atoms (j) with a refined column
  bool any_x = false;
};

bool Tables_Held = false;
// Written only outside loops spread over threads, read on them.
std::vector<Atom_Table> Tables;

Atom_Table Build_Atom_Table(int32_t pattern, int32_t phase) {
  Atom_Table t;
  t.pattern = pattern;
  t.phase = phase;
  t.nat = std::max(Phase(phase).Nat, 0);
  t.atom_offset = First_Atom(phase) - 1;
  const auto n = static_cast<std::size_t>(t.nat);
  const std::size_t padded = (n + Lanes - 1) / Lanes * Lanes;
  t.x.assign(padded, 0.0f);
  t.y.assign(padded, 0.0f);
  t.z.assign(padded, 0.0f);
  t.biso.resize(n);
  t.occ.resize(n);
  t.slot.resize(n);
  t.want_x.resize(n);
  for (int32_t j = 1; j <= t.nat; ++j) {
    const Atom_Params& atom = Atom(t.atom_offset + j);
    const int32_t species = Atom_Species(t.atom_offset + j, 1, pattern);
    if (j == 1) {
      t.in = atom.In;
      t.fin = atom.Fin;
    }
    if (!Plain_Atom(atom, species) || atom.In != t.in || atom.Fin != t.fin) return t;
    const auto u = static_cast<std::size_t>(j - 1);
    t.x[u] = atom.Value[0];
    t.y[u] = atom.Value[1];
    t.z[u] = atom.Value[2];
    t.biso[u] = atom.Value[3];
    t.occ[u] = atom.Value[4];
    const auto seen = std::find(t.species.begin(), t.species.end(), species);
    t.slot[u] = static_cast<int32_t>(seen - t.species.begin());
    if (seen == t.species.end()) t.species.push_back(species);
    t.want_x[u] = atom.Param_No[0] != 0 || atom.Param_No[1] != 0 || atom.Param_No[2] != 0 ? 1 : 0;
    t.any_x = t.any_x || t.want_x[u] != 0;
    for (std::size_t col = 0; col < 5; ++col)
      if (atom.Param_No[col] != 0) {
        t.refined.push_back(j);
        break;
      }
  }
  t.usable = true;
  return t;
}

// The table of the phase for the pattern, built when it is not and this is
// no loop spread over threads; nullptr outside a pass or without one.
const Atom_Table* Table_Of(int32_t pattern, int32_t phase) {
  if (!Tables_Held) return nullptr;
  for (const Atom_Table& t : Tables)
    if (t.pattern == pattern && t.phase == phase) return &t;
  if (vdl::threads::In_Shared_Loop()) return nullptr;
  Tables.push_back(Build_Atom_Table(pattern, phase));
  return &Tables.back();
}

// The sums of the table's atoms over operators first..last in lanes, per
// atom: cr and sr the cosine and sine sums, x0 and x2 (three rows of the
// padded count) the position sums, as Sum_Atom's first branch forms them.
// False when a phase is not finite.
bool Table_Lanes(const Atom_Table& t, int32_t first, int32_t last, bool acentric, bool x_sums, float* cr,
                 float* sr, float* x0, float* x2) {
  const std::size_t padded = t.x.size();
  int finite = (1 << Lanes) - 1;
  for (std::size_t b = 0; b < padded; b += Lanes)
    finite &= Sum_Eight(t.x.data() + b, t.y.data() + b, t.z.data() + b, first, last, acentric, x_sums, cr + b,
                        sr + b, x0 + b, x2 + b, padded);
  return finite == (1 << Lanes) - 1;
}

// Per thread, the lanes' sums of one reflection and the form factors of
// its species.
thread_local std::vector<float> Table_Sums_Of;
thread_local std::vector<float> Species_F;

// The four cosine and four sine sums of the weighted atoms: 1 and 4 of f,
// 2 and 3 of f''.
struct Reflection_Sums {
  float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, a4 = 0.0f;
  float b1 = 0.0f, b2 = 0.0f, b3 = 0.0f, b4 = 0.0f;
};

// The sums of a reflection over the atoms of table t (in their order, as
// the loop over Work forms them), and for each refined atom its Work; false
// (nothing summed) when a phase is not finite.
bool Table_Sums(const Atom_Table& t, int32_t pattern, int32_t nsym, int32_t nops, bool acentric, int32_t jtyp,
                float s2, const Kernel_Rules& rules, Reflection_Sums& sums) {
  const auto [first, last] = Operator_Range(t.in, t.fin, nsym, nops, rules);
  const bool x_sums = rules.Derivatives && t.any_x;
  const std::size_t padded = t.x.size();
  Table_Sums_Of.resize(padded * 8);
  float* cr = Table_Sums_Of.data();
  float* sr = cr + padded;
  float* x0 = sr + padded;
  float* x2 = x0 + 3 * padded;
  if (!Table_Lanes(t, first, last, acentric, x_sums, cr, sr, x0, x2)) return false;
  Species_F.resize(2 * t.species.size());
  for (std::size_t k = 0; k < t.species.size(); ++k) {
    float f = 1.0f, fpp = 0.0f;
    if (t.species[k] > 0) Cached_Form_Factor(pattern, t.species[k], jtyp, s2, f, fpp);
    Species_F[2 * k] = f;
    Species_F[2 * k + 1] = fpp;
  }
  float &a1 = sums.a1, &a2 = sums.a2, &a3 = sums.a3, &a4 = sums.a4;
  float &b1 = sums.b1, &b2 = sums.b2, &b3 = sums.b3, &b4 = sums.b4;
  constexpr float Ci = 0.0f, Si = 0.0f;
  std::size_t next_refined = 0;
  for (std::size_t u = 0; u < static_cast<std::size_t>(t.nat); ++u) {
    const float tiso = std::exp(-t.biso[u] * s2);
    const auto k = static_cast<std::size_t>(t.slot[u]);
    const float w0 = tiso * Species_F[2 * k], w02 = tiso * Species_F[2 * k + 1];
    const float w = t.occ[u] * w0, w2 = t.occ[u] * w02;
    const float Cr = cr[u], Sr = acentric ? sr[u] : 0.0f;
    a1 += w * Cr;
    a2 += w2 * Cr;
    a3 += w2 * Ci;
    a4 += w * Ci;
    if (acentric) {
      b1 += w * Si;
      b2 += w2 * Si;
      b3 += w2 * Sr;
      b4 += w * Sr;
    }
    if (next_refined >= t.refined.size() || static_cast<std::size_t>(t.refined[next_refined]) != u + 1)
      continue;
    ++next_refined;
    Atom_Sums& a = Work[u];
    a.Cr = Cr;
    a.Ci = Ci;
    a.Sr = Sr;
    a.Si = Si;
    a.X = {};
    if (x_sums && t.want_x[u] != 0)
      for (std::size_t m = 0; m < 3; ++m) {
        a.X[0][m] = x0[m * padded + u];
        if (acentric) a.X[2][m] = x2[m * padded + u];
      }
    a.w0 = w0;
    a.w02 = w02;
    a.w = w;
    a.w2 = w2;
  }
  return true;
}

// The derivatives of |F|^2 (f2 in its powder form or, single, A^2 + B^2)
// by the refined parameters of every atom (of the atoms only names, in
// their order, when it is given: those with a refined column).
void Add_Atom_Derivatives(int32_t phase, int32_t natoms, int32_t atom_offset, float s2, bool single,
                          const Reflection_Sums& sums, float A, float B, const Kernel_Rules& rules,
                          const std::vector<int32_t>* only) {
  const Phase_Control& ph = Phase(phase);
  const float a1 = sums.a1, a2 = sums.a2, a3 = sums.a3, a4 = sums.a4;
  const float b1 = sums.b1, b2 = sums.b2, b3 = sums.b3, b4 = sums.b4;
  const float K = static_cast<float>(ph.Sf_Mult_Sq);
  const int32_t count = only != nullptr ? static_cast<int32_t>(only->size()) : natoms;
  for (int32_t n = 0; n < count; ++n) {
    const int32_t j = only != nullptr ? (*only)[static_cast<std::size_t>(n)] : n + 1;
    const int32_t i = atom_offset + j;
    const Atom_Params& atom = Atom(i);
    const Atom_Sums& w = Work[static_cast<std::size_t>(j - 1)];
    const int32_t last_col = atom.N_t > 1 ? 64 : 5;
    for (int32_t col = 1; col <= last_col; ++col) {
      if (col >= 6 && col <= 12) continue;
      const int32_t k = atom.Param_No[static_cast<std::size_t>(col - 1)];
      // A coordinate moved by mode amplitudes passes its derivative on to them.
      const bool chained = k == 0 && col <= 3 && rules.Positions != nullptr;
      if (k == 0 && !chained) continue;
      float d = 0.0f;
      if (!single) {
        // E over the f and f'' weights, without the occupancy for column 5.
        const auto bracket = [&](float ww, float ww2) {
          return ww * (a1 * w.Cr + b1 * w.Si + b4 * w.Sr + a4 * w.Ci) +
                 ww2 * (a2 * w.Cr + b2 * w.Si + b3 * w.Sr + a3 * w.Ci);
        };
        if (col <= 3) {
          const int m = col - 1;
          d = 2.0f * (Two_Pi * K) *
              (w.w * (-a1 * w.X[0][m] + b1 * w.X[3][m] + b4 * w.X[2][m] - a4 * w.X[1][m]) +
               w.w2 * (-a2 * w.X[0][m] + b2 * w.X[3][m] + b3 * w.X[2][m] - a3 * w.X[1][m]));
        } else if (col == 4) {
          d = -2.0f * s2 * K * bracket(w.w, w.w2);
        } else if (col == 5) {
          d = 2.0f * K * bracket(w.w0, w.w02);
        } else {
          const int m = col - 13;
          const float mm = col >= 16 && col <= 18 ? 2.0f : 1.0f;
          d = -2.0f * K * mm *
              (w.w * (a1 * w.Y[0][m] + b1 * w.Y[3][m] + b4 * w.Y[2][m] + a4 * w.Y[1][m]) +
               w.w2 * (a2 * w.Y[0][m] + b2 * w.Y[3][m] + b3 * w.Y[2][m] + a3 * w.Y[1][m]));
        }
      } else {
        const auto pq = [&](float ww, float ww2) {
          const float p = ww * (w.Cr - w.Si) - ww2 * (w.Sr + w.Ci);
          const float q = ww * (w.Sr + w.Ci) + ww2 * (w.Cr - w.Si);
          return A * p + B * q;
        };
        if (col <= 3) {
          const int m = col - 1;
          d = 2.0f * (Two_Pi * K) *
              (-A * (w.w * (w.X[0][m] + w.X[3][m]) + w.w2 * (w.X[2][m] - w.X[1][m])) -
               B * (w.w2 * (w.X[0][m] + w.X[3][m]) - w.w * (w.X[2][m] - w.X[1][m])));
        } else if (col == 4) {
          d = -2.0f * s2 * K * pq(w.w, w.w2);
        } else if (col == 5) {
          d = 2.0f * K * pq(w.w0, w.w02);
        } else {
          const int m = col - 13;
          const float mm = col >= 16 && col <= 18 ? 2.0f : 1.0f;
          d = 2.0f * K * mm *
              (-A * (w.w * (w.Y[0][m] - w.Y[3][m]) - w.w2 * (w.Y[2][m] + w.Y[1][m])) -
               B * (w.w * (w.Y[2][m] + w.Y[1][m]) + w.w2 * (w.Y[0][m] - w.Y[3][m])));
        }
      }
      if (chained) {
        Chain_Position_Derivative(*rules.Positions, j, col, d);
        continue;
      }
      // The refined parameter moves the column by its code multiplier.
      Deriv(k) += atom.Code[static_cast<std::size_t>(col - 1)] * d;
    }
  }
}

void Structure_Factor(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                      int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                      float& f2, const Kernel_Rules& rules) {
  const bool deriv = rules.Derivatives;
  // The factor of an entry kept with this very model is that number.
  if (!deriv && rules.Positions == nullptr && Take_Kept_Factor(pattern, reflection, rules.Phase_Angle, f2))
    return;
  const Phase_Control& ph = Phase(phase);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const bool acentric = icent == 1;
  const int32_t jtyp = std::abs(pp.Jtyp);
  const int32_t natoms = std::max(nat, 0);
  if (Work.size() < static_cast<std::size_t>(natoms)) Work.resize(static_cast<std::size_t>(natoms));
  Species_Seen.clear();
  Column_Derivs dfr{}, dfi{};

  // The operators any atom sums over.
  const int32_t nops = Set_Operator_Terms(ph, nsym, h);
  Reflection_Sums sums;
  float &a1 = sums.a1, &a2 = sums.a2, &a3 = sums.a3, &a4 = sums.a4;
  float &b1 = sums.b1, &b2 = sums.b2, &b3 = sums.b3, &b4 = sums.b4;
  // The atoms of a table kept through the pass, or each atom's sums, then
  // the atoms' sums in their order.
  const bool wide = vdl::numerics::Sincos_Reals_Wide();
  const Atom_Table* table = wide && rules.Positions == nullptr && rules.Atom_Ranges ? Table_Of(pattern, phase)
                                                                                    : nullptr;
  if (table != nullptr && (!table->usable || table->nat != natoms || table->atom_offset != atom_offset))
    table = nullptr;
  if (table != nullptr && !Table_Sums(*table, pattern, nsym, nops, acentric, jtyp, s2, rules, sums)) {
    table = nullptr;
    sums = {};
  }
  for (int32_t j = 1; j <= natoms && table == nullptr;) {
    const int32_t run = wide ? Sum_Plain_Atoms(pattern, phase, j, natoms, atom_offset, nsym, nops, acentric,
                                               jtyp, s2, rules)
                             : 0;
    if (run > 0) {
      j += run;
      continue;
    }
    Sum_Atom(pattern, phase, j, atom_offset, nsym, nops, acentric, jtyp, s2, rules, dfr, dfi);
    ++j;
  }
  for (int32_t j = 1; j <= natoms && table == nullptr; ++j) {
    const Atom_Sums& w = Work[static_cast<std::size_t>(j - 1)];
    a1 += w.w * w.Cr;
    a2 += w.w2 * w.Cr;
    a3 += w.w2 * w.Ci;
    a4 += w.w * w.Ci;
    if (acentric) {
      b1 += w.w * w.Si;
      b2 += w.w2 * w.Si;
      b3 += w.w2 * w.Sr;
      b4 += w.w * w.Sr;
    }
  }

  float A = a1 - b1 - b3 - a3;
  float B = a2 - b2 + b4 + a4;
  if (pp.Irf == 3 || pp.Irf == -4) {
    const float a0 = Arr.ASFA(reflection, pattern) / ph.Sf_Mult;
    const float b0 = Arr.BSFA(reflection, pattern) / ph.Sf_Mult;
    A += a0;
    a1 += a0;
    B += b0;
    (rules.Stored_B_As_Sine ? b4 : a2) += b0;
  } else {
    Arr.ASFA(reflection, pattern) = ph.Sf_Mult * A;
    Arr.BSFA(reflection, pattern) = ph.Sf_Mult * B;
  }
  const float f2m = (a1 - a3) * (a1 - a3) + (b1 + b3) * (b1 + b3) + (a2 + a4) * (a2 + a4) +
                    (b4 - b2) * (b4 - b2);

  if (rules.Phase_Angle) {
    const float q = A * A + B * B;
    float u = std::abs(q) >= 1.0e-5f ? B / std::sqrt(q) : 0.0f;
    u = std::clamp(u, -1.0f, 1.0f);
    const float phi0 = std::abs(q) >= rules.Angle_Floor ? std::asin(u) : 0.0f;
    float phi = A < 0.0f ? Pi - phi0 : phi0;
    if (phi < 0.0f) phi += Two_Pi;
    Arr.FHASEN(reflection, pattern) = phi;
  }

  const bool single = !rules.Powder_Form_Only && std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2;
  f2 = (single ? A * A + B * B : f2m) * static_cast<float>(ph.Sf_Mult_Sq);
  if (!deriv) return;

  Add_Atom_Derivatives(phase, natoms, atom_offset, s2, single, sums, A, B, rules,
                       table != nullptr ? &table->refined : nullptr);
}

}  // namespace

void Hold_Atom_Tables(bool hold) {
  Tables_Held = hold;
  Tables.clear();
}

void Ready_Crystal_Atoms(int32_t pattern, int32_t phase) { (void)Table_Of(pattern, phase); }

bool Crystal_On_Threads(int32_t phase) { return Phase(phase).Jbt == Jbt_Crystal; }

void Crystal_Factors_On_Threads(int32_t pattern, int32_t phase, int32_t n, int32_t npar,
                                const std::function<Crystal_Item(int32_t i)>& item,
                                const std::function<void(int32_t i, float f2, const float* deriv)>& store) {
  const Phase_Control& ph = Phase(phase);
  const int32_t atom_offset = First_Atom(phase) - 1;
  const std::size_t un = static_cast<std::size_t>(std::max(npar, 0));
  // A thread's row has room for every parameter number a kernel may meet.
  const std::size_t room = std::max(static_cast<std::size_t>(std::max(Dim.MaxPARAM, 0)), un);
  const auto compute = [&](int32_t first, int32_t last) {
    thread_local std::vector<float> row;
    row.resize(room);
    const Scoped_Deriv_Row own(row.data());
    for (int32_t i = first; i < last; ++i) {
      const Crystal_Item it = item(i);
      if (!it.take) continue;
      std::fill_n(row.begin(), un, 0.0f);
      float f2 = 0.0f;
      Calc_StrFac_Crystal(pattern, it.reflection, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, it.h, it.s2,
                          f2);
      store(i, f2, row.data());
    }
  };
  // The first form factor of a shaped object in a cycle sets its shape up
  // and describes it on the listing: the items up to the one that does are
  // computed here, in order, the others on the threads, which then only
  // read the shapes.
  int32_t start = 0;
  for (; start < n && Object_Shapes_Pending(pattern, First_Atom(phase), ph.Nat, false); ++start)
    compute(start, start + 1);
  const int32_t rest = n - start;
  constexpr int32_t Chunk = 16;
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(rest, Chunk), [&](int32_t c) {
    const vdl::threads::Chunk_Range range = vdl::threads::Chunk_Of(c, rest, Chunk);
    compute(start + range.first, start + range.last);
  });
}

}  // namespace qd::structure_factors
