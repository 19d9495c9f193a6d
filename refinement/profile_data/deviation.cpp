// The layouts whose points carry standard deviations, monitor counts or
// their own abscissae: deviation blocks (4), segmented scans with dead-time
// correction (-4), counts with monitors (5), synchrotron triplets (7) and
// blocks (8).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/profile_data/internal.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::profile_data {

using namespace detail;

namespace {

// Patterns count from 1 and NPTS from 0. A reference is returned, so the count can be assigned
// through it.
int32_t& Points(int32_t p) { return Dim.NPTS[static_cast<std::size_t>(p - 1)]; }

// var/y with a floor of 0.001 on y where y is not positive, so that a zero
// intensity never divides.
float Ratio(float var, float y) { return var / (y > 0.0f ? y : 0.001f); }

// Lines of up to ten reals read with the format into column col of points
// first..last, ten a line.
bool Read_Ten_Per_Line(int32_t p, std::string_view format, Run_Array<float>& col, int32_t first, int32_t last,
                       bool* at_end = nullptr) {
  // Points 1 to 23 take three lines: 1 to 10, 11 to 20 and 21 to 23. The last line is asked only
  // for the values still needed.
  for (int32_t i = first; i <= last; i += 10) {
    // The targets refer to the elements of the column itself, so a successful read stores the
    // values with no copy afterwards.
    std::vector<records::Target> t;
    for (int32_t j = i; j <= std::min(last, i + 9); ++j) t.emplace_back(col(j, p));
    if (at_end) {
      // With at_end given there are three outcomes: true with the flag unset for a full block,
      // true with it set when not even the first line is there, and false with it set when the
      // lines stop part way. False with the flag unset means a line that did not read by the
      // format.
      std::string line;
      if (Next_Record(line) != records::Ok) {
        *at_end = true;
        return i == first;  // a block absent as a whole
      }
      if (!Formatted_As_Written(p, format, line, t)) return false;
    } else if (!Read_Line_Formatted(p, format, t)) {
      return false;
    }
  }
  return true;
}

// Comment lines (first non-blank character "!") before the first other
// line, which is returned; each comment is echoed when echo is set.
bool Skip_Comments(int32_t p, std::string& line, bool echo) {
  // False means that the lines ran out or failed before a line that is not a comment. A blank line
  // is no comment and is returned, and the caller gets the line as read, since only a copy is
  // shifted left for the test.
  for (;;) {
    if (!Read_Line(p, line)) return false;
    const std::string s = Left_Adjusted(line);
    if (s.empty() || s[0] != '!') return true;
    if (echo) Echo("   -> ", vdl::Padded(line, 132));
  }
}

// The count, Cnorm as the mean of the summed ratios, the parameter-file
// record.
Read_Status Finish(int32_t p, int32_t npts, float sum) {
  // Called last, when abscissae, intensities and variances are stored; the count and Cnorm are set
  // before the record is written. A layout that takes Cnorm from elsewhere must not end here,
  // because it is replaced by the mean.
  Points(p) = npts;
  Pattern(p).Cnorm = Mean(sum, npts);
  Write_Datt_Record(p);
  return Read_Status::Read;
}

}  // namespace

