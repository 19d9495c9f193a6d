#pragma once
// The polarised-neutron flipping ratio R = I+ / I- of one reflection of a
// crystal and magnetic phase (|Jbt| 10) whose data are flipping ratios,
// with its derivatives.
//
// The magnetic scattering of an atom is its magnetic form factor alone (the
// moment is carried by the form-factor parameters), so the magnetic
// structure factor M is one complex number, the magnetisation density
// along the field:
//
//   N = sum_a occ_a exp(-B_a s2) b_a sum_s T_as o_as e^(i phi_as)
//   M = scale sum_a occ_a exp(-B_a s2) sum_s T_as m_as e^(i phi_as)
//
// over the phase's reduced operators s (h' = h R_s, phi = 2 pi (h'.r + h.t),
// T the anisotropic factor of the betas; only the cosine part when the
// phase is centric, Icent 2). b_a is the nuclear amplitude of the atom's
// species (its magnitude when the species is negative), o_as the object
// form factor of an atom with a negative species at h' (1 for the
// form-factor model words). m_as: for an atom with a negative species, the
// form factor of its model word at the direction of h' in the atom's local
// frame (DIPO, QUAD, HXAP, DISP, MULT; OCTU has no model), the <j> sum of
// an MPOL atom, nothing for any other word. When the flipping-ratio file
// gives the nuclear structure factors they replace N. The scale is the one
// of |ICOD| (phase slots 1-5 and 12 for 1..6); another selector gives a
// zero M with the warning "  Warning!!, Integer identifying scale factor
// larger than 6. A zero is assumed." once per phase and cycle.
//
// With q = GAM of the reflection, X = Re(N M*) and the polarisations P+, P-
// of the file: without extinction I+ = |N|^2 + q |M|^2 + 2 P+ q X and
// I- = |N|^2 + q |M|^2 - 2 P- q X; with an extinction model the factors
// y+, y-, ysf of Calc_Extinction_Polarised weight the non-flip part
// S = |N|^2 + q^2 |M|^2, the interference 2 q X and the spin-flip part
// Z = q (1 - q) |M|^2:
//   I+ = S (y+ (1 + P+) + y- (1 - P+)) / 2 + q X (y+ (1 + P+) - y- (1 - P+)) + ysf Z
//   I- = S (y+ (1 - P-) + y- (1 + P-)) / 2 + q X (y+ (1 - P-) - y- (1 + P-)) + ysf Z.
//
// Outputs besides R: the BK tail and the stored magnetic part of the slot
// |M|^2, GGI, CCI = Icent N, ASFA, BSFA = Icent M, FHASEN the phase of M
// (Hkl not 0). Derivatives, when parameters are refined and |Cry| < 2,
// times the code multiplier of each parameter: the selected scale, Ext1..
// Ext6 and the form-factor columns 19-64 of atoms with N_t above 3, added
// to the derivative row in use (Deriv).
// Positions, displacements and occupancies get none.
#include <cstdint>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::single_crystal {

void Calc_StrFac_NucMag_Sxtal(int32_t ip, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
                              int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                              float& r);

// Whether the kernel above has formed, for phase iph (atoms from
// atom_offset + 1) in pattern ip, what it shares between reflections: the
// shapes of its objects in the cycle (unless the file gives the nuclear
// parts) and the phases of its orbitals reduced into [0, 360). Until then a
// reflection's form factors form them, writing the listing or the atoms;
// afterwards a reflection only reads them and writes its own slots and the
// derivative row in use (Deriv), so several may be computed at once.
bool Flipping_Kernel_Ready(int32_t ip, int32_t iph, int32_t atom_offset);

}  // namespace qd::single_crystal
