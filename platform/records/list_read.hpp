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

}  // namespace records