// Reads the range line, then blocks in turn: up to ten intensities, then the deviations of the
// same points. VAR holds deviations until they are squared in place, so the order of the passes
// below matters.
Read_Status Read_Deviation_Blocks(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  std::string line;
  if (!Skip_Comments(p, line, false)) return Read_Status::Not_Supported;
  float r[3] = {};
  if (!Values_Read_Or_Stop(p, line, {r[0], r[1], r[2]}, "the range (start, step, end)", false, line, 0,
                           Line_Counter))
    return Read_Status::Not_Supported;
  // The range is checked before the count is taken from it, and the count before anything is
  // stored, so a bad range line never leads to writing past the arrays.
  if (!Range_Line_Ok(p, line, {r[0], r[1], r[2]}, Line_Counter) ||
      !Check_Range(p, r[0], r[1], r[2], Line_Counter))
    return Read_Status::Not_Supported;
  pat.Thmin = r[0];
  pat.Step = r[1];
  pat.Thmax = r[2];
  const int32_t npts = Range_Count(r[0], r[1], r[2], 1.5f);
  if (!Check_Point_Room(p, npts)) return Read_Status::Not_Supported;
  // The blocks that hold the points; a further block after them is not read.
  for (int32_t first = 1; first <= npts; first += 10) {
    // The two lines of a block must cover the same points, so both reads share these limits. With
    // 23 points the last block is 21 to 23.
    const int32_t last = std::min(npts, first + 9);
    if (!Read_Ten_Per_Line(p, "(10f8.0)", Arr.Y, first, last) ||
        !Read_Ten_Per_Line(p, "(10f8.1)", Arr.VAR, first, last))
      return Read_Status::Not_Supported;
  }
  // Point 1 is handled apart because it has no point before it to borrow an intensity from. Its
  // deviation is squared as read, and Ratio covers an intensity that is not positive.
  Arr.VAR(1, p) = Arr.VAR(1, p) * Arr.VAR(1, p);
  Arr.TXV(1, p) = pat.Thmin;
  float sum = Ratio(Arr.VAR(1, p), Arr.Y(1, p));
  // Runs upwards, so that a gap takes the last good intensity: 50, 0, 0 becomes 50, 50, 50. A
  // deviation near zero becomes 1, and this must come before the squaring and the sum below.
  for (int32_t i = 2; i <= npts; ++i) {
    if (Arr.VAR(i, p) < 1.0e-5f) Arr.VAR(i, p) = 1.0f;
    if (Arr.Y(i, p) < 1.0e-5f) Arr.Y(i, p) = Arr.Y(i - 1, p);
  }
  for (int32_t i = 2; i <= npts; ++i) {
    Arr.VAR(i, p) = Arr.VAR(i, p) * Arr.VAR(i, p);
    // Each abscissa comes from its index and not from the one before, so rounding does not build
    // up along the pattern.
    Arr.TXV(i, p) = pat.Thmin + static_cast<float>(i - 1) * pat.Step;
    sum += Ratio(Arr.VAR(i, p), Arr.Y(i, p));
  }
  return Finish(p, npts, sum);
}

