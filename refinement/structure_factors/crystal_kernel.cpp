#include "qd/structure_factors/crystal_kernel.hpp"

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

  int32_t first = atom.In, last = atom.Fin;
  if (!rules.Atom_Ranges || first == 0 || last == 0) {
    first = 1;
    last = nsym;
  }
  // Only operators the group has are summed over.
  first = std::max(first, 1);
  last = std::min(last, nops);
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

// The four cosine and four sine sums of the weighted atoms: 1 and 4 of f,
// 2 and 3 of f''.
struct Reflection_Sums {
  float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, a4 = 0.0f;
  float b1 = 0.0f, b2 = 0.0f, b3 = 0.0f, b4 = 0.0f;
};

// The derivatives of |F|^2 (f2 in its powder form or, single, A^2 + B^2)
// by the refined parameters of every atom.
void Add_Atom_Derivatives(int32_t phase, int32_t natoms, int32_t atom_offset, float s2, bool single,
                          const Reflection_Sums& sums, float A, float B, const Kernel_Rules& rules) {
  const Phase_Control& ph = Phase(phase);
  const float a1 = sums.a1, a2 = sums.a2, a3 = sums.a3, a4 = sums.a4;
  const float b1 = sums.b1, b2 = sums.b2, b3 = sums.b3, b4 = sums.b4;
  const float K = static_cast<float>(ph.Sf_Mult_Sq);
  for (int32_t j = 1; j <= natoms; ++j) {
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
  for (int32_t j = 1; j <= natoms; ++j) {
    Sum_Atom(pattern, phase, j, atom_offset, nsym, nops, acentric, jtyp, s2, rules, dfr, dfi);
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

  Add_Atom_Derivatives(phase, natoms, atom_offset, s2, single, sums, A, B, rules);
}

}  // namespace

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
