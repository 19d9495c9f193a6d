// The pseudo-Voigt profile, its width law and the segment-wise broadening.
#include "vdl/peak_profiles/pseudo_voigt.hpp"

#include <algorithm>
#include <cmath>

namespace vdl::peak_profiles {

// H is the full width at half maximum whatever eta is: at x = H/2, r is 0.25, the exponential is
// exp(-0.693) = 0.5 and the Lorentzian factor is 1/(1 + 1) = 0.5.
float Pseudo_Voigt_Profile(float x, std::span<const float, 2> par) {
  const float H = par[0];
  const float eta = par[1];
  const float r = x * x / (H * H);
  return (1.0f - eta) * (0.93943727f / H) * std::exp(-2.7725887f * r) +
         eta * (0.63661975f / H) / (1.0f + 4.0f * r);
}

// With hl = 0 the sum is hg^5, so H returns hg itself. With hg = 0, q is 1 and the cubic gives
// 0.11116 - 0.47719 + 1.36603 = 1. Two zero widths give H = 0, and the test on H keeps q from
// being 0/0.
Voigt_Width Total_Width(float hg, float hl) {
  const float g2 = hg * hg, l2 = hl * hl;
  const float sum = g2 * g2 * hg + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * hg * l2 +
                    4.47163f * g2 * l2 * hl + 0.07842f * hg * l2 * l2 + l2 * l2 * hl;
  Voigt_Width out;
  out.H = std::pow(sum, 0.2f);
  const float q = out.H > 0.0f ? hl / out.H : 0.0f;
  out.eta = std::max(((0.11116f * q - 0.47719f) * q + 1.36603f) * q, 1.0e-6f);
  return out;
}

Point_Widths Widths_At(const Width_Law& law, double lambda, double theta) {
  constexpr double pi = 3.141592653589793;
  constexpr double rad2deg = 57.29577951308232;
  const double four_ln2 = 4.0 * std::log(2.0);
  const float Gs = static_cast<float>(four_ln2 * lambda * lambda * rad2deg * rad2deg /
                                      (pi * law.Dg * law.Dg));
  // Size terms shrink as the sizes grow: lambda 1.54 and Dl 100000 give about 0.00056 degrees.
  const float Ls = static_cast<float>(2.0 * lambda * rad2deg / (pi * law.Dl));
  const float t = static_cast<float>(std::tan(theta));
  const float c = static_cast<float>(std::cos(theta));
  Point_Widths out;
  out.hg2 = static_cast<float>((law.u * t + law.v) * t + law.w + Gs / (static_cast<double>(c) * c));
  // A negative square leaves hg at 0, so callers must test hg2 to tell a refused law from a true
  // zero width.
  out.hg = out.hg2 >= 0.0f ? std::sqrt(out.hg2) : 0.0f;
  out.hl = static_cast<float>(law.x * t + Ls / static_cast<double>(c));
  return out;
}

bool PV_Segment_Broadening(std::span<const double> spec_in, std::span<const float> two_theta,
                           std::span<double> spec_out, const Width_Law& law, double lambda,
                           std::span<const int32_t> seg_bounds, bool unbroadened, int32_t* first_bad) {
  // This comes before the law is looked at, so a copy succeeds even with a law that would be
  // refused.
  if (unbroadened) {
    std::copy_n(spec_in.begin(), std::min(spec_in.size(), spec_out.size()), spec_out.begin());
    return true;
  }
  constexpr double deg2rad = 0.017453292519943295;
  const auto n = static_cast<int32_t>(std::min({spec_in.size(), two_theta.size(), spec_out.size()}));
  const auto inside = [n](int32_t i) { return i >= 0 && i < n; };
  // Every width first: a law without a real width refuses the whole pattern.
  for (std::size_t s = 0; s + 1 < seg_bounds.size(); ++s)
    for (int32_t j = seg_bounds[s]; j <= seg_bounds[s + 1]; ++j) {
      if (!inside(j)) continue;
      const Point_Widths w = Widths_At(law, lambda, two_theta[j] * deg2rad / 2.0);
      // The negated comparison also catches a total width that is zero or not a number.
      if (w.hg2 < 0.0f || !(Total_Width(w.hg, w.hl).H > 0.0f)) {
        if (first_bad) *first_bad = j;
        return false;
      }
    }
  // Clearing comes before spec_in is read, so the two spans must not overlap. Elements of spec_out
  // past n keep their values.
  std::fill(spec_out.begin(), spec_out.begin() + n, 0.0);
  for (std::size_t s = 0; s + 1 < seg_bounds.size(); ++s) {
    const int32_t first = std::max(seg_bounds[s], 0);
    const int32_t last = std::min(seg_bounds[s + 1], n - 1);
    for (int32_t j = first; j <= last; ++j) {
      const Point_Widths w = Widths_At(law, lambda, two_theta[j] * deg2rad / 2.0);
      const Voigt_Width shape = Total_Width(w.hg, w.hl);
      const float par[2] = {shape.H, shape.eta};
      // The width belongs to the source j, not to the receiving point m, and the cost grows with
      // the square of the segment's length.
      for (int32_t m = first; m <= last; ++m)
        spec_out[m] += Pseudo_Voigt_Profile(two_theta[m] - two_theta[j], std::span<const float, 2>(par)) *
                       spec_in[j];
    }
  }
  return true;
}

}  // namespace vdl::peak_profiles
