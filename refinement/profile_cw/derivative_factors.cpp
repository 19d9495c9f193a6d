// Factors that turn the stored derivative of a reflection quantity (its
// position, a width, a shape or asymmetry parameter, its intensity) into
// the derivative of the profile at a point.
#include <cmath>

#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/peak_shapes/pv_kernels.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::profile_cw {

namespace {

namespace ps = qd::peak_shapes;

// Refined-parameter numbers of the slots of a phase and pattern.
struct Numbers {
  int32_t ph, p;
  int32_t operator()(int32_t slot) const { return Phase_Param_No(ph, slot, p); }
};

bool In(int32_t j, const Numbers& n, int32_t lo, int32_t hi) {
  for (int32_t s = lo; s <= hi; ++s)
    if (n(s) == j) return true;
  return false;
}

bool Is_Width2(int32_t j, const Numbers& n) {
  return In(j, n, 3, 5) || In(j, n, 18, 32) || n(34) == j || In(j, n, 43, 45);
}

bool Is_Position(int32_t j, const Numbers& n) {
  const int32_t p = n.p;
  if (j == Pattern_Param_No(1, p) || j == Pattern_Param_No(2, p) || j == Pattern_Param_No(3, p) ||
      j == Pattern_Param_No(9, p))
    return true;
  if (In(j, n, 95, 97) || In(j, n, 38, 40)) return true;
  return Phase(n.ph).Sol != 0 && In(j, n, 64, 84);
}

bool Is_Cell(int32_t j, const Numbers& n) {
  if (In(j, n, 6, 11)) return true;
  const Phase_Control& ph = Phase(n.ph);
  for (int32_t m = 0; m < std::min(ph.Nvk, Max_Kvectors); ++m)
    for (int32_t c = 0; c < 3; ++c)
      if (ph.Prop_Vector_Param_No[static_cast<std::size_t>(m)][static_cast<std::size_t>(c)] == j) return true;
  return false;
}

// Factors of the profiles without axial divergence.
float Plain_Factor(const Factor_Inputs& in, const Numbers& n, int32_t j, float dh2, float pos, float cell) {
  const int32_t npr = in.npr;
  const ps::Peak_Point_State& s = ps::Peak_Point;
  float f = 1.0f;
  if (npr != 11) {
    if (Is_Width2(j, n)) f = dh2;
  } else {
    const bool left = in.delta < 0.0f;
    if (In(j, n, 3, 5)) f = left ? dh2 : 0.0f;
    if (In(j, n, 43, 48)) f = left ? 0.0f : dh2;
    if (In(j, n, 18, 32) || n(34) == j) f = dh2;
    if (n(41) == j) f = in.peak <= 90.0f ? dh2 : 0.0f;
    if (n(42) == j) f = in.peak > 90.0f ? dh2 : 0.0f;
  }
  if (Is_Position(j, n)) f = pos;
  if (s.ASYM_ON) {
    if (n(14) == j || n(36) == j) f = in.fa / in.asym;
    if (n(35) == j || n(37) == j) f = in.fb / in.asym;
  }
  if (Is_Cell(j, n)) f = cell;
  switch (npr) {
    case 5:
      if (n(17) == j || n(15) == j || n(33) == j) f = ps::PseudoVoigt_dEta(in.x) / (s.PEAK_FWHM * in.omega);
      break;
    case 11: {
      const float h = ps::PseudoVoigt_Peak_dEta(in.x);
      const float g = (h / in.omega - 0.2531646f * in.hs) / in.n4;
      if (in.delta <= 0.0f && (n(17) == j || n(15) == j)) f = g;
      if (in.delta > 0.0f && (n(49) == j || n(50) == j)) f = g;
      break;
    }
    case 6:
      if (n(17) == j || n(15) == j || n(16) == j) {
        const ps::Phase_Shape& sh = ps::Shape(in.phase, in.pattern);
        const float l = 1.0f + sh.PVII_K * in.x;
        f = sh.PVII_DLNC - std::log(l) + sh.PVII_A * in.x / l;
      }
      break;
    case 4: {
      float r = 0.0f;
      if (n(17) == j) {
        ps::Calc_Triple_PV_Deriv(in.pattern, 1, r);
        f = r;
      } else if (n(15) == j) {
        ps::Calc_Triple_PV_Deriv(in.pattern, 2, r);
        f = r;
      } else if (n(16) == j) {
        ps::Calc_Triple_PV_Deriv(in.pattern, 3, r);
        f = r;
      } else if (n(41) == j) {
        ps::Calc_Triple_PV_Deriv(in.pattern, 4, r);
        f = 57.29578f * Arr.TANN(in.slot) * r;
      } else if (n(42) == j) {
        ps::Calc_Triple_PV_Deriv(in.pattern, 3, r);
        f = Arr.TANN(in.slot) * r;
      }
      break;
    }
    default: break;
  }
  return f;
}

// The axial and low-angle asymmetry parameters of profiles 7 and 12 (only
// where the asymmetry applies); f otherwise.
float Axial_Asymmetry_Factor(const Factor_Inputs& in, const Numbers& n, int32_t j, float f) {
  const ps::Peak_Point_State& s = ps::Peak_Point;
  if (!s.ASYM_ON) return f;
  if (n(41) == j) f = s.DAX_SL / in.omega;
  if (n(42) == j) f = s.DAX_DL / in.omega;
  if (n(14) == j || n(36) == j) f = in.fa / in.asym;
  if (n(35) == j || n(37) == j) f = in.fb / in.asym;
  return f;
}

}  // namespace

