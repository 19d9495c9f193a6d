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
#include "qd/final_output/final_output.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/random/discrete.hpp"

namespace qd::final_output {

bool Value_In_Range(float x, float a, float b) { return a <= x && x <= b; }

namespace {

constexpr int Summary = 8;
constexpr int Record = 2;

void Line(const std::string& text) { records::Write_Record(Summary, text); }
void Put(std::string_view format, std::initializer_list<records::Item> items) {
  records::Write_Formatted(Summary, format, items);
}

float Ratio(float a, float b) { return b != 0.0f && std::isfinite(b) ? a / b : 0.0f; }
float Root(float a) { return a > 0.0f ? std::sqrt(a) : 0.0f; }

int32_t Wavelength_Of(int32_t code) { return (std::abs(code) / (1 << 24)) % 8; }

// The point of abscissa x in pattern p, kept inside 1..NPTS.
int32_t Point_Of(int32_t p, float x) {
  const int32_t n = Dim.NPTS[static_cast<std::size_t>(p - 1)];
  if (n < 1) return 1;
  const Pattern_Params& pat = Pattern(p);
  int32_t i = 1;
  if (Pattern(p).Equal_Step == 1) {
    const float f = (x - pat.Thmin) / pat.Step + 1.5f;
    i = std::isfinite(f) ? static_cast<int32_t>(std::clamp(f, -1.0f, static_cast<float>(n) + 1.0f)) : 1;
  } else {
    i = vdl::numerics::Bisect_Index_R(std::span<const float>(&Arr.TXV(1, p), static_cast<std::size_t>(n)), n,
                                      x);
  }
  return std::clamp(i, 1, n);
}

}  // namespace

// The position of reflection r of pattern p with its shifts; a neighbour
// of the reflection being counted leaves out the base zero of a
// time-of-flight pattern.
float Analysis_Position(int32_t r, int32_t p, bool counted) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  const float t = Arr.REFS(r, 2, p), v = Arr.REFS(r, 4, p);
  float sh = 0.0f;
  if (pc.IXUNIT == 1) {
    sh = Pattern(p).Dtt2_Eff * v * v + (counted ? Irf(p).Zero_i : 0.0f);
  } else if (pc.IXUNIT == 2) {
    sh = v != 0.0f ? Pattern(p).Dtt2_Eff / (v * v) : 0.0f;
  } else {
    const int32_t ph = std::clamp(detail::Phase_Of_Word(Arr.IREFS(r, p)), 1, Max_Phases);
    const float a = pc.Perp_Displacement ? t : t / 2.0f;
    const float deg = 3.14159265f / 180.0f;
    sh = (Pattern_Value(2, p) + Phase_Value(ph, 96, p)) * std::cos(a * deg) + Phase_Value(ph, 95, p) +
         (Pattern_Value(3, p) + Phase_Value(ph, 97, p)) * std::sin(t * deg);
  }
  return t + Pattern_Value(1, p) + sh;
}

