#pragma once
// Form factors of user objects: an atom whose species for the pattern is
// negative stands for a shaped body (hollow ellipsoid ELLI, hollow cylinder
// CYLI, two boxes PARA), a spherical shell (SPHS) or sphere (SPHE) of
// scatterers, or an atom with its own anomalous terms (ANOM). Its object
// parameters are atom columns 19 onward (parameter j in column 18 + j):
//
//   ELLI  R1 R2 R3 e  -  -   | Phi Theta Chi | W1 W2 W3
//   CYLI  Rint Rext H  -  -  - | Phi Theta Chi | W1 W2
//   PARA  XL1 YL1 ZL1 XL2 YL2 ZL2 | Phi Theta Chi | W1 W2
//   SPHS  R A;  SPHE  R A m;  ANOM  f' f''
//
// (parameter 7 unused; lengths in angstrom, angles in radians, W the
// scattering densities of the nested bodies). The shapes are oriented by
// R = Rz(Phi) Ry(Theta) Rz(Chi); the scattering vector is taken into the
// object's frame by R^T.
//
// The kernels call Calc_Object_Form_Factor per atom and operator with the
// rotated indices h' = h R_s and multiply the atom's term by Fr + i Fi. The
// shapes are set up (angles, rotation, working copies of the parameters,
// description on the listing) at their first call of a refinement cycle;
// Start_Object_Cycle tells the module which cycle is running. The working
// table grows with the highest object atom met, so any atom of the run may
// be an object.
#include <array>
#include <cstdint>
#include <string_view>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::structure_factors {

// One entry per atom column (entry c - 1 for column c).
using Column_Derivs = std::array<float, 64>;

// Complex form factor Fr + i Fi of object atom (global number) of phase for
// pattern at s2 = (sin(theta)/lambda)^2 and the rotated indices h; species
// is the atom's (negative) species index. dfr and dfi, when given, are
// zeroed and receive dFr and dFi per column (derivatives of the refined
// object parameters; for the shapes and SPHS only when parameters are
// refined, |Cry| < 2 and the phase's atoms are not all fixed). The
// form-factor model words (MPOL DIPO QUAD HXAP OCTU DISP MULT) give 1 + 0i.
void Calc_Object_Form_Factor(int32_t pattern, int32_t phase, int32_t species, int32_t atom, float s2,
                             const vdl::math3d::Vec3<float>& h, float& fr, float& fi,
                             Column_Derivs* dfr = nullptr, Column_Derivs* dfi = nullptr);

// The refinement cycle now running: shapes set up in another cycle are set
// up again (and described again) at their next call.
void Start_Object_Cycle(int32_t cycle);

// Whether one of the count atoms from first (global numbers) is an object
// of the pattern whose shape is still to be set up in this cycle: its next
// form factor writes to the listing and the working table. Once none is,
// Calc_Object_Form_Factor only reads shared state for these atoms. SASH
// atoms count only with sash_as_shape (the kernels that take their
// harmonic expansion never set them up).
bool Object_Shapes_Pending(int32_t pattern, int32_t first, int32_t count, bool sash_as_shape);

// The values a shape's form factor is computed from: the three angles, the
// lengths P1..P6 (the box-2 half-lengths in P4..P6 for PARA), the axial
// ratio e of ELLI and the weights.
struct Shape_Params {
  float Phi = 0.0f, Theta = 0.0f, Chi = 0.0f;
  std::array<float, 6> P{};
  float E = 0.0f;
  std::array<float, 3> W{};
};

// Form factor F of shape word at |Q| = q for the direction (theta_q, phi_q)
// of the scattering vector in the object frame, c the vector in the
// Cartesian frame of the cell. With derivatives set, g receives dF/dPhi,
// dF/dTheta, dF/dChi, dF/dP1..dF/dP6 (dF/de in the seventh entry for
// ELLI) and dF/dW1..dF/dW3; otherwise g is zero. F is left alone for a word
// that is no shape.
void Calc_Shape_Form_Factor(std::string_view word, const Shape_Params& s, float q, float theta_q, float phi_q,
                            bool derivatives, const vdl::math3d::Vec3<float>& c, float& f,
                            std::array<float, 12>& g);

// Fourier transform of the box |x| <= L1, |y| <= L2, |z| <= L3 at |Q| = q
// in the direction (theta_q, phi_q), with its derivatives
// d = (dB/dL1, dB/dL2, dB/dL3, dB/dtheta_q, dB/dphi_q).
void Calc_Box_Form_Factor(float& b, float q, float l1, float l2, float l3, float theta_q, float phi_q,
                          std::array<float, 5>& d, bool derivatives);

// Form factor 3 (sin y - y cos y) / y^3 of a homogeneous ellipsoid of
// revolution of equatorial radius r and axial ratio e, y = q r
// sqrt(sin^2 theta_q + e^2 cos^2 theta_q), with dF/dr, dF/de, dF/dtheta_q.
void Calc_Spheroid_Term(float& f, float q, float r, float e, float theta_q, float& df_dr, float& df_de,
                        float& df_dtheta, bool derivatives);

}  // namespace qd::structure_factors
