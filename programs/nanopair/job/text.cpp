/*
 * Cleans and splits job texts, turns numbers into text and back, and reads data lines from files
 * and units. An argument goes through Squeeze_Blanks, then Split_At_Delimiter, which keeps the
 * escapes, and last Remove_Escapes; that order lets an escaped delimiter stay inside an argument.
 * The number readers share Read_Number and leave the caller's value alone on failure, with the
 * reason in status. The number writers share Written, apart from integers beyond 32 bits. Other
 * failures are told by a returned status, by a message on the screen or by ending the run.
 */
#include "nanopair/job/text.hpp"

#include <cmath>
#include <cstdlib>

#include "nanopair/job/fatal.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"

namespace nanopair::job {

namespace {

// Plain char may be signed, and a byte above 127 would then compare below 33 and be dropped with
// the control characters; the cast keeps the bytes of UTF-8 text.
unsigned char Code(char c) { return static_cast<unsigned char>(c); }

std::string Left(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Both); }

}  // namespace

bool Is_Letter_Char(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool Is_Digit_Char(char c) { return c >= '0' && c <= '9'; }

std::string Squeeze_Blanks(std::string_view text) {
  std::string out;
  bool in_run = true;  // leading blanks go
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!in_run) out.push_back(' ');
      in_run = true;
    } else if (Code(c) >= 33) {
      out.push_back(c);
      in_run = false;
    }
  }
  // A run at the end of the text has already put out its one blank, which goes here.
  return vdl::Trimmed(out, vdl::Trim::Trailing);
}

std::string Strip_Blanks(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (Code(c) >= 33) out.push_back(c);
  return out;
}

std::string Remove_Escapes(std::string_view text) {
  const std::string t = Left(text);
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\\') {
      // The index moves past the escaped character, so a doubled backslash gives one backslash and
      // does not escape what follows; a lone backslash at the end vanishes.
      if (i + 1 < t.size()) out.push_back(t[++i]);
    } else {
      out.push_back(t[i]);
    }
  }
  return Left(out);
}

namespace {

std::string Case_Unquoted(std::string_view text, bool upper) {
  std::string out = vdl::Trimmed(text, vdl::Trim::Trailing);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (c == '\'' || c == '"') {
      // The search is for the same kind of quote, so an apostrophe within double quotes does not
      // end the part. The loop resumes after the closing quote.
      const std::size_t close = out.find(c, i + 1);
      if (close == std::string::npos) break;
      i = close;
    } else if (upper && c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    } else if (!upper && c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

}  // namespace

std::string Upper_Unquoted(std::string_view text) { return Case_Unquoted(text, true); }

std::string Lower_Unquoted(std::string_view text) { return Case_Unquoted(text, false); }

void Delete_Substring(std::string& text, std::string_view substring) {
  // The text is blank-padded as far as the substring reaches.
  const std::string padded = text + std::string(substring.size(), ' ');
  // With the padding, "c " is found in "abc" at index 2. An empty substring would match at index
  // 0, hence its own case.
  const std::size_t at = substring.empty() ? std::string::npos : padded.find(substring);
  if (at == std::string::npos || at >= text.size()) return;
  // Trailing blanks of the substring count for the match but stay in the text: "b " taken from "ab
  // c" leaves "a c".
  text.erase(at, vdl::Trimmed(substring, vdl::Trim::Trailing).size());
  text = vdl::Trimmed(text, vdl::Trim::Trailing);
}

void Delete_All_Substrings(std::string& text, std::string_view substring) {
  if (vdl::Trimmed(substring, vdl::Trim::Both).empty()) return;
  // Runs until a pass no longer shortens the text. Each pass searches from the start, because a
  // removal can join a new match: "ab" taken from "aabb" leaves "ab", which the next pass removes.
  for (std::size_t before = text.size() + 1; text.size() < before;) {
    before = text.size();
    Delete_Substring(text, substring);
  }
}

void Split_At_Delimiter(std::string& text, std::string_view delimiters, std::string& before,
                        char* separator) {
  if (separator) *separator = ' ';
  text = Squeeze_Blanks(text);
  if (text.empty()) return;
  before.clear();
  std::size_t k = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      // Both characters of an escape are copied, so an escaped delimiter does not cut here and
      // Remove_Escapes can still resolve it later.
      before.push_back(c);
      if (i + 1 >= text.size()) {
        text.clear();
        return;
      }
      before.push_back(text[++i]);
    } else if (delimiters.find(c) != std::string_view::npos) {
      k = i;
      break;
    } else {
      before.push_back(c);
    }
  }
  before = vdl::Trimmed(before, vdl::Trim::Trailing);
  if (k == std::string::npos) {
    text.clear();
    return;
  }
  std::size_t rest = k + 1;
  char sep = text[k];
  // A blank before another delimiter belongs to that delimiter. With blank and comma as
  // delimiters, "a , b" is cut at the blank, but the separator becomes the comma and "b" is left;
  // otherwise the comma would yield an empty argument next. Looking one character ahead is enough
  // since the squeeze leaves no double blanks.
  if (sep == ' ' && k + 1 < text.size() && delimiters.find(text[k + 1]) != std::string_view::npos) {
    sep = text[k + 1];
    rest = k + 2;
  }
  if (separator) *separator = sep;
  text = Left(rest < text.size() ? std::string_view(text).substr(rest) : std::string_view());
}

