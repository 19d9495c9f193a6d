/*
 * Copies the fixed-table data of one pattern into a self-contained record and moves such a record
 * into a pattern. Get_Pattern_Slot takes whole structures, including items that are not to travel;
 * Put_Pattern_Slot replaces those with the receiving pattern's own before it assigns. The large
 * phase and species tables store each pattern as one contiguous block, so they are copied as
 * ranges.
 */
#include "qd/run_state/pattern_set.hpp"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace qd {
namespace {

// Values per pattern: 16 * 1800 = 28800 for the phase tables, so pattern 2 starts at offset 28800,
// and 830 * 2 = 1660 for the species table.
constexpr std::size_t Phase_Block = static_cast<std::size_t>(Max_Phases) * Phase_Slots;
constexpr std::size_t Species_Block = static_cast<std::size_t>(Max_Atoms) * 2;

std::size_t Phase_Base(int32_t p) { return Phase_Block * static_cast<std::size_t>(p - 1); }
std::size_t Species_Base(int32_t p) { return Species_Block * static_cast<std::size_t>(p - 1); }
// Turns any number counted from 1 into an index, for phases and species as well as patterns.
std::size_t At(int32_t p) { return static_cast<std::size_t>(p - 1); }

template <typename Table>
auto Block(const Table& v, std::size_t base, std::size_t n) {
  using T = std::remove_cvref_t<decltype(v[0])>;
  return std::vector<T>(v.begin() + static_cast<std::ptrdiff_t>(base),
                        v.begin() + static_cast<std::ptrdiff_t>(base + n));
}

// Writes as many elements as the vector holds, so it must have the length Block gave it; an empty
// one leaves the table unchanged.
template <typename Table, typename T>
void Put_Block(Table& v, std::size_t base, const std::vector<T>& from) noexcept {
  std::copy(from.begin(), from.end(), v.begin() + static_cast<std::ptrdiff_t>(base));
}

}  // namespace

Pattern_Slot Get_Pattern_Slot(int32_t p) {
  Pattern_Slot s;
  // File_Names is indexed by the pattern number itself, unlike the tables reached through At.
  s.File_Name = Pcr.File_Names[static_cast<std::size_t>(p)];
  s.NPTS = Dim.NPTS[At(p)];
  s.Control = Pcr_Pat(p);
  s.Params = Pattern(p);
  for (int32_t j = 1; j <= Max_Phases; ++j) s.Phase_Pats[At(j)] = Phase_Pat(j, p);
  s.Phase_Value = Block(PhP.Value, Phase_Base(p), Phase_Block);
  s.Phase_Code = Block(PhP.Code, Phase_Base(p), Phase_Block);
  s.Phase_Param_No = Block(PhP.Param_No, Phase_Base(p), Phase_Block);
  s.N_Species = N_Species[At(p)];
  for (int32_t k = 1; k <= Max_Scatt_Species; ++k) s.Species[At(k)] = Scatt(p, k);
  s.Atom_Species = Block(Atom_Species_Table, Species_Base(p), Species_Block);
  s.Stats = Stats[At(p)];
  s.Rexp_Net = Rexp_Net[At(p)];
  s.Rexp_Net_B = Rexp_Net_B[At(p)];
  s.Calc_Mode = Pattern_Calc_Mode[At(p)];
  s.Anode = Anode_Index[At(p)];
  return s;
}

void Put_Pattern_Slot(int32_t p, Pattern_Slot&& s) noexcept {
  Pcr.File_Names[static_cast<std::size_t>(p)] = std::move(s.File_Name);
  Dim.NPTS[At(p)] = s.NPTS;

  Pcr_Pattern& c = Pcr_Pat(p);
  // What stays behind is first put into the record, so that the assignment of the whole structure
  // hands it back to pattern p. The strings are swapped rather than copied, since a copy might
  // allocate and throw in this noexcept function.
  std::swap(s.Control.Spr_File_Names, c.Spr_File_Names);
  s.Control.Anm = c.Anm;
  s.Control.Anm2 = c.Anm2;
  s.Control.Int_Flag = c.Int_Flag;
  c = std::move(s.Control);

  Pattern_Params& q = Pattern(p);
  // Here n is the incoming parameter record and q the one in place.
  Pattern_Params& n = s.Params;
  std::swap(n.Bck_Prof_Files, q.Bck_Prof_Files);
  n.N_Sets = q.N_Sets;
  n.Inc_Spect = q.Inc_Spect;
  n.Abs_Model = q.Abs_Model;
  n.Det_Eff = q.Det_Eff;
  n.Delta_Stl = q.Delta_Stl;
  std::swap(n.Int_File_Names, q.Int_File_Names);
  std::swap(n.Histogram_File, q.Histogram_File);
  n.Lambda_min = q.Lambda_min;
  n.Lambda_max = q.Lambda_max;
  n.Lambda_norm = q.Lambda_norm;
  q = std::move(n);

  for (int32_t j = 1; j <= Max_Phases; ++j) Phase_Pat(j, p) = std::move(s.Phase_Pats[At(j)]);
  Put_Block(PhP.Value, Phase_Base(p), s.Phase_Value);
  Put_Block(PhP.Code, Phase_Base(p), s.Phase_Code);
  Put_Block(PhP.Param_No, Phase_Base(p), s.Phase_Param_No);
  N_Species[At(p)] = s.N_Species;
  for (int32_t k = 1; k <= Max_Scatt_Species; ++k) Scatt(p, k) = std::move(s.Species[At(k)]);
  Put_Block(Atom_Species_Table, Species_Base(p), s.Atom_Species);
  Stats[At(p)] = s.Stats;
  Rexp_Net[At(p)] = s.Rexp_Net;
  Rexp_Net_B[At(p)] = s.Rexp_Net_B;
  Pattern_Calc_Mode[At(p)] = s.Calc_Mode;
  Anode_Index[At(p)] = s.Anode;
}

}  // namespace qd
