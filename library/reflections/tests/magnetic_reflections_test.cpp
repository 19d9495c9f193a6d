#include "vdl/reflections/magnetic_reflections.hpp"

#include <gtest/gtest.h>

#include <set>

#include "test_groups.hpp"
#include "vdl/magnetic/magnetic_records.hpp"

namespace vdl::reflections {
namespace {

using vdl::magnetic::Mag_Sym_Op;
using vdl::magnetic::Magnetic_Space_Group_Type;

// A magnetic group of the given operators, each with its moment rotation
// det(R) sign R; the list is taken as complete (Multip = reduced count).
Magnetic_Space_Group_Type Mag_Group(int type, const std::vector<std::pair<std::string, int>>& ops,
                                    const std::vector<Vec3R>& centring = {},
                                    const std::vector<Vec3R>& anti = {}) {
  Magnetic_Space_Group_Type g;
  g.Magnetic_Type = type;
  for (const auto& [text, sign] : ops) {
    const auto op = test_groups::Op(text);
    const int32_t det = vdl::math3d::Determinant_I3(op.Rotation);
    Mag_Sym_Op m;
    m.Time_Inversion = static_cast<float>(sign);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m.Rotation[i][j] = det * sign * op.Rotation[i][j];
    g.Sym_Ops.push_back(op);
    g.Mag_Ops.push_back(m);
  }
  g.Num_Reduced_Ops = static_cast<int32_t>(ops.size());
  g.Centring_Vectors.push_back(Vec3R{});
  for (const Vec3R& c : centring) {
    g.Centring_Vectors.push_back(c);
    for (int32_t i = 0; i < g.Num_Reduced_Ops; ++i) {
      auto op = g.Sym_Ops[static_cast<std::size_t>(i)];
      for (int j = 0; j < 3; ++j) op.Translation[j] += c[j];
      g.Sym_Ops.push_back(op);
      g.Mag_Ops.push_back(g.Mag_Ops[static_cast<std::size_t>(i)]);
    }
  }
  g.Num_Centring = static_cast<int32_t>(g.Centring_Vectors.size());
  g.Anti_Centring_Vectors = anti;
  g.Num_Anti_Centring = static_cast<int32_t>(anti.size());
  g.Multip = static_cast<int32_t>(g.Sym_Ops.size());
  return g;
}

int Tag_Of(const std::vector<Reflection_Basic>& refs, const Hkl_I& h) {
  for (const auto& r : refs)
    if (r.Hkl == h) return r.Tag;
  return -1;  // not listed
}

TEST(MagneticRecord, NewRecordAndReset) {
  Magnetic_Space_Group_Type g;
  EXPECT_TRUE(g.Magnetic_Cell_Given);
  EXPECT_FALSE(g.Mcif_Op_Texts);
  g.Multip = 8;
  g.Num_Reduced_Ops = 4;
  g.Reserved_Count = 2;
  g.Transform_From_Standard = "a,b,c;0,0,0";
  g.BNS_Symbol = "P2'";
  g.Sym_Ops.resize(8);
  vdl::magnetic::Init_Magnetic_Space_Group(g);
  EXPECT_FALSE(g.Magnetic_Cell_Given);
  EXPECT_TRUE(g.Mcif_Op_Texts);
  EXPECT_EQ(g.Multip, 0);
  EXPECT_EQ(g.Reserved_Count, 0);
  EXPECT_TRUE(g.BNS_Symbol.empty());
  EXPECT_EQ(g.Num_Reduced_Ops, 4);
  EXPECT_EQ(g.Transform_From_Standard, "a,b,c;0,0,0");
  EXPECT_EQ(g.Sym_Ops.size(), 8u);
}

TEST(MagneticTests, ExtinctionByType) {
  // The sum over the operators fixing h: a screw axis leaves 3 - (-1) = 4,
  // a translation with the identity moment part cancels the identity.
  const auto p21 = Mag_Group(1, {{"x,y,z", 1}, {"-x,y+1/2,-z", 1}});
  EXPECT_FALSE(Check_Mag_Hkl({0, 1, 0}, p21));
  EXPECT_TRUE(Is_Hkl_Absent_Mag({0, 1, 0}, p21));
  EXPECT_FALSE(Is_Hkl_Absent_Mag({0, 2, 0}, p21));
  const auto shifted = Mag_Group(3, {{"x,y,z", 1}, {"x+1/2,y+1/2,z", 1}});
  EXPECT_TRUE(Check_Mag_Hkl({1, 0, 0}, shifted));
  EXPECT_FALSE(Check_Mag_Hkl({1, 1, 0}, shifted));
  const auto primed = Mag_Group(3, {{"x,y,z", 1}, {"x+1/2,y+1/2,z", -1}});
  // A primed translation has the moment part -1, which fixes no reflection:
  // only the identity counts.
  EXPECT_FALSE(Check_Mag_Hkl({1, 0, 0}, primed));
  EXPECT_FALSE(Check_Mag_Hkl({1, 1, 0}, primed));
  EXPECT_TRUE(Check_Mag_Hkl({1, 0, 0}, Mag_Group(1, {})));
  EXPECT_TRUE(Check_Mag_Hkl({1, 0, 0}, Mag_Group(2, {{"x,y,z", 1}})));
  EXPECT_FALSE(Check_Mag_Hkl({1, 0, 0}, Mag_Group(7, {{"x,y,z", 1}})));
  const auto type4 = Mag_Group(4, {{"x,y,z", 1}}, {}, {{0.0f, 0.0f, 0.5f}});
  EXPECT_FALSE(Check_Mag_Hkl({0, 0, 1}, type4));
  EXPECT_TRUE(Check_Mag_Hkl({0, 0, 2}, type4));
  EXPECT_TRUE(Check_Mag_Hkl({0, 0, 1}, Mag_Group(4, {{"x,y,z", 1}})));
}

TEST(MagneticTests, EquivalenceAndMultiplicity) {
  const auto p2 = Mag_Group(1, {{"x,y,z", 1}, {"-x,y,-z", -1}});
  EXPECT_TRUE(Are_Hkl_Equivalent_Mag({1, 2, 3}, {-1, 2, -3}, p2));
  EXPECT_TRUE(Are_Hkl_Equivalent_Mag({1, 2, 3}, {1, -2, 3}, p2));
  EXPECT_FALSE(Are_Hkl_Equivalent_Mag({1, 2, 3}, {1, 2, -3}, p2));
  EXPECT_EQ(Get_Mag_Hkl_Multiplicity({1, 2, 3}, p2), 4);
  EXPECT_EQ(Get_Mag_Hkl_Multiplicity({1, 0, 3}, p2), 2);
  EXPECT_EQ(Get_Mag_Hkl_Multiplicity({1, 0, 3}, Mag_Group(1, {})), 2);
}

TEST(MagneticList, IdentityGroupListsEachFriedelPairOnce) {
  const auto cell = test_groups::Cell(4.0f, 4.5f, 5.0f);
  const auto p1 = Mag_Group(1, {{"x,y,z", 1}});
  std::vector<Reflection_Basic> refs(3);
  int32_t count = -1;
  Gen_Mag_Hkl(cell, p1, 0.35f, count, refs);
  ASSERT_EQ(static_cast<std::size_t>(count), refs.size());
  std::set<Hkl_I> seen;
  for (const auto& r : refs) {
    EXPECT_EQ(r.Tag, 2);
    EXPECT_EQ(r.Mult, 2);
    EXPECT_GE(r.Hkl[0], 0);
    EXPECT_TRUE(seen.insert(r.Hkl).second);
    EXPECT_FALSE(seen.count({-r.Hkl[0], -r.Hkl[1], -r.Hkl[2]}));
  }
  for (std::size_t i = 1; i < refs.size(); ++i) EXPECT_LE(refs[i - 1].Stl, refs[i].Stl);
  // Of the pair (1,-2,-3) and (-1,2,3) the member with more positive
  // indices is chosen and negated: (1,-2,-3).
  Gen_Mag_Hkl(cell, p1, 0.5f * 1.0001f * std::sqrt(1.0f / 16 + 4.0f / 20.25f + 9.0f / 25), count, refs);
  EXPECT_EQ(Tag_Of(refs, {1, -2, -3}), 2);
  EXPECT_EQ(Tag_Of(refs, {-1, 2, 3}), -1);
  Gen_Mag_Hkl(cell, p1, 0.01f, count, refs);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(refs.empty());
}

TEST(MagneticList, TagsOfGreyAntiTranslatedAndCentredGroups) {
  const auto cell = test_groups::Cell(4.0f, 4.0f, 6.0f);
  // Grey group with a screw axis: every reflection extinct, absent ones
  // dropped, the rest nuclear only.
  const auto grey = Mag_Group(2, {{"x,y,z", 1}, {"-x,-y,z+1/2", 1}});
  std::vector<Reflection_Basic> refs;
  int32_t count = 0;
  Gen_Mag_Hkl(cell, grey, 0.4f, count, refs);
  ASSERT_GT(count, 0);
  for (const auto& r : refs) EXPECT_EQ(r.Tag, 0);
  EXPECT_EQ(Tag_Of(refs, {0, 0, 1}), -1);
  EXPECT_EQ(Tag_Of(refs, {0, 0, 2}), 0);
  // Anti-translation (0,0,1/2): odd l magnetic, even l nuclear.
  const auto black = Mag_Group(4, {{"x,y,z", 1}, {"-x,-y,z+1/2", 1}}, {}, {{0.0f, 0.0f, 0.5f}});
  Gen_Mag_Hkl(cell, black, 0.4f, count, refs);
  EXPECT_EQ(Tag_Of(refs, {0, 0, 1}), 1);
  EXPECT_EQ(Tag_Of(refs, {1, 0, 1}), 2);
  EXPECT_EQ(Tag_Of(refs, {0, 0, 2}), 0);
  EXPECT_EQ(Tag_Of(refs, {1, 0, 2}), 0);
  // The tag of a single reflection is the one the list gives it; a
  // reflection both absent and extinct, which the list drops, carries both.
  for (const auto& r : refs) EXPECT_EQ(Mag_Hkl_Tag(r.Hkl, black), r.Tag);
  EXPECT_EQ(Mag_Hkl_Tag({0, 0, 1}, grey), 2);
  EXPECT_EQ(Mag_Hkl_Tag({0, 0, 2}, grey), 0);
  // C-centred cell: (1,0,0) never reaches the tests.
  const auto c1 = Mag_Group(1, {{"x,y,z", 1}}, {{0.5f, 0.5f, 0.0f}});
  Gen_Mag_Hkl(cell, c1, 0.4f, count, refs);
  EXPECT_EQ(Tag_Of(refs, {1, 0, 0}), -1);
  EXPECT_EQ(Tag_Of(refs, {1, 1, 0}), 2);
}

}  // namespace
}  // namespace vdl::reflections
