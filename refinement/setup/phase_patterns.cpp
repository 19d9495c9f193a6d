// Per phase and pattern: the working profile values, the reflections, the
// plotting range, the scattering species and the optional reflection
// listing; then the multiplicity goes into the Lorentz factor.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qd/console/output.hpp"
#include "qd/intensities/extinction.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/pattern_reflections/hkl_limits.hpp"
#include "qd/pattern_reflections/pattern_reflections.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "qd/structure_factors/ff_dispatch.hpp"
#include "qd/structure_factors/scatt_coeffs.hpp"
#include "vdl/common/text.hpp"

namespace qd::setup {

using namespace detail;

namespace {

void Working_Values(int32_t p, int32_t n) {
  Pattern_Params& pat = Pattern(n);
  const bool second = Pcr_Pat(n).Lambda2_Widths == 1;
  for (int32_t w = 0; w < 2; ++w) {
    const int32_t base = w == 1 && second ? 43 : 3;
    pat.UU[static_cast<std::size_t>(w)] = Phase_Value(p, base, n);
    pat.VV[static_cast<std::size_t>(w)] = Phase_Value(p, base + 1, n);
    pat.WW[static_cast<std::size_t>(w)] = Phase_Value(p, base + 2, n);
  }
  if (Phase_Pat(p, n).Npr == 7) {
    pat.X_Pat = Phase_Value(p, Ph_X, n);
    pat.Y_Pat = Phase_Value(p, Ph_Y, n);
  }
}

void Plotting_Range(int32_t n) {
  Pattern_Params& pat = Pattern(n);
  float lo = pat.Thmin, hi = pat.Thmax;
  const int32_t nex = Pcr_Pat(n).NEXCRG;
  if (nex > 0) {
    const std::size_t last = static_cast<std::size_t>(std::min(nex, Max_Excluded) - 1);
    if (pat.Excl_Low[0] <= pat.Thmin && pat.Thmin < pat.Excl_High[0]) lo = pat.Excl_High[0];
    if (pat.Excl_Low[last] < pat.Thmax && pat.Thmax <= pat.Excl_High[last]) hi = pat.Excl_Low[last];
  }
  if (pat.Plot_Range[1] - pat.Plot_Range[0] < 0.01f * pat.Thmax) pat.Plot_Range = {lo, hi};
  if (pat.Plot_Range[0] <= 0.0f || pat.Plot_Range[0] < lo) pat.Plot_Range[0] = lo;
  if (pat.Plot_Range[1] <= 0.0f || pat.Plot_Range[1] > hi) pat.Plot_Range[1] = hi;
}

void List_Reflections(int32_t p, int32_t n, int32_t first, int32_t last) {
  const bool pv = Phase_Pat(p, n).Npr == 7;
  const bool kv = Phase(p).Nvk != 0;
  const char* header =
      pv ? (kv ? "1No.  Code    H   K   L  IVK    Mult     Hw     2theta/TOF       L-factor       HwL       HwG     ETA "
               : "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       HWL       HWG     ETA ")
         : (kv ? "(1No.  Code    H   K   L  IVK    Mult      Hw      2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta"
               : "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta");
  for (int32_t r = first; r <= last; ++r) {
    if ((r - 1) % 60 == 0) Out(Listing, "(a,/)", {header});
    const int32_t v = std::abs(Arr.IREFS(r, n));
    const int32_t code = (v >> 24) % 8;
    const int32_t h = ((v >> 16) % 256) - 128, k = ((v >> 8) % 256) - 128, l = (v % 256) - 128;
    const int32_t mult = Arr.MLT(r, n);
    if (pv && kv)
      Out(Listing, "(1x,2i4,3x,3i4,i5,i6,2f12.3,f14.4,3f8.3)",
          {r, code, h, k, l, Arr.IHKL(r, n), mult, Arr.REFS(r, 1, n), Arr.REFS(r, 2, n), Arr.REFS(r, 3, n),
           Arr.HALFL(r, n), Arr.HALFG(r, n), Arr.GAM(r, n)});
    else if (pv)
      Out(Listing, "(1x,2i4,3x,3i4,i6,2f12.3,f14.4,3f8.3)",
          {r, code, h, k, l, mult, Arr.REFS(r, 1, n), Arr.REFS(r, 2, n), Arr.REFS(r, 3, n), Arr.HALFL(r, n),
           Arr.HALFG(r, n), Arr.GAM(r, n)});
    else if (kv)
      Out(Listing, "(1x,2i4,3x,3i4,i6,i5,2f12.3,4f14.4)",
          {r, code, h, k, l, Arr.IHKL(r, n), mult, Arr.REFS(r, 1, n), Arr.REFS(r, 2, n), Arr.REFS(r, 3, n),
           Arr.REFS(r, 4, n), Arr.REFS(r, 5, n), Arr.REFS(r, 6, n)});
    else
      Out(Listing, "(1x,2i4,3x,3i4,i6,2f12.3,4f14.4)",
          {r, code, h, k, l, mult, Arr.REFS(r, 1, n), Arr.REFS(r, 2, n), Arr.REFS(r, 3, n), Arr.REFS(r, 4, n),
           Arr.REFS(r, 5, n), Arr.REFS(r, 6, n)});
  }
}

// A simulated phase has no data file: its data take the single-crystal
// controls of the run, so that extinction and the intensity file see the
// wavelength the reflections were generated with.
void Simulation_Data(int32_t p, int32_t n) {
  intensities::Int_Phase_Data& d = intensities::Int_Data(p, n);
  d.Lambda = Pcr.SX_Lambda;
  d.Itypdata = Pcr.itypd;
  d.iPow = Pcr.ipow;
  d.polarp = Pcr.Polarp;
  d.polarm = Pcr.Polarm;
  d.UB_Given = Pcr.UB_Given;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) d.UB_Matrix[i][j] = Pcr.UB_Matrix[i][j];
  d.NREF = Phase_Pat(p, n).Nrefl_Phase;
  if (const std::string why = intensities::Check_Extinction_Model(p, n); !why.empty())
    console::Warning_Message_Con(why, 1);
}

// The magnetic form factor of a form-factor atom at sin(theta)/lambda =
// 0.01 .. 1.00 (the model's along the first axis of its frame), on the
// listing.
void List_Initial_Form_Factor(int32_t a, int32_t n) {
  const Atom_Params& atom = Atom(a);
  const std::string word = vdl::Padded(atom.Atom_Type, 4);
  const auto kind = structure_factors::Ff_Model_Of(word);
  if (kind == structure_factors::Ff_Model_Kind::None) return;
  Out(Listing, "(/,4a)",
      {" => Initial magnetic form-factor for atom: ", vdl::Padded(atom.Atom_Label, 6), "  ", word});
  Out(Listing, "(a,/)",
      {"    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): "});
  std::vector<records::Item> values;
  for (int32_t j = 1; j <= 100; ++j) {
    const float s = 0.01f * static_cast<float>(j);
    float fr = 0.0f, fi = 0.0f;
    if (kind == structure_factors::Ff_Model_Kind::Mpol)
      structure_factors::Calc_Mag_Form_Factor(n, -Atom_Species(a, 2, n), a, s * s, fr, fi);
    else
      structure_factors::Calc_Mag_FF_Model(n, a, s * s, {1.0f, 0.0f, 0.0f}, fr, fi);
    values.emplace_back(fr);
  }
  records::Write_Formatted(Listing, "(10f12.5)", values);
}

// The anomalous-dispersion column of phase p in pattern n: X-ray and
// electron intensities of a single crystal take it from the wavelength of
// their own file, the other data from the pattern's (a Laue file gives no
// wavelength of its own).
int32_t Anomalous_Column_Of(int32_t p, int32_t n) {
  const Phase_Pattern& pp = Phase_Pat(p, n);
  const int32_t jtyp = std::abs(pp.Jtyp);
  if ((jtyp == 0 || jtyp == 2 || jtyp == 4) && std::abs(pp.Irf) == 4) {
    const float lambda = intensities::Int_Data(p, n).Lambda;
    if (lambda > 0.0f) return structure_factors::Anomalous_Column(lambda);
  }
  return std::max(1, Anode_Index[static_cast<std::size_t>(n - 1)]);
}

// The wavelength whose f' and f'' the column of phase p in pattern n
// stands for: that of constant-wavelength X-ray data, 0 for other data.
float Dispersion_Wavelength_Of(int32_t p, int32_t n) {
  const Phase_Pattern& pp = Phase_Pat(p, n);
  const int32_t jtyp = std::abs(pp.Jtyp);
  if ((jtyp != 0 && jtyp != 2) || Pcr_Pat(n).IXUNIT != 0) return 0.0f;
  if (std::abs(pp.Irf) == 4 && intensities::Int_Data(p, n).Lambda > 0.0f)
    return intensities::Int_Data(p, n).Lambda;
  return Pattern(n).Lambda1;
}

// How the set-up formed the reflections of each phase in each pattern: a
// powder phase generated them (Irf 0, -1) or read them from its reflection
// file (Irf 1 to 3), with the Irf it had then.
struct Reflection_Source {
  bool powder = false;
  int32_t irf = 0;
};
std::array<std::array<Reflection_Source, Max_Patterns>, Max_Phases> Sources{};

Reflection_Source& Source_Of(int32_t p, int32_t n) {
  return Sources[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(n - 1)];
}

// The reflections of a powder phase generated or read between the limits
// of the pattern at the present values, after those of the phases before it.
void Store_Powder_Reflections(int32_t p, int32_t n) {
  const int32_t irf = Phase_Pat(p, n).Irf;
  if (irf == 0 || irf == -1)
    pattern_reflections::Generate_Hkl_Pattern(n, Dim.MaxREFLX, p);
  else
    Set_Reflection_Limits(n, Dim.MaxREFLX, p);
}

// The entries of phase p in pattern n, first and last.
std::pair<int32_t, int32_t> Phase_Entries(int32_t p, int32_t n) {
  int32_t last = 0;
  for (int32_t q = 1; q <= p; ++q) last += Phase_Pat(q, n).Nrefl_Phase;
  return {last - Phase_Pat(p, n).Nrefl_Phase + 1, last};
}

// The intensity factor of every entry of phase p in pattern n takes its
// multiplicity.
void With_Multiplicities(int32_t p, int32_t n) {
  const auto [first, last] = Phase_Entries(p, n);
  for (int32_t r = first; r <= last; ++r) Arr.REFS(r, 3, n) *= static_cast<float>(Arr.MLT(r, n));
}

}  // namespace

