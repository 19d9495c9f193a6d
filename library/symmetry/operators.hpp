#pragma once
// The records of the symmetry module: the operator Sym_Op, the space-group
// record Space_Group with its special positions, the group record of a
// non-conventional setting, and the whole-record operations that need no
// symmetry reasoning: comparison of two groups, copying a non-conventional
// group into a Space_Group, and the binary form of a group on a stream unit.
//
// Matrices are arrays of rows, Rotation[i][j] being row i and column j
// (0-based inside). Operators act on fractional coordinates as x' = R x + t.
// Operator numbers that routines return as data stay 1-based.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vdl/math3d/vectors3d.hpp"
#include "vdl/symmetry/state.hpp"

namespace vdl::symmetry {

using Rot3 = vdl::math3d::Mat3<int32_t>;
using Mat3R = vdl::math3d::Mat3<float>;
using Vec3R = vdl::math3d::Vec3<float>;

// Declared lengths of the record's texts.
inline constexpr std::size_t HM_Symbol_Length = 20;
inline constexpr std::size_t Hall_Symbol_Length = 16;
inline constexpr std::size_t Generalized_Hall_Length = 90;
inline constexpr std::size_t Crystal_System_Length = 12;
inline constexpr std::size_t Class_Name_Length = 5;  // Laue class, point group, setting choice
inline constexpr std::size_t Setting_Type_Length = 90;
inline constexpr std::size_t Centring_Text_Length = 51;
inline constexpr std::size_t Centrosymmetry_Text_Length = 80;
inline constexpr std::size_t Operator_Text_Length = 50;
inline constexpr std::size_t Wyckoff_Text_Length = 40;
inline constexpr int32_t Max_Wyckoff_Positions = 26;
inline constexpr int32_t Max_Orbit_Texts = 48;

// One symmetry operator x' = R x + t.
struct Sym_Op {
  Rot3 Rotation{};
  Vec3R Translation{};
};

// The rotation of an operator as a real matrix.
inline Mat3R Real_Rotation(const Rot3& r) {
  Mat3R m{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) m[i][j] = static_cast<float>(r[i][j]);
  return m;
}

// An operator with a real rotation (non-conventional settings).
struct Real_Sym_Op {
  Mat3R Rotation{};
  Vec3R Translation{};
};

// One special position: its orbit without the centring translations.
struct Wyckoff_Position {
  int32_t Multiplicity = 0;                              // Orbit_Count times the number of centring vectors
  int32_t Orbit_Count = 0;                               // texts used in Orbit_Texts (at most 48)
  std::string Representative;                            // 40 characters, carried by the binary file
  std::array<std::string, Max_Orbit_Texts> Orbit_Texts;  // 40 characters each, as "x,1/4,z"
};

struct Wyckoff_Info {
  int32_t Num_Positions = 0;  // 0 to 26
  std::array<Wyckoff_Position, Max_Wyckoff_Positions> Positions;
};

// The space-group record. Empty vectors stand for arrays not yet built.
struct Space_Group {
  int32_t Group_Number = 0;
  std::string HM_Symbol;                // 20
  std::string Hall_Symbol;              // 16
  std::string Generalized_Hall_Symbol;  // 90
  std::string Crystal_System;           // 12
  std::string Laue_Class;               // 5
  std::string Point_Group;              // 5
  std::string Setting_Choice;           // 5
  std::string Setting_Type;             // 90
  bool Hexagonal_Axes = false;
  std::string Lattice_Letter;           // 1
  std::string Lattice_Symbol;           // 2
  int32_t Num_Centring_Vectors = 0;     // null vector included
  std::vector<Vec3R> Centring_Vectors;  // the first the null vector
  std::string Centring_Text;            // 51
  std::string Centrosymmetry_Text;      // 80
  int32_t Centrosymmetry_Code = 0;      // 0 centric off origin, 1 acentric, 2 centric at origin
  Vec3R Inversion_Centre{};
  int32_t Num_Reduced_Ops = 0;
  int32_t General_Multiplicity = 0;
  int32_t Num_Generators = 0;
  std::vector<Sym_Op> Operators;
  std::vector<std::string> Operator_Texts;  // 50 characters each
  Wyckoff_Info Wyckoff_Positions;
  // Asym_Unit[i][0] lower and Asym_Unit[i][1] upper limit along axis i.
  std::array<std::array<float, 2>, 3> Asym_Unit{};
};

// The group record written by the non-conventional setting change.
struct NonConv_Space_Group {
  int32_t Group_Number = 0;
  std::string HM_Symbol;
  std::string Hall_Symbol;
  std::string Generalized_Hall_Symbol;
  std::string Crystal_System;
  std::string Laue_Class;
  std::string Point_Group;
  std::string Setting_Choice;
  std::string Setting_Type;
  std::string Lattice_Letter;
  std::string Lattice_Symbol;
  int32_t Num_Centring_Vectors = 0;
  std::vector<Vec3R> Centring_Vectors;
  std::string Centring_Text;
  std::string Centrosymmetry_Text;
  int32_t Centrosymmetry_Code = 0;
  Vec3R Inversion_Centre{};
  int32_t Num_Reduced_Ops = 0;
  int32_t General_Multiplicity = 0;
  int32_t Num_Generators = 0;
  std::vector<Real_Sym_Op> Operators;
  std::vector<std::string> Operator_Texts;
};

// True when the last group built is referred to hexagonal axes; selects the
// hexagonal model tables in the rotation lookups. Set by Set_SpaceGroup.
inline bool Current_Hexagonal_Axes = false;

// True when both groups hold operators, as many in each, and every operator
// text of group1 is among those of group2 (texts compared exactly, so
// "x+1/2" and "1/2+x" differ).
bool Equal_Groups(const Space_Group& group1, const Space_Group& group2);

// Copies source into target, rotations rounded to the nearest integers.
// Refused (target left initial, error "No copy was possible for SpgN to
// Spg") when a rotation entry has a magnitude strictly between 0.005 and
// 0.995. The special positions and the asymmetric unit are not copied.
void Copy_SpaceGroup(const NonConv_Space_Group& source, Space_Group& target);

// Writes the group's bytes on a unit opened for unformatted stream output.
void Write_Bin_SpaceGroup(const Space_Group& group, int unit);

// Reads a group written by Write_Bin_SpaceGroup. ok is false when a read
// fails or a count is out of range (centring vectors 0-192, operators
// 0-9216, positions 0-26, orbit texts 0-48); what was read until then stays.
void Read_Bin_SpaceGroup(Space_Group& group, int unit, bool& ok);

}  // namespace vdl::symmetry
