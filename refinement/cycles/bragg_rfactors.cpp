#include "qd/cycles/bragg_rfactors.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/pattern_reflections/pattern_reflections.hpp"
#include "qd/peak_shapes/axial.hpp"
#include "qd/peak_shapes/background_point.hpp"
#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/profile_tof/profile_energy.hpp"
#include "qd/profile_tof/profile_tof.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/rfactors.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::cycles {

namespace {

namespace ps = qd::peak_shapes;
constexpr int Listing_Unit = 7;
// Below this |z| the asymmetry's Gaussian terms of z are finite.
constexpr float Finite_Gauss_Terms = 1.0e18f;

int32_t Point_Index(int32_t ip, int32_t n, float v) {
  const Pattern_Params& pat = Pattern(ip);
  if (pat.Equal_Step == 1) {
    const float h = (v - pat.Thmin) / pat.Step + 1.5f;
    return h < -2.0e9f ? -2000000000 : (h > 2.0e9f ? 2000000000 : static_cast<int32_t>(h));
  }
  return vdl::numerics::Bisect_Index_R(std::span<const float>(&Arr.TXV(1, ip), static_cast<std::size_t>(n)),
                                       n, v);
}

struct Sums {
  double i_obs = 0, f_obs = 0, d_i = 0, d_f = 0;
};

// The apportioned and calculated intensities of reflection k of phase ph.
struct Apportioned {
  bool In_Pattern = false;
  float I_Obs = 0.0f, I_Calc = 0.0f, Ratio = 1.0f;
};

Apportioned Apportion(int32_t ip, int32_t ph, int32_t k, const Reflection_Share& r) {
  Apportioned a;
  if (!r.In_Pattern) return a;
  a.In_Pattern = true;
  const float ik = Phase_Value(ph, Ph_Scale, ip) * Arr.FF(k, ip) * Arr.CORR(k, ip) * Arr.REFS(k, 3, ip);
  a.I_Calc = static_cast<float>(ik * r.C_Raw);
  a.I_Obs = std::max(1.0e-8f, static_cast<float>(ik * r.O_Raw));
  if (a.I_Calc > 1.0e-8f) {
    a.Ratio = a.I_Obs / a.I_Calc;
  } else {
    a.I_Calc = 1.0e-8f;
  }
  return a;
}

// The intensity of reflection k of a profile-matching phase rescaled by the
// ratio of its apportioned to its calculated intensity.
void Rescale_Intensity(int32_t ip, int32_t ph, int32_t k, float ratio) {
  const int32_t code = Arr.IREFS(k, ip);
  const int32_t w = (std::abs(code) / (1 << 24)) % 8;
  // A second-wavelength peak takes the intensity of its first-wavelength
  // partner, which comes earlier in the list.
  if (w >= 2 && k >= 2) {
    const int32_t hkl = std::abs(code) % (1 << 24);
    for (int32_t m = k - 1; m >= 1; --m) {
      const int32_t other = Arr.IREFS(m, ip);
      if (profile_cw::Phase_Of_Code(other) == ph && std::abs(other) % (1 << 24) == hkl &&
          Arr.IHKL(m, ip) == Arr.IHKL(k, ip)) {
        Arr.FF(k, ip) = Arr.FF(m, ip);
        return;
      }
    }
  }
  Arr.FF(k, ip) = ratio * Arr.FF(k, ip);  // unchanged (ratio 1) for a vanishing peak
}

// The reflections of phase ph in pattern ip with their apportioned
// intensities, in the order of the list.
struct Phase_Shares {
  std::vector<int32_t> k;
  std::vector<Apportioned> a;
};

Phase_Shares Apportion_Phase(int32_t ip, int32_t ph, int32_t ntot, float ymax) {
  Phase_Shares s;
  for (int32_t k = 1; k <= ntot; ++k)
    if (profile_cw::Phase_Of_Code(Arr.IREFS(k, ip)) == ph) s.k.push_back(k);
  const std::vector<Reflection_Share> shares = Share_Observed_Counts_Of(ip, ph, s.k, ymax, {});
  s.a.resize(s.k.size());
  for (std::size_t i = 0; i < s.k.size(); ++i) s.a[i] = Apportion(ip, ph, s.k[i], shares[i]);
  return s;
}

// The R-factor sums of reflection k of phase ph with its apportioned
// intensities; for a profile-matching phase its intensity is rescaled to the
// apportioned one.
void Reflection(int32_t ip, int32_t ph, int32_t k, const Apportioned& a, Sums& sums) {
  if (!a.In_Pattern) return;
  const float lf = Arr.REFS(k, 3, ip) * Phase_Value(ph, Ph_Scale, ip);
  const float f_obs = std::sqrt(std::fabs(a.I_Obs / lf)), f_calc = std::sqrt(std::fabs(a.I_Calc / lf));
  sums.i_obs += a.I_Obs;
  sums.f_obs += f_obs;
  sums.d_i += std::fabs(a.I_Obs - a.I_Calc);
  sums.d_f += std::fabs(f_obs - f_calc);
  if (std::abs(Phase(ph).Jbt) == Abs_Jbt_Fixed_Scale) Rescale_Intensity(ip, ph, k, a.Ratio);
}

int32_t Reflection_Count(int32_t ip) {
  int32_t ntot = 0;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) ntot += Phase_Pat(q, ip).Nrefl_Phase;
  return ntot;
}

