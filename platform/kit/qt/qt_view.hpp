#pragma once
// The Qt 6 Widgets view of the kit: the main window with its menu,
// toolbar and status bar, child windows with their editors, every dialog
// of the model as a QDialog (grids as QTableWidget), the choosers and the
// message boxes. WMessage runs a nested event loop until the model's queue
// holds a message. Only windowed programs link this view; the kit calls
// stay those of platform/kit.
//
// A script (the scripted view's acts) may stand in for the user: each act
// is then played through the widgets (a button clicked, a line edited, a
// cell changed, a chooser answered), so that the scripted view and this
// one can be run through the same cases.
#include <string>
#include <vector>

#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"

class QWidget;

namespace kit::qt {

// Makes the Qt application when there is none and sets this view for the
// user at the screen.
void Start();
// The same with a script of user acts standing in for the user; once it
// has run out, every loop is ended as on the headless backend and every
// box closed with its default button.
void Start(std::vector<scripted::Act> script);
// Closes every window of the view and sets the headless backend again.
void Stop();

// The start of a windowed program: the windowless scripted view with the
// acts of a script file (scripted; a program run, see
// scripted::Start_Program_Run), this view with them standing in for the
// user, or this view for the user at the screen (no script). False, with
// the script's error, when the file cannot be read.
bool Start_View(const std::string& script, bool scripted, std::string& error);
// Whether the OpenGL surfaces of the view share one set of display lists
// (the default), for the start that makes the program's application. A
// program that draws no OpenGL says no, and its start makes no OpenGL
// context.
void Share_OpenGL_Contexts(bool share);
// The picture of -grab= on this view, saved in file: the windows a user
// sees (the main window, child windows and the dialogs over them, where
// they stand), taken when the script has run out, or by Take_Grab.
void Set_Grab(const std::string& file);
// The text the name field of the last file chooser a script answered
// showed when it was answered (for tests of what a chooser proposes).
std::string Chooser_Name_Shown();
// Takes the picture now unless it was taken; whether it was saved (and
// *reason, when given, why not).
bool Take_Grab(std::string* reason = nullptr);
// Serves the window system until the window w is on the display and a
// window manager has done placing, stacking and focusing it, as the
// picture waits for its windows (for tests of what the screen shows).
void Wait_Until_Settled(QWidget* w);
// Ends the view Start_View started.
void Stop_View(bool scripted);

// The widget showing a dialog of the model and the one showing one of its
// fields (nullptr when none), for tests of what is shown.
QWidget* Dialog_Widget(int dialog);
QWidget* Field_Widget(int dialog, int field);
// The main window (nullptr before WindowOpen).
QWidget* Main_Window_Widget();
// A child window's frame and its drawing pane (nullptr for an unknown one).
// The main window's client area is the drawing pane of window 0 (the
// graphics target of IGrSelect(Target_Window, 0)) until WindowSplit fills
// it with panes.
QWidget* Window_Widget(int window);
QWidget* Drawing_Widget(int window);

// The output of the programs started and waited for, as it came.
const std::string& Command_Output();

// The layout of a shown dialog, for the layout check: each control's box
// in the dialog's pixels and the width its text needs.
struct Control_Box {
  int id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int text_width = 0;  // the width the caption needs (0: no caption)
  bool group = false;  // a group box, which holds others
};
std::vector<Control_Box> Layout_Of(int dialog, int& width, int& height);

// Loads and shows every dialog of a table in turn and returns what is wrong
// with its layout, a line a fault: a control outside the dialog, two
// controls (other than a group box and what it holds) overlapping, a
// caption wider than its control. The table is in use afterwards.
std::vector<std::string> Layout_Faults(const Resource_Table& table);

}  // namespace kit::qt
