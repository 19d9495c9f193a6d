// Agreement factors of the integrated intensities of one phase in one Laue
// pattern: harmonic and twin partners summed into the observation that
// closes their group, the weights of the pattern's scheme, the R factors
// and the chi2 of the intensities, and their report.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/internal.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/intensities/weights.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::intensities {
namespace {

constexpr int Listing = 7;
constexpr int Summary = 8;

// One slot for each phase and pattern, filled by Write_Intensity_Rfactors and reached through
// Laue_Results. The phases of one pattern lie next to each other.
std::vector<Laue_Rfactors> Results(static_cast<std::size_t>(Max_Phases* Max_Patterns));

constexpr const char* Format_With_RF =
    "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  -factor : ',g10.3/"
    "' =>    Chi2(Intens): ',g10.3)";
constexpr const char* Format_Without_RF =
    "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    Chi2(Intens): ',g10.3)";

// 100 numerator / divisor, 0 with a listing line when the divisor is 0.
float Percent(float numerator, float divisor, const char* name, int32_t d, int32_t ip) {
  // The test is for exactly zero, so a small or negative divisor still divides. With a numerator
  // of 5 and a divisor of 200 the result is 2.5.
  if (divisor != 0.0f) return 100.0f * numerator / divisor;
  records::Write_Formatted(
      Listing, "(a,a,a,i3,a,i3)",
      {" => ", name, " is zero: its R-factor is given as 0 for phase", d, " in pattern", ip});
  return 0.0f;
}

}  // namespace

void Write_Intensity_Pattern_Head(int32_t ip) {
  for (int unit : {Listing, Summary}) {
    records::Write_Record(unit, "");
    records::Write_Record(unit, "     -----------------------------------------------------");
    records::Write_Formatted(unit, "(a,i3)",
                             {"     R-Factors and Chi2 for Integrated Intensity Pattern #", ip});
    records::Write_Record(unit, "     -----------------------------------------------------");
  }
}

void Report_Intensity_Rfactors(int32_t ip, int32_t d, int32_t mode, const Laue_Rfactors& r) {
  // The RF line is given only when the iPow of the phase and that of its data are both below 2 in
  // size. The format and the list of values must follow the same flag: five items with RF, four
  // without.
  const bool with_rf = std::abs(Phase_Pat(d, ip).iPow) < 2 && std::abs(Int_Data(d, ip).iPow) < 2;
  const char* format = with_rf ? Format_With_RF : Format_Without_RF;
  auto result = [&](int unit) {
    if (with_rf)
      records::Write_Formatted(unit, format, {d, r.RF2, r.RF2w, r.RF, r.Chi2});
    else
      records::Write_Formatted(unit, format, {d, r.RF2, r.RF2w, r.Chi2});
  };
  const bool kv = Phase(d).Nvk != 0;
  // Mode 0 reports to the console and the listing. Mode 1 writes the pattern head and the results
  // to both files, and other modes write nothing.
  if (mode == 0) {
    console::Print_Message_Number_Con(" => Phase:", d, 0.0f, 1);
    console::Print_Message_Number_Con(" =>    RF2 -factor : ", 0, r.RF2, 2);
    console::Print_Message_Number_Con(" =>    RF2w-factor : ", 0, r.RF2w, 2);
    if (with_rf) console::Print_Message_Number_Con(" =>    RF  -factor : ", 0, r.RF, 2);
    console::Print_Message_Number_Con(" =>    Chi2(Intens): ", 0, r.Chi2, 2);
    if (with_rf && kv) {
      console::Print_Message_Number_Con(" => RF2-satellites : ", 0, r.RF2_Sat, 2);
      console::Print_Message_Number_Con(" => RF -satellites : ", 0, r.RF_Sat, 2);
    }
    result(Listing);
    return;
  }
  if (mode != 1) return;
  Write_Intensity_Pattern_Head(ip);
  result(Summary);
  result(Listing);
  // The split into fundamental and satellite reflections needs the RF values and a phase with a
  // nonzero Nvk, the same condition under which Pass fills them.
  if (!(with_rf && kv)) return;
  auto three = [](int unit, const char* kind, float rf2, float rf, float rf2w) {
    const std::string k(kind);
    records::Write_Formatted(unit, "(a,g10.3)", {" =>    RF2 - " + k + " reflections: ", rf2});
    records::Write_Formatted(unit, "(a,g10.3)", {" =>    RF  - " + k + " reflections: ", rf});
    records::Write_Formatted(unit, "(a,g10.3)", {" =>    RF2w- " + k + " reflections: ", rf2w});
  };
  three(Summary, "fundamental", r.RF2_Fund, r.RF_Fund, r.RF2w_Fund);
  three(Listing, "fundamental", r.RF2_Fund, r.RF_Fund, r.RF2w_Fund);
  three(Summary, "satellite  ", r.RF2_Sat, r.RF_Sat, r.RF2w_Sat);
  three(Listing, "satellite  ", r.RF2_Sat, r.RF_Sat, r.RF2w_Sat);
}

