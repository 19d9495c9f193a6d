#pragma once
// The squared structure factor of one integrated-intensity reflection by
// the kind of its phase (Jbt), with the mixing of the two chirality senses
// and of magnetic domains and the derivatives of their fractions.
#include <cstdint>

#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace qd::intensities {

// F2 of reflection ir of phase iph in pattern ip (q its propagation
// vector); the caller clears DERIV and the kernels add to it. Crystal,
// rigid-body, symmetry-mode and modulated phases go to their kernels;
// magnetic phases (+-1, the user model +-5) to their magnetic kernel, with
// the magnetic domains of their set or the mixture of the two chirality
// senses, the kernels' derivatives weighted as their values and the
// populations' and chirality fraction's added; a crystal and magnetic
// phase (+-10) gives a satellite its magnetic part and a nuclear
// reflection the crystal one plus the magnetic part of moments without
// vector (domains by their first populations); a +-10 phase given by a
// magnetic space group forms both parts in one pass over its operators,
// each when the group lets the reflection carry it (domains by their first
// populations, with the derivatives of the populations). The
// magnetic part is kept in Magnetic_Part; profile-matching and other kinds
// leave F2 as it is.
void Calc_StrFac_Reflection(int32_t ip, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
                            int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<int32_t>& ih,
                            const vdl::math3d::Vec3<float>& hkl, float stl2, float& f2, int32_t q);

// The magnetic-domain set of the phase (nullptr when it has none) and the
// kernel's arguments for domain e of a set: its matrix, its vector when the
// set gives vectors, 'T' for a twin law, the opposite chirality when asked.
const Magnetic_Domain_Set* Domains_Of(int32_t iph);
structure_factors::Magnetic_Domain_Args Domain_Args(const Magnetic_Domain_Set& d, int32_t e, bool opposite);

}  // namespace qd::intensities
