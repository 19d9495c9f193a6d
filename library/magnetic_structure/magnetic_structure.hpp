#pragma once
// Magnetic-structure models: a Magnetic_Symmetry (operators, magnetic
// matrices, propagation vectors, representations) with its
// Magnetic_Atom_List, as read from the magnetic block of a structure file
// and from magnetic CIF files, and written as magnetic CIF.
#include "vdl/atoms/records.hpp"
#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/magnetic_structure/state.hpp"

namespace vdl::magnetic_structure {

using vdl::atoms::Magnetic_Atom;
using vdl::atoms::Magnetic_Atom_List;
using vdl::magnetic::Magnetic_Domain;
using vdl::magnetic::Magnetic_Symmetry;

}  // namespace vdl::magnetic_structure
