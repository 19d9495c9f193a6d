/*
 * Checks the constraints that a site's symmetry puts on coordinates and on the anisotropic betas.
 * Hand-written tables give the expected codes and multipliers for known sites, and captured
 * listings check the printed form. The last test walks through Wyckoff positions, compares the
 * number of free parameters with reference counts, then builds a displacement and a tensor from
 * the codes and applies the stabilizer's rotations to them. In these calls a code of 0 with a
 * nonzero multiplier asks for a new parameter number, while a multiplier of 0 leaves the item
 * unrefined.
 */
#include "vdl/refinement_codes/site_symmetry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "platform/records/testing/listing_capture.hpp"
#include "test_groups.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/state.hpp"
#include "wyckoff_sites.hpp"

namespace rc = vdl::refinement_codes;
using vdl::symmetry::Space_Group;

namespace {

using refcodes_test::Group;

struct Position_Result {
  rc::Vec3I codes;
  rc::Vec3R mult;
  int32_t np;
};

// Vary all three coordinates of a fresh atom.
Position_Result Vary_Position(const Space_Group& g, rc::Vec3R x, int32_t np0 = 0) {
  // Zero codes with multipliers of 1 ask for three new parameters, numbered from np0 + 1 on.
  Position_Result r{{0, 0, 0}, {1, 1, 1}, np0};
  rc::Get_Position_Constraints(x, g, r.np, r.codes, r.mult);
  return r;
}

// Tied coordinates share a code and fixed ones have 0, so this is the number of free parameters:
// codes 1, 1, 3 give 2.
int Distinct_Codes(std::span<const int32_t> codes) {
  std::set<int32_t> s;
  for (int32_t c : codes)
    if (c != 0) s.insert(c);
  return static_cast<int>(s.size());
}

}  // namespace

TEST(PositionConstraints, SitesOfTheExamples) {
  struct Case {
    const char* group;
    rc::Vec3R x;
    rc::Vec3I codes;
    rc::Vec3R mult;
  };
  // Numbers are handed out before the ties are made, so gaps remain: x,x,z ends with codes 1, 1, 3
  // and 2 goes unused. A multiplier is the ratio to the coordinate that leads the tie: at 0.2, 0.4
  // y moves twice as far as x, at 0.4, 0.2 half as far. A constant offset, as in x,x+1/2,z, does
  // not change it.
  const Case cases[] = {
      {"P 1", {0.1f, 0.2f, 0.3f}, {1, 2, 3}, {1, 1, 1}},            // general position
      {"P 1 2 1", {0.0f, 0.3f, 0.0f}, {0, 2, 0}, {0, 1, 0}},        // 2-fold along y
      {"P -4", {0.0f, 0.0f, 0.0f}, {0, 0, 0}, {0, 0, 0}},           // inversion point of -4
      {"P m m m", {0.1f, 0.2f, 0.0f}, {1, 2, 0}, {1, 1, 0}},        // m x,y,0
      {"P 4 m m", {0.2f, 0.2f, 0.3f}, {1, 1, 3}, {1, 1, 1}},        // x,x,z
      {"P 4 m m", {0.2f, 0.8f, 0.3f}, {1, 1, 3}, {1, -1, 1}},       // x,-x,z
      {"P 42/m n m", {0.2f, 0.8f, 0.0f}, {1, 1, 0}, {1, -1, 0}},    // 4g x,-x,0
      {"P -6 m 2", {0.2f, 0.8f, 0.0f}, {1, 1, 0}, {1, -1, 0}},      // 3j x,-x,0
      {"P 63/m m c", {0.2f, 0.4f, 0.3f}, {1, 1, 3}, {1, 2, 1}},     // x,2x,z
      {"P 63/m m c", {0.4f, 0.2f, 0.3f}, {1, 1, 3}, {1, 0.5f, 1}},  // 2x,x,z
      {"P m -3 m", {0.0f, 0.3f, 0.7f}, {0, 2, 2}, {0, 1, -1}},      // 0,y,-y
      {"P m -3 m", {0.2f, 0.2f, 0.2f}, {1, 1, 1}, {1, 1, 1}},       // x,x,x
      {"P -4 21 m", {0.2f, 0.7f, 0.3f}, {1, 1, 3}, {1, 1, 1}},      // 4e x,x+1/2,z
      {"P m -3 m", {0.3f, 0.2f, 0.2f}, {1, 2, 2}, {1, 1, 1}},       // x,y,y
  };
  for (const auto& c : cases) {
    const Space_Group g = Group(c.group);
    const auto r = Vary_Position(g, c.x);
    EXPECT_EQ(r.codes, c.codes) << c.group << " " << c.x[0] << "," << c.x[1] << "," << c.x[2];
    EXPECT_EQ(r.mult, c.mult) << c.group << " " << c.x[0] << "," << c.x[1] << "," << c.x[2];
    EXPECT_EQ(r.np, 3) << c.group;  // the numbers handed out stay counted
  }
}

