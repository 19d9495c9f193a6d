#include "qd/single_crystal/nucmag_sxtal.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/pol_extinction.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/ff_dispatch.hpp"
#include "qd/structure_factors/ff_models.hpp"
#include "qd/structure_factors/kernel_notes.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "qd/structure_factors/object_form_factors.hpp"
#include "qd/structure_factors/phase_kernels.hpp"
#include "vdl/messages/messages.hpp"
#include "vdl/reflections/reflection_queries.hpp"

namespace qd::single_crystal {
namespace {

namespace sf = structure_factors;

constexpr float Two_Pi = 6.2831855f;
constexpr float Pi = 3.1415927f;
constexpr int32_t Ext_Column = Ph_Ext1;
constexpr int32_t First_Ff_Column = At_Ff1;
constexpr int32_t Ff_Columns = 64 - First_Ff_Column + 1;

// The cycle in which each phase last warned of a scale selector above 6.
std::array<int32_t, Max_Phases> Selector_Warned = [] {
  std::array<int32_t, Max_Phases> a{};
  a.fill(-1);
  return a;
}();

// The phase slot of magnetic scale n (1..6), or 0 for another selector.
int32_t Magnetic_Scale_Column(int32_t n) {
  if (n >= 1 && n <= 5) return n;
  return n == 6 ? 12 : 0;
}

void Warn_Selector(int32_t iph) {
  int32_t& last = Selector_Warned[static_cast<std::size_t>(iph - 1)];
  if (last == sf::Kernel_Cycle()) return;
  last = sf::Kernel_Cycle();
  vdl::messages::Error_Message(
      "  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.", 6);
}

bool Model_Word(sf::Ff_Model_Kind k) {
  return k == sf::Ff_Model_Kind::Dipo || k == sf::Ff_Model_Kind::Quad || k == sf::Ff_Model_Kind::Hxap ||
         k == sf::Ff_Model_Kind::Disp || k == sf::Ff_Model_Kind::Mult;
}

// The direction of h' in the atom's local frame.
struct Complex {
  float re = 0.0f, im = 0.0f;
};

// The derivatives of M with respect to the form-factor columns of one atom.
struct Atom_Derivs {
  int32_t atom = 0;
  std::array<Complex, Ff_Columns> dm{};
};

}  // namespace

void Calc_StrFac_NucMag_Sxtal(int32_t ip, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
                              int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                              float& r) {
  const Phase_Control& ph = Phase(iph);
  const intensities::Int_Phase_Data& data = intensities::Int_Data(iph, ip);
  const bool acentric = icent == 1;
  const bool deriv = Pcr.NREFPAR > 0 && std::abs(Pcr.ICRYG) < 2;
  const bool nuc_given = data.iNuc != 0;
  const int32_t jtyp = std::abs(Phase_Pat(iph, ip).Jtyp);
  std::vector<Atom_Derivs> work;

  Complex N, M;
  for (int32_t j = 1; j <= std::max(nat, 0); ++j) {
    const int32_t a = atom_offset + j;
    const Atom_Params& atom = Atom(a);
    const auto& par = atom.Value;
    const sf::Ff_Model_Kind kind = sf::Ff_Model_Of(atom.Atom_Type);
    const bool model = Model_Word(kind);
    const float ti = std::exp(-par[3] * s2);
    const int32_t c = Atom_Species(a, 1, ip);
    float fn = 1.0f, fnpp = 0.0f;
    sf::Species_Form_Factor(ip, std::abs(c), jtyp, s2, fn, fnpp);

    // The magnetic form factor of the atom, when it has one that does not
    // depend on the direction.
    bool magnetic = false;
    float fr = 0.0f, fi = 0.0f;
    sf::Column_Derivs dr{}, di{};
    const bool atom_deriv = deriv && atom.N_t > 3;
    if (c <= 0 && kind == sf::Ff_Model_Kind::Mpol) {
      magnetic = true;
      sf::Calc_Mag_Form_Factor(ip, -Atom_Species(a, 2, ip), a, s2, fr, fi, deriv ? &dr : nullptr,
                               deriv ? &di : nullptr);
    } else if (c <= 0 && model) {
      magnetic = true;
    }
    Atom_Derivs* ad = nullptr;
    if (atom_deriv && magnetic) {
      work.push_back({a, {}});
      ad = &work.back();
    }

    Complex n_sum, m_sum;
    for (int32_t op = 1; op <= nsym; ++op) {
      const vdl::symmetry::Sym_Op& s = ph.Spg.Operators[static_cast<std::size_t>(op - 1)];
      std::array<float, 3> hr{};
      for (std::size_t m = 0; m < 3; ++m)
        hr[m] = h[0] * static_cast<float>(s.Rotation[0][m]) + h[1] * static_cast<float>(s.Rotation[1][m]) +
                h[2] * static_cast<float>(s.Rotation[2][m]);
      const float ht = h[0] * s.Translation[0] + h[1] * s.Translation[1] + h[2] * s.Translation[2];
      const float arg = par[12] * hr[0] * hr[0] + par[13] * hr[1] * hr[1] + par[14] * hr[2] * hr[2] +
                        2.0f * (par[15] * hr[0] * hr[1] + par[16] * hr[0] * hr[2] + par[17] * hr[1] * hr[2]);
      const float t = std::exp(-arg);
      const float phi = Two_Pi * (hr[0] * par[0] + hr[1] * par[1] + hr[2] * par[2] + ht);
      const float cs = t * std::cos(phi), sn = acentric ? t * std::sin(phi) : 0.0f;

      float o_r = 1.0f, o_i = 0.0f;
      if (c < 0 && !nuc_given) sf::Calc_Object_Form_Factor(ip, iph, c, a, s2, hr, o_r, o_i);
      n_sum.re += o_r * cs - o_i * sn;
      n_sum.im += o_r * sn + o_i * cs;

      if (!magnetic) continue;
      if (model) {
        const sf::Vec3F u = sf::Local_Frame_Direction(a, ph.Cell, hr);
        fr = fi = 0.0f;
        if (deriv)
          sf::Calc_Mag_FF_Model(ip, a, s2, u, fr, fi, &dr, &di);
        else
          sf::Eval_Mag_FF_Model(ip, a, s2, u, fr, fi);
      }
      m_sum.re += fr * cs - fi * sn;
      m_sum.im += fr * sn + fi * cs;
      if (ad == nullptr) continue;
      for (std::size_t k = 0; k < static_cast<std::size_t>(Ff_Columns); ++k) {
        const float gr = dr[k + First_Ff_Column - 1], gi = di[k + First_Ff_Column - 1];
        ad->dm[k].re += gr * cs - gi * sn;
        ad->dm[k].im += gr * sn + gi * cs;
      }
    }
    // The nuclear amplitude b = f + i f'' of the species.
    const float w = ti * par[4];
    N.re += w * (fn * n_sum.re - fnpp * n_sum.im);
    N.im += w * (fn * n_sum.im + fnpp * n_sum.re);
    M.re += w * m_sum.re;
    M.im += w * m_sum.im;
    if (ad != nullptr)
      for (Complex& d : ad->dm) {
        d.re *= w;
        d.im *= w;
      }
  }
  if (nuc_given) N = {Arr.REFS(ir, 5, ip), Arr.REFS(ir, 6, ip)};

  const int32_t sel = std::abs(Arr.ICOD(ir, ip));
  const int32_t scale_col = Magnetic_Scale_Column(sel);
  float scale = 0.0f;
  if (scale_col == 0)
    sf::Now_Or_Noted([iph] { Warn_Selector(iph); });
  else
    scale = Phase_Value(iph, scale_col, ip);
  M.re *= scale;
  M.im *= scale;

  const float m2 = M.re * M.re + M.im * M.im;
  const float n2 = N.re * N.re + N.im * N.im;
  if (const int32_t tail = Dim.MaxPOINT - Dim.MaxREFLX + ir; tail >= 1) Arr.BK(tail, ip) = m2;
  sf::Magnetic_Part(ir, ip) = m2;
  const float fc = static_cast<float>(icent);
  Arr.GGI(ir, ip) = N.re * fc;
  Arr.CCI(ir, ip) = N.im * fc;
  Arr.ASFA(ir, ip) = M.re * fc;
  Arr.BSFA(ir, ip) = M.im * fc;

  const float q = Arr.GAM(ir, ip);
  const float x = N.re * M.re + N.im * M.im;
  const float pp = data.polarp, pm = data.polarm;
  // Weights of y+ and y- in I+ (ap, bp) and I- (am, bm).
  const float ap = 0.5f * (1.0f + pp), bp = 0.5f * (1.0f - pp);
  const float am = 0.5f * (1.0f - pm), bm = 0.5f * (1.0f + pm);
  float yp = 1.0f, ym = 1.0f, ys = 1.0f;
  std::array<float, 6> dyp{}, dym{}, dys{}, dyf{};
  float i_plus = 0.0f, i_minus = 0.0f;
  const bool extinction = ph.Ext_Model != 0;
  const float sn2 = n2 + q * q * m2, z = q * (1.0f - q) * m2;
  if (extinction) {
    Calc_Extinction_Polarised(ip, ir, iph, h, s2, N.re, N.im, M.re, M.im, yp, ym, ys, dyp, dym, dys, dyf);
    i_plus = sn2 * (ap * yp + bp * ym) + 2.0f * q * x * (ap * yp - bp * ym) + ys * z;
    i_minus = sn2 * (am * yp + bm * ym) + 2.0f * q * x * (am * yp - bm * ym) + ys * z;
  } else {
    i_plus = n2 + q * m2 + 2.0f * pp * q * x;
    i_minus = n2 + q * m2 - 2.0f * pm * q * x;
  }
  r = i_plus / i_minus;

  if (Pcr_Pat(ip).JLKH != 0) {
    float angle = 0.0f;
    if (acentric) {
      float cm = m2 >= 1.0e-5f ? M.im / std::sqrt(m2) : 0.0f;
      cm = std::clamp(cm, -1.0f, 1.0f);
      const float alpha = m2 >= 1.0e-6f ? std::asin(cm) : 0.0f;
      angle = M.re >= 0.0f ? alpha : Pi - alpha;
      if (angle < 0.0f) angle += Two_Pi;
    } else {
      angle = M.re >= 0.0f ? 0.0f : Pi;
    }
    Arr.FHASEN(ir, ip) = angle;
  }

  if (!deriv) return;
  // dR/dv = (dI+/dv - R dI-/dv) / I-.
  const auto dr_of = [&](float dip, float dim) { return (dip - r * dim) / i_minus; };
  // dR/dMr and dR/dMi.
  float dr_mr = 0.0f, dr_mi = 0.0f;
  float dr_yp = 0.0f, dr_ym = 0.0f, dr_ys = 0.0f;
  if (extinction) {
    dr_yp = dr_of(ap * (sn2 + 2.0f * q * x), am * (sn2 + 2.0f * q * x));
    dr_ym = dr_of(bp * (sn2 - 2.0f * q * x), bm * (sn2 - 2.0f * q * x));
    dr_ys = dr_of(z, z);
    const float nr[2] = {N.re, N.im}, mc[2] = {M.re, M.im};
    float out[2] = {};
    for (int k = 0; k < 2; ++k) {
      const float ds = 2.0f * q * q * mc[k], dz = 2.0f * q * (1.0f - q) * mc[k], dx = nr[k];
      const float dip = ds * (ap * yp + bp * ym) + 2.0f * q * dx * (ap * yp - bp * ym) + ys * dz;
      const float dim = ds * (am * yp + bm * ym) + 2.0f * q * dx * (am * yp - bm * ym) + ys * dz;
      out[k] = dr_of(dip, dim) + dr_yp * dyf[static_cast<std::size_t>(k)] +
               dr_ym * dyf[static_cast<std::size_t>(2 + k)] + dr_ys * dyf[static_cast<std::size_t>(4 + k)];
    }
    dr_mr = out[0];
    dr_mi = out[1];
  } else {
    dr_mr = dr_of(2.0f * q * M.re + 2.0f * pp * q * N.re, 2.0f * q * M.re - 2.0f * pm * q * N.re);
    dr_mi = dr_of(2.0f * q * M.im + 2.0f * pp * q * N.im, 2.0f * q * M.im - 2.0f * pm * q * N.im);
  }
  const auto add = [](int32_t n, float v) {
    if (n >= 1 && n <= Dim.MaxPARAM) Deriv(n) += v;
  };
  // The refined parameter moves its value by the code multiplier.
  if (scale_col != 0 && scale > 1.0e-4f)
    add(Phase_Param_No(iph, scale_col, ip),
        Phase_Code(iph, scale_col, ip) * ((M.re / scale) * dr_mr + (M.im / scale) * dr_mi));
  if (extinction)
    for (int32_t j = 0; j < 6; ++j) {
      const int32_t n = Phase_Param_No(iph, Ext_Column + j, ip);
      if (n == 0) continue;
      const auto k = static_cast<std::size_t>(j);
      add(n, Phase_Code(iph, Ext_Column + j, ip) * (dr_yp * dyp[k] + dr_ym * dym[k] + dr_ys * dys[k]));
    }
  for (const Atom_Derivs& ad : work) {
    const Atom_Params& atom = Atom(ad.atom);
    for (int32_t k = 0; k < Ff_Columns; ++k) {
      const auto col = static_cast<std::size_t>(First_Ff_Column - 1 + k);
      const int32_t n = atom.Param_No[col];
      if (n == 0) continue;
      const Complex& d = ad.dm[static_cast<std::size_t>(k)];
      add(n, atom.Code[col] * scale * (d.re * dr_mr + d.im * dr_mi));
    }
  }
}

bool Flipping_Kernel_Ready(int32_t ip, int32_t iph, int32_t atom_offset) {
  const int32_t nat = Phase(iph).Nat;
  return !sf::Orbital_Phases_Pending(atom_offset + 1, nat) &&
         (intensities::Int_Data(iph, ip).iNuc != 0 ||
          !sf::Object_Shapes_Pending(ip, atom_offset + 1, nat, true));
}

}  // namespace qd::single_crystal