float Largest_Count(int32_t ip) {
  float ymax = 0.0f;
  for (int32_t j = 1; j <= Dim.NPTS[static_cast<std::size_t>(ip - 1)]; ++j)
    ymax = std::max(ymax, Arr.Y(j, ip));
  return ymax;
}

// A phase whose agreement in pattern ip is that of integrated intensities or
// flipping ratios, not of the profile.
bool Integrated_Phase(int32_t ip, int32_t ph) {
  const Phase_Pattern& pp = Phase_Pat(ph, ip);
  return (std::abs(pp.Irf) == 4 && pp.Contrib != 0) || Pcr.ICRYG == 4;
}

// What a point brings to every share of its counts: its weight (the step
// to the next point, to the last one before it at the end of the pattern),
// its observed and net calculated counts less the background, and its
// variance; whether it lies in a reflection's range at all, and whether its
// net count is large enough to divide by. Entry 0 is point First.
struct Point_Terms {
  int32_t First = 1;
  std::vector<float> Step, Obs, Net, Var;
  std::vector<uint8_t> Counted, Divides;
};

void Fill_Point_Terms(int32_t ip, int32_t j1, int32_t j2, float threshold, const Share_Options& options,
                      Point_Terms& t) {
  const int32_t n = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  const int64_t* const ranges = &profile_cw::KR(1, ip);  // the points' reflection ranges, point 1 first
  const std::size_t m = j2 >= j1 ? static_cast<std::size_t>(j2 - j1 + 1) : 0;
  t.First = j1;
  t.Step.resize(m);
  t.Obs.resize(m);
  t.Net.resize(m);
  t.Var.resize(m);
  t.Counted.resize(m);
  t.Divides.resize(m);
  for (int32_t j = j1; j <= j2; ++j) {
    const std::size_t i = static_cast<std::size_t>(j - j1);
    const int64_t kr = ranges[j - 1];
    t.Counted[i] = kr != 0 && kr != Dim.MaxREFLX;
    const float x = Arr.TXV(j, ip);
    t.Step[i] = j < n ? Arr.TXV(j + 1, ip) - x : x - Arr.TXV(std::max(1, j - 1), ip);
    const float b = ps::Get_Background_Point(j, ip);
    const float net = options.Background_In_YC ? Arr.YC(j, ip) - b : Arr.YC(j, ip);
    t.Net[i] = net;
    t.Obs[i] = Arr.Y(j, ip) - b;
    t.Var[i] = Arr.VAR(j, ip);
    t.Divides[i] = std::fabs(net) > threshold;
  }
}