// Reads a date code that picks the columns, then the segments one after another into one pattern.
// Each point's count is corrected for dead time and brought to the common monitor norm, and its
// variance follows from the counting statistics.
Read_Status Read_Segmented_Scans(int32_t p) {
  constexpr float Tau = 2.4621e-6f;
  Pattern_Params& pat = Pattern(p);
  std::string code, title;
  if (!Read_Line_Formatted(p, "(a5,a56)", {records::Target(code, 5), records::Target(title, 56)}))
    return Read_Status::Not_Supported;
  (void)records::Write_Formatted(Listing_Unit, "(a56)", {title});
  std::string format;
  // The code decides where count and monitor stand in a point line: columns 25 to 31 and 33 to 39
  // here, 52 to 61 and 63 to 72 for the other layout. An unknown code stops the reading, since
  // wrong columns could still give numbers.
  if (code == "OCT85" || code == "FEB86") {
    format = "(24x,f7.0,1x,f7.0)";
  } else if (code == "AUG86") {
    format = "(51x,f10.0,1x,f10.0)";
  } else {
    (void)records::Write_Formatted(Listing_Unit, "(a)",
                                   {"     When was this data taken. OCT85,FEB86 or AUG86 ?"});
    Stop_Reading(p, " Unknown date code of the scans (OCT85, FEB86 or AUG86) ", 1);
    return Read_Status::Not_Supported;
  }
  int32_t segments = 0;
  float norm = 0.0f, unused = 0.0f;
  if (!Read_Line_Formatted(p, "(i8,f8.0,f10.0)", {segments, norm, unused})) return Read_Status::Not_Supported;
  // The norm divides in the variance of every point below, so zero is refused before any segment
  // is read.
  if (norm == 0.0f) {
    Stop_Reading(p, " The normalisation constant of the scans is zero ", Line_Counter);
    return Read_Status::Not_Supported;
  }
  int32_t npts = 0;
  float sum = 0.0f;
  for (int32_t s = 1; s <= segments; ++s) {
    float x1 = 0.0f, step = 0.0f, x2 = 0.0f, t = 0.0f, m0 = 0.0f, b = 0.0f;
    if (!Read_Line_Formatted(p, "(6f8.0)", {x1, step, x2, t, m0, b})) return Read_Status::Not_Supported;
    const int32_t seg_line = Line_Counter;
    if (!Check_Range(p, x1, step, x2, seg_line)) return Read_Status::Not_Supported;
    // Written as a negated test so that a time that is not a number is refused along with zero and
    // negative ones.
    if (!(t > 0.0f)) {
      Stop_Reading(p, " Zero time in *.DAT ", seg_line);
      return Read_Status::Not_Supported;
    }
    pat.Step = step;
    const int32_t n = Range_Count(x1, step, x2, 1.5f);
    if (s == 1) pat.Thmin = x1;
    if (s == segments) pat.Thmax = x2;
    // A later segment starts on the last point of the one before: its first
    // point line repeats that point and is not stored again.
    const int32_t added = s == 1 ? n : n - 1;
    // The sum is formed in 64 bits and cut to the largest 32-bit value, so that a huge segment
    // fails the room check instead of wrapping to a negative count that would pass it. Segments of
    // 101 and 51 points need 101 + 50 = 151 places.
    if (!Check_Point_Room(p, static_cast<int32_t>(std::min<int64_t>(int64_t{npts} + added, INT32_MAX))))
      return Read_Status::Not_Supported;
    for (int32_t k = 1; k <= n; ++k) {
      float c = 0.0f, m = 0.0f;
      if (!Read_Line_Formatted(p, format, {c, m})) return Read_Status::Not_Supported;
      // The skip comes after the read, so that the repeated line is used up, and before npts is
      // raised, so that no gap is left.
      if (s > 1 && k == 1) continue;
      const int32_t j = ++npts;
      const float r = c / t;
      // The share of the time the counter was live. A rate of 1000 gives 0.9975, and the corrected
      // rate is 1000 / 0.9975, about 1002.5. From a rate of about 406157 the share is no longer
      // positive, and the point is refused below.
      const float f = 1.0f - r * Tau;
      const float dm = m - m0;
      if (!(f > 0.0f) || dm == 0.0f) {
        Stop_Reading(p,
                     f > 0.0f ? " The monitor of a point equals the monitor offset "
                              : " The count rate of a point is beyond the dead-time correction ",
                     Line_Counter);
        return Read_Status::Not_Supported;
      }
      Arr.TXV(j, p) = pat.Thmin + static_cast<float>(j - 1) * pat.Step;
      // Without the background b the intensity is c / d, so a count whose variance is c gives c /
      // d^2. For c = 10000, t = 10 and a monitor difference equal to the norm, d is 9.975, the
      // intensity about 1002.5 and the variance about 100.5. The background is taken as exact.
      const float d = f * t * dm / norm;
      Arr.VAR(j, p) = c / (d * d);
      float y = norm * (r / f - b) / dm;
      // An intensity within 0.01 of zero becomes 1 before it is stored and divides in the sum.
      if (std::abs(y) < 0.01f) y = 1.0f;
      Arr.Y(j, p) = y;
      sum += Arr.VAR(j, p) / y;
    }
  }
  return Finish(p, npts, sum);
}

