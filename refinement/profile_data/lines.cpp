// Record reads shared by the fixed-column and list-directed layouts: every
// failure stops naming the data file and the line.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/profile_data/internal.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/values.hpp"

namespace qd::profile_data::detail {

// Prints the lines that the last validated read left in the shared FindFMT_Message, so it must be
// called before another such read replaces them.
void Stop_FindFMT(int32_t p, int32_t line) {
  namespace fs = vdl::strings;
  console::Print_Message_Con(" Error reading a profile DATA file:");
  for (int32_t k = 0; k < fs::FindFMT_Message.count; ++k)
    console::Print_Message_Con(fs::FindFMT_Message.lines[static_cast<std::size_t>(k)]);
  console::Print_Message_Con(" Program interrupted");
  Stop_Reading(p, " Error reading a profile DATA file:", line);
}

bool Read_Line(int32_t p, std::string& line, std::string_view box_text, std::size_t limit) {
  if (Next_Record(line) != records::Ok) {
    // The record that failed is named as the one after the last line counted; the length check
    // below concerns a record already counted and uses Line_Counter itself.
    Stop_Reading(p, box_text, Line_Counter + 1);
    return false;
  }
  // Blanks that pad a record past its width hold nothing to cut.
  if (line.find_last_not_of(' ') + 1 > limit) {
    Stop_Reading(p, " A line of the data file is longer than " + std::to_string(limit) + " characters ",
                 Line_Counter);
    return false;
  }
  return true;
}

bool Read_Line_Formatted(int32_t p, std::string_view format, std::span<const records::Target> targets,
                         std::string_view box_text) {
  std::string line;
  if (Next_Record(line) != records::Ok) {
    Stop_Reading(p, box_text, Line_Counter + 1);
    return false;
  }
  // The record is counted by now, so the messages of Formatted_As_Written can name it through
  // Line_Counter.
  return Formatted_As_Written(p, format, line, targets, box_text);
}

bool Formatted_As_Written(int32_t p, std::string_view format, const std::string& line,
                          std::span<const records::Target> targets, std::string_view box_text) {
  // Each number as written in its columns: a blank among its digits (two
  // numbers of a line of separated counts glued into one), a comma (which
  // would end the field early), a word, nan or a number beyond the reals is
  // refused with its columns, never read as another number.
  // A line of numbers alone (no text among its targets: a title may run past
  // its columns) holds nothing past its fields, where a longer number's
  // last digits or its fraction would be dropped unseen, and is never blank,
  // which would read as points of zero counts. Numbers that spill into the
  // columns a format skips (X) are not seen by this check.
  const bool numbers_only = std::none_of(targets.begin(), targets.end(), [](const records::Target& t) {
    return std::holds_alternative<std::string*>(t.where);
  });
  // Tabs and a carriage return count as blank too, so a line holding only a line end of another
  // system is refused as well.
  if (numbers_only && line.find_first_not_of(" \t\r") == std::string::npos) {
    console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(Line_Counter) +
                               ": the line is blank where a line of numbers stands");
    Stop_Reading(p, box_text, Line_Counter);
    return false;
  }
  records::Field_Fault fault;
  const int status = records::Read_Formatted_As_Written(format, line, targets, fault, numbers_only);
  if (status == records::Ok) return true;
  // A fault item equal to the number of targets means that text follows the last field. Fault
  // columns count from 0 and messages from 1: with column 16 and text "  5" the field is shown as
  // starting at column 17 and the mark falls on column 19.
  if (status == records::Err_Conversion && numbers_only && fault.item == targets.size())
    for (const std::string& l : vdl::strings::Field_Message(
             Data_File_Name(p), Line_Counter, line, fault.column + 1 + fault.text.find_first_not_of(' '),
             "columns " + std::to_string(fault.column + 1) + "-" + std::to_string(line.size()) + ", '" +
                 vdl::Trimmed(fault.text, vdl::Trim::Both) + "', follow the " +
                 std::to_string(targets.size()) + " fields of the line (a number wider than its field?)"))
      console::Print_Message_Con(l);
  else if (status == records::Err_Conversion)
    for (const std::string& l :
         vdl::strings::Fixed_Field_Message(Data_File_Name(p), Line_Counter, line, fault, "the line"))
      console::Print_Message_Con(l);
  // Reached by every failed status; one other than a conversion error gets the stop without a
  // field being named.
  Stop_Reading(p, box_text, Line_Counter);
  return false;
}

