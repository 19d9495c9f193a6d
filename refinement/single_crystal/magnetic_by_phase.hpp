#pragma once
// The magnetic parts of single-crystal reflections by phase kind: magnetic
// phases (Jbt +-1), the conical user model (+-5), crystal and magnetic
// phases (+-10) and the magnetic satellites of modulated phases (+-15),
// with magnetic domains and the mixing of the two chirality senses.
//
// Magnetic evaluation of a reflection with kernel X (the helix kernel when
// Hel is 2, the basis-function kernel when Isy is -2, else the kernel of
// magnetic operators):
// - with a magnetic-domain set, sum_d p(d) M(d) (+ c(d) C(d) with chirality
//   domains, C(d) the opposite-chirality value), X called in domain mode
//   with the domain's matrix, its translation when given and 'T' for a
//   twin law; the last population is the dependent one: p(d) receives the
//   derivative M(d) - M(Nd) (with chirality domains p(d) and c(d) receive
//   M(d) - C(Nd) and C(d) - C(Nd)), times the code multiplier;
// - without one, with the chirality flag: (1 - x) A + x B, x = Chir_frac
//   (phase slot 39), A and B the two senses; x receives B - A;
// - otherwise X plain.
// The kernels' own derivatives are weighted as the values are (by the
// populations, by 1 - x and x), so that DERIV holds the derivative of the
// value returned.
//
// The magnetic part of every reflection is kept in
// structure_factors::Magnetic_Part(ir, ip).
#include <cstdint>

#include "qd/structure_factors/magnetic_kernel.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace qd::single_crystal {

// One reflection of one phase; ir_top is the first slot of the phase's
// block, where the single-crystal kernels find their form factors.
struct Magnetic_Call {
  int32_t ip = 0, ir = 0, iph = 0, nsym = 0, nat = 0, atom_offset = 0, icent = 0;
  vdl::math3d::Vec3<float> h{};
  float s2 = 0.0f;
  int32_t ir_top = 0;
};

// A magnetic kernel on one reflection, with the optional chirality and
// domain arguments of Calc_StrFac_Magnetic.
using Magnetic_Kernel_Fn = void (*)(const Magnetic_Call& c, float& f2,
                                    const structure_factors::Magnetic_Domain_Args* domain);

// The kernels of one use: refinement (with derivatives) or simulation.
struct Magnetic_Kernels {
  Magnetic_Kernel_Fn Operators = nullptr;
  Magnetic_Kernel_Fn Helix = nullptr;
  Magnetic_Kernel_Fn Basis = nullptr;
};

enum class Magnetic_Mode {
  Full,       // domains with chirality domains, else the chirality mixture
  Nuclear,    // a reflection without vector of a +-10 phase: domains without chirality, no mixture
  Modulated,  // a satellite of a +-15 phase: the chirality mixture, no domains
};

// The magnetic part of the reflection by the rules above (Nuclear and
// Modulated never take the helix kernel; Modulated not the basis one).
float Magnetic_Evaluation(const Magnetic_Call& c, Magnetic_Mode mode, const Magnetic_Kernels& k);

// The kernels of the refinement: Calc_StrFac_Magnetic, the helix and the
// basis functions, all with their derivatives.
const Magnetic_Kernels& Refinement_Magnetic_Kernels();

// The kernels of the simulation: the single-crystal ones without
// derivatives (form factors from the block's table) and the helix.
const Magnetic_Kernels& Simulation_Magnetic_Kernels();

// The nuclear and magnetic parts of a reflection of a phase that forms both
// in one pass: the joint kernel (Isy 2) or, for Jbt -6, the nuclear and
// magnetic mode kernel; with a domain set the magnetic part is the domain
// sum without chirality domains, the nuclear part the one of the last call.
void One_Pass_Parts(const Magnetic_Call& c, float& nuclear, float& magnetic);

// The squared structure factor of a reflection of a +-1, +-5, -6 or +-10
// phase for the normal equations (ih the integer indices), its magnetic
// part stored (not for -6, whose nuclear and magnetic parts come from one
// pass of the mode kernel, summed over the domains without chirality).
// Flipping ratios of +-10 phases give the ratio of
// Calc_StrFac_NucMag_Sxtal.
void Calc_Sxtal_Magnetic_Kind(const Magnetic_Call& c, const vdl::math3d::Vec3<int32_t>& ih, float& f2);

// The magnetic part of a satellite of a modulated phase, or 0 when its
// vector carries no moment; stored when computed.
float Modulated_Magnetic_Part(const Magnetic_Call& c);

// The domain trace of the job's "_mdom.hkl" file: Start_Domain_Trace
// forgets the last domain sum; Write_Domain_Trace writes, when a domain sum
// of phase iph has been formed since, the pattern's Hkl switch is 10, the
// cycle is the first and the set-up opened the file, one line with h, the
// summed magnetic part, the value of every domain and, with chirality
// domains, of every opposite-sense domain.
// Domain_Trace_Open: whether Write_Domain_Trace would write a line for
// phase iph in pattern ip now.
void Start_Domain_Trace();
void Write_Domain_Trace(int32_t ip, int32_t iph, const vdl::math3d::Vec3<float>& h);
bool Domain_Trace_Open(int32_t ip, int32_t iph);

}  // namespace qd::single_crystal
