#include "peak_shapes/background_point.hpp"

#include <algorithm>
#include <cmath>

#include "run_state/run_state.hpp"

namespace qd::peak_shapes {

float Get_Background_Point(int32_t i, int32_t ip) {
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  if (pc.NBCKGD != 1 || pc.Nba_Sign != 1) return Arr.BK(i, ip);
  const Pattern_Params& pat = Pattern(ip);
  const float a = Pattern_Value(14, ip), b = Pattern_Value(15, ip);
  const float c = Pattern_Value(16, ip), d = Pattern_Value(17, ip);
  const int32_t n = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  if (n < 2) return a * Arr.BK(1, ip) + b;
  const float x = Arr.TXV(i, ip);
  const float xs = (1.0f + c) * x + d;
  float h = 1.0f;
  if (pat.Equal_Step == 1) {
    h = 1.0f + (xs - pat.Thmin) / pat.Step;
  } else if (i >= 2) {
    h = 1.0f + static_cast<float>(i - 1) * (xs - pat.Thmin) / (x - pat.Thmin);
  }
  // Outside the data the end intervals are extended.
  const float hc = std::isfinite(h) ? std::clamp(h, -2.0e9f, 2.0e9f) : 1.0f;
  int32_t l = static_cast<int32_t>(hc);
  l = std::min(l, n - 1);
  if (l <= 0) l = 1;
  const float b0 = Arr.BK(l, ip), b1 = Arr.BK(l + 1, ip);
  return a * (b0 + (b1 - b0) * (h - static_cast<float>(l))) + b;
}

void Calc_Gauss_Terms(float z, float& fa, float& fb) {
  fa = 2.0f * z * std::exp(-z * z);
  fb = fa * (4.0f * z * z - 3.0f);
}

}  // namespace qd::peak_shapes
