#pragma once
// The echo records of the windowed message routines (gui/messages_gui.hpp),
// the fatal stop they end with, and the error message of code that runs in
// console and windowed programs alike.
//
// Echo records are written to a unit the caller has open for sequential
// formatted output; each starts with one blank. Texts are echoed without
// their trailing blanks; leading blanks stay. None of the routines reports
// an error.
#include <optional>
#include <string_view>

namespace vdl::messages {

// The records " ", " " + message and " " after the leading blank.
void Echo_Information(int unit, std::string_view message);

// The records "****", "**** WARNING: " + message and "****" after the
// leading blank.
void Echo_Warning(int unit, std::string_view message);

// The records "****", "**** ERROR: " + message, "****", " ", and
// "**** Subroutine: " + routine_name when given, each after the leading
// blank; with fatal true, then an empty record and "**** The Program Will
// Stop Here.", closes every unit and ends the program.
void Echo_Error(int unit, std::string_view message,
                std::optional<std::string_view> routine_name = std::nullopt, bool fatal = false);

// The error box of the sink in use (none on the console), then, with a
// unit, the error records of Echo_Error.
void Error_Message(std::string_view message, std::optional<int> unit = std::nullopt,
                   std::optional<std::string_view> routine_name = std::nullopt,
                   std::optional<bool> fatal = std::nullopt);

// How the fatal stop ends the program once the units are closed: by
// default Stop_Program with the error status (sink.hpp). nullptr restores it.
using Stop_Routine = void (*)();
void Set_Stop_Routine(Stop_Routine routine);

}  // namespace vdl::messages
