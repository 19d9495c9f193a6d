/*
 * Multiplies the intensity of a reflection by its texture, temperature and sample factors and
 * carries the derivatives of the refined parameters along. The entry points for constant
 * wavelength, time of flight and energy each get the texture factor and its slot derivatives from
 * Orientation_Factor, then pass them to Apply with the product of their other factors. Apply has
 * to run before an entry point adds derivative terms of its own, because it rescales the whole
 * derivative vector. The energy path replaces a degenerate texture by none and remembers which
 * phases and patterns it has reported.
 */
#include "qd/pattern_reflections/pref_orient.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "qd/profile_data/helpers.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::pattern_reflections {
namespace {

using Vec3 = vdl::math3d::Vec3<float>;
constexpr float Half_Pi_Sq = 2.4674013f;
constexpr float Two_Pi = 6.2831855f;

[[noreturn]] void Stop_With_Warning(std::string_view text) {
  Print_Message(text);
  Stop_Run(1);
  std::abort();  // a stop routine that returns
}

// Scalar product in the metric c. Only the upper triangle is read, and an off-diagonal element is
// the whole coefficient of its cross term, hence the 0.5: for h = p = (1, 1, 0) the result is c00
// + c11 + c01.
float Dot(const Vec3& h, const Vec3& p, const Metric_Coefficients& c) {
  float d = 0.0f;
  for (int i = 0; i < 3; ++i) d += c[i][i] * h[i] * p[i];
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) d += 0.5f * c[i][j] * (h[i] * p[j] + h[j] * p[i]);
  return d;
}

// Squared cosine of the angle between h and the direction p of squared
// length p2; 0 for a direction or a vector of no length.
float Cos2_Angle(const Vec3& h, const Vec3& p, float p2, float q, const Metric_Coefficients& c) {
  // q has to be the squared length of h in the same metric as c, since it is the denominator
  // below. The negated comparison also sends a NaN to the 0 result.
  if (!(std::abs(q * p2) > 1.0e-20f)) return 0.0f;
  const float d = Dot(h, p, c);
  return d * d / (q * p2);
}

// The equivalents of h under the first n_eq operators of the phase.
std::vector<Vec3> Equivalents(int32_t phase, const Vec3& h, bool fixed_counts_once) {
  const Phase_Control& ph = Phase(phase);
  const int32_t nops = ph.Spg.Num_Reduced_Ops;
  int32_t neq = nops * ph.Spg.Centrosymmetry_Code;
  // A centrosymmetry code of 0 would leave no operators, so it counts as both halves: 4 reduced
  // operators give 8.
  if (neq == 0) neq = 2 * nops;
  if (fixed_counts_once && ph.Ops_Fixed) neq = nops;
  // The list may hold fewer operators than the product asks for; the cap keeps the index below
  // inside it.
  neq = std::min<int32_t>(neq, static_cast<int32_t>(ph.Spg.Operators.size()));
  std::vector<Vec3> out;
  for (int32_t k = 0; k < neq; ++k) {
    const auto& r = ph.Spg.Operators[static_cast<std::size_t>(k)].Rotation;
    Vec3 e{};
    // Indices transform as a row vector, h' = h R, so the sum runs over the first index of the
    // rotation. Repeated equivalents stay in the list and count in the mean.
    for (int m = 0; m < 3; ++m)
      e[m] = h[0] * static_cast<float>(r[0][m]) + h[1] * static_cast<float>(r[1][m]) +
             h[2] * static_cast<float>(r[2][m]);
    out.push_back(e);
  }
  // March_Dollase divides by the size of this list, so it must never be empty.
  if (out.empty()) out.push_back(h);
  return out;
}

