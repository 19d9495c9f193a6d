// The geometry menu from scripted input: angles, unit vectors and new cells
// against numpy on cctbx's metric tensors, the zone options, the mends (a
// cell before option [11], bounded searches), and whole runs with golden
// screens.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "orbicon_run.hpp"

namespace {

using namespace orbicon_run;

std::vector<double> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  for (double x = 0; in >> x;) v.push_back(x);
  return v;
}

// The numbers written after each occurrence of the mark, in screen order
// (the rest of the line, brackets and words dropped).
std::vector<std::vector<double>> After(const std::string& screen, const std::string& mark) {
  std::vector<std::vector<double>> out;
  for (const std::string& line : Lines(screen)) {
    const std::size_t at = line.find(mark);
    if (at == std::string::npos) continue;
    std::string rest = line.substr(at + mark.size());
    for (char& c : rest)
      if (c == '[' || c == ']' || c == '*' || c == '=' || (std::isalpha(static_cast<unsigned char>(c)) != 0))
        c = ' ';
    out.push_back(Numbers(rest));
  }
  return out;
}

TEST(GeometryMenu, AnglesUnitVectorsAndNewCellsEqualNumpyOnCctbxMetrics) {
  struct Case {
    std::string kind;
    std::vector<double> v;
    std::string text;
  };
  std::vector<std::pair<std::string, std::vector<Case>>> cells;
  for (const std::string& line : Lines(Bytes(fs::path(QS_TEST_DATA) / "geometry.txt"))) {
    if (line.rfind("#", 0) == 0) continue;
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    std::string rest;
    std::getline(in, rest);
    if (kind == "CELL") {
      cells.push_back({rest, {}});
    } else if (kind == "BASIS") {
      std::istringstream r(rest);
      std::string text;
      r >> text;
      std::getline(r, rest);
      cells.back().second.push_back({kind, Numbers(rest), text});
    } else {
      cells.back().second.push_back({kind, Numbers(rest), ""});
    }
  }
  ASSERT_EQ(cells.size(), 2u);
  for (const auto& [cell, cases] : cells) {
    std::string input = "5\n1\n1\nC\n" + cell + "\n\n0\n";
    auto fmt = [](const std::vector<double>& v, std::size_t from, std::size_t n) {
      std::string s;
      for (std::size_t i = from; i < from + n; ++i) s += std::to_string(v[i]) + " ";
      return s + "\n";
    };
    for (const Case& c : cases) {
      if (c.kind == "ANGLE")
        input += std::to_string(static_cast<int>(c.v[0])) + "\n" + fmt(c.v, 1, 3) + fmt(c.v, 4, 3) + "\n\n";
      if (c.kind == "UNIT")
        input += std::to_string(static_cast<int>(c.v[0])) + "\n" + fmt(c.v, 1, 3) + "\n\n";
      if (c.kind == "BASIS") input += "8\n" + c.text + "\n\n\n";
    }
    const fs::path dir = Fresh_Folder();
    const Run_Result r = Run_With(dir, input);
    ASSERT_EQ(r.status, 0);
    const auto angles = After(r.screen, "     Angle:");
    const auto units = After(r.screen, "-> Unit vector: ");
    const auto others_d = After(r.screen, "      Direct Unit vector[uvw] : ");
    const auto others_r = After(r.screen, "  Reciprocal Unit vector[hkl]*: ");
    // New cells: the lengths and angles after each new-metric banner.
    std::vector<std::vector<double>> news;
    const std::vector<std::string> lines = Lines(r.screen);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] != " => New metric information <=") continue;
      std::vector<double> p;
      for (std::size_t j = i; j < lines.size() && p.size() < 6; ++j) {
        if (lines[j].find(" a =") == std::string::npos && lines[j].find("alpha =") == std::string::npos)
          continue;
        for (const auto& v : After(lines[j] + "\n", "")) p.insert(p.end(), v.begin(), v.end());
      }
      news.push_back(p);
    }
    std::size_t ia = 0, iu = 0, id = 0, ir = 0, ib = 0;
    for (const Case& c : cases) {
      if (c.kind == "ANGLE") {
        ASSERT_LT(ia, angles.size());
        EXPECT_NEAR(angles[ia++].at(0), c.v[7], 2e-3) << cell << " option " << c.v[0];
      } else if (c.kind == "UNIT") {
        ASSERT_LT(iu, units.size());
        const auto& u = units[iu++];
        const auto& o = c.v[0] == 7 ? others_d.at(id++) : others_r.at(ir++);
        for (std::size_t k = 0; k < 3; ++k) {
          EXPECT_NEAR(u.at(k), c.v[4 + k], 2e-4) << cell << " option " << c.v[0];
          EXPECT_NEAR(o.at(k), c.v[7 + k], 2e-4) << cell << " option " << c.v[0];
        }
      } else {
        ASSERT_LT(ib, news.size());
        const auto& p = news[ib++];
        ASSERT_EQ(p.size(), 6u);
        for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(p[k], c.v[k], 2e-3) << cell << " " << c.text;
      }
    }
    fs::remove_all(dir);
  }
}

