#pragma once
// Cells derived from a cell by a change of basis, rotations about an axis,
// and bases of the lattice plane perpendicular to a row.
//
// A 3x3 transformation holds the new basis vectors as its rows, in terms of
// the old ones (a'_i = sum_j T(i,j) a_j); a convention text beginning "it"
// or "IT" means its columns instead, as the International Tables write it.
// Every derived cell is rebuilt by Set_Crystal_Cell in frame 'C' without
// standard deviations.
#include <optional>
#include <string_view>

#include "vdl/cell/metrics.hpp"

namespace vdl::cell {

using Mat3I = math3d::Mat3<int32_t>;
using Vec3I = math3d::Vec3<int32_t>;

// The cell of the metric g (lengths from the diagonal, angles from the
// arc cosines of the normalised off-diagonal elements), built into cell.
void Cell_From_Metric(const math3d::Mat3<double>& g, Cell_Type& cell);

// new_cell = cell in the basis given by matrix; the error state is that of
// the builder.
void Transform_Cell(const Cell_Type& cell, const Mat3R& matrix, Cell_Type& new_cell,
                    std::optional<std::string_view> convention = std::nullopt);

// Right-handed rotation by angle (degrees) about axis, which is Cartesian,
// or crystal components when cell is given; a null axis means z. About z by
// 90 degrees x goes to y: R[1][0] = 1 and R[0][1] = -1.
Mat3R Get_Rotation_Axis(const Vec3R& axis, float angle, const Cell_Type* cell = nullptr);

// Column 0 of basis is uvw; columns 1 and 2 the two shortest
// non-proportional integer vectors x with uvw . x = 0. Without reciprocal,
// uvw is a direct row and x are reciprocal vectors whose d-spacing is at
// least limit; with reciprocal, uvw is a reciprocal vector and x direct rows
// at most limit long. ok is false when fewer than two were found (the search
// then leaves its start vectors (71, 121, 113) and (117, 91, -111)).
void Get_Basis_From_Uvw(float limit, const Vec3I& uvw, const Cell_Type& cell, Mat3I& basis, bool& ok,
                        bool reciprocal = false);

}  // namespace vdl::cell
