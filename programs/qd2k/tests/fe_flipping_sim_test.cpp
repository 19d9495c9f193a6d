// qd2k simulating flipping ratios (Cry 4) of the bcc Fe example
// (examples/fe_flipping): the example's control file with the model's MPOL
// weights, no refined parameter and the single-crystal controls of its data
// file (wavelength, polarisations, UB matrix) generates the reflections of
// its limits, their q from the UB matrix, and writes their flipping ratios
// to the job's integrated-intensity file. The ratios equal the example's
// exact ones on the reflections the two share, and the simulated file
// reads back: the example's refinement, from its moved start, takes it back
// to the model.
#include <gtest/gtest.h>

#include <array>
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
using qd2k_job::Lines;
using qd2k_job::Replace;
using qd2k_job::Words;

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/fe_flipping";
const fs::path Expected = fs::path(QS_TEST_DATA) / "fe_flipping_expected.txt";

// h k l -> R of the "refl h k l s q R" lines of the expected values.
std::map<std::array<int, 3>, double> Expected_Ratios() {
  std::map<std::array<int, 3>, double> v;
  for (const std::string& line : Lines(Bytes(Expected))) {
    std::istringstream w(line);
    std::string tag;
    std::array<int, 3> h{};
    double s = 0, q = 0, r = 0;
    if ((w >> tag >> h[0] >> h[1] >> h[2] >> s >> q >> r) && tag == "refl") v[h] = r;
  }
  return v;
}

// The simulation of the example's model: its weights in place of the moved
// start, 2theta up to 90 degrees, and the flipping-ratio controls of its
// data file with the UB matrix.
std::string Simulation_Pcr(const std::map<std::string, double>& model) {
  std::string pcr = Bytes(Example / "fe_flipping.pcr");
  char weights[80];
  std::snprintf(weights, sizeof weights, "\n%10.5f%10.5f", model.at("FF1_Fe0"), model.at("FF2_Fe0"));
  Replace(pcr, "\n   1.70000   0.40000", weights);
  std::string sim = qd2k_job::Simulation_Pcr(pcr, "0.8400");
  Replace(sim, "    60.0000   0.000", "    90.0000   0.000");
  const std::vector<std::string> data = Lines(Bytes(Example / "fe_flipping.int"));
  const std::vector<std::string> head = Words(data.at(2));
  std::string controls = "  0.8400       2       0   " + head.at(3) + "   " + head.at(4) + "    1\n";
  for (std::size_t i = 3; i < 6; ++i) controls += data.at(i) + '\n';
  Replace(sim, "  0.8400       0       0   0.00000   0.00000    0\n", controls);
  return sim;
}

TEST(Fe_Flipping_Simulation, SimulatedRatiosEqualTheExampleAndRefitToTheModel) {
  const std::map<std::string, double> model = qd2k_job::Model_Params(Expected);
  const std::map<std::array<int, 3>, double> want = Expected_Ratios();
  ASSERT_EQ(model.size(), 2u);
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-flip-sim-");
  std::ofstream(dir / "sim.pcr", std::ios::binary) << Simulation_Pcr(model);
  ASSERT_EQ(qd2k_job::Run(dir, "sim"), 0) << Bytes(dir / "qd2k.screen");
  EXPECT_NE(Bytes(dir / "qd2k.screen").find("Simulation of flipping ratios"), std::string::npos);

  const std::map<std::array<int, 3>, double> sim = qd2k_job::Int_Records(dir / "sim.int");
  int shared = 0;
  for (const auto& [h, r] : sim) {
    const auto it = want.find(h);
    if (it == want.end()) continue;
    ++shared;
    EXPECT_NEAR(r, it->second, 6e-5) << h[0] << " " << h[1] << " " << h[2];  // four decimals in the file
  }
  EXPECT_GE(shared, 10) << Bytes(dir / "sim.int");

  // The file keeps four decimals of the ratios and of the UB matrix: the
  // weak <j2> weight comes back to a few hundredths.
  qd2k_job::Expect_Near_Model(
      qd2k_job::Refine_Sxtal_Example(dir, dir / "sim.int", Example / "fe_flipping.pcr"), model, 1e-3, 0.03);
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
