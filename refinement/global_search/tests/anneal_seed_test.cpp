// The seed words of a search: their mapping onto the generator's pair, the
// clock for a first word of 0, and the seam that fixes the clock's seed.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "qd/global_search/anneal_seed.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/random/uniform.hpp"

namespace {

namespace gs = qd::global_search;

// Each call advances the shared generator, so two sequences compare equal only if the seed is set
// again before the second.
std::vector<float> Draws(int n) {
  std::vector<float> v;
  for (int k = 0; k < n; ++k) v.push_back(vdl::random::Random_Uniform());
  return v;
}

TEST(AnnealSeed, WordsMapOntoThePair) {
  struct Case {
    std::vector<int32_t> words;
    gs::Seed_Pair pair;
  };
  // The first word passes through, and the second of the pair is the exclusive or of all the
  // others. Seven equal words leave one of them, two cancel to 0, and 1, 2, 4 and 8 give 15.
  const std::vector<Case> cases = {
      {{7, 7, 7, 7, 7, 7, 7, 7}, {7, 7}},
      {{-13, -13, -13, -13, -13, -13, -13, -13}, {-13, -13}},
      {{5, 1, 2, 4, 0, 0, 0, 8}, {5, 1 ^ 2 ^ 4 ^ 8}},
      {{9}, {9, 0}},
      {{9, 3, 3}, {9, 0}},
  };
  for (const Case& c : cases) {
    const auto got = gs::Seed_From_Words(c.words);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.pair);
  }
  // A first word of 0 gives no pair whatever follows it, and neither does an empty list.
  EXPECT_FALSE(gs::Seed_From_Words(std::vector<int32_t>{0, 5, 5, 5, 5, 5, 5, 5}).has_value());
  EXPECT_FALSE(gs::Seed_From_Words(std::vector<int32_t>{}).has_value());
}

TEST(AnnealSeed, TheJobSeedFillsEveryWordAndRepeatsTheSequence) {
  qd::Pcr.SA_Seed = 4321;
  const auto words = gs::Search_Seed_Words();
  for (int32_t w : words) EXPECT_EQ(w, 4321);
  EXPECT_EQ(gs::Set_Search_Seed(words), (gs::Seed_Pair{4321, 4321}));
  const std::vector<float> first = Draws(5);
  gs::Set_Search_Seed(words);
  EXPECT_EQ(Draws(5), first);
  // Pcr outlives the test, so the job seed is cleared for the tests that follow.
  qd::Pcr.SA_Seed = 0;
}

TEST(AnnealSeed, AFirstWordOfZeroTakesTheClockOrTheFixedSeed) {
  const std::array<int32_t, 8> zero{};
  gs::Fix_Clock_Seed(gs::Seed_Pair{11, 22});
  EXPECT_EQ(gs::Set_Search_Seed(zero), (gs::Seed_Pair{11, 22}));
  const std::vector<float> fixed = Draws(4);
  vdl::random::Set_Random_Seeds(11, 22);
  EXPECT_EQ(Draws(4), fixed);
  // Removes the fixed pair, so the next two calls take the clock.
  gs::Fix_Clock_Seed(std::nullopt);
  const gs::Seed_Pair a = gs::Set_Search_Seed(zero);
  const gs::Seed_Pair b = gs::Set_Search_Seed(zero);
  // Even two calls in direct succession must give different pairs.
  EXPECT_NE(a, b);
}

}  // namespace
