// The refinement analysis of a powder pattern: effective reflections,
// parameter classes, estimates of the sigma correction and the verdict, in
// the summary (unit 8) and the run-record file (unit 2).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/analysis.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/random/discrete.hpp"

namespace qd::final_output {

// Runs the analysis of one powder pattern as a fixed sequence of steps sharing one Analysis_Work
// record, each step reading what earlier ones left there. The caller's intensity sums are first
// turned into phase fractions in place, and the reflection pass and the phase table then take them
// as fractions. Point sums, parameter classes and effective reflection numbers are gathered before
// anything is printed. The writing steps also compute: the global one stores the width per step
// and the three ratio views, the phase one the degrees of freedom and chi-squares, which the sigma
// estimates and the verdict read afterwards.
bool Value_In_Range(float x, float a, float b) { return a <= x && x <= b; }

namespace {

constexpr int Summary = 8;
constexpr int Record = 2;

void Line(const std::string& text) { records::Write_Record(Summary, text); }
void Put(std::string_view format, std::initializer_list<records::Item> items) {
  records::Write_Formatted(Summary, format, items);
}

// A zero, infinite or NaN denominator gives 0, so an empty phase or pattern prints as 0 instead of
// spreading through the sums. The numerator is not tested.
float Ratio(float a, float b) { return b != 0.0f && std::isfinite(b) ? a / b : 0.0f; }
// Negative values and NaN both fail the comparison and give 0, so the square root is taken of
// positive numbers only.
float Root(float a) { return a > 0.0f ? std::sqrt(a) : 0.0f; }

// The number sits above the low 24 bits of the word, in three bits, and the sign is dropped first.
// A code of 3 * 2^24 + 7 gives 3, and so does its negative.
int32_t Wavelength_Of(int32_t code) { return (std::abs(code) / (1 << 24)) % 8; }

// The point of abscissa x in pattern p, kept inside 1..NPTS.
int32_t Point_Of(int32_t p, float x) {
  const int32_t n = Dim.NPTS[static_cast<std::size_t>(p - 1)];
  if (n < 1) return 1;
  const Pattern_Params& pat = Pattern(p);
  int32_t i = 1;
  if (Pattern(p).Equal_Step == 1) {
    // The 1.5 is 1 for the 1-based numbering plus 0.5 so that the cast rounds to the nearest
    // point. With Thmin 10, Step 0.5 and x 11.2 this is 2.4 + 1.5 = 3.9, hence point 3, at 11.0.
    const float f = (x - pat.Thmin) / pat.Step + 1.5f;
    // The value is clamped while still a float, because casting a float beyond the integer range
    // is undefined. A step of zero makes it non-finite and yields point 1.
    i = std::isfinite(f) ? static_cast<int32_t>(std::clamp(f, -1.0f, static_cast<float>(n) + 1.0f)) : 1;
  } else {
    // The span views n consecutive abscissas from point 1, so the points of one pattern have to
    // lie next to each other in TXV.
    i = vdl::numerics::Bisect_Index_R(std::span<const float>(&Arr.TXV(1, p), static_cast<std::size_t>(n)), n,
                                      x);
  }
  // Both branches may land just outside the data; an x before the first or after the last point
  // ends on that end point.
  return std::clamp(i, 1, n);
}

}  // namespace

// The position of reflection r of pattern p with its shifts; a neighbour
// of the reflection being counted leaves out the base zero of a
// time-of-flight pattern.
float Analysis_Position(int32_t r, int32_t p, bool counted) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  // Column 2 holds the stored position in the pattern's own x unit; column 4 feeds only the
  // quadratic shifts of units 1 and 2.
  const float t = Arr.REFS(r, 2, p), v = Arr.REFS(r, 4, p);
  float sh = 0.0f;
  if (pc.IXUNIT == 1) {
    sh = Pattern(p).Dtt2_Eff * v * v + (counted ? Irf(p).Zero_i : 0.0f);
  } else if (pc.IXUNIT == 2) {
    // The term divides by the square of v, so a zero v gets no shift instead of an infinite one.
    sh = v != 0.0f ? Pattern(p).Dtt2_Eff / (v * v) : 0.0f;
  } else {
    // The phase number indexes the parameter tables below, so a word that decodes outside
    // 1..Max_Phases is forced to the nearest valid phase.
    const int32_t ph = std::clamp(detail::Phase_Of_Word(Arr.IREFS(r, p)), 1, Max_Phases);
    // The cosine normally takes half the stored angle, but the full angle under Perp_Displacement;
    // the sine term takes the full angle in both cases. For t = 60 the cosine is taken at 30
    // degrees and the sine at 60.
    const float a = pc.Perp_Displacement ? t : t / 2.0f;
    const float deg = 3.14159265f / 180.0f;
    // The cosine and sine coefficients of the pattern and of the phase add up, so a displacement
    // may be refined in either place. The phase's own zero comes on top of the pattern zero added
    // in the return.
    sh = (Pattern_Value(Pat_SyCos, p) + Phase_Value(ph, Ph_SyCos, p)) * std::cos(a * deg) +
         Phase_Value(ph, Ph_Zero, p) +
         (Pattern_Value(Pat_SySin, p) + Phase_Value(ph, Ph_SySin, p)) * std::sin(t * deg);
  }
  return t + Pattern_Value(Pat_Zero, p) + sh;
}

