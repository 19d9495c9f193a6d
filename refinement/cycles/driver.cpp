// The refinement cycle driver.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/agreement/agreement.hpp"
#include "qd/console/output.hpp"
#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/cycles/bragg_rfactors.hpp"
#include "qd/cycles/computed_values.hpp"
#include "qd/cycles/cycles.hpp"
#include "qd/cycles/normal_equations.hpp"
#include "qd/cycles/restraints.hpp"
#include "qd/cycles/settling.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/peak_shapes/background_point.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/profile_tof/profile_energy.hpp"
#include "qd/profile_tof/profile_tof.hpp"
#include "qd/rigid_body/rigid_body.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "qd/single_crystal/normal_equations.hpp"
#include "qd/single_crystal/rfactors.hpp"
#include "qd/single_crystal/simulation.hpp"
#include "qd/structure_factors/kept_factors.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "qd/structure_factors/rigid_body_kernel.hpp"
#include "vdl/common/text.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::cycles {

namespace {

namespace pc = qd::profile_cw;
constexpr int Listing_Unit = 7;

bool Used(int32_t p) { return Pcr_Pat(p).Pattern_Flag != 0; }
bool Integrated(int32_t p) { return Pcr_Pat(p).Int_Flag || Pcr_Pat(p).Int_Pattern; }
bool Laue(int32_t p) { return Pcr_Pat(p).IXUNIT == 10; }
// A phase fitted to the integrated intensities of pattern p (Laue or
// single-crystal data).
bool Intensity_Phase(int32_t q, int32_t p) {
  return Phase_Pat(q, p).Contrib != 0 && std::abs(Phase_Pat(q, p).Irf) == 4;
}
// A pattern of integrated intensities or flipping ratios other than Laue data.
bool Sxtal(int32_t p) { return Integrated(p) && !Laue(p); }

// Every pattern in use holds integrated intensities.
bool All_Integrated() {
  for (int32_t p = 1; p <= Dim.NPATT; ++p)
    if (Used(p) && !Laue(p) && !Integrated(p)) return false;
  return true;
}

// Calculation modes 1 and 5 run the short pair of the profile; it has no
// instrumental widths, so a pattern with a resolution file takes the main pair.
bool Short_Form(int32_t p) {
  if (Pcr_Pat(p).IXUNIT != 0) return false;
  const int32_t mode = Pattern_Calc_Mode[static_cast<std::size_t>(p - 1)];
  return (mode == 1 || mode == 5) && Pcr_Pat(p).IRESO == 0;
}

// Calculation modes 10 and above (every phase on profile 7) run the
// profile-7 pair, except for phases of symmetry-mode amplitudes and joint
// nuclear-magnetic phases, which only the general pair computes.
bool Profile7_Form(int32_t p) {
  if (Pcr_Pat(p).IXUNIT != 0 || Pattern_Calc_Mode[static_cast<std::size_t>(p - 1)] < 10) return false;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
    if (Phase_Pat(q, p).Contrib == 0) continue;
    const int32_t jbt = std::abs(Phase(q).Jbt);
    if (jbt == Abs_Jbt_Modes || (jbt == Abs_Jbt_Crystal_Magnetic && Phase(q).Isy == 2)) return false;
  }
  return true;
}

void Not_Supported(const std::string& what) {
  console::Warning_Message_Con(" => Not yet supported by the refinement cycles: " + what, 1);
}

// The cycle's shifts applied and listed, then the Bragg R-factors of the
// phases (not after a profile match of the last phase with Opt 1).
void Write_Cycle_Listing(int32_t n, int32_t stop_code) {
  Cycle_Run_Value = Lsq.COND_LSQ;  // the condition figure listed with the agreement sums
  cycle_listing::Write_Cycle_Parameters(n, stop_code);
  rigid_body::Model_Changed();  // the shifts are in the atoms
  const bool full = agreement::Final_Listing(n, stop_code, Pcr.NCY) || Pcr.ISHOR == 0;
  const int32_t last = std::abs(Phase(Pcr.NPHASE).Jbt);
  if (!Pcr.Opt || last == Abs_Jbt_Fixed_Scale || last == Abs_Jbt_Variable_Scale) Calc_Bragg_Rfactors(full, n);
  // The Fourier-filtered backgrounds (Nba -2) take the smooth part of the
  // cycle's residual.
  if (Pcr.ICRYG != 0) return;
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Used(p) || Integrated(p) || Pcr_Pat(p).NBCKGD != 2 || Pcr_Pat(p).Nba_Sign != -1) continue;
    const float window = Pattern(p).Bck_Window;
    const int64_t w = std::isfinite(window) && std::abs(window) < 1.0e9f ? std::lround(window) : 0;
    const int64_t room = 4 * (static_cast<int64_t>(Dim.NPTS[static_cast<std::size_t>(p - 1)]) + w);
    peak_shapes::Filter_Background(p, static_cast<int32_t>(std::clamp<int64_t>(room, 0, INT32_MAX)));
  }
}

// An energy-dispersive pattern computes profiles 0 to 3 and 5 to 8 of
// crystal, profile-matching and rigid-body phases (the split widths of
// profile 11 and the widths of profile 4 have no energy law); the
// parameters its profile has no derivative for cannot be refined on it.
void Check_Energy_Phase(int32_t q, int32_t p, const std::string& where) {
  const int32_t npr = Phase_Pat(q, p).Npr;
  const int32_t jbt = std::abs(Phase(q).Jbt);
  if (jbt != Jbt_Crystal && jbt != Abs_Jbt_Fixed_Scale && jbt != Abs_Jbt_Variable_Scale &&
      Phase(q).Jbt != Jbt_Rigid_Body)
    Not_Supported("phases other than crystal, profile-matching and rigid-body ones on energy data" + where);
  if (npr < 0 || npr == 4 || npr > 8) Not_Supported("energy profiles other than 0 to 3 and 5 to 8" + where);
  auto refined = [&](int32_t slot) { return Phase_Param_No(q, slot, p) != 0; };
  if (npr != 7 && refined(Ph_Y)) Not_Supported("refining Y on energy data off profile 7" + where);
  if (npr != 5 && refined(Ph_Shape1)) Not_Supported("refining Shape1 on energy data off profile 5" + where);
  if (npr != 5 && npr != 7 && refined(Ph_X))
    Not_Supported("refining X on energy data off profiles 5 and 7" + where);
  for (int32_t s : {43, 44, 45, 95, 96, 97})
    if (refined(s)) Not_Supported("refining slots 43-45 and 95-97 on energy data" + where);
}

