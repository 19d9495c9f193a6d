#include "vdl/structure_io/cif_items.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/structure_io/internal.hpp"

namespace vdl::structure_io {

namespace {

// The value text after name; blank when absent. found tells whether the
// name was found (first then holds its line).
std::string Value_After(Lines_View lines, int32_t& first, int32_t last, std::string_view name,
                        bool* found = nullptr) {
  std::string text;
  const int32_t before = first;
  int32_t at = first;
  strings::Find_Key_Text(lines, at, last, name, text);
  bool hit = !text.empty();
  if (!hit) {
    // A name without a value on its line: found only if the line holds it.
    for (int32_t i = std::max(before, 1); i <= detail::Last_In(lines, last); ++i) {
      const std::string low = strings::Lower_Copy(detail::Left_Adjust(detail::Line_At(lines, i)));
      if (low.empty() || low[0] == '!') continue;
      if (low.find(strings::Lower_Copy(name)) != std::string::npos) {
        hit = true;
        at = i;
        break;
      }
    }
  }
  if (hit) first = at;
  if (found) *found = hit;
  return text;
}

// The value text of name, or the next line when the name's line holds none.
std::string Value_Or_Next(Lines_View lines, int32_t& first, int32_t last, std::string_view name) {
  bool found = false;
  std::string text = Value_After(lines, first, last, name, &found);
  if (text.empty() && found) text = detail::Left_Adjust(detail::Line_At(lines, first + 1));
  return text;
}

// An unquoted CIF value: the text up to a "#" that starts a word.
std::string Unquoted(std::string_view text) {
  std::string s = detail::Left_Adjust(text);
  for (std::size_t k = 0; k < s.size(); ++k)
    if (s[k] == '#' && (k == 0 || s[k - 1] == ' ')) return detail::Left_Adjust(s.substr(0, k));
  return s;
}

// A symbol item: "?" or "#" blank; between quotes when quoted; else as
// written up to a comment.
std::string Symbol_Value(std::string_view text) {
  const std::string t = detail::Left_Adjust(text);
  if (t == "?" || t == "#") return {};
  std::string inside;
  if (detail::Quoted_Text(t, inside)) return detail::Left_Adjust(inside);
  const std::string u = Unquoted(t);
  return u == "?" || u == "." ? std::string() : u;
}

// One value with its sigma when exactly one was read.
bool One_Value_Sigma(Lines_View lines, int32_t& first, int32_t last, std::string_view name, float& value,
                     float& sigma) {
  std::array<float, 2> v{}, s{};
  int32_t n = 0;
  strings::Find_Key_Numbers_Sigmas(lines, first, last, name, v, s, n);
  if (n != 1) return false;
  value = v[0];
  sigma = s[0];
  return true;
}

bool One_Number(Lines_View lines, int32_t& first, int32_t last, std::string_view name, float& value,
                int32_t* integer = nullptr) {
  std::array<float, 2> r{};
  std::array<int32_t, 2> iv{};
  int32_t n = 0;
  std::string text;
  strings::Find_Key_Numbers(lines, first, last, name, text, r, iv, n);
  if (n != 1) return false;
  value = r[0];
  if (integer) *integer = iv[0];
  return true;
}

// True when text reads as exactly one plain number. The count of an element
// begins with a digit or a point: the "e2" of Fe2 is not an exponent.
bool Exactly_One_Number(std::string_view text, float& value) {
  if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.')) return false;
  std::array<float, 2> r{};
  std::array<int32_t, 2> iv{};
  int32_t n = 0;
  strings::GETNUM(text, r, iv, n);
  if (strings::Err_Strings || n != 1) return false;
  value = r[0];
  return true;
}

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// The end of the digits of word from p on.
std::size_t Digits_End(std::string_view word, std::size_t p) {
  while (p < word.size() && Is_Digit(word[p])) ++p;
  return p;
}

}  // namespace

bool Read_Cif_Number(std::string_view word, float& value, float& sigma) {
  value = 0.0f;
  sigma = 0.0f;
  std::size_t p = 0;
  if (p < word.size() && (word[p] == '+' || word[p] == '-')) ++p;
  const std::size_t mantissa = p;
  p = Digits_End(word, p);
  bool digits = p > mantissa;
  if (p < word.size() && word[p] == '.') {
    const std::size_t point = p;
    p = Digits_End(word, p + 1);
    digits = digits || p > point + 1;
  }
  if (!digits) return false;
  // A D exponent, as Fortran writes one, reads as the E it stands for.
  if (p < word.size() && (word[p] == 'e' || word[p] == 'E' || word[p] == 'd' || word[p] == 'D')) {
    std::size_t q = p + 1;
    if (q < word.size() && (word[q] == '+' || word[q] == '-')) ++q;
    const std::size_t end = Digits_End(word, q);
    if (end == q) return false;
    p = end;
  }
  if (p < word.size() && word[p] == '(') {
    const std::size_t end = Digits_End(word, p + 1);
    if (end == p + 1 || end >= word.size() || word[end] != ')') return false;
    p = end + 1;
  }
  if (p != word.size()) return false;
  // The number is read as every other value with its uncertainty; a plus
  // sign is a CIF number's own.
  const std::string_view text = word[0] == '+' ? word.substr(1) : word;
  std::array<float, 1> v{}, s{};
  int32_t n = 0;
  strings::Get_Numbers_Sigmas(text, v, s, n);
  if (strings::Err_Strings || n != 1 || !std::isfinite(v[0])) return false;
  value = v[0];
  sigma = s[0];
  return true;
}

namespace detail {

std::string HM_Setting_Suffix(std::string s) {
  s = std::string(vdl::Used(s));
  const std::size_t L = s.size();
  // A setting named after a colon (":1", ":2", ":H", ":R", with a blank
  // before it or none) is the builder's to read.
  if (L == 0 || s.find(':') != std::string::npos) return s;
  auto up = [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); };
  const char c1 = up(s[L - 1]), c2 = L >= 2 ? up(s[L - 2]) : ' ';
  auto cut = [&](std::size_t k, std::string_view add) {
    return std::string(vdl::Used(s.substr(0, L - k) + std::string(add)));
  };
  switch (c1) {
    case '1': return (c2 == 'S' || c2 == 'Z') ? cut(2, ":1") : s;
    case 'S':
    case 'Z':
      if (c2 == 'H') return cut(2, "");
      if (c2 == 'R') return cut(2, ":R");
      return cut(1, "");
    case 'R': return c2 == 'H' ? cut(2, "") : cut(1, ":R");
    case 'H': return c2 == ':' ? cut(2, "") : cut(1, "");
    default: return s;
  }
}

}  // namespace detail

