// What the cycles settle on: a reflection list formed again that the run
// had before is known by its number, the forming is undone, and the model
// of the lowest Chi2 (of the forms in hand, or of any forms the run
// settled at) is put back with the list it was calculated with.
#include "qd/cycles/settling.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"

namespace st = qd::cycles::settling;
using qd::Arr;

namespace {

class Settling_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    qd::Fresh_Run_State();
    qd::Dim.MaxPOINT = 20;
    qd::Dim.MaxREFLX = 20;
    qd::Dim.MaxPARAM = 5;
    qd::Dim.MaxOVERL = 8;
    qd::Dim.NPATT = 1;
    qd::Dim.NPTS[0] = 10;
    qd::Allocate_Refinement_Arrays();
    qd::Pcr.NPHASE = 1;
    qd::Pcr_Pat(1).Pattern_Flag = 1;
    qd::Pcr_Pat(1).JOBTYP = 1;
    qd::Phase_Pat(1, 1).Contrib = 1;
    for (int32_t s = 6; s <= 8; ++s) qd::Phase_Value(1, s, 1) = 0.0625f;
  }
  void TearDown() override { qd::Fresh_Run_State(); }
  // The pattern's list: the reflections (h 0 0), h in hs.
  static void Put_List(const std::vector<int32_t>& hs) {
    int32_t n = 0;
    for (int32_t h : hs) {
      ++n;
      Arr.IREFS(n, 1) = (1 << 27) + (1 << 24) + (h + 128) * 65536 + 128 * 256 + 128;
      Arr.MLT(n, 1) = 2;
      Arr.REFS(n, 3, 1) = static_cast<float>(h);
    }
    qd::Phase_Pat(1, 1).Nrefl_Phase = n;
  }
  static int32_t First_H() { return (Arr.IREFS(1, 1) / 65536) % 256 - 128; }
  static void Set_Model(float zero, float scale) {
    qd::Pattern_Value(1, 1) = zero;
    qd::Phase_Value(1, 1, 1) = scale;
  }
};

TEST_F(Settling_Test, ListsThatComeBackAndTheModelsKept) {
  Put_List({1, 2, 3});
  st::Start();
  EXPECT_EQ(st::List_In_Hand(1), 1);
  Set_Model(0.1f, 1.0f);
  st::Note_Cycle(1, 2.0f);
  Set_Model(0.2f, 1.5f);
  st::Note_Cycle(2, 4.0f);  // not the lowest: the first model stays kept
  EXPECT_EQ(st::Lowest(1, false).cycle, 1);

  // A new list (the first one formed and left).
  st::Hold_List(1);
  qd::setup::Reflection_List left = qd::setup::Read_Reflection_List(1);
  Put_List({2, 3, 4});
  EXPECT_EQ(st::Formed_List(1, std::move(left)), 0);
  EXPECT_EQ(st::List_In_Hand(1), 2);
  st::Forms_Changed();
  EXPECT_EQ(st::Lowest(1, false).cycle, 0);
  Set_Model(0.3f, 2.0f);
  st::Note_Cycle(3, 3.0f);

  // The list of the start comes back, in another order: it is known, and
  // the forming is undone.
  st::Hold_List(1);
  left = qd::setup::Read_Reflection_List(1);
  Put_List({3, 2, 1});
  EXPECT_EQ(st::Formed_List(1, std::move(left)), 1);
  st::Undo_Forming(1);
  EXPECT_EQ(First_H(), 2);
  EXPECT_EQ(st::List_In_Hand(1), 2);

  // The lowest of the forms in hand (cycle 3), or of every settled form
  // (cycle 1, with its list).
  const st::Kept_Model in_hand = st::Lowest(1, false);
  EXPECT_EQ(in_hand.cycle, 3);
  EXPECT_FLOAT_EQ(in_hand.chi2, 3.0f);
  EXPECT_EQ(st::Lowest(4, false).cycle, 0);  // none from cycle 4 on
  const st::Kept_Model any = st::Lowest(1, true);
  EXPECT_EQ(any.cycle, 1);
  Set_Model(0.4f, 9.0f);
  st::Put_Model(any);
  EXPECT_FLOAT_EQ(qd::Pattern_Value(1, 1), 0.1f);
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 1, 1), 1.0f);
  EXPECT_EQ(st::List_In_Hand(1), 1);
  EXPECT_EQ(First_H(), 1);
  EXPECT_EQ(qd::Phase_Pat(1, 1).Nrefl_Phase, 3);
  EXPECT_FLOAT_EQ(Arr.REFS(3, 3, 1), 3.0f);
}

}  // namespace