std::vector<std::string> Split_Arguments(std::string_view text, std::string_view delimiters,
                                         std::size_t width) {
  std::string copy = Squeeze_Blanks(text);
  std::vector<std::string> args;
  // Each pass takes at least one character off the copy, so the loop ends. With a comma as
  // delimiter "a,,b" gives three arguments, the middle one empty, while "a," gives one.
  while (!copy.empty()) {
    std::string arg;
    Split_At_Delimiter(copy, delimiters, arg);
    args.push_back(vdl::Fit(Remove_Escapes(arg), width));
  }
  return args;
}

std::string Keep_Letters(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (Is_Letter_Char(c)) out.push_back(c);
  return out;
}

namespace {

// The number of a text as a double, with the status of the conversions.
bool Read_Number(std::string_view text, double& v, int32_t& status) {
  const std::string t = vdl::Trimmed(text, vdl::Trim::Trailing);
  // Catches texts such as "1.5E" before the list-directed read sees them. A hit in the search
  // means that t is not empty, so back() is valid.
  if (t.find_first_of("Ee") != std::string::npos && !Is_Digit_Char(t.back())) {
    status = Exponent_Without_Digits;
    return false;
  }
  status = records::Read_List(t, {v});
  return status == records::Ok;
}

// Largest magnitudes of the single-precision real and the integers.
constexpr double Max_Single = 3.4028234663852886e38;
// The nearest double to the largest 64-bit integer is 2^63, one too many, so the test against it
// has to be strict. The 32-bit limit below is exact in a double and may be reached.
constexpr double Max_Int8 = 9.223372036854776e18;
constexpr double Max_Int4 = 2147483647.0;

}  // namespace

void Text_To_Real_dp(std::string_view text, double& value, int32_t& status) {
  double v = 0.0;
  if (Read_Number(text, v, status)) value = v;
}

void Text_To_Real_sp(std::string_view text, float& value, int32_t& status) {
  double v = 0.0;
  if (!Read_Number(text, v, status)) return;
  // Tested on the double, since converting a value beyond the float range is undefined behaviour.
  if (std::fabs(v) > Max_Single)
    status = Out_Of_Range;
  else
    value = static_cast<float>(v);
}

// The negated comparison also sends a NaN to Out_Of_Range, so llround gets only values it can
// represent.
void Text_To_Int_i8(std::string_view text, int64_t& value, int32_t& status) {
  double v = 0.0;
  if (!Read_Number(text, v, status)) return;
  // 2^63 itself has no 64-bit integer either.
  if (!(std::fabs(v) < Max_Int8))
    status = Out_Of_Range;
  else
    value = std::llround(v);
}

