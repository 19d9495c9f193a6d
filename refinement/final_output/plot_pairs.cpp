// The plot file pairs of a pattern: the profile (.pl1) and the reflection
// markers (.pl2) for outside plotting programs, in three layouts.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/final_output.hpp"
#include "qd/final_output/internal.hpp"
#include "vdl/numerics/vectors.hpp"

namespace qd::final_output {

namespace detail {

// The stored job name is padded with blanks, which must go before anything is appended. The
// pattern number is added only when there are several patterns: job "lab" gives "lab.pl1" for a
// single pattern and "lab_2.pl1" for the second of three.
std::string Pattern_File_Name(int32_t ip, std::string_view extension) {
  std::string name = Pcr.File_Names[0];
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (Dim.NPATT > 1) name += "_" + std::to_string(ip);
  return name + std::string(extension);
}

// Replaces an existing file of that name. After true the unit is open and the caller must end it
// with Close_Output; after false the message is already on the screen.
bool Open_Output(int unit, const std::string& name) {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(unit, name, o) == 0) return true;
  console::Print_Message_Con(" => Error opening file: " + name);
  return false;
}

// Closes before looking at written, so the unit is released even when a record failed. Either
// failure gives the same message and false.
bool Close_Output(int unit, const std::string& name, bool written) {
  const bool closed = records::Close(unit) == 0;
  if (closed && written) return true;
  console::Print_Message_Con(" => Error writing file: " + name);
  return false;
}

// Cuts toward zero: 3.9 gives 3 and -3.9 gives -3. Infinite and undefined values give 0, and
// larger ones stop at the 32-bit limit, because converting them directly would be undefined.
int32_t Truncated(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0));
}

}  // namespace detail

namespace {

constexpr int Profile_Unit = 21;
constexpr int Marker_Unit = 20;

using detail::Truncated;

// The marker position of reflection j: its position with the zero and the
// two displacement terms of the pattern.
float Marker_Position(int32_t ip, int32_t j) {
  const float t = Arr.REFS(j, 2, ip), r = t / 57.2958f;
  // A perpendicular displacement uses the cosine of the full angle, otherwise that of half the
  // angle.
  const float a = Pcr_Pat(ip).Perp_Displacement ? std::cos(r) : std::cos(r / 2.0f);
  return t + Pattern_Value(1, ip) + Pattern_Value(2, ip) * a + Pattern_Value(3, ip) * std::sin(r);
}

// Both limits belong to the region. The count is capped at Max_Excluded, so a larger NEXCRG cannot
// run past the stored limits.
bool Excluded(int32_t ip, float x) {
  const Pattern_Params& pat = Pattern(ip);
  for (int32_t j = 0; j < std::min(Pcr_Pat(ip).NEXCRG, Max_Excluded); ++j)
    if (pat.Excl_Low[static_cast<std::size_t>(j)] <= x && x <= pat.Excl_High[static_cast<std::size_t>(j)])
      return true;
  return false;
}

// The point index of x, kept inside 1..n.
int32_t Point_Index(int32_t ip, float x) {
  const int32_t n = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  const Pattern_Params& pat = Pattern(ip);
  int32_t i = 1;
  // With a constant step the index is computed: 1 because points count from 1, and a half to round
  // to the nearest. With Thmin 10 and step 0.05, x = 10.1 gives 2 + 1.5 = 3.5, hence point 3. A
  // varying step needs a search in the abscissas.
  if (pat.Equal_Step == 1)
    i = Truncated((static_cast<double>(x) - pat.Thmin) / pat.Step + 1.5);
  else
    i = vdl::numerics::Bisect_Index_R(std::span<const float>(&Arr.TXV(1, ip), static_cast<std::size_t>(n)), n,
                                      x);
  // An x outside the pattern gives the first or the last point. With no points the result is still
  // 1, so callers must check it against n.
  return std::clamp(i, 1, std::max(n, 1));
}

// Opens both files of the pair, writes them and closes them; a file that
// cannot be opened or written is named on the screen.
template <typename Profile, typename Markers>
bool Write_Pair(int32_t ip, Profile profile, Markers markers) {
  const std::string pl1 = detail::Pattern_File_Name(ip, ".pl1"), pl2 = detail::Pattern_File_Name(ip, ".pl2");
  if (!detail::Open_Output(Profile_Unit, pl1)) return false;
  // The unit is opened, filled and closed before the next file starts. A failed write here does
  // not stop the marker file, but the pair still returns false through ok1.
  const bool ok1 = detail::Close_Output(Profile_Unit, pl1, profile());
  if (!detail::Open_Output(Marker_Unit, pl2)) return false;
  return detail::Close_Output(Marker_Unit, pl2, markers()) && ok1;
}

}  // namespace

