// List-directed writes on numbered units. The formatted transfers and the
// list-directed read live beside their internal forms, which take a unit's
// records one at a time.
#include "platform/records/records.hpp"

#include <string>
#include <vector>

namespace records {

int Write_List(int unit, std::span<const Item> items) { return Write_Record(unit, Write_List(items)); }

}  // namespace records
