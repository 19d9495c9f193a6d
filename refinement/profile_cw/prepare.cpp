// Constant-wavelength preparation of one reflection of a cycle.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/records/records.hpp"
#include "qd/codes/cell_codes.hpp"
#include "qd/microstructure/microstructure.hpp"
#include "qd/pattern_reflections/pref_orient.hpp"
#include "qd/peak_shapes/pv_kernels.hpp"
#include "qd/profile_cw/internal.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/phase_kernels.hpp"

namespace qd::profile_cw {

namespace {

// Turns one packed reflection code into what the point-by-point profile sum reads: peak position,
// widths, structure factor and, when parameters are refined, a row of derivative factors.
// Prepare_Refl_CW drives the work: it decodes the indices, finds the angles, gathers the
// microstructure and special-reflection terms, stores the widths, then computes the intensity. The
// derivative helpers add into one shared scratch row, cleared at the start and stored last.
// Tangents, strain roots and derivative rows sit in a ring indexed by reflection number modulo
// Dim.MaxOVERL, so reflections that far apart share an entry.
constexpr int Listing_Unit = 7;

}  // namespace

// The flag vector is sized on first need, straight to Dim.MaxREFLX, so r must lie in
// 1..Dim.MaxREFLX. Was_Prepared takes an r beyond the vector's end as not prepared.
void Mark_Prepared(int32_t r, int32_t p, bool ready) {
  std::vector<uint8_t>& v = Cycle_Pattern(p).Prepared;
  if (v.size() < static_cast<std::size_t>(r)) v.resize(static_cast<std::size_t>(Dim.MaxREFLX), 0);
  v[static_cast<std::size_t>(r - 1)] = ready ? 1 : 0;
}

// Gives 1/d squared. The cross coefficients multiply k l, h l and h k once, so they already hold
// the factor 2 of the quadratic form. With A = B = C = 0.0625 and the rest zero, (1,1,1) gives
// 0.1875, so d is about 2.309.
float Reciprocal_Q(int32_t q, int32_t p, float h, float k, float l) {
  auto P = [&](int32_t s) { return Phase_Value(q, s, p); };
  return P(Ph_Cell_A) * h * h + P(Ph_Cell_B) * k * k + P(Ph_Cell_C) * l * l + P(Ph_Cell_D) * k * l +
         P(Ph_Cell_E) * h * l + P(Ph_Cell_F) * h * k;
}

// Needs 0 < sin2 < 1, which Prepare_Refl_CW checks first: at 1 the division by cos2 breaks down,
// and at 0 the tangents that others divide by vanish. For sin2 = 0.25, tan_t is 0.577 and
// two_theta 1.047 radians (60 degrees). Both tangents also go to ring entry o, where
// Peak_Asymmetry finds them.
Reflection_Angles Angles_Of_Reflection(float sin2, int32_t o) {
  Reflection_Angles a;
  a.cos2 = 1.0f - sin2;
  a.tan_t = std::sqrt(sin2 / a.cos2);
  a.cos_t = std::sqrt(a.cos2);
  a.sin_t = std::sqrt(sin2);
  a.two_theta = 2.0f * std::atan(a.tan_t);
  a.sin_2t = std::sin(a.two_theta);
  a.cos_2t = std::cos(a.two_theta);
  Arr.TANN(o) = a.tan_t;
  Arr.TANN2(o) = std::tan(a.two_theta);
  return a;
}

// Parameter number 0 means the slot is not refined. The sum accumulates because several slots may
// be tied to one parameter, each with its own factor, so the scratch row must be zero before the
// first call for a reflection.
void Add_Phase_Deriv(int32_t q, int32_t slot, int32_t p, float value) {
  const int32_t j = Phase_Param_No(q, slot, p);
  if (j > 0 && j <= Pcr.NREFPAR) Deriv(j) += Derivative_Factor(Phase_Code(q, slot, p)) * value;
}

void Add_Pattern_Deriv(int32_t slot, int32_t p, float value) {
  const int32_t j = Pattern_Param_No(slot, p);
  if (j > 0 && j <= Pcr.NREFPAR) Deriv(j) += Derivative_Factor(Pattern_Code(slot, p)) * value;
}

// Chain rule for the intensity scale and the lattice: cq carries the step from 1/d squared to the
// peak position, and the remaining factor is the derivative of 1/d squared by each cell quantity.
void Add_Scale_Cell_Derivs(int32_t q, int32_t p, float kk, float cq, float h, float k, float l) {
  const float s = Phase_Value(q, Ph_Scale, p);
  // The intensity is proportional to the scale, so its derivative is kk / s; a zero scale is
  // skipped to avoid the division.
  if (s != 0.0f) Add_Phase_Deriv(q, 1, p, kk / s);
  // When the cell constants themselves are refined, the gradient goes through the metric to those
  // constants. The return below keeps the six metric slots from receiving a second contribution.
  if (codes::Cell_Refined_Directly(q, p)) {
    std::array<float, 6> metric;
    for (int32_t i = 0; i < 6; ++i) metric[static_cast<std::size_t>(i)] = Phase_Value(q, Ph_Cell_A + i, p);
    const std::array<float, 6> d = codes::Direct_Cell_Gradient(Phase_Pat(q, p).Cell_Constants, metric, h, k,
                                                               l);
    for (int32_t i = 0; i < 6; ++i)
      if (codes::Constant_Slot(q, i))
        Add_Phase_Deriv(q, Ph_Cell_A + i, p, cq * d[static_cast<std::size_t>(i)]);
    return;
  }
  Add_Phase_Deriv(q, 6, p, cq * h * h);
  Add_Phase_Deriv(q, 7, p, cq * k * k);
  Add_Phase_Deriv(q, 8, p, cq * l * l);
  Add_Phase_Deriv(q, 9, p, cq * k * l);
  Add_Phase_Deriv(q, 10, p, cq * h * l);
  Add_Phase_Deriv(q, 11, p, cq * h * k);
}

// The first three follow the terms of Shifted_Position, so cterm must be the same cosine it picks:
// of 2theta with Perp_Displacement, of theta without.
void Add_Shift_Derivs(int32_t p, float kk, float cterm, float sin_2t, float tan_t) {
  Add_Pattern_Deriv(1, p, kk);
  Add_Pattern_Deriv(2, p, kk * cterm);
  Add_Pattern_Deriv(3, p, kk * sin_2t);
  // By Bragg's law 2theta moves by 2 tan(theta) / lambda radians, and 114.59155 is 2 * 180 / pi.
  // At theta = 30 degrees and Lambda1 = 1.54 the factor is about 42.96 degrees per unit of
  // wavelength.
  Add_Pattern_Deriv(9, p, kk * 114.59155f * tan_t / Pattern(p).Lambda1);
}

// The signs are negative because Peak_Asymmetry forms 1 minus a sum whose first two terms are
// divided by tan(theta) and last two by tan(2theta). Only the divisors enter here; the shape terms
// fa and fb depend on the point and are supplied there.
void Add_Asymmetry_Derivs(int32_t q, int32_t p, float kk, float tan_t, float tan_2t) {
  Add_Phase_Deriv(q, 14, p, -kk / tan_t);
  Add_Phase_Deriv(q, 35, p, -kk / tan_t);
  Add_Phase_Deriv(q, 36, p, -kk / tan_2t);
  Add_Phase_Deriv(q, 37, p, -kk / tan_2t);
}

// ICOD holds the first of five consecutive phase slots, read in the order Gaussian square,
// Lorentzian width, shift, U and Y increments. Add_CW_Derivatives writes to the same five, so the
// two orders must agree.
Special_Terms Special_Reflection_Terms(int32_t r, int32_t p, int32_t q) {
  Special_Terms t;
  if (!Arr.SPEC_REF(r, p)) return t;
  t.first = Arr.ICOD(r, p);
  if (t.first == 0) return t;
  auto P = [&](int32_t s) { return Phase_Value(q, s, p); };
  t.dhg2 = P(t.first);
  t.dhl = P(t.first + 1);
  t.shift = P(t.first + 2);
  t.del_u = P(t.first + 3);
  t.del_y = P(t.first + 4);
  return t;
}

// IHKL is a 1-based propagation vector number; 0 or a number above Max_Kvectors leaves the integer
// indices alone. (1,0,0) with vector (0.5,0,0) becomes (1.5,0,0).
vdl::math3d::Vec3<float> Effective_Indices(int32_t r, int32_t p, int32_t q, int32_t h, int32_t k, int32_t l) {
  vdl::math3d::Vec3<float> hh{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
  const int32_t kv = Arr.IHKL(r, p);
  if (kv > 0 && kv <= Max_Kvectors) {
    const Vec3R& t = Phase(q).Prop_Vectors[static_cast<std::size_t>(kv - 1)];
    hh = {hh[0] + t[0], hh[1] + t[1], hh[2] + t[2]};
  }
  return hh;
}

void Add_Prop_Vector_Derivs(int32_t r, int32_t p, int32_t q, const vdl::math3d::Vec3<float>& hh, float cq) {
  const int32_t kv = Arr.IHKL(r, p);
  if (kv <= 0 || kv > Max_Kvectors) return;
  auto P = [&](int32_t s) { return Phase_Value(q, s, p); };
  const float A = P(Ph_Cell_A), B = P(Ph_Cell_B), C = P(Ph_Cell_C), D = P(Ph_Cell_D), E = P(Ph_Cell_E),
              F = P(Ph_Cell_F);
  const Phase_Control& phc = Phase(q);
  const auto& num = phc.Prop_Vector_Param_No[static_cast<std::size_t>(kv - 1)];
  const Vec3R& cd = phc.Prop_Vector_Codes[static_cast<std::size_t>(kv - 1)];
  // Gradient of Reciprocal_Q by the effective indices. A vector component adds directly to its
  // index, so this is also the gradient by the propagation vector.
  const float dq[3] = {2 * A * hh[0] + F * hh[1] + E * hh[2], F * hh[0] + 2 * B * hh[1] + D * hh[2],
                       E * hh[0] + D * hh[1] + 2 * C * hh[2]};
  for (int32_t m = 0; m < 3; ++m) {
    const int32_t j = num[static_cast<std::size_t>(m)];
    if (j > 0 && j <= Pcr.NREFPAR)
      Deriv(j) += Derivative_Factor(cd[static_cast<std::size_t>(m)]) * cq * dq[m];
  }
}

namespace {

// The width a layered phase adds along its stacking axis (none for the
// reflections on that axis), in degrees 2theta squared as the Gaussian
// width takes it.
float Layer_Term(const Phase_Control& phc, const vdl::math3d::Vec3<float>& hh, float d, float lambda,
                 float cos_t) {
  float lt = 0.0f;
  if (phc.Layer_Axis >= 1 && phc.Layer_Axis <= 3) {
    const int32_t ax = phc.Layer_Axis - 1;
    const float len = phc.Cell.Cell_Lengths[static_cast<std::size_t>(ax)];
    // The two indices off the stacking axis, taken cyclically: for axis 3, ax is 2 and these are
    // indices 0 and 1.
    const float o1 = hh[static_cast<std::size_t>((ax + 1) % 3)],
                o2 = hh[static_cast<std::size_t>((ax + 2) % 3)];
    // Rounding lets fractional indices count as on the axis when both lie within half a unit of
    // zero: 0.4 rounds to 0, 0.5 to 1.
    if (std::lround(o1) != 0 || std::lround(o2) != 0) {
      const float lb = hh[static_cast<std::size_t>(ax)] * len * len * d;
      lt = lambda * 114.59155f * lb / cos_t;
    }
  }
  return lt;
}

// Strain, size and hkl-dependent shift of the phase's micro-structure
// models, with their derivatives when parameters are refined.
struct Micro_Terms {
  // Add_CW_Derivatives reads up to 15 strain, 9 size and 21 shift entries, so Max_Model_Params
  // must be at least 21. The arrays start at zero and stay so when derivatives are not wanted.
  std::array<float, microstructure::Max_Model_Params> d_strain{}, d_size{}, d_shift{};
  float strain = 0.0f, size = 0.0f, bragg = 0.0f;
};

Micro_Terms Microstructure_Terms(int32_t r, int32_t p, int32_t q, int32_t c,
                                 const vdl::math3d::Vec3<float>& hh, float qv, float tan_t, bool want) {
  const auto metric = pattern_reflections::Phase_Metric(q, p);
  Micro_Terms m;
  microstructure::STRAIN(p, r, hh[0], hh[1], hh[2], q, m.strain, qv, metric,
                         want ? m.d_strain.data() : nullptr);
  microstructure::Calc_Size_Broadening(p, r, c, hh[0], hh[1], hh[2], q, m.size, qv, metric,
                                       want ? m.d_size.data() : nullptr);
  microstructure::Calc_Bragg_Shift(p, r, c, hh[0], hh[1], hh[2], q, tan_t, m.bragg, qv, metric,
                                   want ? m.d_shift.data() : nullptr);
  return m;
}

// The widths of reflection r of phase q at wavelength c (entry o of the
// ring): the Gaussian, and the Lorentzian or the right half's of the
// profiles that have one; a negative square of a width is reported and set
// to 1e-10.
void Store_Widths(int32_t r, int32_t p, int32_t q, int32_t o, int32_t uvw, const Special_Terms& sp,
                  const Reflection_Angles& ang, float lt, const Micro_Terms& m, float cterm, bool& neg_g,
                  bool& neg_l) {
  auto P = [&](int32_t s) { return Phase_Value(q, s, p); };
  const int32_t npr = Phase_Pat(q, p).Npr;
  const float u = P(uvw), v = P(uvw + 1), w = P(uvw + 2);
  const float dhg2 = sp.dhg2, dhl = sp.dhl, del_u = sp.del_u, del_y = sp.del_y;
  const float cos2 = ang.cos2, tan_t = ang.tan_t, cos_t = ang.cos_t, sin_2t = ang.sin_2t;
  const float strain = m.strain, size = m.size;
  const float xi = P(Ph_LorStr), root_strain = std::sqrt(std::abs(strain));
  // Profile 7 splits the strain by the Lorentzian fraction xi: the Gaussian square takes (1 - xi)
  // squared of it and the Lorentzian width xi times its root. With strain 0.04 and xi 0.25 these
  // are 0.0225 and 0.05.
  const float u_eff = npr == 7 ? u + del_u + (1.0f - xi) * (1.0f - xi) * strain : u + strain;
  // Kept for the derivative by xi in Add_CW_Derivatives; other profiles clear it so that no value
  // from an earlier user of the ring entry remains.
  Arr.HSS(o) = npr == 7 ? root_strain : 0.0f;
  const float x_eff = P(Ph_X) + xi * root_strain, y_eff = P(Ph_Y) + del_y + size;
  const float pos = Arr.REFS(r, 2, p);
  // A squared width, so its terms add as squares and the sign of lt does not matter. U, V and W
  // enter as the polynomial (U tan + V) tan + W.
  float hg2 = w + Arr.GGI(r, p) + dhg2 + P(Ph_GauSiz) / cos2 + lt * lt + (v + u_eff * tan_t) * tan_t;
  const float xprime = Pattern_Value(Pat_SyCos, p) * cterm + Pattern_Value(Pat_SySin, p) * sin_2t + pos;
  // Uses the position with the displacement terms included. Profile 11 takes this term up to and
  // including 90 degrees, and its counterpart for the right half strictly above.
  if (npr == 11 && xprime <= 90.0f) hg2 += P(Ph_Shp1) / (tan_t * tan_t);
  // A NaN also fails this test and gets the small fixed width. The width must stay nonzero because
  // the profile sum divides by its square.
  if (hg2 >= 0.0f) {
    Arr.HALFG(r, p) = std::sqrt(hg2);
  } else {
    neg_g = true;
    Arr.HALFG(r, p) = 1.0e-10f;
    if (!Quiet_Width())
      (void)records::Write_Formatted(
          Listing_Unit, "(a,f8.3,a,i4,a)",
          {" => Square of FWHM(G) < 0 at 2theta: ", pos, " for phase no. ", q, " -> Fixing to HG=1.0e-10"});
  }
  if (npr == 7) {
    float hl = dhl + Arr.CCI(r, p) + y_eff / cos_t + x_eff * tan_t;
    if (hl < 0.0f) {
      neg_l = true;
      hl = 1.0e-10f;
      if (!Quiet_Width())
        (void)records::Write_Formatted(
            Listing_Unit, "(a,f8.3,a,i4,a)",
            {" => Lorentzian FWHM < 0 at 2theta: ", pos, " for phase no. ", q, " -> Fixing to HL=1.0e-10"});
    }
    Arr.HALFL(r, p) = hl;
    float hh_tot = 0.0f, eta = 0.0f;
    // Combines the Gaussian and Lorentzian widths into the total width and mixing fraction, which
    // Calc_Yi_CW reads back from REFS(r, 1) and GAM. Both inputs must be final by now.
    peak_shapes::Calc_FWHM_Eta(Arr.HALFG(r, p), hl, hh_tot, eta);
    Arr.GAM(r, p) = eta;
    Arr.REFS(r, 1, p) = hh_tot;
  } else if (npr == 11) {
    float hgr2 = P(Ph_Wr) + P(Ph_GauSiz) / cos2 + ((P(Ph_Ur) + strain) * tan_t + P(Ph_Vr)) * tan_t;
    if (xprime > 90.0f) hgr2 += P(Ph_Shp2) / (tan_t * tan_t);
    // For profile 11 HALFL holds the right half's width, not a Lorentzian one; Calc_Yi_CW uses it
    // for points above the peak.
    Arr.HALFL(r, p) = hgr2 >= 0.0f ? std::sqrt(hgr2) : 1.0e-10f;
    Arr.REFS(r, 1, p) = Arr.HALFG(r, p);
  } else {
    Arr.REFS(r, 1, p) = Arr.HALFG(r, p);
  }
}

// The derivative factors of reflection r (entry o of the ring) of
// intensity kk: the cell, the widths, the micro-structure models, the
// shifts and the asymmetry.
void Add_CW_Derivatives(int32_t r, int32_t p, int32_t q, int32_t o, int32_t uvw, const Special_Terms& sp,
                        const vdl::math3d::Vec3<float>& hh, float lambda, const Reflection_Angles& ang,
                        const Micro_Terms& m, float cterm, float t2, bool asym, float kk) {
  const Phase_Control& phc = Phase(q);
  const int32_t npr = Phase_Pat(q, p).Npr;
  const int32_t npar = Pcr.NREFPAR;
  const int32_t n0 = sp.first;
  const float cos2 = ang.cos2, tan_t = ang.tan_t, cos_t = ang.cos_t, sin_t = ang.sin_t, sin_2t = ang.sin_2t;
  const float pos = Arr.REFS(r, 2, p);
  const auto& d_strain = m.d_strain;
  const auto& d_size = m.d_size;
  const auto& d_shift = m.d_shift;
  auto add = [&](int32_t slot, float value) { Add_Phase_Deriv(q, slot, p, value); };
  const float cq = 0.25f * lambda * lambda * 114.59155f / (sin_t * cos_t) * kk;
  Add_Scale_Cell_Derivs(q, p, kk, cq, hh[0], hh[1], hh[2]);
  Add_Prop_Vector_Derivs(r, p, q, hh, cq);
  // The same shift derivatives go to two slot ranges: the first 3 to slots 38 to 40, and all 21 to
  // slots 64 to 84. Slots without a refined parameter drop theirs.
  if (phc.ModS != 0) {
    for (int32_t i = 0; i < 3; ++i) add(38 + i, d_shift[static_cast<std::size_t>(i)] * kk);
    for (int32_t i = 0; i < 21; ++i) add(64 + i, d_shift[static_cast<std::size_t>(i)] * kk);
  }
  // Goes to the slot triple the widths were read from, so a second wavelength with its own widths
  // refines its own U, V and W.
  add(uvw, kk * tan_t * tan_t);
  add(uvw + 1, kk * tan_t);
  add(uvw + 2, kk);
  if (npr == 7) {
    add(34, kk / cos2);
    for (int32_t i = 0; i < 15; ++i) add(18 + i, 0.5f * kk * tan_t * d_strain[static_cast<std::size_t>(i)]);
    add(33, Arr.HSS(o) * kk * tan_t);
    add(15, kk);
    add(16, kk / cos_t);
    if (phc.Size_Model != 0 || phc.Str == 2 || phc.Str == 3)
      for (int32_t i = 0; i < 9; ++i) add(51 + i, d_size[static_cast<std::size_t>(i)] * kk / cos_t);
    if (asym) {
      add(41, kk);
      add(42, kk);
    }
  } else {
    if (npr == 11) {
      add(46, kk * tan_t * tan_t);
      add(47, kk * tan_t);
      add(48, kk);
      add(49, kk);
      add(50, kk);
    }
    add(34, kk / cos2);
    for (int32_t i = 0; i < 15; ++i) add(18 + i, kk * tan_t * tan_t * d_strain[static_cast<std::size_t>(i)]);
    if (npr == 4 || npr == 5 || npr == 6 || npr == 11 || npr == 12) add(17, kk);
    add(33, Arr.REFS(r, 1, p) * kk);
    if (npr == 4) add(15, kk);
    // These factors mirror how Calc_Yi_CW builds the shape value: linear in the position for
    // profiles 5 and 12, in 100 / position and 10000 / position squared for profile 6.
    if (npr == 5 || npr == 12) add(15, pos * kk);
    if (npr == 6) add(15, 100.0f * kk / pos);
    if (npr == 4) add(16, kk);
    if (npr == 6) add(16, 10000.0f * kk / (pos * pos));
    if (npr == 4) {
      add(41, kk);
      add(42, kk);
    } else if (npr == 11) {
      add(41, kk / (tan_t * tan_t));
      add(42, kk / (tan_t * tan_t));
    } else if (npr == 12 && asym) {
      add(41, kk);
      add(42, kk);
    }
  }
  if (n0 != 0) {
    add(n0, kk);
    add(n0 + 1, kk);
    add(n0 + 2, kk);
    add(n0 + 3, kk * tan_t * tan_t);
    add(n0 + 4, kk / cos_t);
  }
  Add_Shift_Derivs(p, kk, cterm, sin_2t, tan_t);
  if (Phase_Pat(q, p).Ph_Shift != 0) {
    add(95, kk);
    add(96, kk * cterm);
    add(97, kk * sin_2t);
  }
  if (asym) Add_Asymmetry_Derivs(q, p, kk, tan_t, t2);
  // Has to follow every addition above, since it stores the finished scratch row for ring entry o.
  Store_Derivatives(o, npar);
}

}  // namespace

// Each early return leaves the reflection marked as not prepared, so the flag is cleared before
// anything else can end the call. neg_g and neg_l are only ever set to true here; the caller
// clears them.
void Prepare_Refl_CW(int32_t r, int32_t p, bool& neg_g, bool& neg_l) {
  // The scratch entries of the refined parameters only: the rest stay unused.
  for (int32_t j = 1, n = std::min(Pcr.NREFPAR, Dim.MaxPARAM); j <= n; ++j) Deriv(j) = 0.0f;
  Mark_Prepared(r, p, false);
  const int32_t code = Arr.IREFS(r, p);
  const int32_t q = Phase_Of_Code(code);
  const int32_t a = std::abs(code);
  // Each index is one byte offset by 128, giving -128 to 127, and the wavelength number sits above
  // them. The code 25264254 unpacks to l = 126 - 128 = -2, k = 128 - 128 = 0, h = 129 - 128 = 1
  // and c = 1.
  const int32_t l = (a % 256) - 128, k = ((a / 256) % 256) - 128, h = ((a / 65536) % 256) - 128;
  const int32_t c = (a / (1 << 24)) % 8;
  if (Phase_Pat(q, p).Contrib == 0) return;
  const int32_t npar = Pcr.NREFPAR;
  const Pcr_Pattern& pc = Pcr_Pat(p);
  const Pattern_Params& pat = Pattern(p);
  // First slot of the U, V, W triple: 43 only for the second wavelength when it has widths of its
  // own, otherwise 3.
  const int32_t uvw = (c == 2 && pc.Lambda2_Widths == 1) ? 43 : 3;
  const Special_Terms sp = Special_Reflection_Terms(r, p, q);
  const vdl::math3d::Vec3<float> hh = Effective_Indices(r, p, q, h, k, l);
  const float qv = Reciprocal_Q(q, p, hh[0], hh[1], hh[2]);
  const float lambda = c == 2 ? pat.Lambda2 : pat.Lambda1;
  // Bragg's law squared. With lambda = 1.54 and d = 2, qv is 0.25 and sin2 about 0.148, a peak
  // near 45.3 degrees. The negated comparisons that follow also reject NaN.
  const float sin2 = lambda * lambda * qv * 0.25f;
  // Beyond 180 degrees (or no lattice spacing): no peak.
  if (!(sin2 < 1.0f) || !(qv > 0.0f)) return;
  const float s2 = qv * 0.25f;
  // Must match the ring formula in Calc_Yi_CW, which looks up the tangents and derivative row by
  // it.
  const int32_t o = (r % Dim.MaxOVERL) + 1;
  const Reflection_Angles ang = Angles_Of_Reflection(sin2, o);
  const float d = 1.0f / std::sqrt(qv);
  const float lt = Layer_Term(Phase(q), hh, d, lambda, ang.cos_t);
  const Micro_Terms m = Microstructure_Terms(r, p, q, c, hh, qv, ang.tan_t, npar != 0);
  // In degrees, with the model and special shifts already in; Store_Widths and the asymmetry limit
  // read this position, so it is set before them.
  Arr.REFS(r, 2, p) = ang.two_theta * 57.29578f + m.bragg + sp.shift;
  Arr.REFS(r, 4, p) = d;
  const float pos = Arr.REFS(r, 2, p);
  const bool asym = pat.AsyLim >= pos;
  const float t2 = asym ? Arr.TANN2(o) : 0.0f;
  const float cterm = pc.Perp_Displacement ? ang.cos_2t : ang.cos_t;
  Store_Widths(r, p, q, o, uvw, sp, ang, lt, m, cterm, neg_g, neg_l);
  // When only placing peaks, position and widths are stored but FF stays untouched and the
  // reflection remains unprepared.
  if (Placing_Only()) return;
  float f = Arr.FF(r, p);
  structure_factors::Calc_StrFac_By_Kind(p, r, q, hh, s2, f);
  Arr.FF(r, p) = f;
  // A separate copy, so a change the orientation step makes to kk does not alter the structure
  // factor just stored in FF.
  float kk = f;
  pattern_reflections::Calc_Pref_Orient_CW(p, c, r, q, qv, s2, hh, pattern_reflections::Phase_Metric(q, p),
                                           ang.sin_t, kk, npar != 0 ? 1 : 0);
  // Set before the parameter test, so a calculation without refined parameters still has its peaks
  // marked as prepared.
  Mark_Prepared(r, p, true);
  if (npar == 0) return;
  Add_CW_Derivatives(r, p, q, o, uvw, sp, hh, lambda, ang, m, cterm, t2, asym, kk);
}

}  // namespace qd::profile_cw
