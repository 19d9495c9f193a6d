// The facility's instrument layouts (PWK type, old PWK, PWL and PWP, counts
// with monitor), NLS files and the DMC and HRPT layout.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/patterns/internal.hpp"
#include "vdl/patterns/pattern.hpp"

namespace vdl::patterns {

using namespace detail;

namespace {

// Fills a Diffraction_Pattern from a text file already open on a unit, one reader for each layout.
// A reader clears the error, takes the heading, settles a checked point count, allocates the
// arrays, reads the intensities through targets bound to them, and then sets variances and x
// before Finish_Read cuts the arrays and finds the intensity limits. The readers return nothing:
// failure shows only in the shared error state, and the pattern may then be partly filled.
// Whatever the file gives, sigma ends up holding variances, not deviations.
constexpr float End_Mark = -1000.0f;

// Targets of pairs (count(i), y(i)) of n points, interleaved.
std::vector<records::Target> Pair_Targets(std::vector<std::int32_t>& counts, std::span<float> y,
                                          std::size_t n) {
  // The read stores through these targets into counts and y, so neither may be resized until the
  // read is done.
  std::vector<records::Target> t;
  t.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    t.emplace_back(counts[i]);
    t.emplace_back(y[i]);
  }
  return t;
}

// Ten pairs of a counter count (i2) and an intensity of the given edit.
std::vector<Column_Field> Count_Pairs(std::size_t intensity_width, const char* intensity_edit) {
  // Column numbers are relative to the group. With an intensity width of 6 a group takes 8
  // columns, so the second pair has its count in columns 9-10 and its intensity in 11-16, and ten
  // pairs fill 80 columns.
  const std::array<Column_Field, 2> group{{{1, 2, "(i2)"}, {3, intensity_width, intensity_edit}}};
  return Repeat_Fields(group, 2 + intensity_width, 10);
}

std::vector<Column_Field> Ten_Reals(std::size_t width, const char* edit) {
  const std::array<Column_Field, 1> group{{{1, width, edit}}};
  return Repeat_Fields(group, width, 10);
}

// Each x is worked out from its index, not by adding the step to the x before, so rounding errors
// do not pile up along the pattern. n_points, x_min and step must be final before the call; x_max
// plays no part.
void Constant_Step_X(Diffraction_Pattern& pattern) {
  for (std::int32_t i = 0; i < pattern.n_points; ++i)
    pattern.x[static_cast<std::size_t>(i)] = pattern.x_min + static_cast<float>(i) * pattern.step;
}

// sigma(i) = |y(i)| * factor / count(i), a count below 1 taken as one counter
// (zero_only: only a count of 0).
void Count_Variances(Diffraction_Pattern& pattern, std::vector<std::int32_t>& counts, float factor,
                     bool zero_only) {
  // Only the first n_points elements are visited, so this may run before the arrays are cut.
  // Example: y = 400 with factor 2 and count 4 gives 400 * 2 / 4 = 200.
  for (std::int32_t i = 0; i < pattern.n_points; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The replacement is stored in the caller's vector and keeps the division below from dividing
    // by zero.
    if (zero_only ? counts[k] == 0 : counts[k] < 1) counts[k] = 1;
    pattern.sigma[k] = Count_Variance(pattern.y[k]) * factor / static_cast<float>(counts[k]);
  }
}

// False may come with the error already set (a refused value) or without it (the file ended),
// which is why callers follow it with Fail and not with Set_Err_Pattern.
bool Read_Range(std::int32_t unit, float& a, float& b, float& c) {
  return Read_Unit_List(unit, std::vector<records::Target>{a, b, c}, "the range (start, step, end)",
                        List_End::Line) == records::Ok;
}

}  // namespace

