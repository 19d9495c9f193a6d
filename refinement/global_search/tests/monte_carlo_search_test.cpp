// The Monte Carlo search run as a job (Cry 2) on neutron PbSO4 intensities
// (tools/global_search/pbso4_monte_carlo_data.py, from cctbx F2): O1's x
// and z boxed over [0, 1), 3000 configurations, three solutions kept. The
// cost equals numpy's at the fixture's points; for five fixed seeds the
// best solution lies within 0.01 of O1 or of its equivalent, and each
// configuration file reads back to a configuration whose cost is the one
// it lists.
#include "qd/global_search/monte_carlo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/global_search/anneal_seed.hpp"
#include "qd/global_search/solutions.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "qd/run_job/run_job.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/tests/small_run.hpp"

using namespace fixture;

namespace {

constexpr int32_t O1 = 3;                   // O1 is the third atom
constexpr double X0 = 0.9082, Z0 = 0.5954;  // O1 in the data's model

struct Point {
  double x = 0, z = 0, rf2 = 0;
};

std::vector<Point> Numpy_Costs() {
  std::vector<Point> v;
  std::ifstream in(Data_Path("pbso4_mc_rf2.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#", 0) == 0) continue;
    Point p;
    std::istringstream(line) >> p.x >> p.z >> p.rf2;
    v.push_back(p);
  }
  return v;
}

class MonteCarloSearch : public Run_Test {
 protected:
  // The solution list is left empty for the tests that follow.
  void TearDown() override {
    qd::global_search::SOLCOST.fill(0.0f);
    Run_Test::TearDown();
  }

  // The job run with the clock's seed fixed.
  bool Run_Job(int32_t seed) {
    fs::copy_file(Data_Path("pbso4_mc.pcr"), "mc.pcr", fs::copy_options::overwrite_existing);
    fs::copy_file(Data_Path("pbso4_mc.int"), "mc.int", fs::copy_options::overwrite_existing);
    qd::Deallocate_Refinement_Arrays();
    qd::Pcr.File_Names[0] = "mc";
    qd::Pcr.File_Names[1] = "mc";
    qd::global_search::Fix_Clock_Seed(qd::global_search::Seed_Pair{seed, 7 * seed + 1});
    bool ok = false;
    try {
      ok = qd::run_job::Run_Pcr_Job(0);
    } catch (const msg::Recorded_Stop&) {
      ADD_FAILURE() << "stopped:\n" << msg::Recorded().screen;
    }
    qd::global_search::Fix_Clock_Seed(std::nullopt);
    return ok;
  }

  // RF2 of O1 at (x, z) over all the phase's reflections.
  static float Cost_At(float x, float z) {
    qd::Atom_Value(O1, 1) = x;
    qd::Atom_Value(O1, 3) = z;
    const int32_t nref = qd::intensities::Int_Data(1, 1).NREF;
    float rf2 = -1.0f, scale = 0.0f;
    EXPECT_TRUE(qd::global_search::Score_Configuration(1, 1, 0, qd::Dim.MaxREFLX - nref + 1, qd::Dim.MaxREFLX,
                                                       qd::intensities::Int_Data(1, 1).SumF2, rf2, scale));
    return rf2;
  }
};

// Distance on the circle of fractional coordinates.
double Apart(double a, double b) {
  const double d = std::fabs(a - b);
  return std::fmin(d - std::floor(d), 1.0 - (d - std::floor(d)));
}

struct Written_Solution {
  float cost = -1.0f, x = -1.0f, z = -1.0f;
};

// The listed cost and O1's x and z of a configuration file.
Written_Solution Read_Solution(const std::string& name) {
  Written_Solution s;
  std::ifstream in(name);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("!  Data for PHASE number:", 0) == 0) {
      EXPECT_EQ(records::Read_Formatted("(52X,F8.2)", line, {s.cost}), 0) << line;
    }
    if (line.rfind("O1 ", 0) == 0) {
      float y = 0.0f;
      EXPECT_EQ(records::Read_Formatted("(13X,3F9.5)", line, {s.x, y, s.z}), 0) << line;
    }
  }
  return s;
}

}  // namespace

TEST_F(MonteCarloSearch, CostEqualsNumpysAtTheFixturePoints) {
  ASSERT_TRUE(Run_Job(11)) << msg::Recorded().screen;
  const std::vector<Point> points = Numpy_Costs();
  ASSERT_EQ(points.size(), 16u);
  for (const Point& p : points) {
    SCOPED_TRACE(std::to_string(p.x) + " " + std::to_string(p.z));
    EXPECT_NEAR(Cost_At(static_cast<float>(p.x), static_cast<float>(p.z)), p.rf2, 2e-3 + 2e-5 * p.rf2);
  }
}