namespace {

// What the steps of the analysis of one pattern hand on to the later ones.
struct Analysis_Work {
  // Pattern p with its control, its parameters, its statistics and its
  // points; the phases and the refined parameters analysed.
  int32_t p, nphase, nvaried;
  // These are references into the run state, not copies, so the record must not outlive the call
  // that builds it.
  const Pcr_Pattern& pc;
  const Pattern_Params& pat;
  const Pattern_Stats& st;
  int32_t npts;
  // The weighted R-factors, and per phase the width and position of its
  // sharpest reflection, its refined parameters by class, its reflections
  // and their effective number at the three levels.
  float wrb = 0.0f, wrf = 0.0f;
  // The per-phase arrays are indexed by ph - 1, whereas cls, seen and distinct further down are
  // indexed directly by the parameter number.
  std::array<float, Max_Phases> hmin{}, xsharp{};
  std::array<int32_t, Max_Phases> nint_ph{}, nprof_ph{}, nref_ph{};
  std::array<std::array<float, 3>, Max_Phases> enref_ph{};
  // The misfit of the four regions and the expected R-factors.
  std::array<float, 4> reg{};
  float exp_rp = 0.0f, exp_crp = 0.0f;
  // Per refined parameter (1..nvaried): its class, its appearances and its
  // appearances of another kind; the counts of the classes.
  std::vector<int32_t> cls{}, seen{}, distinct{};
  int32_t nglob = 0, nprof = 0, nint = 0;
  // Set once a refined parameter is classed through a preferred-orientation slot; only the verdict
  // reads it.
  bool po = false;
  // The counted reflections, the first and last of them, the sum of their
  // widths and their effective number at the three levels.
  int32_t nind = 0, first_r = 0, last_r = 0;
  float sum_h = 0.0f;
  std::array<float, 3> enref{};
  // The average width per step and the three views of the ratio of
  // effective reflections to intensity parameters.
  float per_step = 0.0f, pess = 0.0f, ecl = 0.0f, opt = 0.0f;
  // Per phase and level: the ratio, the degrees of freedom and the
  // chi-square of the integrated intensities.
  std::array<std::array<float, 3>, Max_Phases> ratio{}, dof{}, chi{};
};

// The sign of Irf is ignored, so -4 counts like 4.
bool Irf4(int32_t ph, int32_t p) { return std::abs(Phase_Pat(ph, p).Irf) == 4; }

// A phase that the phase tables list: contributing, and not of integrated
// intensities.
bool Listed(int32_t ph, int32_t p) { return Phase_Pat(ph, p).Contrib != 0 && !Irf4(ph, p); }

// Step 1: the phase fractions replace the observed intensity sums I; the
// weighted R-factors.
void Weigh_Phases(Analysis_Work& w, const Phase_Row& RB, const Phase_Row& RF, Phase_Row& I) {
  // The total has to be complete before the second loop starts, because that loop overwrites the
  // sums it is made of.
  float total = 0.0f;
  for (int32_t ph = 1; ph <= w.nphase; ++ph)
    if (!Irf4(ph, w.p)) total += I[static_cast<std::size_t>(ph - 1)];
  for (int32_t ph = 1; ph <= w.nphase; ++ph) {
    if (Irf4(ph, w.p)) continue;
    const auto j = static_cast<std::size_t>(ph - 1);
    // Start value for the minimum search of the reflection pass; a phase without a counted
    // reflection keeps it. Phases skipped above keep 0, which no positive width undercuts, so
    // their xsharp stays 0.
    w.hmin[j] = 1000.0f;
    // Sums of 300 and 100 become 0.75 and 0.25; with Bragg factors of 4 and 8 the weighted average
    // is then 0.75 * 4 + 0.25 * 8 = 5.
    I[j] = Ratio(I[j], total);
    w.wrb += I[j] * RB[j];
    w.wrf += I[j] * RF[j];
  }
}

// Steps 2-3: the Poisson deviations of the used points and the misfit of
// the four regions.
void Sum_Point_Deviations(Analysis_Work& w) {
  const int32_t p = w.p;
  const int32_t maxr = Dim.MaxREFLX;
  // Seeding must precede the first draw. Even with a fixed seed the expected R-factors repeat only
  // while the same points are visited in the same order, since every used point makes one draw.
  console::Set_Random_Seed_Con(Analysis_Seed);
  std::vector<std::pair<int32_t, int32_t>> excluded;
  // The region limits are turned into point numbers once, before the loop; both end points belong
  // to the excluded range.
  for (int32_t j = 0; j < w.pc.NEXCRG && j < Max_Excluded; ++j)
    excluded.emplace_back(Point_Of(p, w.pat.Excl_Low[static_cast<std::size_t>(j)]),
                          Point_Of(p, w.pat.Excl_High[static_cast<std::size_t>(j)]));
  float deviation = 0.0f;
  // Integer division leaves the remainder to the last region: 10 points give a quarter of 2 and
  // the regions 1-2, 3-4, 5-6 and 7-10.
  const int32_t quarter = w.npts / 4;
  for (int32_t i = 1; i <= w.npts; ++i) {
    // KR packs the range of reflections contributing to point i. A value of 0 drops the point
    // unless All_Points_Flag is set; a value equal to maxr drops it either way.
    const int64_t k = profile_cw::KR(i, p);
    if ((!All_Points_Flag && k == 0) || k == maxr) continue;
    if (std::any_of(excluded.begin(), excluded.end(), [&](auto e) { return e.first <= i && i <= e.second; }))
      continue;
    const float y = Arr.Y(i, p);
    // The factor that brings an intensity back to the scale of raw counts. With y = 50 and a
    // variance of 25 it is 2, so the draw has mean 100; a draw of 90 then deviates by |50 - 90 /
    // 2| = 5.
    float g = Ratio(y, Arr.VAR(i, p));
    // A tiny, negative or NaN factor is replaced by 1, which treats y itself as the count and
    // keeps the division by g below finite.
    if (g < 1.0e-4f || !std::isfinite(g)) g = 1.0f;
    const int32_t n = vdl::random::Random_Poisson(y * g);
    deviation += std::fabs(y - static_cast<float>(n) / g);
    const int32_t r = i <= quarter ? 0 : i <= 2 * quarter ? 1 : i <= 3 * quarter ? 2 : 3;
    // The residuals are summed with their sign, so a region where the model is too high in places
    // and too low in others can still come out near 0.
    w.reg[static_cast<std::size_t>(r)] += y - Arr.YC(i, p);
  }
  // The same deviation is divided by the observed sum with and without background, so the two
  // expected factors differ only in their denominator.
  w.exp_rp = 100.0f * Ratio(deviation, w.st.Sum_Yobs_B);
  w.exp_crp = 100.0f * Ratio(deviation, w.st.Sum_Ynet_B);
}

// Steps 4-5: the class of every refined parameter (1 global, 2 and 3
// profile, 4 intensity), counted per phase, then its appearances and the
// appearances of another kind than its class.
void Classify_Parameters(Analysis_Work& w) {
  const int32_t p = w.p, nphase = w.nphase, nvaried = w.nvaried;
  // One extra element lets the parameter number serve as the index; element 0 stays unused. A
  // class of 0 means that no slot carrying the number was found.
  w.cls.assign(static_cast<std::size_t>(nvaried) + 1, 0);
  w.seen.assign(w.cls.size(), 0);
  w.distinct.assign(w.cls.size(), 0);
  for (int32_t k = 1; k <= nvaried; ++k) {
    auto& c = w.cls[static_cast<std::size_t>(k)];
    // The search order decides the class: pattern slots first, then phase by phase the phase
    // slots, the propagation vectors and the atoms. The first hit wins, so a parameter shared by a
    // profile slot of phase 1 and an atom of phase 2 gets class 2 and is counted once, for phase
    // 1.
    for (int32_t l = 1; l <= Pattern_Slots && c == 0; ++l)
      if (Pattern_Param_No(l, p) == k) c = 1;
    if (c == 1) {
      ++w.nglob;
      continue;
    }
    for (int32_t ph = 1; ph <= nphase && c == 0; ++ph) {
      const auto j = static_cast<std::size_t>(ph - 1);
      // The two preferred-orientation slots change intensities rather than the profile, so they
      // are classed 4 with the atom parameters although they sit among the phase slots.
      for (int32_t s = 1; s <= Phase_Slots && c == 0; ++s)
        if (Phase_Param_No(ph, s, p) == k) c = s == Ph_Pref1 || s == Ph_Pref2 ? 4 : 2;
      if (c == 4) {
        ++w.nint_ph[j], ++w.nint;
        w.po = true;
        break;
      }
      if (c == 2) {
        ++w.nprof_ph[j], ++w.nprof;
        break;
      }
      const Phase_Control& phc = Phase(ph);
      for (int32_t r = 0; r < phc.Nvk && r < Max_Kvectors && c == 0; ++r)
        for (int32_t q = 0; q < 3; ++q)
          if (phc.Prop_Vector_Param_No[static_cast<std::size_t>(r)][static_cast<std::size_t>(q)] == k) c = 3;
      if (c == 3) {
        ++w.nprof_ph[j], ++w.nprof;
        break;
      }
      // The atoms of a phase occupy one consecutive run starting at First_Atom, bounded here by
      // the table size as well as by Nat.
      const int32_t first = First_Atom(ph);
      for (int32_t a = first; a < first + phc.Nat && a <= Max_Atoms && c == 0; ++a)
        for (int32_t s = 1; s <= Atom_Slots; ++s)
          if (Atom_Param_No(a, s) == k) c = 4;
      if (c == 4) ++w.nint_ph[j], ++w.nint;
    }
  }
  // Unlike the search above, this pass visits every slot to count repeats. The kinds handed in
  // must match the classes assigned above, otherwise a parameter used once would count as distinct
  // from itself.
  auto slot = [&](int32_t k, int32_t kind) {
    // Slots whose number lies outside 1..nvaried, such as 0, are not counted.
    if (k < 1 || k > nvaried) return;
    const auto u = static_cast<std::size_t>(k);
    ++w.seen[u];
    // A number found in one pattern slot and one atom slot has class 1, is seen twice and has one
    // distinct appearance.
    if (kind != w.cls[u]) ++w.distinct[u];
  };
  for (int32_t l = 1; l <= Pattern_Slots; ++l) slot(Pattern_Param_No(l, p), 1);
  for (int32_t ph = 1; ph <= nphase; ++ph) {
    for (int32_t s = 1; s <= Phase_Slots; ++s)
      slot(Phase_Param_No(ph, s, p), s == Ph_Pref1 || s == Ph_Pref2 ? 4 : 2);
    const Phase_Control& phc = Phase(ph);
    for (int32_t r = 0; r < phc.Nvk && r < Max_Kvectors; ++r)
      for (int32_t q = 0; q < 3; ++q)
        slot(phc.Prop_Vector_Param_No[static_cast<std::size_t>(r)][static_cast<std::size_t>(q)], 3);
    const int32_t first = First_Atom(ph);
    for (int32_t a = first; a < first + phc.Nat && a <= Max_Atoms; ++a)
      for (int32_t s = 1; s <= Atom_Slots; ++s) slot(Atom_Param_No(a, s), 4);
  }
}

// Step 6: the reflection pass, counting the reflections outside the
// excluded regions and their effective number at three levels of overlap,
// over all and per phase, with the sharpest reflection of every phase.
void Count_Effective_Reflections(Analysis_Work& w, const Phase_Row& I) {
  const int32_t p = w.p, nphase = w.nphase;
  const int32_t maxr = Dim.MaxREFLX;
  int32_t nr = 0;
  // The list length is summed over all phases of the run, not just the nphase analysed, and then
  // cut to the table size. Reflections of phases beyond nphase are sorted out inside the loop.
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) nr += Phase_Pat(ph, p).Nrefl_Phase;
  nr = std::min(nr, maxr);
  // Half-widths of the overlap window in units of the reflection's own width, from the widest to
  // the narrowest. The order is fixed by the users of enref: index 0 is the pessimistic view, 1
  // the eclectic and 2 the optimistic.
  constexpr std::array<float, 3> level{1.0f, 0.5f, 0.25f};
  for (int32_t r = 1; r <= nr; ++r) {
    const float h = Arr.REFS(r, 1, p), x = Analysis_Position(r, p, true);
    // With Peak_Range_Factor at 0 this margin vanishes and only reflections centred inside an
    // excluded region are left out.
    const float e = w.pat.Wdt * Peak_Range_Factor * h;
    bool skip = false;
    for (int32_t j = 0; j < w.pc.NEXCRG && j < Max_Excluded; ++j)
      skip = skip || (w.pat.Excl_Low[static_cast<std::size_t>(j)] - e <= x &&
                      x <= w.pat.Excl_High[static_cast<std::size_t>(j)] + e);
    // A listed peak past either end of the data, whose tail alone reaches
    // into them, is no reflection the pattern measures.
    if (x < w.pat.Thmin || x > w.pat.Thmax) continue;
    if (skip || Wavelength_Of(Arr.IREFS(r, p)) != 1) continue;
    // The overall count, width sum and first and last reflection are taken before the phase check
    // below, so they may cover more reflections than the per-phase counts together.
    ++w.nind;
    w.sum_h += h;
    if (w.first_r == 0) w.first_r = r;
    w.last_r = r;
    const int32_t ph = detail::Phase_Of_Word(Arr.IREFS(r, p));
    if (ph < 1 || ph > nphase) continue;
    const auto j = static_cast<std::size_t>(ph - 1);
    // The strict comparison keeps the first of several equally sharp reflections. The position
    // recorded is the stored one, without the shifts used for the overlap test.
    if (h < w.hmin[j]) {
      w.hmin[j] = h;
      w.xsharp[j] = Arr.REFS(r, 2, p);
    }
    ++w.nref_ph[j];
    // The point nearest the reflection tells which reflections contribute there, which limits the
    // neighbour search to that range instead of the whole list.
    const int64_t k = profile_cw::KR(Point_Of(p, x), p);
    // The range is packed in base maxr, first reflection in the low digit and last in the next.
    // With maxr = 1000 a value of 45012 means reflections 12 to 45. A low digit of 0 is read as 1,
    // and the tests on maxr prevent a division by zero.
    const int64_t lo = maxr > 0 && k % maxr != 0 ? k % maxr : 1;
    const int64_t hi = maxr > 0 ? std::min<int64_t>((k / maxr) % maxr, nr) : 0;
    std::array<float, 3> s{}, t{};
    for (auto r2 = static_cast<int32_t>(std::max<int64_t>(lo, 1)); r2 <= hi; ++r2) {
      if (Wavelength_Of(Arr.IREFS(r2, p)) != 1) continue;
      const int32_t ph2 = detail::Phase_Of_Word(Arr.IREFS(r2, p));
      if (ph2 < 1 || ph2 > nphase) continue;
      const float x2 = Analysis_Position(r2, p, false);
      for (std::size_t q = 0; q < 3; ++q) {
        // The windows are nested, so a neighbour inside the narrowest also counts in the wider
        // ones; the effective number therefore does not fall from level 1.00 to 0.25.
        if (!Value_In_Range(x2, x - level[q] * h, x + level[q] * h)) continue;
        s[q] += I[static_cast<std::size_t>(ph2 - 1)];
        // s gathers neighbours of all analysed phases, t only those of the reflection's own phase,
        // so the per-phase numbers ignore overlap between phases.
        if (ph2 == ph) t[q] += I[j];
      }
    }
    for (std::size_t q = 0; q < 3; ++q) {
      w.enref[q] += I[j] / std::max(s[q], 1.0f);
      w.enref_ph[j][q] += I[j] / std::max(t[q], 1.0f);
    }
  }
}