bool Read_Line_List(int32_t p, std::span<const records::Target> targets, std::string_view box_text) {
  std::string line;
  const int rc = Next_Record(line);
  if (rc != records::Ok) {
    Stop_Reading(p, box_text, Line_Counter + 1);
    return false;
  }
  // The values must stand on this one record, with no number after them. The text judged is the
  // whole line, hence offset 0.
  return Values_Read_Or_Stop(p, line, targets, "the line", true, line, 0, Line_Counter, box_text);
}

vdl::strings::Line_Verdict Values_Read_As_Written(int32_t p, std::string_view text,
                                                  std::span<const records::Target> targets,
                                                  std::string_view what, bool exact, std::string_view line,
                                                  std::size_t offset, int32_t line_number,
                                                  std::string_view box_text) {
  vdl::strings::Values_Read r;
  const vdl::strings::Line_Verdict v = vdl::strings::Judge_Line_Values(text, targets, exact, r);
  // Only a refusal stops here. Short goes back to the caller without a message, so that it can
  // decide whether fewer values are acceptable.
  if (v == vdl::strings::Line_Verdict::Refused) {
    Say_Values(p, line, offset, r, what, targets.size(), line_number);
    Stop_Reading(p, box_text, line_number);
  }
  return v;
}

bool Values_Read_Or_Stop(int32_t p, std::string_view text, std::span<const records::Target> targets,
                         std::string_view what, bool exact, std::string_view line, std::size_t offset,
                         int32_t line_number, std::string_view box_text) {
  const vdl::strings::Line_Verdict v = Values_Read_As_Written(p, text, targets, what, exact, line, offset,
                                                              line_number, box_text);
  // Read gives true. Refused gives false at once, because its message and stop have already been
  // made; only Short goes on to the search below.
  if (v != vdl::strings::Line_Verdict::Short) return v == vdl::strings::Line_Verdict::Read;
  // The line ran out of values: the first one missing is named, after the
  // numbers it holds.
  std::size_t held = 0, at = 0;
  // Walks over the leading numbers, with blanks and commas as separators. For three targets and
  // the text "10.0 0.05", held ends at 2 and at is 9, so the message points to column 10 and says
  // that value 3 is missing.
  for (std::size_t from = 0; held < targets.size();) {
    const std::size_t start = text.find_first_not_of(" ,", from);
    if (start == std::string_view::npos) break;
    // The last word has no separator after it; the minimum turns npos into the end of the text.
    const std::size_t end = std::min(text.find_first_of(" ,", start), text.size());
    float value = 0.0f;
    if (!vdl::strings::Read_One_Value(text.substr(start, end - start), value)) break;
    ++held;
    at = end;
    from = end;
  }
  for (const std::string& l : vdl::strings::Field_Message(
           Data_File_Name(p), line_number, line, offset + at + 1,
           std::string(what) + " takes " + std::to_string(targets.size()) + " values and the line holds " +
               std::to_string(held) + ": value " + std::to_string(held + 1) + " is missing"))
    console::Print_Message_Con(l);
  Stop_Reading(p, box_text, line_number);
  return false;
}

bool Read_Values(int32_t p, float* first, int32_t n, std::string_view box_text) {
  // Asking for no values succeeds without consuming a record, and first is not used.
  if (n <= 0) return true;
  int32_t bad_line = 0;
  if (Read_Reals(p, std::span<float>(first, static_cast<std::size_t>(n)), bad_line) != records::Ok) {
    Stop_Reading(p, box_text, bad_line);
    return false;
  }
  return true;
}

