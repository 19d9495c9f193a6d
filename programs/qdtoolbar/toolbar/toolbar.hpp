#pragma once
// The suite toolbar's model: its settings record and settings file, the
// working directory and the job, the program launcher and every command
// that starts a program on the job. Nothing here opens a window; the
// toolbar's window (qdtoolbar/gui) calls these routines.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qdtoolbar::toolbar {

struct Tool_Entry {
  std::string label;    // at most 20 characters
  std::string program;  // at most 80 characters
};

struct Toolbar_Settings {
  std::string platform = "LINU";  // "WIND", "LINU" or "MACO"
  char separator = '/';
  std::string suite_folder;  // $QUANDREL, ending with the separator when set
  std::string dim_file;
  std::string editor_command;  // blank: the internal editor
  std::string refinement_program = "wqd2k";
  std::string vesta_program;
  std::string pdf_viewer;
  std::string ps_viewer;
  std::string last_directory;
  std::string behaviour_mode = "Expose";
  std::string console_prefix;
  bool run_densyn = false;
  bool run_plotter2006 = false;
  bool run_plotter = false;
  bool run_viewer = false;
  bool run_vesta = false;
  bool use_console_refinement = false;
  std::vector<Tool_Entry> tools;  // at most 3
  std::string settings_file;      // empty: none (no settings folder)
  std::string no_settings_file;   // why there is none
  std::string browser_command;
  std::string terminal_program;
  std::string file_manager;
  std::string help_folder;
  std::string docs_folder;
  // The job.
  std::string working_directory;  // ends with the separator once set
  std::string job_file_name;
  std::string job_code;  // blank: no job
  std::string job_type;  // at most 5 characters
  std::string data_file_name;
};

// The toolbar's one settings record.
Toolbar_Settings& Settings();

// ---- settings file (tqd.set) ----

// The platform fields from the system and $QUANDREL, then the initial
// values of every setting for the platform.
void Set_Initial_Values(std::string_view platform);
// Reads one settings file into Settings() over the values already there;
// a missing file changes nothing. Returns false when the file is there but
// cannot be read. A last directory is made the current directory.
bool Read_Settings_File(const std::string& path);
// The keys of the settings file Read_Settings_File takes, as written in
// full: a line is known by the first five letters of its key.
std::span<const std::string_view> Settings_Keywords();
// Initial values, then the settings file; help and docs folders.
void Read_Toolbar_Settings();
// The text of the settings file for the current settings, and its lines.
std::string Settings_Text(const Toolbar_Settings& s);
std::vector<std::string> Settings_Lines(const Toolbar_Settings& s);
// The key of a line of the file: the first five letters of a key the
// reader knows; blank for a comment, a blank line or a line it passes over.
std::string Settings_Key(std::string_view line);
// The current directory as the last one, as a write of the file records
// it (the window writes the file: qdtoolbar/gui/gui.hpp); one whose name no
// line can hold is not remembered (the last one stays): why, else "".
std::string Note_Last_Directory();

// ---- working directory and job ----

// The working directory as the status bar shows it: whole up to 75
// characters, else its first 5, "..." and its last 67.
std::string Shorten_Directory(std::string_view folder);
// The job from the command-line arguments (the first when there are 1 or
// 2): its folder, from start_folder (the folder the toolbar was started in;
// empty: the current one) when it is relative, becomes the working and
// current folder, whatever folder the settings remembered. Without a job
// the working folder is the current one.
void Read_Command_Line_Job(const std::vector<std::string>& args, const std::string& start_folder = {});
// The job from a path chosen in a file dialog: the folder becomes the
// working and current directory; the name is split at its last "." and the
// type is upper-cased. A path without a separator changes nothing (false).
bool Set_Job_From_Path(std::string_view path);
void Clear_Job();
// The job's file of a type (".pcr"): the job's own file when it is of that
// type (its ending in any case, blanks after the ending aside: "job.pcr "
// is the job's control file, by that name, its blank kept), else the
// code's file of that type.
std::string Job_File_Of_Type(std::string_view type);

// ---- program launcher ----

inline constexpr int Launch_Go_On = 0;
inline constexpr int Launch_Wait = 2;
inline constexpr int Launch_Wait_Hidden = 3;

// The words of a command text: split at blanks, a double-quoted part one
// word (quotes dropped). No shell meaning is given to anything.
std::vector<std::string> Split_Words(std::string_view text);
// Where a program is found: beside qdtoolbar, in the suite folder, on PATH;
// a name holding a separator is taken as a path. Empty when not found.
std::string Find_Program(std::string_view name);
// The folder of the running qdtoolbar (set by the main program).
void Set_Program_Folder(std::string folder);
bool Program_Available(std::string_view name);

struct Launch {
  std::vector<std::string> argv;
  std::string folder;  // the current directory it starts in
  int flags = 0;
};
// The argument vector of one start: windowed [program, files...]; console:
// the words of the console prefix, the program's path, the files. The
// files (the job's, which may begin with "-") follow the end of the
// options of a program of the suite, and go as "./name" to any other
// (os::Start_On_Files); with suite, after the end of the options whatever
// the program's name.
std::vector<std::string> Launch_Argv(std::string_view program, const std::vector<std::string>& args,
                                     bool console, bool suite = false);
