#pragma once
// Distances and angles around every atom of a list (density peaks, say):
// all images of every atom within dmax, stored in the coordination table of
// the geometry module and, with a unit, listed with the angles between
// pairs of neighbours within dangl.
#include <cstdint>
#include <optional>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::patterns {

// Clears Err_Geometry; more neighbours than the table holds set it (the
// atoms done before stay in the table). Output only for a unit above 0.
void Calc_Dist_Angle_Listing(float dmax, float dangl, const vdl::cell::Cell_Type& cell,
                             const vdl::symmetry::Space_Group& spg, const vdl::atoms::Atom_List& atoms,
                             std::optional<std::int32_t> lun = std::nullopt);

}  // namespace vdl::patterns