Laue_Rfactors& Laue_Results(int32_t phase, int32_t pattern) {
  // Both numbers count from 1. Phase 2 of pattern 3 is at 2 * Max_Phases + 1.
  return Results[static_cast<std::size_t>((pattern - 1) * Max_Phases + (phase - 1))];
}

float detail::Slot_Scale(int32_t ip, int32_t d, int32_t code, std::span<const float> fractions) {
  // The sign of the code is dropped and its size held at 24, the last index of the 25 fractions.
  const int32_t c = std::min(std::abs(code), 24);
  // With domains, one common scale is multiplied by the fraction of the domain. Without them, the
  // code picks a scale parameter of its own from the slot table.
  if (Phase(d).N_Domains > 0) return Phase_Value(d, Ph_Scale, ip) * fractions[static_cast<std::size_t>(c)];
  return Phase_Value(d, Scale_Slot_Table[static_cast<std::size_t>(c)], ip);
}

std::array<float, 25> detail::Domain_Fractions(int32_t ip, int32_t d) {
  std::array<float, 25> f{};
  // The last domain has no parameter of its own. A phase without domains returns zeros, which
  // Slot_Scale does not read in that case.
  const int32_t e = std::min(Phase(d).N_Domains, 24);
  if (e <= 0) return f;
  for (int32_t n = 1; n <= 23; ++n)
    f[static_cast<std::size_t>(n)] = Phase_Value(d, Scale_Slot_Table[static_cast<std::size_t>(n + 1)], ip);
  float sum = 0.0f;
  for (int32_t n = 1; n < e; ++n) sum += f[static_cast<std::size_t>(n)];
  // The fractions add up to 1, so the last is what the others leave: 0.5 and 0.3 of three domains
  // give 0.2. A single domain gets 1.
  f[static_cast<std::size_t>(e)] = 1.0f - sum;
  return f;
}

