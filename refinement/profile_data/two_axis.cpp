// The two-axis instrument layouts: fixed columns with the number of
// counters of each point (1, 3, 6) or the 400 cells of a position-sensitive
// detector (2), all at a constant step.
#include <cmath>
#include <string>

#include "platform/records/records.hpp"
#include "qd/profile_data/internal.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::profile_data {

using namespace detail;

namespace {

// Pattern numbers count from 1 while NPTS is indexed from 0. The result is a reference, so the
// readers below store their point count through it.
int32_t& Points(int32_t p) { return Dim.NPTS[static_cast<std::size_t>(p - 1)]; }

// Counts of zero become 1.0, a counter count below min_count becomes 1, and
// the variance is Y times scale over the counters.
void Finish_Counter_Points(int32_t p, int32_t npts, bool below_one, float scale) {
  const Pattern_Params& pat = Pattern(p);
  for (int32_t i = 1; i <= npts; ++i) {
    if (Arr.Y(i, p) <= 1.0e-5f) Arr.Y(i, p) = 1.0f;
    // A reference, so the replaced number also stays in Arr.IWW and the division below has no zero
    // divisor.
    int32_t& w = Arr.IWW(i, p);
    if (below_one ? w < 1 : w == 0) w = 1;
    // Uses Y after its floor of 1.0, so an empty point does not get a variance of zero. 200 counts
    // from 2 counters at scale 1 give 100.
    Arr.VAR(i, p) = Arr.Y(i, p) * scale / static_cast<float>(w);
    Arr.TXV(i, p) = pat.Thmin + static_cast<float>(i - 1) * pat.Step;
  }
}

}  // namespace

Read_Status Read_Two_Axis(int32_t p) {
  int32_t npts = 0;
  // Read_Range supplies npts, which tells Read_Count_Pairs how many pairs to take, so it has to
  // come first.
  if (!Read_Range(p, 1.5f, npts)) return Read_Status::Not_Supported;
  if (!Read_Count_Pairs(p, "(10(i2,f6.0))", npts)) return Read_Status::Not_Supported;
  Points(p) = npts;
  Finish_Counter_Points(p, npts, false, 1.0f);
  Write_Datt_Record(p);
  return Read_Status::Read;
}

Read_Status Read_PSD(int32_t p) {
  constexpr int32_t n = 400;
  Pattern_Params& pat = Pattern(p);
  // Room for all 400 cells is checked before anything is read, because the rows below go straight
  // into Arr.Y.
  if (!Check_Point_Room(p, n)) return Read_Status::Not_Supported;
  (void)records::Write_Formatted(Listing_Unit, "(a)", {"  -> Parameters from *.dat file:"});
  std::string date, title, l4, l5;
  if (!Read_Line_Formatted(p, "(a80)", {records::Target(date, 80)})) return Read_Status::Not_Supported;
  (void)records::Write_Formatted(Listing_Unit, "(/,a,a80)", {"=> Date of experiment: ", date});
  if (!Read_Line_Formatted(p, "(a80)", {records::Target(title, 80)})) return Read_Status::Not_Supported;
  int32_t io = 0;
  if (!Read_Line_List(p, {io, pat.Numor})) return Read_Status::Not_Supported;
  Bank_Number = 1;
  pat.TSAMP = static_cast<float>(pat.Numor);
  Write_Datt_Record(p);
  (void)records::Write_Formatted(Summary_Unit, "(a,i6,f8.2)",
                                 {" -> Numor & Tsample: ", pat.Numor, pat.TSAMP});
  if (!Read_Line_Formatted(p, "(a80)", {records::Target(l4, 80)}) ||
      !Read_Line_Formatted(p, "(a80)", {records::Target(l5, 80)}))
    return Read_Status::Not_Supported;
  (void)records::Write_Formatted(Listing_Unit, "(a,i7,a,a,/,a,a,/,a,a,a,i5)",
                                 {" => Numor: ", pat.Numor, " Title of experiment: ", title, "           ",
                                  l4, "           ", l5, "IO: ", io});
  float first_angle = 0.0f;
  for (int32_t k = 1; k <= 40; ++k) {
    float angle = 0.0f;
    // The angle heads the targets and ten cells follow, matching the eleven fields of the format.
    // Row k fills cells 10(k-1)+1 to 10k, so row 2 fills 11 to 20.
    std::vector<records::Target> t{angle};
    for (int32_t j = 10 * (k - 1) + 1; j <= 10 * k; ++j) t.emplace_back(Arr.Y(j, p));
    if (!Read_Line_Formatted(p, "(f7.3,10f6.0)", t)) return Read_Status::Not_Supported;
    // The angles of later rows are read and dropped; cell positions come from Thmin and the
    // constant step.
    if (k == 1) first_angle = angle;
  }
  // The angle in the file is doubled: 5.000 in the first row starts the pattern at 10.0.
  pat.Thmin = 2.0f * first_angle;
  pat.Step = 0.2f;
  // 400 cells have 399 steps between them, and 399 times 0.2 is 79.8.
  pat.Thmax = pat.Thmin + 79.8f;
  Points(p) = n;
  // The two end cells take their neighbours' counts. This must come before the loop below, which
  // copies Y into the variance.
  Arr.Y(1, p) = Arr.Y(2, p);
  Arr.Y(n, p) = Arr.Y(n - 1, p);
  for (int32_t i = 1; i <= n; ++i) {
    Arr.TXV(i, p) = pat.Thmin + 0.2f * static_cast<float>(i - 1);
    Arr.VAR(i, p) = Arr.Y(i, p);
  }
  return Read_Status::Read;
}

