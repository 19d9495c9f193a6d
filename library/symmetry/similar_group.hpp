#pragma once
// The group that a space group induces in a new cell: the operators that
// remain well-formed operators of the cell (integral rotations with entries
// of magnitude at most 1, translations among the fractions usual in the
// crystal system) with the centring translations the cell needs, built by
// the builder in its generator mode and identified from its Hall symbol.
#include <optional>
#include <string_view>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

// matrix: by default its rows are the new axes in terms of the old; with a
// kind beginning "IT" or "it" its columns are. origin: the new origin in old
// fractional coordinates. new_lattice: the lattice letter of the new cell
// (first character; derived when absent). The error flag is cleared on
// entry (the message is not); a singular matrix gives "Inversion Matrix
// Failed on: similar_SG" with new_group reset. Failures of the routines
// called stay in the error state for the caller.
void similar_SG(const Mat3R& matrix, const Vec3R& origin, const Space_Group& group, Space_Group& new_group,
                std::optional<std::string_view> matrix_kind = std::nullopt,
                std::optional<std::string_view> new_lattice = std::nullopt);

}  // namespace vdl::symmetry
