/*
 * Evaluates associated Legendre functions, real spherical harmonics and their cubic combinations,
 * spherical Bessel functions, and integrals of an exponential with a Bessel function. The cubic
 * sums call Real_Harmonic or its angle form, and both go through Harmonic_Of and Plm_Recurrence,
 * so a change of sign or norm there reaches them all. Spherical_Bessel uses an order search on
 * Bessel_Envelope to decide where its downward recurrence starts. Only pikout_lj_cubic uses the
 * shared error state, which it clears on entry.
 */
#include "vdl/harmonics/harmonics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"

namespace vdl::harmonics {

namespace {

constexpr double Deg_To_Rad = 0.017453292519943295;
constexpr float Y00 = 0.2820948f;  // 1/sqrt(4 pi) as a real

// P(l,m,x) by the upward recurrence in the degree, for 0 <= m <= l. The
// factor sqrt((1-x)(1+x)) is taken as 0 when rounding puts |x| just above 1.
float Plm_Recurrence(int32_t l, int32_t m, float x) {
  const float s = std::sqrt(std::max(0.0f, (1.0f - x) * (1.0f + x)));
  // Builds P(m,m) first as a product of factors -s f with f = 1, 3, 5 and so on: for m = 2 it is
  // (-s)(-3s) = 3 s s. The minus makes it negative for odd m.
  float pmm = 1.0f, f = 1.0f;
  for (int32_t i = 1; i <= m; ++i) {
    pmm *= -s * f;
    f += 2.0f;
  }
  if (l == m) return pmm;
  // Degrees and orders are combined in 64 bits: no sum of two of them
  // overflows.
  const int64_t lw = l, mw = m;
  float pmm1 = x * static_cast<float>(2 * mw + 1) * pmm;
  if (lw == mw + 1) return pmm1;
  float pll = 0.0f;
  for (int64_t ll = mw + 2; ll <= lw; ++ll) {
    // Each step uses the two degrees below: for l = 2, m = 0 it gives (x * 3 * x - 1) / 2. pmm and
    // pmm1 must then move up together.
    pll = (x * static_cast<float>(2 * ll - 1) * pmm1 - static_cast<float>(ll + mw - 1) * pmm) /
          static_cast<float>(ll - mw);
    pmm = pmm1;
    pmm1 = pll;
  }
  return pll;
}

// y(l,m,+-) from cos(theta) = z and the azimuth phi in radians.
float Harmonic_Of(int32_t l, int32_t m, int32_t p, float z, float phi) {
  if (m < 0 || m > l) return 0.0f;
  // At the poles the azimuth is undefined; setting it to 0 makes the result independent of the phi
  // passed in.
  if (std::fabs(1.0f - z) < 1.0e-5f || std::fabs(1.0f + z) < 1.0e-5f) phi = 0.0f;
  const float mphi = static_cast<float>(m) * phi;
  // p of 1 or more selects the cosine and anything lower the sine, so m = 0 with p = -1 gives 0.
  const float azimuthal = p >= 1 ? std::cos(mphi) : std::sin(mphi);
  const float plm = Plm_Recurrence(l, m, z);
  double norm = 2.0 * l + 1.0;
  if (m >= 1) {
    // Divides by (l+m)! / (l-m)! one factor at a time, without forming large factorials; for l =
    // 2, m = 1 the factors are 2 and 3, leaving 5/6. The 64-bit k keeps l + m from overflowing.
    for (int64_t k = int64_t{l} - m + 1; k <= int64_t{l} + m; ++k) norm /= static_cast<double>(k);
    norm = std::sqrt(norm * 0.5) / 1.7724539;
  } else {
    norm = std::sqrt(norm) / 3.5449078;
  }
  return static_cast<float>(static_cast<double>(azimuthal * plm) * norm);
}

// One term c y(l,m,+-) of a cubic harmonic.
struct Term {
  int32_t m;
  int32_t p;  // +1 or -1
  float c;
};

// The combination K(l,j); empty for an l without cubic harmonics.
std::span<const Term> Cubic_Terms(int32_t l, int32_t j) {
  static const Term k0[] = {{0, 1, 1.0f}};
  static const Term k3[] = {{2, -1, 1.0f}};
  static const Term k4[] = {{0, 1, 0.7637626f}, {4, 1, 0.6454972f}};
  static const Term k6a[] = {{0, 1, 0.3535534f}, {4, 1, -0.9354144f}};
  static const Term k6b[] = {{2, 1, 0.8291562f}, {6, 1, -0.5590170f}};
  static const Term k7[] = {{2, -1, 0.7359801f}, {6, -1, 0.6770032f}};
  static const Term k8[] = {{0, 1, 0.7180703f}, {4, 1, 0.3818813f}, {8, 1, 0.5818433f}};
  static const Term k9a[] = {{2, -1, 0.4330127f}, {6, -1, -0.9013878f}};
  static const Term k9b[] = {{4, -1, 0.8416254f}, {8, -1, -0.5400617f}};
  static const Term k10a[] = {{0, 1, 0.4114254f}, {4, 1, -0.5863020f}, {8, 1, -0.6978389f}};
  static const Term k10b[] = {{2, 1, 0.8020157f}, {6, 1, 0.1572882f}, {10, 1, -0.5762215f}};
  static const Term k12a[] = {
      {0, 1, 0.6955026f}, {4, 1, 0.3141255f}, {8, 1, 0.3484495f}, {12, 1, 0.5442280f}};
  static const Term k12b[] = {{4, 1, 0.5589794f}, {8, 1, -0.8062675f}, {12, 1, 0.1935840f}};
  static const Term k14[] = {
      {0, 1, 0.4400964f}, {4, 1, -0.4576818f}, {8, 1, -0.4911323f}, {12, 1, -0.5963485f}};
  static const Term k16a[] = {
      {0, 1, 0.6813617f}, {4, 1, 0.2758680f}, {8, 1, 0.2904899f}, {12, 1, 0.3275698f}, {16, 1, 0.5176454f}};
  static const Term k16b[] = {
      {4, 1, 0.6370482f}, {8, 1, -0.3299903f}, {12, 1, -0.6479807f}, {16, 1, 0.2557282f}};
  static const Term k18a[] = {{0, 1, 0.4579151f},
                              {4, 1, -0.3864560f},
                              {8, 1, -0.4020946f},
                              {12, 1, -0.4374659f},
                              {16, 1, -0.5365715f}};
  static const Term k18b[] = {
      {4, 1, 0.1487275f}, {8, 1, -0.6377460f}, {12, 1, 0.7233416f}, {16, 1, -0.2189451f}};
  static const Term k20a[] = {{0, 1, 0.6714150f},  {4, 1, 0.2498262f},  {8, 1, 0.2578285f},
                              {12, 1, 0.2746933f}, {16, 1, 0.3124892f}, {20, 1, 0.4971996f}};
  static const Term k20b[] = {{4, 1, 0.6629954f},
                              {8, 1, -0.1129526f},
                              {12, 1, -0.4273844f},
                              {16, 1, -0.5281043f},
                              {20, 1, 0.2934743f}};
  // Any j other than 1 selects the second combination, and j is ignored where l has a single one.
  // The spans point at static arrays, so they stay valid after the return.
  const bool first = j == 1;
  switch (l) {
    case 0: return k0;
    case 3: return k3;
    case 4: return k4;
    case 6: return first ? std::span<const Term>(k6a) : std::span<const Term>(k6b);
    case 7: return k7;
    case 8: return k8;
    case 9: return first ? std::span<const Term>(k9a) : std::span<const Term>(k9b);
    case 10: return first ? std::span<const Term>(k10a) : std::span<const Term>(k10b);
    case 12: return first ? std::span<const Term>(k12a) : std::span<const Term>(k12b);
    case 14: return k14;
    case 16: return first ? std::span<const Term>(k16a) : std::span<const Term>(k16b);
    case 18: return first ? std::span<const Term>(k18a) : std::span<const Term>(k18b);
    case 20: return first ? std::span<const Term>(k20a) : std::span<const Term>(k20b);
    default: return {};
  }
}

// The allowed cubic harmonics of one point group with its listing lines.
struct Cubic_Group {
  std::string_view symbol;
  std::vector<Lj_Pair> pairs;
  std::string_view title;
  std::string_view count;
};

// Built once and then shared. The count text is separate from the pairs, so both have to change
// together, and the listing format holds 11 pairs to a line, the size of the longest entry.
const std::vector<Cubic_Group>& Cubic_Groups() {
  static const std::vector<Cubic_Group> groups = {
      {"23",
       {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}},
       " => Allowed cubic harmonics for point group < T, 23 >",
       " => Eleven coefficients"},
      {"m3",
       {{0, 1}, {4, 1}, {6, 1}, {6, 2}, {8, 1}, {10, 1}, {10, 2}},
       " => Allowed cubic harmonics for point group < Th, m3 >",
       " => Seven coefficients"},
      {"432",
       {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 2}, {10, 1}},
       " => Allowed cubic harmonics for point group < O, 432 >",
       " => Six coefficients"},
      {"-43m",
       {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}},
       " => Allowed cubic harmonics for point group < Td, -43m >",
       " => Eight coefficients"},
      {"m3m",
       {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}},
       " => Allowed cubic harmonics for point group < Oh, m3m >",
       " => Five coefficients"},
  };
  return groups;
}

