/*
 * Reads numbers from free-format lines into typed targets and words the messages that tell a user
 * what is wrong with a line. Read_Line_Values is the centre: it passes the text to the
 * list-directed read of the records layer and, when that fails, walks the text again to find the
 * value to blame. The other readers and verdicts build on its Values_Read, whose positions are
 * 1-based with 0 for none, and Values_Message turns one into a quoted line with a caret. Decimal
 * commas need checks of their own, because a list-directed read takes "0,25" as two values.
 * Targets may already be overwritten when a read is refused.
 */
#include "vdl/strings/values.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/records/list_read.hpp"
#include "platform/records/read_number.hpp"
#include "platform/records/text_line.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/numbers.hpp"

namespace vdl::strings {

namespace {

// Whether a byte is printable ASCII or a blank (a space or a tab).
bool Plain_Byte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 0x20 && u < 0x7F) || c == '\t';
}

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }
// Tabs stop at every eighth column, as editors show them.
constexpr std::size_t Tab_Stop = 8;

// "/" is left out on purpose: it ends the list of values, and the scans that call this test for it
// separately.
bool Separates(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; }

}  // namespace

std::string Free_Format_Line(std::string_view line, bool first, bool tab_stops) {
  line = records::Text_Line(line, first);
  std::string s;
  s.reserve(line.size());
  for (char c : line) {
    if (c != '\t') {
      s += c;
      continue;
    }
    // The column is taken from the output so far: after "ab" a tab adds 6 blanks to reach 8, and
    // at column 8 it adds 8 more. Without tab_stops a tab becomes one blank, so later characters
    // keep their positions.
    s.append(tab_stops ? Tab_Stop - s.size() % Tab_Stop : 1, ' ');
  }
  return s;
}

std::size_t Number_After(std::string_view text, std::size_t from) {
  std::size_t at = from;
  while (at < text.size() && Separates(text[at])) ++at;
  // A remark or a "/" after the values is not a further value. 0 can stand for "no number" because
  // found positions start at 1.
  if (at >= text.size() || text[at] == '!' || text[at] == '#' || text[at] == '/') return 0;
  std::size_t end = at;
  while (end < text.size() && !Separates(text[end]) && text[end] != '/') ++end;
  records::Number_Parts parts;
  return records::Split_List_Real(text.substr(at, end - at), parts) ? at + 1 : 0;
}

std::size_t Decimal_Comma(std::string_view text) {
  // Starting at 1 and stopping one short of the end gives each comma tested a neighbour on both
  // sides. "1,5" gives 2, the place of the comma; "1, 5" gives 0.
  for (std::size_t i = 1; i + 1 < text.size(); ++i)
    if (text[i] == ',' && Is_Digit(text[i - 1]) && Is_Digit(text[i + 1])) return i + 1;
  return 0;
}

std::size_t Decimal_Comma_Word(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    std::string_view word = text.substr(at, end - at);
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
    const std::size_t comma = word.find(',');
    const bool digits = !word.empty() &&
                        std::all_of(word.begin(), word.end(), [](char c) { return Is_Digit(c) || c == ','; });
    // The word must be digits around exactly one inner comma, after an optional sign, so "1,2,3"
    // and "1.5,2" pass as lists. The result is where the word starts, sign included, not where the
    // comma is: "3 -0,25" gives 3.
    if (digits && comma != std::string_view::npos && comma > 0 && comma + 1 < word.size() &&
        word.find(',', comma + 1) == std::string_view::npos)
      return at + 1;
    at = end;
  }
  return 0;
}

