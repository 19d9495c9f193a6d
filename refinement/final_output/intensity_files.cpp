// The table of observed and calculated intensities in the listing, and the
// calculated pattern file of a data file.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/profile_files.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/vectors.hpp"

namespace qd::final_output {

namespace {

constexpr int Listing = 7;
constexpr int Calc_Unit = 19;

}  // namespace

// Prints the points in pages of 240, as four columns of 60 read downwards: line j of page b holds
// points 240b + j, then 60, 120 and 180 further on. A last page that is not full is laid out by
// the block after the loop.
void Write_XY_Columns(int32_t p) {
  const int32_t n = std::max(Dim.NPTS[static_cast<std::size_t>(p - 1)], 0);
  const int32_t unit_x = Pcr_Pat(p).IXUNIT;
  const std::string h = unit_x == 1   ? "T.O.F.   YOBS    YCALC VARIANCE "
                        : unit_x == 2 ? "Energy   YOBS    YCALC VARIANCE "
                                      : "2THETA   YOBS    YCALC VARIANCE ";
  const std::string header = "1 " + h + h + h + h;
  const std::string format = unit_x == 1 || unit_x == 2 ? "(4(1x,f7.0,3f8.0))" : "(4(1x,f7.3,3f8.0))";
  // One line of the groups of the given points.
  auto line = [&](const std::vector<int32_t>& points) {
    // A line without points is written as an empty record, which keeps the last page at 60 lines.
    if (points.empty()) {
      records::Write_Record(Listing, "");
      return;
    }
    std::vector<records::Item> items;
    for (int32_t i : points) {
      items.emplace_back(Arr.TXV(i, p));
      items.emplace_back(Arr.Y(i, p));
      items.emplace_back(Arr.YC(i, p));
      items.emplace_back(Arr.VAR(i, p));
    }
    records::Write_Formatted(Listing, format, items);
  };
  const int32_t pages = n / 240, rest = n - 240 * pages;
  for (int32_t b = 0; b < pages; ++b) {
    records::Write_Record(Listing, header);
    for (int32_t j = 1; j <= 60; ++j) {
      const int32_t i = 240 * b + j;
      line({i, i + 60, i + 120, i + 180});
    }
    records::Write_Record(Listing, "");
  }
  // With fewer than 240 points no full page has written a header, so one is written here; for an
  // empty pattern this is the whole table.
  if (pages == 0) {
    records::Write_Record(Listing, header);
    records::Write_Record(Listing, "");
  }
  if (rest <= 0) return;
  records::Write_Record(Listing, "");
  records::Write_Record(Listing, header);
  const int32_t k = rest / 60, l = rest % 60;
  for (int32_t j = 1; j <= 60; ++j) {
    std::vector<int32_t> points;
    for (int32_t g = 1; g <= (j <= l ? k + 1 : k); ++g) points.push_back(240 * pages + j + 60 * (g - 1));
    line(points);
  }
}

// Writes the points within the plot range, as counts alone under a start, step and end line when
// the step is constant, else as pairs of position and count. ymax should be the largest count,
// since it selects the number of decimals. Returns false when the file cannot be opened, written
// or closed.
bool Write_Calc_File(int32_t p, float ymax) {
  const auto ip = static_cast<std::size_t>(p - 1);
  const Pattern_Params& pat = Pattern(p);
  const int32_t n = Dim.NPTS[ip];
  // The data file's code without its folders: the file is written in the
  // working directory.
  std::string code = vdl::Trimmed(Pcr.File_Names[static_cast<std::size_t>(p)], vdl::Trim::Trailing);
  if (const std::size_t slash = code.find_last_of('/'); slash != std::string::npos) code.erase(0, slash + 1);
  const std::string name = code + ".calc";
  // Without a usable file name nothing is written, and this counts as success.
  if (code.empty() || code == "." || code == "..") return true;
  if (!detail::Open_Output(Calc_Unit, name)) return false;
  bool ok = true;
  // The write stands before "&& ok", so later lines are still written after a failure while ok
  // stays false to the end. The other writes below keep the same order.
  auto put = [&](const std::string& text) { ok = records::Write_Record(Calc_Unit, text) == 0 && ok; };
  const std::string title = vdl::Trimmed(Pcr.Pcr_Title, vdl::Trim::Trailing);
  const float x1 = pat.Plot_Range[0], x2 = pat.Plot_Range[1];
  if (pat.Equal_Step == 1) {
    const double y = ymax;
    // Each tenfold rise in the largest count gives up one decimal, so that the number stays within
    // its seven columns: 8534.27 fills f7.2 exactly.
    const char* format = y < 100.0      ? "(8(f7.4,1x))"
                         : y < 1000.0   ? "(8(f7.3,1x))"
                         : y < 10000.0  ? "(8(f7.2,1x))"
                         : y < 100000.0 ? "(8(f7.1,1x))"
                                        : "(8(f9.0,1x))";
    put("! Calculated Pattern for " + code);
    put("! TITLE: " + title);
    ok = records::Write_Readable(Calc_Unit, "(3f15.6,a,f10.3)", {x1, pat.Step, x2, "   TSAMP ", pat.TSAMP},
                                 "the range of the points", true) == 0 &&
         ok;
    // The plot range, kept within the measured points.
    const int32_t i0 = std::max(detail::Truncated((static_cast<double>(x1) - pat.Thmin) / pat.Step + 1.05),
                                1);
    const int32_t i1 = std::min(detail::Truncated((static_cast<double>(x2) - pat.Thmin) / pat.Step + 1.05),
                                n);
    // The bounds can cross when the plot range misses the measured points; the list is then empty
    // and no count line is written.
    std::vector<records::Item> values;
    for (int32_t i = i0; i <= i1; ++i) values.emplace_back(Arr.YC(i, p));
    if (!values.empty())
      ok = records::Write_Readable(Calc_Unit, format, values, "a calculated count", true) == 0 && ok;
  } else {
    // The span views the positions of pattern p in place, so it relies on them lying one after
    // another in memory. The size is kept from going negative, which would wrap to a huge value.
    const std::span<const float> x(&Arr.TXV(1, p), static_cast<std::size_t>(std::max(n, 0)));
    // The lower index is raised to 1 because the points are counted from 1.
    const int32_t i0 = std::max(vdl::numerics::Bisect_Index_R(x, n, x1), 1);
    const int32_t i1 = vdl::numerics::Bisect_Index_R(x, n, x2);
    put("XYDATA");
    put("! Calculated pattern for data  file: " + code);
    put("! Calculated pattern using PCR file: " + vdl::Trimmed(Pcr.File_Names[0], vdl::Trim::Trailing));
    put("! Step size is not constant");
    put("! TITLE: " + title);
    ok = records::Write_Readable(Calc_Unit, "(a,f10.3)", {"TEMP  ", pat.TSAMP}, "the temperature", true) ==
             0 &&
         ok;
    for (int32_t i = i0; i <= i1; ++i)
      ok = records::Write_Readable(Calc_Unit, "(2f14.4)", {Arr.TXV(i, p), Arr.YC(i, p)},
                                   "the point " + std::to_string(i), true) == 0 &&
           ok;
  }
  // The collected result goes to the closing call, so the unit is closed even after a failed
  // write.
  return detail::Close_Output(Calc_Unit, name, ok);
}

}  // namespace qd::final_output