// Starts a program (an empty name starts nothing) in the current directory,
// through the start routine of platform/os (the window sets its view's).
// Flags 2 and 3 wait for its end with its standard input closed.
void Launch_Program(std::string_view program, int flags, const std::vector<std::string>& args = {},
                    bool console = false);
// Launch_Program of the refinement program of the settings, a program of
// the suite whatever its name ("Wqd2k"): its words after the end of its
// options.
void Launch_Refinement(std::string_view program, int flags, const std::vector<std::string>& args = {},
                       bool console = false);
// Starts an argument vector as it is (an empty one starts nothing), in the
// current directory, recorded as Launch_Program's starts are.
void Start_Argv(const std::vector<std::string>& argv, int flags);
// Every start since the last Clear_Launches, in order (what the tests and
// the example read).
const std::vector<Launch>& Launches();
void Clear_Launches();

// ---- job viewers and follow-ups ----

bool File_Exists(const std::string& name);
// The menu marker: true from a menu command (reports and opens bare when no
// file is found), false after a refinement (silent).
void Run_Plotter_On_Job(bool menu);
void Run_Plotter2006_On_Job(bool menu);
void Run_Viewer_On_Job(bool menu);
void Run_Map_Program_On_Job(bool menu);
void Run_VESTA_On_Job(bool menu);
void Run_Map_Calculator_On_Job();
void Run_Follow_Ups();

// ---- refinement run ----

// Asks for a data file; returns false when cancelled. The window sets the
// kit's file dialog; tests set their own.
using Data_File_Chooser = bool (*)(std::string& path);
void Set_Data_File_Chooser(Data_File_Chooser chooser);
// Whether the control file names its own data (NPATT, or a job type
// beyond +-1 after "!Job") in its first five lines.
bool Control_File_Declares_Data(const std::string& pcr);
void Run_Refinement_Job();

// ---- launch commands ----

// Messages of the commands (boxes in the window, a list in tests).
using Message_Sink = void (*)(std::string_view title, std::string_view text);
void Set_Message_Sink(Message_Sink sink);
// The program a launch command starts (for its availability), empty for a
// command that starts none of its own.
std::string Command_Program(int command);
// Carries out a program-launch command; returns false for a command it
// does not know. *refresh tells whether the file-type menu is refreshed.
bool Run_Launch_Command(int command, bool* refresh = nullptr);

// ---- browser, script runner and help documents ----

// The makers' web site, before the paths of the web pages.
inline constexpr const char* Web_Site = "https://www.quandrel.org";

// Starts the browser setting's words with the file or address as one more
// argument (a file as the other starts give it, an address as it is); a
// blank setting starts nothing.
void Open_In_Browser(std::string_view target);
// The argument vector of "Run a Script": the console prefix's words, then
// the name as one argument (a bare name of a file in the current folder as
// "./name"). Empty when both are blank.
std::vector<std::string> Script_Argv(std::string_view name);
// Starts it in the current (working) directory, without waiting.
void Run_Script(std::string_view name);

// How a help command opens its document: the kit's document viewer, the
// same after a trace line "WHelpfile: <path>" on the standard output, the
// text editor, or the browser.
enum class Help_Route { Kit, Opener, Editor, Browser };
struct Help_Target {
  std::string path;
  Help_Route route = Help_Route::Kit;
};
// The document of a command of the Help menu for the settings' platform
// and folders; false for a command that is none of them.
bool Help_Document(int command, Help_Target& target);
// Every command of the Help menu that has a document (About aside).
const std::vector<int>& Help_Commands();
// Opens a document of the kit, opener or browser route: an HTML page in
// the browser setting, a PDF file in the PDF viewer setting, and either of
// them, when its setting is blank, or any other document by the document
// opener. The editor route is the window's.
void Open_Help(const Help_Target& target);
// The document opener: the window sets its view's help call; without one
// the desktop's viewer ("xdg-open") is started on the file.
using Document_Opener = void (*)(const std::string& path);
void Set_Document_Opener(Document_Opener opener);

}  // namespace qdtoolbar::toolbar

namespace qdtoolbar::toolbar {

// ---- the refinement program's dimension file (quandrel.dim) ----

struct Dimensions {
  std::vector<std::string> lines;             // every line of the file
  int values[4] = {50000, 20000, 300, 2000};  // MaxPOINT, MaxREFLX, MaxPARAM, MaxOVERL
  double factor = 0.7;                        // the window-size factor ("shorten")
  int factor_line = -1;                       // its line (from 0), -1 when none
  // A value that is not wholly a number: its file, line and text, and the
  // standard value shown in its place.
  std::vector<std::string> unread;
};
// Reads the file; a missing file or one of fewer than 4 lines gives the
// standard five lines and values, a value that does not read its standard
// one (named in unread).
Dimensions Read_Dimensions(const std::string& path);
// The lines with new values put in their fields. A line without room for
// its number is kept as it was and named in *kept ("line 3").
std::vector<std::string> Dimension_Lines(const Dimensions& d, const int values[4], double factor,
                                         std::vector<std::string>* kept);
// Writes lines through a temporary renamed over the file; an empty text or
// the reason it failed.
std::string Write_Lines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace qdtoolbar::toolbar
