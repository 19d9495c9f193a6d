#pragma once
// Magnetic symmetry from a Shubnikov symbol: a Hermann-Mauguin symbol in
// which primes mark the symmetry elements combined with time inversion
// ("P n' m a", "P 4'/m m' m").
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::magnetic {

inline constexpr std::size_t Shubnikov_Symbol_Length = 30;
inline constexpr int32_t Max_Primed_Elements = 10;

struct Shubnikov_Group {
  std::string Symbol;                   // 30: words after the first in lower case, primes kept
  vdl::symmetry::Space_Group Group;     // the group of the unprimed symbol
  std::array<int32_t, 192> Time_Inv{};  // -1 for the operators of the primed elements, else +1
};

// Fills shubnikov from symbol: each primed element marks the first operator
// (from operator 2 on) whose symmetry element it names, a primed "-1" the
// inversion; a lattice subscript (C_c) is dropped. model is reset with
// Init_Magnetic_Symmetry. Errors of the group's symbol are those of
// Set_SpaceGroup (Err_Symmetry).
void Set_Magnetic_Symmetry_From_Symbol(std::string_view symbol, Shubnikov_Group& shubnikov,
                                       Magnetic_Symmetry& model);

}  // namespace vdl::magnetic
