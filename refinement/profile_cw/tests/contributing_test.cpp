// The reflections reaching each point: windows, excluded regions, the first
// point's rule, and ranges packed past 32 bits.
#include <gtest/gtest.h>

#include <cstdint>

#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/threads/pool.hpp"

namespace pc = qd::profile_cw;
using qd::Arr;

namespace {

// n points from 10 degrees by 0.01, m reflections with one every `every`
// points, each covering its own point alone.
void Pattern_Of(int32_t n, int32_t m, int32_t max_refl, int32_t every) {
  qd::Deallocate_Refinement_Arrays();
  qd::Dim = qd::Run_Dimensions{};
  qd::Dim.MaxPOINT = n + 10;
  qd::Dim.MaxREFLX = max_refl;
  qd::Dim.MaxPARAM = 4;
  qd::Dim.MaxOVERL = 8;
  qd::Dim.NPTS[0] = n;
  qd::Allocate_Refinement_Arrays();
  qd::Pcr.NPHASE = 1;
  qd::Pcr_Pat(1) = qd::Pcr_Pattern{};
  qd::Pattern_Params& p = qd::Pattern(1);
  p = qd::Pattern_Params{};
  p.Thmin = 10.0f;
  p.Step = 0.01f;
  p.Thmax = 10.0f + 0.01f * static_cast<float>(n - 1);
  p.Equal_Step = 1;
  p.Wdt = 1.0f;
  p.AsyLim = 180.0f;
  for (int32_t i = 1; i <= n; ++i) Arr.TXV(i, 1) = 10.0f + 0.01f * static_cast<float>(i - 1);
  qd::Phase_Pat(1, 1) = qd::Phase_Pattern{};
  qd::Phase_Pat(1, 1).Npr = 5;
  qd::Phase_Pat(1, 1).Nrefl_Phase = m;
  for (int32_t s = 95; s <= 97; ++s) qd::Phase_Value(1, s, 1) = 0.0f;
  for (int32_t s = 1; s <= 3; ++s) qd::Pattern_Value(s, 1) = 0.0f;
  qd::Phase_Param_No(1, 13, 1) = 0;
  qd::Phase_Param_No(1, 14, 1) = 0;
  for (int32_t j = 1; j <= m; ++j) {
    Arr.IREFS(j, 1) = 1 << 27;
    Arr.REFS(j, 1, 1) = 0.001f;
    Arr.REFS(j, 2, 1) = 10.0f + 0.01f * static_cast<float>((j - 1) * every + 5);
  }
}

}  // namespace

TEST(Contributing_Reflections, WindowsExcludedRegionsAndTheFirstPoint) {
  Pattern_Of(40, 3, 100, 10);
  // Reflection 2 is wide: it covers points 12 to 18 (window of 3 steps).
  Arr.REFS(2, 1, 1) = 0.03f;
  qd::Pcr_Pat(1).NEXCRG = 1;
  qd::Pattern(1).Excl_Low[0] = 10.29f;  // points 30 to 32
  qd::Pattern(1).Excl_High[0] = 10.31f;
  pc::Order_Contributing_Reflections(1, 40);
  // Points 1 to 5 see nothing; point 6 holds reflection 1. The first point
  // whose first reflection is above 1 (point 13) gets first = 1.
  for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(pc::KR(i, 1), 0) << i;
  EXPECT_EQ(pc::KR(6, 1), 100 * 1 + 1);
  EXPECT_EQ(pc::KR(13, 1), 100 * 2 + 1);
  for (int32_t i = 14; i <= 19; ++i) EXPECT_EQ(pc::KR(i, 1), 100 * 2 + 2) << i;
  EXPECT_EQ(pc::KR(20, 1), 0);
  // The excluded region: last 1, first 0.
  for (int32_t i = 30; i <= 32; ++i) EXPECT_EQ(pc::KR(i, 1), 100) << i;
  EXPECT_EQ(pc::KR(26, 1), 100 * 3 + 3);
}

TEST(Contributing_Reflections, RangesPastThirtyTwoBits) {
  // 50000 * 44000 passes 2^31: each point still unpacks to its reflection.
  const int32_t n = 44010, m = 44000;
  Pattern_Of(n, m, 50000, 1);
  pc::Order_Contributing_Reflections(1, n);
  EXPECT_GT(pc::KR(m + 5, 1), INT32_MAX);
  for (int32_t i : {6, 30000, 42951, m + 5}) {
    EXPECT_EQ(pc::First_Of(pc::KR(i, 1)), i - 5) << i;
    EXPECT_EQ(pc::Last_Of(pc::KR(i, 1)), i - 5) << i;
  }
  qd::Deallocate_Refinement_Arrays();
}

namespace {

// A preparation that places reflection r one step further on and keeps, past
// its placing, a structure factor of 100 r.
void Prepare_Test(int32_t r, int32_t p, bool&, bool&) {
  Arr.REFS(r, 2, p) += 0.01f;
  if (pc::Placing_Only()) return;
  Arr.FF(r, p) = 100.0f * static_cast<float>(r);
}

}  // namespace

// Placing before an ordering sets every reflection's position and nothing
// past it; after the ordering the reflections past the last one a point
// reaches (which no pass prepares: here those of an excluded end) are
// prepared whole, and only they.
TEST(Contributing_Reflections, PlacingThenTheReflectionsNoPointReaches) {
  Pattern_Of(40, 5, 100, 10);  // reflections at points 6, 16, 26, 36 and 46 (past the last)
  qd::Pcr_Pat(1).NEXCRG = 1;
  qd::Pattern(1).Excl_Low[0] = 10.335f;  // points 35 to 40
  qd::Pattern(1).Excl_High[0] = 10.5f;
  for (int32_t j = 1; j <= 5; ++j) Arr.FF(j, 1) = -1.0f;
  pc::Place_Reflections(1, Prepare_Test);
  EXPECT_FALSE(pc::Placing_Only());
  for (int32_t j = 1; j <= 5; ++j) {
    EXPECT_FLOAT_EQ(Arr.REFS(j, 2, 1), 10.0f + 0.01f * static_cast<float>((j - 1) * 10 + 6)) << j;
    EXPECT_EQ(Arr.FF(j, 1), -1.0f) << j;
  }
  pc::Order_Contributing_Reflections(1, 40);
  EXPECT_EQ(pc::KR(27, 1), 100 * 3 + 3);
  pc::Prepare_Unreached_Reflections(1, Prepare_Test);
  for (int32_t j = 1; j <= 3; ++j) EXPECT_EQ(Arr.FF(j, 1), -1.0f) << j;
  EXPECT_EQ(Arr.FF(4, 1), 400.0f);
  EXPECT_EQ(Arr.FF(5, 1), 500.0f);
  // On the threads (runs of MaxOVERL, 8 here, one after the other) every
  // reflection is placed once, and none prepared past its placing.
  Pattern_Of(400, 300, 1000, 1);
  for (int32_t j = 1; j <= 300; ++j) Arr.FF(j, 1) = -1.0f;
  vdl::threads::Set_Thread_Count(4);
  pc::Place_Reflections(1, Prepare_Test, true);
  vdl::threads::Set_Thread_Count(0);
  for (int32_t j = 1; j <= 300; ++j) {
    ASSERT_FLOAT_EQ(Arr.REFS(j, 2, 1), 10.0f + 0.01f * static_cast<float>(j + 4) + 0.01f) << j;
    ASSERT_EQ(Arr.FF(j, 1), -1.0f) << j;
  }
  qd::Deallocate_Refinement_Arrays();
}
