#pragma once
// The windows of gredux: the main window whose client area is the
// control-file dialog, its menu, toolbar and status bar, the commands (New,
// Open, Save, Print, Run and the views of the result files) and the
// dialog's reactions. The model (gredux/control) never includes it.
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/qt/program.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/saves.hpp"

namespace gredux::gui {

inline constexpr int Main_Menu = 30001, Main_Toolbar = 30101;
inline constexpr int Cmd_File = 40001, Cmd_New = 40002, Cmd_Open = 40003, Cmd_Help_Popup = 40004,
                     Cmd_Save = 40005, Cmd_Print = 40006, Cmd_Exit = 40007, Cmd_Run = 40008, Cmd_View = 40009,
                     Cmd_Manual = 40010, Cmd_About = 40011, Cmd_View_Out = 40012, Cmd_View_Red = 40013,
                     Cmd_View_Rej = 40014, Cmd_View_Int = 40015;
inline constexpr int Dlg_Control = 102, Dlg_About = 104;
inline constexpr int Fld_Job_Code = 1004, Fld_Title = 1002, Fld_Cell = 1006, Fld_Space_Group = 1008,
                     Fld_Reflections = 1011, Fld_Browse = 1012, Fld_Layout = 1014, Fld_Wave = 1016,
                     Fld_Friedel = 1017, Fld_Trans = 1019, Fld_Kvec = 1021, Fld_Domain = 1022,
                     Fld_Powder = 1024, Fld_Twin = 1025, Fld_Twin_Name = 1027, Fld_Twin_Type = 1030,
                     Fld_Twin_Spg = 1032, Fld_Diffractometer = 1034, Fld_Domains = 1037, Fld_Grid = 1038,
                     Fld_UB = 1042, Fld_UB_Trf = 1043, Fld_Scale = 1045, Fld_Version = 1047, Fld_Help = 9;

const kit::Resource_Table& Gredux_Resources();

struct Program_State {
  std::string control_file;  // the file name without its folder
  std::string work_directory, start_directory, suite_folder;
  // The program Run starts: when blank at the start of a session, redux
  // beside gredux (or in its build folder), else "redux" on PATH.
  std::string redux;
  char separator = '/';
  bool system_windows = false;
  std::string last_message;  // the text of the last box shown
  // The control file as read or last saved, for a save that keeps its
  // lines and asks before writing over what another program wrote since.
  kit::Text_File file;
};
extern Program_State State;

// The start-up: folder, control file and job code from the command line.
void Take_Argument(const std::vector<std::string>& arguments);
void Open_Main_Window();
// Reads the control file named at start (false, the message shown, when
// it cannot be read).
bool Read_Start_File();

// The dialog and the control-file state.
void Put_Control_Dialog();
// false, the message shown, when a field is refused.
bool Get_Control_Dialog();
void Handle_Field_Change(int left, int entered);
void Browse();

// A command; false when the program is to end.
bool Do_Menu_Command(int command);
// One message of the main loop; false when the program is to end.
bool Handle_Message(const kit::Message& m);
// The loop until Exit or a close request.
void Run_Message_Loop();

// The session between the start of the view and its stop (for tests that
// start the view themselves).
void Run_Session(const std::vector<std::string>& arguments);

// The program on its command line: its usage and its session on the view.
extern const kit::qt::Program Windowed_Program;

}  // namespace gredux::gui
