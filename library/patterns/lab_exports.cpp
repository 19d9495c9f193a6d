// Text exports of laboratory diffractometers: CSV, JCAMP and UDF files.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/patterns/internal.hpp"
#include "vdl/patterns/pattern.hpp"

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

// The counts of a UDF scan into y: the values separated by commas that its
// layout describes, as many to a line as it holds and of any width, the
// last followed by "/". False with the error set naming the line for a
// value that is not one number, a scan that ends before y is filled or
// holds more, or the end of the file.
bool Read_Scan_Counts(std::int32_t unit, std::span<float> y) {
  std::string line;
  for (std::size_t done = 0; done < y.size();) {
    if (Next_Line(unit, line, 132) != records::Ok) return false;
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
      Refuse_At(unit, "the scan holds more than the " + std::to_string(y.size()) +
                          " counts of its range and step (a number written with a decimal comma?)");
      return false;
    }
    done += filled;
    if (ended && done < y.size()) {
      Refuse_At(unit, "the scan ends (\"/\") after " + std::to_string(done) + " of its " +
                          std::to_string(y.size()) + " counts");
      return false;
    }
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
  for (std::size_t done = 0; done < n;) {
    if (Next_Line(unit, line, 132) != records::Ok) {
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
    for (std::size_t k = 1; k < filled; ++k) {
      pattern.x[done + k - 1] = v[0] + static_cast<float>(k - 1) * pattern.step;
      pattern.y[done + k - 1] = v[k];
    }
    done += filled - 1;
  }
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
  for (;;) {
    if (Next_Line(unit, line, 180) != records::Ok) {
      Set_Err_Pattern(Mess_End);
      return;
    }
    if (Starts_With(line, "[Scan points]")) break;
    if (Starts_With(line, "Title 1")) pattern.title = Fit(Keyword_Text(Columns(line, 8, 180)), Title_Length);
    if (Starts_With(line, "K-Alpha1 wavelength")) Window_Value(unit, line, 21, pattern.instr_const[0]);
    if (Starts_With(line, "K-Alpha2 wavelength")) Window_Value(unit, line, 21, pattern.instr_const[1]);
    if (Starts_With(line, "Ratio K-Alpha2/K-Alpha1")) Window_Value(unit, line, 25, pattern.instr_const[2]);
    if (Starts_With(line, "Data angle range")) {
      float a = 0.0f, b = 0.0f;
      if (Read_Line_Checked(unit, Window(line, 18), {a, b}, "Data angle range", false, line, 17)) {
        pattern.x_min = a;
        pattern.x_max = b;
      }
    }
    if (Starts_With(line, "Scan step size")) Window_Value(unit, line, 16, pattern.step);
    if (Starts_With(line, "No. of points")) Window_Value(unit, line, 15, pattern.n_points);
    if (Err_Pattern) return;
  }
  if (Next_Line(unit, line, 180) != records::Ok) {
    Set_Err_Pattern(Mess_End);
    return;
  }
  if (!Check_Count(pattern.n_points, " Error in (Csv)Intensity file, Number of points negative or zero!"))
    return;
  Allocate_Diffraction_Pattern(pattern);
  if (Err_Pattern) return;
  std::size_t read = 0;
  for (; read < pattern.y.size(); ++read) {
    if (Next_Line(unit, line, 180) != records::Ok) break;
    const auto comma = line.find(',');
    if (comma != std::string::npos) {
      // A blank x keeps the one the array holds.
      Field_Value(unit, line, line.substr(0, comma), 1, pattern.x[read], "the point line");
      if (Err_Pattern) return;
      if (!Field_Value(unit, line, Columns(line, comma + 2, 180), comma + 2, pattern.y[read],
                       "the point line")) {
        if (Err_Pattern) return;
        break;
      }
    } else {
      float a = 0.0f, b = 0.0f;
      if (!Read_Line_Checked(unit, line, {a, b}, "the point line")) {
        if (Err_Pattern) return;
        break;
      }
      pattern.x[read] = a;
      pattern.y[read] = b;
    }
  }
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
    if (Next_Line(unit, line, 132) != records::Ok) {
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
    if (!Read_XY_Rows(unit, pattern, Mess_End)) {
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
  for (;;) {
    if (Next_Line(unit, line, 132) != records::Ok) {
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
    }
    if (Err_Pattern) return;
    if (Starts_With(line, "ScanStepSize,")) {
      if (!Window_Value(unit, line, 14, pattern.step, 2) && Err_Pattern) return;
      const auto n = Range_Count(pattern.x_min, pattern.step, pattern.x_max, 1.2f, Mess_UDF);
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
    Fail(Mess_UDF);
    return;
  }
  for (std::int32_t i = 0; i < pattern.n_points; ++i)
    pattern.x[static_cast<std::size_t>(i)] = pattern.x_min + static_cast<float>(i) * pattern.step;
  Set_Count_Variances(pattern, pattern.y.size());
  Finish_Read(pattern);
}

}  // namespace vdl::patterns
