#pragma once
// The cell listing ("Metric information:"), Write_Crystal_Cell, is declared
// with the unformatted cell record in cell_records.hpp; this header is the
// listing's name for callers that only list cells.
#include "vdl/cell/cell_records.hpp"
