#pragma once
// The run's output helpers, windowed build. Message lines of unit 6 go to
// the output pane: a line that the message rule puts " => " in front of
// loses the leading blanks of its text there, so the arrow and the text are
// one blank apart; lines on a file unit keep them. Number lines take the
// windowed layout (I8, G14.6, "and "). Warnings show the stop/warning box;
// a stop ends the program after it.
#include <cstdint>
#include <optional>
#include <string_view>

#include "vdl/messages/sink.hpp"

namespace wqd2k::gui {

// The sink of the windowed program: lines into the output pane (standard
// output while there is none), warnings in the stop/warning box, errors in
// the error box, no keyboard (every answer is the end of input).
extern const vdl::messages::Message_Sink Windowed_Sink;

// Sets the sink, the windowed number layout and the run's message routine,
// and points the run's output unit at the pane.
void Start_Windowed_Messages();

// One line at the end of the output pane, whatever the output unit; the
// position is asked for anew each time, so it lands after anything typed.
void Append_Scroll_Line_Gui(std::string_view text);

void Print_Message_Gui(std::string_view text);
void Print_Message_Number_Gui(std::string_view text, int32_t ivalue, float rvalue, int32_t mode);

// The modal "Stop/Warning Box" (stop icon, OK); a stop other than 0 then
// ends the program with nothing more written.
void Warning_Message_Gui(std::string_view text, int32_t stop);

// The modal error box (exclamation icon, OK), titled "Error Message" or the
// caption (its first 80 characters); it returns.
void Error_Box_Gui(std::string_view text, std::optional<std::string_view> caption = std::nullopt);

}  // namespace wqd2k::gui
