/*
 * Checks the tying of coordinate and beta codes at special positions worked out by hand, and the
 * conversion of an isotropic B to betas against reference values. A table case builds its group,
 * takes the stabiliser of the position and passes copies of its codes and counter, since the
 * functions change these in place. The beta letters are read from the global Last_Site_Work, so
 * they must be checked before another call overwrites it.
 */
#include "qd/phase_symmetry/site_constraints.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd::phase_symmetry;

Space_Group Group(const char* symbol) {
  Space_Group g;
  vdl::symmetry::Set_SpaceGroup(symbol, g);
  return g;
}

struct Position_Case {
  const char* group;
  Vec3R x;
  std::array<float, 3> codes;
  int32_t counter;
  std::array<float, 3> expected;
  int32_t expected_counter;
};

// Bare codes are numbered before symmetry acts: in P n m a y uses up number 6 and is then fixed,
// so z gets 7 and the counter ends at 7. A tie copies the number and scales the multiplier: on
// x,2x,z the code 11 gives y = 10 + 2 * 1 = 12, and on 2x,x,z the code 12 gives 11. Sign and
// multiplier travel along, as with -11.5.
TEST(SiteConstraints, CoordinateCodes) {
  const Position_Case cases[] = {
      // General position: numbered codes unchanged, bare ones numbered.
      {"P 1", {0.1f, 0.2f, 0.3f}, {11.0f, 21.0f, 0.0f}, 3, {11.0f, 21.0f, 0.0f}, 3},
      {"P 1", {0.1f, 0.2f, 0.3f}, {1.0f, 1.0f, 1.0f}, 7, {81.0f, 91.0f, 101.0f}, 10},
      // Inversion centre: all fixed.
      {"P -1", {0.0f, 0.0f, 0.0f}, {11.0f, 21.0f, 31.0f}, 3, {0.0f, 0.0f, 0.0f}, 3},
      // Mirror perpendicular to b: y fixed.
      {"P 1 m 1", {0.1f, 0.0f, 0.3f}, {11.0f, 21.0f, 31.0f}, 3, {11.0f, 0.0f, 31.0f}, 3},
      // Pnma 4c (x, 1/4, z).
      {"P n m a", {0.19f, 0.25f, 0.17f}, {1.0f, 1.0f, 1.0f}, 4, {51.0f, 0.0f, 71.0f}, 7},
      // Mirror x,x,z: y follows x whatever its own code, 0 when x is fixed.
      {"P 4 m m", {0.2f, 0.2f, 0.3f}, {-11.5f, 41.0f, 31.0f}, 4, {-11.5f, -11.5f, 31.0f}, 4},
      {"P 4 m m", {0.2f, 0.2f, 0.3f}, {0.0f, 41.0f, 31.0f}, 4, {0.0f, 0.0f, 31.0f}, 4},
      // Hexagonal x,2x,z and 2x,x,z.
      {"P 6 m m", {0.1f, 0.2f, 0.3f}, {11.0f, 21.0f, 31.0f}, 3, {11.0f, 12.0f, 31.0f}, 3},
      {"P -6 m 2", {0.4f, 0.2f, 0.3f}, {12.0f, 21.0f, 31.0f}, 3, {12.0f, 11.0f, 31.0f}, 3},
      // Site x,-x,0 of P 42/m n m: y = -x, z fixed.
      {"P 42/m n m", {0.3f, 0.7f, 0.0f}, {11.0f, 21.0f, 31.0f}, 3, {11.0f, -11.0f, 0.0f}, 3},
      // Three-fold axis x,x,x of a cubic group.
      {"P 2 3", {0.1f, 0.1f, 0.1f}, {11.0f, 21.0f, 31.0f}, 3, {11.0f, 11.0f, 11.0f}, 3},
  };
  for (const Position_Case& c : cases) {
    const Space_Group g = Group(c.group);
    std::array<float, 3> codes = c.codes;
    int32_t counter = c.counter;
    Get_atompos_ctr(c.x, g, counter, codes, Site_Stabilizer_Of(c.x, g));
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(codes[i], c.expected[i]) << c.group << " " << i;
    EXPECT_EQ(counter, c.expected_counter) << c.group;
  }
}

struct Beta_Case {
  const char* group;
  Vec3R x;
  std::array<float, 6> betas, codes;
  std::array<float, 6> expected_betas, expected_codes;
  const char* letters;
};

