// Line handling of the section readers.
#include "laminar/input/lines.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/records/records.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/values.hpp"

namespace laminar::input {

// Turns input lines into keyword and values, reads numbers through vdl::strings and words the
// failures. The functions share one hidden state, Bad_Value: Read_Numbers clears it at each read
// and fills it for a value written wrongly, Read_Exact_Numbers and Codes_In_Range add their own
// cases, and At_Line appends it to a message and empties it. A failed read must therefore get its
// message before the next read, and Value_Refused has to be asked before At_Line.
std::string Left_Trim(const std::string& s) {
  const std::size_t p = s.find_first_not_of(" \t");
  return p == std::string::npos ? std::string() : s.substr(p);
}

std::string Trim(const std::string& s) {
  const std::string t = Left_Trim(s);
  const std::size_t p = t.find_last_not_of(" \t");
  return p == std::string::npos ? std::string() : t.substr(0, p + 1);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Is_Blank_Or_Comment(const std::string& line) {
  const std::string t = Left_Trim(line);
  return t.empty() || t[0] == '!' || t[0] == '{';
}

// Leaves out untouched when it returns false. The keyword is cut to 25 characters but the rest
// starts after the whole word, so the tail of a longer word does not spill into the values.
bool Split_Keyword(const std::string& line, Keyword_Line& out) {
  if (Is_Blank_Or_Comment(line)) return false;
  out.raw = Left_Trim(line);
  const std::size_t blank = out.raw.find_first_of(" \t");
  const std::string word = out.raw.substr(0, blank);
  out.key = Upper(word.substr(0, 25));
  out.rest_raw = blank == std::string::npos ? std::string() : Left_Trim(out.raw.substr(blank));
  out.rest = Upper(out.rest_raw);
  return true;
}

bool Fail_Console(const std::string& line) {
  records::Write_Formatted(6, "(A)", {line});
  return false;
}

namespace {

// The value at fault of the last read that failed on one.
std::string Bad_Value;

}  // namespace

bool Read_Numbers(std::string_view text, std::span<const records::Target> targets) {
  const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(text, targets);
  Bad_Value.clear();
  if (r.status == records::Err_Conversion && r.bad > 0) {
    Bad_Value = "field " + std::to_string(r.field) + ", '" + r.value + "', is not a number";
    return false;
  }
  // The comma separates values in a list-directed read: "0,6" into one target gives 0 and leaves 6
  // over. It is blamed only when values are left over, so "1,2" for two targets still passes.
  if (r.status == records::Ok && r.extra > 0 && vdl::strings::Decimal_Comma(text) > 0) {
    // The word of the comma, named as written.
    const std::size_t at = vdl::strings::Decimal_Comma(text) - 1;
    const std::size_t begin = text.find_last_of(" \t", at) == std::string_view::npos
                                  ? 0
                                  : text.find_last_of(" \t", at) + 1;
    const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    Bad_Value = "'" + std::string(text.substr(begin, end - begin)) +
                "': numbers are written with a decimal point, not a comma";
    return false;
  }
  // A line of too few values ends here, false with Bad_Value empty, which is how Value_Refused
  // tells it from a wrongly written one.
  return r.status == records::Ok;
}

bool Read_Exact_Numbers(std::string_view text, std::span<const records::Target> targets) {
  const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(text, targets);
  if (!Read_Numbers(text, targets)) return false;
  if (r.extra > 0) {
    Bad_Value = "the line holds more than its " + std::to_string(targets.size()) + " values";
    return false;
  }
  return true;
}

bool Value_Refused() { return !Bad_Value.empty(); }

bool Codes_In_Range(std::string_view text, std::span<const float> codes) {
  // The test is negated so that a nan fails it too. Code c is taken to be word c, so text must
  // start at the first code.
  for (std::size_t c = 0; c < codes.size(); ++c)
    if (!(std::fabs(codes[c]) < Most_Code)) {
      Bad_Value = "field " + std::to_string(c + 1) + ", '" +
                  vdl::strings::Failed_Word(text, static_cast<std::int32_t>(c)) +
                  "', is a refinement code not below 1000000";
      return false;
    }
  return true;
}

std::string At_Line(int32_t line) {
  std::string at = " (line " + std::to_string(line) + ")";
  if (!Bad_Value.empty()) at += ": " + Bad_Value;
  Bad_Value.clear();
  return at;
}

bool Takes(std::span<const std::string_view> keywords, std::string_view key) {
  return std::find(keywords.begin(), keywords.end(), key) != keywords.end();
}

bool Unknown_Keyword(int32_t i, const std::string& key, std::span<const std::string_view> known) {
  // A line of numbers where a keyword stands is a record past those its
  // keyword takes (its values or codes given twice), never a note.
  if (float number = 0.0f; vdl::strings::Read_One_Value(key, records::Target(number))) {
    int32_t before = i - 1;
    while (before > 0 && Is_Blank_Or_Comment(Input_Lines[static_cast<std::size_t>(before - 1)])) --before;
    return Fail("ERROR: line " + std::to_string(i) +
                " holds numbers where a keyword stands, a line more than" +
                (before > 0 ? " the record of line " + std::to_string(before) + " takes"
                            : std::string(" its section takes")) +
                ": '" + key + "'");
  }
  if (!vdl::strings::Near_Keyword(key, known).empty())
    return Fail("ERROR: unknown keyword " + vdl::strings::Unknown_Word_Text(key, known) + At_Line(i));
  records::Write_Formatted(6, "(A)", {" => WARNING! Unknown keyword: " + key + At_Line(i)});
  return true;
}

bool Fail_Value(int32_t i, const Keyword_Line& kl, std::size_t field, const std::string& what) {
  const std::string value = vdl::strings::Failed_Word(kl.rest_raw,
                                                      static_cast<std::int32_t>(field > 0 ? field - 1 : 0));
  return Fail("ERROR: " + what + At_Line(i) + ": field " + std::to_string(field) + ", '" + value + "'");
}

bool Fail_Field(int32_t i, const Keyword_Line& kl, std::size_t position, const std::string& message) {
  const std::string& line = Input_Lines[static_cast<std::size_t>(i - 1)];
  // rest_raw is the tail of line i, so the difference in length is its offset: for "CELL 3.0 4.0"
  // and position 5, 12 - 7 + 5 = 10 is the column of the 4. kl must have been split from this same
  // line.
  const std::size_t at = line.size() - kl.rest_raw.size() + position;
  std::vector<std::string> lines = {"ERROR: " + message + At_Line(i)};
  for (std::string& l : vdl::strings::Quoted_With_Caret(line, static_cast<std::int32_t>(at)))
    lines.push_back(l);
  return Fail(vdl::strings::Joined_Lines(lines));
}

}  // namespace laminar::input
