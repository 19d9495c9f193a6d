#pragma once
// A whole text file held in memory as numbered lines, the form in which every
// structure reader of the module takes its input.
//
// Lines are texts without trailing blanks, at most File_Line_Length
// characters (a longer file line is cut). Line k of the user's numbering is
// Lines[k - 1]. Lines are cleaned as they are read: the carriage return of a
// CRLF line end and a UTF-8 byte-order mark at the start of the file are
// dropped, and a tab counts as a blank.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/structure_io/state.hpp"

namespace vdl::structure_io {

inline constexpr std::size_t File_Line_Length = 256;

struct File_Lines {
  int32_t N_Lines = 0;
  std::vector<std::string> Lines;
};

// Replaces the content of lines by the file's lines. A missing or empty file
// leaves lines empty and sets the error state with "The file <name> contains
// nothing". The error state is not cleared first.
void Read_File_Lines(std::string_view file_name, File_Lines& lines);

// The cleaning of one line of outside text: a trailing carriage return
// dropped (and a leading byte-order mark when first is true), tabs turned
// into blanks, trailing blanks dropped, the result cut to length.
std::string Clean_Line(std::string_view line, bool first, std::size_t length = File_Line_Length);

// Lines of a text held in memory (lines separated by LF or CRLF), cleaned as
// Read_File_Lines cleans a file's lines.
File_Lines Text_To_File_Lines(std::string_view text, std::size_t length = File_Line_Length);

}  // namespace vdl::structure_io
