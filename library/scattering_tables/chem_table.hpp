#pragma once
// The chemical-element table and its lookups by element symbol, and the
// element symbol of an atom label.
//
// Chem_Table holds 108 rows when it exists and is empty when it does not
// (at program start and after Free_Chem_Table). The library counts its rows
// from 1: row n is Chem_Table[n-1]. Rows 1 to 105 are the elements in order
// of atomic number; rows 106 to 108 are boron-11 (BS), the zero scatterer
// (ZE) and deuterium (D). Callers may read the rows directly after
// Set_Chem_Table. Symbols are upper case and, like every text of the
// library, kept without trailing blanks ("H", "HE"); compared as
// two-character texts they are blank-padded. A real field holding 0 means
// that the quantity is not tabulated; the lookups return the 0 all the same.
//
// No routine reports an error: an unknown symbol yields the lookup's default.
// Every lookup builds the table when it is absent.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::scattering_tables {

struct Chem_Element {
  std::string Symbol;        // upper case, at most 2 characters
  std::string Element_Name;  // English name, at most 12 characters
  int32_t Atomic_Number = 0;
  float Atomic_Weight = 0.0f;                 // g/mol
  float Covalent_Radius = 0.0f;               // angstrom
  float Waals_Radius = 0.0f;                  // angstrom
  float Atomic_Volume = 0.0f;                 // cm3/mol
  std::array<int32_t, 5> Oxidation_States{};  // empty slots 0
  std::array<float, 5> Ionic_Radii{};         // angstrom, per state slot
  float Fermi_Length = 0.0f;                  // coherent scattering length, 10^-12 cm
  float Incoherent_Cross = 0.0f;              // barn
  float Absorption_Cross = 0.0f;              // barn
};

inline std::vector<Chem_Element> Chem_Table;

// Creates the table when absent, then writes every row (again).
void Set_Chem_Table();
// Releases the table; nothing when it is absent.
void Free_Chem_Table();

// Value lookups. Only the first two characters of symbol count (a shorter
// text is blank-padded), turned to upper case; the output is set to the
// default first and takes the field of the first row whose symbol equals the
// key in both characters. In the last four lookups a second character that
// is not a capital letter after the case change (a digit, sign, blank, ...)
// is replaced by a blank first, so "O2" finds oxygen there but no row in
// Get_Atomic_Mass and Get_Atomic_Vol. The first character is never changed.
void Get_Atomic_Mass(std::string_view symbol, float& mass);        // default 0
void Get_Atomic_Vol(std::string_view symbol, float& volume);       // default 0
void Get_Covalent_Radius(std::string_view symbol, float& radius);  // default 1.4
void Get_Fermi_Length(std::string_view symbol, float& length);     // default 0
void Get_Incoherent_Cross(std::string_view symbol, float& cross);  // default 0
void Get_Absorption_Cross(std::string_view symbol, float& cross);  // default 0

// Ionic radius of the element in the oxidation state, from the first slot
// that lists the state; 0 when the element or the state is not listed. The
// key is formed as in the cleaning lookups.
void Get_Chem_Ionic_Radius(std::string_view symbol, int32_t state, float& radius);

// Element symbol of an atom label: leading blanks removed, the first two
// characters taken, a second character among "1234567890+-." blanked, then
// the first character in upper and the second in lower case ("fe3+" gives
// "Fe", "O2-" gives "O"). symbol receives the result cut to symbol_length
// characters, whether or not the table knows it. When z is given, it takes
// the atomic number of the first row whose symbol equals the upper-cased
// result (building the table if needed) and keeps its value when no row
// matches; without z the table is not touched.
void Get_Chem_Symbol(std::string_view label, std::string& symbol, int32_t* z = nullptr,
                     std::size_t symbol_length = 2);

}  // namespace vdl::scattering_tables
