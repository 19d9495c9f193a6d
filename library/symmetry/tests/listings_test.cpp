/*
 * Checks the printed form of space groups, Wyckoff positions and single operators against literal
 * lines or golden files. Capture hands a writer a unit number and returns the lines it wrote, so
 * column widths and padding are part of what is compared. Groups are either put together by hand,
 * which lets a test set fields freely, or built from a symbol for the golden files. The
 * operator-line test also depends on the shared flag Current_Hexagonal_Axes, which selects the
 * family of element symbols, and on the shared error state.
 */
#include "vdl/symmetry/listings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/records/testing/golden_listing.hpp"
#include "platform/records/testing/listing_capture.hpp"
#include "vdl/symmetry/rotations.hpp"
#include "vdl/symmetry/tests/group_fixture.hpp"

namespace sym = vdl::symmetry;
using fixture::Capture;

namespace {

// The header fields are filled by hand and need not agree with the operators: a fourfold operator
// stands under a monoclinic heading. The odd number of operators leaves the last row of the
// two-column list with a single entry.
sym::Space_Group Pmc21_Like() {
  // Five reduced operators (not a group: the listing does not care).
  sym::Space_Group g = fixture::Make_Group(
      "P 1 21/c 1", {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,z", "x,-y,-z", "-y,x,z+1/4"}, 1);
  g.Group_Number = 14;
  g.Hall_Symbol = "-P 2ybc";
  g.Setting_Type = "IT (Generated from Hermann-Mauguin symbol)";
  g.Crystal_System = "Monoclinic";
  g.Laue_Class = "2/m";
  g.Point_Group = "2/m";
  g.Lattice_Symbol = "mP";
  g.Centrosymmetry_Text = "Centric (-1 at origin)";
  g.Num_Generators = 2;
  g.Asym_Unit = {{{0.0f, 1.0f}, {0.0f, 0.25f}, {0.0f, 1.0f}}};
  return g;
}

TEST(WriteSpaceGroup, ShortListing) {
  sym::Space_Group g = Pmc21_Like();
  const auto lines = Capture([&](int u) { sym::Write_SpaceGroup(g, u); });
  const std::vector<std::string> expected = {
      "",
      "",
      "        Information on Space Group: ",
      "        --------------------------- ",
      "",
      " =>   Number of Space group:  14",
      " =>  Hermann-Mauguin Symbol: P 1 21/c 1",
      " =>             Hall Symbol: -P 2ybc",
      " =>            Setting Type: IT (Generated from Hermann-Mauguin symbol)",
      " =>          Crystal System: Monoclinic",
      " =>              Laue Class: 2/m",
      " =>             Point Group: 2/m",
      " =>         Bravais Lattice: P",
      " =>          Lattice Symbol: mP",
      " =>  Reduced Number of S.O.:   5",
      " =>    General multiplicity:   5",
      " =>          Centrosymmetry: Centric (-1 at origin)",
      " =>  Generators (exc. -1&L):   2",
      " =>         Asymmetric unit:  0.000 <= x <=  1.000",
      "                              0.000 <= y <=  0.250",
      "                              0.000 <= z <=  1.000",
      "",
      " => List of S.O. without inversion and lattice centring translations",
      " => SYMM(  1): x,y,z                               => SYMM(  2): -x,y+1/2,-z+1/2",
      " => SYMM(  3): -x,-y,z                             => SYMM(  4): x,-y,-z",
      " => SYMM(  5): -y,x,z+1/4",
  };
  EXPECT_EQ(lines, expected);

  // Centre off the origin and the optional header lines.
  g.Centrosymmetry_Code = 0;
  g.Inversion_Centre = {0.25f, 0.0f, 0.5f};
  g.Generalized_Hall_Symbol = "-P 2ybc (0 0 1)";
  g.Setting_Choice = "b1";
  const auto more = Capture([&](int u) { sym::Write_SpaceGroup(g, u); });
  // Optional lines appear once their fields are set and push the rest down. The generalized Hall
  // symbol and the setting choice move later lines by two, so the last line of the asymmetric unit
  // goes from index 20 to 22 and the centre follows it at 23, not next to the centrosymmetry line.
  EXPECT_EQ(more[8], " => Generalized Hall Symbol: -P 2ybc (0 0 1)");
  EXPECT_EQ(more[9], " =>    Table Setting Choice: b1");
  EXPECT_EQ(more[23], " =>               Centre at: (1/4,0,1/2)");
}

TEST(WriteSpaceGroup, CentringBlock) {
  // Primitive, long listing: a count of 0 and one blank line of 100 columns.
  sym::Space_Group p = fixture::Make_Group("P 1", {"x,y,z"});
  // Giving the third argument at all, even as false, selects the long listing with symmetry
  // symbols; leaving it out selects the short one.
  auto lines = Capture([&](int u) { sym::Write_SpaceGroup(p, u, false); });
  auto at = std::find(lines.begin(), lines.end(), " => Centring vectors:  0");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), std::string(100, ' '));
  EXPECT_EQ(*(at + 2), "");
  EXPECT_EQ(*(at + 3), " => List of all Symmetry Operators and Symmetry Symbols");
  // The operator part fills 49 columns: 20 for the number and text, then 29 blanks, so the symbol
  // starts at index 49.
  EXPECT_EQ(lines.back().substr(0, 49), " => SYMM(  1): x,y,z" + std::string(29, ' '));
  EXPECT_EQ(lines.back().substr(49), "Symbol: 1");

  // I-centred: one entry in the left half, the line written whole.
  sym::Space_Group i = fixture::I4();
  lines = Capture([&](int u) { sym::Write_SpaceGroup(i, u, true); });
  at = std::find(lines.begin(), lines.end(), " => Centring vectors:  1");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), vdl::Padded(" => Latt( 1): (1/2,1/2,1/2)", 100));

  // Z with four vectors (null one counted) lists them without full.
  sym::Space_Group z = fixture::Make_Group("P 1", {"x,y,z"});
  z.Lattice_Letter = "Z";
  // For Z the heading shows this count with the null vector in it, whereas the I-centred heading
  // above shows 1 for its one non-null vector. The entries skip the null vector, so three are
  // printed: two in the first row, and one in a second row padded to 100 columns.
  z.Num_Centring_Vectors = 4;
  z.Centring_Vectors = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0.5f, 0.5f, 0}};
  lines = Capture([&](int u) { sym::Write_SpaceGroup(z, u); });
  at = std::find(lines.begin(), lines.end(), " => Non-conventional Centring vectors:  4");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1),
            vdl::Padded(" => Latt( 1): (1/2,0,0)", 50) + vdl::Padded(" => Latt( 2): (0,1/2,0)", 50));
  EXPECT_EQ(*(at + 2), vdl::Padded(" => Latt( 3): (1/2,1/2,0)", 100));
  EXPECT_EQ(*(at + 3), "");
}

