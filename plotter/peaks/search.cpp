// The automatic search of background points, peaks and shoulders.
#include "plotter/peaks/search.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/splines.hpp"

namespace plotter::peaks {

namespace {

namespace nu = vdl::numerics;

// An array indexed from 1 as the search counts its points; element 0 is
// never used.
struct Array {
  // One element more than asked for makes index n valid; a negative n is taken as 0.
  std::vector<float> v;
  explicit Array(int n) : v(static_cast<std::size_t>(std::max(n, 0)) + 1, 0.0f) {}
  float& operator()(int i) { return v[static_cast<std::size_t>(i)]; }
  float operator()(int i) const { return v[static_cast<std::size_t>(i)]; }
  // The span starts at element 1, so the numerical routines, which take plain spans, see the first
  // point first and not the unused element.
  std::span<float> All() { return std::span<float>(v).subspan(1); }
  std::span<const float> All() const { return std::span<const float>(v).subspan(1); }
};

// Parallel lists: the same index in x, y and b means the same candidate. The backgrounds b are
// filled in a later step, after sorting. With room at its default of 0 Add keeps nothing, so it
// has to be set before the search for peaks.
struct Candidates {
  std::vector<float> x, y, b;
  std::size_t room = 0;
  void Add(float px, float py) {
    if (x.size() >= room) return;  // a very noisy range: the rest are not kept
    x.push_back(px);
    y.push_back(py);
  }
};

constexpr int Unit = 95;

bool Open_Out(const char* name) {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  return records::Open(Unit, name, o) == records::Ok;
}

bool Put(const std::string& line) { return records::Write_Record(Unit, line) == records::Ok; }

// Closes the file after its points; a point no form holds (a value not
// finite) refuses it, its old content kept: false with the reason.
bool Close_Points(const char* file, const std::string& refusal, std::string& message) {
  // The refusal is handed over while the unit is still open, and Close then runs in both cases so
  // that the unit is released.
  if (!refusal.empty()) records::Refuse_Output(Unit, refusal);
  records::Close(Unit);
  if (refusal.empty()) return true;
  message = std::string(" Problem writing in the '") + file + "' file: " + refusal;
  return false;
}

bool Write_Headers(const profiles::Plot_Profile& p, const char* columns) {
  bool ok = Put("! Data file: " + vdl::Trimmed(p.file_name, vdl::Trim::Trailing));
  // Put stands before && so that the line is still written when an earlier one failed; ok
  // remembers the failure.
  ok = Put("! Format:    " + vdl::Trimmed(p.format_tag, vdl::Trim::Trailing)) && ok;
  return Put(columns) && ok;
}

// Slope of the spline at the resampled points; the background points.
void Find_Background_Points(const Array& xw, const Array& yw, int n, const Array& d1, int nd, float threshold,
                            std::vector<float>& bx, std::vector<float>& by) {
  // The largest change of slope over two resampled steps sets the scale for flatness. If the slope
  // is the same throughout, g is 0 and the strict comparison below finds no point.
  float g = -1.0e30f;
  for (int i = 1; i <= nd - 2; ++i) g = std::max(g, std::abs(d1(i) - d1(i + 2)));
  // The range is cut into about the square root of n segments of equal width, and each yields at
  // most one point: 801 points give 28 segments.
  const int m = static_cast<int>(std::sqrt(static_cast<double>(n)));
  const float x1 = xw(1), xn = xw(n);
  // The index i runs on from one segment to the next, so the points are passed over once. It stays
  // within 2 to n - 1, which guarantees the candidate c a neighbour on both sides.
  int i = 2, c = 2;
  for (int k = 1; k <= m; ++k) {
    const float u = x1 + static_cast<float>(k) * (xn - x1) / static_cast<float>(m);
    float low = 1.0e30f;
    bool scanned = false;
    while (i <= n - 1 && xw(i) < u) {
      scanned = true;
      if (yw(i) < low) {
        c = i;
        low = yw(i);
      }
      ++i;
    }
    // A segment without points would test the previous candidate again.
    if (!scanned) continue;
    // Resampling at half steps puts measured point c at resampled index 2c - 1, with 2c - 2 and 2c
    // half a step to either side. For c = n - 1 the last index is 2n - 2, which is nd, the end of
    // the smoothed slope.
    const float a = d1(2 * c - 2), b = d1(2 * c - 1), e = d1(2 * c);
    const float r = std::max({a, b, e}) - std::min({a, b, e});
    // The test is on how much the slope varies, not on its size, so a steady incline passes as
    // background too.
    if (r < threshold * g) {
      bx.push_back(xw(c));
      by.push_back((yw(c - 1) + yw(c) + yw(c + 1)) / 3.0f);
    }
  }
}

// Candidates come from three passes over the slope: maxima, then shoulders on falling flanks, then
// shoulders on rising ones. They are collected in that order and sorted at the end.
void Find_Peaks_Shoulders(const Array& xr, const Array& yr, const Array& d1, const Array& d2, int nd,
                          const std::vector<float>& bx, const Search_Conditions& c, Candidates& out) {
  // Sign changes of the slope from + to -, with their swings.
  std::vector<std::pair<int, float>> crossings;
  float smax = -1.0e30f;
  for (int i = 2; i <= nd - 2; ++i) {
    if (!(d1(i) > 0 && d1(i + 1) < 0)) continue;
    // From the sign change, l climbs back to the steepest rise and r goes forward to the steepest
    // fall. Their difference is the swing, which grows with the height and sharpness of the peak.
    int l = i;
    while (l - 1 >= 2 && d1(l - 1) > d1(l)) --l;
    int r = i + 1;
    while (r + 1 <= nd - 1 && d1(r + 1) < d1(r)) ++r;
    const float swing = d1(l) - d1(r);
    crossings.emplace_back(i, swing);
    smax = std::max(smax, swing);
  }
  // A second pass is needed because the limit depends on the largest swing of the whole range:
  // with a threshold of 0.02 and a largest swing of 500, a peak must exceed 10.
  for (const auto& [i, swing] : crossings) {
    if (!(swing > c.peak_threshold * smax)) continue;
    // Zero of the straight line between the two slopes: 3 and -1 put the peak three quarters of a
    // step after point i. The slopes have opposite signs, so the divisor cannot be 0.
    const float p = xr(i) - d1(i) * (xr(i + 1) - xr(i)) / (d1(i + 1) - d1(i));
    const float y = yr(i) + (yr(i + 1) - yr(i)) * (p - xr(i)) / (xr(i + 1) - xr(i));
    out.Add(p, y);
  }
  // The slope's noise at the background points.
  float q = -1.0e30f;
  for (const float x : bx) {
    // Keeping k within 4 to nd - 3 lets the seven slopes around it stay inside 1 to nd. The widest
    // spread found at any background point becomes the noise q.
    int k = nd - 3;
    for (int j = 4; j <= nd - 3; ++j)
      if (xr(j) > x) {
        k = j;
        break;
      }
    float lo = 1.0e30f, hi = -1.0e30f;
    for (int j = k - 3; j <= k + 3; ++j) lo = std::min(lo, d1(j)), hi = std::max(hi, d1(j));
    q = std::max(q, hi - lo);
  }
  for (int k = 4; k <= nd - 3; ++k) {
    // On a falling flank a shoulder slows the descent, so the slope, still negative, has a local
    // maximum there. Three strictly ordered steps on either side are required, so that single
    // ripples do not count.
    if (d1(k) < 0 && d1(k - 3) < d1(k - 2) && d1(k - 2) < d1(k - 1) && d1(k - 1) < d1(k) &&
        d1(k) > d1(k + 1) && d1(k + 1) > d1(k + 2) && d1(k + 2) > d1(k + 3)) {
      // The next minimum of the slope further down the flank; its distance from the maximum at k
      // must exceed the noise by the shoulder threshold.
      int l = nd - 2;
      for (int j = k; j <= nd - 3; ++j)
        if (d1(j + 1) > d1(j)) {
          l = j;
          break;
        }
      if (std::abs(d1(l) - d1(k)) > c.shoulder_threshold * q) {
        // The shoulder is placed at the first minimum of the second derivative from k onwards,
        // where the curve bends down most sharply.
        int s = nd - 2;
        for (int j = k; j <= nd - 3; ++j)
          if (d2(j + 1) > d2(j)) {
            s = j;
            break;
          }
        out.Add(xr(s), yr(s));
      }
    }
  }
  for (int k = 4; k <= nd - 3; ++k) {
    // The mirror case on a rising flank: the slope is positive with a local minimum, and both
    // searches below walk backwards from k towards lower positions.
    if (d1(k) > 0 && d1(k - 3) > d1(k - 2) && d1(k - 2) > d1(k - 1) && d1(k - 1) > d1(k) &&
        d1(k) < d1(k + 1) && d1(k + 1) < d1(k + 2) && d1(k + 2) < d1(k + 3)) {
      int l = 3;
      for (int j = k; j >= 4; --j)
        if (d1(j) > d1(j - 1)) {
          l = j;
          break;
        }
      if (std::abs(d1(l) - d1(k)) > c.shoulder_threshold * q) {
        int s = 3;
        for (int j = k; j >= 4; --j)
          if (d2(j - 1) > d2(j)) {
            s = j;
            break;
          }
        out.Add(xr(s), yr(s));
      }
    }
  }
  const std::size_t count = out.x.size();
  // Ascending order matters later, since the doublet test compares neighbours. The backgrounds are
  // not moved along because they are not filled yet.
  for (std::size_t i = 0; i + 1 < count; ++i)
    for (std::size_t j = i + 1; j < count; ++j)
      if (out.x[i] > out.x[j]) {
        std::swap(out.x[i], out.x[j]);
        std::swap(out.y[i], out.y[j]);
      }
}

void Background_Under_Peaks(std::vector<float>& bx, std::vector<float>& by, Candidates& cand) {
  const auto nb = static_cast<std::int32_t>(bx.size());
  std::vector<float> d2(bx.size());
  nu::Spline_D2_Flat(bx, by, nb, d2);
  // The value -1 marks candidates at or before the first background point, for which no spline
  // value is computed; the next step drops whatever has a negative background.
  cand.b.assign(cand.x.size(), -1.0f);
  for (std::size_t k = 0; k < cand.x.size(); ++k)
    if (cand.x[k] > bx[0]) nu::Spline_Value(bx, by, d2, nb, cand.x[k], cand.b[k]);
}

void Keep_Peaks_Above_Background(const Array& xr, const Array& yr, int nd, float threshold,
                                 Candidates& cand) {
  Candidates kept;
  for (std::size_t k = 0; k < cand.x.size(); ++k) {
    const float pb = cand.b[k];
    if (pb < 0) continue;
    // The limits on t keep the five points from t - 3 to t + 1 inside the resampled curve; without
    // a hit, t + 1 is exactly nd.
    int t = nd - 1;
    for (int j = 4; j <= nd - 2; ++j)
      if (xr(j) > cand.x[k]) {
        t = j;
        break;
      }
    bool above = true;
    // All five points around the candidate must clear the background by the margin: over a
    // background of 100 and a threshold of 0.02 they must lie above 102.
    for (int j = t - 3; j <= t + 1; ++j) above = above && yr(j) > (1.0f + threshold) * pb;
    if (!above) continue;
    kept.x.push_back(cand.x[k]);
    kept.y.push_back(cand.y[k]);
    kept.b.push_back(pb);
  }
  kept.room = cand.room;
  cand = std::move(kept);
}

// By Bragg's law the sine of half the scattering angle is proportional to the wavelength for a
// given lattice spacing, so the two peaks of a doublet keep the same ratio r wherever they lie.
// Positions are therefore read as 2theta in degrees.
void Remove_Kalpha2_Peaks(int peak_type, Candidates& cand) {
  float r = 0;
  switch (peak_type) {
    case 2: r = 1.0025f; break;
    case 3: r = 1.006f; break;
    case 4: r = 1.0022f; break;
    default: return;  // no doublet of a known anode
  }
  const std::size_t count = cand.x.size();
  std::vector<bool> keep(count, true);
  for (std::size_t k = 0; k + 1 < count; ++k) {
    const double s0 = std::sin(static_cast<double>(cand.x[k]) / 2 * M_PI / 180);
    const double s1 = std::sin(static_cast<double>(cand.x[k + 1]) / 2 * M_PI / 180);
    const float net0 = cand.y[k] - cand.b[k], net1 = cand.y[k + 1] - cand.b[k + 1];
    // Guards the two divisions that follow.
    if (s0 == 0 || net0 == 0) continue;
    // The second peak goes when the sine ratio fits and its net height is between 0.3 and 0.7 of
    // the first: net heights of 1000 and 450 give 0.45 and qualify. Just direct neighbours are
    // compared.
    if (std::abs(static_cast<float>(s1) / static_cast<float>(s0) - r) < 0.005f &&
        std::abs(net1 / net0 - 0.5f) < 0.2f)
      keep[k + 1] = false;
  }
  Candidates kept;
  for (std::size_t k = 0; k < count; ++k)
    if (keep[k]) {
      kept.x.push_back(cand.x[k]);
      kept.y.push_back(cand.y[k]);
      kept.b.push_back(cand.b[k]);
    }
  kept.room = cand.room;
  cand = std::move(kept);
}

}  // namespace

// One instance serves the whole program. The reference can be written through, so a change made by
// a caller applies to later searches too.
Search_Conditions& Conditions() {
  static Search_Conditions conditions;
  return conditions;
}

bool Search_Peaks_Background(const profiles::Plot_Profile& profile, float x_low, float x_high,
                             std::string_view mode, Search_Result& result, std::string& message) {
  message.clear();
  const Search_Conditions& c = Conditions();
  const bool satellites = vdl::Same_Text(mode, "satellites");
  const bool background = vdl::Same_Text(mode, "background");
  // The count is held to the shortest of the stated number and the two arrays, so a profile whose
  // fields disagree is not read past its end.
  const int npts = static_cast<int>(std::min(
      {static_cast<std::size_t>(std::max(profile.n_points, 0)), profile.x.size(), profile.y.size()}));
  if (satellites &&
      (!profile.alloc_ycalc || !profile.alloc_bgr || profile.y_calc.size() < static_cast<std::size_t>(npts) ||
       profile.background.size() < static_cast<std::size_t>(npts))) {
    message = " Satellites are searched in a refinement profile with calculated and background curves";
    return false;
  }
  // The variable d is the 1-based index of the first point in the range and n the number of points
  // from there; both scans expect ascending positions.
  int d = 1;
  if (npts > 0 && x_low > profile.x[0]) {
    for (int i = 1; i <= npts; ++i)
      if (profile.x[static_cast<std::size_t>(i - 1)] >= x_low) {
        d = i;
        break;
      }
  }
  int n = 0;
  while (d + n <= npts && profile.x[static_cast<std::size_t>(d + n - 1)] <= x_high) ++n;
  // Five points give nd = 8, enough for the seven-point windows used on the slope further on.
  if (n < 5) {
    message = Too_Few_Background;
    return false;
  }
  Array xw(n), yw(n);
  for (int i = 1; i <= n; ++i) {
    // Both d and i count from 1, hence the 2: d = 1 and i = 1 read element 0.
    const auto k = static_cast<std::size_t>(d + i - 2);
    xw(i) = profile.x[k];
    yw(i) = satellites ? std::max(0.0f, profile.y[k] - profile.y_calc[k] + profile.background[k])
                       : profile.y[k];
  }
  // The curve resampled at twice the density, and its derivatives.
  const int nr = 2 * n - 1, nd = 2 * n - 2;
  Array d2w(n), xr(nr), yr(nr), d2(nr), d1(nr);
  nu::Spline_D2_Flat(xw.All(), yw.All(), n, d2w.All());
  // Half the mean step. The even grid built from it matches measured points to odd indices, which
  // the background search depends on, as far as the data are evenly spaced.
  const float h = (xw(n) - xw(1)) / static_cast<float>(n - 1) * 0.5f;
  for (int e = 1; e <= nd; ++e) {
    xr(e) = xw(1) + static_cast<float>(e - 1) * h;
    nu::Spline_Value(xw.All(), yw.All(), d2w.All(), n, xr(e), yr(e));
  }
  // The end point is copied, not computed from the step, so rounding cannot shift it off the data.
  xr(nr) = xw(n);
  yr(nr) = yw(n);
  nu::Spline_D2_Flat(xr.All(), yr.All(), nr, d2.All());
  nu::First_Derivative(xr.All(), yr.All(), nr, d2.All(), d1.All());
  // The last resampled point is left out of the smoothing, and the searches stop at nd
  // accordingly.
  nu::Smooth_Data(d1.All().first(static_cast<std::size_t>(nd)), nd, c.iterations);

  std::vector<float> bx, by;
  Find_Background_Points(xw, yw, n, d1, nd, c.bkg_threshold, bx, by);
  // Two points are the least for the background spline, and later code reads the first one without
  // a check.
  if (bx.size() < 2) {
    message = Too_Few_Background;
    return false;
  }
  if (background) {
    if (!Open_Out("background.xy")) {
      message = " Problem opening the 'background.xy' file";
      return false;
    }
    bool ok = Write_Headers(profile, "! position      background_value");
    if (!ok) {
      records::Close(Unit);
      message = " Problem writing in the 'background.xy' file: please check file properties ! ";
      return false;
    }
    std::string refusal;
    for (std::size_t k = 0; k < bx.size(); ++k)
      Put(records::Readable_Line("(3F15.5)", {bx[k], by[k]}, "the point " + std::to_string(k + 1), refusal));
    if (!Close_Points("background.xy", refusal, message)) return false;
    // The result is filled after the file is closed, so a failure leaves it untouched. The count
    // must be taken before the vector is moved from.
    result.count = static_cast<std::int32_t>(bx.size());
    result.position = std::move(bx);
    result.intensity = std::move(by);
    result.background.clear();
    return true;
  }

  // Smoothed this late because the slope was derived from the unsmoothed values, and just the
  // shoulder search uses the smoothed ones.
  nu::Smooth_Data(d2.All().first(static_cast<std::size_t>(nd)), nd, c.iterations);
  Candidates cand;
  // No more candidates than measured points in the range.
  cand.room = static_cast<std::size_t>(n);
  Find_Peaks_Shoulders(xr, yr, d1, d2, nd, bx, c, cand);
  Background_Under_Peaks(bx, by, cand);
  Keep_Peaks_Above_Background(xr, yr, nd, c.peak_threshold, cand);
  if (c.peak_type != 1) Remove_Kalpha2_Peaks(c.peak_type, cand);
  if (cand.x.empty()) {
    message = No_Peak;
    return false;
  }
  if (!Open_Out("peak.aps")) {
    message = " Problem opening the 'peak.aps' file: please check the file properties. ";
    return false;
  }
  if (!Write_Headers(profile, "! peak_position   peak_intensity   background")) {
    records::Close(Unit);
    message = " Problem writing in the 'peak.aps' file: please check the file properties. ";
    return false;
  }
  std::string refusal;
  for (std::size_t k = 0; k < cand.x.size(); ++k)
    Put(records::Readable_Line("(3F15.5)", {cand.x[k], cand.y[k], cand.b[k]},
                               "the peak " + std::to_string(k + 1), refusal));
  if (!Close_Points("peak.aps", refusal, message)) return false;
  result.count = static_cast<std::int32_t>(cand.x.size());
  result.position = std::move(cand.x);
  result.intensity = std::move(cand.y);
  result.background = std::move(cand.b);
  return true;
}

}  // namespace plotter::peaks
