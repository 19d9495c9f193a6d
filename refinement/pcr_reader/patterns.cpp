// The pattern sections: number of refined parameters, the pattern lines with
// their background coefficients, the phases in order, and the run-control
// lines after the last phase.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "qd/pcr_reader/internal.hpp"
#include "qd/pcr_reader/source.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/run_state/values_read.hpp"
#include "qd/spr_file/spr_file.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/findfmt.hpp"

namespace qd::pcr_reader::detail {

namespace fmt = vdl::strings;

namespace {

constexpr float Vary_Limit = 0.001f;

// VARY switches a code on only when it is not refined yet; FIX clears it.
void Vary_Code(float& code) {
  if (std::abs(code) < Vary_Limit) code = 1.0f;
}

// Applies the VARY and FIX words of pattern ip to its slots.
void Apply_Words(std::int32_t ip, std::string_view vary_word, std::string_view fix_word,
                 std::initializer_list<std::int32_t> slots) {
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  if (pc.Vary_Given && !vary_word.empty() && Has(pc.Vary_Line, vary_word))
    for (std::int32_t k : slots) Vary_Code(Pattern_Code(k, ip));
  if (pc.Fix_Given && !fix_word.empty() && Has(pc.Fix_Line, fix_word))
    for (std::int32_t k : slots) Pattern_Code(k, ip) = 0.0f;
}

// The number n after a word of a VARY or FIX line (0 when none reads).
std::int32_t Number_After(std::string_view line, std::string_view word) {
  const std::size_t at = line.find(word);
  std::int32_t n = 0;
  if (at == std::string_view::npos || !Read_Free(line.substr(at + word.size()), {n})) return 0;
  return std::clamp(n, 0, Pattern_Slots);
}

// One group of six background values and their codes from slot first.
bool Read_Group(std::int32_t ip, std::int32_t first) {
  Pattern_Params& p = Pattern(ip);
  auto value = [&](std::int32_t k) -> float& { return p.Value[static_cast<std::size_t>(first - 1 + k)]; };
  auto code = [&](std::int32_t k) -> float& { return p.Code[static_cast<std::size_t>(first - 1 + k)]; };
  return Read_Slots(6, value) && Read_Slots(6, code);
}

// A value as read, with the digits of its text where the reader noted
// them, else to six significant digits.
std::string As_Read(float v) {
  std::ostringstream out;
  if (const std::optional<double> text = Value_As_Read(v))
    out << *text;
  else
    out << v;
  return out.str();
}

// Whether the spacing factor (Dtt1, or the thermal Dtt1t of profile 10) of
// dispersive pattern ip, the control file's field with the resolution
// file's part, is positive: the spacings of the pattern's range are found
// from its abscissae through it (t = Zero + Dtt1 d + Dtt2 d^2,
// E = Zero + Dtt1 / d + Dtt2 / d^2), and with a factor of 0 or below no
// spacing gives an abscissa of the range. False, the reader's error naming
// the field and its value, when it is not.
bool Spacing_Factor_Positive(std::int32_t ip, std::string_view name, std::int32_t field, float value,
                             float from_irf, float factor) {
  if (factor > 0.0f) return true;
  const bool tof = Pcr_Pat(ip).IXUNIT == 1;
  std::string total;
  if (from_irf != 0.0f)
    total = ", with the resolution file's " + As_Read(from_irf) + " in all " + As_Read(factor);
  Reader_Error(100,
               " The " + std::string(name) + " of pattern " + std::to_string(ip) + " (field " +
                   std::to_string(field) + ") is " + As_Read(value) + total + ": it must be positive",
               tof ? " => The time of flight t = Zero + Dtt1 d + Dtt2 d^2 rises with the spacing d by it"
                   : " => The energy E = Zero + Dtt1 / d + Dtt2 / d^2 falls with the spacing d by it");
  return false;
}

// True when the next line is a comment; the comment is consumed, any other
// line is given back.
bool Comment_Follows() {
  std::string line;
  if (Take_Line(line) != records::Ok) return false;
  if (!Left_Adjusted(line).empty() && Left_Adjusted(line)[0] == '!') return true;
  Give_Back();
  return false;
}

bool Read_Background(std::int32_t ip) {
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  Pattern_Params& p = Pattern(ip);
  const std::int32_t kind = pc.Nba_Sign * pc.NBCKGD;
  switch (kind) {
    case 0:
      if (!Read_Group(ip, 14)) return false;
      break;
    case 1: {
      for (std::int32_t k = 14; k <= 17; ++k) {
        Pattern_Value(k, ip) = k == 14 ? 1.0f : 0.0f;
        Pattern_Code(k, ip) = 0.0f;
      }
      auto value = [&](std::int32_t k) -> float& { return p.Value[static_cast<std::size_t>(13 + k)]; };
      auto code = [&](std::int32_t k) -> float& { return p.Code[static_cast<std::size_t>(13 + k)]; };
      if (!Read_Slots(4, value) || !Read_Slots(4, code)) return false;
      if (Pattern_Value(Pat_Bck_A, ip) < 1.0e-10f) Pattern_Value(Pat_Bck_A, ip) = 1.0f;
      return true;
    }
    case -1:
      if (!Read_Group(ip, 14) || !Read_Group(ip, 26) || !Read_Group(ip, 32)) return false;
      for (std::int32_t k = 32; k <= 37; ++k)
        if (Pattern_Value(k, ip) <= 1.0e-5f) Pattern_Value(k, ip) = 1.0f;
      break;
    case -2: return Read_Data("f", {p.Bck_Window});
    case -3:
      if (!Read_Group(ip, 14) || !Read_Group(ip, 20)) return false;
      break;
    case -4:
    case -5:
      if (!Read_Group(ip, 14) || !Read_Group(ip, 20)) return false;
      if (!Comment_Follows() && !Read_Group(ip, 26)) return false;
      if (kind == -5 && !Comment_Follows() && !Read_Group(ip, 32)) return false;
      break;
    default: return true;  // background points, read with the cycle lines
  }
  const std::int32_t vary_n = pc.Vary_Given ? Number_After(pc.Vary_Line, "back_") : 0;
  const std::int32_t fix_n = pc.Fix_Given ? Number_After(pc.Fix_Line, "back_") : 0;
  for (std::int32_t k = 14; k <= std::min(13 + vary_n, Pattern_Slots); ++k) Vary_Code(Pattern_Code(k, ip));
  for (std::int32_t k = 14; k <= std::min(13 + fix_n, Pattern_Slots); ++k) Pattern_Code(k, ip) = 0.0f;
  return true;
}

bool Read_Pattern_Line(std::int32_t ip) {
  Pcr_Pattern& pc = Pcr_Pat(ip);
  Pattern_Params& p = Pattern(ip);
  if (!Read_Data("ffffffffi", {p.Value[0], p.Code[0], p.Value[1], p.Code[1], p.Value[2], p.Code[2],
                               p.Value[8], p.Code[8], p.MORE}))
    return false;
  Apply_Words(ip, "zero", "zero", {1});
  Apply_Words(ip, "sycos", "sycos", {2});
  Apply_Words(ip, "dtt1", "dtt1", {2});
  Apply_Words(ip, "sysin", "sysin", {3});
  Apply_Words(ip, "dtt2", "dtt2", {3});
  const bool dispersive = pc.IXUNIT == 1 || pc.IXUNIT == 2;
  if (dispersive) {
    const Irf_Values& irf = Irf(ip);
    p.Dtt1_Eff = Pattern_Value(Pat_Dtt1, ip) + irf.Dtt1_i;
    p.Dtt2_Eff = Pattern_Value(Pat_Dtt2, ip) + irf.Dtt2_i;
    float& bank = Pattern_Value(Pat_TwoThetaBank, ip);
    if (bank <= 2.0f) {
      p.Bank_2Theta = static_cast<float>(2.0 * std::asin(static_cast<double>(bank) / 2.0) * 180.0 / M_PI);
    } else {
      p.Bank_2Theta = bank;
      bank = static_cast<float>(2.0 * std::sin(static_cast<double>(bank) / 2.0 * M_PI / 180.0));
    }
    Pattern_Code(Pat_TwoThetaBank, ip) = 0.0f;
    if (pc.IXUNIT == 2 && pc.IRESO == 0 && p.Dtt1_Eff <= 1.0e-6f && bank >= 0.001f) {
      Pattern_Value(Pat_StE1, ip) = 12.398419f / bank;
      p.Dtt1_Eff = Pattern_Value(Pat_StE1, ip);
    }
    if (!Spacing_Factor_Positive(ip, "Dtt1", 3, Pattern_Value(Pat_Dtt1, ip), irf.Dtt1_i, p.Dtt1_Eff))
      return false;
    if (pc.NPROF == 10) {
      auto value = [&](std::int32_t k) -> float& { return p.Value[static_cast<std::size_t>(3 + k)]; };
      auto code = [&](std::int32_t k) -> float& { return p.Code[static_cast<std::size_t>(3 + k)]; };
      if (!Read_Slots(5, value)) return false;
      // The factor is named at the line of its value.
      if (!Spacing_Factor_Positive(ip, "Dtt1t", 2, Pattern_Value(Pat_Dtt1t, ip), irf.Dtt1t_i,
                                   Pattern_Value(Pat_Dtt1t, ip) + irf.Dtt1t_i))
        return false;
      if (!Read_Slots(5, code)) return false;
      Apply_Words(ip, "Zt", "Zt", {4});
      Apply_Words(ip, "dtt1t", "dtt1t", {5});
      Apply_Words(ip, "dtt2t", "dtt2t", {6});
      Apply_Words(ip, "xcross", "xcross", {7});
      Apply_Words(ip, "width", "width", {8});
      p.Dtt1t_Eff = Pattern_Value(Pat_Dtt1t, ip) + irf.Dtt1t_i;
      p.Dtt2t_Eff = Pattern_Value(Pat_Dtt2t, ip) + irf.Dtt2t_i;
    }
  }
  if (p.MORE == 1 || p.MORE == 3) {
    if (!Read_Data("ffffff", {p.Value[9], p.Code[9], p.Value[10], p.Code[10], p.Value[11], p.Code[11]}))
      return false;
    Apply_Words(ip, "P0", "P0", {10});
    Apply_Words(ip, "Cp", "Cp", {11});
    Apply_Words(ip, "Tau", "Tau", {12});
    Apply_Words(ip, "", "Microabs", {10, 11, 12});
  }
  if (p.MORE == 2 || p.MORE == 3) {
    std::int32_t n = 0;
    std::array<float, 10> c{};
    if (!Read_Data("iffffffffff", {n, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]}))
      return false;
    if (n > Max_Bck_Profiles || n < 0) {
      Reader_Error(100, " Too many profiles contributing to background of pattern# " + std::to_string(ip));
      return false;
    }
    p.N_Bck_Prof = n;
    for (std::int32_t k = 0; k < n; ++k)
      p.Value[static_cast<std::size_t>(290 + k)] = c[static_cast<std::size_t>(k)];
    auto code = [&](std::int32_t k) -> float& { return c[static_cast<std::size_t>(k)]; };
    if (!Read_Slots(10, code)) return false;
    for (std::int32_t k = 0; k < n; ++k)
      p.Code[static_cast<std::size_t>(290 + k)] = c[static_cast<std::size_t>(k)];
    for (std::int32_t k = 291; k <= 290 + n; ++k) {
      if (pc.Vary_Given && Has(pc.Vary_Line, "add_back")) Vary_Code(Pattern_Code(k, ip));
      if (pc.Fix_Given && Has(pc.Fix_Line, "add_back")) Pattern_Code(k, ip) = 0.0f;
    }
    std::string line;
    if (Take_Line(line) == records::Ok) {
      if (Has(line, "Codes")) {
        std::array<std::string, Max_Bck_Profiles> names;
        if (!Read_Data("9999999999", {records::Target(names[0], 9), records::Target(names[1], 9),
                                      records::Target(names[2], 9), records::Target(names[3], 9),
                                      records::Target(names[4], 9), records::Target(names[5], 9),
                                      records::Target(names[6], 9), records::Target(names[7], 9),
                                      records::Target(names[8], 9), records::Target(names[9], 9)}))
          return false;
        for (std::int32_t k = 0; k < n; ++k)
          p.Bck_Prof_Files[static_cast<std::size_t>(k)] = names[static_cast<std::size_t>(k)];
        // The writer puts each code on a line of its own: the codes still
        // missing come from the lines that hold one code and nothing else.
        for (std::int32_t k = 1; k < n && vdl::Used(p.Bck_Prof_Files[static_cast<std::size_t>(k)]).empty();
             ++k) {
          if (Take_Line(line) != records::Ok) break;
          const std::string name = Left_Adjusted(line);
          float number = 0.0f;
          if (name.empty() || name.size() > 9 || name.find(' ') != std::string::npos || name[0] == '!' ||
              records::Read_List(name, {number}) == records::Ok) {
            Give_Back();
            break;
          }
          p.Bck_Prof_Files[static_cast<std::size_t>(k)] = name;
        }
      } else {
        Give_Back();
      }
    }
  }
  return Read_Background(ip);
}

// A failure in the line after the atom lines of phase k that comes from a
// count Nat below the atom lines there are: the phase, its Nat and the
// atom lines read are named after the message of the failure.
void Atom_Count_Hint(std::int32_t k, std::int32_t nat) {
  if (fmt::FindFMT_Error <= 0 || Now.Atom_Lines < 0) return;
  std::istringstream words(Source.Last);
  std::string label, type;
  words >> label >> type;
  if (type.empty() || label[0] == '!' || Is_Number(label) || Is_Number(type)) return;
  Insert_Before_Line_Number(" => Phase " + std::to_string(k) + " (" + Phase_Title(k) +
                            ") declares Nat = " + std::to_string(nat) + ", but this line after its " +
                            std::to_string(Now.Atom_Lines) + " atom lines is one more atom line");
}

// A time-of-flight pattern on profile 10 reads two lines more than one on
// profile 9 after its zero line (and each of its phases two more after its
// pulse constants): a file written for profile 9 and switched to 10 fails
// further on, on whatever line the shift brings to a numeric field. The
// failure names the lines profile 10 reads.
void Profile10_Hint(std::int32_t ip) {
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  if (fmt::FindFMT_Error == 0 || pc.IXUNIT != 1 || pc.NPROF != 10) return;
  Insert_Before_Line_Number(
      " => Pattern " + std::to_string(ip) +
      " is on profile 10: its zero line is followed by the lines Zerot Dtt1t Dtt2t x-cross "
      "Width, then their codes");
}

}  // namespace