// Integer part of a real value, saturated to the 32-bit range (the order
// searches never come near it for sensible arguments).
int32_t Truncated(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Secant search of the order where Bessel_Envelope(order, a) reaches the
// target, starting from the orders a0 and a0 + 5, at most 20 steps. A step
// that cannot be taken (equal values, no finite result) ends the search.
int32_t Secant_Order(double a, int32_t a0, double target) {
  double ia = a0;
  double ib = ia + 5.0;
  auto envelope = [&](double order) { return Bessel_Envelope(Truncated(order), a) - target; };
  double fa = envelope(ia);
  double fb = envelope(ib);
  int32_t c = Truncated(ib);
  for (int it = 0; it < 20; ++it) {
    // Finds the zero of the straight line through the last two points: values 4 at order 10 and 2
    // at order 15 give 15 - 5 / (1 - 2) = 20. Equal values divide by zero, and the non-finite step
    // ends the search with the last order.
    const double step = ib - (ib - ia) / (1.0 - fa / fb);
    if (!std::isfinite(step)) break;
    c = Truncated(step);
    if (c == ib) break;
    ia = ib;
    fa = fb;
    ib = c;
    fb = envelope(ib);
  }
  return c;
}

// First order of the searches, trunc(1.1 a) + 1.
int32_t First_Order(double a) { return Truncated(std::min(1.1 * a, 2.0e9)) + 1; }

}  // namespace

