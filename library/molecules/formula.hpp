#pragma once
// Chemical formula and formula weight of the atoms of an atom list, a
// molecular crystal (free atoms and the atoms of every molecule) or a
// molecule. The formula lists the elements in the order of the element
// table, each followed by its count ("H6C2"), cut to formula_length; atoms
// whose symbol matches no element are left out. The element table is built
// for the call and released after it (it is left alone when there are no
// atoms). weight (when given) receives the sum of the atomic weights.
#include <cstddef>
#include <string>

#include "vdl/atoms/records.hpp"
#include "vdl/molecules/molecule.hpp"

namespace vdl::molecules {

// Symbols: the atom's Chem_Symbol.
void Chemical_Formula_Atom_List(const vdl::atoms::Atom_List& atoms, std::string& formula,
                                std::size_t formula_length, float* weight = nullptr);
// Symbols: free atoms' Chem_Symbol, molecule atoms' first two characters of
// Atom_Species as they stand.
void Chemical_Formula_Molecular_Crystal(const Molecular_Crystal& crystal, std::string& formula,
                                        std::size_t formula_length, float* weight = nullptr);
// Symbols: the element symbol of each Atom_Species (Get_Chem_Symbol, so
// "O2-" counts as oxygen).
void Chemical_Formula_Molecule(const Molecule& mol, std::string& formula, std::size_t formula_length,
                               float* weight = nullptr);

}  // namespace vdl::molecules