// The points of one peak's window that it shares, with their profile
// values and the terms of their sums, in the order of the points.
struct Window_Terms {
  std::vector<float> X, Delta, Xx, Omega, Step, Obs, Net, Var;
  std::vector<uint8_t> Divides;
  std::vector<double> C, O, V;
  void Resize(std::size_t m) {
    for (std::vector<float>* v : {&X, &Delta, &Xx, &Omega, &Step, &Obs, &Net, &Var}) v->resize(m);
    Divides.resize(m);
    for (std::vector<double>* v : {&C, &O, &V}) v->resize(m);
  }
};

// Whether the windows of peaks ks, 2 Wdt FWHM wide, hold together at least
// as many points as the n of pattern ip, at its mean step.
bool Windows_Cover_Pattern(int32_t ip, std::span<const int32_t> ks, int32_t n) {
  if (n < 2) return false;
  const double range = std::fabs(static_cast<double>(Arr.TXV(n, ip)) - Arr.TXV(1, ip));
  double width = 0.0;
  for (const int32_t k : ks) width += 2.0 * Pattern(ip).Wdt * std::fabs(Arr.REFS(k, 1, ip));
  return range > 0.0 && width / range * (n - 1) >= n;
}

// The values of a peak that the points of its window take.
struct Window_Peak {
  int32_t ip = 1, k = 1, npr = 0, j1 = 1, j2 = 0;
  float pos = 0.0f, h = 0.0f, h_right = 0.0f, tan1 = 0.0f, tan2 = 0.0f;
  std::array<float, 4> asy{};
  float reach = 0.0f;  // the square of the window's half width in FWHM
  bool tof = false, axial_value = false, asym_factor = false, factor_one = false;
};

struct Window_Sums {
  double c = 0.0, o = 0.0, v = 0.0;
};

