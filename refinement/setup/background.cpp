// The background of every profile point: the 12-term polynomial, linear
// interpolation or cubic splines between background points, the cosine
// Fourier series, the Chebyshev polynomials, the background file, and the
// additional background profiles added with their coefficients.
#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/splines.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/strings/list_lines.hpp"
#include "vdl/strings/values.hpp"

namespace qd::setup {

using namespace detail;

namespace {

// Must stay equal to the 12 that Read_Background_File passes to Open_Job_Files_Con, since the
// reads and the close go through this constant.
constexpr int Bac_Unit = 12;
constexpr int Add_Unit = 99;
// Given to Spline_D2 for both end slopes in place of a real slope, to ask for a natural spline,
// whose second derivative is zero at the ends.
constexpr float Natural = 9.9e32f;

// Patterns are counted from 1 and the array from 0, hence the shift.
int32_t Npts(int32_t p) { return Dim.NPTS[static_cast<std::size_t>(p - 1)]; }
// Background parameter k (1..24) of pattern p.
float B(int32_t k, int32_t p) { return Pattern_Value(Pat_Bck_Base + k, p); }
// Takes the same k as B, so a value and its code can be listed side by side.
float Bc(int32_t k, int32_t p) { return Pattern_Code(Pat_Bck_Base + k, p); }

// Relies on the points of one pattern lying next to each other in memory. The view covers the full
// capacity MaxPOINT, so a caller has to pass the real number of points separately.
std::span<float> Column(Run_Array<float>& a, int32_t p) {
  return std::span<float>(&a(1, p), static_cast<std::size_t>(Dim.MaxPOINT));
}

// The background points of the pattern with the end point (Thmax, H(N))
// appended when the last one lies before Thmax (limit true: also when it
// lies at Thmax). A copy: the pattern's parameters stay as read.
void Points(int32_t p, bool at_end_too, std::vector<float>& pos, std::vector<float>& h) {
  // The capped count governs both copies, so neither reads past the Max_Bck_Points positions
  // stored.
  const int32_t n = std::min(Pcr_Pat(p).NBCKGD, Max_Bck_Points);
  const Pattern_Params& pat = Pattern(p);
  pos.assign(pat.Bck_Pos.begin(), pat.Bck_Pos.begin() + n);
  h.resize(static_cast<std::size_t>(n));
  for (int32_t k = 1; k <= n; ++k) h[static_cast<std::size_t>(k - 1)] = B(k, p);
  // The end point is made from the last point, so an empty list is returned as it is and the
  // caller has to test for it.
  if (n < 1) return;
  // The appended point repeats the last height, which keeps the background flat to the end: with a
  // last point (100, 35) and Thmax 120, the point (120, 35) is added.
  if (pos.back() < pat.Thmax || (at_end_too && pos.back() == pat.Thmax)) {
    pos.push_back(pat.Thmax);
    h.push_back(h.back());
  }
}

// The points of the data before the first background position: their
// count (at least 1, at most NPTS), found on the grid or by bisection.
int32_t Leading_Points(int32_t p, float first) {
  const Pattern_Params& pat = Pattern(p);
  const int32_t npts = Npts(p);
  if (first < pat.Thmin) return 1;
  int32_t j0 = 1;
  if (pat.Equal_Step == 1) {
    // The 1 in 1.5 makes the index count from 1 and the 0.5 rounds to the nearest point: with
    // Thmin 10, Step 0.5 and first 12, v is 5.5 and the index 5, the point at 10 + 4 * 0.5 = 12.
    const float v = (first - pat.Thmin) / pat.Step + 1.5f;
    // Compared as a float before the conversion, because a value too large for an integer must not
    // be converted; an infinite or undefined v also falls to npts.
    j0 = v < static_cast<float>(npts) ? static_cast<int32_t>(v) : npts;
  } else {
    j0 = vdl::numerics::Bisect_Index_R(Column(Arr.TXV, p), npts, first);
  }
  // Needs npts of at least 1, which Compute_Background ensures before it calls a model.
  return std::clamp(j0, 1, npts);
}

void Polynomial(int32_t p) {
  const float bkpos = Pattern(p).Bkpos;
  for (int32_t j = 1; j <= Npts(p); ++j) {
    const float x = Arr.TXV(j, p);
    const float g = x / bkpos - 1.0f;
    float sum = B(1, p), gp = 1.0f;
    for (int32_t k = 2; k <= 9; ++k) {
      gp *= g;
      sum += B(k, p) * gp;
    }
    // The inverse terms only where they are given (no 0/0 at x = 0).
    float xp = 1.0f;
    for (int32_t k = 10; k <= 12; ++k) {
      // Multiplied even when the term is left out, so that each parameter keeps its own power of
      // x.
      xp *= x;
      if (B(k, p) != 0.0f) sum += B(k, p) / xp;
    }
    Arr.BK(j, p) = sum;
  }
}

// Walks the data upwards and the background points with it, so both have to be in ascending order.
// Without background points BK is left as it was.
void Linear_Interpolation(int32_t p) {
  std::vector<float> pos, h;
  Points(p, true, pos, h);
  const int32_t npts = Npts(p);
  if (pos.empty()) return;
  const int32_t j0 = Leading_Points(p, pos[0]);
  for (int32_t j = 1; j <= j0; ++j) Arr.BK(j, p) = h[0];
  const std::size_t count = pos.size();
  // Kept between data points, so the search goes on from where the previous point was found
  // instead of from the beginning.
  std::size_t kstart = 1;  // 0-based index of the upper point to try first
  for (int32_t j = j0; j <= npts; ++j) {
    const float x = Arr.TXV(j, p);
    for (std::size_t k = kstart; k < count; ++k) {
      // Strictly above: an x lying exactly on a background point takes the interval that starts
      // there, where the formula gives that point's own height.
      if (pos[k] - x > 0.0f) {
        const float dx = pos[k] - pos[k - 1];
        // Two points closer than 0.0001 get slope 0, which avoids dividing by nothing. Between
        // (10, 100) and (20, 200) the slope is 10, and x = 12.5 gives 125.
        const float s = std::abs(dx) > 1.0e-4f ? (h[k] - h[k - 1]) / dx : 0.0f;
        Arr.BK(j, p) = h[k - 1] + (x - pos[k - 1]) * s;
        // Goes back one interval but never below 1, because the interval's lower point is read at
        // k - 1.
        kstart = k - 1 >= 1 ? k - 1 : 1;
        break;
      }
    }
  }
  // At x = Thmax an end point appended there is not strictly above x, so the loop can leave this
  // element unset. It therefore takes its neighbour's value, also where the loop did set it.
  if (npts >= 2) Arr.BK(npts, p) = Arr.BK(npts - 1, p);
}

void Spline_Background(int32_t p) {
  // Fewer than three points make no spline here, and BK is left as it was.
  if (Pcr_Pat(p).NBCKGD < 3) return;
  const Pattern_Params& pat = Pattern(p);
  std::vector<float> pos, h;
  // False, because a second point at Thmax would give the spline an interval of zero length.
  Points(p, false, pos, h);
  const int32_t npts = Npts(p);
  int32_t b = 1;
  // Before the first background point the spline would extrapolate, so that stretch is filled with
  // the first height and the spline takes over from point b.
  if (pos[0] > pat.Thmin) {
    b = Leading_Points(p, pos[0]);
    for (int32_t j = 1; j <= b; ++j) Arr.BK(j, p) = h[0];
  }
  const int32_t n = static_cast<int32_t>(pos.size());
  std::vector<float> d2(pos.size());
  vdl::numerics::Spline_D2(pos, h, n, Natural, Natural, d2);
  for (int32_t i = b; i <= npts; ++i) vdl::numerics::Spline_Value(pos, h, d2, n, Arr.TXV(i, p), Arr.BK(i, p));
}

// Maps Thmin..Thmax onto -1..1 and hands on the arc cosine, since a Chebyshev polynomial of order
// n is the cosine of n times that angle. With the range 10 to 110, x = 85 maps to 2 * 25 / 100 =
// 0.5.
void Chebyshev(int32_t p) {
  const Pattern_Params& pat = Pattern(p);
  const float mid = (pat.Thmax + pat.Thmin) / 2.0f, range = pat.Thmax - pat.Thmin;
  for (int32_t i = 1; i <= Npts(p); ++i) {
    // Rounding can push an end point slightly past 1, where acos gives no number, hence the clamp.
    // An empty range takes the middle value 0.
    const float x = range != 0.0f ? std::clamp(2.0f * (Arr.TXV(i, p) - mid) / range, -1.0f, 1.0f) : 0.0f;
    Arr.BK(i, p) = profile_cw::Chebyshev_Sum(p, std::acos(x));
  }
}

// One constant and 17 cosines use parameters 1 to 18, the same 18 that Write_Background_Parameters
// lists for this model.
void Cosine_Fourier(int32_t p) {
  // With IXUNIT 1 the axis is scaled so that Thmax becomes 180 degrees: for Thmax 20000 the point
  // 5000 gives 45 degrees in the first term. Otherwise x itself is taken as degrees.
  const float f = Pcr_Pat(p).IXUNIT == 1 ? 180.0f / Pattern(p).Thmax : 1.0f;
  for (int32_t i = 1; i <= Npts(p); ++i) {
    float sum = B(1, p);
    for (int32_t n = 1; n <= 17; ++n)
      sum += B(n + 1, p) * vdl::numerics::Cosd_sp(static_cast<float>(n) * f * Arr.TXV(i, p));
    Arr.BK(i, p) = sum;
  }
}

// A name given for the profile wins; without one the name is built from the pattern's file name,
// so "lab" and profile 2 give "lab_2.bac". Bck_Prof_Files counts from 0, while File_Names is
// indexed by the pattern number itself.
std::string Additional_File_Name(int32_t p, int32_t m) {
  const std::string& given = Pattern(p).Bck_Prof_Files[static_cast<std::size_t>(m - 1)];
  if (!vdl::Used(given).empty()) return std::string(vdl::Used(given)) + ".bac";
  return std::string(vdl::Used(Pcr.File_Names[static_cast<std::size_t>(p)])) + "_" + std::to_string(m) +
         ".bac";
}

// One array serves all patterns, so it is sized by the largest number of points among them. It is
// asked for again for each pattern read, and keeping a large enough array is what preserves the
// profiles already read for the earlier patterns.
void Allocate_Additional(int32_t profiles) {
  int32_t rows = 1;
  for (int32_t q = 1; q <= Dim.NPATT; ++q) rows = std::max(rows, Npts(q));
  profiles = std::max(profiles, 1);
  Run_Array<float>& a = Add_Background;
  // Kept from an earlier run when it is large enough for this one.
  if (a.Allocated() && a.Extent[0] >= rows && a.Extent[1] >= profiles && a.Extent[2] >= Dim.NPATT) return;
  // Replacing the array drops the values of all patterns, so it happens only when some extent is
  // too small.
  a = Run_Array<float>{};
  a.Rank = 3;
  a.Extent = {rows, profiles, Dim.NPATT};
  a.Size = static_cast<std::size_t>(rows) * static_cast<std::size_t>(profiles) *
           static_cast<std::size_t>(Dim.NPATT);
  if (!Take_Zeroed_Elements(a, a.Size)) throw std::bad_alloc();
  Arr.Allocated_Bytes += static_cast<int64_t>(a.Size) * 4;
}

}  // namespace

// NBCKGD and Nba_Sign choose the model together: with sign -1, 3 is the 12-term polynomial, 4 the
// cosine series, 5 the Chebyshev sum and 12 a spline through 12 points, while 12 with sign 1 is
// interpolated linearly. The special numbers have to be tested before the general branches, where
// NBCKGD is a count of points.
void Compute_Background(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  if (pc.Int_Pattern || Npts(p) < 1) return;
  const int32_t nb = pc.NBCKGD, sg = pc.Nba_Sign;
  if (nb == 0 || ((nb == 1 || nb == 3) && sg == -1)) {
    Polynomial(p);
    // The polynomial with Debye-like terms: the terms the cycles add.
    if (nb == 1 && sg == -1) profile_cw::Debye_Terms(p);
  } else if (nb == 4 && sg == -1) {
    Cosine_Fourier(p);
  } else if (nb == 5 && sg == -1) {
    Chebyshev(p);
  } else if (pc.Bkg_File_Flag) {
    Read_Background_File(p);
  } else if (sg == -1) {
    Spline_Background(p);
  } else {
    Linear_Interpolation(p);
  }
  // Comes last because it adds to the background already in BK: 100 with coefficients 0.5 and 2 on
  // profile values 10 and 3 gives 111. Both loops are also held to the extents of the array.
  if ((Pattern(p).MORE == 2 || Pattern(p).MORE == 3) && Add_Background.Allocated()) {
    const int32_t count = std::min(Pattern(p).N_Bck_Prof, Add_Background.Extent[1]);
    for (int32_t i = 1; i <= std::min(Npts(p), Add_Background.Extent[0]); ++i)
      for (int32_t m = 1; m <= count; ++m)
        Arr.BK(i, p) += Pattern_Value(290 + m, p) * Add_Background(i, m, p);
  }
}

void Read_Background_File(int32_t p) {
  // The opening reports failure only through this flag, so a value left from an earlier file has
  // to be cleared first.
  Msg.Open_Error = false;
  console::Open_Job_Files_Con(12, p, 0);
  if (Msg.Open_Error) return console::Open_Error_Message_Con(1);
  const std::string name = console::Open_File_Name;
  std::string title;
  if (records::Read_Record(Bac_Unit, title) != records::Ok) {
    console::Print_Message_Con(" => Background file: " + name);
    return Stop_Box(" End of file *.BAC ");
  }
  // The lines after the title (line 1), each as a free-format line.
  std::vector<std::string> lines;
  // The whole file is read before any value is judged, so that a refusal can also look at the
  // lines that follow a bad one.
  for (std::string record; records::Read_Record(Bac_Unit, record) == records::Ok;)
    lines.push_back(vdl::strings::Free_Format_Line(record));
  (void)records::Close(Bac_Unit);
  const auto refuse = [&](const std::string& why) {
    Print_Message_Lines(why);
    return Stop_Box(" Error reading the background file " + name);
  };
  // With equal steps the values run on freely over the lines and their number must match the
  // points; otherwise each line carries one point.
  if (Pattern(p).Equal_Step == 1) {
    // A value a point, as many to a line as it holds: one that is no
    // number stops the run naming its line, never the end of the values.
    std::span<float> bk(&Arr.BK(1, p), static_cast<std::size_t>(Npts(p)));
    // The targets refer to the elements of BK themselves, so the values land there as they are
    // read, also those before a line that is refused.
    const std::vector<records::Target> targets(bk.begin(), bk.end());
    std::size_t done = 0, i = 0;
    bool ended = false;
    for (; i < lines.size() && done < targets.size() && !ended; ++i) {
      std::size_t filled = 0;
      // Starts after the values already filled: for 25 points at ten a line, done goes 0, 10, 20
      // and the third line fills the last five.
      const vdl::strings::Values_Read r = vdl::strings::Read_List_Line(
          lines[i], std::span(targets).subspan(done), filled, ended);
      if (r.status != records::Ok && r.status != records::End_Of_File)
        return refuse(vdl::strings::Joined_Lines(vdl::strings::Values_Message(
            name, static_cast<int32_t>(i + 2), lines[i], 0, r, "the background", 0)));
      done += filled;
    }
    if (done < targets.size()) {
      console::Print_Message_Con(" => Background file: " + name);
      return Stop_Box(" End of file *.BAC ");
    }
    // A value a point of the pattern: a line of values after the last (a
    // line given twice shifts every value after it) is refused.
    for (; i < lines.size() && !ended; ++i)
      if (const std::size_t at = vdl::strings::Number_After(lines[i], 0); at > 0)
        return refuse(vdl::strings::Joined_Lines(vdl::strings::Field_Message(
            name, static_cast<int32_t>(i + 2), lines[i], at,
            "a value after the " + std::to_string(targets.size()) +
                " of the background, one a point of the pattern (a line given twice?)")));
    return;
  }
  // One point a line (comments "!" passed over), up to a blank line after
  // the last or closing text: a line that does not read among them stops
  // the run naming its line and field, never the end of the points.
  const auto reads = [](const std::string& l) {
    // Handed to List_Line_Refusal as the test of whether a line would read as a point.
    float v = 0.0f;
    return vdl::strings::Read_Line_Values(l, {v}).status == records::Ok;
  };
  int32_t k = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& record = lines[i];
    const std::size_t first = record.find_first_not_of(' ');
    if (first != std::string::npos && record[first] == '!') continue;
    float value = 0.0f;
    const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(record, {value});
    // A decimal comma is refused although the line reads, because a list read takes the comma as a
    // separator and "1,5" would pass as 1.
    if (r.status != records::Ok || vdl::strings::Decimal_Comma_Word(record) > 0) {
      // The title is line 1 of the file: the lines kept count from line 2.
      std::vector<std::string> numbered(1, std::string());
      // With the blank entry in front, lines[i] sits at i + 1, the index passed on to
      // List_Line_Refusal. An empty answer means that the points have simply ended.
      numbered.insert(numbered.end(), lines.begin(), lines.end());
      const std::string why = vdl::strings::List_Line_Refusal(name, numbered, i + 1, &r, "the point", reads);
      if (!why.empty()) return refuse(why);
      break;
    }
    // The limit is the capacity of the column and not the pattern's number of points, and it is
    // tested before k is raised and the value stored.
    if (k + 1 > Dim.MaxPOINT) {
      console::Print_Message_Con(" => Background file: " + name + "  line: " + std::to_string(i + 2));
      return Stop_Box(" Too many points in the background file ");
    }
    Arr.BK(++k, p) = value;
  }
}

