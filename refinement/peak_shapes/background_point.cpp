#include "peak_shapes/background_point.hpp"

#include <algorithm>
#include <cmath>

#include "run_state/run_state.hpp"

namespace qd::peak_shapes {

namespace {

// The stored profile of a background read from a file at point i: its
// interval l, the fractional index h and dh/dx' at the shifted abscissa.
struct File_Point {
  int32_t l = 1;
  float h = 1.0f, dh = 0.0f;
};

File_Point Locate(int32_t i, int32_t ip, int32_t n) {
  const Pattern_Params& pat = Pattern(ip);
  const float c = Pattern_Value(16, ip), d = Pattern_Value(17, ip);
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
  f.l = std::min(static_cast<int32_t>(hc), n - 1);
  if (f.l <= 0) f.l = 1;
  return f;
}

bool From_File(int32_t ip) { return Pcr_Pat(ip).NBCKGD == 1 && Pcr_Pat(ip).Nba_Sign == 1; }

}  // namespace

float Get_Background_Point(int32_t i, int32_t ip) {
  if (!From_File(ip)) return Arr.BK(i, ip);
  const float a = Pattern_Value(14, ip), b = Pattern_Value(15, ip);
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
  return Pattern_Value(14, ip) * (Arr.BK(f.l + 1, ip) - Arr.BK(f.l, ip)) * f.dh;
}

void Calc_Gauss_Terms(float z, float& fa, float& fb) {
  fa = 2.0f * z * std::exp(-z * z);
  fb = fa * (4.0f * z * z - 3.0f);
}

}  // namespace qd::peak_shapes
