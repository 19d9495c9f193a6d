/*
 * Compares distance, angle, torsion and reduction functions with reference values from a text file
 * and with cases small enough to work by hand. In the data file a cell record sets the cell for
 * the dist, angle and torsion records after it, so their order matters. The angle and sigma
 * functions report failure through the shared Err_Geometry flag and Err_Geometry_Mess, read here
 * straight after the call concerned. The torsion sigma is checked against a numerical derivative
 * computed in double.
 */
#include "vdl/geometry/distances.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace vdl::geometry;
using vdl::cell::Cell_Type;

Cell_Type Cubic(float a) {
  Cell_Type c;
  vdl::cell::Set_Crystal_Cell({a, a, a}, {90, 90, 90}, c);
  return c;
}

// Each call takes the next three numbers off the stream, so consecutive calls walk along the
// record; a missing number leaves its component at 0.
Vec3R Read3(std::istringstream& s) {
  Vec3R v{};
  s >> v[0] >> v[1] >> v[2];
  return v;
}

// Distances, angles at a vertex and torsion angles between atoms of real
// structures and their images, against gemmi (whose torsion sign is the
// IUPAC one, opposite to ours).
TEST(Geometry, RealStructuresAgreeWithGemmi) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/geometry.txt");
  ASSERT_TRUE(in);
  std::string line, key;
  Cell_Type cell;
  const Cr_Orth_Derivatives none{};
  int n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    s >> key;
    SCOPED_TRACE(line);
    if (key == "cell") {
      const Vec3R l = Read3(s), a = Read3(s);
      vdl::cell::Set_Crystal_Cell(l, a, cell);
    } else if (key == "dist") {
      const Vec3R x1 = Read3(s), x2 = Read3(s);
      double d = 0;
      s >> d;
      // Single precision gets a relative plus a small absolute tolerance, the double version a
      // tenth of the relative part alone: for d = 5 that is 1.1e-4 against 1e-5.
      EXPECT_NEAR(Calc_Distance(x1, x2, cell), d, 2e-5 * d + 1e-5);
      EXPECT_NEAR(Calc_Distance_dp({x1[0], x1[1], x1[2]}, {x2[0], x2[1], x2[2]}, cell), d, 2e-6 * d);
      float dist = 0, sigma = 0;
      Calc_Distance_Sigma(cell, none, x1, x2, Vec3R{}, Vec3R{}, dist, sigma);
      EXPECT_NEAR(dist, d, 2e-5 * d + 1e-5);
      ++n;
    } else if (key == "angle") {
      const Vec3R x1 = Read3(s), x0 = Read3(s), x2 = Read3(s);
      double a = 0;
      s >> a;
      float angle = 0, sigma = 1;
      Calc_Angle_Sigma(cell, none, x1, x0, x2, Vec3R{}, Vec3R{}, Vec3R{}, angle, sigma);
      EXPECT_FALSE(Err_Geometry);
      EXPECT_NEAR(angle, a, 5e-3);
      EXPECT_EQ(sigma, 0.0f);
      ++n;
    } else if (key == "torsion") {
      Vec3R p[4];
      // Calc_Torsion_Angle takes Cartesian points and no cell, so the fractional coordinates go
      // through Cr_Orth_cel first.
      for (auto& q : p) q = vdl::math3d::Mat_Vec(cell.Cr_Orth_cel, Read3(s));
      double t = 0;
      s >> t;
      const float ours = Calc_Torsion_Angle(p[0], p[1], p[2], p[3]);
      // With opposite signs, agreement makes the sum 0, or 360 in size when both sides report
      // -180; the next line folds that case back to 0.
      double diff = std::fabs(ours + t);
      diff = std::min(diff, 360.0 - diff);  // -180 and 180 are one angle
      EXPECT_LT(diff, 5e-3);
      ++n;
    }
  }
  // Keeps the test from passing on a file whose records were not recognised: more than 180
  // comparisons must have run.
  EXPECT_GT(n, 180);
}