// Does its work only for MORE 2 or 3, the same values for which Compute_Background adds the
// profiles, so it has to run before that for the pattern.
void Read_Additional_Backgrounds(int32_t p) {
  const Pattern_Params& pat = Pattern(p);
  if (Pcr_Pat(p).Int_Pattern || (pat.MORE != 2 && pat.MORE != 3)) return;
  int32_t most = 0;
  // Taken over all patterns, so that each call asks for the same size and the array is not
  // replaced between patterns.
  for (int32_t q = 1; q <= Dim.NPATT; ++q) most = std::max(most, Pattern(q).N_Bck_Prof);
  Allocate_Additional(most);
  const int32_t count = std::min(pat.N_Bck_Prof, Max_Bck_Profiles);
  const int32_t npts = std::min(Npts(p), Add_Background.Extent[0]);
  std::vector<std::string> names;
  for (int32_t m = 1; m <= count; ++m) {
    const std::string name = Additional_File_Name(p, m);
    names.push_back(name);
    records::Open_Options o;
    o.status = records::Open_Status::Old;
    o.action = records::Open_Action::Read;
    o.position = records::Open_Position::Rewind;
    if (records::Open(Add_Unit, name, o) != records::Ok) {
      console::Print_Message_Con(" Error opening the file: " + name);
      return Stop_Box(" Error opening additional background file: " + name);
    }
    std::string header;
    if (Pcr_Pat(p).INSTR == 10) {
      // An X, Y (sigma) line a point after six header lines: a point that
      // does not read stops the run naming its line and field, never a
      // background of 0 there.
      for (int32_t k = 0; k < 6; ++k) (void)records::Read_Record(Add_Unit, header);
      for (int32_t k = 1; k <= npts; ++k) {
        float a = 0.0f, b = 0.0f;
        std::string record;
        const int status = records::Read_Record(Add_Unit, record);
        const std::string line = vdl::strings::Free_Format_Line(record);
        vdl::strings::Values_Read r;
        // Both numbers have to read, but only the second is kept: the profile is matched to the
        // pattern by point number and not by its X.
        if (status == records::Ok &&
            vdl::strings::Judge_Line_Values(line, {a, b}, false, r) == vdl::strings::Line_Verdict::Read &&
            vdl::strings::Decimal_Comma_Word(line) == 0) {
          Add_Background(k, m, p) = b;
          continue;
        }
        (void)records::Close(Add_Unit);
        // Told apart first, because at the end of the file there is no line to quote.
        if (status != records::Ok)
          return Stop_Box(" End of the additional background file " + name + " before its point " +
                          std::to_string(k));
        Print_Message_Lines(vdl::strings::Joined_Lines(
            vdl::strings::Values_Message(name, 6 + k, line, 0, r, "the background point", 2)));
        return Stop_Box(" Error reading background profile in the file: " + name);
      }
    } else {
      (void)records::Read_Record(Add_Unit, header);
      // Here one header line is followed by the values in free list form, read in a single call
      // straight into this profile's column.
      std::vector<records::Target> targets;
      for (int32_t k = 1; k <= npts; ++k) targets.emplace_back(Add_Background(k, m, p));
      if (records::Read_List(Add_Unit, targets) != records::Ok) {
        console::Print_Message_Con(" Error reading background profile in the file: " + name);
        return Stop_Box(" Error reading background profile in the file: " + name);
      }
    }
    (void)records::Close(Add_Unit);
  }
  Out(Listing, "(/,a,i2)", {" => Additional background profiles read : ", count});
  Line(Listing, "    Coefficients of the linear combination and codes : ");
  std::vector<records::Item> values, codes;
  for (int32_t m = 1; m <= count; ++m) {
    // The coefficients sit at 290 + m, the same place from which Compute_Background takes them;
    // the two have to change together.
    values.emplace_back(Pattern_Value(290 + m, p));
    codes.emplace_back(Pattern_Code(290 + m, p));
  }
  (void)records::Write_Formatted(Listing, "(10f12.4)", values);
  (void)records::Write_Formatted(Listing, "(10f12.4,/)", codes);
  for (int32_t m = 1; m <= count; ++m)
    Out(Listing, m < 10 ? "(a,i1,a)" : "(a,i2,a)",
        {"    Background profile #", m, " read from file: " + names[static_cast<std::size_t>(m - 1)]});
  Line(Listing, " ");
}

