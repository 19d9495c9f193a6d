/*
 * Checks the peak width, merging, background and noisy point routines on small patterns whose
 * right answers can be worked out by hand, and merging also against values read from a data file.
 * A test samples a simple function or takes bare counts, hands the pattern to a routine and
 * compares what comes back. Failures are told through Err_Pattern and Err_Pattern_Mess, which the
 * routines share, so a test has to read them before a later call changes them.
 */
#include "vdl/patterns/processing.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vdl/numerics/splines.hpp"

namespace {

using namespace vdl::patterns;

// Samples f at n points from x0, with sigma set to 1, 2, 3 and so on. The extremes start far
// beyond the values used here, so the first point sets both. n must be at least 1, because x_max
// is read from the last point. Each x comes from its index rather than from adding steps, so
// rounding does not pile up.
Diffraction_Pattern Pattern(float x0, float step, std::int32_t n, float (*f)(float)) {
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, n);
  p.x_min = x0;
  p.step = step;
  p.y_min = 1e30f;
  p.y_max = -1e30f;
  for (std::int32_t i = 0; i < n; ++i) {
    const float x = x0 + static_cast<float>(i) * step;
    p.x[static_cast<std::size_t>(i)] = x;
    p.y[static_cast<std::size_t>(i)] = f(x);
    p.sigma[static_cast<std::size_t>(i)] = 1.0f + static_cast<float>(i);
    p.y_min = std::min(p.y_min, f(x));
    p.y_max = std::max(p.y_max, f(x));
  }
  p.x_max = p.x[static_cast<std::size_t>(n - 1)];
  return p;
}

float Triangle(float x) { return std::max(0.0f, 100.0f - 200.0f * std::fabs(x - 10.0f)); }  // FWHM 0.5
float Flat(float) { return 100.0f; }

TEST(PeakFWHM, TrianglesAndWindows) {
  // The step is a power of two, so every x is exact: the apex is index 32, and the half level of
  // 50 falls on the points 9.75 and 10.25 (100 - 200 * 0.25), 0.5 apart.
  const Diffraction_Pattern p = Pattern(8.0f, 0.0625f, 65, Triangle);  // apex on the point at 10
  EXPECT_FLOAT_EQ(Get_Peak_FWHM(p, 10.0f, 100.0f, 0.0f, 1.0f), 0.5f);
  // A window of two points does not reach the half level (at 0.25 from the
  // apex): both sides fall back to the segment before the apex.
  EXPECT_FLOAT_EQ(Get_Peak_FWHM(p, 10.0f, 100.0f, 0.0f, 0.125f), 0.0f);
  EXPECT_FALSE(Err_Pattern);
}

TEST(PeakFWHM, Refusals) {
  Diffraction_Pattern one = Pattern(1.0f, 0.1f, 1, Flat);
  EXPECT_EQ(Get_Peak_FWHM(one, 1.0f, 100.0f, 0.0f), -1.0f);
  EXPECT_TRUE(Err_Pattern);
  Diffraction_Pattern zero = Pattern(1.0f, 0.1f, 5, Flat);
  // Two equal x leave no width between the first points. A refusal shows in the flag and in the
  // result -1, which cannot be a width.
  zero.x[1] = zero.x[0];
  EXPECT_EQ(Get_Peak_FWHM(zero, 1.2f, 200.0f, 0.0f), -1.0f);
  EXPECT_TRUE(Err_Pattern);
  // The peak at the first point: the fallback segment would need point 0.
  const Diffraction_Pattern flat = Pattern(1.0f, 0.1f, 5, Flat);
  EXPECT_EQ(Get_Peak_FWHM(flat, 0.5f, 50.0f, 0.0f), -1.0f);
  EXPECT_TRUE(Err_Pattern);
  // A flat segment below the half level gives no division by zero.
  Diffraction_Pattern low = Pattern(1.0f, 0.1f, 9, Flat);
  // The peak is index 4 and the half level 50. Points 6 and 7 both hold 10, so interpolating
  // between them would divide by 10 - 10.
  low.y[6] = low.y[7] = 10.0f;
  EXPECT_TRUE(std::isfinite(Get_Peak_FWHM(low, 1.4f, 100.0f, 0.0f)));
}

float Wave(float x) { return 50.0f + 40.0f * std::sin(x); }
float Wave2(float x) { return 20.0f + 10.0f * std::cos(x); }

TEST(MergePatterns, OnePatternIsItsSpline) {
  const Diffraction_Pattern p = Pattern(10.0f, 0.02f, 501, Wave);
  Diffraction_Pattern m;
  Merge_Patterns_On_Grid(std::span(&p, 1), 1, {true}, m);
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  ASSERT_EQ(m.n_points, 501);
  for (std::int32_t q = 0; q < 501; q += 50) {
    EXPECT_NEAR(m.y[static_cast<std::size_t>(q)], Wave(m.x[static_cast<std::size_t>(q)]), 1e-3);
    EXPECT_EQ(m.contrib_count[static_cast<std::size_t>(q)], 1);
  }
  EXPECT_FLOAT_EQ(m.x[0], 10.0f);
  EXPECT_FLOAT_EQ(m.step, 0.02f);
}

