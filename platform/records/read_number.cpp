/*
 * Decimal text becomes a binary value in two steps. Split walks the text once and fills
 * Number_Parts, keeping the significand's digits without their point, and Decimal_To_Binary joins
 * those digits to a power of ten that its caller has worked out. A caller here passes the exponent
 * less the digits after the point, so "1.25e3" becomes 125 and 1. The words for infinity and NaN
 * go through Special_Real instead, since Split refuses them. Read_Plain_Reals skips both steps for
 * simple fields and converts their text directly.
 */
#include "platform/records/read_number.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace records {

namespace {

// Exponents stop growing here, however many digits are written, so that one more digit, or twice
// the limit in Decimal_To_Binary, stays well within 64 bits.
constexpr std::int64_t Exponent_Limit = 1000000000;

bool Is_Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The number after an exponent letter or sign, from text[i]; blanks as in
// the significand (list values have none).
bool Exponent_Part(std::string_view text, std::size_t i, bool blank_zero, bool fixed, Number_Parts& p) {
  auto skip = [&] {
    while (fixed && !blank_zero && i < text.size() && text[i] == ' ') ++i;
  };
  // Passes over blanks between the exponent letter and its sign or digits, as in "1.5E -3". With
  // blank_zero they are left for the loop below, which reads them as zero digits, so a sign after
  // them fails.
  skip();
  bool minus = false;
  bool sign = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-', sign = true;
  // In a field, an exponent sign with only blanks after it is a zero exponent
  // ("1.5- "); a sign or a letter that ends the field is a bad value.
  const bool blanks_after_sign = fixed && sign && i < text.size();
  std::int64_t e = 0;
  bool any = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (fixed && c == ' ') {
      if (!blank_zero) continue;
      c = '0';
    }
    if (!Is_Digit(c)) return false;
    any = true;
    e = std::min(e * 10 + (c - '0'), Exponent_Limit);
  }
  // gfortran takes an exponent of at most four digits' worth in a field.
  if (!any && blanks_after_sign) any = true;
  // Only a field has the bound of 9999; a list value may go beyond it, up to Exponent_Limit.
  if (!any || (fixed && e > 9999)) return false;
  p.has_exponent = true;
  p.exponent = minus ? -e : e;
  return true;
}

// Collects the significand, then leaves the rest to Exponent_Part. "12.50" gives the digits "1250"
// with after_point 2. With blank_zero a blank counts as a digit on either side of the point, so
// "15 " gives "150". The parts may be half filled when the result is false.
bool Split(std::string_view text, bool blank_zero, bool fixed, Number_Parts& p) {
  p = Number_Parts{};
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) p.minus = text[i++] == '-';
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (fixed && c == ' ') {
      if (!blank_zero) continue;
      c = '0';
    }
    if (Is_Digit(c)) {
      p.digits += c;
      if (p.has_point) ++p.after_point;
    } else if (c == '.') {
      if (p.has_point) return false;
      p.has_point = true;
    } else {
      break;
    }
  }
  // A field of blanks or a lone point goes on with no digits, which Decimal_To_Binary makes zero.
  if (!fixed && p.digits.empty()) return false;
  if (i == text.size()) return true;
  const char c = Upper(text[i]);
  if (c == 'E' || c == 'D' || c == 'Q') return Exponent_Part(text, i + 1, blank_zero, fixed, p);
  // Without a letter the sign itself starts the exponent, so i is not moved past it: "1.5-3" is
  // 1.5E-3.
  if (c == '+' || c == '-') return Exponent_Part(text, i, blank_zero, fixed, p);
  return false;
}

}  // namespace

bool Split_Fixed_Field(std::string_view text, bool blank_zero, Number_Parts& parts) {
  return Split(text, blank_zero, true, parts);
}

bool Split_List_Real(std::string_view text, Number_Parts& parts) { return Split(text, false, false, parts); }

// An ordinary number leaves word empty and returns false with value untouched. Text after a
// recognised word also gives false, but value has been set by then, so it counts only when the
// result is true.
bool Special_Real(std::string_view text, double& value) {
  std::size_t i = 0;
  bool minus = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
  std::string word;
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) word += Upper(text[i++]);
  if (word == "NAN") {
    if (i < text.size() && text[i] == '(') {
      const std::size_t close = text.find(')', i);
      if (close == std::string_view::npos) return false;
      i = close + 1;
    }
    value = std::numeric_limits<double>::quiet_NaN();
  } else if (word == "INF" || word == "INFINITY") {
    value = std::numeric_limits<double>::infinity();
  } else {
    return false;
  }
  for (; i < text.size(); ++i)
    if (text[i] != ' ') return false;
  if (minus) value = -value;
  return true;
}

