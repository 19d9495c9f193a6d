// Text exports of laboratory diffractometers: CSV, JCAMP and UDF files.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/patterns/internal.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/values.hpp"

namespace vdl::patterns {

using namespace detail;

namespace {

// The keyword of a header line, as a message names it.
std::string Keyword_Of(const std::string& line) {
  const std::size_t end = line.find_first_of("=,");
  return Left_Adjusted(line.substr(0, end == std::string::npos ? line.size() : end));
}

// Columns from..L of the line, L its used length less cut.
std::string Window(const std::string& line, std::size_t from, std::size_t cut = 0) {
  const std::size_t used = Used(line).size();
  if (used < cut + from) return std::string();
  return Columns(line, from, used - cut);
}

// A value read from the window, kept only when it reads; a value that is
// not a number, or a decimal comma, sets the error (tested by the caller).
template <class T>
bool Window_Value(std::int32_t unit, const std::string& line, std::size_t from, T& value,
                  std::size_t cut = 0) {
  T v{};
  if (!Read_Line_Checked(unit, Window(line, from, cut), {v}, Keyword_Of(line), false, line, from - 1))
    return false;
  value = v;
  return true;
}

// One number of a field of a line, columns from (1-based) on: true when it
// reads; false when the field is blank, or with the error set when it is
// not wholly one number.
bool Field_Value(std::int32_t unit, const std::string& line, std::string_view field, std::size_t from,
                 float& value, std::string_view what) {
  return Read_Line_Checked(unit, field, {value}, what, true, line, from - 1);
}

// The most values a data line of 132 characters can hold, each a digit and
// a separator.
constexpr std::size_t Most_Values = 67;

// The position (1-based) in the scan's line of a comma between two digits
// where the scan's other commas are followed by a blank or end the line
// ("    1,5,    2415,"): a count written with a decimal comma, which the
// commas of the layout cut into two counts; 0 when there is none.
std::size_t Decimal_Comma_Of_Scan(const std::string& line, bool spaced) {
  if (!spaced) return 0;
  for (std::size_t i = 1; i + 1 < line.size(); ++i)
    if (line[i] == ',' && std::isdigit(static_cast<unsigned char>(line[i - 1])) &&
        std::isdigit(static_cast<unsigned char>(line[i + 1])))
      return i + 1;
  return 0;
}

// Whether the line holds a comma followed by a blank or ending it: the
// layout's separators written with blanks after them.
bool Spaced_Commas(const std::string& line) {
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == ',' && (i + 1 == Used(line).size() || line[i + 1] == ' ' || line[i + 1] == '\t'))
      return true;
  return false;
}

// The counts of a UDF scan into y: the values separated by commas that its
// layout describes, as many to a line as it holds and of any width, the
// last followed by "/". False with the error set naming the line for a
// value that is not one number, a scan that ends before y is filled or
// holds more (naming the count written with a decimal comma, when one is
// the cause), or the end of the file.
bool Read_Scan_Counts(std::int32_t unit, std::span<float> y) {
  std::string line;
  std::vector<std::string> lines;  // the scan's lines read so far
  bool spaced = false;
  for (std::size_t done = 0; done < y.size();) {
    if (Next_Line(unit, line) != records::Ok) return false;
    lines.push_back(line);
    spaced = spaced || Spaced_Commas(line);
    const std::size_t want = std::min(Most_Values, y.size() - done);
    const std::vector<records::Target> t = Targets(y.subspan(done, want));
    std::size_t filled = 0;
    bool ended = false;
    const strings::Values_Read r = strings::Read_Comma_Line(line, t, filled, ended);
    if (r.status != records::Ok) {
      Refuse_Line(unit, line, 0, r, "the scan", want);
      return false;
    }
    if (r.extra > 0) {
      const std::string what = "the scan holds more than the " + std::to_string(y.size()) +
                               " counts of its range and step";
      const std::int32_t last = Line_Of_Unit(unit);
      for (std::size_t k = 0; k < lines.size(); ++k) {
        if (const std::size_t at = Decimal_Comma_Of_Scan(lines[k], spaced); at > 0) {
          Refuse_Field(
              unit, lines[k], at,
              what + ": '" + strings::Word_At(lines[k], at) + "' is a count written with a decimal comma",
              last - static_cast<std::int32_t>(lines.size() - 1 - k));
          return false;
        }
      }
      Refuse_At(unit, what + " (a line given twice, or a number written with a decimal comma?)", last);
      return false;
    }
    done += filled;
    if (ended && done < y.size()) {
      Refuse_At(unit, "the scan ends (\"/\") after " + std::to_string(done) + " of its " +
                          std::to_string(y.size()) + " counts");
      return false;
    }
    // The counts filled before the "/" that ends them: a later line of
    // counts is one given twice or a count too many.
    if (!ended && done == y.size())
      return No_Records_After(
          unit, "the scan holds more than the " + std::to_string(y.size()) + " counts of its range and step");
  }
  return true;
}

// The XYDATA rows of a JCAMP file into the points of the pattern: each row
// an abscissa and the intensities from it on, separated by blanks (or
// commas), as many to a row as it holds; the abscissae of a row's points
// follow from its first by the step. False with the error set naming the
// line for a value that is not a number, a row without intensities (a
// label line before the points are read) or one beyond them; with the
// error end_message at the end of the file.
bool Read_XY_Rows(std::int32_t unit, Diffraction_Pattern& pattern, std::string_view end_message) {
  std::vector<float> v(Most_Values + 1);
  std::string line;
  const std::size_t n = pattern.y.size();
  Point_Line row;
  for (std::size_t done = 0; done < n;) {
    if (Next_Line(unit, line) != records::Ok) {
      Set_Err_Pattern(end_message);
      return false;
    }
    const std::size_t want = std::min(Most_Values, n - done) + 1;
    const std::vector<records::Target> t = Targets(std::span<float>(v).first(want));
    std::size_t filled = 0;
    bool ended = false;
    // The row that completes the points may hold more values (a last row
    // filled out to the width of the others): they are no points.
    const strings::Values_Read r = strings::Read_List_Line(line, t, filled, ended);
    if (r.status != records::Ok || (r.extra > 0 && want - 1 < n - done)) {
      Refuse_Line(unit, line, 0, r, "the row (x and " + std::to_string(n - done) + " intensities left)",
                  want);
      return false;
    }
    if (filled < 2) {
      Refuse_At(unit, "a row of an abscissa and its intensities is expected (" + std::to_string(done) +
                          " of the " + std::to_string(n) + " points of NPOINTS read)");
      return false;
    }
    // A row given twice starts at the abscissa of the row before; the rows'
    // abscissae rise.
    if (!X_Moves_On(unit, v[0], strings::Word_At(Left_Adjusted(line), 1), true, row)) return false;
    for (std::size_t k = 1; k < filled; ++k) {
      pattern.x[done + k - 1] = v[0] + static_cast<float>(k - 1) * pattern.step;
      pattern.y[done + k - 1] = v[k];
    }
    done += filled - 1;
  }
  return true;
}

// A point line of a CSV file: x and y separated by its first comma (a
// blank x keeps the one x holds), or read free-format from the whole line.
// False when it does not read: with the error set for a value that is no
// number (of the unit; a unit of -1 only tells whether it reads).
bool Point_Reads(std::int32_t unit, const std::string& line, float& x, float& y) {
  const auto comma = line.find(',');
  if (comma == std::string::npos) {
    float a = 0.0f, b = 0.0f;
    if (unit < 0) {
      strings::Values_Read r;
      return strings::Judge_Line_Values(line, {a, b}, true, r) == strings::Line_Verdict::Read;
    }
    if (!Read_Line_Checked(unit, line, {a, b}, "the point line")) return false;
    x = a;
    y = b;
    return true;
  }
  const std::string before = line.substr(0, comma), after = Columns(line, comma + 2, 180);
  if (unit < 0) {
    strings::Values_Read r;
    return (Used(before).empty() ||
            strings::Judge_Line_Values(before, {x}, true, r) == strings::Line_Verdict::Read) &&
           strings::Judge_Line_Values(after, {y}, true, r) == strings::Line_Verdict::Read;
  }
  Field_Value(unit, line, before, 1, x, "the point line");
  if (Err_Pattern) return false;
  return Field_Value(unit, line, after, comma + 2, y, "the point line");
}

// The keyword of a CSV heading line that sets one thing, as a message
// names it; "" for another line.
std::string Csv_Once_Key(const std::string& line) {
  for (const char* key : {"Title 1", "K-Alpha1 wavelength", "K-Alpha2 wavelength", "Ratio K-Alpha2/K-Alpha1",
                          "Data angle range", "Scan step size", "No. of points"})
    if (Starts_With(line, key)) return key;
  return {};
}

// Whether the keyword of a heading line (the text before its first comma)
// holds a character that shows as a blank and is none (a no-break space an
// editor put there): then refused naming it (true, the error set).
bool Blank_Looking_Keyword(std::int32_t unit, const std::string& line) {
  const std::string_view key = std::string_view(line).substr(0, line.find(','));
  const std::size_t at = strings::Blank_Looking_At(key);
  if (at == std::string_view::npos) return false;
  Refuse_Field(unit, line, at + 1,
               "the keyword holds " + strings::Character_Name(line, at) + ", where a blank must stand");
  return true;
}

void Lab_Start(Diffraction_Pattern& pattern, bool const_step) {
  Init_Err_Pattern();
  Zero_Conditions(pattern);
  pattern.const_step = const_step;
}

}  // namespace

