#pragma once
// Modes of Set_SpaceGroup that obtain the reduced operators from a symbol
// or from generators: "HMS" (a Hermann-Mauguin symbol), "ITC" (the
// generators of the built-in table for a symbol or number), "HAL" (a Hall
// symbol) and "GEN" (the caller's generator texts). The frame has chosen
// the mode (Work.Mode), the working symbol (Work.Symbol) and the settings
// row (1-based, -1 for none); each mode fills Work.Operators and the
// record's identification, crystal-system, lattice and centrosymmetry
// fields and counts, and ends with Complete_SpaceGroup.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

void Build_Symbol_Mode(Space_Group& group, int32_t row,
                       std::optional<std::span<const std::string>> generator_texts,
                       std::optional<int32_t> generator_count);

// The identification that closes a build in mode GEN: the Hall symbol of
// the finished group and, when the settings table holds it, its number,
// symbol, classes, setting and asymmetric unit (Find_Hall_Symbol); then the
// special positions of the identified symbol.
void Identify_Generated_Group(Space_Group& group);

}  // namespace vdl::symmetry