// The sums of a peak's share over the points of its window it shares: its
// calculated counts, its part of the observed ones and their variance,
// each formed in the order of the points. The peak state s is left with
// the last point shared.
Window_Sums Sum_Window(const Window_Peak& p, const Point_Terms& point_terms, const ps::Phase_Shape& shape,
                       ps::Peak_Point_State& s) {
  const int32_t ip = p.ip, k = p.k, npr = p.npr, j1 = p.j1, j2 = p.j2;
  const float pos = p.pos, h = p.h, tan1 = p.tan1, tan2 = p.tan2, reach = p.reach;
  const float asy1 = p.asy[0], asy2 = p.asy[1], asy3 = p.asy[2], asy4 = p.asy[3];
  const bool tof = p.tof, axial_value = p.axial_value, asym_factor = p.asym_factor, factor_one = p.factor_one;
  const Point_Terms* const points = &point_terms;
  // Every point of the window, then those it shares.
  thread_local Window_Terms w;
  const std::size_t span = j2 >= j1 ? static_cast<std::size_t>(j2 - j1 + 1) : 0;
  w.Resize(span);
  float* const wx = w.X.data();
  float* const wd = w.Delta.data();
  float* const wxx = w.Xx.data();
  const float* const txv = span > 0 ? &Arr.TXV(j1, ip) : nullptr;
  const float h_right = p.h_right;
  for (std::size_t i = 0; i < span; ++i) {
    const float x = txv[i];
    const float delta = x - pos;
    const float width = (npr == 11 && delta > 0.0f) ? h_right : h;
    wx[i] = x;
    wd[i] = delta;
    wxx[i] = delta * delta / (width * width);
  }
  // The points shared: those of the window in a reflection's range and
  // within its reach, in place when they follow one another.
  const std::size_t at = span > 0 ? static_cast<std::size_t>(j1 - points->First) : 0;
  const uint8_t* const counted = points->Counted.data() + at;
  auto shared = [&](std::size_t i) { return counted[i] != 0 && (tof || wxx[i] <= reach); };
  std::size_t lo = 0, hi = span;
  while (lo < hi && !shared(lo)) ++lo;
  while (hi > lo && !shared(hi - 1)) --hi;
  std::size_t m = 0;
  for (std::size_t i = lo; i < hi; ++i) m += shared(i) ? 1 : 0;
  const float *step = points->Step.data() + at + lo, *obs = points->Obs.data() + at + lo,
              *net = points->Net.data() + at + lo, *var = points->Var.data() + at + lo;
  const uint8_t* divides = points->Divides.data() + at + lo;
  const float *px = wx + lo, *pd = wd + lo, *pxx = wxx + lo;
  if (m < hi - lo) {
    float *const ws = w.Step.data(), *const wo = w.Obs.data(), *const wn = w.Net.data(),
                 *const wv = w.Var.data();
    uint8_t* const wdiv = w.Divides.data();
    std::size_t q = 0;
    for (std::size_t i = lo; i < hi; ++i) {
      if (!shared(i)) continue;
      wx[q] = wx[i];
      wd[q] = wd[i];
      wxx[q] = wxx[i];
      ws[q] = step[i - lo];
      wo[q] = obs[i - lo];
      wn[q] = net[i - lo];
      wv[q] = var[i - lo];
      wdiv[q] = divides[i - lo];
      ++q;
    }
    step = ws;
    obs = wo;
    net = wn;
    var = wv;
    divides = wdiv;
    px = wx;
    pd = wd;
    pxx = wxx;
  }
  float* const omega = w.Omega.data();
  if (!tof && !axial_value &&
      ps::Profile_Values_Of_X(ip, npr, std::span<const float>(pxx, m), std::span<float>(omega, m))) {
    if (m > 0) {
      s.POINT_X = px[m - 1];
      s.PEAK_DELTA = pd[m - 1];
    }
  } else {
    for (std::size_t q = 0; q < m; ++q) {
      s.POINT_X = px[q];
      s.PEAK_DELTA = pd[q];
      omega[q] = axial_value ? ps::Axial_Profile_Value(shape.SHAPE_PH)
                 : tof       ? profile_tof::Peak_Shape_TOF(k, ip, px[q])
                             : ps::Profile_Value(ip, npr, pxx[q], pos, false);
    }
  }
  if (asym_factor) {
    for (std::size_t q = 0; q < m; ++q) {
      const float delta = pd[q];
      if (factor_one && std::fabs(delta / h) < Finite_Gauss_Terms) continue;
      float fa = 0.0f, fb = 0.0f;
      ps::Calc_Gauss_Terms(delta / h, fa, fb);
      float a = 1.0f - (asy1 * fa + asy2 * fb) / tan1 - (asy3 * fa + asy4 * fb) / tan2;
      if (a <= 0.0f) a = 1.0e-4f;
      omega[q] *= a;
    }
  }
  // The terms of every point at once, then their sums in the order of the
  // points.
  double *const wc = w.C.data(), *const wo = w.O.data(), *const wv = w.V.data();
  for (std::size_t q = 0; q < m; ++q) {
    const double cj = static_cast<double>(omega[q]) * step[q];
    wc[q] = cj;
    wo[q] = cj * obs[q] / net[q];
    const double f = cj / net[q];
    wv[q] = f * f * var[q];
  }
  double sc = 0.0, so = 0.0, sv = 0.0;
  for (std::size_t q = 0; q < m; ++q) {
    sc += wc[q];
    if (divides[q]) {
      so += wo[q];
      sv += wv[q];
    } else {
      so += wc[q];
    }
  }
  return {sc, so, sv};
}

// A share with the points' terms of a pass, or with those of its own
// window when points is null.
Reflection_Share Share_With_Points(int32_t ip, int32_t ph, int32_t k, float ymax,
                                   const Share_Options& options, const Point_Terms* points);

}  // namespace

Reflection_Share Share_Observed_Counts(int32_t ip, int32_t ph, int32_t k, float ymax,
                                       const Share_Options& options) {
  return Share_With_Points(ip, ph, k, ymax, options, nullptr);
}

