#include "vdl/symmetry/multiplication.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "vdl/symmetry/tests/group_fixture.hpp"

namespace sym = vdl::symmetry;

namespace {

// Every row and column is a permutation of 1..n, operator 1 the identity.
void Expect_Latin_Square(const std::vector<std::vector<int32_t>>& t, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_EQ(t[0][i], i + 1);
    EXPECT_EQ(t[i][0], i + 1);
    std::vector<int32_t> row(t[i].begin(), t[i].begin() + n), col;
    for (int32_t j = 0; j < n; ++j) col.push_back(t[j][i]);
    std::sort(row.begin(), row.end());
    std::sort(col.begin(), col.end());
    for (int32_t j = 0; j < n; ++j) {
      EXPECT_EQ(row[j], j + 1);
      EXPECT_EQ(col[j], j + 1);
    }
  }
}

TEST(MultiplicationTable, CentredGroupReducedAndFull) {
  const sym::Space_Group g = fixture::C2c();
  ASSERT_EQ(g.General_Multiplicity, 8);
  std::vector<std::vector<int32_t>> t(10, std::vector<int32_t>(10, -7));
  sym::Init_Err_Symmetry();
  sym::Get_Multiplication_Table(g, t);
  EXPECT_FALSE(sym::Err_Symmetry);
  Expect_Latin_Square(t, 4);
  EXPECT_EQ(t[4][4], 0);  // outside the block: cleared
  EXPECT_EQ(t[9][9], 0);
  // The inversion squared is the identity.
  EXPECT_EQ(t[2][2], 1);
  sym::Get_Multiplication_Table(g, t, true);
  EXPECT_FALSE(sym::Err_Symmetry);
  Expect_Latin_Square(t, 8);
  // The centring translation times itself is an integer translation.
  EXPECT_EQ(t[4][4], 1);
}

TEST(MultiplicationTable, OpenSetAndShortTable) {
  sym::Space_Group g = fixture::P21c();
  g.Operators[1].Translation = {0.0f, 0.25f, 0.5f};  // no longer closed
  std::vector<std::vector<int32_t>> t(4, std::vector<int32_t>(4, 0));
  sym::Init_Err_Symmetry();
  sym::Get_Multiplication_Table(g, t);
  EXPECT_TRUE(sym::Err_Symmetry);
  EXPECT_EQ(sym::Err_Symmetry_Mess, " Problems constructing the multiplication Table of the space group: " +
                                        std::string(vdl::Used(g.HM_Symbol)));
  std::vector<std::vector<int32_t>> small(3, std::vector<int32_t>(3, 5));
  sym::Init_Err_Symmetry();
  sym::Get_Multiplication_Table(fixture::P21c(), small);
  EXPECT_TRUE(sym::Err_Symmetry);
  EXPECT_EQ(small[2][2], 0);
}

TEST(OrbitTexts, IdentityOperatorAndPosition) {
  const sym::Space_Group g = fixture::C2c();
  std::array<std::string, 8> texts;
  int32_t count = 0;
  sym::Get_Orbit_Texts(g, "  x,y,z", count, texts);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(texts[0], "x,y,z");
  for (int k = 1; k < 4; ++k) EXPECT_EQ(texts[k], vdl::Used(g.Operator_Texts[k]).substr(0, 40));
  EXPECT_EQ(texts[4], "");

  // An operator of the group gives one text per operator of the block.
  sym::Get_Orbit_Texts(g, g.Operator_Texts[1], count, texts);
  EXPECT_EQ(count, 4);

  // Special position 4e (0,y,1/4) of C2/c: two images modulo centring.
  sym::Set_Err_Symmetry("old");
  sym::Get_Orbit_Texts(g, "0,y,1/4", count, texts);
  EXPECT_FALSE(sym::Err_Symmetry);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(texts[0], "0,y,1/4");
  EXPECT_EQ(texts[1], "0,-y,3/4");

  sym::Get_Orbit_Texts(g, "   ", count, texts);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(texts[0], "");
}

TEST(OrbitTexts, CentringImagesAreDropped) {
  // In I 4 the position 0,1/2,z has images 1/2,0,z+1/2 = 0,1/2,z + (1/2,1/2,1/2) + lattice.
  const sym::Space_Group g = fixture::I4();
  std::array<std::string, 8> texts;
  int32_t count = 0;
  sym::Get_Orbit_Texts(g, "0,1/2,z", count, texts);
  EXPECT_EQ(count, 2);
  // A text array too short keeps the first images only.
  std::array<std::string, 1> one;
  sym::Get_Orbit_Texts(g, "x,y,z", count, one);
  EXPECT_EQ(count, 1);
}

}  // namespace