// Reads three heading lines, echoed comments, a line of counts and monitors, the range and then
// the intensities. The variances come from a second list of deviations when the flag asks for it,
// and otherwise from the intensities and the monitor ratio.
Read_Status Read_Monitor_Counts(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  (void)records::Write_Formatted(Listing_Unit, "(a,/)", {" -> Heading of input data:"});
  std::string line;
  for (int32_t k = 1; k <= 3; ++k) {
    if (!Read_Line(p, line)) return Read_Status::Not_Supported;
    Echo("   -> ", vdl::Padded(line, 132));
  }
  if (!Skip_Comments(p, line, true)) return Read_Status::Not_Supported;
  int32_t npts = 0, with_sigma = 0;
  float treg = 0.0f, mon1 = 0.0f, mon2 = 0.0f;
  if (!Values_Read_Or_Stop(p, line, {npts, pat.TSAMP, treg, with_sigma, mon1, mon2},
                           "the points, temperatures, sigma flag and monitors", false, line, 0, Line_Counter))
    return Read_Status::Not_Supported;
  // Kept because reading the range moves the line counter on, while a bad number of points must be
  // reported at the line that gave it.
  const int32_t count_line = Line_Counter;
  (void)records::Write_Formatted(Listing_Unit, "(a,i5,a,2f8.2)",
                                 {"   -> NPTS: ", npts, " Temperature (Sample & Regul): ", pat.TSAMP, treg});
  if (!Read_Range_Values(p)) return Read_Status::Not_Supported;
  (void)records::Write_Formatted(
      Listing_Unit, "(a,3f12.5,2f12.1)",
      {"   -> THMIN,STEP,THMAX,MONITs: ", pat.Thmin, pat.Step, pat.Thmax, mon1, mon2});
  if (npts < 2) {
    Stop_Reading(p, " Fewer than two data points in the file ", count_line);
    return Read_Status::Not_Supported;
  }
  if (!Check_Point_Room(p, npts)) return Read_Status::Not_Supported;
  // The values are written through a pointer to the first point, which relies on the points of one
  // pattern lying next to each other in the array.
  if (!Read_Values(p, &Arr.Y(1, p), npts)) return Read_Status::Not_Supported;
  if (with_sigma != 0) {
    (void)records::Write_Formatted(Listing_Unit, "(a,/)",
                                   {"   -> Standard deviations of Yi read from file "});
    if (!Read_Values(p, &Arr.VAR(1, p), npts)) return Read_Status::Not_Supported;
    float sum = 0.0f;
    for (int32_t i = 1; i <= npts; ++i) {
      // Raised to the floor before it divides in the sum; the raised value also stays in the
      // pattern.
      if (Arr.Y(i, p) < 1.0e-4f) Arr.Y(i, p) = 1.0e-4f;
      const float v = Arr.VAR(i, p) * Arr.VAR(i, p);
      // The deviation read is replaced by its square, and a square below 1e-6 is stored as 1: a
      // deviation of 0.0005 gives 2.5e-7 and so a variance of 1.
      Arr.VAR(i, p) = v < 1.0e-6f ? 1.0f : v;
      sum += v / Arr.Y(i, p);
    }
    pat.Cnorm = Mean(sum, npts);
  } else {
    // Monitors of 20000 and 10000 give Cnorm 2, and an intensity of 50 then gets the variance 100.
    // If either monitor is 1 or less there is no ratio to use, and the variance is the intensity
    // itself.
    if (mon1 > 1.0f && mon2 > 1.0f) {
      pat.Cnorm = mon1 / mon2;
      (void)records::Write_Formatted(Listing_Unit, "(a,/)",
                                     {"   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) "});
    } else {
      pat.Cnorm = 1.0f;
      (void)records::Write_Formatted(Listing_Unit, "(a,/)",
                                     {"   -> Standard deviations of Yi assumed SQRT(Yi) "});
    }
    for (int32_t i = 1; i <= npts; ++i) Arr.VAR(i, p) = pat.Cnorm * Arr.Y(i, p);
  }
  for (int32_t i = 1; i <= npts; ++i) Arr.TXV(i, p) = pat.Thmin + static_cast<float>(i - 1) * pat.Step;
  // Finish is not used here, since it would replace the Cnorm chosen above, which may be a ratio
  // of monitors, by a mean.
  Points(p) = npts;
  Write_Datt_Record(p);
  return Read_Status::Read;
}

