/*
 * Lists the subgroups of small parent groups and checks their count, their slots and the
 * membership flags of the parent's operators.
 */
#include "vdl/symmetry/subgroups.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "vdl/symmetry/tests/group_fixture.hpp"

namespace sym = vdl::symmetry;

namespace {

using fixture::Build;

TEST(Subgroups, TriclinicAndMonoclinic) {
  std::array<sym::Space_Group, 12> subs;
  int32_t count = 0;
  sym::Get_Subgroups(Build("P 1"), subs, count);
  EXPECT_EQ(count, 1);
  sym::Get_Subgroups(Build("P -1"), subs, count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(subs[1].General_Multiplicity, 2);

  const sym::Space_Group p2m = Build("P 1 2/M 1");
  // Starts all true, so the false flags expected below, even in column 6 past the five subgroups,
  // must come from the call.
  std::vector<std::vector<bool>> member(4, std::vector<bool>(12, true));
  sym::Get_Subgroups(p2m, subs, count, &member);
  ASSERT_EQ(count, 5);
  // Not sorted by multiplicity: the whole parent, with 4, comes before P 1 M 1 with 2.
  const std::array<int32_t, 5> mult = {1, 2, 2, 4, 2};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(subs[k].General_Multiplicity, mult[k]) << k;
  EXPECT_EQ(vdl::Used(subs[2].HM_Symbol), "P 1 2 1");
  EXPECT_EQ(vdl::Used(subs[3].HM_Symbol), "P 1 2/M 1");
  EXPECT_EQ(vdl::Used(subs[4].HM_Symbol), "P 1 M 1");
  EXPECT_EQ(subs[5].General_Multiplicity, 0);
  // Operator j of the parent in subgroup i.
  for (int j = 0; j < 4; ++j) {
    // Subgroup 0 holds operator 0 alone, while subgroup 3 is the parent and holds all four.
    EXPECT_EQ(member[j][0], j == 0);
    EXPECT_TRUE(member[j][3]);
    EXPECT_FALSE(member[j][6]);
  }
  EXPECT_EQ(member[2][1], true);  // the inversion in P-1

  // A full array stops at once.
  std::array<sym::Space_Group, 1> one;
  // With room for one of the five, count gives the number stored.
  sym::Get_Subgroups(p2m, one, count);
  EXPECT_EQ(count, 1);
}

TEST(Subgroups, CentredParentKeepsItsLattice) {
  std::array<sym::Space_Group, 20> subs;
  int32_t count = 0;
  sym::Get_Subgroups(Build("C 1 2/c 1"), subs, count);
  ASSERT_EQ(count, 5);
  for (int k = 0; k < count; ++k) EXPECT_EQ(subs[k].Lattice_Letter, "C") << k;
  // The slot P 1 M 1 takes under the primitive parent.
  EXPECT_EQ(vdl::Used(subs[4].HM_Symbol), "C 1 C 1");
}

}  // namespace
