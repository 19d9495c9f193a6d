#pragma once
// The packed form of a refinement code, c = s (10 n + m): n >= 0 the number
// of the least-squares parameter that drives the quantity (0: not refined),
// 0 <= m < 10 the magnitude of the multiplier a shift of that parameter is
// applied with, s the sign. All arithmetic is in real (float).
#include <cstdint>

namespace qd::codes {

struct Code_Parts {
  int32_t Number = 0;       // n; saturated at INT32_MAX for absurd codes
  float Multiplier = 0.0f;  // s m; a code of -0.0 gives +0.0
};

// n = trunc(|c| / 10), m' = s (|c| - 10 n) with s = -1 for c < 0.
Code_Parts Split_Code(float code);

// s (10 n + |m|), s = -1 for m < 0 (a multiplier of -0.0 counts as
// positive).
float Pack_Code(int32_t number, float multiplier);

}  // namespace qd::codes
