#pragma once
// The squared structure factor of one reflection of a powder pattern by
// the kind of its phase (Jbt), as the profile routines of the cycles take
// it, with the magnetic part of the reflection kept apart:
//   0          the crystal kernel; 6 the symmetry-mode kernel; -6 the
//              nuclear and magnetic symmetry-mode kernel; +-15 the
//              modulated kernel, plus the magnetic kernel on a reflection
//              whose vector (IHKL) carries moments when the phase has
//              magnetic matrices;
//   +-1        the helix kernel (Hel 2), else the basis-function kernel
//              (Isy -2), else the magnetic kernel;
//   +-5        the conical user model, with the integer indices of the
//              reflection;
//   +-10       with a magnetic space group (Isy 2) the joint nuclear and
//              magnetic kernel; otherwise a satellite takes the magnetic
//              choice of +-1 (F2 is its magnetic part alone), and a
//              reflection without propagation vector the crystal kernel,
//              plus the magnetic kernel (basis functions for Isy -2)
//              when the phase has magnetic matrices (representations)
//              and no propagation vectors.
// Other kinds keep the value in FF (profile matching) and are refused by
// the cycles until their kernels exist. Derivatives as the kernels add
// them.
#include <cstdint>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::structure_factors {

// f2 in: the reflection's FF; out: its squared structure factor. The
// magnetic part of the reflection is stored in Magnetic_Part(r, p).
void Calc_StrFac_By_Kind(int32_t pattern, int32_t reflection, int32_t phase,
                         const vdl::math3d::Vec3<float>& h, float s2, float& f2);

// True for the phases whose reflections Calc_StrFac_By_Kind may compute on
// several threads at once, each writing only its own entries and row of
// derivatives: crystal, symmetry-mode (6 and -6), rigid-body, modulated
// and magnetic (+-1, +-5, +-10) phases, user objects among their atoms or
// not.
// Ready_Kind_On_Threads, on the calling thread, first builds what the
// kernel keeps for the cycle. While Kind_Pending is true the kernel has a
// set-up still to make at its next call that writes to the listing, the
// atoms or shared caches (the rigid-body groups of a changed model, the
// moments of a magnetic phase, the shapes of its objects): that reflection
// is computed on the calling thread, in its place among the others.
bool Kind_On_Threads(int32_t phase);
void Ready_Kind_On_Threads(int32_t pattern, int32_t phase);
bool Kind_Pending(int32_t pattern, int32_t phase);

// True for the kinds Calc_StrFac_By_Kind computes.
bool Kind_Has_Kernel(int32_t phase);

// The magnetic part of reflection slot r of pattern p (0 for nuclear
// reflections of crystal phases); the table is sized by the run's
// dimensions on first use.
float& Magnetic_Part(int32_t r, int32_t p);

}  // namespace qd::structure_factors
