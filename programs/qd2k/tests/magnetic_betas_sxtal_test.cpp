// qd2k on the magnetic reflections of a single-crystal antiferromagnet
// whose irons vibrate anisotropically, one control file per description of
// the moments (tests/data/magnetic_betas.int and <kind>_betas*,
// written by tools/qd2k/magnetic_betas_sxtal_data.py: cctbx's Debye-Waller
// factors, numpy's magnetic sums, seeded noise), and on the nuclear and
// magnetic reflections of the same antiferromagnet as a modulated magnetic
// phase given by an operator with its time reversal, whose oxygens vibrate
// anisotropically (modmag_betas*, written by
// tools/qd2k/modulated_magnetic_betas_data.py likewise). At the model every
// listed F2 is the script's; from a moved start the moment and the betas
// refine to within three sigmas of the model, the summary lists the betas
// and the rewritten control file keeps them with their codes on the atom
// lines.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;

const fs::path Data = fs::path(QS_TEST_DATA);

struct Kind {
  const char* name;
  // The observations, the second atom of the pair that shares the refined
  // betas.
  const char* data;
  const char* atom;
  // The listing's names of the first atom's beta11, beta22 and beta33, the
  // line after the second atom's line that holds the betas in the
  // rewritten control file (1 the first), the index of beta11 on it and the
  // codes line after it.
  std::array<const char*, 3> betas;
  int line;
  int beta11;
  const char* codes;
};

const Kind Kinds[] = {
    // Moments by components, the betas on the atom lines.
    {"jbt1",
     "magnetic_betas.int",
     "Fe2",
     {"bet11_Fe1", "bet22_Fe1", "bet33_Fe1"},
     2,
     3,
     "        0.00      0.00      0.00     31.00     41.00     51.00     0.00"},
    // The same moments in spherical form.
    {"spher",
     "magnetic_betas.int",
     "Fe2",
     {"bet11_Fe1", "bet22_Fe1", "bet33_Fe1"},
     2,
     3,
     "        0.00      0.00      0.00     31.00     41.00     51.00     0.00"},
    // Moments by basis functions, the betas on their own line (the listing
    // names positions 13-15 of such a phase C7-C9).
    {"basis",
     "magnetic_betas.int",
     "Fe2",
     {"C7_Fe1", "C8_Fe1", "C9_Fe1"},
     4,
     0,
     "       31.00     41.00     51.00      0.00      0.00      0.00"},
    // A modulated magnetic phase by an operator with its time reversal:
    // the betas of the oxygens, the nuclear part of the fundamental
    // reflections.
    {"modmag",
     "modmag_betas.int",
     "O2",
     {"bet11_O1", "bet22_O1", "bet33_O1"},
     2,
     0,
     "     31.00     41.00     51.00      0.00      0.00      0.00"},
};

class Magnetic_Betas : public ::testing::TestWithParam<Kind> {
 public:
  fs::path dir;
  void SetUp() override { dir = qd2k_job::Fresh_Folder("qs-qd2k-mag-betas-"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  std::string File(const std::string& name) const { return Bytes(dir / name); }
  fs::path Fixture(const std::string& suffix) const { return Data / (std::string(GetParam().name) + suffix); }
};

// The scale of the script's model.
constexpr double Model_Scale = 2.5;

TEST_P(Magnetic_Betas, ListedF2AtTheModelAreTheScripts) {
  qd2k_job::Expect_Listed_F2_Are_The_Fixtures(dir, Data / GetParam().data, Bytes(Fixture("_betas_model.pcr")),
                                              Fixture("_betas_expected.txt"), Model_Scale);
}

TEST_P(Magnetic_Betas, RefineFromAMovedStartToWithinThreeSigmas) {
  const Kind& kind = GetParam();
  std::string pcr = Bytes(Fixture("_betas.pcr"));
  qd2k_job::Replace(pcr, "\n 30  0.10", "\n 30  0.01");
  ASSERT_TRUE(qd2k_job::Run_Sxtal_Job(dir, Data / kind.data, pcr));
  const std::string screen = File("qd2k.screen");
  EXPECT_EQ(screen.find("Not yet supported"), std::string::npos) << screen;
  qd2k_job::Expect_Within_Three_Sigma(qd2k_job::Final_Parameters(dir / "job.out"),
                                      qd2k_job::Model_Params(Fixture("_betas_expected.txt")));

  // The summary's betas of the second atom (x 10^4) are the refined ones.
  const std::map<std::string, qd2k_job::Estimate> got = qd2k_job::Final_Parameters(dir / "job.out");
  const std::string sum = File("job.sum");
  const std::size_t section = sum.find(" =>   Anisotropic Betas*1E04");
  ASSERT_NE(section, std::string::npos) << sum;
  const std::string row = "\n " + std::string(kind.atom) + " ";
  const std::size_t second = sum.find(row, section);
  ASSERT_NE(second, std::string::npos) << sum.substr(section);
  std::istringstream listed(sum.substr(second + row.size(), 60));
  for (const char* name : kind.betas) {
    double v = 0;
    ASSERT_TRUE(listed >> v) << sum.substr(second, 80);
    EXPECT_NEAR(v, 1e4 * got.at(name).value, 0.051) << name;
  }

  // The betas of the second atom after the refinement, on its atom lines
  // with the codes.
  std::istringstream rewritten(File("job.pcr"));
  std::string line;
  while (std::getline(rewritten, line) && line.rfind(std::string(kind.atom) + " ", 0) != 0) {
  }
  for (int i = 0; i < kind.line && std::getline(rewritten, line);) ++i;
  std::istringstream w(line);
  std::vector<double> values;
  for (double v = 0; w >> v;) values.push_back(v);
  ASSERT_GE(values.size(), static_cast<std::size_t>(kind.beta11 + 3)) << line;
  int k = kind.beta11;
  for (const char* name : kind.betas)
    EXPECT_NEAR(values[static_cast<std::size_t>(k++)], got.at(name).value, 6e-6) << name << ": " << line;
  ASSERT_TRUE(std::getline(rewritten, line));
  EXPECT_EQ(line, kind.codes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Magnetic_Betas, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<Kind>& i) { return std::string(i.param.name); });

}  // namespace
