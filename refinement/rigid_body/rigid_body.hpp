#pragma once
// Rigid-body groups of a refinement run and their geometry: the state that
// the group set-up builds from the atoms of a rigid-body phase and that the
// structure-factor kernels read (groups, their orientation matrices with
// derivatives, TLS tensors, the atoms' group numbers and Cartesian
// positions, the chains), with the geometric helpers that need no
// refinement state: group labels and codes, the rotation of a group, the
// derivatives of an atom's position with respect to the group angles and
// its internal coordinates, the TLS displacement tensor of a point and its
// derivatives, and the masses of the centre-of-mass rule.
//
// Angles are radians. Cartesian frames are the orthonormal frames of the
// phase's cell (Cr_Orth_cel). Groups are numbered through all phases of the
// run (element g - 1 is group g); per-atom tables are indexed by the atom's
// run-wide number (element a - 1).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::rigid_body {

using V3 = vdl::math3d::Vec3<float>;
using M3 = vdl::math3d::Mat3<float>;

inline constexpr int32_t Max_Groups = 90;
inline constexpr int32_t Max_Group_Atoms = 830;
// The TLS tensors of the phase's groups follow this phase slot, 21 a group.
inline constexpr int32_t TLS_Slot_Base = 97;
inline constexpr int32_t TLS_Slot_Last = 1800;

struct Group {
  std::string Tag;   // 2
  int32_t Kind = 0;  // signed kind N of the group code
  int32_t IPG = 0;   // MM of the code (1: centre of mass wanted; satellites: reference group)
  int32_t Ref = 0;   // reference group of a satellite, 0 none
  std::array<int32_t, 2> Ref_Atom{};  // run-wide reference atoms of a satellite (second 0: none)
  std::array<V3, 2> Ref_Xyz{};        // their fractional coordinates
  V3 Origin{};                        // fractional
  float Theta = 0.0f, Phi = 0.0f, Chi = 0.0f;
  M3 Rot{};                    // Rz(Phi) Ry(Theta)
  M3 Rot_Z{};                  // Rz(Chi)
  M3 M_Rot{};                  // Rot Rot_Z
  std::array<M3, 3> DM_Rot{};  // dM/dTheta, dM/dPhi, dM/dChi
  float Mass = 0.0f;
  V3 Com{};  // Cartesian centre of mass relative to the origin, rotated frame
  bool TLS = false;
  int32_t TLS_Slot = 0;           // the slot before the group's 21 TLS slots
  std::array<float, 6> T{}, L{};  // 11 22 33 12 13 23; T in A^2, L in rad^2
  std::array<float, 9> S{};       // S11 S22 S33 S12 S13 S23 S21 S31 S32, rad A
};

struct Rigid_Groups {
  int32_t NGRP_TOTAL = 0;
  int32_t TLS_SLOT_START = TLS_Slot_Base;
  std::vector<int32_t> NGRP_BEFORE;  // per phase, one more for the running total
  std::vector<int32_t> RB_READY;     // per phase
  std::vector<int32_t> NCHAIN_PH;    // per phase
  int64_t Serial_Seen = -1;          // Model_Serial at the last clearing of RB_READY
  std::vector<Group> Groups;
  std::vector<int32_t> AT_GRPNUM;  // the atom's number in its group, 0 free
  std::vector<int32_t> AT_GROUP;   // run-wide group of a group atom, 0 free
  std::vector<std::string> AT_TAG;
  std::vector<V3> AT_CART;     // free atoms absolute; group atoms relative to the origin, rotated
  std::vector<V3> AT_SPH;      // internal spherical coordinates r, theta, phi
  std::vector<V3> AT_LOCAL;    // internal Cartesian position before the rotation M
  std::vector<float> AT_MASS;  // the atom's share in a centre of mass, 0 when it has none
  std::vector<int32_t> CHAIN_FIRST, CHAIN_NAT;
  // Per chain: the molecule-frame position derivatives of its atoms with
  // respect to their internal coordinates (Zmatrix_Position_Derivs).
  std::vector<std::vector<V3>> CHAIN_DX;
};

