#pragma once
// Modes of Set_SpaceGroup that obtain the reduced operators from a symbol
// or from generators ("HMS", "ITC", "HAL", "GEN"). Each fills Work and the
// record's identification fields and then calls Complete_SpaceGroup.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "library/symmetry/operators.hpp"

namespace vdl::symmetry {

void Build_Symbol_Mode(Space_Group& group, int32_t row,
                       std::optional<std::span<const std::string>> generator_texts,
                       std::optional<int32_t> generator_count);

}  // namespace vdl::symmetry