// March-Dollase mean M and its derivative dM/dr over the equivalents, for
// ratio r and direction p; with steps > 0 each term is averaged over the
// azimuth. A ratio of zero has no texture: M = 1, dM/dr = 0.
void March_Dollase(const std::vector<Vec3>& eq, const Vec3& p, float p2, float q,
                   const Metric_Coefficients& c, float r, int32_t steps, float sin2, float& m, float& dm) {
  m = 1.0f;
  dm = 0.0f;
  if (!(std::abs(r) > 0.0f)) return;
  float sum = 0.0f, dsum = 0.0f;
  for (const Vec3& e : eq) {
    const float pk = Cos2_Angle(e, p, p2, q, c);
    if (steps <= 0) {
      // pk is the squared cosine of the angle to the direction, and abs keeps a pk rounded above 1
      // from giving a negative term. For r = 0.5 and pk = 1, v = 0.25 and the term is 8; for r =
      // 1, v = 1 whatever the angle.
      const float v = r * r * pk + std::abs(1.0f - pk) / r;
      sum += std::pow(v, -1.5f);
      // This is dv/dr times v^-2.5; the factor -1.5 of the chain rule is applied once, after the
      // loops. With r = 0.5 and pk = 1 the term is 32, so dM/dr = -48, which is the derivative of
      // r^-3.
      dsum += (2.0f * r * pk - std::abs(1.0f - pk) / (r * r)) / std::pow(v, 2.5f);
      continue;
    }
    float ts = 0.0f, tds = 0.0f;
    // Starting at 1 and ending at steps covers the full circle once, without counting both 0 and 2
    // pi.
    for (int32_t t = 1; t <= steps; ++t) {
      const float phi = static_cast<float>(t) * Two_Pi / static_cast<float>(steps);
      const float sp = std::sin(phi);
      // ct takes the place of pk as the squared cosine at this azimuth; sin2 is the squared sine
      // of theta and matters only in this branch.
      const float ct = pk * sin2 + std::abs(1.0f - pk) * std::abs(1.0f - sin2) * sp * sp;
      const float w = r * r * ct + std::abs(1.0f - ct) / r;
      ts += std::pow(w, -1.5f);
      tds += (2.0f * r * ct - std::abs(1.0f - ct) / (r * r)) / std::pow(w, 2.5f);
    }
    sum += ts / static_cast<float>(steps);
    dsum += tds / static_cast<float>(steps);
  }
  const float inv = 1.0f / static_cast<float>(eq.size());
  m = sum * inv;
  dm = -1.5f * dsum * inv;
}

// The default value means no texture: G = 1 and no slot terms, so Apply leaves the intensity and
// the orientation derivatives alone.
struct Orientation {
  float G = 1.0f;
  // The terms of the phase's slots: dG/dx, by slot.
  std::vector<std::pair<int32_t, float>> dG;
};

