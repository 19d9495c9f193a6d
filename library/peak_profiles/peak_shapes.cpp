// The nine peak shapes and their derivatives.
#include "vdl/peak_profiles/peak_shapes.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vdl::peak_profiles {

namespace {

constexpr float kGauss = 0.93943727f;    // 2 sqrt(ln 2 / pi)
constexpr float kFourLn2 = 2.7725887f;   // 4 ln 2
constexpr float kLorentz = 0.63661975f;  // 2 / pi
constexpr float kSplitG = 2.128934f;     // sqrt(pi / ln 2)
constexpr float kSplitL = 1.0126586f;    // pi - sqrt(pi / ln 2)

// Value of a unit-area Gaussian and Lorentzian of width H with their x and
// H derivatives.
struct Shape {
  float v, dx, dh;
};

Shape Gauss(float x, float H) {
  const float c = kFourLn2 / (H * H);
  const float v = (kGauss / H) * Peak_Exp(-c * x * x);
  // H enters through both c and the 1/H factor, so dh changes sign: it is negative at the centre
  // and 0.386 v / H at x = H/2, where c x^2 = ln 2.
  return {v, -2.0f * c * x * v, (2.0f * c * x * x - 1.0f) * v / H};
}

Shape Lorentz(float x, float H) {
  const float d = 4.0f / (H * H);
  const float a = kLorentz / H;
  const float v = a / (1.0f + d * x * x);
  // v * v / a equals a / (1 + d x^2)^2, so both derivatives reuse v. dh is zero at x = H/2, where
  // d x^2 = 1 and v / a = 1/2.
  return {v, -2.0f * d * x * v * v / a, (2.0f * d * x * x * v / a - 1.0f) * v / H};
}

// The exponent of the power of two at or below a positive normal float, and
// Not_Normal for every other value.
constexpr int32_t Not_Normal = -1000;
int32_t Normal_Exponent(float v) {
  const uint32_t bits = std::bit_cast<uint32_t>(v);
  // A negative float gives a field of 256 or more, so one range test drops negatives, zero and
  // subnormals (0), and infinities and NaN (255). 0.75 has field 126, hence exponent -1.
  const auto field = static_cast<int32_t>(bits >> 23);  // with the sign bit on top
  return field >= 1 && field <= 254 ? field - 127 : Not_Normal;
}

}  // namespace

float Gaussian_Peak(float x, std::span<const float> par) { return Gauss(x, par[0]).v; }

float Gaussian_Peak_Der(float x, std::span<const float> par, std::span<float> der) {
  const Shape g = Gauss(x, par[0]);
  if (!der.empty()) der[0] = g.dx, der[1] = g.dh;
  return g.v;
}

float Lorentzian_Peak(float x, std::span<const float> par) { return Lorentz(x, par[0]).v; }

float Lorentzian_Peak_Der(float x, std::span<const float> par, std::span<float> der) {
  const Shape l = Lorentz(x, par[0]);
  if (!der.empty()) der[0] = l.dx, der[1] = l.dh;
  return l.v;
}

float Pseudo_Voigt_Peak(float x, std::span<const float> par) {
  const float eta = par[1];
  // Add_Pseudo_Voigt_Peak repeats the grouping used here and in Gauss and Lorentz; regrouping one
  // side alone would break the equality of bits between them.
  return (1.0f - eta) * Gauss(x, par[0]).v + eta * Lorentz(x, par[0]).v;
}

Pseudo_Voigt_Terms Pseudo_Voigt_Terms_Of(std::span<const float> par) {
  // As Gauss and Lorentz form them.
  const float H = par[0], eta = par[1], rest = 1.0f - eta;
  const float g = kGauss / H;
  // The Gaussian's part rest * (g * exp(t)) of a point, rounded as formed,
  // is below 2^(q + k), q the exponent of rest * g and k = trunc(t log2(e))
  // + 2 (t <= 0, so that exp(t) < 2^(k - 1.9)). Where q + k + 27 is at most
  // the exponent of the Lorentzian's part, the Gaussian's lies below a
  // sixteenth of the Lorentzian's last place, their sum is the Lorentzian's
  // part whatever the exponential, as where the exponential is 0, and the
  // exponential is not formed.
  const int32_t q = rest >= 0.0f && g > 0.0f ? Normal_Exponent(rest * g) : Not_Normal;
  // The zero Gaussian part is a product, not a literal 0, so that it keeps the sign or NaN of the
  // full expression: eta = 1.5 gives -0. Where q is Not_Normal the last term is 1000, which
  // outweighs the smallest k (-198) and the largest float exponent (127), so the exponential is
  // then formed wherever it is not 0.
  return {eta,
          rest,
          kFourLn2 / (H * H),
          g,
          4.0f / (H * H),
          kLorentz / H,
          rest * (g * 0.0f),
          q == Not_Normal ? -Not_Normal : q + 27};
}

