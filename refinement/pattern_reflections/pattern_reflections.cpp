#include "qd/pattern_reflections/pattern_reflections.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/irf/irf.hpp"
#include "qd/microstructure/microstructure.hpp"
#include "qd/pattern_reflections/intensity_correction.hpp"
#include "qd/pattern_reflections/pref_orient.hpp"
#include "qd/pattern_reflections/sort_reflections.hpp"
#include "qd/peak_shapes/pv_kernels.hpp"
#include "qd/run_state/dimensions.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/reflections/generation.hpp"
#include "vdl/reflections/magnetic_reflections.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/reflections/state.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/threads/pool.hpp"
#include "vdl/tof_profiles/tof.hpp"

namespace qd::pattern_reflections {
namespace {

using peak_shapes::Calc_FWHM_Eta;
constexpr int Listing_Unit = 7;
constexpr float Deg_To_Half_Rad = 3.1415927f / 360.0f;
// The least sin(theta)/lambda of a generation range: a range reaching down
// to the origin (its margin past the lower end) generates from a spacing of
// 500 A, past every cell's first reflection, and lists that spacing.
constexpr float Least_S = 0.001f;

// The centrosymmetric symbol of the lattice and Laue class of a group: its
// lattice letter and the holohedry of its Laue class (-1 for a class
// without one).
std::string Lattice_Laue_Symbol(const vdl::symmetry::Space_Group& g) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> Centric = {
      {{"-1", " -1"},
       {"2/m", " 2/m"},
       {"mmm", " m m m"},
       {"4/m", " 4/m"},
       {"4/mmm", " 4/m m m"},
       {"-3", " -3"},
       {"-3m", " -3 m"},
       {"6/m", " 6/m"},
       {"6/mmm", " 6/m m m"},
       {"m-3", " m -3"},
       {"m-3m", " m - 3 m"}}};
  std::string_view text = " -1";
  for (const auto& [laue, symbol] : Centric)
    if (vdl::Used(g.Laue_Class) == laue) text = symbol;
  return std::string(vdl::Used(g.Lattice_Letter)).substr(0, 1) + std::string(text);
}

[[noreturn]] void Stop_With_Warning(std::string_view text) {
  Print_Message(text);
  Stop_Run(1);
  std::abort();  // a stop routine that returns
}

void Not_Yet_Supported(std::string_view what) {
  Stop_With_Warning(" " + std::string(what) + ": not yet supported");
}

// Set while the reflections are formed again in the cycles: the listing
// keeps the lines of the set-up's generation only.
bool Quiet = false;

void List(std::string_view format, std::initializer_list<records::Item> items) {
  if (!Quiet) records::Write_Formatted(Listing_Unit, format, items);
}

// The limits of sin(theta)/lambda of the last generation of each phase in
// each pattern.
std::array<std::array<Generated_Limits, Max_Patterns>, Max_Phases> Limits_Made{};

[[noreturn]] void Too_Many_Reflections(int32_t max_refl, bool list) {
  if (list) List("(1x,i4,a)", {max_refl, "  Too many reflections"});
  std::string count = std::to_string(max_refl);
  if (count.size() < 8) count.insert(0, 8 - count.size(), ' ');
  Print_Message(" Too many reflections: more than MaxREFLX =" + count);
  Print_Message(Raise_Dimension_Advice("MaxREFLX", max_refl));
  Stop_With_Warning(" Too many reflections: raise MaxREFLX in quandrel.dim ");
}

bool On_Layer_Axis(int32_t axis, const std::array<int32_t, 3>& h) {
  switch (axis) {
    case 1: return h[1] == 0 && h[2] == 0;
    case 2: return h[0] == 0 && h[2] == 0;
    case 3: return h[0] == 0 && h[1] == 0;
    default: return false;
  }
}

// The layer factor of a reflection: the layer order for one on the
// stacking axis whose index is a multiple of it, 1 otherwise.
float Layer_Factor(const Phase_Control& ph, const std::array<int32_t, 3>& ih) {
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3 && On_Layer_Axis(ph.Layer_Axis, ih) && ph.Layer_Order != 0 &&
      ih[static_cast<std::size_t>(ph.Layer_Axis - 1)] % ph.Layer_Order == 0)
    return static_cast<float>(ph.Layer_Order);
  return 1.0f;
}

}  // namespace

Scoped_Quiet_Listing::Scoped_Quiet_Listing() : was(Quiet) { Quiet = true; }
Scoped_Quiet_Listing::~Scoped_Quiet_Listing() { Quiet = was; }

Generated_Limits Last_Generated_Limits(int32_t pattern, int32_t phase) {
  if (pattern < 1 || pattern > Max_Patterns || phase < 1 || phase > Max_Phases) return {};
  return Limits_Made[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)];
}

void Check_Supported(int32_t pattern, [[maybe_unused]] int32_t phase, [[maybe_unused]] bool from_file) {
  const Pcr_Pattern& pc = Pcr_Pat(pattern);
  if (pc.IXUNIT < 0 || pc.IXUNIT > 4)
    Not_Yet_Supported(" Reflections of abscissae other than 2theta, TOF, energy, Q and 1/d");
}

// The profile-matching estimate of a reflection without atoms: the net
// count at the nearest point, spread over the peak and the reflections
// sharing it, divided by the reflection's factors.
float Starting_Intensity(int32_t pattern, int32_t phase, int32_t n, int32_t w,
                         const vdl::math3d::Vec3<float>& hkl, float s, float total, const Peak_Values& v) {
  const Pattern_Params& pat = Pattern(pattern);
  float intensity = 0.0f;
  if (Pcr_Pat(pattern).IXUNIT == 1)
    Calc_Pref_Orient_TOF(pattern, n, phase, 4.0f * s * s, s * s, hkl, Phase_Metric(phase, pattern), intensity,
                         0);
  else if (Pcr_Pat(pattern).IXUNIT == 2)
    Calc_Pref_Orient(pattern, n, phase, 4.0f * s * s, s * s, hkl, Phase_Metric(phase, pattern), intensity, 0);
  else
    Calc_Pref_Orient_CW(pattern, w, n, phase, 4.0f * s * s, s * s, hkl, Phase_Metric(phase, pattern), v.Sin_T,
                        intensity, 0);
  const int32_t npts = Dim.NPTS[static_cast<std::size_t>(pattern - 1)];
  if (npts < 1 || !Arr.Y.Allocated() || !Arr.BK.Allocated()) return 0.001f;
  int32_t i = 0;
  if (pat.Equal_Step != 0 && pat.Step != 0.0f) {
    const float x = (total - pat.Thmin) / pat.Step + 1.5f;
    i = x < 1.0f ? 1 : x > static_cast<float>(npts) ? npts : static_cast<int32_t>(x);
  } else {
    i = vdl::numerics::Bisect_Index_R(
        std::span<const float>(&Arr.TXV(1, pattern), static_cast<std::size_t>(npts)), npts, total);
  }
  i = std::clamp(i, 1, npts);
  const float net = std::abs(Arr.Y(i, pattern) - Arr.BK(i, pattern)) * v.H / std::max(1.0f, v.Nodes);
  const float denominator = v.Corr * Phase_Value(phase, Ph_Scale, pattern) * Arr.CORR(n, pattern) *
                            static_cast<float>(Arr.MLT(n, pattern));
  return denominator != 0.0f ? std::max(0.001f, net) / denominator : 0.001f;
}