TEST(Geometry, DistancesAndTheirSigmas) {
  const Cell_Type c10 = Cubic(10.0f);
  EXPECT_EQ(Calc_Distance({0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}, c10), 0.0f);
  EXPECT_NEAR(Calc_Distance({0, 0, 0}, {0.1f, 0.2f, 0.2f}, c10), 3.0f, 1e-5f);
  // Both points lie at radius 1 in directions at right angles, hence sqrt(2). The letter X gives
  // 0, and leaving the letter out takes the coordinates as Cartesian: (0, 0, 2) has length 2.
  EXPECT_NEAR(Calc_Distance_Coords({1, 90, 0}, {1, 90, 90}, "S"), std::sqrt(2.0f), 1e-6f);
  EXPECT_EQ(Calc_Distance_Coords({1, 90, 0}, {1, 90, 90}, "X"), 0.0f);
  EXPECT_NEAR(Calc_Distance_Coords({1, 2, 3}, {1, 2, 5}), 2.0f, 1e-6f);

  // Sigma a s from the x-sigma of one point; the cell sigmas through the
  // derivative of Cr_Orth_cel with respect to a (a unit diagonal entry).
  Cr_Orth_Derivatives deriv{};
  deriv[0][0][0] = 1.0f;
  float d = 0, s = 0;
  Calc_Distance_Sigma(c10, deriv, {0, 0, 0}, {0.2f, 0, 0}, {0, 0, 0}, {0.01f, 0, 0}, d, s);
  EXPECT_NEAR(d, 2.0f, 1e-6f);
  EXPECT_NEAR(s, 0.1f, 1e-6f);
  Calc_Distance_Sigma(c10, deriv, {0, 0, 0}, {0.2f, 0, 0}, {0, 0, 0}, {0, 0, 0}, d, s);
  EXPECT_EQ(s, 0.0f);
  Cell_Type sig;
  vdl::cell::Set_Crystal_Cell({10, 10, 10}, {90, 90, 90}, sig, std::nullopt, Vec3R{0.05f, 0, 0},
                              Vec3R{0, 0, 0});
  // Here d = 0.2 a, so a sigma of 0.05 in a gives 0.2 * 0.05 = 0.01 although both points are
  // exact.
  Calc_Distance_Sigma(sig, deriv, {0, 0, 0}, {0.2f, 0, 0}, {0, 0, 0}, {0, 0, 0}, d, s);
  EXPECT_NEAR(s, 0.2f * 0.05f, 1e-6f);
}

TEST(Geometry, AnglesAndTheirFailures) {
  const Cell_Type c = Cubic(5.0f);
  const Cr_Orth_Derivatives none{};
  float a = 1, s = 1;
  Calc_Angle_Sigma(c, none, {0.1f, 0, 0}, {0, 0, 0}, {0, 0.1f, 0}, {}, {}, {}, a, s);
  EXPECT_FALSE(Err_Geometry);
  EXPECT_NEAR(a, 90.0f, 1e-4f);
  // The first point coincides with the vertex, so one arm has no direction; the flag is set and
  // both outputs go to 0.
  Calc_Angle_Sigma(c, none, {0, 0, 0}, {0, 0, 0}, {0, 0.1f, 0}, {}, {}, {}, a, s);
  EXPECT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess, Zero_Distance_Message);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(s, 0.0f);

  EXPECT_NEAR(Calc_Angle_Vectors(Vec3R{1, 0, 0}, Vec3R{0, 1, 0}), 90.0f, 1e-5f);
  EXPECT_NEAR(Calc_Angle_Vectors(Vec3R{1, 0, 0}, Vec3R{-1, 0, 0}), 180.0f, 1e-5f);
  EXPECT_EQ(Calc_Angle_Vectors(Vec3R{0, 0, 0}, Vec3R{0, 1, 0}), 0.0f);
  Cell_Type hex;
  vdl::cell::Set_Crystal_Cell({3, 3, 5}, {90, 90, 120}, hex);
  // With the metric tensor the components refer to the cell axes: a.b = 3 * 3 * cos(120) = -4.5,
  // and divided by 9 this is -0.5, so 120 degrees. Without it the same components give 90, as
  // above.
  EXPECT_NEAR(Calc_Angle_Vectors(Vec3R{1, 0, 0}, Vec3R{0, 1, 0}, &hex.GD), 120.0f, 1e-3f);
  const std::vector<int32_t> u = {1, 1, 0, 0}, v = {0, 1, 1, 0};
  EXPECT_NEAR(Calc_Angle_Vectors_I(u, v), 60.0f, 1e-4f);
}

TEST(Geometry, TorsionSignsAndReductions) {
  // The same four Cartesian points give +90 from Calc_Torsion_Angle_Sigma below: the two functions
  // use opposite signs.
  EXPECT_NEAR(Calc_Torsion_Angle({1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}), -90.0f, 1e-5f);
  EXPECT_NEAR(Calc_Torsion_Angle({1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {-1, 0, 1}), -180.0f, 1e-5f);
  EXPECT_EQ(Calc_Torsion_Angle({1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 1}), 0.0f);

  EXPECT_NEAR(Reduce_Angle(4.0f), -2.2831853f, 1e-6f);
  EXPECT_NEAR(Reduce_Angle(-4.0f), 2.2831853f, 1e-6f);
  EXPECT_NEAR(Reduce_Angle(1.0f), 1.0f, 1e-6f);
  const std::vector<float> f = {-0.25f, 1.0f, -10.5f};
  const std::vector<float> r = Reduce_Frac_V(f);
  EXPECT_EQ(r, (std::vector<float>{0.75f, 0.0f, -0.5f}));
  EXPECT_EQ(Reduce_Angle_V(std::vector<float>{4.0f})[0], Reduce_Angle(4.0f));
}

}  // namespace