// The heading is a title, a step line, a start line and a monitor line; after it each line holds
// ten pairs of count and intensity. The file does not state its number of points, so arrays are
// sized for a span of 18 in x and cut once the end mark is met.
void Read_Pattern_PWK(std::int32_t unit, Diffraction_Pattern& pattern) {
  Init_Err_Pattern();
  std::string line;
  if (Next_Line(unit, line) != records::Ok) {
    Set_Err_Pattern(Mess_Instr);
    return;
  }
  pattern.title = Fit(line, Title_Length);
  Zero_Conditions(pattern);
  float m = 0.0f, t = 0.0f;
  constexpr std::array<Column_Field, 1> Step_Field{{{17, 8, "(f8.3)"}}}, Start_Field{{{1, 8, "(f8.3)"}}};
  constexpr std::array<Column_Field, 2> Monitor_Fields{{{1, 8, "(f8.0)"}, {9, 8, "(f8.0)"}}};
  // Starts as the title line and is then carried through the heading into the blocks, so every
  // line is compared with the one directly before it.
  std::string before = line;
  const auto field_line = [&](std::span<const Column_Field> fields, std::vector<records::Target> targets) {
    // The order matters: the line must be read before it is compared, and a repeated line is
    // refused before its fields are stored.
    return Next_Line(unit, line) == records::Ok && Heading_Line_Once(unit, line, before) &&
           Columns_Read(unit, line, fields, targets);
  };
  if (!field_line(Step_Field, {pattern.step}) || !field_line(Start_Field, {pattern.x_min}) ||
      !field_line(Monitor_Fields, {m, t})) {
    // Fail keeps a message that already names the line and field; the general one is set only when
    // there is none.
    Fail(Mess_Instr);
    return;
  }
  pattern.monitor = m;
  // Ratio of the two monitor values, applied to every variance. A second value below 1 gives no
  // usable divisor, so the variances then stay unscaled.
  const float f = t >= 1.0f ? m / t : 1.0f;
  // Written as a negated comparison so that NaN is refused too; a zero step must not reach the
  // division below.
  if (!std::isfinite(pattern.step) || !(pattern.step > 0.0f)) {
    Set_Err_Pattern(Mess_Points_Zero);
    return;
  }
  // Number of ten-point lines to make room for: a step of 0.05 gives 18 / 0.05 = 360 blocks, so
  // 3600 points.
  const float blocks = std::round(18.0f / pattern.step);
  // Tested while still a float, because converting a value too large for 32 bits would be
  // undefined. A tiny step that makes blocks infinite is caught here as well.
  if (!(blocks * 10.0f < static_cast<float>(Max_Pattern_Points) + 1.0f)) {
    Refuse_Too_Many(Saturated_Count(blocks * 10.0f));
    return;
  }
  const auto b = static_cast<std::int32_t>(blocks);
  // A step above 36 rounds to no blocks at all and is refused here.
  if (!Check_Count(std::int64_t{10} * b, Mess_Points_Zero)) return;
  Allocate_Diffraction_Pattern(pattern, 10 * b);
  if (Err_Pattern) return;
  std::vector<std::int32_t> counts(static_cast<std::size_t>(10 * b), 0);
  const auto fields = Count_Pairs(6, "(f6.0)");
  // Stands for the index of the first point of the marked block; without a mark it stays at the
  // full size.
  std::int32_t o = 10 * b;
  for (std::int32_t k = 0; k < b; ++k) {
    const auto first = static_cast<std::size_t>(10 * k);
    std::vector<records::Target> t10;
    for (std::size_t i = 0; i < 10; ++i) {
      t10.emplace_back(counts[first + i]);
      t10.emplace_back(pattern.y[first + i]);
    }
    if (Next_Line(unit, line) != records::Ok || !Columns_Read(unit, line, fields, t10) ||
        !Row_Once(unit, line, before, t10)) {
      Fail(Mess_Instr);
      return;
    }
    // The mark is looked for only in the first intensity of a line, and the whole line must have
    // read properly first. What the marked line left in y lies beyond n_points and is cut off
    // later.
    if (std::fabs(pattern.y[first] - End_Mark) < 0.001f) {
      o = 10 * k;
      break;
    }
  }
  // The block read last before the end mark is not part of the pattern.
  pattern.n_points = o - 10;
  // o - 11 is the index of the last point kept. A mark at the start of block 200 gives o = 2000,
  // 1990 points and x_max = x_min + 1989 * step.
  pattern.x_max = pattern.x_min + static_cast<float>(o - 11) * pattern.step;
  // A mark in the first or second block leaves -10 or 0 points; the count is set to 0 before the
  // arrays are cut to it.
  if (pattern.n_points < 1) {
    pattern.n_points = 0;
    Fit_Arrays(pattern);
    Set_Err_Pattern(Mess_Points_Zero);
    return;
  }
  Count_Variances(pattern, counts, f, true);
  Constant_Step_X(pattern);
  Finish_Read(pattern);
}

