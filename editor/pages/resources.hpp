#pragma once
// The editor's resource table: its dialogs with the row templates of their
// grids, and the main menu. The shell adds nothing; it hands this table to
// the kit at start.
#include "platform/kit/resources.hpp"

namespace editor::pages {

const kit::Resource_Table& Editor_Resources();

}  // namespace editor::pages
