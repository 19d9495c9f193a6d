#pragma once
// Scattering species per pattern: the species of every atom of a phase for
// a pattern, taken from the user's entries or added from the internal
// element tables (X-ray and electron coefficients with f' and f'', neutron
// scattering lengths), with their listing on the run's listing (unit 7);
// completion of user entries whose coefficients come from the X-ray table;
// and the linear interpolation of a user table.
//
// The species live in the run state: Scatt(p, k) with Scat_Symbol the
// species, Scat_Val1 and Scat_Val2 the real and imaginary parts added to the
// form factor (f' and f'' for X-rays, b for neutrons), Scat_Table_Value the
// coefficient row (a1, b1, a2, b2, a3, b3, a4, b4, c, f(0), Z for X-rays,
// or the values of a user table at Scat_Abscissa); N_Species(p) and
// Atom_Species(a, m, p) as declared there.
//
// A species that no table holds, or a seventeenth species of a pattern,
// ends the run with its message. An object atom (a species name among codes
// 1-8) gets the negative of the species named by the first two characters
// of its label. Magnetic phases of neutron patterns get a magnetic species
// per atom (Atom_Species(a, 2, p): the <j0> coefficients in slots 1-7).
// An atom of a refinable magnetic form factor (codes 9-15) scatters in the
// nuclear part with the Fermi length of the element its label names; its
// magnetic form factor comes from its model (MPOL and the orbital models
// with the <j> coefficients of the ion the label names).
#include <array>
#include <cstdint>
#include <string_view>

namespace qd::structure_factors {

inline constexpr int32_t Listing_Unit = 7;

// Names of user-supplied form factors: 1-8 objects, 9-15 refinable
// magnetic form factors.
inline constexpr std::array<std::string_view, 15> Form_Factor_Codes = {
    "SPHS", "PARA", "ELLI", "CYLI", "SASH", "TORE", "SPHE", "ANOM",
    "MPOL", "DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT"};

// Assigns species to the natoms atoms of phase for pattern and lists them.
// nscat = |Nsc| of the pattern (its user entries 1..nscat always stay);
// column 1..5 the anomalous-dispersion column (X-rays only); jtyp =
// |Jtyp|: 1 or 3 neutrons, 4 electrons, any other X-rays. lambda, when
// positive, is the wavelength of the X-ray data: when a species takes f'
// and f'' from the internal table and lambda is more than 0.001 A from the
// tube line of the column, the listing names that line and how to give
// other values.
void Set_Scatt_Coeffs(int32_t pattern, int32_t phase, int32_t natoms, int32_t nscat, int32_t column,
                      int32_t jtyp, float lambda = 0.0f);

// Fills slots 1-11 of species k of pattern from the X-ray table entry of its
// lower-cased symbol, and stores that symbol; f' and f'' stay as given.
void Check_Scatt_Coeffs(int32_t k, int32_t pattern);

// Value of the user table of species k of pattern at r = 1000/d by linear
// interpolation, the end values outside the table; value is unchanged when
// no interval holds r (a table that does not increase).
void Interp_Scatt_Factor(int32_t pattern, float r, int32_t k, float& value);

// The anomalous-dispersion column of a wavelength: the first of 2.28962,
// 1.93597, 1.54051 and 0.70926 that is below lambda + 0.1 gives 1 to 4;
// otherwise 5.
int32_t Anomalous_Column(float lambda);

}  // namespace qd::structure_factors
