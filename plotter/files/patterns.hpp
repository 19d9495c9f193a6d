#pragma once
// Opening data files into the profile list: pattern files of every format
// the library reads, raw files of the ORX laboratory's multidetector
// instruments (one profile a detector), and buffer files, the plotter's
// lists of pattern files. The openers below show their failures in the
// "Error Message" box; the loaders they call and the raw reader give them
// back (read_error.hpp) and show nothing.
#include <array>
#include <string>
#include <string_view>

#include "plotter/profiles/profiles.hpp"

namespace plotter::files {

// The data formats, numbered as the radio buttons of the format dialog,
// and the library's mode word of each.
inline constexpr int Data_Formats = 14;
inline constexpr int Format_Multi_Bank = 14;
extern const std::array<std::string_view, Data_Formats> Data_Format_Modes;
// The format chosen last (1 ... 14), by extension or in the dialog.
int& Data_Format_Choice();
// The format an extension (with its point, any case) chooses without
// asking; 0 for none.
int Format_Of_Extension(std::string_view extension);

// The two raw-file extensions of the ORX instruments and their detector
// counts; any other raw file has Raw_Default_Detectors.
inline constexpr std::string_view Raw_Extension_70 = ".md70";
inline constexpr std::string_view Raw_Extension_20 = ".md20";
inline constexpr int Raw_Default_Detectors = 50;
int Raw_Detectors(std::string_view name);

// Appends one profile a detector (kind "RAW") read from the raw file; on
// failure the list is unchanged and message tells why (naming the line of
// a header at fault).
bool Read_Raw_ORX_File(const std::string& name, int detectors, profiles::Plot_Profile_List& list,
                       std::string& message);

// Loads pattern files: a blank name asks for them (several at once). Each
// file is read by its extension's format; the format dialog is asked once
// for the files whose extension chooses none. A name is a full name, or
// a folder and names separated by NULs as the file selection returns them.
void Open_Pattern_Files(std::string_view name);
// Loads one raw file, asking whether to correct the detectors' efficiency.
void Open_Raw_ORX_File(std::string_view name);

// Saves the names of the loaded pattern files (kind "DATA") as a buffer
// file, one a line.
void Write_Buffer_File();
// Loads every file a buffer file names with one format asked for all; a
// blank name asks for the buffer file.
void Load_Buffer_File(std::string_view name);

}  // namespace plotter::files