namespace {

// The micro-structure terms of a reflection at 1/d^2 = q, without
// derivatives: the strain term, the size term and the hkl-dependent shift
// (t is d on a time-of-flight pattern, 1/d on an energy pattern).
struct Micro_Terms {
  float strain = 0.0f, size = 0.0f, shift = 0.0f;
};

Micro_Terms Micro_Structure(int32_t pattern, int32_t phase, const vdl::math3d::Vec3<float>& hkl, float q,
                            float t) {
  Micro_Terms m;
  const Metric_Coefficients metric = Phase_Metric(phase, pattern);
  microstructure::Calc_Bragg_Shift(pattern, 0, 1, hkl[0], hkl[1], hkl[2], phase, t, m.shift, q, metric,
                                   nullptr);
  microstructure::STRAIN(pattern, 0, hkl[0], hkl[1], hkl[2], phase, m.strain, q, metric, nullptr);
  microstructure::Calc_Size_Broadening(pattern, 0, 1, hkl[0], hkl[1], hkl[2], phase, m.size, q, metric,
                                       nullptr);
  return m;
}

// The working widths and pulse constants of a time-of-flight phase, with
// the instrumental values of the resolution file.
struct Tof_Widths {
  float sig2 = 0.0f, sig1 = 0.0f, sig0 = 0.0f, gam2 = 0.0f, gam1 = 0.0f, gam0 = 0.0f;
  float alph0 = 0.0f, beta0 = 0.0f, alph1 = 0.0f, beta1 = 0.0f;
  float alph0t = 0.0f, beta0t = 0.0f, alph1t = 0.0f, beta1t = 0.0f;
};

Tof_Widths Working_Tof_Widths(int32_t pattern, int32_t phase) {
  auto P = [&](int32_t k) { return Phase_Value(phase, k, pattern); };
  const Irf_Values& iv = Irf(pattern);
  Tof_Widths t;
  t.sig2 = P(Ph_Sig2) + iv.Sigma[0] + P(Ph_Z1);
  t.sig1 = P(Ph_Sig1) + iv.Sigma[1];
  t.sig0 = P(Ph_Sig0) + iv.Sigma[2];
  t.gam2 = P(Ph_Gam2) + iv.Gamma[0];
  t.gam1 = P(Ph_Gam1) + iv.Gamma[1] + P(Ph_LStr);
  t.gam0 = P(Ph_Gam0) + iv.Gamma[2];
  if (Phase_Pat(phase, pattern).Npr >= 8) {
    t.alph0 = P(Ph_Alph0) + iv.Alfbe[0];
    t.beta0 = P(Ph_Beta0) + iv.Alfbe[1];
    t.alph1 = P(Ph_Alph1) + iv.Alfbe[2];
    t.beta1 = P(Ph_Beta1) + iv.Alfbe[3];
    t.alph0t = P(Ph_Alph0t) + iv.Alfbt[0];
    t.beta0t = P(Ph_Beta0t) + iv.Alfbt[1];
    t.alph1t = P(Ph_Alph1t) + iv.Alfbt[2];
    t.beta1t = P(Ph_Beta1t) + iv.Alfbt[3];
  }
  return t;
}

// The thermal-epithermal weight n of a reflection at d (profile 10).
float Crossover_Weight(int32_t pattern, float d) {
  const Irf_Values& iv = Irf(pattern);
  const float xcross = Pattern_Value(Pat_X_Cross, pattern) + iv.xcross_i,
              width = Pattern_Value(Pat_Width, pattern) + iv.wcross_i;
  return 0.5f * vdl::tof_profiles::Erfc_sp((xcross - 1.0f / d) * width);
}

// Position (without the zero and Dtt2 terms except at NPROF 10) and total
// abscissa of a reflection at d with the hkl-dependent shift.
void Tof_Position(int32_t pattern, float d, float shift, float& position, float& total) {
  const Pattern_Params& pat = Pattern(pattern);
  const Irf_Values& iv = Irf(pattern);
  const float zero = Pattern_Value(Pat_Zero, pattern) + iv.Zero_i;
  if (Pcr_Pat(pattern).NPROF == 10) {
    const float n = Crossover_Weight(pattern, d);
    const float zerot = Pattern_Value(Pat_Zerot, pattern) + iv.Zerot_i;
    position = (zero + pat.Dtt1_Eff * d) * n + (zerot + pat.Dtt1t_Eff * d - pat.Dtt2t_Eff / d) * (1.0f - n);
    total = position + shift;
    return;
  }
  position = pat.Dtt1_Eff * d;
  total = zero + pat.Dtt2_Eff * d * d + shift + position;
}

// The instrumental terms a resolution file's tables give a reflection at d.
struct Tof_Table_Terms {
  float GGI = 0.0f, CCI = 0.0f, ALFI = 0.0f, BETI = 0.0f;
};

// The peak of a time-of-flight reflection: sigma^2, gamma, total width and
// mixing, and the rise and decay of its pulse.
struct Tof_Peak {
  float Sigma2 = 0.0f, Gamma = 0.0f, H = 0.0f, Eta = 0.0f, Alpha = 0.0f, Beta = 0.0f;
};

// The peak at d with the instrumental terms i and the strain and size terms
// m. The strain splits between the Gaussian and the Lorentzian by the
// phase's mixing xi.
Tof_Peak Tof_Peak_At(int32_t pattern, int32_t phase, float d, float layer_b, const Micro_Terms& m,
                     const Tof_Widths& t, const Tof_Table_Terms& i) {
  const int32_t npr = Phase_Pat(phase, pattern).Npr;
  const Pattern_Params& pat = Pattern(pattern);
  const float xi = Phase_Value(phase, Ph_LorStr, pattern);
  Tof_Peak p;
  p.Sigma2 = t.sig0 + i.GGI + (t.sig2 * d * d + t.sig1 + (1.0f - xi) * (1.0f - xi) * m.strain) * d * d;
  if (npr == 7) {
    const float b = layer_b * pat.Dtt1_Eff * d;
    p.Sigma2 += b * b / 5.5451775f;
  }
  p.Gamma = (t.gam2 + m.size) * d * d + t.gam0 + (xi * std::sqrt(std::abs(m.strain)) + t.gam1) * d + i.CCI;
  Calc_FWHM_Eta(std::sqrt(std::max(0.0f, 5.5451775f * p.Sigma2)), std::max(0.0f, p.Gamma), p.H, p.Eta);
  if (npr == 10) {
    const float w = Crossover_Weight(pattern, d);
    p.Alpha = 1.0f / ((t.alph1 * d + t.alph0) * w + (t.alph0t - t.alph1t / d) * (1.0f - w));
    p.Beta = 1.0f / ((t.beta1 * d + t.beta0) * w + (t.beta0t - t.beta1t / d) * (1.0f - w));
  } else if (npr == 9) {
    p.Alpha = t.alph0 + i.ALFI + t.alph1 / d;
    p.Beta = t.beta1 / (d * d * d * d) + t.beta0 + i.BETI;
  } else if (npr == 13) {
    p.Alpha = 1.0f / (t.alph1 * Pattern_Value(Pat_TwoThetaBank, pattern) * d + t.alph0) + i.ALFI;
    p.Beta = i.BETI + 1.0f / t.beta0;
  }
  return p;
}

// Widths, mixing and pulse constants of reflection n at d (GGI, CCI, ALFI,
// BETI already set) with the strain and size terms m, into HALFG (sigma^2),
// HALFL, GAM and REFS rows 1, 5, 6.
void Tof_Widths_Of(int32_t pattern, int32_t phase, int32_t n, float d, float layer_b, const Micro_Terms& m,
                   const Tof_Widths& t) {
  const Tof_Peak p = Tof_Peak_At(
      pattern, phase, d, layer_b, m, t,
      {Arr.GGI(n, pattern), Arr.CCI(n, pattern), Arr.ALFI(n, pattern), Arr.BETI(n, pattern)});
  Arr.HALFG(n, pattern) = p.Sigma2;
  Arr.HALFL(n, pattern) = p.Gamma;
  Arr.GAM(n, pattern) = p.Eta;
  Arr.REFS(n, 1, pattern) = p.H;
  Arr.REFS(n, 5, pattern) = p.Alpha;
  Arr.REFS(n, 6, pattern) = p.Beta;
}

}  // namespace

int32_t Pack_Reflection(int32_t phase, int32_t w, int32_t h, int32_t k, int32_t l) {
  const int32_t sign = phase > 8 ? -1 : 1;
  const int32_t p = phase > 8 ? phase - 8 : phase;
  return sign * (p * (1 << 27) + w * (1 << 24) + (h + 128) * (1 << 16) + (k + 128) * (1 << 8) + (l + 128));
}

