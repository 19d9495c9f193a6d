#pragma once
// The X-ray form-factor table and the four magnetic form-factor tables of
// this module, with their builders and release routines.
//
// Xray_FF_Table holds 214 rows when it exists and is empty when it does not
// (at program start and after Free_Xray_FF_Table). Row n is
// Xray_FF_Table[n-1]; there is no lookup: users search the keys themselves.
// Each row gives the coefficients of
//   fx(s) = a1 exp(-b1 s^2) + ... + a4 exp(-b4 s^2) + c,  s = sin(theta)/lambda,
// and the atomic number Z of its element (1 to 98, a row of Anomalous_Table).
// Keys are lower case without trailing blanks (compared as 4-character
// texts they are blank-padded): "fe", "fe+3", "o-1"; "cv" and "siv" are the
// valence curves of carbon and silicon, "d" deuterium (the curve of "h"),
// "ze" a scatterer without X-ray scattering (Z 1, every coefficient 0).
//
// The magnetic form-factor tables: the radial integrals <j0>, <j2>, <j4>
// and <j6> of an ion as
//   <jn>(s) = A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D,
// Coeff holding A, a, B, b, C, c, D. Keys are upper case without trailing
// blanks: "MFE3" in Magnetic_FF_J0 (an "M" for the ion's <j0>, a "J" in rows
// 101-119 for the <j0> + C2 <j2> fits of some rare-earth ions and O1), and
// the same ion without its letter ("FE3") in the three others. Rows 1-97 of
// J0, J2 and J4 are the same ion; row k of J6 is the ion of J0 row k + 58.
// Users search Magnetic_FF_J0 by key and reach the others by row.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vdl::scattering_tables {

inline constexpr int32_t Xray_FF_Table_Rows = 214;
inline constexpr std::array<int32_t, 4> Magnetic_FF_Table_Rows = {119, 97, 97, 39};

struct Xray_FF_Type {
  std::string Symbol;        // lower case, at most 4 characters
  int32_t Z = 0;             // atomic number of the element
  std::array<float, 4> a{};  // amplitudes, electrons
  std::array<float, 4> b{};  // exponents, square angstrom
  float c = 0.0f;            // constant term, electrons
};

inline std::vector<Xray_FF_Type> Xray_FF_Table;

struct Magnetic_FF_Type {
  std::string Symbol;            // upper case, at most 4 characters
  std::array<float, 7> Coeff{};  // A, a, B, b, C, c, D
};

// Empty until built, and after Free_Magnetic_FF_Tables.
inline std::vector<Magnetic_FF_Type> Magnetic_FF_J0;
inline std::vector<Magnetic_FF_Type> Magnetic_FF_J2;
inline std::vector<Magnetic_FF_Type> Magnetic_FF_J4;
inline std::vector<Magnetic_FF_Type> Magnetic_FF_J6;

// Creates Xray_FF_Table when absent, then writes every row (again).
void Set_Xray_FF_Table();
// Creates the four magnetic tables when absent, then writes every row (again).
void Set_Magnetic_FF_Tables();

// Releases Xray_FF_Table when it exists; nothing otherwise.
void Free_Xray_FF_Table();
// Releases each magnetic table that exists, in the order J0, J2, J4, J6; an
// absent one is skipped and the following ones are still released.
void Free_Magnetic_FF_Tables();

}  // namespace vdl::scattering_tables
