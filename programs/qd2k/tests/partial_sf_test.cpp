// Partial structure factors read with integrated intensities (Irf -4): PbSO4
// without O3, whose share of every structure factor (cctbx's A + iB of the
// atom alone) the intensity file gives beside the observations
// (tools/qd2k/partial_sf_data.py). At the model every listed F2 is the
// scale times |F|^2 of all five atoms; from a start with the coordinates
// moved and the scale 15 % too large the refinement gives the model back.
// The listing says the partial structure factors were read, and the
// rewritten control file keeps the phase's Irf -4.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;

const fs::path Data = fs::path(QS_TEST_DATA);

std::map<std::string, double> Model() {
  std::map<std::string, double> m;
  std::ifstream in(Data / "partial_sf_expected.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag, name;
    double v = 0.0;
    if ((w >> tag) && tag == "param" && (w >> name >> v)) m[name] = v;
  }
  return m;
}

// The listing names the partial structure factors, and the control file the
// run rewrote holds Irf -4 on the phase's line.
void Expect_Partial_Factors_Kept(const fs::path& dir) {
  EXPECT_NE(Bytes(dir / "job.out").find("    Partial Structure Factors, Fp=A+iB, read from file"),
            std::string::npos);
  const std::string pcr = Bytes(dir / "job.pcr");
  EXPECT_NE(pcr.find("\n   4   0   0 0.0 0.0 1.0   0  -4   0"), std::string::npos) << pcr;
}

TEST(Partial_Structure_Factors, AreAddedToEveryStructureFactor) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-partial-");
  qd2k_job::Expect_Listed_F2_Are_The_Fixtures(dir, Data / "partial_sf.int",
                                              Bytes(Data / "partial_sf_model.pcr"),
                                              Data / "partial_sf_expected.txt", 0.8);
  Expect_Partial_Factors_Kept(dir);
  if (!HasFailure()) fs::remove_all(dir);
}

TEST(Partial_Structure_Factors, RefinementGivesTheModelBack) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-partial-");
  ASSERT_TRUE(qd2k_job::Run_Sxtal_Job(dir, Data / "partial_sf.int", Bytes(Data / "partial_sf.pcr")));
  const std::map<std::string, qd2k_job::Estimate> got = qd2k_job::Final_Parameters(dir / "job.out");
  const std::map<std::string, double> model = Model();
  ASSERT_EQ(got.size(), model.size());
  for (const auto& [name, v] : model) {
    ASSERT_TRUE(got.count(name)) << name;
    // Exact observations: the coordinates to 1e-4, the scale to 1e-3 of it.
    EXPECT_NEAR(got.at(name).value, v, name == "Scale1" ? 1e-3 * v : 1e-4) << name;
  }
  Expect_Partial_Factors_Kept(dir);
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