bool Peak_Position_Width(int32_t pattern, int32_t phase, int32_t w, const vdl::math3d::Vec3<float>& hkl,
                         float s, float nodes_factor, Peak_Values& v) {
  v = Peak_Values{};
  const Pattern_Params& pat = Pattern(pattern);
  const Pcr_Pattern& pc = Pcr_Pat(pattern);
  const Phase_Control& ph = Phase(phase);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const float lambda = w == 2 ? pat.Lambda2 : pat.Lambda1;
  // The angle in double: at high angles single precision alone loses the
  // 1e-4 degree the positions are good for.
  const double qd = static_cast<double>(s) * s * lambda * lambda;
  const float q = static_cast<float>(qd);
  if (!(q >= 1.0e-10f && q < 1.0f)) return false;
  v.Sin2 = q;
  v.Sin_T = std::sqrt(q);
  v.Cos_T = std::sqrt(1.0f - q);
  const float tan2 = q / (1.0f - q);
  v.Tan_T = std::sqrt(tan2);
  const double theta_d = std::atan(std::sqrt(qd / (1.0 - qd)));
  const float theta = static_cast<float>(theta_d);
  // The phase's micro-structure models, without derivatives.
  const float q_rec = 4.0f * s * s;
  const Metric_Coefficients metric = Phase_Metric(phase, pattern);
  float shift = 0.0f, strain = 0.0f, size = 0.0f;
  microstructure::Calc_Bragg_Shift(pattern, 0, w, hkl[0], hkl[1], hkl[2], phase, v.Tan_T, shift, q_rec,
                                   metric, nullptr);
  microstructure::STRAIN(pattern, 0, hkl[0], hkl[1], hkl[2], phase, strain, q_rec, metric, nullptr);
  microstructure::Calc_Size_Broadening(pattern, 0, w, hkl[0], hkl[1], hkl[2], phase, size, q_rec, metric,
                                       nullptr);
  v.Position = static_cast<float>(theta_d * 360.0 / 3.14159265358979323846) + shift;
  const float sin2t = std::sin(2.0f * theta);
  const float cos_disp = pc.Perp_Displacement ? std::cos(2.0f * theta) : v.Cos_T;
  v.Displacement = Pattern_Value(Pat_SyCos, pattern) * cos_disp + Pattern_Value(Pat_SySin, pattern) * sin2t;
  v.Nodes = nodes_factor * q * v.Cos_T;

  float c = 0.0f;
  Calc_Intensity_Correction(phase, pattern, q, v.Sin_T, v.Cos_T, v.Position, c, w);
  if (pc.IRESO != 0) {
    const irf::Irf_Widths iw = irf::Calc_IRF_Widths(pattern, w, v.Position, tan2, v.Tan_T, v.Cos_T);
    if (iw.Given) {
      v.GGI = iw.GGI;
      v.CCI = iw.CCI;
    }
    if (iw.Asym) {
      v.SL_I = iw.SL;
      v.DL_I = iw.DL;
    }
  }

  // Layer broadening and layer factor.
  const std::array<int32_t, 3> ih = {static_cast<int32_t>(std::lround(hkl[0])),
                                     static_cast<int32_t>(std::lround(hkl[1])),
                                     static_cast<int32_t>(std::lround(hkl[2]))};
  float layer_b = 0.0f, layer_factor = 1.0f;
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    const int32_t a = ph.Layer_Axis - 1;
    const float d = 0.5f / s;
    const float rec = ph.Cell.Rec_Lengths[static_cast<std::size_t>(a)];
    if (On_Layer_Axis(ph.Layer_Axis, ih)) {
      if (ph.Layer_Order != 0 && ih[static_cast<std::size_t>(a)] % ph.Layer_Order == 0)
        layer_factor = static_cast<float>(ph.Layer_Order);
    } else {
      layer_b = hkl[static_cast<std::size_t>(a)] * rec * rec * d;
    }
  }
  v.Corr = c * layer_factor;

  const float U = pat.UU[static_cast<std::size_t>(w - 1)], V = pat.VV[static_cast<std::size_t>(w - 1)],
              W = pat.WW[static_cast<std::size_t>(w - 1)];
  const float gausiz = Phase_Value(phase, Ph_GauSiz, pattern);
  const float cos2 = v.Cos_T * v.Cos_T;
  if (pp.Npr == 7) {
    const float xi = Phase_Value(phase, Ph_LorStr, pattern);
    const float bb = layer_b * 114.59156f * lambda;
    const float b2 = bb * bb / cos2;
    const float hg2 = v.GGI + b2 + V * v.Tan_T + W + ((1.0f - xi) * (1.0f - xi) * strain + U) * tan2 +
                      gausiz / cos2;
    v.HL = (size + pat.Y_Pat) / v.Cos_T + v.CCI + (pat.X_Pat + xi * std::sqrt(std::abs(strain))) * v.Tan_T;
    v.HG = hg2 < 0.0f ? 0.0f : std::sqrt(hg2);
    Calc_FWHM_Eta(v.HG, v.HL, v.H, v.Eta);
  } else {
    // The instrumental Gaussian of a resolution file widens every profile,
    // and with it the range of points the reflection reaches.
    float h2 = v.GGI + (U + strain) * tan2 + V * v.Tan_T + W + gausiz / cos2;
    if (pp.Npr == 11) {
      // The split pseudo-Voigt: the right half has widths of its own; each
      // half has its term in 1/tan^2 on its side of 90 degrees.
      const bool low = Pattern_Value(Pat_Zero, pattern) + v.Displacement + v.Position <= 90.0f;
      float right2 = Phase_Value(phase, Ph_Wr, pattern) + gausiz / cos2 +
                     (Phase_Value(phase, Ph_Ur, pattern) + strain) * tan2 +
                     Phase_Value(phase, Ph_Vr, pattern) * v.Tan_T;
      if (low)
        h2 += Phase_Value(phase, Ph_Shp1, pattern) / tan2;
      else
        right2 += Phase_Value(phase, Ph_Shp2, pattern) / tan2;
      v.HL = std::sqrt(std::max(0.0f, right2));
    }
    v.H = std::sqrt(std::max(0.0f, h2));
  }
  return true;
}

namespace {

// Position (E0 = Dtt1/d), displacement (Dtt2/d^2), total abscissa with the
// zero, density, intensity factor and widths of reflection ih (s = sin(theta)/
// lambda) of phase on an energy pattern: the angular width laws with E0 in
// place of tan(theta), and the resolution file's terms at E0.
void Energy_Peak(int32_t pattern, int32_t phase, const std::array<int32_t, 3>& ih,
                 const vdl::math3d::Vec3<float>& hkl, float s, float nodes_factor, Peak_Values& v,
                 float& total) {
  v = Peak_Values{};
  const Pattern_Params& pat = Pattern(pattern);
  const float d = 0.5f / s;
  const float e = pat.Dtt1_Eff / d;
  const Micro_Terms m = Micro_Structure(pattern, phase, hkl, 4.0f * s * s, 2.0f * s);
  v.Position = e;
  v.Displacement = pat.Dtt2_Eff / (d * d) + m.shift;
  v.Nodes = nodes_factor / (d * d);
  total = Pattern_Value(Pat_Zero, pattern) + Irf(pattern).Zero_i + v.Displacement + v.Position;
  Calc_Intensity_Correction(phase, pattern, d, 0.0f, 0.0f, total, v.Corr, 1);
  v.Corr *= Layer_Factor(Phase(phase), ih);
  if (Pcr_Pat(pattern).IRESO != 0) {
    const irf::Irf_Widths iw = irf::Calc_IRF_Widths(pattern, 1, e, e * e, e, 1.0f);
    if (iw.Given) {
      v.GGI = iw.GGI;
      v.CCI = iw.CCI;
    }
  }
  const float U = pat.UU[0], V = pat.VV[0], W = pat.WW[0];
  const float gausiz = Phase_Value(phase, Ph_GauSiz, pattern);
  if (Phase_Pat(phase, pattern).Npr == 7) {
    const float xi = Phase_Value(phase, Ph_LorStr, pattern);
    const float hg2 = v.GGI + W + gausiz + ((1.0f - xi) * (1.0f - xi) * m.strain + U) * e * e + V * e;
    v.HL = m.size + pat.Y_Pat + v.CCI + e * (xi * std::sqrt(std::abs(m.strain)) + pat.X_Pat);
    v.HG = hg2 < 0.0f ? 0.0f : std::sqrt(hg2);
    Calc_FWHM_Eta(v.HG, v.HL, v.H, v.Eta);
  } else {
    // As on a 2theta pattern, the instrumental Gaussian of a resolution
    // file widens every profile.
    const float h2 = v.GGI + m.size + gausiz + W + ((m.strain + U) * e + V) * e;
    v.H = std::sqrt(std::max(0.0f, h2));
  }
}

}  // namespace

