// Agreement factors of the integrated intensities or flipping ratios of one
// phase in one pattern: groups measured together summed into the
// observation that closes them, the weights of the normal equations, the R
// factors and the Chi2, and their report.
#include "qd/single_crystal/rfactors.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/listing.hpp"
#include "qd/single_crystal/normal_equations.hpp"
#include "qd/single_crystal/slots.hpp"
#include "qd/structure_factors/phase_kernels.hpp"

namespace qd::single_crystal {
namespace {

// Units passed to Write_Formatted. Report sends the flipping-ratio block to the listing in modes 0
// and 1, and to the summary in mode 1 alone.
constexpr int Listing = 7;
constexpr int Summary = 8;

// One entry for each phase of each pattern, phases running fastest. The size is set here and not
// changed afterwards, so references given out by Sxtal_Results stay valid.
std::vector<Sxtal_Rfactors> Results(static_cast<std::size_t>(Max_Phases* Max_Patterns));

// Takes the phase number and then five reals, in the order the lambda in Report passes them:
// RFlip, RFlipW, RF2, RF2w, Chi2. For flipping ratios RF2 and RF2w carry the two R(1-Flip)
// factors.
constexpr const char* Flip_Format =
    "(' => Phase:',i3/' =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = "
    "',g11.4/' =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = ',g11.4/"
    "' =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    = ',g11.4/"
    "' =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|1.0-Flipobs|^2}) = ',g11.4/"
    "' =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  = ',g11.4)";

// 100 numerator / divisor, 0 when the divisor is not positive.
float Percent(float numerator, float divisor) { return divisor > 0.0f ? 100.0f * numerator / divisor : 0.0f; }
// Root form for sums of squares: 4 over 100 gives 20. A negative numerator counts as 0, which
// keeps the argument of the root from going below 0.
float Percent_Root(float numerator, float divisor) {
  return divisor > 0.0f ? 100.0f * std::sqrt(std::max(numerator, 0.0f) / divisor) : 0.0f;
}

// Each index sits in one base-256 digit with 128 added, so it can run from -128 to 127; the sign
// of the packed word is dropped first. For 1 0 -2 the word is 129 * 65536 + 128 * 256 + 126 =
// 8487038, and the three digits less 128 give the indices back.
void Unpack(int32_t v, int32_t& h, int32_t& k, int32_t& l) {
  v = std::abs(v);
  h = (v / 65536) % 256 - 128;
  k = (v / 256) % 256 - 128;
  l = v % 256 - 128;
}

// The multiplier of selector sel: the scale factor it selects, or the
// scale times the population of domain sel; 0 for a selector past them.
float Multiplier(int32_t ip, int32_t ph, int32_t sel, const std::vector<float>& pop) {
  // The sign of a selector plays no part. With domains it indexes pop, whose entry 0 stays 0, so
  // selector 0 then gives 0.
  sel = std::abs(sel);
  if (Phase(ph).N_Domains > 0)
    return sel < static_cast<int32_t>(pop.size())
               ? Phase_Value(ph, Ph_Scale, ip) * pop[static_cast<std::size_t>(sel)]
               : 0.0f;
  return sel <= 24 ? Phase_Value(ph, Scale_Column(sel), ip) : 0.0f;
}

// Mode 2 reports nothing. Data with |iPow| of 2 or more take the intensity report even when they
// are flipping ratios; the other flipping-ratio phases get their own block, on the screen and
// listing in mode 0, under a pattern head in mode 1.
void Report(int32_t ip, int32_t ph, int32_t mode, const Sxtal_Rfactors& r, bool flipping) {
  if (mode == 2) return;
  const bool block_a = std::abs(Phase_Pat(ph, ip).iPow) >= 2;
  if (block_a || !flipping) {
    intensities::Laue_Rfactors v;
    v.RF = r.RF;
    v.RF2 = r.RF2;
    v.RF2w = r.RF2w;
    v.Chi2 = r.Chi2;
    v.RF_Fund = r.RF_Fund;
    v.RF2_Fund = r.RF2_Fund;
    v.RF2w_Fund = r.RF2w_Fund;
    v.RF_Sat = r.RF_Sat;
    v.RF2_Sat = r.RF2_Sat;
    v.RF2w_Sat = r.RF2w_Sat;
    intensities::Report_Intensity_Rfactors(ip, ph, mode, v);
    return;
  }
  auto block = [&](int unit) {
    records::Write_Formatted(unit, Flip_Format, {ph, r.RFlip, r.RFlipW, r.RF2, r.RF2w, r.Chi2});
  };
  if (mode == 0) {
    console::Print_Message_Number_Con(" => Phase:", ph, 0.0f, 1);
    console::Print_Message_Number_Con(" =>    R(Flip)   -factor : ", 0, r.RFlip, 2);
    console::Print_Message_Number_Con(" =>    R(Flip)W  -factor : ", 0, r.RFlipW, 2);
    console::Print_Message_Number_Con(" =>    R(1-Flip) -factor : ", 0, r.RF2, 2);
    console::Print_Message_Number_Con(" =>    R(1-Flip)W-factor : ", 0, r.RF2w, 2);
    console::Print_Message_Number_Con(" =>    Chi2(I+/I-)       : ", 0, r.Chi2, 2);
    block(Listing);
    return;
  }
  intensities::Write_Intensity_Pattern_Head(ip);
  block(Summary);
  block(Listing);
}

}  // namespace

// Both numbers count from 1 and must stay within Max_Phases and Max_Patterns: phase 2 of pattern 3
// is at index 2 * Max_Phases + 1.
Sxtal_Rfactors& Sxtal_Results(int32_t phase, int32_t pattern) {
  return Results[static_cast<std::size_t>((pattern - 1) * Max_Phases + (phase - 1))];
}

// Max_Delta_Sigma goes back to 0 as well, so a mode 0 call has to come before the final listing
// for its threshold to mean anything.
void Reset_Sxtal_Results() { std::fill(Results.begin(), Results.end(), Sxtal_Rfactors{}); }

namespace {

// The domain populations of phase ph in pattern ip, the last one the
// complement of the others; none without domains.
std::vector<float> Domain_Populations(int32_t ip, int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  std::vector<float> pop;
  if (pc.N_Domains > 0) {
    // Entries run from 1 to nd so that a selector can be used directly as the index; entry 0 is
    // filler. The cap keeps nd within the 24 selectors.
    const int32_t nd = std::min(pc.N_Domains, 24);
    pop.assign(static_cast<std::size_t>(nd + 1), 0.0f);
    float sum = 0.0f;
    for (int32_t d = 1; d < nd; ++d) {
      pop[static_cast<std::size_t>(d)] = Phase_Value(ph, Scale_Column(d + 1), ip);
      sum += pop[static_cast<std::size_t>(d)];
    }
    // Taking the complement makes the populations add up to 1 without a constraint among the
    // parameters: 0.5 and 0.3 leave 0.2 for the third domain. A single domain gets 1.
    pop[static_cast<std::size_t>(nd)] = 1.0f - sum;
  }

  return pop;
}

// The magnetic interaction vector of slot v (at hv, h plus its propagation
// vector) from its structure-factor vector.
void Interaction_Vector(const vdl::cell::Cell_Type& cell, const std::array<float, 3>& hv,
                        detail::Slot_Values& v) {
  std::array<float, 3> q{}, e{};
  std::array<std::complex<float>, 3> mm{};
  for (std::size_t i = 0; i < 3; ++i) {
    q[i] = v.stl * hv[i];
    v.ms[i] = Arr.Mhv(static_cast<int32_t>(i) + 1, v.k);
    // Dividing by the cell lengths lets the components be multiplied with the index-based q term
    // by term in tq; the last loop multiplies the lengths back in.
    mm[i] = v.ms[i] / cell.Cell_Lengths[i];
  }
  std::complex<float> tq{};
  for (std::size_t i = 0; i < 3; ++i) {
    e[i] = cell.GR[i][0] * q[0] + cell.GR[i][1] * q[1] + cell.GR[i][2] * q[2];
    tq += q[i] * mm[i];
  }
  for (std::size_t i = 0; i < 3; ++i) v.miv[i] = cell.Cell_Lengths[i] * (mm[i] - e[i] * tq);
}

// The sums of the agreement factors over the observed reflections: all,
// the fundamentals and the satellites.
struct Agreement_Sums {
  // s1 sums |obs - calc|, s2 the differences of the square roots, s3 the weighted squared
  // differences, and wobs the weighted squared observations that s3 is divided by. The suffixes f
  // and s mark the shares of fundamentals and satellites.
  float s1 = 0, s2 = 0, s3 = 0, s1f = 0, s2f = 0, s3f = 0, s1s = 0, s2s = 0, s3s = 0;
  float wobs = 0, wobs_f = 0, wobs_s = 0;
};

// The agreement factors of phase ph in pattern ip from the sums of its
// observed reflections, kept and reported.
void Finish_Rfactors(int32_t ip, int32_t ph, int32_t mode, bool flipping, int32_t observed,
                     const Agreement_Sums& sums) {
  Sxtal_Rfactors& res = Sxtal_Results(ph, ip);
  intensities::Int_Phase_Data& data = intensities::Int_Data(ph, ip);
  const Phase_Control& pc = Phase(ph);
  const float s1 = sums.s1, s2 = sums.s2, s3 = sums.s3, s1f = sums.s1f, s2f = sums.s2f, s3f = sums.s3f,
              s1s = sums.s1s, s2s = sums.s2s, s3s = sums.s3s;
  const float wobs = sums.wobs, wobs_f = sums.wobs_f, wobs_s = sums.wobs_s;
  // The whole record is cleared below so that factors not formed by this call read 0. The largest
  // deviation must survive that, since mode 1 takes its listing threshold from the preceding mode
  // 0 call.
  const float max_delta = res.Max_Delta_Sigma;
  res = Sxtal_Rfactors{};
  res.Max_Delta_Sigma = max_delta;
  res.Observed = observed;
  if (flipping) {
    // The floor of 1 on the divisors avoids a division by 0 when the data sums are empty.
    res.RFlip = 100.0f * s1 / std::max(1.0f, data.SumR);
    res.RFlipW = 100.0f * std::sqrt(s3 / std::max(1.0f, data.SumR2w));
  }
  data.SumF2w = wobs;
  data.SumF2w_Fund = wobs_f;
  data.SumF2w_Sat = wobs_s;
  // For flipping ratios wobs holds the weighted (obs - 1)^2, which makes this the weighted
  // R(1-Flip) factor.
  res.RF2w = Percent_Root(s3, wobs);
  // With 120 observations, 20 atom parameters and s3 = 150, Chi2 is 150 / 100 = 1.5. When the
  // divisor is 0 or negative, Chi2 stays 0, Chi2_Formed stays false and VarCorr keeps its earlier
  // value; mode 2 passes over this silently.
  const int32_t divisor = data.Nobserv - pc.NPAR_ATOMS;
  if (divisor > 0) {
    res.Chi2 = s3 / static_cast<float>(divisor);
    res.Chi2_Formed = true;
    data.VarCorr = res.Chi2;
  } else if (mode != 2) {
    records::Write_Formatted(Listing, "(a,i3,a,i3,a)",
                             {" => Chi2 of the intensities of phase", ph, " in pattern", ip,
                              " cannot be formed: no more observations than refined atom parameters"});
  }
  res.RF2 = Percent(s1, data.SumF2);
  res.RF = Percent(s2, data.SumF);
  if (pc.Nvk > 0) {
    // A class whose observed sum does not exceed 1 keeps its factors at 0.
    if (data.SumF_Fund > 1.0f) {
      res.RF2_Fund = Percent(s1f, data.SumF2_Fund);
      res.RF_Fund = Percent(s2f, data.SumF_Fund);
      res.RF2w_Fund = Percent_Root(s3f, wobs_f);
    }
    if (data.SumF_Sat > 1.0f) {
      res.RF2_Sat = Percent(s1s, data.SumF2_Sat);
      res.RF_Sat = Percent(s2s, data.SumF_Sat);
      res.RF2w_Sat = Percent_Root(s3s, wobs_s);
    }
  }
  Report(ip, ph, mode, res, flipping);
}

}  // namespace

void Write_Flipping_Rfactors(int32_t ip, int32_t ph, int32_t mode, int32_t cycle) {
  Sxtal_Rfactors& res = Sxtal_Results(ph, ip);
  intensities::Int_Phase_Data& data = intensities::Int_Data(ph, ip);
  const Phase_Control& pc = Phase(ph);
  const Phase_Pattern& pp = Phase_Pat(ph, ip);
  const Pcr_Pattern& pat = Pcr_Pat(ip);
  const bool flipping = std::abs(pc.Jbt) == Abs_Jbt_Crystal_Magnetic && data.Itypdata == 2;
  const bool groups = Sxtal_Groups(ip, ph);
  const bool simulation = Pcr.ICRYG == 4;

  const std::vector<float> pop = Domain_Populations(ip, ph);
  detail::Final_Writer w;
  if (mode == 1) {
    w.ip = ip;
    w.ph = ph;
    w.flipping = flipping;
    w.ipow = pp.iPow;
    // Uses the deviation left by the last mode 0 call, so it has to be read before anything resets
    // the record.
    w.threshold = 0.6f * res.Max_Delta_Sigma;
    detail::Start_Final(w);
  }

  int32_t first = 0, last = 0;
  Phase_Slots_Of(ip, ph, first, last);
  first = std::max(first, 1);
  Agreement_Sums sums;
  float &s1 = sums.s1, &s2 = sums.s2, &s3 = sums.s3, &s1f = sums.s1f, &s2f = sums.s2f, &s3f = sums.s3f,
        &s1s = sums.s1s, &s2s = sums.s2s, &s3s = sums.s3s;
  float &wobs = sums.wobs, &wobs_f = sums.wobs_f, &wobs_s = sums.wobs_s;
  if (mode == 0) res.Max_Delta_Sigma = 0.0f;
  float mx = res.Max_Delta_Sigma;
  const bool lam2 = Half_Lambda_On(ip, ph);
  const float x_half = Phase_Value(ph, Ph_Half_Lambda, ip);
  const bool plot = pat.LST2 == 4 && pat.IOT >= 0;
  int32_t n_plot = 0, j = 0, observed = 0;
  float sum = 0.0f;
  int32_t group_first = 0;
  const vdl::cell::Cell_Type& cell = pc.Cell;
  // Slots are walked downwards because the members of a group come at higher slots than the
  // observation that closes them. The companion counter j relies on the same order.
  for (int32_t k = last; k >= first; --k) {
    detail::Slot_Values v;
    v.k = k;
    Unpack(Arr.IREFS(k, ip), v.h, v.kk, v.l);
    v.ivk = Arr.IHKL(k, ip);
    v.cod = Arr.ICOD(k, ip);
    std::array<float, 3> hv{static_cast<float>(v.h), static_cast<float>(v.kk), static_cast<float>(v.l)};
    // A satellite's position is its integer indices plus its propagation vector: 1 0 0 with vector
    // 0.5 0 0 gives 1.5 0 0. Vector number 0 leaves the indices as they are.
    if (pc.Nvk > 0 && v.ivk > 0 && v.ivk <= pc.Nvk)
      for (std::size_t c = 0; c < 3; ++c) hv[c] += pc.Prop_Vectors[static_cast<std::size_t>(v.ivk - 1)][c];
    v.m = flipping ? 1.0f : Multiplier(ip, ph, v.cod, pop);
    v.mark = "     ";
    if (v.cod == 0 && !lam2) {
      v.mark = " Excl";
    } else {
      // A slot with code 0 keeps its selector in IWW when half-wavelength companions are on.
      if (v.cod == 0 && !flipping) v.m = Multiplier(ip, ph, Arr.IWW(k, ip), pop);
      if (lam2 && Arr.IWW(k, ip) != 0) {
        // The counter moves only for slots that own a companion, in step with
        // Simulate_Flipping_Ratios. Advancing it anywhere else would pair later slots with the
        // wrong companion.
        const int32_t kc = Companion_Slot(ip, ph, ++j);
        if (kc >= 1) v.c2 = v.m * x_half * Arr.CORR(kc, ip) * Arr.FF(kc, ip);
      }
      v.gcal = v.m * Arr.CORR(k, ip) * Arr.FF(k, ip) + v.c2;
      v.gmag = v.m * structure_factors::Magnetic_Part(k, ip) * Arr.CORR(k, ip);
      // Stored before gobs is read below, so the simulated value is what gets compared, listed and
      // written.
      if (simulation) Arr.FOBS(k, ip) = v.gcal;
    }
    sum += v.gcal;
    v.gobs = Arr.FOBS(k, ip);
    v.sigma = Arr.SIGM(k, ip);
    v.stl = Arr.REFS(k, 4, ip);
    // The magnetic interaction vector from the structure-factor vector.
    Interaction_Vector(cell, hv, v);
    if (mode == 1) w.group.emplace_back(k, v.m);
    // A negative observation marks a group member: its calculated value stays in sum and no
    // comparison is made yet. With members of 30 and 65 and a closing observation of 100, sum is
    // 95 and delta 5.
    if (v.gobs < 0.0f && groups) {
      if (group_first == 0) group_first = k;
      if (mode == 1) detail::List_Member(w, v);
      continue;
    }
    v.sum = sum;
    // The huge variance with z = 1 keeps the division for dsig defined when the observation is
    // left out and delta is set to 0.
    float delta = v.gobs - sum, z = 1.0f, var = 1.0e20f;
    v.mark = " Excl";
    const bool fund = v.ivk == 0;
    if (v.gobs >= pp.RMub * v.sigma && v.cod != 0) {
      ++observed;
      // Observations beyond the room of the plot arrays still enter the agreement factors.
      if (plot && n_plot < Dim.MaxPOINT) {
        ++n_plot;
        Arr.TXV(n_plot, ip) = v.stl;
        Arr.Y(n_plot, ip) = v.gobs;
        Arr.YC(n_plot, ip) = sum;
      }
      const float d1 = std::abs(delta),
                  d2 = std::abs(std::sqrt(std::max(v.gobs, 0.0f)) - std::sqrt(std::abs(sum)));
      s1 += d1;
      s2 += d2;
      (fund ? s1f : s1s) += d1;
      (fund ? s2f : s2s) += d2;
      var = Sxtal_Variance(ip, ph, k, v.gobs, sum, z);
      // Flipping ratios are measured from 1, the value for equal I+ and I-: a ratio of 1.2
      // contributes about 0.04 before weighting.
      const float o = flipping ? (v.gobs - 1.0f) * (v.gobs - 1.0f) : v.gobs * v.gobs;
      const float dc = z * delta * delta / var, dw = z * o / var;
      s3 += dc;
      wobs += dw;
      (fund ? s3f : s3s) += dc;
      (fund ? wobs_f : wobs_s) += dw;
      v.mark = "     ";
    } else {
      delta = 0.0f;
    }
    // The square of dsig is the term added to s3: delta 5 with var 4 and z 1 gives 2.5 here and
    // 6.25 there.
    v.dsig = delta * std::sqrt(z / var);
    if (mode == 0 && std::abs(v.dsig) > mx) {
      mx = std::abs(v.dsig);
      res.Max_Delta_Sigma = mx;
    }
    if (mode == 1) detail::List_Observation(w, v);
    // Cleared for rejected observations too; otherwise their calculated values would leak into the
    // next group.
    sum = 0.0f;
    group_first = 0;
    w.group.clear();
  }
  if (plot && ip == Pcr.Plot_Pattern) {
    Dim.NPTS[static_cast<std::size_t>(ip - 1)] = n_plot;
    int32_t c = cycle;
    console::Hooks.Update_Live_Plot(c);
  }
  if (mode == 1) detail::Finish_Final(w);

  Finish_Rfactors(ip, ph, mode, flipping, observed, sums);
  // Runs after the loop, once FOBS holds the simulated values, and in every mode.
  if (simulation) (void)Write_Int_File(ph, ip);
}

}  // namespace qd::single_crystal
