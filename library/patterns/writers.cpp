// The three plain layouts a pattern is written in: free (start, step, end
// and counts), counts with monitor, and XYSIGMA. Files are written through a
// temporary renamed over the old file when it is closed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/patterns/internal.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::patterns {

using namespace detail;

namespace detail {

// Hands back an open unit the caller must pass to Close_Written, or -1 with the pattern error set.
// The writers test for a negative value and return before touching any data.
std::int32_t Open_For_Writing(std::string_view out_file) {
  const std::string name(Used(out_file));
  const std::int32_t unit = strings::Get_Free_Unit();
  records::Open_Options options;
  options.status = records::Open_Status::Replace;
  options.action = records::Open_Action::Write;
  // With no free unit the first test already fails, so Open is not called with a negative number.
  if (unit < 0 || records::Open(unit, name, options) != records::Ok) {
    Set_Err_Pattern(" Error opening the file: " + name + " for writing: " + records::Open_Failure_Reason());
    return -1;
  }
  return unit;
}

// Nearest integer, halves away from zero, held within 32 bits.
std::int32_t Nearest_Count(float v) {
  // The test comes first because std::clamp lets a NaN through and std::lround has no defined
  // result for one.
  if (std::isnan(v)) return 0;
  constexpr float top = 2147483520.0f;  // the largest float below 2^31
  // Clamping before rounding keeps the cast in range: 3.0e9 becomes 2147483520, while 2.5 gives 3
  // and -2.5 gives -3.
  return static_cast<std::int32_t>(std::lround(std::clamp(v, -top, top)));
}

}  // namespace detail

namespace {

// Starts out empty, so its indices mean something once Output_Range has cleared the flag; test it
// before using them.
struct Range {
  std::size_t first = 0;  // 0-based, inclusive
  std::size_t last = 0;   // 0-based, inclusive
  bool empty = true;
};

// Turns optional x limits into indices, taking x as rising. With x = 10, 11, 12, 13 and limits
// 10.5 and 12.5, first is 1 and last is 2. A negative n_points counts as zero, and n is held to
// the size of x so that no index runs past it.
Range Output_Range(const Diffraction_Pattern& p, std::optional<float> x_min_out,
                   std::optional<float> x_max_out) {
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(p.n_points, 0)), p.x.size());
  Range r;
  if (n == 0) return r;
  r.first = 0;
  r.last = n - 1;
  if (x_min_out)
    for (std::size_t i = 0; i < n; ++i)
      if (p.x[i] >= *x_min_out) {
        r.first = i;
        break;
      }
  // The decrement sits in the condition so that the unsigned index reaches 0 and stops without
  // wrapping.
  if (x_max_out)
    for (std::size_t i = n; i-- > 0;)
      if (p.x[i] <= *x_max_out) {
        r.last = i;
        break;
      }
  // Limits that fall between two neighbouring points cross over: 11.2 and 11.8 on x = 10, 11, 12,
  // 13 give first 2 and last 1, hence empty.
  r.empty = r.first > r.last;
  return r;
}

// Without a mask no point is excluded, and a point past the end of a short mask counts as
// included.
bool Excluded(const std::optional<std::span<const bool>>& excluded, std::size_t i) {
  return excluded && i < excluded->size() && (*excluded)[i];
}

// An excluded point between included ones takes the mean of its nearest
// included neighbours; one without an included neighbour on a side is left.
void Smooth_Excluded(Diffraction_Pattern& p, const std::optional<std::span<const bool>>& excluded,
                     const Range& r) {
  if (!excluded || r.empty) return;
  // The first and last points of the range keep their values even when they are excluded.
  for (std::size_t l = r.first + 1; l < r.last; ++l) {
    if (!Excluded(excluded, l)) continue;
    // Both start at l itself, which stands for "no neighbour found" in the test below.
    std::size_t below = l, above = l;
    for (std::size_t j = l; j-- > 0;)
      if (!Excluded(excluded, j)) {
        below = j;
        break;
      }
    for (std::size_t j = l + 1; j <= r.last; ++j)
      if (!Excluded(excluded, j)) {
        above = j;
        break;
      }
    // Changes the caller's pattern in place. The neighbours are included points, which this loop
    // leaves alone, so a run of excluded points shares one mean whatever the order: y = 100, ?, ?,
    // 140 gives 120 for both.
    if (below != l && above != l) p.y[l] = (p.y[below] + p.y[above]) * 0.5f;
  }
}

// The sigma array holds variances or deviations according to sigma_is_var; a stored variance of 25
// gives 5. The absolute value keeps a negative variance from producing a NaN.
float Deviation(const Diffraction_Pattern& p, std::size_t i) {
  return p.sigma_is_var ? std::sqrt(std::fabs(p.sigma[i])) : p.sigma[i];
}

