// The annealing cost against numpy (tools/global_search/
// make_anneal_cost_fixture.py): RF2 and the reduced chi-square of every
// weighting scheme for the known PbSO4 model and three moved ones, over
// reflections with two scale factors, unused reflections and overlap
// groups, and over profile points; with and without the scale factors
// following the observations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anneal_fixture.hpp"
#include "qd/global_search/anneal_cost.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/spr_file/spr_file.hpp"

namespace {

using namespace qd;
namespace gs = qd::global_search;
using anneal_fixture::Fixture;
using anneal_fixture::Load;
using anneal_fixture::Set_Model;

// Runs each loaded model through all twelve settings; the case name is the key of the expected
// cost in f.costs, so a name without an entry throws at costs.at.
TEST(AnnealCost, RF2AndChiSquareOfMovedModelsEqualNumpy) {
  const Fixture f = Load();
  ASSERT_GT(f.nref, 150);
  ASSERT_EQ(f.costs.size(), 4u);
  struct Case {
    std::string name;
    int32_t iot, iwgt, nscalef;
    bool chi2;
  };
  const std::vector<Case> cases = {
      {"rf2", 0, 0, 0, false},          {"rf2_scalef", 0, 0, 1, false},      {"chi2_w0", 0, 0, 0, true},
      {"chi2_w1", 0, 1, 0, true},       {"chi2_w2", 0, 2, 0, true},          {"chi2_w3", 0, 3, 0, true},
      {"prof_rf", -1, 0, 0, false},     {"prof_rf_scalef", -2, 0, 1, false}, {"prof_chi2_w0", -1, 0, 0, true},
      {"prof_chi2_w1", -1, 1, 0, true}, {"prof_chi2_w2", -2, 2, 0, true},    {"prof_chi2_w3", -1, 3, 0, true},
  };
  // The reflections fill the last nref slots of the array, both ends included: with MaxREFLX 400
  // and nref 160 they would be slots 400 down to 241. Calc_SA_Cost takes the higher slot first.
  const int32_t top = Dim.MaxREFLX, bottom = top - f.nref + 1;
  for (const auto& [m, costs] : f.costs) {
    Set_Model(f, m);
    for (const Case& c : cases) {
      // Set again for every case, because a case with nscalef 1 changes the scale factors and the
      // next one would start from them.
      Phase_Value(1, 1, 1) = 1.0f;  // Sc1
      Phase_Value(1, 2, 1) = 0.8f;  // Sc2
      Pcr_Pat(1).IOT = c.iot;
      Pcr_Pat(1).IWGT = c.iwgt;
      Pcr.Nscalef = c.nscalef;
      // Selects the quantity returned as cost: the reduced chi-square when true, RF2 when false.
      Pcr.Acc_Negative = c.chi2;
      // A negative start makes a call that leaves cost unset fail the comparison.
      float cost = -1.0f;
      gs::Calc_SA_Cost(1, 1, 0, top, bottom, f.sum_obs, cost);
      const double want = costs.at(c.name);
      EXPECT_NEAR(cost, want, 2e-4 * want + 2e-3) << "model " << m << " " << c.name;
    }
  }
}

TEST(AnnealCost, TheScaleFactorsFollowTheObservations) {
  const Fixture f = Load();
  Set_Model(f, 2);
  const int32_t top = Dim.MaxREFLX, bottom = top - f.nref + 1;
  Pcr.Nscalef = 1;
  float cost = 0.0f;
  // Twice the observations: every scale factor doubles from a first
  // evaluation that leaves them as they are.
  Phase_Value(1, 1, 1) = 1.0f;
  Phase_Value(1, 2, 1) = 0.8f;
  gs::Calc_SA_Cost(1, 1, 0, top, bottom, f.sum_obs, cost);
  // The calculated sum, scale factor times FF, over the used reflections. ICOD gives the phase
  // slot of a reflection's scale factor, 0 for an unused one; FF comes from the call above.
  float sum_g = 0.0f;
  for (int32_t ir = top; ir >= bottom; --ir)
    if (Arr.ICOD(ir, 1) != 0) sum_g += Phase_Value(1, Arr.ICOD(ir, 1), 1) * Arr.FF(ir, 1);
  // Read after the first call, which has already moved the factors from 1.0 and 0.8 to follow
  // f.sum_obs.
  const float sc1 = Phase_Value(1, 1, 1), sc2 = Phase_Value(1, 2, 1);
  // An observed sum equal to the calculated one gives a ratio of 1, so the factors must stay;
  // doubling it below gives 2.
  gs::Calc_SA_Cost(1, 1, 0, top, bottom, sum_g, cost);
  EXPECT_NEAR(Phase_Value(1, 1, 1), sc1, 1e-5f * sc1);
  gs::Calc_SA_Cost(1, 1, 0, top, bottom, 2.0f * sum_g, cost);
  EXPECT_NEAR(Phase_Value(1, 1, 1), 2.0f * sc1, 1e-5f * sc1);
  EXPECT_NEAR(Phase_Value(1, 2, 1), 2.0f * sc2, 1e-5f * sc2);
  // Nothing calculated: the scale factors stay, nothing divides by zero.
  for (int32_t a = 1; a <= Phase(1).Nat; ++a) Atom(a).Value[4] = 0.0f;
  const float before = Phase_Value(1, 1, 1);
  gs::Calc_SA_Cost(1, 1, 0, top, bottom, f.sum_obs, cost);
  EXPECT_EQ(Phase_Value(1, 1, 1), before);
  // With every calculated value 0 the differences are the observations themselves, so RF2 is 100 *
  // sum / sum = 100.
  EXPECT_FLOAT_EQ(cost, 100.0f);
}

TEST(AnnealCost, ThePlotOptionListsTheGroupsAndThePoints) {
  const Fixture f = Load();
  Set_Model(f, 1);
  const int32_t top = Dim.MaxREFLX, bottom = top - f.nref + 1;
  Phase_Value(1, 1, 1) = 1.0f;
  Phase_Value(1, 2, 1) = 0.8f;
  float cost = 0.0f;
  gs::Calc_SA_Cost(1, 1, 0, top, bottom, f.sum_obs, cost, "plot");
  ASSERT_EQ(Dim.NPTS[0], f.nobs);
  // The listed observed and calculated values must give back the returned cost, so the lists hold
  // what the cost was summed from.
  float diff = 0.0f;
  for (int32_t i = 1; i <= Dim.NPTS[0]; ++i) diff += std::abs(Arr.Y(i, 1) - Arr.YC(i, 1));
  EXPECT_NEAR(100.0f * diff / f.sum_obs, cost, 1e-3f * cost);
  Pcr_Pat(1).IOT = -2;
  gs::Calc_SA_Cost(1, 1, 0, top, bottom, f.sum_obs, cost, "plot");
  ASSERT_EQ(Dim.NPTS[0], static_cast<int32_t>(f.points.size()));
  // Arr counts points from 1 and the vectors from 0, so point 3 is element 2.
  EXPECT_EQ(Arr.TXV(3, 1), f.points[2].V5);
  EXPECT_EQ(Arr.YC(3, 1), spr_file::Spr_Records[2].V3);
}

TEST(AnnealCost, AChiSquareWithoutDegreesOfFreedomIsRefused) {
  Load();
  std::string err;
  Pcr.Acc_Negative = true;
  EXPECT_TRUE(gs::Check_SA_Cost(1, 1, err)) << err;
  // With 11 observations nothing is left after subtracting the parameters, and the reduced
  // chi-square would divide by 0.
  intensities::Int_Data(1, 1).Nobserv = 11;
  EXPECT_FALSE(gs::Check_SA_Cost(1, 1, err));
  EXPECT_NE(err.find("less parameters = 0"), std::string::npos) << err;
  Pcr.Acc_Negative = false;
  // RF2 does not use the degrees of freedom, so the same 11 observations are accepted.
  EXPECT_TRUE(gs::Check_SA_Cost(1, 1, err));
  for (const int32_t magnetic : {1, -1, 5, 10, -10}) {
    Phase(1).Jbt = magnetic;
    EXPECT_TRUE(gs::Check_SA_Cost(1, 1, err)) << magnetic;
  }
  // Acc_Negative is false by now, so this refusal comes from the phase kind alone.
  Phase(1).Jbt = 2;
  EXPECT_FALSE(gs::Check_SA_Cost(1, 1, err));
  EXPECT_NE(err.find("Not yet supported"), std::string::npos) << err;
}

}  // namespace