extern Rigid_Groups RB;

// Changes whenever the refinement state changes under the kernels (a cycle
// applied, a new job): the kernels set a phase up again at their first call
// after it has changed. Cycle is the run's cycle counter, for the listings
// that appear only in the last cycle.
inline int64_t Model_Serial = 0;
inline int32_t Cycle = 0;
inline void Model_Changed() { ++Model_Serial; }

// The tables made large enough for n_atoms atoms in n_phases phases; the
// group table always holds Max_Groups groups.
void Size_Rigid_Groups(int32_t n_atoms, int32_t n_phases);

// The group tag and number of a label: the characters before its first
// decimal digit (at most two kept) and the integer from that digit to the
// end; no digit gives number 0. False when the characters after the first
// digit are not a plain integer.
bool Parse_Group_Label(std::string_view label, std::string& tag, int32_t& number);

// N.MM of a group code or R.SS of a satellite's reference atoms: the signed
// integer part and the two decimals, read by truncation with a tolerance of
// 1e-3 so that 2.55 is N 2, MM 55 whatever the rounding of the real.
void Decode_Two_Digit_Code(float code, int32_t& whole, int32_t& digits);

// R = Rz(phi) Ry(theta), Z = Rz(chi); M = R Z and its derivatives.
M3 Group_Rotation(float theta, float phi);
M3 Rotation_Z(float chi);
void Set_Group_Matrices(Group& g);

// The derivatives of X = r Rz(Phi) Ry(Theta) (sin t cos(p + chi), sin t
// sin(p + chi), cos t): rows Theta, Phi, chi, r, t, p; columns X, Y, Z.
void Calc_Rigid_Position_Derivs(float theta_g, float phi_g, float chi, float r, float theta, float phi,
                                std::array<V3, 6>& d);

// The Jacobian of the internal Cartesian position with respect to the three
// internal coordinates of a coordinate kind (0 spherical r, theta, phi; 1
// Cartesian; 2 cylindrical rho, phi, z), columns the coordinates.
M3 Internal_Jacobian(int32_t kind, const V3& q);
// The internal Cartesian position of the coordinates q of a kind.
V3 Internal_Position(int32_t kind, const V3& q);

// U = T + A L A^t + A S + S^t A^t of the Cartesian point r (relative to the
// TLS origin), A = [[0, z, -y], [-z, 0, x], [y, -x, 0]]; the tensor as 11
// 22 33 12 13 23.
std::array<double, 6> TLS_U(const std::array<float, 6>& t, const std::array<float, 6>& l,
                            const std::array<float, 9>& s, const V3& r);

// The derivatives of the exponent -2 pi^2 c.U.c, c = N^t h' (N the
// Cartesian-to-fractional matrix), with respect to T11 T22 T33 T12 T13 T23,
// L11 .. L23 and S11 S22 S33 S12 S13 S23 S21 S31 S32 (off-diagonal T and L
// counting in both positions). S22 is not free (S22 = -(S11 + S33)): its
// entry is 0 and the entries of S11 and S33 include it.
void Calc_TLS_Beta_Derivs(const V3& h, const M3& n, const V3& r, std::array<double, 21>& de);

// The derivatives of the same exponent with respect to the Cartesian
// point r (x, y, z), for the tensors L and S.
void Calc_TLS_Position_Derivs(const V3& h, const M3& n, const std::array<float, 6>& l,
                              const std::array<float, 9>& s, const V3& r, std::array<double, 3>& de);

// The mass of the element named by the leading letters of an atom type (at
// most two, any case) from the centre-of-mass table; false when the symbol
// is not in it.
bool Group_Atomic_Mass(std::string_view type, float& mass);

}  // namespace qd::rigid_body