// Here the range line opens the file and fixes the number of points, so no end mark is looked for
// and a file that ends before all pairs are read is an error.
void Read_Pattern_PWK_Old(std::int32_t unit, Diffraction_Pattern& pattern) {
  Init_Err_Pattern();
  float a = 0.0f, b = 0.0f, c = 0.0f;
  if (!Read_Range(unit, a, b, c)) {
    Fail(Mess_Instr);
    return;
  }
  pattern.x_min = a;
  pattern.step = b;
  pattern.x_max = c;
  pattern.title = " No title: data format -> old PWK";
  Zero_Conditions(pattern);
  // Must follow the range read directly, since line number 0 means the line read last. The 1.5
  // counts both ends and rounds to the nearest step: 10 to 20 by 0.1 gives 100 + 1.5, cut to 101,
  // even if the division comes out slightly under 100.
  const auto n = Range_Count_At(unit, 0, a, b, c, 1.5f, Mess_Points_Zero);
  if (!n) return;
  Allocate_Diffraction_Pattern(pattern, *n);
  if (Err_Pattern) return;
  std::vector<std::int32_t> counts(static_cast<std::size_t>(*n), 0);
  const auto targets = Pair_Targets(counts, pattern.y, counts.size());
  std::size_t stored = 0;
  if (Read_Fixed_List(unit, Count_Pairs(6, "(f6.0)"), targets, stored) != records::Ok) {
    Fail(Mess_Instr);
    return;
  }
  Count_Variances(pattern, counts, 1.0f, true);
  Constant_Step_X(pattern);
  Finish_Read(pattern);
}

// Points come in pairs of lines, ten intensities and then their ten deviations. The first line
// gives the title even when it is blank or a remark; if it is neither, the same line is also read
// as the range.
void Read_Pattern_NLS(std::int32_t unit, Diffraction_Pattern& pattern) {
  Init_Err_Pattern();
  Zero_Conditions(pattern);
  std::string line;
  bool first = true;
  for (;;) {
    std::string raw;
    if (Next_Line(unit, raw) != records::Ok) {
      Set_Err_Pattern(" Error in  Intensity file, check your instr parameter!");
      return;
    }
    line = Left_Adjusted(raw);
    if (first) pattern.title = Fit(line, Title_Length);
    first = false;
    // Blank lines of the head are passed over, as its remarks are.
    if (!line.empty() && !Starts_With(line, "!")) break;
  }
  float a = 0.0f, b = 0.0f, c = 0.0f;
  // Not exact, so further text or numbers may follow the three values on this line.
  if (!Read_Line_Checked(unit, line, {a, b, c}, "the range (start, step, end)", false)) {
    Fail(" Error in  Intensity file, check your instr parameter!");
    return;
  }
  pattern.x_min = a;
  pattern.step = b;
  pattern.x_max = c;
  const auto n = Range_Count_At(unit, 0, a, b, c, 1.5f, Mess_Points_Zero);
  if (!n) return;
  Allocate_Diffraction_Pattern(pattern, *n);
  if (Err_Pattern) return;
  // Every block of ten the file holds is read, the last one with the points
  // that remain; a file whose blocks stop short ends the pattern there.
  const auto fields = Ten_Reals(8, "(f8.0)");
  // The lowest block index at which the file may end. For 101 points it is 9, so 90 points are
  // accepted, but an end after 80 is an error. Below 20 points it is 0 or less, so even a file
  // without blocks gets through and is refused by the n_points test after the loop.
  const std::int32_t required = *n / 10 - 1;
  std::int32_t read = 0;
  for (std::int32_t k = 0; read < *n; ++k) {
    const auto from = static_cast<std::size_t>(read);
    // The last block may be short: with 101 points the eleventh has one target in each of its two
    // lines.
    const std::size_t count = std::min<std::size_t>(10, static_cast<std::size_t>(*n - read));
    const auto yt = Targets(std::span<float>(pattern.y).subspan(from, count));
    const auto st = Targets(std::span<float>(pattern.sigma).subspan(from, count));
    const int rs = Next_Line(unit, line);
    // The file may end only in front of an intensity line; an end between intensities and their
    // deviations is an error.
    if (rs == records::End_Of_File && k >= required) {
      pattern.n_points = read;
      break;
    }
    if (rs != records::Ok || !Columns_Read(unit, line, fields, yt)) {
      Fail(" Error in (NLS) Intensity file, check your instr parameter!1");
      return;
    }
    if (Next_Line(unit, line) != records::Ok || !Columns_Read(unit, line, fields, st)) {
      Fail(" Error in (NLS) Intensity file, check your instr parameter!2");
      return;
    }
    read += static_cast<std::int32_t>(count);
  }
  // The blocks of the points filled, a later line of numbers is a line
  // given twice or a block too many.
  if (read == *n && !No_Records_After(unit, "the file holds more lines than the blocks of its " +
                                                std::to_string(*n) + " points"))
    return;
  if (pattern.n_points < 1) {
    Fit_Arrays(pattern);
    Set_Err_Pattern(Mess_Points_Zero);
    return;
  }
  // The floor is applied to the deviation before squaring, so zero, tiny and negative deviations
  // all become a variance of 1.
  for (auto& s : pattern.sigma) {
    if (s < 0.00001f) s = 1.0f;
    s = s * s;
  }
  Constant_Step_X(pattern);
  Finish_Read(pattern);
}

