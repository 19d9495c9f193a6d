#pragma once
// Magnetic form-factor models of an atom: the data they read, the argument
// list they share, and the radial integrals they are built on.
//
// An atom whose scattering word is a model word writes its density of
// unpaired electrons as a radial density times an angular function:
//
//   MPOL  weighted sum of the tabulated <j0>, <j2>, <j4>, <j6>
//   DIPO  one p orbital          QUAD  one d orbital
//   HXAP  one f orbital          DISP  an sp hybrid
//   MULT  a multipole expansion of the density
//
// Model parameter j of the atom is atom column 18 + j (angles in degrees).
// The model record of the atom (its Spc number) holds six integers (for the
// orbital models the second is the radial selector; for MULT the six Slater
// powers) and the atom's local Cartesian frame. The atom's magnetic species
// in a pattern is stored negative; its magnitude numbers the species whose
// table holds the four groups A a B b C c D of <j0>, <j2>, <j4>, <j6>
// (values 1-7, 8-14, 15-21, 22-28).
//
// The model routines take (pattern, atom, s2, u, FR, FI, DR, DI): s2 =
// (sin(theta)/lambda)^2 in inverse square angstroms, u the scattering
// vector in the frame of the model's harmonics (only its direction is
// used), FR + i FI the form factor, and DR, DI, when given, its derivatives
// per atom column (entry c - 1 for column c). The sp-hybrid and multipole
// routines take the same list without the pattern.
#include <cstdint>
#include <span>
#include <string_view>

#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/object_form_factors.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace qd::structure_factors {

// ------------------------------------------------------- model data

enum class Ff_Model_Kind { None, Mpol, Dipo, Quad, Hxap, Disp, Mult };

// The model a scattering word selects: the upper-case words above, blanks
// after them ignored; any other word (lower case included) selects none.
Ff_Model_Kind Ff_Model_Of(std::string_view word);
inline Ff_Model_Kind Atom_Ff_Model(int32_t atom) { return Ff_Model_Of(Atom(atom).Atom_Type); }

// Model parameter j (1-based) of the atom: atom column 18 + j.
inline float& Ff_Param(int32_t atom, int32_t j) { return Atom_Value(atom, 18 + j); }
inline int32_t Ff_Param_Column(int32_t j) { return 18 + j; }

// The atom's model record, or nullptr when its Spc number names none.
const Ff_Object* Ff_Record(int32_t atom);

// Integer i (1-based, 1..6) of the atom's model record; 0 without a record.
int32_t Ff_Integer(int32_t atom, int32_t i);
// The radial selector of an orbital model: the record's second integer.
inline int32_t Ff_Radial_Selector(int32_t atom) { return Ff_Integer(atom, 2); }

// The atom's magnetic species in the pattern (the magnitude of the stored
// negative number); 0 when it has none.
int32_t Ff_Species(int32_t atom, int32_t pattern);

// The model routines' argument lists.
using Vec3F = vdl::math3d::Vec3<float>;
using Ff_Model_Routine = void (*)(int32_t pattern, int32_t atom, float s2, const Vec3F& u, float& fr,
                                  float& fi, Column_Derivs* dr, Column_Derivs* di);
using Ff_Model_Routine_Np = void (*)(int32_t atom, float s2, const Vec3F& u, float& fr, float& fi,
                                     Column_Derivs* dr, Column_Derivs* di);

// Magnetic scattering length of one Bohr magneton (10^-12 cm); the model
// routines return form factors already multiplied by it.
inline constexpr double Mag_Scatt_Length = 0.26954200863838196;

// --------------------------------------------------- radial integrals
//
// Results are indexed by even order: element i holds j_2i(q). q = 4 pi
// sqrt(s2) in inverse angstroms. Elements beyond the extent of a result are
// never written.

// Bohr radius in angstroms.
inline constexpr float Bohr_Radius = 0.52917725f;

