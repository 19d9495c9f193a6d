// The time-of-flight profile at one point with its derivatives.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "qd/peak_shapes/axial.hpp"
#include "qd/peak_shapes/pv_kernels.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/profile_tof/profile_tof.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/tof_profiles/tof.hpp"

namespace qd::profile_tof {

namespace {

namespace pcw = qd::profile_cw;
namespace tof = vdl::tof_profiles;

// The shape of a prepared reflection at t with its derivatives: alpha,
// beta, t - T (for profile 7 the peak position T), sigma^2, H, eta, kappa.
struct Shape {
  float value = 0.0f;
  // Slots a profile does not supply stay zero, so Calc_Yi_TOF can read D[0] to D[5] for whatever
  // profile is in use.
  std::array<float, 7> der{};
};

}  // namespace

// Relies on the position and d that Prepare_Refl_TOF stored. Except for profile 10, the stored
// position lacks the zero and the dtt2 term, which are added here: stored 10000, zero 5, dtt2 -2
// and d = 2 give 10000 + 5 - 8 = 9997. Profile 10 has already blended its zeros into the stored
// value, so adding them again would count them twice.
float Peak_Position_TOF(int32_t r, int32_t p) {
  const int32_t npr = Phase_Pat(pcw::Phase_Of_Code(Arr.IREFS(r, p)), p).Npr;
  const float d = Arr.REFS(r, 4, p);
  float peak = Arr.REFS(r, 2, p);
  if (npr != 10)
    peak += Pattern_Value(Pat_Zero, p) + Irf(p).Zero_i + (Pattern_Value(Pat_Dtt2, p) + Irf(p).Dtt2_i) * d * d;
  return peak;
}

namespace {

// Works only from what the preparation stored. A profile number without a branch returns a zero
// value and so adds nothing to the pattern.
Shape Shape_At(int32_t r, int32_t p, float t, bool want_der) {
  Shape s;
  const int32_t ph = pcw::Phase_Of_Code(Arr.IREFS(r, p));
  const int32_t npr = Phase_Pat(ph, p).Npr;
  const float d = Arr.REFS(r, 4, p), h = Arr.REFS(r, 1, p), eta = Arr.GAM(r, p);
  const float alpha = Arr.REFS(r, 5, p), beta = Arr.REFS(r, 6, p);
  const float peak = Peak_Position_TOF(r, p);
  const float dt = t - peak;
  // This switch lives outside the call, so it must be set for the current reflection before a
  // kernel runs. The limit matches Store_Widths, which leaves eta at 0 up to 0.001.
  tof::TOF_Lorentzian_On = Arr.HALFL(r, p) > 0.001f;
  if (npr == 9 || npr == 10) {
    tof::TOF_Derivatives der{};
    tof::Calc_TOF_Profile(dt, alpha, beta, h, eta, s.value, want_der ? &der : nullptr);
    for (std::size_t k = 0; k < der.size(); ++k) s.der[k] = der[k];
  } else if (npr == 13) {
    tof::TOF_Moderator_Derivatives der{};
    // Profile 13 keeps kappa in the beta1 slot; Pulse_At forms its decay from beta0 alone.
    const float kappa = Phase_Value(ph, Ph_Beta1, p) + Irf(p).Alfbe[3];
    tof::Calc_TOF_Profile_Moderator(dt, d, alpha, beta, h, eta, kappa, Pattern_Value(Pat_TwoThetaBank, p),
                                    s.value, want_der ? &der : nullptr);
    s.der = der;
  } else if (npr == 7) {
    const peak_shapes::Axial_Result a = peak_shapes::Calc_Prof_Asym(eta, h, 0.0f, 0.0f, t, peak, false, 0);
    s.value = a.value;
    s.der[0] = a.d_a1;
    s.der[1] = a.d_a2;
    s.der[2] = a.d_pos;
    s.der[4] = a.d_fwhm;
    s.der[5] = a.d_eta;
  }
  return s;
}

}  // namespace

float Peak_Shape_TOF(int32_t r, int32_t p, float t) { return Shape_At(r, p, t, false).value; }

// Sums scale, structure factor, corrections and shape over the prepared reflections in the window.
// Each derivative is a stored per-reflection factor times the relative change of the shape at t.
void Calc_Yi_TOF(int32_t i, int32_t ip, float t) {
  const int32_t npar = pcw::Npar();
  const pcw::Pattern_Cycle_State& st = pcw::Cycle_Pattern(ip);
  const bool refine = Fitted_Job(Pcr_Pat(ip).JOBTYP);
  float* const deriv = pcw::Point_Derivatives();  // DERIV(j) at [j - 1]
  for (int32_t j = 0; j < npar; ++j) deriv[j] = 0.0f;
  float yb = 0.0f;
  // Indexed by parameter number from 1, hence the extra entry.
  std::vector<float> ratio(static_cast<std::size_t>(std::max(npar, 0)) + 1, 1.0f);
  int32_t first = 0, last = 0;
  pcw::Point_Window(ip, first, last);
  if (first != 0 && last >= first) {
    for (int32_t k = first; k <= last; ++k) {
      // The preparation can stop early, for instance without a lattice spacing; such a reflection
      // has no valid stored shape.
      if (!pcw::Was_Prepared(st, k)) continue;
      const int32_t ph = pcw::Phase_Of_Code(Arr.IREFS(k, ip));
      const int32_t npr = Phase_Pat(ph, ip).Npr;
      const bool with_der = refine && npar > 0;
      const Shape sh = Shape_At(k, ip, t, with_der);
      const float omega = sh.value;
      // FF stays out of this product because the DERSTO factors already carry it through kk.
      const float a = Phase_Value(ph, Ph_Scale, ip) * Arr.REFS(k, 3, ip) * omega;
      yb += Arr.FF(k, ip) * Arr.CORR(k, ip) * a;
      if (!with_der) continue;

      // Relative derivatives of the shape.
      float r_t = 0.0f, r_a = 0.0f, r_b = 0.0f, r_k = 0.0f, r_g = 0.0f, r_s = 0.0f;
      const float sigma2 = Arr.HALFG(k, ip), gamma = Arr.HALFL(k, ip), h = Arr.REFS(k, 1, ip);
      // For a vanishing shape the ratios stay zero, which avoids dividing by almost nothing.
      if (omega > 1.0e-10f) {
        // These defaults are the pure Gaussian case: H equals HG and eta is fixed.
        float dh_dhg = 1.0f, dh_dg = 0.0f, de_dhg = 0.0f, de_dg = 0.0f;
        const float hg = 2.35482f * std::sqrt(sigma2);
        if (gamma > 0.001f) peak_shapes::Calc_FWHM_Eta_Deriv(hg, gamma, h, dh_dhg, dh_dg, de_dhg, de_dg);
        const float* D = sh.der.data();
        // Divided by omega because a contains it: with omega 0.5 and slope -0.2 the ratio is -0.4,
        // and 0.5 * -0.4 restores -0.2.
        r_t = D[2] / omega;
        r_a = D[0] / omega;
        r_b = D[1] / omega;
        r_k = npr == 13 ? D[6] / omega : 0.0f;
        r_g = (D[5] * de_dg + D[4] * dh_dg) / omega;
        // HALFG holds sigma^2, so dHG/dsigma^2 = 2.35482 / (2 sigma); for sigma^2 = 4 that is
        // 0.5887.
        r_s = 1.17741f / std::sqrt(sigma2) * (D[5] * de_dhg + D[4] * dh_dhg) / omega;
      }
      // Must use the same ring index as Prepare_Refl_TOF. With MaxOVERL = 100, reflection 250 uses
      // entry 51, which reflection 350 overwrites.
      const float xi = Phase_Value(ph, Ph_LorStr, ip), hss = Arr.HSS((k % Dim.MaxOVERL) + 1);
      const float d = Arr.REFS(k, 4, ip);
      // The Gaussian share of the strain has its derivative at zero strain
      // too, so that a model started from zero refines; the Lorentzian share
      // goes through the strain width.
      float r_strain = r_s * (1.0f - xi) * (1.0f - xi) * d, r_xi = 0.0f;
      if (hss >= 1.0e-10f) {
        // From HSS = 2.35482 sqrt(strain), dHSS/dstrain = 2.35482^2 / (2 HSS) = 2.7725887 / HSS,
        // hence the guard against a zero HSS.
        r_strain += xi * 2.7725887f * r_g / hss;
        r_xi = hss * r_g - 2.0f * (1.0f - xi) * r_s * (hss / 2.35482f) * (hss / 2.35482f) * d;
      }

      // The ratio of each refined parameter: the lists are applied from the
      // last to the first, so that a number shared by several slots takes
      // the first list that names it.
      std::fill(ratio.begin(), ratio.end(), 1.0f);
      // Numbers outside 1 to npar are ignored. A later call overwrites an earlier one: if slots 14
      // and 3 share number 5, ratio[5] ends as r_s.
      auto set = [&](int32_t j, float v) {
        if (j > 0 && j <= npar) ratio[static_cast<std::size_t>(j)] = v;
      };
      auto slot = [&](int32_t s, float v) { set(Phase_Param_No(ph, s, ip), v); };
      auto pattern = [&](int32_t s, float v) { set(Pattern_Param_No(s, ip), v); };
      const Phase_Control& phc = Phase(ph);
      for (int32_t s = 6; s <= 11; ++s) slot(s, r_t);
      for (int32_t kv = 0; kv < std::min<int32_t>(std::abs(phc.Nvk), Max_Kvectors); ++kv)
        for (int32_t m = 0; m < 3; ++m)
          set(phc.Prop_Vector_Param_No[static_cast<std::size_t>(kv)][static_cast<std::size_t>(m)], r_t);
      if (phc.ModS != 0)
        for (int32_t s = 64; s <= 84; ++s) slot(s, r_t);
      if (npr == 10) {
        slot(60, r_a);
        slot(61, r_b);
        slot(62, r_a);
        slot(63, r_b);
        for (int32_t s = 4; s <= 8; ++s) pattern(s, r_t);
      }
      // Slot 37 acts through kappa in profile 13 and through beta otherwise, so this choice must
      // agree with Shape_At.
      slot(37, npr == 13 ? r_k : r_b);
      slot(36, r_a);
      slot(35, r_b);
      slot(14, r_a);
      for (int32_t s = 38; s <= 40; ++s) slot(s, r_t);
      for (int32_t s = 1; s <= 3; ++s) pattern(s, r_t);
      for (int32_t s = 51; s <= 59; ++s) slot(s, r_g);
      slot(33, r_xi);
      for (int32_t s : {46, 47, 48, 49}) slot(s, r_g);
      slot(34, r_s);
      for (int32_t s = 18; s <= 32; ++s) slot(s, r_strain);
      // Five consecutive slots from e act through sigma^2, gamma, position, sigma^2 and gamma; the
      // d^2 of the last two is already in the stored factors.
      if (Arr.SPEC_REF(k, ip)) {
        const int32_t e = Arr.ICOD(k, ip);
        slot(e + 4, r_g);
        slot(e + 3, r_s);
        slot(e + 2, r_t);
        slot(e + 1, r_g);
        slot(e, r_s);
      }
      for (int32_t s : {3, 4, 5}) slot(s, r_s);

      const int32_t o = (k % Dim.MaxOVERL) + 1;
      // Parameters no list names, such as a scale, keep ratio 1 and follow the intensity alone.
      for (int32_t j = 1; j <= npar; ++j)
        deriv[j - 1] += Arr.DERSTO(o, j) * a * ratio[static_cast<std::size_t>(j)];
    }
  }
  // Also reached with an empty window, where yb and the derivatives are zero.
  pcw::Finish_Point(i, ip, t, yb);
}

// Both flags are only ever raised by Store_Widths, when it replaces a negative sigma^2 or
// Lorentzian width by 1e-10.
void Calc_Pattern_TOF(int32_t p, bool& neg_g, bool& neg_l) {
  pcw::Calc_Pattern(p, Prepare_Refl_TOF, Calc_Yi_TOF, neg_g, neg_l, true);
}

}  // namespace qd::profile_tof
