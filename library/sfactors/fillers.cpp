/*
 * Fills the structure-factor work tables in SF_Tables from reflections, atoms and symmetry
 * operators. Each public routine clears the module's error state, takes its counts from the
 * arguments, and fills only if the sizes fixed at set-up are large enough. Otherwise it leaves the
 * tables as they were and the error message set.
 */
#include "vdl/structure_factors/fillers.hpp"

#include <algorithm>
#include <string>

#include "vdl/structure_factors/internal.hpp"
#include "vdl/structure_factors/scattering.hpp"

namespace vdl::structure_factors {

namespace {

// True when the set-up's tables hold nref reflections, nat atoms and nop operators.
bool Room_For(int32_t nref, int32_t nat, int32_t nop) {
  // A caller passes 0 for a dimension its table does not have, which leaves that limit out of the
  // test.
  if (nref <= SF_Tables.Nref && nat <= SF_Tables.Nat && nop <= SF_Tables.Nop) return true;
  Set_Err_Structure_Factors("The structure-factor tables hold " + std::to_string(SF_Tables.Nref) +
                            " reflections, " + std::to_string(SF_Tables.Nat) + " atoms and " +
                            std::to_string(SF_Tables.Nop) + " operators: set them up for these");
  return false;
}

}  // namespace

void Calc_HR_HTR_Tables(const Reflection_List& reflex, const Space_Group& grp) {
  Init_Err_Structure_Factors();
  const int32_t nref = Reflection_Count(reflex);
  const int32_t nop = Reduced_Op_Count(grp);
  if (!Room_For(nref, 0, nop)) return;
  Fill_HR_HTR(reflex, grp, nref, nop, SF_Tables.Nop, SF_Tables.HR, SF_Tables.HTR);
}

void Calc_OTF_Table(const Reflection_List& reflex, const Atom_List& atm) {
  Init_Err_Structure_Factors();
  const int32_t nref = Reflection_Count(reflex);
  const int32_t nat = Atom_Count(atm);
  if (!Room_For(nref, nat, 0)) return;
  detail::Fill_OTF_Rows(reflex, atm, nref, nat);
}

void Calc_Aniso_AB_Tables(int32_t nref, const Atom_List& atm, const Space_Group& grp) {
  Init_Err_Structure_Factors();
  // A negative count is taken as no reflections.
  const int32_t n = std::max(0, nref);
  const int32_t nat = Atom_Count(atm);
  const int32_t nop = Reduced_Op_Count(grp);
  if (!Room_For(n, nat, nop)) return;
  // Both tables are cleared in full, not just for n and nat, so no values of an earlier, larger
  // call remain.
  std::fill(SF_Tables.Aj_h.begin(), SF_Tables.Aj_h.end(), 0.0f);
  std::fill(SF_Tables.Bj_h.begin(), SF_Tables.Bj_h.end(), 0.0f);
  for (int32_t j = 0; j < nat; ++j)
    detail::Fill_Atom_Terms(atm.Atoms[static_cast<std::size_t>(j)], j, n, nop, grp.Centrosymmetry_Code == 2);
}

}  // namespace vdl::structure_factors
