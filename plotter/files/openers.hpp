#pragma once
// Opening profile files into the list, and the recent-files list of the
// File menu (its five names, the newest first, kept in spectrel.mlf of the
// folder the plotter started in).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plotter/files/read_error.hpp"

namespace plotter::files {

// A profile file read into the next slot of the list: the name it was
// read by, its slot, and the PRF profile held already that it may replace
// (0 for none) with that profile's file name.
struct Prf_Load {
  std::string name;
  int slot = 0;
  int held = 0;
  std::string held_name;
};
// Reads a .prf or .xrf file into the next slot of the list and takes its
// scattering variable into the x-space; false (the list as it was) with
// the reason in errors. When load.held is set, the user is to choose
// whether the new profile replaces it.
bool Load_Prf_File(std::string_view name, Prf_Load& load, Read_Errors& errors);
// Ends the load: the new profile replaces the one held (replace) or is
// given up, when one is held; the file becomes the newest recent file (the
// menu is not updated) and the plot shows profile files.
void Settle_Prf_Load(const Prf_Load& load, bool replace);
// The most characters of a recent file's name that the list keeps.
inline constexpr std::size_t Recent_Entry_Length = 200;
// Enters a name as the newest recent file (its first 200 characters, its
// blanks kept): a name already first stays; one further down swaps with
// the first; a new one pushes the others down. The menu is not updated.
void Add_Recent_File(std::string_view name);
// Reads the recent files from their file (a missing one, or one that is no
// regular file, leaves them as they are), each as Recent_Files_Lines wrote
// it.
void Read_Recent_Files();
// The lines of the recent-files file, which the window writes when the
// list changed since it was read: each name as a remembered folder is
// written (os::Folder_Text: between double quotes when it begins or ends
// with a blank), so that it reads back as the same name; "-" for none.
std::vector<std::string> Recent_Files_Lines();
bool Recent_Files_Changed();
// The full name of the recent-files file.
std::string Recent_Files_Path();

}  // namespace plotter::files
