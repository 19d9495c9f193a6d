#pragma once
// Magnetic structure factors of single-crystal reflections without
// derivatives, for the simulation of integrated intensities and the
// annealing cost: the magnetic kernel of phases described by magnetic
// symmetry operators with the <j0> form factors of the phase's atoms taken
// from a work table prepared once per block of reflections.
//
// The table holds Nat x (number of reflections of the block) entries, entry
// Nat (ir_top - ir) + j for atom j of reflection ir, whatever the run's
// point dimension. A reflection outside the prepared block, or whose s2 is
// not the one its entries were made for, evaluates its form factors
// itself, so that the value never depends on stale entries.
// Centres carrying time reversal double the operators and halve the
// Fourier components as the refinement kernel does, so that a simulation
// and a refinement of the same model give the same values.
#include <cstdint>
#include <span>

#include "qd/structure_factors/magnetic_kernel.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace qd::structure_factors {

// Fills the table of the block ir_top, ir_top - 1, ... of phase iph in
// pattern ip; s2[i] is (sin(theta)/lambda)^2 of reflection ir_top - i.
void Prepare_Magnetic_Sxtal_Work(int32_t ip, int32_t iph, int32_t atom_offset, int32_t ir_top,
                                 std::span<const float> s2);

// The form factors of the nat atoms of reflection ir of the prepared block,
// or none when the table does not hold them (another block or phase, or an
// s2 other than the one they were made for).
std::span<const float> Magnetic_Sxtal_Form_Factors(int32_t ip, int32_t ir_top, int32_t ir, int32_t iph,
                                                   int32_t nat, float s2);

// |M_perp|^2 of reflection ir of block ir_top of phase iph, and
// Mhv(1:3, ir), as Calc_StrFac_Magnetic gives them with the same optional
// chirality and domain arguments; the propagation vector is always the
// reflection's own.
void Calc_StrFac_Magnetic_Sxtal(int32_t ip, int32_t ir_top, int32_t ir, int32_t iph, int32_t nsym,
                                int32_t nat, int32_t atom_offset, int32_t icent,
                                const vdl::math3d::Vec3<float>& h, float s2, float& f2,
                                const Magnetic_Domain_Args* domain = nullptr);

}  // namespace qd::structure_factors
