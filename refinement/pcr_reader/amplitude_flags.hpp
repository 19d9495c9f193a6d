#pragma once
// The refinement flags of the symmetry-mode amplitudes of a phase as the
// A_MODES line gives them: the count N, then up to 100 integers. The reader
// decodes the line with Decode_Amplitude_Flags; the writer uses the same
// rule to choose a form that reads back as the flags it holds.
#include <cstdint>
#include <span>
#include <vector>

namespace qd::pcr_reader {

inline constexpr std::int32_t Max_Amplitude_Values = 100;  // integers after the count

inline constexpr std::int32_t Max_Flags = 830;  // flags of a phase

// The Max_Flags flags of a phase (element k - 1 for flag k) that the
// integers given after the count n stand for: the first min(n, 100) values
// fill the first flags, the others are 0; when all are 0 the first becomes
// -3. With f the first flag: |f| at most 2, the flags stay; f = n, flags 1..n
// become 1; f = -n, 0; f = -3, -1; otherwise -1 and then the next f values
// name amplitudes, k refining amplitude k and -k fixing it (0 names none).
// n is taken within 0..Max_Flags. False when such a list runs past the
// values given or names an amplitude beyond Max_Flags; bad then receives the
// position of the offending value (1 for the first after the count).
bool Decode_Amplitude_Flags(std::int32_t n, std::span<const std::int32_t> values,
                            std::vector<std::int32_t>& flags, std::int32_t* bad = nullptr);

}  // namespace qd::pcr_reader
