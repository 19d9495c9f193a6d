// One run of the PbSO4 neutron control file of the examples: read, set up,
// refined to convergence, listings stamped and closed.
#include "qd/run_job/run_job.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "qd/profile_data/tests/run_fixture.hpp"
#include "qd/run_state/run_state.hpp"

using namespace fixture;

namespace {

class Run_Job_Test : public Run_Test {};

}  // namespace

TEST_F(Run_Job_Test, PbSO4NeutronJobRefinesToConvergence) {
  const std::string ex = std::string(QS_SOURCE_DIR) + "/examples/pbso4/";
  // The example's fifteen cycles: from its X-ray cell the Lorentz factors
  // are formed again on the refined cell at the ninth.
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
  std::vector<float> values, sigmas;
  float chi2 = 0.0f;
  int32_t mode = -1;
};

// Runs the control text as pbso4.pcr on the neutron data of the examples.
Job_Result Run_Written_Job(const std::string& pcr) {
  const std::string ex = std::string(QS_SOURCE_DIR) + "/examples/pbso4/";
  std::ofstream("pbso4.pcr") << pcr;
  fs::copy_file(ex + "neutron.dat", "neutron.dat", fs::copy_options::overwrite_existing);
  qd::Deallocate_Refinement_Arrays();
  qd::Pcr.File_Names[0] = "pbso4";
  Job_Result r;
  EXPECT_NO_THROW(qd::run_job::Run_Pcr_Job(0)) << msg::Recorded().screen;
  for (int k = 1; k <= qd::Pcr.NREFPAR; ++k) r.values.push_back(qd::Arr.VALX(k));
  for (int k = 1; k <= qd::Pcr.NREFPAR; ++k) r.sigmas.push_back(qd::Arr.SVALX(k));
  r.chi2 = qd::Pcr.Chi2_Global;
  r.mode = qd::Pattern_Calc_Mode[0];
  return r;
}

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
  return Run_Written_Job(text.str());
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

namespace {

// The PbSO4 job with part of its Gaussian width (U, V, W of a resolution
// line) given by a resolution file of kind 1, with the optimisation flag opt.
Job_Result Run_PbSO4_With_Resolution(int opt) {
  const std::string ex = std::string(QS_SOURCE_DIR) + "/examples/pbso4/";
  std::ifstream in(ex + "pbso4.pcr");
  std::ostringstream text;
  std::string line;
  bool flags_next = false, job_next = false;
  while (std::getline(in, line)) {
    if (flags_next) line = "   1   0   0   0   0   " + std::to_string(opt) + "   0";
    if (job_next) line.replace(32, 4, "   1");  // Res
    flags_next = line.rfind("!Nph Dum Ias Nre Cry Opt Aut", 0) == 0;
    job_next = line.rfind("!Job Npr Nba Nex", 0) == 0;
    // The same starting widths: the file's part taken off U, V, W.
    if (line.rfind("   0.150000  -0.400000   0.350000", 0) == 0)
      line.replace(0, 33, "   0.100000  -0.300000   0.250000");
    text << line << '\n';
    if (line == "neutron.dat") text << "d1a.irf\n";
  }
  std::ofstream("d1a.irf") << "D1A instrumental widths\n! U V W X Y Z\n0.05 -0.1 0.1 0.0 0.0 0.0\n";
  return Run_Written_Job(text.str());
}

}  // namespace

// The instrumental part of the width moves into the resolution file: the
// refined U, V, W are the old ones less the file's, everything else and the
// fit stay (to a small part of a standard deviation: both runs stop at the
// convergence test, after paths that differ by rounding, which leaves the
// chi2 of either within 0.2 % of the other); with the short pair
// asked for (Opt 1) the main pair runs.
TEST_F(Run_Job_Test, PbSO4ResolutionFileTakesPartOfTheWidth) {
  const Job_Result plain = Run_PbSO4(0);
  ASSERT_EQ(qd::Pcr_Pat(1).IRESO, 0);
  std::vector<int> uvw;
  for (int k = 1; k <= qd::Pcr.NREFPAR; ++k) {
    const std::string n = qd::Arr.NAMPAR(k);
    if (n.rfind("U-Cagl", 0) == 0 || n.rfind("V-Cagl", 0) == 0 || n.rfind("W-Cagl", 0) == 0 ||
        n.rfind("U_ph", 0) == 0 || n.rfind("V_ph", 0) == 0 || n.rfind("W_ph", 0) == 0)
      uvw.push_back(k - 1);
  }
  for (int opt : {0, 1}) {
    SCOPED_TRACE("Opt " + std::to_string(opt));
    const Job_Result res = Run_PbSO4_With_Resolution(opt);
    ASSERT_EQ(qd::Pcr_Pat(1).IRESO, 1) << msg::Recorded().screen;
    ASSERT_EQ(res.values.size(), plain.values.size());
    EXPECT_NE(Bytes("pbso4.out").find(" => Instrumental Resolution read from file: d1a.irf"),
              std::string::npos);
    const float file_uvw[3] = {0.05f, -0.1f, 0.1f};
    ASSERT_EQ(uvw.size(), 3u);
    for (std::size_t k = 0; k < res.values.size(); ++k) {
      const auto it = std::find(uvw.begin(), uvw.end(), static_cast<int>(k));
      const float expect = it == uvw.end() ? plain.values[k] : plain.values[k] - file_uvw[it - uvw.begin()];
      // U, V and W correlate strongly: each alone may move more.
      const float within = it == uvw.end() ? 0.2f : 1.0f;
      EXPECT_NEAR(res.values[k], expect, within * plain.sigmas[k]) << qd::Arr.NAMPAR(static_cast<int>(k) + 1);
    }
    EXPECT_NEAR(res.chi2, plain.chi2, 2e-3f * plain.chi2);
  }
}
