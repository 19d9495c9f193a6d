#pragma once
// The dimension file quandrel.dim and the run dimensions read from it.
//
// The file gives, by line position, MaxPOINT, MaxREFLX, MaxPARAM and
// MaxOVERL as "key = value ! comment"; only the first 80 characters of a
// line count and the value is the text between the first "=" and the first
// "!", read as one free-format integer. It is looked for in the working
// directory, then in the folder named by the environment variable
// QUANDREL. Every call sets all four dimensions, from the file or to the
// standard values; NPATT and NPTS are left alone.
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

// Reads the dimension file into Dim, by key: the first line whose key
// (the word before its "=") is MaxPOINT, MaxREFLX, MaxPARAM or MaxOVERL,
// in any case and any order, gives that dimension. A file that cannot be
// opened gives the standard dimensions with a warning; a key whose line
// gives no integer or a value below 1 takes its standard value with a
// warning, a key no line gives takes it silently. No file: standard
// values, no message. working_folder as for Find_Dim_File.
void Read_Dim_File(std::string_view working_folder = {});

// The advice of a stop on a full dimension (key as written in the file,
// "MaxREFLX"; value the dimension in force): the line of the dimension
// file to raise, in the file the run read, or the line to put in a
// quandrel.dim of the working folder when the run read none.
std::string Raise_Dimension_Advice(std::string_view key, int32_t value);

}  // namespace qd
