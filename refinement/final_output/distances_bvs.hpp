#pragma once
// Distances, angles and bond-valence sums of a refined phase (Jdi 3, 4),
// through its VDF structure file.
#include <cstdint>
#include <string>
#include <vector>

namespace qd::final_output {

// The distance files of phase l: the job code, "_" and l.
std::string Distance_Base_Name(int32_t l);
// An atom line of a VDF structure file: "Atom ", the label in 6 columns, a
// blank, the species in 4 and each value(sigma) text (with its leading
// blank) from columns 17, 31, 45, ...; a text that reaches the next column
// is kept whole, and a value never touches the text before it.
std::string Vdf_Atom_Line(const std::string& label, const std::string& species,
                          const std::vector<std::string>& values);
// The VDF structure file of phase l with its refined values and standard
// deviations (the bond-valence species as the ions of the phase when it
// asks for BVS: the ion its species index names, else the first of its
// element) and the instructions of the distance calculation.
std::vector<std::string> Vdf_Lines(int32_t l);
// Distances, angles (Jdi 3, with restraints and, under Rpa -1, -4 and -5,
// the CIF geometry loops) and bond-valence sums (BVS) of phase l: the VDF
// file written and read back, the listing in the .dis file. A structure
// that cannot be read back is reported in the listing of the run, a
// bond-valence failure in the .dis file and on the screen. False when a
// file cannot be written, the phase's structure not read or its bond
// valences not computed.
bool Calc_Distances_BVS(int32_t l);

}  // namespace qd::final_output