namespace {

// The peak of reflection hkl (integer part ih; s = sin(theta)/lambda) of
// phase at wavelength w, as an entry takes it before it is stored: its
// values, its total abscissa and, on a time-of-flight pattern, the strain
// and size terms its widths take once the entry exists. Found is false when
// it has no peak. It reads the run and writes nothing.
struct Entry_Peak {
  bool Found = false;
  Peak_Values v;
  float Total = 0.0f;
  Micro_Terms Micro;
};

Entry_Peak Peak_Of_Entry(int32_t pattern, int32_t phase, int32_t w, const std::array<int32_t, 3>& ih,
                         const vdl::math3d::Vec3<float>& hkl, float s, float nodes_factor) {
  const Phase_Control& ph = Phase(phase);
  const float zero = Pattern_Value(Pat_Zero, pattern);
  Entry_Peak e;
  Peak_Values& v = e.v;
  float& total = e.Total;
  switch (Pcr_Pat(pattern).IXUNIT) {
    case 1: {
      // Position, correction and density here; widths once the entry and
      // its instrumental terms exist.
      const float d = 0.5f / s;
      e.Micro = Micro_Structure(pattern, phase, hkl, 4.0f * s * s, d);
      Tof_Position(pattern, d, e.Micro.shift, v.Position, total);
      v.Nodes = nodes_factor / (d * d * d * d);
      Calc_Intensity_Correction(phase, pattern, d, 0.0f, 0.0f, total, v.Corr, 1);
      v.Corr *= Layer_Factor(ph, ih);
      break;
    }
    case 2: Energy_Peak(pattern, phase, ih, hkl, s, nodes_factor, v, total); break;
    case 3:
    case 4:
      Peak_Position_Width_Q_S(pattern, phase, w, hkl, s, v);
      v.Corr *= Layer_Factor(ph, ih);
      total = zero + Irf(pattern).Zero_i + v.Position;
      break;
    default:
      if (!Peak_Position_Width(pattern, phase, w, hkl, s, nodes_factor, v)) return e;
      total = zero + v.Displacement + v.Position;
  }
  e.Found = true;
  return e;
}

// Reflection hkl stored as Store_Reflection does, at the peak it has.
bool Store_At_Peak(int32_t pattern, int32_t phase, int32_t w, const std::array<int32_t, 3>& ih, int32_t ivk,
                   const vdl::math3d::Vec3<float>& hkl, float s, int32_t mult, const Entry_Window& window,
                   const Entry_Peak& peak, int32_t& n, Peak_Values& v, float& total) {
  v = peak.v;
  total = peak.Total;
  if (!peak.Found) return false;
  const Micro_Terms& micro = peak.Micro;
  const Phase_Control& ph = Phase(phase);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const bool tof = Pcr_Pat(pattern).IXUNIT == 1;
  const bool energy = Pcr_Pat(pattern).IXUNIT == 2;
  if (!window.Keep_Outside && (total < window.Low || total > window.High)) return false;
  if (n > window.Max_Refl - 2 && !window.No_Overflow_Test) Too_Many_Reflections(window.Max_Refl, true);
  ++n;
  Arr.IREFS(n, pattern) = Pack_Reflection(phase, w, ih[0], ih[1], ih[2]);
  Arr.MLT(n, pattern) = mult;
  Arr.IHKL(n, pattern) = ivk;
  Arr.SPEC_REF(n, pattern) = false;
  for (int32_t j = 1; j <= pp.Nsp_Ref && j <= static_cast<int32_t>(pp.Special_Refl_HKL.size()); ++j) {
    const auto& sp = pp.Special_Refl_HKL[static_cast<std::size_t>(j - 1)];
    if (sp[0] == ih[0] && sp[1] == ih[1] && sp[2] == ih[2] && sp[3] == ivk) {
      Arr.SPEC_REF(n, pattern) = true;
      Arr.ICOD(n, pattern) = ph.Last_Further_Slot + 5 * (window.Special_Offset + j - 1) + 1;
    }
  }
  Arr.GGI(n, pattern) = v.GGI;
  Arr.CCI(n, pattern) = v.CCI;
  Arr.ALFI(n, pattern) = v.ALFI;
  Arr.BETI(n, pattern) = v.BETI;
  Arr.SL_I(n, pattern) = v.SL_I;
  Arr.DL_I(n, pattern) = v.DL_I;
  if (tof) {
    const float d = 0.5f / s;
    if (Pcr_Pat(pattern).IRESO != 0) irf::Interp_IRF_Table(pattern, n, d);
    float layer_b = 0.0f;
    if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3 && !On_Layer_Axis(ph.Layer_Axis, ih)) {
      const float ra = ph.Cell.Rec_Lengths[static_cast<std::size_t>(ph.Layer_Axis - 1)];
      layer_b = hkl[static_cast<std::size_t>(ph.Layer_Axis - 1)] * ra * ra * d;
    }
    Tof_Widths_Of(pattern, phase, n, d, layer_b, micro, Working_Tof_Widths(pattern, phase));
    v.H = Arr.REFS(n, 1, pattern);
    Arr.REFS(n, 2, pattern) = v.Position;
    Arr.REFS(n, 3, pattern) = v.Corr;
    Arr.REFS(n, 4, pattern) = d;
  } else if (pp.Npr == 7) {
    Arr.HALFG(n, pattern) = v.HG;
    Arr.HALFL(n, pattern) = v.HL;
    Arr.GAM(n, pattern) = v.Eta;
  } else if (pp.Npr == 11) {
    Arr.HALFL(n, pattern) = v.HL;
  }
  if (!tof) {
    Arr.REFS(n, 1, pattern) = v.H;
    Arr.REFS(n, 2, pattern) = v.Position;
    Arr.REFS(n, 3, pattern) = v.Corr;
    Arr.REFS(n, 4, pattern) = energy ? 0.5f / s : v.Sin2;
  }
  if (window.Moment_Factor != 1.0f) {
    v.Corr *= window.Moment_Factor;
    Arr.REFS(n, 3, pattern) = v.Corr;
  }
  return true;
}

}  // namespace

bool Store_Reflection(int32_t pattern, int32_t phase, int32_t w, const std::array<int32_t, 3>& ih,
                      int32_t ivk, const vdl::math3d::Vec3<float>& hkl, float s, int32_t mult,
                      const Entry_Window& window, int32_t& n, Peak_Values& v, float& total) {
  return Store_At_Peak(pattern, phase, w, ih, ivk, hkl, s, mult, window,
                       Peak_Of_Entry(pattern, phase, w, ih, hkl, s, window.Nodes_Factor), n, v, total);
}

namespace {

bool Off_Layer(const Phase_Control& ph, const std::array<int32_t, 3>& ih) {
  return ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3 && ph.Layer_Order != 0 &&
         On_Layer_Axis(ph.Layer_Axis, ih) &&
         ih[static_cast<std::size_t>(ph.Layer_Axis - 1)] % ph.Layer_Order != 0;
}

}  // namespace

bool Vector_Adds_Reflections(int32_t phase, int32_t j) {
  const Phase_Control& ph = Phase(phase);
  if (ph.Nvk_Sign != 'Y' || j <= ph.Nvk / 2 || j > Max_Kvectors) return true;
  return Kvec_Equiv_Minus[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(j - 1)] == 0;
}

int32_t Origin_Satellite_Mult(int32_t phase, int32_t j) {
  const Phase_Control& ph = Phase(phase);
  if (ph.Nvk_Sign != 'Y') return 2;
  // A -k of the second half is listed apart from its k: each counts once.
  if (j > ph.Nvk / 2) return 1;
  const int32_t partner = j + ph.Nvk / 2;
  return partner <= ph.Nvk && Vector_Adds_Reflections(phase, partner) ? 1 : 2;
}

