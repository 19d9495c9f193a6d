// Options [9] and [10] of the space-group menu against cctbx's change_basis,
// and whole runs of options [8] to [10] with their golden screens.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "op_keys.hpp"
#include "orbicon_run.hpp"

namespace {

using namespace orbicon_run;

struct Setting_Case {
  int option = 0;
  std::vector<std::string> inputs;
  std::multiset<Op_Key> ops;
};

std::vector<Setting_Case> Fixture_Cases() {
  std::vector<Setting_Case> out;
  for (const std::string& line : Lines(Bytes(fs::path(QS_TEST_DATA) / "settings.txt"))) {
    if (line.rfind("#", 0) == 0) continue;
    if (line.rfind("CASE ", 0) == 0) {
      Setting_Case c;
      std::istringstream in(line.substr(5));
      std::string piece;
      std::getline(in, piece, '|');
      c.option = std::stoi(piece);
      while (std::getline(in, piece, '|')) c.inputs.push_back(piece);
      out.push_back(c);
      continue;
    }
    std::istringstream in(line);
    Op_Key k{};
    for (int& v : k) in >> v;
    out.back().ops.insert(k);
  }
  return out;
}

// The operators of the transformed group on the screen: the "SymmOp" lines
// of option [9], the operator lines of the full listing of option [10].
std::multiset<Op_Key> Screen_Ops(const std::string& screen, int option) {
  std::multiset<Op_Key> ops;
  for (const std::string& line : Lines(screen)) {
    if (option == 9 && line.rfind("SymmOp", 0) == 0) ops.insert(Key_Of(line.substr(13, 48), 24));
    const std::size_t sym = line.find("Symbol:");
    if (option == 10 && line.rfind(" => SYMM(", 0) == 0 && sym != std::string::npos)
      ops.insert(Key_Of(line.substr(14, sym - 14), 24));
  }
  return ops;
}

TEST(SettingOptions, TransformedGroupsEqualCctbxChangeOfBasis) {
  const auto cases = Fixture_Cases();
  ASSERT_EQ(cases.size(), 6u);
  for (const Setting_Case& c : cases) {
    std::string input = "1\n" + std::to_string(c.option) + "\n";
    for (const std::string& s : c.inputs) input += s + "\n";
    const fs::path dir = Fresh_Folder();
    const Run_Result r = Run_With(dir, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Screen_Ops(r.screen, c.option), c.ops) << c.inputs[0] << " / " << c.inputs.back();
    fs::remove_all(dir);
  }
}

TEST(SettingOptions, WholeRunsMatchTheirGoldenScreens) {
  const std::vector<std::pair<std::string, std::string>> runs = {
      // Four conversions of one group, each from the group as entered.
      {"table_conversions", "1\n8\nP n m a\n\n\n\n\n\n"},
      // Option [9]: a blank setting ends after the listing; the identity in
      // capitals is read as a setting; a bad setting text is reported; a
      // string ending in ";" ends its cutting.
      {"non_conventional",
       "1\n9\n-x,y+1/2,-z+1/2;-x,-y,-z;\n\n\n\n9\n-x,-y,-z\n\nA,B,C;0,0,0\n\n9\n-x,-y,-z\n\na+b,c\n\n\n"},
      // Option [10]: a short matrix line, a singular matrix, then the end.
      {"new_basis", "1\n10\nP 4/m m m\n1 0\n0 1 0\n0 0 1\n\n\nP 1\n0 0 0\n0 1 0\n0 0 1\n0 0 0\n\n"},
  };
  Expect_Golden_Runs(runs);
}

}  // namespace
