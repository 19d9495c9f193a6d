#pragma once
// The generic-graphs window: a child window of the main window with its own
// message loop, showing the chart of the state (gdf.hpp) as lines or
// scatter, a histogram, a polar or a pie chart, and writing it to
// PostScript or to a metafile. Its commands (40195 ... 40206) stand in its
// own menu bar and toolbar and come to its loop while it runs.
#include <optional>
#include <string>

#include "platform/kit/windows.hpp"

namespace plotter::charts {

// The window's commands.
inline constexpr int Cmd_Open = 40200, Cmd_Reload = 40198, Cmd_Close = 40203, Cmd_Print = 40201,
                     Cmd_Export_Ps = 40195, Cmd_Export_Emf = 40196, Cmd_Exit = 40205, Cmd_Preferences = 40206;
// The main window's commands that open it.
inline constexpr int Cmd_Generic_Graphs = 40179, Cmd_View_Sequential = 40155;

// Opens the window and runs its loop until Exit or its close box. Without
// open_now the start screen is drawn; open_now true asks for a file at
// once; false draws nothing until the first expose.
void Generic_Graphics_Window(std::optional<bool> open_now = std::nullopt);
// How the window opens: its size, style, menu and toolbar.
kit::Child_Options Generic_Window_Options();
// The main window's commands that open the window (true when it was one):
// after the menu's, the main window is drawn again. The window's own
// commands chosen while it is closed are taken and do nothing.
bool Generic_Graphs_Command(int command);
// One command of the window: 0, 1 when a file command failed or was
// cancelled, -1 after Exit.
int Ihand_Generic_Graphics(int command);
// The Open command: 0 when a file was read.
int Open_Generic_File();
// Reads the file named by its extension (.gdf or .seq, in any case): 0, or
// 1 after the box naming the fault or a cancelled choice. reread false
// shows the choices of the .seq file read last again without reading it.
int Read_Generic_File(const std::string& file, bool reread = true);
// A sequential-refinement file read (reread) and its quantities chosen in
// the dialog: 0 when the curves were made.
int Read_Seq_File(const std::string& file, bool reread);

void Draw_Generic_Graphics();
void Draw_Generic_Start_Screen();

// The charts, drawn into the current target.
void Plot_XY_Chart();
void Plot_Histogram_Chart();
void Plot_Polar_Chart();
void Plot_Pie_Chart();

// The chart written to a file of the kind ("ps" or "emf", the metafile
// being the kit's SVG) named in a save dialog, or printed. Export returns
// the file written ("" when none).
std::string Export_Generic_Graphics(const std::string& kind);
void Print_Generic_Graphics();

}  // namespace plotter::charts
