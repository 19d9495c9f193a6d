#pragma once
// Site-symmetry constraints on the refinement codes of an atom's position
// and anisotropic displacement parameters (betas).
//
// Both routines first give new parameter numbers (np + 1, np + 2, ...) to
// the parameters whose code is below 1 and whose multiplier is larger in
// size than a threshold (0.001 for coordinates, 0.01 for betas), then
// rewrite codes and multipliers after the stabilizer of the site: a fixed
// parameter gets code 0 (multiplier 0), a tied parameter the code of the
// one it follows with the ratio as its multiplier. np keeps the numbers
// handed out even when the rewriting drops some: the caller registers or
// gives back. Neither routine touches Refinable_Parameters.
//
// Get_Position_Constraints is also met as Set_Site_Symmetry_Codes.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vdl/atoms/records.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::refinement_codes {

using vdl::atoms::Codes6;
using vdl::atoms::Tensor6;
using vdl::atoms::Vec3I;
using vdl::atoms::Vec3R;

// Coordinate ties solved from the fixed subspace of the stabilizer: the
// allowed shifts d of the position satisfy R d = d for every rotation R of
// the stabilizer. Each coordinate the symmetry fixes gets code 0; each one
// bound to an earlier free coordinate (x before y before z) follows it with
// the exact factor (1, -1, 2, 1/2, ...). The stabilizer is ss (operator
// numbers, 1-based) with the lattice translations att when ord, ss and att
// are all given, otherwise the one of x. With ipr, the stabilizer's
// symmetry elements, the codes, multipliers and symbols are listed.
void Get_Position_Constraints(const Vec3R& x, const vdl::symmetry::Space_Group& group, int32_t& np,
                              Vec3I& codes, Vec3R& multipliers, std::optional<int32_t> ord = std::nullopt,
                              std::optional<std::span<const int32_t>> ss = std::nullopt,
                              std::optional<std::span<const Vec3R>> att = std::nullopt,
                              std::optional<int> ipr = std::nullopt);

// Beta ties from the summed test tensor and its decision table
// (vdl::atoms::Get_Tensor_Constraints): the betas themselves are moved onto
// the constraint. The stabilizer is ss when ord and ss are given, otherwise
// the one of x. Returns the six letters of the rule ("abcdef": no
// constraint).
std::string Get_Beta_Constraints(const Vec3R& x, Tensor6& betas, const vdl::symmetry::Space_Group& group,
                                 int32_t& np, Codes6& codes, Tensor6& multipliers,
                                 std::optional<int32_t> ord = std::nullopt,
                                 std::optional<std::span<const int32_t>> ss = std::nullopt,
                                 std::optional<int> ipr = std::nullopt);

// The coordinate ties of a set of rotations, as solved above: Free[i] when
// coordinate i is free; otherwise Follows[i] is the free coordinate it
// follows (0-based) with Factor[i], or -1 when the symmetry fixes it.
struct Position_Ties {
  std::array<bool, 3> Free{true, true, true};
  std::array<int32_t, 3> Follows{-1, -1, -1};
  std::array<double, 3> Factor{0.0, 0.0, 0.0};
};

Position_Ties Solve_Position_Ties(std::span<const vdl::symmetry::Rot3> rotations);

}  // namespace vdl::refinement_codes