// In P 6/m m m, beta12 takes parameter 1 with multiplier 0.5, hence 10.5, and its value becomes 2
// / 2 = 1. In P n m a the six bare codes use numbers 5 to 10; beta12 and beta23 lose 8 and 10, and
// beta13 keeps 9 (91).
TEST(SiteConstraints, BetaCodes) {
  const Beta_Case cases[] = {
      // General position: six numbers, multipliers and signs replaced by +1.
      {"P 1",
       {0.1f, 0.2f, 0.3f},
       {1, 2, 3, 4, 5, 6},
       {11, 21.5f, -31, 41, 51, 61},
       {1, 2, 3, 4, 5, 6},
       {11, 21, 31, 41, 51, 61},
       "abcdef"},
      // m-3m: beta22 = beta33 = beta11, off-diagonal fixed; a zero code stays 0.
      {"F m -3 m",
       {0.0f, 0.0f, 0.0f},
       {1, 2, 3, 4, 5, 6},
       {11, 21, 0, 41, 51, 61},
       {1, 1, 1, 0, 0, 0},
       {11, 11, 0, 0, 0, 0},
       "aaa000"},
      // 6/mmm: beta12 = beta11/2 with the code 10 N + 0.5.
      {"P 6/m m m",
       {0.0f, 0.0f, 0.0f},
       {2, 3, 4, 5, 6, 7},
       {11, 21, 31, 41, 51, 61},
       {2, 2, 4, 1, 0, 0},
       {11, 11, 31, 10.5f, 0, 0},
       "aaca00"},
      // Pnma 4c: beta12 and beta23 fixed.
      {"P n m a",
       {0.19f, 0.25f, 0.17f},
       {1, 2, 3, 4, 5, 6},
       {1, 1, 1, 1, 1, 1},
       {1, 2, 3, 0, 5, 0},
       {51, 61, 71, 0, 91, 0},
       "abc0e0"},
  };
  for (const Beta_Case& c : cases) {
    const Space_Group g = Group(c.group);
    std::array<float, 6> betas = c.betas, codes = c.codes;
    int32_t counter = 4;
    get_atombet_ctr(betas, g, counter, codes, Site_Stabilizer_Of(c.x, g));
    for (int i = 0; i < 6; ++i) {
      EXPECT_FLOAT_EQ(betas[i], c.expected_betas[i]) << c.group << " " << i;
      EXPECT_FLOAT_EQ(codes[i], c.expected_codes[i]) << c.group << " " << i;
    }
    // The letters have no terminating null, so the length is given explicitly.
    EXPECT_EQ(std::string(Last_Site_Work.Beta_Letter.data(), 6), c.letters) << c.group;
  }
}

// A code of 0.005 counts as zero. The betas then stay as given, even though they break the cubic
// symmetry of the site.
TEST(SiteConstraints, BetasWithoutCodesAreLeftAlone) {
  const Space_Group g = Group("F m -3 m");
  std::array<float, 6> betas{1, 2, 3, 4, 5, 6}, codes{0.005f, 0, 0, 0, 0, 0};
  int32_t counter = 4;
  get_atombet_ctr(betas, g, counter, codes, Site_Stabilizer_Of({0, 0, 0}, g));
  EXPECT_EQ(betas, (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(codes, (std::array<float, 6>{0.005f, 0, 0, 0, 0, 0}));
  EXPECT_EQ(counter, 4);
}

TEST(SiteConstraints, BisoToBetasAgreesWithCctbx) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/biso_betas.txt");
  std::string line;
  // Skips the heading line of the fixture.
  std::getline(in, line);
  int count = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    Vec3R lengths, angles;
    float b = 0;
    std::array<double, 6> expected;
    s >> lengths[0] >> lengths[1] >> lengths[2] >> angles[0] >> angles[1] >> angles[2] >> b;
    for (double& v : expected) s >> v;
    vdl::cell::Cell_Type cell;
    vdl::cell::Set_Crystal_Cell(lengths, angles, cell, "A");
    std::array<float, 6> betas, codes;
    Biso_To_Betas(cell, b, 41.0f, betas, codes);
    // The tolerance scales with beta11 for all six terms, because the off-diagonal ones vanish in
    // a cell with right angles and would allow no error of their own.
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(betas[i], expected[i], 2e-5 * std::fabs(expected[0])) << line << " " << i;
    EXPECT_EQ(codes, (std::array<float, 6>{41, 1, 1, 1, 1, 1}));
    ++count;
  }
  // Without this an empty or unreadable fixture would pass with nothing compared.
  EXPECT_GT(count, 40);
  vdl::cell::Cell_Type cubic;
  vdl::cell::Set_Crystal_Cell({5, 5, 5}, {90, 90, 90}, cubic, "A");
  std::array<float, 6> betas, codes;
  // B = 4 makes the factor B/4 equal to 1, leaving the bare reciprocal metric 1/25. A zero code on
  // B gives six zero codes.
  Biso_To_Betas(cubic, 4.0f, 0.0f, betas, codes);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(betas[i], 1.0f / 25.0f, 1e-8);
  for (int i = 3; i < 6; ++i) EXPECT_NEAR(betas[i], 0.0f, 1e-9);
  EXPECT_EQ(codes, (std::array<float, 6>{0, 0, 0, 0, 0, 0}));
}

}  // namespace
