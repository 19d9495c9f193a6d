/*
 * Copies the constant anomalous-dispersion rows into the global table and releases it on request.
 */
#include "vdl/scattering_tables/anomalous_table.hpp"

#include "vdl/scattering_tables/table_data.hpp"

namespace vdl::scattering_tables {

void Set_Anomalous_Table() {
  Anomalous_Table.resize(Anomalous_Table_Rows);
  for (int32_t i = 0; i < Anomalous_Table_Rows; ++i) {
    const Anomalous_Row& r = Anomalous_Rows[i];
    Anomalous_Table[i] = {r.symbol, r.f_prime, r.f_double_prime};
  }
}

// Swapping with an empty temporary gives back the memory, which clear() would keep.
void Free_Anomalous_Table() { std::vector<Anomalous_Entry>().swap(Anomalous_Table); }

}  // namespace vdl::scattering_tables
