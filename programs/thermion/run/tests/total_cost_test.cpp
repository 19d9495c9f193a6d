/*
 * Checks the summed cost and the profile terms on a PbSO4 model held in a string. The fixture
 * parses that string into the global job, refinement codes, restraints and cost settings, then
 * reads the example's reflections and computes their structure factors, each step leaning on the
 * ones before. Two tests call Total_Cost twice in a row to compare its one-parameter path with its
 * full path or to pin down its first call; the third swaps in a small profile data set and
 * compares Profile_Cost with stored values.
 */
#include "thermion/run/total_cost.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "thermion/run/costs.hpp"
#include "thermion/run/observations.hpp"
#include "vdl/refinement_codes/directives.hpp"
#include "vdl/refinement_codes/reset.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/structure_factors/list_factors.hpp"
#include "vdl/structure_factors/tables.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"

namespace th = thermion::run;
namespace rc = vdl::refinement_codes;

namespace {

// PbSO4 near its structure, with positions, B and an occupancy refined, two
// distance restraints, an angle and a torsion, against the example's F2.
const char* const Job = R"(Title  PbSO4
Cell  8.4820 5.3980 6.9590 90.0 90.0 90.0
SpGR  P n m a
Atom Pb   Pb   0.19000 0.25000 0.16500 1.48000 0.50000
Atom S    S    0.06400 0.25000 0.68600 0.69000 0.50000
Atom O1   O    0.90600 0.25000 0.59700 1.83000 0.50000
Atom O2   O    0.19500 0.25000 0.54000 1.65000 0.50000
Atom O3   O    0.08300 0.02600 0.81000 1.40000 1.00000
vary xyz Pb 0 1 0.1 1 S 0 1 0.1 1 O1 0 1 0.1 1 O2 0 1 0.1 1 O3 0 1 0.1 1
vary biso Pb 0.1 3 0.1 0
vary occ O3 0.5 1.5 0.1 0
DFIX 1.47 0.02 S O1 S O2
AFIX 109.5 1.0 O1 S O2
TFIX 60.0 1.0 O1 S O3 Pb
Optimize  f2obs-f2cal 1.0 fobs-fcal 0.5 dis-restr 0.2 ang-restr 0.1 tor-restr 0.05
)";

class Total_Cost : public ::testing::Test {
 protected:
  void SetUp() override {
    lines_ = vdl::structure_io::Text_To_File_Lines(Job);
    // No job.vdf is written here: the text is handed over in lines_, which the restraint and code
    // readers below scan again.
    vdl::structure_io::Read_Crystal_Structure("job.vdf", th::Job.Cell, th::Job.Group, th::Job.Atoms, "VDF",
                                              std::nullopt, nullptr, &lines_);
    ASSERT_FALSE(vdl::structure_io::Err_Formats) << vdl::structure_io::Err_Formats_Mess;
    // The atoms must be read by now, since their number sets the size: 11 * 5 = 55 here. Count
    // returns to 0 because the vectors are global and outlast a test.
    rc::Allocate_Refinable_Vectors(11 * th::Job.Atoms.N_Atoms);
    rc::Refinable_Parameters.Count = 0;
    rc::Allocate_Restraints(lines_);
    rc::Reset_Refinement_Codes(&th::Job.Atoms);
    rc::Init_Err_Refinement_Codes();
    rc::Read_Refinement_Codes(lines_, 1, lines_.N_Lines, th::Job.Atoms, th::Job.Group);
    ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
    th::Init_Err_Cost();
    th::Costs = th::Cost_Function_Set{};  // neutrons, whatever an earlier test chose
    th::Readn_Set_CostFunctPars(lines_, th::Job.Atoms, th::Job.Group);
    th::Read_Observations(std::string(QS_SOURCE_DIR) + "/examples/pbso4_thermion/pbso4.hkl", th::Job.Cell,
                          th::Job.Group, true, th::Observations.Obs_Reflections);
    ASSERT_GT(th::Observations.Obs_Reflections.Num_Refl, 100);
    vdl::structure_factors::Setup_Structure_Factor_Tables(th::Observations.Obs_Reflections, th::Job.Atoms,
                                                          th::Job.Group, th::Costs.Radiation, th::Costs.Wave);
    vdl::structure_factors::Calc_List_Structure_Factors(
        th::Job.Atoms, th::Job.Group, th::Observations.Obs_Reflections, th::Costs.Radiation, th::Costs.Wave);
    // The restraints have no calculated values yet, so the first Total_Cost of a test must not
    // take the path that corrects only what moved.
    th::Total_Cost_Ready = false;
  }
  vdl::structure_io::File_Lines lines_;
};