// Every pair takes ten columns here, a count of 2 and an intensity of 8, so a full line is 100
// columns wide. The number of points is stated in the heading, and x_max is derived from it.
void Read_Pattern_PWL_PWP(std::int32_t unit, Diffraction_Pattern& pattern) {
  Init_Err_Pattern();
  std::string line, second;
  // The first line is overwritten by the third; the title joins the second and third.
  if (Next_Line(unit, line) != records::Ok || Next_Line(unit, second) != records::Ok ||
      Next_Line(unit, line) != records::Ok) {
    Set_Err_Pattern(Mess_Instr2);
    return;
  }
  pattern.title = Fit(std::string(Used(second)) + " " + std::string(Used(line)), Title_Length);
  float ignored = 0.0f;
  constexpr std::array<Column_Field, 6> Run_Fields{{{1, 13, "(f13.0)"},
                                                    {24, 8, "(f8.3)"},
                                                    {77, 9, "(f9.3)"},
                                                    {86, 9, "(f9.3)"},
                                                    {95, 9, "(f9.3)"},
                                                    {104, 9, "(f9.3)"}}};
  constexpr std::array<Column_Field, 1> Count_Field{{{1, 4, "(i4)"}}};
  // The order must match Run_Fields one for one. The value at column 95 is not kept, but it still
  // has to read as a number or the line is refused.
  const std::vector<records::Target> run{pattern.monitor,   pattern.x_min, pattern.step,
                                         pattern.t_setting, ignored,       pattern.t_sample};
  if (Next_Line(unit, line) != records::Ok || !Columns_Read(unit, line, Run_Fields, run) ||
      Next_Line(unit, line) != records::Ok ||
      !Columns_Read(unit, line, Count_Field, std::vector<records::Target>{pattern.n_points})) {
    Fail(Mess_Instr);
    return;
  }
  if (!Check_Count(pattern.n_points, Mess_Points_Zero)) return;
  Allocate_Diffraction_Pattern(pattern);
  if (Err_Pattern) return;
  std::vector<std::int32_t> counts(static_cast<std::size_t>(pattern.n_points), 0);
  const auto targets = Pair_Targets(counts, pattern.y, counts.size());
  std::size_t stored = 0;
  if (Read_Fixed_List(unit, Count_Pairs(8, "(f8.0)"), targets, stored) != records::Ok) {
    Fail(Mess_Instr2);
    return;
  }
  pattern.x_max = pattern.x_min + static_cast<float>(pattern.n_points - 1) * pattern.step;
  std::string end;
  // One more readable record must follow the pairs, or the pattern is refused; its text is not
  // used.
  if (records::Read_List(unit, {records::Target(end, 80)}) != records::Ok) {
    Set_Err_Pattern(Mess_Instr);
    return;
  }
  // With zero_only false a negative count is also taken as 1, so the variances cannot turn
  // negative.
  Count_Variances(pattern, counts, 1.0f, false);
  Constant_Step_X(pattern);
  Finish_Read(pattern);
}

