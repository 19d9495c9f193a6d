#pragma once
// The stop request of the windowed program: between two cycles the driver
// looks at the first line of the file quandrel.tmp in the suite folder (the
// environment variable QUANDREL; the working directory when it is unset or
// blank). "QUANDREL FINISH REQUIRED" ends the cycles after the current one,
// with the final calculations; "QUANDREL STOP REQUIRED" shows the box
// "QUANDREL INTERRUPTED" and ends the program there, the control file not
// rewritten. Case matters; blanks around the line do not. The file is only
// read, never changed or removed.
#include <cstdint>
#include <string>

namespace wqd2k::gui {

enum class Stop_Request { None, Finish, Stop };

// The path of the request file: the folder, the directory separator and
// quandrel.tmp, cut to 256 characters; quandrel.tmp alone for a blank folder.
std::string Stop_Request_Path(const std::string& folder);

// The request of a first line of the file (the other lines never count).
Stop_Request Parse_Stop_Request(const std::string& first_line);

// The poll of the windowed program: the cycle counter becomes NCY + 1 on a
// finish request. A missing, unreadable or empty file is no request.
void Check_Stop_Request_Gui(int32_t& cycle);

}  // namespace wqd2k::gui
