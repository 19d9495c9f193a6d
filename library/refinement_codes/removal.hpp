#pragma once
// Removal of a refinable parameter from the vector and from the codes of a
// model: every code equal to the number is cleared with its multiplier,
// every code above it lowered by one, and the parameter leaves the vector
// when some code held it.
//
// A magnetic structure keeps codes in two records, its magnetic atoms and its
// domains; the magnetic removals take the other record too (when given) and
// lower its codes as well, so that every code of the model still names the
// same parameter.
#include <cstdint>

#include "vdl/atoms/records.hpp"
#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/molecules/molecule.hpp"

namespace vdl::refinement_codes {

// Over atoms 1 to N_Atoms: the coordinate, Biso, occupancy and the six
// anisotropic codes.
void Delete_Atom_Parameter(int32_t n, vdl::atoms::Atom_List& atoms);

// Over every magnetic atom and each of its propagation-vector sets (1 to
// N_Kvec): the real and imaginary Fourier-coefficient codes, the phase code
// and the twelve basis-function coefficient codes.
void Delete_Magnetic_Atom_Parameter(int32_t n, vdl::atoms::Magnetic_Atom_List& atoms,
                                    vdl::magnetic::Magnetic_Domain* domains = nullptr);

// Over the populations of domains 1 to n_domains (both when the domains
// carry chirality, else the first): the population codes.
void Delete_Domain_Parameter(int32_t n, vdl::magnetic::Magnetic_Domain& domains,
                             vdl::atoms::Magnetic_Atom_List* atoms = nullptr);

// Over the free atoms (as Delete_Atom_Parameter) and every molecule of the
// crystal: centre, orientation angles, T, L and S tensors and the
// coordinates, Biso and occupancy of each molecule atom.
void Delete_Molecular_Crystal_Parameter(int32_t n, vdl::molecules::Molecular_Crystal& crystal);

// The same over the codes of one molecule.
void Delete_Molecule_Parameter(int32_t n, vdl::molecules::Molecule& molecule);

}  // namespace vdl::refinement_codes
