// The PbSO4 neutron job with its counts in other data layouts refines to
// the values of the free format: the same points give the same model.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The refined values of the rewritten control file: every number of the
// lines of the cell, the atoms, the scale and the profile, in order.
std::vector<double> Refined_Values(const std::string& pcr) {
  std::vector<double> v;
  std::istringstream in(pcr);
  bool take = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("!Atom", 0) == 0) take = true;
    if (!take || line.empty() || line[0] == '!') continue;
    std::istringstream w(line);
    for (std::string word; w >> word;) {
      char* end = nullptr;
      const double x = std::strtod(word.c_str(), &end);
      if (end && *end == '\0') v.push_back(x);
    }
  }
  return v;
}

class PbSO4_Layouts : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qs-qd2k-layouts-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  // The job with its data file in the layout instr, and the correction
  // flag ICORR; the refined values.
  std::vector<double> Refine(const fs::path& data, int instr, int icorr = 0, bool halve_start = false,
                             bool xray = false) const {
    std::string pcr = Bytes(fs::path(QS_SOURCE_DIR) / "examples/pbso4/pbso4.pcr");
    if (xray) {
      // An X-ray job on the copper doublet over the range of xray.dat.
      const std::size_t job = pcr.find('\n', pcr.find("!Job Npr Nba")) + 1;
      pcr.replace(job, 4, "   0");
      pcr.replace(pcr.find(" 1.909000 1.909000  0.00000"), 27, "  1.540560 1.544390  0.50000");
      pcr.replace(pcr.find("    10.0000   0.050000   155.9500"), 33, "    10.0000   0.025000   160.0000");
      pcr.replace(pcr.find("\nneutron.dat\n") + 1, 11, "xray.dat");
      // Ten cycles: far from its model the job's paths part a little more
      // at each cycle where a layout rounds.
      pcr.replace(pcr.find("\n 15  0.10"), 10, "\n 10  0.10");
    } else {
      // To the minimum (shifts within a hundredth of a sigma): a layout
      // that rounds moves the model by its rounding, not by where the
      // cycles stop.
      pcr.replace(pcr.find("\n 15  0.10"), 10, "\n 40  0.01");
    }
    if (halve_start) {
      // The starting scale and background halved with the counts, so that
      // the cycles take the same path.
      pcr.replace(pcr.find("  1.5000       0.50000"), 8, "  0.7500");
      pcr.replace(pcr.find("     200.000       0.000"), 12, "     100.000");
    }
    const std::size_t job = pcr.find('\n', pcr.find("!Job Npr Nba")) + 1;
    EXPECT_EQ(pcr.compare(job + 44, 4, "   0"), 0);
    pcr[job + 47] = static_cast<char>('0' + icorr);
    const std::string name = data.filename().string();
    const std::size_t at_name = pcr.find(xray ? "\nxray.dat\n" : "\nneutron.dat\n") + 1;
    pcr.replace(at_name, xray ? 8 : 11, name);
    const std::size_t at = pcr.find('\n', pcr.find("!Ipr Ppl Ioc")) + 1;
    EXPECT_EQ(pcr.compare(at, 32, "   0   0   1   0   0   0   3   0"), 0);
    char field[8];
    std::snprintf(field, sizeof field, "%4d", instr);
    pcr.replace(at + 28, 4, field);
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
    fs::copy_file(data, dir / name, fs::copy_options::overwrite_existing);
    const std::string cmd = "cd '" + dir.string() + "' && '" + QS_PROGRAM_PATH + "' pbso4 " + name +
                            " 2>&1 </dev/null";
    std::string screen;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) screen.append(buf, n);
    const int st = pclose(p);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << screen;
    return Refined_Values(Bytes(dir / "pbso4.pcr"));
  }
};