namespace {

// A value of a list-directed line: where it starts, its text and the
// number of values it stands for (r*c stands for r).
struct Value_Word {
  // A 0-based offset into the scanned text; 1 is added wherever it becomes a reported position.
  std::size_t at = 0;
  // A view into the scanned text, which has to outlive the word.
  std::string_view text;
  std::size_t count = 1;
};

// The digits of a repeat count stop being read once it reaches this: no
// line holds that many values, and the count cannot overflow.
constexpr std::size_t Repeat_Cap = 100000;

// When word is a repeat r*c (digits r before a "*"): sets repeat to r and
// returns the length of "r*"; 0, repeat unchanged, otherwise.
std::size_t Repeat_Prefix(std::string_view word, std::size_t& repeat) {
  const std::size_t star = word.find('*');
  if (star == std::string_view::npos || star == 0 ||
      !std::all_of(word.begin(), word.begin() + static_cast<long>(star), Is_Digit))
    return 0;
  repeat = 0;
  // Stopping at the cap leaves repeat at 999999 at most, while the whole prefix is still skipped.
  // "3*1.5" sets repeat to 3 and returns 2.
  for (std::size_t k = 0; k < star && repeat < Repeat_Cap; ++k)
    repeat = repeat * 10 + static_cast<std::size_t>(word[k] - '0');
  return star + 1;
}

// The values of text up to end, as the list-directed read meets them.
std::vector<Value_Word> Value_Words(std::string_view text, std::size_t end) {
  std::vector<Value_Word> words;
  std::size_t at = 0;
  end = std::min(end, text.size());
  while (at < end) {
    while (at < end && Separates(text[at])) ++at;
    if (at >= end || text[at] == '/') break;
    // end limits only where a word may start. A word that starts before it is read to its own end,
    // so it is never cut in half.
    std::size_t stop = at;
    while (stop < text.size() && !Separates(text[stop]) && text[stop] != '/') ++stop;
    Value_Word w{at, text.substr(at, stop - at), 1};
    // "3*1.5" at offset 0 becomes the text "1.5" at offset 2 with count 3, so a message points at
    // the value and not at its repeat count.
    if (const std::size_t prefix = Repeat_Prefix(w.text, w.count); prefix > 0) {
      w.at += prefix;
      w.text.remove_prefix(prefix);
    }
    words.push_back(w);
    at = stop;
  }
  return words;
}

// The value (and its field) that starts at position at (1-based), or the
// value of field k (0-based) when at is 0, among the words.
void Name_Value(std::span<const Value_Word> words, std::size_t at, std::size_t k, Values_Read& r) {
  // field counts the values before the current word, repeats included: in "2*1.0 x" the word x is
  // field 3. When no word matches, r stays as it was and bad still says that no value is named.
  std::size_t field = 0;
  for (const Value_Word& w : words) {
    const bool holds = at > 0 ? at == w.at + 1 : k < field + w.count;
    if (holds) {
      r.bad = w.at + 1;
      r.field = field + 1;
      r.value = std::string(w.text);
      return;
    }
    field += w.count;
  }
}

}  // namespace

// Targets that are neither float nor double pass. A double is held to the range of a float at both
// ends: 1e39 lies above it and 1e-60 would turn into 0, while a true 0.0 is accepted. The size is
// tested before the cast, which must not be given a value out of range.
bool Finite_Target(const records::Target& t) {
  if (const float* const* f = std::get_if<float*>(&t.where)) return std::isfinite(**f);
  // A number beyond the reals of a float is no value of an input file, be
  // its target a double.
  if (const double* const* d = std::get_if<double*>(&t.where))
    return std::isfinite(**d) && std::abs(**d) <= std::numeric_limits<float>::max() &&
           (**d == 0.0 || static_cast<float>(**d) != 0.0f);
  return true;
}

Values_Read Read_Line_Values(std::string_view text, std::span<const records::Target> targets) {
  Values_Read r;
  std::size_t next = 0;
  // next receives the offset where the read stopped, which the checks for further values below
  // start from.
  r.status = records::Read_List_As_Written(text, targets, next);
  if (r.status == records::Err_Conversion) {
    // The first value that does not read into its own target alone.
    std::size_t k = 0;
    for (const Value_Word& w : Value_Words(text, text.size())) {
      // A repeated value fills several targets, possibly of different types, so it is tried
      // against each of them. These trial reads write into the targets again.
      for (std::size_t c = 0; c < w.count && k < targets.size(); ++c, ++k) {
        std::size_t after = 0;
        if (records::Read_List_As_Written(w.text, targets.subspan(k, 1), after) != records::Ok) {
          Name_Value(Value_Words(text, text.size()), w.at + 1, 0, r);
          return r;
        }
      }
    }
    // Each value read well alone, so none is named: bad stays 0, and Judge_Line_Values calls such
    // a line short.
    return r;
  }
  if (r.status != records::Ok) return r;
  // A successful read can still leave a number outside the accepted range, so the targets
  // themselves are checked, and the first one that fails turns the status into a conversion error.
  for (std::size_t k = 0; k < targets.size(); ++k) {
    if (Finite_Target(targets[k])) continue;
    r.status = records::Err_Conversion;
    Name_Value(Value_Words(text, next), 0, k, r);
    return r;
  }
  // A "/" closes the list, so numbers behind it do not count as extra.
  if (next < text.size() && text[next] == '/') return r;
  if (const std::size_t after = Number_After(text, next); after > 0) {
    // With one target, "0,25" leaves the number at position 3. The text up to there, "0,2", holds
    // a comma between digits, so extra becomes 2 and the caret lands on the comma. The cut must
    // include the first digit of the extra number for that test to work.
    const std::size_t comma = Decimal_Comma(text.substr(0, after));
    r.extra = comma > 0 ? comma : after;
  }
  return r;
}

