// qd2k on single-crystal amplitudes F and sigma(F) (Itypdata 1) whose weak
// reflections a data reduction wrote as F = 0, made from cctbx's F^2 with
// noise (tools/qd2k/weak_amplitudes_data.py): CaTiO3 with Mo K-alpha
// X-rays, its non-positive F^2 as F = 0, PbSO4 with neutrons, every row
// below its sigma as F = 0, and the same with the nuclear and magnetic rows
// of a modulated magnetic phase with a propagation vector (numpy's F^2 of
// tools/qd2k/modulated_magnetic_betas_data.py, the rows with their vector
// numbers). Each such row weighs as its sigma(F) says
// (sigma(F^2) = sigma(F)^2, never 0), and the refinement from a start off
// the model gives every refined value within three sigmas of it, with
// those rows in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

class Weak_Amplitudes : public ::testing::TestWithParam<const char*> {};

TEST_P(Weak_Amplitudes, RefineToTheModelWithTheirZeroRows) {
  const std::string name = GetParam();
  const fs::path data = fs::path(QS_TEST_DATA) / (name + ".int");
  const fs::path dir = qd2k_job::Fresh_Folder("qd2k_weak_f_");
  const std::string pcr = qd2k_job::Bytes(fs::path(QS_TEST_DATA) / (name + ".pcr"));
  ASSERT_TRUE(qd2k_job::Run_Sxtal_Job(dir, data, pcr));
  const std::string out = qd2k_job::Bytes(dir / "job.out");
  EXPECT_NE(out.find(" F and Sig(F) have been converted to F2, Sig(F2)"), std::string::npos);
  qd2k_job::Expect_Within_Three_Sigma(
      qd2k_job::Final_Parameters(dir / "job.out"),
      qd2k_job::Model_Params(fs::path(QS_TEST_DATA) / (name + "_expected.txt")));
  // The Chi2 the run ends with is that of its weights: about one.
  const std::string last = " => Global user-weigthed Chi2 (Bragg contrib.):";
  const std::size_t at = out.rfind(last);
  ASSERT_NE(at, std::string::npos);
  const double chi2 = qd2k_job::Value_After(out.substr(at), last);
  EXPECT_GT(chi2, 0.5);
  EXPECT_LT(chi2, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Sets, Weak_Amplitudes,
                         ::testing::Values("catio3_weak_f", "pbso4_weak_f", "modmag_weak_f"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
