#pragma once
// Operators of the tetragonal, trigonal, hexagonal and cubic Hermann-Mauguin
// symbols, from the field table that Interpret_HM_Symbol has cut and checked.
#include <array>
#include <cstdint>
#include <span>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

// The symbol cut into (at most) three direction fields of four characters,
// upper case, blank where nothing was read: Fields[d][p] is position p of
// field d (0-based).
struct HM_Field_Table {
  std::array<std::array<char, 4>, 3> Fields{};
  int32_t Num_Fields = 0;  // fields read (0 when only the lattice letter was given)
  char Lattice = 'P';      // lattice letter
  bool Centric = false;    // a "/" was read (the builders may turn it on)
};

// Each writes operators 1..num_ops (operator 1, the identity, and zeroed
// entries already in place) and may turn fields.Centric on. The
// translations are left unreduced.
void HM_Tetragonal_Ops(HM_Field_Table& fields, int32_t& num_ops, std::span<Rot3> rotations,
                       std::span<Vec3R> translations);
void HM_Hexagonal_Ops(HM_Field_Table& fields, int32_t& num_ops, std::span<Rot3> rotations,
                      std::span<Vec3R> translations);
void HM_Cubic_Ops(HM_Field_Table& fields, int32_t& num_ops, std::span<Rot3> rotations,
                  std::span<Vec3R> translations);

// Rotation from the images of x, y, z: rows as the text [-y,x,z] gives them.
Rot3 HM_Rotation(std::array<std::array<int32_t, 3>, 3> rows);
// (R_g R_o, R_g t_o + t_g), without reduction.
void HM_Product(const Rot3& rg, const Vec3R& tg, const Rot3& ro, const Vec3R& to, Rot3& r, Vec3R& t);

}  // namespace vdl::symmetry