Values_Read Read_List_Line(std::string_view line, std::span<const records::Target> targets,
                           std::size_t& filled, bool& ended) {
  filled = 0;
  ended = false;
  // A remark after the values ("!" or "#" opening a word) is the line's own.
  std::size_t remark = 0;
  // The character before decides: a "#" inside a word, as in "a#1", does not start a remark.
  while (remark < line.size() &&
         !((line[remark] == '!' || line[remark] == '#') &&
           (remark == 0 || line[remark - 1] == ' ' || line[remark - 1] == '\t' || line[remark - 1] == ',')))
    ++remark;
  const std::string_view text = line.substr(0, remark);
  // A word of digits with one comma in it is refused before anything is read.
  if (const std::size_t at = Decimal_Comma_Word(text); at > 0) {
    Values_Read r;
    r.status = records::Err_Conversion;
    r.bad = at;
    const std::size_t end = std::min(text.find_first_of(" \t", at - 1), text.size());
    r.value = std::string(text.substr(at - 1, end - (at - 1)));
    // Values that start before the refused word give its field number, repeats counted: in "2*1
    // 0,25" the word "0,25" is field 3.
    const std::vector<Value_Word> before = Value_Words(text, at - 1);
    r.field = 1;
    for (const Value_Word& w : before) r.field += w.count;
    return r;
  }
  // The values the line holds, nulls and repeats counted, up to a "/".
  std::size_t count = 0;
  bool after_value = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == ',') {
      // The comma after a value only closes it, while a comma with no value since the last one
      // stands for a null and counts as one: "1,,3" holds 3 values. Blanks leave after_value
      // alone, so "1 ,2" holds 2.
      if (!after_value) ++count;
      after_value = false;
      ++i;
      continue;
    }
    if (c == '/') {
      ended = true;
      break;
    }
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != ',' && text[j] != '/') ++j;
    const std::string_view word = text.substr(i, j - i);
    std::size_t repeat = 1;
    Repeat_Prefix(word, repeat);
    count += repeat;
    after_value = true;
    i = j;
  }
  // Offering no more targets than the line has values lets a short line read without error; filled
  // then tells the caller how many targets were served.
  const std::size_t take = std::min(count, targets.size());
  Values_Read r = Read_Line_Values(text, targets.first(take));
  // The extra set by Read_Line_Values covers numbers only. It is dropped in favour of the count
  // made here, which takes in a word of any kind.
  r.extra = 0;
  if (r.status == records::Ok) filled = take;
  // More values than the targets: where the first of them stands.
  if (r.status == records::Ok && count > targets.size()) {
    const std::vector<Value_Word> words = Value_Words(text, text.size());
    std::size_t k = 0;
    for (const Value_Word& w : words) {
      // For "1 2 3" and two targets, k reaches 2 at the third word and extra becomes 5.
      if (k >= take) {
        r.extra = w.at + 1;
        break;
      }
      k += w.count;
    }
  }
  return r;
}

