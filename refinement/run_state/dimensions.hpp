#pragma once
// The dimension file quandrel.dim and the run dimensions read from it.
//
// The file gives MaxPOINT, MaxREFLX, MaxPARAM and MaxOVERL as
// "key = value", a comment after "!" (the line "MaxREFLX = 40000" as a
// message tells the user to write it), each read as the lines of the
// control file are. It is looked for in the working directory, then in the
// folder named by the environment variable QUANDREL. Every call sets all
// four dimensions, from the file or to the standard values; NPATT and NPTS
// are left alone.
#include <cstdint>
#include <string>
#include <string_view>

namespace qd {

// The platform the program was built for: "LIN", "WIN", "SOL" or "MAC".
extern const std::string_view Platform_Tag;

inline constexpr std::string_view Dim_File_Name = "quandrel.dim";

// The path of the dimension file in a folder: the folder without its
// trailing blanks, a separator unless the folder already ends in one
// (backslash for "WIN", slash for "LIN", "SOL" and "MAC", none for any other
// tag), and the file name; cut to 256 characters.
std::string Dim_File_In_Folder(std::string_view folder, std::string_view platform_tag);

// The dimension file to read: the one in the working folder (working_folder,
// the current folder when it is empty), else the one in the QUANDREL
// folder; empty when neither exists.
std::string Find_Dim_File(std::string_view platform_tag = Platform_Tag, std::string_view working_folder = {});

// Reads the dimension file into Dim, by key: the line whose key (the word
// before its "=", in any case) is MaxPOINT, MaxREFLX, MaxPARAM or MaxOVERL,
// in any order, gives that dimension, one whole number of 1 or more after
// the "=" (a comment may follow after "!"). A key no line gives takes its
// standard value; lines of other keys (the toolbar's "shorten") and
// comments are passed over. Returns "" when the file read, or no file is
// there, else the refusal naming the file, the line and the field (a value
// that is no whole number, a decimal comma, a value below 1, a key given
// twice or misspelt, a value without its key), the dimensions then
// standard. A file that cannot be opened gives the standard dimensions
// with a warning. working_folder as for Find_Dim_File.
std::string Read_Dim_File(std::string_view working_folder = {});

// The advice of a stop on a full dimension (key as written in the file,
// "MaxREFLX"; value the dimension in force): the line of the dimension
// file to raise, in the file the run read, or the line to put in a
// quandrel.dim of the working folder when the run read none.
std::string Raise_Dimension_Advice(std::string_view key, int32_t value);

}  // namespace qd