bool Read_Range_Values(int32_t p) {
  float r[3] = {0.0f, 0.0f, 0.0f};
  if (!Read_Values(p, r, 3)) return false;
  // The values go into the pattern only after this check, so a refused range leaves the pattern's
  // previous Thmin, Step and Thmax in place.
  if (!Range_Ok_As_Read(p, {r[0], r[1], r[2]}, Line_Counter)) return false;
  Pattern_Params& pat = Pattern(p);
  pat.Thmin = r[0];
  pat.Step = r[1];
  pat.Thmax = r[2];
  return true;
}

bool Read_Range(int32_t p, float add, int32_t& npts) {
  if (!Read_Range_Values(p)) return false;
  const Pattern_Params& pat = Pattern(p);
  // For 10 to 100 in steps of 0.05 with add = 1.5 this is int(1801.5) = 1801 points. npts is set
  // before the room check, so it is usable only when true is returned.
  npts = Range_Count(pat.Thmin, pat.Step, pat.Thmax, add);
  return Check_Point_Room(p, npts);
}

bool Keywords_Once(int32_t p, std::span<const std::string> heading, const vdl::strings::Once_Keywords& once,
                   int first_line, std::string_view box_text) {
  const vdl::strings::Keyword_Twice twice = vdl::strings::Keyword_Given_Twice(heading, once, first_line);
  // An empty key is the sign that no keyword was found twice. Otherwise the message names both
  // lines and the stop names the second.
  if (twice.key.empty()) return true;
  console::Print_Message_Con(
      vdl::strings::Twice_Message(Data_File_Name(p), twice.key, twice.first, twice.second));
  Stop_Reading(p, box_text, twice.second);
  return false;
}

namespace {

// The refusal of a value of a range: " => <file>, line <n>: <name>,
// '<text>', <why>", then the stop naming the line.
bool Refuse_Range_Value(int32_t p, const Range_Value& v, std::string_view why) {
  console::Print_Message_Con(" => " + Data_File_Name(p) +
                             (v.line > 0 ? ", line " + std::to_string(v.line) : std::string()) + ": " +
                             v.name + ", '" + v.text + "', " + std::string(why));
  Stop_Reading(p, " Invalid range of the data: Step <= 0 or Thmax <= Thmin ", v.line);
  return false;
}

std::string Shown(float x) { return vdl::Trimmed(records::Formatted_Text("(g0)", {x}), vdl::Trim::Both); }

}  // namespace

Range_Faults Range_Faults_Of(float first, float step, float last) {
  Range_Faults f;
  // Written as a negated comparison so that a NaN step counts as a fault; the test of reversed
  // does the same for NaN bounds, and equal bounds are reversed too.
  f.step_not_above_zero = !(step > 0.0f);
  f.not_finite = !std::isfinite(first) || !std::isfinite(step) || !std::isfinite(last);
  // The spacing of floats grows with their size: at 16777216 a step of 1 is lost in rounding and
  // end + step equals end. Both bounds are tried and the first that fails is kept. A step of zero
  // or less also fails here.
  for (const float end : {first, last})
    if (!f.unresolved && std::isfinite(end) && !(end + step > end)) {
      f.unresolved = true;
      f.unresolved_at = end;
    }
  f.reversed = !(last > first);
  return f;
}

