/*
 * Makes the refinement codes of one atom obey the symmetry of its site. Site_Stabilizer_Of finds
 * the operators that leave the position in place; Get_atompos_ctr uses them for the coordinates
 * and get_atombet_ctr for the betas, both passing over the first entry as the identity. Each
 * splits the codes into number and multiplier, works out which components are zero or tied, and
 * packs them again, with fresh numbers from the caller's counter. Coordinates are judged from the
 * texts of the symmetry elements, betas from a test tensor summed over the operators. The patterns
 * found are left in Last_Site_Work.
 */
#include "qd/phase_symmetry/site_constraints.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "qd/codes/code_form.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace qd::phase_symmetry {

namespace {

using vdl::symmetry::Rot3;

// Width of an element symbol text.
constexpr std::size_t Symbol_Width = 40;
// Width a coordinate component of the location is kept in.
constexpr std::size_t Component_Width = 10;

// A code taken apart: Multiplier keeps the sign, and a Number below 1 means that no parameter is
// assigned yet.
struct Decomposed {
  float Number = 0.0f;
  float Multiplier = 0.0f;
};

// Number and multiplier of a code; a quantity with a multiplier above the
// threshold and no number takes a fresh one.
Decomposed Decompose(float code, float threshold, int32_t& counter) {
  const codes::Code_Parts parts = codes::Split_Code(code);
  Decomposed d{static_cast<float>(parts.Number), parts.Multiplier};
  // With the counter at 30, code 0.5 gets number 31 and is later packed as 310.5. A multiplier
  // within the threshold draws no number.
  if (d.Number < 1.0f && std::fabs(d.Multiplier) > threshold) {
    ++counter;
    d.Number = static_cast<float>(counter);
  }
  return d;
}

// The sign goes on the whole code: number 31 with multiplier -1 gives -311, whereas a plain sum
// would give 309 and read as another pair.
float Packed(float number, float multiplier) {
  const float packed = 10.0f * number + std::fabs(multiplier);
  return multiplier < 0.0f ? -packed : packed;
}

// Fortran-like fixed-width text helpers, columns 1-based.
std::string Padded(std::string_view s, std::size_t width) {
  std::string t(s.substr(0, std::min(s.size(), width)));
  t.resize(width, ' ');
  return t;
}

// First column (1-based) of ch in s after column from, 0 if none.
std::size_t Index_After(const std::string& s, char ch, std::size_t from) {
  // A 1-based column equals the 0-based index of the character after it, so from can be passed on
  // unchanged; 0 searches the whole text.
  const std::size_t p = s.find(ch, from);
  return p == std::string::npos ? 0 : p + 1;
}

// s(i..j), columns 1-based, empty when j < i.
std::string Columns(const std::string& s, std::size_t i, std::size_t j) {
  if (i < 1) i = 1;
  if (j > s.size()) j = s.size();
  if (j < i) return {};
  return s.substr(i - 1, j - i + 1);
}

std::size_t Last_Nonblank(const std::string& s) {
  const std::size_t p = s.find_last_not_of(' ');
  return p == std::string::npos ? 0 : p + 1;
}

bool Has_Letter(const std::string& s) { return s.find_first_of("xyz") != std::string::npos; }

// The component rules: keep blanks, x, y, z, "-" and "2"; drop a trailing
// "2" (the denominator of a half) and then a trailing "-"; left-justify.
std::string Clean_Component(std::string c) {
  for (char& ch : c)
    if (std::string_view(" xyz-2").find(ch) == std::string_view::npos) ch = ' ';
  // The "2" must go first because it can hide the sign: "x-1/2" has become "x-  2", then turns
  // into "x-" and finally "x". In "2x" the 2 is not last and stays as a factor.
  for (char mark : {'2', '-'}) {
    const std::size_t first = c.find(mark);
    if (first != std::string::npos && first + 1 == Last_Nonblank(c)) c[first] = ' ';
  }
  const std::size_t lead = c.find_first_not_of(' ');
  if (lead == std::string::npos) return std::string(c.size(), ' ');
  std::string out = c.substr(lead);
  out.resize(c.size(), ' ');
  return out;
}

// The first three characters right-justified in three columns.
std::string Right3(const std::string& c) {
  // Puts the letter in the third column, where the comparisons with texts such as " -a" and the
  // renaming in Get_atompos_ctr expect it.
  std::string t = Padded(c, 3);
  const std::size_t last = Last_Nonblank(t);
  if (last == 0) return "   ";
  std::string body = t.substr(0, last);
  const std::size_t lead = body.find_first_not_of(' ');
  body = body.substr(lead);
  return std::string(3 - body.size(), ' ') + body;
}

// The listed texts are results of an earlier element, written with a, b and c; a component still
// in x, y or z is open to replacement. y may follow x, and z may follow x or y, hence the longer
// lists.
bool Protected(int coordinate, const std::string& s) {
  static constexpr std::array<std::string_view, 2> px{"  0", "  a"};
  static constexpr std::array<std::string_view, 5> py{"  0", "  a", "  b", " -a", " 2a"};
  static constexpr std::array<std::string_view, 8> pz{"  0", "  a", "  b", "  c", " 2a", " 2b", " -a", " -b"};
  auto in = [&s](auto& list) { return std::find(list.begin(), list.end(), s) != list.end(); };
  return coordinate == 0 ? in(px) : coordinate == 1 ? in(py) : in(pz);
}

// A coordinate still free on its own (y "  b", z "  c") that a later element
// ties to an earlier coordinate: on a site x,-x,0 the mirror x,y,0 leaves y
// free, the two-fold axis x,-x,0 then ties it to x.
bool Ties_Free_Coordinate(int coordinate, const std::string& current, const std::string& next) {
  if (coordinate == 1) return current == "  b" && next.find('x') != std::string::npos;
  if (coordinate == 2) return current == "  c" && next.find_first_of("xy") != std::string::npos;
  return false;
}

bool Holds(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

}  // namespace

Site_Stabilizer Site_Stabilizer_Of(const Vec3R& x, const Space_Group& group) {
  const std::vector<float> p = vdl::numerics::Reduce_Mod1(std::span<const float>(x.data(), 3));
  Site_Stabilizer s;
  vdl::symmetry::Get_Stabilizer({p[0], p[1], p[2]}, group, s.Order, s.Ops, s.Shifts);
  // Capped so that the loops over Ops and Shifts stay within Max_Stabilizer entries.
  s.Order = std::min(s.Order, Max_Stabilizer);
  return s;
}

// Each symmetry element first narrows down Code_String, where "0" is fixed, a, b and c are free x,
// y and z, and texts like "-a" or "2a" are ties; the codes are then rewritten from these three
// texts. A site x,-x,0 with three codes of 1.0 and the counter at 40 ends with 411, -411 and 0.
void Get_atompos_ctr(const Vec3R& x, const Space_Group& group, int32_t& counter, std::array<float, 3>& codes,
                     const Site_Stabilizer& stabilizer) {
  const std::vector<float> p = vdl::numerics::Reduce_Mod1(std::span<const float>(x.data(), 3));
  std::array<Decomposed, 3> d;
  // Numbers are drawn before the ties are known, so those of tied or fixed components stay unused
  // and leave gaps in the numbering.
  for (int i = 0; i < 3; ++i) d[i] = Decompose(codes[i], 0.001f, counter);

  std::array<std::string, 3>& str = Last_Site_Work.Code_String;
  str = {"  x", "  y", "  z"};
  const int32_t order = std::min(stabilizer.Order, Max_Stabilizer);
  // With the identity alone, three different letters tie nothing and each code keeps its own
  // number.
  if (order <= 1) str = {"  a", "  b", "  c"};
  for (int32_t k = 1; k < order; ++k) {
    const int32_t op = stabilizer.Ops[static_cast<std::size_t>(k)];
    if (op < 1 || static_cast<std::size_t>(op) > group.Operators.size()) continue;
    const auto& sym = group.Operators[static_cast<std::size_t>(op - 1)];
    const Vec3R& shift = stabilizer.Shifts[static_cast<std::size_t>(k)];
    // The lattice shift is added so that the text describes the element passing through the site,
    // not a parallel one elsewhere in the lattice.
    const Vec3R t{sym.Translation[0] + shift[0], sym.Translation[1] + shift[1],
                  sym.Translation[2] + shift[2]};
    std::string s = Padded(
        vdl::symmetry::Get_Symmetry_Symbol_Str(vdl::symmetry::Get_Op_Text(sym.Rotation, t), Symbol_Width),
        Symbol_Width);
    // A roto-inversion names its inversion point after ";".
    const std::size_t semi = s.find(';');
    if (semi != std::string::npos) {
      Rot3 r{};
      Vec3R c{};
      vdl::symmetry::Read_Op_String(s.substr(semi + 1), 1, r, &c, false);
      // A site on the inversion point cannot move, so all three components are fixed; Protected
      // then keeps later elements from freeing them.
      if (std::fabs(p[0] - c[0]) + std::fabs(p[1] - c[1]) + std::fabs(p[2] - c[2]) < 0.001f) {
        str = {"  0", "  0", "  0"};
        continue;
      }
      s = Padded(s.substr(0, semi), Symbol_Width);
    }
    // The location: the three comma-separated expressions after the element
    // symbol and its glide or screw part.
    const std::size_t q = Index_After(s, ')', 0);
    std::size_t b = Index_After(s, ' ', q);
    if (b == 0) b = q;
    std::size_t c1 = Index_After(s, ',', q);
    if (c1 == 0) c1 = 1;
    std::size_t c2 = Index_After(s, ',', c1);
    if (c2 == 0) c2 = c1;
    // In "2 x,-x,0" there is no ")", the blank is in column 2 and the commas are in columns 4 and
    // 7, so the parts are "x", "-x" and "0".
    const std::array<std::string, 3> comp{Padded(Columns(s, b + 1, c1 - 1), Component_Width),
                                          Padded(Columns(s, c1 + 1, c2 - 1), Component_Width),
                                          Padded(Columns(s, c2 + 1, Symbol_Width), Component_Width)};
    for (int i = 0; i < 3; ++i) {
      const std::string cleaned = Clean_Component(comp[i]);
      // A part without a letter, such as 1/4, is a constant and fixes the component, even one that
      // an earlier element had left free.
      if (!Has_Letter(cleaned)) {
        str[i] = "  0";
        continue;
      }
      const std::string next = Right3(cleaned);
      if (!Protected(i, str[i]) || Ties_Free_Coordinate(i, str[i], next)) str[i] = next;
    }
    for (std::string& e : str) {
      // Renaming x, y, z to a, b, c after each element marks the result as settled, which is what
      // Protected looks for at the next one.
      const char last = e[2];
      if (last == 'x' || last == 'y' || last == 'z') e[2] = static_cast<char>('a' + (last - 'x'));
    }
  }

  for (int i = 0; i < 3; ++i)
    if (str[i] == "  0") d[i] = {0.0f, 0.0f};
  if (Holds(str[0], "a")) {
    for (int i = 1; i < 3; ++i) {
      // A component tied to x takes its number and multiplier whatever its own code was, so it
      // varies exactly when x does. "-a" is tested first because it also contains "a".
      if (Holds(str[i], "-a")) {
        d[i] = {d[0].Number, -d[0].Multiplier};
      } else if (Holds(str[i], "a")) {
        d[i] = {d[0].Number, d[0].Multiplier};
        // With code 411 on x, a site x,2x,z gives y the code 412, and a site 2x,x,z gives it
        // 410.5.
        if (Holds(str[i], "2"))
          d[i].Multiplier = 2.0f * d[0].Multiplier;
        else if (Holds(str[0], "2"))
          d[i].Multiplier = 0.5f * d[0].Multiplier;
      }
    }
  } else if (Holds(str[1], "b") && Holds(str[2], "b")) {
    // When x is not involved z can still follow y, with the same multiplier for equal texts and
    // the opposite one for "b" against "-b".
    d[2].Number = d[1].Number;
    if (str[1] == str[2])
      d[2].Multiplier = d[1].Multiplier;
    else if ((str[1] == " -b" && str[2] == "  b") || (str[1] == "  b" && str[2] == " -b"))
      d[2].Multiplier = -d[1].Multiplier;
  }
  for (int i = 0; i < 3; ++i)
    codes[i] = std::fabs(d[i].Multiplier) < 0.001f ? 0.0f : Packed(d[i].Number, d[i].Multiplier);
}

namespace {

// Letters[i] names the component that component i follows, a to f standing for 11, 22, 33, 12, 13
// and 23, and '0' marks one forced to zero. Multipliers[i] is the factor between the two.
struct Beta_Row {
  std::string_view Letters;
  std::array<float, 6> Multipliers;
};

// Letters and symmetry multipliers of an invariant test tensor, as integers
// A = M11, B = M22, C = M33, D = M12, E = M13, F = M23.
Beta_Row Beta_Pattern(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f) {
  auto row = [](std::string_view letters, std::array<float, 6> m = {1, 1, 1, 1, 1, 1}) {
    for (std::size_t i = 0; i < 6; ++i)
      if (letters[i] == '0') m[i] = 0.0f;
    return Beta_Row{letters, m};
  };
  // Returned when no listed relation fits; it leaves all six components independent.
  const Beta_Row general = row("abcdef");
  // The order of the tests matters, as special cases come before wider ones: with "aacd00" tested
  // ahead of "aaca00", the case where D is half of A would never be reached.
  if (a == b && b == c) {
    if (d == 0 && e == 0 && f == 0) return row("aaa000");
    if (d == e && e == f) return row("aaaddd");
    if (d == e && d != 0 && f == -d) return row("aaaddd", {1, 1, 1, 1, 1, -1});
    if (d == -e && d != 0 && f == d) return row("aaaddd", {1, 1, 1, 1, -1, 1});
    if (d == -e && d == -f && d != 0) return row("aaaddd", {1, 1, 1, 1, -1, -1});
    return general;
  }
  if (a == b) {
    if (d == 0 && e == 0 && f == 0) return row("aac000");
    // In hexagonal axes a three-fold axis along c makes M12 half of M11, hence the factor 0.5.
    if (e == 0 && f == 0 && d == a / 2) return row("aaca00", {1, 1, 1, 0.5f, 1, 1});
    if (e == 0 && f == 0) return row("aacd00");
    if (e == f) return row("aacdee");
    if (f == -e) return row("aacdee", {1, 1, 1, 1, 1, -1});
    return general;
  }
  if (c == a) {
    if (d == 0 && f == 0 && e == 0) return row("aba000");
    if (d == 0 && f == 0) return row("aba0e0");
    if (d == f) return row("abaded");
    if (f == -d) return row("abaded", {1, 1, 1, 1, 1, -1});
    return general;
  }
  if (c == b) {
    if (d == 0 && e == 0 && f == 0) return row("abb000");
    if (d == 0 && e == 0) return row("abb00f");
    if (d == e) return row("abbddf");
    if (e == -d) return row("abbddf", {1, 1, 1, 1, -1, 1});
    return general;
  }
  if (d == 0 && e == 0) return f == 0 ? row("abc000") : row("abc00f");
  if (e == 0 && f == 0) {
    if (d == a / 2) return row("abca00", {1, 1, 1, 0.5f, 1, 1});
    if (d == b / 2) return row("abcb00", {1, 1, 1, 0.5f, 1, 1});
    return row("abcd00");
  }
  if (f == 0 && d == 0) return row("abc0e0");
  if (d == a / 2 && e == 0) return row("abca0f", {1, 1, 1, 0.5f, 1, 1});
  if (d == b / 2 && f != 0 && f / 2 == e) return row("abcbff", {1, 1, 1, 0.5f, 0.5f, 1});
  if (d == b / 2 && f == 0) return row("abcbe0", {1, 1, 1, 0.5f, 1, 1});
  if (d == a / 2 && e / 2 == f) return row("abcaee", {1, 1, 1, 0.5f, 1, 0.5f});
  return general;
}

int64_t Nearest(float v) { return std::lround(static_cast<double>(v)); }

}  // namespace

void get_atombet_ctr(std::array<float, 6>& betas, const Space_Group& group, int32_t& counter,
                     std::array<float, 6>& codes, const Site_Stabilizer& stabilizer) {
  std::array<Decomposed, 6> d;
  float total = 0.0f;
  for (int i = 0; i < 6; ++i) {
    d[i] = Decompose(codes[i], 0.01f, counter);
    total += std::fabs(codes[i]);
  }
  // Without any beta code the function ends here, leaving the betas and Last_Site_Work as they
  // were.
  if (total < 0.01f) return;

  using M3 = std::array<std::array<float, 3>, 3>;
  // Symmetric with six different values, so that equal components in the sum come from the
  // symmetry and not from the start values.
  const M3 t{{{17.0f, 7.0f, 3.0f}, {7.0f, 13.0f, 5.0f}, {3.0f, 5.0f, 11.0f}}};
  // Starting from t counts the identity, which is why the loop begins at 1. The sum is not divided
  // by the order, since only zeros, signs and ratios are read from it.
  M3 sum = t;
  const int32_t order = std::min(stabilizer.Order, Max_Stabilizer);
  for (int32_t k = 1; k < order; ++k) {
    const int32_t op = stabilizer.Ops[static_cast<std::size_t>(k)];
    if (op < 1 || static_cast<std::size_t>(op) > group.Operators.size()) continue;
    const Rot3& r = group.Operators[static_cast<std::size_t>(op - 1)].Rotation;
    // Adds R * t * transpose(R) for each operator, in two steps.
    M3 rt{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int l = 0; l < 3; ++l) rt[i][j] += static_cast<float>(r[i][l]) * t[l][j];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float v = 0.0f;
        for (int l = 0; l < 3; ++l) v += rt[i][l] * static_cast<float>(r[j][l]);
        sum[i][j] += v;
      }
  }
  // Scaling and rounding to integers allows exact comparisons. A two-fold axis along z gives the
  // sums 34, 26, 22, 14, 0, 0 and so the pattern abcd00.
  const Beta_Row pattern = Beta_Pattern(Nearest(1000.0f * sum[0][0]), Nearest(1000.0f * sum[1][1]),
                                        Nearest(1000.0f * sum[2][2]), Nearest(1000.0f * sum[0][1]),
                                        Nearest(1000.0f * sum[0][2]), Nearest(1000.0f * sum[1][2]));
  for (std::size_t i = 0; i < 6; ++i) {
    Last_Site_Work.Beta_Letter[i] = pattern.Letters[i];
    Last_Site_Work.Sym_Multiplier[i] = pattern.Multipliers[i];
  }

