#pragma once
// Opening profile files into the list, and the recent-files list of the
// File menu (its five names, the newest first, kept in spectrel.mlf of the
// folder the plotter started in).
#include <string>
#include <string_view>

namespace plotter::files {

// Reads a .prf or .xrf file into the next slot of the list; when a PRF
// profile is loaded already the user chooses whether the new one replaces
// it. The file becomes the newest recent file. Failures are shown in the
// "Error Message" box. True when a profile was taken into the list.
bool Open_Prf_File(std::string_view name);
// Opens a recent entry by its extension.
void Open_Recent_File(std::string_view name);
// Enters a name as the newest recent file (its first 200 characters): a
// name already first stays; one further down swaps with the first; a new
// one pushes the others down. The menu is not updated.
void Add_Recent_File(std::string_view name);
void Read_Recent_Files();
void Write_Recent_Files();
// The full name of the recent-files file.
std::string Recent_Files_Path();

}  // namespace plotter::files
