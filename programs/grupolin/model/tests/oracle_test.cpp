// Grupolin's listings against cctbx: the symmetry elements of the operator
// listing (rot_mx_info, translation_part_info), the reflection conditions of
// the extinction listing, which must give back cctbx's absences, and the
// operators after a setting change (change_basis).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/text/text.hpp"
#include "grupolin/model/model.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace {

namespace gm = grupolin::model;
namespace ct = calculators::text;
namespace sy = vdl::symmetry;

// Empty pieces are kept: a separator at the end gives a last empty string, and a text without one
// comes back whole. The separator must not be empty, or the search would never advance.
std::vector<std::string> Split(const std::string& text, const std::string& by) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (auto p = text.find(by); p != std::string::npos; p = text.find(by, at)) {
    out.push_back(text.substr(at, p - at));
    at = p + by.size();
  }
  out.push_back(text.substr(at));
  return out;
}

// The sign goes with the numerator: "-1/2" gives -1 / 2 = -0.5.
double Fraction(const std::string& f) {
  const auto slash = f.find('/');
  return slash == std::string::npos ? std::stod(f)
                                    : std::stod(f.substr(0, slash)) / std::stod(f.substr(slash + 1));
}

// An operator as its rotation and its translation in 24ths, reduced.
using Key = std::pair<std::vector<int>, std::vector<int>>;
Key Key_Of(const sy::Rot3& r, const sy::Vec3R& t) {
  Key k;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) k.first.push_back(r[i][j]);
    // The remainder of a negative number is negative in C++, so 24 is added before the second
    // reduction: -1/3 gives -8, then 16, the same key as 2/3. Rounding removes the float error, so
    // that keys can be compared exactly.
    k.second.push_back(static_cast<int>(((std::lround(t[i] * 24.0) % 24) + 24) % 24));
  }
  return k;
}
// Texts from the data files pass through the same reduction as the operators of the group, so both
// sides meet in one form.
Key Key_Of(const std::string& xyz) {
  sy::Rot3 r{};
  sy::Vec3R t{};
  sy::Read_Op_String(xyz, 1, r, &t, false);
  return Key_Of(r, t);
}

// Points that differ by whole cells count as equal. The distance to the nearest integer is tested,
// so 0.99999 and 0 agree; the tolerance absorbs the float translations.
bool Same_Mod_1(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  for (int i = 0; i < 3; ++i) {
    const double d = a[i] - b[i];
    if (std::fabs(d - std::round(d)) > 1e-4) return false;
  }
  return true;
}

// A point of a location text ("x,1/4,z", "x,x-1/6,x-1/3", "0,0,0").
std::array<double, 3> Point_Of(const std::string& text) {
  sy::Rot3 r{};
  sy::Vec3R t{};
  sy::Read_Op_String(text, 1, r, &t, false);
  // Values for x, y and z that are unrelated to each other: "x,1/4,z" gives (0.13, 0.25, 0.41). A
  // text of constants gives that point itself.
  const double free[3] = {0.13, 0.27, 0.41};
  std::array<double, 3> p{};
  for (int i = 0; i < 3; ++i) {
    p[i] = t[i];
    for (int j = 0; j < 3; ++j) p[i] += r[i][j] * free[j];
  }
  return p;
}

// The result is not brought back into the cell; callers compare it through Same_Mod_1.
std::array<double, 3> Apply(const sy::Sym_Op& op, const std::array<double, 3>& p) {
  std::array<double, 3> q{};
  for (int i = 0; i < 3; ++i) {
    q[i] = op.Translation[i];
    for (int j = 0; j < 3; ++j) q[i] += op.Rotation[i][j] * p[j];
  }
  return q;
}

// What the data file says of one operator. The type is signed, with -2 for mirror and glide planes
// alike; the sense is 1 or -1 for a turn about the axis as written in the file.
struct Element {
  int type = 0, sense = 0;
  std::array<double, 3> intrinsic{};
  std::array<int, 3> axis{};
};

// The direction of the line of a location text ("x,x-1/6,-x+1/3": 1,1,-1).
std::array<int, 3> Direction_Of(const std::string& text) {
  sy::Rot3 r{};
  sy::Vec3R t{};
  sy::Read_Op_String(text, 1, r, &t, false);
  // Each row sum is the coefficient of the single free variable in that coordinate, and the
  // constants stay in t. This holds for a line only; the two variables of a plane would be mixed.
  return {r[0][0] + r[0][1] + r[0][2], r[1][0] + r[1][1] + r[1][2], r[2][0] + r[2][1] + r[2][2]};
}

