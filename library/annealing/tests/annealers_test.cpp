/*
 * Runs the annealers and the local search on two cost functions with known minima and checks the
 * result, its repeatability and the written output. Problem gathers conditions and start vectors,
 * Schedule fills in a cooling plan, and Single or Multi turn them into the state that a routine
 * changes in place. The random generator is shared by the whole program, so tests that depend on
 * particular draws seed it first.
 */
#include "vdl/annealing/annealers.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "platform/records/testing/listing_capture.hpp"
#include "vdl/annealing/rules.hpp"
#include "vdl/annealing/state.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/random/uniform.hpp"

namespace an = vdl::annealing;

namespace {

constexpr int32_t Dim = 6;

// Minimum 0 at (1, 2, 3, ...).
void Quadratic(std::span<const float> v, float& cost) {
  cost = 0.0f;
  // Reads the first six entries whatever the span holds; the annealers pass longer vectors.
  for (std::size_t i = 0; i < Dim; ++i) {
    const float d = v[i] - static_cast<float>(i + 1);
    cost += d * d;
  }
}

// Minimum 0 at the origin among local minima at every integer point.
void Rastrigin(std::span<const float> v, float& cost) {
  // Summed in double and rounded once. At integer points each cosine is 1 and the tens cancel, so
  // (1, 0, 0, 0, 0, 0) costs 1.
  double s = 10.0 * Dim;
  for (std::size_t i = 0; i < Dim; ++i)
    s += static_cast<double>(v[i]) * v[i] - 10.0 * std::cos(2.0 * std::numbers::pi * v[i]);
  cost = static_cast<float>(s);
}

struct Problem {
  an::Annealing_Conditions c;
  std::vector<int32_t> bcond = std::vector<int32_t>(Dim, 0);
  std::vector<std::array<float, 3>> limits = std::vector<std::array<float, 3>>(Dim, {-5.12f, 5.12f, 1.0f});
  // Left empty, so that the entry check supplies Par_1, Par_2 and so on.
  std::vector<std::string> names = std::vector<std::string>(Dim);
  std::vector<float> values = std::vector<float>(Dim, 4.0f);
};

// Sixty temperatures from 20 by a factor of 0.85 end near 20 * 0.85^59 = 0.0014, and 50 of the 60
// cycles are counted. Tests override single fields afterwards.
Problem Schedule(int32_t seed) {
  Problem p;
  p.c.T_ini = 20.0f;
  p.c.anneal = 0.85f;
  p.c.num_temps = 60;
  p.c.nm_cycl = 60;
  p.c.num_therm = 10;
  p.c.min_accept = 0.01f;
  p.c.seed = seed;
  return p;
}

class Annealers : public ::testing::Test {
 protected:
  void SetUp() override { vdl::messages::Start_Recording(); }
};

an::Annealing_State Single(const Problem& p) {
  an::Annealing_State vs;
  an::Set_Annealing_State(Dim, p.bcond, p.limits, p.names, p.values, vs);
  return vs;
}

an::Annealing_MultiState Multi(const Problem& p, int32_t nconf) {
  an::Annealing_MultiState mvs;
  an::Set_Annealing_MultiState(Dim, nconf, p.bcond, p.limits, p.names, p.values, mvs);
  return mvs;
}

// Compares as many entries as at has, since the vectors of a state are longer than Dim.
void Expect_At(std::span<const float> x, const std::vector<float>& at, float tol) {
  for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(x[i], at[i], tol) << "parameter " << i + 1;
}

TEST_F(Annealers, EveryRoutineReachesTheMinimaOfAQuadraticAndRastrigin) {
  // The quadratic's sixth minimum lies beyond the upper limit: the bound
  // holds it. Rastrigin's wells are a unit apart: constant unit steps hop
  // between them where Corana's shrinking steps would settle in one.
  const std::vector<float> quad_min{1, 2, 3, 4, 5, 5.12f}, origin(Dim, 0.0f);
  for (const bool rastrigin : {false, true}) {
    const an::Cost_Procedure model = rastrigin ? an::Cost_Procedure(Rastrigin)
                                               : an::Cost_Procedure(Quadratic);
    const std::vector<float>& at_min = rastrigin ? origin : quad_min;
    const auto schedule = [&](int32_t seed, float threshold) {
      Problem p = Schedule(seed);
      p.c.threshold = threshold;  // a mean cost below it ends the run in a local search
      if (rastrigin) {
        p.c.nalgor = 2;
        p.c.num_temps = 50;
        p.c.num_therm = 12;
      }
      return p;
    };
    // Inside the limits the quadratic cannot go below (6 - 5.12)^2 = 0.7744, so a threshold of 0.5
    // is never met and the shrinking steps alone must get within 0.05. Rastrigin's other wells
    // cost about 1 or more, so a mean below 0.5 points to the well at the origin, where the local
    // search finishes the run.
    Problem p = schedule(7, 0.5f);
    an::Annealing_State vs = Single(p);
    fixture::Capture([&](int unit) { an::Simanneal_Gen(model, p.c, vs, unit); });
    ASSERT_FALSE(an::Err_Annealing) << an::Err_Annealing_Mess;
    Expect_At(vs.best_conf, at_min, 0.05f);

    for (const bool loc_opt : {true, false}) {
      Problem q = schedule(11, loc_opt ? 0.5f : 0.0f);
      an::Annealing_MultiState mvs = Multi(q, 4);
      fixture::Capture([&](int unit) {
        if (loc_opt)
          an::SimAnneal_MultiConf_LocOpt(model, q.c, mvs, unit);
        else
          an::SimAnneal_MultiConf(model, q.c, mvs, unit);
      });
      // Without a local search the answer is merely the best random trial visited, hence the wider
      // tolerance.
      Expect_At(mvs.best_conf, at_min, loc_opt ? 0.05f : 0.3f);
    }
  }
}

TEST_F(Annealers, LocalSearchPolishesAndLeavesSlotsBeyondN) {
  an::Init_Random_Seed(std::array<int32_t, 1>{5});
  // The seventh entry lies outside its own limits of -10 and 10: it would change if the search
  // clamped anything beyond n = 6.
  std::vector<float> x{0.9f, 2.2f, 2.8f, 4.1f, 4.9f, 0.1f, 42.0f};
  std::vector<float> low(7, -10.0f), high(7, 10.0f);
  std::vector<int32_t> bcond(7, 0);
  std::size_t widest = 0;
  const an::Cost_Procedure model = [&](std::span<const float> v, float& cost) {
    widest = std::max(widest, v.size());
    std::array<float, Dim> six{};
    std::copy_n(v.begin(), Dim, six.begin());
    Quadratic(six, cost);
  };
  // Lower than the quadratic can give: a search that took the incoming cost as its starting value
  // would see no improvement and leave x where it was.
  float cost = -1.0f;
  an::Local_Random_Search(model, Dim, x, cost, low, high, bcond);
  Expect_At(x, {1, 2, 3, 4, 5, 6}, 2e-3f);
  EXPECT_LT(cost, 1e-5f);
  EXPECT_EQ(x[6], 42.0f);
  EXPECT_EQ(widest, 7u);  // only the first evaluation sees the caller's whole vector
}

TEST_F(Annealers, LocalSearchAtAStrictMinimumStopsAfterSevenHalvings) {
  an::Init_Random_Seed(std::array<int32_t, 1>{5});
  std::vector<float> x{1, 2, 3, 4, 5, 6};
  const std::vector<float> start = x;
  std::vector<float> low(Dim, -10.0f), high(Dim, 10.0f);
  std::vector<int32_t> bcond(Dim, 0);
  int32_t calls = 0;
  const an::Cost_Procedure model = [&](std::span<const float> v, float& cost) {
    ++calls;
    Quadratic(v, cost);
  };
  float cost = 0.0f;
  an::Local_Random_Search(model, Dim, x, cost, low, high, bcond);
  EXPECT_EQ(x, start);
  // One evaluation of the start and 28 trials that all cost more, four for each of seven halvings.
  EXPECT_EQ(calls, 1 + 28);
}

TEST_F(Annealers, AFixedSeedRepeatsARunBitForBit) {
  const auto run = [](bool multi) {
    Problem p = Schedule(2026);
    p.c.num_temps = 8;
    p.c.threshold = 0.0f;
    std::vector<float> trace;
    const an::Cost_Procedure model = [&](std::span<const float> v, float& cost) {
      Rastrigin(v, cost);
      trace.push_back(cost);
    };
    std::vector<std::string> lines;
    if (multi) {
      an::Annealing_MultiState mvs = Multi(p, 3);
      lines = fixture::Capture([&](int unit) { an::SimAnneal_MultiConf_LocOpt(model, p.c, mvs, unit); });
    } else {
      an::Annealing_State vs = Single(p);
      lines = fixture::Capture([&](int unit) { an::Simanneal_Gen(model, p.c, vs, unit); });
    }
    return std::pair{trace, lines};
  };
  for (const bool multi : {false, true}) {
    const auto a = run(multi), b = run(multi);
    // Keeps the comparison from passing on two runs that stopped early; 8 * 60 * 6 = 2880 trials
    // are possible.
    ASSERT_GT(a.first.size(), 1000u);
    EXPECT_EQ(a.first, b.first);  // every cost of every trial, bit for bit
    EXPECT_EQ(a.second, b.second);
  }
}

TEST_F(Annealers, FailingEntryCheckReportsAndLeavesNoListing) {
  Problem p = Schedule(1);
  // One cycle per temperature is refused by the entry check, before the model or the listing unit
  // is used.
  p.c.nm_cycl = 1;
  an::Annealing_State vs = Single(p);
  int32_t calls = 0;
  const an::Cost_Procedure model = [&](std::span<const float>, float& cost) {
    ++calls;
    cost = 0.0f;
  };
  const auto lines = fixture::Capture([&](int unit) { an::Simanneal_Gen(model, p.c, vs, unit); });
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(calls, 0);
  EXPECT_NE(vdl::messages::Recorded().screen.find("NM_CYCL"), std::string::npos);
}

TEST_F(Annealers, ListingLogAndViewerOfASingleRun) {
  Problem p = Schedule(3);
  p.c.num_temps = 2;
  p.c.nm_cycl = 4;
  p.c.num_therm = 1;
  p.c.cost_name = "Quad";
  an::Annealing_State vs = Single(p);
  // The process id keeps test processes running side by side from sharing a log.
  const std::string log = ::testing::TempDir() + "annealing_log_test_" + std::to_string(::getpid());
  an::Anneal_Outputs out;
  out.log_name = log;
  out.viewer_text = "best.qst";
  int32_t viewer_calls = 0;
  float last_cost = 0.0f;
  out.write_viewer = [&](std::string_view text, std::span<const float> best, float cost) {
    EXPECT_EQ(text, "best.qst");
    EXPECT_EQ(best.size(), 80u);
    ++viewer_calls;
    last_cost = cost;
  };
  const auto lines = fixture::Capture([&](int unit) { an::Simanneal_Gen(Quadratic, p.c, vs, unit, out); });
  EXPECT_GT(viewer_calls, 0);
  // The viewer is called on each new best, so its last cost is the lowest one, and the final
  // evaluation of the same vector reproduces it exactly.
  EXPECT_EQ(last_cost, vs.cost);
  ASSERT_GT(lines.size(), 12u);
  EXPECT_EQ(lines[1].size(), 256u);  // the banner is written as a whole 256-character line
  EXPECT_EQ(lines[2], "     Cost-function name:  Quad");
  EXPECT_EQ(lines[4].substr(0, 32), " => Initial configuration cost: ");
  EXPECT_EQ(lines[6].substr(0, 11), "     1Par_1");
  // Entry 0 is blank, 1 to 3 are banner, name and blank, 4 and 5 the start cost and a heading, 6
  // to 11 the six parameters and 12 a blank, which puts the first temperature at 13.
  EXPECT_EQ(lines[13].substr(0, 32), " => NT:   1 Temp:  20.000 (%Acc)");

  std::ifstream in(log + ".anl");
  std::vector<std::string> anl;
  for (std::string s; std::getline(in, s);) anl.push_back(s);
  ASSERT_EQ(anl.size(), 4u);  // two header lines and one per temperature
  EXPECT_EQ(anl[0], "! Simulated Anneling Run with cost function: Quad");
  EXPECT_EQ(anl[2].substr(0, 14), "   1   20.0000");
  // A four-column temperature number and eleven ten-column values: temperature, mean cost,
  // acceptance, mean step, cp and six averages.
  EXPECT_EQ(anl[3].size(), 4u + 11u * 10u);
  std::remove((log + ".anl").c_str());
}

TEST(AnnealingRules, MetropolisCutOffAndCoranaStep) {
  an::Init_Random_Seed(std::array<int32_t, 1>{9});
  // Learn the first draw of seed 9; after reseeding, the rule under test meets the same draw and
  // must accept exactly when it is below exp(-1) = 0.368.
  const float first = vdl::random::Random_Uniform();
  an::Init_Random_Seed(std::array<int32_t, 1>{9});
  EXPECT_TRUE(an::Metropolis_Accept(-1.0f, 1.0f));  // downhill: no draw
  EXPECT_TRUE(an::Metropolis_Accept(0.0f, 1.0f));
  EXPECT_FALSE(an::Metropolis_Accept(88.73f, 1.0f));  // past the cut-off: refused, one draw
  an::Init_Random_Seed(std::array<int32_t, 1>{9});
  EXPECT_EQ(an::Metropolis_Accept(1.0f, 1.0f), first < std::exp(-1.0f));

  // The step is multiplied by 1 + 2 * (1 - 0.6) / 0.4 = 3 at ratio 1 and divided by the same 3 at
  // ratio 0. Ratio 0.5 lies in the band left alone, and 8 * 3 = 24 is cut to the range of 10.
  EXPECT_FLOAT_EQ(an::Corana_Step(1.0f, 1.0f, 2.0f, 10.0f), 3.0f);
  EXPECT_FLOAT_EQ(an::Corana_Step(1.0f, 0.0f, 2.0f, 10.0f), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(an::Corana_Step(1.0f, 0.5f, 2.0f, 10.0f), 1.0f);
  EXPECT_FLOAT_EQ(an::Corana_Step(8.0f, 1.0f, 2.0f, 10.0f), 10.0f);
}

}  // namespace