// The preferred-orientation factor and its derivative terms. cw selects the
// forms of the angle-dispersive and time-of-flight patterns (equivalents for
// March-Dollase, multi-axial models); energy patterns use h alone. A fixed
// operator list counts its operators once at constant wavelength only.
Orientation Orientation_Factor(int32_t pattern, int32_t phase, float q, float sin2, const Vec3& h,
                               const Metric_Coefficients& c, bool cw, bool fixed_once = true) {
  Orientation o;
  const Pcr_Pattern& pc = Pcr_Pat(pattern);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const int32_t nori = pc.NORI;
  const float g1 = Phase_Value(phase, Ph_Pref1, pattern), g2 = Phase_Value(phase, Ph_Pref2, pattern);
  const int32_t c1 = Phase_Param_No(phase, Ph_Pref1, pattern), c2 = Phase_Param_No(phase, Ph_Pref2, pattern);
  // A slot with a parameter number counts as active even at value 0, as its derivative is still
  // needed. The multi-axial models keep their parameters in other slots than g1 and g2, so with cw
  // they are active whatever those hold.
  const bool active = (cw && nori > 1) || std::abs(g1) >= 1.0e-7f || std::abs(g2) >= 1.0e-7f || c1 != 0 ||
                      c2 != 0;
  if (!active) return o;
  const Vec3 p = {pp.Pr1, pp.Pr2, pp.Pr3};
  if (nori == 0) {
    const float pk = Cos2_Angle(h, p, pp.Pr_Length2, q, c);
    const float lim = cw ? 1.0e-8f : 1.0e-7f;
    // a is the squared angle between h and the direction. It starts at (pi/2)^2, the limit for
    // perpendicular vectors, because the quotient below would divide by a pk of 0.
    float a = Half_Pi_Sq;
    if (std::abs(pk) >= lim) {
      const float at = std::atan(std::sqrt(std::abs((1.0f - pk) / pk)));
      a = at * at;
    }
    // For pk = 0.5 the angle is pi/4 and a = 0.617; with g1 = 0.5 and g2 = 0.2, d = 1.361 and G =
    // 0.8 * 1.361 + 0.2 = 1.289. g2 is thus the untextured fraction.
    const float d = std::exp(g1 * a);
    o.G = (1.0f - g2) * d + g2;
    o.dG = {{Ph_Pref1, a * (1.0f - g2) * d}, {Ph_Pref2, 1.0f - d}};
    return o;
  }
  if (nori == 1) {
    const std::vector<Vec3> eq = cw ? Equivalents(phase, h, fixed_once) : std::vector<Vec3>{h};
    float m = 1.0f, dm = 0.0f;
    March_Dollase(eq, p, pp.Pr_Length2, q, c, g1, 0, sin2, m, dm);
    o.G = (1.0f - g2) * m + g2;
    o.dG = {{Ph_Pref1, (1.0f - g2) * dm}, {Ph_Pref2, 1.0f - m}};
    return o;
  }
  // Without cw only models 0 and 1 exist; an inactive orientation has already returned above, so
  // it does not stop the run here.
  if (!cw) Stop_With_Warning(nori == 2 ? " P.Orient. Model not available " : " Illegal value of NORI  ");
  if (nori != 2 && nori != 3) Stop_With_Warning(" Illegal value of NORI  ");
  const int32_t naxes = std::clamp(pp.naxes, 0, 5);
  if (naxes == 0) return o;  // no direction: no texture
  const std::vector<Vec3> eq = Equivalents(phase, h, fixed_once);
  std::array<float, 5> f{}, m{}, dm{};
  float rest = 1.0f;
  // Ratios are in slots 83 + 2i and fractions in 84 + 2i. The last axis takes what the others
  // leave: with three axes f1 and f2 come from slots 86 and 88, and f3 = 1 - f1 - f2.
  for (int32_t i = 1; i < naxes; ++i) {
    f[static_cast<std::size_t>(i - 1)] = Phase_Value(phase, 84 + 2 * i, pattern);
    rest -= f[static_cast<std::size_t>(i - 1)];
  }
  f[static_cast<std::size_t>(naxes - 1)] = rest;
  o.G = 0.0f;
  for (int32_t i = 1; i <= naxes; ++i) {
    const auto& d = pp.PO_Directions[static_cast<std::size_t>(i - 1)];
    // The fourth element of a direction is used as its squared length, so it has to match the
    // first three in this metric. With N_Int_steps of 0 or less, model 3 gives the same result as
    // model 2.
    const float r = Phase_Value(phase, 83 + 2 * i, pattern);
    March_Dollase(eq, {d[0], d[1], d[2]}, d[3], q, c, r, nori == 3 ? pp.N_Int_steps : 0, sin2,
                  m[static_cast<std::size_t>(i - 1)], dm[static_cast<std::size_t>(i - 1)]);
    o.G += f[static_cast<std::size_t>(i - 1)] * m[static_cast<std::size_t>(i - 1)];
  }
  for (int32_t i = 1; i <= naxes; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    o.dG.push_back({83 + 2 * i, f[k] * dm[k]});
    // Raising one fraction lowers the last one by the same amount, hence the difference of the two
    // means; for the last axis itself it is 0.
    o.dG.push_back({84 + 2 * i, m[k] - m[static_cast<std::size_t>(naxes - 1)]});
  }
  return o;
}

