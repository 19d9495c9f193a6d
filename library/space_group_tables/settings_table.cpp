#include "space_group_tables/settings_table.hpp"

namespace vdl::space_group_tables {

void Set_Settings_Table() {
  // Allocated means holding the full row count; a table that a caller cut
  // or grew is brought back to it, so the writes below stay in bounds.
  if (Settings_Table.size() != static_cast<std::size_t>(Settings_Rows)) Settings_Table.resize(Settings_Rows);
  for (std::int32_t i = 0; i < Settings_Rows; ++i) {
    const Setting_Data& d = Settings_Data[i];
    Space_Group_Setting& row = Settings_Table[i];
    row.Number = d.number;
    row.HM_Symbol = d.hm;
    row.Hall_Symbol = d.hall;
    row.Laue_Index = d.laue;
    row.PG_Index = d.pg;
    for (int k = 0; k < 6; ++k) row.Asym_Box[k] = d.box[k];
    row.Setting_Code = d.code;
  }
}

void Free_Settings_Table() { std::vector<Space_Group_Setting>().swap(Settings_Table); }

}  // namespace vdl::space_group_tables