TEST(MergePatterns, EachPatternInsideItsRange) {
  // The first pattern spans 10 to 15 and the second 12 to 17, so the grid has (17 - 10) / 0.02 + 1
  // = 351 points. The third has the finest step and the lowest x: if it were counted, step, start
  // and length would all differ.
  const Diffraction_Pattern p[3] = {Pattern(10.0f, 0.05f, 101, Wave), Pattern(12.0f, 0.02f, 251, Wave2),
                                    Pattern(0.0f, 0.001f, 10, Flat)};
  Diffraction_Pattern m;
  Merge_Patterns_On_Grid(p, 3, {true, true, false}, m, 1000.0f);
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_FLOAT_EQ(m.step, 0.02f);  // the inactive pattern's step is not taken
  EXPECT_FLOAT_EQ(m.x_min, 10.0f);
  EXPECT_FLOAT_EQ(m.x_max, 17.0f);
  ASSERT_EQ(m.n_points, 351);
  const float s1 = 1000.0f / p[0].y_max, s2 = 1000.0f / p[1].y_max;
  for (std::int32_t q = 0; q < m.n_points; q += 7) {
    const float x = m.x[static_cast<std::size_t>(q)];
    const bool second = x >= 12.0f - 1e-3f;
    const bool first = x <= 15.0f + 1e-3f;
    // Each pattern is scaled to bring its own y_max to 1000, and a grid point is the mean of the
    // patterns that reach it: at q = 98 (x = 11.96) the first alone, at q = 105 (12.1) both, at q
    // = 252 (15.04) the second alone.
    const float expect = ((first ? s1 * Wave(x) : 0.0f) + (second ? s2 * Wave2(x) : 0.0f)) /
                         float(first + second);
    EXPECT_NEAR(m.y[static_cast<std::size_t>(q)], expect, 0.5f) << x;
    EXPECT_EQ(m.contrib_count[static_cast<std::size_t>(q)], first + second) << x;
  }
  Diffraction_Pattern zero = Pattern(1.0f, 0.1f, 5, Flat);
  zero.y_max = 0.0f;
  Merge_Patterns_On_Grid(std::span(&zero, 1), 1, {true}, m);
  EXPECT_TRUE(Err_Pattern);
  EXPECT_EQ(m.n_points, 0);
  // Having no active pattern is not an error, unlike a y_max of zero. Both give zero points, so
  // only the flag tells them apart.
  Merge_Patterns_On_Grid(p, 3, {false, false, false}, m);
  EXPECT_FALSE(Err_Pattern);
  EXPECT_EQ(m.n_points, 0);
}

float Spike(float x) { return std::fabs(x - 5.0f) < 1e-3f ? 1000.0f : 100.0f; }

TEST(EstimateBackground, SpikeOnAFlatLevel) {
  Diffraction_Pattern p = Pattern(0.0f, 0.5f, 21, Spike);
  Estimate_Background(p, 0, 2);
  ASSERT_FALSE(Err_Pattern);
  // The mean is (20 * 100 + 1000) / 21 = 142.86, and the cut lies twice as far above it as the
  // minimum lies below: 142.86 + 85.71 = 228.57. The spike is cut to that level, while the flat
  // points are already under it.
  const float mean = 3000.0f / 21.0f, t = mean + (mean - 100.0f) * 2.0f;
  EXPECT_FLOAT_EQ(p.background[10], t);
  EXPECT_FLOAT_EQ(p.background[0], 100.0f);
  Estimate_Background(p, 1, 2);
  for (float b : p.background) EXPECT_FLOAT_EQ(b, 100.0f);
}

TEST(EstimateBackground, LimitsInsideThePatternAndRefusals) {
  Diffraction_Pattern p = Pattern(0.0f, 0.5f, 21, Wave);
  Estimate_Background(p, 3, 2, 2.2f, 10.0f);  // points 2.5 to 10.0
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  for (std::size_t i = 0; i < 21; ++i) {
    // Points lie at 0.5 * i, so the limit 2.2 leaves out indexes 0 to 4, which keep the 0 of the
    // allocation, and 10.0 is index 20, the last.
    if (i < 5 || i > 20)
      EXPECT_EQ(p.background[i], 0.0f) << i;
    else
      EXPECT_LE(p.background[i], p.y[i]) << i;
  }
  EXPECT_GT(p.background[5], 0.0f);
  EXPECT_GT(p.background[20], 0.0f);
  Estimate_Background(p, 1, 0);
  EXPECT_TRUE(Err_Pattern);
  p.background.clear();
  Estimate_Background(p, 1, 2);
  EXPECT_TRUE(Err_Pattern);
  Diffraction_Pattern q = Pattern(0.0f, 0.5f, 21, Wave);
  Estimate_Background(q, 1, 2, 30.0f, 40.0f);
  EXPECT_EQ(Err_Pattern_Mess, "No background points was determined into the range");
}

}  // namespace