void Read_Pattern_CSV(std::int32_t unit, Diffraction_Pattern& pattern) {
  Lab_Start(pattern, false);
  constexpr std::string_view Mess_End = " Error reading a profile CSV-DATA file: end of file";
  std::string line;
  std::vector<std::string> heading;
  for (;;) {
    if (Next_Line(unit, line) != records::Ok) {
      Set_Err_Pattern(Mess_End);
      return;
    }
    // A tab of a heading line stands for a blank, in its keyword as in its
    // values and its title, and keeps its column.
    std::replace(line.begin(), line.end(), '\t', ' ');
    if (Starts_With(line, "[Scan points]")) break;
    heading.push_back(line);
    if (Blank_Looking_Keyword(unit, line)) return;
    // A keyword that sets one thing stands once.
    if (const strings::Keyword_Twice twice = strings::Keyword_Given_Twice(heading, {Csv_Once_Key});
        !twice.key.empty()) {
      Refuse_At(unit, strings::Twice_Reason(twice.key, twice.first), twice.second);
      return;
    }
    if (Starts_With(line, "Title 1")) pattern.title = Fit(Keyword_Text(Columns(line, 8, 180)), Title_Length);
    if (Starts_With(line, "K-Alpha1 wavelength")) Window_Value(unit, line, 21, pattern.instr_const[0]);
    if (Starts_With(line, "K-Alpha2 wavelength")) Window_Value(unit, line, 21, pattern.instr_const[1]);
    if (Starts_With(line, "Ratio K-Alpha2/K-Alpha1")) Window_Value(unit, line, 25, pattern.instr_const[2]);
    if (Starts_With(line, "Data angle range")) {
      float a = 0.0f, b = 0.0f;
      if (Read_Line_Checked(unit, Window(line, 18), {a, b}, "Data angle range", false, line, 17)) {
        pattern.x_min = a;
        pattern.x_max = b;
        if (!(b >= a)) {
          const std::string angles = Window(line, 18);
          const std::size_t comma = angles.find(',');
          Refuse_At(unit, "Data angle range: the last angle, " + Left_Adjusted(angles.substr(comma + 1)) +
                              ", stands below the first, " + Left_Adjusted(angles.substr(0, comma)));
          return;
        }
      }
    }
    if (Starts_With(line, "Scan step size")) Window_Value(unit, line, 16, pattern.step);
    if (Starts_With(line, "No. of points")) Window_Value(unit, line, 15, pattern.n_points);
    if (Err_Pattern) return;
  }
  if (Next_Line(unit, line) != records::Ok) {
    Set_Err_Pattern(Mess_End);
    return;
  }
  if (!Check_Count(pattern.n_points, " Error in (Csv)Intensity file, Number of points negative or zero!"))
    return;
  Allocate_Diffraction_Pattern(pattern);
  if (Err_Pattern) return;
  // The point lines: a line that does not read ends them only where no
  // point follows it (a blank line or text after the last), and the count
  // read, no point follows; each point's x rises from the one before.
  const auto reads = [](const std::string& l) {
    float x = 0.0f, y = 0.0f;
    return Point_Reads(-1, l, x, y);
  };
  std::size_t read = 0;
  Point_Line before;
  for (; read < pattern.y.size(); ++read) {
    if (Next_Line(unit, line) != records::Ok) break;
    if (!Point_Reads(unit, line, pattern.x[read], pattern.y[read])) {
      if (Err_Pattern || !List_Ends_At(unit, reads, "the point line", "")) return;
      break;
    }
    if (!X_Moves_On(unit, pattern.x[read], Left_Adjusted(line.substr(0, line.find(','))), true, before))
      return;
  }
  if (read == pattern.y.size() && !No_Records_After(unit, "the file holds more points than the " +
                                                              std::to_string(read) + " of No. of points"))
    return;
  pattern.n_points = static_cast<std::int32_t>(read);
  Fit_Arrays(pattern);
  if (read == 0) {
    Set_Err_Pattern(Mess_End);
    return;
  }
  Set_Count_Variances(pattern, pattern.y.size());
  Finish_Read(pattern);
}

