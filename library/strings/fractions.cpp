#include "vdl/strings/fractions.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/state.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace vdl::strings {

namespace {

// The limits and layouts of one of the two fraction writers.
struct Fraction_Layout {
  std::int32_t largest;          // numerators and denominators up to this
  const char* positive_integer;  // after a "+"
  const char* other_integer;
  std::int32_t positive_width;  // of the I fields of the two integer formats
  std::int32_t other_width;
  const char* positive_decimal;  // after a "+"
  const char* negative_decimal;
};

constexpr Fraction_Layout Long_Layout{24, "(a1,i3)", "(i4)", 3, 4, "(a1,f9.4)", "(f10.4)"};
constexpr Fraction_Layout Short_Layout{9, "(a1,i2)", "(i3)", 2, 3, "(a1,f7.3)", "(f8.4)"};

std::string Written(std::string_view format, std::initializer_list<records::Item> items) {
  return Remove_Blanks(records::Formatted_Text(format, items));
}

// What Written gives for an integer in the layout's integer formats, built
// directly: "+" and the I field, or the I field alone, without blanks;
// stars when n does not fit its field. These texts are written for every
// operator and special position of a group, so they skip the record layer.
std::string Integer_Fraction_Text(std::int32_t n, bool positive, const Fraction_Layout& layout) {
  const std::int32_t width = positive ? layout.positive_width : layout.other_width;
  std::string digits = std::to_string(n);
  if (static_cast<std::int32_t>(digits.size()) > width) digits.assign(static_cast<std::size_t>(width), '*');
  return positive ? "+" + digits : digits;
}

std::string Fraction_Text(float x, const Fraction_Layout& layout) {
  const bool positive = x > 0.0f;
  if (!std::isfinite(x))
    return positive ? Written(layout.positive_decimal, {"+", x}) : Written(layout.negative_decimal, {x});
  if (numerics::Is_Integer(x) && x >= -2147483648.0f && x < 2147483648.0f) {
    const auto n = static_cast<std::int32_t>(std::lround(x));
    return Integer_Fraction_Text(n, positive, layout);
  }
  // The first n/d (n outer) within the tolerance of |x|, as Is_Negligible_R
  // takes it; numerator and denominator fit the I2 fields of
  // "(a1,i2,a1,i2)", so the text is built directly.
  const float a = std::fabs(x);
  const float tol = numerics::Numerics_Tolerance;
  for (std::int32_t n = 1; n <= layout.largest; ++n)
    for (std::int32_t d = 2; d <= layout.largest; ++d)
      if (!(std::fabs(static_cast<float>(n) / static_cast<float>(d) - a) > tol))
        return (positive ? "+" : "-") + std::to_string(n) + "/" + std::to_string(d);
  return positive ? Written(layout.positive_decimal, {"+", x}) : Written(layout.negative_decimal, {x});
}

std::string Vector_Text(std::span<const float, 3> v, const Fraction_Layout& layout) {
  std::string text = "(";
  for (std::size_t i = 0; i < 3; ++i) {
    std::string field = Fraction_Text(v[i], layout);
    if (const std::size_t plus = field.find('+'); plus != std::string::npos) field.erase(plus, 1);
    text += field;
    text += i < 2 ? "," : ")";
  }
  return text;
}

void Illegal_Symbol(std::string_view text) {
  Set_Err_Strings(" The provided symbol is illegal: " + std::string(vdl::Used(text)));
}

// One real in free form; false when the text does not read as one.
bool Read_Real(std::string_view text, float& value) {
  float v = 0.0f;
  // A value is one whole finite number ("1,5", nan and words are symbols
  // that do not read); a blank text keeps the list-directed meaning.
  if (text.find_first_not_of(" \t") == std::string_view::npos) {
    if (records::Read_List(text, {records::Target(v)}) != records::Ok) return false;
  } else if (!Read_One_Value(text, records::Target(v))) {
    return false;
  }
  value = v;
  return true;
}

// Positions (0-based) of the characters of text that are one of chars,
// outside double-quoted texts; an unclosed quote ends the search.
std::vector<std::size_t> Unquoted_Positions(std::string_view text, std::string_view chars) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) break;
      i = close;
    }
    if (chars.find(text[i]) != std::string_view::npos) found.push_back(i);
  }
  return found;
}

