#pragma once
// The length of a line a reader takes. Every line of a file is read whole,
// however long, up to records::Max_Record_Length characters: a longer one
// is refused naming its file and line (Long_Line_Message). A reader whose
// layout gives its lines a fixed width takes a line whole when nothing but
// blanks stands past that width, and refuses one that holds text there
// (Past_Width_Message), whose values would otherwise be lost unseen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::strings {

// The column (1-based) of the first character past width that is not a
// blank; 0 when the line holds nothing but blanks there.
std::size_t Past_Width(std::string_view line, std::size_t width);

// " => <file>, line <n>: text stands past column <width>, the last a line
// of this file may use", then the line quoted with a caret under the first
// character past it. Empty when nothing stands there.
std::vector<std::string> Past_Width_Message(std::string_view file, std::int32_t line_number,
                                            std::string_view line, std::size_t width);

// " => <file>, line <n> is longer than 1048576 characters, the most a line
// may hold" (records::Long_Line_Reason).
std::string Long_Line_Message(std::string_view file, std::int64_t line_number);

}  // namespace vdl::strings
