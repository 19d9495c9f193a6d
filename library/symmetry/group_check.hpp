#pragma once
// Whether a list of operators is a group: closed under multiplication with
// translations taken modulo whole lattice vectors.
#include <cstdint>
#include <span>

#include "symmetry/operators.hpp"

namespace vdl::symmetry {

// Checks that g s is in ops (its translation equal to one listed up to a
// vector of integers) for every g of multipliers and every s of ops. With
// multipliers that generate a group holding every operator of ops, true
// means that ops is that group. On false, a and b are the positions
// (0-based) in multipliers and ops of a product that is missing.
bool Closed_Under(std::span<const Sym_Op> ops, std::span<const Sym_Op> multipliers, std::size_t& a,
                  std::size_t& b);

}  // namespace vdl::symmetry
