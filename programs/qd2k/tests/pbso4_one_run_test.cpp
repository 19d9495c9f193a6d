// One run reaches the minimum: on the exact time-of-flight, energy-dispersive
// and constant-wavelength PbSO4 patterns of the examples, started off the
// model (the first cell length 0.005 A long; the strain and size 20 % off as
// shipped, with Ias 1 so that the peaks' windows follow the widths), a
// second run from the rewritten control file moves no parameter by more than
// 3 % of its sigma. The intensity factor of each time-of-flight and
// energy-dispersive reflection (d^4 sin(theta) of the bank, d^2), which the
// set-up makes on the start cell, follows the refined cell from cycle to
// cycle; kept at the start, the first run stopped up to 0.7 sigma short of
// the second.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Estimate;
using qd2k_job::Replace;

struct Case {
  const char* name;
  const char* example;  // folder under examples/
  const char* job;      // its control file, without extension
  std::vector<const char*> data;
  std::vector<std::pair<std::string, std::string>> edits;
};

const std::pair<std::string, std::string> Longer_A = {"\n   8.482000   5.398000", "\n   8.487000   5.398000"};
const std::pair<std::string, std::string> Tight_Cycles = {"\n 10  0.10", "\n 30  0.01"};

TEST(PbSO4_One_Run, ASecondRunMovesNoParameter) {
  const Case cases[] = {
      {"time of flight", "pbso4_tof", "pbso4_tof", {"tof.dat"}, {Longer_A, Tight_Cycles}},
      {"energy dispersive", "pbso4_energy", "pbso4_energy5", {"energy5.dat"}, {Longer_A, Tight_Cycles}},
      // The strain and size start 20 % off: the windows of the peaks follow
      // the widths with Ias 1.
      {"constant wavelength",
       "pbso4_xray_micro",
       "pbso4",
       {"xray_micro.dat"},
       {{"\n   1   0   0   0   0   0   0\n", "\n   1   0   1   0   0   0   0\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path example = fs::path(QS_SOURCE_DIR) / "examples" / c.example;
    const fs::path dir = qd2k_job::Fresh_Folder(std::string("qs-qd2k-one-run-") + c.example + "-");
    for (const char* f : c.data) fs::copy_file(example / f, dir / f);
    std::string pcr = Bytes(example / (std::string(c.job) + ".pcr"));
    for (const auto& [from, to] : c.edits) Replace(pcr, from, to);
    std::ofstream(dir / (std::string(c.job) + ".pcr"), std::ios::binary) << pcr;
    ASSERT_EQ(qd2k_job::Run(dir, c.job), 0) << Bytes(dir / "qd2k.screen");
    const std::map<std::string, Estimate> first = qd2k_job::Final_Parameters(dir /
                                                                             (std::string(c.job) + ".out"));
    ASSERT_EQ(qd2k_job::Run(dir, c.job), 0) << Bytes(dir / "qd2k.screen");
    const std::map<std::string, Estimate> second = qd2k_job::Final_Parameters(dir /
                                                                              (std::string(c.job) + ".out"));
    ASSERT_GE(first.size(), 15u);
    for (const auto& [name, e] : first) {
      ASSERT_TRUE(second.count(name)) << name;
      EXPECT_LE(std::fabs(second.at(name).value - e.value), 0.03 * e.sigma)
          << name << ": " << e.value << " then " << second.at(name).value << " (sigma " << e.sigma << ")";
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
  }
}

}  // namespace
