// One run of the PbSO4 neutron control file of the examples: read, set up,
// refined to convergence, listings stamped and closed.
#include "run_job/run_job.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "profile_data/tests/run_fixture.hpp"
#include "run_state/run_state.hpp"

using namespace fixture;

namespace {

class Run_Job_Test : public Run_Test {};

}  // namespace

TEST_F(Run_Job_Test, PbSO4NeutronJobRefinesToConvergence) {
  const std::string ex = std::string(QS_SOURCE_DIR) + "/examples/pbso4/";
  fs::copy_file(ex + "pbso4.pcr", "pbso4.pcr", fs::copy_options::overwrite_existing);
  fs::copy_file(ex + "neutron.dat", "neutron.dat", fs::copy_options::overwrite_existing);
  qd::Deallocate_Refinement_Arrays();
  qd::Pcr.File_Names[0] = "pbso4";
  ASSERT_NO_THROW(qd::run_job::Run_Pcr_Job(0)) << msg::Recorded().screen;
  const std::string& screen = msg::Recorded().screen;
  EXPECT_NE(screen.find("Normal end, final calculations and writing..."), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => END   Date:"), std::string::npos);
  // Converged before the cycles asked for ran out, to a good fit.
  EXPECT_EQ(screen.find("CYCLE:      " + std::to_string(qd::Pcr.NCY) + "\n"), std::string::npos);
  EXPECT_LT(qd::Stats[0].Rwp, 6.0f);
  EXPECT_LT(qd::Pcr.Chi2_Global, 1.5f);
  // The atoms stay where the control file starts them (rounded to three
  // decimals from a refined model).
  struct Site {
    const char* name;
    float x, z;
  };
  int found = 0;
  for (int k = 1; k <= qd::Pcr.NREFPAR; ++k) {
    const std::string n = qd::Arr.NAMPAR(k);
    for (const Site& s : {Site{"Pb", 0.188f, 0.167f}, Site{"S", 0.063f, 0.684f}, Site{"O1", 0.908f, 0.595f},
                          Site{"O2", 0.194f, 0.543f}, Site{"O3", 0.081f, 0.809f}}) {
      if (n == std::string("X_") + s.name + "_ph1") {
        EXPECT_NEAR(qd::Arr.VALX(k), s.x, 0.003f) << n;
        ++found;
      }
      if (n == std::string("Z_") + s.name + "_ph1") {
        EXPECT_NEAR(qd::Arr.VALX(k), s.z, 0.003f) << n;
        ++found;
      }
    }
  }
  EXPECT_EQ(found, 10);
  EXPECT_NE(Bytes("pbso4.out").find(" => Run finished at: "), std::string::npos);
}

namespace {

struct Job_Result {
  std::vector<float> values;
  float chi2 = 0.0f;
  int32_t mode = -1;
};

// The PbSO4 neutron job with the optimisation flag of its control file set
// to opt.
Job_Result Run_PbSO4(int opt) {
  const std::string ex = std::string(QS_SOURCE_DIR) + "/examples/pbso4/";
  std::ifstream in(ex + "pbso4.pcr");
  std::ostringstream text;
  std::string line;
  bool flags_next = false;
  while (std::getline(in, line)) {
    if (flags_next) line = "   1   0   0   0   0   " + std::to_string(opt) + "   0";
    flags_next = line.rfind("!Nph Dum Ias Nre Cry Opt Aut", 0) == 0;
    text << line << '\n';
  }
  std::ofstream("pbso4.pcr") << text.str();
  fs::copy_file(ex + "neutron.dat", "neutron.dat", fs::copy_options::overwrite_existing);
  qd::Deallocate_Refinement_Arrays();
  qd::Pcr.File_Names[0] = "pbso4";
  Job_Result r;
  EXPECT_NO_THROW(qd::run_job::Run_Pcr_Job(0)) << msg::Recorded().screen;
  for (int k = 1; k <= qd::Pcr.NREFPAR; ++k) r.values.push_back(qd::Arr.VALX(k));
  r.chi2 = qd::Pcr.Chi2_Global;
  r.mode = qd::Pattern_Calc_Mode[0];
  return r;
}

}  // namespace

TEST_F(Run_Job_Test, PbSO4ShortFormRefinesToTheSameModel) {
  const Job_Result general = Run_PbSO4(0);
  const Job_Result short_form = Run_PbSO4(1);
  EXPECT_EQ(general.mode, 0);
  EXPECT_EQ(short_form.mode, 1);  // neutrons, plain crystal phase on profile 5
  ASSERT_EQ(general.values.size(), short_form.values.size());
  ASSERT_FALSE(general.values.empty());
  for (std::size_t k = 0; k < general.values.size(); ++k)
    EXPECT_NEAR(short_form.values[k], general.values[k], 1e-5f * std::fabs(general.values[k]) + 1e-7f) << k;
  EXPECT_NEAR(short_form.chi2, general.chi2, 1e-5f * general.chi2);
}