void Generate_Satellites(int32_t pattern, int32_t phase, int32_t max_refl,
                         const std::vector<vdl::reflections::Reflection_Basic>& list, int32_t count,
                         float smin, float smax, const Entry_Window& base, int32_t nw, int32_t& n) {
  const Phase_Control& ph = Phase(phase);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const int32_t nvk = std::min(ph.Nvk, Max_Kvectors);
  const bool augmented = ph.Nvk_Sign == 'Y';
  const bool negatives_only = ph.Eff_Moment && augmented;
  const float tol = negatives_only ? 1.0e-5f : 1.0e-4f;
  Entry_Window window = base;
  window.Keep_Outside = true;  // with vectors an entry is kept wherever it falls
  window.Moment_Factor = negatives_only ? static_cast<float>(nvk) : 1.0f;
  using Vec = vdl::math3d::Vec3<float>;
  std::vector<Vec> stored;
  const auto near = [tol](const Vec& a, const Vec& b) {
    return std::abs(a[0] - b[0]) <= tol && std::abs(a[1] - b[1]) <= tol && std::abs(a[2] - b[2]) <= tol;
  };
  const auto repeated = [&](const Vec& v) {
    const Vec m = {-v[0], -v[1], -v[2]};
    for (const Vec& q : stored)
      if (near(m, q) || (!negatives_only && near(v, q))) return true;
    return false;
  };
  const auto store = [&](const std::array<int32_t, 3>& ih, int32_t ivk, const Vec& hkl, float s, int32_t mult,
                         const Entry_Window& win) {
    bool any = false;
    for (int32_t w = 1; w <= nw; ++w) {
      Peak_Values v;
      float total = 0.0f;
      if (!Store_Reflection(pattern, phase, w, ih, ivk, hkl, s, mult, win, n, v, total)) continue;
      any = true;
      if (std::abs(ph.Jbt) == Abs_Jbt_Fixed_Scale && ph.Nat > 0) {
        float f2 = 0.0f;
        structure_factors::Calc_StrFac_Crystal(pattern, n, phase, ph.Nsym, ph.Nat, First_Atom(phase) - 1,
                                               ph.Cen, hkl, s * s, f2);
        Arr.FF(n, pattern) = f2;
      } else if (std::abs(ph.Jbt) == Abs_Jbt_Fixed_Scale) {
        Arr.FF(n, pattern) = Starting_Intensity(pattern, phase, n, w, hkl, s, total, v);
      }
    }
    if (!any) return;
    if (static_cast<int32_t>(stored.size()) > max_refl) {
      Print_Message(" Too many reflections: more than MaxREFLX = " + std::to_string(max_refl));
      Print_Message(Raise_Dimension_Advice("MaxREFLX", max_refl));
      Stop_With_Warning(" Too many reflections: raise MaxREFLX in quandrel.dim ");
    }
    stored.push_back(hkl);
  };
  bool origin_done = false;
  for (int32_t r = 0; r < count; ++r) {
    const vdl::reflections::Reflection_Basic& rec = list[static_cast<std::size_t>(r)];
    const std::array<int32_t, 3> ih = {rec.Hkl[0], rec.Hkl[1], rec.Hkl[2]};
    if (std::any_of(ih.begin(), ih.end(), [](int32_t x) { return x < -128 || x > 127; })) continue;
    if (Off_Layer(ph, ih)) continue;
    if (!origin_done) {
      // The satellites of the origin, once.
      origin_done = true;
      Entry_Window origin = window;
      origin.No_Overflow_Test = true;
      for (int32_t j = 1; j <= nvk; ++j) {
        const Vec k = ph.Prop_Vectors[static_cast<std::size_t>(j - 1)];
        if (std::abs(k[0]) + std::abs(k[1]) + std::abs(k[2]) < 1.0e-5f || !Vector_Adds_Reflections(phase, j))
          continue;
        store({0, 0, 0}, j, k, vdl::reflections::Get_Hkl_S_R(k, ph.Cell), Origin_Satellite_Mult(phase, j),
              origin);
      }
    }
    const Vec h = {static_cast<float>(ih[0]), static_cast<float>(ih[1]), static_cast<float>(ih[2])};
    for (int32_t m : {1, -1}) {
      // The entry carries the indices of its own vector (-H for -H + k):
      // its satellite is rebuilt as the packed indices plus k.
      const std::array<int32_t, 3> carrier = {m * ih[0], m * ih[1], m * ih[2]};
      if (std::any_of(carrier.begin(), carrier.end(), [](int32_t x) { return x > 127; })) continue;
      for (int32_t j = (m == 1 ? 0 : 1); j <= nvk; ++j) {
        if (j == 0 && pp.Irf == -1) continue;  // satellites only
        if (j > 0 && !Vector_Adds_Reflections(phase, j)) continue;
        Vec v = {m * h[0], m * h[1], m * h[2]};
        if (j > 0)
          for (std::size_t c = 0; c < 3; ++c) v[c] += ph.Prop_Vectors[static_cast<std::size_t>(j - 1)][c];
        if (!stored.empty() && repeated(v)) continue;
        const float s = vdl::reflections::Get_Hkl_S_R(v, ph.Cell);
        if (s > smax || s < smin) continue;
        if (n > max_refl - 2) Too_Many_Reflections(max_refl, true);
        store(carrier, j, v, s, rec.Mult, window);
      }
    }
  }
}

Peak_Reach Reach_Of_Peak(int32_t pattern, int32_t npr, float h, float h_right, float alpha, float beta) {
  const float wdt = Pattern(pattern).Wdt;
  Peak_Reach r{wdt * h, wdt * (npr == 11 ? h_right : h)};
  if (Pcr_Pat(pattern).IXUNIT == 1 && npr != 7) {
    constexpr float Ln4 = 1.3862944f;
    r.Left = wdt * (h + Ln4 / alpha);
    r.Right = wdt * (h + Ln4 / beta);
  }
  return r;
}