// Steps 7-9: the widths, the range of the reflections and the ratios,
// written as the global indicators (with their run records).
void Write_Global_Indicators(Analysis_Work& w) {
  const int32_t p = w.p;
  const float hav = Ratio(w.sum_h, static_cast<float>(w.nind));
  if (w.pat.Equal_Step == 1)
    w.per_step = Ratio(hav, w.pat.Step);
  else if (w.npts >= 2)
    w.per_step = Ratio(hav * static_cast<float>(w.npts - 1), Arr.TXV(w.npts, p) - Arr.TXV(1, p));
  // First and last refer to the order of the reflection list, not to the smallest and largest
  // position; without any counted reflection both are 0.
  const float xf = w.first_r > 0 ? Arr.REFS(w.first_r, 2, p) : 0.0f;
  const float xl = w.last_r > 0 ? Arr.REFS(w.last_r, 2, p) : 0.0f;
  // Converts a position to s = 1/d for the unit of the pattern. In the angular case x is 2theta in
  // degrees, and dividing by 360 yields theta in radians: x = 60 with a wavelength of 2 gives 2 *
  // 0.5 / 2 = 0.5, so d = 2.
  auto s_of = [&](float x) {
    if (w.pc.IXUNIT == 1) return Ratio(w.pat.Dtt1_Eff, x);
    if (w.pc.IXUNIT == 2) return Ratio(x, w.pat.Dtt1_Eff);
    return Ratio(2.0f * std::sin(x * 3.14159265f / 360.0f), w.pat.Lambda1);
  };
  const float sf = s_of(xf), sl = s_of(xl);
  const float df = Ratio(1.0f, sf), dl = Ratio(1.0f, sl);
  // With no intensity parameter refined the divisor is 1, and the ratios equal the effective
  // numbers themselves.
  const float n_int = std::max(static_cast<float>(w.nint), 1.0f);
  w.pess = w.enref[0] / n_int, w.ecl = w.enref[1] / n_int, w.opt = w.enref[2] / n_int;
  const std::array<float, 4>& reg = w.reg;
  const std::array<float, 3>& enref = w.enref;

  const std::string dash = "       ----------------------------------------------------";
  Line("");
  Line("");
  Line(dash);
  Put("(a,i2,a)", {"       -    ANALYSIS OF THE REFINEMENT FOR PATTERN # ", p, "   -"});
  Line(dash);
  Line("");
  Line("");
  Line(" => GLOBAL INDICATORS:");
  Line("");
  Line("    The first and last reflections appears at:");
  Put("(a,2f14.3)", {"    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) => ", xf, xl});
  Put("(a,2f10.4)", {"    s (angstroms-1) => ", sf, sl});
  Put("(a,2f10.4)", {"    D (angstroms  ) => ", df, dl});
  Put("(a,2f10.4)", {"    sin(theta/lamb) => ", Ratio(0.5f, df), Ratio(0.5f, dl)});
  Put("(a,2f10.4)", {"    Q (angstroms-1) => ", 6.2831853f * sf, 6.2831853f * sl});
  Line("");
  Put("(a,f8.4,a,f8.4)", {"    The average FWHM is: ", hav, "  Fwhm(av)/step = ", w.per_step});
  Line("");
  Put("(a,4f11.2,a)", {" => Sum(Yiobs-Yical): ", reg[0], reg[1], reg[2], reg[3], " <- Four regions"});
  Put("(a,f11.2)", {"            Total ->  ", reg[0] + reg[1] + reg[2] + reg[3]});
  Line("");
  Put("(a,f8.2,a,f8.2)", {"  Expected Rp (background uncorrected): ", w.exp_rp, " Observed-> ", w.st.Rp_B});
  Put("(a,f8.2,a,f8.2)",
      {"  Expected cRp(background   corrected): ", w.exp_crp, " Observed-> ", w.st.Rp_Net_B});
  Put("(a,f8.2)", {"  -> Ratio Rp/Exp=cRp/cExp: ", Ratio(w.st.Rp_B, w.exp_rp)});
  Put("(a,f8.2)", {"  Weighted Average Bragg R-factor: ", w.wrb});
  Put("(a,f8.2)", {"  Weighted Average      RF-factor: ", w.wrf});
  Put("(a,f8.2)", {"  Reduced Chi-square : ", w.st.Chi2_B});
  Line("");
  Put("(a,i6)", {" => Total number of \"independent\" reflections: ", w.nind});
  Line("    Effective number (account for resolution) of reflections: ");
  Put("(a,f6.1)", {"                      at level p=1.00  :", enref[0]});
  Put("(a,f6.1)", {"                      at level p=0.50  :", enref[1]});
  Put("(a,f6.1)", {"                      at level p=0.25  :", enref[2]});
  Line("");
  Line("    A reflection contributes as x/(x+nearest), where \"x\"  ");
  Line("    is the fraction of the total area of the current phase and ");
  Line("   \"nearest\" is the number of adjacent reflections verifying the formula:");
  Line("");
  Line("    Postn-p*FWHM <= Postn(adjacent) <= Postn+p*FWHM ");
  Line("");
  Line("   \"nearest\" is weighted by the corresponding \"x(s)\" ");
  Line("");
  Put("(a,i6)", {" =>             Number of global  refined parameters: ", w.nglob});
  Put("(a,i6)", {"                Number of profile refined parameters: ", w.nprof});
  Put("(a,i6)", {"    Number of intensity-affecting refined parameters: ", w.nint});
  Line("      (Preferred orientation belongs to this class)   ");
  Line("");
  Line(" => (Effective Number of reflections)/(Number of intensity parameters)= refni");
  Put("(a,f6.1)", {"      Ratio ( Optimistic view,p=0.25): ", w.opt});
  Put("(a,f6.1)", {"      Ratio (Pessimistic view,p=1.00): ", w.pess});
  Put("(a,f6.1)", {"      Ratio (   Eclectic view,p=0.50): ", w.ecl});
  // The run-record lines repeat printed results behind a short tag. They are written only when
  // JCIL is positive.
  if (Pcr.JCIL > 0) {
    records::Write_Formatted(Record, "(a,2f8.3)", {"EXRP ", w.exp_rp, Ratio(w.st.Rp_B, w.exp_rp)});
    records::Write_Formatted(Record, "(a,i5,3f8.2)", {"REFL ", w.nind, enref[0], enref[1], enref[2]});
    records::Write_Formatted(Record, "(a,3i5)", {"REFP ", w.nglob, w.nprof, w.nint});
    records::Write_Formatted(Record, "(a,3f8.2)", {"SOLV ", w.pess, w.ecl, w.opt});
  }
}