void Add_Pseudo_Voigt_Peak(std::span<const float> x, float centre, float scale, const Pseudo_Voigt_Terms& p,
                           std::span<float> y) {
  constexpr float Log2_E = 1.44269504f;
  // A block of points at a time: the exponents and Lorentzians side by
  // side; where every exponential is 0 (the tails) the sums side by side;
  // else the points that need their exponential, and the sums side by side
  // after those points are formed one by one.
  constexpr std::size_t Block = 64;
  // Left uninitialised: only the first n entries are written and read in a block, and needed is
  // read only after the core branch has filled it.
  std::array<float, Block> t, l, v;
  std::array<int32_t, Block> needed;
  for (std::size_t b = 0; b < x.size(); b += Block) {
    // The last block may be short: 150 points run as 64, 64 and 22.
    const std::size_t n = std::min(Block, x.size() - b);
    const float* xb = x.data() + b;
    float* yb = y.data() + b;
    int32_t core = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const float u = xb[i] - centre;
      t[i] = -p.c * u * u;
      l[i] = p.a / (1.0f + p.d * u * u);
      // Written as a negated less-than so that a NaN exponent counts as core and reaches std::exp,
      // as it does in Peak_Exp.
      core |= static_cast<int32_t>(!(t[i] < Exp_Last_Nonzero));
    }
    int32_t any = 0;
    if (core != 0) {
      for (std::size_t i = 0; i < n; ++i) {
        const float e2 = t[i] * Log2_E;
        // The range test comes before the cast because converting NaN or an out-of-range float to
        // an integer is undefined; such values take -200. For t = -10, e2 is -14.4 and k is -12,
        // and exp(-10) = 4.5e-5 lies below 2^-12.
        const int32_t k = static_cast<int32_t>(e2 > -200.0f && e2 <= 0.0f ? e2 : -200.0f) + 2;
        // With H = 1 and eta = 0.5, q_27 is 25. At u = 3.1, k is -36 and the Lorentzian's part
        // 0.0081 has exponent -7; -11 > -7 fails and the exponential is skipped. At u = 2.6, k is
        // -25 and 0 > -7 holds, so it is formed. A Lorentzian part that is not normal reads as
        // -1000 and forces the exponential.
        needed[i] = static_cast<int32_t>(!(t[i] < Exp_Last_Nonzero)) &
                    static_cast<int32_t>(p.q_27 + k > Normal_Exponent(p.eta * l[i]));
        any |= needed[i];
      }
    }
    if (any == 0) {
      for (std::size_t i = 0; i < n; ++i) yb[i] += scale * (p.zero_gauss + p.eta * l[i]);
      continue;
    }
    for (std::size_t i = 0; i < n; ++i) v[i] = p.zero_gauss + p.eta * l[i];
    // Overwrites only the needed points. Plain std::exp suffices, since needed already excludes
    // arguments below Exp_Last_Nonzero.
    for (std::size_t i = 0; i < n; ++i)
      if (needed[i] != 0) v[i] = p.rest * (p.g * std::exp(t[i])) + p.eta * l[i];
    for (std::size_t i = 0; i < n; ++i) yb[i] += scale * v[i];
  }
}

float Pseudo_Voigt_Peak_Der(float x, std::span<const float> par, std::span<float> der) {
  const float eta = par[1];
  const Shape g = Gauss(x, par[0]), l = Lorentz(x, par[0]);
  if (!der.empty()) {
    der[0] = (1.0f - eta) * g.dx + eta * l.dx;
    der[1] = (1.0f - eta) * g.dh + eta * l.dh;
    // The value is linear in eta, so this derivative is the difference of the two shapes.
    der[2] = l.v - g.v;
  }
  return (1.0f - eta) * g.v + eta * l.v;
}

float Split_Pseudo_Voigt_Peak(float x, std::span<const float> par) {
  // The empty span makes the derivative form skip its derivative block, so value and derivative
  // calls share one formula.
  return Split_Pseudo_Voigt_Peak_Der(x, par, {});
}

