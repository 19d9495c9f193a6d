/*
 * Checks the harmonics library in three ways: against reference tables, against closed forms, and
 * through properties that need no table, such as integrals over the sphere and invariance under
 * point-group generators. Edge arguments are mostly compared exactly, while computed values get
 * tolerances suited to float or double results. The tests of allowed cubic harmonics share the
 * module error flag and message; pikout_lj_cubic clears both on entry, so the tests need no
 * particular order.
 */
#include "vdl/harmonics/harmonics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/harmonics/tests/harmonics_reference.hpp"

namespace vdl::harmonics {
namespace {

constexpr double Pi = 3.141592653589793;

TEST(Legendre, MatchesReferenceWithPhase) {
  for (const auto& r : reference::Legendre) {
    // The tolerance is absolute up to magnitude 1 and relative above it, because the functions
    // grow like (2m-1)!!: a value of 15 is allowed an error of 4.5e-5.
    const double scale = std::max(1.0, std::fabs(r.value));
    EXPECT_NEAR(Legendre_Plm(r.l, r.m, r.x), r.value, 3e-6 * scale) << r.l << "," << r.m << " x=" << r.x;
  }
  // (3 * 0.25 - 1) / 2 = -0.125; the next line shows the phase (-1)^m alone, since (1-x^2)^(1/2)
  // is 1 at x = 0.
  EXPECT_FLOAT_EQ(Legendre_Plm(2, 0, 0.5f), -0.125f);
  EXPECT_EQ(Legendre_Plm(1, 1, 0.0f), -1.0f);
  EXPECT_EQ(Legendre_Plm(1, -1, 0.5f), 0.0f);
  EXPECT_EQ(Legendre_Plm(1, 2, 0.5f), 0.0f);
  // The argument is the first float above 1, so the range check has to be strict about rounding
  // overshoot; at x = 1 itself the value is 1.
  EXPECT_EQ(Legendre_Plm(2, 0, 1.0000001f), 0.0f);
}

TEST(RealHarmonic, MatchesReferenceAtUnnormalisedDirections) {
  for (const auto& r : reference::Harmonics) {
    const Vec3_R u{r.u[0], r.u[1], r.u[2]};
    EXPECT_NEAR(Real_Harmonic(r.l, r.m, r.p, u), r.value, 4e-6) << r.l << "," << r.m << "," << r.p;
  }
}

TEST(RealHarmonic, SpecialDirectionsAndArguments) {
  // The vector has length 2, yet the result is sqrt(3/(4 pi)), so the length must be divided out.
  // The minus sign on the next line comes from the Legendre phase for m = 1.
  EXPECT_NEAR(Real_Harmonic(1, 0, 1, {0, 0, 2}), 0.4886025f, 1e-7);
  EXPECT_NEAR(Real_Harmonic(1, 1, 1, {1, 0, 0}), -0.4886025f, 1e-7);
  EXPECT_EQ(Real_Harmonic(1, 1, -1, {1, 0, 0}), 0.0f);
  // The constant for l = m = 0 is returned before p or the length of u matters; with l = 2 the
  // same zero vector gives 0.
  EXPECT_EQ(Real_Harmonic(0, 0, -1, {0, 0, 0}), 0.2820948f);
  EXPECT_EQ(Real_Harmonic(2, 1, 1, {0, 0, 0}), 0.0f);
  EXPECT_EQ(Real_Harmonic(2, 3, 1, {1, 0, 0}), 0.0f);
  EXPECT_EQ(Real_Harmonic(2, -1, 1, {1, 0, 0}), 0.0f);
  // A direction within 2e-5 of unit length is used as it stands; a z just
  // above 1 must not turn the harmonic into a NaN.
  for (int32_t m = 0; m <= 3; ++m) {
    const float v = Real_Harmonic(3, m, 1, {0.0f, 0.0f, 1.00001f});
    EXPECT_FALSE(std::isnan(v)) << m;
    // On the z axis sin(theta) is 0, which makes every harmonic with m > 0 vanish exactly; for m =
    // 0 only a proper number is required.
    if (m > 0) {
      EXPECT_EQ(v, 0.0f) << m;
    }
  }
}

TEST(RealHarmonic, AngularFormMatchesReference) {
  for (const auto& r : reference::Harmonics_Ang)
    EXPECT_NEAR(Real_Harmonic_Ang(r.l, r.m, r.p, r.theta, r.phi), r.value, 4e-6) << r.l << "," << r.m;
  // Without the l = m = 0 shortcut of the vector form, the minus harmonic keeps its factor sin(0)
  // and is 0.
  EXPECT_EQ(Real_Harmonic_Ang(0, 0, -1, 30.0f, 40.0f), 0.0f);
  EXPECT_NEAR(Real_Harmonic_Ang(0, 0, 1, 30.0f, 40.0f), 0.2820948f, 1e-7);
}

TEST(DensityNorm, StoredRowsAndTableShape) {
  struct Row {
    int l, m;
    double plus, minus;
  };
  const Row rows[] = {
      {0, 0, 0.28209481, 0},          {1, 0, 0.65147001, 0},          {1, 1, 0.65146995, 0.65147001},
      {2, 0, 0.65552908, 0},          {2, 2, 0.68646848, 0.68646848}, {4, 4, 0.74899834, 0.74899846},
      {6, 6, 0.80047959, 0.80047959}, {10, 0, 0.65590489, 0},         {10, 10, 0.88188988, 0.88188988}};
  for (const auto& r : rows) {
    // Exact comparison of doubles: a single altered digit in one of these table entries fails
    // here.
    EXPECT_EQ(Density_Norm_Factors[0][r.l][r.m], r.plus) << r.l << "," << r.m;
    EXPECT_EQ(Density_Norm_Factors[1][r.l][r.m], r.minus) << r.l << "," << r.m;
  }
  for (int l = 0; l <= 10; ++l)
    for (int m = 0; m <= 10; ++m) {
      if (m > l) {
        EXPECT_EQ(Density_Norm_Factors[0][l][m], 0.0);
        EXPECT_EQ(Density_Norm_Factors[1][l][m], 0.0);
      } else if (m == 0) {
        // The minus set has no m = 0 member because sin(0 phi) is 0 everywhere, so its factor is
        // stored as 0.
        EXPECT_EQ(Density_Norm_Factors[1][l][m], 0.0);
      } else {
        // The two sets differ only by a rotation about z, so their factors should agree; the
        // stored digits do so only roughly, as in 0.65146995 against 0.65147001 for l = m = 1.
        EXPECT_NEAR(Density_Norm_Factors[0][l][m], Density_Norm_Factors[1][l][m], 1e-5) << l << "," << m;
      }
    }
}

// Integral of |f| over the unit sphere by the midpoint rule in theta and phi.
template <class F>
double Sphere_Abs_Integral(F f, int nt, int np) {
  double sum = 0.0;
  const double dt = Pi / nt, dp = 2 * Pi / np;
  for (int i = 0; i < nt; ++i) {
    // Sampling at cell centres keeps the rings off both poles.
    const double t = (i + 0.5) * dt;
    double ring = 0.0;
    for (int j = 0; j < np; ++j) {
      const double p = (j + 0.5) * dp;
      const Vec3_R u{static_cast<float>(std::sin(t) * std::cos(p)),
                     static_cast<float>(std::sin(t) * std::sin(p)), static_cast<float>(std::cos(t))};
      ring += std::fabs(f(u));
    }
    // sin(t) is the area weight of a ring; the constant dt * dp is applied once at the end. For f
    // = 1 the result approaches 4 pi.
    sum += ring * std::sin(t);
  }
  return sum * dt * dp;
}

TEST(DensityNorm, AbsoluteIntegralIsTwoOverTheSphere) {
  // Degree 0 is left out because its harmonic is the constant 1/(4 pi), which integrates to 1 and
  // not 2; it is checked after the loops.
  for (int32_t l = 1; l <= 10; ++l)
    for (int32_t m = 0; m <= l; ++m)
      for (int32_t p : {1, -1}) {
        if (m == 0 && p == -1) continue;
        // 64 m azimuths put the zeros of cos(m phi) and sin(m phi) on cell
        // boundaries, where the kinks of |f| cost the midpoint rule nothing.
        const double integral = Sphere_Abs_Integral(
            [&](const Vec3_R& u) { return Norm_Real_Harmonic(l, m, p, u); }, 300, m == 0 ? 4 : 64 * m);
        // Four azimuths suffice for m = 0, where nothing depends on phi. The tolerance leaves room
        // for kinks at zeros in theta, which need not fall on the edges of the 300 rings.
        EXPECT_NEAR(integral, 2.0, 2e-3) << l << "," << m << "," << p;
      }
  EXPECT_NEAR(Norm_Real_Harmonic(0, 0, 1, {0.3f, 0.1f, 2.0f}), 1.0 / (4 * Pi), 2e-8);
}

// The factors are doubles: the product with the real harmonic is rounded to
// real once, not after rounding the factor (which is off by an ulp for about
// one entry in six).
TEST(DensityNorm, ProductWithTheFactorIsRoundedOnce) {
  const Vec3_R u{0.3f, -0.5f, 0.8f};
  for (int32_t l = 0; l <= 10; ++l)
    for (int32_t m = 0; m <= l; ++m)
      for (int32_t p : {1, -1}) {
        // Set 0 belongs to p = 1 and set 1 to p = -1, the same choice the function has to make.
        const double factor = Density_Norm_Factors[p == 1 ? 0 : 1][l][m];
        EXPECT_EQ(Norm_Real_Harmonic(l, m, p, u), static_cast<float>(factor * Real_Harmonic(l, m, p, u)))
            << l << "," << m << "," << p;
      }
}

TEST(DensityNorm, OutOfTableArguments) {
  const Vec3_R u{0.2f, 0.5f, 0.7f};
  EXPECT_EQ(Norm_Real_Harmonic(11, 0, 1, u), 0.0f);
  EXPECT_EQ(Norm_Real_Harmonic(4, 11, 1, u), 0.0f);
  EXPECT_EQ(Norm_Real_Harmonic(3, 4, 1, u), 0.0f);
  EXPECT_EQ(Norm_Real_Harmonic(-1, 0, 1, u), 0.0f);
  EXPECT_EQ(Norm_Real_Harmonic(3, 2, 3, u), 0.0f);
  // p = 2 pairs the cosine harmonic with the minus set, whose m = 0 factors are 0, so the product
  // vanishes though the harmonic itself does not.
  EXPECT_EQ(Norm_Real_Harmonic(3, 0, 2, u), 0.0f);  // plus harmonic, minus set
  EXPECT_EQ(Norm_Real_Harmonic(3, 2, 0, u), Norm_Real_Harmonic(3, 2, -1, u));
}

TEST(CubicHarmonic, ValuesAndUnlistedDegrees) {
  // On the z axis only the m = 0 term survives, leaving its coefficient times y(4,0) = sqrt(9/(4
  // pi)).
  EXPECT_NEAR(Cubic_Harmonic(4, 1, {0, 0, 1}), 0.7637626 * std::sqrt(9 / (4 * Pi)), 2e-6);
  // The harmonic is proportional to x^4 + y^4 + z^4 - 3/5 on the unit sphere: 1/3 - 3/5 is
  // negative along the body diagonal, and 1 - 3/5 is positive along an axis.
  EXPECT_LT(Cubic_Harmonic(4, 1, {1, 1, 1}), 0.0f);
  EXPECT_EQ(Cubic_Harmonic(0, 7, {0, 0, 0}), 0.2820948f);
  for (int32_t l : {-1, 1, 2, 5, 11, 13, 15, 17, 19, 22})
    EXPECT_EQ(Cubic_Harmonic(l, 1, {0.3f, 0.4f, 0.5f}), 0.0f) << l;
  // The degrees with one harmonic ignore j; those with two take j = 1 first.
  EXPECT_EQ(Cubic_Harmonic(8, 1, {0.3f, 0.4f, 0.5f}), Cubic_Harmonic(8, 5, {0.3f, 0.4f, 0.5f}));
  EXPECT_NE(Cubic_Harmonic(6, 1, {0.3f, 0.4f, 0.5f}), Cubic_Harmonic(6, 2, {0.3f, 0.4f, 0.5f}));
  EXPECT_EQ(Cubic_Harmonic(6, 2, {0.3f, 0.4f, 0.5f}), Cubic_Harmonic(6, 0, {0.3f, 0.4f, 0.5f}));
}

TEST(CubicHarmonic, AngularFormAgreesUpToDegreeTen) {
  // A direction off the axes and mirror planes, so that harmonics do not agree merely by being
  // zero.
  const float theta = 63.0f, phi = 29.0f;
  const double t = theta * Pi / 180, p = phi * Pi / 180;
  const Vec3_R u{static_cast<float>(std::sin(t) * std::cos(p)), static_cast<float>(std::sin(t) * std::sin(p)),
                 static_cast<float>(std::cos(t))};
  for (int32_t l : {0, 3, 4, 6, 7, 8, 9, 10})
    for (int32_t j : {1, 2})
      EXPECT_NEAR(Cubic_Harmonic_Ang(l, j, theta, phi), Cubic_Harmonic(l, j, u), 3e-6) << l;
  // The angular form stops at degree 10, while the vector form goes on to 20.
  EXPECT_EQ(Cubic_Harmonic_Ang(12, 1, theta, phi), 0.0f);
  EXPECT_NE(Cubic_Harmonic(12, 1, u), 0.0f);
}

// Generators of the cubic point groups acting on a direction.
using Op = Vec3_R (*)(const Vec3_R&);
Vec3_R C4z(const Vec3_R& u) { return {-u[1], u[0], u[2]}; }
Vec3_R C2z(const Vec3_R& u) { return {-u[0], -u[1], u[2]}; }
// Cyclic exchange of the axes, the threefold rotation about the body diagonal.
Vec3_R C3d(const Vec3_R& u) { return {u[2], u[0], u[1]}; }
// A quarter turn combined with reversal of z. Applied twice it gives (-x, -y, z), which is C2z, so
// -43m need not list that operation separately.
Vec3_R S4z(const Vec3_R& u) { return {u[1], -u[0], -u[2]}; }
Vec3_R Inv(const Vec3_R& u) { return {-u[0], -u[1], -u[2]}; }

TEST(CubicHarmonic, AllowedSetsAreExactlyTheInvariantHarmonics) {
  struct Group {
    const char* symbol;
    std::vector<Op> generators;
  };
  const Group groups[] = {{"23", {C2z, C3d}},
                          {"m3", {C2z, C3d, Inv}},
                          {"432", {C4z, C3d}},
                          {"-43m", {S4z, C3d}},
                          {"m3m", {C4z, C3d, Inv}}};
  const std::vector<Lj_Pair> candidates{{0, 1}, {3, 1}, {4, 1}, {6, 1},  {6, 2}, {7, 1},
                                        {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}};
  // General directions are needed here: on a symmetry element a harmonic could look unchanged
  // although the group does not allow it.
  const std::vector<Vec3_R> dirs{{0.31f, 0.52f, 0.79f}, {-0.8f, 0.1f, 0.59f}, {0.05f, -0.9f, -0.43f}};
  for (const auto& g : groups) {
    std::array<Lj_Pair, 11> lj{};
    int32_t n = 0;
    pikout_lj_cubic(g.symbol, lj, n);
    // Stops the test on failure, since an unknown symbol would leave n at 0 and every candidate
    // would seem unlisted.
    ASSERT_FALSE(Err_Harmonics);
    for (const auto& c : candidates) {
      // The search ends at n because the entries behind it still hold their initial zeros.
      const bool listed = std::find(lj.begin(), lj.begin() + n, c) != lj.begin() + n;
      // The largest change over all generators and directions decides: an allowed harmonic must
      // survive every generator, a forbidden one need fail only once. For example (3,1),
      // proportional to xyz, changes sign under C4z but not under S4z, so -43m allows it and 432
      // does not.
      double change = 0.0;
      for (const auto& u : dirs)
        for (Op op : g.generators)
          change = std::max(change, static_cast<double>(std::fabs(Cubic_Harmonic(c[0], c[1], op(u)) -
                                                                  Cubic_Harmonic(c[0], c[1], u))));
      if (listed)
        EXPECT_LT(change, 2e-5) << g.symbol << " (" << c[0] << "," << c[1] << ")";
      else
        EXPECT_GT(change, 1e-2) << g.symbol << " (" << c[0] << "," << c[1] << ")";
    }
  }
  // The higher degrees are fully cubic (invariant under Oh).
  for (int32_t l : {12, 14, 16, 18, 20})
    for (int32_t j : {1, 2})
      for (Op op : {C4z, C3d, Inv})
        EXPECT_NEAR(Cubic_Harmonic(l, j, op(dirs[0])), Cubic_Harmonic(l, j, dirs[0]), 3e-5) << l << "," << j;
}

TEST(AllowedCubicHarmonics, GroupLookupAndErrors) {
  std::array<Lj_Pair, 11> lj{};
  int32_t n = 0;
  // An error is planted first, so the checks after the call prove that entry clears both flag and
  // message.
  Set_Err_Harmonics("stale");
  pikout_lj_cubic("m3m  ", lj, n);
  EXPECT_FALSE(Err_Harmonics);
  EXPECT_TRUE(Err_Harmonics_Mess.empty());
  ASSERT_EQ(n, 5);
  const std::vector<Lj_Pair> expected{{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lj.begin()));
  pikout_lj_cubic("23", lj, n);
  EXPECT_EQ(n, 11);
  for (const char* bad : {"M3M", " m3m", "m-3m", ""}) {
    // Marker values show that a rejected symbol leaves the caller's array and count untouched.
    lj.fill({-1, -1});
    n = -7;
    pikout_lj_cubic(bad, lj, n);
    EXPECT_TRUE(Err_Harmonics) << bad;
    EXPECT_EQ(Err_Harmonics_Mess, " Wrong cubic point group passed to subroutine: pikout_lj_cubic") << bad;
    EXPECT_EQ(n, -7);
    EXPECT_EQ(lj[0], (Lj_Pair{-1, -1}));
  }
  // A short array receives what fits.
  std::array<Lj_Pair, 2> few{};
  pikout_lj_cubic("432", few, n);
  // The count is that of the whole set, 6, although only two pairs were stored; a caller with a
  // short array must not use n as its bound.
  EXPECT_EQ(n, 6);
  EXPECT_EQ(few[1], (Lj_Pair{4, 1}));
}

TEST(AllowedCubicHarmonics, ListingOnAUnit) {
  // The process id in the name keeps test runs in parallel from sharing a file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("harmonics_listing_" + std::to_string(::getpid()) + ".txt");
  const int unit = 71;
  ASSERT_EQ(records::Open(unit, path.string(),
                          {.status = records::Open_Status::Replace, .action = records::Open_Action::Write}),
            0);
  std::array<Lj_Pair, 11> lj{};
  int32_t n = 0;
  pikout_lj_cubic("-43m", lj, n, unit);
  // Had this call listed anything, the comparison of all lines below would find extra ones.
  pikout_lj_cubic("m3m", lj, n, 0);  // unit 0: no listing
  ASSERT_EQ(records::Close(unit), 0);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  std::filesystem::remove(path);
  const std::vector<std::string> expected{
      " => Allowed cubic harmonics for point group < Td, -43m >", " => Eight coefficients",
      "  (  0  1)  (  3  1)  (  4  1)  (  6  1)  (  7  1)  (  8  1)  (  9  1)  ( 10  1)"};
  EXPECT_EQ(lines, expected);
}

TEST(SphericalBessel, MatchesReferenceAndDerivatives) {
  for (const auto& r : reference::Spherical) {
    std::vector<double> sj(r.n + 1, -9.0), dj(r.n + 1, -9.0);
    int32_t nm = -5;
    Spherical_Bessel(r.n, r.x, nm, sj, dj);
    // These two assertions are fatal because nm bounds the loop, and a value above r.n would index
    // past the vectors.
    ASSERT_GE(nm, 2) << r.x;
    ASSERT_LE(nm, r.n);
    for (int k = 0; k <= nm; ++k) {
      EXPECT_NEAR(sj[k], r.j[k], 1e-12 * std::fabs(r.j[k]) + 1e-300) << "x=" << r.x << " k=" << k;
      // dj(0) = (cos x - j0)/x loses digits to cancellation at small x.
      EXPECT_NEAR(dj[k], r.dj[k], 1e-10 * std::fabs(r.dj[k]) + 1e-13) << "x=" << r.x << " k=" << k;
    }
  }
}

TEST(SphericalBessel, ZeroArgumentAndLowOrders) {
  std::vector<double> sj(4, -9.0), dj(4, -9.0);
  int32_t nm = -5;
  Spherical_Bessel(0, 0.0, nm, sj, dj);
  EXPECT_EQ(nm, 0);
  EXPECT_EQ(sj[0], 1.0);
  EXPECT_EQ(dj[0], 0.0);
  // The slope of j_1 at 0 is 1/3. It is stored although nm is 0, which is why room for two orders
  // is needed even with n = 0.
  EXPECT_EQ(dj[1], 1.0 / 3.0);
  EXPECT_EQ(sj[2], -9.0);

  // The arguments assign fresh vectors of six zeros, room for orders 0..5; the spans refer to sj
  // and dj themselves, so the results can be read afterwards.
  Spherical_Bessel(5, 1.0, nm, sj = std::vector<double>(6), dj = std::vector<double>(6));
  EXPECT_EQ(nm, 5);
  EXPECT_NEAR(sj[0], 0.84147098, 1e-8);
  EXPECT_NEAR(sj[1], 0.30116868, 1e-8);
  EXPECT_NEAR(sj[5], 9.2561e-5, 1e-9);

  // n = 0 and 1 use the closed forms; order 1 is written even for n = 0.
  std::vector<double> s2(2, -9.0), d2(2, -9.0);
  Spherical_Bessel(0, 2.0, nm, s2, d2);
  EXPECT_EQ(nm, 0);
  EXPECT_NEAR(s2[1], std::sin(2.0) / 4 - std::cos(2.0) / 2, 1e-15);
  // Away from x = 0, a call with n = 0 fills sj[1] but leaves dj[1] alone.
  EXPECT_EQ(d2[1], -9.0);
  Spherical_Bessel(1, 2.0, nm, s2, d2);
  EXPECT_EQ(nm, 1);
  // The derivative follows from j_1' = j_0 - 2 j_1 / x, here with x = 2.
  EXPECT_NEAR(d2[1], s2[0] - 2 * s2[1] / 2.0, 1e-15);

  // Room for fewer orders than asked: n is cut to what fits.
  std::vector<double> s3(3), d3(3);
  Spherical_Bessel(10, 3.0, nm, s3, d3);
  // Three entries hold orders 0..2, so the request for 10 is cut to 2.
  EXPECT_EQ(nm, 2);
  std::vector<double> s1(1), d1(1);
  Spherical_Bessel(0, 3.0, nm, s1, d1);
  EXPECT_EQ(nm, -1);
}

TEST(SphericalBessel, HighOrdersOfSmallArgumentsAreCutWhereNegligible) {
  std::vector<double> sj(301), dj(301);
  int32_t nm = 0;
  Spherical_Bessel(300, 0.5, nm, sj, dj);
  // For small x, j_k(x) is about x^k / (2k+1)!!, which is far below the range of a double at k =
  // 300, so the highest usable order must come back smaller.
  EXPECT_LT(nm, 300);
  EXPECT_GT(nm, 30);
  EXPECT_NEAR(sj[0], std::sin(0.5) / 0.5, 1e-15);
  // Arguments far outside the orders' range still give finite values.
  for (double x : {1.0e-20, 1.0e12}) {
    std::vector<double> s6(6, -9.0), d6(6, -9.0);
    Spherical_Bessel(5, x, nm, s6, d6);
    EXPECT_GE(nm, 1) << x;
    EXPECT_LE(nm, 5) << x;
    for (int k = 0; k <= nm; ++k) EXPECT_TRUE(std::isfinite(s6[k]) && std::isfinite(d6[k])) << x << " " << k;
  }
}

TEST(ExpBesselIntegral, MatchesQuadratureAndRange) {
  for (const auto& r : reference::Exp_Bessel)
    EXPECT_NEAR(Exp_Bessel_Integral(r.n, r.l, r.alpha, r.k), r.value, 2e-6 * std::fabs(r.value) + 1e-9)
        << r.n << "," << r.l << " a=" << r.alpha << " k=" << r.k;
  const float a = 1.3f, k = 0.8f, f = a * a + k * k;
  // With n = -1 and l = 0 the integrand is exp(-a r) sin(k r) / k, which integrates to 1 / (a^2 +
  // k^2). The next case is minus its derivative with respect to a, 2a / f^2.
  EXPECT_FLOAT_EQ(Exp_Bessel_Integral(-1, 0, a, k), 1.0f / f);
  EXPECT_FLOAT_EQ(Exp_Bessel_Integral(0, 0, a, k), 2.0f * a / (f * f));
  EXPECT_EQ(Exp_Bessel_Integral(-2, 0, a, k), 0.0f);
  EXPECT_EQ(Exp_Bessel_Integral(2, -1, a, k), 0.0f);
  // The largest l for n = 2 is n + 1 = 3, so 4 lies just outside the range.
  EXPECT_EQ(Exp_Bessel_Integral(2, 4, a, k), 0.0f);
  // l! beyond 12 does not wrap around.
  EXPECT_GT(Exp_Bessel_Integral(13, 13, 1.0f, 1.0f), 0.0f);
}

}  // namespace
}  // namespace vdl::harmonics
