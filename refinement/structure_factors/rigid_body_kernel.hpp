#pragma once
// Rigid-body phases (|Jbt| 4): the set-up of their groups from the atoms
// and the structure factor of one reflection with its derivatives.
//
// A rigid-body phase holds free atoms and rigid-body groups. An atom's label
// gives its role: a tag and a number (C1, C2, ...; see
// rigid_body::Parse_Group_Label), 0 or no digit a free atom, 1 the first atom
// of a group, 2 and above a member of the group started last. The group code
// P6 = N.MM of the first atom gives the kind N (1 standard, 2 satellite of
// group MM, 3 orientation generated from the atoms, 4 chain, 5 TLS; negative
// asks for the group's listing) and for kinds 1, 3 and 5 the option MM (1: the
// centre of mass is formed). A group is placed by its origin Xo Yo Zo
// (positions 12-14, fractional) and angles Theta, Phi, Chi (7, 8, 15,
// radians): M = Rz(Phi) Ry(Theta) Rz(Chi); each atom by its internal
// coordinates (9-11) of the coordinate kind of the group (0 spherical r,
// theta, phi; 1 Cartesian; 2 cylindrical). TLS groups take T, L and S from
// the phase slots after slot 97, 21 a group (T11 T22 T33 T12 T13 T23, L..,
// S11 S22 S33 S12 S13 S23 S21 S31 S32; L in rad^2, S in rad A), with S22 set
// to -(S11 + S33). Free atoms carry their betas in positions 13-18 (given as
// Uij when position 7 is 1: turned into betas once, at the first set-up).
#include <cstdint>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::structure_factors {

// Builds the groups of phase (atoms atom_offset + 1 .. atom_offset + nat)
// into rigid_body::RB, writes the positions of the group atoms (and the
// generated angles and coordinates of kind-3 groups, the origin and angles
// of satellites) back into the atoms, converts Uij of free atoms, and
// writes the set-up listing to the screen, unit 7 and, in the last cycle,
// unit 8. pattern chooses the TLS slots. Bad input ends the run naming the
// group or the atom.
void Setup_Rigid_Groups(int32_t pattern, int32_t phase, int32_t nat, int32_t atom_offset);

// The atoms of the groups and molecules of phase placed by the present
// origins, angles, internal coordinates and tensors, as the full set-up
// places them, without any listing: after the last cycle's shifts, so that
// the rewritten control file and the structure files show the group atoms
// where the refined parameters put them.
void Place_Rigid_Body_Atoms(int32_t phase, int32_t nat, int32_t atom_offset);

// The reduced set-up of the kernel without derivatives: standard groups
// (kind 1), satellites and chains placed as Setup_Rigid_Groups places
// them, with the same refusals; TLS and generated groups (kinds 5 and 3)
// and any other code keep the atom positions they have (those of the last
// full set-up or of the control file) and are read without TLS tensors or
// centre of mass. No listing, orientation file or Uij conversion. A phase
// set up this way is set up again in full by Calc_StrFac_Rigid_Body.
void Setup_Atom_Groups(int32_t phase, int32_t nat, int32_t atom_offset);

// F2 of one reflection of a rigid-body phase without derivatives, for the
// single-crystal simulation and the global searches: the arguments and
// results of Calc_StrFac_Rigid_Body (ASFA, BSFA, the stored partial
// structure factor of Irf 3 and -4, Friedel mean or |F(h)|^2), group atoms
// without anisotropic displacement, free atoms with the betas of positions
// 13-18. The phase is set up (by Setup_Atom_Groups unless a full set-up of
// the same model exists) at its first call after rigid_body::Model_Serial
// has changed.
void Calc_StrFac_Rigid_Sxtal(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                             int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                             float& f2);
// The set-up Calc_StrFac_Rigid_Sxtal makes at its first call, made now:
// after it the reflections of the phase may be computed on several threads
// at once, each writing only its own ASFA and BSFA.
void Ready_Rigid_Sxtal(int32_t pattern, int32_t phase, int32_t nat, int32_t atom_offset);

// The full set-up Calc_StrFac_Rigid_Body makes at its first call after a
// change of the model (with its listing and the atoms' lines of the
// orientation file), made now; Rigid_Body_Ready tells whether it is made.
// After it the reflections of the phase may be computed on several threads
// at once, each writing only its own entries and row of derivatives.
void Ready_Rigid_Body(int32_t pattern, int32_t phase, int32_t nat, int32_t atom_offset);
bool Rigid_Body_Ready(int32_t phase);

// F2 of one reflection of a rigid-body phase, the crystal kernel's
// arguments and results (ASFA, BSFA, FHASEN, Friedel mean or the
// single-crystal |F(h)|^2, times Sf_Mult_Sq). The phase is set up again at
// its first call after rigid_body::Model_Serial has changed. With
// derivatives (parameters refined, |Cry| < 2, atoms not all fixed) DERIV
// receives the code multiplier times dF2/d(parameter) for x y z of free
// atoms, B and occupancy of every atom, the betas and object parameters
// (columns 19-64) of free atoms with N_t above 1, the origin, angles and
// internal coordinates of groups and the TLS slots of the phase for the
// pattern. Atoms of negative species are user objects, scattering through
// their object form factor as in the crystal kernel.
void Calc_StrFac_Rigid_Body(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                            int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                            float& f2);

}  // namespace qd::structure_factors