void Read_Pattern_Counts_Monitor(std::int32_t unit, Diffraction_Pattern& pattern) {
  Init_Err_Pattern();
  std::string line;
  if (Next_Line(unit, line) != records::Ok) {
    Set_Err_Pattern(Mess_Instr);
    return;
  }
  pattern.title = Fit(line, Title_Length);
  // Two lines after the title are read and dropped whatever they hold.
  if (Next_Line(unit, line) != records::Ok || Next_Line(unit, line) != records::Ok) {
    Set_Err_Pattern(Mess_Instr);
    return;
  }
  // Only remarks are passed over. A blank line ends the loop and then fails as the line of counts.
  // Adjusting first lets an indented "!" count as a remark.
  do {
    if (Next_Line(unit, line) != records::Ok) {
      Set_Err_Pattern(Mess_Instr);
      return;
    }
    line = Left_Adjusted(line);
  } while (Starts_With(line, "!"));
  std::int32_t n = 0, flag = 0;
  float ts = 0.0f, tset = 0.0f, norm = 0.0f, measured = 0.0f;
  if (!Read_Line_Checked(unit, line, {n, ts, tset, flag, norm, measured},
                         "the points, temperatures, sigma flag and monitors", false)) {
    Fail(Mess_Instr);
    return;
  }
  pattern.n_points = n;
  pattern.t_sample = ts;
  pattern.t_setting = tset;
  // Both monitors are kept as the writer writes them.
  pattern.norm_monitor = norm;
  pattern.monitor = measured;
  if (!Check_Count(n, Mess_Points_Zero)) return;
  Allocate_Diffraction_Pattern(pattern);
  if (Err_Pattern) return;
  float a = 0.0f, b = 0.0f, c = 0.0f;
  // The number of points is already fixed by the line above, so this range supplies only x_min,
  // step and x_max.
  if (!Read_Range(unit, a, b, c)) {
    Fail(Mess_Instr);
    return;
  }
  pattern.x_min = a;
  pattern.step = b;
  pattern.x_max = c;
  // The sigmas directly follow the intensities in the file, and are read only when the flag is not
  // 0 and the intensities succeeded.
  if (Read_Unit_List(unit, Targets(pattern.y), "the intensities") != records::Ok ||
      (flag != 0 && Read_Unit_List(unit, Targets(pattern.sigma), "the sigmas") != records::Ok)) {
    Fail(Mess_Instr);
    return;
  }
  if (flag != 0) {
    for (auto& s : pattern.sigma) {
      // Squared before the floor is applied, so the limit is on the variance: a deviation of
      // 0.0005 gives 2.5e-7 and becomes 1.
      s = s * s;
      if (s < 1.0e-6f) s = 1.0f;
    }
  } else {
    // For intensities scaled by f the variance is f times the intensity: monitors 2000 and 500
    // give f = 4, and y = 100 gets 400, which is 16 times the variance of the 25 raw counts. A
    // monitor of 1 or less leaves f at 1.
    const float f = norm > 1.0f && measured > 1.0f ? norm / measured : 1.0f;
    for (std::size_t i = 0; i < pattern.y.size(); ++i) pattern.sigma[i] = f * Count_Variance(pattern.y[i]);
  }
  Constant_Step_X(pattern);
  Finish_Read(pattern);
}

