#pragma once
// Single tables of an existing list set-up (sfactors/tables.hpp), filled one
// at a time with the values that the set-up and the list calculation give
// them. Each fills what the set-up's tables hold room for: lists or groups
// larger than the set-up's are refused through Err_Structure_Factors with
// the tables untouched. The ready flag is neither read nor set.
#include <cstdint>

#include "vdl/structure_factors/tables.hpp"

namespace vdl::structure_factors {

// HR(k,i) = h_i R_k and HTR(k,i) = h_i . t_k for every reflection of reflex
// and every reduced operator of grp.
void Calc_HR_HTR_Tables(const Reflection_List& reflex, const Space_Group& grp);

// OTF(j,i) = occupancy_j exp(-Biso_j s_i^2) for every reflection and atom.
void Calc_OTF_Table(const Reflection_List& reflex, const Atom_List& atm);

// Clears Aj_h and Bj_h, then fills them for reflections 1..nref and every
// atom from HR and HTR, with the anisotropic factors (Bj_h stays zero for a
// group centric at the origin).
void Calc_Aniso_AB_Tables(int32_t nref, const Atom_List& atm, const Space_Group& grp);

}  // namespace vdl::structure_factors
