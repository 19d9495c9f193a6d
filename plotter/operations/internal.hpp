#pragma once
// What the operations' dialogs share.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/kit/dialogs.hpp"
#include "plotter/profiles/profiles.hpp"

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

// The records of list position i (1 ...), the stored intensities of a
// profile, and whether a position's kind (trailing blanks ignored) is one
// of kinds.
profiles::Plot_Profile& Profile(int i);
profiles::Plot_Profile_File& File(int i);
std::span<float> Points(profiles::Plot_Profile& p);
bool Kind_Is(int i, std::initializer_list<const char*> kinds);
// Appends a copy of position source's records at the end of the list and
// gives its position; 0 when the list is full (message then says so).
int Append_Copy(int source, std::string& message);
// y_min and y_max over the stored points (the largest real and its negative
// when there is none).
void Intensity_Range(profiles::Plot_Profile& p);

}  // namespace plotter::operations::detail
