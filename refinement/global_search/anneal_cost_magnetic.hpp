#pragma once
// The squared structure factors of magnetic phases in the annealing cost,
// from the single-crystal kernels (form factors from the block's tables):
// - Jbt +-1: the helix kernel when Hel is 2, the basis-function kernel when
//   Isy is -2, else the kernel of magnetic operators; summed over the
//   magnetic domains by their populations (and the opposite-chirality
//   populations with chirality domains), or without domains mixed as
//   (1 - c) A + c B with c the phase's chirality fraction when its
//   chirality flag is set;
// - Jbt +-5: the user-given conical model;
// - Jbt +-10: the flipping ratio with flipping-ratio data; otherwise a
//   satellite takes the magnetic value alone and a reflection without
//   vector its nuclear value plus, when the phase has magnetic operators
//   and no propagation vector, its magnetic part, as the refinement forms
//   them.
// The magnetic part of every reflection is kept in the tail of the
// pattern's background column (structure_factors::Magnetic_Part).
#include <cstdint>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::global_search {

// Whether phase kind jbt is one of the magnetic kinds above.
bool SA_Magnetic_Kind(int32_t jbt);

// Whether the values of magnetic phases may be formed for many reflections
// at once on the threads once what their kernels share is formed
// (SA_Magnetic_Ready): not while refined parameters take derivatives.
bool SA_Magnetic_On_Threads();

// Whether the kernels of magnetic phase p (atoms from atom_offset + 1) in
// pattern pat have formed what they share between reflections: the moments
// of the trial model (the helix, the reduced magnetic phases, the cone axis
// of the user model), or for flipping ratios the shapes of its objects and
// the phases of its orbitals reduced into [0, 360). The first reflection
// evaluated forms them, writing the listing's warnings of the user model or
// the objects' descriptions.
bool SA_Magnetic_Ready(int32_t pat, int32_t p, int32_t atom_offset);

// The value of reflection ir (block ir_top downwards) of magnetic phase p
// in pattern pat; 0 for any other kind.
float SA_Magnetic_F2(int32_t pat, int32_t p, int32_t atom_offset, int32_t ir_top, int32_t ir,
                     const vdl::math3d::Vec3<float>& h, float s2);

}  // namespace qd::global_search
