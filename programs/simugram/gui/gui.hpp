#pragma once
// Simugram's window over the kit: the main dialog, its menu commands and
// their choosers, the plotter start and the report viewer.
#include <string>
#include <vector>

#include "platform/kit/qt/program.hpp"
#include "platform/kit/resources.hpp"
#include "simugram/model/model.hpp"

namespace simugram::gui {

// Commands, dialogs and fields of the resources.
enum : int {
  Main_Menu = 30001,
  Main_Toolbar = 30101,
  Cmd_New = 40004,
  Cmd_Template = 40014,
  Cmd_Open = 40002,
  Cmd_Close = 40005,
  Cmd_Save = 40003,
  Cmd_Save_As = 40006,
  Cmd_Print = 40007,
  Cmd_Exit = 40008,
  Cmd_Calculate = 40009,
  Cmd_View = 40013,
  Cmd_About = 40012,
  Cmd_Manual = 40011,
  Main_Dialog = 102,
  F_Title = 1002,
  F_Cell = 1004,
  F_Group = 1013,
  F_Xrays = 1014,
  F_Neutrons = 1015,
  F_Lambda = 1017,
  F_UVWX = 1018,
  F_Range = 1019,
  F_Background = 1023,
  F_Supercell_Box = 1028,
  F_Random = 1031,
  F_Atom_Count = 1033,
  F_Atoms = 1034,
  F_Atom_List = 1036,
  F_Supercell = 1037,
  F_Lorentzian = 1038,
  F_Gaussian = 1039,
  F_Work_Dir = 1042,
  F_Browse = 1044,
  F_Output = 1045,
  F_Refl_List = 1046,
};

const kit::Resource_Table& Simugram_Resources();

// The settings and structure of the session.
model::Simugram_State& State();

// Opens the window and serves it until Exit or the close box; 0.
int Run();
// The main window with its menu and toolbar, and the calculation dialog
// shown over it.
void Open_Main_Window();

// The program on its command line: its usage and its session on the view.
extern const kit::qt::Program Windowed_Program;

// The dialog transfers and reactions (on the current dialog 102).
void Set_Controls_State(int state);
void Show_Calc_Settings();
void Reset_Calc_Dialog();
void Get_Calc_Settings();
void Handle_Field_Change(int field);
void Process_Menu_Command(int command);

}  // namespace simugram::gui