bool Write_Pl1_File(int32_t ip, int32_t nref, float ymin, float ymax) {
  // Without a positive intensity range there is nothing to plot, which counts as success and
  // creates no file. The negated test also catches limits that are not numbers.
  if (!(ymax - ymin > 0.0f)) return true;
  const Pattern_Params& pat = Pattern(ip);
  const int32_t n = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  const int32_t nex = std::clamp(Pcr_Pat(ip).NEXCRG, 0, Max_Excluded);
  for (int32_t j = 0; j < nex; ++j) {
    const int32_t lo = Point_Index(ip, pat.Excl_Low[static_cast<std::size_t>(j)]);
    const int32_t hi = Point_Index(ip, pat.Excl_High[static_cast<std::size_t>(j)]);
    // Zeroes the shared observed and calculated counts themselves, not copies, so whatever reads
    // Arr afterwards sees the zeros. The test against n matters when the pattern has no points and
    // Point_Index still answers 1.
    for (int32_t i = lo; i <= hi && i <= n; ++i) Arr.Y(i, ip) = Arr.YC(i, ip) = 0.0f;
  }
  auto profile = [&] {
    bool ok = true;
    for (int32_t i = 1; i <= n; ++i) {
      const float x = Arr.TXV(i, ip);
      // The write stands before "&& ok", so later lines are still written after a failure, while
      // the failure is kept.
      ok = records::Write_List(Profile_Unit,
                               {x, Arr.Y(i, ip), Arr.YC(i, ip), Arr.Y(i, ip) - Arr.YC(i, ip)}) == 0 &&
           ok;
      for (int32_t j = 0; j < nex; ++j) {
        const float lo = pat.Excl_Low[static_cast<std::size_t>(j)],
                    hi = pat.Excl_High[static_cast<std::size_t>(j)];
        // Region edges are recognised by tenths of the abscissa. For a region from 20 with step
        // 0.05, the edge point is 19.95, tenth 199, so a point at 19.95 is followed by a row of
        // zeros there; the upper edge gets its row one step beyond the limit.
        const int32_t at = Truncated(10.0 * static_cast<double>(x));
        if (Truncated(10.0 * static_cast<double>(lo - pat.Step)) == at)
          ok = records::Write_List(Profile_Unit, {lo - pat.Step, 0.0f, 0.0f, 0.0f}) == 0 && ok;
        else if (Truncated(10.0 * static_cast<double>(hi)) == at)
          ok = records::Write_List(Profile_Unit, {hi + pat.Step, 0.0f, 0.0f, 0.0f}) == 0 && ok;
      }
    }
    return ok;
  };
  auto markers = [&] {
    bool ok = true;
    for (int32_t j = 1; j <= nref; ++j) {
      // Also compared in tenths, strictly between the limits: for a region from 20 to 25, a
      // reflection at 20.05 (tenth 200) keeps its marker and one at 20.15 (tenth 201) loses it.
      const int32_t w = Truncated(10.0 * static_cast<double>(Arr.REFS(j, 2, ip)));
      bool skip = false;
      for (int32_t e = 0; e < nex; ++e)
        skip = skip ||
               (Truncated(10.0 * static_cast<double>(pat.Excl_Low[static_cast<std::size_t>(e)])) < w &&
                w < Truncated(10.0 * static_cast<double>(pat.Excl_High[static_cast<std::size_t>(e)])));
      if (skip) continue;
      // The integer division keeps only the leading part of the reflection code: 280000005 gives 2
      // and so level 8. The larger the code, the lower its row of markers.
      const float level = static_cast<float>(10 - Arr.IREFS(j, ip) / 140000000);
      ok = records::Write_List(Marker_Unit, {Marker_Position(ip, j), level, 0.8f}) == 0 && ok;
    }
    return ok;
  };
  return Write_Pair(ip, profile, markers);
}