Values_Read Read_Comma_Line(std::string_view line, std::span<const records::Target> targets,
                            std::size_t& filled, bool& ended) {
  filled = 0;
  ended = false;
  Values_Read r;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  // Allowing at to equal the size gives an empty line one pass, in which its single empty field is
  // refused as field 1, provided there is a target.
  for (std::size_t at = 0; at <= line.size();) {
    std::size_t end = std::min(line.find(',', at), line.size());
    const std::size_t slash = line.substr(at, end - at).find('/');
    if (slash != std::string_view::npos) {
      end = at + slash;
      ended = true;
    }
    std::size_t first = at, last = end;
    while (first < last && blank(line[first])) ++first;
    while (last > first && blank(line[last - 1])) --last;
    const std::string_view text = line.substr(first, last - first);
    // Nothing after the last comma of the line, or before the "/".
    const bool closing = end == line.size() || ended;
    // A comma at the end of the line is accepted, so "1,2," fills two targets. An empty field
    // between commas gets past this test and is refused by Read_One_Value.
    if (text.empty() && closing && (at > 0 || ended)) return r;
    // With the targets full, the first further field that is not blank is reported through extra,
    // and the status stays as it was.
    if (filled == targets.size()) {
      if (!text.empty()) r.extra = first + 1;
      return r;
    }
    if (!Read_One_Value(text, targets[filled])) {
      r.status = records::Err_Conversion;
      r.bad = first + 1;
      r.field = filled + 1;
      r.value = std::string(text);
      return r;
    }
    ++filled;
    if (ended || end == line.size()) return r;
    at = end + 1;
  }
  return r;
}

Lax_Read Read_Lax_Value(std::string_view text, const records::Target& target, Values_Read& read) {
  read = Read_Line_Values(text, std::span<const records::Target>(&target, 1));
  if (read.status == records::Ok && !Extra_After_Comma(text, read)) return Lax_Read::Value_Read;
  // Reading the text once more into a spare double tells a number that this target cannot take,
  // which is refused, from text that is no number at all, which is unread. A read that succeeded
  // but has an extra value after a comma is refused without that test.
  double v = 0.0;
  const records::Target probe(v);
  if (read.status == records::Ok ||
      records::Read_List(text, std::span<const records::Target>(&probe, 1)) == records::Ok)
    return Lax_Read::Value_Refused;
  return Lax_Read::Value_Unread;
}

Line_Verdict Judge_Line_Values(std::string_view text, std::span<const records::Target> targets, bool exact,
                               Values_Read& read) {
  read = Read_Line_Values(text, targets);
  // With exact set, any further number refuses the line; otherwise only one that Extra_After_Comma
  // reports does.
  if (read.status == records::Ok && (read.extra == 0 || (!exact && !Extra_After_Comma(text, read))))
    return Line_Verdict::Read;
  // A failure that names no value counts as a line with too few values. A named bad value or an
  // unwanted extra one is a refusal.
  return read.status == records::Ok || read.bad > 0 ? Line_Verdict::Refused : Line_Verdict::Short;
}

bool Meant_As_Numbers(std::string_view line, std::size_t count, Values_Read& read) {
  std::size_t numbers = 0, words = 0;
  bool comma = false;
  for (std::size_t at = 0; words < count;) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
    const std::string_view word = line.substr(at, end - at);
    double v = 0.0;
    // v is scratch: only whether the word reads matters here, not its value.
    if (Read_One_Value(word, records::Target(v))) ++numbers;
    if (Decimal_Comma_Word(word) > 0) comma = true;
    ++words;
    at = end;
  }
  // One word in count may fail to read, or more if some word has a decimal comma, and the line
  // still passes as meant to hold numbers. Adding 1 to numbers avoids count - 1, which would wrap
  // for a count of 0.
  if (words < count || (numbers + 1 < count && !comma)) return false;
  std::vector<double> v(count, 0.0);
  // The targets point at the elements of v, so v must not be resized while they are in use.
  const std::vector<records::Target> targets(v.begin(), v.end());
  read = Read_Line_Values(line, targets);
  // True means a line of numbers with a fault in it, described by read. A line that reads without
  // fault gives false as well.
  return !(read.status == records::Ok && read.extra == 0);
}

int Read_Values(std::string_view text, std::span<const records::Target> targets, std::size_t& extra) {
  const Values_Read r = Read_Line_Values(text, targets);
  extra = r.extra;
  return r.status;
}

// A NUL takes two columns here instead of one, and Quoted_With_Caret moves its caret to make up
// for it.
std::string Visible_Text(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    if (c == '\0')
      shown += "\\0";
    else
      shown += c;
  }
  return shown;
}

