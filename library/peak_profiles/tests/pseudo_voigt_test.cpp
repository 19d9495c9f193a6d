// The pseudo-Voigt profile and the segment-wise broadening: the profile's
// area, width and mixing, the segments sharing their boundary point, and a
// width law without a real width refused before anything is added.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vdl/peak_profiles/pseudo_voigt.hpp"

namespace {

namespace pp = vdl::peak_profiles;

TEST(PseudoVoigt, ProfileHasUnitAreaAndItsWidth) {
  for (const float eta : {0.0f, 0.4f, 1.0f}) {
    const float par[2] = {0.2f, eta};
    const std::span<const float, 2> p(par);
    double area = 0.0;
    for (int i = -200000; i <= 200000; ++i)
      area += pp::Pseudo_Voigt_Profile(static_cast<float>(i * 1e-4), p) * 1e-4;
    // The Lorentzian tails beyond +-20 widths hold 2/(pi 200) of its area.
    EXPECT_NEAR(area, 1.0 - eta * 2.0 / (3.14159265 * 200.0), 2e-4) << eta;
    EXPECT_NEAR(pp::Pseudo_Voigt_Profile(0.1f, p) / pp::Pseudo_Voigt_Profile(0.0f, p), 0.5, 1e-5) << eta;
  }
  // A pure Gaussian width gives eta 1e-6, a pure Lorentzian eta 1.
  EXPECT_FLOAT_EQ(pp::Total_Width(0.3f, 0.0f).eta, 1.0e-6f);
  EXPECT_NEAR(pp::Total_Width(0.0f, 0.3f).eta, 1.0f, 1e-5);
  EXPECT_NEAR(pp::Total_Width(0.0f, 0.3f).H, 0.3f, 1e-6);
}

TEST(PseudoVoigt, SegmentsShareTheirBoundaryAndRefuseComplexWidths) {
  const int n = 21;
  std::vector<double> in(n, 0.0), out(n, -1.0);
  std::vector<float> tth(n);
  for (int i = 0; i < n; ++i) tth[i] = 30.0f + 0.05f * static_cast<float>(i);
  in[10] = 1.0;
  const pp::Width_Law law{0.0, 0.0, 0.01, 0.0, 100000.0, 100000.0};
  const std::vector<int32_t> bounds = {0, 10, 20};
  ASSERT_TRUE(pp::PV_Segment_Broadening(in, tth, out, law, 1.54, bounds, false));
  // Point 10 is a source of both segments: each side holds a whole profile's
  // worth of its half, and the boundary gets the peak twice.
  const pp::Point_Widths w = pp::Widths_At(law, 1.54, tth[10] * 0.017453292519943295 / 2.0);
  const auto shape = pp::Total_Width(w.hg, w.hl);
  const float par[2] = {shape.H, shape.eta};
  EXPECT_NEAR(out[10], 2.0 * pp::Pseudo_Voigt_Profile(0.0f, std::span<const float, 2>(par)), 1e-4);
  EXPECT_NEAR(out[9], out[11], 1e-9);
  EXPECT_GT(out[0], 0.0);
  // u, v, w whose HG^2 is negative at the high end: nothing is written.
  const pp::Width_Law bad{0.0, -1.0, 0.01, 0.0, 100000.0, 100000.0};
  std::vector<double> untouched(n, -1.0);
  int32_t where = -1;
  EXPECT_FALSE(pp::PV_Segment_Broadening(in, tth, untouched, bad, 1.54, bounds, false, &where));
  EXPECT_GE(where, 0);
  for (double v : untouched) EXPECT_EQ(v, -1.0);
  // Unbroadened: a copy.
  EXPECT_TRUE(pp::PV_Segment_Broadening(in, tth, untouched, bad, 1.54, bounds, true));
  EXPECT_EQ(untouched, in);
}

}  // namespace