// The expected elements are looked up by operator key, so the two programs may list the operators
// in different orders.
TEST(Grupolin_Oracle, OperatorSymbolsEqualCctbx) {
  std::ifstream in(QS_TEST_DATA "/operators.txt");
  ASSERT_TRUE(in);
  std::map<std::string, std::map<Key, Element>> groups;
  std::vector<std::string> order;
  std::string line, hall;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // A group line names the group for the operator lines that follow it, up to the next such
    // line.
    if (line.rfind("group: ", 0) == 0) {
      hall = line.substr(7);
      order.push_back(hall);
      continue;
    }
    const auto p = Split(line, " | ");
    Element e;
    e.type = std::stoi(p[1]);
    e.sense = std::stoi(p[2]);
    std::istringstream w(p[3]), axis(p[4]);
    for (auto& x : e.intrinsic) {
      std::string f;
      w >> f;
      x = Fraction(f);
    }
    for (auto& x : e.axis) axis >> x;
    groups[hall][Key_Of(p[0])] = e;
  }
  ASSERT_EQ(order.size(), 18u);
  for (const auto& h : order) {
    SCOPED_TRACE(h);
    ASSERT_TRUE(gm::Build_From_Symbol(h)) << (gm::Messages.empty() ? "" : gm::Messages.back().text);
    const auto& g = gm::Current_Space_Group;
    const auto& expected = groups[h];
    ASSERT_EQ(static_cast<std::size_t>(g.General_Multiplicity), expected.size());
    // Line i of the full list is taken to describe Operators[i]; the size checks before the loop
    // keep that index in range.
    gm::List_Space_Group_Operators(1);
    const auto lines = ct::Output_Lines();
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto& op = g.Operators[i];
      SCOPED_TRACE(lines[i]);
      const auto found = expected.find(Key_Of(op.Rotation, op.Translation));
      ASSERT_NE(found, expected.end());
      const Element& e = found->second;
      std::string symbol = lines[i].substr(lines[i].find("Symbol: ") + 8);
      // The element: its kind and sense, the intrinsic translation in
      // brackets, then where it lies (and the inversion point after ";").
      const std::string kind = symbol.substr(0, symbol.find(' '));
      // A symbol without a blank, such as "1", is all kind and leaves no rest.
      std::string rest = symbol.size() > kind.size() ? symbol.substr(kind.size() + 1) : "";
      std::array<double, 3> w{};
      // In "2 (0,1/2,0) 0,y,1/4" the brackets give w = (0, 0.5, 0); close + 2 steps over the
      // bracket and the blank and leaves "0,y,1/4". A symbol that ends at the bracket leaves an
      // empty rest.
      if (!rest.empty() && rest[0] == '(') {
        const auto close = rest.find(')');
        const auto parts = Split(rest.substr(1, close - 1), ",");
        for (int k = 0; k < 3; ++k) w[k] = Fraction(parts[static_cast<std::size_t>(k)]);
        rest = close + 2 <= rest.size() ? rest.substr(close + 2) : "";
      }
      // The axial glides a, b, c carry their translation in their letter.
      if (kind == "a" || kind == "b" || kind == "c") w[static_cast<std::size_t>(kind[0] - 'a')] = 0.5;
      EXPECT_TRUE(Same_Mod_1(w, e.intrinsic)) << w[0] << "," << w[1] << "," << w[2];
      // The sign at the end is the sense and the one in front belongs to the type: "-4-" gives
      // sense -1 and type -4.
      std::string digits = kind;
      int sense = 0;
      if (digits.back() == '+' || digits.back() == '-') {
        sense = digits.back() == '+' ? 1 : -1;
        digits.pop_back();
      }
      const bool glide = digits.find_first_of("mabcndeg") != std::string::npos;
      // The letters are settled before std::stoi, which would throw on them. A pure translation
      // has the rotation part of the identity, hence type 1.
      const int type = kind == "t" ? 1 : glide ? -2 : std::stoi(digits);
      EXPECT_EQ(type, e.type);
      // Translations and the identity have no axis, plane or centre to check.
      if (kind == "t" || kind == "1") continue;
      const auto semi = rest.find("; ");
      if (std::abs(e.type) >= 3) {
        // The sense refers to the direction of the axis as each writes it.
        const auto d = Direction_Of(rest.substr(0, semi));
        // The two sides may write the same axis in opposite directions, and a turn seen from the
        // other end changes its sense. With d = (0,0,1) and axis (0,0,-1), along is -1 and the
        // sense is negated before the comparison.
        const int along = d[0] * e.axis[0] + d[1] * e.axis[1] + d[2] * e.axis[2];
        ASSERT_NE(along, 0);
        EXPECT_EQ(along > 0 ? sense : -sense, e.sense);
      }
      if (e.type == -1 || e.type == -3 || e.type == -4 || e.type == -6) {
        // The inversion point follows the "; " after the axis; for -1 there is no axis and the
        // rest is the point.
        const auto p = Point_Of(semi == std::string::npos ? rest : rest.substr(semi + 2));
        EXPECT_TRUE(Same_Mod_1(Apply(op, p), p)) << "not a fixed point";
      } else {
        // Every point of the axis or plane goes along it by the intrinsic
        // translation.
        auto p = Point_Of(rest);
        // For "2 (0,1/2,0) 0,y,1/4", p is (0, 0.27, 0.25). The operator -x,y+1/2,-z+1/2 takes it
        // to (0, 0.77, 0.25), which is p + w.
        auto q = p;
        for (int k = 0; k < 3; ++k) q[k] += w[k];
        EXPECT_TRUE(Same_Mod_1(Apply(op, p), q)) << "not on the element";
      }
    }
  }
}

