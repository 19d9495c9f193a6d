#pragma once
// The scene file of the VESTA 3D program: the fixed lines of its format
// around what a program asks to be shown (the imported structure and an
// optional density grid, the bounding box, bonds and polyhedra).
#include <optional>
#include <string>
#include <vector>

namespace vdl::exports {

// One bond line: its text (species, the second species and the distance
// range) and whether polyhedra are drawn around its first species.
struct Vesta_Bond {
  std::string text;
  bool polyhedron = false;
};

struct Vesta_Scene {
  std::string title;           // written after two blanks
  std::string structure_file;  // the CIF imported
  // The density grid imported after the structure ("+1.000000E+000 <file>").
  std::optional<std::string> density_line;
  std::string box;  // the bounding-box line; blank: -0.1 to 1.1 along each axis
  std::vector<Vesta_Bond> bonds;
  bool polyhedra = false;  // any polyhedron asked for
};

// The records of the scene, without line ends.
std::vector<std::string> Vesta_Scene_Lines(const Vesta_Scene& scene);

}  // namespace vdl::exports