// n! as a double: exact up to 22!, and without the 32-bit saturation of the
// integer factorial beyond 12!.
double Factorial_Real(int32_t n);

// Hydrogen-like radial function (n, l) of effective charge Zeff: j_0 .. j_Lmax
// and their derivatives with respect to Zeff; both zeroed over their whole
// extent first. l >= n (" Invalid n in hydrogen-like radial function") and
// Zeff <= 0 ("Zeff smaller or equal zero in hydrogen-like radial function")
// end the run through its stop path, the check on n first.
void Calc_Hydrogen_Radial_Integrals(int32_t n, int32_t l, int32_t lmax, float zeff, float q,
                                    std::span<float> j, std::span<float> dj);

// Slater density (2 zeta)^(2p+3) / (2p+2)! r^(2p) exp(-2 zeta r): j_0 ..
// j_Lmax and their derivatives with respect to zeta (inverse angstroms,
// positive). The first three elements are zeroed first whatever Lmax; the
// full variant zeroes both vectors over their whole extent.
void Calc_Slater_Radial_Integrals(int32_t p, int32_t lmax, float zeta, float q, std::span<float> j,
                                  std::span<float> dj);
void Calc_Slater_Radial_Integrals_Full(int32_t p, int32_t lmax, float zeta, float q, std::span<float> j,
                                       std::span<float> dj);

// The tabulated integrals of the species of the pattern: j_0 .. j_6 into
// the first min(extent of j, 4) elements, j_2 .. j_6 carrying their factor
// s2; dj zeroed over its extent (the tables depend on no parameter). A
// species outside 1..16 (an atom without one) gives zeros.
void Calc_Table_Radial_Integrals(int32_t pattern, int32_t species, float s2, std::span<float> j,
                                 std::span<float> dj);

// The order-1 integral of the cross density R_ns R_np of hydrogen-like ns
// and np functions, the s function with charge zeff_s and the p function
// with zeff_p: the value into j, its derivatives with respect to zeff_s and
// zeff_p into dj[0] and dj[1]. n < 2 and a charge <= 0 end the run as the
// hydrogen-like integrals do.
void Calc_Hydrogen_SP_Radial_Integral(int32_t n, float zeff_s, float zeff_p, float q, float& j,
                                      std::span<float, 2> dj);
// The same for an ns and an np function of different principal numbers
// (the check on n is the s function's).
void Calc_Hydrogen_SP_Radial_Integral(int32_t ns, int32_t np, float zeff_s, float zeff_p, float q, float& j,
                                      std::span<float, 2> dj);

// The order-1 integral of the cross density R_s R_p of the Slater functions
// whose squares are the Slater densities of powers ps and pp, exponents
// zeta_s and zeta_p: the value into j, its derivatives with respect to
// zeta_s and zeta_p into dj[0] and dj[1] (0 for an exponent <= 1e-4).
void Calc_Slater_SP_Radial_Integral(int32_t ps, int32_t pp, float zeta_s, float zeta_p, float q, float& j,
                                    std::span<float, 2> dj);

// The radial integrals j_0 .. j_2l of an orbital model of orbital number l
// (1, 2 or 3) of the atom, by its radial selector n_r: 0 <= n_r <= l the
// tables of the atom's magnetic species, n_r > l the hydrogen-like function
// (n_r, l) with Zeff = zeff, n_r < 0 the Slater density of power -n_r with
// zeta = zeff. dj: the derivatives with respect to zeff (0 for the tables).
// A zeff <= 0 of either function ends the run through its stop path.
void Orbital_Radial_Integrals(int32_t pattern, int32_t atom, int32_t l, float zeff, float s2,
                              std::span<float> j, std::span<float> dj);

