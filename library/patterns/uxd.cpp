// Socabim UXD files: underscore keywords, then one block of counts or count
// rates, with or without the 2theta of each line.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/patterns/internal.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::patterns {

using namespace detail;

namespace {

constexpr std::string_view Mess_Mode = " Error on Socabim UXD Intensity file, check your mode parameter!";
constexpr std::string_view Mess_Instr_UXD =
    " Error on Socabim UXD Intensity file, check your instr parameter!";

bool Blank(const std::string& line) { return Used(line).empty(); }

// The value of a keyword line: the text after its first "=", kept as it
// was when blank; false (the error set) when it is not a number.
template <class T>
bool Keyword_Value(std::int32_t unit, const std::string& line, T& value) {
  const auto at = line.find('=');
  if (at == std::string::npos) return true;
  const std::string_view text = std::string_view(line).substr(at + 1);
  if (Used(text).find_first_not_of(' ') == std::string_view::npos) return true;
  T v{};
  const std::string keyword = line.substr(0, line.find_first_of(" ="));
  if (!Read_Line_Checked(unit, text, {v}, keyword, false, line, at + 1)) {
    Fail(" Error on Socabim UXD Intensity file, " + keyword + " takes one number");
    return false;
  }
  value = v;
  return true;
}

// Whether a line that follows the data block's lines ends it: a keyword
// line ("_") or a comment (";"). Any other line is one of the block's, and
// a value of it that is not a number is a fault, not the block's end.
bool Ends_Block(const std::string& line) {
  const std::string text = Left_Adjusted(line);
  return !text.empty() && (text[0] == '_' || text[0] == ';');
}

// Room for one more point: the arrays grow by half when full.
bool Make_Room(Diffraction_Pattern& p, std::size_t need) {
  if (need <= p.y.size()) return true;
  if (need > static_cast<std::size_t>(Max_Pattern_Points))
    return Refuse_Too_Many(static_cast<std::int64_t>(need));
  const std::size_t size = std::min<std::size_t>(std::max(need, p.y.size() + p.y.size() / 2),
                                                 static_cast<std::size_t>(Max_Pattern_Points));
  for (auto* v : {&p.x, &p.y, &p.sigma, &p.y_calc, &p.background}) v->resize(size, 0.0f);
  p.point_status.resize(size, 1);
  p.contrib_count.resize(size, 0);
  return true;
}

// The lines of the file read in turn, counted for the messages.
struct Lines {
  std::int32_t unit;
  std::size_t count = 0;  // the number of the line read last
  int Next(std::string& line) {
    const int st = Next_Line(unit, line);
    if (st == records::Ok) ++count;
    return st;
  }
  void Back() {
    if (records::Backspace(unit) == records::Ok && count > 0) --count;
  }
};

// The kinds of data block.
enum class Block { Counts, Cps, Theta_Counts, Theta_Cps };

// The keyword of a heading line that sets one thing, in the form a message
// names it (_2THETA and _START set one start); "" for another line (the
// line that opens a block of 2theta and counts among them).
std::string Once_Key(const std::string& line) {
  if (Starts_With(line, "_2THETACOUNTS") || Starts_With(line, "_2THETACPS")) return {};
  if (Starts_With(line, "_2THETA") || Starts_With(line, "_START")) return "_START";
  for (const char* key : {"_STEPSIZE", "_STEPTIME", "_STEPCOUNT", "_WL1", "_WL2", "_WLRATIO"})
    if (Starts_With(line, key)) return key;
  return {};
}

// The keyword lines up to the line that opens the data block: the start,
// step, step time, count and wavelengths, and the kind of block; line is
// left at the block's first line, step_line at the line of the step (0:
// none). False (reported) at the end of the file,
// and where a keyword that sets one thing stands twice (both lines named).
bool Read_Keywords(Lines& lines, Diffraction_Pattern& pattern, std::string& line, Block& block,
                   float& step_time, std::int32_t& step_line) {
  std::vector<std::string> heading;
  const int first_line = static_cast<int>(lines.count) + 1;
  for (;;) {
    if (lines.Next(line) != records::Ok) {
      Set_Err_Pattern(Mess_Mode);
      return false;
    }
    heading.push_back(line);
    if (Blank(line)) continue;
    bool data = true;
    if (Starts_With(line, "_COUNTS"))
      block = Block::Counts;
    else if (Starts_With(line, "_CPS"))
      block = Block::Cps;
    else if (Starts_With(line, "_2THETACOUNTS"))
      block = Block::Theta_Counts;
    else if (Starts_With(line, "_2THETACPS"))
      block = Block::Theta_Cps;
    else
      data = false;
    if (data) {
      if (const strings::Keyword_Twice twice = strings::Keyword_Given_Twice(heading, {Once_Key}, first_line);
          !twice.key.empty()) {
        Refuse_At(lines.unit, strings::Twice_Reason(twice.key, twice.first), twice.second);
        return false;
      }
      if (Contains(line, "=") && lines.Next(line) != records::Ok) {
        Set_Err_Pattern(Mess_Mode);
        return false;
      }
      return true;
    }
    const std::int32_t unit = lines.unit;
    bool ok = true;
    if (Starts_With(line, "_2THETA") || Starts_With(line, "_START"))
      ok = Keyword_Value(unit, line, pattern.x_min);
    if (Starts_With(line, "_STEPSIZE")) {
      ok = Keyword_Value(unit, line, pattern.step);
      step_line = static_cast<std::int32_t>(lines.count);
    }
    if (Starts_With(line, "_STEPTIME")) ok = Keyword_Value(unit, line, step_time);
    if (Starts_With(line, "_STEPCOUNT")) ok = Keyword_Value(unit, line, pattern.n_points);
    if (Starts_With(line, "_WL1")) ok = Keyword_Value(unit, line, pattern.instr_const[0]);
    if (Starts_With(line, "_WL2")) ok = Keyword_Value(unit, line, pattern.instr_const[1]);
    if (Starts_With(line, "_WLRATIO")) ok = Keyword_Value(unit, line, pattern.instr_const[2]);
    if (!ok) return false;
  }
}

// The number of values of a data line read list-directed (blanks, tabs or a
// comma between them): the width of the block's lines, told by its first.
// A value of it that is no number is refused (the error set, nullopt).
std::optional<std::size_t> Values_Of_Line(std::int32_t unit, const std::string& line) {
  std::vector<float> values(64, 0.0f);
  std::size_t filled = 0;
  bool ended = false;
  const auto targets = Targets(values);
  const strings::Values_Read r = strings::Read_List_Line(line, targets, filled, ended);
  if (r.status != records::Ok) {
    Refuse_Line(unit, line, 0, r, "the data line", values.size());
    return std::nullopt;
  }
  return filled;
}

// The values of one data line, the 2theta of a line that starts with one
// first; false when a field does not read (the error set when it is not a
// number, or the line holds more values than the first). A line of
// semicolon-separated fields is read field by field; any other is read
// list-directed, so that blanks, tabs and a comma after a value separate
// values alike and a decimal comma is refused.
bool Line_Values(std::int32_t unit, const std::string& line, bool semicolons, bool with_theta,
                 std::size_t per_line, std::vector<float>& values) {
  values.clear();
  if (!semicolons) {
    values.assign(per_line + (with_theta ? 1 : 0), 0.0f);
    return Read_Line_Checked(unit, line, Targets(values), "the data line");
  }
  std::size_t from = 0;
  bool first = true;
  for (;;) {
    const auto at = line.find(';', from);
    const std::string field = line.substr(from, at == std::string::npos ? std::string::npos : at - from);
    from = at == std::string::npos ? line.size() : at + 1;
    float v = 0.0f;
    const bool last = at == std::string::npos;
    if (!(last && Used(field).empty() && !first)) {
      if (!Read_Line_Checked(unit, field, {v}, "the data line", true, line,
                             from - field.size() - (last ? 0 : 1)))
        return false;
      values.push_back(v);
    }
    first = false;
    if (last) break;
  }
  return true;
}

// The values of a data line that holds fewer than the values of a whole
// line, each read: the short last line of a block.
bool Short_Line_Values(std::int32_t unit, const std::string& line, bool with_theta, std::size_t per_line,
                       std::vector<float>& values) {
  const auto given = Values_Of_Line(unit, line);
  if (!given) return false;
  const std::size_t theta = with_theta ? 1 : 0;
  if (*given <= theta || *given >= per_line + theta) return false;
  values.assign(*given, 0.0f);
  return Read_Line_Checked(unit, line, Targets(values), "the data line");
}

// Whether the first line of the block (first, line first_number), which
// sets the width of its lines, is the one at fault when the next (line,
// the line read last) holds fewer values: the line after that one holds
// as many as it (a decimal comma in the first line makes one value more,
// "20.0000,1,5" for "20.0000,1.5"). True with the error set naming the
// first line.
bool First_Line_Holds_More(Lines& lines, const std::string& first, std::size_t first_number,
                           const std::string& line, std::size_t width) {
  const auto count = [](const std::string& l) {
    std::vector<float> v(64, 0.0f);
    std::size_t filled = 0;
    bool ended = false;
    const auto r = strings::Read_List_Line(l, Targets(v), filled, ended);
    return r.status == records::Ok ? filled : std::size_t{0};
  };
  const std::size_t here = count(line);
  std::string next;
  if (here == 0 || lines.Next(next) != records::Ok) return false;
  lines.Back();
  // The values the first line holds beyond the others' are its commas
  // beyond theirs.
  const auto commas = [](const std::string& l) {
    return static_cast<std::size_t>(std::count(l.begin(), l.end(), ','));
  };
  if (Blank(next) || Ends_Block(next) || count(next) != here || commas(first) < commas(line) ||
      commas(first) - commas(line) != width - here)
    return false;
  const std::size_t comma = strings::Decimal_Comma(first);
  const std::size_t at = comma > 0 ? comma : first.find_first_not_of(" \t") + 1;
  Refuse_Field(lines.unit, first, at,
               "the first line of the data holds " + std::to_string(width) +
                   " values where the lines after it hold " + std::to_string(here) +
                   " (a number written with a decimal comma?)",
               static_cast<std::int32_t>(first_number));
  return true;
}

// What follows the _STEPCOUNT values of the block, the last of them read
// from the line read last (used of its given values): nothing but blank lines up to the block's end (a
// keyword or comment line, or the end of the file). A value after them on that line, or a later line of the
// block, is a line given twice or a count too many: refused naming its line (false, the error set).
bool Block_Ends_At_Its_Count(Lines& lines, std::size_t used, std::size_t given, std::size_t wanted) {
  const std::string what = "the data block holds more than the " + std::to_string(wanted) +
                           " values of _STEPCOUNT";
  if (used < given) {
    Refuse_At(lines.unit, what + " (a line given twice, or one too many?)",
              static_cast<std::int32_t>(lines.count));
    return false;
  }
  std::string next;
  while (lines.Next(next) == records::Ok) {
    if (Blank(next)) continue;
    if (Ends_Block(next)) return true;
    Refuse_At(lines.unit, what + " (a line given twice, or one too many?): " + Left_Adjusted(next),
              static_cast<std::int32_t>(lines.count));
    return false;
  }
  return true;
}

}  // namespace

