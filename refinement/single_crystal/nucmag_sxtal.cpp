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

// A complex amplitude.
struct Complex {
  float re = 0.0f, im = 0.0f;
};

// The derivatives of M with respect to the form-factor columns of one atom.
struct Atom_Derivs {
  int32_t atom = 0;
  std::array<Complex, Ff_Columns> dm{};
};

// What every atom's sum over the operators of one reflection shares.
struct Reflection_Call {
  int32_t ip = 0, iph = 0, nsym = 0;
  vdl::math3d::Vec3<float> h{};
  float s2 = 0.0f;
  bool acentric = false;   // the sine parts are summed
  bool deriv = false;      // derivatives are wanted
  bool nuc_given = false;  // the file gives the nuclear parts
  int32_t jtyp = 0;
};

// Adds atom a's nuclear part to N and its magnetic part to M; an atom with
// refined form-factor columns and a magnetic form factor gets its
// derivatives of M in work.
void Add_Atom_Amplitudes(const Reflection_Call& rc, int32_t a, Complex& N, Complex& M,
                         std::vector<Atom_Derivs>& work) {
  const int32_t ip = rc.ip;
  const bool deriv = rc.deriv;
  const Phase_Control& ph = Phase(rc.iph);
  const Atom_Params& atom = Atom(a);
  const auto& par = atom.Value;
  const sf::Ff_Model_Kind kind = sf::Ff_Model_Of(atom.Atom_Type);
  const bool model = Model_Word(kind);
  const float ti = std::exp(-par[3] * rc.s2);
  const int32_t c = Atom_Species(a, 1, ip);
  float fn = 1.0f, fnpp = 0.0f;
  sf::Species_Form_Factor(ip, std::abs(c), rc.jtyp, rc.s2, fn, fnpp);

  // The magnetic form factor of the atom, when it has one that does not
  // depend on the direction.
  bool magnetic = false;
  float fr = 0.0f, fi = 0.0f;
  sf::Column_Derivs dr{}, di{};
  const bool atom_deriv = deriv && atom.N_t > 3;
  if (c <= 0 && kind == sf::Ff_Model_Kind::Mpol) {
    magnetic = true;
    sf::Calc_Mag_Form_Factor(ip, -Atom_Species(a, 2, ip), a, rc.s2, fr, fi, deriv ? &dr : nullptr,
                             deriv ? &di : nullptr);
  } else if (c <= 0 && model) {
    magnetic = true;
  }
  Atom_Derivs* ad = nullptr;
  if (atom_deriv && magnetic) {
    work.push_back({a, {}});
    ad = &work.back();
  }

  const vdl::math3d::Vec3<float>& h = rc.h;
  Complex n_sum, m_sum;
  for (int32_t op = 1; op <= rc.nsym; ++op) {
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
    const float cs = t * std::cos(phi), sn = rc.acentric ? t * std::sin(phi) : 0.0f;

    float o_r = 1.0f, o_i = 0.0f;
    if (c < 0 && !rc.nuc_given) sf::Calc_Object_Form_Factor(ip, rc.iph, c, a, rc.s2, hr, o_r, o_i);
    n_sum.re += o_r * cs - o_i * sn;
    n_sum.im += o_r * sn + o_i * cs;

    if (!magnetic) continue;
    if (model) {
      const sf::Vec3F u = sf::Local_Frame_Direction(a, ph.Cell, hr);
      fr = fi = 0.0f;
      if (deriv)
        sf::Calc_Mag_FF_Model(ip, a, rc.s2, u, fr, fi, &dr, &di);
      else
        sf::Eval_Mag_FF_Model(ip, a, rc.s2, u, fr, fi);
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

// The magnetic scale chosen by the reflection's selector (0, with a warning
// once a cycle, for a selector above 6).
float Magnetic_Scale(int32_t ip, int32_t iph, int32_t scale_col) {
  if (scale_col == 0) {
    sf::Now_Or_Noted([iph] { Warn_Selector(iph); });
    return 0.0f;
  }
  return Phase_Value(iph, scale_col, ip);
}

// Keeps |M|^2 in the BK tail and the magnetic part of the slot, and Icent N
// and Icent M in GGI, CCI, ASFA, BSFA.
void Store_Amplitudes(int32_t ip, int32_t ir, int32_t icent, const Complex& N, const Complex& M, float m2) {
  if (const int32_t tail = Dim.MaxPOINT - Dim.MaxREFLX + ir; tail >= 1) Arr.BK(tail, ip) = m2;
  sf::Magnetic_Part(ir, ip) = m2;
  const float fc = static_cast<float>(icent);
  Arr.GGI(ir, ip) = N.re * fc;
  Arr.CCI(ir, ip) = N.im * fc;
  Arr.ASFA(ir, ip) = M.re * fc;
  Arr.BSFA(ir, ip) = M.im * fc;
}

// The intensities I+ and I- of the two polarisations, and what their
// derivatives need.
struct Polarised_Intensities {
  float q = 0.0f, x = 0.0f;  // q and the interference X = Re(N M*)
  float pp = 0.0f, pm = 0.0f;
  // Weights of y+ and y- in I+ (ap, bp) and I- (am, bm).
  float ap = 0.0f, bp = 0.0f, am = 0.0f, bm = 0.0f;
  bool extinction = false;
  float yp = 1.0f, ym = 1.0f, ys = 1.0f;
  std::array<float, 6> dyp{}, dym{}, dys{}, dyf{};
  float sn2 = 0.0f, z = 0.0f;  // the non-flip and the spin-flip parts
  float i_plus = 0.0f, i_minus = 0.0f;
};

Polarised_Intensities Flipping_Intensities(int32_t ip, int32_t ir, int32_t iph,
                                           const vdl::math3d::Vec3<float>& h, float s2, const Complex& N,
                                           const Complex& M, float n2, float m2) {
  const intensities::Int_Phase_Data& data = intensities::Int_Data(iph, ip);
  Polarised_Intensities in;
  const float q = Arr.GAM(ir, ip);
  in.q = q;
  in.x = N.re * M.re + N.im * M.im;
  const float x = in.x;
  in.pp = data.polarp;
  in.pm = data.polarm;
  const float pp = in.pp, pm = in.pm;
  in.ap = 0.5f * (1.0f + pp);
  in.bp = 0.5f * (1.0f - pp);
  in.am = 0.5f * (1.0f - pm);
  in.bm = 0.5f * (1.0f + pm);
  in.extinction = Phase(iph).Ext_Model != 0;
  in.sn2 = n2 + q * q * m2;
  in.z = q * (1.0f - q) * m2;
  if (in.extinction) {
    Calc_Extinction_Polarised(ip, ir, iph, h, s2, N.re, N.im, M.re, M.im, in.yp, in.ym, in.ys, in.dyp, in.dym,
                              in.dys, in.dyf);
    const float ap = in.ap, bp = in.bp, am = in.am, bm = in.bm, yp = in.yp, ym = in.ym;
    in.i_plus = in.sn2 * (ap * yp + bp * ym) + 2.0f * q * x * (ap * yp - bp * ym) + in.ys * in.z;
    in.i_minus = in.sn2 * (am * yp + bm * ym) + 2.0f * q * x * (am * yp - bm * ym) + in.ys * in.z;
  } else {
    in.i_plus = n2 + q * m2 + 2.0f * pp * q * x;
    in.i_minus = n2 + q * m2 - 2.0f * pm * q * x;
  }
  return in;
}

// The phase of M in [0, 2 pi), kept in FHASEN.
void Store_Magnetic_Phase(int32_t ip, int32_t ir, bool acentric, const Complex& M, float m2) {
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

// Adds the derivatives of the flipping ratio r by the selected magnetic
// scale, the extinction parameters and the form-factor columns of the atoms
// of work to the derivative row, each times its code multiplier.
void Add_Flipping_Derivatives(int32_t ip, int32_t iph, float r, const Complex& N, const Complex& M,
                              int32_t scale_col, float scale, const Polarised_Intensities& in,
                              const std::vector<Atom_Derivs>& work) {
  const float q = in.q, x = in.x, pp = in.pp, pm = in.pm;
  const float ap = in.ap, bp = in.bp, am = in.am, bm = in.bm;
  const float yp = in.yp, ym = in.ym, ys = in.ys, sn2 = in.sn2, z = in.z;
  // dR/dv = (dI+/dv - R dI-/dv) / I-.
  const auto dr_of = [&](float dip, float dim) { return (dip - r * dim) / in.i_minus; };
  // dR/dMr and dR/dMi.
  float dr_mr = 0.0f, dr_mi = 0.0f;
  float dr_yp = 0.0f, dr_ym = 0.0f, dr_ys = 0.0f;
  if (in.extinction) {
    dr_yp = dr_of(ap * (sn2 + 2.0f * q * x), am * (sn2 + 2.0f * q * x));
    dr_ym = dr_of(bp * (sn2 - 2.0f * q * x), bm * (sn2 - 2.0f * q * x));
    dr_ys = dr_of(z, z);
    const float nr[2] = {N.re, N.im}, mc[2] = {M.re, M.im};
    float out[2] = {};
    for (int k = 0; k < 2; ++k) {
      const float ds = 2.0f * q * q * mc[k], dz = 2.0f * q * (1.0f - q) * mc[k], dx = nr[k];
      const float dip = ds * (ap * yp + bp * ym) + 2.0f * q * dx * (ap * yp - bp * ym) + ys * dz;
      const float dim = ds * (am * yp + bm * ym) + 2.0f * q * dx * (am * yp - bm * ym) + ys * dz;
      out[k] = dr_of(dip, dim) + dr_yp * in.dyf[static_cast<std::size_t>(k)] +
               dr_ym * in.dyf[static_cast<std::size_t>(2 + k)] +
               dr_ys * in.dyf[static_cast<std::size_t>(4 + k)];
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
  if (in.extinction)
    for (int32_t j = 0; j < 6; ++j) {
      const int32_t n = Phase_Param_No(iph, Ext_Column + j, ip);
      if (n == 0) continue;
      const auto k = static_cast<std::size_t>(j);
      add(n,
          Phase_Code(iph, Ext_Column + j, ip) * (dr_yp * in.dyp[k] + dr_ym * in.dym[k] + dr_ys * in.dys[k]));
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

}  // namespace

void Calc_StrFac_NucMag_Sxtal(int32_t ip, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
                              int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                              float& r) {
  const bool nuc_given = intensities::Int_Data(iph, ip).iNuc != 0;
  const Reflection_Call rc{.ip = ip,
                           .iph = iph,
                           .nsym = nsym,
                           .h = h,
                           .s2 = s2,
                           .acentric = icent == 1,
                           .deriv = Pcr.NREFPAR > 0 && std::abs(Pcr.ICRYG) < 2,
                           .nuc_given = nuc_given,
                           .jtyp = std::abs(Phase_Pat(iph, ip).Jtyp)};
  std::vector<Atom_Derivs> work;

  Complex N, M;
  for (int32_t j = 1; j <= std::max(nat, 0); ++j) Add_Atom_Amplitudes(rc, atom_offset + j, N, M, work);
  if (nuc_given) N = {Arr.REFS(ir, 5, ip), Arr.REFS(ir, 6, ip)};

  const int32_t scale_col = Magnetic_Scale_Column(std::abs(Arr.ICOD(ir, ip)));
  const float scale = Magnetic_Scale(ip, iph, scale_col);
  M.re *= scale;
  M.im *= scale;

  const float m2 = M.re * M.re + M.im * M.im;
  const float n2 = N.re * N.re + N.im * N.im;
  Store_Amplitudes(ip, ir, icent, N, M, m2);

  const Polarised_Intensities in = Flipping_Intensities(ip, ir, iph, h, s2, N, M, n2, m2);
  r = in.i_plus / in.i_minus;

  if (Pcr_Pat(ip).JLKH != 0) Store_Magnetic_Phase(ip, ir, rc.acentric, M, m2);

  if (rc.deriv) Add_Flipping_Derivatives(ip, iph, r, N, M, scale_col, scale, in, work);
}

bool Flipping_Kernel_Ready(int32_t ip, int32_t iph, int32_t atom_offset) {
  const int32_t nat = Phase(iph).Nat;
  return !sf::Orbital_Phases_Pending(atom_offset + 1, nat) &&
         (intensities::Int_Data(iph, ip).iNuc != 0 ||
          !sf::Object_Shapes_Pending(ip, atom_offset + 1, nat, true));
}

}  // namespace qd::single_crystal