// Concerns only NBCKGD 2 with sign -1, and tests whether the filter's power-of-two length fits
// into MaxPOINT.
void Check_Fourier_Filter(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  if (pc.NBCKGD != 2 || pc.Nba_Sign != -1) return;
  const float window = Pattern(p).Bck_Window;
  // Rounding a window that is not finite or far too large has no defined result, so such a window
  // counts as 0 here.
  const int64_t w = std::isfinite(window) && std::abs(window) < 1.0e9f ? std::lround(window) : 0;
  // Kept in 64 bits so that the doubling cannot overflow. With 3000 points and a window of 200, h
  // is 6400 and m grows to 8192.
  const int64_t h = 2 * (static_cast<int64_t>(Npts(p)) + w);
  int64_t m = 2;
  while (m < h) m *= 2;
  if (m <= Dim.MaxPOINT) return;
  const int32_t m32 = static_cast<int32_t>(std::min<int64_t>(m, INT32_MAX));
  // The last argument says which number is printed: 1 goes with the integer and 2 with the real
  // one, as for the window below.
  console::Print_Message_Number_Con(" Too many data points for Fourier filtering, NPTS= ", Npts(p), 0.0f, 1);
  console::Print_Message_Number_Con("                                          FWINDOW= ", 0, window, 2);
  console::Print_Message_Number_Con(" Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)= ", m32, 0.0f, 1);
  console::Print_Message_Number_Con(" M(2^k) should be less than ", Dim.MaxPOINT, 0.0f, 1);
  Stop_Box(" You should diminish your maximum 2Theta/TOF/En ! ");
}

