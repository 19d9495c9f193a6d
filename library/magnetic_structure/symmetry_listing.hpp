#pragma once
// The report of a magnetic structure model: its symmetry (lattice,
// representations or magnetic matrices, centrosymmetry, propagation and
// centring vectors, every operator with its symbol and its magnetic
// matrices or basis functions), its magnetic atoms (the asymmetric unit,
// then every atom of the primitive cell with its Fourier coefficients or
// induced moment) and its magnetic S-domains.
#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/magnetic/magnetic_records.hpp"

namespace vdl::magnetic_structure {

// Writes to the open unit; changes nothing. The structure section needs at
// least one atom; the domain section is written when domains is given. cell
// is needed only for the induced moments of a field-induced model (without
// it the primitive cell lists Fourier coefficients).
void Write_Magnetic_Symmetry_Info(int unit, const vdl::magnetic::Magnetic_Symmetry& symmetry,
                                  const vdl::atoms::Magnetic_Atom_List& atoms,
                                  const vdl::magnetic::Magnetic_Domain* domains = nullptr,
                                  const vdl::cell::Cell_Type* cell = nullptr);

}  // namespace vdl::magnetic_structure
