// Packing decoded codes, the marks of phases without refined atoms, the
// highest code number, and the cell codes of a phase.
#include <algorithm>
#include <cmath>

#include "qd/codes/cell_codes.hpp"
#include "qd/codes/code_form.hpp"
#include "qd/codes/codes.hpp"
#include "qd/codes/slots.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::codes {

namespace {

// The slot holds the multiplier while decoded, so number 2 with -1.5 packs to -21.5. Without
// automatic numbering a slot with number 0 is zeroed, which drops a bare multiplier such as 0.5.
void Pack_Slot(float& code, int32_t number) {
  code = (!Pcr.Aut && number == 0) ? 0.0f : Pack_Code(number, code);
}

int32_t Nphase() { return std::clamp(Pcr.NPHASE, 0, Max_Phases); }
int32_t Npatt() { return std::clamp(Dim.NPATT, 0, Max_Patterns); }

}  // namespace

// Every slot is packed on its own, so the walk of the numbering serves.
void Reset_Unrefined_Codes() {
  For_Each_Code_Slot([](const Code_Slot& s) { Pack_Slot(*s.code, *s.number); });
  Pcr.Codes_Decoded = false;
}

// Reads parameter numbers, not codes, so the codes must be decoded first. Atoms_Fixed is only ever
// set here; a phase with refined atoms keeps the mark it had.
void Count_Atom_Codes() {
  for (int32_t j = 1; j <= Nphase(); ++j) {
    Phase_Control& ph = Phase(j);
    bool refined = false;
    const int32_t first = First_Atom(j);
    for (int32_t a = first; a < first + ph.Nat && a <= Max_Atoms && !refined; ++a)
      for (int32_t k = 1; k <= Atom_Slots; ++k)
        if (Atom_Param_No(a, k) != 0) refined = true;
    const int32_t kind = std::abs(ph.Jbt);
    // Kinds 4 and 6, of either sign, also count the phase slots from 98 on, in pattern 1 only:
    // Furth 2 looks at 98 and 99.
    if ((kind == 4 || kind == 6) && Npatt() >= 1)
      for (int32_t k = 98; k <= std::min(97 + ph.Furth, Phase_Slots); ++k)
        if (Phase_Param_No(j, k, 1) != 0) refined = true;
    if (!refined) ph.Atoms_Fixed = true;
  }
}

// Expects packed codes, since a decoded slot holds only its multiplier. Gives 0 when there are no
// slots.
void Get_Max_Code_Number(int32_t& nmax) {
  nmax = 0;
  For_Each_Code_Slot([&nmax](const Code_Slot& s) { nmax = std::max(nmax, Split_Code(*s.code).Number); });
}

void Constrain_Cell_Codes(int32_t j, int32_t p, int32_t* counter) {
  if (j < 1 || j > Max_Phases || p < 1 || p > Max_Patterns) return;
  Phase_Control& ph = Phase(j);
  std::array<float, 6> codes;
  for (int k = 0; k < 6; ++k) codes[static_cast<std::size_t>(k)] = Phase_Code(j, 6 + k, p);
  Constrain_Cell(ph.Laue, ph.Spg.Setting_Choice, Work_Cell, codes, counter);
  for (int k = 0; k < 6; ++k) Phase_Code(j, 6 + k, p) = codes[static_cast<std::size_t>(k)];
  if (counter) return;
  const vdl::cell::Cell_Type cell = Cell_Of(Work_Cell);
  Work_Metric[0][0] = cell.GR[0][0];
  Work_Metric[1][1] = cell.GR[1][1];
  Work_Metric[2][2] = cell.GR[2][2];
  // Off-diagonal terms are doubled so that 1/d^2 takes each mixed product, such as hk, once.
  Work_Metric[0][1] = 2.0f * cell.GR[0][1];
  Work_Metric[0][2] = 2.0f * cell.GR[0][2];
  Work_Metric[1][2] = 2.0f * cell.GR[1][2];
  if (!ph.Phase_Cell_Set) {
    ph.Cell = cell;
    ph.Phase_Cell_Set = true;
  }
}

}  // namespace qd::codes
