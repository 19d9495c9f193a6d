#pragma once
// The constant rows of the element, anomalous-dispersion and X-ray
// form-factor tables, as the generated data files hold them; the builders
// copy them into Chem_Table, Anomalous_Table and Xray_FF_Table. Not part of
// the module's interface.
#include <array>
#include <cstdint>

#include "vdl/scattering_tables/form_factor_tables.hpp"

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

struct Xray_FF_Row {
  const char* symbol;
  int32_t z;
  std::array<float, 4> a, b;
  float c;
};

struct Magnetic_FF_Row {
  const char* symbol;
  std::array<float, 7> coeff;
};

struct Anomalous_Row {
  const char* symbol;
  std::array<float, 5> f_prime, f_double_prime;
};

extern const std::array<Chem_Row, Chem_Table_Rows> Chem_Rows;
extern const std::array<Anomalous_Row, Anomalous_Table_Rows> Anomalous_Rows;
extern const std::array<Xray_FF_Row, Xray_FF_Table_Rows> Xray_FF_Rows;
extern const std::array<Magnetic_FF_Row, 119> Magnetic_FF_J0_Rows;
extern const std::array<Magnetic_FF_Row, 97> Magnetic_FF_J2_Rows;
extern const std::array<Magnetic_FF_Row, 97> Magnetic_FF_J4_Rows;
extern const std::array<Magnetic_FF_Row, 39> Magnetic_FF_J6_Rows;

}  // namespace vdl::scattering_tables