void Write_Refinement_Analysis(int32_t p, int32_t nphase, int32_t nvaried, const Phase_Row& C,
                               const Phase_Row& RB, const Phase_Row& RF, Phase_Row& I) {
  nphase = std::clamp(nphase, 0, Max_Phases);
  nvaried = std::max(nvaried, 0);
  const auto ip = static_cast<std::size_t>(p - 1);
  const Pcr_Pattern& pc = Pcr_Pat(p);
  const Pattern_Params& pat = Pattern(p);
  const Pattern_Stats& st = Stats[ip];
  const int32_t npts = Dim.NPTS[ip];
  const int32_t maxr = Dim.MaxREFLX;
  auto irf4 = [&](int32_t ph) { return Phase_Pat(ph, p).Irf == 4; };

  // 1. Phase fractions and the weighted R-factors.
  float total = 0.0f, wrb = 0.0f, wrf = 0.0f;
  std::array<float, Max_Phases> hmin{}, xsharp{};
  std::array<int32_t, Max_Phases> nint_ph{}, nprof_ph{}, nref_ph{};
  std::array<std::array<float, 3>, Max_Phases> enref_ph{};
  for (int32_t ph = 1; ph <= nphase; ++ph)
    if (!irf4(ph)) total += I[static_cast<std::size_t>(ph - 1)];
  for (int32_t ph = 1; ph <= nphase; ++ph) {
    if (irf4(ph)) continue;
    const auto j = static_cast<std::size_t>(ph - 1);
    hmin[j] = 1000.0f;
    I[j] = Ratio(I[j], total);
    wrb += I[j] * RB[j];
    wrf += I[j] * RF[j];
  }

  // 2-3. The Poisson deviations of the used points and the four regions.
  console::Set_Random_Seed_Con(Analysis_Seed);
  std::vector<std::pair<int32_t, int32_t>> excluded;
  for (int32_t j = 0; j < pc.NEXCRG && j < Max_Excluded; ++j)
    excluded.emplace_back(Point_Of(p, pat.Excl_Low[static_cast<std::size_t>(j)]),
                          Point_Of(p, pat.Excl_High[static_cast<std::size_t>(j)]));
  std::array<float, 4> reg{};
  float deviation = 0.0f;
  const int32_t quarter = npts / 4;
  for (int32_t i = 1; i <= npts; ++i) {
    const int64_t k = profile_cw::KR(i, p);
    if ((!All_Points_Flag && k == 0) || k == maxr) continue;
    if (std::any_of(excluded.begin(), excluded.end(), [&](auto e) { return e.first <= i && i <= e.second; }))
      continue;
    const float y = Arr.Y(i, p);
    float g = Ratio(y, Arr.VAR(i, p));
    if (g < 1.0e-4f || !std::isfinite(g)) g = 1.0f;
    const int32_t n = vdl::random::Random_Poisson(y * g);
    deviation += std::fabs(y - static_cast<float>(n) / g);
    const int32_t r = i <= quarter ? 0 : i <= 2 * quarter ? 1 : i <= 3 * quarter ? 2 : 3;
    reg[static_cast<std::size_t>(r)] += y - Arr.YC(i, p);
  }
  const float exp_rp = 100.0f * Ratio(deviation, st.Sum_Yobs_B);
  const float exp_crp = 100.0f * Ratio(deviation, st.Sum_Ynet_B);

  // 4-5. Classes of the refined parameters, their appearances and the
  // appearances of another kind.
  std::vector<int32_t> cls(static_cast<std::size_t>(nvaried) + 1, 0), seen(cls.size(), 0),
      distinct(cls.size(), 0);
  int32_t nglob = 0, nprof = 0, nint = 0;
  bool po = false;
  auto in_range = [&](int32_t k) { return k >= 1 && k <= nvaried; };
  for (int32_t k = 1; k <= nvaried; ++k) {
    auto& c = cls[static_cast<std::size_t>(k)];
    for (int32_t l = 1; l <= Pattern_Slots && c == 0; ++l)
      if (Pattern_Param_No(l, p) == k) c = 1;
    if (c == 1) {
      ++nglob;
      continue;
    }
    for (int32_t ph = 1; ph <= nphase && c == 0; ++ph) {
      const auto j = static_cast<std::size_t>(ph - 1);
      for (int32_t s = 1; s <= Phase_Slots && c == 0; ++s)
        if (Phase_Param_No(ph, s, p) == k) c = s == 12 || s == 13 ? 4 : 2;
      if (c == 4) {
        ++nint_ph[j], ++nint;
        po = true;
        break;
      }
      if (c == 2) {
        ++nprof_ph[j], ++nprof;
        break;
      }
      const Phase_Control& phc = Phase(ph);
      for (int32_t r = 0; r < phc.Nvk && r < Max_Kvectors && c == 0; ++r)
        for (int32_t q = 0; q < 3; ++q)
          if (phc.Prop_Vector_Param_No[static_cast<std::size_t>(r)][static_cast<std::size_t>(q)] == k) c = 3;
      if (c == 3) {
        ++nprof_ph[j], ++nprof;
        break;
      }
      const int32_t first = First_Atom(ph);
      for (int32_t a = first; a < first + phc.Nat && a <= Max_Atoms && c == 0; ++a)
        for (int32_t s = 1; s <= Atom_Slots; ++s)
          if (Atom_Param_No(a, s) == k) c = 4;
      if (c == 4) ++nint_ph[j], ++nint;
    }
  }
  auto slot = [&](int32_t k, int32_t kind) {
    if (!in_range(k)) return;
    const auto u = static_cast<std::size_t>(k);
    ++seen[u];
    if (kind != cls[u]) ++distinct[u];
  };
  for (int32_t l = 1; l <= Pattern_Slots; ++l) slot(Pattern_Param_No(l, p), 1);
  for (int32_t ph = 1; ph <= nphase; ++ph) {
    for (int32_t s = 1; s <= Phase_Slots; ++s) slot(Phase_Param_No(ph, s, p), s == 12 || s == 13 ? 4 : 2);
    const Phase_Control& phc = Phase(ph);
    for (int32_t r = 0; r < phc.Nvk && r < Max_Kvectors; ++r)
      for (int32_t q = 0; q < 3; ++q)
        slot(phc.Prop_Vector_Param_No[static_cast<std::size_t>(r)][static_cast<std::size_t>(q)], 3);
    const int32_t first = First_Atom(ph);
    for (int32_t a = first; a < first + phc.Nat && a <= Max_Atoms; ++a)
      for (int32_t s = 1; s <= Atom_Slots; ++s) slot(Atom_Param_No(a, s), 4);
  }

  // 6. The reflection pass: effective reflections at three levels.
  int32_t nr = 0;
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) nr += Phase_Pat(ph, p).Nrefl_Phase;
  nr = std::min(nr, maxr);
  int32_t nind = 0, first_r = 0, last_r = 0;
  float sum_h = 0.0f;
  std::array<float, 3> enref{};
  constexpr std::array<float, 3> level{1.0f, 0.5f, 0.25f};
  for (int32_t r = 1; r <= nr; ++r) {
    const float h = Arr.REFS(r, 1, p), x = Analysis_Position(r, p, true);
    const float e = pat.Wdt * Peak_Range_Factor * h;
    bool skip = false;
    for (int32_t j = 0; j < pc.NEXCRG && j < Max_Excluded; ++j)
      skip = skip || (pat.Excl_Low[static_cast<std::size_t>(j)] - e <= x &&
                      x <= pat.Excl_High[static_cast<std::size_t>(j)] + e);
    if (skip || Wavelength_Of(Arr.IREFS(r, p)) != 1) continue;
    ++nind;
    sum_h += h;
    if (first_r == 0) first_r = r;
    last_r = r;
    const int32_t ph = detail::Phase_Of_Word(Arr.IREFS(r, p));
    if (ph < 1 || ph > nphase) continue;
    const auto j = static_cast<std::size_t>(ph - 1);
    if (h < hmin[j]) {
      hmin[j] = h;
      xsharp[j] = Arr.REFS(r, 2, p);
    }
    ++nref_ph[j];
    const int64_t k = profile_cw::KR(Point_Of(p, x), p);
    const int64_t lo = maxr > 0 && k % maxr != 0 ? k % maxr : 1;
    const int64_t hi = maxr > 0 ? std::min<int64_t>((k / maxr) % maxr, nr) : 0;
    std::array<float, 3> s{}, t{};
    for (auto r2 = static_cast<int32_t>(std::max<int64_t>(lo, 1)); r2 <= hi; ++r2) {
      if (Wavelength_Of(Arr.IREFS(r2, p)) != 1) continue;
      const int32_t ph2 = detail::Phase_Of_Word(Arr.IREFS(r2, p));
      if (ph2 < 1 || ph2 > nphase) continue;
      const float x2 = Analysis_Position(r2, p, false);
      for (std::size_t q = 0; q < 3; ++q) {
        if (!Value_In_Range(x2, x - level[q] * h, x + level[q] * h)) continue;
        s[q] += I[static_cast<std::size_t>(ph2 - 1)];
        if (ph2 == ph) t[q] += I[j];
      }
    }
    for (std::size_t q = 0; q < 3; ++q) {
      enref[q] += I[j] / std::max(s[q], 1.0f);
      enref_ph[j][q] += I[j] / std::max(t[q], 1.0f);
    }
  }

  // 7-9. Widths, the range of the reflections and the ratios.
  const float hav = Ratio(sum_h, static_cast<float>(nind));
  float per_step = 0.0f;
  if (pat.Equal_Step == 1)
    per_step = Ratio(hav, pat.Step);
  else if (npts >= 2)
    per_step = Ratio(hav * static_cast<float>(npts - 1), Arr.TXV(npts, p) - Arr.TXV(1, p));
  const float xf = first_r > 0 ? Arr.REFS(first_r, 2, p) : 0.0f;
  const float xl = last_r > 0 ? Arr.REFS(last_r, 2, p) : 0.0f;
  auto s_of = [&](float x) {
    if (pc.IXUNIT == 1) return Ratio(pat.Dtt1_Eff, x);
    if (pc.IXUNIT == 2) return Ratio(x, pat.Dtt1_Eff);
    return Ratio(2.0f * std::sin(x * 3.14159265f / 360.0f), pat.Lambda1);
  };
  const float sf = s_of(xf), sl = s_of(xl);
  const float df = Ratio(1.0f, sf), dl = Ratio(1.0f, sl);
  const float n_int = std::max(static_cast<float>(nint), 1.0f);
  const float pess = enref[0] / n_int, ecl = enref[1] / n_int, opt = enref[2] / n_int;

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
  Put("(a,f8.4,a,f8.4)", {"    The average FWHM is: ", hav, "  Fwhm(av)/step = ", per_step});
  Line("");
  Put("(a,4f11.2,a)", {" => Sum(Yiobs-Yical): ", reg[0], reg[1], reg[2], reg[3], " <- Four regions"});
  Put("(a,f11.2)", {"            Total ->  ", reg[0] + reg[1] + reg[2] + reg[3]});
  Line("");
  Put("(a,f8.2,a,f8.2)", {"  Expected Rp (background uncorrected): ", exp_rp, " Observed-> ", st.Rp_B});
  Put("(a,f8.2,a,f8.2)", {"  Expected cRp(background   corrected): ", exp_crp, " Observed-> ", st.Rp_Net_B});
  Put("(a,f8.2)", {"  -> Ratio Rp/Exp=cRp/cExp: ", Ratio(st.Rp_B, exp_rp)});
  Put("(a,f8.2)", {"  Weighted Average Bragg R-factor: ", wrb});
  Put("(a,f8.2)", {"  Weighted Average      RF-factor: ", wrf});
  Put("(a,f8.2)", {"  Reduced Chi-square : ", st.Chi2_B});
  Line("");
  Put("(a,i6)", {" => Total number of \"independent\" reflections: ", nind});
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
  Put("(a,i6)", {" =>             Number of global  refined parameters: ", nglob});
  Put("(a,i6)", {"                Number of profile refined parameters: ", nprof});
  Put("(a,i6)", {"    Number of intensity-affecting refined parameters: ", nint});
  Line("      (Preferred orientation belongs to this class)   ");
  Line("");
  Line(" => (Effective Number of reflections)/(Number of intensity parameters)= refni");
  Put("(a,f6.1)", {"      Ratio ( Optimistic view,p=0.25): ", opt});
  Put("(a,f6.1)", {"      Ratio (Pessimistic view,p=1.00): ", pess});
  Put("(a,f6.1)", {"      Ratio (   Eclectic view,p=0.50): ", ecl});
  if (Pcr.JCIL > 0) {
    records::Write_Formatted(Record, "(a,2f8.3)", {"EXRP ", exp_rp, Ratio(st.Rp_B, exp_rp)});
    records::Write_Formatted(Record, "(a,i5,3f8.2)", {"REFL ", nind, enref[0], enref[1], enref[2]});
    records::Write_Formatted(Record, "(a,3i5)", {"REFP ", nglob, nprof, nint});
    records::Write_Formatted(Record, "(a,3f8.2)", {"SOLV ", pess, ecl, opt});
  }

  // 10-11. The phases: sharpest reflection, ratios and the chi-square of
  // their integrated intensities.
  auto listed = [&](int32_t ph) { return Phase_Pat(ph, p).Contrib != 0 && !irf4(ph); };
  Line("");
  Line(" => PHASE DEPENDENT INDICATORS:");
  Line("");
  Line(" => Positions and FWHM of the sharpest reflection");
  Line("");
  Line("     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)");
  Line("");
  std::array<std::array<float, 3>, Max_Phases> ratio{}, dof{}, chi{};
  for (int32_t ph = 1; ph <= nphase; ++ph) {
    if (!listed(ph)) continue;
    const auto j = static_cast<std::size_t>(ph - 1);
    const float x = xsharp[j], h = hmin[j];
    float q = 0.0f, dq = 0.0f, dd = 0.0f;
    if (pc.IXUNIT == 1 || pc.IXUNIT == 2) {
      q = pc.IXUNIT == 1 ? 6.2831853f * Ratio(pat.Dtt1_Eff, x) : 6.2831853f * Ratio(x, pat.Dtt1_Eff);
      dq = Ratio(h * q, x);
      dd = 100.0f * Ratio(h, x);
    } else if (pc.IXUNIT == 0) {
      const float half = x * 3.14159265f / 360.0f;
      q = Ratio(12.566371f * std::sin(half), pat.Lambda1);
      dq = Ratio(0.1096622f * h * std::cos(half), pat.Lambda1);
      dd = 100.0f * Ratio(dq, q);
    }
    const float delta = Ratio(static_cast<float>(Phase(ph).Nsym) * 19.739208f,
                              Phase_Pat(ph, p).Phase_Cell_Volume[0] * q * q);
    Put("(i8,2x,f9.2,f9.4,f9.4,2f9.5,f7.3)", {ph, x, h, q, dq, delta, dd});
    const float ni = std::max(static_cast<float>(nint_ph[j]), 1.0f);
    for (std::size_t l = 0; l < 3; ++l) {
      ratio[j][l] = enref_ph[j][l] / ni;
      dof[j][l] = std::max(1.0f, enref_ph[j][l] - static_cast<float>(nint_ph[j]));
      chi[j][l] = C[j] / dof[j][l];
    }
  }
  Line("");
  Line("   Q ,DQ(FWHM in Q-space) and Delta are given in 1/angstroms");
  Line(" Delta is the expected step between consecutive reflections at Q");
  Line("");
  Line(" Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)");
  Line("                                         R:p=1  R:p=1/2  R:p=1/4");
  for (int32_t ph = 1; ph <= nphase; ++ph) {
    if (!listed(ph)) continue;
    const auto j = static_cast<std::size_t>(ph - 1);
    Put("(1x,i5,f8.2,3i8,3f8.2)", {ph, 100.0f * I[j], nint_ph[j], nprof_ph[j], nref_ph[j], enref_ph[j][0],
                                   enref_ph[j][1], enref_ph[j][2]});
    Put("(38x,3f8.2)", {ratio[j][0], ratio[j][1], ratio[j][2]});
  }
  Line("  Where:");
  Line("  %Cont: percentage of the total integrated intensity (100x)");
  Line(" Nintdp: Number of intensity-affecting refined parameters");
  Line(" Nprofp: Number of profile refined parameters");
  Line("   Nref: Number \"independent\" contributing reflections");
  Line("  Enref: Effective Number of reflections for each p-value");
  Line("R:p=1/n: Ratio Enref(Effective)/Nintdp <- \"Solvability Index\" ");
  Line("");

  // 12. The estimates of SCOR.
  const float chi2 = st.Chi2_B;
  const float base = static_cast<float>(nglob + nprof - st.N_Bragg) + st.Sum_W_Diff2_B;
  const float n_scott = std::isfinite(base) ? std::trunc(std::clamp(base, -2.0e9f, 2.0e9f)) : 0.0f;
  std::array<float, 3> scott{};
  for (std::size_t l = 0; l < 3; ++l) {
    const float den = enref[l] - static_cast<float>(nint);
    scott[l] = den != 0.0f ? std::fabs(n_scott / den + 1.0f) : 0.0f;
  }
  Line("");
  Line(" => ANALYSIS OF STANDARD DEVIATIONS");
  Line("");
  for (int32_t ph = 1; ph <= nphase; ++ph) {
    if (!listed(ph)) continue;
    const auto j = static_cast<std::size_t>(ph - 1);
    Put("(a,i2,a,3f8.2)",
        {"    Phase: ", ph, " Degrees of freedom for p=1, 1/2, 1/4: ", dof[j][0], dof[j][1], dof[j][2]});
    Put("(2a,3f8.2)",
        {"             ", " Chi2 based on integrated intensities: ", chi[j][0], chi[j][1], chi[j][2]});
  }
  Put("(2a,3f8.2)",
      {"             ", " Calculated with Scott'S FORMULA     : ", scott[0], scott[1], scott[2]});
  Line("");
  Line(" => Standard deviations concern the PRECISION of parameters and");
  Line("    represent ACCURACY only if there is no systematic errors");
  Line("    A better estimate of the accuracy of structural parameters");
  Line("    is obtained multiplying sigmas by the parameter SCOR");
  Put("(a,f8.4,a)", {" -> SCOR = ", st.Scor, " { Berar'S FORMULA}"});
  Put("(a,f8.4,a)", {" -> SCOR = ", Root(per_step), " {Pawley'S FORMULA}"});
  if (Pcr.JCIL > 0) records::Write_Formatted(Record, "(a,f10.4)", {"SCOR ", st.Scor});
  Line(" -> Application of modified Scott'S FORMULA");
  for (int32_t ph = 1; ph <= nphase; ++ph) {
    if (irf4(ph)) continue;
    const auto j = static_cast<std::size_t>(ph - 1);
    const std::array<float, 3> m{Root(Ratio(chi[j][0], chi2)), Root(Ratio(chi[j][1], chi2)),
                                 Root(Ratio(chi[j][2], chi2))};
    Put("(a,3f8.4)", {"    SCOR(p=1,1/2,1/4) = ", m[0], m[1], m[2]});
    if (Pcr.JCIL > 0) records::Write_Formatted(Record, "(a,i1,2x,3f8.2)", {"SCOR", ph, m[0], m[1], m[2]});
  }
  Put("(a,3f8.4)", {"    SCOR(expected Si) = ", Root(Ratio(scott[0], chi2)), Root(Ratio(scott[1], chi2)),
                    Root(Ratio(scott[2], chi2))});
  Line("   Warning! Do not take into account Scott'S SCOR");
  Line("            These indicators are under test....");

  // 13. Parameters in several places and the verdict.
  Line("");
  Line(" => ANALYSIS OF CORRELATED PARAMETERS ");
  Line("");
  int32_t correlated = 0, w = 0;
  for (int32_t k = 1; k <= nvaried; ++k) {
    if (seen[static_cast<std::size_t>(k)] <= 1) continue;
    ++correlated;
    Put("(a,i4,a,i4,a)",
        {"  -> The parameter: ", k, " appears", seen[static_cast<std::size_t>(k)], " times"});
  }
  Put("(a,i4)", {"  -> The number of correlated parameters is :", correlated});
  Line("");
  for (int32_t k = 1; k <= nvaried; ++k) {
    if (distinct[static_cast<std::size_t>(k)] <= 0) continue;
    w += 4;
    Put("(a,i4,a)", {" => WARNING!!!  Parameter: ", k, " -> correlation of distinct kind"});
  }
  auto lines = [](std::initializer_list<const char*> texts) {
    for (const char* t : texts) Line(t);
  };
  int32_t v = 0, u = 0;
  if (chi2 < 0.9f) {
    lines({" => WARNING!:", "  Reduced Chi-square  TOO LOW, probably the standard deviations",
           "  of the data are not correct and/or you are using an excessive", "  number of parameters"});
    ++w;
  }
  if (po && std::abs(pc.JOBTYP) == 1) {
    lines({" => WARNING!:", "  Are you really dealing with a preferred orientation problem?"});
    ++w;
  }
  if (chi2 > 10.0f) {
    if (wrb < 8.0f) {
      lines({" => WARNING!:", "  Reduced Chi-square  TOO HIGH, the model is probably good but",
             "  the residuals are dominated by systematic errors in profile."});
      if (wrb > 5.0f) Line("  Try to improve the peak shape model!");
    } else {
      lines({" => WARNING!:", "  Reduced Chi-square and average R-Bragg are TOO HIGH",
             "  the model should be improved  "});
      ++w;
    }
  } else if (wrb < 5.0f) {
    v = chi2 < 3.0f ? 10 : chi2 > 3.0f ? 5 : 1;
  } else if (wrb < 8.0f) {
    v = 1;
  } else if (wrb < 15.0f) {
    u = chi2 < 3.0f ? 5 : 1;
  } else {
    u = 1;
  }
  if (ecl < 4.0f) {
    lines({" => WARNING!:", "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint",
           "  your intensity-affecting parameters could be rather inaccurate !"});
    ++w;
  }
  if (w > 3) Line(" => Please, check carefully what are you doing!");
  if (w < 2 && v == 1) Line(" => Your refinement could still be improved!");
  if (w < 2 && v == 5) Line(" => Your refinement seems to be rather good!");
  if (w < 1 && v == 10) Line(" => Your refinement seems to be very good!");
  if (w < 2 && u == 1)
    lines({" => Your Chi-square is NOT HIGH but the model could be improved",
           "    if the statistic is good enough!"});
  if (w < 2 && u == 5)
    lines({" => Chi-square is LOW but the HIGH R-Bragg factor can be due to",
           "    a bad structural model and/or a rather poor statistic"});
}

}  // namespace qd::final_output
