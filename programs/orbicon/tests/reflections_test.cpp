// The reflections menu run from scripted input against cctbx: absences and
// multiplicities, equivalents with their phases, and the unique-reflection
// file; the mends (capacity reported, file names kept in the working
// folder); whole runs with golden screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "orbicon/reflections/reflections.hpp"
#include "orbicon_run.hpp"

namespace {

using namespace orbicon_run;

std::vector<Block> Fixture_Blocks() {
  return orbicon_run::Fixture_Blocks("reflections.txt", {"ABSENT", "EQUIV", "UNIQUE"});
}

std::vector<int> Ints(const std::string& text) {
  std::istringstream in(text);
  std::vector<int> v;
  for (int x = 0; in >> x;) v.push_back(x);
  return v;
}

TEST(ReflectionsMenu, AbsencesAndMultiplicitiesEqualCctbx) {
  for (const Block& b : Fixture_Blocks()) {
    if (b.kind != "ABSENT") continue;
    std::string absences = "2\n3\n" + b.head[0] + "\n";
    std::string mults = "2\n6\n" + b.head[0] + "\n";
    for (const std::string& row : b.rows) {
      const std::string hkl = row.substr(0, row.rfind(' ', row.rfind(' ') - 1));
      absences += hkl + "\n\n";
      mults += hkl + "\n\n";
    }
    const fs::path dir = Fresh_Folder();
    const Run_Result a = Run_With(dir, absences + "0 0 0\n");
    const Run_Result m = Run_With(dir, mults + "0 0 0\n");
    std::vector<int> absent;
    for (const std::string& line : Lines(a.screen)) {
      if (line == " This reflexion IS a Systematic Absence") absent.push_back(1);
      if (line == " This reflexion IS NOT a Systematic Absence") absent.push_back(0);
    }
    std::vector<int> mult;
    for (const std::string& line : Lines(m.screen))
      if (line.rfind("      Multiplicity of reflection: ", 0) == 0)
        mult.push_back(std::stoi(line.substr(line.rfind(':') + 1)));
    ASSERT_EQ(absent.size(), b.rows.size()) << b.head[0];
    ASSERT_EQ(mult.size(), b.rows.size()) << b.head[0];
    for (std::size_t i = 0; i < b.rows.size(); ++i) {
      const std::vector<int> want = Ints(b.rows[i]);
      EXPECT_EQ(absent[i], want[3]) << b.head[0] << " " << b.rows[i];
      EXPECT_EQ(mult[i], want[4]) << b.head[0] << " " << b.rows[i];
    }
    fs::remove_all(dir);
  }
}

TEST(ReflectionsMenu, EquivalentsWithPhasesEqualCctbx) {
  for (const Block& b : Fixture_Blocks()) {
    if (b.kind != "EQUIV") continue;
    const fs::path dir = Fresh_Folder();
    const Run_Result r = Run_With(dir, "2\n4\n" + b.head[0] + "\n" + b.head[1] + "\n\n0 0 0 0\n");
    // Entries of the listing: 5 blanks, then (3i4, f8.1) twice a line with
    // 10 blanks between.
    std::set<std::tuple<int, int, int, long>> got;
    for (const std::string& line : Lines(r.screen)) {
      if (line.size() < 25 || line.rfind("     ", 0) != 0) continue;
      for (std::size_t at : {std::size_t{5}, std::size_t{35}}) {
        if (line.size() < at + 20) continue;
        std::istringstream in(line.substr(at, 20));
        int h = 0, k = 0, l = 0;
        double p = 0.0;
        if (in >> h >> k >> l >> p) got.insert({h, k, l, std::lround(p * 10.0) % 3600});
      }
    }
    std::set<std::tuple<int, int, int, long>> want;
    for (const std::string& row : b.rows) {
      std::istringstream in(row);
      int h = 0, k = 0, l = 0;
      double p = 0.0;
      in >> h >> k >> l >> p;
      want.insert({h, k, l, std::lround(p * 10.0) % 3600});
    }
    EXPECT_EQ(got, want) << b.head[0] << " " << b.head[1];
    fs::remove_all(dir);
  }
}

TEST(ReflectionsMenu, UniqueReflectionFilesEqualCctbxBuildSet) {
  for (const Block& b : Fixture_Blocks()) {
    if (b.kind != "UNIQUE") continue;
    const fs::path dir = Fresh_Folder();
    const Run_Result r = Run_With(
        dir, "2\n5\n" + b.head[0] + "\n" + b.head[1] + "\n" + b.head[2] + "\nlist.hkl\n0 0\n");
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> lines = Lines(Bytes(dir / "list.hkl"));
    const auto head = std::find(lines.begin(), lines.end(), "   h   k   l    m     1/d         #");
    ASSERT_NE(head, lines.end()) << b.head[0];
    std::vector<std::string> body(head + 2, lines.end());
    ASSERT_EQ(body.size(), b.rows.size()) << b.head[0];
    for (std::size_t i = 0; i < body.size(); ++i) {
      std::istringstream want(b.rows[i]);
      int m = 0;
      double d = 0.0;
      want >> m >> d;
      EXPECT_EQ(std::stoi(body[i].substr(12, 5)), m) << b.head[0] << " " << body[i];
      EXPECT_NEAR(std::stod(body[i].substr(17, 10)), d, 2e-5) << b.head[0] << " " << body[i];
      EXPECT_EQ(std::stoi(body[i].substr(27, 8)), static_cast<int>(i + 1));
    }
    fs::remove_all(dir);
  }
}

// More reflections than the list holds: the screen and the file say so, and
// the list holds those of smallest s (the last one listed lies below the
// upper limit by far).
TEST(ReflectionsMenu, ReachingTheCapacityIsReportedAndKeepsTheSmallestS) {
  const fs::path dir = Fresh_Folder();
  const Run_Result r = Run_With(dir, "2\n5\nP 1\n20 20 20 90 90 90\n0 1.2\nbig.hkl\n0 0\n");
  EXPECT_NE(r.screen.find(" => The interval holds more reflections than the 10000 of the list"),
            std::string::npos);
  const std::vector<std::string> lines = Lines(Bytes(dir / "big.hkl"));
  EXPECT_NE(std::find_if(
                lines.begin(), lines.end(),
                [](const std::string& l) { return l.find("only those of smallest") != std::string::npos; }),
            lines.end());
  ASSERT_GT(lines.size(), 10000u);
  EXPECT_EQ(std::stoi(lines.back().substr(27, 8)), orbicon::reflections::Max_Unique_Reflections);
  EXPECT_LT(std::stod(lines.back().substr(17, 10)), 2.0 * 0.6);
  fs::remove_all(dir);
}

TEST(ReflectionsMenu, ListFileNamesStayInTheWorkingFolder) {
  using orbicon::reflections::Is_Plain_File_Name;
  for (const char* bad : {"", "../x.hkl", "a/b.hkl", "a\\b", "..", "x..y"})
    EXPECT_FALSE(Is_Plain_File_Name(bad)) << bad;
  for (const char* good : {"list.hkl", "x.y.z", ".hidden"}) EXPECT_TRUE(Is_Plain_File_Name(good)) << good;
  const fs::path dir = Fresh_Folder();
  fs::create_directories(dir / "sub");
  const Run_Result r = Run_With(
      dir, "2\n5\nP 1\n5 5 5 90 90 90\n0 0.2\n../escape.hkl\n\n0 0.2\nsub/x.hkl\n\n0 0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.hkl"));
  EXPECT_FALSE(fs::exists(dir / "sub/x.hkl"));
  fs::remove_all(dir);
}

