#pragma once
// The seed of the global searches: the eight seed words of the control file
// mapped onto the seed pair of the run's uniform generator. A first word of
// 0 asks for a seed from the clock.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace qd::global_search {

inline constexpr int32_t Seed_Words = 8;

using Seed_Pair = std::array<int32_t, 2>;

// The seed pair of eight seed words: the first word, and the exclusive or of
// words 2 to 8 (so eight equal words w give (w, w)). Returns nothing when
// the first word is 0 (the clock seed). Fewer than eight words count the
// missing ones as 0.
std::optional<Seed_Pair> Seed_From_Words(std::span<const int32_t> words);

// The eight seed words of the job: the control file's seed value in every
// word.
std::array<int32_t, Seed_Words> Search_Seed_Words();

// Seeds the run's generator from the words: the mapped pair, or a pair from
// the clock when the first word is 0. Returns the pair installed.
Seed_Pair Set_Search_Seed(std::span<const int32_t> words);

// Test seam: the pair used in place of the clock's while set; nothing
// returns to the clock.
void Fix_Clock_Seed(std::optional<Seed_Pair> pair);

}  // namespace qd::global_search
