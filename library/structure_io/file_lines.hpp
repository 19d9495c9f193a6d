#pragma once
// A whole text file held in memory as numbered lines, the form in which every
// structure reader of the module takes its input.
//
// Lines are texts without trailing blanks, each whole however long it is
// (the file is refused naming a line past records::Max_Record_Length).
// Line k of the user's numbering is Lines[k - 1]. Lines are cleaned as they are read: the carriage return of
// a CRLF line end and a UTF-8 byte-order mark at the start of the file are dropped, and a tab counts as a
// blank.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/structure_io/state.hpp"

namespace vdl::structure_io {

struct File_Lines {
  int32_t N_Lines = 0;
  std::vector<std::string> Lines;
};

// Replaces the content of lines by the file's lines. A missing or empty file
// leaves lines empty and sets the error state with "The file <name> contains
// nothing"; one that cannot be read (no regular file, a line longer than a
// record may be, a failed read) with "The file <name> cannot be read: " and
// the reason, naming the line too long. The error state is not cleared
// first.
void Read_File_Lines(std::string_view file_name, File_Lines& lines);

// The cleaning of one line of outside text: a trailing carriage return
// dropped (and a leading byte-order mark when first is true), tabs turned
// into blanks, trailing blanks dropped; the line is kept whole.
std::string Clean_Line(std::string_view line, bool first);

// Lines of a text held in memory (lines separated by LF or CRLF), cleaned as
// Read_File_Lines cleans a file's lines.
File_Lines Text_To_File_Lines(std::string_view text);

}  // namespace vdl::structure_io
