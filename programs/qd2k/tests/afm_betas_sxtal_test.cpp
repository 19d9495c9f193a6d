// qd2k on the single-crystal antiferromagnet of examples/afm_domains_sxtal
// with anisotropic atoms (tests/data/afm_betas*, written by
// tools/qd2k/afm_betas_sxtal_data.py: cctbx's nuclear structure factors and
// Debye-Waller factors, numpy's magnetic sums): in the magnetic group P-1
// the oxygens carry betas (N_t 2), the irons a moment and betas (N_t 3).
// At the model every listed F2 is the script's; from a moved start the
// betas of both kinds refine back to the model with the moment, the
// population, the scale and z, the summary lists them, and the rewritten
// control file keeps them on the betas lines of each atom.
#include <gtest/gtest.h>

#include <array>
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

const fs::path Data = fs::path(QS_TEST_DATA);

class Afm_Betas : public ::testing::Test {
 public:
  fs::path dir;
  void SetUp() override { dir = qd2k_job::Fresh_Folder("qs-qd2k-afm-betas-"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  std::string File(const std::string& name) const { return Bytes(dir / name); }
};

TEST_F(Afm_Betas, ListedF2AtTheModelAreTheScripts) {
  std::map<std::array<int, 3>, double> f2;
  std::istringstream in(Bytes(Data / "afm_betas_expected.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    std::array<int, 3> h{};
    double s = 0, f = 0;
    if ((w >> tag) && tag == "refl" && (w >> h[0] >> h[1] >> h[2] >> s >> f)) f2[h] = f;
  }
  ASSERT_FALSE(f2.empty());
  const double scale = qd2k_job::Model_Params(Data / "afm_betas_expected.txt").at("Scale1");
  ASSERT_TRUE(qd2k_job::Run_Sxtal_Job(dir, Data / "afm_betas.int", Bytes(Data / "afm_betas_model.pcr")));
  const std::vector<qd2k_job::Sxtal_Listed> listed = qd2k_job::Final_Sxtal_Listing(File("job.out"));
  ASSERT_EQ(listed.size(), f2.size());
  for (const qd2k_job::Sxtal_Listed& l : listed) {
    const auto it = f2.find(l.hkl);
    ASSERT_NE(it, f2.end());
    EXPECT_NEAR(l.fcal, scale * it->second, 2e-4 * l.fcal + 2e-4)
        << l.hkl[0] << " " << l.hkl[1] << " " << l.hkl[2];
  }
}

TEST_F(Afm_Betas, BetasOfAMagneticPhaseRefineBackToTheModel) {
  const std::map<std::string, double> model = qd2k_job::Model_Params(Data / "afm_betas_expected.txt");
  std::string pcr = Bytes(Data / "afm_betas.pcr");
  qd2k_job::Replace(pcr, "\n 30  0.10", "\n 30  0.01");
  ASSERT_TRUE(qd2k_job::Run_Sxtal_Job(dir, Data / "afm_betas.int", pcr));
  const std::string screen = File("qd2k.screen");
  EXPECT_EQ(screen.find("Not yet supported"), std::string::npos) << screen;
  qd2k_job::Expect_Near_Model(qd2k_job::Final_Parameters(dir / "job.out"), model, 1e-3, 2e-6);

  // The summary lists the betas of every atom (x 10^4), the irons' with
  // their moment section beside them.
  const std::string sum = File("job.sum");
  EXPECT_NE(sum.find(" =>   Anisotropic Betas*1E04"), std::string::npos) << sum;
  EXPECT_NE(sum.find(" Fe1        60.0    60.0    30.0     0.0     0.0     0.0"), std::string::npos) << sum;
  EXPECT_NE(sum.find(" O1        110.0   110.0    40.0     0.0     0.0     0.0"), std::string::npos) << sum;
  EXPECT_NE(sum.find(" ==> MAGNETIC MOMENT PARAMETERS:"), std::string::npos);

  // The rewritten control file: each atom's betas line after its moment
  // line (irons) or its codes line (oxygens), with the refined values and
  // the codes kept.
  const std::string rewritten = File("job.pcr");
  for (const auto& [atom, betas, codes] : std::vector<std::array<std::string, 3>>{
           {"Fe1", "     0.00600   0.00600   0.00300   0.00000   0.00000   0.00000 <-Betas",
            "       81.00     91.00    101.00      0.00      0.00      0.00"},
           {"O2", "     0.01100   0.01100   0.00400   0.00000   0.00000   0.00000 <-Betas",
            "       51.00     61.00     71.00      0.00      0.00      0.00"}}) {
    SCOPED_TRACE(atom);
    const std::size_t at = rewritten.find("\n" + atom + " ");
    ASSERT_NE(at, std::string::npos) << rewritten;
    const std::size_t line = rewritten.find(betas, at);
    ASSERT_NE(line, std::string::npos) << rewritten.substr(at, 600);
    EXPECT_LT(line - at, 400u);
    EXPECT_EQ(rewritten.compare(line + betas.size() + 1, codes.size(), codes), 0)
        << rewritten.substr(at, 600);
  }
}

}  // namespace