// The reflection conditions of the listing: the domain "(h 0 l)", "(h -h 0
// l)" and its condition "h+l=2n", or "h,k,l same parity".
struct Condition {
  std::vector<std::string> domain;  // three index forms: "0", "h", "-2h", ...
  // Coefficient and index letter of each term: "2h+l=4n" gives (2,h) and (1,l) with modulus 4.
  std::vector<std::pair<int, char>> terms;
  int modulus = 0;  // 0: same parity
};

// Headings and other lines of the listing give nullopt. A condition needs a "#", a bracketed
// domain and a " : " after it.
std::optional<Condition> Condition_Of(const std::string& line) {
  const auto open = line.find('('), close = line.find(')');
  const auto colon = line.find(" : ", close);
  if (line.find("# ") == std::string::npos && line.find("#") == std::string::npos) return std::nullopt;
  if (open == std::string::npos || close == std::string::npos || colon == std::string::npos)
    return std::nullopt;
  Condition c;
  std::istringstream d(line.substr(open + 1, close - open - 1));
  std::vector<std::string> tokens;
  for (std::string t; d >> t;) tokens.push_back(t);
  // Of four hexagonal indices the third is dropped, since it is minus the sum of the first two: "h
  // -h 0 l" becomes h, -h, l.
  if (tokens.size() == 4) tokens.erase(tokens.begin() + 2);
  if (tokens.size() != 3) return std::nullopt;
  c.domain = tokens;
  std::string cond = line.substr(close + 1, colon - close - 1);
  while (!cond.empty() && cond.front() == ' ') cond.erase(0, 1);
  // The modulus stays 0 here, which Absent_By takes as the parity rule.
  if (cond.find("same parity") != std::string::npos) return c;
  const auto eq = cond.find('=');
  // std::stoi stops at the letter, so "2n" gives 2.
  c.modulus = std::stoi(cond.substr(eq + 1));
  const std::string expr = cond.substr(0, eq);
  int sign = 1, coef = 0;
  for (char ch : expr) {
    if (ch == '+' || ch == '-') {
      sign = ch == '+' ? 1 : -1;
    } else if (std::isdigit(static_cast<unsigned char>(ch))) {
      coef = coef * 10 + (ch - '0');
    } else {
      // A letter closes its term. No digits before it means a coefficient of 1, and both sign and
      // coefficient start afresh for the next term: "-h+k" gives (-1,h) and (1,k).
      c.terms.push_back({sign * (coef == 0 ? 1 : coef), ch});
      sign = 1;
      coef = 0;
    }
  }
  return c;
}