// A March-Dollase ratio of 0 or a direction of no length, with the
// orientation active, in an energy-dispersive pattern: the factor would
// divide by it.
bool Is_Degenerate_Energy_Orientation(int32_t pattern, int32_t phase, bool& no_direction) {
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const float g1 = Phase_Value(phase, Ph_Pref1, pattern), g2 = Phase_Value(phase, Ph_Pref2, pattern);
  const bool active = std::abs(g1) >= 1.0e-7f || std::abs(g2) >= 1.0e-7f ||
                      Phase_Param_No(phase, Ph_Pref1, pattern) != 0 ||
                      Phase_Param_No(phase, Ph_Pref2, pattern) != 0;
  const int32_t nori = Pcr_Pat(pattern).NORI;
  // Other models are not degenerate here, so Orientation_Factor still gets them and refuses them
  // when they are active.
  if (!active || (nori != 0 && nori != 1)) return false;
  const bool no_ratio = nori == 1 && g1 == 0.0f;
  no_direction = !(std::abs(pp.Pr_Length2) > 0.0f);
  return no_ratio || no_direction;
}

// The phases and patterns whose degenerate orientation was reported:
// written only by a preparation on the calling thread.
std::vector<std::pair<int32_t, int32_t>> Reported_Orientations;

// The stored pairs have the phase first, the reverse of the argument order.
bool Reported(int32_t pattern, int32_t phase) {
  return std::find(Reported_Orientations.begin(), Reported_Orientations.end(),
                   std::make_pair(phase, pattern)) != Reported_Orientations.end();
}

// The degenerate case, reported once for each phase and pattern.
bool Degenerate_Energy_Orientation(int32_t pattern, int32_t phase, bool report) {
  // With report false the list is neither read nor changed, but the result is the same, so the
  // texture is dropped with or without the message.
  bool no_direction = false;
  if (!Is_Degenerate_Energy_Orientation(pattern, phase, no_direction)) return false;
  if (report && !Reported(pattern, phase)) {
    Reported_Orientations.emplace_back(phase, pattern);
    Print_Message(std::string(no_direction ? " Preferred-orientation direction of zero length"
                                           : " March-Dollase parameter G1 = 0") +
                  " for phase " + std::to_string(phase) + " and pattern " + std::to_string(pattern) +
                  ": no texture applied");
  }
  return true;
}

// The derivative by the value of a phase or pattern slot, added to its
// parameter's: the parameter moves the value by the slot's multiplier.
void Add_Phase(int32_t phase, int32_t slot, int32_t pattern, float value) {
  // Number 0 marks a slot that is not refined. The sum lets slots that share a parameter add their
  // contributions.
  const int32_t n = Phase_Param_No(phase, slot, pattern);
  if (n != 0) Deriv(n) += Derivative_Factor(Phase_Code(phase, slot, pattern)) * value;
}

void Add_Pattern(int32_t slot, int32_t pattern, float value) {
  const int32_t n = Pattern_Param_No(slot, pattern);
  if (n != 0) Deriv(n) += Derivative_Factor(Pattern_Code(slot, pattern)) * value;
}

// The factor and its derivatives, with the other factors (temperature,
// microabsorption, ratio) of the pattern kind; n0 the intensity passed.
void Apply(int32_t pattern, int32_t n, int32_t phase, float s2, const Orientation& o, float rest, float n0,
           float& intensity, int32_t deriv) {
  // For a temperature slot of 1 and s2 = 0.25, t = exp(-0.5) = 0.607.
  const float t = std::exp(-2.0f * Phase_Value(phase, Ph_Bov, pattern) * s2);
  const float corr = t * o.G * rest;
  Arr.CORR(n, pattern) = corr;
  intensity = n0 * corr;
  if (Arr.NPAR_Varied == 0 || deriv == 0) return;
  // The derivatives held so far belong to the intensity n0, so they take the same factor. This
  // must come before the additions below, whose terms already contain all factors and would
  // otherwise be scaled twice.
  for (int32_t k = 1; k <= Arr.NPAR_Varied; ++k) Deriv(k) *= corr;
  Add_Phase(phase, Ph_Bov, pattern, -2.0f * s2 * intensity);
  // N / G without dividing by G.
  const float n_over_g = n0 * t * rest;
  for (const auto& [slot, dg] : o.dG) Add_Phase(phase, slot, pattern, dg * n_over_g);
}

}  // namespace

