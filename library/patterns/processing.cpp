/*
 * Four separate computations on Diffraction_Pattern records, sharing no state but the error flag,
 * which each resets on entry and sets when it refuses its input. The width search only reads its
 * pattern, the merge builds a fresh record, the background estimate writes the background array
 * alone, and the spike filter rewrites y. Each takes the smallest of n_points and the sizes of the
 * arrays it indexes as its point count. Point numbers held in i and j are mostly 1-based, with 0
 * for no point, so the vectors are indexed with one less.
 */
#include "vdl/patterns/processing.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "platform/records/records.hpp"
#include "vdl/numerics/splines.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/patterns/internal.hpp"

namespace vdl::patterns {
namespace {

// The view points into v, so v must outlive it and keep its size. A negative n gives an empty
// view, and an n past the end is cut to the size.
std::span<const float> Points(const std::vector<float>& v, std::int32_t n) {
  return std::span<const float>(v).first(std::min(v.size(), static_cast<std::size_t>(std::max(n, 0))));
}

}  // namespace

// Walks outwards from the point at position to the first point below the half level on each side,
// then interpolates both crossings and returns their distance.
float Get_Peak_FWHM(const Diffraction_Pattern& pattern, float position, float height, float background,
                    std::optional<float> window) {
  Init_Err_Pattern();
  const std::int32_t n = std::min({pattern.n_points, static_cast<std::int32_t>(pattern.x.size()),
                                   static_cast<std::int32_t>(pattern.y.size())});
  if (n < 2) {
    Set_Err_Pattern("Get_Peak_FWHM: the pattern needs at least two points");
    return -1.0f;
  }
  const auto& x = pattern.x;
  const auto& y = pattern.y;
  // The half level is measured from the background: a height of 1100 over a background of 100
  // gives 600.
  const float h = (height - background) * 0.5f + background;
  const float s = x[1] - x[0];
  if (!(std::fabs(s) > 0.0f)) {
    Set_Err_Pattern("Get_Peak_FWHM: the first step of the pattern is zero");
    return -1.0f;
  }
  // The window becomes a number of points through the first step alone, so it is exact only for a
  // constant step: 0.5 at a step of 0.02 gives 25 points. The clamp below keeps the conversion to
  // an integer in range.
  const double cw = std::round(static_cast<double>(window.value_or(0.5f)) / s);
  const std::int32_t c = static_cast<std::int32_t>(std::clamp(cw, 0.0, static_cast<double>(n)));
  const std::int32_t i = numerics::Bisect_Index_R(Points(x, n), n, position);
  if (i <= 0 || i > n) {
    Set_Err_Pattern("The index for X(i1) <= x < X(i1+1) was zero!");
    return -1.0f;
  }
  // Segments (a, b) of 1-based points; the fallback is the segment (i-1, i).
  std::int32_t la = i - 1, ra = i - 1;
  // The first point below h going left starts the rising segment (j, j+1). With i = 50 and point
  // 46 the first one below, la is 46.
  for (std::int32_t j = i; j >= std::max(i - c, 1); --j)
    if (h > y[static_cast<std::size_t>(j - 1)]) {
      la = j;
      break;
    }
  // Going right, the point found ends its segment, so ra is one less: point 55 below h gives the
  // segment (54, 55).
  for (std::int32_t j = i; j <= std::min(i + c, n); ++j)
    if (h > y[static_cast<std::size_t>(j - 1)]) {
      ra = j - 1;
      break;
    }
  // Both ends of both segments must be real points, since crossing reads a and a + 1 unchecked.
  // The fallback for i = 1 is segment 0 and is refused here.
  if (la < 1 || la + 1 > n || ra < 1 || ra + 1 > n) {
    Set_Err_Pattern("Get_Peak_FWHM: the half maximum of the peak lies beyond an end of the pattern");
    return -1.0f;
  }
  // Linear interpolation within the segment: from 80 at x 10.00 to 120 at x 10.02, a level of 100
  // is crossed at 10.01.
  auto crossing = [&](std::int32_t a) {
    const float xa = x[static_cast<std::size_t>(a - 1)], xb = x[static_cast<std::size_t>(a)];
    const float ya = y[static_cast<std::size_t>(a - 1)], yb = y[static_cast<std::size_t>(a)];
    if (ya == yb) return xa + (xb - xa) * 0.5f;  // a flat segment: its middle
    return xa + (xb - xa) * (h - ya) / (yb - ya);
  };
  return crossing(ra) - crossing(la);
}

// Relies on x_min, x_max, step and y_max of every active pattern being set, because the grid and
// the scaling come from them and not from the arrays.
void Merge_Patterns_On_Grid(std::span<const Diffraction_Pattern> patterns, std::int32_t n,
                            const std::vector<bool>& active, Diffraction_Pattern& merged,
                            std::optional<float> norm) {
  // The result is cleared before the inputs are read, so merged must not be one of the patterns.
  merged = Diffraction_Pattern{};
  Init_Err_Pattern();
  const std::size_t count = std::min(
      {static_cast<std::size_t>(std::max(n, 0)), patterns.size(), active.size()});
  std::vector<std::size_t> use;
  for (std::size_t k = 0; k < count; ++k)
    if (active[k]) use.push_back(k);
  // With no active pattern the result is an empty record and no error is set.
  if (use.empty()) return;
  std::int32_t most = 0;
  float lo = FLT_MAX, hi = -FLT_MAX, s = FLT_MAX, top = -FLT_MAX;
  for (std::size_t k : use) {
    const Diffraction_Pattern& p = patterns[k];
    most = std::max(most, p.n_points);
    lo = std::min(lo, p.x_min);
    hi = std::max(hi, p.x_max);
    s = std::min(s, p.step);
    top = std::max(top, p.y_max);
  }
  if (most <= 0) {
    Set_Err_Pattern("Number of Points in the new Pattern was zero! ");
    return;
  }
  if (std::fabs(s) <= 1.0e-5f) {
    Set_Err_Pattern("Step size in the new Pattern was close to zero! ");
    return;
  }
  // Each y_max divides the counts below, so a zero is refused before anything is allocated.
  for (std::size_t k : use)
    if (patterns[k].y_max == 0.0f) {
      Set_Err_Pattern("Merge_Patterns_On_Grid: pattern " + std::to_string(k + 1) +
                      " has a maximum of zero and cannot be scaled");
      return;
    }
  const double span = (static_cast<double>(hi) - lo) / s;
  // The negated test also refuses a NaN, and the limit is checked in double before the count is
  // turned into an integer.
  if (!(span >= 0.0) || span + 1.0 > Max_Pattern_Points) {
    Set_Err_Pattern("Merge_Patterns_On_Grid: the range of the new pattern holds too many points");
    return;
  }
  // Each pattern's counts scaled for its spline when they are near the top
  // of single precision, so that its second derivatives stay finite.
  std::vector<std::vector<float>> d2(patterns.size()), ys(patterns.size());
  std::vector<float> scale(patterns.size(), 1.0f);
  for (std::size_t k : use) {
    const Diffraction_Pattern& p = patterns[k];
    const std::int32_t np = std::min(
        {p.n_points, static_cast<std::int32_t>(p.x.size()), static_cast<std::int32_t>(p.y.size())});
    // The size of d2[k] records the usable points of pattern k; a pattern without any keeps size 0
    // and is skipped in the grid loop. These vectors are indexed by pattern number, not by place
    // in use.
    d2[k].assign(static_cast<std::size_t>(std::max(np, 0)), 0.0f);
    scale[k] = numerics::Spline_Scale(p.y, np);
    ys[k].assign(p.y.begin(), p.y.begin() + std::max(np, 0));
    for (float& c : ys[k]) c *= scale[k];
    numerics::Spline_D2_Flat(Points(p.x, np), ys[k], np, d2[k]);
  }
  // Rounded, not truncated: from 10 to 20 by 0.05 the quotient may fall just under 200, and
  // truncation would lose the last of the 201 points.
  const std::int32_t m = static_cast<std::int32_t>(std::lround(span)) + 1;
  Allocate_Diffraction_Pattern(merged, m);
  if (Err_Pattern) return;
  const float w = norm.value_or(top);
  for (std::int32_t q = 0; q < m; ++q) {
    // Computed from the index and not by adding steps, so that rounding errors do not pile up
    // along the grid.
    const float xp = static_cast<float>(q) * s + lo;
    merged.x[static_cast<std::size_t>(q)] = xp;
    std::int32_t c = 0;
    float yp = 0.0f, sp = 0.0f;
    for (std::size_t k : use) {
      const Diffraction_Pattern& p = patterns[k];
      const std::int32_t np = static_cast<std::int32_t>(d2[k].size());
      if (np < 1) continue;
      // Inside the pattern's own range only (a grid abscissa may overshoot
      // the last point by rounding).
      const float tol = 0.01f * s;
      if (xp < p.x[0] - tol || xp > p.x[static_cast<std::size_t>(np - 1)] + tol) continue;
      const std::int32_t j = numerics::Bisect_Index_R(Points(p.x, np), np, xp);
      if (j == 0) continue;
      // Counted only once the pattern is known to cover xp, since c is the divisor of the mean.
      ++c;
      float v = 0.0f;
      numerics::Spline_Value(Points(p.x, np), ys[k], d2[k], np, xp, v);
      // Takes the spline scale out again and brings the pattern's maximum to w: with w 2000 and
      // y_max 500, a value of 100 counts as 400.
      yp += (w / p.y_max) * (v / scale[k]);
      // Sigma is taken from the point the search returned, not interpolated; a pattern whose sigma
      // array is too short adds nothing.
      if (static_cast<std::size_t>(j - 1) < p.sigma.size()) sp += p.sigma[static_cast<std::size_t>(j - 1)];
    }
    const auto at = static_cast<std::size_t>(q);
    if (c >= 1) {
      merged.y[at] = yp / static_cast<float>(c);
      // The variance of a mean of c values is the sum of their variances over c squared: 100 and
      // 300 give 400 / 4 = 100.
      merged.sigma[at] = std::fabs(sp) / static_cast<float>(c * c);
    } else {
      merged.y[at] = 0.0f;
      merged.sigma[at] = 1.0f;
    }
    merged.contrib_count[at] = c;
  }
  merged.monitor = w;
  merged.x_min = lo;
  merged.x_max = hi;
  merged.step = s;
  merged.y_min = FLT_MAX;
  merged.y_max = -FLT_MAX;
  // Grid points that no pattern covers take part with their y of 0.
  for (float v : merged.y) {
    merged.y_min = std::min(merged.y_min, v);
    merged.y_max = std::max(merged.y_max, v);
  }
}

// Clips the peaks, then repeatedly replaces each point by the average of its neighbours wherever
// that is lower than the observed y, so peaks sink pass by pass. With iterations of 0 or less, the
// clipped intensities are the result.
void Estimate_Background(Diffraction_Pattern& pattern, std::int32_t iterations, std::int32_t w,
                         std::optional<float> lower, std::optional<float> upper) {
  Init_Err_Pattern();
  const std::int32_t n = std::min({pattern.n_points, static_cast<std::int32_t>(pattern.x.size()),
                                   static_cast<std::int32_t>(pattern.y.size())});
  if (n < 1) {
    Set_Err_Pattern("No Pattern points are defined");
    return;
  }
  if (pattern.background.size() < static_cast<std::size_t>(pattern.n_points)) {
    Set_Err_Pattern("Estimate_Background: the pattern has no background array");
    return;
  }
  if (w < 1 || w > Max_Pattern_Points) {
    Set_Err_Pattern("Estimate_Background: the half-width of the window must be at least 1");
    return;
  }
  const float lo = lower.value_or(pattern.x_min), hi = upper.value_or(pattern.x_max);
  // The first and the last point inside the limits.
  std::int32_t nin = 0, i1 = 0, i2 = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const float xi = pattern.x[static_cast<std::size_t>(i - 1)];
    if (lo <= xi && xi <= hi) {
      ++nin;
      if (i1 == 0) i1 = i;
      i2 = i;
    }
  }
  if (nin < 1) {
    Set_Err_Pattern("No background points was determined into the range");
    return;
  }
  if (i1 == i2) {
    Set_Err_Pattern("Lower and Upper index for Xmin and Xmax are the same");
    return;
  }
  // The loops below treat the range as one unbroken run. If x is out of order and only points 3, 4
  // and 6 lie inside, the span is 4 but the count 3, and the pattern is refused.
  if (i2 - i1 + 1 != nin) {
    Set_Err_Pattern("Error in total numbers of points into the defined range");
    return;
  }
  const auto& y = pattern.y;
  const std::size_t W = static_cast<std::size_t>(w), N = static_cast<std::size_t>(nin),
                    first = static_cast<std::size_t>(i1 - 1);
  // Both buffers hold w padding values, the N points of the range, then w more, so point k sits at
  // W + k and every window has its full 2w neighbours. e is the current estimate and s the next.
  std::vector<float> e(N + 2 * W), s(N + 2 * W);
  for (std::size_t p = 0; p < W; ++p) {
    e[p] = y[first];
    e[W + N + p] = y[first + N - 1];
  }
  float sum = 0.0f, low = y[first];
  for (std::size_t k = 0; k < N; ++k) {
    e[W + k] = y[first + k];
    sum += y[first + k];
    low = std::min(low, y[first + k]);
  }
  const float mean = sum / static_cast<float>(N);
  // The clipping level lies above the mean by twice the distance from the minimum to the mean: a
  // mean of 120 and a minimum of 100 give 160.
  const float t = mean + (mean - low) * 2.0f;
  for (float& v : e) v = std::min(v, t);
  for (std::int32_t it = 0; it < iterations; ++it) {
    std::fill(s.begin(), s.end(), 0.0f);
    // Reads only e and writes only s, so the order of the points does not affect a pass. With w =
    // 1, neighbours of 10 and 12 bring an observed 50 down to 11.
    for (std::size_t k = 0; k < N; ++k) {
      float acc = 0.0f;
      for (std::size_t j = k; j <= k + 2 * W; ++j)
        if (j != k + W) acc += e[j];
      s[W + k] = std::min(y[first + k], acc / static_cast<float>(2 * W));
    }
    // The padding follows the new end values; the next pass would otherwise average in stale ones.
    for (std::size_t p = 0; p < W; ++p) {
      s[p] = s[W];
      s[W + N + p] = s[W + N - 1];
    }
    e.swap(s);
  }
  std::fill(pattern.background.begin(), pattern.background.end(), 0.0f);
  for (std::size_t k = 0; k < N; ++k) pattern.background[first + k] = e[W + k];
}

