/*
 * Gives the background under one point and its slope, and corrects the stored background of a
 * whole pattern from the fit residual. The value and slope functions both go through Locate, so
 * the two come from the same interval of the stored profile. Filter_Background changes BK in
 * place, so Y and YC must be ready before it runs, and later lookups see the corrected values.
 */
#include "qd/peak_shapes/background_point.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "qd/console/output.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/fft/fourier_filter.hpp"
#include "vdl/numerics/exp_sp.hpp"
#include "vdl/numerics/vectors.hpp"

namespace qd::peak_shapes {

namespace {

// The stored profile of a background read from a file at point i: its
// interval l, the fractional index h and dh/dx' at the shifted abscissa.
struct File_Point {
  int32_t l = 1;
  float h = 1.0f, dh = 0.0f;
};

// With an equal step the index is linear in xs. Otherwise the mean step from Thmin to x stands in
// for the local one, so with c = d = 0 point i gives h = i; point 1 has no such mean and keeps h =
// 1, dh = 0.
File_Point Locate(int32_t i, int32_t ip, int32_t n) {
  const Pattern_Params& pat = Pattern(ip);
  const float c = Pattern_Value(Pat_Bck_C, ip), d = Pattern_Value(Pat_Bck_D, ip);
  const float x = Arr.TXV(i, ip);
  const float xs = (1.0f + c) * x + d;
  File_Point f;
  if (pat.Equal_Step == 1) {
    f.h = 1.0f + (xs - pat.Thmin) / pat.Step;
    f.dh = 1.0f / pat.Step;
  } else if (i >= 2) {
    f.dh = static_cast<float>(i - 1) / (x - pat.Thmin);
    f.h = 1.0f + (xs - pat.Thmin) * f.dh;
  }
  // Outside the data the end intervals are extended.
  const float hc = std::isfinite(f.h) ? std::clamp(f.h, -2.0e9f, 2.0e9f) : 1.0f;
  // Only l is bounded, not h, so the weight h - l may leave 0..1: with n = 100 and h = 100.4, l is
  // 99 and the weight 1.4 extends the last interval.
  f.l = std::min(static_cast<int32_t>(hc), n - 1);
  if (f.l <= 0) f.l = 1;
  return f;
}

bool From_File(int32_t ip) { return Pcr_Pat(ip).NBCKGD == 1 && Pcr_Pat(ip).Nba_Sign == 1; }

}  // namespace

float Get_Background_Point(int32_t i, int32_t ip) {
  if (!From_File(ip)) return Arr.BK(i, ip);
  const float a = Pattern_Value(Pat_Bck_A, ip), b = Pattern_Value(Pat_Bck_B, ip);
  const int32_t n = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  if (n < 2) return a * Arr.BK(1, ip) + b;
  const File_Point f = Locate(i, ip, n);
  const float b0 = Arr.BK(f.l, ip), b1 = Arr.BK(f.l + 1, ip);
  return a * (b0 + (b1 - b0) * (f.h - static_cast<float>(f.l))) + b;
}

float Background_Point_Slope(int32_t i, int32_t ip) {
  const int32_t n = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  if (!From_File(ip) || n < 2) return 0.0f;
  const File_Point f = Locate(i, ip, n);
  return Pattern_Value(Pat_Bck_A, ip) * (Arr.BK(f.l + 1, ip) - Arr.BK(f.l, ip)) * f.dh;
}

void Filter_Background(int32_t ip, int32_t nwork) {
  const Pattern_Params& pat = Pattern(ip);
  const int32_t n = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  std::vector<float> w(static_cast<std::size_t>(std::max(nwork, 0)), 0.0f);
  const int32_t m = std::min(n, static_cast<int32_t>(w.size()));
  for (int32_t i = 1; i <= m; ++i)
    w[static_cast<std::size_t>(i - 1)] = Arr.Y(i, ip) - Arr.YC(i, ip) - Arr.BK(i, ip);
  // The excluded regions carry no residual; a region reaching the last
  // point ends the scan.
  const std::span<const float> x(&Arr.TXV(1, ip), static_cast<std::size_t>(std::max(n, 0)));
  // The equal-step branch rounds to the nearest point, counted from 1: Thmin 10, Step 0.02 and t =
  // 10.046 give 2.3 + 1.5, truncated to 3, the point at 10.04.
  const auto index = [&](float t) -> int32_t {
    if (pat.Equal_Step != 1) return vdl::numerics::Bisect_Index_R(x, n, t);
    const float v = (t - pat.Thmin) / pat.Step + 1.5f;
    return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -2.0e9f, 2.0e9f)) : 1;
  };
  const int32_t regions = std::min(Pcr_Pat(ip).NEXCRG, Max_Excluded);
  for (int32_t r = 0; r < regions && n > 0; ++r) {
    const float low = pat.Excl_Low[static_cast<std::size_t>(r)];
    const float high = pat.Excl_High[static_cast<std::size_t>(r)];
    if (high <= pat.Thmin) continue;
    const int32_t first = std::max(index(low), 1);
    const int32_t last = std::min(index(high), n);
    for (int32_t i = first; i <= last && i <= m; ++i) w[static_cast<std::size_t>(i - 1)] = 0.0f;
    if (last == n) break;
  }
  const int64_t twice = 2 * static_cast<int64_t>(n);
  // The doubled count is formed in 64 bits so the range test precedes the narrowing cast. On
  // refusal BK is still unchanged.
  if (twice > INT32_MAX || vdl::fft::Fourier_Filter(w, static_cast<int32_t>(twice), pat.Bck_Window) != 0) {
    console::Warning_Message_Con("=> Too many points for Fourier filtering!", 1);
    return;
  }
  for (int32_t i = 1; i <= m; ++i) Arr.BK(i, ip) += 2.0f * w[static_cast<std::size_t>(i - 1)];
}

void Calc_Gauss_Terms(float z, float& fa, float& fb) {
  fa = 2.0f * z * vdl::numerics::Exp_sp(-z * z);
  // Both terms are odd in z and vanish at the centre; z = 0.5 gives fa = 0.7788 and fb = -1.5576.
  fb = fa * (4.0f * z * z - 3.0f);
}

}  // namespace qd::peak_shapes
