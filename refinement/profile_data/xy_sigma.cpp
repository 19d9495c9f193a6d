// The X, Y, sigma layout: one point per line with its abscissa and its
// standard deviation, an optional XYDATA heading with INTER and TEMP lines,
// scaling of X and Y, and interpolation to a constant step.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/profile_data/internal.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/splines.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace qd::profile_data {

using namespace detail;
namespace fs = vdl::strings;

namespace {

constexpr float Eps = 1.0e-5f;
constexpr float Natural = 9.9e32f;

struct Heading {
  int32_t mode = 0;  // 0 none, 1 interpolate to step, 2 data already at step
  float step = 0.0f;
};

// The words of a line (between blanks or tabs).
std::size_t Words_On(std::string_view line) {
  std::size_t n = 0;
  for (std::size_t at = line.find_first_not_of(" \t"); at != std::string_view::npos;
       at = line.find_first_not_of(" \t", line.find_first_of(" \t", at)))
    ++n;
  return n;
}

// Whether a line is a point as the points are written: x and y, or x, y
// and sigma, and nothing else but a remark.
bool Reads_As_Point(const std::string& line) {
  std::array<float, 3> v{};
  vdl::strings::Values_Read r;
  for (std::size_t n : {std::size_t{3}, std::size_t{2}}) {
    const std::array<records::Target, 3> t{v[0], v[1], v[2]};
    if (vdl::strings::Judge_Line_Values(line, std::span<const records::Target>(t).first(n), true, r) ==
        vdl::strings::Line_Verdict::Read)
      return true;
  }
  return false;
}

// The plain form: lines 2 to 6 are comments (a TSAMP keyword counts), up
// to a line that is a point: the first point is never taken for a comment
// (a heading of fewer lines, a blank line among them, would lose it). A
// line of three words or more that was meant as a point (numbers all but
// one, a decimal comma) stops the run naming its field; a blank line is no
// comment of the listing.
bool Read_Plain_Heading(int32_t p, const std::string& first, bool& stopped) {
  (void)records::Write_Formatted(Listing_Unit, "(a,/,a)",
                                 {" -> No recognizable heading in input data file X,Y,sigma",
                                  "    First 6 lines are considered as COMMENTS (except for TSAMP keyword)"});
  (void)records::Write_Formatted(Listing_Unit, "(a,a)", {" -> COMMENT: ", vdl::Padded(first, 132)});
  std::string line;
  for (int32_t k = 2; k <= 6; ++k) {
    if (Next_Record(line) != records::Ok) return false;
    if (Reads_As_Point(line)) {
      (void)records::Backspace(Data_Unit);
      --Line_Counter;
      break;
    }
    vdl::strings::Values_Read meant;
    if (Words_On(line) >= 3 && vdl::strings::Meant_As_Numbers(line, 3, meant)) {
      Say_Values(p, line, 0, meant, "x, y and sigma", 3, Line_Counter);
      Stop_Reading(p, Bad_Intensity_File, Line_Counter);
      stopped = true;
      return false;
    }
    if (!Take_Tsamp(p, line, Pattern(p).TSAMP, Line_Counter)) {
      stopped = true;
      return false;
    }
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    (void)records::Write_Formatted(Listing_Unit, "(a,a)", {" -> COMMENT: ", vdl::Padded(line, 132)});
  }
  fs::Init_FindFMT(Line_Counter);
  return true;
}

// The heading form: five echoed lines with the INTER and TEMP keywords,
// then the lines before the first one that starts with two numbers.
bool Read_XYDATA_Heading(int32_t p, Heading& h, bool& stopped) {
  (void)records::Write_Formatted(Listing_Unit, "(a,/)", {" => Heading of input data file X,Y,sigma"});
  std::string line;
  for (int32_t k = 1; k <= 5; ++k) {
    if (Next_Record(line) != records::Ok) return false;
    (void)records::Write_Formatted(Listing_Unit, "(a,a)", {" -> ", vdl::Padded(line, 132)});
    fs::Advance_FindFMT_Line(1);
    if (line.compare(0, 5, "INTER") == 0) {
      // The four fields after the word, named when one is missing.
      static constexpr std::array<std::string_view, 4> Inter_Fields = {"X factor", "Y factor",
                                                                       "interpolation mode", "step"};
      std::array<std::string, 8> words;
      std::int32_t count = 0;
      fs::Split_Words(std::string_view(line).substr(5), words, count);
      const auto given = static_cast<std::size_t>(std::max(count, 0));
      if (given < Inter_Fields.size()) {
        Stop_Reading(p,
                     " The INTER line gives X factor, Y factor, interpolation mode and step: field " +
                         std::to_string(given + 1) + " (the " + std::string(Inter_Fields[given]) +
                         ") is missing ",
                     Line_Counter);
        stopped = true;
        return false;
      }
      (void)records::Backspace(Data_Unit);
      fs::Init_FindFMT(fs::FindFMT_Line - 1);
      std::string fmt;
      fs::FindFMT(Data_Unit, line, "5ffif", fmt);
      if (fs::FindFMT_Error != 0) {
        Stop_FindFMT(p, fs::FindFMT_Line);
        stopped = true;
        return false;
      }
      std::string word;
      float fx = 0.0f, fy = 0.0f, step = 0.0f;
      int32_t mode = 0;
      if (records::Read_Formatted(fmt, line, {records::Target(word, 5), fx, fy, mode, step}) != records::Ok) {
        Stop_Reading(p, Bad_Intensity_File, fs::FindFMT_Line);
        stopped = true;
        return false;
      }
      // What the checked fields hold read as free-format numbers: nan, or
      // a decimal comma that the fields take for a separator, is refused.
      float checked[3] = {0.0f, 0.0f, 0.0f};
      int32_t checked_mode = 0;
      if (!Values_Read_Or_Stop(p, std::string_view(line).substr(std::min<std::size_t>(5, line.size())),
                               {checked[0], checked[1], checked_mode, checked[2]}, "INTER", false, line, 5,
                               fs::FindFMT_Line)) {
        stopped = true;
        return false;
      }
      X_Factor = fx > 0.0f ? fx : 1.0f;
      Y_Factor = fy > 0.0f ? fy : 1.0f;
      h.mode = mode;
      h.step = step;
      (void)records::Write_Formatted(Listing_Unit, "(a,f12.4)",
                                     {" -> Input X-values multiplied internally by ", X_Factor});
      (void)records::Write_Formatted(Listing_Unit, "(a,f12.4)",
                                     {" -> Input Y & Sigma-values multiplied internally by ", Y_Factor});
    } else if (line.compare(0, 4, "TEMP") == 0) {
      float t = 0.0f;
      if (!Values_Read_Or_Stop(p, line.size() > 4 ? line.substr(4, 76) : std::string(), {t}, "TEMP", false,
                               line, 4, Line_Counter, " Error reading the temperature of the TEMP line ")) {
        stopped = true;
        return false;
      }
      Pattern(p).TSAMP = t;
      Bank_Number = 1;
      Pattern(p).Numor = 1;
      Write_Datt_Record(p);
    }
  }
  for (;;) {
    if (Next_Record(line) != records::Ok) return false;
    const std::string s = Left_Adjusted(line);
    float a = 0.0f, b = 0.0f;
    if (s != "!" && s != "#" && records::Read_List(s, {a, b}) == records::Ok) {
      (void)records::Backspace(Data_Unit);
      --Line_Counter;
      return true;
    }
    fs::Advance_FindFMT_Line(1);
  }
}

// The profile at the abscissae read, resampled on the regular grid of step
// h from TXV(1) by natural cubic splines (at least 1.0 everywhere).
void Interpolate(int32_t p, int32_t nread, float h, int32_t nnew) {
  const std::size_t rows = static_cast<std::size_t>(Dim.MaxPOINT);
  std::span<float> x(&Arr.TXV(1, p), rows);
  std::span<float> d2(&Arr.BK(1, p), rows);
  std::span<float> tmp(&Arr.YC(1, p), rows);
  const float x1 = x[0];
  for (Run_Array<float>* col : {&Arr.Y, &Arr.VAR}) {
    std::span<float> v(&(*col)(1, p), rows);
    // Values near the top of single precision are scaled for the spline
    // (overwritten by the grid's below), so that its second derivatives
    // stay finite.
    const float scale = vdl::numerics::Spline_Scale(v, nread);
    for (int32_t i = 0; i < nread && scale != 1.0f; ++i) v[static_cast<std::size_t>(i)] *= scale;
    vdl::numerics::Spline_D2(x, v, nread, Natural, Natural, d2);
    for (int32_t i = 1; i <= nnew; ++i) {
      const float xi = x1 + static_cast<float>(i - 1) * h;
      float yi = 0.0f;
      vdl::numerics::Spline_Value(x, v, d2, nread, xi, yi);
      tmp[static_cast<std::size_t>(i - 1)] = std::max(1.0f, yi / scale);
    }
    std::copy(tmp.begin(), tmp.begin() + nnew, v.begin());
    std::fill(d2.begin(), d2.end(), 0.0f);
    std::fill(tmp.begin(), tmp.end(), 0.0f);
  }
}

// The numbers a point line begins with, at most three (a remark after
// them is not counted).
int32_t Numbers_On(const std::string& line) {
  int32_t n = 0;
  std::size_t i = 0;
  while (n < 3) {
    i = line.find_first_not_of(" \t,", i);
    if (i == std::string::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t,", i), line.size());
    // A plain number reads list-directed; others are tried.
    float v = 0.0f;
    if (!fs::Plain_Real(std::string_view(line).substr(i, end - i), v) &&
        records::Read_List(line.substr(i, end - i), {v}) != records::Ok)
      break;
    ++n;
    i = end;
  }
  return n;
}

// Whether the line's values are separated by commas: it holds a comma and
// no word of digits with one comma in it ("1,5", a decimal comma).
bool Comma_Separated(const std::string& line) {
  return line.find(',') != std::string::npos && vdl::strings::Decimal_Comma_Word(line) == 0;
}

// The abscissae of a pattern increase: a point at or before the one before
// it (the n-th, read from line last_line; a line given twice, lines out of
// order) stops the run naming both lines.
bool X_Increases(int32_t p, float x, int32_t n, int32_t last_line) {
  if (n == 0 || x > Arr.TXV(n, p)) return true;
  console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(fs::FindFMT_Line) +
                             ": the x of the point (field 1), " + records::Shortest_Holding_Text(x, 6) +
                             ", does not increase past the x of the point of line " +
                             std::to_string(last_line) + ", " +
                             records::Shortest_Holding_Text(Arr.TXV(n, p), 6) + " (a line given twice?)");
  Stop_Reading(p, " The abscissae of the points do not increase ", fs::FindFMT_Line);
  return false;
}

}  // namespace

