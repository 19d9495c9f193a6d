// qd2k on white-beam intensities of MnO given by its magnetic space group
// C_c2/c (Jbt 10, Isy 2; tools/qd2k/mno_shubnikov_laue_data.py: nuclear F2
// from cctbx in the cubic cell, magnetic |M_perp|^2 summed over the cubic
// supercell of the order, each reflection of the monoclinic cell taken as
// its scattering vector). The magnetic-only reflections (l odd) are
// assigned and computed with the nuclear ones; from a start with the scale
// 1.3 times too large and the moment at 3.5 Bohr magnetons the
// intensities give both back, and the listing holds every observation with
// the script's intensity and its magnetic part. The two-domain
// antiferromagnet of the single-crystal example (P-1 with two MAGDOM
// domains) on the same beam refines its scale, moment, z(O) and the
// population of its first domain back from the single-crystal start.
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
using qd2k_job::Replace;

struct Observation {
  std::array<int, 3> hkl{};
  double lambda = 0, nuclear = 0, magnetic = 0, icalc = 0;
};

std::vector<Observation> Read_Expected() {
  std::vector<Observation> v;
  std::ifstream in(std::string(QS_TEST_DATA) + "/mno_laue_expected.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    Observation o;
    w >> o.hkl[0] >> o.hkl[1] >> o.hkl[2] >> o.lambda >> o.nuclear >> o.magnetic >> o.icalc;
    v.push_back(o);
  }
  return v;
}

TEST(MnO_Laue, MagneticGroupIntensitiesRefineBackWithTheirMagneticParts) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-mno-laue-");
  fs::copy_file(fs::path(QS_TEST_DATA) / "mno_laue.hkl", dir / "mno_laue.hkl");
  std::string pcr = Bytes(fs::path(QS_TEST_DATA) / "mno_laue.pcr");
  Replace(pcr, "\n 10  0.10", "\n 20  0.01");
  Replace(pcr, "\n   -4.600000    0.000000", "\n   -3.500000    0.000000");
  Replace(pcr, "\n      2.5000      0.0000", "\n      3.2500      0.0000");
  std::ofstream(dir / "mno_laue.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "mno_laue"), 0) << Bytes(dir / "qd2k.screen");
  const std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_NE(screen.find(" => Unasigned    reflections:     0\n"), std::string::npos) << screen;

  const std::map<std::string, qd2k_job::Estimate> got = qd2k_job::Final_Parameters(dir / "mno_laue.out");
  ASSERT_EQ(got.size(), 2u) << Bytes(dir / "mno_laue.out");
  EXPECT_NEAR(got.at("Scale1").value, 2.5, 1e-3 * 2.5);
  EXPECT_NEAR(got.at("Rx_Mn").value, -4.6, 1e-3 * 4.6);

  const std::vector<Observation> e = Read_Expected();
  const std::vector<qd2k_job::Laue_Listed> listed = qd2k_job::Final_Laue_Listing(Bytes(dir / "mno_laue.out"));
  ASSERT_EQ(listed.size(), e.size());
  int magnetic = 0;
  for (std::size_t i = 0; i < e.size(); ++i) {
    const qd2k_job::Laue_Listed& l = listed[i];
    const Observation& o = e[i];
    SCOPED_TRACE("observation " + std::to_string(i + 1));
    ASSERT_EQ(l.hkl, o.hkl);
    EXPECT_FALSE(l.excluded);
    EXPECT_NEAR(l.ical, o.icalc, 1e-3 * o.icalc + 2e-4);
    EXPECT_NEAR(l.imag, o.icalc * o.magnetic / (o.nuclear + o.magnetic), 1e-3 * o.icalc + 2e-4);
    // A reflection without nuclear part keeps its place in the fit.
    EXPECT_EQ(l.code, o.nuclear > 0.0 ? 1 : -1);
    magnetic += o.magnetic > 0.0;
  }
  EXPECT_GT(magnetic, 30);
  fs::remove_all(dir);
}

TEST(Magnetic_Domains_Laue, DomainPopulationsRefineBackOnLaueData) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-afm-laue-");
  fs::copy_file(fs::path(QS_TEST_DATA) / "afm_laue.hkl", dir / "afm_laue.hkl");
  std::string pcr = Bytes(fs::path(QS_TEST_DATA) / "afm_laue.pcr");
  Replace(pcr, "\n 15  0.10", "\n 30  0.01");
  std::ofstream(dir / "afm_laue.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "afm_laue"), 0) << Bytes(dir / "qd2k.screen");
  const std::map<std::string, qd2k_job::Estimate> got = qd2k_job::Final_Parameters(dir / "afm_laue.out");
  const std::map<std::string, double> model = {
      {"Scale1", 2.5}, {"Rx_Fe1", 4.0}, {"Z_O1", 0.33}, {"Pop_MagD_1", 0.7}};
  ASSERT_EQ(got.size(), model.size()) << Bytes(dir / "afm_laue.out");
  for (const auto& [name, v] : model) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_NEAR(got.at(name).value, v, 1e-3 * v) << name;
  }
  fs::remove_all(dir);
}

}  // namespace