namespace {

// Layouts 5 (integers) and 6 (reals) share their markers but for the level.
bool Write_Fixed_Pair(int32_t ip, int32_t nref, float ymin, float ymax, bool integers) {
  const int32_t n = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  // Offsets that move the difference and background curves down by a quarter of ymax and of ymin:
  // with ymax 1000 a difference of 30 is written as -220.
  const int32_t q4 = Truncated(0.25 * static_cast<double>(ymin)),
                m4 = Truncated(0.25 * static_cast<double>(ymax));
  const int32_t m16 = Truncated(0.0625 * static_cast<double>(ymax));
  auto profile = [&] {
    bool ok = true;
    for (int32_t i = 1; i <= n; ++i) {
      const float x = Arr.TXV(i, ip), yo = Arr.Y(i, ip), yc = Arr.YC(i, ip), bk = Arr.BK(i, ip);
      const bool out = Excluded(ip, x);
      if (integers) {
        // In an excluded region only the difference is flattened, to the level of its offset;
        // observed and calculated counts go out as they are.
        const int32_t d = out ? 0 : Truncated(static_cast<double>(yo) - yc);
        ok = records::Write_Formatted(
                 Profile_Unit, "(f14.4,4(1x,i8))",
                 {x, Truncated(yo), Truncated(yc), Truncated(static_cast<double>(d) - m4),
                  Truncated(static_cast<double>(Truncated(bk)) - q4)}) == 0 &&
             ok;
      } else {
        const float d = out ? 0.0f : yo - yc;
        ok = records::Write_Formatted(Profile_Unit, "(5f14.4)",
                                      {x, yo, yc, d - 0.25f * ymax, bk - 0.25f * ymin}) == 0 &&
             ok;
      }
    }
    return ok;
  };
  auto markers = [&] {
    bool ok = true;
    for (int32_t j = 1; j <= nref; ++j) {
      const detail::Refl_Word c = detail::Decode_Refl_Word(Arr.IREFS(j, ip));
      // Each phase has its own row below zero, a sixteenth of ymax apart. The integer layout
      // truncates that sixteenth first, the real one only the product: with ymax 1000, phase 3
      // lies at -124 in the first and at -125 in the second.
      const int32_t level = integers ? Truncated(-static_cast<double>(c.ph - 1) * m16)
                                     : Truncated(static_cast<float>(c.ph - 1) * (-0.0625f * ymax));
      ok = records::Write_Formatted(
               Marker_Unit, "(f14.4,i8,a,3i3,a,i3)",
               {Marker_Position(ip, j), level, " (", c.h, c.k, c.l, ") ", Arr.IHKL(j, ip)}) == 0 &&
           ok;
    }
    return ok;
  };
  return Write_Pair(ip, profile, markers);
}

}  // namespace

bool Write_Pl1_File_B(int32_t ip, int32_t nref, float ymin, float ymax) {
  return Write_Fixed_Pair(ip, nref, ymin, ymax, true);
}

bool Write_Pl1_File_C(int32_t ip, int32_t nref, float ymin, float ymax) {
  return Write_Fixed_Pair(ip, nref, ymin, ymax, false);
}

}  // namespace qd::final_output
