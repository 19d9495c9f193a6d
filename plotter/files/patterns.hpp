#pragma once
// Opening data files into the profile list: pattern files of every format
// the library reads, raw files of the ORX laboratory's multidetector
// instruments (one profile a detector), and buffer files, the plotter's
// lists of pattern files. The loaders take the files and formats the user
// chose (files/gui asks for them) and give their failures back
// (read_error.hpp); they show nothing. A file loaded becomes the newest
// recent file; the File menu is the caller's to update.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "plotter/files/read_error.hpp"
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

// The format a file's extension chooses without asking; 0 for none.
int Format_Of_File_Name(std::string_view name);
// A file selection split into its folder and names: a folder and names
// separated by NULs, or one full name (a bare name is in the current
// folder).
void Split_Selection(std::string selection, std::string& dir, std::vector<std::string>& names);

// Loads the pattern files of a folder, each by its format (1 ...
// Data_Formats), into the next slots of the list, the last name first. A
// file that cannot be read is given up (a failure of some may end the
// load); each failure and notice is put in errors.
void Load_Pattern_Files(const std::string& dir, const std::vector<std::string>& names,
                        const std::vector<int>& formats, Read_Errors& errors);
// Loads one raw file, one profile a detector, corrected for the detectors'
// efficiency when asked (the list keeps the correction).
void Load_Raw_ORX_Detectors(const std::string& name, bool correct_efficiency, Read_Errors& errors);

// Saves the names of the loaded pattern files (kind "DATA") as a buffer
// file, one a line, replacing the file as a whole; false with the reason.
bool Save_Buffer_File(const std::string& name, Read_Errors& errors);
// Loads every file a buffer file names with one format (1 ...
// Data_Formats).
void Load_Buffer_Patterns(const std::string& name, int format, Read_Errors& errors);

}  // namespace plotter::files
