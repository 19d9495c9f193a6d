#include "qd/peak_shapes/axial.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "qd/peak_shapes/axial_internal.hpp"
#include "vdl/numerics/exp_sp.hpp"

namespace qd::peak_shapes {

namespace {

constexpr float Pi = 3.14159265f;
constexpr float Half_Pi = 1.5707963f;
constexpr float To_Rad = 0.017453292f;
constexpr float To_Deg = 57.29578f;
constexpr double Rad_D = 0.017453292519943295;

constexpr std::array<int, 14> Orders{6, 10, 20, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000};
constexpr std::array<int, 14> Offsets{0, 3, 8, 18, 38, 68, 108, 158, 233, 333, 483, 683, 983, 1383};

struct Tables {
  bool ready = false;
  std::array<float, detail::Gauss_Points + 1> x{};
  std::array<float, detail::Gauss_Points + 1> w{};
};
thread_local Tables GL;  // one per thread, as the geometry

// Geometry of the last peak of the thread.
struct Geometry {
  bool valid = false;
  float t = 0.0f, a1 = 0.0f, a2 = 0.0f;
  int convention = 0;
  bool converted = false;  // a1, a2 taken as S + D and D - S
  bool flat = false;       // S = D = 0: the symmetric peak
  float c = 0.0f;          // cos(2theta)
  double c_d = 0.0;        // the same in double
  float s = 0.0f, d = 0.0f, apb = 0.0f;
  float phi_infl = 0.0f, phi_min = 0.0f;
  float norm = 1.0f, e = 0.0f, h = 0.0f;
  int order = 6, offset = 0;
};
thread_local Geometry Geo;

struct Kernel {
  float value, d_t, d_h, d_eta;
};

// The Lorentzian and Gaussian of FWHM h at offset u from their centre (the
// Gaussian 0 beyond six FWHM), with the Lorentzian's denominator and the
// Gaussian's squared argument.
struct Parts {
  float den, l, g, v;
};
inline Parts PV_Parts(float u, float h) {
  Parts p;
  p.den = h * h + 4.0f * u * u;
  p.l = 0.63661975f * h / p.den;
  p.g = 0.0f;
  p.v = 0.0f;
  if (std::fabs(u) / h <= 6.0f) {
    const float z = 1.6651093f * u / h;
    p.v = z * z;
    p.g = 0.93943727f / h * vdl::numerics::Exp_sp(-p.v);
  }
  return p;
}

// The pseudo-Voigt of FWHM h at offset u from its centre.
inline float PV_Value(float u, float h, float eta) {
  const Parts p = PV_Parts(u, h);
  return eta * p.l + (1.0f - eta) * p.g;
}

// Pseudo-Voigt of FWHM h at offset u from its centre, with its derivatives
// with respect to the centre, h and eta.
Kernel PV(float u, float h, float eta) {
  const Parts p = PV_Parts(u, h);
  const float den = p.den, l = p.l, g = p.g;
  float g_t = 0.0f, g_h = 0.0f;
  if (std::fabs(u) / h <= 6.0f) {
    const float v = p.v;
    g_t = 5.545178f * u * g / (h * h);
    g_h = (2.0f * v - 1.0f) * g / h;
  }
  const float l_t = 5.092958f * h * u / (den * den);
  const float l_h = 0.63661975f * (4.0f * u * u - h * h) / (den * den);
  return {eta * l + (1.0f - eta) * g, eta * l_t + (1.0f - eta) * g_t, eta * l_h + (1.0f - eta) * g_h, l - g};
}

float Angle_F(float a, float t, float st) {
  if (std::fabs(a - t) < 1.0e-5f) return Half_Pi;
  const float sa = std::sin(a);
  const float st2 = st * st;
  const float p = std::min(1.0f, (sa - st2) / std::fabs(st * (sa - 1.0f)));
  const float m = std::max(-1.0f, -(st2 + sa) / std::fabs(st * (sa + 1.0f)));
  return (std::asin(p) - std::asin(m)) * 0.5f;
}

float Log_L(float a) {
  const float sa = std::sin(a);
  return (std::log(std::fabs(1.0f + sa)) - std::log(std::fabs(sa - 1.0f))) * 0.25f;
}

[[gnu::noinline]] void Build_Geometry(float t, float a1, float a2, bool converted, int convention, float s,
                                      float d);

// Recomputes the cached geometry when the peak or its parameters changed.
inline void Set_Geometry(float t, float a1, float a2, bool converted, int convention) {
  if (Geo.valid && std::fabs(t - Geo.t) <= 1.0e-6f && std::fabs(a1 - Geo.a1) <= 1.0e-6f &&
      std::fabs(a2 - Geo.a2) <= 1.0e-6f && converted == Geo.converted && convention == Geo.convention)
    return;
  if (!GL.ready) Init_Gauss_Legendre();
  const float s = converted ? (a1 - a2) * 0.5f : a1, d = converted ? (a1 + a2) * 0.5f : a2;
  // No divergence at all: every weight is the same and the peak is the
  // symmetric one (the normalisation below divides by D). Nothing else of
  // the geometry is read then, so only what the cache compares is kept.
  if (std::fabs(s) <= 1.0e-10f && std::fabs(d) <= 1.0e-10f) {
    Geo.valid = true;
    Geo.t = t;
    Geo.a1 = a1;
    Geo.a2 = a2;
    Geo.convention = convention;
    Geo.converted = converted;
    Geo.s = s;
    Geo.d = d;
    Geo.flat = true;
    return;
  }
  Build_Geometry(t, a1, a2, converted, convention, s, d);
}

// The geometry of a peak with divergence, into the cache.
void Build_Geometry(float t, float a1, float a2, bool converted, int convention, float s, float d) {
  Geometry g;
  g.valid = true;
  g.t = t;
  g.a1 = a1;
  g.a2 = a2;
  g.convention = convention;
  g.converted = converted;
  g.s = s;
  g.d = d;
  g.apb = g.s + g.d;
  const float amb = g.s - g.d;
  const float tr = t * To_Rad;
  g.c_d = std::cos(static_cast<double>(t) * 0.017453292519943295);
  g.c = static_cast<float>(g.c_d);
  const float st = std::sin(tr);
  float q = std::sqrt(amb * amb + 1.0f) * g.c;
  g.phi_infl = (std::fabs(q) > 1.0f || std::fabs(q) <= std::fabs(g.c)) ? t : std::acos(q) * To_Deg;
  if (std::fabs(g.s) <= 1.0e-6f || std::fabs(g.d) <= 1.0e-6f || std::fabs(amb) < 1.0e-5f) g.phi_infl = t;
  q = std::sqrt(g.apb * g.apb + 1.0f) * g.c;
  if (std::fabs(q) <= 1.0f) {
    g.phi_min = std::acos(q) * To_Deg;
  } else {
    g.phi_min = q > 0.0f ? 0.0f : 180.0f;
  }
  const float r = 0.5f / g.d;
  const float fi = Angle_F(g.phi_infl * To_Rad, tr, st);
  const float fm = Angle_F(g.phi_min * To_Rad, tr, st);
  const float dlg = Log_L(g.phi_infl * To_Rad) - Log_L(g.phi_min * To_Rad);
  if (std::fabs(amb) >= 1.0e-5f) {
    g.norm = g.apb * r * (fi - fm) - 2.0f * r * dlg + (std::min(g.s, g.d) / g.d) * (Half_Pi - fi);
    if (g.d < g.s) {
      g.e = r * (fi - fm);
      g.h = r * (Pi - fm - fi) - 2.0f * r * g.norm;
    } else {
      g.e = r * (Pi - fm - fi);
      g.h = r * (fi - fm) - 2.0f * r * g.norm;
    }
  } else {
    // S = D: the general form with no region beyond the inflection (the
    // integral of -1/|cos 2psi| is 2 (Lg(infl) - Lg(min)), over 2D).
    g.norm = (Half_Pi - fm) - 2.0f * r * dlg;
    g.e = r * (Half_Pi - fm);
    g.h = g.e - 2.0f * r * g.norm;
  }
  if (g.norm <= 1.0e-6f) g.norm = 1.0f;
  // The order grows with the angular extent of the tail, on either side of
  // the peak (above 90 degrees the tail lies above it).
  const float extent = std::fabs(t - g.phi_min) * 1000.0f;
  const long w = extent < 2.0e9f ? static_cast<long>(extent) : 2000000000L;
  int k = 13;
  for (int i = 0; i < 14; ++i) {
    if (w <= Orders[static_cast<std::size_t>(i)]) {
      k = i;
      break;
    }
  }
  g.order = Orders[static_cast<std::size_t>(k)];
  g.offset = Offsets[static_cast<std::size_t>(k)];
  Geo = g;
}

struct Sums {
  float w = 0.0f, v = 0.0f, t = 0.0f, h = 0.0f, e = 0.0f, s = 0.0f, d = 0.0f;
};

// The quadrature over the tail at x for the cached geometry.
Sums Quadrature(float x, float h, float eta, bool derivatives) {
  Sums sum;
  const float infl = std::fabs(Geo.phi_infl - Geo.phi_min);
  const double t_d = Geo.t;
  const double half_d = (static_cast<double>(Geo.t) - Geo.phi_min) * 0.5;
  const float smaller = std::min(Geo.s, Geo.d);
  const bool s_smaller = Geo.s < Geo.d;
  for (int k = 1; k <= Geo.order / 2; ++k) {
    const float xi = GL.x[static_cast<std::size_t>(Geo.offset + k)];
    const float wk = GL.w[static_cast<std::size_t>(Geo.offset + k)];
    for (int sign = -1; sign <= 1; sign += 2) {
      // 2psi = T - dist; near the Bragg angle C^2 - c^2 is a small
      // difference of numbers near c^2, so it is formed as the exact product
      // sin(T - 2psi) sin(T + 2psi) in double precision.
      const double dist = half_d * (1.0 - static_cast<double>(sign) * static_cast<double>(xi));
      const double psi_d = t_d - dist;
      const float psi = static_cast<float>(psi_d);
      double cd = std::cos(psi_d * Rad_D);
      if (std::fabs(cd) < 1.0e-15) cd = 1.0e-15;
      const float cc = static_cast<float>(cd);
      const double diff = std::sin(dist * Rad_D) * std::sin((t_d + psi_d) * Rad_D);
      const float g = diff > 0.0 ? static_cast<float>(std::fabs(Geo.c_d) / std::sqrt(diff)) : 0.0f;
      const float acc = std::fabs(cc);
      const bool beyond = std::fabs(psi - Geo.phi_min) > infl;
      const float wf = beyond ? 2.0f * smaller * g / acc : (Geo.apb * g - 1.0f) / acc;
      const Kernel kv = PV(x - psi, h, eta);
      sum.w += wk * wf;
      sum.v += wk * wf * kv.value;
      if (!derivatives) continue;
      sum.t += wk * wf * kv.d_t;
      sum.h += wk * wf * kv.d_h;
      sum.e += wk * wf * kv.d_eta;
      const float dw = wk * g * kv.value / acc;
      if (!beyond) {
        sum.s += dw;
        sum.d += dw;
      } else if (s_smaller) {
        sum.s += 2.0f * dw;
      } else {
        sum.d += 2.0f * dw;
      }
    }
  }
  if (std::fabs(sum.w) <= 1.0e-6f) sum.w = 1.0f;
  return sum;
}

}  // namespace

void Init_Gauss_Legendre() {
  GL.x[0] = 0.0f;
  GL.w[0] = 0.0f;
  std::copy(detail::Gauss_Abscissa_Data.begin(), detail::Gauss_Abscissa_Data.end(), GL.x.begin() + 1);
  std::copy(detail::Gauss_Weight_Data.begin(), detail::Gauss_Weight_Data.end(), GL.w.begin() + 1);
  GL.ready = true;
}

bool Gauss_Legendre_Ready() { return GL.ready; }
float Gauss_Abscissa(int i) { return GL.x[static_cast<std::size_t>(i)]; }
float Gauss_Weight(int i) { return GL.w[static_cast<std::size_t>(i)]; }

Axial_Result Calc_Prof_Asym(float eta, float h, float a1, float a2, float x, float t, bool asymmetric,
                            int convention) {
  Axial_Result r;
  if (asymmetric) {
    const bool converted = (convention % 2 != 0) || a2 < 1.0e-6f;
    Set_Geometry(t, a1, a2, converted, convention);
    if (!Geo.flat) {
      const Sums s = Quadrature(x, h, eta, true);
      r.value = s.v / s.w;
      r.d_pos = s.t / s.w;
      r.d_fwhm = s.h / s.w;
      r.d_eta = s.e / s.w;
      const float ds = s.s / s.w - r.value * Geo.e / Geo.norm;
      const float dd = s.d / s.w - r.value / Geo.d - r.value * Geo.h / Geo.norm;
      if (converted) {
        r.d_a1 = (ds + dd) * 0.5f;
        r.d_a2 = (dd - ds) * 0.5f;
      } else {
        r.d_a1 = ds;
        r.d_a2 = dd;
      }
      return r;
    }
  }
  const Kernel k = PV(x - t, h, eta);
  r.value = k.value;
  r.d_pos = k.d_t;
  r.d_fwhm = k.d_h;
  r.d_eta = k.d_eta;
  return r;
}

float Calc_Prof_Asym_Value(float eta, float h, float a1, float a2, float x, float t, bool asymmetric,
                           int convention) {
  if (asymmetric) {
    const bool converted = (convention % 2 != 0) || a2 < 1.0e-6f;
    Set_Geometry(t, a1, a2, converted, convention);
    if (!Geo.flat) {
      const Sums s = Quadrature(x, h, eta, false);
      return s.v / s.w;
    }
  }
  return PV_Value(x - t, h, eta);
}

void Calc_Prof_Asym_B(std::span<const float> abscissas, std::span<float> values, float t, float eta, float h,
                      float a1, float a2) {
  const std::size_t n = std::min(abscissas.size(), values.size());
  const bool symmetric = std::fabs(a1) + std::fabs(a2) < 1.0e-5f;
  if (!symmetric) {
    const bool converted = std::fabs(a2) < 1.0e-5f || a2 < 1.0e-6f;
    Set_Geometry(t, a1, a2, converted, converted ? 1 : 0);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (symmetric || Geo.flat) {
      values[i] = PV_Value(abscissas[i] - t, h, eta);
    } else {
      const Sums s = Quadrature(abscissas[i], h, eta, false);
      values[i] = s.v / s.w;
    }
  }
}

void Gauss_Profile_Deriv(float x, float t, float h, float& d_t, float& d_h, float& value) {
  const Kernel k = PV(x - t, h, 0.0f);
  value = k.value;
  d_t = k.d_t;
  d_h = k.d_h;
}

void Lorentz_Profile_Deriv(float x, float t, float h, float& d_t, float& d_h, float& value) {
  const Kernel k = PV(x - t, h, 1.0f);
  value = k.value;
  d_t = k.d_t;
  d_h = k.d_h;
}

void PseudoVoigt_Deriv(float x, float t, float eta, float h, float& d_t, float& d_h, float& d_eta,
                       float& value) {
  const Kernel k = PV(x - t, h, eta);
  value = k.value;
  d_t = k.d_t;
  d_h = k.d_h;
  d_eta = k.d_eta;
}

float Asym_Angle_Term(float a, float b) { return Angle_F(a, b, std::sin(b)); }
float Asym_Log_Term(float a) { return Log_L(a); }

}  // namespace qd::peak_shapes