namespace {

Reflection_Share Share_With_Points(int32_t ip, int32_t ph, int32_t k, float ymax,
                                   const Share_Options& options, const Point_Terms* points) {
  Reflection_Share r;
  const Pattern_Params& pat = Pattern(ip);
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  const int32_t n = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  ps::Peak_Point_State& s = ps::Peak_Point;
  ps::Phase_Shape& shape = ps::Shape(ph, ip);
  auto P = [&](int32_t slot) { return Phase_Value(ph, slot, ip); };
  const float t = Arr.REFS(k, 2, ip), h = Arr.REFS(k, 1, ip);
  float left = pat.Wdt * h, right = left;
  const bool asym = t <= pat.AsyLim;
  const int32_t npr = Phase_Pat(ph, ip).Npr;
  const bool tof = pc.IXUNIT == 1, energy = pc.IXUNIT == 2;
  if (energy) {
    // On an energy scale the peak takes the shape of the point routine,
    // without asymmetry.
    profile_tof::Set_Energy_Shape(k, ip);
  } else {
    if (npr == 5 || npr == 11 || npr == 12) shape.SHAPE_PH = P(Ph_Shape1) + P(Ph_X) * t + P(Ph_LorStr) * h;
    if (npr == 11) {
      shape.SHAPE_R_PH = P(Ph_Etar0) + P(Ph_Xr) * t;
      right = pat.Wdt * Arr.HALFL(k, ip);
      s.PEAK_FWHM_R = Arr.HALFL(k, ip);
    }
    if (npr == 12 || npr == 7) {
      if (npr == 7) shape.SHAPE_PH = Arr.GAM(k, ip);
      s.AXIAL_SL = P(Ph_S_L) + Arr.SL_I(k, ip);
      s.AXIAL_DL = P(Ph_D_L) + Arr.DL_I(k, ip);
    }
    if (npr == 6) {
      shape.SHAPE_PH = P(Ph_Shape1) + 100.0f * P(Ph_X) / t + 10000.0f * P(Ph_Y) / (t * t);
      ps::Check_PearsonVII_M(ph, ip);
    }
  }
  r.Shape = shape.SHAPE_PH;
  r.Shape_Right = shape.SHAPE_R_PH;
  const float th = t / 57.2958f * 0.5f;
  const float c = pc.Perp_Displacement ? std::cos(2.0f * th) : std::cos(th);
  const float shift = P(Ph_Zero) + (Pattern_Value(Pat_SyCos, ip) + P(Ph_SyCos)) * c +
                      (Pattern_Value(Pat_SySin, ip) + P(Ph_SySin)) * std::sin(2.0f * th);
  const float pos = tof      ? profile_tof::Peak_Position_TOF(k, ip)
                    : energy ? profile_tof::Peak_Position_Energy(k, ip)
                             : t + Pattern_Value(Pat_Zero, ip) + shift;
  if (tof) {
    // The pulse tails: the rise before the peak, the decay after it.
    const pattern_reflections::Peak_Reach window = pattern_reflections::Reach_Of_Peak(
        ip, npr, h, Arr.HALFL(k, ip), Arr.REFS(k, 5, ip), Arr.REFS(k, 6, ip));
    left = window.Left;
    right = window.Right;
  }
  r.Position = pos;
  if (options.Skip_Beyond_End && pos > pat.Thmax) return r;
  const float widen = Pcr.IDUM == 3 ? 1.0f : 0.0f;
  for (int32_t e = 0; e < std::min(pc.NEXCRG, Max_Excluded); ++e) {
    if (pat.Excl_Low[static_cast<std::size_t>(e)] - widen * left <= pos &&
        pos <= pat.Excl_High[static_cast<std::size_t>(e)] + widen * right)
      return r;
  }
  r.In_Pattern = true;
  int32_t j1 = Point_Index(ip, n, pos - left), j2 = Point_Index(ip, n, pos + right);
  // A window wholly past either end of the points shares none of them.
  j1 = std::max(j1, 1);
  j2 = std::min(j2, n);
  const float tan1 = std::tan(t / 57.29578f * 0.5f), tan2 = std::tan(t / 57.29578f);
  if (npr == 4) {
    shape.SHAPE_PH = P(Ph_Shape1);
    s.TRI_FRAC1 = P(Ph_X);
    s.TRI_FRAC2 = P(Ph_Y) + P(Ph_Shp2) * tan1;
    s.TRI_OFFSET = 57.29578f * P(Ph_Shp1) * tan1;
    r.Shape = shape.SHAPE_PH;
  }
  s.PEAK_PHASE = ph;
  s.PEAK_FWHM = h;
  s.PEAK_X = pos;
  s.ASYM_ON = asym && !energy;
  s.AXIAL_DL_ZERO = false;
  // Four zero asymmetry parameters leave every value as it is (the factor
  // is 1 for any finite terms), where the tangents are numbers and nonzero.
  const bool factor_one = P(Ph_Asy1) == 0.0f && P(Ph_Asy2) == 0.0f && P(Ph_Asy3) == 0.0f &&
                          P(Ph_Asy4) == 0.0f && tan1 != 0.0f && tan2 != 0.0f && !std::isnan(tan1) &&
                          !std::isnan(tan2);
  const float threshold = 1.0e-6f * ymax;
  thread_local Point_Terms own;
  if (points == nullptr) {
    Fill_Point_Terms(ip, j1, j2, threshold, options, own);
    points = &own;
  }
  Window_Peak peak;
  peak.ip = ip;
  peak.k = k;
  peak.npr = npr;
  peak.j1 = j1;
  peak.j2 = j2;
  peak.pos = pos;
  peak.h = h;
  peak.h_right = npr == 11 ? Arr.HALFL(k, ip) : h;
  peak.tan1 = tan1;
  peak.tan2 = tan2;
  peak.asy = {P(Ph_Asy1), P(Ph_Asy2), P(Ph_Asy3), P(Ph_Asy4)};
  peak.reach = pat.Wdt * pat.Wdt;
  peak.tof = tof;
  peak.axial_value = !tof && !energy && npr == 7;
  peak.asym_factor = asym && !tof && !energy;
  peak.factor_one = factor_one;
  const Window_Sums sums = Sum_Window(peak, *points, shape, s);
  const double sc = sums.c, so = sums.o, sv = sums.v;
  r.C_Raw = sc;
  r.O_Raw = so;
  r.C = std::max(static_cast<float>(sc), 1.0e-8f);
  r.V = static_cast<float>(sv);
  if (so <= 1.0e-8) {
    r.O = 1.0e-8f;
    r.Kappa = 1.0f;
  } else {
    r.O = static_cast<float>(so);
    r.Kappa = std::sqrt(r.C / r.O);
  }
  return r;
}

}  // namespace

