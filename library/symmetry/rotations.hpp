#pragma once
// Model rotations, Laue classes and point groups.
//
// The 36 model rotations are the 24 proper rotations of m-3m (numbers 1-24)
// and the 12 of 6/mmm on hexagonal axes (25-36), each family in the order of
// its group's general position. The cubic family has 48 operations (n and
// its negative 24 + n), the hexagonal family 24 (n is model 24 + n, 12 + n
// its negative). The tables below are indexed by operation number - 1; their
// order and contents are read by other modules.
//
// Signed model numbers returned by Find_Rotation_Number are 1-based: +i is
// model i, -i its negative.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

// Model_Rotations[i - 1] is model rotation i.
extern const std::array<Rot3, 36> Model_Rotations;

// Texts per operation, without trailing blanks: operator texts "( x, y, z)"
// (10 characters) and "(-x+y,-x  , z)" (14), moment texts "( Mx, My, Mz)"
// and "(-Mx+My,-Mx   , Mz)" (19), element symbols "  2 ( 0, 0, z)" (14) and
// codes " h4" (3).
extern const std::array<std::string, 48> Rotation_Texts_Cubic;
extern const std::array<std::string, 24> Rotation_Texts_Hex;
extern const std::array<std::string, 48> Moment_Texts_Cubic;
extern const std::array<std::string, 24> Moment_Texts_Hex;
extern const std::array<std::string, 48> Element_Symbols_Cubic;
extern const std::array<std::string, 24> Element_Symbols_Hex;
extern const std::array<std::string, 48> Element_Codes_Cubic;
extern const std::array<std::string, 24> Element_Codes_Hex;

// The 16 Laue-class and 41 point-group names (index = number - 1); the last
// two of each are the alternative spellings "m3" and "m3m".
using vdl::space_group_tables::Laue_Class_Names;
using vdl::space_group_tables::Point_Group_Names;

// Fractions written by Get_Braced_Op_Text.
extern const std::array<float, 16> Fraction_Values;
extern const std::array<std::string_view, 16> Fraction_Texts;

// Laue number 1-14 of a name (leading blanks ignored, 5 characters
// compared; "m3" and "m3m" give 13 and 14), 0 when unknown.
int32_t Get_Laue_Num(std::string_view symbol);
// Point-group number 1-39 ("m3" 36, "m3m" 39), 0 when unknown.
int32_t Get_Point_Group_Index(std::string_view symbol);
// Clear the error state; a number outside 1-16 (1-41) sets
// " Laue Number Incorrect" (" Point Group Number Incorrect") and leaves
// name unchanged.
void Get_Laue_Name(int32_t number, std::string& name);
void Get_Point_Group_Name(int32_t number, std::string& name);

// 1, 2, 3, 4, 6 for proper rotations, -1, -2 (mirror), -3, -4, -6 for
// improper ones, 0 for a matrix that is no crystallographic rotation.
int32_t Get_Rotation_Kind(const Rot3& rotation);

// Signed model number of rotation among models first..last (1-based):
// +i when it equals model i, -i when it equals minus model i, the positive
// pass running over the whole range first. 0 and an error when not found.
void Find_Rotation_Number(const Rot3& rotation, int32_t first, int32_t last, int32_t& number);

// Moment text (19 characters), element symbol (14) and element symbol with
// code ("  2 ( 0, 0, z) ->  h4") of a rotation, in the family chosen by
// Current_Hexagonal_Axes. Not found: error set and an empty text.
void Get_Rotation_Text(const Rot3& rotation, std::string& text);
void Get_Rotation_Element_Text(const Rot3& rotation, std::string& text);
void Get_Rotation_Symbol(const Rot3& rotation, std::string& text);

// Writes "{-x,-y, z| 1/2  0  1/4}" for operation n of the current family
// into text from position 1, leaving any characters after the closing brace
// untouched. A translation component that is none of Fraction_Values is
// left out.
void Get_Braced_Op_Text(int32_t n, const Vec3R& translation, std::string& text);

// Laue class and point group of the group's reduced operators (blank when
// no rule applies). A list that holds every operator of the group (each
// rotation repeated by the centring translations, the inversion included)
// gives the same answer as its reduced set.
void Find_Laue_And_Point_Group(const Space_Group& group, std::string& laue, std::string& point_group);

// Crystal-system number 1-7 and family letter (a, m, o, t, h, c) of a
// reduced set of rotations (one of each pair R, -R). Error
// " Axes rotation wrong" for a matrix that is no crystallographic rotation.
// Does not clear the error state.
void Find_Crystal_System(std::span<const Rot3> rotations, int32_t& system, std::string& letter);
// The same from operator texts.
void Find_Crystal_System_Text(std::span<const std::string> texts, int32_t& system, std::string& letter);

// Distinct rotations of a list; when the inversion is among them only the
// proper ones are kept. Turns a complete operator list into the rotations
// of a reduced set.
std::vector<Rot3> Reduced_Rotations(std::span<const Rot3> rotations);

// a.b: b first. The translation is reduced to [0, 1) unless reduce is false.
Sym_Op Multiply_Sym_Ops(const Sym_Op& a, const Sym_Op& b, bool reduce = true);

// A zero-filled array of 3 (or 4) rows and N columns with its count.
struct Vector_Set {
  int32_t N = 0;
  bool Flag = false;
  int32_t Rows = 0;
  std::vector<int32_t> Values;  // by columns: Values[row + Rows * column]
};
void Allocate_Vector_Set(Vector_Set& set, int32_t n, bool four_rows = false);

// Rotation helpers shared by the module.
Rot3 Identity_Rotation();
Rot3 Negated(const Rot3& r);
// The product a b, each entry saturated to 32 bits; inline, as the orbit
// and closure loops form it for every pair they meet.
inline Rot3 Multiply_Rotations(const Rot3& a, const Rot3& b) {
  Rot3 m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      int64_t s = 0;
      for (int k = 0; k < 3; ++k) s += static_cast<int64_t>(a[i][k]) * b[k][j];
      m[i][j] = static_cast<int32_t>(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
    }
  return m;
}

}  // namespace vdl::symmetry