Read_Status Read_Two_Axis_Run(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  (void)records::Write_Formatted(Listing_Unit, "(a)", {"  -> Parameters from *.dat file:"});
  int32_t nset = 0;
  if (!Read_Line_Formatted(p, "(i5)", {nset})) return Read_Status::Not_Supported;
  (void)records::Write_Formatted(Listing_Unit, "(a,i5)", {"     Nset:", nset});
  std::string t1, t2, t3;
  if (!Read_Line_Formatted(p, "(1x,a18,a10,a)",
                           {records::Target(t1, 18), records::Target(t2, 10), records::Target(t3, 132)}))
    return Read_Status::Not_Supported;
  (void)records::Write_Formatted(Listing_Unit, "(a18,1x,a10,1x,a72)", {t1, t2, t3});
  int32_t first = 0;
  if (!Read_Line_List(p, {first, pat.Numor})) return Read_Status::Not_Supported;
  (void)records::Write_Formatted(Listing_Unit, "(3i8)", {first, pat.Numor});
  float f[12] = {};
  {
    std::vector<records::Target> t;
    for (float& v : f) t.emplace_back(v);
    if (!Read_Line_Formatted(p, "(f13.0,f9.0,1x,10(f8.3,1x))", t)) return Read_Status::Not_Supported;
    std::vector<records::Item> items;
    for (float v : f) items.emplace_back(v);
    (void)records::Write_Formatted(Listing_Unit, "(f13.0,f9.0,1x,10(f8.3,1x))", items);
  }
  // Later reads move Line_Counter on, so the number of this line is kept for Check_Range, which
  // runs after the next line is read.
  const int32_t range_line = Line_Counter;
  // Indices run over the whole format: f[2] is the first of the ten f8.3 fields, f[8] the seventh
  // and f[11] the last.
  pat.Thmin = f[2];
  pat.Step = f[8];
  pat.TSAMP = f[11];
  int32_t npts = 0;
  std::string text;
  if (!Read_Line_Formatted(p, "(i4,a)", {npts, records::Target(text, 132)}))
    return Read_Status::Not_Supported;
  (void)records::Write_Formatted(Listing_Unit, "(i4,1x,a)", {npts, text});
  if (!Heading_Read_Once(p)) return Read_Status::Not_Supported;
  if (npts < 1) {
    Stop_Reading(p, " The count of points (columns 1-4) is not a positive number ", Line_Counter);
    return Read_Status::Not_Supported;
  }
  // The end passed here is one step past Thmin, so this call tests the start and the step; the
  // real Thmax is set further down.
  if (!Check_Range(p, pat.Thmin, pat.Step, pat.Thmin + pat.Step, range_line) || !Check_Point_Room(p, npts))
    return Read_Status::Not_Supported;
  (void)records::Write_Formatted(Listing_Unit, "(a,i6,f8.4)",
                                 {" -> Numor & Tsample: ", pat.Numor, pat.TSAMP});
  if (Pcr.JCIL >= 1)
    (void)records::Write_Formatted(
        Parameter_Unit, "(a,i8,i4,f12.2,7f8.3,a)",
        {"DATT ", pat.Numor, 1, pat.TSAMP, f[9], f[10], f[3], f[4], f[5], f[6], f[7], text});
  (void)records::Write_Formatted(Summary_Unit, "(a,i6,f8.2)",
                                 {" => Numor & Tsample: ", pat.Numor, pat.TSAMP});
  // Rounds up to whole lines of ten pairs: 101 points give 11 lines, 100 give 10. The number is
  // just listed; the read below goes by npts.
  const int32_t lines = (npts + 9) / 10;
  (void)records::Write_Formatted(Listing_Unit, "(a,i5,/)", {" => Number of data lines: ", lines});
  pat.Thmax = pat.Thmin + static_cast<float>(npts - 1) * pat.Step;
  if (!Read_Count_Pairs(p, "(10(i2,f8.0))", npts)) return Read_Status::Not_Supported;
  // The bank number stands on a line after the counts, so it can be read once all pairs are
  // consumed. A file without that line is refused.
  if (!Read_Line_Formatted(p, "(i10)", {Bank_Number})) return Read_Status::Not_Supported;
  Points(p) = npts;
  Finish_Counter_Points(p, npts, true, 1.0f);
  return Read_Status::Read;
}

