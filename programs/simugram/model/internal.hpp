#pragma once
// Helpers shared by the model's files.
#include <string>
#include <string_view>

#include "simugram/model/model.hpp"

namespace simugram::model {

// Run state 1 with the message.
void Fail(Simugram_State& st, std::string_view message);
// A name without separators or "..", so that it names a file of the
// working directory.
bool Bare_Name(std::string_view name);
// Opens unit on the file for writing from its start (through a temporary
// renamed on close); false with the reason in the message.
bool Open_For_Writing(Simugram_State& st, int unit, const std::string& name);
// Closes the unit; a file that cannot be completed is a failure.
void Close_Written(Simugram_State& st, int unit, const std::string& name);

}  // namespace simugram::model
