#pragma once
// The crystal family and system of six cell parameters, the primitive cell
// of a centred one, the integer transformation between two cells, and the
// derivatives of the crystal-to-Cartesian matrix with respect to the cell
// parameters.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "vdl/cell/metrics.hpp"

namespace vdl::cell {

using Cell_Parameters6 = std::array<float, 6>;  // a, b, c, alpha, beta, gamma
// d Cr_Orth_cel / d p for p = a, b, c, alpha, beta, gamma (angles in radians).
using Cr_Orth_Derivatives = std::array<Mat3R, 6>;

inline constexpr std::string_view Lattice_Family_Message = " Error obtaining Crystal Familiy";

// Family ("Triclinic" ... "Cubic"), its symbol ("a", "m", "o", "t", "h",
// "c") and the crystal system, from the equalities among the parameters
// (within 1.0e-4). Parameters that fit no family set the error and leave
// the three texts empty.
void Get_Lattice_Family(const Cell_Parameters6& params, std::string& family, std::string& symbol,
                        std::string& system);

// The primitive cell of the centred cell of the lattice letter (the first
// non-blank character, A, B, C, I, R or F in either case) and the rows of
// its basis in terms of the centred one; any other letter gives a copy of
// the cell and the identity.
void Get_Primitive_From_Centred(std::string_view lattice, const Cell_Type& cell, Cell_Type& prim_cell,
                                Mat3R& trans);

// The cell whose basis vectors are the rows of trans in terms of those of
// cell (no convention argument: rows always).
void Apply_Cell_Transformation(const Cell_Type& cell, const Mat3R& trans, Cell_Type& new_cell);

// The first determinant-1 integer matrix with entries from -2 to 2 that
// takes cell_a into the parameters of cell_b within tol (sum of the six
// absolute differences); ok false when there is none (trans then means
// nothing).
void Find_Cell_Transformation(const Cell_Type& cell_a, const Cell_Type& cell_b, Mat3R& trans, bool& ok,
                              float tol = 0.3f);

// The exact derivatives of the crystal-to-Cartesian matrix of the cell's
// parameters in the frame of the letter ('A'/'a' frame A, otherwise C).
void Get_Cr_Orth_Derivatives(const Cell_Type& cell, Cr_Orth_Derivatives& derivatives,
                             std::optional<std::string_view> frame = std::nullopt);

}  // namespace vdl::cell
