#pragma once
// Symmetry-element symbols of operators: "2 0,0,z", "3+ x,x,x",
// "2 (0,0,1/2) 0,0,z" for a screw axis, "c x,0,z" or "n (1/2,0,1/2) x,0,z"
// for glide planes, "-4+ 0,0,z; 0,0,0" for a rotoinversion with its
// inversion point, "-1 1/4,0,0", "t (1/2,1/2,0)"; the text of a point, line
// or plane; and the Seitz symbol "(2z|0,0,1/2)" of a point operation.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

// Seitz codes of the point operations of m-3m and of 6/mmm, by the
// numbering of the magnetic-group database (index = number - 1).
extern const std::array<std::string_view, 48> Seitz_Codes_Cubic;
extern const std::array<std::string_view, 24> Seitz_Codes_Hex;

// The symbol of x' = R x + t, cut to length characters (the listings use
// 100, the refinement program 40). A matrix that is no crystallographic
// rotation gives a blank symbol. Clears the error state.
std::string Get_Symmetry_Symbol_RT(const Rot3& rotation, const Vec3R& translation, std::size_t length = 100);
std::string Get_Symmetry_Symbol_Op(const Sym_Op& op, std::size_t length = 100);
// The text is read with Read_Op_String (not strict) first.
std::string Get_Symmetry_Symbol_Str(std::string_view text, std::size_t length = 100);

// The point, line or plane of a solution of Solve_System3: coordinate i is
// particular[i] when free_index[i] is 0, else particular[i] +
// coefficients[i] times the free coordinate numbered free_index[i] (1 x,
// 2 y, 3 z): "0,0,z", "x,-x,1/4", "2x,x,0".
std::string Get_Location_Text(const Vec3R& particular, const Vec3R& coefficients,
                              const vdl::math3d::Vec3<int32_t>& free_index, std::size_t length = 80);

// "(2z|0,0,1/2)", with a prime for time_reversal -1. number is 1-48, or 1-24
// when Current_Hexagonal_Axes is true; another number gives a blank code.
std::string Get_Seitz_Symbol(int32_t number, int32_t time_reversal, const Vec3R& translation,
                             std::size_t length = 30);

}  // namespace vdl::symmetry
