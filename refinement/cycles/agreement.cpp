// Agreement sums of a profile pattern after the profile of a cycle.
#include <cmath>
#include <span>

#include "cycles/cycles.hpp"
#include "numerics/vectors.hpp"
#include "peak_shapes/background_point.hpp"
#include "profile_cw/profile_cw.hpp"
#include "run_state/run_state.hpp"

namespace qd::cycles {

// Makes one pass over the points of pattern ip, taking the profile and variances already in Arr,
// and stores the agreement sums, deviance, Durbin-Watson statistic and R-factors in that pattern's
// Stats entry. Points in excluded regions are skipped. Each remaining point adds to one set of
// sums, and to a second set if it lies in no reflection's range; the difference of the two gives
// the _B values.
void Calc_Sigma_Correction(int32_t ip, int32_t cycle, int32_t conv) {
  (void)cycle;
  (void)conv;
  Pattern_Stats& st = Stats[static_cast<std::size_t>(ip - 1)];
  const int32_t n = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  const Pattern_Params& pat = Pattern(ip);
  const int32_t nex = std::min(Pcr_Pat(ip).NEXCRG, Max_Excluded);
  auto index = [&](float v) {
    // Adding 1.5 before truncation gives the nearest 1-based point: with Thmin 10 and Step 0.5, v
    // = 11 gives 3.5, hence point 3.
    if (pat.Equal_Step == 1) return static_cast<int32_t>((v - pat.Thmin) / pat.Step + 1.5f);
    return vdl::numerics::Bisect_Index_R(std::span<const float>(&Arr.TXV(1, ip), static_cast<std::size_t>(n)),
                                         n, v);
  };
  struct Sums {
    double abs_d = 0, w_d2 = 0, yc = 0, yo = 0, w_yo2 = 0, ynet = 0, w_ynet2 = 0, dev = 0, inv_yc = 0, dw = 0;
  } all, nob;
  float rprev = 0.0f;
  int32_t count = 0;
  for (int32_t i = 1; i <= n; ++i) {
    bool excluded = false;
    for (int32_t r = 0; r < nex && !excluded; ++r)
      excluded = index(pat.Excl_Low[static_cast<std::size_t>(r)]) <= i &&
                 i <= index(pat.Excl_High[static_cast<std::size_t>(r)]);
    // Skipping before rprev is updated makes the next residual difference reach back across the
    // gap to the last point kept.
    if (excluded) continue;
    ++count;
    const float b = peak_shapes::Get_Background_Point(i, ip);
    const float yo = Arr.Y(i, ip), var = Arr.VAR(i, ip);
    const float yc = Arr.YC(i, ip) + b;
    const float d = yo - yc;
    const float r = d / std::sqrt(var);
    // The first point kept has no predecessor, so it adds nothing.
    const double dw = count > 1 ? static_cast<double>(r - rprev) * (r - rprev) : 0.0;
    rprev = r;
    // Half the point's Poisson deviance: yo = 110 and yc = 100 give 10.48 - 10 = 0.48. A vanishing
    // count gives 0, which keeps the logarithm finite.
    const double t = (std::fabs(yc) <= 1e-10f || std::fabs(yo) <= 1e-10f)
                         ? 0.0
                         : yo * std::log(std::fabs(yo / yc)) - d;
    const float ynet = yo - b;
    const int64_t kr = profile_cw::KR(i, ip);
    for (Sums* s : {&all, kr == 0 || kr == Dim.MaxREFLX ? &nob : nullptr}) {
      if (s == nullptr) continue;
      s->dw += dw;
      s->dev += t;
      s->inv_yc += 1.0 / yc;
      s->w_d2 += static_cast<double>(d) * d / var;
      s->abs_d += std::fabs(d);
      s->yo += yo;
      s->w_yo2 += static_cast<double>(yo) * yo / var;
      s->yc += yc;
      s->ynet += ynet;
      s->w_ynet2 += static_cast<double>(ynet) * ynet / var;
    }
  }
  auto f = [](double v) { return static_cast<float>(v); };
  st.Sum_Abs_Diff = f(all.abs_d);
  st.Sum_W_Diff2 = f(all.w_d2);
  st.Sum_Ycalc = f(all.yc);
  st.Sum_Yobs = f(all.yo);
  st.Sum_W_Yobs2 = f(all.w_yo2);
  st.Sum_Ynet = f(all.ynet);
  st.Sum_W_Ynet2 = f(all.w_ynet2);
  // Subtracted in double and only then narrowed, so that less precision is lost when the two sums
  // are close.
  st.Sum_Abs_Diff_B = f(all.abs_d - nob.abs_d);
  st.Sum_W_Diff2_B = f(all.w_d2 - nob.w_d2);
  st.Sum_Ycalc_B = f(all.yc - nob.yc);
  st.Sum_Yobs_B = f(all.yo - nob.yo);
  st.Sum_W_Yobs2_B = f(all.w_yo2 - nob.w_yo2);
  st.Sum_Ynet_B = f(all.ynet - nob.ynet);
  st.Sum_W_Ynet2_B = f(all.w_ynet2 - nob.w_ynet2);
  st.Deviance = f(2.0 * all.dev);
  st.Deviance_B = f(2.0 * (all.dev - nob.dev));
  st.Dev_Correction = f(all.inv_yc / 6.0);
  st.Dev_Correction_B = f((all.inv_yc - nob.inv_yc) / 6.0);
  // w_d2 is also the sum of the squared weighted residuals r, so this is the usual ratio, near 2
  // for uncorrelated residuals.
  st.DW_Stat = f(all.dw / all.w_d2);
  st.DW_Stat_B = f((all.dw - nob.dw) / (all.w_d2 - nob.w_d2));
  st.Rp = f(100.0 * all.abs_d / all.yo);
  // Only the denominator changes for the net factors, as the background cancels in yo - yc.
  st.Rp_Net = f(100.0 * all.abs_d / all.ynet);
  st.Rwp = f(100.0 * std::sqrt(all.w_d2 / all.w_yo2));
  st.Rwp_Net = f(100.0 * std::sqrt(all.w_d2 / all.w_ynet2));
  st.Rp_B = f(100.0 * (all.abs_d - nob.abs_d) / (all.yo - nob.yo));
  st.Rp_Net_B = f(100.0 * (all.abs_d - nob.abs_d) / (all.ynet - nob.ynet));
  st.Rwp_B = f(100.0 * std::sqrt((all.w_d2 - nob.w_d2) / (all.w_yo2 - nob.w_yo2)));
  st.Rwp_Net_B = f(100.0 * std::sqrt((all.w_d2 - nob.w_d2) / (all.w_ynet2 - nob.w_ynet2)));
}

}  // namespace qd::cycles