std::vector<Reflection_Share> Share_Observed_Counts_Of(int32_t ip, int32_t ph, std::span<const int32_t> ks,
                                                       float ymax, const Share_Options& options) {
  const int32_t n = static_cast<int32_t>(ks.size());
  std::vector<Reflection_Share> shares(ks.size());
  // The points' terms are the same for every share of the pass: taken once
  // where the peaks' windows cover the pattern, each window's own otherwise.
  const int32_t npts = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  const bool once = Windows_Cover_Pattern(ip, ks, npts);
  Point_Terms points;
  if (once) Fill_Point_Terms(ip, 1, npts, 1.0e-6f * ymax, options, points);
  auto share = [&](int32_t i) {
    return Share_With_Points(ip, ph, ks[static_cast<std::size_t>(i)], ymax, options,
                             once ? &points : nullptr);
  };
  if (Pcr_Pat(ip).IXUNIT != 0 || Phase_Pat(ph, ip).Npr == 6 || vdl::threads::Thread_Count() <= 1) {
    for (int32_t i = 0; i < n; ++i) shares[static_cast<std::size_t>(i)] = share(i);
    return shares;
  }
  (void)profile_cw::KR(1, ip);  // the points' reflection ranges sized here, not on a thread
  ps::For_Chunks_From_Peak_State(n, 4, [&](int32_t first, int32_t last) {
    for (int32_t i = first; i < last; ++i) shares[static_cast<std::size_t>(i)] = share(i);
  });
  // A share out of the pattern returns before it sets the peak's window and
  // width: from the last share in the pattern on.
  int32_t from = n - 1;
  while (from > 0 && !shares[static_cast<std::size_t>(from)].In_Pattern) --from;
  for (int32_t i = std::max(from, 0); i < n; ++i) (void)share(i);
  return shares;
}