// Puts the six cell slots in the upper triangle, the form Dot reads: D goes to (1,2), E to (0,2)
// and F to (0,1). The lower triangle stays 0.
Metric_Coefficients Phase_Metric(int32_t phase, int32_t pattern) {
  Metric_Coefficients c{};
  c[0][0] = Phase_Value(phase, Ph_Cell_A, pattern);
  c[1][1] = Phase_Value(phase, Ph_Cell_B, pattern);
  c[2][2] = Phase_Value(phase, Ph_Cell_C, pattern);
  c[1][2] = Phase_Value(phase, Ph_Cell_D, pattern);
  c[0][2] = Phase_Value(phase, Ph_Cell_E, pattern);
  c[0][1] = Phase_Value(phase, Ph_Cell_F, pattern);
  return c;
}

void Calc_Pref_Orient_CW(int32_t pattern, int32_t j, int32_t n, int32_t phase, float q, float s2,
                         const Vec3& h, const Metric_Coefficients& metric, float sin_theta, float& intensity,
                         int32_t deriv) {
  const Pcr_Pattern& pc = Pcr_Pat(pattern);
  const Orientation o = Orientation_Factor(pattern, phase, q, sin_theta * sin_theta, h, metric, true);
  const int32_t more = Pattern(pattern).MORE;
  // The microabsorption factor applies only to these combinations of settings; otherwise sr stays
  // 1 and its three pattern parameters get no derivative.
  const bool micro = (more == 1 || more == 3) &&
                     (pc.ILOR == 0 || pc.ILOR == 3 || pc.ILOR == -1 || pc.ILOR == -2) &&
                     (pc.JOBTYP == 0 || pc.JOBTYP == 2);
  float sr = 1.0f, tm = 0.0f;
  const float root = std::sqrt(sin_theta);
  if (micro) {
    tm = Pattern_Value(Pat_Tau, pattern) / root;
    // For P0 = 0.05, Cp = 0.1 and tm = 0.2, sr = 1 - 0.05 - 0.1 * 0.16 = 0.934. The three
    // derivative terms at the end of this function differentiate this expression and have to
    // change with it.
    sr = 1.0f - Pattern_Value(Pat_P0, pattern) - Pattern_Value(Pat_Cp, pattern) * tm * (1.0f - tm);
  }
  const float ratio = j == 2 ? Pattern_Value(Pat_Ratio, pattern) : 1.0f;
  // Apply overwrites intensity, and the terms below need the value that came in.
  const float n0 = intensity;
  Apply(pattern, n, phase, s2, o, sr * ratio, n0, intensity, deriv);
  if (Arr.NPAR_Varied == 0 || deriv == 0) return;
  // Formed again here so that a derivative by one factor can be built from the product of the
  // others, which stays finite when that factor is 0.
  const float t = std::exp(-2.0f * Phase_Value(phase, Ph_Bov, pattern) * s2);
  // Only the second wavelength carries the ratio.
  if (j == 2) Add_Pattern(Pat_Ratio, pattern, n0 * t * o.G * sr);
  if (micro) {
    // The intensity without sr; multiplied by the derivative of sr by each parameter it gives that
    // parameter's term.
    const float n_over_sr = n0 * t * o.G * ratio;
    const float cp = Pattern_Value(Pat_Cp, pattern);
    Add_Pattern(Pat_P0, pattern, -n_over_sr);
    Add_Pattern(Pat_Cp, pattern, -tm * (1.0f - tm) * n_over_sr);
    Add_Pattern(Pat_Tau, pattern, -cp * (1.0f - 2.0f * tm) / root * n_over_sr);
  }
}