TEST_F(PbSO4_Layouts, EveryLayoutRefinesAsTheFreeFormat) {
  const std::vector<double> free = Refine(fs::path(QS_SOURCE_DIR) / "examples/pbso4/neutron.dat", 0);
  ASSERT_GT(free.size(), 40u);
  struct Layout {
    const char* file;
    int instr;
    double tolerance;  // relative; the layouts that round the deviations move the model a little
  } layouts[] = {
      {"neutron_1.dat", 1, 1e-5}, {"neutron_3.dat", 3, 1e-5},   {"neutron_4.dat", 4, 2e-3},
      {"neutron_5.dat", 5, 1e-4}, {"neutron_6.dat", 6, 1e-5},   {"neutron_7.dat", 7, 2e-3},
      {"neutron_8.dat", 8, 1e-4}, {"neutron_11.dat", 11, 1e-5}, {"neutron_gsas_std.gsa", 12, 1e-5},
  };
  const fs::path data = fs::path(QS_SOURCE_DIR) / "refinement/profile_data/tests/data/layouts";
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.file);
    const std::vector<double> got = Refine(data / l.file, l.instr);
    ASSERT_EQ(got.size(), free.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], free[i], l.tolerance * std::max(1.0, std::abs(free[i]))) << "value " << i;
  }
}

// The X-ray job (Cu K-alpha doublet) with xray.dat in the vendor layouts.
// The model is far from this pattern, so the layouts that read their own
// abscissae (CSV, JCP) or rounded deviations (GSAS ESD) move it a little.
TEST_F(PbSO4_Layouts, XrayVendorLayoutsRefineAsTheFreeFormat) {
  const std::vector<double> free = Refine(fs::path(QS_SOURCE_DIR) / "examples/pbso4/xray.dat", 0, 0, false,
                                          true);
  ASSERT_GT(free.size(), 40u);
  struct Layout {
    const char* file;
    int instr;
    double tolerance;
  } layouts[] = {
      {"xray_uxd.uxd", 9, 1e-5},  {"xray_udf.udf", 13, 1e-5}, {"xray_xrdml.xrdml", 13, 1e-5},
      {"xray_csv.csv", 13, 1e-3}, {"xray_jcp.jcp", 13, 1e-3}, {"xray_gsas_esd.gsa", 12, 2e-3},
  };
  const fs::path data = fs::path(QS_SOURCE_DIR) / "refinement/profile_data/tests/data/layouts";
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.file);
    const std::vector<double> got = Refine(data / l.file, l.instr, 0, false, true);
    ASSERT_EQ(got.size(), free.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], free[i], l.tolerance * std::max(1.0, std::abs(free[i]))) << "value " << i;
  }
}

// A correction file of form 1 with the one coefficient 2 and no deviation
// halves every count and quarters every variance: the scale and the
// background halve, the structure and the cell stay.
TEST_F(PbSO4_Layouts, ConstantIntensityCorrectionHalvesTheScale) {
  const fs::path data = fs::path(QS_SOURCE_DIR) / "examples/pbso4/neutron.dat";
  // The scales as the final listing gives them: the rewritten control file
  // keeps four decimals of a scale above 1 (1.5423 for 1.5423461), whose
  // rounding alone, halved, can pass the bound.
  auto scale = [&] { return qd2k_job::Final_Parameters(dir / "pbso4.out").at("Scale_ph1_pat1").value; };
  const std::vector<double> plain = Refine(data, 0);
  const double plain_scale = scale();
  std::ofstream(dir / "pbso4.cor") << "constant correction\n2 1 1\n2.0 0.0\n";
  const std::vector<double> halved = Refine(data, 0, 2, true);
  ASSERT_EQ(halved.size(), plain.size());
  EXPECT_NEAR(scale(), 0.5 * plain_scale, 1e-5 * plain_scale);
  // The atoms come first in the values: coordinates, B, occupancy and codes.
  for (std::size_t i = 0; i < 50; ++i)
    EXPECT_NEAR(halved[i], plain[i], 1e-5 * std::max(1.0, std::abs(plain[i]))) << "value " << i;
}

}  // namespace