namespace {

// The reach of a peak of phase at the abscissa x of pattern: its widths
// there without the terms of a reflection's indices, the instrumental ones
// of a resolution file included. A reach that is no positive number (a
// pulse without rise or decay) counts as none.
Peak_Reach Nominal_Reach(int32_t pattern, int32_t phase, float x) {
  const Pattern_Params& pat = Pattern(pattern);
  const Pcr_Pattern& pc = Pcr_Pat(pattern);
  const int32_t npr = Phase_Pat(phase, pattern).Npr;
  const auto P = [&](int32_t slot) { return Phase_Value(phase, slot, pattern); };
  const float U = pat.UU[0], V = pat.VV[0], W = pat.WW[0], gausiz = P(Ph_GauSiz);
  float h = 0.0f, h_right = 0.0f, alpha = 0.0f, beta = 0.0f, eta = 0.0f;
  if (pc.IXUNIT == 1) {
    const float dtt1 = pc.NPROF == 10 ? pat.Dtt1t_Eff : pat.Dtt1_Eff;
    const float d = std::max(x / dtt1, 0.05f);
    Tof_Table_Terms i;
    if (pc.IRESO != 0) {
      const irf::Irf_Pattern& ip = irf::Irf_Pat(pattern);
      if (ip.Given.Sig_Gam)
        i.GGI = irf::Table_Value(ip.Sig_Gam, 0, d), i.CCI = irf::Table_Value(ip.Sig_Gam, 1, d);
      if (ip.Given.Alf_Bet)
        i.ALFI = irf::Table_Value(ip.Alf_Bet, 0, d), i.BETI = irf::Table_Value(ip.Alf_Bet, 1, d);
    }
    const Tof_Peak p = Tof_Peak_At(pattern, phase, d, 0.0f, {}, Working_Tof_Widths(pattern, phase), i);
    h = h_right = p.H, alpha = p.Alpha, beta = p.Beta;
  } else if (pc.IXUNIT == 2) {
    const float e = std::max(x, 0.0f);
    irf::Irf_Widths iw;
    if (pc.IRESO != 0) iw = irf::Calc_IRF_Widths(pattern, 1, e, e * e, e, 1.0f);
    if (npr == 7)
      Calc_FWHM_Eta(std::sqrt(std::max(0.0f, iw.GGI + W + gausiz + (U * e + V) * e)),
                    pat.Y_Pat + iw.CCI + pat.X_Pat * e, h, eta);
    else
      h = std::sqrt(std::max(0.0f, iw.GGI + gausiz + W + (U * e + V) * e));
    h_right = h;
  } else if (pc.IXUNIT == 3 || pc.IXUNIT == 4) {
    const float s2 = pc.IXUNIT == 3 ? x / 6.2831855f : x;  // 1/d
    const float w = gausiz + W + s2 * (s2 * U + V);
    h = h_right = std::abs(pc.IXUNIT == 3 ? 6.2831855f * w : w);
  } else {
    const float half = std::clamp(x, 0.01f, 179.0f) * Deg_To_Half_Rad;
    const float t = std::tan(half), c = std::cos(half);
    float h2 = (U * t + V) * t + W + gausiz / (c * c);
    irf::Irf_Widths iw;
    if (pc.IRESO != 0) iw = irf::Calc_IRF_Widths(pattern, 1, x, t * t, t, c);
    h2 += iw.GGI;
    if (npr == 7) {
      Calc_FWHM_Eta(std::sqrt(std::max(0.0f, h2)), pat.X_Pat * t + pat.Y_Pat / c + iw.CCI, h, eta);
    } else {
      const bool low = x <= 90.0f;
      if (npr == 11 && low) h2 += P(Ph_Shp1) / (t * t);
      h = std::sqrt(std::max(0.0f, h2));
      float right2 = P(Ph_Wr) + gausiz / (c * c) + P(Ph_Ur) * t * t + P(Ph_Vr) * t;
      if (npr == 11 && !low) right2 += P(Ph_Shp2) / (t * t);
      h_right = npr == 11 ? std::sqrt(std::max(0.0f, right2)) : h;
    }
    if (npr == 7) h_right = h;
  }
  Peak_Reach r = Reach_Of_Peak(pattern, npr, h, h_right, alpha, beta);
  if (!(r.Left > 0.0f) || !std::isfinite(r.Left)) r.Left = 0.0f;
  if (!(r.Right > 0.0f) || !std::isfinite(r.Right)) r.Right = 0.0f;
  return r;
}

// The margins of phase on pattern below and above the abscissae lo and hi
// of its range. Below, the reach of a peak at the lower end toward the
// range: a peak further down is narrower. Above, twice the reach of a peak
// at the upper end, as a peak further up is wider (a profile-matching phase
// of constant scale, whose intensities only the points fix, its reach
// alone). Each is rounded up to a quarter of a power of two of the
// abscissa's unit and kept to the range's own span: rounded so, a margin
// moves with the widths by steps, and the control file a run rewrites, its
// values rounded to their columns, gives the list the run ended with.
struct Margins {
  float Below = 0.0f, Above = 0.0f;
};
Margins Range_Margins(int32_t pattern, int32_t phase, float lo, float hi) {
  const float above = std::abs(Phase(phase).Jbt) == Abs_Jbt_Fixed_Scale ? 1.0f : 2.0f;
  const float span = std::max(hi - lo, 0.0f);
  const auto margin = [&](float m) {
    constexpr float Steps_Per_Octave = 4.0f;
    return m > 0.0f ? std::min(std::exp2(std::ceil(Steps_Per_Octave * std::log2(m)) / Steps_Per_Octave), span)
                    : 0.0f;
  };
  return {margin(Nominal_Reach(pattern, phase, lo).Right),
          margin(above * Nominal_Reach(pattern, phase, hi).Left)};
}

// The constant-wavelength range of phase on pattern into r: from the lower
// angle less its margin, to the upper one plus the larger of its margin and
// the extension of Wdt widths (six with propagation vectors) of a width
// estimated from the half angle.
void Angular_Range(int32_t pattern, int32_t phase, Generation_Range& r, float step) {
  const Phase_Control& ph = Phase(phase);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const Pattern_Params& pat = Pattern(pattern);
  const float lambda1 = pat.Lambda1, lambda2 = pat.Lambda2;
  const float half = pat.Thmax * Deg_To_Half_Rad * 0.5f;
  const float t = std::tan(half), c = std::cos(half);
  float h2 = (pat.UU[0] * t + pat.VV[0]) * t + pat.WW[0] + Phase_Value(phase, Ph_GauSiz, pattern) / (c * c);
  // The margin above the range counts the instrumental width of a resolution file.
  if (Pcr_Pat(pattern).IRESO != 0) h2 += irf::Calc_IRF_Widths(pattern, 1, pat.Thmax, t * t, t, c).GGI;
  float hw = h2 < 1.0e-20f ? 1.0e-10f : std::sqrt(h2);
  if (pp.Npr == 7) {
    float eta = 0.0f;
    Calc_FWHM_Eta(hw, pat.X_Pat * t + pat.Y_Pat / c, hw, eta);
  }
  float e = hw * pat.Wdt * (ph.Nvk != 0 ? 6.0f : 2.0f);
  if (lambda1 < 0.5f) e *= 0.5f;
  if (lambda1 > 2.5f) e *= 3.0f;
  if (std::abs(ph.Jbt) == Abs_Jbt_Fixed_Scale) e = 0.0f;
  const Margins m = Range_Margins(pattern, phase, pat.Thmin, pat.Thmax);
  e = std::max(e, m.Above);
  const float low = std::max(pat.Thmin - m.Below, 0.0f);
  r.Smin = std::max(std::sin(low * Deg_To_Half_Rad) / lambda1, Least_S);
  const float theta_max = std::min(pat.Thmax * Deg_To_Half_Rad + e * Deg_To_Half_Rad, 1.5620697f);
  r.Smax = std::sin(theta_max) / lambda1;
  r.Xmin = low;
  r.Xmax = std::min(pat.Thmax + e, 179.0f);
  if (lambda2 > lambda1) r.Smin *= lambda1 / lambda2;
  if (lambda2 > 0.0f && lambda2 < lambda1) r.Smax *= lambda1 / lambda2;
  if (r.Dlim) r.Smax = std::min(r.Smax, 0.5f / pp.Dlim);
  const float lambda_cubed = lambda1 * lambda1 * lambda1;
  r.Nodes_Factor = ph.Cell.Direct_Volume * 0.8772982f * step / lambda_cubed;
}

// The time-of-flight range of phase on pattern into r: the lower time past
// an excluded region that holds it, each end widened by its margin; the
// lower end keeps at least a margin in d that grows with d, as the tails of
// the pulses do.
void Tof_Range(int32_t pattern, int32_t phase, Generation_Range& r, float step) {
  const Pattern_Params& pat = Pattern(pattern);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  float xmin = pat.Thmin;
  if (Pcr_Pat(pattern).NEXCRG > 0 && pat.Excl_Low[0] <= xmin && xmin < pat.Excl_High[0])
    xmin = pat.Excl_High[0];
  const float dtt1 = Pcr_Pat(pattern).NPROF == 10 ? pat.Dtt1t_Eff : pat.Dtt1_Eff;
  const Margins m = Range_Margins(pattern, phase, xmin, pat.Thmax);
  // The spacing whose peak stands at x: x = zero + Dtt1 d + Dtt2 d^2 to
  // first order in Dtt2.
  const float zero = Pattern_Value(Pat_Zero, pattern) + Irf(pattern).Zero_i;
  const auto spacing = [&](float x) {
    const float d = x / dtt1;
    return std::max((x - zero - pat.Dtt2_Eff * d * d) / dtt1, d);
  };
  const float xmax = pat.Thmax + m.Above;
  float dm = xmin / dtt1;
  dm -= dm < 0.5f ? 0.05f : dm < 0.6f ? 0.08f : dm < 0.7f ? 0.1f : 0.15f;
  dm = std::min(dm, (xmin - m.Below) / dtt1);
  dm = std::max(dm, 0.1f);
  if (r.Dlim && dm <= pp.Dlim) dm = pp.Dlim;
  r.Smin = 0.5f / spacing(xmax);
  r.Smax = 0.5f / dm;
  r.Xmin = dtt1 * dm;
  r.Xmax = xmax;
  r.Nodes_Factor = step * 12.566371f * Phase(phase).Cell.Direct_Volume / dtt1;
}

}  // namespace

