#pragma once
// Reduction of a lattice to its Niggli cell. The core takes the Niggli
// matrix; the other entries take six cell parameters (in one array or as
// scalars), a cell or three Cartesian basis vectors.
//
// Niggli matrix: row 0 = (A, B, C) = (a^2, b^2, c^2), row 1 = (D, E, F) =
// (b c cos alpha, a c cos beta, a b cos gamma), the off-diagonal elements of
// GD without a factor 2. Niggli point: (A, B, xi, eta, zeta) / C of the
// reduced cell, xi = 2D, eta = 2E, zeta = 2F. Transformation: integer-valued
// rows of the reduced basis in terms of the given one, so that the reduced
// metric is T . GD . transpose(T).
#include <array>

#include "vdl/cell/metrics.hpp"

namespace vdl::cell {

using Niggli_Matrix = std::array<Vec3R, 2>;
using Niggli_Point = std::array<float, 5>;
using Cell_Parameters = std::array<float, 6>;  // a, b, c, alpha, beta, gamma

inline constexpr std::string_view Niggli_Iterations_Message =
    " The limit of iterations in Niggli_Cell_NiggliMat has been reached!";
inline constexpr std::string_view Niggli_Angles_Message = " The provided angles cannot set a unit cell!";
inline constexpr std::string_view Niggli_Vectors_Message =
    " The three input vectors are nor linearly independent!";
inline constexpr std::string_view Niggli_Transformation_Message =
    " No transformation with entries from -2 to 2 gives the Niggli cell";

// Reduces mat in place (also when the limit of 100 passes is reached, with
// the error). On success fills point and cell; trans is searched only when
// cell is given too: the first determinant-1 matrix with entries from -2 to
// 2 (entry (0,0) slowest, then down the columns) whose cell differs from the
// reduced one by less than 0.3 in the sum of the six parameter differences.
// When there is none, trans is the identity and the error state says so
// (the reduced cell and point are still valid). The error state is not
// cleared first.
void Niggli_Cell_NiggliMat(Niggli_Matrix& mat, Niggli_Point* point = nullptr, Cell_Type* cell = nullptr,
                           Mat3R* trans = nullptr);

// params is overwritten with the reduced parameters; cell receives the
// reduced cell.
void Niggli_Cell_Params(Cell_Parameters& params, Niggli_Point* point = nullptr, Cell_Type* cell = nullptr,
                        Mat3R* trans = nullptr);

// With cell given it receives the reduced cell and the scalars stay as
// passed; without it the scalars are overwritten with the reduced ones.
// Angles whose smallest sum of two is not above the third by more than 1
// degree are rejected (Niggli_Angles_Message).
void Niggli_Cell_Scalars(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                         Niggli_Point* point = nullptr, Cell_Type* cell = nullptr, Mat3R* trans = nullptr);

// new_cell receives the reduced cell, or cell itself when new_cell is absent.
void Niggli_Cell_Type(Cell_Type& cell, Niggli_Point* point = nullptr, Cell_Type* new_cell = nullptr,
                      Mat3R* trans = nullptr);

// Three Cartesian basis vectors; coplanar ones (|triple product| below
// 1.0e-4) give Niggli_Vectors_Message.
void Niggli_Cell_Vectors(const Vec3R& v1, const Vec3R& v2, const Vec3R& v3, Niggli_Point* point = nullptr,
                         Cell_Type* cell = nullptr, Mat3R* trans = nullptr);

}  // namespace vdl::cell
