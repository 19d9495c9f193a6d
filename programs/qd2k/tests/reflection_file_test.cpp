// qd2k on the PbSO4 example with its reflections read from a file (h k l
// mult, written by cctbx) instead of generated: the listing gives the
// generated run's reflections at the same positions with the same
// multiplicities, and the refinement ends on the generated run's values
// within a tenth of their standard deviations.
// Hostile reflection files stop the run naming the file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

struct Listed {
  int h, k, l, mult;
  double two_theta;
};

// The lines of the reflection listing: "No. Code H K L Mult Hw 2theta ...".
std::vector<Listed> Reflection_Lines(const std::string& out) {
  std::vector<Listed> v;
  std::istringstream in(out);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("No.  Code    H   K   L") != std::string::npos) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    std::istringstream w(line);
    int no, code;
    Listed r{};
    double hw;
    if (!(w >> no >> code >> r.h >> r.k >> r.l >> r.mult >> hw >> r.two_theta)) {
      if (!line.empty() && line.find_first_not_of(' ') != std::string::npos) inside = false;
      continue;
    }
    v.push_back(r);
  }
  return v;
}

// The lines of a reflection file (its header lines kept) whose reflections
// the generated run lists.
std::string Cut_To(const std::vector<Listed>& generated, const std::string& file) {
  std::istringstream all(file);
  std::ostringstream kept;
  for (std::string line; std::getline(all, line);) {
    std::istringstream w(line);
    int h, k, l;
    const bool listed = static_cast<bool>(w >> h >> k >> l) &&
                        std::any_of(generated.begin(), generated.end(),
                                    [&](const Listed& g) { return g.h == h && g.k == k && g.l == l; });
    if (listed || line[0] == '#' || line[0] == 'P') kept << line << "\n";
  }
  return kept.str();
}

