#pragma once
// What the operations' dialogs share.
#include <string>
#include <string_view>

#include "platform/kit/dialogs.hpp"

namespace plotter::operations::detail {

// The next message of a dialog's loop, the main window's repaints answered
// meanwhile; false when the dialog ends (its closing button, a close
// request or the end of the messages).
bool Next_Message(int closing, kit::Message& m);
// The profile number of a grid row, right-justified in four.
std::string Row_Label(int i);
std::string Trail(std::string_view text);
// The "Error Message" box, and the "Confirmation...." question (true on OK).
void Error_Box(std::string_view text);
bool Confirmed(std::string_view question);

}  // namespace plotter::operations::detail
