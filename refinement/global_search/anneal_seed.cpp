/*
 * Turns seed words into a seed pair and installs it in the run's random generator. Set_Search_Seed
 * tries Seed_From_Words first and falls back on Clock_Seed, where a pair set by Fix_Clock_Seed
 * takes precedence over the clock.
 */
#include "qd/global_search/anneal_seed.hpp"

#include "qd/run_state/run_state.hpp"
#include "vdl/random/uniform.hpp"

namespace qd::global_search {
namespace {

std::optional<Seed_Pair> Fixed_Clock_Seed;

Seed_Pair Clock_Seed() {
  if (Fixed_Clock_Seed) return *Fixed_Clock_Seed;
  // A count of the calls keeps two seedings within one clock tick apart.
  static uint32_t calls = 0;
  const auto ticks = static_cast<uint64_t>(vdl::random::Clock_Seed_Value());
  // Shifting by 40 puts the call count in the upper half, which becomes the second seed: the first
  // call flips the bit worth 256 there, so two calls at equal ticks still differ.
  const uint64_t mixed = ticks ^ (static_cast<uint64_t>(++calls) << 40);
  return {static_cast<int32_t>(static_cast<uint32_t>(mixed)),
          static_cast<int32_t>(static_cast<uint32_t>(mixed >> 32))};
}

}  // namespace

std::optional<Seed_Pair> Seed_From_Words(std::span<const int32_t> words) {
  if (words.empty() || words[0] == 0) return std::nullopt;
  uint32_t second = 0;
  // Words after the eighth are ignored.
  for (std::size_t k = 1; k < words.size() && k < static_cast<std::size_t>(Seed_Words); ++k)
    second ^= static_cast<uint32_t>(words[k]);
  return Seed_Pair{words[0], static_cast<int32_t>(second)};
}

std::array<int32_t, Seed_Words> Search_Seed_Words() {
  std::array<int32_t, Seed_Words> w{};
  w.fill(Pcr.SA_Seed);
  return w;
}

Seed_Pair Set_Search_Seed(std::span<const int32_t> words) {
  const std::optional<Seed_Pair> mapped = Seed_From_Words(words);
  const Seed_Pair pair = mapped ? *mapped : Clock_Seed();
  vdl::random::Set_Random_Seeds(pair[0], pair[1]);
  return pair;
}

void Fix_Clock_Seed(std::optional<Seed_Pair> pair) { Fixed_Clock_Seed = pair; }

}  // namespace qd::global_search
