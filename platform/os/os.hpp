#pragma once
// The operating-system services a program needs without windows: programs
// started from an argument vector (never a command string, so blanks,
// quotes, ";" and "$" reach the program as written), the environment, the
// current folder, the files of a folder, and where the suite's programs
// are. The kit's io (platform/kit/io.hpp) offers them to windowed code.
#include <string>
#include <string_view>
#include <vector>

namespace os {

// Starts argv[0] (looked up on PATH, as Find_On_Path finds it) with the other words as its
// arguments, its standard input the empty /dev/null so that a wait for a
// key sees the end of the input. Waited for: the exit status (-1 when it
// could not start or did not exit); otherwise 0 once started (-1 when it
// could not start), the child reaped at a later start.
int Spawn(const std::vector<std::string>& argv, bool wait);

// The routine Start goes through: Spawn until a program sets another (a
// windowed program its view's start, which keeps the windows painting
// while it waits; a test a recorder). nullptr restores Spawn.
using Start_Routine = int (*)(const std::vector<std::string>& argv, bool wait);
void Set_Start_Routine(Start_Routine routine);
// Starts a program through the routine set; results as for Spawn.
int Start(const std::vector<std::string>& argv, bool wait);

// Every program of the suite takes "--" as the end of its options: the
// words after it are its plain arguments (files), even one beginning with
// "-". A start of a program of the suite passes its files after it.
inline constexpr std::string_view End_Of_Options = "--";
// The argument vector of a start of a program of the suite: the program
// (and the options given with it), the end of the options, the files. No
// file is taken for an option, whatever its name.
std::vector<std::string> Suite_Start(std::vector<std::string> program_and_options,
                                     const std::vector<std::string>& files);
// A file as an argument of a program that is not the suite's (an editor, a
// browser, the desktop's opener), which may know no end of options: a name
// from the root, or one beginning with ".", as given; any other relative
// name as "./name", so that "-x.pcr" is never read as an option.
std::string File_Argument(std::string_view name);
// The argument vector of a start of such a program: its words (a setting
// such as "open -e"), then each file as File_Argument gives it.
std::vector<std::string> Outside_Start(std::vector<std::string> program_words,
                                       const std::vector<std::string>& files);

// The programs of the suite, by their file names.
const std::vector<std::string_view>& Suite_Program_Names();
// Whether a program's path or name is one of the suite's (by its file name).
bool Is_Suite_Program(std::string_view program);
// The argument vector of a start on files: the program's words (its path
// first, then the words of its setting or its options), then the files:
// after the end of the options for a program of the suite (Suite_Start),
// each as File_Argument gives it for any other (Outside_Start). The one
// routine every start of a program on files goes through.
std::vector<std::string> Start_On_Files(std::vector<std::string> program_words,
                                        const std::vector<std::string>& files);

// A page of the suite's data folder ("Html/redux.html"): under the folder
// that QUANDREL names when it is set (blanks around it and separators after
// it dropped), else in the data folder of the tree the running program was
// built or installed in (data/ or share/quandrel/data/ of a folder above
// it). Never a page of the current folder found by its bare relative name:
// empty when QUANDREL is unset and no such folder holds the page.
std::string Suite_Page(std::string_view page);

// The suite's data folder that holds the folder sub ("Html", "Docs"), as
// Suite_Page finds a page: the folder QUANDREL names when it is set, else
// the first data/ or share/quandrel/data/ above the running program that
// holds sub; else the installed one beside the program
// (<prefix>/share/quandrel/data), which a message may name as the place
// looked in. Ends with "/"; never empty nor the current folder's bare
// relative name, unless QUANDREL names one.
std::string Suite_Folder_Holding(std::string_view sub);

// The words of a command line as a user types it into a setting (an editor,
// a browser, a console prefix): blanks separate them, a part between double
// quotes is one word with its blanks, the quotes themselves go.
std::vector<std::string> Command_Words(std::string_view command);

// The value of an environment variable; empty when it is unset.
std::string Variable(std::string_view name);

// The folder of that name opened as it is now (an O_PATH descriptor, the
// caller's to close), relative to the current folder: each part of its
// path opened in turn, never through a link but the links this user or the
// superuser owns, which are followed; a folder reached through a link
// another user made (who may point it anywhere, at any time) is refused
// (EPERM, *why saying so). -1 and errno set when it cannot be opened.
int Open_Folder(std::string_view folder, std::string* why = nullptr);

// The current folder; false (folder empty) when the system does not say,
// as for a folder whose path from the root is longer than the system
// names (Longest_Path): the system is asked once, never each folder above
// it walked through to spell it. The folder is held under that name from
// then on: a change to a folder of that name goes back to it, wherever the
// name leads since.
bool Current_Folder(std::string& folder);
// The longest name of a file the system takes (PATH_MAX less the end of
// the text).
inline constexpr std::size_t Longest_Path = 4095;
// Why a file of that name cannot be used by its path from the root, which
// is how the suite keeps the files it reads and writes: that path (the
// current folder's and the name, for a relative name) is longer than
// Longest_Path, the name too ("its path from the root is longer than the
// 4095 characters the system takes"). Empty when it can.
std::string Path_Refusal(std::string_view name);
// Makes the folder current (one held by Current_Folder, or the folder the
// name leads to as Open_Folder opens it); false, the current folder
// unchanged, when it is not a folder or cannot be entered.
bool Change_Folder(std::string_view folder);
// Makes a folder and the folders above it; false when that fails.
bool Make_Folder(std::string_view folder);

// A name against a pattern with "*" (any run of characters) and "?" (any
// one character).
bool Matches(std::string_view name, std::string_view pattern);
// The names of the files (not folders) of a folder (empty: the current one)
// that match the pattern, sorted; false when the folder cannot be read.
bool List_Files(std::string_view folder, std::string_view pattern, std::vector<std::string>& names);

// A regular file the user may run.
bool Is_Executable(const std::string& path);
// The folder of the running program (empty when the system does not say),
// or the folder set to stand for it (a test's stand-ins; empty: none set).
std::string Own_Folder();
void Set_Own_Folder(std::string folder);
// Where a program of the suite is: beside the running program, then on
// PATH, then in a folder of its name beside the running program's folder
// (as the build tree keeps each program); a name with a "/" is taken as a
// path. Empty when it is nowhere.
std::string Find_Suite_Program(std::string_view name);
// Where a program named bare is on PATH: the first folder of PATH named
// from the root that holds it as a program the user may run. An entry that
// is empty or relative stands for a folder that moves with the current
// one (a job's folder) and is passed over, so that no file a job's folder
// holds is ever started for its name. A name with a "/" is taken as a
// path. Empty when it is nowhere.
std::string Find_On_Path(std::string_view name);

// The temporary folder: $TMPDIR when it is set and not empty, else /tmp.
// Empty, *why when given saying which folder and why, when it cannot be
// used: its name is not absolute, holds a control character (a line end)
// or is too long for a name in it, or it is no folder, is missing, or one
// this user cannot write into and enter.
std::string Temporary_Folder(std::string* why = nullptr);

// A folder of this run's own in the temporary folder for the files a
// program writes only to read them back or to hand them on (a document
// written to compare its lines, a listing shown in a window, a PDF for the
// print queue): named "." + program + "-" + its process id +
// Work_Folder_Mark + "." + six random letters or digits, made new by
// mkdtemp (mode 0700, so that no other user can plant a file in it, nor
// learn its name ahead), checked to be a folder of this user's own. The
// first made in a run removes those that earlier runs of any program of
// the suite left when they were killed: folders (not links) of this user
// whose name carries the mark and whose process is gone; a folder of a
// live process, or of a process id a live process has taken again, stays,
// and so does anything without the mark. Empty when none can be made,
// *why when given the reason ("no work folder can be made: ..." and why).
inline constexpr std::string_view Work_Folder_Mark = ".quandrel-work";
std::string Make_Work_Folder(std::string_view program, std::string* why = nullptr);
// Removes a folder Make_Work_Folder made, with what it holds.
void Remove_Work_Folder(const std::string& folder);

// The home folder the suite keeps a user's settings and state files in
// (HOME). An empty or unset HOME, one that is no absolute name, or one that
// names no folder, is no settings folder: empty, *why when given saying so
// (the first refusal of a run is also said once on the standard error);
// the program then keeps its settings in memory for the session, reading
// and writing no settings file.
std::string Home_Folder(std::string* why = nullptr);
// The folder of the suite's settings files, Home_Folder + "/.qds" (a writer
// makes it when missing, never the home folder itself); empty as
// Home_Folder is.
std::string Settings_Folder(std::string* why = nullptr);

// A folder a settings file remembers (the last working folder): the text
// that keeps it on a line, written so that Remembered_Folder reads it back
// as the same folder: the name as it is, or between double quotes when it
// begins or ends with a blank or begins with a quote. Empty for no folder,
// and when no line can hold the name (a line break or another control
// character in it), *why when given then saying so: the folder is not
// remembered.
std::string Folder_Text(std::string_view folder, std::string* why = nullptr);
// The folder that such a text names: the text without the blanks around it
// (and a carriage return at its end), the quotes Folder_Text put around it
// taken off.
std::string Remembered_Folder(std::string_view text);

// The operating system as the suite's settings name it ("LIN") and its path
// separator.
std::string System_Name();
char Path_Separator();

}  // namespace os