void Add_Profile_Derivatives(const Factor_Inputs& in, int32_t npar) {
  const ps::Peak_Point_State& s = ps::Peak_Point;
  const Numbers n{in.phase, in.pattern};
  const int32_t o = in.slot;
  auto add = [&](int32_t j, float f) { Arr.DERIV(j) += Arr.DERSTO(o, j) * in.ck * f; };
  // The asymmetry factor moves with the peak: d ln A/d(position), half of it
  // for the cell (whose stored derivatives are twice d(2theta)/dQ).
  const float asym_pos = s.ASYM_ON ? in.dasym_pos : 0.0f;
  const float asym_h = s.ASYM_ON ? in.dasym_h : 0.0f;
  if (in.npr != 7 && in.npr != 12) {
    const float d = s.PEAK_DLNX;
    const float hs2 = in.hs * in.hs;
    float w = 2.0f * d * in.x - 1.0f;
    if (in.npr == 11) w = 2.0f * d * in.x - 0.25f * in.hs * (1.0126586f * in.eta_s + 2.128934f) / in.n4;
    // (The asymmetry factor takes z from the left width, which the right
    // half of the split pseudo-Voigt does not change.)
    const float dh2 = 0.5f * w / hs2 + (in.npr == 11 ? 0.0f : 0.5f * asym_h / s.PEAK_FWHM);
    const float pos = d * 2.0f * in.delta / hs2 + asym_pos;
    const float cell = 0.5f * pos;
    for (int32_t j = 1; j <= npar; ++j) add(j, Plain_Factor(in, n, j, dh2, pos, cell));
    return;
  }
  // Axial divergence: the axial derivatives are those of the peak value, and
  // c_k already holds the asymmetry factor, so they are divided by the peak
  // value alone. A far tail adds nothing.
  if (in.omega * in.asym <= 1.0e-10f) return;
  const float om = in.omega;
  const int32_t csp = in.csp;
  auto own = [&](int32_t j, int32_t k) {
    return csp != 0 && Phase_Param_No(in.phase, csp + k, in.pattern) == j;
  };
  if (in.npr == 12) {
    const float g_h2 = 0.5f * (s.DAX_FWHM / om + asym_h) / s.PEAK_FWHM;
    const float g_e = s.DAX_SHAPE / om;
    const float p_a = s.DAX_POS / om + asym_pos;
    for (int32_t j = 1; j <= npar; ++j) {
      float f = 1.0f;
      if (Is_Width2(j, n)) f = g_h2;
      if (Is_Cell(j, n)) f = 0.5f * p_a;
      if (n(17) == j || n(15) == j || n(33) == j) f = g_e;
      if (Is_Position(j, n)) f = p_a;
      if (own(j, 0) || own(j, 3)) f = g_h2;
      if (own(j, 1) || own(j, 4)) f = g_e;
      if (own(j, 2)) f = p_a;
      add(j, Axial_Asymmetry_Factor(in, n, j, f));
    }
    return;
  }
  Add_Point_Derivs_TCH(in, npar);
}