// The best of 3000 draws lands within 0.01 of O1 for 16 of the seeds 1 to
// 20 (a draw falls in the two boxes of side 0.02 about 2.4 times in 3000);
// five of them are fixed here.
TEST_F(MonteCarloSearch, FiveSeedsFindO1AndTheirFilesReadBack) {
  for (int32_t seed : {1, 3, 4, 6, 7}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ASSERT_TRUE(Run_Job(seed)) << msg::Recorded().screen;
    const double x = qd::Arr.SOLUC(1, 1), z = qd::Arr.SOLUC(2, 1);
    const bool at_o1 = Apart(x, X0) <= 0.01 && Apart(z, Z0) <= 0.01;
    const bool at_equivalent = Apart(x, X0 + 0.5) <= 0.01 && Apart(z, 0.5 - Z0) <= 0.01;
    EXPECT_TRUE(at_o1 || at_equivalent) << x << " " << z;
    // The model is left at solution 1.
    EXPECT_EQ(qd::Atom_Value(O1, 1), qd::Arr.SOLUC(1, 1));
    EXPECT_EQ(qd::Atom_Value(O1, 3), qd::Arr.SOLUC(2, 1));
    const std::string& screen = msg::Recorded().screen;
    EXPECT_NE(screen.find(" **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****"), std::string::npos);
    EXPECT_NE(screen.find(" => RF2-Factor for the best solution (all reflections): "), std::string::npos);
    EXPECT_NE(Bytes("mc.out").find("     => BEST STARTING CONFIGURATIONS FOR PHASE:  1"), std::string::npos);
    float previous = 0.0f;
    for (int32_t j = 1; j <= 3; ++j) {
      SCOPED_TRACE("solution " + std::to_string(j));
      const Written_Solution s = Read_Solution("mc.so" + std::to_string(j));
      EXPECT_NEAR(s.cost, qd::global_search::SOLCOST[static_cast<std::size_t>(j - 1)], 0.005f);
      EXPECT_GE(s.cost, previous);
      previous = s.cost;
      EXPECT_NEAR(s.x, qd::Arr.SOLUC(1, j), 5e-6f);
      EXPECT_NEAR(s.z, qd::Arr.SOLUC(2, j), 5e-6f);
      EXPECT_NEAR(Cost_At(s.x, s.z), s.cost, 0.02f);
    }
    EXPECT_FALSE(fs::exists("mc.so4"));
  }
}

// The score on five reflection slots of a one-atom P 1 phase whose every
// reflection calculates to the scale (F2 1, no extinction): a reflection
// below RMub sigma carries its intensity into the next observed one
// visited, the unobserved ones after the last observed are dropped, a slot
// of code 0 is skipped, the automatic scale is D over the calculated total,
// and no observed total gives no score.
TEST(MonteCarloScore, UnobservedIntensityIsCarriedIntoTheNextObserved) {
  sxtal_test::Small_Run();
  qd::Phase_Control& ph = qd::Phase(1);
  ph.Nat = 1;
  qd::Phase_Pattern& pp = qd::Phase_Pat(1, 1);
  pp.RMub = 1.0f;
  qd::intensities::Int_Data(1, 1).Lambda = 0.8f;
  qd::Atom(1) = qd::Atom_Params{};
  qd::Atom_Value(1, 5) = 1.0f;
  qd::Atom_Species(1, 1, 1) = 0;
  for (int32_t k = 1; k <= qd::Phase_Slots; ++k) qd::Phase_Value(1, k, 1) = 0.0f;
  qd::Phase_Value(1, 1, 1) = 2.0f;
  for (int32_t k = 6; k <= 8; ++k) qd::Phase_Value(1, k, 1) = 0.01f;
  // Slot, h, code, Fobs, sigma (visited from slot 20 down).
  struct Row {
    int32_t slot, h, code;
    float fobs, sigma;
  };
  for (const Row& r : {Row{20, 1, 1, 5.0f, 1.0f}, Row{19, 2, 1, 0.5f, 1.0f}, Row{18, 3, 1, 3.0f, 1.0f},
                       Row{17, 4, 0, 7.0f, 1.0f}, Row{16, 5, 1, 0.2f, 1.0f}}) {
    qd::Arr.IREFS(r.slot, 1) = (r.h + 128) * 65536 + 128 * 256 + 128;
    qd::Arr.IHKL(r.slot, 1) = 0;
    qd::Arr.ICOD(r.slot, 1) = r.code;
    qd::Arr.FOBS(r.slot, 1) = r.fobs;
    qd::Arr.SIGM(r.slot, 1) = r.sigma;
  }
  struct Case {
    int32_t nscalef;
    float d, rf2, scale;
  };
  // Without the scale: |5 - 2| + |3 - (2 + 2)| = 4. With it, s = 16 / 8:
  // |5 - 4| + |3 - 8| = 6.
  for (const Case& c : {Case{0, 8.0f, 50.0f, 1.0f}, Case{1, 16.0f, 37.5f, 2.0f}}) {
    qd::Pcr.Nscalef = c.nscalef;
    float rf2 = -1.0f, scale = 0.0f;
    ASSERT_TRUE(qd::global_search::Score_Configuration(1, 1, 0, 16, 20, c.d, rf2, scale));
    EXPECT_NEAR(rf2, c.rf2, 1e-4f);
    EXPECT_NEAR(scale, c.scale, 1e-6f);
    EXPECT_NEAR(qd::Arr.FF(19, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(qd::Arr.CORR(19, 1), 1.0f, 1e-6f);
  }
  float rf2 = -1.0f, scale = 0.0f;
  EXPECT_FALSE(qd::global_search::Score_Configuration(1, 1, 0, 16, 20, 0.0f, rf2, scale));
  EXPECT_EQ(rf2, -1.0f);
}
