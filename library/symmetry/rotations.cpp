/*
 * Recognises and names crystallographic rotations and derives the Laue class, point group and
 * crystal system from sets of them. Two tables of operation texts, cubic and hexagonal, are parsed
 * into matrices, from which the printed texts and the 36 model rotations are built. A lookup gives
 * a rotation a positive model number, or a negative one if its negated matrix is a model, and this
 * number is turned into a table row. The group finders count rotations by kind and use model
 * numbers only to tell settings apart. Failures go to the shared symmetry error state.
 */
#include "vdl/symmetry/rotations.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "vdl/common/text.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace vdl::symmetry {

namespace {

// The operations of the two families as printed in the general positions
// of m-3m and 6/mmm, with their symmetry-element symbols and codes.
struct Op_Entry {
  // Read by Parse_Model, so it may hold only signs, commas and the letters x, y and z.
  const char* op;
  const char* symbol;
  const char* code;
};

// The row order is part of the numbering. Rows 1 to 24 are the proper rotations and row k + 24 is
// row k with all signs changed: row 2 is -x,-y,z and row 26 is x,y,-z. Cubic_Operation and the
// fixed numbers in Find_Laue_And_Point_Group depend on this, so rows must not move.
constexpr Op_Entry Cubic_Entries[] = {
    {"x,y,z", "  1           ", " h1"},    {"-x,-y,z", "  2 ( 0, 0, z)", " h4"},
    {"-x,y,-z", "  2 ( 0, y, 0)", " h3"},  {"x,-y,-z", "  2 ( x, 0, 0)", " h2"},
    {"z,x,y", " 3+ ( x, x, x)", " h9"},    {"z,-x,-y", " 3+ (-x, x,-x)", "h10"},
    {"-z,-x,y", " 3+ ( x,-x,-x)", "h12"},  {"-z,x,-y", " 3+ (-x,-x, x)", "h11"},
    {"y,z,x", " 3- ( x, x, x)", " h5"},    {"-y,z,-x", " 3- ( x,-x,-x)", " h7"},
    {"y,-z,-x", " 3- (-x,-x, x)", " h6"},  {"-y,-z,x", " 3- (-x, x,-x)", " h8"},
    {"y,x,-z", "  2 ( x, x, 0)", "h16"},   {"-y,-x,-z", "  2 ( x,-x, 0)", "h13"},
    {"y,-x,z", " 4- ( 0, 0, z)", "h15"},   {"-y,x,z", " 4+ ( 0, 0, z)", "h14"},
    {"x,z,-y", " 4- ( x, 0, 0)", "h20"},   {"-x,z,y", "  2 ( 0, y, y)", "h18"},
    {"-x,-z,-y", "  2 ( 0, y,-y)", "h17"}, {"x,-z,y", " 4+ ( x, 0, 0)", "h19"},
    {"z,y,-x", " 4+ ( 0, y, 0)", "h24"},   {"z,-y,x", "  2 ( x, 0, x)", "h23"},
    {"-z,y,x", " 4- ( 0, y, 0)", "h22"},   {"-z,-y,-x", "  2 (-x, 0, x)", "h21"},
    {"-x,-y,-z", " -1           ", "h25"}, {"x,y,-z", "  m ( x, y, 0)", "h28"},
    {"x,-y,z", "  m ( x, 0, z)", "h27"},   {"-x,y,z", "  m ( 0, y, z)", "h26"},
    {"-z,-x,-y", "-3+ ( x, x, x)", "h33"}, {"-z,x,y", "-3+ (-x, x,-x)", "h34"},
    {"z,x,-y", "-3+ ( x,-x,-x)", "h36"},   {"z,-x,y", "-3+ (-x,-x, x)", "h35"},
    {"-y,-z,-x", "-3- ( x, x, x)", "h29"}, {"y,-z,x", "-3- ( x,-x,-x)", "h31"},
    {"-y,z,x", "-3- (-x,-x, x)", "h30"},   {"y,z,-x", "-3- (-x, x,-x)", "h32"},
    {"-y,-x,z", "  m ( x,-x, z)", "h40"},  {"y,x,z", "  m ( x, x, z)", "h37"},
    {"-y,x,-z", "-4- ( 0, 0, z)", "h39"},  {"y,-x,-z", "-4+ ( 0, 0, z)", "h38"},
    {"-x,-z,y", "-4- ( x, 0, 0)", "h44"},  {"x,-z,-y", "  m ( x, y,-y)", "h42"},
    {"x,z,y", "  m ( x, y, y)", "h41"},    {"-x,z,-y", "-4+ ( x, 0, 0)", "h43"},
    {"-z,-y,x", "-4+ ( 0, y, 0)", "h48"},  {"-z,y,-x", "  m (-x, y, x)", "h47"},
    {"z,-y,-x", "-4- ( 0, y, 0)", "h46"},  {"z,y,x", "  m ( x, y, x)", "h45"},
};
// Same layout with 12 proper rotations, row k + 12 being the negative of row k: row 10 is -y,-x,-z
// and row 22 is y,x,z.
constexpr Op_Entry Hex_Entries[] = {
    {"x,y,z", "  1           ", " h1"},      {"-y,x-y,z", " 3+ ( 0, 0, z)", " h3"},
    {"-x+y,-x,z", " 3- ( 0, 0, z)", " h5"},  {"-x,-y,z", "  2 ( 0, 0, z)", " h4"},
    {"y,-x+y,z", " 6- ( 0, 0, z)", " h6"},   {"x-y,x,z", " 6+ ( 0, 0, z)", " h2"},
    {"y,x,-z", "  2 ( x, x, 0)", "h11"},     {"x-y,-y,-z", "  2 ( x, 0, 0)", " h9"},
    {"-x,-x+y,-z", "  2 ( 0, y, 0)", " h7"}, {"-y,-x,-z", "  2 ( x,-x, 0)", " h8"},
    {"-x+y,y,-z", "  2 ( x,2x, 0)", "h12"},  {"x,x-y,-z", "  2 (2x, x, 0)", "h10"},
    {"-x,-y,-z", " -1           ", "h13"},   {"y,-x+y,-z", "-3+ ( 0, 0, z)", "h15"},
    {"x-y,x,-z", "-3- ( 0, 0, z)", "h17"},   {"x,y,-z", "  m ( x, y, 0)", "h16"},
    {"-y,x-y,-z", "-6- ( 0, 0, z)", "h18"},  {"-x+y,-x,-z", "-6+ ( 0, 0, z)", "h14"},
    {"-y,-x,z", "  m ( x,-x, z)", "h23"},    {"-x+y,y,z", "  m ( x,2x, z)", "h21"},
    {"x,x-y,z", "  m (2x, x, z)", "h19"},    {"y,x,z", "  m ( x, x, z)", "h20"},
    {"x-y,-y,z", "  m ( x, 0, z)", "h24"},   {"-x,-x+y,z", "  m ( 0, y, z)", "h22"},
};

// Rotation of an operation text made of signed letters only ("-x+y,-x,z").
Rot3 Parse_Model(std::string_view text) {
  // A sign holds for the next letter only, then falls back to plus. The text "-x+y,-x,z" gives the
  // rows -1 1 0, -1 0 0 and 0 0 1.
  Rot3 r{};
  int row = 0, sign = 1;
  for (char c : text) {
    if (c == ',') {
      ++row;
      sign = 1;
    } else if (c == '-') {
      sign = -1;
    } else if (c == '+') {
      sign = 1;
    } else if (c >= 'x' && c <= 'z') {
      r[row][c - 'x'] = sign;
      sign = 1;
    }
  }
  return r;
}

// The sign+letter part of a cubic field: " x", "-y"; letters are given as
// one text per column ("x" or "Mx").
std::string Cubic_Text(const Rot3& r, const char* const letters[3], std::size_t part) {
  std::string s = "(";
  // A cubic operation has one nonzero entry per row, so each field holds one letter. With width 2,
  // -x,y,-z becomes "(-x, y,-z)", 10 characters long.
  for (int i = 0; i < 3; ++i) {
    std::string f;
    for (int j = 0; j < 3; ++j)
      if (r[i][j] != 0) f = (r[i][j] < 0 ? "-" : " ") + std::string(letters[j]);
    s += vdl::Padded(f, part);
    s += i < 2 ? "," : ")";
  }
  return s;
}

std::string Hex_Text(const Rot3& r, const char* const letters[3], std::size_t part) {
  std::string s = "(";
  for (int i = 0; i < 3; ++i) {
    // The first two rows can mix x and y, so each has a slot for either letter, blank when unused;
    // the third row holds only z. With width 2, -y,x-y,z becomes "(  -y, x-y, z)", and
    // Get_Braced_Op_Text relies on this length of 14.
    if (i < 2) {
      std::string xp, yp;
      if (r[i][0] != 0) xp = (r[i][0] < 0 ? "-" : " ") + std::string(letters[0]);
      if (r[i][1] != 0) yp = (r[i][1] < 0 ? "-" : (xp.empty() ? " " : "+")) + std::string(letters[1]);
      s += vdl::Padded(xp, part) + vdl::Padded(yp, part) + ",";
    } else {
      s += (r[i][2] < 0 ? "-" : " ") + std::string(letters[2]) + ")";
    }
  }
  return s;
}

constexpr const char* Xyz[3] = {"x", "y", "z"};
constexpr const char* Mxyz[3] = {"Mx", "My", "Mz"};

template <std::size_t N>
std::array<Rot3, N> Operations(const Op_Entry (&entries)[N]) {
  std::array<Rot3, N> out{};
  for (std::size_t k = 0; k < N; ++k) out[k] = Parse_Model(entries[k].op);
  return out;
}

template <std::size_t N, class F>
std::array<std::string, N> Texts_Of(const Op_Entry (&entries)[N], F f) {
  std::array<std::string, N> out{};
  for (std::size_t k = 0; k < N; ++k) out[k] = std::string(vdl::Used(f(entries[k])));
  return out;
}

// These must stay above the tables built from them, because objects at namespace scope in one
// source file are initialised in order of definition. Index k holds operation k + 1.
const std::array<Rot3, 48> Cubic_Ops = Operations(Cubic_Entries);
const std::array<Rot3, 24> Hex_Ops = Operations(Hex_Entries);

// Operation number (1-based) of a signed model number in its family.
int32_t Cubic_Operation(int32_t r) { return r > 0 ? r : 24 - r; }
// Models 25 to 36 become rows 1 to 12 and their negatives rows 13 to 24, so -34 gives 22. The
// cubic form above turns -4 into 28.
int32_t Hex_Operation(int32_t r) { return r > 0 ? r - 24 : -r - 12; }

bool Same_Rotation(const Rot3& a, const Rot3& b) { return a == b; }

}  // namespace

