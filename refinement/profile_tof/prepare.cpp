// Time-of-flight preparation of one reflection of a cycle.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/microstructure/microstructure.hpp"
#include "qd/pattern_reflections/pref_orient.hpp"
#include "qd/peak_shapes/pv_kernels.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/profile_tof/internal.hpp"
#include "qd/profile_tof/profile_tof.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/phase_kernels.hpp"
#include "vdl/common/text.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/tof_profiles/tof.hpp"

namespace qd::profile_tof {

namespace {

namespace pcw = qd::profile_cw;
constexpr int Listing_Unit = 7;

void Fixed_Width_Line(const char* what, float value, int32_t q, float pos, const char* fix) {
  if (pcw::Quiet_Width()) return;
  (void)records::Write_Formatted(Listing_Unit, "(a,f8.3,a,i4,a,f14.4,a)",
                                 {what, value, " for phase no. ", q, " at TOF:", pos, fix});
}

}  // namespace

namespace detail {

bool Start_Reflection(int32_t r, int32_t p, Reflection_Start& out) {
  // The scratch entries of the refined parameters only: the rest stay unused.
  for (int32_t j = 1, n = std::min(Pcr.NREFPAR, Dim.MaxPARAM); j <= n; ++j) Deriv(j) = 0.0f;
  pcw::Mark_Prepared(r, p, false);
  const int32_t code = Arr.IREFS(r, p);
  out.q = pcw::Phase_Of_Code(code);
  const int32_t a = std::abs(code);
  const int32_t l = (a % 256) - 128, k = ((a / 256) % 256) - 128, h = ((a / 65536) % 256) - 128;
  if (Phase_Pat(out.q, p).Contrib == 0) return false;
  out.hh = pcw::Effective_Indices(r, p, out.q, h, k, l);
  out.qv = pcw::Reciprocal_Q(out.q, p, out.hh[0], out.hh[1], out.hh[2]);
  if (!(out.qv > 0.0f)) return false;
  out.d = 1.0f / std::sqrt(out.qv);
  out.s2 = 0.25f * out.qv;
  return true;
}

}  // namespace detail

namespace {

// The pulse constants of phase q on pattern p (profile npr), the resolution
// file's added: rise and decay of the epithermal and thermal parts.
struct Pulse_Constants {
  float alph0 = 0.0f, beta0 = 0.0f, alph1 = 0.0f, beta1 = 0.0f;
  float alph0t = 0.0f, beta0t = 0.0f, alph1t = 0.0f, beta1t = 0.0f;
};

Pulse_Constants Phase_Pulse_Constants(int32_t q, int32_t p, int32_t npr) {
  const Irf_Values& iv = Irf(p);
  auto P = [&](int32_t s) { return Phase_Value(q, s, p); };
  Pulse_Constants c;
  if (npr >= 8) {
    c.alph0 = P(Ph_Alph0) + iv.Alfbe[0];
    c.beta0 = P(Ph_Beta0) + iv.Alfbe[1];
    c.alph1 = P(Ph_Alph1) + iv.Alfbe[2];
    c.beta1 = P(Ph_Beta1) + iv.Alfbe[3];
    c.alph0t = P(Ph_Alph0t) + iv.Alfbt[0];
    c.beta0t = P(Ph_Beta0t) + iv.Alfbt[1];
    c.alph1t = P(Ph_Alph1t) + iv.Alfbt[2];
    c.beta1t = P(Ph_Beta1t) + iv.Alfbt[3];
  }
  return c;
}

// Broadening along the stacking axis of a layered phase (zero for the
// reflections on that axis).
float Layer_Broadening(const Phase_Control& phc, const vdl::math3d::Vec3<float>& hh, float d) {
  float w = 0.0f;
  if (phc.Layer_Axis >= 1 && phc.Layer_Axis <= 3) {
    const int32_t ax = phc.Layer_Axis - 1;
    const float o1 = hh[static_cast<std::size_t>((ax + 1) % 3)],
                o2 = hh[static_cast<std::size_t>((ax + 2) % 3)];
    if (std::lround(o1) != 0 || std::lround(o2) != 0) {
      const float rec = phc.Cell.Rec_Lengths[static_cast<std::size_t>(ax)];
      w = hh[static_cast<std::size_t>(ax)] * rec * rec * d;
    }
  }
  return w;
}

// The crossover of the epithermal and thermal parts of profile 10 in
// pattern p, with the resolution file's: its place (in 1/d) and width.
struct Crossover {
  float xcross = 0.0f, width = 0.0f;
};

Crossover Crossover_Of(int32_t p) {
  const Irf_Values& iv = Irf(p);
  return {Pattern_Value(Pat_X_Cross, p) + iv.xcross_i, Pattern_Value(Pat_Width, p) + iv.wcross_i};
}

// The rise and decay constants of the pulse of reflection r at spacing d
// (profiles 9, 10 and 13; 0 for the others) and the epithermal share n of
// profile 10.
struct Pulse {
  float alpha = 0.0f, beta = 0.0f, n = 1.0f;
};

Pulse Pulse_At(int32_t r, int32_t p, int32_t npr, float d, float lambda, const Pulse_Constants& c,
               const Crossover& x) {
  Pulse u;
  if (npr == 10) {
    u.n = 0.5f * vdl::tof_profiles::Erfc_sp(x.width * (x.xcross - 1.0f / d));
    const float n = u.n;
    u.alpha = 1.0f / ((c.alph0t - c.alph1t / d) * (1.0f - n) + (c.alph0 + c.alph1 * d) * n);
    u.beta = 1.0f / ((c.beta0t - c.beta1t / d) * (1.0f - n) + (c.beta0 + c.beta1 * d) * n);
  } else if (npr == 9) {
    u.alpha = c.alph0 + c.alph1 / d + Arr.ALFI(r, p);
    u.beta = c.beta0 + c.beta1 / (d * d * d * d) + Arr.BETI(r, p);
  } else if (npr == 13) {
    u.alpha = 1.0f / (c.alph0 + c.alph1 * lambda) + Arr.ALFI(r, p);
    u.beta = 1.0f / c.beta0 + Arr.BETI(r, p);
  }
  return u;
}

// The position of reflection r at spacing d and its pulse shape: the
// crossover of the epithermal and thermal parts (profile 10), the pulse
// constants, and the derivative of the time with respect to d.
struct Tof_Peak {
  float alpha = 0.0f, beta = 0.0f, n = 1.0f, t_x = 0.0f, dt_dd = 0.0f;
  float dtt1 = 0.0f, xcross = 0.0f, width = 0.0f;
};

Tof_Peak Place_Reflection(int32_t r, int32_t p, int32_t npr, float d, float lambda, float bragg, float shift,
                          const Pulse_Constants& c) {
  const Irf_Values& iv = Irf(p);
  Tof_Peak k;
  // The current conversion constants, with the resolution file's.
  const float dtt1 = Pattern_Value(Pat_Dtt1, p) + iv.Dtt1_i, dtt2 = Pattern_Value(Pat_Dtt2, p) + iv.Dtt2_i;
  const float dtt1t = Pattern_Value(Pat_Dtt1t, p) + iv.Dtt1t_i,
              dtt2t = Pattern_Value(Pat_Dtt2t, p) + iv.Dtt2t_i;
  const Crossover cross = Crossover_Of(p);
  const Pulse u = Pulse_At(r, p, npr, d, lambda, c, cross);
  k.alpha = u.alpha;
  k.beta = u.beta;
  k.n = u.n;
  k.dtt1 = dtt1;
  k.xcross = cross.xcross;
  k.width = cross.width;
  const float n = u.n, width = cross.width;
  if (npr == 10) {
    const float x = width * (cross.xcross - 1.0f / d);
    const float t_e = Pattern_Value(Pat_Zero, p) + iv.Zero_i + dtt1 * d;
    const float t_t = Pattern_Value(Pat_Zerot, p) + iv.Zerot_i - dtt2t / d + dtt1t * d;
    // The hkl-dependent shift moves the crossover position as it moves the
    // others (its derivatives are formed for every profile).
    Arr.REFS(r, 2, p) = bragg + Arr.SL_I(r, p) + shift + n * t_e + (1.0f - n) * t_t;
    k.t_x = 0.5f * (t_e - t_t) * vdl::tof_profiles::Derfc_sp(x);
    k.dt_dd = n * dtt1 + (1.0f - n) * (dtt2t / (d * d) + dtt1t) + k.t_x * width / (d * d);
  } else if (npr == 9 || npr == 13 || npr == 7) {
    Arr.REFS(r, 2, p) = bragg + Arr.SL_I(r, p) + shift + dtt1 * d;
    k.dt_dd = dtt1 + 2.0f * dtt2 * d;
  }
  return k;
}

// Strain, size and hkl-dependent shift of the phase's micro-structure
// models, with their derivatives when parameters are refined.
struct Micro_Terms {
  std::array<float, microstructure::Max_Model_Params> d_strain{}, d_size{}, d_shift{};
  float strain = 0.0f, size = 0.0f, bragg = 0.0f;
};

Micro_Terms Microstructure_Terms(int32_t r, int32_t p, int32_t q, const vdl::math3d::Vec3<float>& hh,
                                 float qv, float d, bool want) {
  const auto metric = pattern_reflections::Phase_Metric(q, p);
  Micro_Terms m;
  microstructure::STRAIN(p, r, hh[0], hh[1], hh[2], q, m.strain, qv, metric,
                         want ? m.d_strain.data() : nullptr);
  microstructure::Calc_Size_Broadening(p, r, 1, hh[0], hh[1], hh[2], q, m.size, qv, metric,
                                       want ? m.d_size.data() : nullptr);
  microstructure::Calc_Bragg_Shift(p, r, 1, hh[0], hh[1], hh[2], q, d, m.bragg, qv, metric,
                                   want ? m.d_shift.data() : nullptr);
  return m;
}

// The Gaussian and Lorentzian widths of reflection r of phase q (entry o of
// the ring) at spacing d; a negative square of a width is reported and set
// to 1e-10.
void Store_Widths(int32_t r, int32_t p, int32_t q, int32_t o, float d, float layer,
                  const pcw::Special_Terms& sp, const Micro_Terms& m, bool& neg_g, bool& neg_l) {
  const Irf_Values& iv = Irf(p);
  auto P = [&](int32_t s) { return Phase_Value(q, s, p); };
  const float dhg2 = sp.dhg2, dhl = sp.dhl, del_u = sp.del_u, del_y = sp.del_y;
  const float sig2 = P(Ph_Sig2) + iv.Sigma[0], sig1 = P(Ph_Sig1) + iv.Sigma[1],
              sig0 = P(Ph_Sig0) + iv.Sigma[2];
  const float gam2 = P(Ph_Gam2) + iv.Gamma[0], gam1 = P(Ph_Gam1) + iv.Gamma[1],
              gam0 = P(Ph_Gam0) + iv.Gamma[2];
  const float xi = P(Ph_LorStr);
  const float strain = m.strain, size = m.size;
  const float pos = Arr.REFS(r, 2, p);
  float sigma2 = dhg2 + Arr.GGI(r, p) + sig0 + layer * layer / 5.5451775f +
                 (del_u + sig1 + (sig2 + P(Ph_Z1)) * d * d + (1.0f - xi) * (1.0f - xi) * strain) * d * d;
  if (sigma2 < 0.0f) {
    Fixed_Width_Line(" => Square of Gaussian-FWHM <0 :", sigma2, q, pos, " Fixing to HG=1.0e-10");
    neg_g = true;
    sigma2 = 1.0e-10f;
  }
  Arr.HALFG(r, p) = sigma2;
  float gamma = dhl + gam0 + (del_y + size + gam2) * d * d + (gam1 + P(Ph_LStr) + xi * Arr.HSS(o)) * d +
                Arr.CCI(r, p);
  if (gamma < 0.0f) {
    Fixed_Width_Line(" => Lorentzian-FWHM <0 :", gamma, q, pos, " Fixing to HL=1.0e-10");
    neg_l = true;
    gamma = 1.0e-10f;
  }
  Arr.HALFL(r, p) = gamma;
  const float hg = 2.35482f * std::sqrt(sigma2);
  float fwhm = hg, eta = 0.0f;
  if (gamma > 0.001f) peak_shapes::Calc_FWHM_Eta(hg, gamma, fwhm, eta);
  Arr.REFS(r, 1, p) = fwhm;
  Arr.GAM(r, p) = eta;
}

// The derivative factors of reflection r (entry o of the ring): S times the
// derivative of the quantity each parameter acts through.
void Add_TOF_Derivatives(int32_t r, int32_t p, int32_t q, int32_t o, int32_t n0,
                         const vdl::math3d::Vec3<float>& hh, float d, float lambda, float kk,
                         const Tof_Peak& k, const Micro_Terms& m) {
  const Phase_Control& phc = Phase(q);
  const int32_t npr = Phase_Pat(q, p).Npr;
  const int32_t npar = Pcr.NREFPAR;
  const float alpha = k.alpha, beta = k.beta, n = k.n, t_x = k.t_x, dt_dd = k.dt_dd, xcross = k.xcross,
              width = k.width;
  const auto& d_strain = m.d_strain;
  const auto& d_size = m.d_size;
  const auto& d_shift = m.d_shift;
  auto add = [&](int32_t slot, float value) { pcw::Add_Phase_Deriv(q, slot, p, value); };
  auto add_pattern = [&](int32_t slot, float value) { pcw::Add_Pattern_Deriv(slot, p, value); };
  // The symmetric pseudo-Voigt reports its slope with respect to the peak,
  // the pulse shapes theirs with respect to t - T.
  const float sign = npr == 7 ? 1.0f : -1.0f;
  float cell = 0.0f;
  if (npr == 7 || npr == 9 || npr == 13 || npr == 10) cell = -sign * kk * 0.5f * d * d * d * dt_dd;
  pcw::Add_Scale_Cell_Derivs(q, p, kk, cell, hh[0], hh[1], hh[2]);
  pcw::Add_Prop_Vector_Derivs(r, p, q, hh, cell);
  if (npr == 10) {
    add_pattern(1, -n * kk);
    add_pattern(2, -n * d * kk);
    add_pattern(4, -(1.0f - n) * kk);
    add_pattern(5, -(1.0f - n) * d * kk);
    add_pattern(6, (1.0f - n) * kk / d);
    add_pattern(7, -kk * width * t_x);
    add_pattern(8, -kk * (xcross - 1.0f / d) * t_x);
    const float a2 = alpha * alpha, b2 = beta * beta;
    add(14, -a2 * n * kk);
    add(35, -b2 * n * kk);
    add(36, -a2 * n * d * kk);
    add(37, -b2 * n * d * kk);
    add(60, -a2 * (1.0f - n) * kk);
    add(61, -b2 * (1.0f - n) * kk);
    add(62, a2 * (1.0f - n) * kk / d);
    add(63, b2 * (1.0f - n) * kk / d);
  } else if (npr == 7 || npr == 9 || npr == 13) {
    add_pattern(1, sign * kk);
    add_pattern(2, sign * d * kk);
    add_pattern(3, sign * d * d * kk);
    if (npr == 9) {
      add(14, kk);
      add(35, kk);
      add(36, kk / d);
      add(37, kk / (d * d * d * d));
    } else if (npr == 13) {
      // The instrumental additions do not move with the parameters.
      const float a0 = alpha - Arr.ALFI(r, p), b0 = beta - Arr.BETI(r, p);
      add(14, -a0 * a0 * kk);
      add(35, -b0 * b0 * kk);
      add(36, -lambda * a0 * a0 * kk);
      add(37, kk);
    }
  }
  if (phc.ModS != 0) {
    // The shift moves the peak as the zero does.
    for (int32_t i = 0; i < 3; ++i) add(38 + i, sign * d_shift[static_cast<std::size_t>(i)] * kk);
    for (int32_t i = 0; i < 21; ++i) add(64 + i, sign * d_shift[static_cast<std::size_t>(i)] * kk);
  }
  if (n0 != 0) {
    add(n0, kk);
    add(n0 + 1, kk);
    add(n0 + 2, sign * kk);
    add(n0 + 3, d * d * kk);
    add(n0 + 4, d * d * kk);
  }
  const float d2 = d * d;
  add(3, d2 * d2 * kk);
  add(4, d2 * kk);
  add(5, kk);
  add(34, d2 * d2 * kk);
  add(46, d2 * kk);
  add(47, d * kk);
  add(48, kk);
  add(49, d * kk);
  add(33, d * kk);
  for (int32_t i = 0; i < 15; ++i) add(18 + i, d * kk * d_strain[static_cast<std::size_t>(i)]);
  if (phc.Size_Model != 0 || phc.Str == 2 || phc.Str == 3)
    for (int32_t i = 0; i < 9; ++i) add(51 + i, d2 * kk * d_size[static_cast<std::size_t>(i)]);
  for (int32_t j = 1; j <= npar; ++j) Arr.DERSTO(o, j) = Deriv(j);
  pcw::Store_Derivatives(o, npar);
}

// The lines that name a pulse constant of reflection r (phase q, profile
// npr, indices h k l at spacing d) that is not positive: the constant, how
// the profile forms it and the values it is formed of.
std::vector<std::string> Pulse_Fault_Lines(int32_t r, int32_t p, int32_t q, int32_t npr, int32_t h, int32_t k,
                                           int32_t l, float d, const Pulse_Constants& c, const Pulse& u) {
  const bool rise = !(u.alpha > 0.0f && std::isfinite(u.alpha));
  const float v = rise ? u.alpha : u.beta;
  std::string what;
  auto name = [&](const char* label, float value) {
    what += records::Formatted_Text("(1x,a,1x,g12.5)", {label, value});
  };
  if (npr == 10) {
    // Profile 10 gives the widths 1/alpha and 1/beta of the pulse.
    const float width = rise ? (c.alph0t - c.alph1t / d) * (1.0f - u.n) + (c.alph0 + c.alph1 * d) * u.n
                             : (c.beta0t - c.beta1t / d) * (1.0f - u.n) + (c.beta0 + c.beta1 * d) * u.n;
    const std::string form = rise ? "1/alpha = (alph0t - alph1t/d) (1 - n) + (alph0 + alph1 d) n"
                                  : "1/beta = (beta0t - beta1t/d) (1 - n) + (beta0 + beta1 d) n";
    if (rise) {
      name("alph0t", c.alph0t);
      name("alph1t", c.alph1t);
      name("alph0", c.alph0);
      name("alph1", c.alph1);
    } else {
      name("beta0t", c.beta0t);
      name("beta1t", c.beta1t);
      name("beta0", c.beta0);
      name("beta1", c.beta1);
    }
    name("n", u.n);
    return {
        records::Formatted_Text("(a,i3,a,3i4,a,f9.5,a)", {" => Negative pulse width of profile 10, phase", q,
                                                          ", reflection", h, k, l, ", d =", d, " A:"}),
        "    " + form + " = " + vdl::Trimmed(records::Formatted_Text("(g12.5)", {width}), vdl::Trim::Both),
        "   " + what};
  }
  // ALFI and BETI are the resolution file's terms.
  const std::string form = npr == 9
                               ? (rise ? "alpha = alph0 + alph1/d + ALFI" : "beta = beta0 + beta1/d^4 + BETI")
                               : (rise ? "alpha = 1/(alph0 + alph1 lambda) + ALFI" : "beta = 1/beta0 + BETI");
  if (rise) {
    name("alph0", c.alph0);
    name("alph1", c.alph1);
    name("ALFI", Arr.ALFI(r, p));
  } else {
    name("beta0", c.beta0);
    name("beta1", c.beta1);
    name("BETI", Arr.BETI(r, p));
  }
  return {records::Formatted_Text("(a,i3,a,i3,a,3i4,a,f9.5,a)",
                                  {" => Negative pulse constant of profile", npr, ", phase", q,
                                   ", reflection", h, k, l, ", d =", d, " A:"}),
          "    " + form + " = " + vdl::Trimmed(records::Formatted_Text("(g12.5)", {v}), vdl::Trim::Both),
          "   " + what};
}

}  // namespace

std::vector<std::string> Pulse_Fault(int32_t p) {
  int32_t nr = 0;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) nr += Phase_Pat(q, p).Nrefl_Phase;
  const float bank = Pattern_Value(Pat_TwoThetaBank, p);
  const Crossover cross = Crossover_Of(p);
  for (int32_t r = 1; r <= nr; ++r) {
    const int32_t code = Arr.IREFS(r, p);
    const int32_t q = pcw::Phase_Of_Code(code);
    const int32_t npr = Phase_Pat(q, p).Npr;
    if (Phase_Pat(q, p).Contrib == 0 || (npr != 9 && npr != 10 && npr != 13)) continue;
    const int32_t a = std::abs(code);
    const int32_t l = (a % 256) - 128, k = ((a / 256) % 256) - 128, h = ((a / 65536) % 256) - 128;
    const vdl::math3d::Vec3<float> hh = pcw::Effective_Indices(r, p, q, h, k, l);
    const float qv = pcw::Reciprocal_Q(q, p, hh[0], hh[1], hh[2]);
    if (!(qv > 0.0f)) continue;
    const float d = 1.0f / std::sqrt(qv);
    const Pulse_Constants c = Phase_Pulse_Constants(q, p, npr);
    const Pulse u = Pulse_At(r, p, npr, d, d * bank, c, cross);
    if (u.alpha > 0.0f && std::isfinite(u.alpha) && u.beta > 0.0f && std::isfinite(u.beta)) continue;
    return Pulse_Fault_Lines(r, p, q, npr, h, k, l, d, c, u);
  }
  return {};
}

