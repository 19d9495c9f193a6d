// The solution list: ranks kept in cost order, configurations stored as the
// search's parameter values, restored and drawn by moving every place of a
// parameter by its multiplier times the change.
#include "qd/global_search/solutions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qd/console/output.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/random/uniform.hpp"

namespace gs = qd::global_search;
namespace msg = vdl::messages;
using qd::Arr;

namespace {

// Phase 1: atoms 1 and 2, phase 2: atom 3. Parameter 1 is x of atom 1
// (multiplier 2) and x of atom 2 (multiplier -1); parameter 2 is y of atom
// 1; parameter 3 is slot 20 of phase 1 (multiplier 0.5); parameter 4 the
// first population of the phase's domain set (multiplier -1); parameter 5
// is x of atom 3, in phase 2.
class Solution_List : public ::testing::Test {
 protected:
  std::vector<float> x{0.10f, 0.20f, 1.00f, 0.40f, 0.70f};

  void SetUp() override {
    qd::Fresh_Run_State();
    qd::console::Start_Console(msg::Recording_Sink);
    msg::Start_Recording();
    qd::Dim.MaxPOINT = 4;
    qd::Dim.MaxREFLX = 4;
    qd::Dim.MaxOVERL = 2;
    qd::Dim.MaxPARAM = 20;
    qd::Allocate_Refinement_Arrays();
    for (float& v : Arr.SOLUC) v = 0.0f;
    for (int32_t& n : Arr.NUMPAR) n = 0;
    for (int32_t& n : Arr.IANA) n = 0;
    qd::Pcr.NPHASE = 2;
    qd::Pcr.Nsolu = 3;
    qd::Pcr.NRELL = 5;
    qd::Pcr.NREFPAR = 5;
    for (int32_t i = 1; i <= 5; ++i) {
      Arr.ILI(i) = i;
      Arr.NUMPAR(i) = 1;
      Arr.VLIM1(i) = 0.1f * static_cast<float>(i);
      Arr.VLIM2(i) = 0.1f * static_cast<float>(i) + 0.5f;
    }
    qd::Phase(1).Nat = 2;
    qd::Phase(2).Nat = 1;
    qd::Phase(1).Dom_Set = 1;
    Place_Atom(1, 1, 1, 2.0f, 0.25f);
    Place_Atom(2, 1, 1, -1.0f, 0.60f);
    Place_Atom(1, 2, 2, 1.0f, 0.20f);
    qd::Phase_Value(1, 20, 1) = 3.0f;
    qd::Phase_Code(1, 20, 1) = 0.5f;
    qd::Phase_Param_No(1, 20, 1) = 3;
    qd::Magnetic_Domain_Set& ds = qd::MagDom(1);
    ds.N_Dom = 2;
    ds.Dom_Pop[0][0] = 0.40f;
    ds.Dom_Pop_Code[0][0] = -1.0f;
    ds.Dom_Pop_Param[0][0] = 4;
    ds.Dom_Pop[1][0] = 0.60f;
    Place_Atom(3, 1, 5, 1.0f, 0.70f);
    gs::Reset_Solution_List(9.9999e24f);
  }

  static void Place_Atom(int32_t a, int32_t slot, int32_t p, float m, float v) {
    qd::Atom_Value(a, slot) = v;
    qd::Atom_Code(a, slot) = m;
    qd::Atom_Param_No(a, slot) = p;
  }

