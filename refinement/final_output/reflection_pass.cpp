// The final pass over the reflections of a phase in a pattern: the observed
// counts shared among the overlapping peaks give each reflection its
// observed intensity with its deviation; the phase's Bragg and
// structure-factor R-factors, the reflection table of the listing, the
// reflection file (Hkl 5) and the reflection file of a profile-matching
// phase follow from them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "console/output.hpp"
#include "cycles/bragg_rfactors.hpp"
#include "final_output/final_output.hpp"
#include "final_output/internal.hpp"
#include "final_output/microstructure_files.hpp"
#include "final_output/pattern_exports.hpp"
#include "records/records.hpp"

namespace qd::final_output {

namespace {

constexpr int Listing_Unit = 7;
constexpr int Hkl_Unit = 10;
constexpr int Phase_Hkl_Unit = 16;
constexpr int32_t Table_Page = 60;  // records of the listing table under one header

bool Simulated(int32_t ip) {
  const int32_t job = Pcr_Pat(ip).JOBTYP;
  return std::abs(job) >= 2 && job != 4;
}

// sqrt(|a / b|), 0 when b is 0 (a phase of zero scale has no amplitudes).
float Root_Ratio(float a, float b) { return b != 0.0f ? std::sqrt(std::fabs(a / b)) : 0.0f; }

// The header of the listing table by the phase's profile function: its
// texts on one line, and the format of its records.
struct Table_Layout {
  std::string header;
  const char* format;
};

Table_Layout Table_Of(int32_t npr) {
  if (npr == 7)
    return {
        "   No.  Code     H   K   L  Mult     Hw         2theta"
        "      Icalc       Iobs      Sigma      HwG     HwL       ETA       d-hkl        CORR",
        "(1X,I6,I4,3X,3I4,I6,F10.6,F12.3,2F11.1,F11.3,3F10.6,F10.6,F14.6)"};
  if (npr == 11)
    return {
        "   No.  Code     H   K   L  Mult    Hw    2theta/TOF      Icalc       Iobs      Sigma    HwL     "
        "HwR     ETAL    ETAR       d-hkl     CORR",
        "(1X,I6,I4,3X,3I4,I6,F8.3,F12.3,2F11.1,F11.3,4F8.3,F10.6,F14.6)"};
  return {
      "   No.  Code     H   K   L  Mult      Hw      ETA/M    2theta/TOF     Icalc       Iobs      Sigma     "
      "StrFactor^2    d-hkl       CORR",
      "(1X,I6,I4,3X,3I4,I6,2F10.6,F12.3,2F11.1,F11.3,F16.4,F10.6,F14.6)"};
}

void Headers(int32_t ip, int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  const Phase_Pattern& pp = Phase_Pat(ph, ip);
  const Pattern_Params& pat = Pattern(ip);
  const auto& len = pc.Cell.Cell_Lengths;
  const auto& ang = pc.Cell.Cell_Angles;
  const std::string spg(vdl::Used(pc.Spg_Symbol));
  if (std::abs(pc.Jbt) == 2) {
    records::Write_Formatted(
        Phase_Hkl_Unit, "(2(a,i3),1x,a20,a,f9.6,a,6f10.4)",
        {" Pattern#", ip, " Phase No: ", ph, vdl::Padded(pc.Phase_Name, 20).substr(0, 20),
         " Lambda: ", pat.Lambda1, " CELL: ", len[0], len[1], len[2], ang[0], ang[1], ang[2]});
    records::Write_Formatted(Phase_Hkl_Unit, "(2i8,f8.2,3a)",
                             {pp.Nrefl_Phase, pat.Numor, pat.TSAMP, "  SPGr: ", spg,
                              "  <-- The number of effective reflections may be lower"});
  }
  const std::string rule = " " + std::string(110, '-');
  records::Write_Record(Listing_Unit, "");
  records::Write_Record(Listing_Unit, rule);
  records::Write_Formatted(
      Listing_Unit, "(2(a,i3),a,a30)",
      {" Pattern#", ip, " Phase No: ", ph, " Phase name: ", vdl::Padded(pc.Phase_Name, 30).substr(0, 30)});
  records::Write_Record(Listing_Unit, rule);
  const int32_t jlkh = Pcr_Pat(ip).JLKH;
  if (jlkh == 1 || jlkh == 5) {
    records::Write_Formatted(
        Hkl_Unit, "(a,i3,1x,a15,1x,i6,a,i8,f8.2,a)",
        {">Phase no.: ", ph, vdl::Padded(pc.Phase_Name, 15).substr(0, 15), pp.Nrefl_Phase,
         " reflections, N&T: ", pat.Numor, pat.TSAMP, "    (The # of eff. reflections may be lower)"});
    records::Write_Formatted(
        Hkl_Unit, "(a,6f12.5)",
        {"!  SPGR: " + spg + ";  CELL: ", len[0], len[1], len[2], ang[0], ang[1], ang[2]});
    if (jlkh == 5)
      records::Write_Formatted(
          Hkl_Unit, "(a,f15.4)",
          {"   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:",
           pc.ATZ});
    else if (Simulated(ip))
      records::Write_Record(Hkl_Unit,
                            "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )");
    else
      records::Write_Record(
          Hkl_Unit, " Code h   k   l  Mult     D(A)      2T         HW          Iobs       Icalc     io-ic");
  }
}

struct Sums {
  double i_obs = 0, d_i = 0, chi = 0, f_obs = 0, d_f = 0;
};

}  // namespace

namespace {

// The largest observed count of the pattern, as the shares scale it.
float Observed_Ymax(int32_t ip) {
  float ymax = Pattern(ip).Ymax_Obs;
  if (ymax <= 0.0f)
    for (int32_t i = 1; i <= Dim.NPTS[static_cast<std::size_t>(ip - 1)]; ++i)
      ymax = std::max(ymax, Arr.Y(i, ip));
  return ymax;
}

}  // namespace

float Observed_F2(int32_t ip, int32_t r) {
  const float f2 = Arr.FF(r, ip);
  if (Simulated(ip)) return f2;
  const int32_t ph = detail::Decode_Refl_Word(Arr.IREFS(r, ip)).ph;
  if (ph < 1 || ph > Max_Phases) return 0.0f;
  const cycles::Reflection_Share share = cycles::Share_Observed_Counts(ip, ph, r, Observed_Ymax(ip),
                                                                       {true, true});
  return share.In_Pattern && share.C > 0.0f ? f2 * share.O / share.C : 0.0f;
}

Phase_Agreement Final_Reflection_Pass(int32_t ip, int32_t ph, int32_t nref) {
  const Phase_Control& pc = Phase(ph);
  const Pcr_Pattern& cp = Pcr_Pat(ip);
  const int32_t npr = Phase_Pat(ph, ip).Npr;
  const bool simulated = Simulated(ip);
  const float jbt = static_cast<float>(pc.Jbt);
  const float ymax = Observed_Ymax(ip);
  Headers(ip, ph);
  const Table_Layout table = Table_Of(npr);
  Sums sums;
  int32_t listed = 0;
  for (int32_t r = 1; r <= nref; ++r) {
    const detail::Refl_Word c = detail::Decode_Refl_Word(Arr.IREFS(r, ip));
    if (c.ph != ph) continue;
    const cycles::Reflection_Share share = cycles::Share_Observed_Counts(ip, ph, r, ymax, {true, true});
    if (!share.In_Pattern) continue;
    const float s = Phase_Value(ph, 1, ip), t = Arr.REFS(r, 3, ip), f2 = Arr.FF(r, ip), k = Arr.CORR(r, ip);
    const float h = Arr.REFS(r, 1, ip), d = Arr.REFS(r, 4, ip), tt = Arr.REFS(r, 2, ip);
    float u = 0.0f, i_calc = 0.0f, i_obs = 0.0f, sigma = 0.0f, f_obs = 0.0f, f_calc = 0.0f, sig_f = 0.0f;
    float kappa = 1.0f;
    if (simulated) {
      u = s * t * f2 * k;
      i_calc = i_obs = u;
      f_obs = f_calc = f2;
      sig_f = 0.5f * std::sqrt(std::fabs(f2));
    } else {
      kappa = share.Kappa;
      u = std::fabs(s * t * f2 * k);
      i_calc = share.C * u;
      i_obs = share.O * u;
      const float di = i_obs - i_calc;
      sigma = std::sqrt(i_calc * i_calc * std::fabs(share.V) + share.O * share.O * di * di);
      f_obs = Root_Ratio(i_obs, t * s);
      f_calc = Root_Ratio(i_calc, t * s);
      sig_f = t * s != 0.0f ? std::sqrt(std::fabs(std::fabs(share.V) / t / s + f_calc * f_calc)) - f_calc
                            : 0.0f;
      sums.i_obs += i_obs;
      sums.d_i += std::fabs(di);
      if (sigma > 1.0e-6f) sums.chi += (di / sigma) * (di / sigma);
      sums.f_obs += f_obs;
      sums.d_f += std::fabs(f_obs - f_calc);
    }
    const int32_t mult = Arr.MLT(r, ip);
    const float q = static_cast<float>(2.0 * 3.14159265358979 / d);
    if (cp.JLKH == 5 && c.code == 1)
      records::Write_Formatted(Hkl_Unit, "(3i4,i5,f14.5,f14.4,2f14.6,f14.5)",
                               {c.h, c.k, c.l, mult, std::sqrt(std::fabs(f2)), tt, d, q, f2});
    if (cp.JLKH == 1 && simulated && c.code == 1)
      records::Write_Formatted(Hkl_Unit, "(3i4,i5,f13.2,f12.4,f12.4,2f10.6)",
                               {c.h, c.k, c.l, mult, i_calc, std::sqrt(std::fabs(f2)), tt, d, q});
    else if (cp.JLKH == 1 && !simulated)
      records::Write_Formatted(Hkl_Unit, "(i3,3i4,i6,f10.6,f10.3,f10.6,3f12.1)",
                               {c.code, c.h, c.k, c.l, mult, d, tt, h, i_obs, i_calc, i_obs - i_calc});
    if (std::abs(pc.Jbt) == 2 && c.code == 1) {
      const float p1 = std::max(u / kappa, 1.0e-6f) * (0.5f + jbt / 4.0f) +
                       std::sqrt(std::fabs(f2 / kappa)) * (0.5f - jbt / 4.0f);
      const float p2 = (0.5f - jbt / 4.0f) * sig_f + (0.5f + jbt / 4.0f) * sigma;
      records::Write_Formatted(Phase_Hkl_Unit, "(3i4,i5,2f15.3,2(1x,f12.4))",
                               {c.h, c.k, c.l, mult, std::max(p1, 0.001f), std::max(p2, 0.002f), tt, h});
    }
    if (Pcr.JCIL == 2 && Pattern(ip).Plot_Range[0] <= tt && tt <= Pattern(ip).Plot_Range[1])
      records::Write_Formatted(Saved_Results_Unit, "(4i4,f14.3,f12.4,f12.6)",
                               {c.h, c.k, c.l, mult, std::max(i_obs, 0.001f), tt, d});
    if (cp.IPC == 0 || (c.code == 2 && cp.IPC < 2)) continue;
    if (listed % Table_Page == 0) {
      records::Write_Record(Listing_Unit, "");
      records::Write_Record(Listing_Unit, table.header);
      records::Write_Record(Listing_Unit, "");
    }
    ++listed;
    std::vector<records::Item> v = {listed, c.code, c.h, c.k, c.l, mult};
    if (npr == 7)
      v.insert(v.end(),
               {h, tt, i_calc, i_obs, sigma, Arr.HALFG(r, ip), Arr.HALFL(r, ip), Arr.GAM(r, ip), d, k});
    else if (npr == 11)
      v.insert(v.end(),
               {h, tt, i_calc, i_obs, sigma, h, Arr.HALFL(r, ip), share.Shape, share.Shape_Right, d, k});
    else
      v.insert(v.end(), {h, share.Shape, tt, i_calc, i_obs, sigma, f2, d, k});
    records::Write_Formatted(Listing_Unit, table.format, v);
    if (npr == 7 || npr == 9 || npr == 10 || npr == 13) {
      Mic_Reflection(ip, r, i_calc, i_obs);
      Tof_Irf_Reflection(ip, ph, r);
    }
  }
  if (simulated) {
    sums.i_obs = 1.0;
    sums.f_obs = 1.0;
  } else if (std::fabs(sums.i_obs) < 1.0e-6) {
    console::Print_Message_Con("Sum(Iobs)=0 for one of the phases: have you really reflections?");
    sums.i_obs = 1.0;
  }
  if (cp.JLKH == 1) records::Write_Record(Hkl_Unit, "        ");
  Phase_Agreement a;
  a.R_Bragg = static_cast<float>(100.0 * sums.d_i / std::max(1.0, sums.i_obs));
  a.R_F = static_cast<float>(100.0 * sums.d_f / std::max(1.0, sums.f_obs));
  a.Chi2_Sum = static_cast<float>(sums.chi);
  a.Sum_Iobs = static_cast<float>(sums.i_obs);
  Phase_Pat(ph, ip).R_Bragg = a.R_Bragg;
  Phase_Pat(ph, ip).R_F = a.R_F;
  return a;
}

}  // namespace qd::final_output
