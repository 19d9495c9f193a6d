#include "vdl/space_group_tables/settings_table.hpp"

#include <cstring>

#include "vdl/space_group_tables/intact.hpp"

namespace vdl::space_group_tables {

namespace {

using detail::Same;

// The lengths of the constant texts of a row, measured once and kept
// compact, so that a comparison reads little beside the table itself.
struct Row_Lengths {
  std::uint8_t hm, hall, code;
};

const std::vector<Row_Lengths>& Constant_Lengths() {
  static const std::vector<Row_Lengths> lengths = [] {
    std::vector<Row_Lengths> t(static_cast<std::size_t>(Settings_Rows));
    for (std::int32_t i = 0; i < Settings_Rows; ++i) {
      const Setting_Data& d = Settings_Data[i];
      t[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(std::strlen(d.hm)),
                                        static_cast<std::uint8_t>(std::strlen(d.hall)),
                                        static_cast<std::uint8_t>(std::strlen(d.code))};
    }
    return t;
  }();
  return lengths;
}

bool Intact(const Space_Group_Setting& row, const Setting_Data& d, const Row_Lengths& t) {
  if (row.Number != d.number || row.Laue_Index != d.laue || row.PG_Index != d.pg) return false;
  for (int k = 0; k < 6; ++k)
    if (row.Asym_Box[k] != d.box[k]) return false;
  return Same(row.HM_Symbol, {d.hm, t.hm}) && Same(row.Hall_Symbol, {d.hall, t.hall}) &&
         Same(row.Setting_Code, {d.code, t.code});
}

}  // namespace

void Set_Settings_Table() {
  // Allocated means holding the full row count; a table that a caller cut
  // or grew is brought back to it, so the writes below stay in bounds.
  if (Settings_Table.size() != static_cast<std::size_t>(Settings_Rows)) Settings_Table.resize(Settings_Rows);
  // Every row ends equal to its constant: a row still equal to it (the
  // table is only read between builds) is left as it is, any other is
  // written whole.
  const std::vector<Row_Lengths>& lengths = Constant_Lengths();
  for (std::int32_t i = 0; i < Settings_Rows; ++i) {
    const Setting_Data& d = Settings_Data[i];
    Space_Group_Setting& row = Settings_Table[i];
    if (Intact(row, d, lengths[static_cast<std::size_t>(i)])) continue;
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
