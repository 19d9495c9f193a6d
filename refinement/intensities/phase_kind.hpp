#pragma once
// The squared structure factor of one integrated-intensity reflection by
// the kind of its phase (Jbt), with the mixing of the two chirality senses
// and of magnetic domains and the derivatives of their fractions.
#include <cstdint>
#include <span>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::intensities {

// F2 of reflection ir of phase iph in pattern ip; the caller clears DERIV
// and the kernels add to it. Crystal phases (Jbt 0) go to the crystal
// kernel; kinds without a structure-factor kernel here (rigid bodies,
// magnetic, user magnetic, symmetry modes, crystal and magnetic) stop the
// run naming the kind; profile-matching and other kinds leave F2 as it is.
void Calc_StrFac_Reflection(int32_t ip, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
                            int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<int32_t>& ih,
                            const vdl::math3d::Vec3<float>& hkl, float stl2, float& f2, int32_t q);

// Chirality mixing: F2 = (1 - c) F2+ + c F2-; the derivative of c (parameter
// number n above 0) is increased by F2- - F2+.
float Mix_Chirality(float f2_plus, float f2_minus, float c, int32_t n);

// Domain mixing of Nd domains: r1 and r2 the kernel's values per domain (r2
// only with chirality), p1, p2 the populations and n1, n2 their parameter
// numbers (0 not refined). The last population is the complement of the
// others: with chirality every code gets its value minus r2(Nd); without,
// codes 1 .. Nd-1 get r1(d) - r1(Nd).
float Mix_Domains(std::span<const float> r1, std::span<const float> r2, std::span<const float> p1,
                  std::span<const float> p2, std::span<const int32_t> n1, std::span<const int32_t> n2,
                  bool chirality);

}  // namespace qd::intensities
