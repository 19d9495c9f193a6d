/*
 * Clears or raises the error flag together with its message, whereas the generator lookup on entry
 * clears the flag alone.
 */
#include "library/space_group_tables/state.hpp"

#include "library/common/text.hpp"

namespace vdl::space_group_tables {

void Init_Err_Symmetry_Tables() {
  Err_Symmetry_Tables = false;
  Err_Symmetry_Tables_Mess.clear();
}

void Set_Err_Symmetry_Tables(std::string_view message) {
  Err_Symmetry_Tables = true;
  vdl::Set_Message(Err_Symmetry_Tables_Mess, message);
}

}  // namespace vdl::space_group_tables
