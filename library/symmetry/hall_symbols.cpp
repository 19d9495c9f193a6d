#include "vdl/symmetry/hall_symbols.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/closure.hpp"
#include "vdl/symmetry/hall_of_group.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::symmetry {

namespace {

constexpr std::string_view Hall_Lattice_Letters = "PABCIRF";
constexpr std::string_view Axis_Symbols = "XYZ'\"*";
constexpr std::string_view Translation_Letters = "ABCNUVWD";

std::array<int32_t, 3> Letter_Vector(char c) {
  const char lower = static_cast<char>(c - 'A' + 'a');
  for (const auto& h : Hall_Translations)
    if (h.Letter == lower) return h.T;
  return {};
}

// Hall's default axis of a field that names none.
char Default_Axis(int field, int order, int first_order) {
  if (field == 1) return (order == 2 && (first_order == 3 || first_order == 6)) ? '\'' : 'X';
  if (field == 2) return order == 3 ? '*' : 'X';
  return 'X';
}

// The Hall matrix of an order and axis; false for a combination without one.
bool Hall_Matrix(int order, char axis, char first_axis, Rot3& r) {
  if (order == 1) {
    if (axis == 'X' || axis == 'Y' || axis == 'Z') {
      r = Identity_Rotation();
      return true;
    }
    return false;
  }
  char reference = ' ';
  if (axis == '\'') {
    if (order != 2 || first_axis == '\'' || first_axis == '"') return false;
    reference = first_axis == '*' ? 'Z' : first_axis;
  } else if (axis == '"') {
    if (order != 2 || !(first_axis == 'X' || first_axis == 'Y' || first_axis == 'Z')) return false;
    reference = first_axis;
  } else if (axis == '*') {
    if (order != 3) return false;
  }
  const char lower_axis = axis >= 'X' && axis <= 'Z' ? static_cast<char>(axis - 'X' + 'x') : axis;
  const char lower_ref = reference >= 'X' && reference <= 'Z' ? static_cast<char>(reference - 'X' + 'x')
                                                              : ' ';
  for (const auto& h : Hall_Rotations)
    if (h.Kind == order && h.Axis == lower_axis && h.Reference == lower_ref) {
      r = h.R;
      return true;
    }
  return false;
}

}  // namespace

namespace {

// The origin shift "(a b c)" from position p of the symbol s (of length
// length) applied to the generators read: each moves by v - R v, v in
// twelfths. False, the error set, for a shift written another way.
bool Apply_Origin_Shift(const std::string& s, std::size_t p, std::size_t length,
                        std::vector<Seitz_Op>& generators) {
  // Origin shift: components up to the last character, taken as ")".
  std::array<int32_t, 3> v{};
  int component = 0;
  int sign = 1;
  for (std::size_t k = p + 1; k + 1 < length && component < 3; ++k) {
    const char c = s[k];
    if (c == ' ') continue;
    if (c == '-') {
      sign = -1;
      continue;
    }
    // A shift written as a triplet ("(x,y,z+1/3)") is not this form:
    // read as zeros it would give another group without a word.
    if (c < '0' || c > '9') {
      Set_Err_Symmetry("");
      return false;
    }
    v[component++] = (c >= '1' && c <= '5') ? sign * (c - '0') : 0;
    sign = 1;
  }
  for (auto& g : generators)
    for (int i = 0; i < 3; ++i) {
      int32_t rv = 0;
      for (int j = 0; j < 3; ++j) rv += g.R[i][j] * v[j];
      g.T[i] += v[i] - rv;
    }
  return true;
}

// Rotation field number fields of the symbol (the first of order
// first_order along first_axis): its order, its axis, the rotation r
// (improper for a leading "-") and the translation t of its letters or
// screw digits. False, the error set, for a field that is none of these.
bool Read_Rotation_Field(std::string_view field, int fields, int first_order, char first_axis, int& order,
                         char& axis, Rot3& r, std::array<int32_t, 3>& t) {
  std::size_t q = 0;
  const bool improper = field[0] == '-';
  if (improper) ++q;
  if (q >= field.size() || std::string_view("12346").find(field[q]) == std::string_view::npos) {
    Set_Err_Symmetry("");
    return false;
  }
  order = field[q] - '0';
  ++q;
  axis = fields == 0 ? 'Z' : ' ';
  t = {};
  for (; q < field.size(); ++q) {
    const char c = field[q];
    if (Axis_Symbols.find(c) != std::string_view::npos) {
      axis = c;
      continue;
    }
    if (axis == ' ') axis = Default_Axis(fields, order, first_order);
    if (Translation_Letters.find(c) != std::string_view::npos) {
      const auto w = Letter_Vector(c);
      for (int i = 0; i < 3; ++i) t[i] += w[i];
    } else if (c >= '1' && c <= '5') {
      if (order < 3) {
        Set_Err_Symmetry("");
        return false;
      }
      t = {};
      if (axis >= 'X' && axis <= 'Z') t[axis - 'X'] = 12 * (c - '0') / order;
    } else {
      // No letter of a Hall symbol: a Hermann-Mauguin field ("2/m")
      // would otherwise read as its rotation alone.
      Set_Err_Symmetry("");
      return false;
    }
  }
  if (axis == ' ') axis = Default_Axis(fields, order, first_order);
  r = Rot3{};
  if (!Hall_Matrix(order, axis, first_axis, r)) {
    Set_Err_Symmetry("");
    return false;
  }
  if (improper) r = Negated(r);
  return true;
}

}  // namespace