// Steps 10-11: per phase, its sharpest reflection, its ratios and the
// chi-square of its integrated intensities, written as the phase
// indicators.
void Write_Phase_Indicators(Analysis_Work& w, const Phase_Row& C, const Phase_Row& I) {
  const int32_t p = w.p;
  Line("");
  Line(" => PHASE DEPENDENT INDICATORS:");
  Line("");
  Line(" => Positions and FWHM of the sharpest reflection");
  Line("");
  Line("     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)");
  Line("");
  for (int32_t ph = 1; ph <= w.nphase; ++ph) {
    if (!Listed(ph, p)) continue;
    const auto j = static_cast<std::size_t>(ph - 1);
    const float x = w.xsharp[j], h = w.hmin[j];
    float q = 0.0f, dq = 0.0f, dd = 0.0f;
    if (w.pc.IXUNIT == 1 || w.pc.IXUNIT == 2) {
      q = w.pc.IXUNIT == 1 ? 6.2831853f * Ratio(w.pat.Dtt1_Eff, x) : 6.2831853f * Ratio(x, w.pat.Dtt1_Eff);
      // q is proportional to x or to 1/x here, so its relative width equals that of the position
      // and dq = q * h / x.
      dq = Ratio(h * q, x);
      dd = 100.0f * Ratio(h, x);
    } else if (w.pc.IXUNIT == 0) {
      const float half = x * 3.14159265f / 360.0f;
      q = Ratio(12.566371f * std::sin(half), w.pat.Lambda1);
      // The width of q = 4 pi sin(theta) / lambda for a width h of 2theta in degrees: the
      // derivative is 2 pi cos(theta) / lambda, and 2 pi times pi / 180 gives 0.1096622.
      dq = Ratio(0.1096622f * h * std::cos(half), w.pat.Lambda1);
      dd = 100.0f * Ratio(dq, q);
    }
    // A shell at radius q holds about V * q^2 / (2 pi^2) reciprocal lattice points per unit of q.
    // Dividing that density by Nsym and inverting it gives the spacing, with 2 pi^2 = 19.739208.
    const float delta = Ratio(static_cast<float>(Phase(ph).Nsym) * 19.739208f,
                              Phase_Pat(ph, p).Phase_Cell_Volume[0] * q * q);
    Put("(i8,2x,f9.2,f9.4,f9.4,2f9.5,f7.3)", {ph, x, h, q, dq, delta, dd});
    const float ni = std::max(static_cast<float>(w.nint_ph[j]), 1.0f);
    for (std::size_t l = 0; l < 3; ++l) {
      w.ratio[j][l] = w.enref_ph[j][l] / ni;
      // An effective number of 40.5 with 12 intensity parameters leaves 28.5 degrees of freedom; 5
      // with 12 would be negative and is raised to 1, so the chi-square below has a positive
      // divisor.
      w.dof[j][l] = std::max(1.0f, w.enref_ph[j][l] - static_cast<float>(w.nint_ph[j]));
      w.chi[j][l] = C[j] / w.dof[j][l];
    }
  }
  Line("");
  Line("   Q ,DQ(FWHM in Q-space) and Delta are given in 1/angstroms");
  Line(" Delta is the expected step between consecutive reflections at Q");
  Line("");
  Line(" Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)");
  Line("                                         R:p=1  R:p=1/2  R:p=1/4");
  for (int32_t ph = 1; ph <= w.nphase; ++ph) {
    if (!Listed(ph, p)) continue;
    const auto j = static_cast<std::size_t>(ph - 1);
    const std::array<float, 3>& e = w.enref_ph[j];
    Put("(1x,i5,f8.2,3i8,3f8.2)",
        {ph, 100.0f * I[j], w.nint_ph[j], w.nprof_ph[j], w.nref_ph[j], e[0], e[1], e[2]});
    Put("(38x,3f8.2)", {w.ratio[j][0], w.ratio[j][1], w.ratio[j][2]});
  }
  Line("  Where:");
  Line("  %Cont: percentage of the total integrated intensity (100x)");
  Line(" Nintdp: Number of intensity-affecting refined parameters");
  Line(" Nprofp: Number of profile refined parameters");
  Line("   Nref: Number \"independent\" contributing reflections");
  Line("  Enref: Effective Number of reflections for each p-value");
  Line("R:p=1/n: Ratio Enref(Effective)/Nintdp <- \"Solvability Index\" ");
  Line("");
}

