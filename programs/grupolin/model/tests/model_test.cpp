// Grupolin's groups, setting change and listings: the Wyckoff positions
// against cctbx's wyckoff_table(), the listings' layouts and the failures.
#include "grupolin/model/model.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/text/text.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace {

namespace gm = grupolin::model;
namespace ct = calculators::text;

// Each data line holds the symbol, the general multiplicity and a list of letter:multiplicity
// words, parted by " | ". The test rebuilds that list from fixed columns of the listing, so moving
// a column there breaks the parse here.
TEST(Grupolin_Model, WyckoffPositionsEqualCctbx) {
  std::ifstream in(QS_SOURCE_DIR "/programs/grupolin/model/tests/data/wyckoff.txt");
  std::string line;
  int groups = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto bar1 = line.find(" | "), bar2 = line.find(" | ", bar1 + 3);
    const std::string symbol = line.substr(0, bar1);
    SCOPED_TRACE(symbol);
    const int general = std::stoi(line.substr(bar1 + 3, bar2 - bar1 - 3));
    std::string expected;
    std::istringstream words(line.substr(bar2 + 3));
    for (std::string w; words >> w;) expected += w + " ";
    // Cleared so that Messages[0] in a failed build's text belongs to this symbol and not to an
    // earlier one.
    gm::Messages.clear();
    ASSERT_TRUE(gm::Build_From_Symbol(symbol)) << (gm::Messages.empty() ? "" : gm::Messages[0].text);
    EXPECT_EQ(gm::Current_Space_Group.General_Multiplicity, general);
    gm::List_Wyckoff_Positions();
    std::string got;
    const auto lines = ct::Output_Lines();
    // The first two lines are skipped. A line counts when it has a letter in column 14 and a
    // number in columns 4 to 6; the size check comes first because l[14] needs it.
    for (std::size_t i = 2; i < lines.size(); ++i)
      if (const auto& l = lines[i];
          l.size() >= 15 && l[14] != ' ' && l.substr(4, 3).find_first_not_of(' ') != std::string::npos)
        got += l.substr(14, 1) + ":" + std::to_string(std::stoi(l.substr(4, 3))) + " ";
    // Both strings end in a blank and are compared whole, so the order of the positions matters
    // too.
    EXPECT_EQ(got, expected);
    ++groups;
  }
  // A data file that cannot be opened gives no lines and no failed check in the loop; this count
  // catches it.
  EXPECT_EQ(groups, 14);
}

TEST(Grupolin_Model, ListingLayouts) {
  ASSERT_TRUE(gm::Build_From_Symbol("P 1"));
  gm::List_Space_Group_Operators(2);
  EXPECT_EQ(ct::Output_Text.substr(0, 44), "SymmOp   1:  x,y,z                          ");
  EXPECT_NE(ct::Output_Text.find("Symbol: 1"), std::string::npos);
  EXPECT_EQ(ct::Output_Text.find("\r\n"), std::string::npos);
  // The operator listing above left text behind, so the empty result also shows that this call
  // replaces the shared text.
  gm::List_Wyckoff_Positions();
  EXPECT_EQ(ct::Output_Text, "");  // P 1 has no special position

  ASSERT_TRUE(gm::Build_From_Symbol("C 1 2/c 1"));
  gm::Show_Setting_Text();
  EXPECT_NE(ct::Output_Text.find("\r\n\r\n   Lattice centring vector #   1   (1/2,1/2,0)\r\n"),
            std::string::npos)
      << ct::Output_Text;
  // The full list has 2 centring translations x 2 for the inversion x 2 operators = 8. Without the
  // centring 4 remain, and the reduced set drops the inversion as well.
  EXPECT_EQ(gm::Operator_Count(1), 8);
  EXPECT_EQ(gm::Operator_Count(2), 2);
  EXPECT_EQ(gm::Operator_Count(3), 4);

  ASSERT_TRUE(gm::Build_From_Symbol("P 1 21/c 1"));
  for (const char* xyz : {"0.1 0.2 0.3", "0.1,0.2,0.3"}) {
    ASSERT_TRUE(gm::List_Orbit(xyz));
    const auto lines = ct::Output_Lines();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[3], "  1:   0.100000  0.200000  0.300000");
    EXPECT_EQ(lines[6].substr(0, 4), "  4:");
  }
  gm::Messages.clear();
  EXPECT_FALSE(gm::List_Orbit("Enter coordinates in this field"));
  ASSERT_EQ(gm::Messages.size(), 1u);
  EXPECT_EQ(
      gm::Messages[0].text,
      "The coordinates in (x,y,z)-field are not correct!\nfield 1 of (x, y, z), 'Enter', is not a number");
  gm::List_Extinctions();
  EXPECT_FALSE(ct::Output_Text.empty());
}

