// The exports of every pattern kind carry the run's own wavelength and
// bank angle: the structure and profile CIFs, the SHELX file and the
// time-of-flight resolution file of one job of each kind (constant
// wavelength, neutrons and X-rays; time of flight, one bank and two; energy;
// single-crystal intensities) hold what python3-gemmi, python3-pycifrw and
// cctbx's SHELX reader found in the files of the same runs, against the
// run's values (tools/qd2k/export_fields_readback.py): this test finds the
// same items in its files. The resolution file is one qd2k reads back: a
// calculation with it in place of the instrument's widths and constants
// gives the pattern it was written from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "example_runs.hpp"
#include "qd2k_job.hpp"

namespace {

namespace fs = std::filesystem;
using example_runs::Control;
using qd2k_job::Bytes;
using qd2k_job::Replace;

// The fixture's lines of a job (its control file), each as its words after
// the kind and the job.
std::vector<std::vector<std::string>> Expected(const std::string& job) {
  std::vector<std::vector<std::string>> v;
  std::ifstream in(std::string(QS_TEST_DATA) + "/export_fields_readback.txt");
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> w = qd2k_job::Words(line);
    if (w.size() < 3 || w[0] == "#" || w[1] != job) continue;
    w.erase(w.begin() + 1);
    v.push_back(w);
  }
  return v;
}

// The value of a CIF item of data block `block` (1 the first) of the text,
// "absent" without one.
std::string Cif_Item(const std::string& text, int block, const std::string& name) {
  int at = 0;
  for (const std::string& line : qd2k_job::Lines(text)) {
    const std::vector<std::string> w = qd2k_job::Words(line);
    if (w.empty()) continue;
    if (w[0].rfind("data_", 0) == 0) ++at;
    if (at == block && w[0] == name) return w.size() > 1 ? w[1] : "";
  }
  return "absent";
}

void Expect_Value(const std::string& got, const std::string& want, const std::string& what) {
  if (want == "absent" || want == "?") {
    EXPECT_EQ(got, want) << what;
    return;
  }
  ASSERT_NE(got, "absent") << what;
  EXPECT_NEAR(std::stod(got), std::stod(want), 1e-4) << what;
}

// The 2theta and lookup-table count of each bank of a resolution file.
std::vector<std::pair<std::string, int>> Irf_Banks(const std::string& text) {
  std::vector<std::pair<std::string, int>> banks;
  for (const std::string& line : qd2k_job::Lines(text)) {
    const std::vector<std::string> w = qd2k_job::Words(line);
    if (w.size() == 2 && w[0] == "TWOTH") banks.emplace_back(w[1], 0);
    if (w.size() == 2 && w[0] == "LIST_SIG_GAM_ALF_BET_SHIFT" && !banks.empty())
      banks.back().second = std::stoi(w[1]);
  }
  return banks;
}

std::string Export_Control(const Control& c) {
  return example_runs::Set_Flag(
      example_runs::Set_Flag(example_runs::Nothing_Refined(Bytes(example_runs::Source / c.pcr)), "Rpa", -1),
      "Fou", 2);
}

class Export_Fields : public ::testing::TestWithParam<Control> {};

