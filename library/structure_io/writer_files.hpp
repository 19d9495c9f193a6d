#pragma once
// Opening of the files that the CIF and SHELX writers rewrite.
#include <string>
#include <string_view>
#include <vector>

namespace vdl::structure_io::detail {

// Writes the lines as the file's records from its start: on the unit the
// file is connected to (closed first), else on unit; the unit is closed at
// the end. The records layer writes to a temporary beside the file and
// renames it over the old one on close. False when the file could not be
// opened (a file its owner protected) or written.
bool Write_Rewritten_File(std::string_view file_name, int unit, const std::vector<std::string>& lines);

}  // namespace vdl::structure_io::detail