void Setup_Phase_Pattern(int32_t p, int32_t n) {
  const Phase_Pattern& pp = Phase_Pat(p, n);
  Reflection_Source& source = Source_Of(p, n);
  source = {};
  if (pp.Contrib == 0) return;
  Working_Values(p, n);
  if (Pcr.ICRYG == 4) {
    if (n == 1) {
      std::optional<Mat3R> ub;
      if (Pcr.UB_Given) ub = Pcr.UB_Matrix;
      pattern_reflections::Generate_Hkl_Limits(Dim.MaxREFLX, p, ub);
      Simulation_Data(p, n);
    }
  } else if (pp.Irf == 0 || pp.Irf == -1) {
    if (Pcr_Pat(n).Pattern_Flag == 1) {
      console::Print_Message_Number_Con("Generating reflections for pattern: ", n, 0.0f, 1);
      console::Print_Message_Number_Con("                      Phase number: ", p, 0.0f, 1);
      source = {true, pp.Irf};
      Store_Powder_Reflections(p, n);
    }
  } else if (std::abs(pp.Irf) == 4 && Pcr_Pat(n).IXUNIT != 10) {
    if (const std::string why = intensities::Check_Extinction_Model(p, n); !why.empty())
      console::Warning_Message_Con(why, 1);
    intensities::Read_Int_Data(n, p);
    Phase_Pat(p, n).Nrefl_Phase = intensities::Int_Data(p, n).NREF;
  } else if (std::abs(pp.Irf) == 4) {
    intensities::Read_Laue_Intensities(n, p);
  } else if (pp.Irf >= 1 && pp.Irf <= 3) {
    console::Print_Message_Number_Con(" => Reading reflections for pattern: ", n, 0.0f, 1);
    console::Print_Message_Number_Con("                      Phase number: ", p, 0.0f, 1);
    source = {true, pp.Irf};
    Store_Powder_Reflections(p, n);
  } else if (pp.Irf == -2 || pp.Irf == -3) {
    // No record layout goes with these values.
    return Stop_Box(" Reflections read from a file need IRF = 1, 2 or 3, phase " + std::to_string(p));
  } else {
    console::Warning_Message_Con(" Illegal IRF value ", 1);
    return;
  }
  Plotting_Range(n);
  const Phase_Control& ph = Phase(p);
  const int32_t jbt = std::abs(ph.Jbt);
  if (jbt != Abs_Jbt_Variable_Scale && !(jbt == Abs_Jbt_Fixed_Scale && ph.Nat == 0))
    structure_factors::Set_Scatt_Coeffs(n, p, ph.Nat, std::abs(Pcr_Pat(n).NSCAT), Anomalous_Column_Of(p, n),
                                        std::abs(pp.Jtyp), Dispersion_Wavelength_Of(p, n));
  const int32_t f0 = First_Atom(p);
  // The crystal+magnetic kernel of a magnetic space group takes the nuclear
  // part of every atom from its chemical species; an object atom has none.
  if (jbt == Abs_Jbt_Crystal_Magnetic && ph.Isy == 2)
    for (int32_t a = f0; a < f0 + ph.Nat; ++a)
      if (Atom_Species(a, 1, n) <= 0)
        return Stop_Box(" Atom " + std::string(vdl::Used(Atom(a).Atom_Label)) + " of phase " +
                        std::to_string(p) +
                        ": the crystal+magnetic structure factor of a magnetic space group needs a chemical"
                        " species, not an object form factor");
  for (int32_t a = f0; a < f0 + ph.Nat; ++a) List_Initial_Form_Factor(a, n);
  const auto [first, last] = Phase_Entries(p, n);
  if (Pcr_Pat(n).LST1 == 1 && pp.Nrefl_Phase > 0) List_Reflections(p, n, first, last);
  With_Multiplicities(p, n);
}

bool Forms_Powder_Reflections(int32_t p, int32_t n) {
  if (p < 1 || p > Max_Phases || n < 1 || n > Max_Patterns) return false;
  return Source_Of(p, n).powder;
}

void Form_Powder_Reflections(int32_t p, int32_t n) {
  if (!Forms_Powder_Reflections(p, n)) return;
  // The set-up turns the Irf of a profile-matching phase into 2 after its
  // reflections are read: the file is read again as the Irf it was read by.
  Phase_Pattern& pp = Phase_Pat(p, n);
  const int32_t irf = pp.Irf;
  pp.Irf = Source_Of(p, n).irf;
  Working_Values(p, n);
  Store_Powder_Reflections(p, n);
  pp.Irf = irf;
  With_Multiplicities(p, n);
}

}  // namespace qd::setup