// Only proper rotations are stored, the cubic ones as 1 to 24 and the hexagonal ones as 25 to 36;
// improper ones are found as negatives. The identity occurs twice, as 1 and 25, so the range
// searched decides which number comes out.
const std::array<Rot3, 36> Model_Rotations = [] {
  std::array<Rot3, 36> m{};
  for (int k = 0; k < 24; ++k) m[static_cast<std::size_t>(k)] = Cubic_Ops[static_cast<std::size_t>(k)];
  for (int k = 0; k < 12; ++k) m[static_cast<std::size_t>(24 + k)] = Hex_Ops[static_cast<std::size_t>(k)];
  return m;
}();

const std::array<std::string, 48> Rotation_Texts_Cubic = [] {
  std::array<std::string, 48> t{};
  for (std::size_t k = 0; k < 48; ++k) t[k] = Cubic_Text(Cubic_Ops[k], Xyz, 2);
  return t;
}();
const std::array<std::string, 24> Rotation_Texts_Hex = [] {
  std::array<std::string, 24> t{};
  for (std::size_t k = 0; k < 24; ++k) t[k] = Hex_Text(Hex_Ops[k], Xyz, 2);
  return t;
}();
const std::array<std::string, 48> Moment_Texts_Cubic = [] {
  std::array<std::string, 48> t{};
  for (std::size_t k = 0; k < 48; ++k) t[k] = Cubic_Text(Cubic_Ops[k], Mxyz, 3);
  return t;
}();
const std::array<std::string, 24> Moment_Texts_Hex = [] {
  std::array<std::string, 24> t{};
  for (std::size_t k = 0; k < 24; ++k) t[k] = Hex_Text(Hex_Ops[k], Mxyz, 3);
  return t;
}();
const std::array<std::string, 48> Element_Symbols_Cubic = Texts_Of(
    Cubic_Entries, [](const Op_Entry& e) { return e.symbol; });