// What this build of the cycles cannot run yet ends the run before the
// first cycle, with its name.
void Check_Supported() {
  const std::string feature = cycle_listing::Unsupported_Cycle_Feature();
  if (!feature.empty()) Not_Supported(feature);
  if (Pcr.ICRYG != 0 && !All_Integrated())
    Not_Supported("powder profiles in an integrated-intensity job (Cry not 0)");
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Used(p) || Laue(p)) continue;
    if (Integrated(p)) continue;
    // The reflections of a Q or 1/d pattern are generated, placed and
    // listed at set-up, but no profile pair computes its points.
    if (Pcr_Pat(p).IXUNIT == 3 || Pcr_Pat(p).IXUNIT == 4)
      Not_Supported(
          "the profile of patterns whose abscissa is Q or 1/d (Uni = " + std::to_string(Pcr_Pat(p).IXUNIT) +
          "): their reflections are listed, no point is calculated");
    else if (Pcr_Pat(p).IXUNIT != 0 && Pcr_Pat(p).IXUNIT != 1 && Pcr_Pat(p).IXUNIT != 2)
      Not_Supported("patterns whose abscissa is not 2theta, time of flight or energy");
    if (Short_Form(p)) {
      // The short form places every peak by the pattern's zero and
      // displacements only, and sums every atom over all operators.
      for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
        const Phase_Pattern& pp = Phase_Pat(q, p);
        if (pp.Contrib == 0) continue;
        if (pp.Ph_Shift != 0)
          Not_Supported(
              "zero and displacement shifts of a phase (Ph_Shift) in the short form of calculation "
              "modes 1 and 5");
        const int32_t first = First_Atom(q);
        for (int32_t a = first; a < first + Phase(q).Nat; ++a)
          if (Phase(q).Jbt == Jbt_Crystal && Atom(a).In != 0 && Atom(a).Fin != 0 &&
              !(Atom(a).In == 1 && Atom(a).Fin == Phase(q).Nsym))
            Not_Supported(
                "operator ranges of atoms (In, Fin) in the short form of calculation modes 1 and 5");
      }
    }
  }
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
    const Phase_Control& ph = Phase(q);
    const int32_t jbt = std::abs(ph.Jbt);
    const std::string which = " (Jbt = " + std::to_string(ph.Jbt) + ", phase " + std::to_string(q) + ")";
    if (jbt != Jbt_Crystal && jbt != Abs_Jbt_Magnetic && jbt != Abs_Jbt_Fixed_Scale &&
        jbt != Abs_Jbt_Variable_Scale && jbt != Abs_Jbt_Rigid_Body && jbt != Abs_Jbt_User_Magnetic &&
        jbt != Abs_Jbt_Modes && jbt != Abs_Jbt_Crystal_Magnetic && jbt != Abs_Jbt_Modulated)
      Not_Supported("phases that are not plain crystal or profile-matching phases" + which);
    for (int32_t p = 1; p <= Dim.NPATT; ++p) {
      const int32_t npr = Phase_Pat(q, p).Npr;
      if (!Used(p) || Phase_Pat(q, p).Contrib == 0 || Integrated(p)) continue;
      const std::string where = " (phase " + std::to_string(q) + ", pattern " + std::to_string(p) + ")";
      if (Pcr_Pat(p).IXUNIT == 1 && npr != 7 && npr != 9 && npr != 10 && npr != 13)
        Not_Supported("time-of-flight profiles other than 7, 9, 10 and 13" + where);
      if (Pcr_Pat(p).IXUNIT == 2) Check_Energy_Phase(q, p, where);
      if (Pcr_Pat(p).IXUNIT == 0 && (npr == 9 || npr == 10 || npr == 13))
        Not_Supported("profile functions 9, 10 and 13 on a 2theta pattern" + where);
    }
  }
}

// The Chi2 of the cycle over the profile patterns; false when a pattern has
// no more Bragg points than refined parameters per pattern.
bool Cycle_Chi2(int32_t n, int32_t flag, int32_t npar, float& chi2) {
  chi2 = 0.0f;
  float sum = 0.0f;
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Used(p)) continue;
    if (Laue(p) || Sxtal(p)) {
      // The chi2 of the intensities of every phase of the pattern.
      for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
        if (!Intensity_Phase(q, p)) continue;
        const float c = Laue(p) ? intensities::Laue_Results(q, p).Chi2
                                : single_crystal::Sxtal_Results(q, p).Chi2;
        chi2 += Pcr_Pat(p).Pattern_Weight * c;
        sum += Pcr_Pat(p).Pattern_Weight * c *
               static_cast<float>(std::max(intensities::Int_Data(q, p).Nobserv - Phase(q).NPAR_ATOMS, 0));
      }
      continue;
    }
    Pattern_Stats& st = Stats[static_cast<std::size_t>(p - 1)];
    st.N_Used = pc::Cycle_Pattern(p).NPT_REFL;
    st.N_Bragg = pc::Cycle_Pattern(p).NPT_BRAGG;
    agreement::Calc_Sigma_Correction(p, n, flag);
    const int32_t divisor = st.N_Bragg - npar / Dim.NPATT;
    if (divisor <= 0) {
      const std::string line = records::Formatted_Text(
          "(a,i3,a)", {" => Chi2 cannot be formed for pattern ", p,
                       ": it has no more points with reflections than refined parameters"});
      (void)records::Write_Record(Listing_Unit, line);
      console::Warning_Message_Con(line, 1);
      return false;
    }
    chi2 += Pcr_Pat(p).Pattern_Weight * st.Sum_W_Diff2 / static_cast<float>(divisor);
    sum += Pcr_Pat(p).Pattern_Weight * st.Sum_W_Diff2;
  }
  Results.SUM_W_CHI2 = sum;
  return true;
}

