#pragma once
// The boxes of the openers and writers: their own refusals, and the
// readers' errors (read_error.hpp).
#include <string>

#include "platform/kit/message_box.hpp"

namespace plotter::files::detail {

// Shows a failure in the "Error Message" box.
inline void Error_Box(const std::string& message) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, message, "Error Message");
}

// Shows a notice in the "Information Message" box.
inline void Info_Box(const std::string& message) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1, message, "Information Message");
}

}  // namespace plotter::files::detail
