#pragma once
// The boxes of the file commands: their own refusals and notices.
#include <string>

#include "platform/kit/message_box.hpp"

namespace plotter::files::gui::detail {

// Shows a failure in the "Error Message" box.
inline void Error_Box(const std::string& message) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, message, "Error Message");
}

// Shows a notice in the "Information Message" box.
inline void Info_Box(const std::string& message) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1, message, "Information Message");
}

}  // namespace plotter::files::gui::detail