TEST_F(Total_Cost, SingleChangeAgreesWithAFullEvaluationForEveryParameterKind) {
  const auto& p = rc::Refinable_Parameters;
  // The mirror at y = 1/4 holds y of Pb, S, O1 and O2, which leaves them x and z; O3 keeps all
  // three, so 4 * 2 + 3 = 11.
  ASSERT_EQ(p.Count, 13);  // eleven coordinates, one B, one occupancy
  for (int32_t t = 0; t <= 4; ++t) EXPECT_TRUE(th::Active(t)) << t;
  std::vector<float> v(p.Value.begin(), p.Value.begin() + p.Count);
  float first = 0.0f;
  th::Total_Cost(v, first);  // full: the first call of a run
  for (int32_t k = 0; k < p.Count; ++k) {
    // 0.01 is above the 1e-5 limit for a change and one entry moves, so the next call takes the
    // one-parameter path; the full call after it rebuilds the tables for the next parameter.
    v[static_cast<std::size_t>(k)] += 0.01f;
    float single = 0.0f, full = 0.0f;
    th::Total_Cost(v, single);
    const auto terms = th::Costs.Cost_Value;
    th::Total_Cost(v, full);  // no shift: a full evaluation of the same vector
    EXPECT_NEAR(single, full, 1e-5f * std::max(1.0f, std::abs(full))) << p.Name[static_cast<std::size_t>(k)];
    for (std::size_t t = 0; t <= 4; ++t)
      EXPECT_NEAR(terms[t], th::Costs.Cost_Value[t], 1e-5f * std::max(1.0f, std::abs(terms[t])))
          << p.Name[static_cast<std::size_t>(k)] << " term " << t;
  }
  // Guards against a comparison of zeros, which would pass whatever the two paths did.
  EXPECT_NE(first, 0.0f);
}

TEST_F(Total_Cost, TheFirstCallIsFullEvenWhenOneParameterMoved) {
  const auto& p = rc::Refinable_Parameters;
  std::vector<float> v(p.Value.begin(), p.Value.begin() + p.Count);
  v[0] += 0.05f;  // differs from the values read in one parameter only
  float first = 0.0f, again = 0.0f;
  // Total_Cost_Ready is still false, so this call is full; the next one sees no shift and is full
  // as well, hence the exact comparison.
  th::Total_Cost(v, first);
  th::Total_Cost(v, again);
  EXPECT_EQ(first, again);
}

// The profile terms on the small .spr of tools/thermion/profile_cost_data.py,
// unweighted and under each weighting scheme, against numpy.
TEST_F(Total_Cost, ProfileTermsEqualNumpy) {
  const std::string data = QS_TEST_DATA;
  auto& obs = th::Observations;
  th::Init_Err_Observ();
  th::Read_Observations(data + "/profile.int", th::Job.Cell, th::Job.Group, true, obs.Obs_Reflections);
  ASSERT_EQ(obs.Obs_Reflections.Num_Refl, 12);
  obs.Num_Kept = 0;
  ASSERT_TRUE(th::Read_Profile_Observations(data + "/profile.spr")) << th::Err_Observ_Mess;
  ASSERT_EQ(obs.Num_Points, 20);
  vdl::structure_factors::Setup_Structure_Factor_Tables(obs.Obs_Reflections, th::Job.Atoms, th::Job.Group,
                                                        th::Costs.Radiation, th::Costs.Wave);
  vdl::structure_factors::Calc_List_Structure_Factors(th::Job.Atoms, th::Job.Group, obs.Obs_Reflections,
                                                      th::Costs.Radiation, th::Costs.Wave);
  // The weighted cost divides by points less parameters, here 20 - 13 = 7.
  ASSERT_EQ(rc::Refinable_Parameters.Count, 13);
  std::ifstream in(data + "/profile_costs.txt");
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string kind;
    w >> kind;
    if (kind == "c10") {
      obs.Weight_Given = false;
    } else if (kind == "c11") {
      obs.Weight_Given = true;
      w >> obs.Weight_Scheme;
    } else {
      continue;
    }
    float want = 0.0f, got = -1.0f;
    w >> want;
    // Profile_Cost corrects the scale it finds and stores the result, so each case starts from 1.
    obs.Scale_Factor = 1.0f;
    th::Profile_Cost(got);
    // The costs gather the single-precision |Fc| of the twelve reflections
    // over differences a few times smaller than the points: 1e-3 of the
    // term, where a wrong scale, weight or divisor moves it by far more.
    EXPECT_NEAR(got, want, 1e-3f * want) << line;
    ++checked;
  }
  // A file that could not be opened would run the loop no times and pass without this count.
  EXPECT_EQ(checked, 4);
  // Observations is global: the points and the weighting are cleared so that a later test does not
  // meet them.
  obs.Weight_Given = false;
  obs.Points.clear();
  obs.Num_Points = 0;
}

}  // namespace