Read_Status Read_Monitor_Ratio(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  (void)records::Write_Formatted(Listing_Unit, "(a,/)", {" -> Heading of input data:"});
  std::string title;
  if (!Read_Line(p, title)) return Read_Status::Not_Supported;
  if (!Take_Tsamp(p, title, pat.TSAMP, Line_Counter)) return Read_Status::Not_Supported;
  (void)records::Write_Formatted(Listing_Unit, "(a,a,/)", {"   ->   Title: ", vdl::Padded(title, 132)});
  if (!Read_Line_Formatted(p, "(16x,f8.3)", {pat.Step})) return Read_Status::Not_Supported;
  const int32_t step_line = Line_Counter;
  (void)records::Write_Formatted(Listing_Unit, "(a,f6.3)", {"   ->    Step: ", pat.Step});
  if (!Read_Line_Formatted(p, "(f8.3)", {pat.Thmin})) return Read_Status::Not_Supported;
  (void)records::Write_Formatted(Listing_Unit, "(a,f8.3)", {"   ->   Thmin: ", pat.Thmin});
  if (!Check_Range(p, pat.Thmin, pat.Step, pat.Thmin + pat.Step, step_line))
    return Read_Status::Not_Supported;
  float m1 = 0.0f, m2 = 0.0f;
  if (!Read_Line_Formatted(p, "(2f8.0)", {m1, m2})) return Read_Status::Not_Supported;
  // A second monitor below 1 counts as not given, which also keeps a zero out of the division.
  // Monitors of 50000 and 25000 give a Cnorm of 2.
  if (m2 < 1.0f) {
    pat.Cnorm = 1.0f;
    m2 = m1;
  } else {
    pat.Cnorm = m1 / m2;
  }
  (void)records::Write_Formatted(Listing_Unit, "(a,2f8.0)", {"   -> Monitors: ", m1, m2});
  if (!Heading_Read_Once(p)) return Read_Status::Not_Supported;
  const float lines_f = std::round(18.0f / pat.Step);
  // The cap keeps 10 * lmax within int32_t: 2.0e8 lines make 2.0e9 points. A step of 0.1 gives 180
  // lines.
  const int32_t lmax = lines_f < 2.0e8f ? static_cast<int32_t>(lines_f) : 200000000;
  int32_t read = 10 * lmax;
  for (int32_t k = 1; k <= lmax; ++k) {
    // A row is read into local arrays first, so that the end marker is recognised before anything
    // reaches Arr.
    int32_t w[10] = {};
    float y[10] = {};
    std::vector<records::Target> t;
    for (int32_t j = 0; j < 10; ++j) {
      t.emplace_back(w[j]);
      t.emplace_back(y[j]);
    }
    if (!Read_Line_Formatted(p, "(10(i2,f6.0))", t)) return Read_Status::Not_Supported;
    // The monitors line given twice would read as the first row of counts.
    if (k == 1 && !Heading_Read_Once(p)) return Read_Status::Not_Supported;
    // A first count of -1000 ends the data. The row that holds it is not stored, and the tolerance
    // allows for float rounding.
    if (std::abs(y[0] + 1000.0f) < 0.001f) {
      read = 10 * (k - 1);
      break;
    }
    if (!Check_Point_Room(p, 10 * k)) return Read_Status::Not_Supported;
    for (int32_t j = 0; j < 10; ++j) {
      Arr.IWW(10 * (k - 1) + j + 1, p) = w[j];
      Arr.Y(10 * (k - 1) + j + 1, p) = y[j];
    }
  }
  // With the marker in row 5, read is 40 and npts is 30.
  const int32_t npts = read - 10;
  // Also catches a step so large that lmax is 0, where npts comes out as -10.
  if (npts < 2) {
    Stop_Reading(p, " Fewer than two data points were read ", Line_Counter);
    return Read_Status::Not_Supported;
  }
  Points(p) = npts;
  pat.Thmax = pat.Thmin + static_cast<float>(npts - 1) * pat.Step;
  // Cnorm scales the variance and leaves the counts alone: 200 counts from one counter at a Cnorm
  // of 2 get a variance of 400.
  Finish_Counter_Points(p, npts, false, pat.Cnorm);
  Write_Datt_Record(p);
  return Read_Status::Read;
}

}  // namespace qd::profile_data
