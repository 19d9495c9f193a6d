// The annealing search on the PbSO4 cost fixture: the boundaries of a
// trial, a search of O3's x and z that finds them and leaves the model, the
// solution list, the steps and the phase's R_Bragg at the best
// configuration, the stop after a temperature without an accepted move,
// and the refusal of a limits parameter without a place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "anneal_fixture.hpp"
#include "qd/global_search/anneal_cost.hpp"
#include "qd/global_search/anneal_driver.hpp"
#include "qd/global_search/anneal_schedule.hpp"
#include "qd/global_search/solutions.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

using namespace qd;
namespace gs = qd::global_search;
namespace fs = std::filesystem;

TEST(AnnealSchedule, TrialsStayInTheirBoxes) {
  struct Case {
    float t, lo, hi;
    int32_t periodic;
    float want;
  };
  const std::vector<Case> cases = {
      {0.3f, 0.0f, 1.0f, 0, 0.3f},   {1.2f, 0.0f, 1.0f, 0, 1.0f},    {-0.4f, 0.0f, 1.0f, 0, 0.0f},
      {1.25f, 0.0f, 1.0f, 1, 0.25f}, {-0.25f, 0.0f, 1.0f, 1, 0.75f}, {2.75f, 0.0f, 1.0f, 1, 0.75f},
      {-3.5f, 0.0f, 1.0f, 1, 0.5f},  {5.0f, 2.0f, 4.0f, 1, 3.0f},    {0.5f, 1.0f, 1.0f, 1, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(gs::Boxed_Trial(c.t, c.lo, c.hi, c.periodic), c.want)
        << c.t << " in " << c.lo << ".." << c.hi;
}

class AnnealSearch : public ::testing::Test {
 public:
  anneal_fixture::Fixture f;
  fs::path dir;

  void SetUp() override {
    f = anneal_fixture::Load();
    anneal_fixture::Set_Model(f, 0);
    dir = fs::temp_directory_path() / ("qs-anneal-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Pcr.File_Names[0] = (dir / "job").string();
    Pcr.NPHASE = 1;
    Phase_Value(1, 1, 1) = 1.0f;
    Phase_Value(1, 2, 1) = 0.8f;
    // O3's x and z, boxed over [0, 1) with periodic boundaries.
    Pcr.NRELL = 2;
    Pcr.NREFPAR = 2;
    for (int32_t i = 1; i <= 2; ++i) {
      Atom_Param_No(5, i == 1 ? 1 : 3) = i;
      Atom_Code(5, i == 1 ? 1 : 3) = 1.0f;
      Arr.ILI(i) = i;
      Arr.NUMPAR(i) = 1;
      Arr.VLIM1(i) = 0.0f;
      Arr.VLIM2(i) = 1.0f;
      Arr.DVX(i) = 0.1f;
      Arr.JPOUT(i) = 1;
      Arr.VX(i) = 0.0f;
    }
    Arr.NAMPAR(1) = "X_O3";
    Arr.NAMPAR(2) = "Z_O3";
    Pcr.T_ini = 2.0f;
    Pcr.Anneal = 0.85f;
    Pcr.Accept = 0.01f;
    Pcr.NumTemps = 40;
    Pcr.NumThCyc = 2;
    Pcr.NCyclM = 12;
    Pcr.InitConf = 0;
    Pcr.SA_Seed = 77;
    Pcr.Nsolu = 3;
    Pcr.Num_Ref = 0;
    Pcr.NAlgor = 0;
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  // The temperature records of the log.
  int Log_Records() const {
    std::ifstream in(dir / "job.anl");
    int n = 0;
    for (std::string line; std::getline(in, line);) n += !line.empty() && line[0] != '!';
    return n;
  }
};

TEST_F(AnnealSearch, FindsTheAtomAndLeavesTheModelAtTheBest) {
  ASSERT_TRUE(gs::Run_Simulated_Annealing(1, 2));
  EXPECT_EQ(Pcr.Num_Ref, f.nref);
  EXPECT_NEAR(Atom_Value(5, 1), 0.081f, 0.003f);
  EXPECT_NEAR(Atom_Value(5, 3), 0.809f, 0.003f);
  EXPECT_EQ(Atom_Value(5, 1), Arr.SOLUC(1, 1));
  EXPECT_EQ(Atom_Value(5, 3), Arr.SOLUC(2, 1));
  EXPECT_LE(gs::SOLCOST[0], gs::SOLCOST[1]);
  EXPECT_LE(gs::SOLCOST[1], gs::SOLCOST[2]);
  // R_Bragg is the cost of the best configuration over all reflections.
  float cost = -1.0f;
  const int32_t top = Dim.MaxREFLX, bottom = top - f.nref + 1;
  gs::Calc_SA_Cost(1, 1, 0, top, bottom, f.sum_obs, cost);
  EXPECT_FLOAT_EQ(Phase_Pat(1, 1).R_Bragg, cost);
  EXPECT_LT(cost, 2.0f);
  // The steps adapted to the search go back to the limits lines.
  EXPECT_NE(Arr.DVX(1), 0.1f);
  EXPECT_LT(Arr.DVX(1), 0.05f);
  EXPECT_GT(Log_Records(), 1);
  // One configuration file per kept solution, the best one's with its atoms.
  for (int j = 1; j <= 3; ++j) EXPECT_TRUE(fs::exists(dir / ("job.so" + std::to_string(j)))) << j;
  EXPECT_FALSE(fs::exists(dir / "job.so4"));
  std::ifstream so1(dir / "job.so1");
  std::string text((std::istreambuf_iterator<char>(so1)), std::istreambuf_iterator<char>());
  char o3[64];
  std::snprintf(o3, sizeof o3, "%8.5f", static_cast<double>(Atom_Value(5, 1)));
  EXPECT_NE(text.find(std::string("O3")), std::string::npos) << text;
  EXPECT_NE(text.find(o3), std::string::npos) << o3 << "\n" << text;
}

TEST_F(AnnealSearch, ATemperatureWithoutAcceptedMovesEndsTheSearch) {
  // From the known model every move costs more and is refused when cold.
  Pcr.InitConf = 1;
  Pcr.T_ini = 1.0e-6f;
  Pcr.NAlgor = 2;
  ASSERT_TRUE(gs::Run_Simulated_Annealing(1, 2));
  EXPECT_EQ(Log_Records(), 1);
  EXPECT_FLOAT_EQ(Atom_Value(5, 1), f.xyz[4][0]);
  EXPECT_FLOAT_EQ(Atom_Value(5, 3), f.xyz[4][2]);
  EXPECT_EQ(Arr.DVX(1), 0.1f);  // fixed steps
  EXPECT_LT(gs::SOLCOST[0], 0.01f);
  // The ranks never filled hold the start, not what the memory held.
  EXPECT_FLOAT_EQ(Arr.SOLUC(1, 3), f.xyz[4][0]);
}

TEST_F(AnnealSearch, ALimitsParameterWithoutAPlaceIsRefusedBeforeTheSearch) {
  Arr.ILI(2) = 9;
  Arr.NAMPAR(9) = "Nowhere";
  const std::string why = gs::Check_Simulated_Annealing(1, 2);
  EXPECT_NE(why.find("Limits line 2: parameter 9 (Nowhere) has no place in phase 1"), std::string::npos)
      << why;
  EXPECT_FALSE(gs::Run_Simulated_Annealing(1, 2));
  EXPECT_FALSE(fs::exists(dir / "job.anl"));
  EXPECT_EQ(Atom_Value(5, 1), f.xyz[4][0]);
}

}  // namespace
