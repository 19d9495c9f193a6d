#include "vdl/strings/numbers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/kept_values.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::strings {

namespace {

constexpr std::string_view Mess_Not_A_Number = "The variable cannot be computed as a number in GETNUM ";
constexpr std::string_view Mess_Digits = "Limits of digit variable exceeded in GETNUM";
constexpr std::string_view Mess_Getnum_Room = "Dimension of arrays exceeded in GETNUM";
constexpr std::string_view Mess_Blank = "Blank line";
constexpr std::string_view Mess_Standard = "Wrong format using Standard values";
constexpr std::string_view Mess_Bad = "Bad format";
constexpr std::string_view Mess_Sigmas_Room = "Dimension of arrays exceeded in Get_Numbers_Sigmas";
constexpr std::string_view Mess_Format = "Illegal format string passed to subroutine:  NumCol_from_NumFmt";

// An exponent beyond this gives infinity or zero in any case; capping it
// keeps the digit-by-digit reading of the exponent within 32 bits.
constexpr std::int32_t Max_Exponent = 100000;

// 10^e (e >= 0) formed in extended precision by repeated squaring.
long double Extended_Power_Of_Ten(std::int32_t e) {
  long double base = 10.0L, p = 1.0L;
  for (std::uint32_t n = static_cast<std::uint32_t>(std::max(e, 0)); n != 0; n >>= 1) {
    if (n & 1u) p *= base;
    if (n > 1) base *= base;
  }
  return p;
}

// 10^e (e >= 0) rounded once to a real; infinity when it is beyond the reals.
float Power_Of_Ten(std::int32_t e) {
  const long double p = Extended_Power_Of_Ten(e);
  if (p > static_cast<long double>(std::numeric_limits<float>::max()))
    return std::numeric_limits<float>::infinity();
  return static_cast<float>(p);
}

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// value x 10^-e where 10^e is beyond the reals (e > 38): formed in extended
// precision and rounded once, so that a value the reals hold below their
// smallest normal one (1.5e-40, a subnormal) is kept, and one below every
// real comes out as zero.
float Below_Reals(float value, std::int32_t e) {
  return static_cast<float>(static_cast<long double>(value) / Extended_Power_Of_Ten(e));
}

// Reads one upper-cased word as a number. Returns the failure message, or an
// empty view on success.
std::string_view Read_Word(std::string_view written, float& real, std::int32_t& integer) {
  // A D or Q exponent ("8.482D0") stands for an E one, as in a list-directed
  // read: after a digit or a point and before digits (with their sign), so
  // that a word ("3D") is not made a number.
  std::string exponent_e(written);
  for (std::size_t i = 1; i + 1 < exponent_e.size(); ++i) {
    const char before = exponent_e[i - 1];
    const std::size_t digit = exponent_e[i + 1] == '+' || exponent_e[i + 1] == '-' ? i + 2 : i + 1;
    if ((exponent_e[i] == 'D' || exponent_e[i] == 'Q') && (Is_Digit(before) || before == '.') &&
        digit < exponent_e.size() && Is_Digit(exponent_e[digit]))
      exponent_e[i] = 'E';
  }
  // A leading plus sign is the sign of a positive number, as in a
  // list-directed read.
  std::string_view word = exponent_e;
  if (word.size() > 1 && word[0] == '+' && word[1] != '-' && word[1] != '+') word.remove_prefix(1);
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    const bool ok = Is_Digit(c) || c == '.' || c == '-' || c == 'E' ||
                    (c == '+' && i > 0 && word[i - 1] == 'E');
    if (!ok) return Mess_Not_A_Number;
  }
  const bool negative = !word.empty() && word[0] == '-';
  const std::size_t start = negative ? 1 : 0;
  const std::size_t e_pos = word.find('E');
  const std::size_t mant_end = e_pos == std::string_view::npos ? word.size() : e_pos;
  const std::size_t point = std::min(word.find('.'), mant_end);

