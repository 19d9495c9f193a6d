#pragma once
// The numbers of a line of the fits' input files (the resolution file and
// the peak-fit file) read as a free-format line is read, a value that does
// not read as written named by its file, line and field.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/records/records.hpp"

namespace plotter::peakfit::detail {

enum class Line_Read {
  Read,     // every target read, and no number after them
  Short,    // the line holds fewer values than the targets
  Refused,  // a value is not a number of its field, or a number is left over
};

// The targets read from line from column (0-based) on. Refused when a value
// is not wholly a number of its target's kind (a word, "?", nan, a value
// beyond the reals), is written with a decimal comma, or a number follows
// the values: fault then holds the message, " => <file>, line <n>: ..."
// and the line with a caret under the value; what names the values in it.
Line_Read Read_Line_Of(std::string_view file, std::int32_t line_number, std::string_view line,
                       std::size_t column, std::span<const records::Target> targets, std::string_view what,
                       std::string& fault);

// The message, in the form of Read_Line_Of's, of the word at position at
// (1-based) of line that does not read as field (from 1) of what: its
// decimal comma, or that it is not a number.
std::string Value_Fault(std::string_view file, std::int32_t line_number, std::string_view line,
                        std::size_t at, std::string_view what, std::size_t field, std::string_view word);

}  // namespace plotter::peakfit::detail
