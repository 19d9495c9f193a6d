#pragma once
// The block of a phase given by integrated intensities in its pattern: the
// scale factors (or one scale factor and the twin-domain fractions, the
// last fraction being what the others leave), the extinction parameters
// and, off Laue data, the lambda/2 parameter; triples on the listing (unit
// 7) when full, pairs on the summary (unit 8) when final.
#include <array>
#include <cstdint>

#include "qd/cycle_listing/microstructure_listing.hpp"

namespace qd::cycle_listing {

// The domain fractions of the last call ([j - 1]) with their sigmas; the
// last one of a phase with domains is only listed, not stored in a slot.
struct Domain_Fractions {
  std::array<float, 24> Frac{}, Sigma{};
};
inline Domain_Fractions Last_Domain_Fractions;

void Write_Integrated_Block(int32_t p, int32_t ph, bool full, bool final, const Slot_Lists& lists);

}  // namespace qd::cycle_listing
