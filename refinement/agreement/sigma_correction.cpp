// The pass over the points of a pattern and the serial-correlation factor.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/agreement/agreement.hpp"
#include "qd/agreement/internal.hpp"
#include "qd/peak_shapes/background_point.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::agreement {

namespace {

// Point index of an abscissa: the nearest point of an equal-step pattern,
// else the bisection of the abscissae.
int32_t Point_Index(int32_t ip, int32_t n, float x) {
  const Pattern_Params& pat = Pattern(ip);
  if (pat.Equal_Step == 1) return static_cast<int32_t>((x - pat.Thmin) / pat.Step + 1.5f);
  return vdl::numerics::Bisect_Index_R(std::span<const float>(&Arr.TXV(1, ip), static_cast<std::size_t>(n)),
                                       n, x);
}

struct Sums {
  double abs_d = 0, w_d2 = 0, yc = 0, yo = 0, w_yo2 = 0, ynet = 0, w_ynet2 = 0, dev = 0, inv_yc = 0, dw = 0;
};

float F(double v) { return static_cast<float>(v); }

void Store(const Sums& s, float& abs_d, float& w_d2, float& yc, float& yo, float& w_yo2, float& ynet,
           float& w_ynet2) {
  abs_d = F(s.abs_d);
  w_d2 = F(s.w_d2);
  yc = F(s.yc);
  yo = F(s.yo);
  w_yo2 = F(s.w_yo2);
  ynet = F(s.ynet);
  w_ynet2 = F(s.w_ynet2);
}

// The terms point i adds to the sums of the pass.
struct Point_Terms {
  bool excluded = false, no_bragg = false;
  double yo = 0, yc = 0, d = 0, r = 0, t = 0, inv_yc = 0, ynet = 0, w_d2 = 0, w_yo2 = 0, w_ynet2 = 0;
  double var = 1, residual = 0;  // the variance and yobs - background - ycalc, for the serial correlation
};

constexpr int32_t Sigma_Chunk = 256;

Point_Terms Terms_Of(int32_t i, int32_t ip, const Excluded_Points& excluded) {
  Point_Terms p;
  if (excluded.Contains(i)) {
    p.excluded = true;
    return p;
  }
  const double b = peak_shapes::Get_Background_Point(i, ip);
  const double var = Arr.VAR(i, ip);
  p.var = var;
  p.residual = static_cast<double>(Arr.Y(i, ip)) - b - Arr.YC(i, ip);
  p.yo = Arr.Y(i, ip);
  p.yc = Arr.YC(i, ip) + b;
  p.d = p.yo - p.yc;
  p.r = p.d / std::sqrt(var);
  const bool tiny = std::fabs(p.yc) <= 1e-10 || std::fabs(p.yo) <= 1e-10;
  p.t = tiny ? 0.0 : p.yo * std::log(std::fabs(p.yo / p.yc)) - p.d;
  // A calculated count of zero has no finite 1/ycalc: it adds nothing.
  p.inv_yc = std::fabs(p.yc) <= 1e-10 ? 0.0 : 1.0 / p.yc;
  p.ynet = p.yo - b;
  p.w_d2 = p.d * p.d / var;
  p.w_yo2 = p.yo * p.yo / var;
  p.w_ynet2 = p.ynet * p.ynet / var;
  const int64_t kr = profile_cw::KR(i, ip);
  p.no_bragg = kr == 0 || kr == Dim.MaxREFLX;
  return p;
}

// What a counted point adds to the serial correlation, from its residual
// and that of the counted point before it: in a run of residuals of one
// sign, the run's part (run) and the sum's part (sum); else the start of a
// new run (run).
struct Link {
  bool counted = false, same_sign = false;
  double run = 0, sum = 0;
};

Link Link_Of(const Point_Terms& p, double dprev, double vprev) {
  Link l;
  l.counted = true;
  const double d = p.residual;
  if (dprev * d > 0.0) {
    l.same_sign = true;
    const double g = dprev * dprev / vprev;
    double a = std::sqrt(6.2831855 * (d * d / p.var + g));
    a = a / (2.0 + a);
    l.run = std::sqrt(g) * a;
    l.sum = g * (1.0 - a * a);
  } else {
    l.run = std::fabs(dprev) / std::sqrt(vprev);
  }
  return l;
}

// The points from 2 on that count in the serial correlation.
bool Counted(const Point_Terms& p) { return !p.excluded && !p.no_bragg; }

void Serial_Correlation(int32_t ip, int32_t n, const std::vector<Point_Terms>& terms) {
  Pattern_Stats& st = Stats[static_cast<std::size_t>(ip - 1)];
  // The links are computed on the threads in fixed chunks (each from the
  // counted point before its first), then taken in order here.
  static std::vector<Link> links;
  links.assign(static_cast<std::size_t>(std::max(n, 0)), Link{});
  const int32_t chunks = vdl::threads::Chunk_Count(n, Sigma_Chunk);
  vdl::threads::For_Chunks(chunks, [&](int32_t c) {
    const vdl::threads::Chunk_Range r = vdl::threads::Chunk_Of(c, n, Sigma_Chunk);
    double dprev = 0.0, vprev = 1.0;
    for (int32_t j = r.first; j >= 2; --j) {
      const Point_Terms& q = terms[static_cast<std::size_t>(j - 1)];
      if (!Counted(q)) continue;
      dprev = q.residual;
      vprev = q.var;
      break;
    }
    for (int32_t i = std::max(r.first + 1, 2); i <= r.last; ++i) {
      const Point_Terms& p = terms[static_cast<std::size_t>(i - 1)];
      if (!Counted(p)) continue;
      links[static_cast<std::size_t>(i - 1)] = Link_Of(p, dprev, vprev);
      dprev = p.residual;
      vprev = p.var;
    }
  });
  bool in_run = false;
  double s = 0.0, a_run = 0.0;
  for (int32_t i = 2; i <= n; ++i) {
    const Link& l = links[static_cast<std::size_t>(i - 1)];
    if (!l.counted) continue;
    if (l.same_sign) {
      if (!in_run) {
        s += a_run * a_run;
        a_run = 0.0;
        in_run = true;
      }
      a_run += l.run;
      s += l.sum;
    } else {
      s += a_run * a_run;
      a_run = l.run;
      in_run = false;
    }
  }
  st.Scor = F(std::sqrt(Ratio(s + a_run * a_run, st.Sum_W_Diff2_B)));
  records::Write_Formatted(8, "(a,f7.4)", {" => Scor:", st.Scor});
  records::Write_Formatted(7, "(/,/,a,f7.4)", {"   Standard deviations have to be multiplied by:", st.Scor});
  records::Write_Formatted(7, "(a)", {"   (correlated residuals) See references:"});
  records::Write_Formatted(7, "(a)", {"   -J.F.Berar & P.Lelann, J. Appl. Cryst. 24, 1-5 (1991)"});
  records::Write_Formatted(7, "(a)",
                           {"   -J.F.Berar, Acc. in Powder Diffraction II, NIST Sp. Pub. 846, 63 (1992)"});
  records::Write_Formatted(7, "(a)", {""});
}

}  // namespace