void Read_Pattern_Sections() {
  if (!Read_Data("i", {Pcr.NREFPAR})) return;
  // Every refined parameter has its row of the normal matrix and its name.
  if (Pcr.NREFPAR < 0 || Pcr.NREFPAR > Dim.MaxPARAM) {
    Reader_Error(100,
                 " The number of refined parameters (" + std::to_string(Pcr.NREFPAR) +
                     ") must lie between 0 and MaxPARAM (" + std::to_string(Dim.MaxPARAM) + ")",
                 " Lower the number of refined parameters, or raise MaxPARAM in quandrel.dim");
    return;
  }
  for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
    const std::int32_t job = std::abs(Pcr_Pat(ip).JOBTYP);
    if (job > 1 && job != 4) Pcr.NREFPAR = 0;
  }
  if (Pcr.ICRYG == 0) {
    for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip)
      if (!Pcr_Pat(ip).Int_Flag && !Read_Pattern_Line(ip)) {
        Profile10_Hint(ip);
        return;
      }
  }
  if (Pcr.ICRYG == 4) {
    Pcr.NREFPAR = 0;
    Pcr.NRELL = 0;
  }
  Pcr.Restraints_Present = false;
  Pcr.Irf4_Present = 0;
  for (std::int32_t k = 1; k <= Pcr.NPHASE; ++k) {
    std::int32_t nat = 0;
    Read_Phase_Section(k, nat);
    if (fmt::FindFMT_Error != 0) return;
    const std::int32_t jbt = std::abs(Phase(k).Jbt);
    Now.Atom_Lines = -1;
    if (jbt != Abs_Jbt_Variable_Scale && !(jbt == Abs_Jbt_Fixed_Scale && nat == 0)) {
      Read_Atom_Lines(k, nat);
      if (fmt::FindFMT_Error != 0) return;
    }
    Read_Profile_Params(k);
    if (fmt::FindFMT_Error != 0) return Atom_Count_Hint(k, nat);
    Read_Phase_Restraints(k);
    if (fmt::FindFMT_Error != 0) return;
  }
  Read_Closing_Lines();
}