  float sum = 0.0f;
  bool digit_not_zero = false;
  std::int64_t whole = 0;  // saturates just past the 32-bit range
  if (mant_end > start) {
    std::int64_t k = static_cast<std::int64_t>(point) - static_cast<std::int64_t>(start) - 1;
    const std::int64_t integer_digits = k + 1;
    std::int64_t digits = 0;
    for (std::size_t i = start; i < mant_end; ++i) {
      const char c = word[i];
      if (c == '.') continue;
      if (!Is_Digit(c)) return Mess_Digits;
      const int d = c - '0';
      digit_not_zero = digit_not_zero || d != 0;
      // The weight of the digit is 10 raised to the real power k.
      const auto kk = static_cast<float>(std::clamp<std::int64_t>(k, -Max_Exponent, Max_Exponent));
      sum = sum + static_cast<float>(d) * std::pow(10.0f, kk);
      --k;
      if (digits < integer_digits) whole = std::min<std::int64_t>(whole * 10 + d, std::int64_t{1} << 31);
      ++digits;
    }
  }

  std::int32_t e = 0;
  bool e_negative = false;
  if (e_pos != std::string_view::npos) {
    std::size_t i = e_pos + 1;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) {
      e_negative = word[i] == '-';
      ++i;
    }
    for (; i < word.size(); ++i) {
      if (!Is_Digit(word[i])) return Mess_Digits;
      e = std::min(e * 10 + (word[i] - '0'), Max_Exponent);
    }
  }

  const std::int64_t signed_whole = negative ? -whole : whole;
  integer = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      signed_whole, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  real = negative ? -sum : sum;
  if (real != 0.0f && e != 0) {
    const float p = Power_Of_Ten(e);
    if (e_negative && std::isinf(p))
      real = Below_Reals(real, e);
    else
      real = e_negative ? real * (1.0f / p) : real * p;
  }
  // A number beyond the reals, or one whose square is ("1e20": it gives no
  // finite result), or lost below the smallest of them ("1e-400" is no
  // zero), is no value of any field.
  if (!std::isfinite(real) || std::abs(real) > records::Largest_Input_Real ||
      (real == 0.0f && digit_not_zero))
    return Mess_Not_A_Number;
  return {};
}

}  // namespace

bool Whole_Number(float real, std::int32_t integer) {
  return std::abs(real) < 2147483648.0f && real == static_cast<float>(integer);
}

