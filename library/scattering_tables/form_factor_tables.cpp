/*
 * Copies the constant form-factor rows into global tables, one for X-rays and four for the
 * magnetic coefficients, and releases them again. The magnetic tables are filled and freed
 * together.
 */
#include "vdl/scattering_tables/form_factor_tables.hpp"

#include "vdl/scattering_tables/table_data.hpp"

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

namespace {

// N is deduced from the row array, so each table takes its length from its own data.
template <std::size_t N>
void Fill(std::vector<Magnetic_FF_Type>& table, const std::array<Magnetic_FF_Row, N>& rows) {
  table.resize(N);
  for (std::size_t i = 0; i < N; ++i) {
    table[i].Symbol = rows[i].symbol;
    table[i].Coeff = rows[i].coeff;
  }
}

}  // namespace

void Set_Magnetic_FF_Tables() {
  Fill(Magnetic_FF_J0, Magnetic_FF_J0_Rows);
  Fill(Magnetic_FF_J2, Magnetic_FF_J2_Rows);
  Fill(Magnetic_FF_J4, Magnetic_FF_J4_Rows);
  Fill(Magnetic_FF_J6, Magnetic_FF_J6_Rows);
}

void Free_Xray_FF_Table() { std::vector<Xray_FF_Type>().swap(Xray_FF_Table); }

void Free_Magnetic_FF_Tables() {
  // The loop runs over addresses because the swap must empty the global tables themselves, not
  // copies.
  for (auto* table : {&Magnetic_FF_J0, &Magnetic_FF_J2, &Magnetic_FF_J4, &Magnetic_FF_J6})
    if (!table->empty()) std::vector<Magnetic_FF_Type>().swap(*table);
}

}  // namespace vdl::scattering_tables
