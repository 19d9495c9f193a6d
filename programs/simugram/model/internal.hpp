#pragma once
// Helpers shared by the model's files.
#include <string_view>

#include "simugram/model/model.hpp"

namespace simugram::model {

// Run state 1 with the message.
void Fail(Simugram_State& st, std::string_view message);
// A name without separators or "..", so that it names a file of the
// working directory.
bool Bare_Name(std::string_view name);

}  // namespace simugram::model