// The normal equations of every Laue pattern and the agreement of its
// intensities.
void Laue_Stage(int32_t n, int32_t npar) {
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Used(p) || !Laue(p)) continue;
    console::Print_Message_Number_Con("Calculation for Laue pattern:", p, 0.0f, 1);
    if (Pcr.Domains_Present)
      intensities::Calc_Laue_Normal_Eq_Domains(p, npar);
    else
      intensities::Calc_Laue_Normal_Eq(p, npar);
    for (int32_t q = 1; q <= Pcr.NPHASE; ++q)
      if (Intensity_Phase(q, p)) intensities::Write_Intensity_Rfactors(p, q, 2, n);
  }
}

// The normal equations of every pattern of integrated intensities or
// flipping ratios (their simulation in a Cry 4 run) and the agreement of
// each of its phases.
void Sxtal_Stage(int32_t n, int32_t npar) {
  bool domains = false;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) domains = domains || Phase(q).N_Domains > 0;
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Used(p) || !Sxtal(p)) continue;
    console::Print_Message_Number_Con("Calculation for pattern:", p, 0.0f, 1);
    if (Pcr.ICRYG == 4)
      single_crystal::Simulate_Integrated_Pattern(p);
    else if (domains)
      single_crystal::Calc_Sxtal_Normal_Eq_Domains(p, npar);
    else
      single_crystal::Calc_Sxtal_Normal_Eq(p, npar);
    for (int32_t q = 1; q <= Pcr.NPHASE; ++q)
      if (Intensity_Phase(q, p) || Pcr.ICRYG == 4) single_crystal::Write_Flipping_Rfactors(p, q, 2, n);
  }
}

// The patterns whose ranges of points are ordered again at the next cycle
// (Ias 0: they no longer held the peaks when the cycles would have
// converged).
std::array<bool, Max_Patterns> Order_Again{};

// A time-of-flight pattern whose pulse has a constant that is not
// positive at some reflection has no profile there: the lines that name it
// go to the listing and the screen, and the run ends as a divergence does,
// naming the parameter of the largest last shift beside its sigma (0: the
// model as read, before any shift).
bool Pulses_Sound(int32_t n, int32_t largest) {
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Used(p) || Laue(p) || Sxtal(p) || Pcr_Pat(p).IXUNIT != 1) continue;
    const std::vector<std::string> lines = profile_tof::Pulse_Fault(p);
    if (lines.empty()) continue;
    (void)records::Write_Formatted(Listing_Unit, "(a,i3,a,i3)",
                                   {" ==> Pattern", p, ": a pulse of its profile is not sound at cycle", n});
    console::Print_Message_Con(records::Formatted_Text(
        "(a,i3,a,i3)", {"==> Pattern", p, ": a pulse of its profile is not sound at cycle", n}));
    for (const std::string& line : lines) {
      (void)records::Write_Record(Listing_Unit, line);
      console::Print_Message_Con(line);
    }
    Warn_Stop("A pulse width of the time-of-flight profile is not positive", largest, Origin::Largest_Shift);
    console::Print_Message_Con("WARNING: Abnormal end, final calculations and writing...");
    return false;
  }
  return true;
}

// The preparation of the reflections of profile pattern p.
pc::Prepare_Routine Prepare_Of(int32_t p) {
  if (Pcr_Pat(p).IXUNIT == 2) return profile_tof::Prepare_Refl_Energy;
  if (Pcr_Pat(p).IXUNIT == 1) return profile_tof::Prepare_Refl_TOF;
  if (Short_Form(p)) return pc::Prepare_Refl_CW_B;
  return Profile7_Form(p) ? pc::Prepare_Refl_CW_C : pc::Prepare_Refl_CW;
}

// The profile of every pattern with the normal equations; first for the
// first calculation of the run.
void Profile_Stage(bool first, bool& anyneg) {
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Used(p) || Laue(p) || Sxtal(p)) continue;
    // The intensity factors of time-of-flight and energy-dispersive
    // reflections follow the refined cell; the points the peaks reach, with
    // Ias 1.
    pc::Follow_Intensity_Factors(p, first);
    bool& again = Order_Again[static_cast<std::size_t>(p - 1)];
    // Ranges ordered again for the values of this cycle: the reflections
    // placed at them first, as this cycle's pass places them (the set-up
    // places them at the start values for the first cycle).
    const bool place = again && !first;
    // The time-of-flight and energy routines keep to the rules of the
    // threads (as in the pass).
    if (place) pc::Place_Reflections(p, Prepare_Of(p), Pcr_Pat(p).IXUNIT == 1 || Pcr_Pat(p).IXUNIT == 2);
    if (Pcr.IASG == 1 || first || again)
      pc::Order_Contributing_Reflections(p, Dim.NPTS[static_cast<std::size_t>(p - 1)]);
    if (place) pc::Prepare_Unreached_Reflections(p, Prepare_Of(p));
    again = false;
    pc::Pattern_Cycle_State& st = pc::Cycle_Pattern(p);
    st.NPT_REFL = 0;
    st.NPT_BRAGG = 0;
    if (st.BKG_REFINED) pc::Calc_Background(p);
  }
  console::Print_Message_Con("Calculation of Yi for all points + Normal Matrix & Vector...");
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Used(p) || Laue(p) || Sxtal(p)) continue;
    console::Print_Message_Number_Con("Calculation for pattern:", p, 0.0f, 1);
    bool neg_g = false, neg_l = false;
    const bool short_form = Short_Form(p);
    const bool tof = Pcr_Pat(p).IXUNIT == 1;
    const bool energy = Pcr_Pat(p).IXUNIT == 2;
    const bool profile7 = Profile7_Form(p);
    const pc::Prepare_Routine prepare = Prepare_Of(p);
    auto point = energy       ? profile_tof::Calc_Yi_Energy
                 : tof        ? profile_tof::Calc_Yi_TOF
                 : short_form ? pc::Calc_Yi_CW_B
                 : profile7   ? pc::Calc_Yi_CW_C
                              : pc::Calc_Yi_CW;
    // The time-of-flight and energy routines keep to the rules of the
    // threads.
    pc::Calc_Pattern(p, prepare, point, neg_g, neg_l, tof || energy);
    const char* what[2] = {" W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:",
                           " W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:"};
    const bool flags[2] = {neg_g, neg_l};
    for (int32_t f = 0; f < 2; ++f) {
      if (!flags[f]) continue;
      console::Print_Message_Number_Con(what[f], p, 0.0f, 1);
      console::Print_Message_Con(" The program continue ... but check FWHM parameters next run!");
      if (f == 0) Note_Negative_Width(p);
    }
    // Any pattern that met a negative width keeps the end-of-run lines.
    anyneg = anyneg || neg_g || neg_l;
  }
}