TEST(PositionConstraints, TiesFollowTheCodeOfTheFreeCoordinate) {
  const Space_Group g = Group("P 4 m m");
  // y varied alone on x,x,z with x not refined: it follows x to code 0.
  int32_t np = 4;
  rc::Vec3I codes{0, 0, 0};
  rc::Vec3R mult{0, 1, 0};
  // y asks for a parameter and uses up number 5, then loses it because x, which it is tied to, has
  // code 0. The count stays raised.
  rc::Get_Position_Constraints({0.2f, 0.2f, 0.3f}, g, np, codes, mult);
  EXPECT_EQ(np, 5);
  EXPECT_EQ(codes, (rc::Vec3I{0, 0, 0}));
  EXPECT_EQ(mult, (rc::Vec3R{0, 0, 0}));
  // x refined already as parameter 2: y takes its code whatever it had.
  codes = {2, 7, 0};
  mult = {1, 1, 0};
  rc::Get_Position_Constraints({0.2f, 0.2f, 0.3f}, g, np, codes, mult);
  EXPECT_EQ(codes, (rc::Vec3I{2, 2, 0}));
  // y came in with a code of its own and z with multiplier 0, so no new number was needed.
  EXPECT_EQ(np, 5);
}

TEST(PositionConstraints, ListingOfTheStabilizer) {
  const Space_Group g = Group("P -4");
  int32_t np = 0;
  rc::Vec3I codes{0, 0, 0};
  rc::Vec3R mult{1, 1, 1};
  const auto lines = fixture::Capture([&](int unit) {
    rc::Get_Position_Constraints({0, 0, 0}, g, np, codes, mult, {}, {}, {}, unit);
  });
  // Stops the test here if the listing is too short, since the lines below are read by index.
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[1], " => Atom Position:   0.00000   0.00000   0.00000");
  EXPECT_EQ(lines[2], " => List of symmetry element of the stabilizer without identity:");
  bool inversion_point = false;
  for (const auto& l : lines)
    if (l.find("  ssymb:  0    0    0") != std::string::npos) inversion_point = true;
  EXPECT_TRUE(inversion_point);
  // Looked up from the end, because the number of operator lines before it depends on the
  // stabilizer.
  EXPECT_EQ(lines[lines.size() - 3], "     Codes positions:     0    0    0");
  EXPECT_EQ(lines.back(), "     Codes   string : (   0  0  0 )");
}

