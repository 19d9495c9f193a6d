#include "space_group_tables/wyckoff_table.hpp"

namespace vdl::space_group_tables {

void Set_Wyckoff_Table() {
  // Allocated means holding the full row count; a table that a caller cut
  // or grew is brought back to it, so the writes below stay in bounds.
  if (Wyckoff_Table.size() != static_cast<std::size_t>(Wyckoff_Rows)) Wyckoff_Table.resize(Wyckoff_Rows);
  for (std::int32_t i = 0; i < Wyckoff_Rows; ++i) {
    const Wyckoff_Data& d = Wyckoff_Rows_Data[i];
    Wyckoff_Row& row = Wyckoff_Table[i];
    row.Symbol = d.symbol;
    row.Num_Orbits = d.count;
    for (std::int32_t k = 0; k < Max_Orbits; ++k) {
      const char* text = d.orbits[k];
      row.Orbits[k] = text ? text : "";
    }
  }
}

void Free_Wyckoff_Table() { std::vector<Wyckoff_Row>().swap(Wyckoff_Table); }

}  // namespace vdl::space_group_tables
