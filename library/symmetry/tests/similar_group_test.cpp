#include "vdl/symmetry/similar_group.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "vdl/symmetry/tests/group_fixture.hpp"

namespace sym = vdl::symmetry;

namespace {

const sym::Mat3R Identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

using fixture::Build;

TEST(SimilarGroup, SameCellKeepsTheGroup) {
  const sym::Space_Group g = Build("P 1 21/c 1");
  sym::Space_Group ng;
  sym::similar_SG(Identity, {0, 0, 0}, g, ng);
  EXPECT_EQ(ng.General_Multiplicity, 4);
  EXPECT_EQ(vdl::Used(ng.HM_Symbol), "P 1 21/C 1");
  EXPECT_EQ(ng.Setting_Type, "a'=a, b'=b, c'=c  -> Origin: (0,0,0)");
  for (const auto& t : g.Operator_Texts)
    EXPECT_NE(std::find(ng.Operator_Texts.begin(), ng.Operator_Texts.end(), t), ng.Operator_Texts.end()) << t;
}

TEST(SimilarGroup, DroppedOperatorsAndLattices) {
  const sym::Space_Group g = Build("P 1 21/c 1");
  sym::Space_Group ng;
  // An origin at (1/8,0,0) gives the screw axis a quarter translation: it
  // goes, and the inversion (now at 3/8,0,0) is all that stays.
  sym::similar_SG(Identity, {0.125f, 0, 0}, g, ng);
  EXPECT_EQ(ng.General_Multiplicity, 2);
  EXPECT_EQ(ng.Centrosymmetry_Code, 0);
  EXPECT_FLOAT_EQ(ng.Inversion_Centre[0], 0.375f);

  // A doubled a axis: (1/2,0,0) is no standard centring, the lattice stays P.
  const sym::Mat3R twice{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  sym::similar_SG(twice, {0, 0, 0}, Build("P 1 2/m 1"), ng);
  EXPECT_EQ(ng.Lattice_Letter, "P");
  EXPECT_EQ(ng.General_Multiplicity, 4);
  EXPECT_EQ(ng.Setting_Type, "a'=2a, b'=b, c'=c  -> Origin: (0,0,0)");

  // A lattice given: the centring comes first; a lower-case letter gives none.
  sym::similar_SG(Identity, {0, 0, 0}, Build("P 1 2/m 1"), ng, std::nullopt, "C");
  EXPECT_EQ(ng.Lattice_Letter, "C");
  EXPECT_EQ(ng.General_Multiplicity, 8);
  EXPECT_EQ(vdl::Used(ng.HM_Symbol), "C 1 2/M 1");
  sym::similar_SG(Identity, {0, 0, 0}, Build("P 1 2/m 1"), ng, std::nullopt, "c");
  EXPECT_EQ(ng.Lattice_Letter, "P");

  // The rows of the matrix by default, its columns for "IT".
  const sym::Mat3R shear{{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}};
  sym::similar_SG(shear, {0, 0, 0}, Build("P 1"), ng);
  EXPECT_EQ(ng.Setting_Type, "a'=a+b, b'=b, c'=c  -> Origin: (0,0,0)");
  sym::similar_SG(shear, {0, 0, 0}, Build("P 1"), ng, "IT");
  EXPECT_EQ(ng.Setting_Type, "a'=a, b'=a+b, c'=c  -> Origin: (0,0,0)");
}

TEST(SimilarGroup, GeneratorFilters) {
  sym::Space_Group ng;
  // On rhombohedral axes the threefold texts ("z,x,y") mix the c axis with a
  // and b: they go, the twofold, the inversion and the mirror stay.
  sym::similar_SG(Identity, {0, 0, 0}, Build("R -3 m:r"), ng);
  EXPECT_EQ(ng.General_Multiplicity, 4);
  EXPECT_EQ(std::find(ng.Operator_Texts.begin(), ng.Operator_Texts.end(), "z,x,y"), ng.Operator_Texts.end());

  // a' = a + b turns the fourfold axes and the diagonal mirrors into
  // matrices with an element 2: only 2/m along c survives.
  const sym::Mat3R shear{{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}};
  sym::similar_SG(shear, {0, 0, 0}, Build("P 4/m m m"), ng);
  EXPECT_EQ(ng.General_Multiplicity, 4);
  for (const char* t : {"-x,-y,z", "-x,-y,-z", "x,y,-z"})
    EXPECT_NE(std::find(ng.Operator_Texts.begin(), ng.Operator_Texts.end(), t), ng.Operator_Texts.end()) << t;

  // I 41/a in a cell declared primitive: the twofold and the inversion with
  // the screw axes generate the body centring, a pure translation off the
  // lattice, so they are taken off the end of the list until none is left.
  sym::similar_SG(Identity, {0, 0, 0}, Build("I 41/a:1"), ng, std::nullopt, "P");
  EXPECT_EQ(ng.Lattice_Letter, "P");
  EXPECT_EQ(ng.General_Multiplicity, 4);
  const sym::Rot3 one{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (const auto& op : ng.Operators) {
    if (op.Rotation == one) {
      EXPECT_EQ(op.Translation, (sym::Vec3R{0, 0, 0}));
    }
  }
}

TEST(SimilarGroup, SingularMatrix) {
  sym::Space_Group ng = Build("P 1");
  sym::similar_SG(sym::Mat3R{}, {0, 0, 0}, Build("P -1"), ng);
  EXPECT_TRUE(sym::Err_Symmetry);
  EXPECT_EQ(sym::Err_Symmetry_Mess, "Inversion Matrix Failed on: similar_SG");
  EXPECT_EQ(ng.General_Multiplicity, 0);
}

}  // namespace