TEST(BetaConstraints, RulesOfTheTable) {
  struct Case {
    const char* group;
    rc::Vec3R x;
    const char* letters;
    rc::Codes6 codes;
    rc::Tensor6 mult;
  };
  // The letters, codes and multipliers follow the order 11, 22, 33, 12, 13, 23, and equal letters
  // mean a tie. In P 6/m m m the fourth letter is a with multiplier 0.5: beta12 is half of beta11
  // and shares code 1. beta33 keeps its own number 3.
  const Case cases[] = {
      {"P 1", {0.1f, 0.2f, 0.3f}, "abcdef", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"P m -3 m", {0, 0, 0}, "aaa000", {1, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0}},
      {"P 6/m m m", {0, 0, 0}, "aaca00", {1, 1, 3, 1, 0, 0}, {1, 1, 1, 0.5f, 0, 0}},
  };
  for (const auto& c : cases) {
    const Space_Group g = Group(c.group);
    int32_t np = 0;
    rc::Tensor6 b{0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
    rc::Codes6 codes{};
    rc::Tensor6 mult{1, 1, 1, 1, 1, 1};
    EXPECT_EQ(rc::Get_Beta_Constraints(c.x, b, g, np, codes, mult), c.letters) << c.group;
    EXPECT_EQ(codes, c.codes) << c.group;
    EXPECT_EQ(mult, c.mult) << c.group;
    EXPECT_EQ(np, 6);
  }
  // Cubic site: the betas themselves follow beta11.
  const Space_Group g = Group("P m -3 m");
  int32_t np = 0;
  rc::Tensor6 b{0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
  rc::Codes6 codes{};
  rc::Tensor6 mult{0, 0, 0, 0, 0, 0};  // nothing to refine: codes stay 0
  rc::Get_Beta_Constraints({0, 0, 0}, b, g, np, codes, mult);
  // The tensor is changed in place even when nothing is refined: 0.02 and 0.03 are replaced by the
  // 0.01 of beta11 and the off-diagonal terms become 0.
  EXPECT_EQ(b, (rc::Tensor6{0.01f, 0.01f, 0.01f, 0, 0, 0}));
  EXPECT_EQ(codes, (rc::Codes6{}));
  EXPECT_EQ(np, 0);
  const auto lines = fixture::Capture([&](int unit) {
    rc::Get_Beta_Constraints({0, 0, 0}, b, g, np, codes, mult, std::nullopt, std::nullopt, unit);
  });
  ASSERT_EQ(lines.size(), 6u);
  // The listing prints the rule of the site and not the codes of the atom, which are all 0 here.
  EXPECT_EQ(lines[0], "     Codes on Betas       :      1    1    1    0    0    0");
  EXPECT_EQ(lines[1], "     Codes and multipliers:  a a a 0 0 0   1.000  1.000  1.000  0.000  0.000  0.000");
  EXPECT_EQ(lines[2], "     Beta_TOT matrix:  ");
}

// Every orbit member of every special Wyckoff position of the 530 settings:
// varying all coordinates and all betas gives as many parameters as cctbx
// finds independent ones, and any values of those parameters keep the site
// and the tensor invariant under the stabilizer.
TEST(SiteSymmetry, WyckoffPositionsAgainstCctbx) {
  // A fixed seed lets a failing site be repeated with the same random values.
  std::mt19937 gen(41);
  std::uniform_real_distribution<double> u(-0.05, 0.05);
  const auto [groups,
              sites] = refcodes_test::For_Each_Wyckoff_Site([&](const refcodes_test::Wyckoff_Site& site) {
    const Space_Group& g = *site.group;
    const auto& x = site.x;
    const std::string& where = site.where;
    const int np_expected = site.n_coordinates, na_expected = site.n_betas;
    {
      const auto r = Vary_Position(g, x);
      // An ASSERT inside the lambda leaves only the lambda, so a failure ends the work on this
      // site and not the whole test.
      ASSERT_EQ(Distinct_Codes(r.codes), np_expected) << where;

      std::array<int32_t, 192> ops{};
      std::array<rc::Vec3R, 192> shifts{};
      int32_t order = 0;
      vdl::symmetry::Get_Stabilizer(x, g, order, ops, shifts);
      // Indexed by parameter code. Codes run from 1 to at most 6 here, so entry 0 is never read.
      std::array<double, 8> value{};
      for (auto& v : value) v = u(gen);
      std::array<double, 3> d{};
      for (std::size_t i = 0; i < 3; ++i)
        d[i] = r.codes[i] == 0 ? 0.0
                               : static_cast<double>(r.mult[i]) * value[static_cast<std::size_t>(r.codes[i])];

      // Numbering starts again at 0 so that the beta codes also stay inside the value array.
      int32_t np = 0;
      rc::Tensor6 b{};
      rc::Codes6 bc{};
      rc::Tensor6 bm{1, 1, 1, 1, 1, 1};
      rc::Get_Beta_Constraints(x, b, g, np, bc, bm);
      ASSERT_EQ(Distinct_Codes(bc), na_expected) << where;
      std::array<double, 6> bv{};
      for (std::size_t i = 0; i < 6; ++i)
        bv[i] = bc[i] == 0 ? 0.0 : static_cast<double>(bm[i]) * value[static_cast<std::size_t>(bc[i])];
      const double B[3][3] = {{bv[0], bv[3], bv[4]}, {bv[3], bv[1], bv[5]}, {bv[4], bv[5], bv[2]}};

      for (int32_t j = 0; j < std::min(order, 192); ++j) {
        // Operator numbers from the stabilizer count from 1, hence the subtraction.
        const auto& R = g.Operators[static_cast<std::size_t>(ops[static_cast<std::size_t>(j)] - 1)].Rotation;
        for (std::size_t i = 0; i < 3; ++i) {
          // A displacement is turned by the rotation alone; it is allowed by the site when R d =
          // d.
          double rd = 0.0;
          for (std::size_t k = 0; k < 3; ++k) rd += R[i][k] * d[k];
          ASSERT_NEAR(rd, d[i], 1e-6) << where << " operator " << ops[static_cast<std::size_t>(j)];
        }
        for (std::size_t p = 0; p < 3; ++p)
          for (std::size_t q = 0; q < 3; ++q) {
            // Betas transform as R B R^T, which must give back B for each operator of the
            // stabilizer.
            double t = 0.0;
            for (std::size_t k = 0; k < 3; ++k)
              for (std::size_t l = 0; l < 3; ++l) t += R[p][k] * B[k][l] * R[q][l];
            ASSERT_NEAR(t, B[p][q], 1e-6) << where << " operator " << ops[static_cast<std::size_t>(j)];
          }
      }
    }
  });
  // Guards against a walk that visits few or no sites and so passes without testing anything.
  EXPECT_EQ(groups, 530);
  EXPECT_GT(sites, 16000);
}