TEST(ReflectionsMenu, WholeRunsMatchTheirGoldenScreens) {
  const std::vector<std::pair<std::string, std::string>> runs = {
      // Option [1]: two integers ask again, an empty line asks for a new
      // group; menu answer 7 draws the menu again.
      {"asymmetric_unit", "2\n7\n1\nP 4/m m m\n\n1 2\n-1 2 3\n\n\n"},
      // Option [2]: 0 0 0 alone waits for the phase on the next line.
      {"to_asymmetric_unit", "2\n2\nxyz\n\nP 21/c\n-1 2 -3 45\n\n0 0 0\n25.0\n"},
      // Option [4]: a list of 48 entries pauses after each 12 lines.
      {"equivalents", "2\n4\nP m -3 m\n1 2 3 10\n\n\n\n0 0 0 0\n"},
      {"absence_multiplicity", "2\n3\nP 21/c\n0 1 0\n\n0 2 0\n\n0 0 0\n6\nP 1\n1 2 3\n\n-1 -2 -3\n\n0 0 0\n"},
      // Option [5]: the limits in either order, then the end of the input.
      {"unique_reflections", "2\n5\nP m -3 m\n4 4 4 90 90 90\n0.3 0\nlist.hkl\n"},
  };
  Expect_Golden_Runs(runs);
}

}  // namespace

namespace {

using namespace orbicon_run;

// Each answer of numbers is read as a free-format line: a decimal comma, a
// word, "?", nan or a value too many is said and asked again, never read
// as another reflection; "+0" and D exponents read.
TEST(ReflectionsMenu, ReflectionAnswersAsWritten) {
  const fs::path dir = Fresh_Folder();
  const Run_Result r = Run_With(
      dir, "2\n1\nP 21/c\n\n1,5 0\n0 1 abc\n0 ? 0\nnan 1 0\n0 1 0 1\n+0 1 0\n2 0 0\n\n\n0\n0\n0\n0\n");
  fs::remove_all(dir);
  EXPECT_EQ(r.status, 0);
  for (const char* said :
       {"=> the answer: '1,5' is written with a decimal comma (numbers are written with a decimal point)",
        "=> field 3 of the answer, 'abc', is not a number", "=> field 2 of the answer, '?', is not a number",
        "=> field 1 of the answer, 'nan', is not a number",
        "=> the answer takes 3 values and the line holds more"})
    EXPECT_NE(r.screen.find(said), std::string::npos) << said << "\n" << r.screen;
  // Only the two answers that read give reflections.
  std::size_t listed = 0;
  for (std::size_t at = r.screen.find("Input reflection:"); at != std::string::npos;
       at = r.screen.find("Input reflection:", at + 1))
    ++listed;
  EXPECT_EQ(listed, 2u);
  EXPECT_NE(r.screen.find("Input reflection:    0   1   0"), std::string::npos);
}

}  // namespace
