// The last checks of the set-up: the symbolic names with the initial values
// of the refined parameters, the hole check of the normal matrix, the
// zero-count points, the room of every pattern, and the release of the
// scattering tables.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "qd/codes/code_form.hpp"
#include "qd/console/output.hpp"
#include "qd/param_names/param_names.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/run_state/values_read.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "qd/single_crystal/normal_equations.hpp"
#include "qd/single_crystal/simulation.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/scattering_tables/anomalous_table.hpp"
#include "vdl/scattering_tables/chem_table.hpp"
#include "vdl/scattering_tables/form_factor_tables.hpp"

namespace qd::setup {

using namespace detail;

namespace {

// Longer text keeps its first characters up to length; shorter text gets blanks in front, so
// "Scale" in a field of 8 becomes three blanks and "Scale". Cutting first keeps the unsigned
// subtraction from wrapping round.
std::string Right_Adjusted(std::string_view text, std::size_t length) {
  std::string t(vdl::Used(text));
  if (t.size() > length) t.resize(length);
  return std::string(length - t.size(), ' ') + t;
}

// The name of a single-crystal or global-search run without its "_ph1",
// the first eight characters right-adjusted within themselves.
std::string Without_Phase_One(const std::string& name) {
  const auto at = name.rfind("_ph1");
  if (at == std::string::npos) return name;
  // Padding to 20 first lets both halves be taken from a short name: "Scale_ph1" is cut to "Scale"
  // and comes back as three blanks, "Scale" and twelve blanks.
  std::string cut = vdl::Padded(name.substr(0, at), 20);
  return Right_Adjusted(cut.substr(0, 8), 8) + cut.substr(8);
}

// Every parameter number of the run state with its code slot and the name
// of its quantity (named only when asked): f(number, value, code, name,
// phase of an atom or 0), in the order of the pattern, phase, atom, propagation
// vector and domain families.
template <typename F>
void For_Each_Number(F&& f) {
  // The callback gets pointers into the run state itself. The walk cannot be stopped early, so a
  // caller that wants the first match must remember that it has one. Slots with number 0 are
  // passed too, and a number shared by several slots comes once for each.
  for (int32_t q = 1; q <= Dim.NPATT; ++q) {
    for (int32_t k = 1; k <= Pattern_Slots; ++k)
      f(
          Pattern_Param_No(k, q), &Pattern_Value(k, q), &Pattern_Code(k, q),
          [k, q](std::string& name) { param_names::Name_Global_Params(k, q, name); }, 0);
    for (int32_t p = 1; p <= Pcr.NPHASE; ++p)
      for (int32_t k = 1; k <= Phase_Slots; ++k)
        f(
            Phase_Param_No(p, k, q), &Phase_Value(p, k, q), &Phase_Code(p, k, q),
            [p, k, q](std::string& name) { param_names::Name_Phase_Pattern_Params(p, k, q, name); }, 0);
  }
  // Atoms are numbered through all phases, and offset holds the atoms of the phases before p: with
  // 5 atoms in phase 1, the first atom of phase 2 is number 6.
  int32_t offset = 0;
  for (int32_t p = 1; p <= Pcr.NPHASE; ++p) {
    for (int32_t i = 1; i <= Phase(p).Nat; ++i)
      for (int32_t k = 1; k <= Atom_Slots; ++k)
        f(
            Atom_Param_No(offset + i, k), &Atom_Value(offset + i, k), &Atom_Code(offset + i, k),
            [a = offset + i, k, p](std::string& name) { param_names::Name_Atom_Params(a, k, p, name); }, p);
    offset += Phase(p).Nat;
  }
  for (int32_t p = 1; p <= Pcr.NPHASE; ++p) {
    Phase_Control& ph = Phase(p);
    for (int32_t v = 0; v < ph.Nvk && v < Max_Kvectors; ++v)
      for (int32_t c = 0; c < 3; ++c) {
        // Returning a reference matters: the callback receives the address of the slot itself, and
        // Place_Of is asked with that address.
        const auto at = [ v, c ](auto& slots) -> auto& {
          return slots[static_cast<std::size_t>(v)][static_cast<std::size_t>(c)];
        };
        f(
            at(ph.Prop_Vector_Param_No), &at(ph.Prop_Vectors), &at(ph.Prop_Vector_Codes),
            [p, v, c](std::string& name) {
              // With v = 1, c = 2 and p = 3 the name is "k2_z_ph3".
              name = "k" + std::to_string(v + 1) + "_" + "xyz"[c] + "_ph" + std::to_string(p);
            },
            0);
      }
    // Dom_Set counts from 1; a number outside the range means no populations to visit. Phases with
    // the same set number visit the same slots under different names.
    if (ph.Dom_Set >= 1 && ph.Dom_Set <= Max_Dom_Sets) {
      Magnetic_Domain_Set& set = MagDom(ph.Dom_Set);
      for (int32_t d = 0; d < set.N_Dom && d < Max_Domains; ++d)
        for (int32_t v = 0; v < 2; ++v)
          f(
              set.Dom_Pop_Param[static_cast<std::size_t>(d)][static_cast<std::size_t>(v)],
              &set.Dom_Pop[static_cast<std::size_t>(d)][static_cast<std::size_t>(v)],
              &set.Dom_Pop_Code[static_cast<std::size_t>(d)][static_cast<std::size_t>(v)],
              [p, d](std::string& name) { name = "Pop" + std::to_string(d + 1) + "_ph" + std::to_string(p); },
              0);
    }
  }
}

// The first slot carrying n decides. As pattern and phase slots come before atoms, a number an
// atom shares with one of them adds nothing to atom_counts, and one shared by atoms of two phases
// counts for the earlier phase. The counts are added to, not cleared.
bool Number_Used(int32_t n, std::vector<int32_t>& atom_counts) {
  bool used = false;
  For_Each_Number([&](int32_t number, const float*, const float*, const auto&, int32_t atom_phase) {
    if (used || number != n) return;
    used = true;
    if (atom_phase > 0) ++atom_counts[static_cast<std::size_t>(atom_phase - 1)];
  });
  return used;
}

// The code of the parameter numbered next above the missing one n and that
// of the last below it, each named with the line and field of the control
// file it was read from: where a code was read wrong.
std::vector<std::string> Codes_Around(int32_t n) {
  int32_t above = 0, below = 0;
  const float* code_above = nullptr;
  const float* code_below = nullptr;
  std::string name_above, name_below;
  // Finds the nearest neighbours of n in one walk. With numbers 2, 4, 7 and 9 in use and n = 5,
  // above ends at 7 and below at 4; 0 means none was found. The strict comparisons keep the first
  // slot among those sharing a number.
  For_Each_Number([&](int32_t number, const float*, const float* code, const auto& name, int32_t) {
    if (number > n && (above == 0 || number < above)) {
      above = number;
      code_above = code;
      name(name_above);
    } else if (number > 0 && number < n && number > below) {
      below = number;
      code_below = code;
      name(name_below);
    }
  });
  const auto place = [](const float* code) {
    const std::optional<Place_Read> at = code ? Place_Of(code) : std::nullopt;
    if (!at) return std::string();
    return " (line " + std::to_string(at->Line) + ", field " + std::to_string(at->Field) + ")";
  };
  std::vector<std::string> lines;
  // A value not refined that reads as a code of n: the value and its code
  // written in the other order.
  std::string swapped;
  For_Each_Number([&](int32_t number, const float* value, const float* code, const auto& name, int32_t) {
    // A candidate has no parameter number, a zero code and a value of magnitude 10 or more that
    // splits into number n. The negated >= also passes over a NaN. The first candidate with a
    // known place ends the search, since swapped is then filled.
    if (!swapped.empty() || number != 0 || *code != 0.0f || !(std::fabs(*value) >= 10.0f) ||
        codes::Split_Code(*value).Number != n)
      return;
    const std::string at = place(value);
    if (at.empty()) return;
    std::string named;
    name(named);
    swapped = " the value of " + std::string(vdl::Used(named)) + at + " reads as a code of parameter " +
              std::to_string(n) + ": are a value and its code written in the other order?";
  });
  if (!swapped.empty()) lines.push_back(swapped);
  std::string text;
  if (above > 0)
    text = " the next code above it is that of parameter " + std::to_string(above) + ", " +
           std::string(vdl::Used(name_above)) + place(code_above);
  if (below > 0)
    text += std::string(text.empty() ? " " : ";") + " the last below it is that of parameter " +
            std::to_string(below) + ", " + std::string(vdl::Used(name_below)) + place(code_below);
  if (!text.empty()) lines.push_back(text);
  return lines;
}

// Integrated-intensity phases whose model is far from their data (observed
// over calculated sums off by more than half) start from a rescaled model:
// the refined scale factors of the phase, or, when its first scale is fixed
// in a refinement, the refined moments of its magnetic atoms by the square
// root of the ratio.
void Rescale_Integrated_Phases(int32_t q) {
  // A ratio of 1 passes the test below unchanged, so a phase for which the simulation sets no
  // ratio keeps its model.
  std::vector<float> ratio(static_cast<std::size_t>(Max_Phases), 1.0f);
  qd::single_crystal::Simulate_Flipping_Ratios(q, ratio);
  for (int32_t p = 1; p <= Pcr.NPHASE; ++p) {
    if (std::abs(Phase_Pat(p, q).Irf) != 4) continue;
    // The deviation is measured in percent: 1.4 gives 40 and stays, 1.6 gives 60 and is rescaled,
    // 0.5 gives exactly 50 and stays.
    const float v = ratio[static_cast<std::size_t>(p - 1)];
    // A phase with nothing calculated gives no ratio: its scales stay.
    if (!(v > 0.0f) || 100.0f * std::abs(v - 1.0f) <= 50.0f) continue;
    const int32_t jbt = Phase(p).Jbt;
    // A refined first scale, or a run with no refined parameters, leads to the scale factors. The
    // continue that closes this branch keeps scales and moments from both taking up the same
    // ratio.
    if (Phase_Param_No(p, Ph_Scale, q) != 0 || Pcr.NREFPAR == 0) {
      if (std::abs(jbt) == Abs_Jbt_Magnetic) continue;
      for (int32_t n = 1; n <= 24; ++n)
        if (const int32_t k = qd::single_crystal::Scale_Column(n); Phase_Param_No(p, k, q) != 0)
          Phase_Value(p, k, q) *= v;
      continue;
    }
    if (std::abs(jbt) != Abs_Jbt_Magnetic && std::abs(jbt) != Abs_Jbt_Crystal_Magnetic) continue;
    // Magnetic intensity goes with the square of the moment, so a ratio of 4 doubles the moments.
    const float root = static_cast<float>(std::sqrt(static_cast<double>(v)));
    const int32_t first = First_Atom(p);
    for (int32_t a = first; a < first + Phase(p).Nat; ++a) {
      if (Atom(a).N_t != 1 && Atom(a).N_t != 3) continue;
      // These are atom slots, not the phase slots 6..11 that hold the cell. With a negative Jbt,
      // slots 6 and 9 are scaled and the other four keep their values.
      for (int32_t k = 6; k <= 11; ++k) {
        if (jbt < 0 && k != 6 && k != 9) continue;
        if (Atom_Param_No(a, k) != 0) Atom_Value(a, k) *= root;
      }
    }
  }
}

}  // namespace

std::string Control_File_Read() {
  return Places_File().empty() ? std::string(vdl::Used(Pcr.File_Names[0])) + ".pcr" : Places_File();
}

std::string Fields_Read_At(const float* first, const float* last, bool with_file) {
  const std::optional<Place_Read> a = Place_Of(first), b = Place_Of(last);
  if (!a) return {};
  std::string text = (with_file ? Control_File_Read() + " line " : "line ") + std::to_string(a->Line) +
                     ", field";
  text += b && b->Line == a->Line && b->Field != a->Field
              ? "s " + std::to_string(a->Field) + "-" + std::to_string(b->Field)
              : " " + std::to_string(a->Field);
  return text;
}

std::string Parameter_Read_At(int32_t n) {
  // Number 0 marks a slot that is not refined, and the search below would match it.
  if (n < 1) return {};
  std::optional<Place_Read> value_at, code_at;
  std::string name;
  // A slot that carries n but has no recorded place is passed over, so the first one with a place
  // for its value or its code supplies the text.
  For_Each_Number([&](int32_t number, const float* value, const float* code, const auto& name_of, int32_t) {
    if (number != n || value_at || code_at) return;
    value_at = Place_Of(value);
    code_at = Place_Of(code);
    if (value_at || code_at) name_of(name);
  });
  if (!value_at && !code_at) return {};
  // A name already in NAMPAR replaces the one built here, so messages agree with the listing.
  // Allocation and extent are tested before the element is read.
  if (Arr.NAMPAR.Allocated() && n <= Arr.NAMPAR.Extent[0] && !vdl::Used(Arr.NAMPAR(n)).empty())
    name = Arr.NAMPAR(n);
  const auto at = [](const Place_Read& p) {
    return "line " + std::to_string(p.Line) + ", field " + std::to_string(p.Field);
  };
  const std::string file = Control_File_Read();
  const std::string named = vdl::Trimmed(name, vdl::Trim::Both);
  if (!value_at) return named + ", its code read from " + file + " " + at(*code_at);
  std::string text = named + ", read from " + file + " " + at(*value_at);
  if (code_at && (code_at->Line != value_at->Line || code_at->Field != value_at->Field))
    text += " (its code: " + at(*code_at) + ")";
  return text;
}

void List_Param_Names() {
  // Names and values exist for MaxPARAM parameters only.
  const int32_t n = std::min(Arr.NPAR_Varied, Arr.NAMPAR.Allocated() ? Arr.NAMPAR.Extent[0] : 0);
  if (n <= 0) return;
  param_names::Set_Param_Names(n);
  if (Pcr.ICRYG != 0)
    for (int32_t i = 1; i <= n; ++i) Arr.NAMPAR(i) = std::string(vdl::Used(Without_Phase_One(Arr.NAMPAR(i))));
  const std::string rule(62, '-');
  Out(Listing, "(/,5x,a)", {rule});
  Out(Listing, "(5x,a)", {" SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:"});
  Out(Listing, "(5x,a,/)", {rule});
  // A cell parameter lists the constant of the cell it is named after: the
  // first that carries it with a positive multiplier, else the first.
  std::vector<bool> listed(static_cast<std::size_t>(n) + 1, false);
  // The first pass takes positive codes, the second fills the parameters still open. If a
  // parameter is carried by slot 6 with a negative code and by slot 7 with a positive one in a
  // phase that is not hexagonal, slot 7 supplies the value.
  for (const bool positive_only : {true, false})
    for (int32_t p = 1; p <= Pcr.NPHASE; ++p) {
      const bool hexagonal = Phase(p).Laue >= 8 && Phase(p).Laue <= 12;
      for (int32_t q = 1; q <= Dim.NPATT; ++q)
        for (int32_t k = 6; k <= 11; ++k) {
          if (hexagonal && k != 6 && k != 8) continue;
          const int32_t m = Phase_Param_No(p, k, q);
          if (m < 1 || m > n || listed[static_cast<std::size_t>(m)]) continue;
          if (positive_only && !(Phase_Code(p, k, q) > 0.0f)) continue;
          // Slots 6..11 map to the three lengths and three angles, so k = 8 reads index 2, the
          // length c. VALX itself is overwritten, not a copy for printing.
          Arr.VALX(m) = Phase_Pat(p, q).Cell_Constants[static_cast<std::size_t>(k - 6)];
          listed[static_cast<std::size_t>(m)] = true;
        }
    }
  for (int32_t i = 1; i <= n; ++i)
    Out(Listing, "(5x,a,i4,a,a,e18.8)",
        {" ->  Parameter number ", i, "   -> Symbolic Name: ", Right_Adjusted(Arr.NAMPAR(i), 20),
         Arr.VALX(i)});
}

// With 12 refined parameters, a slot numbered 14 is reported on the console and in the listing,
// while its number and value stay as they are. The name is built once a slot is known to be past
// the limit.
void Warn_Codes_Past_Refined() {
  const int32_t n = Arr.NPAR_Varied;
  if (n <= 0) return;
  // A code numbered past the refined parameters makes no entry in the
  // normal equations: the parameter stays where it is.
  const auto warn = [n](int32_t number, const std::string& name) {
    if (number <= n) return;
    const std::string text = " => Warning: the code of " + std::string(vdl::Used(name)) +
                             " gives parameter " + std::to_string(number) + ", above the " +
                             std::to_string(n) + " refined parameters: it is not refined";
    console::Print_Message_Con(text);
    Line(Listing, text);
  };
  std::string name;
  for (int32_t q = 1; q <= Dim.NPATT; ++q)
    for (int32_t k = 1; k <= Pattern_Slots; ++k)
      if (Pattern_Param_No(k, q) > n) {
        param_names::Name_Global_Params(k, q, name);
        warn(Pattern_Param_No(k, q), name);
      }
  for (int32_t p = 1; p <= Pcr.NPHASE; ++p) {
    for (int32_t q = 1; q <= Dim.NPATT; ++q)
      for (int32_t k = 1; k <= Phase_Slots; ++k)
        if (Phase_Param_No(p, k, q) > n) {
          param_names::Name_Phase_Pattern_Params(p, k, q, name);
          warn(Phase_Param_No(p, k, q), name);
        }
    const int32_t first = First_Atom(p);
    for (int32_t a = first; a < first + Phase(p).Nat && a <= Max_Atoms; ++a)
      for (int32_t k = 1; k <= Atom_Slots; ++k)
        if (Atom_Param_No(a, k) > n) {
          param_names::Name_Atom_Params(a, k, p, name);
          warn(Atom_Param_No(a, k), name);
        }
  }
}

// Angles are in degrees. For a = b = 4, c = 5, gamma = 120 and the other angles 90, the root is
// sqrt(0.75) = 0.866 and the volume about 69.3. The absolute value keeps a negative sum, from
// rounding or from angles that form no cell, from giving a NaN.
double Cell_Volume(const std::array<float, 6>& x) {
  const double ca = vdl::numerics::Cosd_sp(x[3]), cb = vdl::numerics::Cosd_sp(x[4]),
               cg = vdl::numerics::Cosd_sp(x[5]);
  return static_cast<double>(x[0]) * x[1] * x[2] *
         std::sqrt(std::fabs(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg));
}

void Set_Cell_Volumes() {
  for (int32_t q = 1; q <= Dim.NPATT; ++q)
    for (int32_t p = 1; p <= Pcr.NPHASE; ++p) {
      Phase_Pattern& pp = Phase_Pat(p, q);
      // A first element other than zero counts as a volume already known and stays.
      if (pp.Phase_Cell_Volume[0] == 0.0f)
        pp.Phase_Cell_Volume = {static_cast<float>(Cell_Volume(pp.Cell_Constants)), 0.0f};
    }
}

// The order matters: Irf is settled before intensity phases are looked for, and rescaling, which
// runs a simulation, comes before the scattering tables are freed. The two early returns, on a
// hole and on too little room, leave with the tables still held.
void Final_Checks() {
  if (std::abs(Pcr.ICRYG) < 2) {
    std::vector<int32_t> atom_counts(static_cast<std::size_t>(Max_Phases), 0);
    bool hole = false;
    // The numbers must run from 1 to NPAR_Varied without a gap, or the normal matrix has an empty
    // row and column and cannot be inverted. With numbers 1, 2 and 4 in use and NPAR_Varied = 4, 3
    // is reported. The loop goes on after a hole, so all are named before the return.
    for (int32_t n = 1; n <= Arr.NPAR_Varied; ++n) {
      if (Number_Used(n, atom_counts)) continue;
      hole = true;
      console::Print_Message_Number_Con(" => Hole in the matrix!, missing element:", n, 0.0f, 1);
      console::Print_Message_Con(" => No code of " + std::string(vdl::Used(Pcr.File_Names[0])) +
                                 ".pcr refines parameter " + std::to_string(n) + ": the codes number the " +
                                 std::to_string(Arr.NPAR_Varied) +
                                 " refined parameters from 1 on, each by a code");
      for (const std::string& around : Codes_Around(n)) console::Print_Message_Con(" =>" + around);
      Out(Listing, "(a,i3,a)", {" => Hole in the matrix!, element ", n, "in the Normal matrix is missing"});
    }
    for (int32_t p = 1; p <= Pcr.NPHASE; ++p)
      Phase(p).NPAR_ATOMS = atom_counts[static_cast<std::size_t>(p - 1)];
    if (hole) {
      console::Warning_Message_Con(" Hole(s) in the Normal Matrix ", 1);
      return;
    }
    if (Pcr.ICRYG == 0)
      for (int32_t q = 1; q <= Dim.NPATT; ++q) {
        if (Pcr_Pat(q).Int_Flag) continue;
        for (int32_t i = 1; i <= Dim.NPTS[static_cast<std::size_t>(q - 1)]; ++i) {
          // In a fit weighted by one over the variance, a variance near zero would let this point
          // dominate; 1e6 gives it a weight of 1e-6, so it stays in the pattern but hardly counts.
          if (Arr.VAR(i, q) > 1.0e-6f) continue;
          Out(Listing, "(a,i7,a,f14.4,a)",
              {" => Zero counts at step no.", i, " at 2theta/TOF/E(KeV): ", Arr.TXV(i, q),
               "  Intensity fixed to 1.0 and variance to 1E6"});
          Arr.Y(i, q) = 1.0f;
          Arr.VAR(i, q) = 1.0e6f;
        }
      }
  }
  bool intensities = false;
  bool domains = false;
  // One phase with domains is enough to rule out rescaling for the run.
  for (int32_t p = 1; p <= Pcr.NPHASE; ++p) domains = domains || Phase(p).N_Domains != 0;
  for (int32_t q = 1; q <= Dim.NPATT; ++q) {
    int32_t reflections = 0;
    for (int32_t p = 1; p <= Pcr.NPHASE; ++p) {
      Phase_Pattern& pp = Phase_Pat(p, q);
      // Must precede the test for an Irf of 4 or -4, so that a fixed-scale phase is not taken for
      // an intensity phase here or in Rescale_Integrated_Phases.
      if (std::abs(Phase(p).Jbt) == Abs_Jbt_Fixed_Scale) pp.Irf = 2;
      intensities = intensities || (Pcr.ICRYG != 4 && std::abs(pp.Irf) == 4);
      reflections += pp.Nrefl_Phase;
    }
    // Points and reflections together must stay below MaxPOINT: with a MaxPOINT of 10000 and 400
    // reflections, 9599 points pass and 9600 end the checks.
    if (Dim.MaxPOINT - reflections <= Dim.NPTS[static_cast<std::size_t>(q - 1)]) {
      console::Warning_Message_Con(" Too many reflections or too many points! ", 1);
      return;
    }
    if (intensities && !domains && Dim.NPATT < 2 && Pcr_Pat(q).IXUNIT != 10) Rescale_Integrated_Phases(q);
  }
  if (Pcr.JSY == 1) records::Close(3);
  vdl::scattering_tables::Free_Chem_Table();
  vdl::scattering_tables::Free_Anomalous_Table();
  vdl::scattering_tables::Free_Magnetic_FF_Tables();
  vdl::scattering_tables::Free_Xray_FF_Table();
  Line(Listing, " ");
}

}  // namespace qd::setup

