/*
 * Builds magnetic groups from their symbols and checks which operators carry time inversion -1. A
 * primed element marks one operator here, not every operator it generates, so the tests count the
 * marked ones and look at their element texts. The same group and model objects serve for symbol
 * after symbol, which also shows that marks from an earlier symbol do not stay.
 */
#include "vdl/magnetic/shubnikov.hpp"

#include <gtest/gtest.h>

#include <string>

#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/state.hpp"

namespace mag = vdl::magnetic;
namespace sy = vdl::symmetry;

namespace {

// The operators (1-based) given time inversion, with their element texts.
std::vector<std::pair<int, std::string>> Primed(const mag::Shubnikov_Group& s) {
  // The scan stops at the multiplicity, since Time_Inv has entries beyond it.
  std::vector<std::pair<int, std::string>> out;
  for (int i = 0; i < s.Group.General_Multiplicity; ++i)
    if (s.Time_Inv[static_cast<std::size_t>(i)] == -1)
      out.push_back(
          {i + 1, sy::Get_Symmetry_Symbol_Str(s.Group.Operator_Texts[static_cast<std::size_t>(i)], 40)});
  return out;
}

TEST(Shubnikov_Symbol, PrimedElementsMarkTheirFirstOperator) {
  mag::Shubnikov_Group s;
  mag::Magnetic_Symmetry model;
  // A name other than the default proves that setting the symbol resets the model.
  model.Model_Name = "old";
  mag::Set_Magnetic_Symmetry_From_Symbol("P n' m a", s, model);
  ASSERT_FALSE(sy::Err_Symmetry) << sy::Err_Symmetry_Mess;
  EXPECT_EQ(s.Group.General_Multiplicity, 8);
  EXPECT_EQ(model.Model_Name, "Unnamed Model");
  auto p = Primed(s);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].second[0], 'n');
  EXPECT_EQ(p[0].second.find('x'), std::string::npos);
  EXPECT_EQ(s.Time_Inv[8], 1);  // entries past the multiplicity stay +1

  mag::Set_Magnetic_Symmetry_From_Symbol("P n m a", s, model);
  EXPECT_TRUE(Primed(s).empty());

  // The inversion is the second operator of the group, so the 1-based number is 2.
  mag::Set_Magnetic_Symmetry_From_Symbol("P -1'", s, model);
  p = Primed(s);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].first, 2);

  // Capital letters after the lattice letter are accepted and stored in lower case.
  mag::Set_Magnetic_Symmetry_From_Symbol("P 4'/M M M", s, model);
  EXPECT_EQ(s.Symbol, "P 4'/m m m");
  p = Primed(s);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NE(p[0].second.find("4+"), std::string::npos) << p[0].second;

  // Two primed mirrors give two marks, while the unprimed 4 and m give none.
  mag::Set_Magnetic_Symmetry_From_Symbol("P 4/m m' m'", s, model);
  p = Primed(s);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].second[0], 'm');
  EXPECT_EQ(p[1].second[0], 'm');

  // A lattice subscript is dropped: the group is C 2/m.
  mag::Set_Magnetic_Symmetry_From_Symbol("C_c 2/m'", s, model);
  ASSERT_FALSE(sy::Err_Symmetry) << sy::Err_Symmetry_Mess;
  EXPECT_EQ(s.Group.Group_Number, 12);
  p = Primed(s);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].second[0], 'm');

  // Cubic: a three-fold along [111] and the mirror x,y,0.
  mag::Set_Magnetic_Symmetry_From_Symbol("P m' -3' m", s, model);
  ASSERT_FALSE(sy::Err_Symmetry) << sy::Err_Symmetry_Mess;
  p = Primed(s);
  ASSERT_EQ(p.size(), 2u);
}

}  // namespace