namespace {

// One pass over the slots of the phase. store: keep the sums, results,
// chi2 and live-plot points (false for the search of the largest
// normalised difference before the final files).
Laue_Rfactors Pass(int32_t ip, int32_t d, int32_t mode, int32_t cycle, bool store,
                   detail::Laue_Final_Writer* out) {
  const std::array<float, 25> fractions = detail::Domain_Fractions(ip, d);
  Int_Phase_Data& data = Int_Data(d, ip);
  const Phase_Pattern& pp = Phase_Pat(d, ip);
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  float sumf2w = 0, sumf2w_f = 0, sumf2w_s = 0;
  float rf = 0, rf2 = 0, chi = 0, rf_f = 0, rf2_f = 0, chi_f = 0, rf_s = 0, rf2_s = 0, chi_s = 0;
  if (mode == 0 && store) Max_Dif_Sigma = 0.0f;
  // A stored pass in mode 0 starts the maximum again, while one in mode 1 goes on from the value
  // already kept. The search pass starts from 0 and leaves Max_Dif_Sigma alone.
  float m = store ? Max_Dif_Sigma : 0.0f;
  const bool plot = store && pc.LST2 == 4 && pc.IOT >= 0;
  int32_t n_plot = 0;
  int32_t first = 0, last = 0;
  Laue_Rows(d, ip, first, last);
  float b = 0.0f;
  int32_t group_first = 0;
  // The rows are taken from the last to the first because the partners of a group stand after the
  // row that closes it. With FOBS of -1, -1 and 250 in rows 10, 9 and 8, b gathers all three
  // calculated intensities before row 8 compares their sum with 250.
  for (int32_t a = last; a >= first; --a) {
    const int32_t c = Arr.ICOD(a, ip);
    const float scale = detail::Slot_Scale(ip, d, c, fractions);
    float ic = 0.0f, im = 0.0f;
    if (c != 0) {
      ic = scale * Arr.FF(a, ip) * Arr.CORR(a, ip);
      // The values for im lie in the last MaxREFLX places of BK. With MaxPOINT 1000 and MaxREFLX
      // 200, row 5 reads place 805. A place out of range leaves im at 0.
      const int32_t t = a + Dim.MaxPOINT - Dim.MaxREFLX;
      if (t >= 1 && t <= Dim.MaxPOINT) im = scale * Arr.BK(t, ip) * Arr.CORR(a, ip);
      // Here the calculated intensity takes the place of the observation, so this must come before
      // the sign test below.
      if (Pcr.ICRYG == 4) Arr.FOBS(a, ip) = ic;
    }
    b += ic;
    // A negative FOBS marks a partner, which only adds to b. The first one met is remembered as
    // the far end of the group for the final files.
    if (Arr.FOBS(a, ip) < 0.0f) {
      if (group_first == 0) group_first = a;
      if (out) detail::Laue_Final_Partner(*out, a, c, ic, im);
      continue;
    }
    const float iobs = Arr.FOBS(a, ip), sigma = Arr.SIGM(a, ip);
    float delta = iobs - b, q = 1.0f, e = 1.0e20f;
    bool included = false;
    const bool fund = Arr.IHKL(a, ip) == 0;
    // An observation below RMub sigmas, or one whose closing row has code 0, stays out of all
    // sums. Its group is still closed, with a difference of 0.
    if (iobs >= pp.RMub * sigma && c != 0) {
      included = true;
      const float stl = Arr.REFS(a, 4, ip);
      if (plot && n_plot < Dim.MaxPOINT) {
        ++n_plot;
        Arr.Y(n_plot, ip) = iobs;
        Arr.YC(n_plot, ip) = b;
        Arr.TXV(n_plot, ip) = stl;
      }
      // The observation cannot be negative here, but the calculated sum can, hence the absolute
      // value under its root.
      const float drf = std::abs(std::sqrt(iobs) - std::sqrt(std::abs(b))), drf2 = std::abs(delta);
      rf += drf;
      rf2 += drf2;
      (fund ? rf_f : rf_s) += drf;
      (fund ? rf2_f : rf2_s) += drf2;
      e = Observation_Variance(ip, d, iobs, b, sigma, stl, q);
      const float dc = q * delta * delta / e, dw = q * iobs * iobs / e;
      chi += dc;
      sumf2w += dw;
      (fund ? chi_f : chi_s) += dc;
      (fund ? sumf2w_f : sumf2w_s) += dw;
    } else {
      delta = 0.0f;
    }
    // For an included observation this is the signed root of its chi2 term: with q = 1, a delta of
    // 6 and a variance of 4, r is 3 and the term is 9.
    const float r = delta * std::sqrt(q / e);
    if (std::abs(r) > m) {
      m = std::abs(r);
      if (mode == 0 && store) Max_Dif_Sigma = m;
    }
    if (out)
      detail::Laue_Final_Closing(*out, a, c, ic, im, b, r, included, group_first == 0 ? a : group_first);
    // The sum and the group start are cleared only after the final writer has received them, and
    // also for observations left out, so that nothing runs into the next group.
    b = 0.0f;
    group_first = 0;
  }
  Laue_Rfactors res;
  res.Max_Abs_R = m;
  // The search pass leaves here, before any sum, result or plot is kept.
  if (!store) return res;
  if (out) detail::Laue_Final_Plot_File(*out);
  if (plot && ip == Pcr.Plot_Pattern) {
    Dim.NPTS[static_cast<std::size_t>(ip - 1)] = n_plot;
    int32_t c = cycle;
    console::Hooks.Update_Live_Plot(c);
  }
  if (out) detail::Laue_Final_Merges(*out);
  data.SumF2w = sumf2w;
  data.SumF2w_Fund = sumf2w_f;
  data.SumF2w_Sat = sumf2w_s;
  res.RF = Percent(rf, data.SumF, "SumF", d, ip);
  res.RF2 = Percent(rf2, data.SumF2, "SumF2", d, ip);
  res.Bragg_R = res.RF2;
  // Chi2 is per degree of freedom: a sum of 150 with 120 observations and 20 atom parameters gives
  // 1.5. When it cannot be formed, VarCorr keeps its former value.
  const int32_t divisor = data.Nobserv - Phase(d).NPAR_ATOMS;
  if (divisor > 0) {
    res.Chi2 = chi / static_cast<float>(divisor);
    res.Chi2_Formed = true;
    data.VarCorr = res.Chi2;
  } else {
    records::Write_Formatted(Listing, "(a,i3,a,i3,a)",
                             {" => Chi2 of the intensities of phase", d, " in pattern", ip,
                              " cannot be formed: no more observations than refined atom parameters"});
  }
  // A weighted sum of 4 against 400 gives 10 %. The call with two zeros serves to write the
  // listing line and return 0.
  res.RF2w = sumf2w > 0.0f ? 100.0f * std::sqrt(chi / sumf2w) : Percent(0.0f, 0.0f, "SumF2w", d, ip);
  if (Phase(d).Nvk != 0) {
    // A class whose SumF is not above 1 is skipped, so its factors keep their initial values.
    if (data.SumF_Fund > 1.0f) {
      res.RF_Fund = 100.0f * rf_f / data.SumF_Fund;
      res.RF2_Fund = Percent(rf2_f, data.SumF2_Fund, "SumF2 of the fundamental reflections", d, ip);
      res.RF2w_Fund = sumf2w_f > 0.0f ? 100.0f * std::sqrt(chi_f / sumf2w_f) : 0.0f;
    }
    if (data.SumF_Sat > 1.0f) {
      res.RF_Sat = 100.0f * rf_s / data.SumF_Sat;
      res.RF2_Sat = Percent(rf2_s, data.SumF2_Sat, "SumF2 of the satellite reflections", d, ip);
      res.RF2w_Sat = sumf2w_s > 0.0f ? 100.0f * std::sqrt(chi_s / sumf2w_s) : 0.0f;
    }
  }
  return res;
}

}  // namespace

void Write_Intensity_Rfactors(int32_t ip, int32_t d, int32_t mode, int32_t cycle) {
  detail::Laue_Final_Writer* out = nullptr;
  if (mode == 1) {
    // The final files need a threshold before their first row is written, so a pass without output
    // first finds the largest normalised difference. If that is 5, the threshold is 3.
    const float threshold = 0.6f * Pass(ip, d, 0, cycle, false, nullptr).Max_Abs_R;
    out = detail::Start_Laue_Final(ip, d, threshold);
  }
  // The result is assigned through the reference, so the report and later callers of Laue_Results
  // see the same values.
  Laue_Rfactors& res = Laue_Results(d, ip);
  res = Pass(ip, d, mode, cycle, true, out);
  Report_Intensity_Rfactors(ip, d, mode, res);
  if (out) detail::Finish_Laue_Final(out);
}

}  // namespace qd::intensities
