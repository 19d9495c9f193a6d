/*
 * Computes a pair distribution pattern from structure-function data by a direct sine sum over Q
 * for each r in the pattern, optionally damped by an r-dependent window. Separately, it splits
 * packed 64-bit pair codes into their integer fields.
 */
#include "nanopair/pdf/transform.hpp"

#include <cmath>
#include <numbers>

#include "nanopair/job/fatal.hpp"
#include "nanopair/pdf/envelope.hpp"
#include "platform/records/records.hpp"

namespace nanopair::pdf {

// The caller fills pattern.X first, since it fixes the r values and the length of Yobs. Bad input
// returns false with only message changed; success leaves message alone.
bool Transform_Data_To_PDF(std::span<const float> q, std::span<const float> y, job::PDF_Pattern& pattern,
                           std::string& message) {
  if (q.size() < 2 || q.size() != y.size()) {
    message = " => The structure-function data need at least two rows of Q and S(Q) - 1";
    return false;
  }
  const float t0 = Cpu_Time();
  job::Screen(" => Fourier transforming the data... please be patient!");
  const std::size_t n = q.size(), npts = pattern.X.size();
  // The first spacing serves as the integration step for every row, so Q must be evenly spaced.
  const float dq = q[1] - q[0];
  // A Qmax below 0.1 counts as unset and takes the last Q.
  if (pattern.Termination && pattern.Qmax < 0.1f) pattern.Qmax = q[n - 1];
  const float a = pattern.Modif[0], b = pattern.Modif[1], c = pattern.Modif[2];
  const float two_pi_over_qn = static_cast<float>(2.0 * std::numbers::pi / static_cast<double>(q[n - 1]));
  std::vector<float> f(n);
  // These factors don't depend on r, so they are computed once, outside the loop over r.
  for (std::size_t i = 0; i < n; ++i) f[i] = q[i] * dq * y[i];
  std::vector<float> g(npts, 0.0f);
  for (std::size_t k = 0; k < npts; ++k) {
    const float r = pattern.X[k];
    // b acts as a squared full width: at r - c = sqrt(b)/2 the exponential is exp(-0.693) = 0.5,
    // so delta is reduced by the fraction a/2.
    const float delta = pattern.Modif_On
                            ? two_pi_over_qn * (1.0f - a * std::exp(-2.7725887f * (r - c) * (r - c) / b))
                            : 0.0f;
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      float w = 1.0f;
      if (pattern.Modif_On) {
        // 3 (sin x - x cos x) / x^3, whose limit at x = 0 is 1.
        const float x = q[i] * delta;
        // Near zero the closed form loses its digits to cancellation and becomes 0/0 at x = 0,
        // hence the series.
        w = std::fabs(x) < 1.0e-3f ? 1.0f - x * x / 10.0f
                                   : 3.0f * (std::sin(x) - x * std::cos(x)) / (x * x * x);
      }
      sum += f[i] * std::sin(q[i] * r) * w;
    }
    g[k] = static_cast<float>(2.0 / std::numbers::pi * static_cast<double>(sum));
  }
  pattern.Yobs = g;
  float factor = 1.0f;
  std::string unit;
  const float e = Cpu_Time() - t0;
  Get_Time_Unit(e, factor, unit);
  job::Screen(
      records::Formatted_Text("(a,f10.2,a)", {" => CPU-time used to calculate FT: ", e * factor, unit}));
  return true;
}

// Fields take 10, 10, 20 and 14 bits from the low end; bits 54 and up are ignored. Code 3077 = 3 *
// 1024 + 5 gives 5, 3, 0, 0.
Pair_Code_Fields Unpack_Pair_Code(uint64_t code) {
  return {static_cast<int32_t>(code & 1023u), static_cast<int32_t>((code >> 10) & 1023u),
          static_cast<int32_t>((code >> 20) & 1048575u), static_cast<int32_t>((code >> 40) & 16383u)};
}

// Output keeps the input order, one entry per code.
std::vector<Pair_Code_Fields> Unpack_Pair_Codes(std::span<const uint64_t> codes) {
  std::vector<Pair_Code_Fields> out;
  out.reserve(codes.size());
  for (const uint64_t c : codes) out.push_back(Unpack_Pair_Code(c));
  return out;
}

}  // namespace nanopair::pdf
