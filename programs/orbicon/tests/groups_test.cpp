// The space-group menu run from a scripted input: the full operator lists of
// the 230 standard settings (typed as Hall symbols) against cctbx, the file
// symoper.dat, and the screens of options [1] and [6].
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "op_keys.hpp"
#include "orbicon_run.hpp"
#include "vdl/common/text.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/state.hpp"

namespace {

using namespace orbicon_run;
namespace sym = vdl::symmetry;

// Hall symbol -> operator set of the fixture.
std::vector<std::pair<std::string, std::multiset<Op_Key>>> Fixture_Groups() {
  std::vector<std::pair<std::string, std::multiset<Op_Key>>> out;
  for (const std::string& line : Lines(Bytes(fs::path(QS_TEST_DATA) / "operators.txt"))) {
    if (line.rfind("#", 0) == 0) continue;
    if (line.rfind("GROUP ", 0) == 0) {
      const std::size_t b = line.find(' ', 6);
      out.push_back({line.substr(b + 1), {}});
      continue;
    }
    std::istringstream in(line);
    Op_Key k{};
    for (int& v : k) in >> v;
    out.back().second.insert(k);
  }
  return out;
}

// The operator entries of a listing: each page line holds one entry in
// columns 1-39 and one in columns 40-80.
std::vector<std::vector<std::string>> Listed_Operators(const std::string& screen) {
  std::vector<std::vector<std::string>> groups;
  for (const std::string& line : Lines(screen)) {
    if (line.find(" General Multiplicity:") == 0) groups.emplace_back();
    for (std::size_t at : {std::size_t{0}, std::size_t{39}}) {
      if (line.size() <= at || line.compare(at, 9, " => SYMM(") != 0) continue;
      const std::string entry = line.substr(at, at == 0 ? 39 : 41);
      groups.back().push_back(entry.substr(entry.find("): ") + 3));
    }
  }
  return groups;
}

// Per operator of the fixture: cctbx's rotation type and the intrinsic
// part of its translation, in twelfths (of the operator as cctbx lists it).
std::map<std::pair<std::size_t, Op_Key>, std::array<int, 4>> Fixture_Symbols() {
  std::map<std::pair<std::size_t, Op_Key>, std::array<int, 4>> out;
  std::size_t g = 0;
  for (const std::string& line : Lines(Bytes(fs::path(QS_TEST_DATA) / "operators.txt"))) {
    if (line.rfind("#", 0) == 0) continue;
    if (line.rfind("GROUP ", 0) == 0) {
      g = static_cast<std::size_t>(std::stoi(line.substr(6)));
      continue;
    }
    std::istringstream in(line);
    Op_Key k{};
    for (int& v : k) in >> v;
    std::string bar;
    std::array<int, 4> t{};
    in >> bar >> t[0] >> t[1] >> t[2] >> t[3];
    out[{g, k}] = t;
  }
  return out;
}

// The rotation type of a symmetry-element symbol: the number of a rotation
// or rotoinversion, -2 for a mirror or glide plane, 1 for a translation.
int Symbol_Type(const std::string& symbol) {
  if (symbol.empty()) return 0;
  if (symbol[0] == 't') return 1;
  if (std::string("mabcndge").find(symbol[0]) != std::string::npos) return -2;
  return std::stoi(symbol);
}

// The operators and their symbols listed by option [1] (the full listing)
// for the 230 standard settings: the rotation type of each symbol and the
// screw or glide part it shows in brackets equal cctbx's rot_mx_info type
// and translation_part_info intrinsic part.
TEST(SpaceGroupMenu, OperatorSymbolsEqualCctbxRotationTypesAndIntrinsicParts) {
  const auto fixture = Fixture_Groups();
  const auto symbols = Fixture_Symbols();
  std::string input = "1\n1\n";
  for (const auto& [hall, ops] : fixture) input += hall + "\n\n";
  const fs::path dir = Fresh_Folder();
  const Run_Result r = Run_With(dir, input + "\n\n");
  ASSERT_EQ(r.status, 0);
  std::size_t g = 0;
  std::size_t checked = 0;
  for (const std::string& line : Lines(r.screen)) {
    if (line.find("Space Group (HM/Hall/Num):") != std::string::npos) ++g;
    const std::size_t sym_at = line.find("Symbol: ");
    if (line.rfind(" => SYMM(", 0) != 0 || sym_at == std::string::npos) continue;
    const Op_Key key = Key_Of(line.substr(14, sym_at - 14));
    const std::string symbol = vdl::Trimmed(line.substr(sym_at + 8), vdl::Trim::Both);
    const auto it = symbols.find({g, key});
    ASSERT_NE(it, symbols.end()) << "group " << g << ": " << line;
    EXPECT_EQ(Symbol_Type(symbol), it->second[0]) << "group " << g << ": " << line;
    const std::size_t open = symbol.find('(');
    if (open != std::string::npos && symbol[0] != 't') {
      std::string text = symbol.substr(open + 1, symbol.find(')') - open - 1);
      // The bracket holds three fractions: read them as a translation.
      for (char& c : text)
        if (c == ',') c = ' ';
      std::istringstream in(text);
      for (int i = 0; i < 3; ++i) {
        std::string f;
        in >> f;
        const std::size_t slash = f.find('/');
        const double v = slash == std::string::npos
                             ? std::stod(f)
                             : std::stod(f.substr(0, slash)) / std::stod(f.substr(slash + 1));
        // cctbx's operators carry unreduced translations: the parts are
        // compared modulo a lattice translation.
        const int ours = static_cast<int>(std::lround(12.0 * v));
        EXPECT_EQ(((ours % 12) + 12) % 12, ((it->second[1 + i] % 12) + 12) % 12)
            << "group " << g << ": " << line;
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 4000u);
  fs::remove_all(dir);
}

TEST(SpaceGroupMenu, FullOperatorListsEqualCctbxForEveryStandardSetting) {
  const auto fixture = Fixture_Groups();
  ASSERT_EQ(fixture.size(), 230u);
  std::string input = "1\n";
  for (const auto& [hall, ops] : fixture) input += "2\n" + hall + "\n\n\n";
  const fs::path dir = Fresh_Folder();
  const Run_Result r = Run_With(dir, input);
  ASSERT_EQ(r.status, 0);
  const auto listed = Listed_Operators(r.screen);
  ASSERT_EQ(listed.size(), fixture.size());
  for (std::size_t g = 0; g < fixture.size(); ++g) {
    std::multiset<Op_Key> got;
    for (const std::string& text : listed[g]) got.insert(Key_Of(text));
    EXPECT_EQ(got, fixture[g].second) << fixture[g].first;
  }
  fs::remove_all(dir);
}

// The Hall symbol that option [4] finds for generators of each standard
// setting builds the group that cctbx lists for it.
TEST(SpaceGroupMenu, HallSymbolsOfGeneratorSetsBuildTheCctbxGroups) {
  std::vector<std::vector<std::string>> sets;
  for (const std::string& line : Lines(Bytes(fs::path(QS_TEST_DATA) / "generators.txt"))) {
    if (line.rfind("#", 0) == 0) continue;
    if (line.rfind("GROUP ", 0) == 0) {
      sets.emplace_back();
    } else {
      sets.back().push_back(line);
    }
  }
  const auto fixture = Fixture_Groups();
  ASSERT_EQ(sets.size(), fixture.size());
  std::string input = "1\n";
  for (const auto& gens : sets) {
    input += "4\nn\n" + std::to_string(gens.size()) + "\n";
    for (const std::string& g : gens) input += g + "\n";
    input += "\n";
  }
  const fs::path dir = Fresh_Folder();
  const Run_Result r = Run_With(dir, input);
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> halls;
  const std::string mark = "  Calculated Hall Symbol : ";
  for (const std::string& line : Lines(r.screen))
    if (line.find(mark) != std::string::npos) halls.push_back(line.substr(line.find(mark) + mark.size()));
  ASSERT_EQ(halls.size(), sets.size());
  for (std::size_t g = 0; g < sets.size(); ++g) {
    sym::Space_Group group;
    sym::Set_SpaceGroup(halls[g], group, std::nullopt, std::nullopt, "HAL");
    ASSERT_FALSE(sym::Err_Symmetry) << halls[g];
    std::multiset<Op_Key> got;
    for (const sym::Sym_Op& op : group.Operators)
      got.insert(Key_Of(sym::Get_Op_Text(op.Rotation, op.Translation)));
    EXPECT_EQ(got, fixture[g].second) << "group " << g + 1 << ": " << halls[g];
  }
  fs::remove_all(dir);
}

TEST(SpaceGroupMenu, FileListingHoldsTheLastGroupAndTheScreenGoesStraightBack) {
  const fs::path dir = Fresh_Folder();
  const Run_Result r = Run_With(dir, "1\n2\nP 1\nf\n2\nF m -3 m\nF\n");
  ASSERT_EQ(r.status, 0);
  const auto lines = Lines(Bytes(dir / "symoper.dat"));
  ASSERT_EQ(lines.size(), 4u + 96u);
  EXPECT_EQ(lines[0], " Full list of Symmetry Operators for space group: F m -3 m");
  EXPECT_EQ(lines[2], " General Multiplicity:  192");
  EXPECT_EQ(lines[99].size(), 80u);
  EXPECT_EQ(r.screen.find("Full list of Symmetry"), std::string::npos);
  Expect_Golden(r.screen, "symoper_file.screen");
  fs::remove_all(dir);
}

// Whole runs with golden screens: the principal menu's answers (those that
// are none of its choices said, "+1" choosing [1]), the
// information listing, the operator list on the screen (odd multiplicity
// leaves a blank right half), a rejected group, option [6], and the end of
// the input inside an option.
TEST(SpaceGroupMenu, WholeRunsMatchTheirGoldenScreens) {
  const std::vector<std::pair<std::string, std::string>> runs = {
      {"principal_answers", "3x\n6\n33\n1abc\n 10\n1,0\n+1\n\n0\n"},
      {"end_of_input", ""},
      {"group_information", "1\n1\nP 21/c\n\n\n10\n"},
      {"operators_screen", "1\n2\nP 1\n\n\n2\nP 2\n\n"},
      {"laue_point_group", "1\n6\nxyz\n\nP 4/m m m\n\n-R 3 2\"c\n"},
      // Option [3] from tabulated generators, an unknown tabulated group,
      // and typed generators of which one is rejected.
      {"group_from_generators", "1\n3\ny\nP 21/c\n\n3\ny\nQ 9\n\nn\n1\n2x,y,z\n\n0\n"},
      // Option [5]: the same generators in two orders, other generators,
      // the table by number, a wrong sub-menu answer, and a blank one.
      {"compare_groups",
       "1\n5\n1\nn\n2\n-x,y+1/2,-z+1/2\n-x,-y,-z\nn\n2\n-x,-y,-z\n-x,y+1/2,-z+1/2\n\n"
       "1\nn\n2\n-x,y+1/2,-z+1/2\n-x,-y,-z\nn\n2\n-x,y,-z\n-x,-y,-z\n\n"
       "2\nn\n2\n-x,y+1/2,-z+1/2\n-x,-y,-z\n14 abc\n\n3\n 1\n"},
      // Option [7]: a fourfold rotation typed, then tabulated generators; a
      // count of 12 reads ten generators; count 0 leaves.
      {"operator_symbols",
       "1\n7\nn\n1\n-y,x,z\n\ny\n62\n\nn\n12\nx,y,z\nx,y,z\nx,y,z\nx,y,z\nx,y,z\n"
       "x,y,z\nx,y,z\nx,y,z\nx,y,z\nx,y,z\n\nn\n0\n"},
  };
  Expect_Golden_Runs(runs);
}

}  // namespace