namespace {

// The torsion angle with its standard deviation: the IUPAC sign, cis and
// trans chains, the failures, and the sigma against central differences of
// the angle with isotropic Cartesian sigmas of the four atoms.
TEST(TorsionSigma, AnglesFailuresAndFiniteDifferences) {
  const Cell_Type c10 = Cubic(10.0f);
  const Vec3R z{}, s{0.001f, 0.001f, 0.001f};
  float t = 0, st = 0;
  Calc_Torsion_Angle_Sigma(c10, {0.1f, 0, 0}, {0, 0, 0}, {0, 0, 0.1f}, {0, 0.1f, 0.1f}, z, z, z, z, t, st);
  EXPECT_FALSE(Err_Geometry);
  EXPECT_NEAR(t, 90.0f, 1e-4);
  EXPECT_EQ(st, 0.0f);
  Calc_Torsion_Angle_Sigma(c10, {0.1f, 0, 0}, {0, 0, 0}, {0, 0, 0.1f}, {0.1f, 0, 0.1f}, s, s, s, s, t, st);
  EXPECT_NEAR(t, 0.0f, 1e-4);
  Calc_Torsion_Angle_Sigma(c10, {0.1f, 0, 0}, {0, 0, 0}, {0, 0, 0.1f}, {-0.1f, 0, 0.1f}, s, s, s, s, t, st);
  EXPECT_NEAR(std::fabs(t), 180.0f, 1e-3);
  // The first three atoms lie on the z axis, so their plane is undefined. The next case has two
  // atoms in one place and must be reported as a zero distance instead.
  Calc_Torsion_Angle_Sigma(c10, {0, 0, -0.1f}, {0, 0, 0}, {0, 0, 0.1f}, {0.1f, 0, 0.1f}, s, s, s, s, t, st);
  EXPECT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess, Torsion_Sigma_Message);
  EXPECT_EQ(t, 0.0f);
  Calc_Torsion_Angle_Sigma(c10, {0.1f, 0, 0}, {0.1f, 0, 0}, {0, 0, 0.1f}, {0.1f, 0, 0.1f}, s, s, s, s, t, st);
  EXPECT_EQ(Err_Geometry_Mess, Zero_Distance_Message);

  // A gauche chain; each atom isotropic with its own sigma.
  const std::array<Vec3R, 4> x{
      {{0.13f, 0.02f, 0.05f}, {0.0f, 0.0f, 0.0f}, {0.02f, 0.01f, 0.15f}, {0.1f, 0.12f, 0.19f}}};
  const std::array<float, 4> sig{0.0004f, 0.0007f, 0.0003f, 0.0011f};
  std::array<Vec3R, 4> sv{};
  for (int n = 0; n < 4; ++n) sv[n] = {sig[n], sig[n], sig[n]};
  Calc_Torsion_Angle_Sigma(c10, x[0], x[1], x[2], x[3], sv[0], sv[1], sv[2], sv[3], t, st);
  ASSERT_FALSE(Err_Geometry);
  // Returns atan2(|b2| b1.(b2 x b3), (b1 x b2).(b2 x b3)) in degrees, which keeps the sign and the
  // full range. It works in double because the effect of a 1e-6 step would drown in float
  // rounding.
  auto torsion = [](std::array<std::array<double, 3>, 4> p) {
    auto sub = [](auto a, auto b) { return std::array<double, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    auto cross = [](auto a, auto b) {
      return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                   a[0] * b[1] - a[1] * b[0]};
    };
    auto dot = [](auto a, auto b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const auto b1 = sub(p[1], p[0]), b2 = sub(p[2], p[1]), b3 = sub(p[3], p[2]);
    const auto n1 = cross(b1, b2), n2 = cross(b2, b3);
    const double nb2 = std::sqrt(dot(b2, b2));
    return std::atan2(nb2 * dot(b1, n2), dot(n1, n2)) * 57.29577951308232;
  };
  std::array<std::array<double, 3>, 4> p{};
  for (int n = 0; n < 4; ++n)
    for (int m = 0; m < 3; ++m) p[n][m] = 10.0 * x[n][m];
  EXPECT_NEAR(t, torsion(p), 1e-3);
  double var = 0;
  const double h = 1e-6;
  for (int n = 0; n < 4; ++n)
    for (int m = 0; m < 3; ++m) {
      auto up = p, dn = p;
      up[n][m] += h;
      dn[n][m] -= h;
      // Central difference in degrees per angstrom. A jump at 180 is not handled, which holds here
      // because the chain is far from trans.
      const double g = (torsion(up) - torsion(dn)) / (2 * h);
      var += g * g * (10.0 * sig[n]) * (10.0 * sig[n]);
    }
  EXPECT_NEAR(st, std::sqrt(var), 2e-3 * std::sqrt(var));
}

}  // namespace