void Read_Pattern_JCAMP(std::int32_t unit, Diffraction_Pattern& pattern) {
  Lab_Start(pattern, false);
  constexpr std::string_view Mess_End = " Error reading a profile JCP-DATA file: end of file";
  constexpr std::string_view Mess_Data = " Error reading a profile XRDML-DATA file: end of file";
  std::string line;
  bool first = true, allocated = false, counted = false;
  for (;;) {
    if (Next_Line(unit, line) != records::Ok) {
      Set_Err_Pattern(Mess_End);
      return;
    }
    if (first) pattern.title = Fit(line, Title_Length);
    first = false;
    if (Starts_With(line, "## END=")) break;
    bool ok = true;
    if (Starts_With(line, "##$WAVELENGTH ALPHA1=") && !Window_Value(unit, line, 22, pattern.instr_const[0])) {
      Fail(" Error reading a profile  file: end of file");
      return;
    }
    if (Starts_With(line, "##$WAVELENGTH ALPHA2=")) ok = Window_Value(unit, line, 22, pattern.instr_const[1]);
    if (Starts_With(line, "##$INTENSITY RATIO ALPHA2/ALPHA1="))
      ok = Window_Value(unit, line, 34, pattern.instr_const[2]);
    if (Starts_With(line, "## FIRSTX=")) ok = Window_Value(unit, line, 11, pattern.x_min);
    if (Starts_With(line, "## LASTX= ")) ok = Window_Value(unit, line, 11, pattern.x_max);
    if (Starts_With(line, "## DELTAX=")) ok = Window_Value(unit, line, 11, pattern.step);
    if (Starts_With(line, "## NPOINTS=")) {
      ok = Window_Value(unit, line, 12, pattern.n_points) && pattern.n_points >= 1;
      if (ok && pattern.n_points > Max_Pattern_Points) {
        Refuse_Too_Many(pattern.n_points);
        return;
      }
      counted = ok;
    }
    if (!ok) {
      Fail(Mess_Data);
      return;
    }
    if (!Starts_With(line, "## XYDATA= X++<Y..Y>")) continue;
    // The data need the count of points given before them.
    if (!counted) {
      Set_Err_Pattern(Mess_Data);
      return;
    }
    Allocate_Diffraction_Pattern(pattern);
    if (Err_Pattern) return;
    allocated = true;
    if (!Read_XY_Rows(unit, pattern, Mess_End) ||
        !No_Records_After(unit, "the XYDATA rows hold more than the " + std::to_string(pattern.y.size()) +
                                    " points of NPOINTS")) {
      Fail(Mess_Data);
      return;
    }
  }
  if (!allocated) {
    Set_Err_Pattern(" Error reading a profile JCP-DATA file: no ## XYDATA= X++<Y..Y> block");
    return;
  }
  Set_Count_Variances(pattern, pattern.y.size());
  Finish_Read(pattern);
}

