#pragma once
// The text listing of a cell record ("Metric information:"): direct and
// reciprocal parameters and volumes, both metric tensors, the Cartesian
// frame with the matrices between crystal and Cartesian components, and the
// Busing-Levy matrix with its inverse.
#include <optional>

#include "cell/metrics.hpp"

namespace vdl::cell {

// Writes the listing on the unit, on standard output (unit 6) when absent.
void Write_Crystal_Cell(const Cell_Type& cell, std::optional<int> unit = std::nullopt);

}  // namespace vdl::cell
