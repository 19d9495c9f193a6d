// The energy-dispersive profile: preparation of a reflection and the
// profile at one point.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/microstructure/microstructure.hpp"
#include "qd/pattern_reflections/pref_orient.hpp"
#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/peak_shapes/pv_kernels.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/profile_tof/internal.hpp"
#include "qd/profile_tof/profile_energy.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "qd/structure_factors/modulated_kernel.hpp"
#include "qd/structure_factors/rigid_body_kernel.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace qd::profile_tof {

namespace {

namespace pcw = qd::profile_cw;
namespace ps = qd::peak_shapes;
// Computes an energy-dispersive pattern in two stages. Prepare_Refl_Energy works out position,
// widths, intensity and derivative factors for one reflection and leaves them in the shared
// arrays; Calc_Yi_Energy then sums the prepared reflections that reach one profile point, together
// with their derivatives. Calc_Pattern_Energy hands both to the common pattern driver. The stages
// must agree on the overlap slot computed from the reflection number and on which parameter slots
// act through width, position or mixing, so a change to one stage usually needs its counterpart in
// the other.
constexpr int Listing_Unit = 7;

// Reports a negative width that was replaced by a fixed one, and stays silent while Quiet_Width()
// holds.
void Fixed_Width_Line(const char* what, float pos, int32_t q, const char* fix) {
  if (pcw::Quiet_Width()) return;
  (void)records::Write_Formatted(Listing_Unit, "(a,f8.3,a,i4,a)", {what, pos, " for phase no. ", q, fix});
}

}  // namespace