namespace {

Diffraction_Pattern Counts(const std::vector<float>& y) {
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, static_cast<std::int32_t>(y.size()));
  p.y = y;
  p.title = "spikes";
  return p;
}

TEST(NoisyPoints, SpikesAndRunsLeftAlone) {
  const struct {
    std::vector<float> y, after;
    std::int32_t count;
  } cases[] = {
      {{100, 100, 400, 100, 100}, {100, 100, 100, 100, 100}, 1},
      {{10, 20, 400, 500, 600}, {10, 20, 400, 500, 600}, 0},                // monotonic
      {{100, 100, 400, 400, 100, 100}, {100, 100, 400, 400, 100, 100}, 0},  // two together
      {{100, 0, 400, 100, 100}, {100, 0, 400, 100, 100}, 0},                // a zero count
      {{100, 400, 100, 100}, {100, 400, 100, 100}, 0},                      // four points
  };
  for (const auto& c : cases) {
    Diffraction_Pattern p = Counts(c.y);
    // No count is -1, so a call that leaves n unset is caught even where 0 is expected.
    std::int32_t n = -1;
    Replace_Noisy_Points(p, n);
    EXPECT_FALSE(Err_Pattern);
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(p.y, c.after);
  }
  Diffraction_Pattern empty;
  std::int32_t n = -1;
  Replace_Noisy_Points(empty, n);
  EXPECT_TRUE(Err_Pattern);
  EXPECT_EQ(n, 0);
}

TEST(NoisyPoints, ReportFile) {
  // The report is written in the working folder: one of this process's own.
  const auto here = std::filesystem::current_path();
  // The report has a fixed name, so the process id keeps test processes that run at once from
  // sharing it.
  const auto own = std::filesystem::path(::testing::TempDir()) /
                   ("noisy_points_" + std::to_string(::getpid()));
  std::filesystem::create_directories(own);
  std::filesystem::current_path(own);
  Diffraction_Pattern p = Counts({100, 100, 400, 100, 100, 100, 100, 900, 100, 100, 100});
  std::int32_t n = 0;
  Replace_Noisy_Points(p, n, true);
  std::ifstream in("NoisyPoints.inf");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // This comes before the first ASSERT, which returns from the test when it fails and would leave
  // the process in the temporary folder.
  std::filesystem::current_path(here);
  std::filesystem::remove_all(own);
  ASSERT_EQ(n, 2);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], " => Analysis of Noisy points of Pattern spikes");
  EXPECT_EQ(lines[21], "   Counts-left:    100   100 Counts:    400 (   100) Counts-right:    100   100");
  EXPECT_EQ(lines[24], " => A   2 noisy points were found for this Pattern!");
}

}  // namespace

namespace {

// Two patterns merged on one grid against a clamped cubic spline of scipy
// (tools/patterns/make_merge_fixture.py).
TEST(MergePatterns, EqualsClampedCubicSplines) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/merge_cubic_spline.txt");
  std::string line, word;
  std::getline(in, line);
  std::vector<Diffraction_Pattern> pats;
  std::int32_t n = 0;
  for (int k = 0; k < 2; ++k) {
    in >> word >> n;
    Diffraction_Pattern p;
    Allocate_Diffraction_Pattern(p, n);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) in >> p.x[i] >> p.y[i];
    p.x_min = p.x.front();
    p.x_max = p.x.back();
    p.step = p.x[1] - p.x[0];
    // The merge divides the scale by y_max, so it has to be filled by hand here.
    p.y_max = *std::max_element(p.y.begin(), p.y.end());
    pats.push_back(p);
  }
  in >> word >> n;
  ASSERT_EQ(word, "merged");
  // A difference of two stored floats carries their rounding. The grid takes its step from the
  // patterns, so the nominal values keep its late points on the x of the file.
  pats[0].step = 0.05f;
  pats[1].step = 0.02f;
  Diffraction_Pattern m;
  Merge_Patterns_On_Grid(pats, 2, {true, true}, m, 1000.0f);
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  ASSERT_EQ(m.n_points, n);
  for (std::size_t q = 0; q < static_cast<std::size_t>(n); ++q) {
    float x = 0, y = 0;
    std::int32_t c = 0;
    in >> x >> y >> c;
    EXPECT_FLOAT_EQ(m.x[q], x);
    EXPECT_EQ(m.contrib_count[q], c) << x;
    EXPECT_NEAR(m.y[q], y, 2e-5f * 1000.0f) << x;
  }
}

}  // namespace