void Add_Point_Derivs_TCH(const Factor_Inputs& in, int32_t npar) {
  const ps::Peak_Point_State& s = ps::Peak_Point;
  const Numbers n{in.phase, in.pattern};
  const int32_t o = in.slot;
  auto add = [&](int32_t j, float f) { Arr.DERIV(j) += Arr.DERSTO(o, j) * in.ck * f; };
  const float asym_pos = s.ASYM_ON ? in.dasym_pos : 0.0f;
  const float asym_h = s.ASYM_ON ? in.dasym_h : 0.0f;
  if (in.omega * in.asym <= 1.0e-10f) return;
  const float om = in.omega;
  const int32_t csp = in.csp;
  auto own = [&](int32_t j, int32_t k) {
    return csp != 0 && Phase_Param_No(in.phase, csp + k, in.pattern) == j;
  };
  // H and eta follow from the Gaussian and Lorentzian widths.
  const float hg = Arr.HALFG(in.reflection, in.pattern), hl = Arr.HALFL(in.reflection, in.pattern);
  float dh_g, dh_l, de_g, de_l;
  ps::Calc_FWHM_Eta_Deriv(hg, hl, s.PEAK_FWHM, dh_g, dh_l, de_g, de_l);
  const float om_g = s.DAX_SHAPE * de_g + (s.DAX_FWHM + asym_h * om) * dh_g;
  const float om_l = s.DAX_SHAPE * de_l + (s.DAX_FWHM + asym_h * om) * dh_l;
  const float hss = Arr.HSS(o);
  const float g_g = (hg > 0.0f ? om_g / hg : 0.0f) / om;
  const float g_s = (hss > 0.0f ? om_l / hss : 0.0f) / om;
  const float g_l = om_l / om;
  const float g_p = s.DAX_POS / om + asym_pos;
  const float t = Arr.TANN(o);
  const float xi = Phase_Value(in.phase, 33, in.pattern);
  const Phase_Control& phc = Phase(in.phase);
  const bool size_terms = !(phc.Size_Model == 0 && phc.Str < 2);
  for (int32_t j = 1; j <= npar; ++j) {
    float f = 1.0f;
    if (In(j, n, 3, 5)) f = 0.5f * g_g;
    // HG^2 takes (1 - xi)^2 S tan^2 and HL xi sqrt|S| tan of the strain S.
    if (In(j, n, 18, 32)) f = xi * g_s + (1.0f - xi) * (1.0f - xi) * t * g_g;
    if (n(34) == j || In(j, n, 43, 45)) f = 0.5f * g_g;
    if (n(15) == j) f = g_l * t;
    if (n(16) == j) f = g_l;
    if (size_terms && In(j, n, 51, 59)) f = g_l;
    if (Is_Cell(j, n)) f = 0.5f * g_p;
    if (n(33) == j) f = g_l + (xi - 1.0f) * hss * g_g * t;
    if (Is_Position(j, n)) f = g_p;
    if (own(j, 0) || own(j, 3)) f = 0.5f * g_g;
    if (own(j, 1) || own(j, 4)) f = g_l;
    if (own(j, 2)) f = g_p;
    add(j, Axial_Asymmetry_Factor(in, n, j, f));
  }
}

}  // namespace qd::profile_cw