// The two flags are only ever set to true here, never cleared, so they gather over many
// reflections and the caller must initialize them.
void Prepare_Refl_Energy(int32_t r, int32_t p, bool& neg_g, bool& neg_l) {
  detail::Reflection_Start rs;
  if (!detail::Start_Reflection(r, p, rs)) return;
  const int32_t q = rs.q;
  const vdl::math3d::Vec3<float>& hh = rs.hh;
  const float qv = rs.qv, d = rs.d, s2 = rs.s2;
  const int32_t npar = Pcr.NREFPAR;
  const Phase_Control& phc = Phase(q);
  const int32_t npr = Phase_Pat(q, p).Npr;
  auto P = [&](int32_t s) { return Phase_Value(q, s, p); };

  const float dtt1 = Pattern_Value(Pat_StE1, p), dtt2 = Pattern_Value(Pat_StE2, p);
  // This is only the first-order term of the energy; dtt2 / d^2 is added in Peak_Position_Energy.
  const float e0 = dtt1 / d;
  // Slots are reused cyclically: with MaxOVERL = 1000, reflection 999 takes slot 1000, while 1000
  // and 2000 both take slot 1. Calc_Yi_Energy repeats this formula to find the row.
  const int32_t o = (r % Dim.MaxOVERL) + 1;
  Arr.TANN(o) = e0;
  // Strain, size (at the reflection's wavelength index) and hkl-dependent
  // shift of the phase's micro-structure models, the shift taken at 1/d.
  const int32_t w = (std::abs(Arr.IREFS(r, p)) / (1 << 24)) % 8;
  // Without refined parameters the models get null pointers in place of derivative arrays.
  const bool want = npar != 0;
  const auto metric = pattern_reflections::Phase_Metric(q, p);
  // Zeroed so that entries a model does not fill add nothing to the derivatives.
  std::array<float, microstructure::Max_Model_Params> d_strain{}, d_size{}, d_shift{};
  float strain = 0.0f, size = 0.0f, shift = 0.0f;
  microstructure::STRAIN(p, r, hh[0], hh[1], hh[2], q, strain, qv, metric, want ? d_strain.data() : nullptr);
  microstructure::Calc_Size_Broadening(p, r, w, hh[0], hh[1], hh[2], q, size, qv, metric,
                                       want ? d_size.data() : nullptr);
  microstructure::Calc_Bragg_Shift(p, r, w, hh[0], hh[1], hh[2], q, 1.0f / d, shift, qv, metric,
                                   want ? d_shift.data() : nullptr);
  const float xi = P(Ph_LorStr);
  if (npr == 7) Arr.HSS(o) = std::sqrt(std::abs(strain));
  // In profile 7 xi shares the strain between the two widths. With xi = 0.25 and strain = 4, HSS
  // is 2, the Gaussian square receives 0.5625 * 4 = 2.25 times e0^2, and the Lorentzian width
  // receives 0.25 * 2 = 0.5 times e0.
  const float strain_g = npr == 7 ? (1.0f - xi) * (1.0f - xi) * strain : strain;
  Arr.REFS(r, 2, p) = shift + e0;
  Arr.REFS(r, 4, p) = d;
  const float pos = Arr.REFS(r, 2, p);

  // Widths.
  // Off profile 7 the size term adds to the square of the width.
  const float hg2 = Arr.GGI(r, p) + (npr == 7 ? 0.0f : size) + P(Ph_W) + P(Ph_GauSiz) + P(Ph_V) * e0 +
                    (P(Ph_U) + strain_g) * e0 * e0;
  // This tiny width stands in when the square is negative, where the root would give nan.
  float hg = 1.0e-10f;
  if (hg2 < 0.0f) {
    Fixed_Width_Line(" => Square of FWHM(G) < 0 at 2theta: ", pos, q, " -> Fixing to HG=1.0e-10");
    neg_g = true;
  } else {
    hg = std::sqrt(hg2);
  }
  Arr.HALFG(r, p) = hg;
  if (npr == 7) {
    // The Lorentzian width is linear in e0, and for this profile the size term enters here instead
    // of in hg2.
    float gamma = (xi * Arr.HSS(o) + P(Ph_X)) * e0 + Arr.CCI(r, p) + size + P(Ph_Y);
    if (gamma < 0.0f) {
      Fixed_Width_Line(" => Lorentzian FWHM < 0 at Energy: ", pos, q, " -> Fixing to HL=1.0e-10");
      neg_l = true;
      gamma = 1.0e-10f;
    }
    Arr.HALFL(r, p) = gamma;
    float fwhm = hg, eta = 0.0f;
    // Merges both widths into one FWHM and a mixing value; Calc_Yi_Energy reads the first from
    // REFS(r, 1, p), and Set_Energy_Shape the second from GAM.
    ps::Calc_FWHM_Eta(hg, gamma, fwhm, eta);
    Arr.GAM(r, p) = eta;
    Arr.REFS(r, 1, p) = fwhm;
  } else {
    Arr.REFS(r, 1, p) = hg;
  }
  // Positions and widths are complete at this point; intensities, derivatives and the prepared
  // mark are left untouched.
  if (pcw::Placing_Only()) return;

  // Structure factor and corrections.
  float f = Arr.FF(r, p);
  // A phase type without a branch here keeps the value already stored in FF.
  if (phc.Jbt == Jbt_Crystal)
    structure_factors::Calc_StrFac_Crystal(p, r, q, phc.Nsym, phc.Nat, First_Atom(q) - 1, phc.Cen, hh, s2, f);
  else if (phc.Jbt == Jbt_Structural_Modes)
    structure_factors::Calc_StrFac_Modes(p, r, q, phc.Nsym, phc.Nat, First_Atom(q) - 1, phc.Cen, hh, s2, f);
  else if (std::abs(phc.Jbt) == Abs_Jbt_Modulated)
    structure_factors::Calc_StrFac_Modulated(p, r, q, phc.Nsym, phc.Nat, First_Atom(q) - 1, phc.Cen, hh, s2,
                                             f);
  else if (std::abs(phc.Jbt) == Abs_Jbt_Rigid_Body)
    structure_factors::Calc_StrFac_Rigid_Body(p, r, q, phc.Nsym, phc.Nat, First_Atom(q) - 1, phc.Cen, hh, s2,
                                              f);
  // FF is stored before the orientation step, which works on the copy kk; the point sum multiplies
  // FF by CORR itself.
  Arr.FF(r, p) = f;
  float kk = f;
  // A texture to report is reported from the calling thread: on a thread
  // the run of reflections is prepared again there.
  const bool report = !(pattern_reflections::Energy_Orientation_Unreported(p, q) && pcw::Quiet_Width());
  pattern_reflections::Calc_Pref_Orient(p, r, q, qv, s2, hh, pattern_reflections::Phase_Metric(q, p), kk,
                                        npar != 0 ? 1 : 0, report);
  // Set only once widths and intensity are stored, because Calc_Yi_Energy passes over reflections
  // without this mark.
  pcw::Mark_Prepared(r, p, true);
  if (npar == 0) return;

  // Derivative factors: the corrected intensity times the derivative of the
  // quantity each parameter acts through (H^2 of the Gaussian, the
  // Lorentzian width, the mixing, the position).
  auto add = [&](int32_t slot, float value) { pcw::Add_Phase_Deriv(q, slot, p, value); };
  // dE/d(1/d^2); the profile-7 point factors take half the stored cell
  // term, as at constant wavelength.
  float cell = kk * (0.5f * dtt1 * d + dtt2);
  // For E = dtt1/d + dtt2/d^2 the derivative is 0.5 * dtt1 * d + dtt2: dtt1 = 10, d = 2 and dtt2 =
  // 0.5 give 10.5, and 21 for profile 7.
  if (npr == 7) cell *= 2.0f;
  pcw::Add_Scale_Cell_Derivs(q, p, kk, cell, hh[0], hh[1], hh[2]);
  pcw::Add_Prop_Vector_Derivs(r, p, q, hh, cell);
  // The position is zero + dtt1/d + dtt2/d^2, so its derivatives are 1, 1/d and 1/d^2: at d = 2
  // the factors are kk, kk/2 and kk/4.
  pcw::Add_Pattern_Deriv(1, p, kk);
  pcw::Add_Pattern_Deriv(2, p, kk / d);
  pcw::Add_Pattern_Deriv(3, p, kk / (d * d));
  if (phc.ModS != 0) {
    for (int32_t i = 0; i < 3; ++i) add(38 + i, d_shift[static_cast<std::size_t>(i)] * kk);
    for (int32_t i = 0; i < 21; ++i) add(64 + i, d_shift[static_cast<std::size_t>(i)] * kk);
  }
  // These are the derivatives of hg2 by its quadratic, linear and constant coefficients.
  add(3, e0 * e0 * kk);
  add(4, e0 * kk);
  add(5, kk);
  add(34, kk);
  const bool size_model = phc.Size_Model != 0 || phc.Str == 2 || phc.Str == 3;
  for (int32_t i = 0; i < 15; ++i)
    add(18 + i, (npr == 7 ? 0.5f * e0 : e0 * e0) * kk * d_strain[static_cast<std::size_t>(i)]);
  // The size term enters hg2 or the Lorentzian width with coefficient one, so no power of e0
  // appears.
  if (size_model)
    for (int32_t i = 0; i < 9; ++i) add(51 + i, kk * d_size[static_cast<std::size_t>(i)]);
  if (npr == 7) {
    add(33, Arr.HSS(o) * e0 * kk);
    add(15, kk);
    add(16, kk);
  } else {
    // In profile 5 the mixing is linear in the position, which gives e0 for the slope in slot 15
    // and 1 for the constant in slot 17; Calc_Yi_Energy applies the mixing ratio to both.
    add(15, e0 * kk);
    add(16, kk);
    add(17, kk);
  }
  // The factors must outlive this call, since the point loop reads them from row o for each point
  // the reflection reaches.
  for (int32_t j = 1; j <= npar; ++j) Arr.DERSTO(o, j) = Deriv(j);
  pcw::Store_Derivatives(o, npar);
}

