#pragma once
// The windows of the visualiser: the main window with its menu, toolbar and
// status bar, the message loop and its commands, the plane and lattice
// drawings, the picked-node view and the settings dialogs. The model
// (orbilat/job, view, lattice, cellsearch) never includes this module.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/qt/program.hpp"
#include "platform/kit/resources.hpp"

namespace orbilat::gui {

// ---- resource numbers --------------------------------------------------------
inline constexpr int Main_Menu = 30001;
inline constexpr int Plane_Toolbar = 30102, Lattice_Toolbar = 30103;
inline constexpr int Cmd_About = 40005, Cmd_Help = 40006, Cmd_Open = 40007, Cmd_Export_PS = 40008,
                     Cmd_Export_Metafile = 40009, Cmd_Close = 40010, Cmd_Circles = 40012, Cmd_I_Obs = 40013,
                     Cmd_I_Calc = 40014, Cmd_I_Diff = 40017, Cmd_Editor = 40018, Cmd_Cells = 40019,
                     Cmd_Group = 40020, Cmd_Dmin = 40021, Cmd_List = 40022, Cmd_ED_Angles = 40023,
                     Cmd_Dynamic = 40024, Cmd_Limits = 40025, Cmd_Find_Cell = 40027;
inline constexpr int Cmd_B = 40101, Cmd_C = 40102, Cmd_Zone = 40103, Cmd_Up = 40104, Cmd_Observed = 40105,
                     Cmd_Absences = 40106, Cmd_Print = 40107, Cmd_Help_Button = 40108, Cmd_Recip_Cell = 40109,
                     Cmd_Down = 40110, Cmd_Res_Circles = 40111, Cmd_3D = 40112, Cmd_Exit = 40113,
                     Cmd_A = 40114, Cmd_Edit_Job = 40115, Cmd_Rotate_Z = 40116, Cmd_2D = 40117,
                     Cmd_Rotate_XY = 40118, Cmd_Zoom = 40119, Cmd_Translate = 40120, Cmd_New_Centre = 40122;
inline constexpr int Dlg_Circles = 103, Dlg_Zone = 105, Dlg_Recip_Cells = 106, Dlg_Group = 109,
                     Dlg_Resolution = 110, Dlg_Cells = 111, Dlg_ED_Angles = 112, Dlg_Dynamic = 115,
                     Dlg_Limits = 116, Dlg_About = 122;
inline constexpr int Fld_Circle_Grid = 1009, Fld_Circle_Dmin = 1005, Fld_Zone_Text = 1034,
                     Fld_Plot_Cells = 1035, Fld_Move_Cells = 1036, Fld_Exit = 1037, Fld_Group_Text = 1039,
                     Fld_Dmin = 1040, Fld_Lambda = 1041, Fld_Cell1 = 1042, Fld_Cell2 = 1043,
                     Fld_Multiple = 1044, Fld_Cell3 = 1045, Fld_Cell_Ranges = 1046, Fld_Check_All = 1047,
                     Fld_Only_Plane = 1048, Fld_Plane_Number = 1049, Fld_Dyn_Group = 1050,
                     Fld_Limit_Grid = 1063, Fld_Default_Limits = 1064, Fld_Dmax = 1065, Fld_Calc_Cell = 1066,
                     Fld_Version = 1180, Fld_Date = 1181;
inline constexpr int Fld_Plane_Grid = 1043;  // grid of dialog 112
inline constexpr int Fld_Dyn_Value = 1051;   // 1051 ... 1056: a, b, c, alpha, beta, gamma
inline constexpr int Fld_Dyn_Track = 1057;   // 1057 ... 1062
inline constexpr std::array<int, 6> Fld_Dyn_Fine{1507, 1508, 1510, 1509, 1511, 1512};
inline constexpr std::array<int, 6> Fld_Dyn_Left{1513, 1514, 1516, 1515, 1518, 1517};
inline constexpr std::array<int, 6> Fld_Dyn_Right{1524, 1523, 1522, 1521, 1520, 1519};

const kit::Resource_Table& Orbilat_Resources();

// ---- start-up and settings -----------------------------------------------------
struct Program_Settings {
  std::string Platform_Tag = "UNIX";
  char Path_Separator = '/';
  std::string Suite_Folder;
  std::string Start_Directory;
  std::string Last_Directory;
  std::string Job_Name;
};
extern Program_Settings Settings;

// The settings file's full path: the reader's name ("Orbl.set" on Windows)
// or the writer's ("orbl.set"); blank on Unix without HOME.
std::string Settings_Path(bool writer);
void Read_Settings();
// The working folder of the command line (a folder, or the folder of a
// job's name): "" when taken, otherwise why not (a pipe or a device, a
// folder that is not there). A name of no file is taken for its folder,
// and *note (when given) says so.
std::string Take_Argument(const std::vector<std::string>& arguments, std::string* note = nullptr);
void Open_Main_Window();
// Writes the file through the kit's save of a file read (creating
// HOME/.qds on Unix): the lines it holds beyond the writer's are kept in
// their places, another program's change since it was read is asked
// about, a failure is said in a box; then returns to the start directory.
void Write_Settings();

// What the status bar shows, parts 1 to 7 (the kit's views keep their own).
std::string Status_Text(int part);
void Put_Status(int part, const std::string& text);

// ---- the loop and the commands -----------------------------------------------------
void Run_Message_Loop();
// The loop's start (empty job, title screen, menu states), for tests that
// hand the messages over one at a time.
void Start_Loop();
void Do_Menu_Command(int command);
// The message being handled (mouse position, key state, window).
void Handle_Message(const kit::Message& m);
// The export base: the job's name, "orbilat" before any job.
std::string Export_Base();

// ---- drawing ---------------------------------------------------------------------
// Plot units per reciprocal angstrom and the plotted range, and the units of
// the drawing (x from, y from, x to, y to).
extern float Plot_Scale;
extern std::array<float, 4> Plot_Limits;
extern std::array<double, 4> Plot_Units;
extern float Symbol_Size_Drawn;

void Clear_Drawing();
void Draw_Title_Screen();
void Set_Plot_Units();
// Draws into the target selected (the main window unless a hardcopy is on).
void Draw_Reciprocal_Plane();
// Selects the main window with the plot units.
void Select_Main();
// The plotted position of a plane node (plot units).
std::array<double, 2> Node_Position(std::size_t node);
// The title text of the plane shown.
std::string Plane_Title();

void Draw_Lattice_3D();
// The lattice-view drag: the pointer in pixels, its key state (Ctrl 1,
// Shift 2, left 4, middle 8, right 16).
void Lattice_Drag(int pixel_x, int pixel_y, int keys);
void Update_View_Matrices();
extern std::array<std::array<float, 3>, 3> Data_Rotation, Cell_Rotation;

// The picked-node view: hover test and surface turn, and the drawing.
void Plane_Hover(double gx, double gy);
void Draw_Picked_Lattice(const std::array<int32_t, 3>& hkl, int mode = 0);
extern std::array<int32_t, 3> Hover_Hkl;
// The spots taken around a node (X, Y, intensity), at most 1000.
void Collect_Spots(const std::array<int32_t, 3>& hkl, std::vector<std::array<double, 3>>& spots);

// ---- dialogs -----------------------------------------------------------------------
// Modal: each returns true when cancelled.
void Edit_Resolution_Circles();
int Choose_Zone_Axis();  // -1 cancelled or too few numbers, 1 no basis, 0 done
bool Edit_Space_Group();
bool Edit_Resolution();
bool Edit_Unit_Cells();
bool Edit_XYZ_Limits();
// Modeless.
void Open_Recip_Cells_Dialog();
void Open_ED_Angles_Dialog();
void Open_Dynamic_Cell();
void Do_Field_Change(const kit::Message& m);
// The state of the dynamic-cell dialog.
struct Dynamic_Cell_State {
  std::array<float, 6> current{}, base{}, divisor{100, 100, 100, 100, 100, 100};
  std::string crystal_system;
};
extern Dynamic_Cell_State Dynamic;
void Show_About();

// The session between the start of the kit's view and its stop (for tests
// that start the view themselves): its status, 1 when the last job opened
// did not read or the last cell search could not be made.
int Run_Session(const std::vector<std::string>& arguments);

// The program on its command line: its usage and its session on the view.
extern const kit::qt::Program Windowed_Program;

}  // namespace orbilat::gui