float Split_Pseudo_Voigt_Peak_Der(float x, std::span<const float> par, std::span<float> der) {
  const bool left = x < 0.0f;
  const float H = left ? par[0] : par[1];
  const float eta = left ? par[2] : par[3];
  const float c = kFourLn2 / (H * H), d = 4.0f / (H * H);
  // g and l have height 1 here, so num is 1 at x = 0 from either side and the halves join without
  // a step even when their widths and mixings differ.
  const float g = Peak_Exp(-c * x * x);
  const float l = 1.0f / (1.0f + d * x * x);
  const float num = (1.0f - eta) * g + eta * l;
  // The area under num, a quarter-weighted term for each half. With H1 = H2 = H and both etas 0 it
  // is 1.0645 H, whose inverse is the 0.9394 / H of Gauss.
  const float N = 0.25f * (par[0] * (kSplitG + kSplitL * par[2]) + par[1] * (kSplitG + kSplitL * par[3]));
  const float v = num / N;
  if (!der.empty()) {
    der[0] = (-(1.0f - eta) * 2.0f * c * x * g - eta * 2.0f * d * x * l * l) / N;
    const float dnum_dh = ((1.0f - eta) * 2.0f * c * x * x * g + eta * 2.0f * d * x * x * l * l) / H;
    const float dnum_deta = l - g;
    const float dN_dh1 = 0.25f * (kSplitG + kSplitL * par[2]), dN_dh2 = 0.25f * (kSplitG + kSplitL * par[3]);
    const float dN_de1 = 0.25f * kSplitL * par[0], dN_de2 = 0.25f * kSplitL * par[1];
    // Quotient rule, (dnum - v dN) / N. The parameters of the side x is not on still change v
    // through the shared N, so their derivatives are not zero.
    der[1] = ((left ? dnum_dh : 0.0f) - v * dN_dh1) / N;
    der[2] = ((left ? 0.0f : dnum_dh) - v * dN_dh2) / N;
    der[3] = ((left ? dnum_deta : 0.0f) - v * dN_de1) / N;
    der[4] = ((left ? 0.0f : dnum_deta) - v * dN_de2) / N;
  }
  return v;
}

float Pseudo_Voigt_GL_Peak(float x, std::span<const float> par) {
  return Pseudo_Voigt_GL_Peak_Der(x, par, {});
}

float Pseudo_Voigt_GL_Peak_Der(float x, std::span<const float> par, std::span<float> der) {
  const float hg = par[0], hl = par[1];
  const float g2 = hg * hg, g3 = g2 * hg, g4 = g2 * g2, l2 = hl * hl, l3 = l2 * hl, l4 = l2 * l2;
  const float S = g4 * hg + 2.69269f * g4 * hl + 2.42843f * g3 * l2 + 4.47163f * g2 * l3 +
                  0.07842f * hg * l4 + l4 * hl;
  // S is a fifth power of width, hence the fifth root. With hl = 0, H is hg; with hg = 0, H is hl,
  // q is 1 and eta comes to 1.
  const float H = std::pow(std::fabs(S), 0.2f);
  const float q = hl / H;
  float eta = ((0.11116f * q - 0.47719f) * q + 1.36603f) * q;
  if (eta < 1.0e-6f) eta = 1.0e-6f;
  const Shape g = Gauss(x, H), l = Lorentz(x, H);
  if (!der.empty()) {
    const float vh = (1.0f - eta) * g.dh + eta * l.dh;
    // From H^5 = S, dH = dS / (5 H^4); the two brackets below are the partial derivatives of S, so
    // a changed coefficient in S must be changed there too.
    const float h4 = 5.0f * H * H * H * H;
    const float dh_dg =
        (5.0f * g4 + 10.77076f * g3 * hl + 7.2852902f * g2 * l2 + 8.94326f * hg * l3 + 0.07842f * l4) / h4;
    const float dh_dl =
        (2.69269f * g4 + 4.85686f * g3 * hl + 13.41489f * g2 * l2 + 0.31368f * hg * l3 + 5.0f * l4) / h4;
    // E is d eta / dq of the cubic before the lower limit is applied. HG and HL act on the value
    // through H and through q = hl / H, which gives the two terms of der[1] and der[2].
    const float E = 1.36603f - 0.95438f * q + 0.33348f * q * q;
    der[0] = (1.0f - eta) * g.dx + eta * l.dx;
    der[1] = vh * dh_dg - (q / H) * dh_dg * E * (l.v - g.v);
    der[2] = vh * dh_dl + (1.0f / H) * (1.0f - q * dh_dl) * E * (l.v - g.v);
  }
  return (1.0f - eta) * g.v + eta * l.v;
}

