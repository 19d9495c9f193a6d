// qd2k on an electron powder pattern of PbSO4 (Job 4; tests/data/pbso4_electron*,
// written by tools/qd2k/pbso4_electron_pattern.py with the Mott-Bethe form
// factor on cctbx's it1992 X-ray form factors): at the model the
// calculated pattern is the script's point by point, and from a start with
// the scale, the background and every B moved the refinement gives the
// model back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;

const fs::path Data = fs::path(QS_TEST_DATA);

class PbSO4_Electron : public ::testing::Test {
 public:
  fs::path dir;
  void SetUp() override {
    dir = qd2k_job::Fresh_Folder("qs-qd2k-electron-");
    fs::copy_file(Data / "pbso4_electron.dat", dir / "pbso4_electron.dat");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  int Run(const std::string& pcr) const {
    fs::copy_file(Data / pcr, dir / "pbso4_electron.pcr", fs::copy_options::overwrite_existing);
    return qd2k_job::Run(dir, "pbso4_electron");
  }
};

TEST_F(PbSO4_Electron, CalculatedPatternAtTheModelIsTheScripts) {
  ASSERT_EQ(Run("pbso4_electron_model.pcr"), 0) << Bytes(dir / "qd2k.screen");
  EXPECT_NE(Bytes(dir / "pbso4_electron.out").find(" => Global Refinement of Electron diffraction data"),
            std::string::npos);
  qd2k_job::Expect_Calculated_Equals_Data(dir, "pbso4_electron.dat", 2701, "pbso4_electron.prf");
}

TEST_F(PbSO4_Electron, RefinementFromAMovedStartGivesTheModelBack) {
  ASSERT_EQ(Run("pbso4_electron.pcr"), 0) << Bytes(dir / "qd2k.screen");
  EXPECT_EQ(Bytes(dir / "qd2k.screen").find("Singular"), std::string::npos) << Bytes(dir / "qd2k.screen");
  qd2k_job::Expect_Near_Model(qd2k_job::Final_Parameters(dir / "pbso4_electron.out"),
                              qd2k_job::Model_Params(Data / "pbso4_electron_expected.txt"), 1e-3);
}

}  // namespace
