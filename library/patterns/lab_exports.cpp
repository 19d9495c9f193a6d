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

// Columns from..L of the line, L its used length less cut.
std::string Window(const std::string& line, std::size_t from, std::size_t cut = 0) {
  const std::size_t used = Used(line).size();
  if (used < cut + from) return std::string();
  return Columns(line, from, used - cut);
}

// A value read from the window, kept only when it reads.
template <class T>
bool Window_Value(const std::string& line, std::size_t from, T& value, std::size_t cut = 0) {
  T v{};
  if (records::Read_List(Window(line, from, cut), {v}) != records::Ok) return false;
  value = v;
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
    if (Starts_With(line, "K-Alpha1 wavelength")) Window_Value(line, 21, pattern.instr_const[0]);
    if (Starts_With(line, "K-Alpha2 wavelength")) Window_Value(line, 21, pattern.instr_const[1]);
    if (Starts_With(line, "Ratio K-Alpha2/K-Alpha1")) Window_Value(line, 25, pattern.instr_const[2]);
    if (Starts_With(line, "Data angle range")) {
      float a = 0.0f, b = 0.0f;
      if (records::Read_List(Window(line, 18), {a, b}) == records::Ok) {
        pattern.x_min = a;
        pattern.x_max = b;
      }
    }
    if (Starts_With(line, "Scan step size")) Window_Value(line, 16, pattern.step);
    if (Starts_With(line, "No. of points")) Window_Value(line, 15, pattern.n_points);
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
      Read_Real(line.substr(0, comma), pattern.x[read]);
      if (!Read_Real(Columns(line, comma + 2, 180), pattern.y[read])) break;
    } else {
      float a = 0.0f, b = 0.0f;
      if (records::Read_List(line, {a, b}) != records::Ok) break;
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
    if (Starts_With(line, "##$WAVELENGTH ALPHA1=") && !Window_Value(line, 22, pattern.instr_const[0])) {
      Set_Err_Pattern(" Error reading a profile  file: end of file");
      return;
    }
    if (Starts_With(line, "##$WAVELENGTH ALPHA2=")) ok = Window_Value(line, 22, pattern.instr_const[1]);
    if (Starts_With(line, "##$INTENSITY RATIO ALPHA2/ALPHA1="))
      ok = Window_Value(line, 34, pattern.instr_const[2]);
    if (Starts_With(line, "## FIRSTX=")) ok = Window_Value(line, 11, pattern.x_min);
    if (Starts_With(line, "## LASTX= ")) ok = Window_Value(line, 11, pattern.x_max);
    if (Starts_With(line, "## DELTAX=")) ok = Window_Value(line, 11, pattern.step);
    if (Starts_With(line, "## NPOINTS=")) {
      ok = Window_Value(line, 12, pattern.n_points) && pattern.n_points >= 1;
      if (ok && pattern.n_points > Max_Pattern_Points) {
        Refuse_Too_Many(pattern.n_points);
        return;
      }
      counted = ok;
    }
    if (!ok) {
      Set_Err_Pattern(Mess_Data);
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
    const std::array<Column_Field, 6> fields{{{1, 9, "(f9.3)"},
                                              {11, 11, "(f11.3)"},
                                              {22, 11, "(f11.3)"},
                                              {33, 11, "(f11.3)"},
                                              {44, 11, "(f11.3)"},
                                              {55, 11, "(f11.3)"}}};
    const auto n = static_cast<std::size_t>(pattern.n_points);
    for (std::size_t done = 0; done < n;) {
      if (Next_Line(unit, line, 132) != records::Ok) {
        Set_Err_Pattern(Mess_End);
        return;
      }
      const std::size_t count = std::min<std::size_t>(5, n - done);
      float x = 0.0f;
      std::vector<records::Target> t{records::Target(x)};
      for (std::size_t j = 0; j < count; ++j) t.emplace_back(pattern.y[done + j]);
      if (Read_Columns(line, std::span<const Column_Field>(fields).subspan(0, count + 1), t) < t.size()) {
        Set_Err_Pattern(Mess_Data);
        return;
      }
      for (std::size_t j = 0; j < count; ++j) pattern.x[done + j] = x + static_cast<float>(j) * pattern.step;
      done += count;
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
    if (Starts_With(line, "LabdaAlpha1,")) Window_Value(line, 23, pattern.instr_const[0], 2);
    if (Starts_With(line, "LabdaAlpha2,")) Window_Value(line, 23, pattern.instr_const[1], 2);
    if (Starts_With(line, "RatioAlpha21,")) Window_Value(line, 14, pattern.instr_const[2], 2);
    if (Starts_With(line, "DataAngleRange,")) {
      const std::string w = Window(line, 16, 2);
      const auto comma = w.find(',');
      Read_Real(w.substr(0, comma), pattern.x_min);
      if (comma != std::string::npos) Read_Real(w.substr(comma + 1), pattern.x_max);
    }
    if (Starts_With(line, "ScanStepSize,")) {
      Window_Value(line, 14, pattern.step, 2);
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
  std::array<Column_Field, 8> group{};
  for (std::size_t k = 0; k < 8; ++k) group[k] = {1 + 9 * k, 8, "(f8.0)"};
  std::size_t stored = 0;
  if (Read_Fixed_List(unit, group, Targets(pattern.y), stored) != records::Ok) {
    Fail(Mess_UDF);
    return;
  }
  for (std::int32_t i = 0; i < pattern.n_points; ++i)
    pattern.x[static_cast<std::size_t>(i)] = pattern.x_min + static_cast<float>(i) * pattern.step;
  Set_Count_Variances(pattern, pattern.y.size());
  Finish_Read(pattern);
}

}  // namespace vdl::patterns
