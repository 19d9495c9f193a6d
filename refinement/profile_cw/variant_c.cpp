// The pair of patterns whose phases all take profile 7 (calculation modes
// 10 and above): every peak is the pseudo-Voigt of its Gaussian and
// Lorentzian widths through the axial-divergence shape.
#include <cmath>
#include <cstdlib>

#include "qd/peak_shapes/axial.hpp"
#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/profile_cw/internal.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::profile_cw {

namespace {

namespace ps = qd::peak_shapes;

}  // namespace

void Prepare_Refl_CW_C(int32_t r, int32_t p, bool& neg_g, bool& neg_l) {
  // The general preparation of a profile-7 reflection is this variant's:
  // widths composed from HG and HL, the instrumental terms of a resolution
  // file, the micro-structure and position models and their factors.
  Prepare_Refl_CW(r, p, neg_g, neg_l);
}

namespace detail {

bool Profile7_Point_Peak(const Point_Loop& lp, int32_t k, int32_t ph, int32_t ip, float x_i, float& sum) {
  ps::Peak_Point_State& s = ps::Peak_Point;
  auto P = [&](int32_t slot) { return Phase_Value(ph, slot, ip); };
  const float h = Arr.REFS(k, 1, ip), xk = Arr.REFS(k, 2, ip), eta = Arr.GAM(k, ip);
  ps::Shape(ph, ip).SHAPE_PH = eta;
  const int32_t o = (k % Dim.MaxOVERL) + 1;
  const float xkc = Place_Peak(k, ph, ip, h, xk, x_i);
  const float delta = x_i - xkc;
  // A D_L below 1e-5 makes S_L stand for S_L + D_L with S_L = D_L.
  s.AXIAL_SL = Arr.SL_I(k, ip) + P(Ph_S_L);
  s.AXIAL_DL = Arr.DL_I(k, ip) + P(Ph_D_L);
  s.AXIAL_DL_ZERO = s.AXIAL_DL < 1.0e-5f;
  if (s.AXIAL_DL_ZERO) s.AXIAL_DL = 0.0f;
  const float x = delta * delta / (h * h);
  if (x > lp.wdt2) return true;
  const Peak_Asymmetry_Terms as = Peak_Asymmetry(ph, ip, o, delta, h);
  const ps::Axial_Result ax = ps::Calc_Prof_Asym(eta, h, s.AXIAL_SL, s.AXIAL_DL, x_i, xkc, s.ASYM_ON,
                                                 s.AXIAL_DL_ZERO ? 1 : 0);
  s.DAX_POS = ax.d_pos;
  s.DAX_FWHM = ax.d_fwhm;
  s.DAX_SHAPE = ax.d_eta;
  s.DAX_SL = ax.d_a1;
  s.DAX_DL = ax.d_a2;
  const float omega = ax.value;
  const float ck = omega * Arr.REFS(k, 3, ip) * as.a * P(Ph_Scale);
  sum += Arr.FF(k, ip) * Arr.CORR(k, ip) * ck;
  if (lp.refine && lp.npar > 0) {
    const Factor_Inputs in{.npr = 7,
                           .phase = ph,
                           .pattern = ip,
                           .slot = o,
                           .reflection = k,
                           .delta = delta,
                           .x = x,
                           .hs = h,
                           .omega = omega,
                           .asym = as.a,
                           .dasym_pos = as.dpos,
                           .dasym_h = as.dh,
                           .fa = as.fa,
                           .fb = as.fb,
                           .ck = ck,
                           .peak = xkc,
                           .csp = Arr.SPEC_REF(k, ip) ? Arr.ICOD(k, ip) : 0};
    Add_Point_Derivs_TCH(in, lp.npar);
  }
  return true;
}

}  // namespace detail

void Calc_Yi_CW_C(int32_t i, int32_t ip, float x_i) {
  float yb = 0.0f;
  detail::Sum_Point_Peaks(ip, x_i, yb, [&](const detail::Point_Loop& lp, int32_t k, int32_t ph, float& sum) {
    return detail::Profile7_Point_Peak(lp, k, ph, ip, x_i, sum);
  });
  peak_shapes::Peak_Point.AXIAL_DL_ZERO = false;
  Finish_Point(i, ip, x_i, yb);
}

}  // namespace qd::profile_cw
