#pragma once
// Files of a search for other programs: the profile file of the plotter,
// the VESTA scene that imports the structure's CIF, and the 3D viewer's
// command file of the current structure.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace thermion::run {

// Viewer commands are cut at ";" into pieces of at most 30 characters; the
// VESTA scene takes at most 30 of them and the viewer file 10, and at most
// as many bonds and polyhedra as the structure has atoms: the rest are
// dropped with a warning.
inline constexpr std::size_t Viewer_Command_Length = 30;
inline constexpr std::size_t Max_Vesta_Commands = 30;
inline constexpr std::size_t Max_Viewer_Commands = 10;

// Set when a result file could not be opened (its reason already on the
// screen): the run then ends with status 1.
extern bool Result_Not_Opened;

std::vector<std::string> Viewer_Pieces(std::string_view text, std::size_t limit);

// <job>.prf: observed and calculated profile and the reflection positions.
void Write_Prf_File(std::string_view job);
// <job>.vesta, importing <job>_gen.cif, with the box, bonds and polyhedra
// of the viewer commands.
void Write_Vesta_File(std::string_view job, std::string_view cif_title, std::string_view commands);
// The viewer file named by the text up to ".qst", with the structure of the
// job's model after the current refinable values were put into it and the
// commands after the name. A file that cannot be opened is reported.
void Write_QST(std::string_view text, std::span<const float> vector, float cost);

}  // namespace thermion::run
