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
using qd2k_job::Lines;

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_sxtal";

// h k l -> F2 of the reflection records of an integrated-intensity file.
std::map<std::array<int, 3>, double> Int_Records(const fs::path& file) {
  std::map<std::array<int, 3>, double> v;
  for (const std::string& line : Lines(Bytes(file))) {
    if (line.empty() || line[0] == '!' || line.find('(') != std::string::npos) continue;
    std::istringstream w(line);
    std::array<int, 3> h{};
    double f = 0, s = 0;
    int code = 0;
    if (w >> h[0] >> h[1] >> h[2] >> f >> s >> code) v[h] = f;
  }
  return v;
}

// The numbers of a line, and the line written back with the fields of the
// given format.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream w(line);
  std::vector<std::string> v;
  for (std::string s; w >> s;) v.push_back(s);
  return v;
}

// A refinement control file of the example turned into a simulation: Cry
// 4, no refined parameter (every code line cleared), 2theta from 5 to 60
// degrees, and the single-crystal controls after the phases (wavelength
// 0.8, F2) in place of the plot lines.
std::string Simulation_Pcr(const std::string& refined) {
  std::string out;
  const std::vector<std::string> lines = Lines(refined);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (line.find("Pattern to plot") != std::string::npos) break;  // the controls come before it
    const std::string before = i > 0 ? lines[i - 1] : "";
    if (before.rfind("!Job", 0) == 0) {
      std::vector<std::string> w = Words(line);
      w.at(14) = "4";
      line.clear();
      for (const std::string& s : w) line += std::string(4 - std::min<std::size_t>(4, s.size()), ' ') + s;
    } else if (before.rfind("!NCY", 0) == 0) {
      const std::vector<std::string> w = Words(line);
      line = " " + w.at(0) + "  " + w.at(1) +
             "  1.00  1.00  1.00  1.00      5.0000   0.100000    60.0000   0.000   0.000";
    } else if (line.find("!Number of refined parameters") != std::string::npos) {
      line = "       0    !Number of refined parameters";
    } else {
      // Code lines hold only multiples of ten with two decimals.
      const std::vector<std::string> w = Words(line);
      bool codes = !w.empty();
      for (const std::string& s : w) codes = codes && s.size() >= 4 && s.compare(s.size() - 3, 3, ".00") == 0;
      if (codes)
        for (char& c : line)
          if (c >= '1' && c <= '9') c = '0';
    }
    out += line + '\n';
  }
  return out + "!  Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n" +
         "  0.8000       0       0   0.00000   0.00000    0\n";
}

std::map<std::string, double> Model() {
  std::map<std::string, double> m;
  std::ifstream in(std::string(QS_TEST_DATA) + "/pbso4_sxtal_expected.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag, name;
    double v = 0;
    if ((w >> tag >> name >> v) && tag == "param") m[name] = v;
  }
  return m;
}

TEST(PbSO4_Sxtal_Simulation, SimulatedIntensitiesEqualCctbxAndRefitToTheModel) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-sxtal-sim-");
  // The model: the example refined on its exact data (its control file is
  // rewritten with the refined values).
  fs::copy_file(Example / "pbso4_sxtal.int", dir / "model.int");
  fs::copy_file(Example / "pbso4_sxtal.pcr", dir / "model.pcr");
  ASSERT_EQ(qd2k_job::Run(dir, "model"), 0) << Bytes(dir / "qd2k.screen");
  std::ofstream(dir / "sim.pcr", std::ios::binary) << Simulation_Pcr(Bytes(dir / "model.pcr"));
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
  const std::map<std::string, qd2k_job::Estimate> got = qd2k_job::Final_Parameters(dir / "job.out");
  const std::map<std::string, double> model = Model();
  ASSERT_EQ(got.size(), model.size()) << Bytes(dir / "qd2k.screen");
  for (const auto& [name, v] : model) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_NEAR(got.at(name).value, v, 2e-3 * std::fabs(v) + 5e-5) << name;
  }
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
