#pragma once
// Where the suite's data is looked for.
#include <string>

namespace vdl::strings {

// A line that says where a file of the suite's data was looked for, for a
// message that it is missing: the folder QUANDREL names, or that QUANDREL
// is not set and what it should name.
std::string Suite_Folder_Note();

}  // namespace vdl::strings
