#pragma once
// Codes of one atom: a fix or vary request on the parameters of one atom
// of a list.
//
// Parameters and their code-name indices (Code_Name_Table): coordinates 1-3
// (X_, Y_, Z_), Biso (B_, 4), occupancy (Occ_, 5), one anisotropic
// parameter 11, 22, 33, 12, 13, 23 (B11_ ... B23_, 6-11) or all six (Bns_,
// 12). A var request gives each newly varied independent parameter the next
// number and registers it (value, name, bounds and step, condition, owner);
// the site symmetry fixes or ties coordinates and betas. A fix request
// removes the parameters through Delete_Atom_Parameter.
#include <cstdint>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::refinement_codes {

// option: 1 xyz, 2 occupancy, 3 Biso, 4 the six betas, 5 all of them; 0
// lets code_name_index decide. kind is "fix" or "var" (anything else does
// nothing); atom_index counts from 1 in the list. The bounds, step and
// condition belong to var requests. Clears the error state first; a refused
// request sets it and changes nothing, and so does a var request that would
// pass the capacity of the vectors.
void Set_Atom_Codes(int32_t option, std::string_view kind, int32_t atom_index, int32_t code_name_index,
                    float lower, float upper, float step, int32_t condition, vdl::atoms::Atom_List& atoms,
                    const vdl::symmetry::Space_Group& group);

}  // namespace vdl::refinement_codes