// ------------------------------------------------------ orbital models
//
// One p (DIPO), d (QUAD) or f (HXAP) orbital: parameters Occ, A(l l+),
// then A and Phi of (l l-), ((l-1) +), ((l-1) -), .., (1 +), (1 -), (0),
// then Zeff (columns 19 .. 18 + 4l + 3). The amplitudes are normalised; Occ
// is the form factor at q = 0. FR without the factor Mag_Scatt_Length; FI
// is 0 and DI is not written (the density is centrosymmetric). Each call
// reduces the phases into [0, 360) in the atom's columns (writing a column
// only when the reduction changes it). A zero norm gives
// 0 and zero derivatives, with the message "Zero norm of an orbital,
// nothing is calculated" once per atom and cycle.
// Whether an orbital atom among the count atoms from first (global
// numbers) has a phase its next form factor changes by the reduction: once
// none has, the orbital form factors of these atoms only read the atoms.
bool Orbital_Phases_Pending(int32_t first, int32_t count);
void Calc_Mag_FF_P_Orbital(int32_t pattern, int32_t atom, float s2, const Vec3F& u, float& fr, float& fi,
                           Column_Derivs* dr = nullptr, Column_Derivs* di = nullptr);
void Calc_Mag_FF_D_Orbital(int32_t pattern, int32_t atom, float s2, const Vec3F& u, float& fr, float& fi,
                           Column_Derivs* dr = nullptr, Column_Derivs* di = nullptr);
void Calc_Mag_FF_F_Orbital(int32_t pattern, int32_t atom, float s2, const Vec3F& u, float& fr, float& fi,
                           Column_Derivs* dr = nullptr, Column_Derivs* di = nullptr);

// ------------------------------------------------------- sp hybrid
//
// DISP: psi = R_p [A(11+) y11+ + A(11-) e^(i Phi(11-)) y11- + A(10+) e^(i
// Phi(10+)) y10] + A(00+) e^(i Phi(00+)) R_s y00, the four amplitudes
// normalised; parameters Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+),
// A(00+), Phi(00+), Zeff(p), Zeff(s) (columns 19-28). The model record's
// integers 1-3 are np, ns (their magnitudes are the principal numbers, or
// the Slater powers) and the radial model: negative Slater functions
// (exponents in inverse angstroms), else hydrogen-like ones. The odd s-p
// cross density gives FI; DR carries the p-p and s-s terms, DI the s-p
// terms. Phases reduced into [0, 360) in the atom's columns; a zero norm
// gives 0 with the message once per atom and cycle; bad hydrogen-like
// inputs end the run. Without the factor Mag_Scatt_Length.
void Calc_Mag_FF_SP_Hybrid(int32_t atom, float s2, const Vec3F& u, float& fr, float& fi,
                           Column_Derivs* dr = nullptr, Column_Derivs* di = nullptr);

// ------------------------------------------------------- multipoles
//
// MULT: the density A(00+) R_s1 d00 + B(00+) R_s2 d00 + sum over L = 1..4 of
// R_L sum_m A(Lm+-) d_Lm, with d the density-normalised harmonics
// (Norm_Real_Harmonic) and R = zeta^(n+3) / (n+2)! r^n exp(-zeta r), zeta =
// Zed / a0 (Zed in inverse bohr); the powers n are the model record's six
// integers (ns1, ns2, n1, n2, n3, n4). Parameters A(00+), Zed(s1), B(00+),
// Zed(s2), then per order L its 2L + 1 populations (A(LL-) .. A(L1-),
// A(L0+) .. A(LL+)) and Zed(L) (columns 19-50). A term with Zed <= 0 is
// absent. FR = 4 pi [j_0 (A d00 + B d00) - j_2 S_2 + j_4 S_4], FI = 4 pi
// [j_1 S_1 - j_3 S_3]; DR holds the even-order entries, DI the odd ones.
// Without the factor Mag_Scatt_Length.
void Calc_Mag_FF_Multipole(int32_t atom, float s2, const Vec3F& u, float& fr, float& fi,
                           Column_Derivs* dr = nullptr, Column_Derivs* di = nullptr);

}  // namespace qd::structure_factors