namespace {

// Reads a word (a value or a sigma text) that must give exactly one number.
bool Read_One(std::string_view text, float& value) {
  float r[1];
  std::int32_t i[1];
  std::int32_t n = 0;
  GETNUM(text, r, i, n);
  if (Err_Strings || n != 1) return false;
  value = r[0];
  return true;
}

// Steps of the reading of values with standard deviations after the error
// state has been cleared and the arrays zeroed.
void Read_Values_Sigmas(std::string_view line, std::span<float> values, std::span<float> sigmas,
                        std::int32_t& count) {
  const std::size_t capacity = std::min(values.size(), sigmas.size());
  if (vdl::Used(line).empty()) {
    Set_Err_Strings(Mess_Blank);
    return;
  }
  std::string rest(line.substr(0, std::min(Comment_Start(line), line.size())));
  std::replace(rest.begin(), rest.end(), '\t', ' ');

  for (;;) {
    std::string word;
    Cut_First_Word(rest, nullptr, &word, nullptr);
    if (word.empty()) return;
    const std::size_t open = word.find('(');
    const std::size_t close = word.find(')');
    const bool has_open = open != std::string::npos, has_close = close != std::string::npos;
    if ((has_open && (!has_close || close < open)) || (!has_open && has_close)) {
      Set_Err_Strings(Mess_Standard);
      return;
    }
    const std::string_view value_text = std::string_view(word).substr(0, has_open ? open : word.size());
    float value = 0.0f;
    if (!Read_One(value_text, value)) {
      Set_Err_Strings(Mess_Bad);
      return;
    }
    if (static_cast<std::size_t>(count) >= capacity) {
      Set_Err_Strings(Mess_Sigmas_Room);
      return;
    }
    values[static_cast<std::size_t>(count)] = value;
    ++count;
    if (!has_open) continue;

    float sigma = 0.0f;
    if (!Read_One(std::string_view(word).substr(open + 1, close - open - 1), sigma)) {
      Set_Err_Strings(Mess_Bad);
      return;
    }
    // Scale: the characters between the decimal point and the "(".
    const std::size_t point = value_text.find('.');
    const std::int32_t d = point == std::string_view::npos ? 0 : static_cast<std::int32_t>(open - point - 1);
    sigmas[static_cast<std::size_t>(count - 1)] = sigma / Power_Of_Ten(d);
  }
}

void Zero(std::span<float> a) { std::fill(a.begin(), a.end(), 0.0f); }
void Zero(std::span<std::int32_t> a) { std::fill(a.begin(), a.end(), 0); }

struct Key_Match {
  std::int32_t index = 0;  // 1-based; 0 when no line holds the key
  std::string following;   // the text after the key's word, left-adjusted
};

// The search shared by the Find_Key_ routines. lowered chooses whether the
// following text comes from the lower-cased line or the line as written.
Key_Match Search_Key(std::span<const std::string> lines, std::int32_t first, std::int32_t last,
                     std::string_view key, char comment, bool lowered) {
  Key_Match match;
  const std::int64_t lo = std::max<std::int32_t>(first, 1);
  const std::int64_t hi = std::min<std::int64_t>(last, static_cast<std::int64_t>(lines.size()));

  // Left-adjust the key: its leading blanks move to its end.
  std::size_t lead = 0;
  while (lead < key.size() && key[lead] == ' ') ++lead;
  std::string k(key.substr(lead));
  k.append(lead, ' ');
  To_Lower(k);

  for (std::int64_t n = lo; n <= hi; ++n) {
    std::string_view raw = vdl::Used(lines[static_cast<std::size_t>(n - 1)]);
    std::size_t skip = 0;
    while (skip < raw.size() && raw[skip] == ' ') ++skip;
    const std::string copy(raw.substr(skip));
    if (copy.empty() || copy[0] == '!' || (comment != ' ' && copy[0] == comment)) continue;
    // Blank padding far enough for the key's trailing blanks.
    const std::string lower = vdl::Padded(Lower_Copy(copy), copy.size() + k.size());
    const std::size_t q = lower.find(k);
    if (q == std::string::npos) continue;
    std::string from = lowered ? lower.substr(q) : copy.substr(std::min(q, copy.size()));
    Cut_First_Word(from, nullptr, nullptr, nullptr);
    match.index = static_cast<std::int32_t>(n);
    match.following = std::move(from);
    return match;
  }
  return match;
}

}  // namespace

// ---------------------------------------------------------------------------

std::string_view GETNUM_Failure(std::string_view line, std::span<float> reals,
                                std::span<std::int32_t> integers, std::int32_t& count) {
  count = 0;
  Zero(reals);
  Zero(integers);
  const std::size_t capacity = std::min(reals.size(), integers.size());

  // A tab separates numbers as a blank does.
  std::string work = Upper_Copy(line);
  std::replace(work.begin(), work.end(), '\t', ' ');
  for (;;) {
    std::string word;
    Cut_First_Word(work, nullptr, &word, nullptr);
    if (word.empty()) return {};
    float real = 0.0f;
    std::int32_t integer = 0;
    if (const std::string_view failure = Read_Word(word, real, integer); !failure.empty()) return failure;
    if (static_cast<std::size_t>(count) >= capacity) return Mess_Getnum_Room;
    reals[static_cast<std::size_t>(count)] = real;
    integers[static_cast<std::size_t>(count)] = integer;
    ++count;
  }
}

std::string Failed_Word(std::string_view line, std::int32_t count) {
  std::string words(line), word;
  std::replace(words.begin(), words.end(), '\t', ' ');
  for (std::int32_t k = 0; k <= count; ++k) Cut_First_Word(words, nullptr, &word, nullptr);
  return word;
}

void GETNUM(std::string_view line, std::span<float> reals, std::span<std::int32_t> integers,
            std::int32_t& count) {
  Init_Err_Strings();
  if (const std::string_view failure = GETNUM_Failure(line, reals, integers, count); !failure.empty())
    Set_Err_Strings(failure);
}

std::size_t Comment_Start(std::string_view text, std::string_view marks) {
  // A later mark counts only when the text holds none of an earlier one.
  for (const char mark : marks)
    if (const std::size_t at = text.find(mark); at != std::string_view::npos) return at;
  return std::string_view::npos;
}

