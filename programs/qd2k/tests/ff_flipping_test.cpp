// qd2k on the flipping ratios of two magnetic form-factor models
// (examples/fe_flipping and examples/cu_quad_flipping, written by
// tools/qd2k/ff_flipping_data.py from periodictable's <j0>, <j2> of Fe and
// a direct quadrature of the Cu2+ d(x2-y2) density): the MPOL weights of
// bcc Fe and the occupation and amplitudes of the Cu orbital come back from
// a perturbed start, to the model from the exact ratios and within three
// standard deviations from the noisy ones, and a simulation of the Cu model
// gives the file's ratios back; a radial charge of zero ends the run through
// its stop path with the listing written.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

const char* const Examples[] = {"fe_flipping", "cu_quad_flipping"};

class Ff_Flipping : public ::testing::Test {
 public:
  fs::path dir;
  void SetUp() override { dir = qd2k_job::Fresh_Folder("qs-qd2k-ff-flipping-"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  static fs::path Example(const std::string& name) { return fs::path(QS_SOURCE_DIR) / "examples" / name; }
  static std::map<std::string, double> Model(const std::string& name) {
    return qd2k_job::Model_Params(fs::path(QS_TEST_DATA) / (name + "_expected.txt"));
  }
  std::map<std::string, qd2k_job::Estimate> Refine(const std::string& name, bool noisy) const {
    return qd2k_job::Refine_Sxtal_Example(dir, Example(name) / (name + (noisy ? "_noisy.int" : ".int")),
                                          Example(name) / (name + ".pcr"));
  }
};

TEST_F(Ff_Flipping, ExactRatiosRefineBackToTheModel) {
  for (const std::string name : Examples) {
    SCOPED_TRACE(name);
    qd2k_job::Expect_Near_Model(Refine(name, false), Model(name), 1e-3, 2e-4);
  }
}

TEST_F(Ff_Flipping, NoisyRatiosLandWithinThreeSigma) {
  for (const std::string name : Examples) {
    SCOPED_TRACE(name);
    qd2k_job::Expect_Within_Three_Sigma(Refine(name, true), Model(name));
  }
}

// The Cu model refined on its exact ratios and turned into a simulation
// (Cry 4) of flipping ratios with the file's polarisations and UB: the
// simulated ratios of the reflections the file holds are the file's, the
// orbital seen in its local frame.
TEST_F(Ff_Flipping, SimulatedRatiosAreTheFilesRatios) {
  const std::string name = "cu_quad_flipping";
  fs::copy_file(Example(name) / (name + ".int"), dir / "model.int");
  fs::copy_file(Example(name) / (name + ".pcr"), dir / "model.pcr");
  ASSERT_EQ(qd2k_job::Run(dir, "model"), 0) << Bytes(dir / "qd2k.screen");
  std::string sim = qd2k_job::Simulation_Pcr(Bytes(dir / "model.pcr"), "0.8400");
  const std::vector<std::string> file = qd2k_job::Lines(Bytes(Example(name) / (name + ".int")));
  Replace(sim, "       0       0   0.00000   0.00000    0\n",
          "       2       0   0.97000   0.95000    1\n" + file.at(3) + "\n" + file.at(4) + "\n" + file.at(5) +
              "\n");
  std::ofstream(dir / "sim.pcr", std::ios::binary) << sim;
  ASSERT_EQ(qd2k_job::Run(dir, "sim"), 0) << Bytes(dir / "qd2k.screen");
  EXPECT_NE(Bytes(dir / "sim.out").find(" => Rotation matrix to local cartesian axis for atom: Cu2     QUAD"),
            std::string::npos);
  const std::map<std::array<int, 3>, double> got = qd2k_job::Int_Records(dir / "sim.int");
  const std::map<std::array<int, 3>, double> want = qd2k_job::Int_Records(Example(name) / (name + ".int"));
  int shared = 0;
  for (const auto& [h, r] : got) {
    const auto it = want.find(h);
    if (it == want.end()) continue;
    ++shared;
    EXPECT_NEAR(r, it->second, 1e-3) << h[0] << " " << h[1] << " " << h[2];
  }
  EXPECT_GT(shared, 100);
}

// Zeff of the Cu orbital at -1: the set-up's listing of its initial form
// factor ends the run with the hydrogen-like message, the listing closed
// with the lines before it.
TEST_F(Ff_Flipping, ChargeOfZeroOrLessEndsTheRun) {
  const fs::path example = Example("cu_quad_flipping");
  fs::copy_file(example / "cu_quad_flipping.int", dir / "job.int");
  std::string pcr = Bytes(example / "cu_quad_flipping.pcr");
  Replace(pcr, "   0.00000   0.25000   0.00000   8.50000", "   0.00000   0.25000   0.00000  -1.00000");
  std::ofstream(dir / "job.pcr", std::ios::binary) << pcr;
  EXPECT_EQ(qd2k_job::Run(dir, "job"), 1);
  const std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_NE(screen.find(" => Zeff smaller or equal zero in hydrogen-like radial function"), std::string::npos)
      << screen;
  const std::string out = Bytes(dir / "job.out");
  EXPECT_NE(out.find(" => Initial magnetic form-factor for atom: Cu2     QUAD\n"), std::string::npos);
  EXPECT_NE(out.find(" MCU2 <j0>:    0.0232  34.9686"), std::string::npos);
}

}  // namespace