// ---------------------------------------------------------------------------
// Legendre functions and real harmonics

float Legendre_Plm(int32_t l, int32_t m, float x) {
  if (m < 0 || l < m || std::fabs(x) > 1.0f) return 0.0f;
  return Plm_Recurrence(l, m, x);
}

float Real_Harmonic(int32_t l, int32_t m, int32_t p, const Vec3_R& u) {
  if (l == 0 && m == 0) return Y00;
  float x = u[0], y = u[1], z = u[2];
  const float r2 = x * x + y * y + z * z;
  // A vector of nearly unit length is used unchanged and others are scaled; one shorter than about
  // 0.003 has no usable direction and gives 0.
  if (std::fabs(r2 - 1.0f) > 2.0e-5f) {
    if (!(r2 > 1.0e-5f)) return 0.0f;
    const float r = std::sqrt(r2);
    x /= r;
    y /= r;
    z /= r;
  }
  return Harmonic_Of(l, m, p, z, std::atan2(y, x));
}

float Real_Harmonic_Ang(int32_t l, int32_t m, int32_t p, float theta, float phi) {
  const float z = static_cast<float>(std::cos(static_cast<double>(theta) * Deg_To_Rad));
  return Harmonic_Of(l, m, p, z, static_cast<float>(static_cast<double>(phi) * Deg_To_Rad));
}

float Norm_Real_Harmonic(int32_t l, int32_t m, int32_t p, const Vec3_R& u) {
  if (l < 0 || m < 0 || l > 10 || m > 10 || m > l || p > 2) return 0.0f;
  const int set = p == 1 ? 0 : 1;
  const double factor = Density_Norm_Factors[static_cast<std::size_t>(set)][static_cast<std::size_t>(l)]
                                            [static_cast<std::size_t>(m)];
  // The factor is a double: the product is formed in double and rounded once.
  return static_cast<float>(factor * static_cast<double>(Real_Harmonic(l, m, p, u)));
}

