#pragma once
// How the plotter starts other programs: one argument vector each, never a
// command string. A program of the suite is taken from the suite folder
// when it is there, else found on PATH under its own name; a command of the
// preferences (editor, browser, console prefix) is split into words, a
// part in double quotes being one word.
#include <string>
#include <string_view>
#include <vector>

namespace plotter::launch {

// The suite's programs under the names they are delivered as.
inline constexpr const char* Program_Kadix = "nkadix";
inline constexpr const char* Program_Nanopair = "nanopair";
inline constexpr const char* Program_Runfetch = "runfetch";
inline constexpr const char* Program_Wavefind = "wavefind";
inline constexpr const char* Program_Modalis = "gmodalis";
inline constexpr const char* Program_Mapdens = "mapdens";
inline constexpr const char* Program_Studio = "qd_studio";

// The words of a command: blanks separate them, a part between double
// quotes is one word (with its blanks), the quotes themselves go.
std::vector<std::string> Command_Words(std::string_view command);

// The program to start for a name: a name holding a separator as it is;
// else the suite folder's file of that name when it exists; else the file
// of that name beside the plotter's own program; else where the kit finds
// the suite's programs (on PATH, or in the build tree's folder of the
// name); else the bare name.
std::string Suite_Program(std::string_view name);
// The folder of the plotter's own program ("" unknown: not looked in).
void Set_Program_Folder(std::string folder);

// The suite folder of the preferences, trailing separators removed.
std::string Suite_Folder();

// A name's part after its last separator ('/' or '\').
std::string Bare_Name(std::string_view name);
// A name without the part from its last "." (the whole name when it has
// none after its last separator).
std::string Without_Extension(std::string_view name);

// The argument vector of a program's words on files: after the end of the
// options for a program of the suite, each as "./name" for any other
// (os::Start_On_Files), so that no file is taken for an option.
std::vector<std::string> On_Files(std::vector<std::string> program_words,
                                  const std::vector<std::string>& files);

// Starts argv (the console prefix of the preferences before it when
// console is set); with wait, returns when it has ended. A program that
// cannot start is named in an error box, and a waited program that ends
// with a status other than 0 is reported in an information box. True when
// it started.
bool Start_Program(std::vector<std::string> argv, bool wait, bool console = false);
// The exit status of the last waited program (-1 when none started).
int Last_Status();

// The error and information boxes of these commands.
void Error_Box(const std::string& message);
void Info_Box(const std::string& message);

}  // namespace plotter::launch
