#pragma once
// Changes of setting. Change_Table_Setting moves a standard group between
// the conventions of the built-in transformation table ("IT", "ML", "KO",
// "BC", "ZA"); Setting_Change_NonConv carries any group to the cell given
// by a real matrix and an origin shift and writes a NonConv_Space_Group.
//
// A transformation is a pair (R, t) acting as an operator does. A change of
// cell is a 3x3 matrix M and the new origin in old fractional coordinates;
// by default the rows of M are the new axes in terms of the old, and a kind
// text beginning "IT" or "it" says that its columns are. Operators become
// R' = P^-1 R P, t' = P^-1 (t + R o - o), P having the new axes as columns.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

// The inverse pair, the rotation rounded to integers (the translation uses
// the exact inverse). A singular rotation: "Inversion Matrix Failed", both
// outputs zero. Clears the error state first.
void Invert_Transformation(const Rot3& rotation, const Vec3R& translation, Rot3& inverse_rotation,
                           Vec3R& inverse_translation);

// Rewrites the group (numbers 1-230, built in the IT setting or moved
// before) from the convention from_code to to_code. The conjugation is
// exact in rationals, also for a table transformation that changes the cell
// volume: the centring vectors, the lattice letter and symbol, the
// operators of every centring block with their texts and the centre of
// symmetry follow the group to the new cell. Setting_Type becomes
// "Changed from XX to YY". text1 receives the table transformation read
// last, text2 the text of its inverse. Errors: " Blank Option",
// " Space Group Not Defined...", "Inversion Matrix Failed", and
// " Transformation not compatible with the lattice of the group" for a
// transformation whose new axes are not lattice vectors (group unchanged
// but for Setting_Type).
void Change_Table_Setting(std::string_view from_code, std::string_view to_code, Space_Group& group,
                          std::string& text1, std::string& text2);

// "a'=a+b, b'=-a+b, c'=c  -> Origin: (1/2,0,0)", cut to length.
std::string Get_Transform_Text(const Mat3R& matrix, const Vec3R& origin,
                               std::optional<std::string_view> matrix_kind = std::nullopt,
                               std::size_t length = 180);

// The group in the cell of matrix and origin, with real operators, new
// centring vectors found by search and the current lattice set to them.
// When the inversion lands at the new origin the centrosymmetry code is 2.
// A singular matrix: "Inversion Matrix Failed on: Setting_Change_NonConv",
// new_group reset.
void Setting_Change_NonConv(const Mat3R& matrix, const Vec3R& origin, const Space_Group& group,
                            NonConv_Space_Group& new_group,
                            std::optional<std::string_view> matrix_kind = std::nullopt);

// The lattice points of the old cell seen in the new one, q being the
// inverse of the matrix with the new axes as columns, each reduced into
// [0, 1) and kept when its components sum to at least 2e-4: the images of
// the group's centring vectors and of the old axes, then, for n of 2 or
// more, up to n - 1 further images of the points (i, j, k), 0 <= i, j, k < n,
// that differ from those listed. At most 192 vectors.
void Lattice_Candidates(const Mat3R& q, const Space_Group& group, int32_t n, std::vector<Vec3R>& candidates);

// True when the kind text begins with "IT" or "it".
bool Is_IT_Matrix_Kind(std::optional<std::string_view> matrix_kind);

}  // namespace vdl::symmetry