Tof_Sample_Factors Calc_Tof_Sample_Factors(int32_t pattern, int32_t phase, float d, float f2) {
  Tof_Sample_Factors f;
  const float bank = Pattern_Value(Pat_TwoThetaBank, pattern);  // 2 sin(theta) of the bank
  // Bragg's law, lambda = 2 d sin(theta): a bank at 2theta = 90 degrees has the value 1.414, so d
  // = 2 gives 2.83.
  const float lambda = d * bank;
  f.Lambda = lambda;
  const float a1 = Phase_Value(phase, Ph_Abs1, pattern), a2 = Phase_Value(phase, Ph_Abs2, pattern);
  const std::array<float, 10>& A = profile_data::Absorption_Coeffs;
  switch (Pattern(pattern).Iabscor) {
    case 1: {
      // In double: just above the series the closed form's derivative
      // loses a per cent to cancellation in single precision.
      const double j = static_cast<double>(a1) * lambda + a2;
      double c = 0.0, q = 0.0;
      // The series avoids 0/0 at j = 0. q is the derivative of c by j divided by c, so G1 and G2
      // are relative derivatives, which the caller multiplies by the intensity.
      if (j <= static_cast<double>(0.001f)) {
        c = 1.0 - j * (1.0 - 2.0 * j / 3.0);
        q = (4.0 * j / 3.0 - 1.0) / c;
      } else {
        const double e = std::exp(-2.0 * j);
        // expm1 keeps the digits of 1 - exp(-2j) when j is small. For j = 0.5, c = 0.632 and q =
        // (0.368 / 0.632 - 1) / 0.5 = -0.836.
        c = -std::expm1(-2.0 * j) / (2.0 * j);
        q = (e / c - 1.0) / j;
      }
      f.C = static_cast<float>(c);
      f.G1 = static_cast<float>(lambda * q);
      f.G2 = static_cast<float>(q);
      break;
    }
    case 2: {
      // Abs2 has no part in this form or in cases 3 and 4, so they leave G2 as it is. G1 is the
      // derivative of the exponent, which is already relative to C.
      const float x = a1 * lambda;
      f.C = std::exp(-x * (A[0] + A[1] * x));
      f.G1 = -lambda * (A[0] + 2.0f * A[1] * x);
      break;
    }
    case 3:
      f.C = std::exp(-a1 * lambda);
      f.G1 = -lambda;
      break;
    case 4: {
      const float x = a1 * lambda;
      if (x < 3.0f) {
        f.C = std::exp(-x * (A[2] + x * (A[3] + x * (A[4] + x * A[5]))));
        f.G1 = -lambda * (A[2] + x * (2.0f * A[3] + x * (3.0f * A[4] + x * 4.0f * A[5])));
      } else {
        // From x = 3 on a power law replaces the exponential; b is 1 at x = 3, so C starts at
        // A[6]. This form is no exponential, so G1 has to be divided by C explicitly.
        const float b = (x - 3.0f) * A[7] + 1.0f;
        f.C = A[9] + (A[6] - A[9]) / std::pow(b, A[8]);
        f.G1 = -lambda * A[7] * A[8] * (A[6] - A[9]) / (std::pow(b, A[8] + 1.0f) * f.C);
      }
      break;
    }
    default: break;
  }
  const float ext = Phase_Value(phase, Ph_Extinc, pattern);
  const float volume = Phase_Pat(phase, pattern).Phase_Cell_Volume[0];
  // The test on the volume also protects the division below.
  if (ext > 0.0f && volume > 0.0f) {
    const float lv = lambda / volume;
    // x is linear in the extinction parameter; x_per_ext is its slope, by which the derivatives in
    // x are turned into one by the parameter.
    const float x_per_ext = f2 * lv * lv;
    const float x = ext * x_per_ext;
    const float root = std::sqrt(1.0f + x);
    const float eb = 1.0f / root, deb = -0.5f / (root * (1.0f + x));
    float el = 0.0f, del = 0.0f;
    // Two expansions share the range: powers of x below 1, powers of 1/x from 1 on. A change to
    // either el needs the same change in its del.
    if (x < 1.0f) {
      el = 1.0f - x / 2.0f + x * x / 4.0f - 0.104166664f * x * x * x;
      del = -0.5f + x / 2.0f - 3.0f * 0.104166664f * x * x;
    } else {
      const float u = 1.0f / x, r = std::sqrt(u);
      const float series = 1.0f - 0.125f * u - 0.0234375f * u * u - 0.0146484375f * u * u * u;
      el = 0.7978846f * r * series;
      // d/dx of x^(-1/2) * series, with dseries/dx = (0.125 + 2 * 0.0234375 u + 3 * 0.0146484375 u^2) u^2.
      del = 0.7978846f * r * u *
            (-0.5f * series + u * (0.125f + u * (2.0f * 0.0234375f + u * 3.0f * 0.0146484375f)));
    }
    // w is sin^2(theta) of the bank, so R = eb sin^2 + el cos^2. For x = 1 and w = 0.5, eb = 0.707
    // and el = 0.668 give R = 0.687.
    const float w = bank * bank / 4.0f;
    f.R = el + (eb - el) * w;
    f.dR = (del + (deb - del) * w) * x_per_ext;
  }
  return f;
}