void Clear_Normal_Equations(int32_t npar) {
  for (int32_t j = 1; j <= npar; ++j) Arr.VX(j) = 0.0;
  // Column by column, along memory.
  for (int32_t l = 1; l <= npar; ++l)
    for (int32_t j = 1; j <= npar; ++j) Arr.RJAC(j, l) = 0.0;
}

// A pattern calculation: the cycle computes the profile and ends the run.
bool Calculation_Only() { return !Fitted_Job(Pcr_Pat(1).JOBTYP); }

// The divergence at cycle n; largest, the refined parameter of the largest
// last shift beside its sigma, is named with where the control file gives
// it, the likely origin.
void Divergence(int32_t n, float chi2_ref, float chi2, int32_t largest) {
  (void)records::Write_Formatted(
      Listing_Unit, "(a,i3,/,a,/,a)",
      {" ==> Strong DIVERGENCE!!, at cycle no.:", n,
       "  -> Please, fix some parameters in order to determine the origin of divergence",
       "  -> Check wrong box constraints, 0-initial values, etc"});
  (void)records::Write_Formatted(Listing_Unit, "(a,g14.3)", {" => Chi2_Previous: ", chi2_ref});
  (void)records::Write_Formatted(Listing_Unit, "(a,g14.3)", {" => Chi2__Current: ", chi2});
  console::Print_Message_Number_Con("==> Strong DIVERGENCE!!, at cycle no.:", n, 0.0f, 1);
  console::Print_Message_Con(
      "==> Please, fix some parameters in order to determine the origin of divergence");
  console::Print_Message_Con("==> Check wrong box constraints, 0-initial values, etc");
  Warn_Stop("Unrecoverable divergence!! ", largest, Origin::Largest_Shift);
  console::Print_Message_Con("WARNING: Abnormal end, final calculations and writing...");
}

// The largest overall scale of a phase fitted to integrated intensities
// that counts as the calculated intensities vanishing: ten times the value
// a negative scale is held at (1e-10).
constexpr float Collapsed_Scale = 1.0e-9f;

// The phases of integrated intensities whose overall scale has fallen to
// nothing, by pattern and phase: said once when it happens.
std::vector<std::pair<int32_t, int32_t>> Collapsed;

// After the shifts of cycle n: a phase of integrated intensities whose
// overall scale went below zero (held at 1e-10) or to nothing no longer
// describes its observations, its calculated intensities vanish (and the
// observed amplitudes of its Fourier file, the observed over the calculated
// share, grow without bound). The screen and the listing say so when it
// happens; the cycles go on, as the halved shifts may bring the scale back.
// True while some such phase stays collapsed.
bool Intensities_Collapsed(int32_t n) {
  bool any = false;
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Used(p) || !Integrated(p)) continue;
    for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
      if (!Intensity_Phase(q, p) || Phase_Param_No(q, 1, p) == 0) continue;
      const float scale = Phase_Value(q, 1, p);
      const auto key = std::make_pair(p, q);
      const auto at = std::find(Collapsed.begin(), Collapsed.end(), key);
      if (scale > Collapsed_Scale) {
        if (at != Collapsed.end()) Collapsed.erase(at);
        continue;
      }
      any = true;
      if (at != Collapsed.end()) continue;
      Collapsed.push_back(key);
      const std::string line = records::Formatted_Text(
          "(a,i3,a,i3,a,i3,a,1p,e10.3,a)",
          {" ==> DIVERGENCE at cycle", n, ": the scale of phase", q, " in pattern", p, " has fallen to",
           scale, ": its calculated intensities vanish"});
      (void)records::Write_Record(Listing_Unit, line);
      console::Print_Message_Con(line);
    }
  }
  return any;
}

// The end of a run whose intensities stayed collapsed: a divergence, with
// no final files of the model.
void Collapse_Divergence(int32_t n) {
  const char* reason = "  -> The calculated intensities of a phase vanish: its scale is held at nothing";
  (void)records::Write_Formatted(Listing_Unit, "(a,i3,/,a)",
                                 {" ==> Strong DIVERGENCE!!, at cycle no.:", n, reason});
  console::Print_Message_Number_Con("==> Strong DIVERGENCE!!, at cycle no.:", n, 0.0f, 1);
  console::Print_Message_Con(reason);
  console::Print_Message_Con(
      "==> Please, fix some parameters in order to determine the origin of divergence");
  console::Warning_Message_Con("Unrecoverable divergence!! ", 0);
  console::Print_Message_Con("WARNING: Abnormal end, final calculations and writing...");
}

}  // namespace

