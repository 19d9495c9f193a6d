#pragma once
// Magnetic structure factors of one reflection of one pattern: the magnetic
// structure-factor vector M(h) of a phase whose moments are Fourier
// components carried by its atoms, and the squared magnetic interaction
// vector |M_perp|^2 = |M|^2 - |e.M|^2 (e along the scattering vector) that
// enters the intensity, with its derivatives with respect to the refined
// atom parameters.
//
// Two descriptions share one operator loop:
// - Calc_StrFac_Magnetic: the Fourier coefficient R + iI of each atom is
//   given by its components (Jbt > 0: Rx Ry Rz, Ix Iy Iz along the unit
//   vectors of a, b, c) or in spherical form (Jbt <= 0: modulus and the
//   angles phi, theta in the Cartesian frame of the cell); the moments of
//   the symmetry-related atoms come from the magnetic matrices of the
//   phase's operators (its MSYM lines, or the time-reversal line of a
//   crystal+magnetic phase).
// - Calc_StrFac_Magnetic_Helix (Hel 2): each atom carries a helix, two
//   perpendicular moments Mr and Mi normal to an axis (Phi, Theta) and
//   turned about it by Chi.
//
// M(h) = sum over atoms p a sum over operators T_s M_s (R + iI) exp(2 pi i
// [sigma (phi_s + MagPh) + h.t_s + h R_s . x]) up to the conjugation of the
// -k partner, with p = occ 0.269542 exp(-Biso s2) <j0>(s), a the half
// factor of a vector not equivalent to its opposite, T_s the anisotropic
// factor and M_s the signed proper rotation of the operator's magnetic code
// (Mag_Rot_Table). F2 = Sf_Mult_Sq |M_perp|^2; Mhv(1:3, reflection) =
// Sf_Mult M (components along the unit vectors of a, b, c).
//
// Derivatives, when parameters are refined, |Cry| < 2 and the phase's atoms
// are not all fixed: every refined column of x, y, z, Biso, Occ, the six
// moment columns and MagPh adds its code multiplier times dF2/d(column) to
// DERIV(parameter number); the caller zeroes DERIV. Positions moved by a
// domain translation (T x + t) take the chain rule through T. Phases with
// Jbt -1, -10 and -15 take the derivatives of the spherical form.
//
// Moments are converted once per phase and cycle: Moments_Ready below
// gates it, and the cycle driver clears every phase's flag at the start of
// a cycle (Clear_Moments_Ready). A refined MagPh is reduced to its
// fractional part (sign kept) by the conversion.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::structure_factors {

using Rot3I = vdl::math3d::Mat3<int32_t>;

// Signed proper rotation of a magnetic code: sign(code) times rotation
// |code| of the 24 proper rotations of m-3m (1-24) and the 12 of 6/mmm
// (25-36), in the order of their groups' general positions; the zero
// matrix outside +-1..36 (such codes are refused when read).
Rot3I Mag_Rot_Table(int32_t code);

// The optional arguments of the domain-resolved callers (Laue and
// single-crystal data); the profile routines pass none.
struct Magnetic_Domain_Args {
  bool Chirality = false;                         // the Fourier coefficients enter conjugated
  std::optional<Rot3I> Matrix;                    // domain matrix T
  std::optional<vdl::math3d::Vec3<float>> Shift;  // positions become T x + t
  char Option = ' ';                              // 'T': h becomes h T; otherwise M_s becomes M_s T
  std::optional<int32_t> Kvec;                    // propagation-vector index instead of IHKL
};

void Calc_StrFac_Magnetic(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                          int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                          float& f2, const Magnetic_Domain_Args* domain = nullptr);

// Calc_StrFac_Magnetic without derivatives, the form factor of atom j
// (1..nat) taken from form_factors[j - 1] (atoms past its end evaluate
// theirs): the single-crystal kernels' work tables.
void Magnetic_Value_From_Table(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                               int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h,
                               float s2, float& f2, std::span<const float> form_factors,
                               const Magnetic_Domain_Args* domain = nullptr);

// The helix model: the half factor is always 1/2, a centre with time
// reversal only makes the phase acentric (the operators are not doubled).
void Calc_StrFac_Magnetic_Helix(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                                int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h,
                                float s2, float& f2, const Magnetic_Domain_Args* domain = nullptr);

// Basis functions of irreducible representations (Isy -2): the moment of
// atom j at operator n is the sum over m = 1..N_Bas of its coefficient C_m
// (real, or i C_m when the phase's indicator marks it imaginary) times the
// basis function BASR - i BASI of its representation (Mag) for n; the
// phase of the operator is 2 pi (h R_n . r + h.t_n + sigma MagPh). A
// domain matrix rotates the moments, or with option 'T' acts on the
// indices; the chirality flag turns the sign of the imaginary basis parts.
// A centre with time reversal on a |Jbt| 10 phase makes the call acentric.
// No centring factor enters the value or the derivatives. Columns 1-15
// take derivatives (the coefficients C1-C6 in 6-11, C7-C9 in 13-15).
void Calc_StrFac_Magnetic_Irreps(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym,
                                 int32_t nat, int32_t atom_offset, int32_t icent,
                                 const vdl::math3d::Vec3<float>& h, float s2, float& f2,
                                 const Magnetic_Domain_Args* domain = nullptr);

