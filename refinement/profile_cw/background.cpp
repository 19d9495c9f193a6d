// The refined background of a pattern, recomputed at every cycle.
#include <algorithm>
#include <cmath>
#include <span>

#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/vectors.hpp"

namespace qd::profile_cw {

namespace {

// One entry per pattern, reached through Cycle_Pattern with a pattern number counted from 1.
std::vector<Pattern_Cycle_State> States(Max_Patterns);

int32_t Points(int32_t p) { return Dim.NPTS[static_cast<std::size_t>(p - 1)]; }

// Joins the background points by straight lines. Points of the pattern up to the first position
// take its height, and past the last position the last height is carried on to Thmax.
void Interpolated(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  const int32_t n = Points(p);
  // Leaves room for the closing point that may be added at nb + 1.
  int32_t nb = std::min(Pcr_Pat(p).NBCKGD, Max_Bck_Points - 1);
  auto pos = [&](int32_t k) -> float& { return pat.Bck_Pos[static_cast<std::size_t>(k - 1)]; };
  auto height = [&](int32_t k) -> float& { return Pattern_Value(Pat_Bck_Base + k, p); };
  int32_t i0 = 1;
  if (pos(1) >= pat.Thmin) {
    if (pat.Equal_Step == 1) {
      // Adding 1.5 gives the nearest point counted from 1: with Thmin = 10, a step of 0.5 and
      // pos(1) = 11, h = 2 + 1.5 = 3.5 and i0 = 3. The comparison with n is made before the
      // conversion, so a huge h is not cast to an integer.
      const float h = (pos(1) - pat.Thmin) / pat.Step + 1.5f;
      i0 = h < static_cast<float>(n) ? static_cast<int32_t>(h) : n;
    } else {
      i0 = vdl::numerics::Bisect_Index_R(std::span<const float>(&Arr.TXV(1, p), static_cast<std::size_t>(n)),
                                         n, pos(1));
    }
    i0 = std::clamp(i0, 1, n);
    for (int32_t i = 1; i <= i0; ++i) Arr.BK(i, p) = height(1);
  }
  // The closing point is rewritten at each call, because nb starts again from NBCKGD, and so it
  // follows the last height when that is refined.
  if (pos(nb) <= pat.Thmax) {
    pos(nb + 1) = pat.Thmax;
    height(nb + 1) = height(nb);
    ++nb;
  }
  // The search resumes near the interval just used instead of at the start, which relies on TXV
  // rising with j.
  int32_t s = 2;
  for (int32_t j = i0; j <= n; ++j) {
    const float x = Arr.TXV(j, p);
    for (int32_t k = s; k <= nb; ++k) {
      if (pos(k) - x > 0.0f) {
        const float span = pos(k) - pos(k - 1);
        // Two points at nearly the same position would divide by almost zero, so that interval is
        // taken as flat.
        const float slope = std::fabs(span) > 1.0e-4f ? (height(k) - height(k - 1)) / span : 0.0f;
        Arr.BK(j, p) = height(k - 1) + (x - pos(k - 1)) * slope;
        s = k - 1;
        break;
      }
    }
  }
}

void Polynomial(int32_t p) {
  const float bkpos = Pattern(p).Bkpos;
  auto c = [&](int32_t k) { return Pattern_Value(Pat_Bck1 + k, p); };
  for (int32_t j = 1; j <= Points(p); ++j) {
    // The floor of 0.1 keeps the inverse powers in c(9) to c(11) finite at and below zero. The
    // powers of t vanish at x = Bkpos, leaving c(0) and the inverse terms.
    const float x = std::max(0.1f, Arr.TXV(j, p));
    const float t = x / bkpos - 1.0f;
    const float t2 = t * t, t3 = t2 * t, t4 = t2 * t2;
    Arr.BK(j, p) = c(0) + c(1) * t + c(2) * t2 + c(3) * t3 + c(9) / x +
                   t4 * (c(4) + c(5) * t + c(6) * t2 + c(7) * t3 + c(8) * t4) + c(10) / (x * x) +
                   c(11) / (x * x * x);
  }
}

void Cosine_Series(int32_t p) {
  // For IXUNIT 1 the axis is scaled so that Thmax falls at 180 degrees; otherwise x itself serves
  // as the angle in degrees.
  const float f = Pcr_Pat(p).IXUNIT == 1 ? 180.0f / Pattern(p).Thmax : 1.0f;
  for (int32_t j = 1; j <= Points(p); ++j) {
    const float x = Arr.TXV(j, p);
    float b = Pattern_Value(Pat_Bck1, p);
    for (int32_t n = 1; n <= 17; ++n)
      b += Pattern_Value(Pat_Bck1 + n, p) * vdl::numerics::Cosd_sp(static_cast<float>(n) * f * x);
    Arr.BK(j, p) = b;
  }
}

void Chebyshev(int32_t p) {
  const Pattern_Params& pat = Pattern(p);
  const float c = (pat.Thmin + pat.Thmax) * 0.5f, w = pat.Thmax - pat.Thmin;
  for (int32_t j = 1; j <= Points(p); ++j) {
    // Maps Thmin to -1 and Thmax to 1: with limits 10 and 110, x = 85 gives 2 * 25 / 100 = 0.5.
    // Rounding at the ends could step outside that range, where acos gives no number, hence the
    // clamp. Chebyshev_Sum takes the angle because T_n(u) = cos(n acos u).
    const float u = std::clamp(2.0f * (Arr.TXV(j, p) - c) / w, -1.0f, 1.0f);
    Arr.BK(j, p) = Chebyshev_Sum(p, std::acos(u));
  }
}

}  // namespace

float Chebyshev_Sum(int32_t p, float th) {
  float b = Pattern_Value(Pat_Bck1, p);
  // A zero coefficient adds a signed zero: nothing to a sum that is not
  // zero, where the angle is a number.
  const bool skip_zeros = !std::isnan(th);
  for (int32_t n = 1; n <= 23; ++n) {
    const float c = Pattern_Value(Pat_Bck1 + n, p);
    if (skip_zeros && c == 0.0f && b != 0.0f) continue;
    b += c * std::cos(static_cast<float>(n) * th);
  }
  return b;
}

float Debye_Q(int32_t p, float x) {
  const Pattern_Params& pat = Pattern(p);
  switch (Pcr_Pat(p).IXUNIT) {
    // The division halves the angle and turns degrees into radians: x = 60 gives 0.5236, whose
    // sine is 0.5.
    case 0: return 12.566371f * std::sin(x / 114.59156f) / pat.Lambda1;
    case 1: return 6.2831855f * pat.Dtt1_Eff / x;
    case 2: return 6.2831855f * x / pat.Dtt1_Eff;
    case 3: return x;
    default: return 0.0f;  // no Q scale for this axis
  }
}

// Adds to BK, so the polynomial must have been written first. Amplitudes are in values 26 to 31,
// their distances in 32 to 37.
void Debye_Terms(int32_t p) {
  for (int32_t j = 1; j <= Points(p); ++j) {
    const float q = Debye_Q(p, Arr.TXV(j, p));
    // Written as a negation so that a Q that is not a number is skipped along with zero and
    // negative ones.
    if (!(q > 0.0f)) continue;
    float sum = 0.0f;
    for (int32_t k = 1; k <= 6; ++k) {
      const float qr = q * Pattern_Value(31 + k, p);
      // A zero distance is the limit sin(qr)/qr = 1.
      sum += Pattern_Value(25 + k, p) * (qr != 0.0f ? std::sin(qr) / qr : 1.0f);
    }
    Arr.BK(j, p) += sum;
  }
}

Pattern_Cycle_State& Cycle_Pattern(int32_t p) { return States[static_cast<std::size_t>(p - 1)]; }

bool Bkg_Interp(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  // Counts of 2 to 5 need the positive sign, since a negative one can select a series: 4 with -1
  // is the cosine series, 4 with 1 is four points to interpolate. From 6 on the sign does not
  // matter.
  return pc.NBCKGD >= 2 && (pc.Nba_Sign == 1 || pc.NBCKGD >= 6);
}

bool Polynomial_Background(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  const bool series = pc.Nba_Sign == -1 && (pc.NBCKGD == 4 || pc.NBCKGD == 5);
  // Reads BKG_REFINED, so Set_Background_Flags must have run for this pattern.
  return Cycle_Pattern(p).BKG_REFINED && !Bkg_Interp(p) && !series;
}

float Background_Power_Base(int32_t p, float x) { return x / Pattern(p).Bkpos - 1.0f; }

void Set_Background_Flags(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  Pattern_Cycle_State& st = Cycle_Pattern(p);
  const int32_t n = pc.NBCKGD;
  st.BKG_FILE = n == 1 && pc.Nba_Sign == 1;
  st.BKG_REFINED = n == 0 || (pc.Nba_Sign == -1 && (n == 1 || n == 3 || n == 4 || n == 5)) || Bkg_Interp(p);
}

// The order matters: the chosen form assigns BK, the Debye terms and scaled profiles add to it,
// and the clipping comes last so that it sees the sum.
void Calc_Background(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  if (Bkg_Interp(p)) {
    Interpolated(p);
  } else if (pc.NBCKGD == 5 && pc.Nba_Sign == -1) {
    Chebyshev(p);
  } else if (pc.NBCKGD == 4 && pc.Nba_Sign == -1) {
    Cosine_Series(p);
  } else {
    Polynomial(p);
    if (pc.NBCKGD == 1 && pc.Nba_Sign == -1) Debye_Terms(p);
  }
  const Pattern_Params& pat = Pattern(p);
  if ((pat.MORE == 2 || pat.MORE == 3) && Add_Background.Allocated()) {
    for (int32_t m = 1; m <= pat.N_Bck_Prof; ++m) {
      const float scale = Pattern_Value(290 + m, p);
      for (int32_t j = 1; j <= Points(p); ++j) Arr.BK(j, p) += scale * Add_Background(j, m, p);
    }
  }
  if (Fitted_Job(pc.JOBTYP)) {
    float ymax = 0.0f;
    for (int32_t j = 1; j <= Points(p); ++j) ymax = std::max(ymax, Arr.Y(j, p));
    // The magnetic contributions of the reflections have their own array,
    // so only the points of the pattern are clipped.
    for (int32_t j = 1; j <= Points(p); ++j) {
      float& b = Arr.BK(j, p);
      // A value out of range becomes 0, not the nearer limit: with ymax = 100, a background of 120
      // is set to 0.
      if (b < 0.0f || b > ymax) b = 0.0f;
    }
  }
}

}  // namespace qd::profile_cw