std::string Left_Adjusted(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(vdl::Used(text.substr(first)));
}

}  // namespace

std::string Real_To_Fraction(float value) { return Fraction_Text(value, Long_Layout); }

std::string Real_To_Fraction_Short(float value) { return Fraction_Text(value, Short_Layout); }

std::string Vector_To_Fractions(std::span<const float, 3> vector) { return Vector_Text(vector, Long_Layout); }

std::string Vector_To_Fractions_Short(std::span<const float, 3> vector) {
  return Vector_Text(vector, Short_Layout);
}

void Coefficient_Text_To_Real(std::string_view text, float& value) {
  const std::string_view t = vdl::Used(text);
  if (t.empty() || t == "+") {
    value = 1.0f;
    return;
  }
  if (t == "-") {
    value = -1.0f;
    return;
  }
  const std::size_t slash = t.find('/');
  if (slash == std::string_view::npos) {
    if (!Read_Real(t, value)) {
      value = 0.0f;
      Illegal_Symbol(t);
    }
    return;
  }
  const std::string_view top = t.substr(0, slash);
  const std::string_view bottom = t.substr(slash + 1);
  float numerator = 0.0f, denominator = 0.0f;
  if (!Read_Real(top, numerator)) {
    value = 0.0f;
    Illegal_Symbol(top);
    return;
  }
  if (!Read_Real(bottom, denominator) || denominator == 0.0f) {
    value = 0.0f;
    Illegal_Symbol(bottom);
    return;
  }
  value = numerator / denominator;
}

void Triplet_Component_To_Row(std::string_view component, std::span<float, 3> row, std::string_view symbols) {
  row[0] = row[1] = row[2] = 0.0f;
  const std::string_view comp = vdl::Used(component);
  const std::vector<std::size_t> signs = Unquoted_Positions(comp, "+-");
  if (signs.size() > 3) return;

  // Terms start at every sign; a "+" goes with its cut, a "-" stays.
  std::vector<std::string> terms;
  std::size_t start = 0;
  for (std::size_t q : signs) {
    if (q == 0) continue;
    terms.emplace_back(comp.substr(start, q - start));
    start = q;
  }
  terms.emplace_back(comp.substr(start));

  const std::string sym = vdl::Padded(symbols, 3);
  std::array<bool, 3> taken{false, false, false};
  for (std::string& term : terms) {
    if (!term.empty() && term[0] == '+') term.erase(0, 1);
    term = Remove_Blanks(term);
    std::size_t j = 0;
    std::size_t at = std::string::npos;
    for (; j < 3; ++j)
      if ((at = term.find(sym[j])) != std::string::npos) break;
    if (j == 3) continue;  // a constant term
    if (taken[j]) {
      Illegal_Symbol(comp);
      return;
    }
    taken[j] = true;
    const bool next_is_slash = at + 1 < term.size() && term[at + 1] == '/';
    const bool unit_coefficient = (at == 0 && (term.size() == 1 || next_is_slash)) ||
                                  (at > 0 && term[at - 1] == '-' && next_is_slash);
    term.replace(at, 1, unit_coefficient ? "1" : "");
    Coefficient_Text_To_Real(term, row[j]);
  }
}

void Triplet_Text_To_Matrix(std::string_view text, Triplet_Matrix& matrix, std::string_view symbols) {
  Init_Err_Strings();
  const std::string_view t = vdl::Used(text);
  const std::size_t first = t.find(',');
  const std::size_t last = t.rfind(',');
  std::array<std::string, 3> parts;
  if (first == std::string_view::npos) {
    parts[2] = t;
  } else {
    parts[0] = t.substr(0, first);
    if (last != first) parts[1] = t.substr(first + 1, last - first - 1);
    parts[2] = t.substr(last + 1);
  }
  for (std::size_t i = 0; i < 3; ++i) Triplet_Component_To_Row(Remove_Blanks(parts[i]), matrix[i], symbols);
}

