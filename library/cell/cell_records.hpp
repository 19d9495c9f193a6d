#pragma once
// The listing of a cell ("Metric information:") and the unformatted record
// that carries a whole Cell_Type between programs: 297 bytes of payload
// (little-endian reals, matrices column after column, the frame letter
// last) in one record of a sequential unformatted file.
#include <optional>

#include "vdl/cell/metrics.hpp"

namespace vdl::cell {

// On unit 6 when no unit is given.
void Write_Crystal_Cell(const Cell_Type& cell, std::optional<int> unit = std::nullopt);

void Write_Bin_Cell(const Cell_Type& cell, int unit);

// ok false when the record cannot be read whole; the fields before the
// first missing one are then read, the others keep their values.
void Read_Bin_Cell(Cell_Type& cell, int unit, bool& ok);

}  // namespace vdl::cell
