#pragma once
// Ordering the reflections of a pattern by position (REFS(n, 2)), every
// per-entry array moved with its entry; entries at equal positions keep
// their order.
#include <cstdint>

namespace qd::pattern_reflections {

// phase 1..NPHASE sorts that phase's block (after the Nrefl_Phase entries of
// the phases before it); phase 1000 sorts all phases of the pattern
// together. At most passes passes of the odd-even transposition sort.
void Sort_Reflections(int32_t pattern, int32_t passes, int32_t phase);

}  // namespace qd::pattern_reflections
