#pragma once
// The bond-valence module's working record for one structure: its atoms,
// the ionic species they form (cations first, then anions, each group in
// character order), one radius per species, the bond-length tolerance and
// the number of atoms in the conventional cell.
//
// Road of every caller: Allocate_Atom_Species_List, copy the atoms into
// Atoms, Set_Species_List, test Err_Bond_Valence; then the pair parameters
// (Set_BVS_Table), the coordination, the computation, and finally
// Deallocate_Atom_Species_List.
//
// Set_Species_List writes into each atom: Aux_Index[0], the atom's species
// index (1 to Num_Species); Free_Values[0] and [1], its normalised occupancy
// and the occupancy's standard deviation.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/bond_valence/state.hpp"

namespace vdl::bond_valence {

inline constexpr int32_t Max_Species = 50;

struct Atom_Species_List {
  int32_t Num_Atoms = 0;
  int32_t Num_Species = 0;
  int32_t Num_Anions = 0;
  int32_t Num_Cations = 0;
  float Tolerance = 20.0f;  // percent
  float N_Atoms_UCell = 0.0f;
  std::vector<std::string> Species;  // such as "FE+3", "O-2"
  std::vector<float> Radii;          // angstrom
  std::vector<atoms::Atom> Atoms;    // empty until allocated
};

void Allocate_Atom_Species_List(int32_t n, Atom_Species_List& list);
void Deallocate_Atom_Species_List(Atom_Species_List& list);

// Options: Gen_Mult, the multiplicity of the general position (occupancies
// are then normalised to that of atom 1); Tol_Percent replaces Tolerance.
// Radii: neither flag, the element table's ionic radius (cations) and the
// anion table's; Covalent_Radii alone, covalent radii; both, the radii of
// BV_Ion_Table (1.0 when missing). A cation radius below 0.01 becomes 0.8.
// Fails (Err_Bond_Valence) on an atom whose charge rounds to 0 or whose
// charge has more than one digit.
void Set_Species_List(Atom_Species_List& list, std::optional<int32_t> Gen_Mult = {},
                      std::optional<float> Tol_Percent = {}, bool Covalent_Radii = false,
                      bool Table_Radii = false);

// The charge of an atom as its species uses it: rounded to the nearest
// integer, halves away from zero.
int32_t Species_Charge(float charge);

}  // namespace vdl::bond_valence
