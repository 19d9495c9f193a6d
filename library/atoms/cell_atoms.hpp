#pragma once
// Atom lists made with the help of the space-group symmetry: all the atoms
// of the unit cell from an asymmetric unit, and the atom list of the peaks
// of a density map merged with the atoms already known. Both write a new
// list and leave their inputs alone.
//
// Two images of one site are one atom wherever they fall in the cell: an
// image at x = 0 and one at x = 0.99999 differ by a lattice translation and
// are compared as such, never component by component in [0, 1).
#include <span>

#include "vdl/atoms/records.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::atoms {

// Cell_List gets, for every active atom of asym in order, the atom at its
// position reduced into [0, 1), then its distinct images in the order of
// the operators that first produce them, labelled "<label>_k" (k from 2)
// with Multiplicity 1. An operator that sends the site onto one found
// before adds the atom's Occ to that copy, so an atom on a special position
// ends with its occupancy times the order of its site symmetry. Conventional
// true uses every operator (centring translations included); false only the
// operators of the primitive part (the reduced set, and its inversion
// images when the centre is at the origin). Inactive atoms are left out.
void Set_Atoms_In_Cell(const vdl::symmetry::Space_Group& group, const Atom_List& asym, Atom_List& cell_list,
                       bool conventional);

// Result holds the known atoms that a peak lies within 0.25 angstrom of
// (under some operator, across cell faces too), each with Chem_Symbol
// replaced by the number of the highest such peak (I2, "**" above 99), then
// the other known atoms unchanged, then every peak that lies on no known
// atom as "Pk_<n>" (n its place in Result), Chem_Symbol "**", Occ the peak
// height and the multiplicity of its site. peaks holds x, y, z and the
// height of each peak (4 * n_peaks reals; a shorter array limits n_peaks).
void Set_Peak_Atom_List(const vdl::cell::Cell_Type& cell, const Atom_List& known, int32_t n_peaks,
                        std::span<const float> peaks, const vdl::symmetry::Space_Group& group,
                        Atom_List& result);

}  // namespace vdl::atoms
