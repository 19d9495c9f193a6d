// The frame of the cycle listing: switches, cycle header, convergence
// lines, phase headers, the order of the sections and the closing lines.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "qd/agreement/agreement.hpp"
#include "qd/console/output.hpp"
#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "qd/cycle_listing/limits.hpp"
#include "qd/cycle_listing/magnetic_listing.hpp"
#include "qd/cycle_listing/restraint_summaries.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::cycle_listing {

int32_t Listed_Integer(double value) {
  constexpr double top = std::numeric_limits<int32_t>::max();
  if (!(std::fabs(value) < top)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

bool Pattern_Used(int32_t p) { return Pcr_Pat(p).Pattern_Flag != 0; }

float Cycle_S2() {
  float s2 = 0.0f;
  for (int32_t m = 1; m <= Dim.NPATT; ++m)
    if (Pattern_Used(m)) s2 += Stats[static_cast<std::size_t>(m - 1)].Sum_W_Diff2;
  return s2;
}

namespace {

// Some atom of the phase carries moment components (N_t 1 or 3).
bool Carries_Moments(int32_t ph) {
  const int32_t first = First_Atom(ph);
  for (int32_t a = first; a < first + Phase(ph).Nat; ++a)
    if (Atom(a).N_t == 1 || Atom(a).N_t == 3) return true;
  return false;
}

}  // namespace

bool Magnetic_Phase(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  const int32_t jbt = std::abs(pc.Jbt);
  if (jbt == Abs_Jbt_Magnetic || jbt == Abs_Jbt_User_Magnetic || pc.Jbt == Jbt_Magnetic_Modes ||
      pc.Shubnikov_Phase || ((jbt == Abs_Jbt_Crystal_Magnetic || jbt == Abs_Jbt_Modulated) && pc.Isy == 2))
    return true;
  // A crystal and magnetic phase whose moments are given by operators of
  // its own (not a magnetic group) lists them in the magnetic section too;
  // one whose atoms carry no moment (form-factor atoms of flipping ratios)
  // is listed as a crystal phase.
  return jbt == Abs_Jbt_Crystal_Magnetic && Carries_Moments(ph);
}

// The last atom position that the magnetic section shifts: a crystal and
// magnetic phase keeps its betas in 13-18 (the ninth coefficients of basis
// functions have no room there).
int32_t Last_Magnetic_Position(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  const int32_t jbt = std::abs(pc.Jbt);
  if (jbt == Abs_Jbt_Crystal_Magnetic) return 12;
  return jbt == Abs_Jbt_User_Magnetic || pc.Isy == -2 ? 15 : 12;
}

namespace {

// Positions that the displacement section shifts: the betas of phases that
// list them, positions 9-18 of a rigid-body phase.
bool Listed_Displacement(const Phase_Control& pc, int32_t k) {
  const int32_t jbt = std::abs(pc.Jbt);
  if (jbt == Abs_Jbt_Fixed_Scale || jbt == Abs_Jbt_Variable_Scale) return false;
  if (jbt == Abs_Jbt_Rigid_Body) return k >= 9 && k <= 18;
  const bool level = pc.Atom_Level == 1 || pc.Atom_Level == 3 || pc.Atom_Level == 4;
  return level && k >= 13 && k <= 18;
}

}  // namespace

namespace {

// The betas of the atoms of a magnetic phase that the anisotropic section
// shifts, computed with their derivatives by the magnetic kernels of
// magnetic operators, of a helix, of basis functions, of a magnetic space
// group or of its symmetry modes: the betas lines of atoms of N_t 2 and 3,
// and the three betas of the atom lines of a phase of kind +-1; in a
// modulated phase, by its nuclear kernel, the betas lines of atoms of N_t
// 2 and 5 (not those of cones, and not the coefficients C7-C9 that the
// atom lines of basis functions hold in 13-15).
bool Magnetic_Betas(int32_t ph, int32_t k) {
  const Phase_Control& pc = Phase(ph);
  const int32_t jbt = std::abs(pc.Jbt);
  if (k < 13 || k > 18 || k <= Last_Magnetic_Position(ph) || !Lists_Betas(ph)) return false;
  return pc.Jbt == Jbt_Magnetic_Modes || jbt == Abs_Jbt_Magnetic || jbt == Abs_Jbt_Crystal_Magnetic ||
         jbt == Abs_Jbt_Modulated;
}

}  // namespace

std::string Unsupported_Cycle_Feature() {
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) {
    const Phase_Control& pc = Phase(ph);
    const int32_t jbt = std::abs(pc.Jbt);
    const bool magnetic = Magnetic_Phase(ph);
    // Positions listed by a section of their own: the magnetic parameters
    // of a magnetic phase, the form-factor coefficients of a form-factor
    // phase; positions 6 to 8 go with the atom lines outside magnetic and
    // profile-matching phases.
    const int32_t last_magnetic = Last_Magnetic_Position(ph);
    const bool form_factors = pc.Atom_Level == 3 || pc.Atom_Level == 4;
    const int32_t first = First_Atom(ph);
    for (int32_t a = first; a < first + pc.Nat; ++a)
      for (int32_t k = 6; k <= Atom_Slots; ++k) {
        if (Atom_Param_No(a, k) == 0) continue;
        if (magnetic ? k <= last_magnetic
                     : (k <= 8 && jbt != Abs_Jbt_Fixed_Scale && jbt != Abs_Jbt_Variable_Scale))
          continue;
        if (!magnetic && Listed_Displacement(pc, k)) continue;
        if (magnetic && Magnetic_Betas(ph, k)) continue;
        if (Modulation_Position(ph, a, k)) continue;
        if (!magnetic && form_factors && k >= 19 && jbt != Abs_Jbt_Fixed_Scale &&
            jbt != Abs_Jbt_Variable_Scale)
          continue;
        return "betas and form factors";
      }
  }
  return {};
}

namespace {

void Phase_Headers(int32_t d, bool full, bool final) {
  const Phase_Control& pc = Phase(d);
  const int32_t jbt = std::abs(pc.Jbt);
  // Texts go out at their declared lengths, as the fields cut them.
  const std::string name = vdl::Padded(pc.Phase_Name, Phase_Name_Length);
  const std::string spg = vdl::Padded(pc.Spg_Symbol, Spg_Symbol_Length);
  if (full) {
    Write(Listing_Unit, "(' ',87('-'),/,a,i2,a,a70,/,' ',87('-'))", {" => Phase ", d, " Name: ", name});
    if (jbt != Abs_Jbt_Fixed_Scale && jbt != Abs_Jbt_Variable_Scale)
      Write(Listing_Unit, "(a,/,/,3a,/)",
            {" => New parameters, shifts, and standard deviations",
             " Atom        x       dx      sx       y       dy      sy       ",
             "z       dz      sz       B       dB      sB", "      occ.    docc.   socc."});
  }
  if (final) {
    const std::string rule(78, '-');
    Write(Summary_Unit, "(/,a,/,a,i2,1x,a40,a20,/,a,/)", {rule, " => Phase No. ", d, name, spg, rule});
    for (int32_t m = 1; m <= Dim.NPATT; ++m) {
      if (!Pattern_Used(m) || Phase_Pat(d, m).Contrib == 0) continue;
      const Pattern_Params& pat = Pattern(m);
      const char* mark = std::fabs(pat.Lambda1 - pat.Lambda2) > 1.0e-6f ? "/2" : "  ";
      Write(Summary_Unit, "(a,i3,a,i6,a,/)",
            {" =>  No. of reflections for pattern#: ", m, ":", Phase_Pat(d, m).Nrefl_Phase, mark});
    }
  }
  if (final && Pcr.JCIL > 0) {
    Write(Record_Unit, "(a,i1,1x,a30)", {"PHAS", d, name});
    Write(Record_Unit, "(a,a20)", {"SPGR ", spg});
    Write(Record_Unit, "(a,i4)", {"NATM ", pc.Nat});
    Write(Record_Unit, "(a,4i4)", {"COND ", pc.Jbt, pc.Atom_Level, pc.Str, pc.Furth});
  }
}

// The global parameters of pattern m take their shifts.
void Shift_Pattern_Globals(int32_t m, float (&micro_before)[3]) {
  for (int32_t j = 10; j <= 12; ++j) micro_before[j - 10] = Pattern_Value(j, m);
  for (int32_t j = 1; j <= Pattern_Slots; ++j) {
    const Shift_Sigma r = Apply_Shift_Rule(Pattern_Value(j, m), Pattern_Param_No(j, m), Pattern_Code(j, m),
                                           {Pcr.R_gl, false, true}, Listing.N_Out, Listing.Marks);
    Listing.Shifts[static_cast<std::size_t>(j - 1)] = r.Shift;
    Listing.Sigmas[static_cast<std::size_t>(j - 1)] = r.Sigma;
  }
}

}  // namespace

void Write_Cycle_Parameters(int32_t cycle, int32_t stop_code) {
  const bool final = agreement::Final_Listing(cycle, stop_code, Pcr.NCY);
  const bool full = final || Pcr.ISHOR == 0;
  Cycle_Listing_State& ls = Listing;
  ls.Labels.fill("L.S.");
  for (int32_t m = 1; m <= Dim.NPATT; ++m)
    if (Pattern_Used(m) && Pcr_Pat(m).IWGT == 1) ls.Labels[static_cast<std::size_t>(m - 1)] = "M.L.";
  ls.Marks = New_Stored_Marks();
  ls.N_Out = 0;
  if (Pcr.NRELL != 0 && Pcr.NREFPAR > 0) Start_Limits_Cycle();

  if (full) Write(Listing_Unit, "(' ',120('+'),/,/,a,i4)", {" => CYCLE No.: ", cycle});
  if (stop_code == agreement::Converged_Listed) {
    console::Print_Message_Con(" ");
    console::Print_Message_Number_Con(" Convergence reached at this CYCLE !!!!: CYCLE No.", cycle, 0.0f, 1);
    Write(Listing_Unit, "(a,/,a)",
          {" =>  Convergence reached at this CYCLE !!!!", " =>  Parameter shifts set to zero"});
  }
  if (final) {
    Write(Summary_Unit, "(/,a,/)", {" ==> RESULTS OF REFINEMENT:"});
    Write(Summary_Unit, "(/,a,i4,/)", {" => No. of fitted parameters: ", Pcr.NREFPAR});
  }
  if (Pcr.ICRYG == 0)
    for (int32_t m = 1; m <= Dim.NPATT; ++m)
      if (Pattern_Used(m) && !Pcr_Pat(m).Int_Flag) agreement::Calc_Rfactor_Stats(m);

  const float s2 = Cycle_S2();  // for the restraint sums
  for (int32_t d = 1; d <= Pcr.NPHASE; ++d) {
    const Phase_Control& pc = Phase(d);
    if (pc.Phase_Off) continue;
    ls.Factors = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    if (pc.Layer_Axis >= 1 && pc.Layer_Axis <= 3)
      ls.Factors[static_cast<std::size_t>(pc.Layer_Axis - 1)] =
          pc.Cell.Cell_Lengths[static_cast<std::size_t>(pc.Layer_Axis - 1)];
    Phase_Headers(d, full, final);
    Write_Atom_Section(d, full, final);
    Write_Modulation_Section(d, full, final);
    Write_ADP_Rigid_Section(d, full, final);
    Write_Form_Factor_Section(d, full, final);
    Write_Phase_Restraints(d, full, final, s2);
    if (Magnetic_Phase(d))
      Write_Magnetic_Cycle_Parameters(pc.Nat, d, First_Atom(d) - 1, ls.N_Out,
                                      pc.Jbt < 0 && pc.Jbt != Jbt_Magnetic_Modes, full, final, ls.Marks);
    for (int32_t m = 1; m <= Dim.NPATT; ++m)
      if (Pattern_Used(m) && Phase_Pat(d, m).Contrib != 0)
        Write_Profile_Cycle_Parameters(m, d, ls.N_Out, full, final, ls.Marks);
  }

  for (int32_t m = 1; m <= Dim.NPATT; ++m) {
    if (!Pattern_Used(m) || (Pcr_Pat(m).Int_Flag && Pcr_Pat(m).IXUNIT != 10)) continue;
    float micro_before[3];
    Shift_Pattern_Globals(m, micro_before);
    Write_Pattern_Globals(m, full, final, cycle, micro_before);
  }

  Write_Linear_Restraints(full, final, s2);
  const char* chi2_text = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  // The listing of the model the cycles leave (its shifts zero) names the
  // parameters it holds at a limit.
  if (Pcr.NRELL != 0 &&
      (stop_code == agreement::Converged_Listed || stop_code == agreement::Unconverged_Listed))
    ls.N_Out = Parameters_At_Limits();
  if (full) {
    if (Pcr.NRELL != 0 && ls.N_Out != 0) Check_Param_Limits(final, ls.N_Out);
    Write(Listing_Unit, "(/,a,e10.3)", {chi2_text, Pcr.Chi2_Global});
  }
  if (final) Write(Summary_Unit, "(/,a,e10.3)", {chi2_text, Pcr.Chi2_Global});
  console::Print_Message_Number_Con(chi2_text, 0, Pcr.Chi2_Global, 2);
}

}  // namespace qd::cycle_listing
