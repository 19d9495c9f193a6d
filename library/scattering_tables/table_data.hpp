#pragma once
// The constant rows of the element and anomalous-dispersion tables, as the
// generated data files hold them; the builders copy them into Chem_Table and
// Anomalous_Table. Not part of the module's interface.
#include <array>
#include <cstdint>

namespace vdl::scattering_tables {

inline constexpr int32_t Chem_Table_Rows = 108;
inline constexpr int32_t Anomalous_Table_Rows = 98;

struct Chem_Row {
  const char* symbol;
  const char* name;
  int32_t z;
  float weight, covalent, waals, volume;
  std::array<int32_t, 5> states;
  std::array<float, 5> radii;
  float fermi, incoherent, absorption;
};

struct Anomalous_Row {
  const char* symbol;
  std::array<float, 5> f_prime, f_double_prime;
};

extern const std::array<Chem_Row, Chem_Table_Rows> Chem_Rows;
extern const std::array<Anomalous_Row, Anomalous_Table_Rows> Anomalous_Rows;

}  // namespace vdl::scattering_tables
