#pragma once
// A complete magnetic space group from the magnetic-group database, named
// by its sequential number (1-1651), its BNS symbol or its OG symbol, with
// an optional parent text and setting change.
#include <optional>
#include <string_view>

#include "vdl/magnetic/magnetic_records.hpp"

namespace vdl::magnetic {

// Reads the database (Read_Magnetic_Database) and builds group g from the
// general position of its BNS description: the positions with their moment
// matrices are the operators without centring, each one's time inversion
// that of its own moment matrix (+1 for the zero matrix of a grey group),
// then their copies by the centring translations. parent holds three
// words: parent symbol, parent number and transformation from the parent;
// without it the parent comes from the BNS number and symbol (OG for type
// 4, the "1'" of a grey group dropped). A setting other than blank or
// "a,b,c;0,0,0" goes through Set_Magnetic_Space_Group. text_style gives
// Mcif_Op_Texts. The store is released at the end unless keep is true.
// Clears the error state on entry; errors: a number outside 1-1651, a key
// that is neither a number nor a symbol of the database, a database that
// cannot be read (its message), and those of the setting change.
void Set_Magnetic_Space_Group_DB(std::string_view key, std::string_view setting,
                                 Magnetic_Space_Group_Type& group,
                                 std::optional<std::string_view> parent = std::nullopt,
                                 bool text_style = false, bool keep = false);

}  // namespace vdl::magnetic
