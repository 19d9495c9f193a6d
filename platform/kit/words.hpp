#pragma once
// The words of a command line as a user types it into a setting (an editor,
// a browser, a console prefix): blanks separate them, a part between double
// quotes is one word with its blanks, the quotes themselves go. The words
// are then started as an argument vector (io.hpp), never through a shell.
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/os.hpp"

namespace kit {

inline std::vector<std::string> Command_Words(std::string_view command) { return os::Command_Words(command); }

}  // namespace kit
