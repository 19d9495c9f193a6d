// Removing a pattern or a phase from the document.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "editor/document/document.hpp"
#include "qd/run_state/editing.hpp"
#include "qd/run_state/pattern_set.hpp"
#include "qd/run_state/run_state.hpp"

namespace editor::document {

// The shaped form-factor records are kept in the order the atoms that use
// them are written: SASH atoms with form-factor lines, phase after phase.
int32_t Sash_Records(int32_t first_atom, int32_t count) {
  int32_t n = 0;
  for (int32_t a = first_atom; a < first_atom + count && a <= qd::Max_Atoms; ++a) {
    const qd::Atom_Params& at = qd::Atom(a);
    if (at.Atom_Type == "SASH" && (at.N_t == 4 || at.N_t == 5 || at.N_t == -5)) ++n;
  }
  return n;
}

namespace {

// The local-frame records of phase j: one for each atom of a crystal and
// magnetic phase with form-factor lines of a model word that has a frame,
// in the order the atoms are written.
int32_t Local_Frame_Records(int32_t j) {
  const qd::Phase_Control& ph = qd::Phase(j);
  if (ph.Jbt != qd::Jbt_Crystal_Magnetic && ph.Jbt != qd::Jbt_Crystal_Magnetic_Spherical &&
      ph.Jbt != qd::Jbt_Magnetic_Modes)
    return 0;
  int32_t n = 0;
  const int32_t first = qd::First_Atom(j);
  for (int32_t a = first; a < first + ph.Nat && a <= qd::Max_Atoms; ++a) {
    const qd::Atom_Params& at = qd::Atom(a);
    const bool form_factor = at.N_t == 4 || at.N_t == 5 || at.N_t == -5;
    for (const char* word : {"MULT", "DIPO", "QUAD", "HXAP", "DISP"})
      if (form_factor && at.Atom_Type == word) ++n;
  }
  return n;
}

// Erases the records from..to (from 0, to excluded) of a table.
template <typename T>
void Erase_Records(std::vector<T>& table, std::size_t from, std::size_t to) {
  to = std::min(to, table.size());
  if (from < to)
    table.erase(table.begin() + static_cast<std::ptrdiff_t>(from),
                table.begin() + static_cast<std::ptrdiff_t>(to));
}

}  // namespace

void Delete_Pattern(int32_t k) {
  using namespace qd;
  const int32_t npatt = Dim.NPATT;
  if (k < 1 || k >= npatt) return;
  for (int32_t p = k; p < npatt; ++p) {
    // The fixed tables of the pattern, then what they leave behind: the
    // whole control and parameter records, the resolution values and the
    // weighting record follow their pattern too.
    Put_Pattern_Slot(p, Get_Pattern_Slot(p + 1));
    Pcr_Pat(p) = Pcr_Pat(p + 1);
    Pattern(p) = Pattern(p + 1);
    Irf(p) = Irf(p + 1);
    if (Arr.WGHT.Allocated() && p + 1 < Arr.WGHT.Lower[0] + Arr.WGHT.Extent[0]) Arr.WGHT(p) = Arr.WGHT(p + 1);
  }
  Decrease_Patterns(k);
}

void Delete_Phase(int32_t k) {
  using namespace qd;
  const int32_t nphase = Pcr.NPHASE;
  if (nphase <= 0) {
    Print_Message_Stub(" => Error deleting Phase. None phase is defined at the moment!");
    return;
  }
  if (k < 1 || k > nphase) return;
  const int32_t before = First_Atom(k) - 1;
  const int32_t nat = Phase(k).Nat;
  // The phase's shaped form-factor and local-frame records go with its
  // atoms (the writer gives the records to the atoms in their order).
  const auto sash_from = static_cast<std::size_t>(Sash_Records(1, before));
  Erase_Records(Sash_Objects, sash_from, sash_from + static_cast<std::size_t>(Sash_Records(before + 1, nat)));
  std::size_t frames_from = 0;
  for (int32_t j = 1; j < k; ++j) frames_from += static_cast<std::size_t>(Local_Frame_Records(j));
  Erase_Records(Ff_Objects, frames_from, frames_from + static_cast<std::size_t>(Local_Frame_Records(k)));
  for (int32_t j = k; j < nphase; ++j) {
    Phase(j) = Phase(j + 1);
    for (int32_t p = 1; p <= Max_Patterns; ++p) {
      Phase_Pat(j, p) = Phase_Pat(j + 1, p);
      for (int32_t s = 1; s <= Phase_Slots; ++s) {
        Phase_Value(j, s, p) = Phase_Value(j + 1, s, p);
        Phase_Code(j, s, p) = Phase_Code(j + 1, s, p);
        Phase_Param_No(j, s, p) = Phase_Param_No(j + 1, s, p);
      }
    }
    const auto i = static_cast<std::size_t>(j - 1);
    if (i + 1 < Vector_Modes.size()) Vector_Modes[i] = Vector_Modes[i + 1];
    if (i + 1 < Magnetic_Modes.size()) Magnetic_Modes[i] = Magnetic_Modes[i + 1];
    Kvec_Equiv_Minus[i] = Kvec_Equiv_Minus[i + 1];
    Occ_Factor[i] = Occ_Factor[i + 1];
  }
  // The atoms after the phase's move down over its own; the last places
  // keep what they held.
  if (nat > 0) {
    const auto from = static_cast<std::ptrdiff_t>(before + nat);
    const auto to = static_cast<std::ptrdiff_t>(before);
    std::copy(Atoms.begin() + from, Atoms.end(), Atoms.begin() + to);
    auto shift = [&](auto& table) { std::copy(table.begin() + from, table.end(), table.begin() + to); };
    shift(Site_Mult);
    shift(Occ_Site);
    shift(Cov_Radius);
    shift(Site_Occ);
    for (int32_t p = 1; p <= Max_Patterns; ++p)
      for (int32_t m = 1; m <= 2; ++m)
        for (int32_t a = before + 1; a + nat <= qd::Max_Atoms; ++a)
          Atom_Species(a, m, p) = Atom_Species(a + nat, m, p);
  }
}

}  // namespace editor::document