void Read_Cif_Cell(Lines_View lines, int32_t& first, int32_t last, std::array<float, 6>& cell,
                   std::array<float, 6>* sigmas, std::array<bool, 6>* read) {
  static constexpr std::array<std::string_view, 6> names = {"_cell_length_a",   "_cell_length_b",
                                                            "_cell_length_c",   "_cell_angle_alpha",
                                                            "_cell_angle_beta", "_cell_angle_gamma"};
  cell = {1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
  std::array<float, 6> sig{};
  std::array<bool, 6> taken{};
  const int32_t start = first;
  for (std::size_t k = 0; k < 6; ++k) {
    first = start;
    float v = 0.0f, s = 0.0f;
    strings::Init_Err_Strings();
    if (One_Value_Sigma(lines, first, last, names[k], v, s)) {
      cell[k] = v;
      sig[k] = s;
      taken[k] = true;
    } else {
      // An item given with a value that is no number (a word, nan, a number
      // beyond the reals) is no cell: it makes none, never the default.
      if (strings::Err_Strings) cell[k] = std::numeric_limits<float>::quiet_NaN();
      first = start;
    }
  }
  if (sigmas) *sigmas = sig;
  if (read) *read = taken;
}

void Read_Cif_Chemical_Name(Lines_View lines, int32_t& first, int32_t last, std::string& name) {
  name.clear();
  std::string text = Value_After(lines, first, last, "_chemical_name_common");
  if (text.empty()) text = Value_After(lines, first, last, "_chemical_name_systematic");
  if (text.empty() || text == "; ?" || text == "#") return;
  std::string inside;
  name = detail::Quoted_Text(text, inside) ? inside : text;
}

void Read_Cif_Formula(Lines_View lines, int32_t& first, int32_t last, int32_t& n_elements,
                      std::span<std::string> symbols, std::span<float> counts) {
  n_elements = 0;
  for (auto& s : symbols) s.clear();
  for (auto& c : counts) c = 0.0f;
  const std::string text = detail::Left_Adjust(Value_Or_Next(lines, first, last, "_chemical_formula_sum"));
  if (text.empty() || text[0] == '?') return;
  const std::size_t i = text.find('\''), j = text.rfind('\'');
  if (i == std::string::npos || j <= i) return;
  const std::size_t room = std::min<std::size_t>({15, symbols.size(), counts.empty() ? 15 : counts.size()});
  std::vector<std::string> words(15);
  int32_t nw = 0;
  strings::Split_Words(text.substr(i + 1, j - i - 1), words, nw, 10);
  nw = std::min<int32_t>(nw, static_cast<int32_t>(room));
  for (int32_t k = 0; k < nw; ++k) {
    const std::string& w = words[static_cast<std::size_t>(k)];
    std::string symbol = w;
    float count = 1.0f, x = 0.0f;
    if (w.size() == 1) {
    } else if (Exactly_One_Number(w.substr(1), x)) {
      symbol = w.substr(0, 1);
      count = x;
    } else if (w.size() >= 3 && Exactly_One_Number(w.substr(2), x)) {
      symbol = w.substr(0, 2);
      count = x;
    } else {
      symbol = w.substr(0, 2);
    }
    symbols[static_cast<std::size_t>(k)] = symbol;
    if (!counts.empty()) counts[static_cast<std::size_t>(k)] = count;
  }
  n_elements = nw;
}

void Read_Cif_Hall(Lines_View lines, int32_t& first, int32_t last, std::string& hall) {
  const int32_t start = first;
  bool found = false;
  std::string text = Value_After(lines, first, last, "_symmetry_space_group_name_Hall", &found);
  if (text.empty() && found) text = detail::Left_Adjust(detail::Line_At(lines, first + 1));
  if (text.empty()) {
    if (!found) first = start;
    text = Value_Or_Next(lines, first, last, "_space_group_name_Hall");
  }
  hall = Symbol_Value(text);
}

void Read_Cif_HM(Lines_View lines, int32_t& first, int32_t last, std::string& hm) {
  const int32_t start = first;
  bool found = false;
  std::string text = Value_After(lines, first, last, "_symmetry_space_group_name_H-M", &found);
  if (text.empty() && found) text = detail::Left_Adjust(detail::Line_At(lines, first + 1));
  if (Symbol_Value(text).empty()) {
    first = start;
    text = Value_Or_Next(lines, first, last, "_space_group_name_H-M_alt");
  }
  hm = detail::HM_Setting_Suffix(Symbol_Value(text));
}

void Read_Cif_Wavelength(Lines_View lines, int32_t& first, int32_t last, float& wavelength) {
  wavelength = 0.71073f;
  float v = 0.0f;
  if (One_Number(lines, first, last, "_diffrn_radiation_wavelength", v)) wavelength = v;
}

void Read_Cif_Pressure(Lines_View lines, int32_t& first, int32_t last, float& pressure, float& sigma) {
  pressure = 0.0f;
  sigma = 1.0e-5f;
  float v = 0.0f, s = 0.0f;
  if (One_Value_Sigma(lines, first, last, "_diffrn_ambient_pressure", v, s)) {
    pressure = v * 1.0e-6f;
    sigma = s * 1.0e-6f;
  }
}

void Read_Cif_Temperature(Lines_View lines, int32_t& first, int32_t last, float& temperature, float& sigma) {
  temperature = 298.0f;
  sigma = 1.0f;
  float v = 0.0f, s = 0.0f;
  if (One_Value_Sigma(lines, first, last, "_diffrn_ambient_temperature", v, s)) {
    temperature = v;
    sigma = s;
  }
}

void Read_Cif_Symm(Lines_View lines, int32_t& first, int32_t last, int32_t& n_ops, std::span<std::string> ops,
                   std::size_t text_length, bool* overflow) {
  n_ops = 0;
  for (auto& o : ops) o.clear();
  if (overflow) *overflow = false;
  auto store = [&](std::string_view t) {
    if (static_cast<std::size_t>(n_ops) >= ops.size()) {
      if (overflow) *overflow = true;
      return;
    }
    ops[static_cast<std::size_t>(n_ops++)] = vdl::Fit(t, text_length);
  };
  const int32_t start = first;
  bool found = false;
  std::string text = Value_After(lines, first, last, "_symmetry_equiv_pos_as_xyz", &found);
  if (!found) {
    first = start;
    text = Value_After(lines, first, last, "_space_group_symop_operation_xyz", &found);
  }
  if (!found) return;
  std::string inside;
  text = detail::Left_Adjust(text);
  bool listing = false;
  if (!text.empty() && text[0] != '#' && text[0] != '?' && detail::Quoted_Text(text, inside)) {
    store(inside);
    listing = true;
  }
  for (int32_t i = first + 1; i <= detail::Last_In(lines, last); ++i) {
    const std::string t = detail::Left_Adjust(detail::Line_At(lines, i));
    if (t.empty()) {
      first = i + 1;
      return;
    }
    if (t[0] == '#' || t[0] == '?') continue;
    // Data names before the first operator belong to the loop's header;
    // after it they open the next item, which ends the list.
    if (t[0] == '_' || detail::Begins_No_Case(t, "loop_") || detail::Begins_No_Case(t, "data_")) {
      if (listing) return;
      continue;
    }
    if (detail::Quoted_Text(t, inside)) {
      store(inside);
      listing = true;
    }
  }
}

void Read_Cif_Title(Lines_View lines, int32_t& first, int32_t last, std::string& title) {
  title.clear();
  bool found = false;
  std::string text = Value_After(lines, first, last, "_publ_section_title", &found);
  if (!found) return;
  if (text.empty()) text = detail::Left_Adjust(detail::Line_At(lines, first + 1));
  if (text == "; ?" || text == "#") return;
  // A lone ";" opens a text field: its first line is the title.
  if (vdl::Used(text).size() <= 3) text = detail::Left_Adjust(detail::Line_At(lines, first + 2));
  std::string inside;
  title = detail::Quoted_Text(text, inside) ? inside : text;
}

void Read_Cif_Z(Lines_View lines, int32_t& first, int32_t last, int32_t& z) {
  z = 0;
  float v = 0.0f;
  int32_t iz = 0;
  if (One_Number(lines, first, last, "_cell_formula_units_Z", v, &iz)) z = iz;
}

}  // namespace vdl::structure_io
