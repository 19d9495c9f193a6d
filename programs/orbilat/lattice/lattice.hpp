#pragma once
// Reciprocal-lattice computations of the visualiser: the Cartesian frame of
// a reciprocal plane, the nodes of a displayed plane and the 3D points of
// the electron-diffraction planes.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "orbilat/job/job.hpp"
#include "vdl/cell/metrics.hpp"

namespace orbilat::lattice {

using Mat3R = vdl::cell::Mat3R;
using Vec3R = vdl::cell::Vec3R;

// One node of a plane: its indices, d = 1/|H| and its view coordinates.
struct Plane_Node {
  job::Vec3I hkl{};
  float d = 0.0f;
  Vec3R coords{};
};

// The nodes of the current plane and the size of its symbols.
extern std::vector<Plane_Node> Plane_Nodes;
extern float Symbol_Size;

// The matrix that takes reciprocal-lattice components to the Cartesian
// frame of the plane of u1 and u2: x along u1, y in the plane on the side of
// u2, z along the normal. Sets Symbol_Size to 0.7 |u1|.
Mat3R Plane_Frame(const Vec3R& u1, const Vec3R& u2, const vdl::cell::Cell_Type& cell);

// The nodes with d >= d_min of the plane through the origin spanned by u1
// and u2 in cell 1 of job; returns their count. A d_min that is not positive
// or a capacity beyond job::Max_Capacity is an error (the nodes are then
// left as they were and -1 returned).
int64_t Build_Plane_Nodes(job::Job_Data& job, const Vec3R& u1, const Vec3R& u2, float d_min);

// The nodes with d >= d_min of the a*, b*, c* box of cell 1 (the d field
// holding |H|) and, when the job has reflections, one lattice point per
// reflection coloured by intensity_mode (0 observed, 1 calculated, 2 the
// difference the plane drawing keeps in Spare), turned by rotation when
// given. Refusals as for Build_Plane_Nodes.
int64_t Build_Box_Nodes(job::Job_Data& job, int32_t intensity_mode,
                        const std::optional<Mat3R>& rotation = std::nullopt);

// Lowest and highest h, k, l of the job's reflections, and the starting
// layers: the lowest index raised to 0. All zero for an empty list.
void Set_Layer_Ranges(const job::Job_Data& job, std::array<std::array<int32_t, 2>, 3>& range,
                      std::array<int32_t, 4>& layer);

// The lattice points of the visible electron-diffraction planes up to
// 1/d_min, turned by rotation when given; sets node_u1 and node_u2 of the
// planes. False (points untouched) for a d_min that is not positive, a
// plane length that is not, or a capacity beyond job::Max_Capacity.
bool Build_ED_Points(job::Job_Data& job, float d_min, const std::optional<Mat3R>& rotation = std::nullopt);

// The scattering vector of every angle record by the job's geometry, then
// the lattice points from them (value 100, d = 1/|vector|), turned by
// rotation when given (after the box test). A job without a geometry keeps
// the vectors as they are.
void Build_Angle_Points(job::Job_Data& job, const std::optional<Mat3R>& rotation = std::nullopt);

// For each cell of the job, its origin and a*, b*, c* in the frame of the
// (a*, b*) plane of that cell; Reference_Matrix is the inverse frame matrix
// of cell 1. Cell_Axes starts as a copy of Reference_Axes.
using Cell_Axes_Set = std::array<std::array<Vec3R, 4>, 3>;
extern Cell_Axes_Set Reference_Axes, Cell_Axes;
extern Mat3R Reference_Matrix;
void Set_Cell_Axes(const job::Job_Data& job);

}  // namespace orbilat::lattice
