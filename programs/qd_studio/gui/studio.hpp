#pragma once
// The viewer's window: the main dialog with its drawing field, mouse mode
// buttons, continuous reading and status line, and the message loop that
// turns drags into rotation, zoom and shift and redraws after every
// message.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit/qt/program.hpp"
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
inline constexpr int Display_Toolbar = 30101;
inline constexpr int File_Toolbar = 30102;

// The menu commands.
inline constexpr int New_Command = 40002, Open_Command = 40003, Save_Command = 40004, Save_As_Command = 40005,
                     Close_Command = 40006, Exit_Command = 40007, About_Command = 40009;
inline constexpr int Lattice_K_Command = 40012, Symmetry_Command = 40013, Moment_Shape_Command = 40014,
                     Atoms_Command = 40015, Bonds_Command = 40016, List_Moments_Command = 40017,
                     Polyhedra_Command = 40018, Mag_Operators_Command = 40019, Mag_Atoms_Command = 40020,
                     Cell_Command = 40021, Axes_Command = 40023, Manual_Command = 40024, Box_Command = 40025,
                     Lamp_Command = 40026, Export_Command = 40028, Graphics_Command = 40029;
// The toolbar commands.
inline constexpr int Multiple_Cells_Tool = 40102, Cell_Colour_Tool = 40101, Hide_Cell_Tool = 40103,
                     Single_Cell_Tool = 40104, Show_Axes_Tool = 40105, Hide_Atoms_Tool = 40106,
                     Hide_Axes_Tool = 40107, Background_Tool = 40108, Hide_Bonds_Tool = 40109,
                     Show_Atoms_Tool = 40110, Hide_H_Tool = 40111, Show_Bonds_Tool = 40112,
                     Show_Moments_Tool = 40113, Hide_Moments_Tool = 40114, New_Tool = 40115,
                     Show_H_Tool = 40116, Open_Tool = 40117, Reload_Tool = 40118, Save_Tool = 40119,
                     Save_As_Tool = 40120, Edit_Tool = 40121;

// The dialogs.
inline constexpr int Symmetry_Dialog = 102, Box_Dialog = 103, Cell_Dialog = 105, Axes_Dialog = 106,
                     Atoms_Dialog = 107, About_Dialog = 108, Atom_General_Page = 109, Magnetic_Dialog = 110,
                     Mag_Operators_Dialog = 111, Bonds_Dialog = 112, Atom_Thermal_Page = 113,
                     Atom_Display_Page = 114, Bond_General_Page = 115, Bond_Display_Page = 116,
                     Graphics_Dialog = 117, Lamp_Dialog = 118, Startup_Dialog = 119, Moment_Dialog = 120;
inline constexpr int Apply_Button = 1, Help_Button = 9;
// The start-up picture: its size in dialog units, the screen size it is
// centred for by its pixel size (with a drop for the window's bars), and
// how long it stays (hundredths of a second).
inline constexpr int Startup_Width = 322, Startup_Height = 266;
inline constexpr int Startup_Pixel_Width = 483, Startup_Pixel_Height = 427, Startup_Drop = 42;
inline constexpr int Startup_Time = 200;
// Shows the start-up picture centred on the screen for its time, then hides
// it.
void Show_Startup_Picture();

const kit::Resource_Table& Studio_Resources();

// The file of the command line: quotes and leading blanks dropped, ".qst"
// added when the name holds neither ".qst" nor ".vdf" in any case.
std::string Command_Line_File(const std::string& argument);

// Reads the file again, keeping the box, when its time stamp differs from
// stamp (which it then takes); false when it did not.
bool Reread_When_Changed(const std::string& file, std::filesystem::file_time_type& stamp);

// The viewer on the view in force, on the file of its argument (if any): 0
// when it ended through Exit or the close box. The picture of -grab= is
// the kit's: the window with its drawing.
int Run_Session(const kit::qt::View_Start& start);

// The program on its command line: its usage and its session on the view.
extern const kit::qt::Program Windowed_Program;

}  // namespace qd_studio::gui
