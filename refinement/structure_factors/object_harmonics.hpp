#pragma once
// Form factor of a SASH object: scatterers of one species on a spherical
// shell of radius R whose density is expanded in real spherical harmonics
// y(l, m, p) ("ylmp") or cubic harmonics K(l, j) ("klj"):
//
//   F(h') = sqrt(4 pi) P (f + i f'') sum_k i^l_k c_k Y_k(v) j_l_k(Q R),
//
// with the shell radius R, the scale P and the coefficients c_1..c_N in
// atom columns 19, 20 and 21..20 + N, Q = 4 pi sqrt(s2), v the direction of
// h' in the Cartesian frame of the phase's cell taken into the object frame
// by the object's frame matrix, f and f'' the form factor of the object's
// species (Mott-Bethe for electrons). The object's terms are its entry
// (the atom's Spc) in the run's SASH table.
#include <cstdint>

#include "qd/structure_factors/object_form_factors.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace qd::structure_factors {

// Fr + i Fi of SASH atom (global number) of phase for pattern at s2 and the
// rotated indices h; species is the atom's negative species index. With
// both dfr and dfi given, and parameters refined, |Cry| < 2 and the phase's
// atoms not all fixed, the derivatives by the refined columns 19..20 + N.
void Calc_Object_FF_Ylm(int32_t pattern, int32_t phase, int32_t species, int32_t atom, float s2,
                        const vdl::math3d::Vec3<float>& h, float& fr, float& fi, Column_Derivs* dfr = nullptr,
                        Column_Derivs* dfi = nullptr);

}  // namespace qd::structure_factors
