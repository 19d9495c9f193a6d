#pragma once
// The metrics listing of a crystal cell, shared by the calculators: direct
// and reciprocal parameters and volumes, the metric tensors, the Cartesian
// frame with its matrices and the Busing-Levy matrices. It replaces the
// listing text (calculators/text).
#include "vdl/cell/metrics.hpp"

namespace calculators::metrics {

void List_Cell_Metrics(const vdl::cell::Cell_Type& cell);

}  // namespace calculators::metrics