// T must suit the format's edit descriptor: an integer for i8, a float for f14.2. The values go
// out in one call so that the format repeats over them; 23 values under 10i8 fill rows of 10, 10
// and 3.
template <class T, class F>
void Write_Values(std::int32_t unit, std::string_view format, const Range& r, F value) {
  // A default Range has first and last both 0, so without this return the loop would read element
  // 0 of an empty pattern.
  if (r.empty) return;
  std::vector<records::Item> items;
  items.reserve(r.last - r.first + 1);
  for (std::size_t i = r.first; i <= r.last; ++i) items.emplace_back(static_cast<T>(value(i)));
  records::Write_Formatted(unit, format, items);
}

void Close_Written(std::int32_t unit, std::string_view out_file) {
  if (records::Close(unit) != records::Ok)
    Set_Err_Pattern(" Error writing the file: " + std::string(Used(out_file)) + "!");
}

}  // namespace

void Write_Pattern_Free(std::string_view out_file, Diffraction_Pattern& pattern,
                        std::optional<std::span<const bool>> excluded, std::optional<float> x_min_out,
                        std::optional<float> x_max_out) {
  Init_Err_Pattern();
  const std::int32_t unit = Open_For_Writing(out_file);
  if (unit < 0) return;
  const Range r = Output_Range(pattern, x_min_out, x_max_out);
  Smooth_Excluded(pattern, excluded, r);
  // The header gives the x of the points really written, not the limits asked for. An empty range
  // falls back on the pattern's own limits, and no counts follow the header.
  const float first = r.empty ? pattern.x_min : pattern.x[r.first];
  const float last = r.empty ? pattern.x_max : pattern.x[r.last];
  records::Write_Formatted(unit, "(3(1x,f14.6),2x,a)",
                           {first, pattern.step, last, std::string(Used(pattern.title))});
  Write_Values<std::int32_t>(unit, "(10i8)", r, [&](std::size_t i) { return Nearest_Count(pattern.y[i]); });
  Close_Written(unit, out_file);
}

void Write_Pattern_Counts_Monitor(std::string_view out_file, Diffraction_Pattern& pattern,
                                  std::optional<std::span<const bool>> excluded,
                                  std::optional<float> x_min_out, std::optional<float> x_max_out,
                                  bool with_sigma) {
  Init_Err_Pattern();
  const std::int32_t unit = Open_For_Writing(out_file);
  if (unit < 0) return;
  const Range r = Output_Range(pattern, x_min_out, x_max_out);
  Smooth_Excluded(pattern, excluded, r);
  // Must agree with the values written below, which run over the same inclusive range.
  const auto np = r.empty ? 0 : static_cast<std::int32_t>(r.last - r.first + 1);
  records::Write_Record(unit, Used(pattern.title));
  records::Write_Formatted(unit, "(a,f10.5)",
                           {std::string(Used(pattern.data_kind)) + " " +
                                std::string(Used(pattern.x_variable)) + ", Wavelength (angstroms): ",
                            pattern.instr_const[0]});
  records::Write_Record(unit, "! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor");
  // Under f14.2 a count of 1000000000.00 takes 13 of the 14 columns, leaving one blank between
  // neighbours. The test uses the stored y_max, not a maximum taken over the range.
  const bool too_high = pattern.y_max > 1.0e9f;
  if (too_high)
    records::Write_Formatted(
        unit, "(a,f16.1)", {"!  Warning! Maximum number of counts above the allowed format ", pattern.y_max});
  records::Write_Formatted(unit, "(i6,1x,2f10.3,i5,2f18.1)",
                           {np, pattern.t_sample, pattern.t_setting, std::int32_t{with_sigma ? 1 : 0},
                            pattern.norm_monitor, pattern.monitor});
  const float first = r.empty ? pattern.x_min : pattern.x[r.first];
  const float last = r.empty ? pattern.x_max : pattern.x[r.last];
  records::Write_Formatted(unit, "(3f12.5)", {first, pattern.step, last});
  Write_Values<float>(unit, "(8f14.2)", r, [&](std::size_t i) { return pattern.y[i]; });
  // The deviations form a second block after the last intensity, as many as np; the 1 written in
  // the header line announces them.
  if (with_sigma)
    Write_Values<float>(unit, "(8f14.2)", r, [&](std::size_t i) { return Deviation(pattern, i); });
  Close_Written(unit, out_file);
  // Set after the close, so the file is complete despite the error, and a failure to close keeps
  // its own message.
  if (too_high && !Err_Pattern)
    Set_Err_Pattern(" Too high counts ... format error in the file: " + std::string(Used(out_file)) +
                    " at writing!");
}