std::vector<std::string> Quoted_With_Caret(std::string_view line, std::int32_t position) {
  std::vector<std::string> out;
  // A NUL byte is shown as \0, the caret moved past what that adds before it.
  if (line.find('\0') != std::string_view::npos) {
    // Only the NULs in front of the caret shift it. The bound keeps the iterator inside the line
    // when position lies beyond its end.
    const std::size_t before = std::min<std::size_t>(
        position > 0 ? static_cast<std::size_t>(position - 1) : 0, line.size());
    const auto nuls = std::count(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(before), '\0');
    // The second call finds no NUL left, so the recursion stops after one level. A position of 0
    // stays 0, which means no caret.
    return Quoted_With_Caret(Visible_Text(line),
                             position > 0 ? position + static_cast<std::int32_t>(nuls) : 0);
  }
  const std::string_view used = vdl::Used(line);
  const std::size_t length = used.empty() ? 1 : used.size();
  const std::string shown = vdl::Padded(used, length);
  // The leading blank and the two quotes take the three columns. A longer line is shown without
  // quotes, which moves its characters one column to the left.
  if (length <= FindFMT_Message_Width - 3) {
    out.push_back(" '" + shown + "'");
    // Character p of the line stands in column p + 2, behind the blank and the quote. Position 3
    // gives " ---^", with the caret in column 5; position 1 leaves no room for dashes in front, so
    // they follow the caret.
    if (position == 1)
      out.emplace_back("  ^----");
    else if (position >= 2)
      out.push_back(" " + std::string(static_cast<std::size_t>(position), '-') + "^");
  } else {
    out.push_back(" " + shown);
    if (position >= 1) {
      // The quoted line shows the first 131 characters; a later position
      // puts the caret in the last column.
      const std::size_t dashes = std::min<std::size_t>(static_cast<std::size_t>(position - 1),
                                                       FindFMT_Message_Width - 2);
      out.push_back(" " + std::string(dashes, '-') + "^");
    }
  }
  return out;
}

std::vector<std::string> Field_Message(std::string_view file, std::int32_t line_number, std::string_view line,
                                       std::size_t position, std::string_view what) {
  std::vector<std::string> out = {" => " + std::string(file) + ", line " + std::to_string(line_number) +
                                  ": " + std::string(what)};
  // The bound keeps a very large position within the 32-bit range before the cast.
  for (std::string& l :
       Quoted_With_Caret(line, static_cast<std::int32_t>(std::min<std::size_t>(position, 100000))))
    out.push_back(std::move(l));
  return out;
}

std::vector<std::string> Fixed_Field_Message(std::string_view file, std::int32_t line_number,
                                             std::string_view line, const records::Field_Fault& fault,
                                             std::string_view what) {
  const std::string text = vdl::Trimmed(fault.text, vdl::Trim::Both);
  // A field of blanks has no first non-blank character; the bound turns that result into the
  // length of the field.
  const std::size_t lead = std::min(fault.text.find_first_not_of(' '), fault.text.size());
  // Points at the first non-blank character of the field, or just past the line when the line is
  // too short. With column 10 and the text "  1,5" the caret goes to 13, while a width of 5 is
  // reported as columns 11-15.
  const std::size_t position = std::min(fault.column + lead, line.size()) + 1;
  const std::string columns = "columns " + std::to_string(fault.column + 1) + "-" +
                              std::to_string(fault.column + std::max<std::size_t>(fault.width, 1)) +
                              " (field " + std::to_string(fault.item + 1) + " of " + std::string(what) +
                              "), '" + Visible_Text(text) + "', ";
  return Field_Message(
      file, line_number, line, position,
      columns + (Decimal_Comma(text) > 0
                     ? "are written with a decimal comma (numbers are written with a decimal point)"
                 : records::Past_Input_Reals(text) ? records::Too_Large_Number
                                                   : "are not a number as written"));
}

// position may fall anywhere inside the word: in "ab cde", position 5 gives "cde". A position of 0
// or beyond the text gives an empty result.
std::string Word_At(std::string_view text, std::size_t position) {
  if (position == 0 || position > text.size()) return {};
  const std::size_t at = position - 1;
  const std::size_t blank = text.find_last_of(" \t", at);
  const std::size_t begin = blank == std::string_view::npos ? 0 : blank + 1;
  const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
  return std::string(text.substr(begin, end - begin));
}

std::string Too_Many_Values(std::string_view keyword, std::size_t count) {
  return std::string(keyword) + " takes " + std::to_string(count) + (count == 1 ? " value" : " values") +
         " and the line holds more (numbers are written with a decimal point, not a comma)";
}