// The limits lines of selected parameters: number, lower and upper limit,
// step and boundary condition (for the global searches) and name.
bool Read_Limits() {
  if (Pcr.NRELL == 0) return true;
  if (Pcr.NRELL < 0 || Pcr.NRELL > Dim.MaxPARAM) {
    Reader_Error(
        100, " The number of limits lines (Nre) must lie between 0 and the largest number of parameters (" +
                 std::to_string(Dim.MaxPARAM) + ")");
    return false;
  }
  for (std::int32_t k = 1; k <= std::min(Pcr.NREFPAR, Dim.MaxPARAM); ++k) {
    Arr.NUMPAR(k) = 0;
    Arr.VLIM1(k) = 0.0f;
    Arr.VLIM2(k) = 0.0f;
  }
  const Counted_Block entries("Nre", &Pcr.NRELL);
  for (std::int32_t j = 1; j <= Pcr.NRELL; ++j) {
    std::int32_t n = 0, bound = 0;
    float low = 0.0f, high = 0.0f, step = 0.0f;
    std::string name;
    if (!Read_Data("ifffi8", {n, low, high, step, bound, records::Target(name, 8)})) return false;
    if (n < 1 || n > Dim.MaxPARAM) {
      Reader_Error(100, " Parameter number " + std::to_string(n) + " of a limits line out of range 1.." +
                            std::to_string(Dim.MaxPARAM));
      return false;
    }
    // Limits the other way round hold no value: a search between them
    // steps backwards out of them.
    if (low > high) {
      std::ostringstream limits;
      limits << low << " and " << high;
      Reader_Error(100, " The limits of parameter " + std::to_string(n) + " on a limits line, " +
                            limits.str() + ", are the wrong way round: the lower limit is above the upper");
      return false;
    }
    Arr.ILI(j) = n;
    Arr.VLIM1(n) = low;
    Arr.VLIM2(n) = high;
    Arr.NAMPAR(n) = vdl::Fit(name, Param_Name_Length);
    Arr.NUMPAR(n) = 1;
    Arr.DVX(j) = std::fabs(step);
    if (step < 0.0f) Arr.VX(j) = 1.0f;
    Arr.JPOUT(j) = bound;
  }
  return true;
}

