#pragma once
// The calculated squared structure factor of one integrated-intensity
// reflection by the kind of its phase (Jbt), as the single-crystal normal
// equations scale and correct it.
#include <cstdint>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::single_crystal {

// f2 of slot ir of phase iph in pattern ip; the caller clears DERIV and the
// kernels add their derivatives to it. Crystal phases (Jbt 0), rigid-body
// phases (4) and phases refined by symmetry modes (6) take their kernels,
// modulated phases (+-15) their nuclear part when the reflection is a main
// one or its propagation vector modulates atoms (else 0) plus the magnetic
// part of a vector that carries moments; magnetic kinds (+-1, +-5, -6,
// +-10) as Calc_Sxtal_Magnetic_Kind gives them; any other kind gives 0. A
// domain sum formed on the way goes to the domain trace (Write_Domain_Trace).
void Calc_Sxtal_StrFac_By_Phase(int32_t ip, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
                                int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<int32_t>& ih,
                                const vdl::math3d::Vec3<float>& h, float s2, float& f2);

}  // namespace qd::single_crystal