std::string Matrix_To_Triplet_Text(const Triplet_Matrix& matrix, std::string_view symbols) {
  const std::string sym = vdl::Padded(symbols, 3);
  std::string text;
  for (std::size_t i = 0; i < 3; ++i) {
    std::string component;
    for (std::size_t j = 0; j < 3; ++j) {
      std::string c = Real_To_Fraction(matrix[i][j]);
      if (!c.empty() && c[0] == '+') c.erase(0, 1);
      if (c == "0") continue;
      const bool negative = !c.empty() && c[0] == '-';
      const std::string magnitude = negative ? c.substr(1) : c;
      const std::size_t slash = magnitude.find('/');
      std::string term;
      if (slash == std::string::npos)
        term = magnitude == "1" ? std::string(1, sym[j]) : magnitude + sym[j];
      else if (magnitude.compare(0, slash, "1") == 0)
        term = sym[j] + magnitude.substr(slash);
      else
        term = magnitude.substr(0, slash) + sym[j] + magnitude.substr(slash);
      if (negative)
        term.insert(0, "-");
      else if (!component.empty() && matrix[i][j] > 0.0f)
        term.insert(0, "+");
      component += term;
    }
    text += component;
    if (i < 2) text += ",";
  }
  return text;
}

void Setting_Text_To_Transform(std::string_view text, Triplet_Matrix& matrix, std::span<float, 3> origin,
                               std::optional<std::string_view> symbols_and_separator) {
  Init_Err_Strings();
  const std::string setting = vdl::Padded(symbols_and_separator.value_or("abc;"), 4);
  const std::string symbols = setting.substr(0, 3);
  const char separator = setting[3];

  std::string work(vdl::Used(text));
  if (const std::size_t open = work.find('('); open != std::string::npos) work[open] = ' ';
  if (const std::size_t close = work.find(')'); close != std::string::npos) work[close] = ' ';
  To_Lower(work);
  work = Left_Adjusted(work);

  const std::size_t at = work.find(separator);
  if (at == std::string::npos) {
    Set_Err_Strings(" No appropriate separator (" + std::string(1, separator) +
                    ") is present in the input string:" + std::string(vdl::Used(text)));
    return;
  }
  const std::string before = work.substr(0, at);
  const std::string after = work.substr(at + 1);
  const bool matrix_first = before.find(symbols[0]) != std::string::npos;
  const std::string& matrix_part = matrix_first ? before : after;
  const std::string origin_part(vdl::Used(matrix_first ? after : before));

  Triplet_Text_To_Matrix(matrix_part, matrix, symbols);
  if (Err_Strings) Set_Err_Strings(" Bad matrix setting...: " + Err_Strings_Mess);

  const std::vector<std::size_t> commas = Unquoted_Positions(origin_part, ",");
  if (origin_part.empty() || commas.size() != 2) {
    Set_Err_Strings(" Bad origin setting...: " + origin_part);
    return;
  }
  // The origin is read with a clean state so that its failure can be told
  // apart; an error of the matrix part stays when the origin reads well.
  const bool matrix_failed = Err_Strings;
  const std::string matrix_message = Err_Strings_Mess;
  Init_Err_Strings();
  const std::size_t bounds[4] = {0, commas[0] + 1, commas[1] + 1, origin_part.size() + 1};
  for (std::size_t k = 0; k < 3; ++k)
    Coefficient_Text_To_Real(std::string_view(origin_part).substr(bounds[k], bounds[k + 1] - 1 - bounds[k]),
                             origin[k]);
  if (Err_Strings)
    Set_Err_Strings(" Bad origing setting...: " + Err_Strings_Mess + " :: " + origin_part);
  else if (matrix_failed)
    Set_Err_Strings(matrix_message);
}

}  // namespace vdl::strings