TEST(WriteSpaceGroup, ShortListingRunsOutOfLines) {
  std::vector<std::string> ops(400, "x,y,z");
  sym::Space_Group g = fixture::Make_Group("P 1", ops);
  const auto lines = Capture([&](int u) { sym::Write_SpaceGroup(g, u); });
  auto head = std::find(lines.begin(), lines.end(),
                        " => List of S.O. without inversion and lattice centring translations");
  // At two per row, 400 operators would need 200 rows, but the list stops early: the heading, 191
  // rows and the closing message make 193 lines. Row k holds operators 2k-1 and 2k, so row 191
  // ends with operator 382.
  ASSERT_EQ(lines.end() - head, 193);
  EXPECT_EQ(*(head + 191), vdl::Padded(" => SYMM(381): x,y,z", 50) + " => SYMM(382): x,y,z");
  EXPECT_EQ(lines.back(), "   <= Maximum number of lines exhausted!");
}

// Orbit counts are 1, 4 and 2, deliberately out of order, so that sorted and stored order give
// different listings. The orbit of four is also one text too long for a row of three.
sym::Wyckoff_Info Three_Positions() {
  sym::Wyckoff_Info w;
  w.Num_Positions = 3;
  const std::vector<std::vector<std::string>> texts = {
      {"0,0,0"}, {"x,0,0", "0,x,0", "0,0,x", "-x,0,0"}, {"x,x,0", "-x,-x,0"}};
  for (int k = 0; k < 3; ++k) {
    auto& p = w.Positions[k];
    p.Orbit_Count = static_cast<int32_t>(texts[k].size());
    p.Multiplicity = 2 * p.Orbit_Count;
    for (std::size_t j = 0; j < texts[k].size(); ++j) p.Orbit_Texts[j] = texts[k][j];
  }
  return w;
}

