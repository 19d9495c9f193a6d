#pragma once
// Whether a list of operators is a group: closed under multiplication with
// translations taken modulo whole lattice vectors.
#include <span>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

// True when the operators of block, each with the centring translations
// added, form a group (translations modulo whole vectors): the centring
// translations close among themselves, every rotation of block maps them
// onto centring translations, and every product g b of an operator g of
// multipliers with an operator b of block is an operator of block up to a
// centring translation. With multipliers that generate block (the reduced
// operators and the inversion of a group, or the block itself), true means
// that the whole list is a group. centring holds the centring vectors
// without the null one. On false, left and right are a product that is
// missing (right a centring translation when the lattice is at fault).
bool Closed_With_Centring(std::span<const Sym_Op> block, std::span<const Vec3R> centring,
                          std::span<const Sym_Op> multipliers, Sym_Op& left, Sym_Op& right);

}  // namespace vdl::symmetry
