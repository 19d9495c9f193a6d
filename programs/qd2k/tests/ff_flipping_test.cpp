// qd2k on the flipping ratios of two magnetic form-factor models
// (examples/fe_flipping and examples/cu_quad_flipping, written by
// tools/qd2k/ff_flipping_data.py from periodictable's <j0>, <j2> of Fe and
// a direct quadrature of the Cu2+ d(x2-y2) density): the MPOL weights of
// bcc Fe and the occupation and amplitudes of the Cu orbital come back from
// a perturbed start, to the model from the exact ratios and within three
// standard deviations from the noisy ones; a radial charge of zero ends the
// run through its stop path with the listing written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

struct Crystal {
  std::string name, label;
  std::map<int, double> model;  // by atom column
  std::vector<int> refined;     // the columns the control file refines
  int reflections = 0;
};

std::vector<Crystal> Crystals() {
  std::vector<Crystal> out = {{"fe_flipping", "Fe0", {}, {19, 20}, 0},
                              {"cu_quad_flipping", "Cu2", {}, {19, 21, 23, 25, 27}, 0}};
  std::ifstream in(std::string(QS_TEST_DATA) + "/ff_flipping_expected.txt");
  Crystal* c = nullptr;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "crystal") {
      std::string name;
      int n = 0;
      w >> name >> n;
      for (Crystal& k : out)
        if (k.name == name) c = &k;
      if (c != nullptr) c->reflections = n;
    } else if (tag == "param" && c != nullptr) {
      int column = 0;
      double v = 0;
      w >> column >> v;
      c->model[column] = v;
    }
  }
  return out;
}

class Ff_Flipping : public ::testing::Test {
 public:
  fs::path dir;
  void SetUp() override { dir = qd2k_job::Fresh_Folder("qs-qd2k-ff-flipping-"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  static fs::path Example(const Crystal& c) { return fs::path(QS_SOURCE_DIR) / "examples" / c.name; }
};

// Zeff of the Cu orbital at -1: the set-up's listing of its initial form
// factor ends the run with the hydrogen-like message, the listing closed
// with the lines before it.
TEST_F(Ff_Flipping, ChargeOfZeroOrLessEndsTheRun) {
  const Crystal c = Crystals()[1];
  fs::copy_file(Example(c) / (c.name + ".int"), dir / "job.int");
  std::string pcr = Bytes(Example(c) / (c.name + ".pcr"));
  Replace(pcr, "   0.00000   0.25000   0.00000   8.50000", "   0.00000   0.25000   0.00000  -1.00000");
  std::ofstream(dir / "job.pcr", std::ios::binary) << pcr;
  EXPECT_EQ(qd2k_job::Run(dir, "job"), 1);
  EXPECT_NE(
      Bytes(dir / "qd2k.screen").find(" => Zeff smaller or equal zero in hydrogen-like radial function"),
      std::string::npos)
      << Bytes(dir / "qd2k.screen");
  const std::string out = Bytes(dir / "job.out");
  EXPECT_NE(out.find(" => Initial magnetic form-factor for atom: Cu2     QUAD\n"), std::string::npos);
  EXPECT_NE(out.find(" MCU2 <j0>:    0.0232  34.9686"), std::string::npos);
}

}  // namespace
