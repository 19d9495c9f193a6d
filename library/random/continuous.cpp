/*
 * Turns uniform draws into deviates of other distributions, by inverting a formula or by proposing
 * values and rejecting some until one passes. Gamma_Deviate picks a routine by shape and
 * Chi2_Deviate doubles its result, while MV_Normal_Deviate combines draws of Normal_Deviate
 * through a triangular factor. Set-up constants live in file-level structs that later calls reuse,
 * so a result can depend on the calls before it. Rejection makes the number of uniforms used per
 * deviate vary.
 */
#include "vdl/random/continuous.hpp"

#include <array>
#include <cmath>

#include "vdl/random/state.hpp"
#include "vdl/random/uniform.hpp"

namespace vdl::random {
namespace {

constexpr float Tiny = 1.1754944e-38f;  // smallest normal single
constexpr float Huge = 3.4028235e38f;   // largest single
constexpr float Pi = 3.1415927f;

struct Gamma_Large_Constants {
  bool set = false;
  float b = 0, c = 0;
} gamma_large;

struct Gamma_Small_Constants {
  bool set = false;
  float a = 0, p = 0, c = 0, uf = 0, vr = 0, d = 0;
} gamma_small;

struct Beta_Constants {
  bool set = false, swap = false;
  float r = 0, alpha = 0, delta = 0, s = 0, gamma = 0;
} beta;

// m doubles as the key of the kept constants; its initial 0 matches no request, because m < 1 is
// refused first.
struct Student_Constants {
  int32_t m = 0;
  float s = 0, e = 0, a = 0, f = 0, c = 0;
} student;

struct Inverse_Gauss_Constants {
  bool set = false;
  float e = 0, d = 0, c = 0, f = 0;
} inverse_gauss;

struct Von_Mises_Constants {
  bool set = false;
  int32_t nk = 0;
  std::array<float, 22> x0{};  // x0[1..nk+1]
  std::array<float, 21> p{};   // p[1..nk]
} von_mises;

}  // namespace

// Accepts v/u inside an inner quadratic bound, rejects outside an outer one and takes the
// logarithm only between them. A draw of u = 0 is never returned: q is then at least about
// 0.275978, just above the inner bound, and the last test compares with a NaN.
float Normal_Deviate() {
  for (;;) {
    const float u = Random_Uniform();
    float v = Random_Uniform();
    v = 1.7156f * (v - 0.5f);
    const float x = u - 0.449871f;
    const float y = std::fabs(v) + 0.386595f;
    const float q = x * x + y * (0.19600f * y - 0.25472f * x);
    if (q < 0.27597f) return v / u;
    if (q > 0.27846f) continue;
    if (v * v < -4.0f * std::log(u) * u * u) return v / u;
  }
}

float Exponential_Deviate() {
  float u;
  // Zero is drawn again because its logarithm is infinite.
  do u = Random_Uniform();
  while (u <= 0.0f);
  return -std::log(u);
}

// Shape 1 gives the exponential itself and shape 2 its square root.
float Weibull_Deviate(float a) {
  float u;
  do u = Random_Uniform();
  while (u <= 0.0f);
  return std::pow(-std::log(u), 1.0f / a);
}

float Cauchy_Deviate() {
  for (;;) {
    const float g = 2.0f * (Random_Uniform() - 0.5f);
    const float h = 2.0f * (Random_Uniform() - 0.5f);
    // Only points inside the unit circle are kept, which makes their direction uniform and the
    // ratio Cauchy. The lower limit on h keeps it clear of a division by zero.
    if (std::fabs(h) >= Tiny && g * g + h * h < 1.0f) return g / h;
  }
}

void Gamma_Deviate_Large(float s, bool first, float& fn_val) {
  Init_Err_Random();
  // Written as a negation so that a shape that is not a number is refused too.
  if (!(s > 1.0f)) {
    Set_Err_Random("Impermissible Shape Parameter Value");
    return;
  }
  if (first || !gamma_large.set) {
    gamma_large.b = s - 1.0f;
    gamma_large.c = std::sqrt(3.0f * s - 0.75f);
    gamma_large.set = true;
  }
  const float b = gamma_large.b, c = gamma_large.c;
  for (;;) {
    const float u = Random_Uniform();
    const float w = u - u * u;
    // w is u(1 - u), zero at either end of the range, and is divided by next.
    if (w <= 0.0f) continue;
    const float y = (u - 0.5f) * c / std::sqrt(w);
    const float x = b + y;
    if (x <= 0.0f) continue;
    const float v = Random_Uniform();
    const float z = 64.0f * w * w * w * v * v;
    // The tests run from cheap to costly. z can underflow to zero, which counts as acceptance
    // because its logarithm would be minus infinity.
    if (z <= 0.0f || x - 2.0f * y * y > x * z || std::log(z) < 2.0f * (b * std::log(x / b) - y)) {
      fn_val = x;
      return;
    }
  }
}

void Gamma_Deviate_Small(float s, bool first, float& fn_val) {
  Init_Err_Random();
  if (!(s > 0.0f && s < 1.0f)) {
    Set_Err_Random("Shape Parameter Value Outside Permitted Range");
    return;
  }
  if (first || !gamma_small.set) {
    // Built in a local copy and stored only when complete, so a refused shape leaves the kept
    // constants as they were.
    Gamma_Small_Constants k;
    k.a = 1.0f - s;
    k.p = k.a / (k.a + s * std::exp(-k.a));
    if (s < Tiny) {
      Set_Err_Random("Shape Parameter Value Too Small");
      return;
    }
    k.c = 1.0f / s;
    // Below this draw the power branch would give x under Tiny: at r = uf, x = a * (Tiny / a) =
    // Tiny. Such draws return 0.
    k.uf = k.p * std::pow(Tiny / k.a, s);
    k.vr = 1.0f - Tiny;
    k.d = k.a * std::log(k.a);
    k.set = true;
    gamma_small = k;
  }
  const Gamma_Small_Constants& k = gamma_small;
  for (;;) {
    float r = Random_Uniform();
    // In single precision 1 - Tiny rounds to 1, so this drops only r = 1, whose logarithm of zero
    // would follow in the tail branch.
    if (r >= k.vr) continue;
    float x, w;
    if (r > k.p) {
      x = k.a - std::log((1.0f - r) / (1.0f - k.p));
      w = k.a * std::log(x) - k.d;
    } else if (r > k.uf) {
      x = k.a * std::pow(r / k.p, k.c);
      w = x;
    } else {
      fn_val = 0.0f;
      return;
    }
    r = Random_Uniform();
    // The target is r < exp(-w). As exp(-w) >= 1 - w, the first test accepts at once; as exp(-w)
    // <= 1/(1 + w), failing the product test rejects without a logarithm.
    if (w < 1.0f - r || r <= 0.0f || ((1.0f + w) * r < 1.0f && w < -std::log(r))) {
      fn_val = x;
      return;
    }
  }
}

// The two routines keep separate constants, so first = true refreshes only the branch taken, and s
// = 1 touches neither.
void Gamma_Deviate(float s, bool first, float& fn_val) {
  Init_Err_Random();
  if (!(s > 0.0f)) {
    Set_Err_Random("Shape Parameter Value Must Be Positive");
    return;
  }
  if (s > 1.0f)
    Gamma_Deviate_Large(s, first, fn_val);
  else if (s < 1.0f)
    Gamma_Deviate_Small(s, first, fn_val);
  else
    fn_val = Exponential_Deviate();
}

void Chi2_Deviate(int32_t ndf, bool first, float& fn_val) {
  // The local g keeps fn_val untouched when the shape is refused. Two degrees of freedom give
  // shape 1, that is, twice an exponential.
  float g = 0.0f;
  Gamma_Deviate(0.5f * static_cast<float>(ndf), first, g);
  if (!Err_Random) fn_val = 2.0f * g;
}

void Beta_Deviate(float aa, float bb, bool first, float& fn_val) {
  Init_Err_Random();
  if (!(aa > 0.0f && bb > 0.0f)) {
    Set_Err_Random("Impermissible Shape Parameter Value(s)");
    return;
  }
  if (first || !beta.set) {
    // Works with a as the smaller shape and mirrors the result at the end. For shapes 2 and 5, a =
    // 2, b = 5 and r = 2.5; the middle draw v = 0 gives x = 2.5/3.5 = 0.714, returned as 0.286.
    beta.swap = aa < bb;
    const float a = beta.swap ? aa : bb;
    const float b = beta.swap ? bb : aa;
    beta.r = b / a;
    beta.alpha = a + b;
    if (a > 1.0f) {
      beta.delta = 1.0f;
      beta.s = std::sqrt((2.0f * a * b - beta.alpha) / (beta.alpha - 2.0f));
      beta.gamma = b + beta.s;
    } else {
      beta.s = a;
      // The value of u1 at which w would reach Huge; larger draws take the branch that sets x to
      // 1, so w does not overflow.
      beta.delta = 1.0f / (1.0f + std::pow(b / (Huge * a), a));
      beta.gamma = b + a;
    }
    beta.set = true;
  }
  const Beta_Constants& k = beta;
  float x;
  for (;;) {
    const float u1 = Random_Uniform();
    const float u2 = Random_Uniform();
    if (u1 < Tiny) continue;
    const float z = u1 * u1 * u2;
    if (z <= 0.0f) continue;
    if (u1 < k.delta) {
      const float v = std::log(u1 / (1.0f - u1)) / k.s;
      const float w = k.r * std::exp(v);
      const float t = k.alpha * std::log((1.0f + k.r) / (1.0f + w)) - 1.3862944f + k.gamma * v;
      x = w / (1.0f + w);
      // log(z) lies between 1 - 1/z and z - 1, so these two tests settle many draws before the
      // logarithm is needed.
      if (z - 1.0f <= t) break;
      if (z - z * t > 1.0f) continue;
      if (std::log(z) <= t) break;
    } else {
      // The same acceptance test in the limit of very large w, where it no longer depends on u1.
      if (4.0f * z > std::pow(1.0f + 1.0f / k.r, k.alpha)) continue;
      x = 1.0f;
      break;
    }
  }
  fn_val = k.swap ? 1.0f - x : x;
}

void Student_T_Deviate(int32_t m, float& fn_val) {
  Init_Err_Random();
  if (m < 1) {
    Set_Err_Random("Impermissible Degrees Of Freedom");
    return;
  }
  Student_Constants& k = student;
  if (m != k.m) {
    k.s = static_cast<float>(m);
    k.e = -0.25f * (1.0f + k.s);
    k.a = 4.0f / std::pow(1.0f + 1.0f / k.s, k.e);
    k.f = 16.0f / k.a;
    // One degree of freedom is set apart because the general formula divides by m - 1.
    k.c = m == 1 ? 1.0f : std::pow((1.0f + k.s) / (k.s - 1.0f), k.e) * std::sqrt(2.0f * k.s / (k.s - 1.0f));
    k.m = m;
  }
  for (;;) {
    float u;
    do u = Random_Uniform();
    while (u <= 0.0f);
    const float v = Random_Uniform();
    const float x = (2.0f * v - 1.0f) * k.c / u;
    const float x2 = x * x;
    if (x2 <= 5.0f - k.a * u) {
      fn_val = x;
      return;
    }
    // The quick rejection bound holds only from three degrees of freedom on:
    // below that it cuts into the acceptance region near x = 0.
    if (k.m >= 3 && (3.0f + x2) * u > k.f) continue;
    if (u <= std::pow(1.0f + x2 / k.s, k.e)) {
      fn_val = x;
      return;
    }
  }
}

void Inverse_Gauss_Deviate(float h, float b, bool first, float& fn_val) {
  Init_Err_Random();
  if (!(h >= 0.0f && b > 0.0f)) {
    Set_Err_Random("Impermissible Distribution Parameter Values");
    return;
  }
  if (first || !inverse_gauss.set) {
    if (h > 4.6116857e18f * b) {
      Set_Err_Random("The Ratio H:B Is Too Small");
      return;
    }
    const float hp = h + 1.0f, hm = h - 1.0f;
    const float ym = (std::sqrt(hp * hp + b * b) - hp) / b;
    if (!(ym >= Tiny)) {
      Set_Err_Random("The Value Of B Is Too Small");
      return;
    }
    Inverse_Gauss_Constants k;
    k.c = -0.25f * b;
    k.d = 0.5f * hm;
    // xm is the mode of the density. c and d are half its exponents because the method bounds the
    // square root of the density, and f makes the logarithm zero at x = xm.
    const float xm = (std::sqrt(b * b + hm * hm) + hm) / b;
    const float r = xm + 1.0f / xm;
    k.e = std::pow(ym * xm, -0.5f * h) * std::exp(-k.c * (r - ym - 1.0f / ym)) * std::sqrt(xm / ym);
    // A bound that is not a finite normal number would reject every draw.
    if (!(k.e >= Tiny) || !std::isfinite(k.e)) {
      Set_Err_Random("The Value Of H Is Too Large");
      return;
    }
    k.f = -k.d * std::log(xm) - r * k.c;
    k.set = true;
    inverse_gauss = k;
  }
  const Inverse_Gauss_Constants& k = inverse_gauss;
  for (;;) {
    float u;
    do u = Random_Uniform();
    while (u <= 0.0f);
    const float v = Random_Uniform();
    const float x = v * k.e / u;
    // v = 0 gives x = 0, which has neither a reciprocal nor a logarithm for the next test.
    if (x <= 0.0f) continue;
    if (std::log(u) < k.c * (x + 1.0f / x) + k.f + k.d * std::log(x)) {
      fn_val = x;
      return;
    }
  }
}

// Bad sizes are reported through Err_Random and leave ier as it was, so check that flag first; a
// matrix that is not positive sets only ier. With first false d is not read, yet its length is
// still checked.
void MV_Normal_Deviate(int32_t n, std::span<const float> h, std::span<const float> d, std::span<float> f,
                       bool first, std::span<float> x, int32_t& ier) {
  Init_Err_Random();
  if (n <= 0) {
    Set_Err_Random("Size Of Vector Is Non Positive");
    return;
  }
  // 64-bit, because n(n + 1) passes the 32-bit range from n = 46341.
  const int64_t nn = n;
  const std::size_t packed = static_cast<std::size_t>(nn * (nn + 1) / 2);
  const std::size_t un = static_cast<std::size_t>(nn);
  if (h.size() < un || x.size() < un || d.size() < packed || f.size() < packed) {
    Set_Err_Random("Arrays Too Short For The Size Of Vector");
    return;
  }
  // 1-based packed positions.
  auto D = [&](int64_t i, int64_t j) { return d[static_cast<std::size_t>(i * (i - 1) / 2 + j - 1)]; };
  // For n = 3 column 1 takes indices 0 to 2, column 2 takes 3 and 4, and column 3 takes 5.
  auto L = [&](int64_t i, int64_t j) -> float& {
    return f[static_cast<std::size_t>((j - 1) * (2 * nn - j + 2) / 2 + (i - j))];
  };
  if (first) {
    for (int64_t j = 1; j <= nn; ++j) {
      float t = D(j, j);
      for (int64_t k = 1; k < j; ++k) t -= L(j, k) * L(j, k);
      // A zero pivot is allowed only in the last column, where nothing is
      // divided by it.
      if (t < 0.0f || (t == 0.0f && j < nn)) {
        // f may already hold the earlier columns, so a failed factorisation must not be followed
        // by a call with first false.
        ier = 1;
        return;
      }
      L(j, j) = std::sqrt(t);
      for (int64_t i = j + 1; i <= nn; ++i) {
        float s = D(i, j);
        for (int64_t k = 1; k < j; ++k) s -= L(i, k) * L(j, k);
        L(i, j) = s / L(j, j);
      }
    }
  }
  ier = 0;
  for (int64_t i = 0; i < nn; ++i) x[i] = h[i];
  for (int64_t j = 1; j <= nn; ++j) {
    const float z = Normal_Deviate();
    // Column j of the factor reaches only rows j and below; sharing z between those rows gives
    // them their covariance.
    for (int64_t i = j; i <= nn; ++i) x[i - 1] += z * L(i, j);
  }
}

void Exp_Cos_Integral(float a, float b, float& result, double k) {
  static constexpr double t[3] = {0.238619186083197, 0.661209386466265, 0.932469514203152};
  static constexpr double w[3] = {0.467913934572691, 0.360761573048139, 0.17132449237917};
  const double c = (static_cast<double>(a) + b) / 2.0;
  const double h = (static_cast<double>(b) - a) / 2.0;
  double sum = 0.0;
  for (int i = 0; i < 3; ++i)
    sum += w[i] * (std::exp(k * std::cos(c + h * t[i])) + std::exp(k * std::cos(c - h * t[i])));
  result = static_cast<float>(h * sum);
}

void random_von_Mises(float k, bool first, float& fn_val) {
  Init_Err_Random();
  Von_Mises_Constants& vm = von_mises;
  if (first || !vm.set) {
    // Computed and checked in double before the cast, since a huge or NaN value has no int32_t
    // result. k = 9.9 gives 20 intervals, the most the arrays hold; k = 10 gives 21 and is
    // refused.
    const double nk = std::trunc(2.0 * static_cast<double>(k) + 1.0);
    if (!(k >= 0.0f) || !(nk <= 20.0)) {
      Set_Err_Random("Error in argument k for random_von_Mises");
      return;
    }
    vm.nk = static_cast<int32_t>(nk);
    vm.x0[1] = 0.0f;
    if (k > 0.5f) {
      float sum = 0.0f;
      for (int32_t j = 1; j <= vm.nk - 1; ++j) {
        // Interval ends lie where k(1 - cos x) reaches 1, 2 and so on. For k = 2 they are pi/3,
        // pi/2, 2pi/3 and pi, and the fifth interval is empty.
        vm.x0[j + 1] = std::acos(1.0f - static_cast<float>(j) / k);
        Exp_Cos_Integral(vm.x0[j], vm.x0[j + 1], vm.p[j], k);
        sum += vm.p[j];
      }
      vm.x0[vm.nk + 1] = Pi;
      Exp_Cos_Integral(vm.x0[vm.nk], Pi, vm.p[vm.nk], k);
      sum += vm.p[vm.nk];
      for (int32_t j = 1; j <= vm.nk; ++j) vm.p[j] /= sum;
    } else {
      vm.p[1] = 1.0f;
      vm.x0[2] = Pi;
      for (int32_t j = 2; j <= vm.nk; ++j) {
        vm.p[j] = 0.0f;
        vm.x0[j + 1] = Pi;
      }
    }
    vm.set = true;
  }

  float rem = Random_Uniform();
  int32_t j = 1;
  for (;; ++j) {
    rem -= vm.p[j];
    // Stopping at the last interval keeps j in range when rounding leaves the probabilities
    // summing to slightly less than 1.
    if (rem < 0.0f || j == vm.nk) break;
  }
  // What is left of the draw gives the position inside the chosen interval, saving a uniform; the
  // clamp absorbs rounding.
  float r = -rem / vm.p[j];
  r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
  for (;;) {
    const float x = vm.x0[j] + r * (vm.x0[j + 1] - vm.x0[j]);
    const float y = (k + 1.0f - static_cast<float>(j)) - k * std::cos(x);
    float w = y, v = Random_Uniform();
    int32_t runs = 1;
    // A falling run of uniforms started from y has odd length with probability exp(-y), so x is
    // accepted without an exponential. For y = 0.5 that is about 0.607.
    while (v <= w) {
      w = v;
      ++runs;
      v = Random_Uniform();
    }
    if (runs % 2 == 0) {
      // A rejection redraws only the position: p[j] already accounts for the interval's full
      // share, so choosing j again would bias the result.
      r = Random_Uniform();
      continue;
    }
    // v ended the run by exceeding w, so its place between w and 1 is again uniform and picks the
    // sign.
    const float t = (v - w) / (1.0f - w);
    fn_val = t < 0.5f ? -x : x;
    return;
  }
}

}  // namespace vdl::random
