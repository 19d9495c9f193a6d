/*
 * Turns numbers from Random_Uniform into Poisson, binomial and negative binomial counts and a
 * random permutation. Random_Poisson chooses by the mean between a product of uniforms and a
 * rounded normal deviate. The two binomial deviates each keep one set of constants in a file-level
 * variable between calls, so first must be true whenever n or p changes. Neg_Binomial_Deviate
 * keeps nothing and reports refused arguments through the module's error state.
 */
#include "vdl/random/discrete.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "vdl/random/continuous.hpp"
#include "vdl/random/state.hpp"
#include "vdl/random/uniform.hpp"

namespace vdl::random {
namespace {

// Truncation and rounding that saturate at the ends of the 32-bit range
// (NaN gives 0) instead of converting out of range.
int32_t Saturate(double v) {
  // NaN alone differs from itself. Both range tests below are false for it, so without this line
  // it would reach the cast, which is undefined for NaN.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
int32_t Trunc_Int(double v) { return Saturate(std::trunc(v)); }
int32_t Nearest_Int(double v) { return Saturate(std::round(v)); }

// Kept by Binomial_Deviate_Search: the mode r0, its probability pr and the odds p/(1-p). While set
// is false a call computes them even if first is false.
struct Search_Constants {
  bool set = false;
  int32_t r0 = 0;
  float pr = 0, odds = 0;
} search;

struct BTPE_Constants {
  bool set = false;
  bool inversion = false;
  // p1 to p4 are running totals of the areas of the triangle, the parallelograms, the left tail
  // and the right tail; xl and xr bound the middle part and xm is its centre. Inversion fills p,
  // q, np, qn, r and g instead.
  float p = 0, q = 0, np = 0, npq = 0, p1 = 0, xm = 0, xl = 0, xr = 0, c = 0;
  float ll = 0, lr = 0, p2 = 0, p3 = 0, p4 = 0;
  int32_t m = 0;
  float qn = 0, r = 0, g = 0;
} btpe;

}  // namespace

void Normal_Deviate_By_Method(int32_t method, float& x) {
  if (method == 2) {
    const float u1 = Random_Uniform(), u2 = Random_Uniform();
    x = std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831855f * u2);
  } else if (method == 3) {
    for (;;) {
      const float u = Random_Uniform(), v = Random_Uniform();
      const float y = 0.8577639f * (2.0f * v - 1.0f);
      // Equivalent to u <= exp(-x*x/4) with x = y/u, the acceptance region whose ratio y/u is
      // standard normal.
      if (-std::log(u) >= 0.25f * y * y / (u * u)) {
        x = y / u;
        return;
      }
    }
  }
}

int32_t Poisson_Product_Deviate(float mean) {
  // Above 87 e^-mean is no longer a normal single and the product of
  // uniforms might never fall below it.
  if (mean >= 87.0f) return Random_Poisson(mean);
  const float limit = std::exp(-mean);
  int32_t count = 0;
  float t = Random_Uniform();
  // With mean 1 the limit is 0.368; uniforms 0.9, 0.7 and 0.5 give the products 0.9, 0.63 and
  // 0.315, so the count is 2.
  while (t >= limit) {
    ++count;
    t *= Random_Uniform();
  }
  return count;
}

int32_t Poisson_Normal_Deviate(float mean, int32_t method, int32_t variant) {
  float z = 0.0f;
  Normal_Deviate_By_Method(method, z);
  int32_t n = 0;
  if (variant <= 0) {
    n = Nearest_Int(mean + z * std::sqrt(mean));
  } else if (variant == 1) {
    // For mean 36 and z = 1, t is 6.5 and 42.25 - 0.33 rounds to 42.
    const float t = std::sqrt(mean) + 0.5f * z;
    n = Nearest_Int(t * t - 0.33f);
  }
  return n > 0 ? n : 0;
}

int32_t Random_Poisson(float mean) {
  if (mean < 0.0f) return Trunc_Int(mean);
  // Poisson_Product_Deviate calls back here only from 87 up, and this line calls it only below 30,
  // so the two cannot recurse without end.
  if (mean < 30.0f) return Poisson_Product_Deviate(mean);
  if (mean < 87.0f) return Poisson_Normal_Deviate(mean, 2, 1);
  if (mean < 500.0f) return Poisson_Normal_Deviate(mean, 3, 1);
  return Poisson_Normal_Deviate(mean, 2, 0);
}

double Log_Gamma_dp(double x) {
  // Gamma has poles here; going on would take the logarithm of zero or divide by a vanishing sine.
  if (x <= 0.0 && std::fabs(x - std::trunc(x)) <= 2.2250738585072014e-308) return 0.0;
  double z = x < 0.0 ? 1.0 - x : x;
  double prod = 1.0;
  // The series below needs a large argument, so z is raised above 10 and the factors passed are
  // divided out again through log(prod). For x = 3.7 the loop multiplies 3.7, 4.7, ... 9.7 and
  // leaves z at 10.7.
  while (z <= 10.0) {
    prod *= z;
    z += 1.0;
  }
  const double t = z - 0.5;
  const double u = 1.0 / (t * t);
  const double l =
      0.9189385332046727 - std::log(prod) +
      t * (std::log(t) - 1.0 +
           u * (-0.04166666666554424 +
                u * (0.002430554511376954 + u * (-0.0007685928044064347 + 0.0005660478426014386 * u))));
  // Reflection: ln|Gamma(x)| = ln|pi / sin(pi x)| - ln Gamma(1 - x); without
  // the absolute value every x in (-1, 0), (-3, -2), ... would give NaN.
  if (x < 0.0) return std::log(3.141592653589793 / std::fabs(std::sin(3.141592653589793 * x))) - l;
  return l;
}

// Adds logarithms, with k! = Gamma(k + 1), so that large factorials cannot overflow. p must lie
// strictly between 0 and 1, or a logarithm is infinite; Binomial_Deviate_Search returns before
// calling with any p outside that range.
float Binomial_Probability(int32_t n, float p, int32_t r) {
  const double nd = n, rd = r;
  const double lp = static_cast<double>(std::log(p));
  const double lq = static_cast<double>(std::log(1.0f - p));
  return static_cast<float>(std::exp(Log_Gamma_dp(nd + 1.0) - Log_Gamma_dp(rd + 1.0) -
                                     Log_Gamma_dp(nd - rd + 1.0) + rd * lp + (nd - rd) * lq));
}

int32_t Binomial_Deviate_Search(int32_t n, float p, bool first) {
  // Degenerate trials have a certain count (and odds of 0 or infinity).
  if (n <= 0 || p <= 0.0f) return 0;
  if (p >= 1.0f) return n;
  if (first || !search.set) {
    // The mode is the whole part of (n + 1)p: n = 30 and p = 0.3 give 9.3, so 9.
    search.r0 = Trunc_Int(static_cast<double>(p * (static_cast<float>(n) + 1.0f)));
    search.pr = Binomial_Probability(n, p, search.r0);
    search.odds = p / (1.0f - p);
    search.set = true;
  }
  // The search runs in real, as the probabilities it subtracts.
  const int32_t r0 = search.r0;
  const float odds = search.odds;
  float u = Random_Uniform();
  // u is spent on the mode first, then on counts alternately below and above it; the count that
  // turns u negative is the result.
  u -= search.pr;
  if (u < 0.0f) return r0;
  float pd = search.pr, pu = search.pr;
  // 64 bits let ru step past n without overflow even for the largest int32_t.
  int64_t rd = r0, ru = r0;
  for (;;) {
    bool moved = false;
    --rd;
    if (rd >= 0) {
      moved = true;
      // Ratio of neighbouring probabilities, with rd already lowered: for n = 10 and p = 0.5, P(4)
      // = P(5) * 5 / 6.
      pd = pd * static_cast<float>(rd + 1) / (static_cast<float>(n - rd) * odds);
      u -= pd;
      if (u < 0.0f) return static_cast<int32_t>(rd);
    }
    ++ru;
    if (ru <= n) {
      moved = true;
      pu = pu * odds * static_cast<float>(n - ru + 1) / static_cast<float>(ru);
      u -= pu;
      if (u < 0.0f) return static_cast<int32_t>(ru);
    }
    // Past both ends with probability left over (rounding): the mode.
    if (!moved) return r0;
  }
}

int32_t Binomial_Deviate_BTPE(int32_t n, float pp, bool first) {
  BTPE_Constants& k = btpe;
  // All constants are for the smaller of p and 1 - p; mirror turns the count back into n - ix when
  // pp is above 0.5.
  const float p = std::fmin(pp, 1.0f - pp);
  if (first || !k.set) {
    k = BTPE_Constants{};
    k.p = p;
    k.q = 1.0f - p;
    k.np = static_cast<float>(n) * p;
    k.inversion = !(k.np > 30.0f);
    if (!k.inversion) {
      const float ffm = k.np + p;
      k.m = Trunc_Int(ffm);
      k.npq = k.np * k.q;
      // For n = 100 and p = 0.5, npq is 25 and 10.975 - 2.3 truncates to 8, so p1 is 8.5 and the
      // triangle runs from 42 to 59 around xm = 50.5.
      k.p1 = static_cast<float>(Trunc_Int(2.195f * std::sqrt(k.npq) - 4.6f * k.q)) + 0.5f;
      k.xm = static_cast<float>(k.m) + 0.5f;
      k.xl = k.xm - k.p1;
      k.xr = k.xm + k.p1;
      k.c = 0.134f + 20.5f / (15.3f + static_cast<float>(k.m));
      float al = (ffm - k.xl) / (ffm - k.xl * p);
      k.ll = al * (1.0f + 0.5f * al);
      al = (k.xr - ffm) / (k.xr * k.q);
      k.lr = al * (1.0f + 0.5f * al);
      k.p2 = k.p1 * (1.0f + 2.0f * k.c);
      k.p3 = k.p2 + k.c / k.ll;
      k.p4 = k.p3 + k.c / k.lr;
    } else {
      k.qn = std::pow(k.q, static_cast<float>(n));
      k.r = p / k.q;
      k.g = k.r * (static_cast<float>(n) + 1.0f);
    }
    k.set = true;
  }
  auto mirror = [&](int32_t ix) { return pp > 0.5f ? n - ix : ix; };

  if (k.inversion) {
    for (;;) {
      int32_t ix = 0;
      float f = k.qn;
      float u = Random_Uniform();
      // The cap stops a search in which rounding has left some of u unspent; a new uniform is then
      // drawn.
      while (u >= f && ix <= 110) {
        u -= f;
        ++ix;
        f *= k.g / static_cast<float>(ix) - k.r;
      }
      if (ix <= 110) return mirror(ix);
    }
  }

  const float fn = static_cast<float>(n);
  for (;;) {
    // u picks a region in proportion to its area and v places the point within it. The triangle
    // lies wholly under the scaled distribution, so its points need no acceptance test.
    const float u = k.p4 * Random_Uniform();
    float v = Random_Uniform();
    int32_t ix;
    if (u <= k.p1) return mirror(Trunc_Int(k.xm - k.p1 * v + u));
    if (u <= k.p2) {
      const float x = k.xl + (u - k.p1) / k.c;
      v = v * k.c + 1.0f - std::fabs(k.xm - x) / k.p1;
      if (!(v > 0.0f && v <= 1.0f)) continue;
      ix = Trunc_Int(x);
    } else if (u <= k.p3) {
      // log(v) is negative, so this steps left from xl by an exponential distance. v is then
      // rescaled to a height under that tail for the common test below.
      ix = Trunc_Int(k.xl + std::log(v) / k.ll);
      if (ix < 0) continue;
      v = v * (u - k.p2) * k.ll;
    } else {
      ix = Trunc_Int(k.xr - std::log(v) / k.lr);
      if (ix > n) continue;
      v = v * (u - k.p3) * k.lr;
    }
    const int64_t kd = ix > k.m ? int64_t{ix} - k.m : int64_t{k.m} - ix;
    const float kf = static_cast<float>(kd);
    // Here the ratio P(ix)/P(m) is multiplied out term by term: m = 50 and ix = 52 take two
    // factors. Other distances use the logarithmic bounds below.
    if (kd <= 20 || kf >= k.npq / 2.0f - 1.0f) {
      const float r = k.p / k.q;
      const float g = (fn + 1.0f) * r;
      float f = 1.0f;
      if (k.m < ix) {
        for (int64_t i = int64_t{k.m} + 1; i <= ix; ++i) f *= g / static_cast<float>(i) - r;
      } else if (k.m > ix) {
        for (int64_t i = int64_t{ix} + 1; i <= k.m; ++i) f /= g / static_cast<float>(i) - r;
      }
      if (v <= f) return mirror(ix);
      continue;
    }
    // ynorm is the normal approximation to the log ratio and amaxp its margin. Only a v between
    // the two limits pays for the Stirling formula.
    const float amaxp = (kf / k.npq) * ((kf * (kf / 3.0f + 0.625f) + 0.1666667f) / k.npq + 0.5f);
    const float ynorm = -kf * kf / (2.0f * k.npq);
    const float alv = std::log(v);
    if (alv < ynorm - amaxp) return mirror(ix);
    if (alv > ynorm + amaxp) continue;
    const float x1 = static_cast<float>(ix) + 1.0f;
    const float f1 = static_cast<float>(k.m) + 1.0f;
    const float z = fn + 1.0f - static_cast<float>(k.m);
    const float w = fn - static_cast<float>(ix) + 1.0f;
    auto st = [](float y) {
      const float y2 = y * y;
      return (13860.0f - (462.0f - (132.0f - (99.0f - 140.0f / y2) / y2) / y2) / y2) / y / 166320.0f;
    };
    const float bound = k.xm * std::log(f1 / x1) + (fn - static_cast<float>(k.m) + 0.5f) * std::log(z / w) +
                        static_cast<float>(ix - k.m) * std::log(w * k.p / (x1 * k.q)) + st(f1) + st(z) +
                        st(x1) + st(w);
    if (alv <= bound) return mirror(ix);
  }
}

void Neg_Binomial_Deviate(float sk, float p, int32_t& fn_val) {
  Init_Err_Random();
  // The negated form refuses NaN arguments too.
  if (!(sk > 0.0f && p > 0.0f && p < 1.0f)) {
    Set_Err_Random("impermissible distribution parameter values");
    return;
  }
  int64_t count = 0;
  // For large p the whole part of sk is drawn as a sum of geometric counts, leaving the fraction
  // to the search below. With p = 0.75, u = 0.5 adds trunc(2.41) = 2. If no fraction is left, pk
  // starts at 1 and x stays 0.
  if (p > 0.7f) {
    const float lp = std::log(p);
    const int32_t steps = Trunc_Int(sk);
    for (int32_t i = 0; i < steps; ++i) {
      float u;
      do u = Random_Uniform();
      while (u <= 0.0f);
      count += Trunc_Int(std::log(u) / lp);
    }
    sk = sk - std::trunc(sk);
  }
  // Keeps the starting term (1-p)^sk a normal single. For p = 0.5 the limit is about 126, so sk =
  // 200 is refused.
  if (sk > -87.3365479f / std::log(1.0f - p)) {
    Set_Err_Random(" P Is Too Large For This Value Of Sk");
    return;
  }
  float pk = std::pow(1.0f - p, sk);
  int64_t x = 0;
  float u = Random_Uniform();
  // pk can underflow to zero in a long tail; the count then stops there.
  while (u >= pk && pk > 0.0f) {
    ++x;
    u -= pk;
    pk = pk * p * (sk + static_cast<float>(x) - 1.0f) / static_cast<float>(x);
  }
  fn_val = Saturate(static_cast<double>(count + x));
}

void Random_Permutation(std::span<int32_t> order) {
  const int64_t n = static_cast<int64_t>(order.size());
  for (int64_t i = 0; i < n; ++i) order[i] = static_cast<int32_t>(i + 1);
  // Place i is swapped with a random place in 1..i and not touched again. With i = 10, u = 0.37
  // gives 4.7, so j = 4.
  for (int64_t i = n; i >= 2; --i) {
    int64_t j = Trunc_Int(static_cast<double>(Random_Uniform() * static_cast<float>(i) + 1.0f));
    // u*i rounds up to i for large i; j must stay within 1..i.
    if (j > i) j = i;
    if (j < i) std::swap(order[i - 1], order[j - 1]);
  }
}

}  // namespace vdl::random
