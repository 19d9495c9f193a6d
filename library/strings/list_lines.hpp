#pragma once
// Where a list of records read one a line (reflections, observations,
// points) ends: at a blank line after its last record or at its closing
// text, never at a record written wrongly nor at a blank line before more
// records.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "vdl/strings/values.hpp"

namespace vdl::strings {

// A list of records read one a line meets line at (0-based) of file,
// which did not read or holds a decimal comma ("1,5", two values to a
// free-format read and 1 to a fixed-column one), or is blank. The line
// ends the list ("" is returned) when no later line reads as a record, as
// reads tells (text after the list), and it is blank, or begins with a
// word and is not numbers all but one of its words ("nan 0.25", a record
// whose first value is written wrongly). A blank line with a record after
// it is refused, naming the file, its line and the record's: the list
// never ends in the middle.
// Otherwise (it begins with a number, or records follow) it is a record
// written wrongly, never the list's end, and the message names the file,
// the line and, for a free-format read (read given), the field, the record
// called what ("the reflection"). A decimal comma is always refused.
std::string List_Line_Refusal(std::string_view file, std::span<const std::string> lines, std::size_t at,
                              const Values_Read* read, std::string_view what,
                              const std::function<bool(const std::string&)>& reads);

// The same for a list of records of fixed columns, whose field that did
// not read as written (records::Read_Formatted_As_Written) fault tells:
// the message names its columns with a caret under them.
std::string List_Line_Refusal(std::string_view file, std::span<const std::string> lines, std::size_t at,
                              const records::Field_Fault& fault, std::string_view what,
                              const std::function<bool(const std::string&)>& reads);

}  // namespace vdl::strings
