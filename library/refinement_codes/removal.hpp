#pragma once
// Removal of a refinable parameter from the vector and from the codes of a
// model: every code equal to the number is cleared with its multiplier,
// every code above it lowered by one, and the parameter leaves the vector
// when some code held it. Only the codes of the record given are touched.
#include <cstdint>

#include "atoms/records.hpp"

namespace vdl::refinement_codes {

// Over atoms 1 to N_Atoms: the coordinate, Biso, occupancy and the six
// anisotropic codes.
void Delete_Atom_Parameter(int32_t n, vdl::atoms::Atom_List& atoms);

// Over every magnetic atom and each of its propagation-vector sets (1 to
// N_Kvec): the real and imaginary Fourier-coefficient codes, the phase code
// and the twelve basis-function coefficient codes.
void Delete_Magnetic_Atom_Parameter(int32_t n, vdl::atoms::Magnetic_Atom_List& atoms);

}  // namespace vdl::refinement_codes
