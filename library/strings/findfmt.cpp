#include "vdl/strings/findfmt.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/values.hpp"

namespace vdl::strings {

const std::array<std::string_view, 19> FindFMT_Message_Table = {
    "FindFMT: data line FORTRAN read error nber:",
    "FindFMT: End of file !",
    "FindFMT: no error",
    "FindFMT: empty format descriptor (0 field) !",
    "FindFMT: data string, read error !",
    "FindFMT: integer field found real !",
    "FindFMT: begged dot, sign or 'e' character !",
    "FindFMT: invalid character in an integer field !",
    "FindFMT: invalid field in format descriptor !",
    "FindFMT: invalid character in a numeric field !",
    "FindFMT: 0 character in current field !",
    "FindFMT: format string length exceeded !",
    "FindFMT: separator missing !",
    "FindFMT: incomplete E or D format !",
    "FindFMT: incomplete number !",
    "FindFMT: number beyond the range of a real !",
    "FindFMT: a number after the values of the line !",
    "FindFMT: integer beyond the range of 32 bits !",
    "FindFMT: number too small to give results (below 5.4E-20) !",
};

namespace {

// An integer right-justified in a field of width columns (asterisks when it
// does not fit), as the I edit descriptor writes it.
std::string Integer_Field(std::int32_t value, int width) {
  const std::vector<std::string> out = records::Write_Formatted("(i" + std::to_string(width) + ")", {value});
  return out.empty() ? std::string() : out.front();
}

void Append_Message_Line(std::string_view text) {
  if (FindFMT_Message.count >= static_cast<std::int32_t>(FindFMT_Message_Capacity)) return;
  FindFMT_Message.lines[static_cast<std::size_t>(FindFMT_Message.count)] = vdl::Fit(text,
                                                                                    FindFMT_Message_Width);
  ++FindFMT_Message.count;
}

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }
bool Is_Sign(char c) { return c == '+' || c == '-'; }
bool Is_Exponent(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// One upper-case descriptor character to its field code; 0 (and code 6) for
// an invalid one.
std::int32_t Get_Field_Type(char c) {
  if (c == 'I') return Field_Integer;
  if (c == 'F') return Field_Real;
  if (c >= '1' && c <= '9') return c;
  if (c >= 'A' && c <= 'E') return 58 + (c - 'A');
  FindFMT_Error = 6;
  return 0;
}

// Scans a number starting after position p. On success returns true with p
// at its last character and width the characters examined for it (leading
// blanks and signs included); otherwise FindFMT_Error holds the code and p
// the offending position.
bool Scan_Numeric_Field(std::int32_t code, std::string& line, std::int32_t ld, std::int32_t& p,
                        std::int32_t& width) {
  const bool integer = code == Field_Integer;
  const std::int32_t s = p;
  std::int32_t n = 0;
  bool sign = false;
  bool point = false;
  auto fail = [](std::int32_t error) {
    FindFMT_Error = error;
    return false;
  };
  auto finish = [&]() {
    if (n == 0) return fail(8);
    width = n;
    return true;
  };

  // Takes the next character into the field; false at the end of the data.
  char c = ' ';
  auto next = [&]() {
    if (p + 1 > ld) return false;
    ++p;
    c = line[static_cast<std::size_t>(p - 1)];
    ++n;
    return true;
  };
  // Leaves the character just taken to the next field.
  auto give_back = [&]() {
    --p;
    --n;
    return finish();
  };

  // Leading blanks and signs (the line's tabs are blanks by now).
  for (;;) {
    if (!next()) return finish();
    if (Is_Sign(c)) {
      // One sign before a number: "+-1" is no number.
      if (sign) return fail(4);
      sign = true;
      continue;
    }
    if (c == ' ') {
      if (sign) return fail(12);
      continue;
    }
    break;
  }

  // First significant character.
  if (s >= 2 && n == 1) return fail(10);
  if (c == '.') {
    if (integer) return fail(3);
    point = true;
  } else if (Is_Exponent(c)) {
    return fail(integer ? 5 : 11);
  } else if (!Is_Digit(c)) {
    return fail(7);
  }

  // Body.
  char prev = c;
  for (;;) {
    if (!next()) return finish();
    if (c == '.') {
      if (point) return fail(4);
      if (integer) return fail(3);
      point = true;
    } else if (c == ' ') {
      if (Is_Sign(prev)) return fail(12);
      return give_back();
    } else if (Is_Sign(c)) {
      if (Is_Sign(prev)) return fail(4);
      if (integer || !Is_Exponent(prev)) return give_back();
    } else if (Is_Exponent(c)) {
      if (integer) return fail(3);
      if (Is_Sign(prev)) return fail(11);
      if (prev == c) return fail(4);
    } else if (!Is_Digit(c)) {
      return fail(7);
    }
    prev = c;
  }
}

// Scans a text of at most width characters after position p. On success
// returns true with skip the blanks to pass before it and found its length
// (width itself when no data are left).
bool Scan_Text_Field(std::int32_t width, const std::string& line, std::int32_t ld, std::int32_t& p,
                     std::int32_t& skip, std::int32_t& found) {
  auto at = [&](std::int32_t i) { return line[static_cast<std::size_t>(i - 1)]; };
  skip = 0;
  found = width;
  if (p >= ld) return true;
  if (p >= 2) {
    ++p;
    if (at(p) != ' ') {
      FindFMT_Error = 10;
      return false;
    }
    skip = 1;
  }
  while (p < ld && at(p + 1) == ' ') {
    ++p;
    ++skip;
  }
  if (p >= ld) return true;
  std::int32_t j = 0;
  while (p < ld && j < width && at(p + 1) != ' ') {
    ++p;
    ++j;
  }
  if (j == 0) {
    FindFMT_Error = 8;
    return false;
  }
  found = j;
  return true;
}

// FindFMT_Line + n, held within the 32-bit range.
void Count_Lines(std::int64_t n) {
  FindFMT_Line = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      FindFMT_Line + n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool Is_Text_Code(std::int32_t code) { return code >= 49 && code <= 62; }

// The blanks that open the field of width characters ending at position p
// (1-based) of the line.
std::int32_t Leading_Blanks(const std::string& line, std::int32_t p, std::int32_t width) {
  std::int32_t n = 0;
  while (n < width && line[static_cast<std::size_t>(p - width + n)] == ' ') ++n;
  return n;
}

// Whether a real read is a number not zero below FindFMT_Smallest_Real in
// magnitude, which can give no finite result.
bool Below_Smallest(double value) { return value != 0.0 && std::abs(value) < FindFMT_Smallest_Real; }

// The check of the number of the real field of width characters ending at
// position p (1-based): 0 when it lies within the range of a float, as its
// target's, its square too (records::Largest_Input_Real), and is zero or
// at least FindFMT_Smallest_Real in magnitude; FindFMT_Beyond_Real or
// FindFMT_Below_Real when it does not.
std::int32_t Real_Range_Check(const std::string& line, std::int32_t p, std::int32_t width) {
  const std::int32_t blanks = Leading_Blanks(line, p, width);
  double value = 0.0;
  const std::string_view text = std::string_view(line).substr(static_cast<std::size_t>(p - width + blanks),
                                                              static_cast<std::size_t>(width - blanks));
  if (text.find_first_of("0123456789") == std::string_view::npos) return 0;
  if (!records::Read_Whole_Real(text, value, true) || records::Past_Input_Reals(text))
    return FindFMT_Beyond_Real;
  return Below_Smallest(value) ? FindFMT_Below_Real : 0;
}

// Whether the number of the integer field of width characters ending at
// position p (1-based) lies within 32 bits, as its target's.
bool Integer_In_Range(const std::string& line, std::int32_t p, std::int32_t width) {
  const std::int32_t blanks = Leading_Blanks(line, p, width);
  std::int32_t value = 0;
  const std::string_view text = std::string_view(line).substr(static_cast<std::size_t>(p - width + blanks),
                                                              static_cast<std::size_t>(width - blanks));
  return records::Read_List(text, {value}) == records::Ok;
}

// The message of a failed check, followed by the line number.
void Compose_Message(std::string_view line, std::int32_t position) {
  Set_FindFMT_Message(line, position);
  Append_Message_Line(" => Please check your input file at line: " + Integer_Field(FindFMT_Line, 6) + " !");
}

}  // namespace

void Init_FindFMT(std::int32_t start) {
  FindFMT_Line = start;
  FindFMT_Message = FindFMT_Message_Record{};
}

void Advance_FindFMT_Line(std::int32_t n) { Count_Lines(n); }

void Add_Format_Field(std::int32_t code, std::int32_t width, std::int32_t& used, std::string& read_format,
                      std::size_t read_format_length) {
  std::string item;
  if (code == Field_Integer) {
    item = "i" + std::to_string(width) + ",";
  } else if (code == Field_Real) {
    item = "f" + std::to_string(width) + ".0,";
  } else {
    const std::string text_width = std::to_string(code - 48);
    item = width > 0 ? "tr" + std::to_string(width) + ",a" + text_width + "," : "a" + text_width + ",";
  }
  if (used < 0) used = 0;
  if (read_format.size() > static_cast<std::size_t>(used)) read_format.resize(static_cast<std::size_t>(used));
  read_format.resize(static_cast<std::size_t>(used), ' ');
  for (char c : item) {
    if (static_cast<std::size_t>(used) + 1 > read_format_length) {
      ++used;
      FindFMT_Error = 9;
      return;
    }
    read_format.push_back(c);
    ++used;
  }
}

void Set_FindFMT_Message(std::string_view line, std::int32_t position) {
  const std::int32_t code = FindFMT_Error;
  if (code == -1 || code == 0) return;
  FindFMT_Message.count = 0;
  if (code < -1)
    Append_Message_Line(" " + std::string(FindFMT_Message_Table[0]) + Integer_Field(-100 - code, 4));
  else if (code <= FindFMT_Last_Check)
    Append_Message_Line(" " + std::string(FindFMT_Message_Table[static_cast<std::size_t>(code + 2)]));
  else
    Append_Message_Line(" FMT decode error number:" + Integer_Field(code, 2));

  for (const std::string& l : Quoted_With_Caret(line, position)) Append_Message_Line(l);
}

namespace {

// Where the records come from: the unit, or the text of its records read
// at once (the unit then only names itself in the messages).
struct Record_Source {
  std::int32_t unit = 0;
  records::Records_Text* rest = nullptr;
};

// A tab between the values of a data line separates them as a blank does:
// two tabs, or blanks and a tab, are one separator, never an empty field
// between them.
void Tabs_To_Blanks(std::string& line) { std::replace(line.begin(), line.end(), '\t', ' '); }

bool Next_Data_Line(const Record_Source& source, std::string& line, std::optional<std::int32_t> echo_unit) {
  thread_local std::string record;
  for (;;) {
    std::string_view got;
    int status = records::Ok;
    if (source.rest != nullptr) {
      status = records::Next_Record(*source.rest, got);
    } else {
      status = records::Read_Record(source.unit, record);
      got = record;
    }
    if (status == records::End_Of_File) {
      FindFMT_Error = -1;
      Append_Message_Line(" => Non FATAL End of file !,  logical unit: " + Integer_Field(source.unit, 4));
      return false;
    }
    if (status > 0) {
      FindFMT_Error = -100 - status;
      Compose_Message(line, 0);
      return false;
    }
    // A line is taken whole, however long (the units refuse one past a
    // record's length): the values at its end are never cut off.
    line.assign(got);
    Tabs_To_Blanks(line);
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos)
      line.clear();
    else
      line = std::string(vdl::Used(std::string_view(line).substr(first)));
    if (echo_unit && *echo_unit > 0) records::Write_Record(*echo_unit, line);
    if (line.empty() || line[0] == '!' || line[0] == '#') {
      Count_Lines(1);
      continue;
    }
    return true;
  }
}

void Check_Fields(std::string& line, std::int32_t ld, const std::string& upper, std::string& read_format,
                  std::int32_t used, std::size_t read_format_length) {
  const auto nf = static_cast<std::int32_t>(upper.size());
  std::int32_t p = 0;
  for (std::int32_t k = 1; k <= nf; ++k) {
    const std::int32_t code = Get_Field_Type(upper[static_cast<std::size_t>(k - 1)]);
    if (code == 0) {
      Compose_Message(line, p);
      return;
    }
    if (Is_Text_Code(code)) {
      std::int32_t skip = 0, found = 0;
      if (!Scan_Text_Field(code - 48, line, ld, p, skip, found)) {
        Compose_Message(line, p);
        return;
      }
      Add_Format_Field(48 + found, skip, used, read_format, read_format_length);
    } else {
      std::int32_t width = 0;
      if (!Scan_Numeric_Field(code, line, ld, p, width)) {
        Compose_Message(line, p);
        return;
      }
      const std::int32_t range = code == Field_Real ? Real_Range_Check(line, p, width) : 0;
      if (range != 0) {
        FindFMT_Error = range;
        Compose_Message(line, p - width + 1 + Leading_Blanks(line, p, width));
        return;
      }
      if (code == Field_Integer && !Integer_In_Range(line, p, width)) {
        FindFMT_Error = FindFMT_Beyond_Integer;
        Compose_Message(line, p - width + 1 + Leading_Blanks(line, p, width));
        return;
      }
      Add_Format_Field(code, width, used, read_format, read_format_length);
    }
    if (FindFMT_Error != 0) {
      Compose_Message(line, p);
      return;
    }
    if (k == nf || p < ld) continue;

    // The data are used up: the remaining fields read blanks.
    for (++k; k <= nf; ++k) {
      const std::int32_t rest = Get_Field_Type(upper[static_cast<std::size_t>(k - 1)]);
      if (rest != 0) Add_Format_Field(rest, 1, used, read_format, read_format_length);
      if (FindFMT_Error != 0) {
        Compose_Message(line, p);
        return;
      }
    }
  }
  read_format[static_cast<std::size_t>(used - 1)] = ')';
  read_format.resize(static_cast<std::size_t>(used));
  // A line that holds the descriptor's values alone: a number after them is
  // a value too many (a decimal comma splits one in two), never passed over.
  if (FindFMT_Whole_Line && p < ld) {
    if (const std::size_t after = Number_After(line, static_cast<std::size_t>(p)); after > 0) {
      FindFMT_Error = FindFMT_Number_After;
      Compose_Message(line, static_cast<std::int32_t>(after));
    }
  }
}

// An empty read format, "(" written.
void Start_Read_Format(std::string& read_format, std::int32_t& used, std::size_t read_format_length) {
  read_format = vdl::Fit("()", read_format_length);
  used = 1;
}

// The descriptor in upper case, FindFMT_Error cleared and the line counted;
// false (code 1, with its message) for an empty descriptor.
bool Begin_Descriptor(std::string_view descriptor, const std::string& line, std::string& upper) {
  FindFMT_Error = 0;
  upper.assign(vdl::Used(descriptor));
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  Count_Lines(1);
  if (upper.empty()) {
    FindFMT_Error = 1;
    Compose_Message(line, 0);
    return false;
  }
  return true;
}

bool Begin(std::string_view descriptor, const std::string& line, std::string& upper, std::string& read_format,
           std::int32_t& used, std::size_t read_format_length) {
  Start_Read_Format(read_format, used, read_format_length);
  return Begin_Descriptor(descriptor, line, upper);
}

// The values of the fields the format reads from the line.
int Read_Values(const std::string& read_format, const std::string& line, std::span<float> values) {
  if (FindFMT_Error != 0) return records::Ok;
  std::vector<records::Target> targets;
  targets.reserve(values.size());
  for (float& v : values) targets.emplace_back(v);
  return records::Read_Formatted(read_format, line, targets);
}

}  // namespace

void FindFMT(std::int32_t unit, std::string& line, std::string_view descriptor, std::string& read_format,
             std::optional<std::int32_t> echo_unit, std::size_t read_format_length) {
  std::string upper;
  std::int32_t used = 1;
  if (!Begin(descriptor, line, upper, read_format, used, read_format_length)) return;
  std::int32_t ld = 0;
  if (unit <= 0) {
    Tabs_To_Blanks(line);
    ld = static_cast<std::int32_t>(vdl::Used(line).size());
  } else {
    if (!Next_Data_Line({unit}, line, echo_unit)) return;
    ld = static_cast<std::int32_t>(line.size());
  }
  Check_Fields(line, ld, upper, read_format, used, read_format_length);
}

bool Plain_Real(std::string_view text, float& value) {
  const std::size_t n = text.size();
  if (n == 0) return false;
  const bool minus = text[0] == '-';
  std::size_t i = Is_Sign(text[0]) ? 1 : 0;
  const std::size_t start = text[0] == '+' ? 1 : 0;  // from_chars takes no plus
  // The significand's digits as an integer while it is exact in a float;
  // zeros are taken in only when a digit other than zero follows them. At
  // most eight digits from the first that is not zero keep it below 10^8,
  // and it is exact when it is at most 2^24 at the end (it only grows).
  constexpr std::uint32_t Exact = 1u << 24;
  constexpr std::array<std::uint32_t, 8> Tens = {1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u};
  std::uint32_t m = 0;
  std::int32_t zeros = 0, significant = 0;
  std::size_t digits = 0;
  std::int32_t after_point = 0;
  bool point = false;
  for (; i < n; ++i) {
    const char c = text[i];
    const auto d = static_cast<std::uint32_t>(static_cast<unsigned char>(c)) - std::uint32_t{'0'};
    if (d < 10) {
      ++digits;
      if (point) ++after_point;
      if (d == 0) {
        ++zeros;
        continue;
      }
      if (significant == 0) {
        m = d;
        significant = 1;
      } else {
        significant += zeros + 1;
        if (significant <= 8) m = m * Tens[static_cast<std::size_t>(zeros + 1)] + d;
      }
      zeros = 0;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  const bool exact = significant <= 8 && m <= Exact;
  if (digits == 0) return false;
  std::int32_t exponent = 0;
  if (i < n) {
    if (text[i] != 'e' && text[i] != 'E') return false;
    ++i;
    const bool negative = i < n && text[i] == '-';
    if (i < n && Is_Sign(text[i])) ++i;
    if (n - i < 1 || n - i > 4) return false;
    for (; i < n; ++i) {
      if (!Is_Digit(text[i])) return false;
      exponent = 10 * exponent + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  // An exact significand and an exact power of ten: one correctly rounded
  // product or quotient is the nearest float to the decimal.
  constexpr std::array<float, 11> Powers = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                            1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const std::int32_t scale = exponent - after_point + zeros;
  if (exact && scale >= -10 && scale <= 10) {
    const auto f = static_cast<float>(m);
    const float v = scale >= 0 ? f * Powers[static_cast<std::size_t>(scale)]
                               : f / Powers[static_cast<std::size_t>(-scale)];
    value = minus ? -v : v;
    return true;
  }
  float v = 0.0f;
  const auto [end, ec] = std::from_chars(text.data() + start, text.data() + n, v);
  if (ec != std::errc() || end != text.data() + n || !std::isfinite(v) ||
      std::abs(v) > records::Largest_Input_Real)
    return false;
  value = v;
  return true;
}

namespace {

// FindFMT_Reals on the next data line of the source.
int Reals_Of(const Record_Source& source, std::string& line, std::string_view descriptor,
             std::span<float> values) {
  thread_local std::string upper, read_format;
  thread_local std::vector<float> read;
  std::int32_t used = 1;
  const bool reals = vdl::Used(descriptor).find_first_not_of("fF") == std::string_view::npos;
  if (!reals || vdl::Used(descriptor).size() > values.size()) {
    if (!Begin(descriptor, line, upper, read_format, used, FindFMT_Text_Length) ||
        !Next_Data_Line(source, line, std::nullopt))
      return records::Ok;
    Check_Fields(line, static_cast<std::int32_t>(line.size()), upper, read_format, used, FindFMT_Text_Length);
    return Read_Values(read_format, line, values.first(std::min(values.size(), upper.size())));
  }
  FindFMT_Plain_Fields = -1;
  if (!Begin_Descriptor(descriptor, line, upper)) return records::Ok;
  if (!Next_Data_Line(source, line, std::nullopt)) return records::Ok;
  // Field by field: a plain number after the blanks that end the one
  // before it (the line is left-adjusted and has no trailing blanks). The
  // data used up, the remaining fields read blanks.
  read.assign(upper.size(), 0.0f);
  std::size_t at = 0, k = 0;
  const std::string_view text(line);
  for (; k < upper.size() && at < text.size(); ++k) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (!Plain_Real(text.substr(at, end - at), read[k]) || Below_Smallest(read[k])) {
      Start_Read_Format(read_format, used, FindFMT_Text_Length);
      Check_Fields(line, static_cast<std::int32_t>(line.size()), upper, read_format, used,
                   FindFMT_Text_Length);
      return Read_Values(read_format, line, values.first(upper.size()));
    }
    at = std::min(text.find_first_not_of(' ', end), text.size());
  }
  // A number after the fields of a whole line: the long way names it.
  if (FindFMT_Whole_Line && at < text.size() && Number_After(text, at) > 0) {
    Start_Read_Format(read_format, used, FindFMT_Text_Length);
    Check_Fields(line, static_cast<std::int32_t>(line.size()), upper, read_format, used, FindFMT_Text_Length);
    return Read_Values(read_format, line, values.first(upper.size()));
  }
  FindFMT_Plain_Fields = static_cast<std::int32_t>(k);
  std::copy(read.begin(), read.end(), values.begin());
  return records::Ok;
}

}  // namespace

int FindFMT_Reals(std::int32_t unit, std::string& line, std::string_view descriptor,
                  std::span<float> values) {
  if (unit <= 0) {
    thread_local std::string read_format;
    FindFMT(unit, line, descriptor, read_format);
    return Read_Values(read_format, line,
                       values.first(std::min(values.size(), vdl::Used(descriptor).size())));
  }
  return Reals_Of({unit}, line, descriptor, values);
}

int FindFMT_Reals(std::int32_t unit, records::Records_Text& rest, std::string& line,
                  std::string_view descriptor, std::span<float> values) {
  return Reals_Of({unit, &rest}, line, descriptor, values);
}

}  // namespace vdl::strings