namespace {

// Where the comment of text begins at a mark glued to a value (no blank
// before it), npos when it begins otherwise or the text holds none.
std::size_t Glued_Mark(std::string_view text, std::string_view marks) {
  const std::size_t comment = Comment_Start(text, marks);
  if (comment == std::string_view::npos || comment == 0 || text[comment - 1] == ' ' ||
      text[comment - 1] == '\t')
    return std::string_view::npos;
  return comment;
}

}  // namespace

std::string Glued_Comment_Note(std::string_view text, std::string_view marks) {
  const std::size_t comment = Glued_Mark(text, marks);
  if (comment == std::string_view::npos) return {};
  const std::size_t blank = text.find_last_of(" \t", comment);
  const std::size_t from = blank == std::string_view::npos ? 0 : blank + 1;
  const std::size_t end = std::min(text.find_first_of(" \t", comment), text.size());
  return " (the '" + std::string(1, text[comment]) + "' of '" + std::string(text.substr(from, end - from)) +
         "' begins a comment)";
}

std::string Missing_Value(std::string_view text, std::size_t index, std::string_view name,
                          std::string_view marks) {
  const std::string value = "value " + std::to_string(index + 1);
  return (name.empty() ? value : "the " + std::string(name) + " (" + value + ")") + " is missing" +
         Glued_Comment_Note(text, marks);
}

bool Values_After_Glued_Comment(std::string_view values, std::string_view marks) {
  const std::size_t comment = Glued_Mark(values, marks);
  if (comment == std::string_view::npos) return false;
  const std::size_t end = values.find_first_of(" \t", comment);
  if (end == std::string_view::npos) return false;
  std::string after(values.substr(end)), word;
  Cut_First_Word(after, nullptr, &word);
  if (word.empty()) return false;
  // The word read as GETNUM reads it, the error state kept as it was.
  const bool err = Err_Strings;
  const std::string mess = Err_Strings_Mess;
  std::array<float, 1> r{};
  std::array<std::int32_t, 1> i{};
  std::int32_t n = 0;
  const bool number = GETNUM_Failure(word, r, i, n).empty() && n == 1;
  Err_Strings = err;
  Err_Strings_Mess = mess;
  return number;
}

std::string Value_Field(std::span<const std::string_view> fields, std::int32_t k) {
  const auto at = static_cast<std::size_t>(k);
  return at < fields.size() ? "the " + std::string(fields[at]) + " (value " + std::to_string(k + 1) + ")"
                            : "value " + std::to_string(k + 1);
}

std::string Missing_Value(std::string_view values, std::span<const std::string_view> fields,
                          std::int32_t count, std::string_view marks) {
  return Value_Field(fields, count) + " is missing" + Glued_Comment_Note(values, marks);
}

void Get_Numbers_Sigmas(std::string_view line, std::span<float> values, std::span<float> sigmas,
                        std::int32_t& count) {
  Zero(values);
  Zero(sigmas);
  count = 0;
  Init_Err_Strings();
  Read_Values_Sigmas(line, values, sigmas, count);
}

void Find_Key_Text(std::span<const std::string> lines, std::int32_t& first, std::int32_t last,
                   std::string_view key, std::string& text, std::size_t text_length, char comment) {
  text.clear();
  const Key_Match m = Search_Key(lines, first, last, key, comment, false);
  if (m.index == 0) return;
  text = vdl::Fit(m.following, text_length);
  first = m.index;
}

void Find_Key_Numbers(std::span<const std::string> lines, std::int32_t& first, std::int32_t last,
                      std::string_view key, std::string& text, std::size_t text_length, char comment) {
  Find_Key_Text(lines, first, last, key, text, text_length, comment);
}

void Find_Key_Numbers(std::span<const std::string> lines, std::int32_t& first, std::int32_t last,
                      std::string_view key, std::string& text, std::span<float> reals,
                      std::span<std::int32_t> integers, std::int32_t& count, std::size_t text_length,
                      char comment) {
  Zero(reals);
  Zero(integers);
  count = 0;
  Find_Key_Text(lines, first, last, key, text, text_length, comment);
  if (!text.empty()) GETNUM(text, reals, integers, count);
}

