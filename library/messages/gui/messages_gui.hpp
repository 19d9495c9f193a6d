#pragma once
// The library's message routines, windowed build: modal message boxes of
// the GUI kit, an optional echo of the message to the caller's text unit
// (the records of vdl/messages/messages.hpp), the scrolling "Info Window",
// and the fatal stop of Error_Message_Gui.
//
// Texts are shown without their trailing blanks; leading blanks stay. None
// of the routines reports an error.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vdl::messages::gui {

// Module state: the kit's handle of the "Info Window" (-1 when there is
// none) and whether this module has opened it. A window the user closes by
// hand is not noticed.
inline std::int32_t Info_Window_Id = -1;
inline bool Info_Window_Open = false;

// Box "Information Message" (OK, information sign). With a unit, then the
// records of Echo_Information.
void Info_Message_Gui(std::string_view message, std::optional<int> unit = std::nullopt);

// Box "Warning Message" (OK, exclamation mark). With a unit, then the
// records of Echo_Warning.
void Warning_Box_Gui(std::string_view message, std::optional<int> unit = std::nullopt);

// Boxes with Yes and No and the caller's title, cut to 80 characters (an
// empty title without one): a question mark, or a stop sign for the titled
// message. They write nothing; the answer is asked of the kit afterwards
// (kit::WInfoDialog(kit::Dialog_Last_Answer)).
void Question_Message_Gui(std::string_view message, std::optional<std::string_view> title = std::nullopt);
void Titled_Message_Gui(std::string_view message, std::optional<std::string_view> title = std::nullopt);

// Box "Error Message" (OK, exclamation mark) with the message alone. With a
// unit, then the records of Echo_Error, which with fatal true close every
// unit and end the program (Set_Stop_Routine). Without a unit it only shows
// the box, even when fatal is true.
void Error_Message_Gui(std::string_view message, std::optional<int> unit = std::nullopt,
                       std::optional<std::string_view> routine_name = std::nullopt,
                       std::optional<bool> fatal = std::nullopt);

// Appends text as one line to the "Info Window", opening it on first use.
// mode chooses the editor of a newly opened window: 0 with the one-line
// entry field, 1 without, any other none; later calls ignore it.
void Print_Screen_Line_Gui(std::string_view text, std::optional<int> mode = std::nullopt);

// Closes the "Info Window" if this module opened it, and forgets it.
void Close_Info_Window();

}  // namespace vdl::messages::gui
