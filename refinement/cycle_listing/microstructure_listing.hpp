#pragma once
// The micro-structure sections of a phase's profile block: the phase and
// hkl-dependent peak shifts, the strain models and the size models with
// the special reflections. Each reads the phase's values in the pattern
// and the cycle's shift and sigma of every slot, and writes the listing
// (unit 7) when full, the summary (unit 8) when final and, on the final
// cycle with JCIL > 0, the record file (unit 2).
#include <array>
#include <cstdint>

#include "run_state/run_state.hpp"

namespace qd::cycle_listing {

// Shift and sigma of slot s in element s - 1.
struct Slot_Lists {
  const std::array<float, Phase_Slots>& Shifts;
  const std::array<float, Phase_Slots>& Sigmas;
};

void Write_Shift_Listing(int32_t p, int32_t ph, bool full, bool final, const Slot_Lists& lists);
void Write_Strain_Listing(int32_t p, int32_t ph, bool full, bool final, const Slot_Lists& lists);
void Write_Size_Listing(int32_t p, int32_t ph, bool full, bool final, const Slot_Lists& lists);

}  // namespace qd::cycle_listing
