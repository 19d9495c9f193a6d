#pragma once
// A magnetic species of pattern 1 filled from the library's tables of an
// ion ("FE3", "CU2", ...) as the set-up fills that of an MPOL atom: <j0>,
// and <j2>, <j4>, <j6> where the tables hold them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "qd/run_state/run_state.hpp"
#include "vdl/scattering_tables/form_factor_tables.hpp"

namespace sf_species {

// Species number ns, or 0 when the tables know no such ion.
inline int32_t Table_Species(const std::string& ion, int32_t ns) {
  namespace st = vdl::scattering_tables;
  st::Set_Magnetic_FF_Tables();
  std::size_t row = 0;
  while (row < st::Magnetic_FF_J0.size() && st::Magnetic_FF_J0[row].Symbol != "M" + ion) ++row;
  if (row == st::Magnetic_FF_J0.size()) return 0;
  qd::Scatt_Tables& e = qd::Scatt(1, ns);
  e = qd::Scatt_Tables{};
  const auto fill = [&](std::size_t at, const std::array<float, 7>& c) {
    for (std::size_t i = 0; i < 7; ++i) e.Scat_Table_Value[at + i] = c[i];
  };
  fill(0, st::Magnetic_FF_J0[row].Coeff);
  if (row < 97) {
    fill(7, st::Magnetic_FF_J2[row].Coeff);
    fill(14, st::Magnetic_FF_J4[row].Coeff);
  }
  if (row >= 58) fill(21, st::Magnetic_FF_J6[row - 58].Coeff);
  return ns;
}

}  // namespace sf_species
