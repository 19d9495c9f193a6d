#pragma once
// Questions a run cannot go on without.
#include <string>
#include <string_view>

namespace vdl::messages {

// The question, unended, and a job code or file name read as its answer
// (blanks trimmed, empty for a blank answer); false, with a line saying so,
// when the input ends before an answer.
bool Ask_Code(std::string_view question, std::string& code);

}  // namespace vdl::messages
