#pragma once
// The structure factor of a phase refined through the amplitudes of
// symmetry-adapted displacement modes (Jbt 6): the crystal kernel on the
// displaced positions
//
//   r_j = r0_j + sum over the phase's vector-mode records on atom j of
//         A(Nm) Coeff V,
//
// where r0_j are the atom's own coordinates and A(k) the phase's amplitude k
// (phase slot 97 + k of the first pattern). A coordinate with a parameter
// of its own takes its derivative as in the crystal kernel; the derivative
// of any other coordinate goes to the refined amplitudes that move it,
// times Coeff V and the amplitude's code multiplier.
//
// The displaced positions of a phase are built at its first call after
// Clear_Mode_Positions (the cycle start, or a change of amplitudes outside
// the refinement) and kept for the rest of the cycle; each phase has its own
// table, sized by its atoms.
#include <cstdint>

#include "qd/structure_factors/magnetic_kernel.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace qd::structure_factors {

void Calc_StrFac_Modes(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                       int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                       float& f2);

// The nuclear and magnetic structure factors of a phase refined through
// structural and magnetic mode amplitudes (Jbt -6), in one pass over its
// magnetic space group (the joint nuclear and magnetic loop): positions as
// above, and the moments of the magnetic atoms (N_t 1 or 3)
//
//   m_j = (Rx, Ry, Rz)_j + sum over the phase's magnetic-mode records on
//         atom j of B(Nm) Coeff (a Mx, b My, c Mz),
//
// B(k) the phase's magnetic amplitude k (slot 97 + N_A + k), a, b, c the
// phase's cell lengths. Derivatives of both parts go to the atoms' own
// codes, or to the structural and magnetic amplitudes that move them, times
// the code multipliers.
void Calc_StrFac_NucMag_Modes(int32_t pattern, int32_t reflection, int32_t phase, int32_t nat,
                              int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                              float& f2_nuclear, float& f2_magnetic,
                              const Magnetic_Domain_Args* domain = nullptr);

// Builds the displaced positions of the phase now when they are stale, so
// that its reflections may then be computed on several threads at once.
void Ready_Mode_Positions(int32_t phase);

// Marks the displaced positions of one phase (0: of every phase) as stale.
void Clear_Mode_Positions(int32_t phase = 0);

// The displaced position of atom j (1-based within the phase) of phase as
// the kernel last built it; the atom's own coordinates when none is built.
vdl::math3d::Vec3<float> Mode_Atom_Position(int32_t phase, int32_t j);

// What the kernels keep per cycle is rebuilt: called by the cycle driver at
// the start of every refinement cycle.
void Start_Kernel_Cycle(int32_t cycle);

// The cycle Start_Kernel_Cycle last began (0 before the first).
int32_t Kernel_Cycle();

}  // namespace qd::structure_factors