void Prepare_Refl_TOF(int32_t r, int32_t p, bool& neg_g, bool& neg_l) {
  detail::Reflection_Start rs;
  if (!detail::Start_Reflection(r, p, rs)) return;
  const int32_t q = rs.q;
  const vdl::math3d::Vec3<float>& hh = rs.hh;
  const float qv = rs.qv, d = rs.d, s2 = rs.s2;
  const int32_t npar = Pcr.NREFPAR;
  const int32_t npr = Phase_Pat(q, p).Npr;
  const float bank = Pattern_Value(Pat_TwoThetaBank, p);
  const float lambda = d * bank;
  const pcw::Special_Terms sp = pcw::Special_Reflection_Terms(r, p, q);

  const float w = Layer_Broadening(Phase(q), hh, d);
  const int32_t o = (r % Dim.MaxOVERL) + 1;
  // The strain FWHM goes to the ring for the point routine.
  const Micro_Terms m = Microstructure_Terms(r, p, q, hh, qv, d, npar != 0);
  Arr.HSS(o) = 2.35482f * std::sqrt(std::abs(m.strain));

  const Tof_Peak k = Place_Reflection(r, p, npr, d, lambda, m.bragg, sp.shift,
                                      Phase_Pulse_Constants(q, p, npr));
  Arr.REFS(r, 4, p) = d;
  Arr.REFS(r, 5, p) = k.alpha;
  Arr.REFS(r, 6, p) = k.beta;
  Store_Widths(r, p, q, o, d, k.dtt1 * d * d * w, sp, m, neg_g, neg_l);
  if (pcw::Placing_Only()) return;

  // Structure factor and corrections.
  float f = Arr.FF(r, p);
  structure_factors::Calc_StrFac_By_Kind(p, r, q, hh, s2, f);
  Arr.FF(r, p) = f;
  float kk = f;
  pattern_reflections::Calc_Pref_Orient_TOF(p, r, q, qv, s2, hh, pattern_reflections::Phase_Metric(q, p), kk,
                                            npar != 0 ? 1 : 0);
  pcw::Mark_Prepared(r, p, true);
  if (npar == 0) return;

  Add_TOF_Derivatives(r, p, q, o, sp.first, hh, d, lambda, kk, k, m);
}

}  // namespace qd::profile_tof