std::string Not_A_Number(std::string_view keyword, std::size_t field, std::string_view value) {
  // A character that shows as a blank, or not at all, is named.
  std::string held;
  // The search stops at the first such byte. Character_Name reads on from there, so a character of
  // several bytes is named as a whole.
  for (std::size_t k = 0; k < value.size() && held.empty(); ++k)
    if (value[k] != '\0' && !Plain_Byte(value[k])) held = " (it holds " + Character_Name(value, k) + ")";
  if (records::Past_Input_Reals(value))
    return "field " + std::to_string(field) + " of " + std::string(keyword) + ", '" + std::string(value) +
           "', " + records::Too_Large_Number;
  return "field " + std::to_string(field) + " of " + std::string(keyword) + ", '" + std::string(value) + "'" +
         held + ", is not a number";
}

bool Read_One_Value(std::string_view text, const records::Target& target) {
  const std::string word = vdl::Trimmed(Free_Format_Line(text, true), vdl::Trim::Both);
  // A separator inside the word is refused up front, because a list-directed read would take the
  // first part of "1/2" or "1,5" and succeed. Tabs have already become blanks, so they need no
  // test here.
  if (word.empty() || word.find_first_of(" ,;/") != std::string::npos) return false;
  return Read_Line_Values(word, std::span<const records::Target>(&target, 1)).status == records::Ok;
}

// An empty result means that the text is accepted; otherwise it is the sentence saying why not.
std::string Text_Values_Refusal(std::string_view text, std::span<const records::Target> targets,
                                std::string_view name) {
  const std::string line = Free_Format_Line(text, true);
  // "0,25" is a quarter written with a decimal comma, not the two values 0
  // and 25 that a free-format read makes of it.
  if (const std::size_t at = Decimal_Comma_Word(line); at > 0) {
    // Searching for a blank alone is enough, since Free_Format_Line has replaced the tabs.
    const std::size_t end = std::min(line.find(' ', at - 1), line.size());
    return std::string(name) + ": '" + line.substr(at - 1, end - (at - 1)) +
           "' is written with a decimal comma (numbers are written with a decimal point)";
  }
  const Values_Read r = Read_Line_Values(line, targets);
  if (r.status == records::Ok && r.extra == 0) {
    // The field holds its numbers alone: a word or a comment after them is
    // refused as the next field.
    std::size_t next = 0;
    // Reads the same line again only to learn where the values end; the targets receive the same
    // values once more.
    records::Read_List(line, targets, next);
    const std::size_t after = line.find_first_not_of(" ,\t", std::min(next, line.size()));
    if (after == std::string::npos) return {};
    const std::size_t end = std::min(line.find_first_of(" ,\t", after), line.size());
    // Whatever follows the last value is reported as the field after the targets: with two targets
    // it is field 3.
    return Not_A_Number(name, targets.size() + 1, line.substr(after, end - after));
  }
  if (r.status == records::Ok) return Too_Many_Values(name, targets.size());
  if (r.bad > 0) return Not_A_Number(name, r.field, r.value);
  return std::string(name) + " takes " + std::to_string(targets.size()) +
         (targets.size() == 1 ? " value" : " values") + " and holds fewer";
}

std::vector<std::string> Values_Message(std::string_view file, std::int32_t line_number,
                                        std::string_view line, std::size_t offset, const Values_Read& read,
                                        std::string_view keyword, std::size_t count) {
  // Without a fault there is no message, so callers can pass any result on.
  if (read.status == records::Ok && read.extra == 0) return {};
  if (read.status == records::Ok)
    return Field_Message(file, line_number, line, offset + read.extra, Too_Many_Values(keyword, count));
  if (read.bad > 0) {
    // The value as the line shows it (the text read may be an upper-cased copy).
    const std::size_t at = offset + read.bad - 1;
    const std::string_view shown = at + read.value.size() <= line.size() ? line.substr(at, read.value.size())
                                                                         : std::string_view(read.value);
    return Field_Message(file, line_number, line, offset + read.bad,
                         Not_A_Number(keyword, read.field, shown));
  }
  // Position 0 leaves out the caret, as a missing value has no place in the line.
  return Field_Message(file, line_number, line, 0,
                       std::string(keyword) + " takes " + std::to_string(count) +
                           (count == 1 ? " value" : " values") + " and the line holds fewer");
}