Generation_Range Pattern_Range(int32_t pattern, int32_t phase, float step) {
  const Phase_Control& ph = Phase(phase);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const Pattern_Params& pat = Pattern(pattern);
  Generation_Range r;
  r.Tof = Pcr_Pat(pattern).IXUNIT == 1;
  r.Energy = Pcr_Pat(pattern).IXUNIT == 2;
  r.Dlim = pp.Dlim > 0.001f;
  r.Q_S = Pcr_Pat(pattern).IXUNIT == 3 || Pcr_Pat(pattern).IXUNIT == 4;
  if (r.Q_S) {
    // Q = 4 pi s and 1/d = 2 s: the range gives the limits of s directly.
    const float per_s = Pcr_Pat(pattern).IXUNIT == 3 ? 12.566371f : 2.0f;
    const Margins m = Range_Margins(pattern, phase, pat.Thmin, pat.Thmax);
    r.Xmin = std::max(pat.Thmin - m.Below, 0.0f);
    r.Xmax = pat.Thmax + m.Above;
    r.Smin = std::max(r.Xmin / per_s, Least_S);
    r.Smax = r.Xmax / per_s;
    // The limit the run announces holds here too.
    if (r.Dlim) r.Smax = std::min(r.Smax, 0.5f / pp.Dlim);
  } else if (r.Energy) {
    // E = Dtt1/d: the upper energy, kept below an excluded region that
    // holds it, sets the smallest spacing.
    if (!(pat.Dtt1_Eff > 0.0f))
      Stop_With_Warning(" => Dtt1 must be positive on the energy-dispersive pattern " +
                        std::to_string(pattern));
    float xmax = pat.Thmax;
    const int32_t ne = std::min(Pcr_Pat(pattern).NEXCRG, Max_Excluded);
    if (ne > 0) {
      const auto last = static_cast<std::size_t>(ne - 1);
      if (pat.Excl_Low[last] < xmax && xmax < pat.Excl_High[last]) xmax = pat.Excl_Low[last];
    }
    const Margins m = Range_Margins(pattern, phase, pat.Thmin, xmax);
    r.Xmin = std::max(pat.Thmin - m.Below, 0.0f);
    r.Xmax = xmax + m.Above;
    r.Smin = std::max(0.5f * r.Xmin / pat.Dtt1_Eff, Least_S);
    r.Smax = 0.5f * r.Xmax / pat.Dtt1_Eff;
    if (r.Dlim) r.Smax = std::min(r.Smax, 0.5f / pp.Dlim);
    r.Nodes_Factor = step * 12.566371f * ph.Cell.Direct_Volume / pat.Dtt1_Eff;
  } else if (r.Tof) {
    Tof_Range(pattern, phase, r, step);
  } else {
    Angular_Range(pattern, phase, r, step);
  }
  return r;
}

namespace {

// The group the reflections of phase are generated with (the phase's own,
// the centrosymmetric group of its lattice, or none for a Shubnikov phase,
// which generates with its magnetic group), announced in the listing.
void Generation_Group(int32_t pattern, Phase_Control& ph, vdl::symmetry::Space_Group& local) {
  namespace sym = vdl::symmetry;
  const int32_t jbt = std::abs(ph.Jbt);
  const auto laue_line = [&] {
    List("(/,a,a5,a,i3)", {" => Laue symmetry ", vdl::Padded(local.Laue_Class, 5),
                           " will be used to generate HKL for pattern# ", pattern});
  };
  if (ph.Isy != 0 && !ph.Shubnikov_Phase) {
    // A magnetic phase given by its operators generates with the
    // centrosymmetric group of its lattice.
    const std::string symbol(vdl::Used(ph.Spg_Symbol));
    if ((jbt == Abs_Jbt_Magnetic || jbt == Abs_Jbt_User_Magnetic || jbt == Abs_Jbt_Crystal_Magnetic) &&
        symbol.size() == 3 && symbol.substr(1) == " 1" &&
        std::string("PABCIFR").find(symbol[0]) != std::string::npos)
      ph.Spg_Symbol = vdl::Padded(symbol.substr(0, 1) + " -1", 20);
    sym::Set_SpaceGroup(ph.Spg_Symbol, local);
    sym::Init_Err_Symmetry();
    laue_line();
  } else if ((jbt == Abs_Jbt_Crystal_Magnetic || jbt == Abs_Jbt_Modulated) && ph.Mag_Symm_Below == 1) {
    // A joint or modulated phase whose symmetry carries time reversal: the
    // centrosymmetric group of its lattice and Laue class, so that only
    // the lattice conditions remove reflections.
    sym::Set_SpaceGroup(vdl::Padded(Lattice_Laue_Symbol(ph.Spg), 20), local);
    sym::Init_Err_Symmetry();
    laue_line();
    List("(a)", {" => Only Lattice reflection conditions are considered (magnetic phase)"});
  } else if (ph.Shubnikov_Phase) {
    std::string symbol(vdl::Used(ph.Mag_Spg.BNS_Symbol));
    symbol.erase(0, symbol.find_first_not_of(' ') == std::string::npos ? symbol.size()
                                                                       : symbol.find_first_not_of(' '));
    List("(/,a,i3)", {" => Full List of symmetry operators for the Shubnikov group " + symbol +
                          " will be used to generate HKL for pattern# ",
                      pattern});
  } else {
    local = ph.Spg;
    laue_line();
  }
}

// The peaks of candidate reflections one chunk of the threads finds.
constexpr int32_t Peaks_Per_Chunk = 256;

// The records of the first room of candidate reflections.
constexpr std::size_t First_Candidate_Room = 16384;

// The candidate reflections of phase up to smax (from smin), their count
// returned.
int32_t Candidate_Reflections(const Phase_Control& ph, const vdl::symmetry::Space_Group& local, float smin,
                              float smax, std::vector<vdl::reflections::Reflection_Basic>& list) {
  int32_t count = 0;
  if (ph.Shubnikov_Phase) {
    // The generator's tag (nuclear, magnetic or both) becomes the entry's
    // vector index.
    vdl::reflections::Gen_Mag_Hkl(ph.Cell, ph.Mag_Spg, smax, count, list);
    count = std::min<int32_t>(count, static_cast<int32_t>(list.size()));
  } else {
    // A satellite H + k falls in the range while H may lie outside it: with
    // propagation vectors the candidates reach past both ends by the
    // largest |k|.
    float reach = 0.0f;
    for (int32_t j = 1; j <= std::min(ph.Nvk, Max_Kvectors); ++j)
      reach = std::max(
          reach, vdl::reflections::Get_Hkl_S_R(ph.Prop_Vectors[static_cast<std::size_t>(j - 1)], ph.Cell));
    vdl::reflections::Gen_Unique_Hkl_Array(ph.Cell, local, true, std::max(smin - reach, 0.0f), smax + reach,
                                           count, list);
  }
  return count;
}

// The listing of the generation; a limit in d set by the user narrows the
// abscissa range of r.
void List_Generation(int32_t pattern, int32_t phase, int32_t count, Generation_Range& r) {
  const Phase_Control& ph = Phase(phase);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const Pattern_Params& pat = Pattern(pattern);
  const float lambda1 = pat.Lambda1;
  const float dmin = 0.5f / r.Smax, dmax = 0.5f / r.Smin;
  float &xmin = r.Xmin, &xmax = r.Xmax;
  const bool tof = r.Tof, energy = r.Energy, dlim = r.Dlim, q_s = r.Q_S;
  List("(a,f8.4,a,f8.4,a)", {" => Reflections generated between S(1/d)min:", 1.0f / dmax,
                             " A-1 and S(1/d)max:", 1.0f / dmin, " A-1"});
  List("(a,f8.4,a,f8.4,a)",
       {" =>                                    dmax:", dmax, " A   and      dmin:", dmin, " A"});
  List("(a,i6)", {" => The number of reflections generated is: ", count});
  List("(a,f14.4)", {" => The max. scatt. variable (gen.ref.) is: ", xmax});
  if (ph.Isy != 0) {
    if (pp.Irf == 0 && !ph.Shubnikov_Phase)
      List("(a,/,a,/)", {" => A new file with relevant HKLs for the present model will be written",
                         "    because isym/=0"});
    else if (pp.Irf < 0)
      List("(a,/,a,/,a,/)",
           {" => (hkl) progenitors generated from space group symbol",
            "     a file with hkl-satellites relevant to the present model", "     will be written"});
  }
  if (dlim) {
    List("(a,f14.6,a)",
         {" => Generation of reflections limited by user to d > dmin: ", pp.Dlim, " Angstroms"});
    if (tof) {
      xmin = std::max(xmin, pat.Dtt1_Eff * pp.Dlim);
      List("(a,f14.6,a)",
           {"                                         T.O.F.(min) = ", xmin, " micro-seconds "});
    } else if (energy) {
      xmax = std::min(xmax, pat.Dtt1_Eff / pp.Dlim);
      List("(a,f14.6,a)", {"                                         Energy(max) = ", xmax, " KeV "});
    } else if (!q_s) {
      xmax = std::min(xmax, 2.0f * vdl::numerics::Asind_sp(lambda1 / (2.0f * pp.Dlim)));
      List("(a,f14.6,a)", {"                                         2Theta(max) = ", xmax, " degrees "});
    }
  }
}

// The fundamental reflections of the candidates stored from entry n on, at
// nw wavelengths; a fixed-scale phase takes its intensities from its atoms
// or its start.
void Store_Fundamentals(int32_t pattern, int32_t phase, int32_t max_refl,
                        const std::vector<vdl::reflections::Reflection_Basic>& list, int32_t count,
                        const Generation_Range& range, int32_t spec0, int32_t nw, int32_t& n) {
  const Phase_Control& ph = Phase(phase);
  const int32_t atom_offset = First_Atom(phase) - 1;
  const float smin = range.Smin, smax = range.Smax, xmin = range.Xmin, xmax = range.Xmax,
              nodes_factor = range.Nodes_Factor;
  struct Kept {
    std::array<int32_t, 3> ih;
    vdl::math3d::Vec3<float> hkl;
    const vdl::reflections::Reflection_Basic* rec;
  };
  std::vector<Kept> kept;
  for (int32_t r = 0; r < count; ++r) {
    const vdl::reflections::Reflection_Basic& rec = list[static_cast<std::size_t>(r)];
    const std::array<int32_t, 3> ih = {rec.Hkl[0], rec.Hkl[1], rec.Hkl[2]};
    // Each index takes one byte of the packed identity.
    if (std::any_of(ih.begin(), ih.end(), [](int32_t x) { return x < -128 || x > 127; })) continue;
    if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3 && ph.Layer_Order != 0 && On_Layer_Axis(ph.Layer_Axis, ih) &&
        ih[static_cast<std::size_t>(ph.Layer_Axis - 1)] % ph.Layer_Order != 0)
      continue;
    // Irf -1 keeps only the satellites of phases with propagation vectors
    // (which do not reach this loop); a magnetic phase without vectors (k
    // = 0), which the reader also gives Irf -1, keeps its reflections.
    if (rec.Stl > smax || rec.Stl < smin) continue;
    kept.push_back(
        {ih, {static_cast<float>(ih[0]), static_cast<float>(ih[1]), static_cast<float>(ih[2])}, &rec});
  }
  // The peaks of the candidates kept at each wavelength, found on the
  // threads (each reads the run only), then stored in their order.
  const int32_t n_peaks = static_cast<int32_t>(kept.size()) * nw;
  std::vector<Entry_Peak> peaks(static_cast<std::size_t>(n_peaks));
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n_peaks, Peaks_Per_Chunk), [&](int32_t c) {
    const vdl::threads::Chunk_Range part = vdl::threads::Chunk_Of(c, n_peaks, Peaks_Per_Chunk);
    for (int32_t i = part.first; i < part.last; ++i) {
      const Kept& k = kept[static_cast<std::size_t>(i / nw)];
      peaks[static_cast<std::size_t>(i)] = Peak_Of_Entry(pattern, phase, i % nw + 1, k.ih, k.hkl, k.rec->Stl,
                                                         nodes_factor);
    }
  });
  for (std::size_t j = 0; j < kept.size(); ++j) {
    const std::array<int32_t, 3>& ih = kept[j].ih;
    const vdl::math3d::Vec3<float>& hkl = kept[j].hkl;
    const vdl::reflections::Reflection_Basic& rec = *kept[j].rec;
    const float s = rec.Stl;
    if (n > max_refl - 2) Too_Many_Reflections(max_refl, true);
    for (int32_t w = 1; w <= nw; ++w) {
      Peak_Values v;
      float total = 0.0f;
      const Entry_Window window{xmin, xmax, nodes_factor, spec0, max_refl};
      const int32_t ivk = ph.Shubnikov_Phase ? rec.Tag : 0;
      if (!Store_At_Peak(pattern, phase, w, ih, ivk, hkl, s, rec.Mult, window,
                         peaks[j * static_cast<std::size_t>(nw) + static_cast<std::size_t>(w - 1)], n, v,
                         total))
        continue;
      if (std::abs(ph.Jbt) == Abs_Jbt_Fixed_Scale && ph.Nat > 0) {
        float f2 = 0.0f;
        structure_factors::Calc_StrFac_Crystal(pattern, n, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, hkl,
                                               s * s, f2);
        Arr.FF(n, pattern) = f2;
      } else if (std::abs(ph.Jbt) == Abs_Jbt_Fixed_Scale) {
        Arr.FF(n, pattern) = Starting_Intensity(pattern, phase, n, w, hkl, s, total, v);
      }
    }
  }
}

}  // namespace