  // The loop overwrites betas, so the ties are computed from a copy of the values as they came in.
  const std::array<float, 6> start = betas;
  for (std::size_t j = 0; j < 6; ++j) {
    const char letter = pattern.Letters[j];
    const float w = pattern.Multipliers[j];
    if (letter == '0') {
      betas[j] = 0.0f;
      codes[j] = 0.0f;
      continue;
    }
    const auto l = static_cast<std::size_t>(letter - 'a');
    betas[j] = w * start[l];
    const float number = d[l].Number;
    // The component's own code decides only whether it is refined; number and factor come from the
    // pattern. In "aaca00" with number 51 on M11, M12 gets 510.5 and half the value of M11.
    codes[j] = std::fabs(d[j].Multiplier) < 0.01f ? 0.0f : Packed(number, w);
  }
}

// Forms the product of Orth_Cr_cel with its transpose and scales it by a quarter of b_iso, in the
// component order 11, 22, 33, 12, 13, 23.
void Biso_To_Betas(const vdl::cell::Cell_Type& cell, float b_iso, float code_b, std::array<float, 6>& betas,
                   std::array<float, 6>& codes) {
  const auto& m = cell.Orth_Cr_cel;
  std::array<std::array<float, 3>, 3> g{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int l = 0; l < 3; ++l) g[i][j] += m[i][l] * m[j][l];
  const float q = b_iso / 4.0f;
  betas = {q * g[0][0], q * g[1][1], q * g[2][2], q * g[0][1], q * g[0][2], q * g[1][2]};
  // The first beta keeps the code of B; the other five get a bare 1.0, which get_atombet_ctr must
  // number afterwards.
  if (std::fabs(code_b) > 1.0e-5f)
    codes = {code_b, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  else
    codes = {0, 0, 0, 0, 0, 0};
}

}  // namespace qd::phase_symmetry
