#pragma once
// A propagation-vector model from a complete magnetic space group: the
// group's operators become the model's operators with one magnetic matrix
// each, and the model has the single propagation vector (0,0,0).
#include <string_view>

#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::magnetic {

// mode (its first two characters, any letter case) names the cell the model
// is said to be expressed in: "MC" the magnetic cell of the group (which
// must have come with it: Magnetic_Cell_Given), "CC" the crystal cell of the
// parent group (which needs a parent number or symbol and a readable
// Transform_From_Parent). Both copy the operators unchanged; they differ in
// the model name and the lattice letter ("P", or the first letter of the
// parent symbol). Moment texts in the "mx,my,mz" form are turned into the
// "u,v,w, 0.0" form of a magnetic matrix with its phase. model is reset
// first (Init_Magnetic_Symmetry, lists released) and stays so after a
// failure or for any other mode. The error state is set on failure, never
// cleared; operator lists shorter than Multip are refused.
void Magnetic_Symmetry_From_Group(const Magnetic_Space_Group_Type& group, std::string_view mode,
                                  Magnetic_Symmetry& model);
// The same routine under the name the editor's core calls it by.
inline void Set_Magnetic_Symmetry_From_Group(const Magnetic_Space_Group_Type& group, std::string_view mode,
                                             Magnetic_Symmetry& model) {
  Magnetic_Symmetry_From_Group(group, mode, model);
}

// The crystallographic space group made of a magnetic group's operators:
// its number the Shubnikov number, its symbols and lattice text the BNS
// symbol (cut to their lengths), the lattice symbol the symbol's first two
// characters; the lattice translations the centring vectors followed by
// the anti-translations (time inversion dropped); centring, centre,
// reduced set and multiplicity copied; operators 1 to Multip with their
// texts. Everything else (Laue class, point group, Wyckoff positions) keeps
// its default. group's lists shorter than their counts give only the
// entries they hold.
void Set_Space_Group_From_Magnetic_Group(const Magnetic_Space_Group_Type& group, symmetry::Space_Group& sg);

}  // namespace vdl::magnetic
