// qd2k on variants of the PbSO4 neutron example that once ended wrongly:
// - a Pearson VII profile (profile 6) with a valid exponent ends as its
//   cycles did, without a late complaint about the exponent.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Estimate;
using qd2k_job::Replace;

class PbSO4_Variants : public ::testing::Test {
 public:
  fs::path dir;
  std::string pcr;
  void SetUp() override { dir = qd2k_job::Job_Folder("qs-qd2k-variants-", pcr); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  // The exit status of a run of the control file as job.pcr.
  int Run(const std::string& control, const std::string& job = "job") {
    std::ofstream(dir / (job + ".pcr"), std::ios::binary) << control;
    return qd2k_job::Run(dir, job + " neutron.dat");
  }
};

TEST_F(PbSO4_Variants, PearsonVIIRunEndsAsItsCyclesDid) {
  Replace(pcr, "\n   1   5   0   0   0   0   0   0   0", "\n   1   6   0   0   0   0   0   0   0");
  Replace(pcr, "   0   5    1      0      0", "   0   6    1      0      0");
  Replace(pcr, "  1.5000       0.50000", "  1.5000       3.00000");
  ASSERT_EQ(Run(pcr), 0) << Bytes(dir / "qd2k.screen");
  const std::string screen = Bytes(dir / "qd2k.screen"), out = Bytes(dir / "job.out");
  EXPECT_NE(screen.find(" => Normal end, final calculations and writing..."), std::string::npos) << screen;
  EXPECT_EQ(screen.find("M-value unacceptable"), std::string::npos) << screen;
  EXPECT_EQ(out.find("Unacceptable M value"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "job.prf"));
  // The exponent refined away from its start and stayed acceptable.
  const auto refined = qd2k_job::Final_Parameters(dir / "job.out");
  ASSERT_TRUE(refined.count("MPears_ph1_pat1")) << out;
  EXPECT_NE(refined.at("MPears_ph1_pat1").value, 3.0);
  EXPECT_GE(refined.at("MPears_ph1_pat1").value, 0.6);
}

}  // namespace