void Read_Pattern_UDF(std::int32_t unit, Diffraction_Pattern& pattern) {
  Lab_Start(pattern, true);
  constexpr std::string_view Mess_UDF = " Error reading a profile UDF-DATA file: end of file";
  std::string line;
  bool first = true, counted = false;
  std::int32_t range_line = 0;
  for (;;) {
    if (Next_Line(unit, line) != records::Ok) {
      Set_Err_Pattern(Mess_UDF);
      return;
    }
    if (first) pattern.title = Fit(line, Title_Length);
    first = false;
    if (Starts_With(line, "RawScan")) break;
    if (Starts_With(line, "LabdaAlpha1,")) Window_Value(unit, line, 23, pattern.instr_const[0], 2);
    if (Starts_With(line, "LabdaAlpha2,")) Window_Value(unit, line, 23, pattern.instr_const[1], 2);
    if (Starts_With(line, "RatioAlpha21,")) Window_Value(unit, line, 14, pattern.instr_const[2], 2);
    if (Starts_With(line, "DataAngleRange,")) {
      const std::string w = Window(line, 16, 2);
      const auto comma = w.find(',');
      Field_Value(unit, line, w.substr(0, comma), 16, pattern.x_min, "DataAngleRange");
      if (!Err_Pattern && comma != std::string::npos)
        Field_Value(unit, line, w.substr(comma + 1), 16 + comma + 1, pattern.x_max, "DataAngleRange");
      range_line = Line_Of_Unit(unit);
    }
    if (Err_Pattern) return;
    if (Starts_With(line, "ScanStepSize,")) {
      if (!Window_Value(unit, line, 14, pattern.step, 2) && Err_Pattern) return;
      // A range that ends before its start is the range line's fault, a
      // step that cannot make its points the step's.
      const bool ordered = !(pattern.x_max < pattern.x_min) || range_line == 0;
      const auto n = Range_Count_At(unit, ordered ? 0 : range_line, pattern.x_min, pattern.step,
                                    pattern.x_max, 1.2f, Mess_UDF);
      if (!n) return;
      pattern.n_points = *n;
      counted = true;
    }
  }
  if (!counted) {
    Set_Err_Pattern(Mess_UDF);
    return;
  }
  Allocate_Diffraction_Pattern(pattern);
  if (Err_Pattern) return;
  if (!Read_Scan_Counts(unit, pattern.y)) {
    // The counts the range and step make, where the scan holds others.
    Refuse_Range(unit, Err_Pattern ? std::string_view(Err_Pattern_Mess) : Mess_UDF, pattern.x_min,
                 pattern.step, pattern.x_max, "gives its " + std::to_string(pattern.n_points) + " counts",
                 range_line);
    return;
  }
  for (std::int32_t i = 0; i < pattern.n_points; ++i)
    pattern.x[static_cast<std::size_t>(i)] = pattern.x_min + static_cast<float>(i) * pattern.step;
  Set_Count_Variances(pattern, pattern.y.size());
  Finish_Read(pattern);
}

}  // namespace vdl::patterns
