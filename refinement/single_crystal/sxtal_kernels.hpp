#pragma once
// Squared structure factors of crystal and symmetry-mode phases for
// single-crystal integrated intensities, without derivatives, from a work
// table of atomic scattering factors prepared once per reflection range.
//
// The work table is this module's own: column 1 the scattering factor of
// the atom's species (f' included), column 2 the form factor of its
// magnetic species, at entry j = (ir_top - ir) Nat + i for atom i of
// reflection ir. It holds MaxPOINT entries; atoms of reflections beyond it
// are not prepared and scatter nothing. The run's variances (VAR) are not
// touched.
//
// The kernels keep, per entry, the operator sums and the temperature factor
// of the atom with the values they were formed from (h, the position, the
// betas, B, the occupancy, s2, the operators) and use them again while all
// of these are the same to the bit: a search that moves one parameter
// recomputes the trigonometry of one atom only.
#include <array>
#include <cstdint>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::single_crystal {

// Fills the work table for reflections ir_top down to ir_bottom of phase
// iph in pattern ip and sets their extinction corrections CORR. metric
// holds the coefficients of 1/d^2 (diagonal A, B, C; (1,2) F, (1,3) E,
// (2,3) D). Too many atom-reflection pairs give the two warning lines.
void Prepare_Sxtal_Work(int32_t ip, int32_t iph, int32_t atom_offset, int32_t ir_top, int32_t ir_bottom,
                        const std::array<std::array<float, 3>, 3>& metric);

// F2 = Sf_Mult_Sq |F|^2 of reflection ir of a crystal phase; ASFA and BSFA
// receive Sf_Mult (A - B''), Sf_Mult (B + A'') unless Irf is 3 or -4, when
// the stored partial structure factor is added instead. With |Irf| 4 and
// |iPow| below 2 the intensity is that of h itself, not the Friedel mean.
void Calc_StrFac_Crystal_Sxtal(int32_t ip, int32_t ir_top, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
                               int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h,
                               float s2, float& f2);

// The same for a phase refined by symmetry-mode amplitudes: the atoms sit
// at their positions plus Coeff V A for every mode record on their label.
// The displaced positions are built when the phase's flag is clear
// (Clear_Sxtal_Modes) and kept until it is cleared again.
void Calc_StrFac_Modes_Sxtal(int32_t ip, int32_t ir_top, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
                             int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                             float& f2);

// Readies what the kernels of phase iph share between reflections (the
// operators the memo of sums was formed under and, for a symmetry-mode
// phase, the displaced positions), so that the reflections of a range may
// then be evaluated on any threads at once: each writes only its own
// entries of the memo, its ASFA and BSFA.
void Ready_Sxtal_Kernels(int32_t iph, int32_t nsym, int32_t nat, int32_t atom_offset, int32_t icent,
                         bool modes);

// Entry j (1-based) of column 1 or 2 of the work table; 0 outside the
// entries prepared.
float Sxtal_Work(int32_t j, int32_t column);

// Clears the displaced-positions flag of one phase (0: of all phases).
void Clear_Sxtal_Modes(int32_t iph = 0);

// The scattering vector of reflection ir of phase iph in pattern ip: its
// indices from IREFS plus, for a satellite (IHKL n > 0), propagation vector
// n of the phase.
vdl::math3d::Vec3<float> Reflection_Vector(int32_t ip, int32_t ir, int32_t iph);

// (sin(theta)/lambda)^2 of h from the metric coefficients A, B, C, D, E, F
// of 1/d^2 (D the k l, E the h l, F the h k coefficient).
float Stl2_Of(const vdl::math3d::Vec3<float>& h, const std::array<float, 6>& g);

}  // namespace qd::single_crystal
