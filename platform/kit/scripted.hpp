#pragma once
// The scripted view: the user's part is a script of acts, played one at a
// time whenever the program waits for a message (WMessage), a chooser or a
// message box; every act and answer goes into a transcript. Nothing is
// shown. Windows, editors and the log are the headless backend's. The Qt
// view plays the same scripts through its widgets (platform/qt).
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/kit/message_box.hpp"

namespace kit::scripted {

enum class Act_Kind {
  Press,        // a push button
  Type,         // text into a field
  Tick,         // a check box or radio button
  Choose,       // an option of a combo box or list, a tab page, a trackbar value, a tree item
  Expand,       // a tree item expanded or collapsed (value: its number, text empty: collapsed)
  Enter,        // the focus into a field
  Tab,          // Tab: the focus into the next field
  Select,       // a block of grid cells
  Type_Cell,    // text into a grid cell
  Tick_Cell,    // a grid check box
  Choose_Cell,  // an option of a grid cell menu
  Menu,         // a menu command
  Mouse,        // a mouse message (value: its type)
  Close,        // the close box of the dialog shown or of the main window
  Timer,        // the repeating timer expires
  File,         // the answer of a file or folder chooser (blank text: cancelled)
  Colour,       // the answer of the colour chooser (value -1: cancelled)
  Box,          // the button that closes the next message box
  Edit,         // a line typed at the end of the editor opened last
  Edit_Save,    // that editor's File > Save
  Edit_Close,   // the close box of that editor's window
};

// An act on the current dialog. Cells are given column first.
struct Act {
  Act_Kind kind = Act_Kind::Press;
  int field = 0;
  int column = 0, row = 0, column2 = 0, row2 = 0;
  std::string text;
  int value = 0;
  Button button = Button::None;
  int line = 0;  // the line of the script file that gave it (0: none)
};

Act Press(int button);
Act Type(int field, std::string text);
Act Tick(int field, bool ticked = true);
Act Choose(int field, int option);
Act Expand(int tree, int item, bool expanded = true);
Act Enter(int field);
Act Tab();
Act Select(int grid, int column1, int row1, int column2, int row2);
Act Type_Cell(int grid, int column, int row, std::string text);
Act Tick_Cell(int grid, int column, int row, bool ticked = true);
Act Choose_Cell(int grid, int column, int row, int option);
Act Menu(int command);
Act Mouse(int type, int button, int x, int y);
Act Close();
Act Timer_Tick();
Act Answer_File(std::string name);  // blank: cancel
Act Answer_Colour(int rgb);         // -1: cancel
Act Answer_Box(Button button);
Act Edit(std::string line);
Act Edit_Save();
Act Edit_Close();

// Sets the scripted backend with this script and an empty transcript.
void Start(std::vector<Act> script);
// The same for a program run on the scripted view (-scripted), without a
// window: each message box is printed on the standard output as its window
// would show it, and a program it would start without waiting for it (a
// plotter, a viewer) is named there and not started; a document it opens
// is opened as on every view.
void Start_Program_Run(std::vector<Act> script);
// The script and an empty transcript, for a view that plays it itself.
void Set_Script(std::vector<Act> script);
// Stand-ins for the start of programs and the opening of documents that
// Start puts in the view from now on (nullptr: the headless ones, which
// really start them), for tests of programs that start the view
// themselves.
using Run_Program = int (*)(const std::vector<std::string>& argv, bool wait);
using Open_Document = bool (*)(const std::string& path);
void Set_Stand_Ins(Run_Program run_program, Open_Document open_document);
// A test's routine run before user act k is played (k counted from 1, as
// Acts_Played counts), as another program acting meanwhile would: a file
// changed on disk between the acts. Stop clears it.
void Set_Before_Act(std::function<void(int act)> before);
// For a view that plays the script through its own widgets (the Qt view):
// called before each user act it plays, it runs that routine and counts
// the act, as the scripted view does.
void Before_User_Act();
// Back to the headless backend (the transcript stays readable).
void Stop();

// Whether a user act that cannot be played (a button, field, option, cell
// or command that is not there or not enabled, a value the field refuses)
// stops the script (the answers of choosers and boxes are not user acts: one
// for a box the view did not show, a box only a window shows, is passed
// over, and a box takes its default for one it does not offer): the acts
// after it are dropped
// and the act is kept with its reason, so that the acts after it never
// land on another dialog, page or item than their author meant. A
// program's run from a script file stops so; tests that play refused acts
// on purpose leave it off (Set_Script turns it off).
void Stop_At_Unplayed_Acts(bool on);
struct Unplayed_Act {
  bool stopped = false;
  Act act;
  std::string why;
};
// The act that stopped the script (stopped false while none did).
const Unplayed_Act& Stopped_At();
// Stops the script at act a when unplayed acts stop it (the rest of the
// script dropped, the stop noted in the transcript); true when it did.
bool Stop_At(const Act& a, std::string why);
// The stop as a user reads it: the script file, the act's line and the act.
std::string Stop_Text(const std::string& script_file);

// The choosers of files and folders shown since the start, in order: each
// one's title and the name it proposed (Chooser_Start_Of; blank: none).
struct Chooser {
  std::string title, proposed;
};
const std::vector<Chooser>& Choosers();

// The acts not played yet, and the transcript: one line an act or answer
// ("press 1002", "type 1009 \"scan\"", "refused tick 1017", "file
// \"/x/job.pcr\"", "box \"Error Message\": OK"), and "end" each time the
// script had run out and the reader's loop was ended.
std::deque<Act>& Script();
const std::vector<std::string>& Transcript();
void Note(std::string line);

// What the program did in answer to the acts: every call it made of the
// view (a message box, a chooser, a dialog shown or changed, a window
// opened, closed or chosen, an editor, a status text, a menu item's state,
// a toolbar, a timer, a program started or a document opened, a picture
// drawn in a window or through OpenGL), numbered by the act it followed:
// 0 before the first act, k from the playing of user act k (counted from
// 1; the answers of choosers and boxes are not counted) until the next is
// played, and one number more once the script has run out. Queries (the
// screen's size, an editor's length), the pointer's shape, pauses and the
// model's own echo of an act are no activity. A call repeated at once is
// kept once.
struct Activity {
  int act = 0;
  std::string what;  // "box \"Error\"", "dialog 1002 shown or changed", "drawing in window 0", ...
};
const std::vector<Activity>& Activities();
// What happened after user act k (its activity), in order.
std::vector<std::string> Activity_Of(int act);
// The user acts played so far (and one more once the script ran out).
int Acts_Played();
// Notes activity of the program for the act being played (a stand-in
// backend entry set over the scripted one notes its own).
void Note_Activity(std::string what);

// Reads a script file of user acts, one a line: "mouse <type> <button> <x>
// <y>", "press <button>", "tick <field> [0|1]", "menu <command>", "timer",
// "close", "file <name>" (a chooser's answer; "file" alone or "file -"
// cancels),
// "colour <rgb>" (the colour chooser's answer), "box <ok|cancel|yes|no>",
// in the editor opened last "edit <text>" (a line typed at its end),
// "edit-save" and "edit-close" (its window's close box),
// "type <field> <text>", "choose <field> <option>", and on a grid's cell
// (column, row) "cell <grid> <column> <row> <text>", "tick-cell <grid>
// <column> <row> [0|1]" and "choose-cell <grid> <column> <row> <option>";
// blank lines and lines
// starting with "#" are skipped. A line it cannot read is named in error
// (file, line) and ends the reading.
bool Read_Script(const std::string& path, std::vector<Act>& acts, std::string& error);

// The line of an act in the transcript.
std::string Describe(const Act& act);
// Plays a user act on the current dialog of the model, as the scripted
// view does: false when the act is refused.
bool Play_On_Model(const Act& act);
// The answer acts (File, Colour, Box) that the next chooser or box takes.
bool Is_Answer(const Act& act);

}  // namespace kit::scripted
