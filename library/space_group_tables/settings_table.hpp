#pragma once
// The space-group settings table: 612 settings with their group number,
// H-M symbol, Hall symbol, Laue class, point group, asymmetric-unit box and
// setting label.
//
// The table is allocated on demand: empty until Set_Settings_Table runs,
// released by Free_Settings_Table. Users scan it upward and take the first
// row that matches; its row order is part of its interface.
//
// Rows are numbered 1-612 for users; inside C++ row n is Settings_Table[n - 1].
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::space_group_tables {

inline constexpr std::int32_t Settings_Rows = 612;
// Declared widths of the text fields of a row.
inline constexpr std::size_t HM_Symbol_Length = 12;
inline constexpr std::size_t Hall_Symbol_Length = 16;
inline constexpr std::size_t Setting_Code_Length = 5;

struct Space_Group_Setting {
  std::int32_t Number = 0;      // group number, 1-230
  std::string HM_Symbol;        // 12 characters, upper case ("P 1 21/C 1", "R 3:R")
  std::string Hall_Symbol;      // 16 characters, Hall's letter case ("-P 2ybc")
  std::int32_t Laue_Index = 0;  // 1-14, into Laue_Class_Names
  std::int32_t PG_Index = 0;    // 1-39, into Point_Group_Names
  // xmin, ymin, zmin, xmax, ymax, zmax in 1/24 of the cell edges: a box,
  // ends included, that holds an asymmetric unit in the row's setting.
  std::array<std::int32_t, 6> Asym_Box{};
  std::string Setting_Code;  // 5 characters: "b1", "cab", "2", "R", ... or blank
};

// Not allocated (empty) at program start.
inline std::vector<Space_Group_Setting> Settings_Table;

// Allocates the table with 612 rows when it is not allocated, then makes
// every row equal to its constant: a row that a caller changed is written
// anew, the others are left as they are. No error state.
void Set_Settings_Table();

// Releases the table; nothing when it is not allocated.
void Free_Settings_Table();

// Five-character names of the Laue classes and point groups, index 1 first
// (Laue_Class_Names[Laue_Index - 1]). The last two of each list ("m3",
// "m3m") are used by no row.
inline constexpr std::array<std::string_view, 16> Laue_Class_Names = {
    "-1",   "2/m",  "mmm", "4/m",   "4/mmm", "-3 R", "-3m R", "-3",
    "-3m1", "-31m", "6/m", "6/mmm", "m-3",   "m-3m", "m3",    "m3m"};
inline constexpr std::array<std::string_view, 41> Point_Group_Names = {
    "1",     "-1",  "2",   "m",    "2/m",  "222",  "mm2",   "m2m", "2mm", "mmm",  "4",
    "-4",    "4/m", "422", "4mm",  "-42m", "-4m2", "4/mmm", "3",   "-3",  "32",   "3m",
    "-3m",   "312", "31m", "-31m", "6",    "-6",   "6/m",   "622", "6mm", "-62m", "-6m2",
    "6/mmm", "23",  "m-3", "432",  "-43m", "m-3m", "m3",    "m3m"};

// The constant rows the builder copies (generated data).
struct Setting_Data {
  std::int32_t number;
  const char* hm;
  const char* hall;
  std::int32_t laue;
  std::int32_t pg;
  std::int32_t box[6];
  const char* code;
};
extern const Setting_Data Settings_Data[Settings_Rows];

}  // namespace vdl::space_group_tables
