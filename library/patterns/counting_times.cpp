// Constant-step files with a counting time beside the counts of every point:
// the counts are normalised to the mean counting time.
#include <array>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/patterns/internal.hpp"
#include "vdl/patterns/pattern.hpp"

namespace vdl::patterns {

using namespace detail;

void Read_Pattern_Counting_Times(std::int32_t unit, Diffraction_Pattern& pattern) {
  Init_Err_Pattern();
  Zero_Conditions(pattern);
  std::string line;
  if (Next_Line(unit, line) != records::Ok) {
    Set_Err_Pattern(Mess_Instr2);
    return;
  }
  pattern.title = Fit(line, Title_Length);
  // Three lines after the title are read only to be passed over; the range follows them.
  for (int k = 0; k < 3; ++k)
    if (Next_Line(unit, line) != records::Ok) {
      Set_Err_Pattern(Mess_Instr2);
      return;
    }
  float a = 0.0f, b = 0.0f, c = 0.0f;
  if (Read_Unit_List(unit, std::vector<records::Target>{a, b, c}, "the range (start, step, end)",
                     List_End::Line) != records::Ok) {
    Fail(Mess_Instr2);
    return;
  }
  pattern.x_min = a;
  pattern.step = b;
  pattern.x_max = c;
  // The line number is kept now because reading the data moves the unit on, and a later message
  // still has to point at the range.
  const std::int32_t range_line = Line_Of_Unit(unit);
  const auto n = Range_Count_At(unit, range_line, a, b, c, 1.5f, Mess_Instr2);
  if (!n) return;
  Allocate_Diffraction_Pattern(pattern, *n);
  // Allocation reports failure through the error state, so it must be tested before y is used.
  if (Err_Pattern) return;
  const auto np = static_cast<std::size_t>(*n);
  // The targets built below refer to elements of times and pattern.y, so neither may be resized
  // before the list has been read.
  std::vector<float> times(np, 0.0f);
  std::vector<records::Target> targets;
  targets.reserve(2 * np);
  for (std::size_t i = 0; i < np; ++i) {
    targets.emplace_back(times[i]);
    targets.emplace_back(pattern.y[i]);
  }
  // A pair takes 16 columns, 6 for the time and 10 for the counts; five pairs fill 80 columns.
  const std::array<Column_Field, 2> group{{{1, 6, "(f6.0)"}, {7, 10, "(f10.0)"}}};
  std::size_t stored = 0;
  if (const int st = Read_Fixed_List(unit, Repeat_Fields(group, 16, 5), targets, stored); st != records::Ok) {
    Fail(Mess_Instr2);
    // The points the range makes, which the file's ran short of.
    if (st == records::End_Of_File)
      Refuse_Range(unit, Err_Pattern_Mess, a, b, c, "gives its " + std::to_string(*n) + " points",
                   range_line);
    return;
  }
  float sum = 0.0f;
  for (std::size_t i = 0; i < np; ++i) {
    // Each time is a divisor further down, so zero, tiny and negative ones end the read here.
    if (times[i] < 1.0e-6f) {
      Set_Err_Pattern(" Zero time in *.DAT ");
      return;
    }
    pattern.x[i] = pattern.x_min + static_cast<float>(i) * pattern.step;
    sum += times[i];
  }
  const float tm = sum / static_cast<float>(np);
  for (std::size_t i = 0; i < np; ++i) {
    // Times of 1 and 3 have the mean 2, so counts of 100 and 300 both become 200.
    pattern.y[i] = pattern.y[i] * tm / times[i];
  }
  // This comes after the scaling, so the variances are set with the normalised counts in place.
  Set_Count_Variances(pattern, np);
  Finish_Read(pattern);
}

}  // namespace vdl::patterns