// Needs two neighbours on each side, so the first and last two points are never changed, and a
// pattern of fewer than five points gives a count of 0 without an error.
void Replace_Noisy_Points(Diffraction_Pattern& pattern, std::int32_t& count, std::optional<bool> report) {
  Init_Err_Pattern();
  count = 0;
  const std::int32_t n = std::min(pattern.n_points, static_cast<std::int32_t>(pattern.y.size()));
  if (n < 1) {
    Set_Err_Pattern("No Pattern points are defined");
    return;
  }
  std::int32_t unit = -1;
  if (report.value_or(false)) {
    unit = detail::Open_For_Writing("NoisyPoints.inf");
    // Leaves before any intensity has been changed.
    if (unit < 0) return;
    static constexpr const char* header[] = {"",
                                             "",
                                             " => A Noisy point means the following:",
                                             "",
                                             "        NoMono .and. Iosci = .true. ",
                                             "",
                                             " where:",
                                             "",
                                             "     ci2 : counts at          left-left position",
                                             "     ci1 : counts at               left position",
                                             "     cc  : counts at            current position",
                                             "     cd1 : counts at              right position",
                                             "     cd2 : counts at              right position",
                                             "     sc  : 8.0*sqrt((ci1+ci2+cd1+cd2)/4.0)",
                                             "     dif1: cc -2.0*ci1+ci2",
                                             "     dif2: cc -2.0*cd1+cd2",
                                             "    Iosci: .not.(dif1 < sc .or. dif2 < sc)",
                                             "   NoMono: Non monotonic ci2,ci1,cc,cd1,cd2",
                                             "  cc(new): 0.5*(ci1+cd1)",
                                             ""};
    records::Write_Record(unit,
                          " => Analysis of Noisy points of Pattern " + std::string(vdl::Used(pattern.title)));
    for (const char* line : header) records::Write_Record(unit, line);
  }
  // Works on a copy that is corrected as the scan moves right, so a replaced value serves as a
  // left neighbour in the tests of the next two points.
  std::vector<float> c(pattern.y.begin(), pattern.y.begin() + n);
  for (std::int32_t i = 3; i <= n - 2; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    const float ci2 = c[at - 2], ci1 = c[at - 1], cc = c[at], cd1 = c[at + 1], cd2 = c[at + 2];
    // A run with a zero or negative count is passed over, which also keeps the square root below
    // defined.
    if (ci2 <= 0.0f || ci1 <= 0.0f || cc <= 0.0f || cd1 <= 0.0f || cd2 <= 0.0f) continue;
    // The comparisons are strict, so a run with two equal neighbouring counts is not monotonic and
    // stays open to the test.
    const bool up = ci2 < ci1 && ci1 < cc && cc < cd1 && cd1 < cd2;
    const bool down = ci2 > ci1 && ci1 > cc && cc > cd1 && cd1 > cd2;
    const float sc = 8.0f * std::sqrt((ci1 + ci2 + cd1 + cd2) / 4.0f);
    // Height of the point above the straight line through the two points on each side. With four
    // neighbours of 100, sc is 80 and both differences are cc - 100, so 200 is replaced by 100
    // while 170 stays.
    const float dif1 = cc - 2.0f * ci1 + ci2, dif2 = cc - 2.0f * cd1 + cd2;
    if (up || down || !(dif1 >= sc && dif2 >= sc)) continue;
    const float replaced = 0.5f * (ci1 + cd1);
    if (unit >= 0) {
      using detail::Nearest_Count;
      records::Write_Formatted(
          unit, "(a,2i6,a,i6,a,i6,a,a,2i6)",
          {"   Counts-left: ", Nearest_Count(ci2), Nearest_Count(ci1), " Counts: ", Nearest_Count(cc), " (",
           Nearest_Count(replaced), ")", " Counts-right: ", Nearest_Count(cd1), Nearest_Count(cd2)});
    }
    ++count;
    c[at] = replaced;
  }
  if (unit >= 0) {
    records::Write_Record(unit, "");
    if (count == 0)
      records::Write_Record(unit, " => No noisy points were found for this Pattern!");
    else if (count == 1)
      records::Write_Record(unit, " => Only one noisy point was found for this Pattern!");
    else
      records::Write_Formatted(unit, "(a,i3,a)",
                               {" => A ", count, " noisy points were found for this Pattern!"});
    // A failed close sets the error, but the corrected counts are still stored below.
    if (records::Close(unit) != records::Ok) Set_Err_Pattern(" Error writing the file: NoisyPoints.inf!");
  }
  std::copy(c.begin(), c.end(), pattern.y.begin());
}

}  // namespace vdl::patterns
