#pragma once
// The convex hull of a few points (a coordination polyhedron), built
// point by point in single precision with fixed tolerances, and drawn as
// triangles with, on request, the edges between faces that are not
// coplanar.
#include <array>
#include <string>
#include <vector>

#include "viewer/scene/draw.hpp"
#include "viewer/scene/vectors.hpp"

namespace viewer::scene {

struct Hull {
  // Corners of each face (indices into the points), counter-clockwise seen
  // from outside.
  std::vector<std::array<int, 3>> faces;
  // The edges drawn: those whose two faces are not coplanar.
  std::vector<std::array<int, 2>> true_edges;
  // Empty, or why nothing (or a flat hull) was built.
  std::string error;
};

// Fewer than 4 points, or points all collinear, give no faces and the
// error; points all coplanar give the two faces of the start triangle with
// whatever the others add, and the error.
Hull Convex_Hull(const std::vector<V3>& points);

// Draws the hull of points into the list being compiled.
void Convex_Hull_Draw(const std::vector<V3>& points, const Rgba& face_colour, bool draw_edges,
                      const std::array<float, 3>& edge_colour, float edge_width);

}  // namespace viewer::scene