void Write_Background_Parameters(int32_t p) {
  const int32_t nb = Pcr_Pat(p).NBCKGD, sg = Pcr_Pat(p).Nba_Sign;
  // Appends all the values and then all their codes, which is the order the formats below consume
  // them in.
  auto block = [&](int32_t from, int32_t to, std::vector<records::Item>& items) {
    for (int32_t k = from; k <= to; ++k) items.emplace_back(B(k, p));
    for (int32_t k = from; k <= to; ++k) items.emplace_back(Bc(k, p));
  };
  std::vector<records::Item> items;
  if (nb == 0 || (nb == 3 && sg == -1)) {
    items = {" => Background parameters and codes ==>",
             " => Origin of polynomial at 2theta/TOF/E(KeV): ", Pattern(p).Bkpos, "  "};
    block(1, 6, items);
    (void)records::Write_Formatted(Listing, "(a,/,a,f8.3,a,/,6e12.5,/,6f12.2)", items);
    // NBCKGD 0 lists six coefficients and stops; only 3 goes on to the other six.
    if (nb == 0) return;
    // The 12-term polynomial: its coefficients 7 to 12.
    items.clear();
    block(7, 12, items);
    (void)records::Write_Formatted(Listing, "(6e15.6,/,6f12.2)", items);
  } else if (nb == 1 && sg == 1) {
    Out(Listing, "(/,a,/,a,/)",
        {" => Background read from file and transformed according to:",
         "    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b"});
    items = {" => Background coefficients a,b,c,d and codes ==>"};
    block(1, 4, items);
    (void)records::Write_Formatted(Listing, "(a,/,/,10x,4f12.6,/,10x,4f12.2)", items);
  } else if (nb == 1 && sg == -1) {
    const char* heads[] = {" => Background Polynomial parameters and codes ==>",
                           " => Background Bc(i) parameters and codes ==>",
                           " => Background D(i) parameters and codes ==>"};
    // Paired with the headings by position: the three blocks list parameters 1 to 6, 13 to 18 and
    // 19 to 24.
    const int32_t first[] = {1, 13, 19};
    for (int32_t b = 0; b < 3; ++b) {
      items = {heads[b]};
      block(first[b], first[b] + 5, items);
      (void)records::Write_Formatted(Listing, "(a,/,/,6e12.5,/,6f12.2)", items);
    }
  } else if (nb == 5 && sg == -1) {
    items = {" => Background parameters and codes for Chebychev polynomials ==>"};
    // Four blocks of six make the 24 parameters, each a row of values above its row of codes, so
    // the format needs eight rows.
    for (int32_t b = 0; b < 4; ++b) block(1 + 6 * b, 6 + 6 * b, items);
    (void)records::Write_Formatted(
        Listing, "(a,/,6f12.5,/,6f12.2,/,6f12.5,/,6f12.2,/,6f12.5,/,6f12.2,/,6f12.5,/,6f12.2)", items);
  } else if (nb == 4 && sg == -1) {
    items = {" => Background parameters and codes for cosine Fourier series ==>"};
    for (int32_t b = 0; b < 3; ++b) block(1 + 6 * b, 6 + 6 * b, items);
    (void)records::Write_Formatted(Listing, "(a,/,6e12.5,/,6f12.2,/,6e12.5,/,6f12.2,/,6e12.5,/,6f12.2)",
                                   items);
  } else if (nb == 2 && sg == -1) {
    Out78("(a,f8.2)", {" => Window for Fourier filtering :", Pattern(p).Bck_Window});
  }
}

}  // namespace qd::setup
