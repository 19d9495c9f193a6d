/*
 * Checks how a background is laid over a pattern, first from points and coefficients in memory,
 * then through files given to Read_Background_Points. Each test builds an evenly spaced pattern,
 * fills its background and compares it with values worked out by hand. Failures show in the shared
 * Err_Pattern and Err_Pattern_Mess, which later calls overwrite, so they are checked right after
 * the call concerned.
 */
#include "vdl/patterns/background_points.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace vdl::patterns;

// Each abscissa comes from its index, so rounding does not build up along the grid. n must be at
// least 1, because back() needs an element.
Diffraction_Pattern Pattern(float x0, float step, std::int32_t n) {
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, n);
  for (std::int32_t i = 0; i < n; ++i) p.x[static_cast<std::size_t>(i)] = x0 + static_cast<float>(i) * step;
  p.x_min = x0;
  p.x_max = p.x.back();
  p.step = step;
  p.const_step = true;
  return p;
}

// The process id keeps test processes running at once from overwriting each other's files. The
// temporary stream closes at the end of its statement, so the text is written before the path is
// returned.
std::string File(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
  std::ofstream(path) << text;
  return path;
}

TEST(BackgroundFillers, LinesAndPolynomial) {
  Diffraction_Pattern p = Pattern(5.0f, 1.0f, 26);
  // Two points are given; the third slot is room for the end point that the call appends.
  std::vector<float> pos{10, 20, 0}, val{100, 200, 0};
  Interpolate_Background_Points(p, val, pos, 2);
  for (std::int32_t i = 0; i < 26; ++i) {
    const float x = p.x[static_cast<std::size_t>(i)];
    // Flat outside the two points and linear between them: x = 13 gives 130.
    const float expect = x <= 10 ? 100.0f : x >= 20 ? 200.0f : 100.0f + 10.0f * (x - 10.0f);
    EXPECT_FLOAT_EQ(p.background[static_cast<std::size_t>(i)], expect) << x;
  }
  EXPECT_EQ(pos[2], 30.0f);  // the appended end point
  // A first point before the pattern: the line through the first two.
  p = Pattern(5.0f, 1.0f, 26);
  pos = {0, 10, 0};
  val = {0, 100, 0};
  Interpolate_Background_Points(p, val, pos, 2);
  EXPECT_FLOAT_EQ(p.background[0], 50.0f);
  // Refusals leave the pattern alone.
  Init_Err_Pattern();
  Interpolate_Background_Points(p, val, pos, 0);
  EXPECT_TRUE(Err_Pattern);
  Init_Err_Pattern();
  // Two points in vectors of two leave no slot for the end point, so the call is refused.
  std::vector<float> two{1, 2};
  Interpolate_Background_Points(p, two, two, 2);
  EXPECT_TRUE(Err_Pattern);
  EXPECT_FLOAT_EQ(p.background[0], 50.0f);

  Diffraction_Pattern q = Pattern(0.0f, 25.0f, 5);
  const std::vector<float> c{1, 2};
  // The polynomial runs in x / 50 - 1: at x = 25 that is -0.5, and 1 + 2 * -0.5 = 0.
  Compute_Background_Polynomial(q, 50.0f, c, 2);
  EXPECT_EQ(q.background, (std::vector<float>{-1, 0, 1, 2, 3}));
  Compute_Background_Polynomial(q, 50.0f, c, 0);
  EXPECT_EQ(q.background, std::vector<float>(5, 0.0f));
}

TEST(BackgroundFile, InterpolatedPointsWithRemarks) {
  // The remark after the first point's numbers must not cost the last line.
  const std::string path = File("bgr_int.dat",
                                "! Position      Background_value\n"
                                "   10.000    125.3  ! first\n"
                                "\n"
                                "   35.000    118.0\n"
                                "   # a remark\n"
                                "   80.000    140.5\n");
  Diffraction_Pattern p = Pattern(5.0f, 0.05f, 1901);
  Read_Background_Points(path, "int", p);
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_FLOAT_EQ(p.background[0], 125.3f);
  EXPECT_FLOAT_EQ(p.background[100], 125.3f);                               // x = 10
  // x = 30 lies 20 of the 25 units from 10 to 35, hence the factor 0.8.
  EXPECT_NEAR(p.background[500], 125.3f + (118.0f - 125.3f) * 0.8f, 1e-3);  // x = 30
  EXPECT_NEAR(p.background[1500], 140.5f, 1e-4);                            // x = 80
  EXPECT_FLOAT_EQ(p.background.back(), 140.5f);
}

TEST(BackgroundFile, PolynomialModesAndErrors) {
  const std::string pol = File("bgr_pol.dat", "100 0\n50, 0\n");
  Diffraction_Pattern p = Pattern(0.0f, 50.0f, 3);
  Read_Background_Points(pol, "Pol", p);
  ASSERT_FALSE(Err_Pattern);
  // The first column holds the coefficients: at x = 0, 100 + 50 * (0 / 50 - 1) = 50.
  EXPECT_EQ(p.background, (std::vector<float>{50, 100, 150}));
  Read_Background_Points(pol, "XYZ", p);
  EXPECT_EQ(Err_Pattern_Mess, " Not a valid mode");
  const std::string missing = ::testing::TempDir() + std::to_string(::getpid()) + "_no_such_bgr.dat";
  Read_Background_Points(missing, "INT", p);
  EXPECT_EQ(Err_Pattern_Mess, " The file " + missing + " doesn't exist");
  const std::string bad = File("bgr_bad.dat", "10 100\n20 abc\n");
  Read_Background_Points(bad, "INT", p);
  // A field that is not a number is reported with the bare file name, a missing field with the
  // whole path.
  EXPECT_EQ(Err_Pattern_Mess, " Error reading background file! (" +
                                  std::filesystem::path(bad).filename().string() +
                                  ", line 2: field 2 of the line, 'abc', is not a number)");
  const std::string one = File("bgr_one.dat", "10 100\n20\n");
  Read_Background_Points(one, "INT", p);
  EXPECT_EQ(Err_Pattern_Mess, " Error reading background file! (" + one + ", line 2)");
  const std::string empty = File("bgr_empty.dat", "! nothing\n");
  Read_Background_Points(empty, "INT", p);
  EXPECT_TRUE(Err_Pattern);
  // Still the values of the Pol read, which the failed reads must not touch.
  EXPECT_EQ(p.background, (std::vector<float>{50, 100, 150}));
}

}  // namespace
