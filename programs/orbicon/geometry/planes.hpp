#pragma once
// Lattice vectors inside one lattice plane: a Cartesian frame attached to
// the plane, the primitive lattice vectors of the plane up to a length
// limit, and the angle between two of them. The direct lattice (edges of a
// face, lengths in angstrom) or the reciprocal lattice (normals of the
// planes of a zone, lengths in inverse angstrom).
#include <cstdint>
#include <vector>

#include "vdl/cell/metrics.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace orbicon::geometry {

using Vec3I = vdl::math3d::Vec3<int32_t>;

enum class Lattice { Direct, Reciprocal };

struct Plane_Vector_List {
  int32_t Count = 0;
  std::vector<float> Lengths;
  std::vector<Vec3I> Indices;
  std::vector<vdl::cell::Vec3R> Cartesian;
};

// The frame of the plane of a1 and a2: x along a1, y in the plane on the
// side of a2, z along the normal; T turns crystal components into frame
// components.
vdl::cell::Mat3R Plane_Cartesian_Frame(const vdl::cell::Vec3R& a1, const vdl::cell::Vec3R& a2,
                                       const vdl::cell::Cell_Type& cell, Lattice lattice);

// The list grows with the square of the limit over the basis lengths: a
// limit giving more vectors than this is refused.
inline constexpr int32_t Max_Plane_Vectors = 400;

// The primitive vectors i1 a1 + i2 a2 not longer than the limit (a length in
// angstrom for the direct lattice, a minimum d-spacing for the reciprocal
// one), in the order of the search. False (list empty) when the limit would
// give more than Max_Plane_Vectors.
bool Plane_Lattice_Vectors(const Vec3I& a1, const Vec3I& a2, float limit, const vdl::cell::Cell_Type& cell,
                           Plane_Vector_List& list, Lattice lattice);

// The angle in degrees between x and y of lengths lx and ly.
float Angle_From_Norms(const vdl::cell::Vec3R& x, float lx, const vdl::cell::Vec3R& y, float ly);

}  // namespace orbicon::geometry