float Back_To_Back_Exp_Peak(float x, std::span<const float> par) {
  return Back_To_Back_Exp_Peak_Der(x, par, {});
}

float Back_To_Back_Exp_Peak_Der(float x, std::span<const float> par, std::span<float> der) {
  const float a = par[0], b = par[1];
  const float N = a * b / (2.0f * (a + b));
  const bool rising = x < 0.0f;
  const float v = N * std::exp(rising ? a * x : -b * x);
  if (!der.empty()) {
    // na and nb are the relative derivatives of N, b / (a (a + b)) and a / (b (a + b)): for a = 1,
    // b = 3, N is 0.375 and na is 0.75.
    const float na = 2.0f * N / (a * a), nb = 2.0f * N / (b * b);
    der[0] = rising ? a * v : -b * v;
    der[1] = rising ? (na + x) * v : na * v;
    der[2] = rising ? nb * v : (nb - x) * v;
  }
  return v;
}

float Exponential_Peak(float x, std::span<const float> par) { return Exponential_Peak_Der(x, par, {}); }

float Exponential_Peak_Der(float x, std::span<const float> par, std::span<float> der) {
  const float a = par[0];
  const float v = x < 0.0f ? 0.0f : a * std::exp(-a * x);
  if (!der.empty()) {
    der[0] = -a * v;
    // Zero at x = 1 / a: a larger a raises the curve before that point and lowers it after.
    der[1] = x < 0.0f ? 0.0f : v * (1.0f / a - x);
  }
  return v;
}

float Hat_Peak(float x, std::span<const float> par) { return Hat_Peak_Der(x, par, {}); }

float Hat_Peak_Der(float x, std::span<const float> par, std::span<float> der) {
  const float H = par[0];
  const bool inside = x >= -0.5f * H && x <= 0.5f * H;
  // The jumps at the edges are left out of both derivatives, so der[0] is zero everywhere and
  // der[1] reflects only the change in height.
  if (!der.empty()) der[0] = 0.0f, der[1] = inside ? -1.0f / (H * H) : 0.0f;
  return inside ? 1.0f / H : 0.0f;
}

float Ikeda_Carpenter_Peak(float x, std::span<const float> par) {
  return Ikeda_Carpenter_Peak_Der(x, par, {});
}

float Ikeda_Carpenter_Peak_Der(float x, std::span<const float> par, std::span<float> der) {
  if (x < 0.0f) {
    if (!der.empty()) der[0] = der[1] = der[2] = der[3] = 0.0f;
    return 0.0f;
  }
  const float a = par[0], b = par[1], R = par[2];
  const float D = a - b, Dx = D * x;
  // The first three terms of exp(Dx), so o is ea times the rest of that series, which starts at
  // (Dx)^3 / 6. For a = 2, b = 1, x = 1: m = 2.5 and o = 0.0295.
  const float m = 1.0f + Dx + 0.5f * Dx * Dx;
  const float ea = std::exp(-a * x), eb = std::exp(-b * x);
  const float o = eb - m * ea;
  const float D3 = D * D * D;
  const float t = 2.0f * R * b / D3;
  const float k = 0.5f * a * a * a;
  // The two parts have areas 1 - R and R, so the whole has unit area for positive a and b.
  const float v = k * ((1.0f - R) * x * x * ea + t * o);
  if (!der.empty()) {
    const float do_dx = -b * eb - (D + D * Dx) * ea + a * m * ea;
    der[0] = k * ((1.0f - R) * (2.0f * x - a * x * x) * ea + t * do_dx);
    // a acts through k (3 v / a), t (-3 t / D), m and ea; m - 1 - Dx is what remains once the
    // derivatives of m and ea are combined.
    der[1] = 3.0f * v / a + k * (t * (x * ea * (m - 1.0f - Dx) - 3.0f * o / D) - (1.0f - R) * x * x * x * ea);
    // D falls as b rises, so the D^-3 in t adds a positive second term.
    const float dt_db = 2.0f * R / D3 + 6.0f * R * b / (D3 * D);
    const float do_db = -x * eb + (x + D * x * x) * ea;
    der[2] = k * (dt_db * o + t * do_db);
    der[3] = k * (-x * x * ea + 2.0f * b / D3 * o);
  }
  return v;
}

}  // namespace vdl::peak_profiles
