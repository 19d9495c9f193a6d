#pragma once
// The quick view: a child window for leafing through the profile files
// (.prf, .xrf) of one folder, one at a time, each labelled by its
// temperature; the file shown is drawn as a picture of its own, zoomed with
// the mouse, and copied on request into the main window's list as its
// refinement profile.
//
// The window's commands (choose a folder 40127, previous 40103, next 40131,
// to the main window 40126, close 40114) come as menu messages of the
// window; its four status texts (file and label, counter, cursor x and y)
// are kept here.
#include <array>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "plotter/profiles/profiles.hpp"

namespace plotter::window {

inline constexpr int Cmd_Quick_View = 40030;
inline constexpr int Cmd_Qv_Folder = 40127;
inline constexpr int Cmd_Qv_Previous = 40103;
inline constexpr int Cmd_Qv_Next = 40131;
inline constexpr int Cmd_Qv_To_Main = 40126;
inline constexpr int Cmd_Qv_Close = 40114;
// More files than this in a folder are refused.
inline constexpr int Qv_Max_Files = 400;

// Limits of a picture in plot units.
struct Qv_Limits {
  float xmin = 0, xmax = 1, ymin = 0, ymax = 1;
};

struct Quick_View_State {
  int window = -1;  // the child window's handle; -1 when closed
  bool open = false;
  std::string dir;
  std::vector<std::string> names;   // the readable files, in listing order
  std::vector<std::string> labels;  // their temperature labels
  int current = 0;                  // from 1; 0 none
  profiles::Plot_Profile profile;
  profiles::Plot_Profile_File file;
  Qv_Limits full, view, drawn;
  std::array<std::string, 4> status;
  // The enabled state of previous, next and copy.
  bool previous_on = false, next_on = false, copy_on = false;
  bool dragging = false;
  int drag_x0 = 0, drag_y0 = 0, drag_x1 = 0, drag_y1 = 0;  // pixels
  int bitmap = 0;
};

Quick_View_State& Quick_View();

// The label of a temperature: "   Temperature: ", kelvin (F8.2), " K -- ",
// Celsius (F8.2), " C" (40 characters).
std::string Temperature_Label(float kelvin);

// Opens the window with its start screen (menu item 40030 greyed).
void Open_QuickView_Window();
// One message of the quick-view window.
void Handle_QuickView(const kit::Message& m);
// The picture of the file shown within the limits, and the start screen.
void Plot_QuickView(const Qv_Limits& limits);
void Plot_QuickView_Start();
// Pixel of the window to plot units of the picture; false outside it.
bool Qv_Pixel_To_Plot(int px, int py, double& x, double& y);

}  // namespace plotter::window