float Cubic_Harmonic(int32_t l, int32_t j, const Vec3_R& u) {
  float sum = 0.0f;
  for (const Term& t : Cubic_Terms(l, j)) sum += t.c * Real_Harmonic(l, t.m, t.p, u);
  return sum;
}

float Cubic_Harmonic_Ang(int32_t l, int32_t j, float theta, float phi) {
  if (l > 10) return 0.0f;
  float sum = 0.0f;
  for (const Term& t : Cubic_Terms(l, j)) sum += t.c * Real_Harmonic_Ang(l, t.m, t.p, theta, phi);
  return sum;
}

// ---------------------------------------------------------------------------
// Allowed cubic harmonics

void pikout_lj_cubic(std::string_view group, std::span<Lj_Pair> lj, int32_t& n, std::optional<int32_t> unit) {
  Init_Err_Harmonics();
  const Cubic_Group* found = nullptr;
  for (const auto& g : Cubic_Groups())
    if (vdl::Same_Text(group, g.symbol)) {
      found = &g;
      break;
    }
  if (found == nullptr) {
    Set_Err_Harmonics(" Wrong cubic point group passed to subroutine: pikout_lj_cubic ");
    return;
  }
  // Copies no more than lj can hold, but n gets the full number: for "23" with room for 8, eight
  // pairs are stored and n is 11. An n above lj.size() therefore marks a cut list.
  std::copy_n(found->pairs.begin(), std::min(found->pairs.size(), lj.size()), lj.begin());
  n = static_cast<int32_t>(found->pairs.size());
  if (!unit || *unit < 1) return;
  std::vector<records::Item> items;
  for (const auto& pair : found->pairs) {
    items.emplace_back("  (");
    items.emplace_back(pair[0]);
    items.emplace_back(pair[1]);
    items.emplace_back(")");
  }
  records::Write_Record(*unit, found->title);
  records::Write_Record(*unit, found->count);
  records::Write_Formatted(*unit, "(11(a,2i3,a))", items);
}

// ---------------------------------------------------------------------------
// Spherical Bessel functions

double Bessel_Envelope(int32_t n, double x) {
  // Estimates how many decimal digits the Bessel function of order n has fallen below 1: for n =
  // 10, x = 1 it is 0.90 + 8.66 = 9.56. The logarithms and the division need n of at least 1 and x
  // above 0.
  const double dn = n;
  return 0.5 * std::log10(6.28 * dn) - dn * std::log10(1.36 * x / dn);
}

int32_t Find_Start_Order(double x, int32_t mp) {
  // Bessel_Envelope takes a logarithm of x, hence the absolute value. First_Order adds 1, so the
  // search never starts at order 0, where the envelope has no value.
  const double a = std::fabs(x);
  return Secant_Order(a, First_Order(a), mp);
}

int32_t Find_Start_Order_Digits(double x, int32_t n, int32_t mp) {
  const double a = std::fabs(x);
  // h is half the digits wanted. If order n is at most h digits down, the search aims at mp
  // digits; otherwise it aims h digits below order n itself. With mp = 15 and x = 1, n = 5 (3.6
  // digits) gives the target 15 and n = 10 (9.6 digits) the target 17.1.
  const double h = 0.5 * mp;
  const double e = Bessel_Envelope(n, a);
  const int32_t c = e <= h ? Secant_Order(a, First_Order(a), mp) : Secant_Order(a, n, h + e);
  return c > std::numeric_limits<int32_t>::max() - 10 ? std::numeric_limits<int32_t>::max() : c + 10;
}