Read_Status Read_XY_Sigma(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  int32_t& npts = Dim.NPTS[static_cast<std::size_t>(p - 1)];
  X_Factor = 1.0f;
  Y_Factor = 1.0f;
  Heading h;
  fs::Init_FindFMT(1);
  pat.Equal_Step = 0;
  std::string first;
  bool stopped = false;
  bool have_data = Next_Record(first) == records::Ok;
  if (have_data) {
    if (first.compare(0, 6, "XYDATA") == 0) {
      have_data = Read_XYDATA_Heading(p, h, stopped);
    } else {
      have_data = Read_Plain_Heading(p, first, stopped);
    }
  }
  if (stopped) return Read_Status::Not_Supported;
  if (h.mode == 1) {
    (void)records::Write_Formatted(Listing_Unit, "(a,f9.5)",
                                   {" -> Internal interpolation for constant STEP =", h.step});
    pat.Equal_Step = 1;
  } else if (h.mode == 2) {
    (void)records::Write_Formatted(Listing_Unit, "(a,f9.5)",
                                   {" -> XY-DATA are supplied with constant STEP =", h.step});
    pat.Equal_Step = 1;
  }

  const float w_low = Irf(p).Data_Window[0], w_high = Irf(p).Data_Window[1];
  int32_t n = 0, steps = 0;
  Point_Before before;
  float sum_var = 0.0f, sum_steps = 0.0f, cnorm = 0.0f;
  std::string line;
  // Every point gives as many numbers as the first: a line with fewer (the
  // last line of a file cut short) is no point.
  int32_t numbers = 0;
  // The points are taken from the rest of the file read at once.
  records::Records_Text rest;
  if (have_data && records::Read_Rest(Data_Unit, rest) != records::Ok) {
    Stop_Reading(p, Bad_Intensity_File, fs::FindFMT_Line);
    return Read_Status::Not_Supported;
  }
  // Each point's numbers read again as free-format numbers, into again.
  std::array<float, 3> again{};
  const std::array<records::Target, 3> again_targets{again[0], again[1], again[2]};
  while (have_data) {
    std::array<float, 3> xys{};
    int read = fs::FindFMT_Reals(Data_Unit, rest, line, "fff", xys);
    if (fs::FindFMT_Error == -1) break;
    // A line of values separated by commas (as numpy's savetxt writes them
    // with delimiter=',') is a free-format line; its values are read below.
    const bool commas = fs::FindFMT_Error != 0 && Comma_Separated(line);
    if (commas) fs::FindFMT_Error = 0, read = records::Ok;
    if (fs::FindFMT_Error != 0) {
      Stop_FindFMT(p, fs::FindFMT_Line);
      return Read_Status::Not_Supported;
    }
    // A line read the plain way has told how many numbers it holds.
    const int32_t on_line = !commas && fs::FindFMT_Plain_Fields >= 0 ? fs::FindFMT_Plain_Fields
                                                                     : Numbers_On(line);
    if (numbers == 0) numbers = on_line;
    if (on_line < numbers) {
      Stop_Reading(p,
                   " Incomplete point: " + std::to_string(on_line) + " of the " + std::to_string(numbers) +
                       " numbers (X, Y, sigma) of the points before it ",
                   fs::FindFMT_Line);
      return Read_Status::Not_Supported;
    }
    if (on_line > numbers) {
      Stop_Reading(p,
                   " A point of " + std::to_string(on_line) + " numbers after points of " +
                       std::to_string(numbers) + " (X, Y, sigma) ",
                   fs::FindFMT_Line);
      return Read_Status::Not_Supported;
    }
    if (read != records::Ok) {
      Stop_Reading(p, Bad_Intensity_File, fs::FindFMT_Line);
      return Read_Status::Not_Supported;
    }
    // The numbers of the point read as free-format numbers are: nan, or a
    // decimal comma that the fields take for a separator, is refused, and so
    // is a number after x, y and sigma (a remark may follow them).
    const std::span<const records::Target> numbers_read =
        std::span<const records::Target>(again_targets)
            .first(static_cast<std::size_t>(std::clamp(on_line, 0, 3)));
    if (!Values_Read_Or_Stop(p, line, numbers_read, "x, y and sigma", true, line, 0, fs::FindFMT_Line))
      return Read_Status::Not_Supported;
    if (commas) std::copy_n(again.begin(), numbers_read.size(), xys.begin());
    const float x = xys[0], y = xys[1], sig = xys[2];
    if (w_low > 1.0f && x < w_low) continue;
    if (w_high > 1.0f && x > w_high) continue;
    if (std::abs(x) < Eps && y < Eps && sig < Eps) continue;
    if (!X_Increases(p, X_Factor * x, n, before.line) ||
        !Point_In_Reach(p, X_Factor * x, before, fs::FindFMT_Line))
      return Read_Status::Not_Supported;
    if (!Check_Point_Room(p, n + 1)) return Read_Status::Not_Supported;
    ++n;
    float v = (Y_Factor * sig) * (Y_Factor * sig);
    sum_var += v;
    if (v < Eps) v = 1.0f;
    if (Y_Factor * y < Eps) {
      Arr.Y(n, p) = Eps;
      Arr.VAR(n, p) = 1.0f;
    } else {
      Arr.Y(n, p) = Y_Factor * y;
      Arr.VAR(n, p) = v;
    }
    Arr.TXV(n, p) = X_Factor * x;
    cnorm += Arr.VAR(n, p) / std::max(Arr.Y(n, p), 0.001f);
    if (n > 1) {
      sum_steps += Arr.TXV(n, p) - Arr.TXV(n - 1, p);
      ++steps;
    }
  }
  // The end of the file is not an error of the lines that follow.
  fs::FindFMT_Error = 0;
  Line_Counter = fs::FindFMT_Line;

  if (n < 2) {
    Stop_Reading(p, " Fewer than two data points were read ", 0);
    return Read_Status::Not_Supported;
  }
  npts = steps + 1;
  pat.Cnorm = cnorm / static_cast<float>(npts);
  pat.Thmin = Arr.TXV(1, p);
  pat.Thmax = Arr.TXV(npts, p);
  if (sum_var < Eps) {
    for (int32_t i = 1; i <= npts; ++i) Arr.VAR(i, p) = Arr.Y(i, p);
    pat.Cnorm = 1.0f;
  }
  if (h.mode != 1 && h.mode != 2) {
    pat.Step = sum_steps / static_cast<float>(steps);
    return Read_Status::Read;
  }
  if (!Check_Range(p, pat.Thmin, h.step, pat.Thmax, 0)) return Read_Status::Not_Supported;
  const int32_t nnew = Range_Count(pat.Thmin, h.step, pat.Thmax, 1.05f);
  if (!Check_Point_Room(p, nnew)) return Read_Status::Not_Supported;
  pat.Step = h.step;
  Interpolate(p, npts, h.step, nnew);
  npts = nnew;
  for (int32_t i = 1; i <= npts; ++i) Arr.TXV(i, p) = pat.Thmin + static_cast<float>(i - 1) * h.step;
  pat.Thmax = pat.Thmin + static_cast<float>(npts - 1) * h.step;
  return Read_Status::Read;
}

}  // namespace qd::profile_data