namespace {

// The refined parameter (of npar) of the largest shift / (eps sigma) in
// magnitude of the solution, and that ratio.
struct Largest_Shift {
  int32_t param = 1;
  float ratio = 0.0f;
};
Largest_Shift Largest_Of_Shifts(int32_t npar) {
  Largest_Shift m;
  float best = -1.0f;
  // The control file keeps its Eps as written; one below 0.001 counts as 0.01.
  const float eps = Pcr.Eps < 0.001f ? 0.01f : Pcr.Eps;
  for (int32_t i = 1; i <= npar; ++i) {
    const float sigma = static_cast<float>(std::sqrt(std::fabs(Arr.RJAC(i, i))));
    const float ri = static_cast<float>(Arr.VX(i) / std::max(eps * sigma, 1.0e-7f));
    if (std::fabs(ri) > best) {
      best = std::fabs(ri);
      m = {i, ri};
    }
  }
  return m;
}

// Convergence by the shifts of the npar refined parameters: the largest of
// shift / (eps sigma) at most 1 in magnitude; the parameter that moved most
// is announced otherwise.
bool Shifts_Converged(int32_t npar) {
  const Largest_Shift largest = Largest_Of_Shifts(npar);
  const int32_t m = largest.param;
  const float rm = largest.ratio;
  const bool converged = std::fabs(rm) <= 1.0f;
  if (!converged)
    console::Print_Message_Con(records::Formatted_Text(
        "(a,a,a,f8.2,a)",
        {" Conv. not yet reached -> [Max] Shift(", vdl::Trimmed(Arr.NAMPAR(m), vdl::Trim::Trailing),
         ")/(eps*Sigma)=", rm, " abs> 1"}));
  return converged;
}

// The largest relative change of the Lorentz-polarisation factors of a
// 2theta pattern from the start cell to the refined one that still counts
// as fitting it.
constexpr float Factor_Tolerance = 1.0e-4f;

// The line that says what was formed again for pattern p, and that the
// cycles go on.
std::string Reflections_Line(int32_t p, const setup::Reflections_Again& r) {
  std::string line = records::Formatted_Text(
      "(a,i3,a,i6,a,i6)", {" => Pattern", p,
                           ": the reflections of the refined values are not those formed from "
                           "the start (",
                           r.Before, " entries ->", r.After});
  for (const setup::Reflections_Again::Limit& l : r.Limits)
    line += records::Formatted_Text("(a,i3,a,f8.4,a,f8.4)",
                                    {"; phase", l.Phase, " S(1/d)max", l.Before, " ->", l.After});
  return line + "): formed again, the cycles go on";
}

// What the forming before convergence leaves: nothing formed, something
// formed again (the cycles go on), or a reflection list that the run
// formed before and left (put back: what is formed again does not settle).
enum class Forms { Kept, Formed, Returned };

// The line that says that the reflections of the refined values of
// pattern p are those of a list the run formed and left before.
std::string Returned_Line(int32_t p, const setup::Reflections_Again& r, int32_t earlier) {
  return records::Formatted_Text(
      "(a,i3,a,i3,a,i6,a)", {" => Pattern", p, ": the reflections of the refined values are those of list",
                             earlier, " that the cycles formed and left before (", r.After,
                             " entries): the list in hand is kept, what is formed again does not settle"});
}

// Before convergence is declared: what the set-up and the first cycle
// formed once from the start values and that is not what the refined
// values give is formed again, the screen and the listing say so, and the
// cycles go on (Formed). That is, for each profile pattern:
// - the reflection list and its limits (generated, or read from a
//   reflection file, between limits set by the cell, zero, widths and
//   instrument constants, each kept by where its peak fell), with the
//   instrumental terms of a resolution file at each reflection's place;
// - the ranges of points the peaks reach, ordered at the first cycle with
//   Ias 0, when a peak's window of Wdt widths at the refined widths holds
//   other points than its range (the agreement factors are counted over
//   those ranges);
// - the Lorentz, polarisation and absorption factors of a 2theta pattern,
//   formed on the start cell.
// What is formed again must come to a fixed point: a reflection list that
// comes back to one the cycles had and left (the lists alternate with the
// models they lead to) is not taken again, the list in hand stays, and
// with nothing else formed the cycles end there (Returned).
// The intensity factors of time-of-flight and energy patterns follow the
// cell from cycle to cycle, and with Ias 1 the ranges are ordered at every
// cycle. Integrated-intensity patterns read their reflections as measured
// and are not formed again; neither is what the cycles form anew at every
// cycle (positions, widths, structure factors, preferred orientation).
Forms Formed_Again() {
  if (Pcr.ICRYG != 0) return Forms::Kept;
  bool again = false, returned = false;
  auto say = [&](const std::string& line) {
    (void)records::Write_Record(Listing_Unit, line);
    console::Print_Message_Con(line);
  };
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Used(p) || Laue(p) || Sxtal(p)) continue;
    settling::Hold_List(p);
    setup::Reflections_Again list = setup::Form_Reflections_Again(p);
    if (list.Formed) {
      // A new list: its factors are those of the present place, its ranges
      // are ordered at the next cycle.
      pc::Follow_Intensity_Factors(p, true);
      if (const int32_t earlier = settling::Formed_List(p, std::move(list.Left)); earlier != 0) {
        settling::Undo_Forming(p);
        say(Returned_Line(p, list, earlier));
        returned = true;
        continue;
      }
      Order_Again[static_cast<std::size_t>(p - 1)] = true;
      say(Reflections_Line(p, list));
      again = true;
      continue;
    }
    if (Pcr.IASG != 1 && !pc::Contributing_Ranges_Fit(p, Dim.NPTS[static_cast<std::size_t>(p - 1)])) {
      Order_Again[static_cast<std::size_t>(p - 1)] = true;
      say(records::Formatted_Text("(a,i3,a)",
                                  {" => Pattern", p,
                                   ": the windows of the peaks at the refined widths are not the points "
                                   "ordered for them (Ias 0): ordered again, the cycles go on"}));
      again = true;
    }
    if (Pcr_Pat(p).IXUNIT != 0) continue;
    const float change = pc::Intensity_Factor_Change(p);
    if (!(change > Factor_Tolerance)) continue;
    pc::Form_Intensity_Factors_Again(p);
    say(records::Formatted_Text("(a,i3,a,1p,e9.2,a)",
                                {" => Pattern", p, ": the Lorentz-polarisation factors are up to", change,
                                 " off those of the refined cell: formed again, the cycles go on"}));
    again = true;
  }
  return again ? Forms::Formed : returned ? Forms::Returned : Forms::Kept;
}

// The end of the cycles that leaves the model to the final output: the
// calculated pattern of a calculation shown as the observed one, the atoms
// of rigid groups put in place, the lines of negative widths.
void End_Of_Cycles(bool anyneg) {
  // A calculated pattern (no observed data) is shown as the observed one.
  if (const int32_t plot_option = Pcr_Pat(1).LST2;
      (plot_option == 4 || plot_option == -4) && !Fitted_Job(Pcr_Pat(1).JOBTYP) && Pcr.ICRYG != 4) {
    for (int32_t i = 1; i <= Dim.NPTS[0]; ++i)
      Arr.Y(i, 1) = Arr.YC(i, 1) + peak_shapes::Get_Background_Point(i, 1);
    int32_t one = 1;
    Hooks.Update_Live_Plot(one);
  }
  // The last shifts of group origins, angles and internal coordinates put
  // their atoms in place for the final output.
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q)
    if (Phase(q).Jbt == Jbt_Rigid_Body)
      structure_factors::Place_Rigid_Body_Atoms(q, Phase(q).Nat, First_Atom(q) - 1);
  if (anyneg) {
    console::Print_Message_Con("Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
    console::Print_Message_Con("Check the FWHM in the list of reflections given in the OUT file ...");
    console::Print_Message_Con("Restart, eventually, with new values of half-width parameters ...");
  }
  console::Print_Message_Con("Normal end, final calculations and writing...");
}

