#include "scattering_tables/form_factor_tables.hpp"

#include "scattering_tables/table_data.hpp"

namespace vdl::scattering_tables {

void Set_Xray_FF_Table() {
  Xray_FF_Table.resize(Xray_FF_Table_Rows);
  for (int32_t i = 0; i < Xray_FF_Table_Rows; ++i) {
    const Xray_FF_Row& r = Xray_FF_Rows[i];
    Xray_FF_Type& e = Xray_FF_Table[i];
    e.Symbol = r.symbol;
    e.Z = r.z;
    e.a = r.a;
    e.b = r.b;
    e.c = r.c;
  }
}

void Set_Magnetic_FF_Tables() {
  for (bool& present : Magnetic_FF_Tables_Present) present = true;
}

void Free_Xray_FF_Table() { std::vector<Xray_FF_Type>().swap(Xray_FF_Table); }

void Free_Magnetic_FF_Tables() {
  for (bool& present : Magnetic_FF_Tables_Present)
    if (present) present = false;
}

}  // namespace vdl::scattering_tables