  void Store(int32_t place, float cost, int32_t phase = 1) {
    const int32_t offset = phase == 1 ? 0 : 2;
    gs::Store_MC_Solution(1, place, 1, phase, offset, qd::Phase(phase).Nat, cost, 0, x);
  }
};

TEST_F(Solution_List, RanksKeepTheirCostOrder) {
  // Each store puts its configuration (x of parameter 1 tells which) at
  // its rank; the ranks below move down and the last one drops out.
  const struct {
    int32_t place;
    float cost;
    std::vector<float> costs;
    std::vector<float> first_values;
  } steps[] = {
      {1, 5.0f, {5.0f, 9.9999e24f, 9.9999e24f}, {1.0f, 0.0f, 0.0f}},
      {1, 3.0f, {3.0f, 5.0f, 9.9999e24f}, {2.0f, 1.0f, 0.0f}},
      {3, 9.0f, {3.0f, 5.0f, 9.0f}, {2.0f, 1.0f, 3.0f}},  // the last rank: nothing moves
      {2, 4.0f, {3.0f, 4.0f, 5.0f}, {2.0f, 4.0f, 1.0f}},  // 9 drops out
      {0, 1.0f, {3.0f, 4.0f, 5.0f}, {2.0f, 4.0f, 1.0f}},  // outside the list: nothing stored
      {11, 1.0f, {3.0f, 4.0f, 5.0f}, {2.0f, 4.0f, 1.0f}},
  };
  float tag = 0.0f;
  for (const auto& s : steps) {
    SCOPED_TRACE("store at " + std::to_string(s.place) + " cost " + std::to_string(s.cost));
    x[0] = tag += 1.0f;
    Store(s.place, s.cost);
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_FLOAT_EQ(gs::SOLCOST[j], s.costs[j]) << "rank " << j + 1;
      EXPECT_FLOAT_EQ(Arr.SOLUC(1, static_cast<int32_t>(j) + 1), s.first_values[j]) << "rank " << j + 1;
    }
  }
  EXPECT_FLOAT_EQ(gs::SOLCOST[3], 0.0f);  // past Nsolu nothing is touched
}

TEST_F(Solution_List, ListLongerThanItsCapacityStaysWithinIt) {
  qd::Pcr.Nsolu = 12;
  gs::Reset_Solution_List(7.0f);
  for (int32_t k = 1; k <= 12; ++k) Store(1, static_cast<float>(k));
  for (int32_t j = 1; j <= gs::NSOL; ++j)
    EXPECT_FLOAT_EQ(gs::SOLCOST[static_cast<std::size_t>(j - 1)], 13.0f - static_cast<float>(j));
}

TEST_F(Solution_List, StoresTheSearchValuesOfThePhaseParameters) {
  Arr.SOLUC(5, 1) = -1.0f;
  Store(1, 2.0f);
  // X itself, whatever the first place holds (0.25 with multiplier 2).
  EXPECT_FLOAT_EQ(Arr.SOLUC(1, 1), 0.10f);
  EXPECT_FLOAT_EQ(Arr.SOLUC(2, 1), 0.20f);
  EXPECT_FLOAT_EQ(Arr.SOLUC(3, 1), 1.00f);
  EXPECT_FLOAT_EQ(Arr.SOLUC(4, 1), 0.40f);
  // Parameter 5 has no place in phase 1: its row keeps what it held.
  EXPECT_FLOAT_EQ(Arr.SOLUC(5, 1), -1.0f);
  EXPECT_EQ(gs::Solution_Phase[0], 1);
}

TEST_F(Solution_List, RestoreMovesEveryPlaceByItsMultiplierTimesTheChange) {
  Store(1, 2.0f);
  Arr.SOLUC(1, 1) = 0.30f;  // d = +0.2
  Arr.SOLUC(2, 1) = 0.15f;  // d = -0.05
  Arr.SOLUC(3, 1) = 3.00f;  // d = +2
  Arr.SOLUC(4, 1) = 0.50f;  // d = +0.1
  Arr.SOLUC(5, 1) = 0.90f;  // phase 2: not touched
  EXPECT_TRUE(gs::Restore_Best_Solution(1, 1, 0, 2, x));
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 1), 0.25f + 2.0f * 0.2f);
  EXPECT_FLOAT_EQ(qd::Atom_Value(2, 1), 0.60f - 0.2f);
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 2), 0.15f);
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 20, 1), 3.0f + 0.5f * 2.0f);
  EXPECT_FLOAT_EQ(qd::MagDom(1).Dom_Pop[0][0], 0.40f - 0.1f);
  EXPECT_FLOAT_EQ(qd::Atom_Value(3, 1), 0.70f);
  EXPECT_FLOAT_EQ(x[0], 0.30f);
  EXPECT_FLOAT_EQ(x[1], 0.15f);
  EXPECT_FLOAT_EQ(x[2], 3.00f);
  EXPECT_FLOAT_EQ(x[3], 0.50f);
  EXPECT_FLOAT_EQ(x[4], 0.70f);
  // A second restore of the same solution changes nothing.
  EXPECT_TRUE(gs::Restore_Best_Solution(1, 1, 0, 2, x));
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 1), 0.65f);
  EXPECT_FLOAT_EQ(qd::Atom_Value(2, 1), 0.40f);
}

