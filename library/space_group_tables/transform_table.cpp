#include "vdl/space_group_tables/transform_table.hpp"

namespace vdl::space_group_tables {

void Set_Transform_Table() {
  // Allocated means holding the full row count; a table that a caller cut
  // or grew is brought back to it, so the writes below stay in bounds.
  if (Transform_Table.size() != static_cast<std::size_t>(Transform_Rows))
    Transform_Table.resize(Transform_Rows);
  for (std::int32_t i = 0; i < Transform_Rows; ++i) Transform_Table[i] = Transform_Data[i];
}

void Free_Transform_Table() { std::vector<std::string>().swap(Transform_Table); }

}  // namespace vdl::space_group_tables
