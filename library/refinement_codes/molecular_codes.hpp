#pragma once
// Codes of molecular-crystal parameters: a fix or vary request on one atom of
// a molecular crystal and, for the centre and orientation options, on the
// molecules a selector names.
//
// Atoms are numbered free atoms first (1 to Free_Count), then the atoms of
// molecule 1, molecule 2, ... A molecule's refinement codes are its _Refs
// fields (_Ref per atom: Centre_Refs, Angles_Refs, Atom_Coord_Refs,
// Atom_Biso_Ref, ...), each with its multiplier in the _Codes field beside
// it (_Code per atom). Removals renumber every code of the crystal.
//
// Free atoms take the atom-list path: their coordinates and betas follow the
// site symmetry of the crystal's group. A molecule atom's coordinates follow
// it only when the molecule holds them as fractional cell coordinates
// (Coord_Kind "F"); Cartesian, spherical and Z-matrix values are no cell
// positions and are varied one by one.
//
// Names: code-name and label for an atom quantity (X_O1); a centre component
// Xc_entre_Mol3 (Xc_Mol3 when asked by code-name for every molecule), an
// orientation angle Theta_Orient_Mol3; owners are the atom number, or minus
// the molecule number. Molecules numbered above 99 show "**".
//
// Other spellings met for these: N_Free (Free_Count), N_Mol (Mol_Count),
// Group (Spg), Orient (Angles), Natoms (Atom_Count), Atom_Name (Atom_Label).
#include <cstdint>
#include <string>
#include <string_view>

#include "vdl/molecules/molecule.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::refinement_codes {

// option: 1 xyz, 2 occ, 3 biso, 4 bani (free atoms only), 5 all (and the
// centres, then the orientations of the selected molecules), 6 cent, 7
// orie, 8 ther (nothing); 0 lets code_name_index (Code_Name_Table, 1 to 18;
// 19 to 21 do nothing) decide. kind "fix" or "var". selector: -1 no
// molecule, 0 every molecule, n molecule n. Clears the error state first;
// failures set it ("Number of atom no defined", "Option Not defined"): a
// molecule option with selector -1 or a selector beyond Mol_Count, an
// anisotropic request on an atom that is no free atom. What a failing
// request did before the failure stays, unless the vectors ran full: the
// part that failed then goes back.
void Set_Molecular_Crystal_Codes(int32_t option, std::string_view kind, int32_t atom, int32_t code_name_index,
                                 float lower, float upper, float step, int32_t condition,
                                 vdl::molecules::Molecular_Crystal& crystal, int32_t selector);

// A fix or vary request on atom atom (1 to Atom_Count) of one molecule, or on
// its centre and orientation: option 1 xyz, 2 occ, 3 biso, 5 all (the atom,
// the centre, the orientation), 6 cent, 7 orie; 4 and the anisotropic
// code-names are refused ("Option not defined"), 8 and other numbers do
// nothing; 0 lets code_name_index decide (1-5 and 13-18). Names: X_C1,
// Xc_Mol, Theta_Mol, and through "all" Xc_entre_Mol, Theta_Orient_Mol; owners
// the atom number, 0 for the centre and the angles. The angles take
// condition 0 unless varied by "orie". Coordinates follow the site symmetry
// of group only when the molecule holds them as fractional coordinates.
// Clears the error state first; a request that would pass the capacity of
// the vectors sets it and changes nothing.
void Fill_Molecule_Codes(int32_t option, std::string_view kind, int32_t atom, int32_t code_name_index,
                         float lower, float upper, float step, int32_t condition,
                         vdl::molecules::Molecule& molecule, const vdl::symmetry::Space_Group& group);

// The name of molecule m's quantity: prefix, middle text and the molecule
// number in two characters, blanks removed ("**" above 99).
std::string Molecule_Parameter_Name(std::string_view code_name, std::string_view middle, int32_t m);

}  // namespace vdl::refinement_codes
