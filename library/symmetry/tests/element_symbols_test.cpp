/*
 * Checks the text symbols of symmetry operators, first on hand-picked cases and then on every
 * operator listed in a data file. For the file, each line is decoded to a rotation and a
 * translation, turned into a symbol, and the symbol is taken apart again: type, screw or glide
 * part, location. The small parsers turn those pieces back into numbers, so the comparison with
 * the reference values has a tolerance and does not depend on which point or letter describes an
 * element. The Seitz test switches a global axes flag and has to restore it.
 */
#include "vdl/symmetry/element_symbols.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/symmetry/op_texts.hpp"

namespace vdl::symmetry {
namespace {

TEST(Element_Symbols, SymbolsOfOperatorTexts) {
  // The numbers follow from powers of the operator. Applying "x-y,-y+1/2,z" twice shifts x by
  // -1/2, so its glide is half of that, -1/4. The third power of "z,x,y+1/2" shifts by 1/2 along
  // each axis, which gives a screw part of 1/6 each. An inversion centre sits at half the
  // translation: 1/2 becomes 1/4.
  const std::pair<const char*, const char*> cases[] = {
      {"x,y,z", "1"},
      {"x+0.0001,y,z", "1"},
      {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
      {"-x,-y,-z", "-1 0,0,0"},
      {"-x+1/2,-y,-z", "-1 1/4,0,0"},
      {"x,-y,z", "m x,0,z"},
      {"x,-y,z+1/2", "c x,0,z"},
      {"x+1/2,-y,z+1/2", "n (1/2,0,1/2) x,0,z"},
      {"-x,y+1/2,z+1/2", "n (0,1/2,1/2) 0,y,z"},
      {"x+1/4,y+1/4,-z", "d (1/4,1/4,0) x,y,0"},
      {"x-y,-y+1/2,z", "g (-1/4,0,0) x,1/4,z"},
      {"-x,-y,z+1/2", "2 (0,0,1/2) 0,0,z"},
      {"-x,-y,z", "2 0,0,z"},
      {"-x+1/2,-y,z", "2 1/4,0,z"},
      {"-y,x-y,z+1/3", "3+ (0,0,1/3) 0,0,z"},
      {"-y,x,z", "4+ 0,0,z"},
      {"z,x,y", "3+ x,x,x"},
      {"x-y,x,z", "6+ 0,0,z"},
      {"y,-x,-z", "-4+ 0,0,z; 0,0,0"},
      {"-z,-x,-y", "-3+ x,x,x; 0,0,0"},
      {"x,x-y,-z", "2 2x,x,0"},
      {"x,x-y,z", "m 2x,x,2z"},
      {"y,x,-z", "2 x,x,0"},
      {"-y,-x,-z", "2 x,-x,0"},
      {"y+1/4,-x+3/4,z+1/4", "4- (0,0,1/4) 1/2,1/4,z"},
      {"z,x,y+1/2", "3+ (1/6,1/6,1/6) x,x-1/6,x+1/6"},
      {"-z+1/2,-x,-y", "-3+ x,x-1/2,x; 1/4,-1/4,1/4"},
      {"y,-x,-z+1/2", "-4+ 0,0,z; 0,0,1/4"},
      // The plane comes out of the solver with a residue of order 1e-8.
      {"-x+y+1/3,y+2/3,z+2/3", "g (1/3,2/3,2/3) x,2x,z"},
  };
  for (const auto& [text, symbol] : cases) EXPECT_EQ(Get_Symmetry_Symbol_Str(text), symbol) << text;
  Rot3 odd{};
  // Rows one and three are equal, so this matrix is singular and is no symmetry operation; the
  // expected answer is an empty symbol.
  odd[0][1] = 1;
  odd[1][2] = 1;
  odd[2][1] = 1;  // trace 0, determinant 0
  EXPECT_EQ(Get_Symmetry_Symbol_RT(odd, Vec3R{}), "");
  // The second argument caps the length: "2 (0,0" is the first six characters of "2 (0,0,1/2)
  // 0,0,z".
  EXPECT_EQ(Get_Symmetry_Symbol_Str("-x,-y,z+1/2", 6), "2 (0,0");
}

TEST(Element_Symbols, SeitzSymbols) {
  // The flag is shared state that selects how operator numbers are read: 4 is 2z without hexagonal
  // axes, 2 is 6z with them. The checks in between are EXPECTs, which do not leave the test, so
  // the restoring line at the end is reached after a mismatch too.
  const bool saved = Current_Hexagonal_Axes;
  Current_Hexagonal_Axes = false;
  EXPECT_EQ(Get_Seitz_Symbol(4, 1, {0.0f, 0.0f, 0.5f}), "(2z|0,0,1/2)");
  EXPECT_EQ(Get_Seitz_Symbol(4, -1, {0.0f, 0.0f, 0.5f}), "(2z|0,0,1/2)'");
  EXPECT_EQ(Get_Seitz_Symbol(29, 1, {}), "(-3xyz-1|0,0,0)");
  EXPECT_EQ(Get_Seitz_Symbol(1, 1, {0.5f, 0.0f, -0.25f}), "(1|1/2,0,-1/4)");
  Current_Hexagonal_Axes = true;
  EXPECT_EQ(Get_Seitz_Symbol(2, 1, {0.0f, 0.0f, 1.0f / 3.0f}), "(6z|0,0,1/3)");
  Current_Hexagonal_Axes = saved;
}

// ---------------------------------------------------------------------------
// Every operator of the 612 settings against cctbx's analysis: kind, sense,
// axis direction, screw or glide part, and a point of the element.

struct Linear {
  // One component of a location as a linear form: "x-1/6" is coef {1,0,0} with constant -1/6.
  std::array<double, 3> coef{};  // of x, y, z
  double constant = 0.0;
};

// Text without a slash is read as a plain number; std::stod throws when there is no number to
// read.
double Parse_Fraction(const std::string& s) {
  const std::size_t slash = s.find('/');
  if (slash == std::string::npos) return std::stod(s);
  return std::stod(s.substr(0, slash)) / std::stod(s.substr(slash + 1));
}

// "x-1/6", "2x", "-x+1/2", "1/4".
Linear Parse_Component(const std::string& c) {
  Linear l;
  std::size_t i = 0;
  while (i < c.size()) {
    double sign = 1.0;
    // The sign is consumed here, so the search for the end of the term starts behind it and stops
    // at the next sign.
    if (c[i] == '+' || c[i] == '-') sign = c[i++] == '-' ? -1.0 : 1.0;
    std::size_t j = i;
    while (j < c.size() && c[j] != '+' && c[j] != '-') ++j;
    std::string term = c.substr(i, j - i);
    // The blank stands in for an empty term, on which back() must not be called.
    const char last = term.empty() ? ' ' : term.back();
    if (last == 'x' || last == 'y' || last == 'z') {
      // Without its letter "2x" leaves "2", while "x" leaves nothing and counts as 1.
      term.pop_back();
      l.coef[last - 'x'] += sign * (term.empty() ? 1.0 : Parse_Fraction(term));
    } else if (!term.empty()) {
      l.constant += sign * Parse_Fraction(term);
    }
    i = j;
  }
  return l;
}

// Components that the text lacks stay zero, so an empty text reads as 0,0,0. The test also uses
// this for vectors in parentheses, taking just the constants.
std::array<Linear, 3> Parse_Location(const std::string& text) {
  std::array<Linear, 3> loc;
  std::istringstream in(text);
  std::string part;
  for (int k = 0; k < 3 && std::getline(in, part, ','); ++k) loc[k] = Parse_Component(part);
  return loc;
}

// True when point lies on the location.
bool Contains(const std::array<Linear, 3>& loc, const std::array<double, 3>& point) {
  // The letters are free parameters: their values are solved from the point first, then the whole
  // location is evaluated with them and compared. For "2x,x,0" and the point 0.5,0.3,0 the first
  // component gives x = 0.25, the second then misses 0.3 and the answer is false.
  std::array<double, 3> value{};
  std::array<bool, 3> known{};
  // A component with two unknown letters has to wait until another one settles one of them. There
  // are three letters, so three passes are enough for such chains.
  for (int pass = 0; pass < 3; ++pass)
    for (int k = 0; k < 3; ++k) {
      int unknown = -1, count = 0;
      double rest = point[k] - loc[k].constant;
      for (int v = 0; v < 3; ++v) {
        if (loc[k].coef[v] == 0.0) continue;
        if (known[v]) {
          rest -= loc[k].coef[v] * value[v];
        } else {
          unknown = v;
          ++count;
        }
      }
      if (count == 1) {
        value[unknown] = rest / loc[k].coef[unknown];
        known[unknown] = true;
      }
    }
  // Letters that could not be solved count as 0 here. The comparison is not modulo 1, so a point
  // shifted by a lattice vector may fail.
  for (int k = 0; k < 3; ++k) {
    double v = loc[k].constant;
    for (int j = 0; j < 3; ++j) v += loc[k].coef[j] * value[j];
    if (std::fabs(v - point[k]) > 1.0e-4) return false;
  }
  return true;
}

// Reads three blank-separated numbers or fractions and moves the stream on, so the order of
// successive calls must follow the columns of the line.
std::array<double, 3> Vector(std::istream& in) {
  std::array<double, 3> v;
  for (auto& x : v) {
    std::string s;
    in >> s;
    x = Parse_Fraction(s);
  }
  return v;
}

TEST(Element_Symbols, EveryOperatorOfTheSettingsMatchesCctbx) {
  // A file that cannot be opened yields no lines; the count at the end of the test turns that into
  // a failure.
  std::ifstream in(std::string(QS_TEST_DATA) + "/element_analysis.txt");
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    if (line.rfind('#', 0) == 0) continue;  // the line naming the generator
    ++lines;
    std::istringstream words(line);
    std::string code;
    int type = 0, sense = 0;
    std::array<int, 3> ev{};
    words >> code >> type >> sense >> ev[0] >> ev[1] >> ev[2];
    const auto intrinsic = Vector(words);
    const auto origin = Vector(words);
    Rot3 r{};
    Vec3R t{};
    // The first nine characters are the matrix row by row. The next three give the translation in
    // twelfths by their place in the digit string: '6' is 6/12, 'a' is 10/12.
    for (int k = 0; k < 9; ++k) r[k / 3][k % 3] = code[k] == '-' ? -1 : (code[k] == '1' ? 1 : 0);
    for (int i = 0; i < 3; ++i)
      t[i] = static_cast<float>(std::string("0123456789ab").find(code[9 + i])) / 12.0f;
    const std::string symbol = Get_Symmetry_Symbol_RT(r, t);
    SCOPED_TRACE(Get_Op_Text(r, t) + "  ->  " + symbol);

    const std::string head = symbol.substr(0, symbol.find(' '));
    // A symbol such as "1" has no blank, so head is the whole text; the min keeps substr within
    // bounds and rest becomes empty.
    std::string rest = symbol.substr(std::min(symbol.size(), head.size() + 1));
    // The screw or glide part written in parentheses, else the one a letter names.
    std::array<double, 3> part{};
    if (!rest.empty() && rest[0] == '(') {
      const std::size_t close = rest.find(')');
      const auto v = Parse_Location(rest.substr(1, close - 1));
      for (int i = 0; i < 3; ++i) part[i] = v[i].constant;
      rest = rest.substr(std::min(rest.size(), close + 2));
    } else if (head == "a" || head == "b" || head == "c") {
      // Letter a, b or c means half a cell along x, y or z. A mirror "m" leaves the part at zero.
      part[head[0] - 'a'] = 0.5;
    }
    // The identity and pure translations have no element, so the checks of part and location do
    // not apply.
    if (type == 1) {
      EXPECT_TRUE(head == "1" || head == "t");
      continue;
    }
    const bool plane = type == -2;
    if (plane) {
      EXPECT_NE(std::string("mabcndg").find(head), std::string::npos);
    } else {
      EXPECT_EQ(std::stoi(head), type);  // "3+" reads as 3, "-4-" as -4
    }
    if (type != -1) {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(part[i], intrinsic[i], 1.0e-4);
    }
    // The element passes through cctbx's point; axes run along ev.
    std::string where = rest;
    std::string point_text;
    if (const std::size_t semi = rest.find(';'); semi != std::string::npos) {
      where = rest.substr(0, semi);
      // Rotoinversions other than planes write the axis, then "; " and the fixed point.
      point_text = rest.substr(semi + 2);
    }
    const auto loc = Parse_Location(where);
    // These types leave a single point fixed, so the coordinates must agree. Axes and planes hold
    // many points, and there it is enough that the reference point lies on them.
    if (type == -1 || type <= -3) {
      const auto point = Parse_Location(type == -1 ? where : point_text);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(point[i].constant, origin[i], 1.0e-4);
    } else {
      EXPECT_TRUE(Contains(loc, origin));
    }
    if (!plane && type != -1) {
      // An axis has one free letter, so summing the coefficients of each component gives its
      // direction: "2x,x,0" runs along (2,1,0).
      std::array<double, 3> dir{};
      for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 3; ++v) dir[k] += loc[k].coef[v];
      // The cross product vanishes for parallel and for opposite directions; which of the two it
      // is matters just for the sense below.
      const double cross = std::fabs(dir[1] * ev[2] - dir[2] * ev[1]) +
                           std::fabs(dir[2] * ev[0] - dir[0] * ev[2]) +
                           std::fabs(dir[0] * ev[1] - dir[1] * ev[0]);
      EXPECT_NEAR(cross, 0.0, 1.0e-6);
      // The sense is taken about the axis as the location text runs; cctbx
      // takes it about ev.
      if (std::abs(type) > 2) {
        // For the axis x,x,x and ev = (-1,-1,-1) this is -3, and the expected sense is reversed.
        // Twofold axes have no sense and are left out.
        const double along = dir[0] * ev[0] + dir[1] * ev[1] + dir[2] * ev[2];
        EXPECT_EQ(head.back() == '+' ? 1 : -1, along > 0.0 ? sense : -sense);
      }
    }
  }
  EXPECT_GT(lines, 800);
}

}  // namespace
}  // namespace vdl::symmetry