// Step 12: the estimates of SCOR, the correction of the standard
// deviations (Berar's, Pawley's and the modified Scott's formulas).
void Write_Sigma_Estimates(const Analysis_Work& w) {
  const int32_t p = w.p;
  const float chi2 = w.st.Chi2_B;
  const float base = static_cast<float>(w.nglob + w.nprof - w.st.N_Bragg) + w.st.Sum_W_Diff2_B;
  // The base is cut to a whole number for Scott's formula. A non-finite base becomes 0, which
  // makes the estimates 1 wherever the denominator is not 0.
  const float n_scott = std::isfinite(base) ? std::trunc(std::clamp(base, -2.0e9f, 2.0e9f)) : 0.0f;
  std::array<float, 3> scott{};
  for (std::size_t l = 0; l < 3; ++l) {
    const float den = w.enref[l] - static_cast<float>(w.nint);
    // With n_scott = 200 and 50 effective reflections more than parameters this is 200 / 50 + 1 =
    // 5. The denominator goes negative when parameters outnumber effective reflections, hence the
    // absolute value; at exactly 0 the estimate is written as 0.
    scott[l] = den != 0.0f ? std::fabs(n_scott / den + 1.0f) : 0.0f;
  }
  Line("");
  Line(" => ANALYSIS OF STANDARD DEVIATIONS");
  Line("");
  for (int32_t ph = 1; ph <= w.nphase; ++ph) {
    if (!Listed(ph, p)) continue;
    const auto j = static_cast<std::size_t>(ph - 1);
    Put("(a,i2,a,3f8.2)", {"    Phase: ", ph, " Degrees of freedom for p=1, 1/2, 1/4: ", w.dof[j][0],
                           w.dof[j][1], w.dof[j][2]});
    Put("(2a,3f8.2)",
        {"             ", " Chi2 based on integrated intensities: ", w.chi[j][0], w.chi[j][1], w.chi[j][2]});
  }
  Put("(2a,3f8.2)",
      {"             ", " Calculated with Scott'S FORMULA     : ", scott[0], scott[1], scott[2]});
  Line("");
  Line(" => Standard deviations concern the PRECISION of parameters and");
  Line("    represent ACCURACY only if there is no systematic errors");
  Line("    A better estimate of the accuracy of structural parameters");
  Line("    is obtained multiplying sigmas by the parameter SCOR");
  Put("(a,f8.4,a)", {" -> SCOR = ", w.st.Scor, " { Berar'S FORMULA}"});
  // Pawley's estimate is the root of the mean width counted in steps: 9 steps per width give a
  // factor of 3.
  Put("(a,f8.4,a)", {" -> SCOR = ", Root(w.per_step), " {Pawley'S FORMULA}"});
  if (Pcr.JCIL > 0) records::Write_Formatted(Record, "(a,f10.4)", {"SCOR ", w.st.Scor});
  Line(" -> Application of modified Scott'S FORMULA");
  for (int32_t ph = 1; ph <= w.nphase; ++ph) {
    // The test is wider than Listed: a phase that does not contribute still gets its line here,
    // with zeros, because its chi-squares were never filled.
    if (Irf4(ph, p)) continue;
    const auto j = static_cast<std::size_t>(ph - 1);
    // The phase's integrated-intensity chi-square relative to that of the profile: 8 against 2
    // gives a factor of 2.
    const std::array<float, 3> m{Root(Ratio(w.chi[j][0], chi2)), Root(Ratio(w.chi[j][1], chi2)),
                                 Root(Ratio(w.chi[j][2], chi2))};
    Put("(a,3f8.4)", {"    SCOR(p=1,1/2,1/4) = ", m[0], m[1], m[2]});
    if (Pcr.JCIL > 0) records::Write_Formatted(Record, "(a,i1,2x,3f8.2)", {"SCOR", ph, m[0], m[1], m[2]});
  }
  Put("(a,3f8.4)", {"    SCOR(expected Si) = ", Root(Ratio(scott[0], chi2)), Root(Ratio(scott[1], chi2)),
                    Root(Ratio(scott[2], chi2))});
  Line("   Warning! Do not take into account Scott'S SCOR");
  Line("            These indicators are under test....");
}

