// qd2k simulating single-crystal data (Cry 4) of the PbSO4 example
// (examples/pbso4_sxtal): the model refined from the example's exact cctbx
// F2 is turned into a simulation job, which generates the reflections
// between the limits of its cycle line at the single-crystal wavelength
// and writes their F2, scaled and corrected for extinction, to the job's
// integrated-intensity file. The simulated values equal the cctbx ones of
// the reflections the two sets share, and the example's refinement, from
// its moved start, takes the simulated file back to the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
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
using qd2k_job::Int_Records;
using qd2k_job::Lines;

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_sxtal";

TEST(PbSO4_Sxtal_Simulation, SimulatedIntensitiesEqualCctbxAndRefitToTheModel) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-sxtal-sim-");
  // The model: the example refined on its exact data (its control file is
  // rewritten with the refined values).
  fs::copy_file(Example / "pbso4_sxtal.int", dir / "model.int");
  fs::copy_file(Example / "pbso4_sxtal.pcr", dir / "model.pcr");
  ASSERT_EQ(qd2k_job::Run(dir, "model"), 0) << Bytes(dir / "qd2k.screen");
  std::ofstream(dir / "sim.pcr", std::ios::binary)
      << qd2k_job::Simulation_Pcr(Bytes(dir / "model.pcr"), "0.8000");
  ASSERT_EQ(qd2k_job::Run(dir, "sim"), 0) << Bytes(dir / "qd2k.screen");
  EXPECT_NE(Bytes(dir / "qd2k.screen").find("Simulation of single crystal intensities"), std::string::npos);

  const std::map<std::array<int, 3>, double> sim = Int_Records(dir / "sim.int");
  const std::map<std::array<int, 3>, double> cctbx = Int_Records(Example / "pbso4_sxtal.int");
  ASSERT_GT(sim.size(), 300u) << Bytes(dir / "qd2k.screen");
  // The model comes back from the rewritten control file with the digits it
  // keeps there: the agreement is to a few parts in ten thousand of the
  // whole, not of each weak reflection.
  int shared = 0;
  double top = 0, diff = 0, sum = 0;
  for (const auto& [h, f] : cctbx) top = std::max(top, f);
  for (const auto& [h, f] : sim) {
    const auto it = cctbx.find(h);
    if (it == cctbx.end()) continue;
    ++shared;
    EXPECT_NEAR(f, it->second, 2e-3 * it->second + 2e-4 * top) << h[0] << " " << h[1] << " " << h[2];
    diff += std::fabs(f - it->second);
    sum += it->second;
  }
  EXPECT_GT(shared, 300);
  EXPECT_LT(diff / sum, 1e-3);

  // The example's refinement, from its moved start, on the simulated file.
  fs::copy_file(dir / "sim.int", dir / "job.int");
  fs::copy_file(Example / "pbso4_sxtal.pcr", dir / "job.pcr");
  ASSERT_EQ(qd2k_job::Run(dir, "job"), 0) << Bytes(dir / "qd2k.screen");
  qd2k_job::Expect_Near_Model(qd2k_job::Final_Parameters(dir / "job.out"),
                              qd2k_job::Model_Params(fs::path(QS_TEST_DATA) / "pbso4_sxtal_expected.txt"),
                              2e-3, 5e-5);
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