// Adding half with the sign of v before the cast cuts the fraction rounds halves away from zero:
// 2.5 becomes 3 and -2.5 becomes -3.
void Text_To_Int_i4(std::string_view text, int32_t& value, int32_t& status) {
  double v = 0.0;
  if (!Read_Number(text, v, status)) return;
  if (!(std::fabs(v) <= Max_Int4))
    status = Out_Of_Range;
  else
    value = static_cast<int32_t>(v >= 0.0 ? v + 0.5 : v - 0.5);
}

namespace {

std::string Written(const records::Item& item, std::string_view format) {
  // The formatter is given the descriptors in brackets, "f10.4" as "(f10.4)".
  const std::string f = "(" + vdl::Trimmed(format, vdl::Trim::Trailing) + ")";
  return vdl::Trimmed(records::Formatted_Text(f, {item}), vdl::Trim::Both);
}

}  // namespace

std::string Number_To_Text_dp(double value, std::string_view format) { return Written(value, format); }

std::string Number_To_Text_sp(float value, std::string_view format) { return Written(value, format); }

std::string Number_To_Text_i4(int32_t value, std::string_view format) { return Written(value, format); }

std::string Number_To_Text_i8(int64_t value, std::string_view format) {
  if (value >= INT32_MIN && value <= INT32_MAX) return Written(static_cast<int32_t>(value), format);
  // A value beyond 32 bits in an Iw or Iw.m field of its own.
  const std::string f = vdl::Trimmed(format, vdl::Trim::Both);
  // atoi stops at the first character that is no digit, so "i12.5" gives 12. A format that does
  // not begin with i, or one of width 0, sets no limit and the digits are returned whole;
  // 12345678901 in "i8" gives eight asterisks.
  const int width = f.size() > 1 && (f[0] == 'i' || f[0] == 'I') ? std::atoi(f.c_str() + 1) : 0;
  const std::string digits = std::to_string(value);
  if (width > 0 && digits.size() > static_cast<std::size_t>(width))
    return std::string(static_cast<std::size_t>(width), '*');
  return digits;
}

namespace {

void Name_Value(int32_t unit, std::string_view name, const std::string& value) {
  records::Write_Record(unit, " " + vdl::Trimmed(name, vdl::Trim::Trailing) + " = " + value);
}

}  // namespace

void Write_Name_Value_dp(int32_t unit, std::string_view name, double value, std::string_view format) {
  Name_Value(unit, name, Trim_Trailing_Zeros(Number_To_Text_dp(value, format)));
}

void Write_Name_Value_sp(int32_t unit, std::string_view name, float value, std::string_view format) {
  Name_Value(unit, name, Trim_Trailing_Zeros(Number_To_Text_sp(value, format)));
}

// Integers bypass Trim_Trailing_Zeros, which would turn "100" into "1".
void Write_Name_Value_i8(int32_t unit, std::string_view name, int64_t value, std::string_view format) {
  Name_Value(unit, name, Number_To_Text_i8(value, format));
}

void Write_Name_Value_i4(int32_t unit, std::string_view name, int32_t value, std::string_view format) {
  Name_Value(unit, name, Number_To_Text_i4(value, format));
}

std::string Trim_Trailing_Zeros(std::string_view text) {
  // The exponent part keeps at most this many characters.
  constexpr std::size_t Exponent_Length = 10;
  std::string mantissa(text), exponent;
  // The exponent is set aside first, as its own zeros count: without this "1.5E+10" would lose its
  // last digit.
  if (const std::size_t p = mantissa.find_first_of("eE"); p != std::string::npos) {
    exponent = vdl::Trimmed(mantissa.substr(p, Exponent_Length), vdl::Trim::Trailing);
    mantissa.resize(p);
  }
  mantissa = vdl::Trimmed(mantissa, vdl::Trim::Trailing);
  const std::size_t last = mantissa.find_last_not_of('0');
  if (last != std::string::npos) mantissa.resize(mantissa[last] == '.' ? last + 2 : last + 1);
  // For "2." the resize above lengthens the text by a null character; this puts the zero in its
  // place and gives "2.0". For "2.000" it rewrites a zero already there.
  if (last != std::string::npos && mantissa[last] == '.') mantissa[last + 1] = '0';
  return mantissa + exponent;
}

