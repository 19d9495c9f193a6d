#pragma once
// The X-ray form-factor table and the presence of the magnetic form-factor
// tables of this module, with their builders and release routines.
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
// Magnetic_FF_Tables are four tables, created in this order: 119, 97, 97
// and 39 rows; for now the module keeps only whether each exists.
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

// Whether each of the four magnetic tables exists, in creation order.
inline std::array<bool, 4> Magnetic_FF_Tables_Present = {};

// Creates Xray_FF_Table when absent, then writes every row (again).
void Set_Xray_FF_Table();
// Creates each of the four magnetic tables that is absent.
void Set_Magnetic_FF_Tables();

// Releases Xray_FF_Table when it exists; nothing otherwise.
void Free_Xray_FF_Table();
// Releases each magnetic table that exists, in creation order; an absent one
// is skipped and the following ones are still released.
void Free_Magnetic_FF_Tables();

}  // namespace vdl::scattering_tables
