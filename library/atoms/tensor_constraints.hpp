#pragma once
// Symmetry constraints on a symmetric second-rank tensor at a crystal site
// (a local susceptibility, or any tensor in the order 11, 22, 33, 12, 13,
// 23 in the group's own axes, transforming as R T R^T).
//
// A fixed test tensor with unrelated entries is summed over the site's
// operators; the equalities and zeros that survive are the constraints,
// recorded as a pattern of six characters (equal letters: tied components,
// "0": a component forced to zero; "abcdef" when nothing is constrained).
#include <array>
#include <optional>
#include <span>
#include <string>

#include "vdl/atoms/records.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::atoms {

// Gives new refinement codes (from n_param + 1) to the components whose code
// is below 1 and whose multiplier is above 0.01 in size, then ties values,
// codes and multipliers by the site symmetry: a tied component takes the
// value and code of its partner times its multiplier (1, -1 or 0.5), a
// zero component value 0 and code 0. The site operators are ops (numbers in
// the group's list, the identity first) when both n_ops and ops are given,
// otherwise the stabiliser of pos. With unit, the codes, the pattern with
// the multipliers and the summed test tensor are listed; with total, the
// summed test tensor is returned there. Returns the pattern.
std::string Get_Tensor_Constraints(const Vec3R& pos, Tensor6& values, const vdl::symmetry::Space_Group& group,
                                   int32_t& n_param, Codes6& codes, Tensor6& multipliers,
                                   std::optional<int32_t> n_ops = std::nullopt,
                                   std::optional<std::span<const int32_t>> ops = std::nullopt,
                                   std::optional<int> unit = std::nullopt,
                                   std::array<std::array<double, 3>, 3>* total = nullptr);

}  // namespace vdl::atoms