void Calc_Bragg_Rfactors(bool listing, int32_t option) {
  for (int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
    if (Pcr_Pat(ip).Pattern_Flag == 0) continue;
    if (listing) (void)records::Write_Formatted(Listing_Unit, "(/,a,i3)", {" => ---------> Pattern#", ip});
    console::Print_Message_Number_Con(" => ---------> Pattern#", ip, 0.0f, 1);
    if (Pcr.NPHASE < 1) continue;
    const int32_t ntot = Reflection_Count(ip);
    const float ymax = Largest_Count(ip);
    for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) {
      ps::Peak_Point.PEAK_PHASE = ph;
      const Phase_Pattern& pp = Phase_Pat(ph, ip);
      if (Pcr_Pat(ip).IXUNIT == 10 && std::abs(pp.Irf) == 4 && pp.Contrib != 0) {
        intensities::Write_Intensity_Rfactors(ip, ph, 0, option);
        continue;
      }
      if (Integrated_Phase(ip, ph)) {
        single_crystal::Write_Flipping_Rfactors(ip, ph, 0, option);
        continue;
      }
      if (pp.Contrib == 0) continue;
      Sums sums;
      const Phase_Shares shares = Apportion_Phase(ip, ph, ntot, ymax);
      for (std::size_t i = 0; i < shares.k.size(); ++i) Reflection(ip, ph, shares.k[i], shares.a[i], sums);
      const float rb = static_cast<float>(100.0 * sums.d_i / std::max(1.0, sums.i_obs));
      const float rf = static_cast<float>(100.0 * sums.d_f / std::max(1.0, sums.f_obs));
      Phase_Pat(ph, ip).R_Bragg = rb;
      Phase_Pat(ph, ip).R_F = rf;
      const int32_t jbt = std::abs(Phase(ph).Jbt);
      if (jbt == Abs_Jbt_Magnetic || jbt == Abs_Jbt_User_Magnetic) {
        if (listing)
          (void)records::Write_Formatted(Listing_Unit, "(a,i3,/,a,g10.3)",
                                         {" => Phase:", ph, " => Magnetic R-factor:", rb});
        console::Print_Message_Number_Con(" => Phase:", ph, 0.0f, 1);
        console::Print_Message_Number_Con(" => Magnetic R-factor:", 0, rb, 2);
      } else {
        if (listing)
          (void)records::Write_Formatted(
              Listing_Unit, "(a,i3,2(/,a,g10.3))",
              {" => Phase:", ph, " =>    Bragg R-factor:", rb, " =>    RF-factor     :", rf});
        console::Print_Message_Number_Con(" => Phase:", ph, 0.0f, 1);
        console::Print_Message_Number_Con(" =>    Bragg R-factor:", 0, rb, 2);
        console::Print_Message_Number_Con(" =>    RF-factor     :", 0, rf, 2);
      }
    }
  }
  ps::Peak_Point.PEAK_PHASE = Pcr.NPHASE < 1 ? 1 : Pcr.NPHASE + 1;
}

bool Extract_Profile_Matching_Intensities() {
  bool any = false;
  for (int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
    if (Pcr_Pat(ip).Pattern_Flag == 0) continue;
    const int32_t ntot = Reflection_Count(ip);
    const float ymax = Largest_Count(ip);
    for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) {
      if (std::abs(Phase(ph).Jbt) != Abs_Jbt_Fixed_Scale || Phase_Pat(ph, ip).Contrib == 0 ||
          Integrated_Phase(ip, ph))
        continue;
      any = true;
      ps::Peak_Point.PEAK_PHASE = ph;
      const Phase_Shares shares = Apportion_Phase(ip, ph, ntot, ymax);
      for (std::size_t i = 0; i < shares.k.size(); ++i)
        if (shares.a[i].In_Pattern) Rescale_Intensity(ip, ph, shares.k[i], shares.a[i].Ratio);
    }
  }
  ps::Peak_Point.PEAK_PHASE = Pcr.NPHASE < 1 ? 1 : Pcr.NPHASE + 1;
  return any;
}

}  // namespace qd::cycles
