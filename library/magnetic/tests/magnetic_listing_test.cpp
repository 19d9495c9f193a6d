/*
 * Checks the text written by Write_Magnetic_Space_Group. Record builds a small monoclinic group by
 * hand, and the tests pass it, as it is or with centring data added, to the writer inside Capture,
 * which hands the callback a unit number and gives back the lines written to it. The lines are
 * compared exactly, blanks included, so a change of column width or wording in the writer shows up
 * here.
 */
#include "vdl/magnetic/magnetic_listing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/records/testing/listing_capture.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace sym = vdl::symmetry;
namespace mag = vdl::magnetic;
using fixture::Capture;

namespace {

// P 2'/m' like record: 1, 2y', -1, my'.
mag::Magnetic_Space_Group_Type Record() {
  mag::Magnetic_Space_Group_Type g;
  g.Shubnikov_Number = 21;
  g.BNS_Number = "10.46";
  g.OG_Number = "10.4.64";
  g.BNS_Symbol = "P2'/m'";
  g.OG_Symbol = "P2'/m'";
  g.Magnetic_Type = 3;
  g.Parent_Number = 10;
  g.Parent_Symbol = "P 2/m";
  g.Transform_From_Parent = "a,b,c;0,0,0";
  g.Transform_To_Standard = "a,b,c;0,0,0";
  g.Transform_From_Standard = "a,b,c;0,0,0";
  g.Crystal_System = "Monoclinic";
  g.Lattice_Type = "P";
  g.Lattice_Symbol = "P";
  // The count includes the null vector, which the listing leaves out: 1 here is printed as 0
  // centring vectors.
  g.Num_Centring = 1;
  g.Centring_Vectors = {{0, 0, 0}};
  g.Centrosymmetry = "Centrosymmetric";
  g.Centred = 2;
  g.Num_Reduced_Ops = 2;
  // The multiplicity must agree with the other counts: 2 reduced operators, times 2 for the centre
  // at the origin, times 1 lattice vector gives 4.
  g.Multip = 4;
  g.Num_Generators = 2;
  const char* ops[] = {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"};
  const float tinv[] = {1, -1, 1, -1};
  for (int k = 0; k < 4; ++k) {
    sym::Sym_Op op;
    sym::Read_Op_String(ops[k], 1, op.Rotation, &op.Translation);
    // This is the determinant of the rotation: the first two operators are proper, the last two
    // contain an inversion. A moment is an axial vector, so its matrix is determinant times time
    // inversion times rotation. For x,-y,z with -1 this is (-1)(-1) = 1, which gives mx,-my,mz.
    const int32_t d = k < 2 ? 1 : -1;
    mag::Mag_Sym_Op m;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m.Rotation[i][j] = static_cast<int32_t>(d * tinv[k]) * op.Rotation[i][j];
    m.Time_Inversion = tinv[k];
    // The three lists run in parallel, so entry k of each must describe the same operator.
    // Mag_Op_Texts is not filled, although the listing is expected to show moment words.
    g.Sym_Op_Texts.push_back(ops[k]);
    g.Sym_Ops.push_back(op);
    g.Mag_Ops.push_back(m);
  }
  return g;
}

TEST(WriteMagneticSpaceGroup, Header) {
  const auto lines = Capture([](int u) { sym::Write_Magnetic_Space_Group(Record(), u); });
  // Trailing blanks are part of the expected text, because several values are written in fields of
  // fixed width.
  const std::vector<std::string> head = {
      "",
      "",
      "        Information on Magnetic Space Group: ",
      "        ------------------------------------ ",
      "",
      " =>              Shubnikov Number:   21",
      " =>                    BNS Number: 10.46",
      " =>                     OG Number: 10.4.64",
      " =>                    BNS Symbol: P2'/m'",
      " =>                     OG Symbol: P2'/m'",
      " =>        Type of Magnetic group:   3",
      " =>           Parent group number:  10",
      " =>           Parent group Symbol: P 2/m",
      " =>    Transformation from parent: a,b,c;0,0,0",
      " =>    Transformation to standard: a,b,c;0,0,0",
      " =>  Transformation from standard: a,b,c;0,0,0",
      " =>                Crystal system: Monoclinic  ",
      " =>                  Lattice type: P  ",
      " =>           Lattice type Symbol: P   ",
      " =>    Number of centring vectors:   0",
      " =>   Number of anti-translations:   0",
      " => Number of reduced set of S.O.:   2",
      " =>         General Multiplicitiy:   4",
      " =>                       Centred:   2",
      " =>                Centrosymmetry: " + vdl::Padded("Centrosymmetric", 80),
      " =>        Generators (exc. -1&L):   2",
      "",
      " => Reduced set (no centring) of Symmetry Operators and Symmetry Symbols",
  };
  // Two more lines follow the header and are counted but not compared. The check must stop the
  // test on a mismatch, because the loop indexes lines by the length of head.
  ASSERT_EQ(lines.size(), head.size() + 2);
  for (std::size_t k = 0; k < head.size(); ++k) EXPECT_EQ(lines[k], head[k]) << k;
}

TEST(WriteMagneticSpaceGroup, OperatorLines) {
  // The third argument asks for the full list, so all four operators are expected and not just the
  // reduced set of two.
  const auto lines = Capture([](int u) { sym::Write_Magnetic_Space_Group(Record(), u, true); });
  ASSERT_GE(lines.size(), 4u);
  const std::vector<std::string> ops(lines.end() - 4, lines.end());
  EXPECT_EQ(*(lines.end() - 6), " => List of all Symmetry Operators and Symmetry Symbols");
  const char* expected[] = {" => SYMM(  1): x,y,z mx,my,mz +1", " => SYMM(  2): -x,y,-z mx,-my,mz -1",
                            " => SYMM(  3): -x,-y,-z mx,my,mz +1", " => SYMM(  4): x,-y,z mx,-my,mz -1"};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(ops[k]);
    // The operator text fills columns 0 to 58, the label takes the next 8, and the symbol
    // therefore starts at column 67.
    EXPECT_EQ(ops[k].substr(0, 59), vdl::Padded(expected[k], 59));
    ASSERT_GT(ops[k].size(), 67u);
    EXPECT_EQ(ops[k].substr(59, 8), "Symbol: ");
    // Time inversion primes the first word of the symbol.
    const std::string word = ops[k].substr(67, ops[k].find(' ', 67) - 67);
    // Odd k are the operators with time inversion -1. A symbol without a blank after it is still
    // read whole, since substr stops at the end of the line.
    EXPECT_EQ(word.back() == '\'', k % 2 == 1) << word;
  }
  EXPECT_EQ(ops[1].substr(59), "Symbol: 2' 0,y,0");
  EXPECT_EQ(ops[3].substr(59), "Symbol: m' x,0,z");
}

TEST(WriteMagneticSpaceGroup, CentringAndAntiCentringBlocks) {
  mag::Magnetic_Space_Group_Type g = Record();
  g.Num_Centring = 2;
  g.Centring_Vectors = {{0, 0, 0}, {0.5f, 0.5f, 0}};
  g.Num_Anti_Centring = 3;
  g.Anti_Centring_Vectors = {{0, 0, 0.5f}, {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}};
  g.Centred = 1;
  g.Centre_Coords = {0.25f, 0, 0};
  // The reduced count now equals Multip, and the title expected below is that of the full list
  // even with the flag false.
  g.Num_Reduced_Ops = 4;
  const auto lines = Capture([&](int u) { sym::Write_Magnetic_Space_Group(g, u, false); });
  auto at = std::find(lines.begin(), lines.end(), " =>                     Centre at: (1/4,0,0)");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at - 1), " =>                       Centred:   1");
  at = std::find(lines.begin(), lines.end(), " => Centring vectors:  1");
  ASSERT_NE(at, lines.end());
  // Numbering starts at the first vector after the null one, so Num_Centring = 2 gives a single
  // entry with index 1.
  EXPECT_EQ(*(at + 1), vdl::Padded(" => Latt( 1): (1/2,1/2,0)", 100));
  EXPECT_EQ(*(at + 2), "");
  EXPECT_EQ(*(at + 3), " => Anti-Centring vectors:  3");
  // Vectors are set two to a line in fields of 50 characters, so three of them need a second line,
  // filled with blanks to 100. Anti-centring vectors have no null entry to leave out, and all 3
  // are listed.
  EXPECT_EQ(*(at + 4),
            vdl::Padded(" => aLatt( 1): (0,0,1/2)", 50) + vdl::Padded(" => aLatt( 2): (1/2,0,0)", 50));
  EXPECT_EQ(*(at + 5), vdl::Padded(" => aLatt( 3): (1/2,1/2,1/2)", 100));
  EXPECT_EQ(*(at + 6), "");
  EXPECT_EQ(*(at + 7), " => List of all Symmetry Operators and Symmetry Symbols");
}

}  // namespace