namespace qd::setup {

// Listing has a side effect: Convert_Cell_Limits replaces cell limits by internal ones. The limits
// as read must therefore be printed before that call, and a second run would take converted limits
// for cell constants.
void List_Limits_And_Search() {
  if (Pcr.NRELL != 0) {
    Out(Listing, "(/,a,/)", {" => The following parameter limits have been read:"});
    for (int32_t i = 1; i <= Pcr.NRELL; ++i) {
      // VLIM1 and VLIM2 are indexed by the parameter number n, DVX and JPOUT by the entry i; the
      // two must not be exchanged.
      const int32_t n = Arr.ILI(i);
      Out(Listing, "(a,i4,a,2f10.4,a,f10.4,i5)",
          {"  -> Parameter no.: ", n, " Limits: ", Arr.VLIM1(n), Arr.VLIM2(n),
           " Step for SA & BoundaryCond: ", Arr.DVX(i), Arr.JPOUT(i)});
    }
    if (Convert_Cell_Limits())
      for (int32_t q = 1; q <= Dim.NPATT; ++q)
        for (int32_t p = 1; p <= Pcr.NPHASE; ++p)
          for (int32_t i = 1; i <= Pcr.NRELL; ++i)
            for (int32_t k = 6; k <= 11; ++k) {
              const int32_t n = Arr.ILI(i);
              // An entry numbered 0 would otherwise match slots that are not refined. A parameter
              // carried by several cell slots is printed once for each, and where the cell is
              // refined through its constants the limits appear unchanged.
              if (n == 0 || Phase_Param_No(p, k, q) != n) continue;
              Out(Listing, "(a,i4,a,2f12.5)",
                  {"  -> Modified internal limit for cell parameter no.: ", n, " Limits: ", Arr.VLIM1(n),
                   Arr.VLIM2(n)});
            }
  }
  if (Pcr.ICRYG == 2) {
    Out(Listing, "(/,a,i7,a,i4,a)",
        {"  => A number of ", Pcr.NCyclM, " random configurations will be tested on ", Pcr.Num_Ref,
         " observations"});
    Out(Listing, "(a,i3,a)", {"     The best ", Pcr.Nsolu, " solutions will be printed"});
    if (Pcr.Nscalef != 0) Line(Listing, "     The scale factor will be calculated automatically");
  } else if (Pcr.ICRYG == 3) {
    Out(Listing, "(/,a,/)", {"  => SIMULATED ANNELING PARAMETERS    "});
    Out(Listing, "(a,f9.5)", {"  => The Initial temperature for SA is    :", Pcr.T_ini});
    Out(Listing, "(a,f9.3)", {"  => The annealing parameter        is    :", Pcr.Anneal});
    Out(Listing, "(a,f9.5)", {"  => The minimun accepted conf.(%)  is    :", Pcr.Accept});
    Out(Listing, "(a,i9)", {"  => The maximum number of temperatures is:", Pcr.NumTemps});
    Line(Listing, Pcr.InitConf == 0 ? "  => The initial configuration is selected at random"
                                    : "  => The initial configuration is read from PCR file");
    Out(Listing, "(a,i7,a,i4,a)",
        {"  => A number of ", Pcr.NCyclM, " cycles/temperature will be performed on ", Pcr.Num_Ref,
         " observations"});
    Out(Listing, "(a,i7,a)",
        {"  => A number of ", Pcr.NumThCyc,
         " thermalization cycles will be performed before taking averages"});
    Out(Listing, "(a,i3,a)", {"     The best ", Pcr.Nsolu, " solutions will be printed"});
    if (Pcr.ISwap != 0) Line(Listing, "  => Swaping of coordinates are allowed in this SAn run");
    if (Pcr.N_RI_Switch != 0) {
      std::vector<records::Item> items{" => Coefficients allowed to switch Real/Imaginary:"};
      for (int32_t i = 0; i < Pcr.N_RI_Switch && i < Max_RI_Switch; ++i)
        items.emplace_back(Pcr.RI_Switch[static_cast<std::size_t>(i)]);
      (void)records::Write_Formatted(Listing, "(a,12i4)", items);
    }
    Line(Listing, Pcr.Nscalef != 0 ? "     The scale factor will be calculated automatically"
                                   : "     The scale factor is fixed (or in the parameter set)");
    Line(Listing, Pcr.NAlgor == 0 ? "     The Corana Algorithm is selected (variable steps)"
                                  : "     The steps in parameter space are fixed by user");
  }
}

}  // namespace qd::setup
