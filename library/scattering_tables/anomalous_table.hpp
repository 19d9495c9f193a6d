#pragma once
// The anomalous-dispersion corrections f' and f'' of the X-ray scattering
// factor at five tube radiations, and the table of seven tube radiations
// with their characteristic wavelengths.
//
// Anomalous_Table holds 98 rows when it exists and is empty when it does
// not; nothing builds it on demand. Row n (Anomalous_Table[n-1]) is the
// element of atomic number n for n = 1 to 97 (hydrogen to berkelium); row 98
// is the zero scatterer "ze". Symbols are lower case, kept without trailing
// blanks ("h", "he"). Columns, in this order: Cr, Fe, Cu, Mo and Ag K-alpha,
// the first five entries of Xray_Radiation_Table. There is no lookup:
// callers index the rows or search the symbols themselves.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::scattering_tables {

struct Anomalous_Entry {
  std::string Symbol;                     // lower case, at most 2 characters
  std::array<float, 5> F_Prime{};         // f', electrons, per radiation column
  std::array<float, 5> F_Double_Prime{};  // f'', electrons
};

inline std::vector<Anomalous_Entry> Anomalous_Table;

// Creates the table when absent, then writes every row (again).
void Set_Anomalous_Table();
// Releases the table; nothing when it is absent.
void Free_Anomalous_Table();

struct Xray_Radiation {
  std::string_view Symbol;  // anode element, upper case
  float Wavelength_Ka1;     // angstrom
  float Wavelength_Ka2;
  float Wavelength_Kb;
};

// Entry n is Xray_Radiation_Table[n-1]; entries 1 to 5 name the columns of
// Anomalous_Table, CO and NI have none.
inline constexpr std::array<Xray_Radiation, 7> Xray_Radiation_Table = {{
    {"CR", 2.28988f, 2.29428f, 2.0848f},
    {"FE", 1.93631f, 1.94043f, 1.7565f},
    {"CU", 1.54059f, 1.54431f, 1.3922f},
    {"MO", 0.70932f, 0.7136f, 0.63225f},
    {"AG", 0.55942f, 0.5638f, 0.49708f},
    {"CO", 1.78919f, 1.79321f, 1.62083f},
    {"NI", 1.65805f, 1.66199f, 1.50017f},
}};

}  // namespace vdl::scattering_tables
