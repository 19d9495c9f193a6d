#pragma once
// File helpers of the Strings module: a free unit number, the line count of
// a text file, a whole text file read into lines, whether a directory
// exists, a date stamp, and a file name taken apart into folder, code and
// extension. Files and units are those of platform/records.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vdl::strings {

// The helpers look for free units among 1 to Last_Free_Unit.
inline constexpr std::int32_t Last_Free_Unit = 499;
// Directory paths are taken up to this many characters.
inline constexpr std::size_t Directory_Path_Length = 512;

// The lowest unit from 1 to 499 that is not connected, or -1 when all are.
std::int32_t Get_Free_Unit();

// The number of lines of the file; 0 when it does not exist or cannot be
// opened. With stop_text, the number of lines before the first line that
// begins, after its leading blanks, with stop_text (letters compared blind
// to case); a blank stop_text matches the first line. A read error ends the
// count at the lines counted so far.
std::int32_t Count_File_Lines(std::string_view file_name,
                              std::optional<std::string_view> stop_text = std::nullopt);

// Reads the first count lines of the file into lines[0..count-1], each
// whole as read (not left-adjusted). At most lines.size() lines are read,
// and reading stops at the end of the file, leaving the remaining elements
// untouched. Clears the Strings error state; sets it with "The file<name>
// does not exist " for a missing file, and likewise when no unit is free or
// the file cannot be opened; lines are then untouched. A line that cannot
// be read (longer than a record may be) sets it with "The file <name>:
// line <n> " and the reason, the lines before it read.
void Read_Text_File(std::string_view file_name, std::int32_t count, std::span<std::string> lines);

// True when a directory of that name exists. A closing "\" or "/" makes no
// difference; a blank path is false.
bool Directory_Exists(std::string_view path);

// A reading of the clock as the date-and-time service gives it: the date as
// CCYYMMDD and the time as hhmmss.sss.
struct Clock_Reading {
  std::string date;
  std::string time;
};

// The current local date and time.
Clock_Reading Current_Date_Time();

// The date stamp. When unit is given, writes an empty record and then
// " => Date: DD/MM/CCYY  Time: hh:mm:ss.sss" to it; when text is given,
// sets it to "#   Date: DD/MM/CCYY  Time: hh:mm:ss.sss" cut to text_length.
void Print_Date_Time(const Clock_Reading& now, std::optional<std::int32_t> unit, std::string* text = nullptr,
                     std::size_t text_length = std::string::npos);
// The same for the current date and time.
void Print_Date_Time(std::optional<std::int32_t> unit = std::nullopt, std::string* text = nullptr,
                     std::size_t text_length = std::string::npos);

// A file name in its three parts: the folder (up to and with its last
// "/", empty for none), the code (the last component up to its last dot)
// and the extension (from that dot on, empty for none). Only the last
// component gives an extension, and a dot that begins it (".profile",
// "..") is part of the code: "v1.2/pbso4" is folder "v1.2/" and code
// "pbso4", "../x/pbso4.pcr" folder "../x/", code "pbso4", extension ".pcr".
// folder + code + extension is the name as given.
struct File_Name_Parts {
  std::string folder;
  std::string code;
  std::string extension;
};
File_Name_Parts Split_File_Name(std::string_view name);

// The name without its extension: the job code of "v1.2/pbso4.pcr" is
// "v1.2/pbso4".
std::string Without_Extension(std::string_view name);

// A file that a job names, looked for beside the job's file first (in
// job_folder, as Split_File_Name gives it), then as named, from the
// current folder, and last from the folder the run started in when a
// front end that moved to the job's folder named it (Set_Start_Folder).
// Returns the name in the job's folder when a file is there, else the
// name as given, unless only the start folder holds it (its path there);
// an absolute name is returned as given.
std::string Beside_Job(std::string_view job_folder, std::string_view name);
// The folder the run started in, from the root ("" for none: a program
// that stays in the folder it started in).
void Set_Start_Folder(std::string folder);

// The suite folder of an installed suite: share/quandrel/data beside the
// bin folder of the running program ("<prefix>/share/quandrel/data/"),
// empty when there is none.
std::string Installed_Suite_Folder();

// When QUANDREL is unset or blank and the program runs from an installed
// suite, sets QUANDREL to its suite folder, so that every reader of the
// suite's data (and every program this one starts) finds it there. A
// QUANDREL the user set is kept.
void Use_Installed_Suite_Folder();

}  // namespace vdl::strings
