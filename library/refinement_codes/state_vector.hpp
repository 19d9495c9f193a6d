#pragma once
// Copies of the vector of refinable parameters back into a model. Every
// quantity whose code n is 1 or more becomes, by the mode letter,
//   "v" or "V": multiplier × Value(n)
//   "s" or "S": itself + multiplier × Shift(n)
//   any other:  itself
// (no mode text: "s"; an empty one: a blank). Where a model keeps standard
// deviations they become multiplier × Sigma(n). Codes and multipliers never
// change. A code above Count stops the copy with "Number of Refinable
// parameters is wrong"; what was copied before stays. Each copy clears the
// error state first.
//
// A coordinate that the site symmetry ties to an earlier coordinate of the
// same atom with a constant (y = x + 1/2) keeps that constant in mode "v":
// it becomes multiplier × Value(n) plus the constant the atom holds.
//
// Field names met elsewhere for the atom record: Pos, Pos_Code, Pos_Mult,
// Pos_Sigma (Coords, Coords_Code, Coords_Multiplier, Coords_Sigma), B_Code,
// B_Mult (Biso_Code, Biso_Multiplier), U_Mult (U_Multiplier); for the
// magnetic atom Moment_Re/Moment_Im (Rk/Ik), their _Sph forms (Rk_Spher,
// Ik_Spher), Phase (Mphask), Coeff (Basis_Coef), Num_K (N_Kvec).
#include <optional>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/molecules/molecule.hpp"
#include "vdl/refinement_codes/nonatomic.hpp"

namespace vdl::refinement_codes {

// Atoms 1 to N_Atoms: x, y, z, Biso, Occ, the six U.
void Vector_To_Atom_Parameters(vdl::atoms::Atom_List& atoms,
                               std::optional<std::string_view> mode = std::nullopt);

// For each magnetic atom, only its last propagation vector k = N_Kvec: the
// real and the imaginary Fourier-coefficient components (to the spherical
// components when the frame is "Spherical_Frame"; standard deviations only
// in the modes v and s), the phase and the twelve basis coefficients. Then,
// when domains are given, the populations of domains 1 to n_domains (the
// second of each only with chirality), standard deviations whatever the mode.
void Vector_To_Magnetic_Parameters(vdl::atoms::Magnetic_Atom_List& atoms,
                                   std::optional<std::string_view> mode,
                                   const vdl::magnetic::Magnetic_Symmetry& symmetry,
                                   vdl::magnetic::Magnetic_Domain* domains = nullptr);

// The free atoms as for an atom list, then each molecule as
// Vector_To_Molecule_Parameters; no standard deviations are set.
void Vector_To_MolCrystal_Parameters(vdl::molecules::Molecular_Crystal& crystal,
                                     std::optional<std::string_view> mode = std::nullopt);

// Atoms 1 to Atom_Count: coordinates, Biso, occupancy; then the centre, the
// orientation angles, T, L and S (row by row). A molecule's codes are its
// _Refs fields, the multipliers its _Codes fields; it keeps no standard
// deviations.
void Vector_To_Molecule_Parameters(vdl::molecules::Molecule& molecule,
                                   std::optional<std::string_view> mode = std::nullopt);

// Par_Value of each record, Par_Sigma whatever the mode.
void Vector_To_NonAtomic_Parameters(NonAtomic_List& list,
                                    std::optional<std::string_view> mode = std::nullopt);

}  // namespace vdl::refinement_codes
