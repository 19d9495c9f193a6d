#pragma once
// The uniform source that every deviate of the Random module draws from.
//
// Generator: xoshiro128** (four 32-bit words of state, period 2^128 - 1).
// A seed is a pair of 4-byte integers; Set_Random_Seeds spreads the pair
// over the four state words with the splitmix64 mixer, so every pair,
// including (0, 0), gives a valid state, and installing a seed restarts the
// sequence reproducibly. Before any seed is installed the generator runs
// from the state of the seed pair (0, 0).
//
// Random_Uniform returns (k + 0.5) / 2^23 for the top 23 bits k of a draw:
// every value is exact in single precision and lies in the open interval
// (0, 1), from 2^-24 to 1 - 2^-24. Draws are serialised by a lock.
#include <cstdint>

namespace vdl::random {

// Number of 4-byte integers in a seed.
inline constexpr int32_t Random_Seed_Size = 2;

// A uniform deviate in (0, 1).
float Random_Uniform();

// Installs the seed pair and restarts the sequence.
void Set_Random_Seeds(int32_t seed1, int32_t seed2);

// The value a run seeds from where it would read the clock: the clock's
// tick count, or the whole number of the environment variable
// QUANDREL_SEED when it holds one, so that a run that would draw afresh
// repeats exactly (the tests set it; a value that is not a whole number is
// ignored).
int64_t Clock_Seed_Value();

// QUANDREL_SEED's whole number, when the variable holds one.
bool Fixed_Seed_Value(int64_t& value);

}  // namespace vdl::random