// Loads the shared shape state for one reflection, so it must run before Profile_Value. Profile
// numbers without a branch leave that state alone.
void Set_Energy_Shape(int32_t r, int32_t p) {
  const int32_t ph = pcw::Phase_Of_Code(Arr.IREFS(r, p));
  const int32_t npr = Phase_Pat(ph, p).Npr;
  ps::Phase_Shape& shape = ps::Shape(ph, p);
  ps::Peak_Point_State& s = ps::Peak_Point;
  if (npr == 5) {
    // With Shape1 = 0.2, X = 0.01 and a position of 30 the mixing is 0.5.
    shape.SHAPE_PH = Phase_Value(ph, Ph_Shape1, p) + Phase_Value(ph, Ph_X, p) * Arr.REFS(r, 2, p);
  } else if (npr == 6) {
    // The Pearson VII exponent is Shape1 alone on an energy scale.
    shape.SHAPE_PH = Phase_Value(ph, Ph_Shape1, p);
    ps::Check_PearsonVII_M(ph, p);
  } else if (npr == 7) {
    shape.SHAPE_PH = Arr.GAM(r, p);
    // Peak_Point is shared, so asymmetry and axial settings left by another peak are switched off
    // explicitly.
    s.ASYM_ON = false;
    s.AXIAL_SL = s.AXIAL_DL = 0.0f;
    s.AXIAL_DL_ZERO = false;
  }
}

