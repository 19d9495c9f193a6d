// The free format: header lines (comments with keywords, a title), a range
// line "start step end title" or a BANK line, then the intensities.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/records/records.hpp"
#include "vdl/patterns/internal.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/strings/line_width.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::patterns {

using namespace detail;

namespace {

constexpr std::int32_t Max_Text_Lines = 7;
constexpr std::string_view Mess_Range =
    " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !";

// The text after a keyword found at index at, from the character after the
// one that follows it.
std::string After_Skip(const std::string& line, std::size_t at, std::size_t key_length) {
  return Columns(line, at + key_length + 2);
}

// The temperature after "TSAMP", 0 when it does not read; false (the error
// set) when a free read would take what is not written (nan, a decimal
// comma).
bool Take_Tsamp(std::int32_t unit, const std::string& line, Diffraction_Pattern& pattern) {
  const auto at = line.find("TSAMP");
  if (at == std::string::npos) return true;
  float t = 0.0f;
  strings::Values_Read r;
  const strings::Lax_Read how = strings::Read_Lax_Value(std::string_view(line).substr(at + 5), t, r);
  if (how == strings::Lax_Read::Value_Refused) {
    Refuse_Line(unit, line, at + 5, r, "TSAMP", 1);
    return false;
  }
  pattern.t_sample = how == strings::Lax_Read::Value_Read ? t : 0.0f;
  return true;
}

bool Apply_Comment_Keywords(std::int32_t unit, const std::string& line, Diffraction_Pattern& pattern,
                            bool& title_found) {
  if (auto at = line.find("Legend_X"); at != std::string::npos)
    pattern.x_label = Fit(Left_Adjusted(After_Skip(line, at, 8)), Label_Length);
  if (auto at = line.find("Legend_Y"); at != std::string::npos)
    pattern.y_label = Fit(Left_Adjusted(After_Skip(line, at, 8)), Label_Length);
  if (auto at = line.find("Scattering variable:"); at != std::string::npos)
    pattern.x_variable = Fit(Left_Adjusted(line.substr(at + 20)), Variable_Length);
  if (!Take_Tsamp(unit, line, pattern)) return false;
  if (auto at = line.find("TITLE"); at != std::string::npos) {
    pattern.title = Fit(After_Skip(line, at, 5), Title_Length);
    title_found = true;
  }
  if (auto at = line.find("Title:"); at != std::string::npos) {
    pattern.title = Fit(After_Skip(line, at, 6), Title_Length);
    title_found = true;
  }
  return true;
}

// The BANK line; false when a value of it is refused (the error set). Its
// values stand in columns 5-41 and 47-90: text past them would be lost.
bool Read_Bank_Line(std::int32_t unit, const std::string& line, Diffraction_Pattern& pattern) {
  std::int32_t bank = 0, n = 0;
  float start = 0.0f, step = 0.0f;
  pattern.n_points = 0;
  constexpr std::size_t Bank_Width = 90;
  if (const std::size_t past = strings::Past_Width(line, Bank_Width); past > 0) {
    Refuse_Field(unit, line, past,
                 "text stands past column " + std::to_string(Bank_Width) + ", the last a BANK line may use");
    return false;
  }
  if (!Read_Line_Checked(unit, Columns(line, 5, 41), {bank, n}, "the bank and its points", false, line, 4))
    return !Err_Pattern;
  if (!Read_Line_Checked(unit, Columns(line, 47, 90), {start, step}, "the start and step", false, line, 46))
    return !Err_Pattern;
  pattern.n_points = n;
  pattern.x_min = start;
  pattern.step = step;
  pattern.x_max = start + static_cast<float>(n - 1) * step;
  return true;
}

// Whether a line that is not a range line was meant as one
// (strings::Meant_As_Numbers); it is then refused (the error set) naming
// the value.
bool Refuse_Range_Line(std::int32_t unit, const std::string& line) {
  strings::Values_Read r;
  if (!strings::Meant_As_Numbers(line, 3, r)) return false;
  Refuse_Line(unit, line, 0, r, "the range line (start, step, end)", 3);
  return true;
}

}  // namespace

