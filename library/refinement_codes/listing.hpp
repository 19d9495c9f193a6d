#pragma once
// Listings of the refinement state: the refinable parameters with the atom
// quantities they drive, the equality relations rebuilt from shared codes,
// the restraints as read, and the report of the restraints against their
// calculated values with their costs. Listings only read; the unit is the
// standard output when not given.
#include <optional>

#include "atoms/records.hpp"
#include "symmetry/operators.hpp"

namespace vdl::refinement_codes {

// Parameter, relation, distance, angle and torsion sections; an empty one
// is not written. Symmetry codes of restraint atoms are shown as operator
// texts of the group.
void Write_Refinement_Codes(const vdl::atoms::Atom_List& atoms, const vdl::symmetry::Space_Group& group,
                            std::optional<int> unit = std::nullopt);

// Distance, angle and torsion blocks with Obs, Calc, Sigma and
// (Obs - Calc) / Sigma, and the cost of each block, the sum of the squared
// normalised deviations. Torsion deviations are taken in (-180, 180].
void Write_Restraints_ObsCalc(const vdl::atoms::Atom_List& atoms, std::optional<int> unit = std::nullopt);

// A torsion-angle difference (degrees) brought into (-180, 180].
float Torsion_Deviation(float obs, float calc);

}  // namespace vdl::refinement_codes
