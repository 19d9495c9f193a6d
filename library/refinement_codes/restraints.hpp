#pragma once
// Restraint directives: DFIX (distances), AFIX (bond angles) and TFIX
// (torsion angles), "target [sigma] atom1 atom2 ..." with groups of two,
// three or four atoms of the list; an atom after the first of a group may
// carry a symmetry code ("O1_2.101"). Restraints are appended to the lists
// of the module state, which the allocators size from the same lines; a
// directive is stored whole or not at all. The readers do not clear the
// error state; a blank text or a released list does nothing.
#include <string_view>

#include "vdl/atoms/records.hpp"

namespace vdl::refinement_codes {

void Read_Distance_Restraints(std::string_view text, const vdl::atoms::Atom_List& atoms);
void Read_Angle_Restraints(std::string_view text, const vdl::atoms::Atom_List& atoms);
void Read_Torsion_Restraints(std::string_view text, const vdl::atoms::Atom_List& atoms);

}  // namespace vdl::refinement_codes