void Read_Pattern_Free(std::int32_t unit, Diffraction_Pattern& pattern) {
  Init_Err_Pattern();
  pattern.x_variable = "2theta";
  Zero_Conditions(pattern);
  pattern.x_min = pattern.x_max = pattern.step = 0.0f;
  bool title_found = false;
  std::int32_t text_lines = 0;
  std::int32_t range_line = 0;  // the line of the range, or of the BANK line
  std::string raw;
  for (;;) {
    if (Next_Line(unit, raw) != records::Ok) {
      Set_Err_Pattern(" End of file *.dat");
      return;
    }
    // A tab of the head stands for a blank, between the numbers of the
    // range as in a title or a keyword's text.
    std::replace(raw.begin(), raw.end(), '\t', ' ');
    const std::string line = Left_Adjusted(raw);
    // A blank line of the head is passed over: it is no title.
    if (line.empty()) continue;
    if (line[0] == '!' || line[0] == '#') {
      if (!Apply_Comment_Keywords(unit, line, pattern, title_found)) return;
      continue;
    }
    if (Starts_With(line, "BANK")) {
      if (!Read_Bank_Line(unit, line, pattern)) return;
      range_line = Line_Of_Unit(unit);
      break;
    }
    std::array<std::string, 10> words;
    std::int32_t nw = 0;
    strings::Split_Words(line, words, nw, 20);
    if (nw > 2) {
      std::array<float, 3> values{};
      std::array<std::int32_t, 3> ivalues{};
      std::int32_t nv = 0;
      // The range's values are a list: a comma after each separates it
      // from the next as a blank does.
      for (std::size_t k = 0; k < 3; ++k)
        if (words[k].size() > 1 && words[k].back() == ',') words[k].pop_back();
      strings::GETNUM(words[0] + " " + words[1] + " " + words[2], values, ivalues, nv);
      if (nv == 3) {
        pattern.x_min = values[0];
        pattern.step = values[1];
        pattern.x_max = values[2];
        range_line = Line_Of_Unit(unit);
        if (!(pattern.step > 1.0e-6f)) {
          Refuse_Range(unit, " Error in Intensity file, Step value was zero!", pattern.x_min, pattern.step,
                       pattern.x_max, "has a step of zero or below 1E-06", range_line);
          return;
        }
        if (const std::string fault = Range_Fault(pattern.x_min, pattern.step, pattern.x_max);
            !fault.empty()) {
          Refuse_Range(unit, Mess_Range, pattern.x_min, pattern.step, pattern.x_max, fault, range_line);
          return;
        }
        const float q = (pattern.x_max - pattern.x_min) / pattern.step + 1.0f;
        if (q > static_cast<float>(Max_Pattern_Points) + 1.0f) {
          Refuse_Too_Many(Saturated_Count(q));
          Refuse_Range(unit, Err_Pattern_Mess, pattern.x_min, pattern.step, pattern.x_max,
                       "cannot give its points", range_line);
          return;
        }
        if (!std::isfinite(q) || q < -static_cast<float>(Max_Pattern_Points)) {
          Refuse_Range(unit, Mess_Range, pattern.x_min, pattern.step, pattern.x_max, "cannot give its points",
                       range_line);
          return;
        }
        if (const std::string coarse = Step_Fault(pattern.x_min, pattern.step, pattern.x_max);
            !coarse.empty()) {
          Refuse_Range(unit, Mess_Range, pattern.x_min, pattern.step, pattern.x_max, coarse, range_line);
          return;
        }
        pattern.n_points = static_cast<std::int32_t>(std::lround(q));
        const std::string& third = words[2];
        const auto at = line.find(third);
        // The title written after the range is taken without the blanks
        // that separate it from the numbers.
        const std::string rest = Left_Adjusted(Columns(line, at + third.size() + 2));
        if (!rest.empty() && !title_found) {
          pattern.title = Fit(rest, Title_Length);
          title_found = true;
        }
        break;
      }
      if (Refuse_Range_Line(unit, line)) return;
      if (!Take_Tsamp(unit, line, pattern)) return;
    }
    if (!title_found) {
      pattern.title = Fit(line, Title_Length);
      title_found = true;
    }
    if (++text_lines > Max_Text_Lines) {
      Set_Err_Pattern(" Error on Intensity file, Number of Comment lines was exceeded ( > 7) !");
      return;
    }
  }
  if (pattern.n_points <= 10 || pattern.x_min > pattern.x_max || pattern.step > pattern.x_max) {
    if (range_line == 0) {
      Set_Err_Pattern(Mess_Range);
    } else {
      Refuse_Range(unit, Mess_Range, pattern.x_min, pattern.step, pattern.x_max,
                   "gives " + std::to_string(pattern.n_points) + " points, where more than 10 are needed",
                   range_line);
    }
    return;
  }
  if (!Check_Count(pattern.n_points, Mess_Points_Zero)) return;
  Allocate_Diffraction_Pattern(pattern);
  if (Err_Pattern) return;
  const auto targets = Targets(pattern.y);
  if (const int st = Read_Unit_List(unit, targets, "the intensities", List_End::Whole); st != records::Ok) {
    Fail(" Error in Intensity file, Number of intensities values is wrong!!");
    // The count the range makes, which the file's intensities do not give.
    if (range_line > 0 && st == records::End_Of_File)
      Refuse_Range(unit, Err_Pattern_Mess, pattern.x_min, pattern.step, pattern.x_max,
                   "gives its " + std::to_string(pattern.n_points) + " intensities", range_line);
    return;
  }
  for (std::int32_t i = 0; i < pattern.n_points; ++i) {
    const auto k = static_cast<std::size_t>(i);
    pattern.x[k] = pattern.x_min + static_cast<float>(i) * pattern.step;
  }
  Set_Count_Variances(pattern, static_cast<std::size_t>(pattern.n_points));
  Finish_Read(pattern);
  if (pattern.x_variable == "2theta" && pattern.x_max > 180.0f) pattern.x_variable = "TOF";
}

}  // namespace vdl::patterns