// Takes the pattern as const because excluded points are left out of the file here, not smoothed.
void Write_Pattern_XYSigma(std::string_view out_file, const Diffraction_Pattern& pattern,
                           std::optional<std::span<const bool>> excluded, std::optional<float> x_min_out,
                           std::optional<float> x_max_out) {
  Init_Err_Pattern();
  const std::int32_t unit = Open_For_Writing(out_file);
  if (unit < 0) return;
  const std::string name(Used(out_file));
  const Range r = Output_Range(pattern, x_min_out, x_max_out);
  // Read_Pattern_XYSigma picks its header reader by this word, then counts five header lines:
  // TITLE, COND, FILE, TEMP and INTER. Adding or dropping one would shift where it starts on the
  // points; the lines after INTER open with "!" and are skipped.
  records::Write_Record(unit, "XYDATA");
  records::Write_Record(unit, "TITLE " + std::string(Used(pattern.title)));
  records::Write_Record(unit, "COND: " + std::string(Used(pattern.data_kind)) + "-" +
                                  std::string(Used(pattern.x_variable)) + "-" +
                                  std::string(Used(pattern.format_tag)));
  const std::string variable = strings::Upper_Copy(pattern.x_variable);
  const auto& ic = pattern.instr_const;
  // A constant its columns cannot hold (a Dtt1 of thousands) goes out in a
  // form that does, never as asterisks.
  if (Contains(variable, "THET"))
    records::Write_Readable(unit, "(a,3f9.5)", {"FILE: " + name + "   Wavelengths: ", ic[0], ic[1], ic[2]},
                            "the wavelengths", true);
  else if (Contains(variable, "TOF"))
    records::Write_Readable(unit, "(a,2f9.5)", {"FILE: " + name + "   TOF Dtt1, Dtt2: ", ic[0], ic[1]},
                            "the TOF constants", true);
  else
    records::Write_Record(unit, "FILE: " + name);
  records::Write_Formatted(unit, "(a,2f10.3)", {"TEMP", pattern.t_sample, pattern.t_setting});
  // Code 2 makes the reader mark the step constant without resampling, and 0 marks it as not
  // constant. Multipliers of 1 leave x and y as written.
  records::Write_Formatted(unit, "(a,2f8.4,i3,f8.5,a)",
                           {"INTER ", 1.0f, 1.0f, std::int32_t{pattern.const_step ? 2 : 0},
                            pattern.const_step ? pattern.step : 0.0f,
                            " <- internal multipliers for X, Y-Sigma, Interpol, StepIn"});
  // Counted ahead of the points because the number is printed above them; it also sizes the item
  // list.
  std::int32_t lines = 0;
  if (!r.empty)
    for (std::size_t i = r.first; i <= r.last; ++i)
      if (!Excluded(excluded, i)) ++lines;
  records::Write_Formatted(unit, "(a,f12.2,i8)", {"! MONITOR & N POINTS ", pattern.monitor, lines});
  records::Write_Record(unit, "! Scatt. Var., Profile Intensity, Standard Deviation ");
  if (excluded) {
    std::string list;
    for (std::size_t i = 0; i < excluded->size(); ++i)
      if ((*excluded)[i]) {
        // Indices are 1-based and cover the whole mask, including points outside the output range.
        list = std::string(Used(list)) +
               records::Write_Formatted("(i6)", {static_cast<std::int32_t>(i + 1)})[0];
        // At six columns an index, 42 of them fill 252 characters and the next is cut at 256.
        if (list.size() > 256) list.resize(256);
      }
    records::Write_Record(unit, "! Excluded points (absent in the file):" + std::string(Used(list)));
  }
  records::Write_Formatted(
      unit, "(a,a10,a)",
      {"!     ", Padded(pattern.x_variable, Variable_Length), "        Y          Sigma "});
  if (!r.empty) {
    std::vector<records::Item> items;
    items.reserve(3 * static_cast<std::size_t>(lines));
    for (std::size_t i = r.first; i <= r.last; ++i) {
      if (Excluded(excluded, i)) continue;
      items.emplace_back(pattern.x[i]);
      items.emplace_back(pattern.y[i]);
      // The push order x, y, sigma sets the columns, three items to a line. The file carries
      // deviations, which the reader squares: a variance of 25 is written as 5 and read back as
      // 25.
      items.emplace_back(Deviation(pattern, i));
    }
    // With all points of the range excluded, the file ends after its comment lines.
    if (!items.empty()) records::Write_Formatted(unit, "(3f14.5)", items);
  }
  Close_Written(unit, out_file);
}

}  // namespace vdl::patterns
