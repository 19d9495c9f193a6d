#pragma once
// Bond-valence cost terms of the global optimisation and the ionic radius of
// an ion. The cost terms read the species list, geometry::Coordination_Table
// (filled for the same atoms in the same order) and BVS_Pair_Table; they
// write each evaluated atom's counter-ion count into Free_Values[2]. An atom
// whose Free_Values[4] exceeds 0.01 is left out of BVS_Deviation_Cost.
#include <optional>
#include <string_view>

#include "vdl/bond_valence/species.hpp"

namespace vdl::bond_valence {

// Cost in percent: 100 sum|BVS - |q||·m·w / N_Atoms_UCell, or with Rms_Form
// 100 sqrt(sum (BVS - |q|)^2·m·w / N_Atoms_UCell). Rep_Energy, when asked,
// receives the like-charge repulsion sum of (0.8 (ri + rk)/d)^18.
void BVS_Deviation_Cost(Atom_Species_List& list, float& Cost, float* Rep_Energy = nullptr,
                        bool Rms_Form = false);

// The same mean-absolute cost, and the like-charge energy sum of
// qi qk / d + ((ri + rk)/d)^18.
void BVS_Coulomb_Cost(Atom_Species_List& list, float& Cost, float& Coulomb_Energy);

// Radius of an ion of BV_Ion_Table (which must be built); 1.0 when the ion
// is missing or its radius is below 0.01.
void Get_Ionic_Radius(std::string_view Ion_Symbol, float& radius);

}  // namespace vdl::bond_valence