// The same for single-crystal reflections, without derivatives: the
// magnetic form factors come from the block ir_top of the single-crystal
// magnetic work table (Prepare_Magnetic_Sxtal_Work), the vector is always
// IHKL of the reflection, and a domain shift moves the positions to T r +
// shift (T the moment matrix: the identity for a twin law).
void Calc_StrFac_Magnetic_Irreps_Sxtal(int32_t pattern, int32_t ir_top, int32_t reflection, int32_t phase,
                                       int32_t nsym, int32_t nat, int32_t atom_offset, int32_t icent,
                                       const vdl::math3d::Vec3<float>& h, float s2, float& f2,
                                       const Magnetic_Domain_Args* domain = nullptr);

// The conical user model (Jbt +-5): every atom of the cell listed, no
// operators; each carries Mom on a cone of half-angle Phic (degrees) about
// the axis (Phi, Theta) of the first atom, its rotating part with the
// phase Phase (cycles). Reflections without vector take the axial part,
// satellites the rotating one: F2 = v (G^2 + W^2), v = |1 - c^2| or
// (1 + c^2) / 4, c the cosine between axis and scattering vector. hint:
// the integer indices of the reflection. No multiplier, Mhv not written. A
// zero scattering vector gives 0. Columns 1-10 take derivatives (9 and 10
// of the first atom only). The set-up warns on the listing when icent is
// not 1 or nsym not 0, and computes the full sum all the same.
void Calc_StrFac_Magnetic_User(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                               int32_t atom_offset, int32_t icent, const std::array<int32_t, 3>& hint,
                               const vdl::math3d::Vec3<float>& h, float s2, float& f2,
                               std::optional<int32_t> kvec = std::nullopt);

// Per-phase preparation of the magnetic kernels, refreshed once per cycle.
struct Magnetic_Caches {
  std::array<bool, 16> Moments_Ready{};       // per phase [ph - 1]
  std::array<int32_t, 16> Moments_Pattern{};  // the pattern whose cell converted them
  // Per global atom ([a - 1]): the Fourier coefficient (or helix vectors)
  // in components along the unit vectors of the axes, and the vectors that
  // replace it in the derivatives of the moment columns: [0] the real part
  // of unit modulus (Mr = 1), [1] the imaginary part of unit modulus, then
  // the angle derivatives (spherical form: dR/dphi, dR/dtheta, dI/dphi,
  // dI/dtheta; helix: dR, dI per Chi, Phi, Theta), per degree.
  std::vector<vdl::math3d::Vec3<float>> Mom_Coef_Re, Mom_Coef_Im;
  std::vector<std::array<vdl::math3d::Vec3<float>, 8>> Mom_Deriv;
  // The user model's cone axis per phase (fractional components) and its
  // derivatives per degree of Phi and Theta.
  std::array<vdl::math3d::Vec3<float>, 16> Cone_Axis{}, Cone_Axis_dPhi{}, Cone_Axis_dTheta{};
};
Magnetic_Caches& Mag_Caches();

// Converts the moments of the phase's atoms (Rx Ry Rz, or the spherical
// form for Jbt <= 0) when its flag is clear or another pattern converted
// them, so that each pattern's own cell converts spherical moments.
void Ensure_Moments(int32_t phase, int32_t pattern, int32_t atom_offset, int32_t nat);

// Clears the flag of every phase (start of a cycle, a new control file) or
// of one phase (an annealing evaluation).
// True while a kernel of the phase has its moments (or cone axis) still to
// convert for the pattern in this cycle: the conversion writes the atoms
// and the caches, so it is made on one thread.
bool Moments_Pending(int32_t pattern, int32_t phase);
void Clear_Moments_Ready();
void Clear_Moments_Ready(int32_t phase);

// The metric of the phase's cell in a pattern (lengths and angle cosines)
// and |v|^2, h.v for vectors along the unit vectors of the axes.
struct Axis_Metric {
  std::array<float, 3> L{};               // a, b, c
  float Ca = 0.0f, Cb = 0.0f, Cg = 0.0f;  // cos alpha, cos beta, cos gamma
};
Axis_Metric Phase_Axis_Metric(int32_t phase, int32_t pattern);

// Components along the unit vectors of the axes of a Cartesian vector of
// the phase's frame: L_i (Orth_Cr . u)_i.
vdl::math3d::Vec3<float> Cartesian_To_Axes(int32_t phase, const Axis_Metric& m,
                                           const vdl::math3d::Vec3<float>& u);

// |M_perp|^2 of the real and (acentric) imaginary parts and the gradients
// of that bracket with respect to the components of each part.
struct Perp_Intensity {
  float Value = 0.0f;
  vdl::math3d::Vec3<float> G_Re{}, G_Im{};
};
Perp_Intensity Perpendicular_Intensity(const Axis_Metric& m, const vdl::math3d::Vec3<float>& h, float s2,
                                       const vdl::math3d::Vec3<float>& re, const vdl::math3d::Vec3<float>& im,
                                       bool imaginary, bool gradients);

// The <j0> magnetic form factor of the atom's magnetic species in the
// pattern (a user table when Nsc < 0 holds it).
float Magnetic_Form_Factor(int32_t pattern, int32_t atom, float s2);

// The derivative gate of the atom-parameter derivatives.
bool Atom_Derivatives_On(int32_t phase);

// Whether an atom of Vek v contributes to reflections of vector k.
bool Vector_Matches(int32_t phase, int32_t v, int32_t k);

}  // namespace qd::structure_factors
