#pragma once
// The metrics listing of a crystal cell, shared by the calculators: direct
// and reciprocal parameters and volumes, the metric tensors, the Cartesian
// frame with its matrices and the Busing-Levy matrices. It replaces the
// listing text (calculators/text).
#include <string>
#include <string_view>
#include <vector>

#include "vdl/cell/metrics.hpp"

namespace calculators::metrics {

inline constexpr std::string_view Standard_Setting = "a,b,c;0,0,0";

void List_Cell_Metrics(const vdl::cell::Cell_Type& cell);

// The cell of the metrics command: three numbers from each field (the first
// 40 characters, read as a free-format line), built into cell ("Bad unit
// cell parameters!" or "Bad unit cell angles!" with the value of the field
// that does not read, or the cell module's message, and false, cell
// untouched, when it cannot be), then changed to the setting
// unless its first 11 characters, blanks removed, are the standard
// "a,b,c;0,0,0". A blank setting becomes the standard one. A setting that
// cannot be read or applied adds its message, and the cell stays as typed.
bool Cell_From_Fields(std::string_view axes, std::string_view angles, std::string& setting,
                      vdl::cell::Cell_Type& cell, std::vector<std::string>& errors);

}  // namespace calculators::metrics