std::vector<std::string> Number_Line_Message(std::string_view file, std::int32_t line_number,
                                             std::string_view line, std::size_t column, std::size_t count,
                                             std::string_view keyword) {
  std::vector<double> v(count, 0.0);
  const std::vector<records::Target> targets(v.begin(), v.end());
  const Values_Read r = Read_Line_Values(line.substr(std::min(column, line.size())), targets);
  // Besides a line without fault, one that fails without naming a value, such as a line with too
  // few, gives no message here.
  if (r.status == records::Ok ? r.extra == 0 : r.bad == 0) return {};
  return Values_Message(file, line_number, line, column, r, keyword, count);
}

// Counts the insertions, deletions, replacements and swaps of neighbouring characters that turn a
// into b, with 2 standing for two or more. Lengths more than 2 apart need more edits than that, so
// the table is not built for them.
std::size_t Word_Distance(std::string_view a, std::string_view b) {
  const std::size_t n = a.size(), m = b.size();
  if (n > m + 2 || m > n + 2) return 2;
  // d[i][j] is the distance between the first i characters of a and the first j of b; row 0 and
  // column 0 compare with an empty text.
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1, 0));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two neighbours in the wrong order cost one step: "ab" and "ba" are 1 apart, where
      // replacements alone would give 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return std::min<std::size_t>(d[n][m], 2);
}

// Finds a keyword that is followed directly by a byte that is neither printable ASCII nor a blank,
// such as the start of a no-break space. The first match in list order wins, and the result views
// the keyword's own text, not word.
std::string_view Glued_Keyword(std::string_view word, std::span<const std::string_view> keywords) {
  for (std::string_view k : keywords)
    if (!k.empty() && word.size() > k.size() && word.substr(0, k.size()) == k && !Plain_Byte(word[k.size()]))
      return k;
  return {};
}

std::string_view Near_Keyword(std::string_view word, std::span<const std::string_view> keywords) {
  if (word.size() < 4) return {};
  // A word that is a keyword needs no suggestion. This has to come first, because a distance of 0
  // would pass the test below and an exact word could be given another keyword.
  for (std::string_view k : keywords)
    if (word == k) return {};
  if (const std::string_view glued = Glued_Keyword(word, keywords); !glued.empty()) return glued;
  // The first keyword in list order within one edit is taken, even if a later one is just as near.
  for (std::string_view k : keywords)
    if (Word_Distance(word, k) <= 1) return k;
  return {};
}

// Finds the first UTF-8 sequence of a character that shows as a blank, or not at all, yet is no
// space; C2 A0, the no-break space, is one. The result is a 0-based offset, or npos when there is
// none.
std::size_t Blank_Looking_At(std::string_view text) {
  for (std::size_t k = 0; k + 1 < text.size(); ++k) {
    const auto b = [&](std::size_t i) {
      // Reading past the end gives 0, which matches none of the bytes tested, so a sequence cut
      // off by the end of the text is not reported.
      return k + i < text.size() ? static_cast<unsigned char>(text[k + i]) : 0u;
    };
    if ((b(0) == 0xC2 && b(1) == 0xA0) ||
        (b(0) == 0xE2 && b(1) == 0x80 && ((b(2) >= 0x80 && b(2) <= 0x8B) || b(2) == 0xAF)) ||
        (b(0) == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) || (b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) ||
        (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF))
      return k;
  }
  return std::string_view::npos;
}

std::string Character_Name(std::string_view text, std::size_t at) {
  if (at >= text.size()) return "the end of the line";
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const auto hex = [](unsigned value, int digits) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    for (int d = digits - 1; d >= 0; --d) out += Digits[(value >> (4 * d)) & 0xFu];
    return out;
  };
  const unsigned first = byte(0);
  if (first < 0x20 || first == 0x7F) return "the control character 0x" + hex(first, 2);
  // The length and the first bits of a UTF-8 sequence.
  const std::size_t length = first >= 0xF0 && first < 0xF8 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
  // Bytes from 0xF8 up need their own test, because the choice above gives them length 3. Length 0
  // covers bytes that cannot open a sequence, and a sequence that runs past the end is named by
  // its first byte only.
  if (first < 0x80 || length == 0 || at + length > text.size() || first >= 0xF8)
    return "the byte 0x" + hex(first, 2);
  // The mask keeps the payload bits of the first byte, and each following byte adds six. E2 88 92
  // gives 0x2, then 0x88, then 0x2212, which the table names as a minus sign.
  unsigned code = first & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0u) != 0x80u) return "the byte 0x" + hex(first, 2);
    code = (code << 6) | (byte(k) & 0x3Fu);
  }
  static constexpr std::pair<unsigned, std::string_view> Named[] = {{0x00A0, "a no-break space"},
                                                                    {0x2007, "a figure space"},
                                                                    {0x2009, "a thin space"},
                                                                    {0x200B, "a zero-width space"},
                                                                    {0x202F, "a narrow no-break space"},
                                                                    {0x3000, "an ideographic space"},
                                                                    {0xFEFF, "a zero-width no-break space"},
                                                                    {0x2212, "a minus sign"},
                                                                    {0x2013, "an en dash"}};
  std::string name = "U+" + hex(code, code > 0xFFFFF ? 6 : code > 0xFFFF ? 5 : 4);
  for (const auto& [c, what] : Named)
    if (c == code) name += " (" + std::string(what) + ")";
  return name;
}

