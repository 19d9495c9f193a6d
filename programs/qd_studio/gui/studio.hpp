#pragma once
// The viewer's window: the main dialog with its drawing field, mouse mode
// buttons, continuous reading and status line, and the message loop that
// turns drags into rotation, zoom and shift and redraws after every
// message.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"

namespace qd_studio::gui {

inline constexpr int Main_Dialog = 101;
inline constexpr int Drawing_Field = 1001;
inline constexpr int Rotate_Mode = 1002;
inline constexpr int Zoom_Mode = 1003;
inline constexpr int Shift_Mode = 1004;
inline constexpr int Reset_Shift = 1005;
inline constexpr int Status_Line = 1006;
inline constexpr int Read_Continuous = 1208;
inline constexpr int Main_Menu = 30001;
inline constexpr int Exit_Command = 30002;

const kit::Resource_Table& Studio_Resources();

// The file of the command line: quotes and leading blanks dropped, ".qst"
// added when the name holds neither ".qst" nor ".vdf" in any case.
std::string Command_Line_File(const std::string& argument);

// Reads the file again, keeping the box, when its time stamp differs from
// stamp (which it then takes); false when it did not.
bool Reread_When_Changed(const std::string& file, std::filesystem::file_time_type& stamp);

struct Options {
  std::string file;
  std::string script;     // a script of user acts for the window
  std::string grab;       // at the end, the last picture saved here (.bmp or .png)
  bool scripted = false;  // the windowless scripted view
};
Options Parse_Arguments(const std::vector<std::string>& args);

// Runs the viewer: 0 when it ended through Exit or the close box (and
// saved the picture asked for).
int Run(const Options& options);

}  // namespace qd_studio::gui