TEST_F(Solution_List, PhaseWithoutAStoredSolutionKeepsItsModel) {
  const struct {
    const char* name;
    bool store_phase_2;
  } cases[] = {{"nothing stored since the reset", false}, {"solution 1 is another phase's", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gs::Reset_Solution_List(9.9999e24f);
    if (c.store_phase_2) Store(1, 1.0f, 2);
    msg::Start_Recording();
    for (float& v : Arr.SOLUC) v = 0.5f;
    const std::vector<float> before = x;
    EXPECT_FALSE(gs::Restore_Best_Solution(1, 1, 0, 2, x));
    EXPECT_EQ(x, before);
    EXPECT_FLOAT_EQ(qd::Atom_Value(1, 1), 0.25f);
    EXPECT_FLOAT_EQ(qd::Phase_Value(1, 20, 1), 3.0f);
    const std::vector<std::string> lines = msg::Recorded_Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], " => Warning! No configuration of phase 1 was stored: the phase keeps its model");
  }
}

TEST_F(Solution_List, DrawTakesEachParameterIntoItsBoxInWalkOrder) {
  vdl::random::Set_Random_Seeds(1234, 5678);
  const float u1 = vdl::random::Random_Uniform(), u2 = vdl::random::Random_Uniform(),
              u3 = vdl::random::Random_Uniform();
  vdl::random::Set_Random_Seeds(1234, 5678);
  gs::Draw_MC_Configuration(1, 1, 0, 2, x);
  const float v1 = 0.1f + 0.5f * u1, v2 = 0.2f + 0.5f * u2, v3 = 0.3f + 0.5f * u3;
  EXPECT_FLOAT_EQ(x[0], v1);
  EXPECT_FLOAT_EQ(x[1], v2);
  EXPECT_FLOAT_EQ(x[2], v3);
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 1), 0.25f + 2.0f * (v1 - 0.10f));
  EXPECT_FLOAT_EQ(qd::Atom_Value(2, 1), 0.60f - (v1 - 0.10f));
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 2), 0.20f + (v2 - 0.20f));
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 20, 1), 3.0f + 0.5f * (v3 - 1.0f));
  // The domain populations are not drawn.
  EXPECT_FLOAT_EQ(x[3], 0.40f);
  EXPECT_FLOAT_EQ(qd::MagDom(1).Dom_Pop[0][0], 0.40f);
}

TEST_F(Solution_List, ShownConfigurationsListEightParametersARow) {
  qd::Pcr.NRELL = 17;
  qd::Pcr.NREFPAR = 17;
  for (int32_t i = 1; i <= 17; ++i) {
    Arr.ILI(i) = i;
    Arr.SOLUC(i, 2) = 0.5f;
  }
  x.assign(17, 0.5f);
  msg::Start_Recording();
  gs::Store_MC_Solution(1, 2, 1, 1, 0, 2, 1.0f, 1, x);
  std::vector<std::string> lines = msg::Recorded_Lines();
  ASSERT_EQ(lines.size(), 6u);  // no header for configuration 1; rows of 8, 8 and 1
  EXPECT_EQ(lines[0], " =>         1        2        3        4        5        6        7        8");
  EXPECT_EQ(lines[1], " =>    0.5000   0.5000   0.5000   0.5000   0.5000   0.5000   0.5000   0.5000");
  EXPECT_EQ(lines[4], " =>        17");
  EXPECT_EQ(lines[5], " =>    0.5000");
  msg::Start_Recording();
  gs::Store_MC_Solution(1, 2, 7, 1, 0, 2, 1.0f, 1, x);
  lines = msg::Recorded_Lines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], " =>  -> Parameters of configuration no.:       7");
}

TEST(Rf2Percent, NoObservedIntensityIsReportedNotDivided) {
  qd::console::Start_Console(msg::Recording_Sink);
  msg::Start_Recording();
  float rf2 = -1.0f;
  EXPECT_TRUE(gs::Rf2_Percent(3.0f, 60.0f, 1, rf2));
  EXPECT_FLOAT_EQ(rf2, 5.0f);
  EXPECT_TRUE(msg::Recorded_Lines().empty());
  for (const float d : {0.0f, -2.0f}) {
    rf2 = -1.0f;
    EXPECT_FALSE(gs::Rf2_Percent(3.0f, d, 2, rf2));
    EXPECT_FLOAT_EQ(rf2, -1.0f);
  }
  const std::vector<std::string> lines = msg::Recorded_Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            " => No observed intensity in phase 2 (sum of observations 0): its RF2-factor is not computed");
}

}  // namespace
