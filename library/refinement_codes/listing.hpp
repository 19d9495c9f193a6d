#pragma once
// Listings of the refinement state: the refinable parameters with the atom
// quantities they drive, the equality relations rebuilt from shared codes,
// the restraints as read, and the report of the restraints against their
// calculated values with their costs. Listings only read; the unit is the
// standard output when not given.
#include <optional>

#include "vdl/atoms/records.hpp"
#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/molecules/molecule.hpp"
#include "vdl/refinement_codes/nonatomic.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::refinement_codes {

// Parameter, relation, distance, angle and torsion sections; an empty one
// is not written. Symmetry codes of restraint atoms are shown as operator
// texts of the group.
void Write_Refinement_Codes(const vdl::atoms::Atom_List& atoms, const vdl::symmetry::Space_Group& group,
                            std::optional<int> unit = std::nullopt);

// The parameter and relation sections of a molecular crystal: free atoms as
// for an atom list (every code other than 0), then each molecule's atoms, a
// blank line and the molecule's own slots under fixed names (Xc_entre,
// Theta_Orient, Th_L_ for T, Th_T_ for L, Th_S_). Relations are rebuilt
// among the free atoms and within each molecule's own slots.
void Write_Refinement_Codes(const vdl::molecules::Molecular_Crystal& crystal,
                            std::optional<int> unit = std::nullopt);

// The same for one molecule, two blank lines under the title; relations
// among its atoms and among its own slots.
void Write_Refinement_Codes(const vdl::molecules::Molecule& molecule, std::optional<int> unit = std::nullopt);

// The parameters of a magnetic model: moment components of each atom's last
// set (Rm_, Rphi_, Rth_ names in the "Spherical_Frame", Rx_ ... otherwise),
// phases, then the basis coefficients, then the domain populations under
// their labels. No relation section.
void Write_Refinement_Codes(const vdl::atoms::Magnetic_Atom_List& atoms,
                            const vdl::magnetic::Magnetic_Domain& domains,
                            const vdl::magnetic::Magnetic_Symmetry& symmetry,
                            std::optional<int> unit = std::nullopt);

// The refined records of a non-atomic list, the list's length in the title.
void Write_NonAtomic_Codes(const NonAtomic_List& list, std::optional<int> unit = std::nullopt);

// Every refinable parameter as one line: number, name, value, bounds, step,
// condition, owner.
void Write_Refinable_Parameters(std::optional<int> unit = std::nullopt);

// Distance, angle and torsion blocks with Obs, Calc, Sigma and
// (Obs - Calc) / Sigma, and the cost of each block, the sum of the squared
// normalised deviations. Torsion deviations are taken in (-180, 180].
void Write_Restraints_ObsCalc(const vdl::atoms::Atom_List& atoms, std::optional<int> unit = std::nullopt);

// A torsion-angle difference (degrees) brought into (-180, 180].
float Torsion_Deviation(float obs, float calc);

}  // namespace vdl::refinement_codes