class PbSO4_Reflection_File : public ::testing::Test {
 public:
  fs::path dir;
  std::string pcr;
  void SetUp() override {
    dir = qd2k_job::Job_Folder("qs-qd2k-hklfile-", pcr);
    Replace(pcr, "   0   0   1   0   0   0   3", "   0   0   1   1   0   0   3");  // reflection listing
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  int Run(const std::string& control) const {
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << control;
    return qd2k_job::Run(dir, "pbso4 neutron.dat");
  }
  std::string From_File() const {
    std::string c = pcr;
    std::string r = "   0   5    1      0      0";
    const std::size_t at = c.find(r);
    EXPECT_NE(at, std::string::npos);
    c.replace(at, r.size(), "   1   5    1      0      0");
    return c;
  }
};

TEST_F(PbSO4_Reflection_File, ListsAndRefinesAsTheGeneratedRun) {
  ASSERT_EQ(Run(pcr), 0) << Bytes(dir / "qd2k.screen");
  const std::string generated_out = Bytes(dir / "pbso4.out");
  const auto generated = Reflection_Lines(generated_out);
  const auto gen_values = qd2k_job::Final_Parameters(dir / "pbso4.out");
  ASSERT_GT(generated.size(), 100u);

  fs::copy_file(fs::path(QS_SOURCE_DIR) / "programs/qd2k/tests/data/pbso4_irf1.hkl", dir / "pbso41.hkl");
  ASSERT_EQ(Run(From_File()), 0) << Bytes(dir / "qd2k.screen");
  const std::string out = Bytes(dir / "pbso4.out");
  EXPECT_NE(out.find(" => Given Laue symmetry mmm   Indices are read from file"), std::string::npos);
  const auto read = Reflection_Lines(out);
  // The file's window reaches further past the end of the pattern (the
  // generated run widens it by twice the width times Wdt): the extra
  // reflections lie above all the generated ones.
  ASSERT_GE(read.size(), generated.size());
  for (std::size_t i = generated.size(); i < read.size(); ++i)
    EXPECT_GT(read[i].two_theta, generated.back().two_theta) << i;
  for (std::size_t i = 0; i < generated.size(); ++i) {
    EXPECT_NEAR(read[i].two_theta, generated[i].two_theta, 1e-4) << i;
    EXPECT_EQ(read[i].mult, generated[i].mult) << i;
  }
  // With the generated run's reflections alone the file gives its fit.
  const std::string cut = Cut_To(generated, Bytes(dir / "pbso41.hkl"));
  std::ofstream(dir / "pbso41.hkl", std::ios::binary) << cut;
  ASSERT_EQ(Run(From_File()), 0) << Bytes(dir / "qd2k.screen");
  EXPECT_EQ(Reflection_Lines(Bytes(dir / "pbso4.out")).size(), generated.size());
  const auto values = qd2k_job::Final_Parameters(dir / "pbso4.out");
  ASSERT_EQ(values.size(), gen_values.size());
  for (const auto& [name, e] : gen_values) {
    ASSERT_EQ(values.count(name), 1u) << name;
    EXPECT_LE(std::abs(values.at(name).value - e.value), 0.1 * e.sigma + 1e-6) << name;
  }
}

TEST_F(PbSO4_Reflection_File, HostileFilesStopNamingTheLine) {
  struct Case {
    const char* body;
    const char* what;
  };
  const Case cases[] = {
      {"title\nheader\n 1 1 1 8\n 200 0 0 2\n", "line 4: index 200 outside -128..127"},
      {"title\nheader\n 1 1 1 0\n", "line 3: multiplicity 0 below 1"},
      {"title\nheader\n 1 1 1 8\n 1 x 1 8\n", "line 4: unreadable reflection record"},
      {"title\nheader\n 1 1\n", "line 3: unreadable reflection record"},
      {"title only\n", "line 1: end of file before the header"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "pbso41.hkl", std::ios::binary) << c.body;
    EXPECT_NE(Run(From_File()), 0) << c.what;
    const std::string screen = Bytes(dir / "qd2k.screen");
    EXPECT_NE(screen.find("pbso41.hkl, " + std::string(c.what)), std::string::npos) << c.what << "\n"
                                                                                    << screen;
  }
  // No record layout goes with a negative Irf of 2 or 3.
  std::string c = pcr;
  Replace(c, "   0   5    1      0      0", "  -2   5    1      0      0");
  EXPECT_NE(Run(c), 0);
  EXPECT_NE(Bytes(dir / "qd2k.screen").find("need IRF = 1, 2 or 3"), std::string::npos)
      << Bytes(dir / "qd2k.screen");
}

// A phase of constant intensities (Jbt -3) whose |F| come from the file
// (Irf 2, cctbx's |F| of the model) gives the crystal phase's pattern; so
// does the crystal phase without O3 that reads O3's A and B (Irf 3, cctbx's
// share of O3) as its partial structure factors, added to those of its
// atoms. The file is cut to the generated run's reflections, as the file's
// window reaches further. Every run calculates its start: nothing is
// refined.
TEST_F(PbSO4_Reflection_File, StructureFactorFilesGiveTheCrystalPattern) {
  const auto unrefined = [](const std::string& control) {
    return std::regex_replace(control, std::regex(R"(\n *[0-9]+( +!Number of refined parameters))"),
                              "\n       0$1");
  };
  Replace(pcr, "\n 15  0.10", "\n  0  0.10");
  ASSERT_EQ(Run(unrefined(pcr)), 0) << Bytes(dir / "qd2k.screen");
  const auto generated = Reflection_Lines(Bytes(dir / "pbso4.out"));
  const std::vector<double> crystal = qd2k_job::Calculated_Column(Bytes(dir / "pbso4.prf"));
  ASSERT_GT(crystal.size(), 2000u);
  const double top = *std::max_element(crystal.begin(), crystal.end());
  struct Case {
    const char* file;
    const char* phase_line;
    const char* irf_line;
  };
  for (const Case& c : {Case{"pbso4_irf2.hkl", "\n   0   0   0  -3   0   0   0          0.0000",
                             "   2   5    1      0      0"},
                        Case{"pbso4_irf3_o3.hkl", "\n   4   0   0   0   0   0   0          0.0000",
                             "   3   5    1      0      0"}}) {
    const bool partial = std::string(c.file) == "pbso4_irf3_o3.hkl";
    std::ofstream(dir / "pbso41.hkl", std::ios::binary)
        << Cut_To(generated, Bytes(fs::path(QS_SOURCE_DIR) / "programs/qd2k/tests/data" / c.file));
    std::string control = pcr;
    Replace(control, "\n   5   0   0   0   0   0   0          0.0000", c.phase_line);
    if (partial) {
      // O3's share is the file's.
      const std::size_t from = control.find("\nO3     O "), to = control.find("!-------> Profile Parameters");
      ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
      control.erase(from + 1, to - from - 1);
    } else {
      // A phase of given intensities has no atoms.
      const std::size_t from = control.find("!Atom   Typ"), to = control.find("!-------> Profile Parameters");
      ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
      control.erase(from, to - from);
      // The codes after the atoms' close up.
      Replace(control, "      31    !Number", "      15    !Number");
      Replace(control, "   241.00000   251.000", "    81.00000    91.000");
      Replace(control, "    261.000    271.000    281.000", "    101.000    111.000    121.000");
      Replace(control, "  291.00000  301.00000  311.00000", "  131.00000  141.00000  151.00000");
    }
    Replace(control, "   0   5    1      0      0", c.irf_line);
    ASSERT_EQ(Run(unrefined(control)), 0) << c.file << "\n" << Bytes(dir / "qd2k.screen");
    if (partial) {
      EXPECT_NE(
          Bytes(dir / "pbso4.out").find(" => Reflection list & partial structure factors read from file"),
          std::string::npos);
    }
    const std::vector<double> read = qd2k_job::Calculated_Column(Bytes(dir / "pbso4.prf"));
    ASSERT_EQ(read.size(), crystal.size()) << c.file;
    double worst = 0.0;
    for (std::size_t i = 0; i < read.size(); ++i) worst = std::max(worst, std::abs(read[i] - crystal[i]));
    EXPECT_LE(worst, 1e-4 * top) << c.file;
  }
}

}  // namespace
