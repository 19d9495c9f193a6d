#pragma once
// The toolbar's window: its menu, button bar and status bar over the kit,
// and the message loop that hands each command to the toolbar model.
#include <string>
#include <vector>

#include "platform/kit/qt/program.hpp"
#include "platform/kit/resources.hpp"

namespace qdtoolbar::gui {

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int About_Dialog = 102, About_Version = 1021, About_Date = 1023;

inline constexpr int Dims_Dialog = 101, Dims_First_Field = 1048, Dims_Factor = 1052;
inline constexpr int Cmd_Dimensions = 40071;
inline constexpr int Settings_Dialog = 108;
inline constexpr int Set_Densyn = 1011, Set_Plotter2006 = 1012, Set_Plotter = 1028, Set_Viewer = 1029,
                     Set_Vesta = 1031, Set_Console = 1030, Set_On_Top = 1032, Set_Prefix = 1045,
                     Set_Save = 1033;
inline constexpr int Set_Editor = 1014, Set_Browser = 1015, Set_Pdf = 1001, Set_Ps = 1003,
                     Set_Vesta_Path = 1053;
inline constexpr int Browse_Editor = 1040, Browse_Browser = 1041, Browse_Pdf = 1042, Browse_Ps = 1043,
                     Browse_Vesta = 1054;
inline constexpr int Set_Tool_Path[3] = {1005, 1020, 1024}, Set_Tool_Label[3] = {1019, 1023, 1027},
                     Browse_Tool[3] = {1034, 1035, 1036};
inline constexpr int Cmd_Editor = 40003;
inline constexpr int Cmd_Search_Files = 40005;
inline constexpr int Cmd_Exit = 40009;
inline constexpr int Cmd_Settings = 40010;
inline constexpr int Cmd_About = 40014;
inline constexpr int Cmd_Working_Directory = 40043;
inline constexpr int Cmd_Clear_Job = 40055;
inline constexpr int Cmd_Edit_Results = 40136;
inline constexpr int Popup_Tools = 40044;
inline constexpr int Cmd_Refinement = 40104;
inline constexpr int Cmd_Run_Script = 40070, Script_Dialog = 103, Script_Name = 1046, Script_Browse = 1047;
inline constexpr int Cmd_Check_Updates = 40013;
inline constexpr int Cmd_Redux = 40006;

// The file-type items of the File menu: command, caption, filter, pattern
// counted in the working directory.
struct File_Type_Item {
  int command;
  const char* caption;
  const char* filter;
  const char* pattern;
};
const std::vector<File_Type_Item>& File_Type_Items();
// The program-launch commands of the button bar and the Programs menu.
const std::vector<int>& Launch_Commands();

const kit::Resource_Table& Resources();

// The window, its status bar and its menu states. Opening it points the
// model's program starts and help documents at the kit.
void Open_Main_Window();
void Update_File_Type_Menu();
void Update_Tool_Menu();
// Disables the item and button of every program that is not found, its
// text "<name> is not installed".
void Update_Availability();
// Carries out one menu or button command; false when the program is to end.
bool Execute_Menu_Command(int command);
// The message loop until Exit or a confirmed close of the main window.
void Toolbar_Event_Loop();
// The settings (qdtoolbar/toolbar/toolbar.hpp) read at the start, and the
// file written back, recording the current directory as the last one,
// through the kit's save of a settings file (platform/kit/saves.hpp): the
// file read keeps the lines the settings did not change and the user's own
// (comments, lines of keys the toolbar does not know) in their places,
// its line ends too, and when another program changed it since it was
// read the user chooses first (Yes reads it again, No writes over it,
// Cancel leaves it); through a temporary and a rename, a link in its place
// replaced, never written through. Write_Settings writes the settings file
// of the settings (its folder made when missing). Each returns an empty
// text, or why the settings were not written (the file named, or why there
// is no settings folder: then none is read or written, and the settings
// stay in memory), or why the current directory was not remembered.
void Read_Settings();
std::string Write_Settings_File(const std::string& path);
std::string Write_Settings();
// The toolbar on the view in force, on the job of its argument (if any),
// until Exit; 0.
int Run_Session(const kit::qt::View_Start& start);

// The program on its command line: its usage and its session on the view.
extern const kit::qt::Program Windowed_Program;

}  // namespace qdtoolbar::gui