void Spherical_Bessel(int32_t n, double x, int32_t& nm, std::span<double> sj, std::span<double> dj) {
  const std::size_t room = std::min(sj.size(), dj.size());
  // Orders 0 and 1 are stored even for a smaller n, so both spans need two elements; nm = -1 says
  // that nothing was written. Otherwise entries 0 to nm are the result.
  if (room < 2) {
    nm = -1;
    return;
  }
  const auto top = static_cast<int32_t>(std::min<std::size_t>(room - 1, std::numeric_limits<int32_t>::max()));
  if (n > top) n = top;
  // The closed forms below divide by x, so x near 0 takes the limits instead: j0 = 1, the
  // derivative of j1 = 1/3, the rest 0.
  if (std::fabs(x) <= 1.0e-30) {
    nm = n;
    for (int32_t k = 0; k <= n; ++k) {
      sj[static_cast<std::size_t>(k)] = 0.0;
      dj[static_cast<std::size_t>(k)] = 0.0;
    }
    sj[0] = 1.0;
    dj[1] = 0.3333333333333333;
    return;
  }
  const double s0 = std::sin(x) / x;
  const double s1 = (s0 - std::cos(x)) / x;
  sj[0] = s0;
  sj[1] = s1;
  dj[0] = (std::cos(x) - s0) / x;
  nm = n;
  if (n >= 2) {
    // The order 200 digits down is the highest one kept: if it is below n, nm is lowered to it.
    // Otherwise the start is chosen for about 15 digits at order n.
    int32_t m = Find_Start_Order(x, 200);
    if (m < n) {
      nm = m;
    } else {
      m = Find_Start_Order_Digits(x, n, 15);
    }
    if (nm < 1) nm = 1;  // the closed forms of orders 0 and 1 stand
    if (m < nm) m = nm;
    double f = 0.0, f0 = 0.0, f1 = 1.0e-100;
    for (int32_t k = m; k >= 0; --k) {
      // Runs downward from an arbitrary tiny seed, because the upward recurrence loses accuracy
      // once the order exceeds x. Until the scaling below, the values are right only up to a
      // common factor.
      f = (2.0 * k + 3.0) * f1 / x - f0;
      if (k <= nm) sj[static_cast<std::size_t>(k)] = f;
      f0 = f1;
      f1 = f;
    }
    // After the loop f holds the unscaled order 0 and f0 order 1. The larger of s0 and s1 fixes
    // the factor, since the other may be close to a zero, as s0 is at x = pi.
    const double c = std::fabs(s0) > std::fabs(s1) ? s0 / f : s1 / f0;
    for (int32_t k = 0; k <= nm; ++k) sj[static_cast<std::size_t>(k)] *= c;
  }
  for (int32_t k = 1; k <= nm; ++k)
    dj[static_cast<std::size_t>(k)] = sj[static_cast<std::size_t>(k - 1)] -
                                      (k + 1.0) * sj[static_cast<std::size_t>(k)] / x;
}

// Integral over r from 0 to infinity of r^(n+2) exp(-alpha r) j_l(k r), written J(n+2). J(l+1) and
// J(l+2) have closed forms, and higher powers follow by recurrence. alpha has to be positive for
// the formulas to hold.
float Exp_Bessel_Integral(int32_t n, int32_t l, float alpha, float k) {
  if (n < -1 || l < 0 || int64_t{l} > int64_t{n} + 1) return 0.0f;
  const float f = alpha * alpha + k * k;
  // l! in real: exact for l <= 12 as the integer product, and without the
  // 32-bit overflow beyond.
  double lfact = 1.0;
  for (int64_t i = 2; i <= l; ++i) lfact *= static_cast<double>(i);
  const float base = 2.0f * k / f;
  float power = 1.0f;
  for (int32_t i = 0; i < l; ++i) power *= base;
  const float lead = static_cast<float>(lfact) * power;
  if (n == l - 1) return lead / f;
  const float il = static_cast<float>(2 * int64_t{l} + 2) * lead * alpha / (f * f);
  if (n == l) return il;
  float jm = lead / f;  // J(l+1)
  float jn = il;        // J(l+2)
  // Each pass gives J(big+1). With alpha = k = 1 and l = 0, f is 2 and J(1) = J(2) = 0.5, so n = 1
  // takes one pass: (2 * 2 * 0.5 - 2 * 1 * 0.5) / 2 = 0.5.
  for (int64_t big = int64_t{l} + 2; big <= int64_t{n} + 1; ++big) {
    const float next = (2.0f * alpha * static_cast<float>(big) * jn -
                        static_cast<float>(big + l) * static_cast<float>(big - l - 1) * jm) /
                       f;
    jm = jn;
    jn = next;
  }
  return jn;
}

}  // namespace vdl::harmonics
