#pragma once
// The windowed map program: its shell (the files of the command line and
// of File Open, the calculator run, the listing, help) and the map window
// (view modes, sections, layers, atoms, legends, colours, the view
// dialogs, printing and the exports). The view itself, free of the kit, is
// maps/view.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "maps/map_files/binary_map.hpp"
#include "maps/map_files/control.hpp"
#include "maps/view/view.hpp"
#include "platform/kit/qt/program.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/saves.hpp"
#include "platform/kit/scripted.hpp"

namespace mapdens::gui {

// The size the main window opens with.
inline constexpr int Window_Width = 900, Window_Height = 720;

// Menus and toolbars: the main window's, and the map window's (its menu
// numbered as its first toolbar, the second toolbar beside it).
inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int Map_Menu = 30102;
inline constexpr int Map_Settings_Toolbar = 30103;

// Shell commands.
inline constexpr int Cmd_Exit = 40007;
inline constexpr int Cmd_Open = 40026;
inline constexpr int Cmd_Save = 40027;
inline constexpr int Cmd_Print_File = 40028;
inline constexpr int Cmd_Densyn = 40005;
inline constexpr int Cmd_Output = 40008;
inline constexpr int Cmd_Plot = 40022;
inline constexpr int Cmd_Help = 40029;
inline constexpr int Cmd_About = 40016;
inline constexpr int Cmd_Quit = 40024;
inline constexpr int Popup_File = 40001;
inline constexpr int Popup_Calculations = 40021;

// Map window commands.
inline constexpr int Cmd_Background = 40002;
inline constexpr int Cmd_Foreground = 40003;
inline constexpr int Cmd_Animate = 40004;
inline constexpr int Cmd_Pointer = 40030;
inline constexpr int Cmd_Atoms = 40032;
inline constexpr int Cmd_Map_Exit = 40033;
inline constexpr int Cmd_Axis = 40034;
inline constexpr int Cmd_Limits = 40035;
inline constexpr int Cmd_Layer_Up = 40036;
inline constexpr int Cmd_Layer_Down = 40037;
inline constexpr int Cmd_Plane = 40038;
inline constexpr int Cmd_Perspective = 40006;  // never enabled
inline constexpr int Cmd_Print = 40040;
inline constexpr int Cmd_Metafile = 40041;
inline constexpr int Cmd_PostScript = 40042;
inline constexpr int Cmd_Ascii = 40043;
inline constexpr int Cmd_Reset = 40044;
inline constexpr int Cmd_Levels = 40047;
inline constexpr int Cmd_Add_Layers = 40048;
inline constexpr int Cmd_Legends = 40049;
inline constexpr int Cmd_Contour = 40072;
inline constexpr int Cmd_Fill = 40074;
inline constexpr int Cmd_Contour3D = 40075;
inline constexpr int Cmd_Isosurface = 40076;

// Dialogs and their fields.
inline constexpr int Plane_Dialog = 101;
inline constexpr int Plane_P1 = 1095, Plane_P2 = 1096, Plane_P3 = 1097, Plane_Radius = 1059;
inline constexpr int Running_Dialog = 107;
inline constexpr int About_Dialog = 113, About_Date = 1058, About_Version = 1033;
inline constexpr int Add_Layers_Dialog = 108;
inline constexpr int Add_From = 1115, Add_To = 1173, Add_Sum_All = 1098, Add_Sum_Positive = 1099,
                     Add_Sum_Negative = 1100;
inline constexpr int Limits_Dialog = 110;
inline constexpr int Limit_X_Min = 1071, Limit_Y_Min = 1072, Limit_Z_Min = 1073, Limit_X_Max = 1074,
                     Limit_Y_Max = 1075, Limit_Z_Max = 1076;
inline constexpr int Levels_Dialog = 114;
inline constexpr int Level_Count_Field = 1088, Level_Min_Field = 1089, Level_Max_Field = 1090,
                     Level_Density = 1179, Level_Sigma = 1180, Level_Increment = 1183,
                     Level_Colours_Button = 1243, Level_Style_Button = 1244;
// The level colours: the set radio group, then a swatch per level (a push
// button painted in the level's user colour).
inline constexpr int Colours_Dialog = 112;
inline constexpr int Colours_Set_1 = 1198, Colours_Set_2 = 1221, Colours_Set_User = 1242, First_Swatch = 1222;
// The level line styles.
inline constexpr int Style_Dialog = 117;
inline constexpr int Style_Level = 1246, Style_Width = 1245, Style_Solid = 1247, Style_Dots = 1248,
                     Style_Dashes = 1249, Style_Dot_Dash = 1250, Style_Finish = 1254;
inline constexpr int Iso_Level_Dialog = 120;
inline constexpr int Iso_Level_Field = 1256;
inline constexpr int Iso_Limits_Dialog = 121;
inline constexpr int Iso_Range = 1260, Iso_X = 1261, Iso_Y = 1262, Iso_Z = 1263;

// The Input Data dialog: its tab control, title field and pages (a page's
// number is its tab's), and the fields of each page.
inline constexpr int Cmd_New = 40025;
inline constexpr int Cmd_Title = 40010;
inline constexpr int Popup_Edit = 40011;
inline constexpr int Input_Dialog = 116;
inline constexpr int Input_Tab = 1002, Title_Field = 1147;
inline constexpr int Tab_Files = 102, Tab_Cell = 103, Tab_Group = 104, Tab_Lists = 105, Tab_Fourier = 106,
                     Tab_Peaks = 109, Tab_Reflections = 115, Tab_Atoms = 118;
// The Edit commands and the tab each opens.
inline constexpr std::array<std::array<int, 2>, 8> Edit_Commands = {{{40017, Tab_Files},
                                                                     {40013, Tab_Cell},
                                                                     {40014, Tab_Group},
                                                                     {40009, Tab_Atoms},
                                                                     {40019, Tab_Lists},
                                                                     {40015, Tab_Fourier},
                                                                     {40012, Tab_Reflections},
                                                                     {40020, Tab_Peaks}}};
inline constexpr int Code_Field = 1028, Work_Dir_Field = 1078, Work_Dir_Change = 1082, Output_Field = 1049,
                     Binary_Check = 1063;
inline constexpr std::array<int, 6> Cell_Fields = {1008, 1009, 1010, 1011, 1012, 1013};
inline constexpr int Group_By_Number = 1021, Group_By_HM = 1022, Group_By_Hall = 1023, Group_Number = 1020,
                     Group_HM_List = 1017, Group_Hall_List = 1018;
inline constexpr int Fourier_Kind = 1016, F000_Field = 1014, Scale_Field = 1015, Grid_Automatic = 1019,
                     Grid_User = 1024;
inline constexpr std::array<int, 3> Grid_Fields = {1025, 1026, 1027};
inline constexpr int Atoms_None = 1003, Atoms_File = 1004, Atoms_List = 1005, Atom_File_Field = 1006,
                     Atom_Browse = 1271, Atom_Count = 1268, Atom_Grid = 1007;
inline constexpr int Refl_File_Field = 1050, Refl_Browse = 1272;
inline constexpr std::array<int, 9> Column_Fields = {1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137};
inline constexpr int S_Min_Field = 1077, S_Max_Field = 1149, Sigma_Field = 1150;
inline constexpr int Peaks_Check = 1031, Peaks_Count = 1030, Peaks_File_Field = 1123;
inline constexpr int List_Atoms_Check = 1064, List_Geometry_Check = 1118;
inline constexpr std::array<int, 3> List_Fields = {1119, 1122, 1126};

const kit::Resource_Table& Mapdens_Resources();

// The program state.
struct Mapdens_State {
  std::string work_dir, code_name, control_file, binary_file, ascii_file, output_file;
  int file_kind = -1;  // 0 control file, 1 binary map, 2 .asc, 3 .map
  bool error_flag = false, cancelled = false, modified = false, settings_changed = false, run_ok = false;
  bool map_loaded = false;
  maps::map_files::Fourier_Control control;
  // The control file as read or last written, for a save that keeps its
  // lines and asks before writing over what another program wrote since.
  kit::Text_File control_text;
  maps::map_files::Fourier_Map map;
  maps::view::Map_View view;
  int background = 0, foreground = 0xFFFFFF;  // packed colours
  int bitmap = 0;
  int view_window = -1;
  int pictures = 0;               // pictures drawn since start
  std::string densyn = "densyn";  // the calculator: beside mapdens, else on PATH
  std::string browser;            // kept in the settings
  std::string program;            // the program's own path
  std::string start_date;         // "Date: " and the day of the start, for the status bar
  // The picture of -grab=, saved when the map window is left (the windows
  // as the user saw them; on the scripted view, the map's picture).
  std::string grab;
  bool grab_scripted = false;
  bool grab_failed = false, grab_saved = false;
};
Mapdens_State& State();

// The kind of a file from the text after its name's last dot (-1 unknown).
int File_Kind_Of(std::string_view name);
// The name with what follows its last dot replaced by ext (".ext"
// appended when it has none).
std::string With_Extension(std::string_view name, std::string_view ext);
// The hardcopy size that keeps the window's shape inside dw x dh.
std::array<int, 2> Hardcopy_Size(int width, int height, int dw, int dh);

// Hardcopies of a dark background (packed at most 0x3D3D3C) exchange
// black and white: a colour whose three parts are all below 10, or all 246
// or above, is printed as 255 minus each part; others print unchanged.
bool Swaps_Black_White(int background);
int Hardcopy_Colour(int packed);

// The Input Data dialog: tab 0 for New (every page at its start values),
// -1 for the Title command, else the page to open on (current values).
// True after OK with the values read back; false when cancelled.
bool Input_Data_Dialog(int tab);
// The error of the field reads since the last check (cleared): empty when
// they read, else the message, with the field whose number was refused
// named on the line after it.
std::string Fields_Error(std::string_view message);
// New: the dialog, then the control file written under the code name.
bool New_Control_File();

// The start screen of the main window: the program's name and what it is
// for, in blue on white.
void Draw_Start_Screen();

// Opens a file of any kind (a control file, binary, ASCII or MAP map); a
// name in another folder is opened there. False (error box shown) when it
// cannot be read.
bool Open_File(const std::string& path);
// Writes the control values to file through the kit's save (the lines of
// the file read that no edit touched as read; a question first over an
// outside change); false, said in a box or cancelled, when nothing was
// written.
bool Write_Control(Mapdens_State& s, const std::string& file);
// Runs the calculator on the control file and reads the map it wrote.
bool Run_Densyn();

// Draws the current view into the current target of width x height
// pixels; a hardcopy's black and white exchanged when asked.
void Draw_View(int width, int height, bool swap_black_white = false);
// Draws the view into the map bitmap and puts it into the main window.
void Redraw();
// One command of the map window; false for the exit.
bool Map_Command(int command);
// Runs the map window until its exit.
void Run_Map_Window();
// The help page: Html/densyn.html under the suite folder (QUANDREL) when it
// is set, else in the data folder of the tree the program was built or
// installed in (os::Suite_Folder_Holding), never one of the working folder.
std::string Help_File();

// The last working folder, kept under HOME: read at a start without a
// file (the LastDirectory line of the toolbar's .qds/tqd.set, else the
// line of .mapdens_dir), written to .mapdens_dir at every orderly exit.
// Without HOME nothing is read or written; a folder that is not there is
// passed over. Read gives the folder changed to (blank: none).
std::string Read_Last_Directory();
bool Write_Last_Directory();

// The program on the view in force, on the map or control file of its
// argument (if any): 0 after Exit or the close box, 1 when the picture of
// -grab= could not be saved.
int Run_Session(const kit::qt::View_Start& start);

// The program on its command line: its usage and its session on the view.
extern const kit::qt::Program Windowed_Program;

}  // namespace mapdens::gui