void Generate_Hkl_Pattern(int32_t pattern, int32_t max_refl, int32_t phase) {
  Check_Supported(pattern, phase, false);
  Phase_Control& ph = Phase(phase);
  Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const Pattern_Params& pat = Pattern(pattern);

  int32_t nref0 = 0, spec0 = 0;
  for (int32_t q = 1; q < phase; ++q) {
    nref0 += Phase_Pat(q, pattern).Nrefl_Phase;
    spec0 += Phase_Pat(q, pattern).Nsp_Ref;
  }
  const int32_t npts = Dim.NPTS[static_cast<std::size_t>(pattern - 1)];
  const float step = npts > 1 && Arr.TXV.Allocated()
                         ? (Arr.TXV(npts, pattern) - Arr.TXV(1, pattern)) / static_cast<float>(npts - 1)
                         : pat.Step;
  Generation_Range range = Pattern_Range(pattern, phase, step);

  vdl::symmetry::Space_Group local;
  Generation_Group(pattern, ph, local);
  // The candidates of a phase without propagation vectors go first into a
  // room far smaller than the largest list (every record of a room is
  // written, megabytes for the largest): a count below the room's size is
  // the whole list. A room too small is given up, the error state it set
  // put back, for one of the largest size.
  const std::size_t room = static_cast<std::size_t>(std::max(2 * max_refl, 1000));
  std::vector<vdl::reflections::Reflection_Basic> list;
  int32_t count = 0;
  if (!ph.Shubnikov_Phase && ph.Nvk == 0 && room > First_Candidate_Room) {
    const bool err = vdl::reflections::Err_Reflections;
    const std::string mess = vdl::reflections::Err_Reflections_Mess;
    list.resize(First_Candidate_Room);
    count = Candidate_Reflections(ph, local, range.Smin, range.Smax, list);
    if (static_cast<std::size_t>(count) >= First_Candidate_Room) {
      vdl::reflections::Err_Reflections = err;
      vdl::reflections::Err_Reflections_Mess = mess;
      list.clear();
    }
  }
  if (list.empty()) {
    list.resize(room);
    count = Candidate_Reflections(ph, local, range.Smin, range.Smax, list);
  }
  List_Generation(pattern, phase, count, range);
  if (pattern <= Max_Patterns && phase <= Max_Phases)
    Limits_Made[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)] = {range.Smin,
                                                                                               range.Smax};

  const float lambda1 = pat.Lambda1, lambda2 = pat.Lambda2;
  const bool two_lambdas = !range.Tof && !range.Energy && std::abs(lambda2) >= 0.001f &&
                           std::abs(lambda2 - lambda1) >= 1.0e-6f;
  const int32_t nw = two_lambdas ? 2 : 1;
  int32_t n = nref0;
  if (ph.Nvk != 0) {
    Generate_Satellites(pattern, phase, max_refl, list, count, range.Smin, range.Smax,
                        Entry_Window{range.Xmin, range.Xmax, range.Nodes_Factor, spec0, max_refl}, nw, n);
    count = 0;  // the fundamentals are among the candidates there
  }
  Store_Fundamentals(pattern, phase, max_refl, list, count, range, spec0, nw, n);
  pp.Nrefl_Phase = n - nref0;
  if (range.Dlim) List("(a,i8)", {" => The effective number of generated reflections is: ", n});
  Sort_Reflections(pattern, max_refl, phase);
}

}  // namespace qd::pattern_reflections
