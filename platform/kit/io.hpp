#pragma once
// The operating-system services of the kit: programs started from an
// argument vector (never a command string, so blanks, quotes, ";" and "$"
// reach the program as written) through the view, the environment, folders
// and files (those of platform/os, which code without windows calls
// itself), help files, and the system query. Failures set the kit's last
// error (WInfoError).
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// IOsCommand flags: wait until the program ends; a console program shown
// in the terminal (Set_Terminal).
inline constexpr int Process_Wait = 2;
inline constexpr int Process_Hidden = 1;
inline constexpr int Process_Console = 4;

// Starts argv[0] (looked up on PATH) with the other words as its
// arguments. With Process_Wait it returns when the program has ended
// (the window keeps painting meanwhile); Process_Console runs it inside the
// terminal's argument vector. A program that cannot start sets Err_Command.
void IOsCommand(const std::vector<std::string>& argv, int flags = 0);
// The argument vector of a program's words on files: after the end of the
// options ("--") for a program of the suite, each as "./name" for any other,
// so that no file is taken for an option, whatever its name
// (os::Start_On_Files, which every start on files goes through).
std::vector<std::string> On_Files(std::vector<std::string> program_words,
                                  const std::vector<std::string>& files);
// The same for a program that is the suite's by its role (the map
// calculator of mapdens, whatever its path is named): its files after "--".
std::vector<std::string> Suite_Start(std::vector<std::string> program_words,
                                     const std::vector<std::string>& files);
// Where a program of the suite is: beside the running program, then on
// PATH, then in a folder of its name beside the running program's folder
// (as the build tree keeps each program); a name with a "/" is taken as a
// path. Empty when it is nowhere.
std::string Find_Suite_Program(std::string_view name);
// The path to start a program of the suite by: where Find_Suite_Program
// finds it, else its name (whose start then fails as that of any missing
// program).
std::string Suite_Program(std::string_view name);
// The folder of the running program (empty when the system does not say),
// or the folder set to stand for it (a test's stand-ins; empty: none set).
std::string Own_Folder();
void Set_Own_Folder(std::string folder);

// The exit status of the last waited program (-1 when it did not start or
// was cancelled).
int IOsCommandStatus();
// The terminal that shows console programs: its words before the program's
// ("xterm -e" by default).
void Set_Terminal(const std::vector<std::string>& prefix);
const std::vector<std::string>& Terminal();

// Opens a file with the desktop's viewer (xdg-open through an argument
// vector).
void Open_Document(std::string_view path);

void IOsVariable(std::string_view name, std::string& value);  // blank when unset
// The user's home folder and the suite's settings folder in it (HOME/.qds),
// the one place every window's settings and state files come from
// (os::Home_Folder, os::Settings_Folder): empty, *why saying so, when HOME
// is unset, empty, not absolute or no folder; the program then keeps its
// settings in memory, reading and writing no file for them.
std::string Home_Folder(std::string* why = nullptr);
std::string Settings_Folder(std::string* why = nullptr);
// A folder a settings file remembers, written on a line and read back as
// the same folder (os::Folder_Text, os::Remembered_Folder): the one way
// every window keeps its last folder.
std::string Folder_Text(std::string_view folder, std::string* why = nullptr);
std::string Remembered_Folder(std::string_view text);
void IOsDirName(std::string& folder);  // the current folder
// Changes the current folder; a folder that is not there sets Err_Dir_Change
// and leaves the current folder as it was.
void IOsDirChange(std::string_view folder);
void IOsDirMake(std::string_view folder);
// The names of the files (not folders) of a folder that match a pattern
// with "*" and "?", sorted; and their number.
void IOsDirInfo(std::string_view folder, std::string_view pattern, std::vector<std::string>& names);
int IOsDirCount(std::string_view folder, std::string_view pattern);
// Copies a file over any file of that name; deletes a file.
void IOsCopyFile(std::string_view from, std::string_view to);
void IOsDeleteFile(std::string_view file);

// The file a picture or an export of that name is written to: a name
// from the root as given, a relative one in the current folder, taken now
// (a later change of the program's folder does not move it).
std::string Picture_Path(std::string_view name);
// Says in a box (titled "Error Message") that the picture or export could
// not be written to path and why; the file of that name, if any, is as it
// was.
void Picture_Not_Written(std::string_view path, std::string_view reason);

// The file a word of the command line names: the word as it is, its
// blanks and bytes the file's; a word between double quotes (as a command
// line of another system may pass a name with blanks) names the file
// between them.
std::string Argument_File(std::string_view word);

// Why a file a program is to read (named on its command line or chosen in
// a dialog) cannot be read, "" when it can: it does not exist, it is a
// folder, it is no regular file (a pipe, which would be waited on for
// ever, or a device, read without end) or the user may not read it. The
// text names the file.
std::string Unreadable_File(std::string_view file);

// The file a program was given to start with (on its command line) could
// not be read, for the reason given (naming the file): the program shows
// it in its box, and the run ends with a status other than 0 whatever its
// session returns, the reason repeated on the standard error, where a
// shell that started the program sees it (kit::qt::Run_View). A session
// may go on after the box: another file may be opened.
void Start_File_Not_Read(std::string_view why);
// A command of the user's that the program could not carry out for want
// of what the system gives it, not by the user's choice (a save of a
// document for which no work folder can be made): said in the program's
// box, and, as a file of the command line that could not be read, it makes
// the run end with a status other than 0, its reason repeated on the
// standard error, so that a script of acts does not pass for done.
void Command_Not_Done(std::string_view why);
// The reasons given since the program's session started, of both kinds
// (kit::qt::Run_View clears them).
std::vector<std::string> Start_Files_Not_Read(bool clear = false);

// A pause of hundredths of a second while the windows stay live; at once
// where nobody watches (the headless and scripted views, a played script).
void IOsWait(int hundredths);

// The system query: the operating system ("LIN") and the path separator.
std::string IOsSystemName();
char IOsPathSeparator();

// Opens a help file: a ".chm" file opens the ".html" file of its stem; a
// file that is not there is named in a message box and sets Err_No_Help.
void WHelpFile(std::string_view file);

// A page of the suite folder ("Html/redux.html"): under the folder that
// QUANDREL names when it is set, else in the data folder of the tree the
// running program was built or installed in (data/ or share/quandrel/data/
// of a folder above it). Empty when QUANDREL is unset and no such folder
// holds the page.
std::string Suite_Page(std::string_view page);
// Opens that page with WHelpFile; without one, a message box says which
// folder was looked in and sets Err_No_Help.
void WHelpSuitePage(std::string_view page);

}  // namespace kit
