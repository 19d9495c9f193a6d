#pragma once
// Where a message about a job or structure file points: the line that
// begins with a directive, named with its file and number.
#include <cstddef>
#include <string>
#include <string_view>

#include "vdl/structure_io/file_lines.hpp"

namespace vdl::structure_io {

// The number (1-based) of the first line from line first on that starts,
// upper-cased and left-adjusted, with word; 0 when none does.
std::size_t Line_Starting(const File_Lines& lines, std::string_view word, std::size_t first = 1);

// " (file, line n: text)" for that line, its text trimmed, or
// " (no <word> line in file)".
std::string Line_Where(std::string_view file, const File_Lines& lines, std::string_view word,
                       std::size_t first = 1);

}  // namespace vdl::structure_io