TEST(GeometryMenu, WholeRunsMatchTheirGoldenScreens) {
  const std::vector<std::pair<std::string, std::string>> runs = {
      // Before any cell: options [3], [8] and [11] ask for it; then the
      // cell sub-menu (five numbers refused, frame by a blank answer).
      {"cell_entry", "5\n3\n\n8\n\n11\n\n1\n2\n\n1\n\n1 2 3 4 5\n\n1\n A\n4,4,4,90,90,90\n\n2\n\n0\n 03\n\n"},
      // The worked zone example, an empty range, zone axes of two planes.
      {"zones",
       "5\n1\n1\nC\n4 4 4 90 90 90\n\n0\n11\n1 0 0\n0 0 1\n0 180\n2\n\n1 0 0\n0 0 1\n25 35\n2\n\n"
       "1 0 0\n0 0 1\n0 180\n0.000001\n\n\n2\n1 1 0\n1 -1 0\n\n2,0,0\n0 2 0\n\n1 0\n\n\n\n"},
      // Directions: unit vectors, [0 0 0], angles in a hexagonal cell, the
      // Euler frame.
      {"directions",
       "5\n1\n1\nC\n3.2 3.2 5.2 90 90 120\n\n0\n7\n1 0 0\n\n0 0 0\n\n\n6\n1 0 0\n\n\n"
       "3\n1 0 0\n0 1 0\n\n\n4\n1 0 0\n0 1 0\n\n\n5\n1 0 0\n0 1 0\n\n\n"
       "12\n0 0 90\n0 0 1\n0 0 0\n\n1 0 0\n\n\n8\n2A+B,C,-B\n\nxyz\n\n\n"},
  };
  Expect_Golden_Runs(runs);
}

// Cell answers as a user may type them: a tab between values or after a
// menu choice and D exponents are read; decimal commas, which read as
// twelve numbers, are refused with a caret under the first and asked again.
TEST(GeometryMenu, CellAnswersAsWritten) {
  const struct {
    const char* answer;
    const char* screen;
  } cases[] = {
      {"3.2D0\t3.2 5.2 90 90 120", "         a =       3.2000      b =       3.2000      c =       5.2000"},
      {"3,2 3,2 5,2 90 90 120",
       " => The answer takes 6 values and holds more (numbers are written with a decimal point, not a comma):\n"
       " '3,2 3,2 5,2 90 90 120'\n --^\n -> Error in the unit cell parameters ... retry!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const fs::path dir = Fresh_Folder();
    const Run_Result r = Run_With(dir, std::string("5\t\n1\n1\nC\n") + c.answer + "\n\n0\n0\n0\n0\n");
    fs::remove_all(dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find(c.screen), std::string::npos) << r.screen;
  }
}

}  // namespace
