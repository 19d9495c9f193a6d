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

#include "orbicon_run.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace {

using namespace orbicon_run;
namespace sym = vdl::symmetry;

using Op_Key = std::array<int, 12>;

Op_Key Key_Of(const std::string& text) {
  sym::Rot3 r{};
  sym::Vec3R t{};
  sym::Read_Op_String(text, 1, r, &t);
  Op_Key k{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) k[static_cast<std::size_t>(3 * i + j)] = r[i][j];
  for (int i = 0; i < 3; ++i) {
    const long v = std::lround(12.0 * static_cast<double>(t[i]));
    k[static_cast<std::size_t>(9 + i)] = static_cast<int>(((v % 12) + 12) % 12);
  }
  return k;
}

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

// Whole runs with golden screens: the principal menu's answers, the
// information listing, the operator list on the screen (odd multiplicity
// leaves a blank right half), a rejected group, option [6], and the end of
// the input inside an option.
TEST(SpaceGroupMenu, WholeRunsMatchTheirGoldenScreens) {
  const std::vector<std::pair<std::string, std::string>> runs = {
      {"principal_answers", "3x\n6\n33\n1abc\n 10\n\n0\n"},
      {"end_of_input", ""},
      {"group_information", "1\n1\nP 21/c\n\n\n10\n"},
      {"operators_screen", "1\n2\nP 1\n\n\n2\nP 2\n\n"},
      {"laue_point_group", "1\n6\nxyz\n\nP 4/m m m\n\n-R 3 2\"c\n"},
  };
  for (const auto& [name, input] : runs) {
    const fs::path dir = Fresh_Folder();
    const Run_Result r = Run_With(dir, input);
    EXPECT_EQ(r.status, 0) << name;
    Expect_Golden(r.screen, name + ".screen");
    fs::remove_all(dir);
  }
}

}  // namespace
