/*
 * Checks when two space groups count as equal, how a non-conventional group is copied with its
 * entries snapped to a grid, and what the binary record on unit 41 carries. The binary tests share
 * one fixture and one unit, which has to be closed before it is opened again. Damaged files are
 * made from the bytes of a good one, changed and written back raw, so the offsets used there
 * follow the record layout and have to move with it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/operators.hpp"
#include "vdl/symmetry/tests/fixed_group.hpp"

namespace vdl::symmetry {
namespace {

// The order of the operators does not count, as b holds the texts of a shuffled. An empty group
// equals nothing, not even another empty one, so false alone does not prove that two groups
// differ.
TEST(Operators, EqualGroupsCompareTexts) {
  const Space_Group a = Fixed({"x,y,z", "-x,-y,z", "x+1/2,y+1/2,z", "-x+1/2,-y+1/2,z"});
  const Space_Group b = Fixed({"x+1/2,y+1/2,z", "-x,-y,z", "x,y,z", "-x+1/2,-y+1/2,z"});
  const Space_Group c = Fixed({"x,y,z", "-x,-y,z", "1/2+x,1/2+y,z", "-x+1/2,-y+1/2,z"});
  const Space_Group empty;
  EXPECT_TRUE(Equal_Groups(a, b));
  EXPECT_TRUE(Equal_Groups(a, c));  // texts are written by the builder
  EXPECT_FALSE(Equal_Groups(a, empty));
  EXPECT_FALSE(Equal_Groups(empty, empty));
  Space_Group d = a;
  // Set directly, without the builder rewriting it. The matrices of d are still those of a, so the
  // comparison is on the strings themselves.
  d.Operator_Texts[2] = "1/2+x,1/2+y,z";
  EXPECT_FALSE(Equal_Groups(a, d));
}

TEST(Operators, CopyOfANonConventionalGroup) {
  NonConv_Space_Group s;
  s.HM_Symbol = "P 2";
  s.General_Multiplicity = 1;
  s.Operators.resize(1);
  s.Operators[0].Rotation = {{{0.996f, 0, 0}, {0, 1.004f, 0}, {0, 0, -1}}};
  s.Operators[0].Translation = {0.5f, 0, 0};
  s.Operator_Texts = {"x+1/2,y,-z"};
  Space_Group t;
  Copy_SpaceGroup(s, t);
  EXPECT_FALSE(Err_Symmetry);
  EXPECT_EQ(t.HM_Symbol, "P 2");
  EXPECT_EQ(t.Operators[0].Rotation, (Rot3{{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}));
  EXPECT_EQ(t.Operators[0].Translation, (Vec3R{0.5f, 0, 0}));
  s.Operators[0].Translation = {1.0f / 3.0f, 0.125f, -0.0001f};  // on the 1/24 grid
  Copy_SpaceGroup(s, t);
  EXPECT_FALSE(Err_Symmetry);
  struct Refused {
    int i, j;
    float rotation;
    float translation;
  };
  // Entries off their grid: a fraction of a rotation entry below 1 or beyond
  // it, and translations that are no multiple of 1/24.
  for (const Refused& c : {Refused{0, 1, -0.5f, 0.5f}, Refused{0, 0, 1.5f, 0.5f}, Refused{2, 2, -2.02f, 0.5f},
                           Refused{0, 0, 1.0f, 0.1f}, Refused{0, 0, 1.0f, 0.3f}}) {
    // Starts from values that pass, so one entry spoils each case. In the first three the
    // translation 0.5 = 12/24 is on the grid; in the last two the rotation entry is a valid 1 and
    // 0.1 * 24 = 2.4 or 0.3 * 24 = 7.2 is refused.
    NonConv_Space_Group bad = s;
    bad.Operators[0].Rotation[c.i][c.j] = c.rotation;
    bad.Operators[0].Translation[0] = c.translation;
    Copy_SpaceGroup(bad, t);
    EXPECT_EQ(Err_Symmetry_Mess, "No copy was possible for SpgN to Spg")
        << c.rotation << " " << c.translation;
    // On the first pass t still holds the good copy made above, so a refusal has to empty the
    // target, not leave it alone.
    EXPECT_EQ(t.General_Multiplicity, 0);
    EXPECT_TRUE(t.Operators.empty());
  }
}

class Binary : public ::testing::Test {
 protected:
  // The process id keeps test processes that run side by side from writing to the same file in the
  // shared temporary directory.
  std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_symmetry_group.bin";
  void Open(records::Open_Action action) {
    records::Open_Options o;
    o.access = records::Open_Access::Stream;
    o.form = records::Open_Form::Unformatted;
    o.action = action;
    o.status = action == records::Open_Action::Write ? records::Open_Status::Replace
                                                     : records::Open_Status::Old;
    ASSERT_EQ(records::Open(41, path, o), records::Ok);
  }
  void Write_Raw(const std::vector<std::byte>& bytes) {
    Open(records::Open_Action::Write);
    records::Write_Bytes(41, bytes);
    records::Close(41);
  }
  std::vector<std::byte> Read_All() {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<std::byte> b;
    // An int and not a byte: fgetc returns 0xFF as 255 but EOF as a negative value, and the record
    // does contain 0xFF.
    int c;
    while ((c = std::fgetc(f)) != EOF) b.push_back(static_cast<std::byte>(c));
    std::fclose(f);
    return b;
  }
  void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(Binary, RoundTripKeepsWhatTheFileCarries) {
  Space_Group g = Fixed({"x,y,z", "-x+1/2,-y,-z", "x+1/2,y+1/2,z", "-x,-y+1/2,-z"});
  g.Generalized_Hall_Symbol = "not written";
  g.Group_Number = 2;
  g.Hexagonal_Axes = true;
  g.Wyckoff_Positions.Num_Positions = 1;
  g.Wyckoff_Positions.Positions[0].Multiplicity = 2;
  g.Wyckoff_Positions.Positions[0].Orbit_Count = 2;
  g.Wyckoff_Positions.Positions[0].Representative = "x,y,z";
  g.Wyckoff_Positions.Positions[0].Orbit_Texts[0] = "1/4,0,0";
  g.Wyckoff_Positions.Positions[0].Orbit_Texts[1] = "3/4,1/2,0";
  Open(records::Open_Action::Write);
  Write_Bin_SpaceGroup(g, 41);
  records::Close(41);
  const std::vector<std::byte> bytes = Read_All();
  // Adds up to 895 bytes: a fixed part of 327, then 12 for each of the two centring vectors, 98
  // for each of the four operators and, at the end, 80 for the two orbit texts.
  EXPECT_EQ(bytes.size(), 327u + 12u * 2u + 4u * 98u + 24u + 4u + 4u + 40u + 80u);
  EXPECT_EQ(bytes[157], std::byte{0xFF});  // true is -1

  Space_Group r;
  bool ok = false;
  Open(records::Open_Action::Read);
  Read_Bin_SpaceGroup(r, 41, ok);
  records::Close(41);
  ASSERT_TRUE(ok);
  EXPECT_EQ(r.Group_Number, 2);
  EXPECT_EQ(r.HM_Symbol, g.HM_Symbol);
  EXPECT_EQ(r.Setting_Type, g.Setting_Type);
  EXPECT_TRUE(r.Hexagonal_Axes);
  EXPECT_EQ(r.Lattice_Letter, g.Lattice_Letter);
  EXPECT_EQ(r.Centring_Vectors, g.Centring_Vectors);
  EXPECT_EQ(r.Centrosymmetry_Text, g.Centrosymmetry_Text);
  EXPECT_EQ(r.Inversion_Centre, g.Inversion_Centre);
  EXPECT_EQ(r.General_Multiplicity, 4);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(r.Operators[k].Rotation, g.Operators[k].Rotation);
    EXPECT_EQ(r.Operators[k].Translation, g.Operators[k].Translation);
    EXPECT_EQ(r.Operator_Texts[k], g.Operator_Texts[k]);
  }
  EXPECT_EQ(r.Asym_Unit, g.Asym_Unit);
  EXPECT_EQ(r.Generalized_Hall_Symbol, "");
  EXPECT_EQ(r.Wyckoff_Positions.Positions[0].Multiplicity, 0);
  EXPECT_EQ(r.Wyckoff_Positions.Positions[0].Representative, "x,y,z");
  EXPECT_EQ(r.Wyckoff_Positions.Positions[0].Orbit_Texts[1], "3/4,1/2,0");

  // Cut after the header: the header stays, ok is false.
  Write_Raw(std::vector<std::byte>(bytes.begin(), bytes.begin() + 327 + 24));
  Open(records::Open_Action::Read);
  // ok is still true from the full read, so the reader itself has to reset it when the data end
  // early.
  Read_Bin_SpaceGroup(r, 41, ok);
  records::Close(41);
  EXPECT_FALSE(ok);
  EXPECT_EQ(r.General_Multiplicity, 4);
  EXPECT_EQ(r.HM_Symbol, g.HM_Symbol);

  // Counts out of range are refused before anything is allocated.
  for (const std::size_t at : {std::size_t{164}, std::size_t{319 + 24}}) {
    std::vector<std::byte> bad = bytes;
    // Counts are stored low byte first, so at + 3 is the highest byte: a count of 2 would become
    // 0x7F000002, over 2 billion. The second offset lies behind the two vectors, hence its 24.
    bad[at + 3] = std::byte{0x7F};
    Write_Raw(bad);
    Open(records::Open_Action::Read);
    Read_Bin_SpaceGroup(r, 41, ok);
    records::Close(41);
    EXPECT_FALSE(ok) << at;
  }
  std::vector<std::byte> bad = bytes;
  // Offset 767 = 327 + 24 + 392 + 24 is the low byte of the position count, which was 1.
  bad[327 + 24 + 4 * 98 + 24] = std::byte{27};  // 27 positions
  Write_Raw(bad);
  Open(records::Open_Action::Read);
  Read_Bin_SpaceGroup(r, 41, ok);
  records::Close(41);
  EXPECT_FALSE(ok);
}

TEST_F(Binary, GroupWithoutCentringVectors) {
  const Space_Group g;
  Open(records::Open_Action::Write);
  Write_Bin_SpaceGroup(g, 41);
  records::Close(41);
  Space_Group r;
  bool ok = false;
  Open(records::Open_Action::Read);
  Read_Bin_SpaceGroup(r, 41, ok);
  records::Close(41);
  EXPECT_TRUE(ok);
  EXPECT_EQ(r.Num_Centring_Vectors, 0);
  EXPECT_TRUE(r.Centring_Vectors.empty());
}

}  // namespace
}  // namespace vdl::symmetry
