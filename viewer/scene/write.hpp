#pragma once
// Writing the scene back: the viewer command file (.qst) that reads back
// into the same scene, its section writers, and the listing of the
// magnetic moments. Every line is a fixed-field record; a line keeps the
// blanks of its last fields.
#include <string>
#include <vector>

#include "viewer/scene/vectors.hpp"

namespace viewer::scene {

// The ATOM lines, one per atom in list order.
std::vector<std::string> Atom_Lines();
// The BOND and CONN lines, one per rule.
std::vector<std::string> Bond_Lines();
// The magnetic block: "{", the set-up, each magnetic atom with its SKP
// lines, "}".
std::vector<std::string> Mag_Lines();
// The POLY lines, one per rule.
std::vector<std::string> Poly_Lines();
// The whole file: background, cell, box, view, space group, then the
// sections in the order they must be read back.
std::vector<std::string> Qst_Lines(const Quat& view);

// The moments of every magnetic atom at every copy inside the box, term by
// term and in total; "No moments found" alone without magnetic atoms.
std::vector<std::string> Moment_Listing();

}  // namespace viewer::scene