std::string Unknown_Word_Text(std::string_view word, std::span<const std::string_view> keywords) {
  // Asked before Near_Keyword, which would return the same keyword but lead to a mere suggestion
  // instead of naming the character in the way.
  if (const std::string_view glued = Glued_Keyword(word, keywords); !glued.empty())
    return std::string(glued) + " followed by " + Character_Name(word, glued.size()) +
           ", where a blank must stand";
  std::string text(word);
  if (const std::string_view near = Near_Keyword(word, keywords); !near.empty())
    text += " (" + std::string(near) + "?)";
  return text;
}

std::string Unknown_Keyword(std::string_view file, std::int32_t line_number, std::string_view word,
                            std::span<const std::string_view> keywords) {
  return " => " + std::string(file) + ", line " + std::to_string(line_number) + ": unknown keyword " +
         Unknown_Word_Text(word, keywords);
}

std::string Joined_Lines(std::span<const std::string> lines) {
  std::string out;
  for (const std::string& l : lines) {
    if (!out.empty()) out += '\n';
    out += l;
  }
  return out;
}

std::vector<std::string> Decimal_Comma_Message(std::string_view file, std::int32_t line_number,
                                               std::string_view line, std::size_t at,
                                               std::string_view keyword) {
  // at is 1-based and must be at least 1, as at - 1 serves as an index here and below.
  const std::size_t end = std::min(line.find_first_of(" \t", at - 1), line.size());
  return Field_Message(file, line_number, line, at,
                       std::string(keyword) + ": '" + std::string(line.substr(at - 1, end - (at - 1))) +
                           "' is written with a decimal comma (numbers are written with a decimal point)");
}

Keyword_Values Read_Keyword_Values(std::string_view file, std::int32_t line_number, std::string_view line,
                                   std::size_t column, std::span<const records::Target> targets,
                                   std::string_view keyword, Comma_Named comma) {
  // Without this bound substr would throw for a column beyond the line.
  column = std::min(column, line.size());
  const std::string_view text = line.substr(column);
  Keyword_Values out;
  // This check runs before any reading, so a line refused here leaves the targets untouched.
  if (comma == Comma_Named::As_Word) {
    // A comment may hold a decimal comma of its own.
    if (const std::size_t at = Decimal_Comma_Word(text.substr(0, std::min(Comment_Start(text), text.size())));
        at > 0) {
      out.verdict = Line_Verdict::Refused;
      out.message = Joined_Lines(Decimal_Comma_Message(file, line_number, line, column + at, keyword));
      return out;
    }
  }
  Values_Read r;
  // Asks for an exact line, so any further number after the targets refuses it.
  out.verdict = Judge_Line_Values(text, targets, true, r);
  // "0,25" reads without error into two targets as 0 and 25. Setting extra while the status stays
  // Ok makes Values_Message report too many values, with the caret at the start of that word.
  if (comma == Comma_Named::As_Value_Too_Many && r.status == records::Ok)
    if (const std::size_t at = Decimal_Comma_Word(text); at > 0) {
      r.extra = at;
      out.verdict = Line_Verdict::Refused;
    }
  // Only a refusal carries a message; after a short line the text stays empty and the verdict
  // alone tells the caller.
  if (out.verdict == Line_Verdict::Refused)
    out.message = Joined_Lines(Values_Message(file, line_number, line, column, r, keyword, targets.size()));
  return out;
}

}  // namespace vdl::strings
