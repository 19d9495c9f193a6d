// qd2k on variants of the PbSO4 neutron example that once ended wrongly:
// - a Pearson VII profile (profile 6) with a valid exponent ends as its
//   cycles did, without a late complaint about the exponent;
// - the phase given by its four operators and a centre at the origin lists
//   the multiplicities of P n m a in the summary and the CIF;
// - two patterns naming the same data file each read the whole file, and
//   with every parameter shared refine to the values of the single pattern.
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

// The site multiplicities of the summary's atom lines (the last field).
std::map<std::string, int> Summary_Multiplicities(const std::string& sum) {
  std::map<std::string, int> m;
  std::istringstream in(sum);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> w = qd2k_job::Words(line);
    if (w.size() < 2 || line.find('(') == std::string::npos) continue;
    if (w[0] != "Pb" && w[0] != "S" && w[0] != "O1" && w[0] != "O2" && w[0] != "O3") continue;
    m[w[0]] = std::stoi(w.back());
  }
  return m;
}

// The occupancies of the CIF's atom-site loop.
std::map<std::string, double> Cif_Occupancies(const std::string& cif) {
  std::map<std::string, double> m;
  std::istringstream in(cif);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> w = qd2k_job::Words(line);
    if (w.size() != 8 || (w[6] != "Uiso" && w[6] != "Uani")) continue;
    m[w[0]] = std::stod(w[5].substr(0, w[5].find('(')));
  }
  return m;
}

TEST_F(PbSO4_Variants, OperatorsWithACentreListTheMultiplicitiesOfTheGroup) {
  // The CIF of the structure (Rpa -1) beside the summary.
  Replace(pcr, "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0",
          "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1   0   0");
  ASSERT_EQ(Run(pcr, "symbol"), 0) << Bytes(dir / "qd2k.screen");
  ASSERT_EQ(Run(qd2k_job::Operators_Form(pcr), "operators"), 0) << Bytes(dir / "qd2k.screen");
  const auto by_symbol = Summary_Multiplicities(Bytes(dir / "symbol.sum"));
  const std::map<std::string, int> group = {{"Pb", 4}, {"S", 4}, {"O1", 4}, {"O2", 4}, {"O3", 8}};
  EXPECT_EQ(by_symbol, group);
  EXPECT_EQ(Summary_Multiplicities(Bytes(dir / "operators.sum")), group);
  // Full sites: occupancy 1 for every atom, as by the symbol.
  const auto occupancies = Cif_Occupancies(Bytes(dir / "operators.cif"));
  ASSERT_EQ(occupancies.size(), 5u) << Bytes(dir / "operators.cif");
  for (const auto& [label, occ] : occupancies) EXPECT_NEAR(occ, 1.0, 1e-3) << label;
  EXPECT_EQ(occupancies, Cif_Occupancies(Bytes(dir / "symbol.cif")));
}

TEST_F(PbSO4_Variants, TwoPatternsOnOneDataFileRefineAsOne) {
  // The ten cycles of the two-pattern job: the same path.
  Replace(pcr, "\n 15  0.10", "\n 10  0.10");
  ASSERT_EQ(Run(pcr, "single"), 0) << Bytes(dir / "qd2k.screen");
  const auto single = qd2k_job::Final_Parameters(dir / "single.out");
  ASSERT_EQ(single.size(), 31u);
  std::ofstream(dir / "twice.pcr", std::ios::binary)
      << Bytes(fs::path(QS_TEST_DATA) / "pbso4_same_file_twice.pcr");
  ASSERT_EQ(qd2k_job::Run(dir, "twice"), 0) << Bytes(dir / "qd2k.screen");
  const std::string out = Bytes(dir / "twice.out");
  for (const char* read : {" => Reading intensity file of pattern  1  neutron.dat",
                           " => Reading intensity file of pattern  2  neutron.dat"})
    EXPECT_NE(Bytes(dir / "qd2k.screen").find(read), std::string::npos) << read;
  const auto twice = qd2k_job::Final_Parameters(dir / "twice.out");
  ASSERT_EQ(twice.size(), single.size()) << out;
  for (const auto& [name, e] : single) {
    ASSERT_TRUE(twice.count(name)) << name;
    EXPECT_NEAR(twice.at(name).value, e.value, 0.01 * e.sigma + 1e-6 * std::abs(e.value)) << name;
  }
}

}  // namespace

// A calculation without cycles (Job 3, neutrons) lists the phase's cell
// volume and weight fraction from its start cell, in the summary and in the
// structure CIF, as a refinement lists its refined one.
TEST_F(PbSO4_Variants, ACalculationListsTheVolumeOfItsCell) {
  Replace(pcr, "\n   1   5   0   0   0   0   0   0   0", "\n   3   5   0   0   0   0   0   0   0");
  Replace(pcr, "\n   0   1   0   0   0   0\n", "\n   0   1   0  -1   0   0\n");
  ASSERT_EQ(Run(pcr), 0) << Bytes(dir / "qd2k.screen");
  EXPECT_NE(Bytes(dir / "job.sum").find("Vol:  318.624( 0.000)  Fract(%):  100.00( 0.00)"), std::string::npos)
      << Bytes(dir / "job.sum");
  EXPECT_NE(Bytes(dir / "job.cif").find("\n_cell_volume                         318.62363\n"),
            std::string::npos)
      << Bytes(dir / "job.cif");
}