// The screen lines that open cycle n.
void Cycle_Header(int32_t n, const std::string& header0, const std::vector<std::string>& headers) {
  console::Print_Message_Con("   ");
  console::Print_Message_Number_Con(" ===================>>> CYCLE:", n, 0.0f, 1);
  console::Print_Message_Con("   ");
  console::Print_Message_Con(header0);
  for (const std::string& h : headers) console::Print_Message_Con(h);
}

// What one call of the cycles carries from cycle to cycle.
struct Cycles_Run {
  int32_t npar = 0;
  std::vector<float> prev_shift;
  float chi2_ref = 1.0e38f, chi2_conv = 1.0e38f;
  bool anyneg = false, conv_by_shifts = true;
  // The model moved since it was last calculated.
  bool shifted = false;
  // The refined parameter of the largest last shift beside its sigma, the
  // likely origin of a divergence or of a value that is no number in the
  // cycle after; 0 before the first shifts.
  int32_t largest = 0;
};

// How a cycle ends: the next one follows, or the cycles end so.
enum class Step { Go_On, Converged, Forms_Return, Stopped, Calculated, Failed };

// The calculation of Calculate for npar refined parameters.
bool Calculate_Pass(Cycles_Run& run, int32_t n, bool first, int32_t npar, std::vector<std::string>* unsound) {
  Clear_Normal_Equations(npar);
  structure_factors::Clear_Moments_Ready();  // refined moments are converted again
  if (!Pulses_Sound(n, run.largest)) return false;
  Profile_Stage(first, run.anyneg);
  // The set-up's intensities of profile matching are the counts at the
  // nearest point of each peak, far from a fit where peaks overlap; solved
  // with them, the first cycle drags the refined background and widths
  // off, and the intensities extracted after it take up the error. The
  // first cycle solves with the intensities extracted from the starting
  // profile instead, as every later cycle does with those of the cycle
  // before.
  if (first && !Calculation_Only() && Extract_Profile_Matching_Intensities()) {
    Clear_Normal_Equations(npar);
    Profile_Stage(first, run.anyneg);
  }
  Laue_Stage(n, npar);
  Sxtal_Stage(n, npar);
  std::vector<std::string> lines = Unsound_Values(npar, nullptr);
  if (lines.empty()) return true;
  if (unsound != nullptr) {
    *unsound = std::move(lines);
    return true;
  }
  Stop_On_Unsound_Values(n, lines, run.largest);
  return false;
}

// One calculation of every pattern at the present values, with the normal
// equations of the refined parameters (without them, and without
// derivatives, for the model's values alone) and the check that
// everything it formed is a number. A value that is not ends the run
// there (false), or, with unsound, is named in it for the caller.
enum class Derivatives { With, Without };
bool Calculate(Cycles_Run& run, int32_t n, bool first, Derivatives derivatives = Derivatives::With,
               std::vector<std::string>* unsound = nullptr) {
  if (derivatives == Derivatives::With) return Calculate_Pass(run, n, first, run.npar, unsound);
  // Nothing refined forms no derivative: the normal equations of the last
  // solution stay in place.
  struct Nothing_Refined {
    int32_t refined = Pcr.NREFPAR;
    Nothing_Refined() { Pcr.NREFPAR = 0; }
    ~Nothing_Refined() { Pcr.NREFPAR = refined; }
    Nothing_Refined(const Nothing_Refined&) = delete;
    Nothing_Refined& operator=(const Nothing_Refined&) = delete;
  } const held;
  return Calculate_Pass(run, n, first, 0, unsound);
}

// The Chi2 and agreement factors of the calculation, listed by code, and
// the check that they are numbers: as Calculate.
bool Agreement(const Cycles_Run& run, int32_t n, int32_t code, float& chi2,
               std::vector<std::string>* unsound = nullptr) {
  if (!Cycle_Chi2(n, code, run.npar, chi2)) return false;
  if (std::vector<std::string> lines = Unsound_Values(run.npar, &chi2); !lines.empty()) {
    if (unsound != nullptr) {
      *unsound = std::move(lines);
      return true;
    }
    Stop_On_Unsound_Values(n, lines, run.largest);
    return false;
  }
  Pcr.Chi2_Global = chi2;
  Results.CHI2_GLOBAL = chi2;
  return true;
}

// The restraints and the solution of the normal equations of the
// calculation; false when the run ends there.
bool Solve(Cycles_Run& run, float chi2, std::span<float> prev_shift) {
  if (Pcr.Restraints_Present) Apply_Restraints(chi2);
  if (Pcr.NLIN > 0) Apply_Linear_Restraints(chi2);
  return run.npar <= 0 || Solve_Normal_Equations(run.npar, chi2, prev_shift) == Solve_Status::Solved;
}

// The convergence test of cycle n after its shifts; a run stopped because
// of divergence (Dum 2) is Failed.
Step Convergence(Cycles_Run& run, int32_t n, float chi2) {
  if (!run.conv_by_shifts) {
    // Profile matching with a fixed scale: convergence by the change of
    // Chi2 between cycles.
    if (std::fabs(run.chi2_conv - chi2) <= 0.001f) return Step::Converged;
    run.chi2_conv = chi2;
    return Step::Go_On;
  }
  if (Pcr.IDUM == 2) {
    if (!(run.chi2_conv - chi2 > 0.0f)) {
      console::Print_Message_Con(
          records::Formatted_Text("(a,i4,a)", {" STOP at cycle", n, " because of divergence"}));
      console::Warning_Message_Con(" STOP because of divergence", 1);
      return Step::Failed;
    }
    run.chi2_conv = chi2;
  }
  return run.npar < 1 || Shifts_Converged(run.npar) ? Step::Converged : Step::Go_On;
}

