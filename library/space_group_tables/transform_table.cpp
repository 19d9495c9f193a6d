#include "library/space_group_tables/transform_table.hpp"

namespace vdl::space_group_tables {

void Set_Transform_Table() {
  if (Transform_Table.empty()) Transform_Table.resize(Transform_Rows);
  for (std::int32_t i = 0; i < Transform_Rows; ++i) Transform_Table[i] = Transform_Data[i];
}

void Free_Transform_Table() { std::vector<std::string>().swap(Transform_Table); }

}  // namespace vdl::space_group_tables