constexpr std::int32_t Max_Linear_Restraints = 30;

// The sets of linear restraints: a header line (name, number of terms,
// value, sigma) and a line of coefficient and parameter-number pairs.
void Read_Linear_Restraints() {
  if (Pcr.NLIN > Max_Linear_Restraints) {
    Reader_Error(
        100, " Too many sets of linear restraints (NLI), at most " + std::to_string(Max_Linear_Restraints));
    return;
  }
  auto fail = [] {
    fmt::FindFMT_Message = {};
    Reader_Error(100, " Error reading the" + I_Field(Pcr.NLIN, 4) + " linear restraints# ");
  };
  Pcr.Lin_Restraints.assign(static_cast<std::size_t>(Pcr.NLIN), Lin_Restraint{});
  const Counted_Block restraints("Nli", &Pcr.NLIN);
  for (std::int32_t j = 1; j <= Pcr.NLIN; ++j) {
    Lin_Restraint& r = Pcr.Lin_Restraints[static_cast<std::size_t>(j - 1)];
    if (!Read_Data("8iff", {records::Target(r.Restr_Name, 8), r.Restr_Ncoef, r.Restr_Value, r.Restr_Sigma}) ||
        r.Restr_Ncoef < 0 || r.Restr_Ncoef > Max_Restraint_Terms)
      return fail();
    std::vector<records::Target> pairs;
    for (std::size_t t = 0; t < static_cast<std::size_t>(r.Restr_Ncoef); ++t) {
      pairs.emplace_back(r.Restr_Coef[t]);
      pairs.emplace_back(r.Restr_Par[t]);
    }
    std::string mask;
    for (std::int32_t t = 0; t < r.Restr_Ncoef; ++t) mask += "fi";
    // The line holds the set's pairs alone: a pair more is refused.
    const fmt::Whole_Lines whole;
    if (r.Restr_Ncoef > 0 && !Read_Data_Span(mask, pairs)) return fail();
    // A restraint needs a deviation to weigh it by.
    if (!(r.Restr_Sigma > 0.0f)) {
      Reader_Error(100, " The sigma of linear restraint " + std::to_string(j) + " (" + r.Restr_Name +
                            ") must be positive");
      return;
    }
    for (std::int32_t t = 0; t < r.Restr_Ncoef; ++t) {
      const std::int32_t p = r.Restr_Par[static_cast<std::size_t>(t)];
      if (p < 0 || p > Dim.MaxPARAM) {
        Reader_Error(100, " Parameter number " + std::to_string(p) + " of linear restraint " +
                              std::to_string(j) + " out of range 0.." + std::to_string(Dim.MaxPARAM));
        return;
      }
    }
  }
}

