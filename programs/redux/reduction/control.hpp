#pragma once
// The control file of redux (the job code with .red) and the questions of
// the interactive mode.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace redux::reduction {

// The lines of a text file without their line ends; false when it cannot
// be read.
// The lines of a text file, each whole: "" when it was read, else why not
// ("no such file or directory", a line too long named by its number).
std::string Read_Lines(const std::string& file, std::vector<std::string>& lines);

// Fills Control from the lines of the control file (its name for the
// messages). A value that cannot be read, an output code that would leave
// the working folder, or too many twin domains stop the run naming the
// file, the line and the key.
void Read_Control_File(const std::vector<std::string>& lines);

// The keywords of the control file Read_Control_File takes, as written in
// full: a line is known by the first five letters of its keyword.
std::span<const std::string_view> Control_File_Keywords();

// The settings asked at the console.
void Ask_Control();

// An output code names files of the working folder only: no separator and
// no "..".
bool Output_Code_Stays_Here(const std::string& code);

}  // namespace redux::reduction
