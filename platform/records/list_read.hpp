#pragma once
// The list-directed read of a text that also tells where it stopped, for a
// caller that checks what the line holds after the values it takes.
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/records/records.hpp"

namespace records {

// Read_List of the text; next receives where the read stopped (0-based):
// after the separator of the last value read, at a "/" that ended it, or
// within the value that failed.
int Read_List(std::string_view text, std::span<const Target> targets, std::size_t& next);

// The same read of the numbers of an input file: a real target takes only
// a value that holds the number as written (Holds_As_Written), never nan,
// infinity, a number beyond the reals of a float (for a double too) or one
// lost below the smallest of them ("1e-400" read as 0); any other fails
// the read with Err_Conversion, as a word does.
int Read_List_As_Written(std::string_view text, std::span<const Target> targets, std::size_t& next);

}  // namespace records
