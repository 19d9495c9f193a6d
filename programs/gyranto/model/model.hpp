#pragma once
// Gyranto's model: the current magnetic space group built from a symbol or
// a number of the magnetic-group database in a setting of choice, the
// current cell, the listings (cell metrics, families, crystal systems, the
// group's setting and operators, the database's full description, the
// orbit of an atom with its moment) into the shared listing text
// (calculators/text), and the output file Sigilor.txt.
#include <string>
#include <string_view>
#include <vector>

#include "vdl/cell/metrics.hpp"
#include "vdl/magnetic/magnetic_records.hpp"

namespace gyranto::model {

inline vdl::magnetic::Magnetic_Space_Group_Type Current_Group;
inline vdl::cell::Cell_Type Current_Cell;

// The messages of the last command, each shown in an error box.
inline std::vector<std::string> Errors;

inline constexpr std::string_view Output_File = "Sigilor.txt";
inline constexpr int Output_Unit = 25;
inline constexpr int Scratch_Unit = 26;
inline constexpr std::string_view Standard_Setting = "a,b,c;0,0,0";

// The crystal-system names and the database groups of each (1-based,
// positions 1 to 7 of the selection dialog).
inline constexpr std::string_view System_Names[7] = {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal",
                                                     "Trigonal",  "Hexagonal",  "Cubic"};
inline constexpr int System_First[7] = {1, 8, 99, 661, 1231, 1339, 1503};
inline constexpr int System_Last[7] = {7, 98, 660, 1230, 1338, 1502, 1651};

// Resets the groups, the cell, the messages, the listing and the file
// state, as at the start of a run.
void Reset();
// Reads the database once for the run; false with its message.
bool Load_Database();

// The output file: the state of the "Write into File" box, seen before each
// message. The file is opened (replacing an older one) the first time the
// box is found ticked and closed when it is found cleared; it is never
// opened again in the same run.
void See_File_Box(bool ticked);
bool Writing_To_File();
// Writes the listing text to the file as one record when it is open.
void Write_Output();
// Closes the file; one that could not be written whole (a full disk) gets
// its message in Errors.
void Close_Output_File();
// True once the file could not be opened or written in this run: the run
// then ends with status 1.
bool Output_File_Failed();

// "Go!": the group of the text (BNS symbol, OG symbol or number) in the
// setting (blanks removed). On success it becomes the current group; on
// failure the message is kept and the current group stays. The setting
// listing of the current group follows in both cases. False on a blank
// text (message) or a rejected group.
bool Build_Group(std::string_view group_text, std::string_view setting);

// "Metrics Data": the cell from the two fields, transformed by the setting
// unless it is the standard one; setting comes back as used (blank becomes
// the standard). False, with a message, when the cell cannot be built; a
// setting that cannot be read or applied is reported and the cell listed
// untransformed.
bool Cell_Metrics(std::string_view axes, std::string_view angles, std::string& setting);

// "Full Info + Wyckoff": the database's description of group number (1 to
// 1651) in the setting (the OG description with og); false with a message.
bool Full_Info(int number, bool og, std::string_view setting);

// The listings.
void List_Family_Groups(std::string_view symbol, bool og);
// system 1-7; type position 1 (all) to 5 (type 4).
void List_Groups_Of_System(int system, int type_position);
void Show_Group_Setting();
void List_Group_Operators();
// The orbit of the last orbit listing: every member, also those the
// listing text had no room for.
struct Orbit {
  std::vector<vdl::magnetic::Vec3R> positions, moments;
};
inline Orbit Last_Orbit;
// False (with its message) when the text holds no six numbers.
bool List_Magnetic_Orbit(std::string_view text);

}  // namespace gyranto::model