// The domain is matched first, binding each letter to a value. A reflection outside it is not made
// absent by this condition, whatever its indices.
bool Absent_By(const Condition& c, const int (&hkl)[3]) {
  std::map<char, int> v;
  for (int i = 0; i < 3; ++i) {
    const std::string& t = c.domain[static_cast<std::size_t>(i)];
    if (t == "0") {
      if (hkl[i] != 0) return false;
      continue;
    }
    int coef = 1;
    std::size_t at = 0;
    if (t[0] == '-') {
      coef = -1;
      at = 1;
    }
    // One digit at most is read, after the sign: "-2h" gives coefficient -2 and letter h.
    if (std::isdigit(static_cast<unsigned char>(t[at]))) coef *= t[at++] - '0';
    const char var = t[at];
    if (const auto f = v.find(var); f != v.end()) {
      // A letter met again must keep its value: in (h -h l), the reflection 3 -3 1 binds h to 3
      // and fits, while 3 2 1 lies outside.
      if (hkl[i] != coef * f->second) return false;
    } else {
      // The index must be a whole multiple of the coefficient, or no integer value of the letter
      // gives it.
      if (hkl[i] % coef != 0) return false;
      v[var] = hkl[i] / coef;
    }
  }
  // The remainders are compared with 0 because an odd negative difference leaves -1 and not 1.
  if (c.modulus == 0) return !((hkl[0] - hkl[1]) % 2 == 0 && (hkl[1] - hkl[2]) % 2 == 0);
  int sum = 0;
  for (const auto& [coef, var] : c.terms) sum += coef * v[var];
  return sum % c.modulus != 0;
}

// The second field of a data line holds one bit for each reflection with indices from -8 to 8, 17
// x 17 x 17 = 4913 in all, packed four to a hexadecimal digit.
TEST(Grupolin_Oracle, ReflectionConditionsGiveBackCctbxAbsences) {
  std::ifstream in(QS_TEST_DATA "/absences.txt");
  ASSERT_TRUE(in);
  std::string line;
  int groups = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto p = Split(line, " | ");
    SCOPED_TRACE(p[0]);
    ASSERT_TRUE(gm::Build_From_Symbol(p[0]));
    gm::List_Extinctions();
    std::vector<Condition> conditions;
    for (const auto& l : ct::Output_Lines())
      if (auto c = Condition_Of(l)) conditions.push_back(*c);
    ASSERT_FALSE(p[1].empty());
    int index = 0, wrong = 0;
    std::string first_wrong;
    // The index runs with l fastest and h slowest, the order of the bits in the file; changing the
    // nesting would compare the wrong reflections.
    for (int h = -8; h <= 8; ++h)
      for (int k = -8; k <= 8; ++k)
        for (int l = -8; l <= 8; ++l, ++index) {
          // The highest bit of a digit comes first: index 5 is bit 3 - 1 = 2 of digit 1, so a
          // digit 4 there marks that reflection absent.
          const int digit = std::stoi(p[1].substr(static_cast<std::size_t>(index / 4), 1), nullptr, 16);
          const bool expected = (digit >> (3 - index % 4)) & 1;
          const int hkl[3] = {h, k, l};
          bool absent = false;
          // One violated condition is enough for an absence.
          for (const auto& c : conditions) absent = absent || Absent_By(c, hkl);
          // The count goes up only on a disagreement, and the first one is kept for the failure
          // text.
          if (absent != expected && wrong++ == 0)
            first_wrong = std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l) +
                          (expected ? " absent in cctbx" : " present in cctbx");
        }
    EXPECT_EQ(wrong, 0) << first_wrong << "\n" << ct::Output_Text;
    ++groups;
  }
  EXPECT_EQ(groups, 30);
}

TEST(Grupolin_Oracle, SettingChangesEqualChangeBasis) {
  std::ifstream in(QS_TEST_DATA "/settings.txt");
  ASSERT_TRUE(in);
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto p = Split(line, " | ");
    SCOPED_TRACE(p[0] + " in " + p[1]);
    ASSERT_TRUE(gm::Build_From_Symbol(p[0]));
    // A copy, because Apply_Setting writes the setting it used back into its argument.
    std::string setting = p[1];
    ASSERT_TRUE(gm::Apply_Setting(setting));
    // Sets make the comparison independent of the operators' order, but they also merge
    // duplicates, so the number of operators is compared separately below.
    std::set<Key> expected, got;
    for (const auto& xyz : Split(p[2], ";")) expected.insert(Key_Of(xyz));
    for (const auto& op : gm::Current_Space_Group.Operators) got.insert(Key_Of(op.Rotation, op.Translation));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(gm::Current_Space_Group.Operators.size(), expected.size());
    ++cases;
  }
  // Shows that the data file was read to its end, with no case lost.
  EXPECT_EQ(cases, 6);
}

}  // namespace