void Interpret_Hall_Symbol(int32_t& system_number, int32_t& centro_code, int32_t& lattice_number,
                           int32_t& num_ops, std::span<Rot3> rotations, std::span<Vec3R> translations,
                           std::string& lattice_symbol, Vec3R& inversion_centre, int32_t& num_generators,
                           std::string_view symbol) {
  system_number = 0;
  lattice_number = 0;
  num_ops = 0;
  centro_code = 1;
  num_generators = 1;
  lattice_symbol.clear();
  inversion_centre = {};
  for (auto& r : rotations) r = Rot3{};
  for (auto& t : translations) t = Vec3R{};
  Init_Err_Symmetry();
  if (rotations.size() < 24 || translations.size() < 24) {
    Set_Err_Symmetry(" Interpret_Hall_Symbol: operator arrays hold fewer than 24 entries");
    return;
  }

  std::string s(symbol.substr(0, std::min<std::size_t>(symbol.size(), 16)));
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::size_t lead = s.find_first_not_of(' ');
  s = lead == std::string::npos ? std::string() : std::string(vdl::Used(s.substr(lead)));
  std::size_t length = s.size();

  // Inversion: a leading "-", or a "-1" field. A "-1" field never becomes a
  // generator: the builder adds the inversion itself.
  std::size_t letter_at = 0;
  if (!s.empty() && s[0] == '-') {
    centro_code = 2;
    letter_at = 1;
  } else {
    const std::size_t paren = s.find('(');
    const std::string_view head = std::string_view(s).substr(0, paren);
    const std::size_t v = head.rfind("-1");
    if (v != std::string_view::npos) {
      std::array<int32_t, 3> t{};
      for (std::size_t k = v + 2; k < length; ++k)
        if (Translation_Letters.find(s[k]) != std::string_view::npos) {
          const auto w = Letter_Vector(s[k]);
          for (int i = 0; i < 3; ++i) t[i] += w[i];
        }
      for (auto& x : t) x = Mod12(x);
      if (t != std::array<int32_t, 3>{}) {
        centro_code = 0;
        inversion_centre = {static_cast<float>(t[0]) / 24.0f, static_cast<float>(t[1]) / 24.0f,
                            static_cast<float>(t[2]) / 24.0f};
      } else {
        centro_code = 2;
      }
      length = v >= 1 ? v - 1 : 0;
    }
  }
  const char letter = letter_at < s.size() ? s[letter_at] : ' ';
  const std::size_t lat_pos = Hall_Lattice_Letters.find(letter);
  if (letter == ' ' || lat_pos == std::string_view::npos) {
    Set_Err_Symmetry(" IBRAVL is Equal Zero");
    return;
  }
  lattice_number = static_cast<int32_t>(lat_pos) + 1;
  // A blank parts the lattice letter from the rotations: a compact symbol
  // such as "Pm-3m" would otherwise be read from its third character on, as
  // another group.
  if (letter_at + 1 < length && s[letter_at + 1] != ' ') {
    lattice_number = 0;
    Set_Err_Symmetry(" No blank after the lattice symbol of the Hall symbol: " + s);
    return;
  }

  // Rotation fields.
  std::vector<Seitz_Op> generators;
  int first_order = 0;
  char first_axis = 'Z';
  int fields = 0;
  for (std::size_t p = letter_at + 2; p < length && fields < 4;) {
    if (s[p] == ' ') {
      Set_Err_Symmetry("");
      return;
    }
    std::size_t end = s.find(' ', p);
    if (end == std::string::npos || end > length) end = length;
    if (s[p] == '(') {
      if (!Apply_Origin_Shift(s, p, length, generators)) return;
      break;
    }
    const std::string_view field = std::string_view(s).substr(p, end - p);
    int order = 0;
    char axis = ' ';
    Rot3 r{};
    std::array<int32_t, 3> t{};
    if (!Read_Rotation_Field(field, fields, first_order, first_axis, order, axis, r, t)) return;
    if (fields == 0) {
      first_order = order;
      first_axis = axis;
    }
    generators.push_back(Seitz_Op{r, t});
    ++fields;
    p = end + 1;
  }

  // The operator table.
  num_generators = fields;
  Twelfths_Lattice lat;
  lat.Number = lattice_number;
  std::vector<Seitz_Op> table{Seitz_Op{Identity_Rotation(), {}}};
  const bool identity_only = fields == 1 && Is_Identity(generators[0].R);
  if (!identity_only)
    for (auto g : generators) {
      for (auto& x : g.T) x = Mod12(x);
      if (!Is_Table_Repeat(lat, table, g)) table.push_back(g);
    }
  if (!Close_Seitz_Table(lat, table, table.size(), Power_Skip::Whole_Translation, false)) return;
  // A rotoinversion field ("P -3") brings the inversion into the table: the
  // reduced set keeps one operator of each pair.
  Split_Inversion_Pairs(lat, table, centro_code, inversion_centre);

  num_ops = static_cast<int32_t>(table.size());
  std::vector<Rot3> reduced;
  for (int32_t k = 0; k < num_ops; ++k) {
    rotations[k] = table[k].R;
    for (int i = 0; i < 3; ++i) translations[k][i] = static_cast<float>(table[k].T[i]) / 12.0f;
    reduced.push_back(table[k].R);
  }
  std::string family;
  Find_Crystal_System(reduced, system_number, family);
  lattice_symbol = (family.empty() ? std::string(" ") : family.substr(0, 1)) + letter;
  Get_Centring_Vectors(std::string(1, letter));
}

