#pragma once
// The Fourier coefficients of the moments of a phase given in spherical
// form, listed as components along the unit vectors of the cell axes.
#include <cstdint>

namespace qd::structure_factors {

// On the listing (unit 7): the header " => Crystallographic components of
// Fourier Coefficients of Magnetic Moments" and one line per atom of the
// phase with Rx Ry Rz, Ix Iy Iz and MagPh as stored, the components
// converted as the magnetic kernel converts them (L_i (Orth_Cr . u)_i with
// the cell of the pattern), which holds for oblique cells too.
void Write_Moment_Fourier_Comps(int32_t pattern, int32_t phase, int32_t atom_offset);

}  // namespace qd::structure_factors