// Completes the stored position: zero = 0.1, REFS = 5, StE2 = 0.5 and d = 2 give 0.1 + 5 + 0.125 =
// 5.225.
float Peak_Position_Energy(int32_t r, int32_t p) {
  const float d = Arr.REFS(r, 4, p);
  return Pattern_Value(Pat_Zero, p) + Arr.REFS(r, 2, p) + Pattern_Value(Pat_StE2, p) / (d * d);
}

void Calc_Yi_Energy(int32_t i, int32_t ip, float t) {
  const int32_t npar = pcw::Npar();
  const pcw::Pattern_Cycle_State& st = pcw::Cycle_Pattern(ip);
  const bool refine = Fitted_Job(Pcr_Pat(ip).JOBTYP);
  ps::Peak_Point_State& s = ps::Peak_Point;
  float* const deriv = pcw::Point_Derivatives();  // DERIV(j) at [j - 1]
  for (int32_t j = 0; j < npar; ++j) deriv[j] = 0.0f;
  s.POINT_X = t;
  // Squared to match x and spare a root: with Wdt = 5 and a width of 0.2, reflections more than
  // 1.0 away are left out.
  const float wdt2 = Pattern(ip).Wdt * Pattern(ip).Wdt;
  float yb = 0.0f;
  // One element more than npar lets parameter numbers starting at 1 index it directly.
  std::vector<float> ratio(static_cast<std::size_t>(std::max(npar, 0)) + 1, 1.0f);
  int32_t first = 0, last = 0;
  pcw::Point_Window(ip, first, last);
  if (first != 0 && last >= first) {
    for (int32_t k = first; k <= last; ++k) {
      if (!pcw::Was_Prepared(st, k)) continue;
      const int32_t ph = pcw::Phase_Of_Code(Arr.IREFS(k, ip));
      const int32_t npr = Phase_Pat(ph, ip).Npr;
      auto P = [&](int32_t slot) { return Phase_Value(ph, slot, ip); };
      s.PEAK_PHASE = ph;
      const float peak = Peak_Position_Energy(k, ip);
      const float delta = t - peak, hw = Arr.REFS(k, 1, ip);
      const float x = delta * delta / (hw * hw);
      s.PEAK_DELTA = delta;
      s.PEAK_FWHM = hw;
      s.PEAK_X = peak;
      if (x > wdt2) continue;
      Set_Energy_Shape(k, ip);
      const float omega = ps::Profile_Value(ip, npr, x, peak);
      // FF and CORR stay out of this factor because the stored derivative rows already carry the
      // intensity.
      const float a = P(Ph_Scale) * omega * Arr.REFS(k, 3, ip);
      yb += Arr.FF(k, ip) * a * Arr.CORR(k, ip);
      if (!refine || npar <= 0) continue;
      const int32_t o = (k % Dim.MaxOVERL) + 1;
      if (npr == 7) {
        const pcw::Factor_Inputs in{.npr = 7,
                                    .phase = ph,
                                    .pattern = ip,
                                    .slot = o,
                                    .reflection = k,
                                    .delta = delta,
                                    .x = x,
                                    .hs = hw,
                                    .omega = omega,
                                    .ck = a,
                                    .peak = peak};
        pcw::Add_Point_Derivs_TCH(in, npar);
        continue;
      }
      // Relative derivatives of the shape with respect to H^2 and to the
      // peak position; a later assignment wins where a parameter stands in
      // several slots.
      const float qs = s.PEAK_DLNX;
      const float r_w = (2.0f * qs * x - 1.0f) / (2.0f * hw * hw);
      const float r_p = 2.0f * qs * delta / (hw * hw);
      // Parameters in none of the slots below keep the ratio 1, and nothing carries over from the
      // previous reflection.
      std::fill(ratio.begin(), ratio.end(), 1.0f);
      auto set = [&](int32_t j, float v) {
        // Numbers outside 1 to npar are dropped, which keeps the write inside the vector.
        if (j > 0 && j <= npar) ratio[static_cast<std::size_t>(j)] = v;
      };
      auto slot = [&](int32_t sl, float v) { set(Phase_Param_No(ph, sl, ip), v); };
      const Phase_Control& phc = Phase(ph);
      for (int32_t sl : {3, 4, 5, 34}) slot(sl, r_w);
      for (int32_t sl = 18; sl <= 32; ++sl) slot(sl, r_w);
      // The size term of a size model adds to H^2; the shift coefficients
      // move the peak.
      if (phc.Size_Model != 0 || phc.Str == 2 || phc.Str == 3)
        for (int32_t sl = 51; sl <= 59; ++sl) slot(sl, r_w);
      for (int32_t sl = 1; sl <= 3; ++sl) set(Pattern_Param_No(sl, ip), r_p);
      for (int32_t sl = 38; sl <= 40; ++sl) slot(sl, r_p);
      if (phc.ModS != 0)
        for (int32_t sl = 64; sl <= 84; ++sl) slot(sl, r_p);
      for (int32_t sl = 6; sl <= 11; ++sl) slot(sl, r_p);
      // The sign of Nvk is ignored and the count capped at Max_Kvectors, so -2 covers two vectors.
      for (int32_t kv = 0; kv < std::min<int32_t>(std::abs(phc.Nvk), Max_Kvectors); ++kv)
        for (int32_t m = 0; m < 3; ++m)
          set(phc.Prop_Vector_Param_No[static_cast<std::size_t>(kv)][static_cast<std::size_t>(m)], r_p);
      if (npr == 5) {
        // Dividing by omega makes the derivative relative, as a contains omega again; a vanishing
        // shape gives 0 instead of a division by zero.
        const float r_e = omega > 0.0f ? ps::PseudoVoigt_dEta(x) / (hw * omega) : 0.0f;
        slot(17, r_e);
        slot(15, r_e);
      }
      for (int32_t j = 1; j <= npar; ++j)
        deriv[j - 1] += Arr.DERSTO(o, j) * a * ratio[static_cast<std::size_t>(j)];
    }
  }
  // Reached even when no reflection contributes; the sum and the derivatives are then zero.
  pcw::Finish_Point(i, ip, t, yb);
}

void Calc_Pattern_Energy(int32_t p, bool& neg_g, bool& neg_l) {
  pcw::Calc_Pattern(p, Prepare_Refl_Energy, Calc_Yi_Energy, neg_g, neg_l, true);
}

}  // namespace qd::profile_tof