void Read_Pattern_UXD(std::int32_t unit, Diffraction_Pattern& pattern) {
  Init_Err_Pattern();
  Zero_Conditions(pattern);
  pattern.n_points = 0;
  Block block = Block::Counts;
  Lines lines{unit};
  std::string line;
  float step_time = 0.0f;
  std::int32_t step_line = 0;
  if (!Read_Keywords(lines, pattern, line, block, step_time, step_line)) return;
  // The count the header states: the block must hold it (more values than
  // it are not taken).
  const std::int32_t stated = pattern.n_points;
  std::int32_t room = pattern.n_points;
  if (room < 1) {
    if (!(pattern.step > 1.0e-6f) || !std::isfinite(pattern.step)) {
      Set_Err_Pattern(Mess_Points_Zero);
      return;
    }
    const float q = (160.0f - pattern.x_min) / pattern.step + 1.0f;
    if (std::isnan(q) || q < 0.5f) {
      Set_Err_Pattern(Mess_Points_Zero);
      return;
    }
    // Values beyond this room grow the arrays.
    room = q < static_cast<float>(Max_Pattern_Points) ? static_cast<std::int32_t>(std::lround(q))
                                                      : Max_Pattern_Points;
  } else if (room > Max_Pattern_Points) {
    Refuse_Too_Many(room);
    return;
  }
  const bool with_theta = block == Block::Theta_Counts || block == Block::Theta_Cps;
  while (Blank(line)) {
    if (lines.Next(line) != records::Ok) {
      Set_Err_Pattern(Mess_Instr_UXD);
      return;
    }
  }
  if (block != Block::Cps && Contains(line, "=")) {
    do {
      if (lines.Next(line) != records::Ok) {
        Set_Err_Pattern(Mess_Instr_UXD);
        return;
      }
    } while (Blank(line));
  }
  Allocate_Diffraction_Pattern(pattern, room);
  if (Err_Pattern) return;
  do {
    if (lines.Next(line) != records::Ok) {
      Set_Err_Pattern(Mess_Instr_UXD);
      return;
    }
  } while (Blank(line));
  // A block of semicolon-separated fields is read field by field; blanks,
  // tabs and commas separate values list-directed.
  const bool semicolons = Contains(line, ";");
  const auto width = semicolons ? static_cast<std::size_t>(std::count(line.begin(), line.end(), ';')) + 1
                                : Values_Of_Line(unit, line);
  if (!width) return;
  const std::size_t fields = *width;
  if (fields == 0 || (with_theta && fields < 2)) {
    Set_Err_Pattern(Mess_Instr_UXD);
    return;
  }
  const std::size_t per_line = with_theta ? fields - 1 : fields;
  lines.Back();

  // A line that does not read ends the data; its values are not kept. A
  // blank-separated line of fewer values, each read, is the block's last.
  std::size_t c = 0;
  const std::size_t wanted = stated > 0 ? static_cast<std::size_t>(stated) : std::size_t{0};
  std::vector<float> values;
  Point_Line theta;
  bool ended_by_line = false;
  std::string first;
  std::size_t first_number = 0, data_lines = 0;
  while ((wanted == 0 || c < wanted) && lines.Next(line) == records::Ok) {
    if (Blank(line)) continue;
    if (Ends_Block(line)) {
      ended_by_line = true;
      break;
    }
    if (++data_lines == 1) first = line, first_number = lines.count;
    bool last = false;
    if (!Line_Values(unit, line, semicolons, with_theta, per_line, values)) {
      if (Err_Pattern) return;
      last = !semicolons && Short_Line_Values(unit, line, with_theta, per_line, values);
      if (Err_Pattern) return;
      if (last && data_lines == 2 && First_Line_Holds_More(lines, first, first_number, line, fields)) return;
      if (!last) {
        ended_by_line = true;
        break;
      }
    }
    // A 2theta that is the one of the line before is a line given twice.
    if (with_theta) {
      if (!X_Moves_On(unit, values.front(), strings::Word_At(Left_Adjusted(line), 1), false, theta,
                      static_cast<std::int32_t>(lines.count)))
        return;
      values.erase(values.begin());
    }
    const std::size_t used = wanted > 0 ? std::min(values.size(), wanted - c) : values.size();
    if (!Make_Room(pattern, c + used)) return;
    for (std::size_t k = 0; k < used; ++k) pattern.y[c++] = values[k];
    if (wanted > 0 && c == wanted && !Block_Ends_At_Its_Count(lines, used, values.size(), wanted)) return;
    if (last) {
      ended_by_line = true;
      break;
    }
  }
  if (wanted > 0 && c < wanted) {
    pattern.n_points = static_cast<std::int32_t>(c);
    Fit_Arrays(pattern);
    const std::string where = ended_by_line
                                  ? "at line " + std::to_string(lines.count) + ": " + Left_Adjusted(line)
                                  : "at the end of the file";
    Set_Err_Pattern(" Error on Socabim UXD Intensity file, the data block ends " + where + " after " +
                    std::to_string(c) + " of the " + std::to_string(wanted) + " values of _STEPCOUNT");
    return;
  }
  pattern.n_points = static_cast<std::int32_t>(c);
  if (c == 0) {
    Fit_Arrays(pattern);
    Set_Err_Pattern(Mess_Instr_UXD);
    return;
  }
  pattern.x_max = pattern.x_min + static_cast<float>(c - 1) * pattern.step;
  // The points' x must rise by the step: one too small to move them leaves
  // them all at the start.
  if (const std::string fault = Range_Fault(pattern.x_min, pattern.step, pattern.x_max) +
                                Step_Fault(pattern.x_min, pattern.step, pattern.x_max);
      c > 1 && !fault.empty()) {
    Fit_Arrays(pattern);
    Refuse_Range(unit, Mess_Instr_UXD, pattern.x_min, pattern.step, pattern.x_max, fault, step_line);
    return;
  }
  const bool rates = block == Block::Cps || block == Block::Theta_Cps;
  // Without a step time the rates are taken as counts of one second.
  const float time = step_time > 0.0f ? step_time : 1.0f;
  for (std::size_t i = 0; i < c; ++i) {
    pattern.sigma[i] = rates ? std::fabs(pattern.y[i]) / time : Count_Variance(pattern.y[i]);
    pattern.x[i] = pattern.x_min + static_cast<float>(i) * pattern.step;
  }
  Finish_Read(pattern);
}

}  // namespace vdl::patterns