// Step 13: the parameters met in several places, and the verdict from the
// chi-square, the average Bragg R-factor and the warnings.
void Write_Correlations_And_Verdict(const Analysis_Work& w) {
  const float chi2 = w.st.Chi2_B;
  const float wrb = w.wrb;
  Line("");
  Line(" => ANALYSIS OF CORRELATED PARAMETERS ");
  Line("");
  int32_t correlated = 0, warnings = 0;
  for (int32_t k = 1; k <= w.nvaried; ++k) {
    // One appearance is the normal case; only a number carried by two or more slots ties
    // parameters together.
    if (w.seen[static_cast<std::size_t>(k)] <= 1) continue;
    ++correlated;
    Put("(a,i4,a,i4,a)",
        {"  -> The parameter: ", k, " appears", w.seen[static_cast<std::size_t>(k)], " times"});
  }
  Put("(a,i4)", {"  -> The number of correlated parameters is :", correlated});
  Line("");
  for (int32_t k = 1; k <= w.nvaried; ++k) {
    if (w.distinct[static_cast<std::size_t>(k)] <= 0) continue;
    // The weight of 4 lets a single such parameter pass the threshold of 3 for the general warning
    // below and rule out all the favourable closing lines.
    warnings += 4;
    Put("(a,i4,a)", {" => WARNING!!!  Parameter: ", k, " -> correlation of distinct kind"});
  }
  auto lines = [](std::initializer_list<const char*> texts) {
    for (const char* t : texts) Line(t);
  };
  // Codes for the closing sentence, v for a good Bragg factor and u for a poorer one. At most one
  // of them becomes non-zero, and with both at 0 no closing sentence is written.
  int32_t v = 0, u = 0;
  if (chi2 < 0.9f) {
    lines({" => WARNING!:", "  Reduced Chi-square  TOO LOW, probably the standard deviations",
           "  of the data are not correct and/or you are using an excessive", "  number of parameters"});
    ++warnings;
  }
  if (w.po && std::abs(w.pc.JOBTYP) == 1) {
    lines({" => WARNING!:", "  Are you really dealing with a preferred orientation problem?"});
    ++warnings;
  }
  if (chi2 > 10.0f) {
    // A high chi-square with a good Bragg factor is reported but not added to the warnings; v and
    // u stay 0, so no closing sentence follows.
    if (wrb < 8.0f) {
      lines({" => WARNING!:", "  Reduced Chi-square  TOO HIGH, the model is probably good but",
             "  the residuals are dominated by systematic errors in profile."});
      if (wrb > 5.0f) Line("  Try to improve the peak shape model!");
    } else {
      lines({" => WARNING!:", "  Reduced Chi-square and average R-Bragg are TOO HIGH",
             "  the model should be improved  "});
      ++warnings;
    }
  } else if (wrb < 5.0f) {
    // A chi-square of 2 earns 10 and one of 4 earns 5; exactly 3 matches neither comparison and
    // falls to 1.
    v = chi2 < 3.0f ? 10 : chi2 > 3.0f ? 5 : 1;
  } else if (wrb < 8.0f) {
    v = 1;
  } else if (wrb < 15.0f) {
    u = chi2 < 3.0f ? 5 : 1;
  } else {
    u = 1;
  }
  if (w.ecl < 4.0f) {
    lines({" => WARNING!:", "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint",
           "  your intensity-affecting parameters could be rather inaccurate !"});
    ++warnings;
  }
  // The warnings gathered so far gate the verdict, so these lines must stay after all the tests.
  // The best verdict tolerates no warning at all, the others tolerate one.
  if (warnings > 3) Line(" => Please, check carefully what are you doing!");
  if (warnings < 2 && v == 1) Line(" => Your refinement could still be improved!");
  if (warnings < 2 && v == 5) Line(" => Your refinement seems to be rather good!");
  if (warnings < 1 && v == 10) Line(" => Your refinement seems to be very good!");
  if (warnings < 2 && u == 1)
    lines({" => Your Chi-square is NOT HIGH but the model could be improved",
           "    if the statistic is good enough!"});
  if (warnings < 2 && u == 5)
    lines({" => Chi-square is LOW but the HIGH R-Bragg factor can be due to",
           "    a bad structural model and/or a rather poor statistic"});
}

}  // namespace

void Write_Refinement_Analysis(int32_t p, int32_t nphase, int32_t nvaried, const Phase_Row& C,
                               const Phase_Row& RB, const Phase_Row& RF, Phase_Row& I) {
  // The record binds to the tables of pattern p, which is 1-based and must be valid. The phase
  // count is limited to the size of the per-phase arrays.
  Analysis_Work w{.p = p,
                  .nphase = std::clamp(nphase, 0, Max_Phases),
                  .nvaried = std::max(nvaried, 0),
                  .pc = Pcr_Pat(p),
                  .pat = Pattern(p),
                  .st = Stats[static_cast<std::size_t>(p - 1)],
                  .npts = Dim.NPTS[static_cast<std::size_t>(p - 1)]};
  Weigh_Phases(w, RB, RF, I);
  Sum_Point_Deviations(w);
  Classify_Parameters(w);
  Count_Effective_Reflections(w, I);
  // Must follow the classification and the reflection pass, whose counts it divides, and precede
  // the sigma estimates and the verdict, which use per_step and ecl.
  Write_Global_Indicators(w);
  Write_Phase_Indicators(w, C, I);
  Write_Sigma_Estimates(w);
  Write_Correlations_And_Verdict(w);
}

}  // namespace qd::final_output