// The deviations are optional in this layout, so after the intensities the reader probes one line
// to decide between squared deviations and variances taken from the counts.
void Read_Pattern_DMC_HRPT(std::int32_t unit, Diffraction_Pattern& pattern) {
  Init_Err_Pattern();
  std::string line;
  if (Next_Line(unit, line) != records::Ok) {
    Set_Err_Pattern(" Error in Intensity file (first line), check your instr parameter!");
    return;
  }
  pattern.title = Fit(line, Title_Length);
  Zero_Conditions(pattern);
  if (Next_Line(unit, line) != records::Ok) {
    Set_Err_Pattern(" Error in Intensity file (second line), check your instr parameter!");
    return;
  }
  constexpr std::string_view Mess_Range =
      " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!";
  float a = 0.0f, b = 0.0f, c = 0.0f;
  if (!Read_Range(unit, a, b, c) || !std::isfinite(b) || !(b > 0.0f)) {
    Fail(Mess_Range);
    return;
  }
  pattern.x_min = a;
  pattern.step = b;
  pattern.x_max = c;
  // The 1.005 leaves only a small allowance for rounding, so a last part step adds no point: 10 to
  // 20.05 by 0.1 gives 100.5 + 1.005, cut to 101, where 1.5 would give 102.
  const auto n = Range_Count_At(unit, 0, a, b, c, 1.005f,
                                " Number of points too low! check your instr parameter!");
  if (!n) return;
  // This also ensures that, once all intensities are read, a block of deviations opens with a full
  // line of ten, as the probe below expects.
  if (*n < 20) {
    Set_Err_Pattern(" Number of points too low! check your instr parameter!");
    return;
  }
  Allocate_Diffraction_Pattern(pattern, *n);
  if (Err_Pattern) return;
  const auto fields = Ten_Reals(8, "(f8.0)");
  std::size_t stored = 0;
  const int st = Read_Fixed_List(unit, fields, Targets(pattern.y), stored);
  if (st == records::Err_Conversion) {
    Fail(" Error in Intensity file (intensities), check your instr parameter!");
    return;
  }
  if (st == records::End_Of_File) {
    // The intensities end early: the pattern is the points read.
    pattern.n_points = static_cast<std::int32_t>(stored);
    // Cut at once, so that the size of y taken below is the number of points really read.
    Fit_Arrays(pattern);
    if (stored == 0) {
      Set_Err_Pattern(" Error in Intensity file (intensities), check your instr parameter!");
      return;
    }
  }
  const std::size_t np = pattern.y.size();
  std::array<float, 10> probe{};
  bool have_sigmas = false;
  // After an early end of the intensities there is nothing left to probe, so the variances come
  // from the counts.
  if (st == records::Ok && Next_Line(unit, line) == records::Ok) {
    auto pt = Targets(probe);
    const std::size_t got = Read_Columns(line, fields, pt);
    have_sigmas = got == pt.size();
    // The probe consumed the first line of deviations; stepping back lets the full read below
    // start from it.
    if (have_sigmas) records::Backspace(unit);
    // A line after the intensities that opens with a number is the block of
    // deviations: one of its fields that does not read as written is refused,
    // never taken for the end of the data.
    const std::size_t first = line.find_first_not_of(' ');
    if (!have_sigmas && first != std::string::npos &&
        std::string_view("+-.0123456789").find(line[first]) != std::string_view::npos) {
      // got is the index of the first field that failed, below ten here because the probe was
      // incomplete.
      Refuse_Column(unit, line, fields[got], got);
      return;
    }
  }
  if (have_sigmas) {
    if (Read_Fixed_List(unit, fields, Targets(pattern.sigma), stored) != records::Ok) {
      Fail(" Error in Intensity file (sigmas), check your instr parameter!");
      return;
    }
    for (auto& s : pattern.sigma) s = s * s;
  } else {
    Set_Count_Variances(pattern, np);
  }
  Constant_Step_X(pattern);
  Finish_Read(pattern);
}

}  // namespace vdl::patterns