void Calc_Pref_Orient_TOF(int32_t pattern, int32_t n, int32_t phase, float q, float s2, const Vec3& h,
                          const Metric_Coefficients& metric, float& intensity, int32_t deriv) {
  // The azimuthal integration belongs to the constant-wavelength geometry.
  const int32_t nori = Pcr_Pat(pattern).NORI;
  // Both refusals depend on NORI alone, so they stop the run even when the orientation parameters
  // are inactive.
  if (nori == 3) Stop_With_Warning(" Illegal value of NORI for TOF ");
  if (nori < 0 || nori > 3) Stop_With_Warning(" Illegal value of NORI  ");
  // sin2 is passed as 0 because only the azimuthal average uses it. The last argument keeps a
  // fixed operator list from being shortened to its reduced operators.
  const Orientation o = Orientation_Factor(pattern, phase, q, 0.0f, h, metric, true, false);
  // Row 4 of REFS is read as d and FF as the squared structure factor, so both must be stored for
  // entry n before this call.
  const Tof_Sample_Factors f = Calc_Tof_Sample_Factors(pattern, phase, Arr.REFS(n, 4, pattern),
                                                       Arr.FF(n, pattern));
  const float n0 = intensity;
  Apply(pattern, n, phase, s2, o, f.C * f.R, n0, intensity, deriv);
  if (Arr.NPAR_Varied == 0 || deriv == 0) return;
  // G1 and G2 are relative derivatives, so the final intensity is the right multiplier; dR below
  // is absolute and needs the product without R.
  Add_Phase(phase, Ph_Abs1, pattern, f.G1 * intensity);
  Add_Phase(phase, Ph_Abs2, pattern, f.G2 * intensity);
  // dN/dExtTOF = N / R * dR/dExtTOF, without dividing by R.
  const float t = std::exp(-2.0f * Phase_Value(phase, Ph_Bov, pattern) * s2);
  Add_Phase(phase, Ph_Extinc, pattern, n0 * t * o.G * f.C * f.dR);
}

bool Energy_Orientation_Unreported(int32_t pattern, int32_t phase) {
  // Only looks the pair up, prints nothing and leaves the list unchanged; the answer turns false
  // once a reporting call has handled the pair.
  bool no_direction = false;
  return Is_Degenerate_Energy_Orientation(pattern, phase, no_direction) && !Reported(pattern, phase);
}

void Calc_Pref_Orient_Energy(int32_t pattern, int32_t n, int32_t phase, float q, float s2, const Vec3& h,
                             const Metric_Coefficients& metric, float& intensity, int32_t deriv,
                             bool report) {
  const int32_t nori = Pcr_Pat(pattern).NORI;
  // In the degenerate case the default Orientation lets the run go on with G = 1, and the
  // orientation slots then add nothing to the derivatives.
  const Orientation o = Degenerate_Energy_Orientation(pattern, phase, report)
                            ? Orientation{}
                            : Orientation_Factor(pattern, phase, q, 0.0f, h, metric, false);
  // Orientation_Factor refuses other models only while the orientation is active; when derivatives
  // are wanted they are refused here in any case.
  if (deriv != 0 && Arr.NPAR_Varied != 0 && nori != 0 && nori != 1)
    Stop_With_Warning(" P.Orient. Model not available ");
  const float n0 = intensity;
  // The remaining factor is 1: an energy pattern gets temperature and texture only.
  Apply(pattern, n, phase, s2, o, 1.0f, n0, intensity, deriv);
}

}  // namespace qd::pattern_reflections