// The number of refined parameters of a search: the largest parameter
// number of the limits lines.
void Search_Parameter_Count() {
  Pcr.NREFPAR = 0;
  for (std::int32_t j = 1; j <= Pcr.NRELL; ++j) Pcr.NREFPAR = std::max(Pcr.NREFPAR, Arr.ILI(j));
}

// The schedule of the annealing needs a first temperature and a cooling
// factor above 0, and more cycles per temperature than the thermalisation
// cycles that its statistics leave out.
bool Annealing_Schedule_Valid() {
  if (Pcr.T_ini <= 0.0f) {
    Reader_Error(100, " T_ini: the first temperature of the annealing must be above 0");
    return false;
  }
  if (Pcr.Anneal <= 0.0f) {
    Reader_Error(100, " Anneal: the cooling factor of the annealing must be above 0");
    return false;
  }
  if (Pcr.NCyclM <= Pcr.NumThCyc) {
    Reader_Error(100, " NCyclM = " + std::to_string(Pcr.NCyclM) +
                          ", NumThCyc = " + std::to_string(Pcr.NumThCyc) +
                          ": the cycles per temperature must outnumber the thermalisation cycles");
    return false;
  }
  return true;
}

// The solution list of the searches holds Max_Solutions configurations.
bool Solution_Count_Fits() {
  if (Pcr.Nsolu <= Max_Solutions) return true;
  Reader_Error(100, " Nsolu = " + std::to_string(Pcr.Nsolu) + ": at most " + std::to_string(Max_Solutions) +
                        " solutions can be kept");
  return false;
}

