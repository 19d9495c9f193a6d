// The short constant-wavelength pair for routine work: plain crystal and
// profile-matching phases on the pseudo-Voigt profiles 5, 7 and 12, without
// micro-structure models, satellites or special reflections; a profile-7
// reflection is prepared and summed as the profile-7 pair does it. It shares the
// peak kernels, the asymmetry, the derivative factors and the end of the
// point with the general pair, so both give the same profile and normal
// equations on the patterns this pair takes.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/pattern_reflections/pref_orient.hpp"
#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/profile_cw/internal.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"

namespace qd::profile_cw {

namespace {

namespace ps = qd::peak_shapes;
constexpr int Listing_Unit = 7;

}  // namespace

void Prepare_Refl_CW_B(int32_t r, int32_t p, bool& neg_g, bool& neg_l) {
  if (Phase_Pat(Phase_Of_Code(Arr.IREFS(r, p)), p).Npr == 7) return Prepare_Refl_CW_C(r, p, neg_g, neg_l);
  // The scratch entries of the refined parameters only: the rest stay unused.
  for (int32_t j = 1, n = std::min(Pcr.NREFPAR, Dim.MaxPARAM); j <= n; ++j) Deriv(j) = 0.0f;
  Mark_Prepared(r, p, false);
  const int32_t code = Arr.IREFS(r, p);
  const int32_t q = Phase_Of_Code(code);
  if (Phase_Pat(q, p).Contrib == 0) return;
  const int32_t a = std::abs(code);
  const int32_t l = (a % 256) - 128, k = ((a / 256) % 256) - 128, h = ((a / 65536) % 256) - 128;
  const int32_t c = (a / (1 << 24)) % 8;
  const int32_t npar = Pcr.NREFPAR;
  const Pcr_Pattern& pc = Pcr_Pat(p);
  const Pattern_Params& pat = Pattern(p);
  const Phase_Control& phc = Phase(q);
  auto P = [&](int32_t s) { return Phase_Value(q, s, p); };
  const int32_t npr = Phase_Pat(q, p).Npr;
  const int32_t uvw = (c == 2 && pc.Lambda2_Widths == 1) ? 43 : 3;
  const float u = P(uvw), v = P(uvw + 1), w = P(uvw + 2);
  const vdl::math3d::Vec3<float> hh{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
  const float qv = Reciprocal_Q(q, p, hh[0], hh[1], hh[2]);
  const float lambda = c == 2 ? pat.Lambda2 : pat.Lambda1;
  const float sin2 = lambda * lambda * qv * 0.25f;
  // Beyond 180 degrees (or no lattice spacing): no peak.
  if (!(sin2 < 1.0f) || !(qv > 0.0f)) return;
  const float s2 = qv * 0.25f;
  const int32_t o = (r % Dim.MaxOVERL) + 1;
  const Reflection_Angles ang = Angles_Of_Reflection(sin2, o);
  const float cos2 = ang.cos2, tan_t = ang.tan_t, cos_t = ang.cos_t, sin_t = ang.sin_t;
  const float two_theta = ang.two_theta, sin_2t = ang.sin_2t, cos_2t = ang.cos_2t;
  Arr.HSS(o) = 0.0f;
  Arr.REFS(r, 2, p) = two_theta * 57.29578f;
  Arr.REFS(r, 4, p) = 1.0f / std::sqrt(qv);
  const float pos = Arr.REFS(r, 2, p);
  const bool asym = pat.AsyLim >= pos;
  const float hg2 = w + P(Ph_GauSiz) / cos2 + (v + u * tan_t) * tan_t;
  if (hg2 >= 0.0f) {
    Arr.HALFG(r, p) = std::sqrt(hg2);
  } else {
    neg_g = true;
    Arr.HALFG(r, p) = 1.0e-10f;
    if (!Quiet_Width())
      (void)records::Write_Formatted(
          Listing_Unit, "(a,f8.3,a,i4,a)",
          {" => Square of FWHM(G) < 0 at 2theta: ", pos, " for phase no. ", q, "  Fixing to HG=1.0e-10"});
  }
  Arr.REFS(r, 1, p) = Arr.HALFG(r, p);
  if (Placing_Only()) return;
  float f = Arr.FF(r, p);
  if (phc.Jbt == Jbt_Crystal)
    structure_factors::Calc_StrFac_Simple(p, r, q, phc.Nsym, phc.Nat, First_Atom(q) - 1, phc.Cen, hh, s2, f);
  Arr.FF(r, p) = f;
  float kk = f;
  pattern_reflections::Calc_Pref_Orient_CW(p, c, r, q, qv, s2, hh, pattern_reflections::Phase_Metric(q, p),
                                           sin_t, kk, npar != 0 ? 1 : 0);
  Mark_Prepared(r, p, true);
  if (npar == 0) return;
  auto add = [&](int32_t slot, float value) { Add_Phase_Deriv(q, slot, p, value); };
  // The entries are I times the derivative of the quantity each parameter
  // acts through: the width square, eta, the peak position (twice it for the
  // cell terms) or the asymmetry factor.
  Add_Scale_Cell_Derivs(q, p, kk, 0.25f * lambda * lambda * 114.59155f / (sin_t * cos_t) * kk, hh[0], hh[1],
                        hh[2]);
  add(uvw, kk * tan_t * tan_t);
  add(uvw + 1, kk * tan_t);
  add(uvw + 2, kk);
  add(34, kk / cos2);
  add(17, kk);
  add(15, pos * kk);
  // S_L and D_L act only on the axial-divergence shape.
  if (npr == 12 && asym) {
    add(41, kk);
    add(42, kk);
  }
  Add_Shift_Derivs(p, kk, pc.Perp_Displacement ? cos_2t : cos_t, sin_2t, tan_t);
  if (asym) Add_Asymmetry_Derivs(q, p, kk, tan_t, Arr.TANN2(o));
  Store_Derivatives(o, npar);
}

void Calc_Yi_CW_B(int32_t i, int32_t ip, float x_i) {
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  const Pattern_Params& pat = Pattern(ip);
  ps::Peak_Point_State& s = ps::Peak_Point;
  float yb = 0.0f;
  const bool whole = detail::Sum_Point_Peaks(
      ip, x_i, yb, [&](const detail::Point_Loop& lp, int32_t k, int32_t ph, float& sum) {
        const int32_t npr = Phase_Pat(ph, ip).Npr;
        if (npr == 7) return detail::Profile7_Point_Peak(lp, k, ph, ip, x_i, sum);
        if (npr != 5 && npr != 12) {
          console::Warning_Message_Con(" Illegal profile function request", 1);
          return false;
        }
        auto P = [&](int32_t slot) { return Phase_Value(ph, slot, ip); };
        const float h = Arr.REFS(k, 1, ip);
        const float xk = Arr.REFS(k, 2, ip);
        ps::Shape(ph, ip).SHAPE_PH = P(Ph_Shape1) + P(Ph_X) * xk;
        const int32_t o = (k % Dim.MaxOVERL) + 1;
        s.ASYM_ON = pat.AsyLim >= xk;
        s.PEAK_FWHM = h;
        const float th = xk * 0.5f / 57.2958f;
        const float c = pc.Perp_Displacement ? std::cos(2.0f * th) : std::cos(th);
        const float xkc = Pattern_Value(Pat_Zero, ip) + xk + Pattern_Value(Pat_SyCos, ip) * c +
                          Pattern_Value(Pat_SySin, ip) * std::sin(2.0f * th);
        s.PEAK_X = xkc;
        const float delta = x_i - xkc;
        s.PEAK_DELTA = delta;
        if (npr == 12) {
          s.AXIAL_SL = Arr.SL_I(k, ip) + P(Ph_S_L);
          s.AXIAL_DL = Arr.DL_I(k, ip) + P(Ph_D_L);
        }
        const float x = delta * delta / (h * h);
        if (x > lp.wdt2) return true;
        const Peak_Asymmetry_Terms as = Peak_Asymmetry(ph, ip, o, delta, h);
        const float omega = ps::Profile_Value(ip, npr, x, xkc);
        const float ck = omega * Arr.REFS(k, 3, ip) * as.a * P(Ph_Scale);
        sum += Arr.FF(k, ip) * Arr.CORR(k, ip) * ck;
        if (lp.refine && lp.npar > 0) {
          const Factor_Inputs in{.npr = npr,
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
                                 .peak = xkc};
          Add_Profile_Derivatives(in, lp.npar);
        }
        return true;
      });
  s.AXIAL_DL_ZERO = false;
  if (whole) Finish_Point(i, ip, x_i, yb);
}

}  // namespace qd::profile_cw
