// qd2k on the single-crystal antiferromagnet of examples/afm_domains_sxtal
// with anisotropic atoms (tests/data/afm_betas*, written by
// tools/qd2k/afm_betas_sxtal_data.py: cctbx's nuclear structure factors and
// Debye-Waller factors, numpy's magnetic sums): in the magnetic group P-1
// the oxygens carry betas (N_t 2), the irons a moment and betas (N_t 3).
// At the model every listed F2 is the script's; from a moved start the
// betas of both kinds refine back to the model with the moment, the
// population, the scale and z, the summary lists them, and the rewritten
// control file keeps them on the betas lines of each atom; the same holds
// for the crystal as a phase of symmetry modes of its magnetic group.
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

// An atom's betas line of a rewritten control file, with the codes line
// after it.
struct Betas_Line {
  std::string atom;
  std::array<double, 6> betas;
  std::string codes;
};

// Each atom's betas line within the 400 characters after its line, with
// the model's betas (to 1e-6) and its codes line.
void Expect_Betas_Lines(const std::string& rewritten, const std::vector<Betas_Line>& atoms) {
  for (const Betas_Line& a : atoms) {
    SCOPED_TRACE(a.atom);
    const std::size_t at = rewritten.find("\n" + a.atom + " ");
    ASSERT_NE(at, std::string::npos) << rewritten;
    const std::size_t tag = rewritten.find(" <-Betas\n", at);
    ASSERT_NE(tag, std::string::npos) << rewritten.substr(at, 600);
    EXPECT_LT(tag - at, 400u);
    const std::size_t line = rewritten.rfind('\n', tag) + 1;
    std::istringstream w(rewritten.substr(line, tag - line));
    for (const double b : a.betas) {
      double v = 0.0;
      ASSERT_TRUE(w >> v) << rewritten.substr(line, tag - line);
      EXPECT_NEAR(v, b, 1e-6);
    }
    EXPECT_EQ(rewritten.compare(tag + 9, a.codes.size(), a.codes), 0) << rewritten.substr(at, 600);
  }
}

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
  const fs::path expected = Data / "afm_betas_expected.txt";
  qd2k_job::Expect_Listed_F2_Are_The_Fixtures(dir, Data / "afm_betas.int",
                                              Bytes(Data / "afm_betas_model.pcr"), expected,
                                              qd2k_job::Model_Params(expected).at("Scale1"));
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
  // line (irons) or its codes line (oxygens), with the refined values (to
  // the six digits they keep) and the codes kept.
  Expect_Betas_Lines(File("job.pcr"), {{"Fe1",
                                        {0.006, 0.006, 0.003, 0, 0, 0},
                                        "       81.00     91.00    101.00      0.00      0.00      0.00"},
                                       {"O2",
                                        {0.011, 0.011, 0.004, 0, 0, 0},
                                        "       51.00     61.00     71.00      0.00      0.00      0.00"}});
}

// The same crystal as a nuclear and magnetic symmetry-mode phase (Jbt -6)
// of its magnetic group: the oxygens moved along c by a structural mode
// from z = 0.32 and the irons' moments given by a magnetic mode alone. From
// the moved start the amplitudes, the population, the scale and the betas
// of both kinds refine back to the model (z = 0.32 + 0.01 A1, m = 4.2 x
// 0.23809524 MA1), and the rewritten control file keeps the betas lines.
TEST_F(Afm_Betas, BetasOfASymmetryModePhaseRefineBackToTheModel) {
  std::string pcr = Bytes(Data / "afm_betas.pcr");
  qd2k_job::Replace(pcr, "\n 30  0.10", "\n 30  0.01");
  qd2k_job::Replace(pcr, "   4   0   0 0.0 0.0 1.0  10   4   2", "   4   0   0 0.0 0.0 1.0  -6   4   2");
  for (const char* moment : {"\n     3.70000   0.00000", "\n    -3.70000   0.00000"})
    qd2k_job::Replace(pcr, moment, "\n     0.00000   0.00000");
  for (const char* code : {"\n       21.00      0.00", "\n      -21.00      0.00"})
    qd2k_job::Replace(pcr, code, "\n        0.00      0.00");
  qd2k_job::Replace(pcr, "0.32500   0.00000   1.00000", "0.32000   0.00000   1.00000");
  qd2k_job::Replace(pcr, "0.82500   0.00000   1.00000", "0.82000   0.00000   1.00000");
  for (int i = 0; i < 2; ++i)
    qd2k_job::Replace(pcr, "\n                            0.00      0.00     31.00      0.00      0.00",
                      "\n                            0.00      0.00      0.00      0.00      0.00");
  qd2k_job::Replace(pcr, "\n!-------> Scale,",
                    "\nV_MODES    2\n"
                    "   1  O1      GM1+    0.000000  0.000000  0.010000    1.000000\n"
                    "   1  O2      GM1+    0.000000  0.000000  0.010000    1.000000\n"
                    "M_MODES    2\n"
                    "   1  Fe1     mGM1+   0.23809524  0.000000  0.000000    1.000000\n"
                    "   1  Fe2     mGM1+   0.23809524  0.000000  0.000000   -1.000000\n"
                    "A_MODES    1\n      A1     0.500000  31.000000\n"
                    "MA_MODES    1\n      MA1    3.700000  21.000000\n!-------> Scale,");
  ASSERT_TRUE(qd2k_job::Run_Sxtal_Job(dir, Data / "afm_betas.int", pcr));
  const std::string screen = File("qd2k.screen");
  EXPECT_EQ(screen.find("Not yet supported"), std::string::npos) << screen;
  std::map<std::string, double> model = qd2k_job::Model_Params(Data / "afm_betas_expected.txt");
  model["A1"] = (model.at("Z_O1") - 0.32) / 0.01;
  model["MA1"] = model.at("Rx_Fe1") / (4.2 * 0.23809524);
  model.erase("Z_O1");
  model.erase("Rx_Fe1");
  const std::map<std::string, qd2k_job::Estimate> got = qd2k_job::Final_Parameters(dir / "job.out");
  qd2k_job::Expect_Near_Model(got, model, 1e-3, 2e-6);
  qd2k_job::Expect_Within_Three_Sigma(got, model);

  const std::string sum = File("job.sum");
  EXPECT_NE(sum.find(" Fe2        60.0    60.0    30.0     0.0     0.0     0.0"), std::string::npos) << sum;
  EXPECT_NE(sum.find(" O1        110.0   110.0    40.0     0.0     0.0     0.0"), std::string::npos) << sum;
  Expect_Betas_Lines(File("job.pcr"), {{"Fe1",
                                        {0.006, 0.006, 0.003, 0, 0, 0},
                                        "       81.00     91.00    101.00      0.00      0.00      0.00"}});
}

}  // namespace
