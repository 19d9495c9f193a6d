#pragma once
// The structure factor of the unpaired-electron (magnetisation) density of
// a phase for one reflection: the coefficient of the phase's spin-density
// map.
//
// Only atoms whose nuclear species in the pattern is not positive take
// part, and of those only the atoms with a magnetic form-factor model:
//
//   MPOL  g = the weighted sum of <j0> .. <j6> of its magnetic species,
//         the same for every operator;
//   DIPO, QUAD, HXAP, DISP, MULT (with a negative nuclear species)
//         the model's form factor m = FR + i FI, evaluated for each
//         operator (R, t) at the rotated reflection h R, turned into the
//         atom's local frame (the columns of the model record's matrix are
//         the local axes in Cartesian components).
//
// F = N_cent icent sum over atoms of Occ exp(-Biso s2) g
//       sum over the nsym operators of T(h R) m exp(2 pi i (h R . r + h . t)),
// the sine part dropped when icent is not 1 (centrosymmetric phases). The
// moments do not enter; the form factors carry the factor 0.269542. The
// result is |F| and its phase in [0, 2 pi) (0 or pi for a centrosymmetric
// phase); ab, when given, receives the real and imaginary parts.
#include <array>
#include <cstdint>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::structure_factors {

void Calc_Spin_Density_Point(int32_t pattern, int32_t phase, int32_t nsym, int32_t nat, int32_t atom_offset,
                             int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                             std::array<float, 2>& result, std::array<float, 2>* ab = nullptr);

}  // namespace qd::structure_factors