// Reads abscissa, intensity and deviation for each point, five points a line. Thmin, Thmax and
// Step are therefore known only after the data, and the range is checked last.
Read_Status Read_Synchrotron_Triplets(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  int32_t npts = 0;
  std::string title;
  if (!Read_Line_Formatted(p, "(i5,1x,f5.0,1x,a72)", {npts, pat.TSAMP, records::Target(title, 72)}))
    return Read_Status::Not_Supported;
  // At least two points are needed, because the step below is the difference of the first two
  // abscissae.
  if (npts < 2) {
    Stop_Reading(p, " Fewer than two data points in the file ", Line_Counter);
    return Read_Status::Not_Supported;
  }
  if (!Check_Point_Room(p, npts)) return Read_Status::Not_Supported;
  // Twelve points take lines of 5, 5 and 2; the last line asks only for the triplets that are
  // left.
  for (int32_t i = 1; i <= npts; i += 5) {
    std::vector<records::Target> t;
    for (int32_t j = i; j <= std::min(npts, i + 4); ++j) {
      t.emplace_back(Arr.TXV(j, p));
      t.emplace_back(Arr.Y(j, p));
      t.emplace_back(Arr.VAR(j, p));
    }
    if (!Read_Line_Formatted(p, "(5(f7.2,1x,f8.1,1x,f5.1))", t)) return Read_Status::Not_Supported;
  }
  // Marks the pattern as unevenly spaced: the abscissae read hold, and Step is just the first
  // interval.
  pat.Equal_Step = 0;
  pat.Thmin = Arr.TXV(1, p);
  pat.Thmax = Arr.TXV(npts, p);
  pat.Step = Arr.TXV(2, p) - Arr.TXV(1, p);
  if (!Check_Range(p, pat.Thmin, pat.Step, pat.Thmax, 2)) return Read_Status::Not_Supported;
  float sum = 0.0f;
  for (int32_t i = 1; i <= npts; ++i) {
    // Half the square of the deviation read, so a deviation of 4 becomes a variance of 8.
    Arr.VAR(i, p) = 0.5f * Arr.VAR(i, p) * Arr.VAR(i, p);
    sum += Arr.VAR(i, p) / std::max(Arr.Y(i, p), 0.001f);
  }
  return Finish(p, npts, sum);
}

// Reads two heading lines, the range, all the intensities and then, if the file goes on, all the
// deviations. Unlike the alternating blocks of layout 4, the deviations start on a new line only
// after the last intensity.
Read_Status Read_Synchrotron_Blocks(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  (void)records::Write_Formatted(Listing_Unit, "(a,/)", {" -> Heading of input data:"});
  std::string l1, l2;
  if (!Read_Line(p, l1) || !Read_Line(p, l2)) return Read_Status::Not_Supported;
  // Two lines have been read by now, so the temperature line is the one before the current count.
  if (!Take_Tsamp(p, l1, pat.TSAMP, Line_Counter - 1)) return Read_Status::Not_Supported;
  Echo("   -> ", vdl::Padded(l1, 132));
  (void)records::Write_Formatted(Listing_Unit, "(a,a,/)", {"   -> ", vdl::Padded(l2, 132)});
  if (!Read_Range_Values(p)) return Read_Status::Not_Supported;
  const int32_t npts = Range_Count(pat.Thmin, pat.Step, pat.Thmax, 1.005f);
  if (npts < 20) {
    Stop_Reading(p, Bad_Intensity_File, Line_Counter);
    return Read_Status::Not_Supported;
  }
  if (!Check_Point_Room(p, npts)) return Read_Status::Not_Supported;
  // No end flag is passed, so a file that stops among the intensities is refused, while one that
  // stops right after them is accepted below.
  if (!Read_Ten_Per_Line(p, "(10f8.0)", Arr.Y, 1, npts)) return Read_Status::Not_Supported;
  // A file without the deviation block takes the counts as variances; one
  // that ends inside the block is refused.
  bool at_end = false;
  if (!Read_Ten_Per_Line(p, "(10f8.0)", Arr.VAR, 1, npts, &at_end)) {
    // The flag tells a file that stopped inside the block from a line that did not read. The
    // message points at the line after the last one read, where the next deviations were due.
    if (at_end) Stop_Reading(p, Bad_Intensity_File, Line_Counter + 1);
    return Read_Status::Not_Supported;
  }
  float sum = 0.0f;
  for (int32_t i = 1; i <= npts; ++i) {
    // Must follow the read of the whole block, since at_end is known only then. With deviations, 5
    // becomes 25; without them an intensity of 25 gives the same variance.
    Arr.VAR(i, p) = at_end ? Arr.Y(i, p) : Arr.VAR(i, p) * Arr.VAR(i, p);
    Arr.IWW(i, p) = 1;
    sum += Arr.VAR(i, p) / std::max(Arr.Y(i, p), 0.001f);
    Arr.TXV(i, p) = pat.Thmin + static_cast<float>(i - 1) * pat.Step;
  }
  return Finish(p, npts, sum);
}

}  // namespace qd::profile_data