TEST_P(Export_Fields, CarryTheRunsWavelengthAndBankAngle) {
  const Control& c = GetParam();
  const fs::path dir = example_runs::Folder_For(c, "qd2k_fields_");
  std::set<std::string> given;
  for (const auto& f : fs::directory_iterator(dir)) given.insert(f.path().filename().string());
  ASSERT_EQ(example_runs::Run_Job(dir, Export_Control(c)), 0) << Bytes(dir / "qd2k.screen");
  const auto expected = Expected(c.pcr);
  ASSERT_FALSE(expected.empty());
  std::set<std::string> written, listed;
  for (const auto& f : fs::directory_iterator(dir))
    if (f.path().extension() == ".cif" && !given.count(f.path().filename().string()))
      written.insert(f.path().filename().string());
  std::map<std::string, std::vector<std::pair<std::string, int>>> banks;
  int bank_lines = 0;
  for (const std::vector<std::string>& w : expected) {
    const std::string what = c.pcr + " " + w[1] + " " + w[w.size() > 3 ? 3 : 2];
    const std::string text = Bytes(dir / w[1]);
    ASSERT_FALSE(text.empty()) << what;
    if (w[0] == "item") {
      listed.insert(w[1]);
      Expect_Value(Cif_Item(text, std::stoi(w[2]), w[3]), w[4], what);
    } else if (w[0] == "ins") {
      std::string cell;
      for (const std::string& line : qd2k_job::Lines(text))
        if (line.rfind("CELL ", 0) == 0) cell = qd2k_job::Words(line).at(1);
      Expect_Value(cell, w[3], what);
    } else if (w[0] == "irf") {
      if (!banks.count(w[1])) banks[w[1]] = Irf_Banks(text);
      const std::size_t n = static_cast<std::size_t>(std::stoi(w[2]));
      ASSERT_LE(n, banks[w[1]].size()) << what;
      Expect_Value(banks[w[1]][n - 1].first, w[4], what);
      EXPECT_EQ(banks[w[1]][n - 1].second, std::stoi(w[6])) << what;
      ++bank_lines;
    }
  }
  EXPECT_EQ(written, listed);
  for (const auto& [file, found] : banks) EXPECT_EQ(static_cast<int>(found.size()), bank_lines) << file;
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, Export_Fields,
    ::testing::Values(Control{"examples/pbso4/pbso4.pcr", "examples/pbso4", {}},
                      Control{"examples/pbso4_xray_micro/pbso4.pcr", "examples/pbso4_xray_micro", {}},
                      Control{"examples/pbso4_tof/pbso4_tof.pcr", "examples/pbso4_tof", {}},
                      Control{"programs/qd2k/tests/data/pbso4_two_banks.pcr", "programs/qd2k/tests/data", {}},
                      Control{"examples/pbso4_energy/pbso4_energy5.pcr", "examples/pbso4_energy", {}},
                      Control{"examples/pbso4_sxtal/pbso4_sxtal.pcr", "examples/pbso4_sxtal", {}},
                      Control{
                          "examples/afm_domains_sxtal/afm_domains.pcr", "examples/afm_domains_sxtal", {}}),
    [](const ::testing::TestParamInfo<Control>& p) { return example_runs::Name_Of(p.param); });

// The resolution file a calculation of the time-of-flight example writes,
// read back (Res 5) by a job whose zero, constants, widths and pulse
// constants are all zero, so that the file holds every one of them: the
// pattern is the first calculation's, to the interpolation of its table.
TEST(Tof_Irf_File, ReadBackGivesThePatternItWasWrittenFrom) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-irf-");
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_tof";
  fs::copy_file(example / "tof.dat", dir / "tof.dat");
  const std::string pcr = Bytes(example / "pbso4_tof.pcr");
  std::string calc = pcr;
  Replace(calc, "\n   1   9   0   0   0   0   0   0   0   0   1",
          "\n   3   9   0   0   0   0   0   0   0   0   1");
  std::ofstream(dir / "calc.pcr", std::ios::binary) << calc;
  ASSERT_EQ(qd2k_job::Run(dir, "calc tof.dat"), 0) << Bytes(dir / "qd2k.screen");
  fs::rename(dir / "TOF_irf_file.irf", dir / "written.irf");
  const std::string table = Bytes(dir / "written.irf");
  ASSERT_NE(table.find("\nTWOTH     145.000\n"), std::string::npos) << table;
  std::string back = calc;
  Replace(back, "\n   3   9   0   0   0   0   0   0   0   0   1",
          "\n   3   9   0   0   0   0   0   0   5   0   1");
  Replace(back, "\ntof.dat\n", "\ntof.dat\nwritten.irf\n");
  Replace(back, "  5.00000   11.0 4800.0000   0.0 -1.50000", "  0.00000   11.0    0.0000   0.0  0.00000");
  Replace(back, "   0.000000  36.000000   2.000000", "   0.000000   0.000000   0.000000");
  Replace(back, "0.050000  0.030000  0.200000  0.010000", "0.000000  0.000000  0.000000  0.000000");
  std::ofstream(dir / "back.pcr", std::ios::binary) << back;
  ASSERT_EQ(qd2k_job::Run(dir, "back tof.dat"), 0) << Bytes(dir / "qd2k.screen");
  const std::string listing = Bytes(dir / "back.out");
  EXPECT_NE(listing.find("TwoThetaBank"), std::string::npos);
  EXPECT_NE(listing.find("     145.00000"), std::string::npos);
  const std::vector<double> want = qd2k_job::Calculated_Column(Bytes(dir / "calc.prf"));
  const std::vector<double> got = qd2k_job::Calculated_Column(Bytes(dir / "back.prf"));
  ASSERT_EQ(got.size(), want.size());
  ASSERT_GT(want.size(), 2000u);
  const double top = *std::max_element(want.begin(), want.end());
  double worst = 0.0;
  for (std::size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
  EXPECT_LT(worst, 1e-3 * top);
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