// Cycle n: the calculation, the agreement with the divergence test, the
// solution, the shifts and their listing, the convergence test and, at
// convergence, what is formed again.
Step Cycle(Cycles_Run& run, int32_t n) {
  const int32_t ncy = Pcr.NCY;
  if (!Calculate(run, n, n == 1)) return Step::Failed;
  if (Calculation_Only()) return Step::Calculated;
  if (run.npar > 0) console::Print_Message_Con(" Solving L.S. equations...");
  // The last cycle's listing is not the final one: the model its shifts
  // leave is calculated once more and listed last.
  const int32_t code = n == ncy ? agreement::Cycle_Before_Final : agreement::Cycle_Listed;
  float chi2 = 0.0f;
  if (!Agreement(run, n, code, chi2)) return Step::Failed;
  if (n == 1) {
    if (Pcr.Chi2_Read < 1.0e-4f) Pcr.Chi2_Read = chi2;
    Results.CHI2_INITIAL = chi2;
    run.chi2_ref = chi2;
  } else if (chi2 > 5000.0f * run.chi2_ref) {
    Divergence(n, run.chi2_ref, chi2, run.largest);
    return Step::Failed;
  }
  settling::Note_Cycle(n, chi2);
  if (!Solve(run, chi2, run.prev_shift)) return Step::Failed;
  console::Print_Message_Number_Con(" Writing results for cycle", n, 0.0f, 1);
  Write_Cycle_Listing(n, code);
  run.shifted = run.npar > 0;
  if (run.npar > 0) run.largest = Largest_Of_Shifts(run.npar).param;
  const bool collapsed = Intensities_Collapsed(n);
  if (collapsed && n == ncy) {
    Collapse_Divergence(n);
    return Step::Failed;
  }
  const int32_t plot_option = Pcr_Pat(1).LST2;
  if (plot_option == 4 || plot_option == -4) Hooks.Update_Live_Plot(Results.ICYCLE);
  if (plot_option == -4) Hooks.Check_Stop_Request(Results.ICYCLE);
  if (ncy < Results.ICYCLE) {
    console::Print_Message_Number_Con(" Termination forced by user at cycle", n, 0.0f, 1);
    console::Print_Message_Con(" The program proceeds with final calculations");
    return Step::Stopped;
  }
  const Step step = Convergence(run, n, chi2);
  if (step != Step::Converged) return step;
  if (collapsed) {
    // Shifts that vanish beside the sigmas of a scale of nothing are no
    // convergence.
    Collapse_Divergence(n);
    return Step::Failed;
  }
  if (run.npar <= 0) return step;
  const Forms forms = Formed_Again();
  if (forms == Forms::Formed) {
    // The model the cycles go on with is another: its first shifts are
    // not damped against the last ones of the forms of the start.
    std::fill(run.prev_shift.begin(), run.prev_shift.end(), 0.0f);
    settling::Forms_Changed();
    return Step::Go_On;
  }
  return forms == Forms::Returned ? Step::Forms_Return : step;
}

// The lines on the listing, the summary and the screen.
void Say_Everywhere(const std::string& line) {
  (void)records::Write_Record(Listing_Unit, line);
  (void)records::Write_Record(8, line);
  console::Print_Message_Con(line);
}

// Why a run that ends without converging ends.
void Say_Not_Converged(Step end, int32_t n) {
  if (end == Step::Forms_Return)
    Say_Everywhere(
        " => Refinement not converged: the reflections of the refined values come back to a list of "
        "earlier cycles");
  else if (end == Step::Stopped)
    Say_Everywhere(records::Formatted_Text("(a,i4)", {" => Refinement not converged: stopped at cycle", n}));
  else
    Say_Everywhere(records::Formatted_Text(
        "(a,i4,a)", {" => Refinement not converged: the shifts are not yet within Eps sigma after", Pcr.NCY,
                     " cycles (NCY)"}));
}

// The model a run keeps: the last one, or a model its cycles calculated
// before with a lower Chi2 (or with the last one unsound, last 0), of
// Chi2 chi2 over the windows of its own peaks.
void Say_Kept_Model(bool converged, const settling::Kept_Model& kept, float last, float chi2) {
  if (kept.cycle == 0) {
    if (!converged)
      Say_Everywhere(
          records::Formatted_Text("(a,f12.4)", {" => The model kept is the last one, of Chi2:", chi2}));
  } else if (!converged) {
    Say_Everywhere(records::Formatted_Text(
        "(a,i4,a,f12.4,a,f12.4)",
        {" => The model kept is that of cycle", kept.cycle, ", of the lowest Chi2 reached:", kept.chi2,
         "; over the windows of its own peaks:", chi2}));
  } else if (last != 0.0f) {
    Say_Everywhere(records::Formatted_Text(
        "(a,1p,e11.4,a,e11.4,a,i4,a)", {" => The last shifts raise the Chi2 from", kept.chi2, " to", last,
                                        ": the model kept is that of cycle", kept.cycle, " before them"}));
  } else {
    Say_Everywhere(records::Formatted_Text(
        "(a,i4,a)", {" => The model kept is that of cycle", kept.cycle, " before the last shifts"}));
  }
}

// The structure factors the last calculation formed that a calculation of
// its model again may take: those of the reflections of crystal phases of
// atoms alone that it prepared, by profile pattern.
std::vector<structure_factors::Kept_Factors> Formed_Factors() {
  std::vector<structure_factors::Kept_Factors> all(static_cast<std::size_t>(Dim.NPATT));
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Used(p) || Laue(p) || Sxtal(p)) continue;
    std::vector<uint8_t> keeps(static_cast<std::size_t>(Pcr.NPHASE + 1), 0);
    int32_t nr = 0;
    for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
      keeps[static_cast<std::size_t>(q)] = structure_factors::Keeps_Factors(q, p) ? 1 : 0;
      nr += Phase_Pat(q, p).Nrefl_Phase;
    }
    const pc::Pattern_Cycle_State& st = pc::Cycle_Pattern(p);
    std::vector<uint8_t> formed(static_cast<std::size_t>(std::max(nr, 0)), 0);
    for (int32_t r = 1; r <= nr; ++r) {
      const int32_t q = pc::Phase_Of_Code(Arr.IREFS(r, p));
      formed[static_cast<std::size_t>(r - 1)] =
          q >= 1 && q <= Pcr.NPHASE && keeps[static_cast<std::size_t>(q)] != 0 && pc::Was_Prepared(st, r) ? 1
                                                                                                          : 0;
    }
    all[static_cast<std::size_t>(p - 1)] = structure_factors::Formed_Factors(p, formed);
  }
  return all;
}