// Values are stored field by field, so a false result can leave the first ones already set.
bool Read_Plain_Reals(std::string_view record, std::span<const Real_Field> fields, std::span<float> values) {
  if (values.size() < fields.size()) return false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Real_Field& f = fields[i];
    // The start is tested first, so the subtraction cannot wrap around.
    if (f.at > record.size() || f.width > record.size() - f.at) return false;
    std::string_view text = record.substr(f.at, f.width);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(' ') + 1 - first);
    if (text.front() == '+') text.remove_prefix(1);
    std::size_t k = !text.empty() && text.front() == '-' ? 1 : 0;
    bool digit = false, point = false;
    for (; k < text.size(); ++k) {
      if (Is_Digit(text[k])) {
        digit = true;
      } else if (text[k] == '.' && !point) {
        point = true;
      } else {
        return false;
      }
    }
    // Without a point, "123" under two decimals would mean 1.23, which the direct conversion below
    // cannot know.
    if (!digit || (!point && f.decimals != 0)) return false;
    float v = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc{} || end != text.data() + text.size()) return false;
    values[i] = v;
  }
  return true;
}

// The text handed on has no point, as in "-1250e-2" for -12.50, so the decimal point of the C
// locale has no effect on it.
double Decimal_To_Binary(const Number_Parts& parts, std::int64_t shift, bool single) {
  const std::size_t first = parts.digits.find_first_not_of('0');
  if (first == std::string::npos) return parts.minus ? -0.0 : 0.0;
  // Beyond these exponents every value is infinite or zero; the limit keeps
  // the text short and its number in range.
  shift = std::clamp<std::int64_t>(shift, -2 * Exponent_Limit, 2 * Exponent_Limit);
  std::string text = parts.minus ? "-" : "";
  text.append(parts.digits, first);
  text += 'e';
  text += std::to_string(shift);
  // Going through strtod and narrowing would round twice and could miss the nearest float.
  if (single) return static_cast<double>(std::strtof(text.c_str(), nullptr));
  return std::strtod(text.c_str(), nullptr);
}

bool Lost_Below(const Number_Parts& parts, double value) {
  return value == 0.0 && parts.digits.find_first_not_of('0') != std::string::npos;
}

bool Holds_As_Written(std::string_view text, double value) {
  if (!std::isfinite(value) || std::abs(value) > Largest_Input_Real) return false;
  // Most values end here without their text being parsed again; only one that is zero as a float
  // needs its digits looked at.
  if (value != 0.0 && static_cast<float>(value) != 0.0f) return true;
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return true;
  text = text.substr(first, text.find_last_not_of(' ') + 1 - first);
  Number_Parts parts;
  if (!Split_List_Real(text, parts)) return false;
  // Zero, or a double below the smallest float: held only when every digit
  // written is a zero.
  return !Lost_Below(parts, 0.0);
}

bool Read_Whole_Real(std::string_view text, double& value, bool single) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(' ') + 1 - first);
  Number_Parts parts;
  if (!Split_List_Real(text, parts)) return false;
  const double v = Decimal_To_Binary(parts, parts.exponent - parts.after_point, single);
  if (!std::isfinite(v) || std::abs(v) > Largest_Input_Real || Lost_Below(parts, v)) return false;
  value = v;
  return true;
}

bool Past_Input_Reals(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(' ') + 1 - first);
  Number_Parts parts;
  if (!Split_List_Real(text, parts)) return false;
  // Converted as a double, so that 1e39 stays finite and is told apart from 1e20 by the float
  // limit below.
  const double v = std::abs(Decimal_To_Binary(parts, parts.exponent - parts.after_point, false));
  return v > Largest_Input_Real && v <= std::numeric_limits<float>::max();
}

bool Number_Not_Held(std::string_view word) {
  double v = 0;
  Number_Parts parts;
  if (Special_Real(word, v)) return true;
  // A word that does not split, such as "12x", gives false and can still be taken as text. The
  // value read into v is discarded.
  return Split_List_Real(word, parts) && !Read_Whole_Real(word, v, true);
}

}  // namespace records