TEST(WriteWyckoff, OrderLettersAndRows) {
  const sym::Wyckoff_Info w = Three_Positions();
  const std::string t40 = std::string(40, ' ');
  // A row is 29 columns of multiplicity and letter followed by three text fields of 20, 20 and 40.
  // A continuation row keeps the first part blank.
  auto row = [&](const std::string& head, const std::string& a, const std::string& b, const std::string& c) {
    return vdl::Padded(head, 29) + vdl::Padded(a, 20) + vdl::Padded(b, 20) + vdl::Padded(c, 40);
  };
  const auto unsorted = Capture([&](int u) { sym::Write_Wyckoff(w, "P m m m  ", u); });
  const std::vector<std::string> expected = {
      "",
      " => Special Wyckoff Positions for P m m m",
      " ",
      "    Multp     Site        Representative Coordinates (centring translations excluded)",
      row("      4       c", "x,x,0", "-x,-x,0", ""),
      " ",
      row("      8       b", "x,0,0", "0,x,0", "0,0,x"),
      row("", "-x,0,0", "", ""),
      " ",
      row("      2       a", "0,0,0", "", ""),
      " ",
  };
  EXPECT_EQ(unsorted, expected);
  // Sorted by orbit count: the largest position is listed first, as "c".
  const auto sorted = Capture([&](int u) { sym::Write_Wyckoff(w, "P m m m", u, true); });
  EXPECT_EQ(sorted[4].substr(0, 35), row("      8       c", "x,0,0", "", "").substr(0, 35));
  EXPECT_EQ(sorted[7].substr(0, 35), row("      4       b", "x,x,0", "", "").substr(0, 35));
  EXPECT_EQ(sorted[9].substr(0, 35), row("      2       a", "0,0,0", "", "").substr(0, 35));
  sym::Wyckoff_Info none;
  EXPECT_TRUE(Capture([&](int u) { sym::Write_Wyckoff(none, "P 1", u); }).empty());
}

TEST(WriteSymOpLine, CubicAndHexagonalFamilies) {
  sym::Current_Hexagonal_Axes = false;
  const sym::Rot3 minus_one{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  const sym::Rot3 one{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  auto lines = Capture([&](int u) {
    // The last argument asks for a second line with the moment text and phase, so these two calls
    // give three lines.
    sym::Write_Sym_Op_Line(u, 3, minus_one, {0.5f, 0.0f, -0.25f}, 0.5f, true);
    sym::Write_Sym_Op_Line(u, 12, one, {0.0f, 0.1f, 0.0f}, 0.0f, false);
  });
  ASSERT_EQ(lines.size(), 3u);
  // The inversion sits at index 24 of the cubic tables, and its code is "h25" because codes count
  // from 1.
  EXPECT_EQ(lines[0], "   3 :: " + std::string(vdl::Used(sym::Element_Symbols_Cubic[24])) +
                          " :: " + std::string(vdl::Used(sym::Element_Codes_Cubic[24])) +
                          " :: -x+1/2,-y,-z-1/4 :: {-x,-y,-z| 1/2  0 -1/4}");
  EXPECT_EQ(lines[1], "      ( 3): " + vdl::Padded(sym::Moment_Texts_Cubic[24], 13) + " MPhas:       0.5000");
  EXPECT_EQ(lines[2].substr(lines[2].size() - 22), ":: { x, y, z|  0   0 }");
  EXPECT_EQ(sym::Element_Codes_Cubic[24], "h25");

  sym::Current_Hexagonal_Axes = true;
  const sym::Rot3 three{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
  lines = Capture([&](int u) { sym::Write_Sym_Op_Line(u, 2, three, {0, 0, 1.0f / 3.0f}, 0.0f, true); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "   2 ::  3+ ( 0, 0, z) ::  h3 :: -y,x-y,z+1/3 :: {  -y, x-y, z|  0   0  1/3}");
  // The hexagonal moment text is padded to 19 columns where the cubic one takes 13; the other
  // widths are the same in both families.
  EXPECT_EQ(lines[1].size(), 12u + 19u + 8u + 12u);

  // A cubic rotation while the hexagonal family is current.
  sym::Set_Err_Symmetry("old");
  const sym::Rot3 four{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  lines = Capture([&](int u) { sym::Write_Sym_Op_Line(u, 1, four, {0, 0, 0}, 0.0f, false); });
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(sym::Err_Symmetry);
  EXPECT_EQ(
      sym::Err_Symmetry_Mess,
      " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P 6/m m m");
  // The flag is global and outlives the test, so it goes back to the cubic family.
  sym::Current_Hexagonal_Axes = false;
}

}  // namespace

namespace {

// Listings of built groups against golden files: a centred, a hexagonal, a
// cubic and an origin-choice group. QS_WRITE_GOLDEN=1 rewrites the files.
TEST(WriteSpaceGroup, GoldenListings) {
  struct Case {
    const char* symbol;
    bool full;
    const char* file;
  };
  const Case cases[] = {{"C 2/c", true, "listing_c2c.txt"},
                        {"P 63/m m c", true, "listing_p63mmc.txt"},
                        {"P m -3 m", true, "listing_pm-3m.txt"},
                        {"F d -3 m:1", false, "listing_fd-3m_1.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const sym::Space_Group g = fixture::Build(c.symbol);
    const auto lines = Capture([&](int u) {
      // The flag cannot simply be passed on, since an explicit false would still give the long
      // listing.
      if (c.full)
        sym::Write_SpaceGroup(g, u, true);
      else
        sym::Write_SpaceGroup(g, u);
    });
    fixture::Expect_Golden_Listing(lines, std::string(QS_TEST_DATA) + "/" + c.file);
  }
}

}  // namespace
