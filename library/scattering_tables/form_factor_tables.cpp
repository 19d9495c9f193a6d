#include "scattering_tables/form_factor_tables.hpp"

namespace vdl::scattering_tables {

void Set_Xray_FF_Table() { Xray_FF_Table_Present = true; }

void Set_Magnetic_FF_Tables() {
  for (bool& present : Magnetic_FF_Tables_Present) present = true;
}

void Free_Xray_FF_Table() { Xray_FF_Table_Present = false; }

void Free_Magnetic_FF_Tables() {
  for (bool& present : Magnetic_FF_Tables_Present)
    if (present) present = false;
}

}  // namespace vdl::scattering_tables