// The model the cycles leave, calculated once more after their last
// shifts: its profile and its agreement factors over the windows it is
// listed with, listed last with its shifts set to zero and the sigmas of
// the last solution. When the shifts of the converged cycle raise the
// Chi2, the model before them is kept; a run that did not converge keeps
// the model of the lowest Chi2 its cycles reached with the forms in hand
// (or, when the reflection lists came back, with any forms they settled
// at), calculated again with the normal equations of its own sigmas, and
// says so. The last cycle's model, kept, is calculated again with the
// structure factors that cycle formed. False when the run ends there.
bool Final_Calculation(Cycles_Run& run, Step end, int32_t n) {
  const bool converged = end == Step::Converged;
  const int32_t code = converged ? agreement::Converged_Listed : agreement::Unconverged_Listed;
  float chi2 = Pcr.Chi2_Global;
  std::vector<std::string> unsound;
  // The structure factors of the last cycle's model, for its calculation
  // again when it is kept.
  std::vector<structure_factors::Kept_Factors> formed;
  // The kernels take the calculation for a pass of its own (what they say
  // once a pass, and at the first pass only, is not said again).
  if (run.shifted) {
    formed = Formed_Factors();
    vdl::threads::Expect_Loops();
    structure_factors::Start_Kernel_Cycle(n + 1);
    if (!Calculate(run, n, false, Derivatives::Without, &unsound)) return false;
    if (unsound.empty() && !Agreement(run, n, agreement::Cycle_Before_Final, chi2, &unsound)) return false;
  }
  const float last = chi2;
  settling::Kept_Model kept = settling::Lowest(converged ? n : 1, end == Step::Forms_Return);
  if (!unsound.empty()) {
    // A model the last shifts leave that calculates what is not a number
    // is none to keep; without a model before it the run ends there.
    if (kept.cycle == 0) {
      Stop_On_Unsound_Values(n + 1, unsound, run.largest);
      return false;
    }
    Say_Everywhere(
        " => The model the last shifts leave is not kept: a value calculated from it is not a number");
    for (const std::string& line : unsound) Say_Everywhere(line);
  } else if (!run.shifted || !(kept.chi2 < chi2)) {
    kept = {};
  }
  // The solution in place is that of the last cycle, of the model it
  // started from: another model kept forms its own.
  const bool own_sigmas = kept.cycle != 0 && kept.cycle != n;
  if (kept.cycle != 0) {
    settling::Put_Model(kept);
    for (int32_t p = 1; p <= Dim.NPATT; ++p)
      Order_Again[static_cast<std::size_t>(p - 1)] = Used(p) && !Laue(p) && !Sxtal(p);
    rigid_body::Model_Changed();
    structure_factors::Start_Kernel_Cycle(n + 1);
    // The last cycle's model forms the structure factors that cycle formed.
    const structure_factors::Scoped_Kept_Factors same(own_sigmas ? decltype(formed){} : std::move(formed));
    if (!Calculate(run, n, false, own_sigmas ? Derivatives::With : Derivatives::Without)) return false;
  }
  if (!Agreement(run, n, code, chi2)) return false;
  // The damping of shifts against the last ones has no place here.
  std::vector<float> undamped(run.prev_shift.size(), 0.0f);
  if (own_sigmas && !Solve(run, chi2, undamped)) return false;
  for (int32_t j = 1; j <= run.npar; ++j) Arr.VX(j) = 0.0f;
  if (converged) Results.ICYCLE = Pcr.NCY;
  if (!converged) Say_Not_Converged(end, n);
  Write_Cycle_Listing(n, code);
  Say_Kept_Model(converged, kept, unsound.empty() ? last : 0.0f, chi2);
  return true;
}

}  // namespace

void Run_Refinement_Cycles(int32_t& skip_final_output, int32_t npar) {
  Check_Supported();
  single_crystal::Reset_Sxtal_Results();
  Results.CHI2_INITIAL = 1.0e8f;
  for (int32_t p = 1; p <= Dim.NPATT; ++p)
    if (Used(p) && !Laue(p) && !Sxtal(p)) pc::Set_Background_Flags(p);
  const std::string header0 = "Control file *.pcr: " + vdl::Trimmed(Pcr.File_Names[0], vdl::Trim::Trailing);
  std::vector<std::string> headers;
  for (int32_t p = 1; p <= Dim.NPATT; ++p)
    if (Used(p))
      headers.push_back(records::Formatted_Text(
          "(a,i3,2x,a)",
          {"Pattern: ", p, vdl::Trimmed(Pcr.File_Names[static_cast<std::size_t>(p)], vdl::Trim::Trailing)}));
  Cycles_Run run;
  run.npar = npar;
  run.prev_shift.assign(static_cast<std::size_t>(std::max(npar, 0)), 0.0f);
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q)
    run.conv_by_shifts = run.conv_by_shifts && std::abs(Phase(q).Jbt) != Abs_Jbt_Fixed_Scale;
  rigid_body::Model_Changed();  // a new job: the rigid-body phases are set up again
  Order_Again = {};
  Collapsed.clear();
  Note_Negative_Width(0);
  settling::Start();
  Step end = Step::Go_On;
  int32_t n = 0;
  while (end == Step::Go_On && n < Pcr.NCY) {
    ++n;
    Results.ICYCLE = n;
    vdl::threads::Expect_Loops();  // the pass's threads wake while the cycle starts
    structure_factors::Start_Kernel_Cycle(n);
    rigid_body::Cycle = n;
    Cycle_Header(n, header0, headers);
    end = Cycle(run, n);
  }
  if (end == Step::Failed) {
    skip_final_output = 1;
    return;
  }
  if (n > 0 && end != Step::Calculated && !Final_Calculation(run, end, n)) {
    skip_final_output = 1;
    return;
  }
  End_Of_Cycles(run.anyneg);
}

}  // namespace qd::cycles