bool Has_Hall_Form(std::string_view symbol) {
  std::string text = vdl::strings::Upper_Copy(vdl::Trimmed(symbol, vdl::Trim::Both));
  if (const std::size_t open = text.find('('); open != std::string::npos) {
    if (text.back() != ')') return false;
    text = vdl::Trimmed(text.substr(0, open), vdl::Trim::Trailing);
  }
  std::size_t at = text.find_first_not_of(' ');
  bool first = true;
  while (at != std::string::npos) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string_view field = std::string_view(text).substr(at, end - at);
    if (field.front() == '-') field.remove_prefix(1);
    if (field.empty()) return false;
    if (first) {
      // The inversion may follow the letter without a blank ("P-1", as the
      // parent groups of magnetic groups are written): the interpreter
      // takes it.
      if (field.size() == 3 && field.substr(1) == "-1") field = field.substr(0, 1);
      if (field.size() != 1 || std::string_view("PABCIRF").find(field[0]) == std::string_view::npos)
        return false;
    } else {
      if (std::string_view("12346").find(field[0]) == std::string_view::npos) return false;
      if (field.substr(1).find_first_not_of("XYZ'\"*ABCNUVWD12345") != std::string_view::npos) return false;
    }
    first = false;
    at = text.find_first_not_of(' ', end);
  }
  return !first;
}

}  // namespace vdl::symmetry
