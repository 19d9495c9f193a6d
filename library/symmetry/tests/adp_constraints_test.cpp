#include "vdl/symmetry/adp_constraints.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sym = vdl::symmetry;

namespace {

struct Case {
  const char* op;
  std::array<int32_t, 6> codes;
  std::array<float, 6> mult;
};

TEST(BetaConstraints, SingleRotations) {
  const Case cases[] = {
      {"x,y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-x,-y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-x,-y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 0, 0}},
      {"x,-y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 0, 1, 0}},
      // threefold along the body diagonal
      {"z,x,y", {1, 1, 1, 4, 4, 4}, {1, 1, 1, 1, 1, 1}},
      // fourfold and threefold along c: the axial cross terms vanish
      {"-y,x,z", {1, 1, 3, 4, 5, 6}, {1, 1, 1, 0, 0, 0}},
      {"-y,x-y,z", {1, 1, 3, 1, 5, 6}, {1, 1, 1, 0.5f, 0, 0}},
      {"-x+y,-x,-z+1/3", {1, 1, 3, 1, 5, 6}, {1, 1, 1, 0.5f, 0, 0}},
      // twofold along a on hexagonal axes: b12 = b22/2, b23 = 2 b13
      {"x-y,-y,-z", {1, 2, 3, 2, 5, 5}, {1, 1, 1, 0.5f, 1, 2}},
      // twofold along [110]: b22 = b11, b23 = -b13
      {"y,x,-z", {1, 1, 3, 4, 5, 5}, {1, 1, 1, 1, 1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    std::array<int32_t, 6> codes{};
    std::array<float, 6> mult{};
    sym::Get_Beta_Constraints_Str(c.op, codes, mult);
    EXPECT_FALSE(sym::Err_Symmetry);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(mult, c.mult);
  }
}

TEST(BetaConstraints, ErrorStateClearedAndUnreadableText) {
  sym::Set_Err_Symmetry("old");
  std::array<int32_t, 6> codes{};
  std::array<float, 6> mult{};
  sym::Get_Beta_Constraints_Str("q,r,s", codes, mult);  // reads as the zero matrix
  EXPECT_FALSE(sym::Err_Symmetry);
  // A zero rotation forces the whole tensor to zero.
  EXPECT_EQ(codes, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(mult, (std::array<float, 6>{}));
}

// Every Wyckoff position of the 230 groups: the constraints of the site's
// generating rotations, combined, leave as many free components as the
// reference gives, and the reference's symmetrised tensor satisfies them.
TEST(BetaConstraints, SitesOfAllGroups) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/adp_sites.txt");
  ASSERT_TRUE(in);
  std::string line;
  int sites = 0, positions = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    int count = 0, nfree = 0;
    std::string gens;
    std::array<double, 6> beta{};
    is >> count >> nfree >> gens;
    for (auto& b : beta) is >> b;
    SCOPED_TRACE(line);
    std::vector<std::array<double, 6>> rows;
    std::size_t from = 0;
    while (from <= gens.size()) {
      const std::size_t to = std::min(gens.find(';', from), gens.size());
      std::array<int32_t, 6> codes{};
      std::array<float, 6> mult{};
      sym::Get_Beta_Constraints_Str(gens.substr(from, to - from), codes, mult);
      EXPECT_FALSE(sym::Err_Symmetry);
      for (int k = 0; k < 6; ++k) {
        ASSERT_GE(codes[k], 1);
        std::array<double, 6> row{};
        if (codes[k] == k + 1 && mult[k] == 1.0f) continue;  // free
        row[k] = 1.0;
        row[codes[k] - 1] -= mult[k];
        EXPECT_NEAR(beta[k], mult[k] * beta[codes[k] - 1], 2e-6) << "component " << k + 1;
        rows.push_back(row);
      }
      from = to + 1;
    }
    // Rank of the stacked equations.
    int rank = 0;
    for (int col = 0; col < 6 && rank < static_cast<int>(rows.size()); ++col) {
      int p = -1;
      for (int r = rank; r < static_cast<int>(rows.size()); ++r)
        if (std::fabs(rows[r][col]) > 1e-9) {
          p = r;
          break;
        }
      if (p < 0) continue;
      std::swap(rows[p], rows[rank]);
      for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        if (r == rank) continue;
        const double f = rows[r][col] / rows[rank][col];
        for (int k = 0; k < 6; ++k) rows[r][k] -= f * rows[rank][k];
      }
      ++rank;
    }
    EXPECT_EQ(6 - rank, nfree);
    ++sites;
    positions += count;
  }
  EXPECT_EQ(positions, 1731);
  EXPECT_GT(sites, 80);
}

}  // namespace
