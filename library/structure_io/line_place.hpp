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

// The number (1-based) of the first ATOM line of the atom label (its second
// word, letters blind to case); 0 when none is.
std::size_t Atom_Line(const File_Lines& lines, std::string_view label);

// " (file, line n: text)" for that line, its text trimmed, or
// " (no <word> line in file)".
std::string Line_Where(std::string_view file, const File_Lines& lines, std::string_view word,
                       std::size_t first = 1);

}  // namespace vdl::structure_io