TEST(Grupolin_Model, GeneratorsAndTheirFailures) {
  gm::Messages.clear();
  // The trailing ";" adds no generator and raises no box. The screw axis and the inversion
  // generate the identity and a glide plane as well, which makes four operators.
  ASSERT_TRUE(gm::Build_From_Generators("-x,y+1/2,-z+1/2; -x,-y,-z;"));
  EXPECT_TRUE(gm::Messages.empty());
  EXPECT_EQ(gm::Current_Space_Group.General_Multiplicity, 4);
  // Eleven generators: the eleventh is reported.
  std::string eleven;
  // Ten identities fill the allowance. If the inversion after them were used, the multiplicity
  // would be 2 instead of 1.
  for (int i = 0; i < 10; ++i) eleven += "x,y,z;";
  eleven += "-x,-y,-z";
  ASSERT_TRUE(gm::Build_From_Generators(eleven));
  ASSERT_EQ(gm::Messages.size(), 1u);
  EXPECT_EQ(gm::Messages[0].text, "Only the first 10 generators are used; not used: -x,-y,-z");
  EXPECT_EQ(gm::Current_Space_Group.General_Multiplicity, 1);
  gm::Messages.clear();
  EXPECT_TRUE(gm::Build_From_Generators("   "));
  ASSERT_EQ(gm::Messages.size(), 1u);
  EXPECT_EQ(gm::Messages[0].kind, gm::Box::Info);
  gm::Messages.clear();
  EXPECT_FALSE(gm::Build_From_Symbol("Q 9 9"));
  EXPECT_EQ(gm::Messages.size(), 1u);
}

TEST(Grupolin_Model, SettingChangeMovesTheWyckoffPositionsToo) {
  ASSERT_TRUE(gm::Build_From_Symbol("P 21/c"));
  // A blank field is filled with the standard setting. That changes nothing in the group, so the
  // result is false here and for the same setting typed with blanks.
  std::string setting = "  ";
  EXPECT_FALSE(gm::Apply_Setting(setting));
  EXPECT_EQ(setting, "a,b,c;0,0,0");
  setting = "a, b, c ; 0, 0, 0";
  EXPECT_FALSE(gm::Apply_Setting(setting));
  gm::Messages.clear();
  setting = "a,b;0,0,0";
  EXPECT_FALSE(gm::Apply_Setting(setting));
  EXPECT_EQ(gm::Messages.size(), 1u);

  setting = "c,b,-a;1/4,0,0";
  ASSERT_TRUE(gm::Apply_Setting(setting));
  const auto& g = gm::Current_Space_Group;
  // Each position of the new setting keeps its multiplicity under the new
  // operators.
  ASSERT_GT(g.Wyckoff_Positions.Num_Positions, 0);
  for (int k = 0; k < g.Wyckoff_Positions.Num_Positions; ++k) {
    const auto& w = g.Wyckoff_Positions.Positions[static_cast<std::size_t>(k)];
    SCOPED_TRACE(w.Orbit_Texts[0]);
    vdl::symmetry::Rot3 r{};
    vdl::symmetry::Vec3R t{};
    // The text is read as a matrix and a translation that take a general point onto the position.
    // A text of constants gives a zero matrix, and x is then the translation alone.
    vdl::symmetry::Read_Op_String(w.Orbit_Texts[0], 1, r, &t, false);
    vdl::symmetry::Vec3R x{};
    // Unrelated coordinates, so that the point does not fall by chance on a position of higher
    // symmetry, which would shorten its orbit.
    const float p[3] = {0.137f, 0.291f, 0.413f};
    for (int i = 0; i < 3; ++i) {
      x[i] = t[i];
      for (int j = 0; j < 3; ++j) x[i] += static_cast<float>(r[i][j]) * p[j];
    }
    int32_t mult = 0;
    std::vector<vdl::symmetry::Vec3R> orbit;
    vdl::symmetry::Get_Orbit(x, g, mult, orbit);
    // The orbit comes from the new operators and the multiplicity from the position's record, so
    // positions left in the old setting would show up here.
    EXPECT_EQ(mult, w.Multiplicity);
  }
}

}  // namespace