bool Read_Annealing_Controls() {
  if (!Read_Data("fffiiii",
                 {Pcr.T_ini, Pcr.Anneal, Pcr.Accept, Pcr.NumTemps, Pcr.NumThCyc, Pcr.InitConf, Pcr.SA_Seed}))
    return false;
  Pcr.Acc_Negative = Pcr.Accept < 0.0f;
  Pcr.Accept = std::fabs(Pcr.Accept);
  if (!Read_Data("iiiii", {Pcr.NCyclM, Pcr.Nsolu, Pcr.Num_Ref, Pcr.Nscalef, Pcr.NAlgor})) return false;
  if (!Solution_Count_Fits()) return false;
  if (!Read_Data("ii", {Pcr.ISwap, Pcr.N_RI_Switch})) return false;
  if (Pcr.N_RI_Switch > Max_RI_Switch) {
    Reader_Error(100, " Too many Real/Imag switch coefficients (Var-Real/Imag = " +
                          std::to_string(Pcr.N_RI_Switch) + "), at most " + std::to_string(Max_RI_Switch));
    return false;
  }
  Pcr.RI_Switch = {};
  if (Pcr.N_RI_Switch > 0 && Phase(1).Isy == -2) {
    std::vector<records::Target> t;
    for (std::int32_t k = 0; k < Pcr.N_RI_Switch; ++k)
      t.emplace_back(Pcr.RI_Switch[static_cast<std::size_t>(k)]);
    if (!Read_Data_Span(std::string(12, 'i'), t)) return false;
  }
  if (Pcr_Pat(1).IOT == -1 || Pcr_Pat(1).IOT == -2) {
    qd::spr_file::Read_Spr_File(1);
    if (fmt::FindFMT_Error != 0) return false;
  }
  return Annealing_Schedule_Valid();
}

bool Read_Single_Crystal_Controls() {
  std::int32_t ub = 0;
  if (!Read_Data("fiiffi", {Pcr.SX_Lambda, Pcr.itypd, Pcr.ipow, Pcr.Polarp, Pcr.Polarm, ub})) return false;
  Pcr.UB_Given = false;
  if (ub == 0) return true;
  for (auto& row : Pcr.UB_Matrix)
    if (!Read_Data("fff", {row[0], row[1], row[2]})) return false;
  Pcr.UB_Given = true;
  return true;
}

void Read_Closing_Lines() {
  if (!Read_Limits()) return;
  if (Pcr.ICRYG == 2) {
    Search_Parameter_Count();
    if (!Read_Data("iiii", {Pcr.NCyclM, Pcr.Nsolu, Pcr.Num_Ref, Pcr.Nscalef}) || !Solution_Count_Fits())
      return;
  } else if (Pcr.ICRYG == 3) {
    Search_Parameter_Count();
    if (!Read_Annealing_Controls()) return;
  } else if (Pcr.ICRYG == 4) {
    if (!Read_Single_Crystal_Controls()) return;
  }
  if (Pcr.NLIN > 0) Read_Linear_Restraints();
}

}  // namespace qd::pcr_reader::detail