std::string Shift_Text(std::string_view text, int32_t n, std::size_t length) {
  std::string t(text.substr(0, std::min(text.size(), length)));
  t.resize(length, ' ');
  const std::size_t k = static_cast<std::size_t>(std::abs(n));
  if (k >= length) return {};
  // At length 5, "abcde" becomes "  abc" for n = 2 and "cde" for n = -2; what passes either end is
  // lost.
  if (n > 0) t = std::string(k, ' ') + t.substr(0, length - k);
  if (n < 0) t = t.substr(k) + std::string(k, ' ');
  return vdl::Trimmed(t, vdl::Trim::Trailing);
}

std::string Insert_Text(std::string_view text, std::string_view insertion, std::size_t position,
                        std::size_t length) {
  std::string t(text.substr(0, std::min(text.size(), length)));
  if (position < 1 || position > length) return vdl::Trimmed(t, vdl::Trim::Trailing);
  // Padding first makes each position up to the length valid, also beyond the text's own end: "X"
  // at 4 of "ab" with length 5 gives "ab X".
  t.resize(length, ' ');
  const std::string ins = vdl::Trimmed(insertion, vdl::Trim::Trailing);
  t.insert(position - 1, ins);
  t.resize(length);
  return vdl::Trimmed(t, vdl::Trim::Trailing);
}

std::vector<std::string> Read_Data_Lines(const std::string& file) {
  std::vector<std::string> lines;
  const int status = records::Read_Text_Lines(file, lines);
  // The lines read before the long one are taken to be in the list, so its number is one more than
  // their count.
  if (status == records::Err_Long_Record)
    Stop_With_Message("Error reading the file: " + file + ": " +
                      records::Long_Line_Reason(static_cast<std::int64_t>(lines.size()) + 1));
  if (status != records::Ok)
    Stop_With_Message("Error opening the file: " + file + ": " +
                      (status == records::Err_Open ? records::Open_Failure_Reason()
                                                   : std::string(records::Status_Text(status))));
  return lines;
}

int32_t Read_Data_Line(int32_t unit, std::string& line) {
  for (;;) {
    std::string record;
    const int status = records::Read_Record(unit, record);
    // The way out when no data is left: line keeps its former content, and trailing comments or
    // blank records end in the status of the read.
    if (status != records::Ok) return status;
    record = vdl::Trimmed(record, vdl::Trim::Leading);
    if (!record.empty() && record[0] == '!') continue;
    record = vdl::Trimmed(record.substr(0, record.find('!')), vdl::Trim::Trailing);
    if (!vdl::Trimmed(record, vdl::Trim::Both).empty()) {
      line = record;
      return 0;
    }
  }
}

void Find_Matching_Delimiter(std::string_view text, std::size_t position, std::size_t& match) {
  const std::string t = vdl::Trimmed(text, vdl::Trim::Trailing);
  const char c = position >= 1 && position <= text.size() ? text[position - 1] : ' ';
  // A bracket and its partner share an index in the two strings, which is how the sought character
  // is found below.
  static constexpr std::string_view opening = "([{<", closing = ")]}>";
  const std::size_t open = opening.find(c), close = closing.find(c);
  if (open == std::string_view::npos && close == std::string_view::npos) {
    Screen(std::string(1, c) + " is not a valid delimiter");
    return;
  }
  const bool forward = open != std::string_view::npos;
  const char sought = forward ? closing[open] : opening[close];
  // Counts open brackets of this one kind; other kinds are ignored. In "(a(b)c)" from position 1
  // the count goes to 2 at 3, back to 1 at 5 and to 0 at 7, the match. Going backward, k stops at
  // 0 before it could wrap.
  int32_t count = 1;
  // 1-based positions from the next one on, forward or backward.
  for (std::size_t k = forward ? position + 1 : position - 1; k >= 1 && k <= t.size(); forward ? ++k : --k) {
    if (t[k - 1] == c) ++count;
    if (t[k - 1] == sought && --count == 0) {
      match = k;
      return;
    }
  }
  Screen(std::string(1, c) + " has no matching delimiter");
}

}  // namespace nanopair::job