const std::array<std::string, 24> Element_Symbols_Hex = Texts_Of(Hex_Entries,
                                                                 [](const Op_Entry& e) { return e.symbol; });
const std::array<std::string, 48> Element_Codes_Cubic = Texts_Of(Cubic_Entries,
                                                                 [](const Op_Entry& e) { return e.code; });
const std::array<std::string, 24> Element_Codes_Hex = Texts_Of(Hex_Entries,
                                                               [](const Op_Entry& e) { return e.code; });

// Parallel to Fraction_Texts, so both must change together: index 4 is 0.25 and "1/4". Only
// magnitudes are listed; the sign is written separately.
const std::array<float, 16> Fraction_Values = {
    0.0f,   0.5f,   1.0f / 3.0f, 2.0f / 3.0f, 0.25f, 0.75f, 1.0f / 6.0f, 5.0f / 6.0f,
    0.125f, 0.375f, 0.625f,      0.875f,      1.0f,  2.0f,  3.0f,        4.0f};
const std::array<std::string_view, 16> Fraction_Texts = {" 0 ", "1/2", "1/3", "2/3", "1/4", "3/4",
                                                         "1/6", "5/6", "1/8", "3/8", "5/8", "7/8",
                                                         "1  ", "2  ", "3  ", "4  "};

