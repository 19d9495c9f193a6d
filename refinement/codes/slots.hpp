#pragma once
// Internal to the codes module: a walk over every value, code and number
// slot of the run state in the order of the automatic numbering.
#include <algorithm>
#include <cstdint>

#include "qd/run_state/run_state.hpp"

namespace qd::codes {

struct Code_Slot {
  float* value;
  float* code;
  int32_t* number;
};

// The pattern parameters (pattern by pattern), then phase by phase its
// phase parameters (pattern by pattern), propagation vectors, domain
// populations (both of every domain of its set) and atoms (all 64 slots),
// whatever the phase kind.
template <typename F>
void For_Each_Code_Slot(F&& f) {
  const int32_t npatt = std::clamp(Dim.NPATT, 0, Max_Patterns);
  const int32_t nphase = std::clamp(Pcr.NPHASE, 0, Max_Phases);
  for (int32_t p = 1; p <= npatt; ++p)
    for (int32_t k = 1; k <= Pattern_Slots; ++k)
      f(Code_Slot{&Pattern_Value(k, p), &Pattern_Code(k, p), &Pattern_Param_No(k, p)});
  for (int32_t j = 1; j <= nphase; ++j) {
    Phase_Control& ph = Phase(j);
    for (int32_t p = 1; p <= npatt; ++p)
      for (int32_t k = 1; k <= Phase_Slots; ++k)
        f(Code_Slot{&Phase_Value(j, k, p), &Phase_Code(j, k, p), &Phase_Param_No(j, k, p)});
    for (int32_t r = 0; r < std::clamp(ph.Nvk, 0, Max_Kvectors); ++r)
      for (int q = 0; q < 3; ++q)
        f(Code_Slot{&ph.Prop_Vectors[r][q], &ph.Prop_Vector_Codes[r][q], &ph.Prop_Vector_Param_No[r][q]});
    if (ph.Dom_Set >= 1 && ph.Dom_Set <= Max_Dom_Sets) {
      Magnetic_Domain_Set& set = MagDom(ph.Dom_Set);
      for (int32_t e = 0; e < std::clamp(set.N_Dom, 0, Max_Domains); ++e)
        for (int c = 0; c < 2; ++c)
          f(Code_Slot{&set.Dom_Pop[e][c], &set.Dom_Pop_Code[e][c], &set.Dom_Pop_Param[e][c]});
    }
    const int32_t first = First_Atom(j);
    for (int32_t a = first; a < first + ph.Nat && a <= Max_Atoms; ++a)
      for (int32_t k = 1; k <= Atom_Slots; ++k)
        f(Code_Slot{&Atom_Value(a, k), &Atom_Code(a, k), &Atom_Param_No(a, k)});
  }
}

}  // namespace qd::codes