bool Range_Makes_Grid(int32_t p, const Range_Value& first, const Range_Value& step, const Range_Value& last) {
  const Range_Faults f = Range_Faults_Of(first.value, step.value, last.value);
  // Judged before the resolution test, because a zero or negative step sets unresolved as well and
  // would otherwise be reported as merely too small.
  if (!step.name.empty() && (f.step_not_above_zero || !std::isfinite(step.value)))
    return Refuse_Range_Value(p, step, "is no step above 0");
  if (!step.name.empty() && f.unresolved)
    return Refuse_Range_Value(p, step,
                              "is too small a step for the reals to tell the point at " +
                                  Shown(f.unresolved_at) + " from the next");
  if (last.line > 0 && f.reversed)
    return Refuse_Range_Value(
        p, last,
        "is not above " + first.name + ", '" + first.text + "'" +
            (first.line != last.line ? " (line " + std::to_string(first.line) + ")" : "") +
            ": the bounds of the range stand in the other order");
  return true;
}

bool Point_Moves_On(int32_t p, float x, Point_Before& before) {
  // A line of 0 marks the first point, which has nothing to rise from. The negated comparison
  // refuses an equal abscissa and a NaN along with a falling one.
  if (before.line > 0 && !(x > before.x)) {
    console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(Line_Counter) +
                               ": the angle of the point, " + records::Formatted_Text("(g0)", {x}) +
                               ", is not above the " + records::Formatted_Text("(g0)", {before.x}) +
                               " of line " + std::to_string(before.line) + ": a point line given twice?");
    Stop_Reading(p, " A point of the data file does not follow the point before it ", Line_Counter);
    return false;
  }
  return Point_In_Reach(p, x, before, Line_Counter);
}

bool Point_In_Reach(int32_t p, float x, Point_Before& before, int32_t line_number) {
  // Has a meaning only once a point has been read; for the first point before.x is just its
  // initial 0, and the step is neither judged nor recorded.
  const float step = x - before.x;
  std::string why;
  if (Pcr_Pat(p).IXUNIT == 0 && x > Widest_Two_Theta)
    why = "is past " + Number_Text(Widest_Two_Theta) + " degrees, which no 2theta reaches" +
          (before.line > 0 ? ": its numbers swapped?" : "");
  else if (before.line > 0 && vdl::patterns::Step_Far_Past(step, before.widest))
    why = vdl::patterns::Far_Step_Reason(step, before.line, before.widest);
  if (!why.empty()) {
    console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(line_number) +
                               ": the x of the point (field 1), " + Number_Text(x) + ", " + why);
    Stop_Reading(p, " A point of the data file lies out of the reach of the points before it ", line_number);
    return false;
  }
  // Updated only when the point is accepted. Abscissae 10, 10.1 and 10.3 leave widest at 0, then
  // about 0.1, then about 0.2. The absolute value matters for a caller that comes here directly
  // with a falling abscissa.
  before = {x, line_number, before.line > 0 ? std::max(before.widest, std::abs(step)) : 0.0f};
  return true;
}

bool Read_Count_Pairs(int32_t p, std::string_view format, int32_t npts) {
  for (int32_t first = 1; first <= npts; first += 10) {
    // The last line may be short: 23 points are read as 1-10, 11-20 and 21-23, the third line with
    // six targets. This bound keeps the read from touching points past npts.
    const int32_t last = std::min(npts, first + 9);
    std::vector<records::Target> t;
    for (int32_t i = first; i <= last; ++i) {
      t.emplace_back(Arr.IWW(i, p));
      t.emplace_back(Arr.Y(i, p));
    }
    // The targets are the columns of Arr themselves, so lines read before a failure have already
    // stored their points.
    if (!Read_Line_Formatted(p, format, t)) return false;
  }
  return true;
}

// Cuts leading blanks only; leading tabs and trailing blanks stay. The result is a copy and does
// not depend on the life of s.
std::string Left_Adjusted(std::string_view s) {
  const std::size_t k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string() : std::string(s.substr(k));
}

void Echo(std::string_view lead, std::string_view line) {
  (void)records::Write_Formatted(Listing_Unit, "(a,a)", {lead, line});
}

// The test on n avoids a division by zero for an empty set of points.
float Mean(float sum, int32_t n) { return n > 0 ? sum / static_cast<float>(n) : 0.0f; }

}  // namespace qd::profile_data::detail