Excluded_Points::Excluded_Points(int32_t ip, int32_t n) {
  const int32_t nex = std::min(Pcr_Pat(ip).NEXCRG, Max_Excluded);
  const Pattern_Params& pat = Pattern(ip);
  for (int32_t r = 0; r < nex; ++r)
    ranges.push_back({Point_Index(ip, n, pat.Excl_Low[static_cast<std::size_t>(r)]),
                      Point_Index(ip, n, pat.Excl_High[static_cast<std::size_t>(r)])});
}

bool Excluded_Points::Contains(int32_t i) const {
  for (const auto& [lo, hi] : ranges)
    if (lo <= i && i <= hi) return true;
  return false;
}

double Ratio(double num, double den) { return den == 0.0 ? 0.0 : num / den; }

void Calc_Sigma_Correction(int32_t ip, int32_t cycle, int32_t conv) {
  Pattern_Stats& st = Stats[static_cast<std::size_t>(ip - 1)];
  const int32_t n = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  const Excluded_Points excluded(ip, n);
  // The terms of each point are computed on the threads in fixed chunks;
  // the sums then run over the points in order on the calling thread, so
  // they round the same on any count of threads.
  static std::vector<Point_Terms> terms;
  terms.resize(static_cast<std::size_t>(std::max(n, 0)));
  if (n > 0) (void)profile_cw::KR(1, ip);  // sizes the ranges before the threads read them
  const int32_t chunks = vdl::threads::Chunk_Count(n, Sigma_Chunk);
  vdl::threads::For_Chunks(chunks, [&](int32_t c) {
    const vdl::threads::Chunk_Range r = vdl::threads::Chunk_Of(c, n, Sigma_Chunk);
    for (int32_t i = r.first + 1; i <= r.last; ++i)
      terms[static_cast<std::size_t>(i - 1)] = Terms_Of(i, ip, excluded);
  });
  Sums all, nob;  // all counted points; those without Bragg contributions
  double rprev = 0.0;
  int32_t count = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const Point_Terms& p = terms[static_cast<std::size_t>(i - 1)];
    if (p.excluded) continue;
    ++count;
    const double dw = count > 1 ? (p.r - rprev) * (p.r - rprev) : 0.0;
    rprev = p.r;
    for (Sums* s : {&all, p.no_bragg ? &nob : nullptr}) {
      if (s == nullptr) continue;
      s->dw += dw;
      s->dev += p.t;
      s->inv_yc += p.inv_yc;
      s->w_d2 += p.w_d2;
      s->abs_d += std::fabs(p.d);
      s->yo += p.yo;
      s->w_yo2 += p.w_yo2;
      s->yc += p.yc;
      s->ynet += p.ynet;
      s->w_ynet2 += p.w_ynet2;
    }
  }
  Sums bragg;
  bragg.abs_d = all.abs_d - nob.abs_d;
  bragg.w_d2 = all.w_d2 - nob.w_d2;
  bragg.yc = all.yc - nob.yc;
  bragg.yo = all.yo - nob.yo;
  bragg.w_yo2 = all.w_yo2 - nob.w_yo2;
  bragg.ynet = all.ynet - nob.ynet;
  bragg.w_ynet2 = all.w_ynet2 - nob.w_ynet2;
  bragg.dw = all.dw - nob.dw;
  Store(all, st.Sum_Abs_Diff, st.Sum_W_Diff2, st.Sum_Ycalc, st.Sum_Yobs, st.Sum_W_Yobs2, st.Sum_Ynet,
        st.Sum_W_Ynet2);
  Store(bragg, st.Sum_Abs_Diff_B, st.Sum_W_Diff2_B, st.Sum_Ycalc_B, st.Sum_Yobs_B, st.Sum_W_Yobs2_B,
        st.Sum_Ynet_B, st.Sum_W_Ynet2_B);
  st.Deviance = F(2.0 * all.dev);
  st.Deviance_B = F(2.0 * all.dev - 2.0 * nob.dev);
  st.Dev_Correction = F(all.inv_yc / 6.0);
  st.Dev_Correction_B = F(all.inv_yc / 6.0 - nob.inv_yc / 6.0);
  st.DW_Stat = F(Ratio(all.dw, all.w_d2));
  st.DW_Stat_B = F(Ratio(bragg.dw, bragg.w_d2));
  st.Rp = F(100.0 * Ratio(all.abs_d, all.yo));
  st.Rp_Net = F(100.0 * Ratio(all.abs_d, all.ynet));
  st.Rwp = F(100.0 * std::sqrt(Ratio(all.w_d2, all.w_yo2)));
  st.Rwp_Net = F(100.0 * std::sqrt(Ratio(all.w_d2, all.w_ynet2)));
  st.Rp_B = F(100.0 * Ratio(bragg.abs_d, bragg.yo));
  st.Rp_Net_B = F(100.0 * Ratio(bragg.abs_d, bragg.ynet));
  st.Rwp_B = F(100.0 * std::sqrt(Ratio(bragg.w_d2, bragg.w_yo2)));
  st.Rwp_Net_B = F(100.0 * std::sqrt(Ratio(bragg.w_d2, bragg.w_ynet2)));
  if (Final_Listing(cycle, conv, Pcr.NCY)) Serial_Correlation(ip, n, terms);
}

}  // namespace qd::agreement