Rot3 Identity_Rotation() { return Rot3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

Rot3 Negated(const Rot3& r) {
  Rot3 m{};
  // INT32_MIN has no positive counterpart, so it becomes INT32_MAX instead of overflowing.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = r[i][j] == INT32_MIN ? INT32_MAX : -r[i][j];
  return m;
}

namespace {

int32_t Name_Number(std::string_view symbol, std::span<const std::string_view> names) {
  // Leading blanks are dropped and both sides are padded to 5 before an exact comparison. The
  // result is the 1-based place of the name, or 0 if none matches.
  const std::size_t lead = symbol.find_first_not_of(' ');
  const std::string key = vdl::Padded(
      lead == std::string_view::npos ? std::string_view() : symbol.substr(lead), 5);
  for (std::size_t k = 0; k < names.size(); ++k)
    if (vdl::Padded(names[k], 5) == key) return static_cast<int32_t>(k + 1);
  return 0;
}

}  // namespace

int32_t Get_Laue_Num(std::string_view symbol) {
  const int32_t n = Name_Number(symbol, Laue_Class_Names);
  // Entries 15 and 16 count as classes 13 and 14, so the number returned need not be the place
  // where the name stands. Get_Point_Group_Index folds 40 and 41 in the same way.
  return n == 15 ? 13 : n == 16 ? 14 : n;
}

int32_t Get_Point_Group_Index(std::string_view symbol) {
  const int32_t n = Name_Number(symbol, Point_Group_Names);
  return n == 40 ? 36 : n == 41 ? 39 : n;
}

void Get_Laue_Name(int32_t number, std::string& name) {
  Init_Err_Symmetry();
  // An invalid number leaves name unchanged, so the caller has to look at the error state.
  if (number < 1 || number > 16) {
    Set_Err_Symmetry(" Laue Number Incorrect");
    return;
  }
  name = std::string(Laue_Class_Names[static_cast<std::size_t>(number - 1)]);
}

void Get_Point_Group_Name(int32_t number, std::string& name) {
  Init_Err_Symmetry();
  if (number < 1 || number > 41) {
    Set_Err_Symmetry(" Point Group Number Incorrect");
    return;
  }
  name = std::string(Point_Group_Names[static_cast<std::size_t>(number - 1)]);
}

int32_t Get_Rotation_Kind(const Rot3& rotation) {
  // The trace of a rotation by an angle t is 1 + 2 cos t in any basis, so it fixes the order on
  // hexagonal axes too: -y,x-y,z has trace 0 - 1 + 1 = 0 and determinant 1, hence kind 3. The
  // 64-bit sum cannot overflow.
  const int64_t t = static_cast<int64_t>(rotation[0][0]) + rotation[1][1] + rotation[2][2];
  const int32_t d = vdl::math3d::Determinant_I3(rotation);
  if (d == 1) {
    switch (t) {
      case 3: return 1;
      case 2: return 6;
      case 1: return 4;
      case 0: return 3;
      case -1: return 2;
      default: return 0;
    }
  }
  if (d == -1) {
    // With determinant -1 the matrix is a rotation with all signs changed, so the traces change
    // sign too: x,y,-z has trace 1 and is kind -2, a mirror. Other traces give 0.
    switch (t) {
      case 1: return -2;
      case 0: return -3;
      case -1: return -4;
      case -2: return -6;
      case -3: return -1;
      default: return 0;
    }
  }
  return 0;
}

void Find_Rotation_Number(const Rot3& rotation, int32_t first, int32_t last, int32_t& number) {
  Init_Err_Symmetry();
  number = 0;
  const int32_t lo = std::max(first, 1), hi = std::min(last, 36);
  // The models have determinant 1 and their negatives -1, so a rotation cannot match in both this
  // loop and the next.
  for (int32_t i = lo; i <= hi; ++i)
    if (Same_Rotation(rotation, Model_Rotations[static_cast<std::size_t>(i - 1)])) {
      number = i;
      return;
    }
  for (int32_t i = lo; i <= hi; ++i)
    if (Same_Rotation(rotation, Negated(Model_Rotations[static_cast<std::size_t>(i - 1)]))) {
      number = -i;
      return;
    }
  std::string suffix;
  if (first == 1 && last == 24)
    suffix = " identical to a S.O. of the space group P m -3 m";
  else if (first == 25 && last == 36)
    suffix = " identical to a S.O. of the space group P 6/m m m";
  else
    suffix = " identical to a S.O. of the space group P m -3 m or P 6/m m m";
  Set_Err_Symmetry(" Try to re-write your S.O. using a rotational part" + suffix);
}

void Get_Rotation_Text(const Rot3& rotation, std::string& text) {
  int32_t r = 0;
  // The first match wins, so a rotation that both families share, such as -x,-y,z, gets its cubic
  // number 2 and the cubic text even when hexagonal axes are current.
  Find_Rotation_Number(rotation, 1, 36, r);
  text.clear();
  if (Err_Symmetry) return;
  const int32_t a = std::abs(r);
  if (a <= 24)
    text = Moment_Texts_Cubic[static_cast<std::size_t>(Cubic_Operation(r) - 1)];
  else if (Current_Hexagonal_Axes)
    text = Moment_Texts_Hex[static_cast<std::size_t>(Hex_Operation(r) - 1)];
  // A hexagonal model while the cubic family is current has no text.
}

namespace {

// Family operation (1-based) of a rotation in the current family; 0 with the
// error set when it is not there.
int32_t Current_Family_Operation(const Rot3& rotation, bool& hexagonal) {
  // The flag is handed back with the number because one number can mean different operations in
  // the two tables.
  hexagonal = Current_Hexagonal_Axes;
  int32_t r = 0;
  if (hexagonal)
    Find_Rotation_Number(rotation, 25, 36, r);
  else
    Find_Rotation_Number(rotation, 1, 24, r);
  if (Err_Symmetry) return 0;
  return hexagonal ? Hex_Operation(r) : Cubic_Operation(r);
}

}  // namespace

void Get_Rotation_Element_Text(const Rot3& rotation, std::string& text) {
  bool hex = false;
  const int32_t n = Current_Family_Operation(rotation, hex);
  text.clear();
  if (n == 0) return;
  const auto k = static_cast<std::size_t>(n - 1);
  text = hex ? Element_Symbols_Hex[k] : Element_Symbols_Cubic[k];
}

void Get_Rotation_Symbol(const Rot3& rotation, std::string& text) {
  bool hex = false;
  const int32_t n = Current_Family_Operation(rotation, hex);
  text.clear();
  if (n == 0) return;
  const auto k = static_cast<std::size_t>(n - 1);
  text = vdl::Padded(hex ? Element_Symbols_Hex[k] : Element_Symbols_Cubic[k], 14) + " -> " +
         (hex ? Element_Codes_Hex[k] : Element_Codes_Cubic[k]);
}

void Get_Braced_Op_Text(int32_t n, const Vec3R& translation, std::string& text) {
  const bool hex = Current_Hexagonal_Axes;
  const int32_t count = hex ? 24 : 48;
  std::string body;
  if (n >= 1 && n <= count) {
    // Taking 8 or 12 characters from index 1 cuts off the stored parentheses, which the braces
    // replace. A number outside the family gets blanks of the same width.
    const std::string t = vdl::Padded(hex ? Rotation_Texts_Hex[static_cast<std::size_t>(n - 1)]
                                          : Rotation_Texts_Cubic[static_cast<std::size_t>(n - 1)],
                                      hex ? 14 : 10);
    body = "{" + t.substr(1, hex ? 12 : 8) + "|";
  } else {
    body = "{" + std::string(hex ? 12 : 8, ' ') + "|";
  }
  // A component is matched by magnitude within 0.0002 and written as a sign place and three
  // characters, so -0.5 adds "-1/2". A value that matches no entry adds nothing.
  for (float c : translation) {
    for (std::size_t j = 0; j < Fraction_Values.size(); ++j)
      if (std::fabs(Fraction_Values[j] - std::fabs(c)) < 2.0e-4f) {
        body += (c < 0.0f ? "-" : " ");
        body += Fraction_Texts[j];
        break;
      }
  }
  body += "}";
  // The text passed in is also input: the new part overwrites its beginning and characters beyond
  // that stay.
  if (text.size() < body.size()) text.resize(body.size(), ' ');
  text.replace(0, body.size(), body);
  text = std::string(vdl::Used(text));
}

std::vector<Rot3> Reduced_Rotations(std::span<const Rot3> rotations) {
  std::vector<Rot3> distinct;
  const Rot3 minus_one = Negated(Identity_Rotation());
  bool centric = false;
  for (const Rot3& r : rotations) {
    if (r == minus_one) centric = true;
    bool known = false;
    for (const Rot3& d : distinct)
      if (d == r) known = true;
    if (!known) distinct.push_back(r);
  }
  // In a group with the inversion each rotation comes with its negative, so the half with
  // determinant 1 is enough: 1, 2, -1 and m become 1 and 2. Without the inversion improper
  // rotations must stay, as they carry information of their own.
  if (!centric) return distinct;
  std::vector<Rot3> proper;
  for (const Rot3& r : distinct)
    if (vdl::math3d::Determinant_I3(r) > 0) proper.push_back(r);
  return proper;
}

namespace {

// Counts of the rotation kinds 1, 2, 3, 4, 6, -1, -2, -3, -4, -6.
struct Kind_Counts {
  // Kind -6 uses element 0 and kind 6 element 12; a kind outside that range must not be passed.
  std::array<int32_t, 13> n{};  // index kind + 6
  int32_t& operator()(int32_t kind) { return n[static_cast<std::size_t>(kind + 6)]; }
  int32_t total() const {
    int32_t s = 0;
    for (int32_t v : n) s += v;
    return s;
  }
};

// True when one of the rotations of the given kind has the signed model
// number wanted (searched over first..last, negative numbers turned by
// turn_negative).
template <class Turn>
bool Any_Of_Kind(std::span<const Rot3> rots, int32_t kind, int32_t first, int32_t last, int32_t wanted,
                 Turn turn_negative) {
  for (const Rot3& r : rots) {
    if (Get_Rotation_Kind(r) != kind) continue;
    int32_t num = 0;
    // Each lookup resets the shared error state and sets it when the rotation is not in the range,
    // so the state left behind is that of the last lookup. The number is then 0, which matches no
    // wanted number, as these are positive.
    Find_Rotation_Number(r, first, last, num);
    if (num < 0) num = turn_negative(num);
    if (num == wanted) return true;
  }
  return false;
}

bool Has_Kind(std::span<const Rot3> rots, int32_t kind) {
  for (const Rot3& r : rots)
    if (Get_Rotation_Kind(r) == kind) return true;
  return false;
}

}  // namespace

void Find_Laue_And_Point_Group(const Space_Group& g, std::string& laue, std::string& pg) {
  laue.clear();
  pg.clear();
  Init_Err_Symmetry();
  if (g.Num_Reduced_Ops <= 0) {
    Set_Err_Symmetry(" No symmetry operators are given");
    return;
  }
  std::vector<Rot3> all;
  const auto nred = std::min<std::size_t>(static_cast<std::size_t>(g.Num_Reduced_Ops), g.Operators.size());
  for (std::size_t k = 0; k < nred; ++k) all.push_back(g.Operators[k].Rotation);
  // A centric group listed with its inversion is halved here, so m-3m gives a total of 24, not 48.
  // Acentric groups keep their full order, and -43m gives 24 as well; the centrosymmetry code
  // tells them apart.
  const std::vector<Rot3> rots = Reduced_Rotations(all);
  Kind_Counts N;
  for (const Rot3& r : rots) {
    const int32_t kind = Get_Rotation_Kind(r);
    if (kind == 0) {
      Set_Err_Symmetry(" Rotation Not Determined");
      return;
    }
    ++N(kind);
  }
  const int32_t total = N.total();
  // Codes 0 and 2 both count as centric, so the place of the inversion centre does not affect the
  // names.
  const bool acentric = g.Centrosymmetry_Code == 1;
  auto keep = [](int32_t v) { return v; };
  // Turns a negative hexagonal model number into its table row: -34 gives 22, the mirror y,x,z.
  auto abs_minus_12 = [](int32_t v) { return -v - 12; };
  // The cubic counterpart: -4 gives 28, the mirror -x,y,z.
  auto abs_plus_24 = [](int32_t v) { return -v + 24; };
  // The order of these tests matters, because larger groups contain the axes of smaller ones: a
  // group with a six-fold axis also has two three-fold rotations, and cubic groups have two-fold
  // ones. Proper and improper kinds are added, so a centric group is recognised from either half
  // of its rotations. Counts that fit no branch leave both texts empty.
  if (N(3) + N(-3) == 8) {
    if (total == 12) {
      pg = acentric ? "23" : "m-3";
      laue = "m-3";
    } else if (total == 24) {
      if (acentric) {
        if (N(4) == 6) pg = "432";
        if (N(-4) == 6) pg = "-43m";
      } else {
        pg = "m-3m";
      }
      laue = "m-3m";
    }
  } else if (N(6) + N(-6) == 2) {
    if (total == 6) {
      if (acentric) {
        if (N(6) == 2) pg = "6";
        if (N(-6) == 2) pg = "-6";
      } else {
        pg = "6/m";
      }
      laue = "6/m";
    } else if (total == 12) {
      if (acentric) {
        // Both settings have two rotations of kind -6, so the place of the two-fold axes decides:
        // model 31 is y,x,-z, which -62m has and -6m2 lacks.
        if (N(-6) == 2 && Has_Kind(rots, 2)) pg = Any_Of_Kind(rots, 2, 25, 36, 31, keep) ? "-62m" : "-6m2";
        if (N(6) == 2 && N(2) == 7) pg = "622";
        if (N(6) == 2 && N(-2) == 6) pg = "6mm";
      } else {
        pg = "6/mmm";
      }
      laue = "6/mmm";
    }
  } else if (N(3) + N(-3) == 2) {
    if (total == 3) {
      pg = acentric ? "3" : "-3";
      laue = "-3";
    } else if (total == 6) {
      // Off hexagonal axes the -31m setting is not considered, so the counts of two-folds and
      // mirrors suffice.
      if (!g.Hexagonal_Axes) {
        if (acentric) {
          if (N(2) == 3) pg = "32";
          if (N(-2) == 3) pg = "3m";
        } else {
          pg = "-3m";
        }
        laue = "-3m";
      } else if (!acentric) {
        // The mirror y,x,z, or the two-fold -y,-x,-z it comes from by the
        // inversion, marks -31m.
        if (Has_Kind(rots, -2) || Has_Kind(rots, 2)) {
          const bool m31 = Any_Of_Kind(rots, -2, 25, 36, 22, abs_minus_12) ||
                           Any_Of_Kind(rots, 2, 25, 36, 34, keep);
          pg = laue = m31 ? "-31m" : "-3m";
        }
      } else {
        if (N(2) == 3 && Has_Kind(rots, 2)) {
          // Model 34 is -y,-x,-z. A group that has it is named 312, one without it 32, and the
          // Laue class follows the same choice.
          const bool t12 = Any_Of_Kind(rots, 2, 25, 36, 34, keep);
          pg = t12 ? "312" : "32";
          laue = t12 ? "-31m" : "-3m";
        }
        if (N(-2) == 3 && Has_Kind(rots, -2)) {
          const bool m31 = Any_Of_Kind(rots, -2, 25, 36, 22, abs_minus_12);
          pg = m31 ? "31m" : "3m";
          laue = m31 ? "-31m" : "-3m";
        }
      }
    }
  } else if (N(4) + N(-4) == 2) {
    if (total == 4) {
      if (acentric) {
        if (N(4) == 2) pg = "4";
        if (N(-4) == 2) pg = "-4";
      } else {
        pg = "4/m";
      }
      laue = "4/m";
    } else if (total == 8) {
      if (acentric) {
        // The mirror -x,y,z, row 28, lies across a cell axis and marks -4m2; without it the
        // mirrors are diagonal and the name is -42m.
        if (N(-4) == 2 && Has_Kind(rots, -2))
          pg = Any_Of_Kind(rots, -2, 1, 24, 28, abs_plus_24) ? "-4m2" : "-42m";
        if (N(4) == 2 && N(2) == 5) pg = "422";
        if (N(4) == 2 && N(-2) == 4) pg = "4mm";
      } else {
        pg = "4/mmm";
      }
      laue = "4/mmm";
    }
  } else if (N(2) + N(-2) == 3) {
    if (acentric) {
      if (N(2) == 3) pg = "222";
      if (N(-2) == 2 && Has_Kind(rots, 2)) {
        pg = "mm2";
        // The name mm2 stands unless the two-fold axis lies along x (model 4, x,-y,-z) or along y
        // (model 3, -x,y,-z).
        if (Any_Of_Kind(rots, 2, 1, 24, 4, keep)) pg = "2mm";
        if (Any_Of_Kind(rots, 2, 1, 24, 3, keep)) pg = "m2m";
      }
    } else {
      pg = "mmm";
    }
    laue = "mmm";
  } else if (N(2) + N(-2) == 1) {
    if (acentric) {
      if (N(2) == 1) pg = "2";
      if (N(-2) == 1) pg = "m";
    } else {
      pg = "2/m";
    }
    laue = "2/m";
  } else if (total == 1) {
    // Only the identity is left after the reduction, so the centrosymmetry code alone separates 1
    // from -1.
    pg = acentric ? "1" : "-1";
    laue = "-1";
  }
}

void Find_Crystal_System(std::span<const Rot3> rotations, int32_t& system, std::string& letter) {
  // Nothing is reduced here, so the list has to hold one of each rotation and its negative, as
  // Reduced_Rotations returns for a centric group. The full set 1, 2, -1, m would count two
  // instead of one in the last test and end as system 1.
  Kind_Counts N;
  for (const Rot3& r : rotations) {
    const int32_t kind = Get_Rotation_Kind(r);
    if (kind == 0) {
      Set_Err_Symmetry(" Axes rotation wrong");
      return;
    }
    if (kind != 1 && kind != -1) ++N(kind);
  }
  if (N(3) + N(-3) == 8) {
    system = 7;
    letter = "c";
  } else if (N(6) + N(-6) == 2) {
    system = 6;
    letter = "h";
  } else if (N(3) + N(-3) == 2) {
    system = 5;
    letter = "h";
  } else if (N(4) + N(-4) == 2) {
    system = 4;
    letter = "t";
  } else if (N(2) + N(-2) == 3) {
    system = 3;
    letter = "o";
  } else if (N(2) + N(-2) == 1) {
    system = 2;
    letter = "m";
  } else {
    system = 1;
    letter = "a";
  }
}

void Find_Crystal_System_Text(std::span<const std::string> texts, int32_t& system, std::string& letter) {
  std::vector<Rot3> rots(texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) Read_Op_String(texts[k], 1, rots[k], nullptr);
  Find_Crystal_System(rots, system, letter);
}

Sym_Op Multiply_Sym_Ops(const Sym_Op& a, const Sym_Op& b, bool reduce) {
  Sym_Op c;
  // The product applies b first: Ra (Rb x + tb) + ta has rotation Ra Rb and translation Ra tb +
  // ta. Squaring -x,-y,z+1/2 gives the translation 0,0,1, reduced to 0,0,0.
  c.Rotation = Multiply_Rotations(a.Rotation, b.Rotation);
  for (int i = 0; i < 3; ++i) {
    float s = 0.0f;
    for (int k = 0; k < 3; ++k) s += static_cast<float>(a.Rotation[i][k]) * b.Translation[k];
    c.Translation[i] = s + a.Translation[i];
  }
  if (reduce) {
    const std::vector<float> r = vdl::numerics::Reduce_Mod1(c.Translation);
    for (int i = 0; i < 3; ++i) c.Translation[i] = r[static_cast<std::size_t>(i)];
  }
  return c;
}

void Allocate_Vector_Set(Vector_Set& set, int32_t n, bool four_rows) {
  set = Vector_Set{};
  set.Rows = four_rows ? 4 : 3;
  // The values are zeroed, and a negative n gives none, since a direct cast would ask for a huge
  // size.
  set.Values.assign(static_cast<std::size_t>(set.Rows) * static_cast<std::size_t>(std::max(n, 0)), 0);
  set.N = n;
  set.Flag = false;
}

}  // namespace vdl::symmetry
