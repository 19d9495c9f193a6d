#pragma once
// Strings as geometry for the OpenGL targets: the outlines of the DejaVu
// Sans glyphs, tessellated into triangles by GLU, drawn flat or extruded.
// Making a mesh needs no OpenGL context; drawing one does.
#include <string_view>
#include <vector>

namespace kit::qt {

struct Text_Mesh {
  // The face: x, y pairs, three points a triangle, counter-clockwise seen
  // from +z.
  std::vector<double> triangles;
  // The closed outlines of the glyphs as x, y pairs (the first point not
  // repeated at the end).
  std::vector<std::vector<double>> contours;
  // Whether the glyphs lie to the left of their outlines' edges.
  bool inside_left = true;
  double advance = 0;  // the pen's advance along +x
};

// The mesh of a string (UTF-8) with an em of 1 unit and its baseline on
// the x axis from the origin; style 1 bold, 2 italic, 3 both. A string
// that is not valid UTF-8 gives an empty mesh.
Text_Mesh Make_Text_Mesh(std::string_view text, int style);
// Draws a mesh: its face at z = 0 facing +z and, for a depth > 0, its back
// at z = -depth and the walls between them, with their normals.
void Draw_Text_Mesh(const Text_Mesh& mesh, double depth);
// Draws a string through a cache of meshes.
void Draw_Text(std::string_view text, int style, double depth);

}  // namespace kit::qt
