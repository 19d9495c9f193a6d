// A pattern's reflection list taken from the reflection arrays and put
// back, and the test that two lists hold the same reflections.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "listing_capture.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"

namespace {

using qd::Arr;
using qd::setup::Reflection_Entry;
using qd::setup::Reflection_List;

// The tests work on run state shared by the whole process (Arr, Pcr), so it is renewed before and
// after each one and what a test puts there is not left to the next. NPHASE is 1 since the lists
// belong to phase 1.
class Reflection_Lists : public ::testing::Test {
 protected:
  void SetUp() override {
    qd::Fresh_Run_State();
    setup_test::Small_Run();
    qd::Pcr.NPHASE = 1;
  }
  void TearDown() override { qd::Fresh_Run_State(); }
};

// Entries of keys (irefs, ihkl) with multiplicity 2.
Reflection_List List_Of(const std::vector<std::pair<int32_t, int32_t>>& keys) {
  // Keys keep the order given, repeats included, and counts gets a single number, the total: four
  // keys give counts = {4}.
  Reflection_List l;
  l.counts = {static_cast<int32_t>(keys.size())};
  for (const auto& [irefs, ihkl] : keys) {
    Reflection_Entry e;
    e.irefs = irefs;
    e.ihkl = ihkl;
    e.mlt = 2;
    l.entries.push_back(e);
  }
  return l;
}

TEST_F(Reflection_Lists, PutBackAndReadAgainToTheBit) {
  Reflection_List l = List_Of({{11, 0}, {12, 1}, {13, 0}});
  l.entries[0].spec = true;
  l.entries[1].ff = -0.0f;  // over a zero of the other sign
  l.entries[1].refs = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  l.entries[2].fobs = std::nanf("7");
  l.entries[2].corr = 0.5f;
  Arr.FF(2, 1) = 0.0f;
  // A NaN with another payload waits in the slot, so a put that skips a slot already holding a NaN
  // is noticed.
  Arr.FOBS(3, 1) = std::nanf("8");
  qd::setup::Put_Reflection_List(1, l);
  EXPECT_EQ(qd::Phase_Pat(1, 1).Nrefl_Phase, 3);
  const Reflection_List back = qd::setup::Read_Reflection_List(1);
  // Stops on a wrong size, because the loop below indexes three entries.
  ASSERT_EQ(back.entries.size(), 3u);
  EXPECT_EQ(back.counts, l.counts);
  // With == the zeros of both signs would pass as equal and two identical NaNs would fail, so the
  // bytes are compared.
  const auto same_bits = [](float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; };
  for (std::size_t i = 0; i < 3; ++i) {
    const Reflection_Entry &a = back.entries[i], &b = l.entries[i];
    EXPECT_EQ(a.spec, b.spec) << i;
    EXPECT_EQ(a.irefs, b.irefs) << i;
    EXPECT_EQ(a.ihkl, b.ihkl) << i;
    EXPECT_EQ(a.mlt, b.mlt) << i;
    EXPECT_TRUE(same_bits(a.ff, b.ff)) << i;
    EXPECT_TRUE(same_bits(a.fobs, b.fobs)) << i;
    EXPECT_TRUE(same_bits(a.corr, b.corr)) << i;
    for (std::size_t c = 0; c < 6; ++c) EXPECT_TRUE(same_bits(a.refs[c], b.refs[c])) << i << " row " << c;
  }
}

TEST_F(Reflection_Lists, SameReflectionsByKeyAndMultiplicity) {
  // Here 12 occurs with ihkl 0 and 1: irefs alone does not identify an entry.
  const Reflection_List base = List_Of({{11, 0}, {12, 0}, {12, 1}, {13, 0}});
  Reflection_List other_mult = base;
  other_mult.entries[3].mlt = 4;
  // The four entries stay the same; the differing counts alone must make the lists unequal.
  Reflection_List other_count = base;
  other_count.counts = {3};
  struct Case {
    std::string what;
    Reflection_List a, b;
    bool same;
  } cases[] = {
      {"itself", base, base, true},
      {"another order", base, List_Of({{13, 0}, {12, 1}, {11, 0}, {12, 0}}), true},
      {"another key", base, List_Of({{11, 0}, {12, 0}, {12, 2}, {13, 0}}), false},
      {"another multiplicity", base, other_mult, false},
      {"other counts", base, other_count, false},
      {"a key twice", List_Of({{11, 0}, {12, 0}, {11, 0}}), List_Of({{11, 0}, {12, 0}, {11, 0}}), false},
  };
  // The last case expects false although its two lists are identical: the repeated key (11, 0) is
  // enough to refuse them.
  for (const Case& c : cases) EXPECT_EQ(qd::setup::Same_Reflections(1, c.a, c.b), c.same) << c.what;
}

}  // namespace
