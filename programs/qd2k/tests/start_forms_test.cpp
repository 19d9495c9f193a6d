// What the cycles form once from the start of a run (the Lorentz factors on
// the start cell, the ranges of points the peaks reach at the first cycle's
// widths with Ias 0) is formed again when it no longer fits the refined
// model, before convergence is declared: a run started off the model ends
// at its minimum, not where the stale forms hold it.
//
// On an exact neutron pattern of CeO2 made with cctbx's structure factors
// (tools/qd2k/start_forms_pattern.py) from a cell 0.1 % long and from half
// the model's W, the run comes back to the model's values; on the PbSO4
// example with W 0.245 for 0.35, a second run from the rewritten file finds
// nothing more to move.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Estimate;
using qd2k_job::Replace;

struct Start_Case {
  const char* name;
  const char* from;  // the line of the model's control file moved off
  const char* to;
  const char* said;  // what the run says it formed again
};

void PrintTo(const Start_Case& c, std::ostream* os) { *os << c.name; }

// The model of tools/qd2k/start_forms_pattern.py.
const std::map<std::string, double> Ceo2_Model = {{"Bck_0_pat1", 150.0},       {"Scale_ph1_pat1", 2.0},
                                                  {"Cell_A_ph1_pat1", 5.4113}, {"U-Cagl_ph1_pat1", 0.12},
                                                  {"V-Cagl_ph1_pat1", -0.25},  {"W-Cagl_ph1_pat1", 0.2},
                                                  {"Biso_Ce_ph1", 0.35},       {"Biso_O_ph1", 0.6}};

class Start_Forms : public ::testing::TestWithParam<Start_Case> {};

TEST_P(Start_Forms, AreFormedAgainAndTheRunEndsAtTheModel) {
  const Start_Case& c = GetParam();
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-start-forms-");
  const fs::path data = fs::path(QS_TEST_DATA);
  fs::copy_file(data / "ceo2_neutron.dat", dir / "ceo2_neutron.dat");
  std::string pcr = Bytes(data / "ceo2_neutron.pcr");
  Replace(pcr, c.from, c.to);
  Replace(pcr, "\n 20  0.01", "\n 40  0.01");
  std::ofstream(dir / "ceo2_neutron.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "ceo2_neutron"), 0) << Bytes(dir / "qd2k.screen");
  const std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_NE(screen.find(c.said), std::string::npos) << screen;
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  const std::map<std::string, Estimate> got = qd2k_job::Final_Parameters(dir / "ceo2_neutron.out");
  ASSERT_EQ(got.size(), Ceo2_Model.size());
  // The forms of the start held the scale and both Biso near a sigma off.
  for (const auto& [name, v] : Ceo2_Model) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_NEAR(got.at(name).value, v, 0.1 * got.at(name).sigma) << name;
  }
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Ceo2, Start_Forms,
    ::testing::Values(
        Start_Case{"CellLong", "   5.411300   5.411300   5.411300", "   5.416711   5.416711   5.416711",
                   " => Pattern  1: the Lorentz-polarisation factors are up to"},
        Start_Case{"HalfW", "   0.120000  -0.250000   0.200000", "   0.120000  -0.250000   0.100000",
                   " => Pattern  1: the windows of the peaks at the refined widths are not the points "
                   "ordered for them (Ias 0): ordered again, the cycles go on"}),
    [](const ::testing::TestParamInfo<Start_Case>& p) { return std::string(p.param.name); });

TEST(Start_Forms_PbSO4, NarrowStartWidthsReachTheMinimumInOneRun) {
  std::string pcr;
  const fs::path dir = qd2k_job::Job_Folder("qs-qd2k-start-forms-", pcr);
  Replace(pcr, "   0.150000  -0.400000   0.350000", "   0.150000  -0.400000   0.245000");
  Replace(pcr, "\n 15  0.10", "\n 30  0.10");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4"), 0) << Bytes(dir / "qd2k.screen");
  EXPECT_NE(Bytes(dir / "qd2k.screen").find("Convergence reached at this CYCLE"), std::string::npos);
  const std::map<std::string, Estimate> first = qd2k_job::Final_Parameters(dir / "pbso4.out");
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4"), 0) << Bytes(dir / "qd2k.screen");
  const std::map<std::string, Estimate> second = qd2k_job::Final_Parameters(dir / "pbso4.out");
  ASSERT_EQ(first.size(), 31u);
  ASSERT_EQ(second.size(), first.size());
  // The first run stopped 17 sigma off in the scale, 83 in the background.
  for (const auto& [name, e] : second) {
    ASSERT_TRUE(first.count(name)) << name;
    EXPECT_NEAR(first.at(name).value, e.value, 0.5 * e.sigma) << name;
  }
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
