#pragma once
// The files of the structure viewers and drawing programs: the viewer file
// of a phase (.qst) and those of its magnetic domains, the structure-drawing
// file (.sch), the atom and moment file (.atm) and the 3D-viewer scene
// (.vesta).
#include <cstdint>
#include <string>
#include <vector>

namespace qd::final_output {

// The viewer file of crystal phase ph on the open unit: header, title,
// space group, cell with its drawing box, the view and background given in
// the phase name, and one ATOM line per atom (atoms atom_offset + 1 ...)
// with the display words and bond commands of its control-file comment.
// Mode -1 writes a magnetic phase: its header and its magnetic block
// (operators on positions and moments, propagation vectors, the Fourier
// components of every magnetic atom); a positive mode i writes only the
// block, appended to the open file of phase i.
void Write_Qst_File(int32_t ph, int32_t atom_offset, int unit, int32_t mode = 0);

// The structure-drawing file of phase ph (job code + phase + ".sch", unit
// 18): title, cell, symmetry and atoms in the first layout (Jvi 1, SYMM
// lines of the stored operators, the inversion and centring as DUPL lines)
// or the second (Jvi 2, the fixed drawing lines and the labels split into
// element and number). A file that cannot be opened ends the program
// through the stop box; false when it cannot be written.
bool Write_Struct_Plot_File(int32_t ph);

// The atom and moment file of phase ph (job code + phase + ".atm", unit
// 22; phases with Jdi not 0): title, cell, group, for a magnetic phase its
// propagation vectors, then every atom of the cell generated from atoms
// atom_offset + 1 ... by the operators, with its moments rotated by the
// magnetic matrices and its phase. False when the file cannot be opened or
// written.
bool Write_Atom_File(int32_t ph, int32_t atom_offset);

// The viewer files of the magnetic domains of phase ph (atoms atom_offset
// + 1 ...): for every domain d of its MAGDOM set, job code + "_ph" + ph +
// "_dom" + d + ".qst", the magnetic block with the moments turned by the
// domain's rotation and, for MAGDOMT, the positions moved with it. Nothing
// for a phase without domains or with a twin set; false when a file cannot
// be opened or written.
bool Write_Domain_Qst_Files(int32_t ph, int32_t atom_offset);
std::string Domain_Qst_Name(int32_t ph, int32_t domain);

// The lines of the 3D-viewer scene (.vesta): of the run (phase 0),
// importing the structure CIF of the pattern to plot, or of a magnetic
// phase, importing its magnetic CIF; box, bonds and polyhedra from the
// texts of phase 1.
std::vector<std::string> Vesta_Lines(int32_t phase);
// Writes them to the job code (and the phase number) + ".vesta". False,
// with the file named, when it cannot be written.
bool Write_Vesta_File(int32_t phase = 0);

}  // namespace qd::final_output