void Find_Key_Numbers_Text(std::span<const std::string> lines, std::int32_t& first, std::int32_t last,
                           std::string_view key, std::span<float> reals, std::span<std::int32_t> integers,
                           std::int32_t& count, char comment, std::string* text, std::size_t text_length) {
  Zero(reals);
  Zero(integers);
  count = 0;
  const Key_Match m = Search_Key(lines, first, last, key, comment, true);
  if (m.index == 0) return;
  GETNUM(m.following, reals, integers, count);
  if (text) *text = vdl::Fit(m.following, text_length);
  if (!Err_Strings) first = m.index;
}

void Find_Key_Numbers_Sigmas(std::span<const std::string> lines, std::int32_t& first, std::int32_t last,
                             std::string_view key, std::span<float> values, std::span<float> sigmas,
                             std::int32_t& count, char comment) {
  Zero(values);
  Zero(sigmas);
  count = 0;
  const Key_Match m = Search_Key(lines, first, last, key, comment, true);
  if (m.index == 0) return;
  Init_Err_Strings();
  Read_Values_Sigmas(m.following, values, sigmas, count);
  if (!Err_Strings) first = m.index;
}

// ---------------------------------------------------------------------------

void NumCol_from_NumFmt(std::string_view format, std::int32_t& columns) {
  columns = 0;
  std::string f = Remove_Blanks(Upper_Copy(format));
  f = f.size() >= 2 ? f.substr(1, f.size() - 2) : std::string();

  std::int64_t total = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = f.find(',', from);
    std::string field = f.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    field = field.substr(0, std::min<std::size_t>(field.size(), 10));
    field = field.substr(0, field.find('.'));
    const std::size_t letter = field.find_first_of("FIGEX");
    if (letter == std::string::npos) {
      columns = 0;
      Set_Err_Strings(Mess_Format);
      return;
    }
    const bool pair = letter > 0 && field[letter] != 'X';
    field[letter] = ' ';
    std::int32_t a = 0, b = 0;
    std::int64_t add = 0;
    if (pair) {
      if (records::Read_List(field, {records::Target(a), records::Target(b)}) == records::Ok)
        add = static_cast<std::int64_t>(a) * b;
    } else {
      if (records::Read_List(field, {records::Target(a)}) == records::Ok) add = a;
    }
    total = std::clamp<std::int64_t>(total + add, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  columns = static_cast<std::int32_t>(total);
  if (columns == 0) Set_Err_Strings(Mess_Format);
}

// ---------------------------------------------------------------------------

namespace {

// Text of a value written in free form, without its surrounding blanks.
std::string Free_Form(const records::Item& item) {
  const std::string s = records::Write_List({item});
  const std::size_t k = s.find_first_not_of(' ');
  return k == std::string::npos ? std::string() : std::string(vdl::Used(s.substr(k)));
}

std::string Left_Adjust(std::string_view s) {
  const std::size_t k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string() : std::string(vdl::Used(s.substr(k)));
}

std::string Written(std::string_view format, float value) {
  const std::vector<std::string> r = records::Write_Formatted(format, {value});
  return r.empty() ? std::string() : r.front();
}

std::string Signed_Blank(std::string s, std::size_t text_length) {
  if (s.empty() || s[0] != '-') s.insert(s.begin(), ' ');
  return vdl::Fit(s, text_length);
}

}  // namespace

namespace {

// The decimals of a standard deviation: the first that leave it 2 or more
// in units of the last.
std::int32_t Sigma_Decimals(float sigma) {
  std::int32_t n = 0;
  float s = std::fabs(sigma);
  while (s < 2.0f) {
    s = s * 10.0f;
    ++n;
  }
  return n;
}

std::string Fixed_Text(float value, std::int32_t decimals) {
  const auto L = static_cast<std::int32_t>(Free_Form(records::Item(value)).size());
  const std::int32_t w = std::max(L, decimals + 6) + 2;
  std::string text = Left_Adjust(
      Written("(f" + std::to_string(w) + "." + std::to_string(decimals) + ")", value));
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

std::int32_t Kept_Decimals(float value, std::int32_t at_least) {
  const std::int32_t from = std::clamp<std::int32_t>(at_least, 0, Max_Kept_Decimals);
  if (!std::isfinite(value)) return from;
  // Read back as the readers of the suite read it (GETNUM), the error state
  // left as it was; the first that gives the value, else the nearest.
  const bool err = Err_Strings;
  const std::string mess = Err_Strings_Mess;
  std::int32_t best = from;
  float best_miss = std::numeric_limits<float>::infinity();
  for (std::int32_t d = from; d <= Max_Kept_Decimals; ++d) {
    float back = 0.0f;
    if (!Read_One(Fixed_Text(value, d), back)) continue;
    const float miss = std::fabs(back - value);
    if (miss < best_miss) best_miss = miss, best = d;
    if (miss == 0.0f) break;
  }
  Err_Strings = err;
  Err_Strings_Mess = mess;
  return best;
}

std::string Format_Value_Sigma_Kept(float value, float sigma, std::size_t text_length) {
  constexpr std::int32_t Plain_Decimals = 5;
  const bool alone = std::isnan(sigma) || std::fabs(sigma) < 1.0e-7f;
  if (!std::isfinite(value) || std::fabs(value) > 999999.0f)
    return Format_Value_Sigma(value, sigma, text_length);
  const std::int32_t d = Kept_Decimals(value, alone ? Plain_Decimals : Sigma_Decimals(sigma));
  std::string text = Fixed_Text(value, d);
  if (!alone) {
    const double scaled = std::fabs(static_cast<double>(sigma)) * std::pow(10.0, d);
    const long long digits = scaled < 9.0e17 ? std::llround(scaled) : 900000000000000000LL;
    text += "(" + std::to_string(digits) + ")";
  }
  return Signed_Blank(vdl::Fit(text, text_length), text_length);
}

std::string Format_Value_Sigma(float value, float sigma, std::size_t text_length) {
  if (std::isnan(sigma) || std::fabs(sigma) < 1.0e-7f) {
    const std::string alone = std::fabs(value) > 999999.0f ? Free_Form(records::Item(value))
                                                           : Written("(F16.5)", value);
    return Signed_Blank(vdl::Fit(Left_Adjust(alone), text_length), text_length);
  }

  // Decimals from the standard deviation; its digits are the nearest integer
  // to the scaled value (saturated at the largest integer).
  std::int32_t n = 0;
  float s = std::fabs(sigma);
  while (s < 2.0f) {
    s = s * 10.0f;
    ++n;
  }
  const std::int32_t digits_value = s < 2147483648.0f ? static_cast<std::int32_t>(std::lround(s))
                                                      : std::numeric_limits<std::int32_t>::max();

  const auto L = static_cast<std::int32_t>(Free_Form(records::Item(value)).size());
  const std::int32_t w = L - n < 6 ? n + 6 : L;
  const std::string format = "(f" + std::to_string(w) + "." + std::to_string(n) + ")";
  std::string text = Left_Adjust(Written(format, value));
  if (!text.empty() && text.back() == '.') text.pop_back();
  text = vdl::Fit(text, text_length);

  // The "(" goes after the used part; room is what is left for the digits
  // before a closing ")", keeping one column for the blank that stands in
  // front of a value without a minus sign, so that the ")" is never cut.
  const std::size_t used = text.size();
  const std::int64_t h = static_cast<std::int64_t>(used) + 1;
  const std::int64_t lead = !text.empty() && text[0] == '-' ? 0 : 1;
  const std::int64_t room = text_length == Unlimited ? std::numeric_limits<std::int64_t>::max()
                                                     : static_cast<std::int64_t>(text_length) - h - 1 - lead;
  const std::string digits = Remove_Blanks(Free_Form(records::Item(digits_value)));

  std::string out;
  if (static_cast<std::int64_t>(digits.size()) <= room) {
    out = text + "(" + digits + ")";
  } else {
    out = text.substr(0, used > 0 ? used - 1 : 0) + "(";
    if (room > 0) out += digits.substr(0, static_cast<std::size_t>(room));
    out += ")";
  }
  return Signed_Blank(Remove_Blanks(vdl::Fit(out, text_length)), text_length);
}

}  // namespace vdl::strings
