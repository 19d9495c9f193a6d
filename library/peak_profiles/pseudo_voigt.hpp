#pragma once
// The area-normalised pseudo-Voigt of powder and streak calculators, its
// width law (Gaussian u, v, w and size terms, Lorentzian x and size terms,
// joined into one total width and mixing by the five-term polynomial) and
// the broadening of a pattern made of segments, each point spread over its
// own segment. Profile arithmetic in single precision, sums in double.
#include <cstdint>
#include <span>

namespace vdl::peak_profiles {

// Normalised pseudo-Voigt at offset x from the centre; par[0] is the total
// full width at half maximum H (non-zero), par[1] the mixing eta.
float Pseudo_Voigt_Profile(float x, std::span<const float, 2> par);

// Total width H and mixing eta (not below 1e-6) of a Gaussian width hg and
// a Lorentzian width hl.
struct Voigt_Width {
  float H = 0.0f;
  float eta = 0.0f;
};
Voigt_Width Total_Width(float hg, float hl);

// The width law: HG^2 = (u tan + v) tan + w + size_g / cos^2 and
// HL = x tan + size_l / cos, widths in degrees of 2 theta.
struct Width_Law {
  double u = 0.0, v = 0.0, w = 0.0, x = 0.0;
  double Dg = 0.0, Dl = 0.0;  // crystallite sizes, angstrom
};

// The Gaussian and Lorentzian widths at the Bragg angle theta (radians) for
// the wavelength lambda; hg2 is HG squared before the root (negative when
// the law has no real width there).
struct Point_Widths {
  float hg2 = 0.0f;
  float hg = 0.0f;
  float hl = 0.0f;
};
Point_Widths Widths_At(const Width_Law& law, double lambda, double theta);

// Broadens spec_in (points 0..n-1 at two_theta degrees) into spec_out,
// segment by segment: segment s runs from seg_bounds[s] to seg_bounds[s+1]
// (0-based, inclusive; neighbours share their boundary point, which is a
// source in both). Each point of a segment is spread over that segment with
// the pseudo-Voigt of its own widths (a density per degree). Points outside
// every segment are 0. With unbroadened the input is copied. False, with
// spec_out untouched, when the law gives no real Gaussian width at some
// point of a segment (first_bad receives that point); nothing is added then.
bool PV_Segment_Broadening(std::span<const double> spec_in, std::span<const float> two_theta,
                           std::span<double> spec_out, const Width_Law& law, double lambda,
                           std::span<const int32_t> seg_bounds, bool unbroadened,
                           int32_t* first_bad = nullptr);

}  // namespace vdl::peak_profiles
