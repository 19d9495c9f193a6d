// qd2k's reflections of the modulated example (examples/modulated_third) as
// a neutron calculation at 2.4 A, read from its reflection file (Hkl 5):
// every main reflection and satellite is the F2 of cctbx's explicit 3x1x1
// supercell (programs/qd2k/tests/data/modulated_third_f2_cctbx.txt, written
// by tools/qd2k/modulated_third_f2_cctbx.py), also with the list completed
// by -k (whose satellites take k's wave) and beside a second vector that
// carries moments only, whose satellites have no nuclear part. With
// no wave at all the satellites of a vector of moments are 0 as a sum over
// the cells of the unmodulated structure gives, and the main reflections
// are those of the same atoms without moments; a wave switched off (Dep 0)
// is an unmodulated atom. A wave that names a set of displacement matrices
// or a vector the phase does not have is refused with its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

using Edits = std::vector<std::pair<std::string, std::string>>;

// The example as a calculation (Job 3) with neutrons of 2.4 A, writing its
// reflection file.
const Edits Neutron_Calculation = {{"\n   0   5   1   0", "\n   3   5   1   0"},
                                   {"   0   0   1   0   1   0   0   0   0   3  10   0   0   0",
                                    "   0   0   1   0   1   0   0   0   0   3  10   0   0   5"},
                                   {" 1.540560 1.540560", " 2.400000 2.400000"},
                                   {"0.0 1.540560", "0.0 2.400000"}};

// Fe1 as a magnetic atom without moment: Mag, Vek and N_t 1 with its two
// moment lines, Nki as given.
std::string Magnetic_Fe1(int vek, int nki) {
  return "Fe1  MFE3   1  " + std::to_string(vek) +
         "   0.12000   0.23000   0.31000   0.50000   1.00000    1    " + std::to_string(nki) +
         "\n                          0.00      0.00      0.00      0.00      0.00\n"
         "   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n"
         "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n";
}

const std::string Fe1_Line =
    "Fe1  FE     0  0   0.12000   0.23000   0.31000   0.50000   1.00000    0    1\n"
    "                          0.00      0.00      0.00      0.00      0.00\n";
const std::string Wave_Line =
    "   0.12000   0.08000  -0.10000   0.00000   0.00000   0.00000   0.13000    1    1 <-DepPar\n"
    "     31.00     41.00     51.00      0.00      0.00      0.00      0.00\n";
const std::string Vector_1 = "   0.3333333   0.0000000   0.0000000      Propagation Vector  1\n";

// A second vector (1/2,0,0) whose only atom is Fe1's moment: a magnetic
// matrix per operator (Isy 1, MagMat 1).
const Edits Vector_Of_Moments = {
    {"   2   1   2   1   0\n", "   2   1   2   1   1\n"},
    {"   1   0   0   0   1   0   0   0   1    0.000000\n",
     "   1   0   0   0   1   0   0   0   1    0.000000\n   1   0   0   0   1   0   0   0   1    0.000000\n"},
    {"  -1   0   0   0   1   0   0   0  -1   -0.260000\n",
     "  -1   0   0   0   1   0   0   0  -1   -0.260000\n  -1   0   0   0   1   0   0   0  -1    0.000000\n"},
    {Fe1_Line, Magnetic_Fe1(2, 1)},
    {"          0.000   1   5   0\n", "          0.000   2   5   0\n"},
    {"    0.000000    0.000000    0.000000\n",
     "    0.000000    0.000000    0.000000\n   0.5000000   0.0000000   0.0000000      Propagation Vector  2\n"
     "    0.000000    0.000000    0.000000\n"}};

// The phase given by its operators with their time reversal (Isy 2), no
// displacement matrices, no wave, the vector k; Fe1 magnetic or not.
Edits Without_Wave(const std::string& k, bool magnetic) {
  return {{"  15   0   1   0   0", "  15   0   2   0   0"},
          {"   2   1   2   1   0\n!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3\n"
           "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n"
           "   1   0   0   0   1   0   0   0   1    0.000000\n"
           "  -1   0   0    0.000000   0   1   0    0.000000   0   0  -1    0.000000\n"
           "  -1   0   0   0   1   0   0   0  -1   -0.260000\n",
           "   2   1   2   0   1\nSYMM x,y,z +1\nSYMM -x,y,-z +1\n"},
          {Fe1_Line + Wave_Line,
           magnetic ? Magnetic_Fe1(1, 0)
                    : "Fe1  FE     0  0   0.12000   0.23000   0.31000   0.50000   1.00000    0    0\n"
                      "                          0.00      0.00      0.00      0.00      0.00\n"},
          {Vector_1, k + "      Propagation Vector  1\n"}};
}

struct Listed {
  std::array<int, 3> hkl{};
  int ivk = 0;
  double d = 0.0, f2 = 0.0;
};

// The reflections of the reflection file: h k l ivk Mult S.Factor 2T D Q F^2.
std::vector<Listed> Reflections(const fs::path& file) {
  std::vector<Listed> out;
  for (const std::string& line : qd2k_job::Lines(Bytes(file))) {
    std::istringstream in(line);
    Listed r;
    int mult = 0;
    double sf = 0.0, tt = 0.0, q = 0.0;
    if (in >> r.hkl[0] >> r.hkl[1] >> r.hkl[2] >> r.ivk >> mult >> sf >> tt >> r.d >> q >> r.f2)
      out.push_back(r);
  }
  return out;
}

class Modulated_Satellites : public ::testing::Test {
 public:
  fs::path dir;
  void SetUp() override {
    dir = qd2k_job::Fresh_Folder("qs-qd2k-modsat-");
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/modulated_third/modulated.dat", dir / "modulated.dat");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  // The example with the edits; the exit status.
  int Run(const Edits& edits) const {
    std::string pcr = Bytes(fs::path(QS_SOURCE_DIR) / "examples/modulated_third/modulated.pcr");
    for (const auto& [from, to] : edits) Replace(pcr, from, to);
    std::ofstream(dir / "modulated.pcr", std::ios::binary) << pcr;
    return qd2k_job::Run(dir, "modulated modulated.dat");
  }
  std::vector<Listed> Calculated(Edits edits) const {
    edits.insert(edits.begin(), Neutron_Calculation.begin(), Neutron_Calculation.end());
    EXPECT_EQ(Run(edits), 0) << Bytes(dir / "qd2k.screen");
    return Reflections(dir / "modulated.hkl");
  }
};

// The supercell's h1 h2 h3 -> F2.
std::map<std::array<int, 3>, double> Supercell_F2() {
  std::map<std::array<int, 3>, double> out;
  std::ifstream in(fs::path(QS_TEST_DATA) / "modulated_third_f2_cctbx.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::array<int, 3> h{};
    double f2 = 0.0;
    if (w >> h[0] >> h[1] >> h[2] >> f2) out[h] = f2;
  }
  return out;
}

// A form of the example and, per vector, its shift along a* in the
// supercell's indices (3 k), or none for a vector whose satellites are 0.
struct Form {
  const char* name;
  Edits edits;
  std::map<int, std::optional<int>> shift;
};

TEST_F(Modulated_Satellites, EveryVectorIsTheSupercells) {
  const std::map<std::array<int, 3>, double> want = Supercell_F2();
  ASSERT_GT(want.size(), 900u);
  const Form forms[] = {
      {"the example", {}, {{0, 0}, {1, 1}}},
      {"beside a vector of moments only", Vector_Of_Moments, {{0, 0}, {1, 1}, {2, std::nullopt}}},
      {"with the list completed by -k (Nvk -1)",
       {{"          0.000   1   5   0\n", "          0.000  -1   5   0\n"}},
       {{0, 0}, {1, 1}, {2, -1}}}};
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    std::map<int, int> compared;
    for (const Listed& r : Calculated(f.edits)) {
      ASSERT_TRUE(f.shift.count(r.ivk)) << r.ivk;
      const std::optional<int> shift = f.shift.at(r.ivk);
      ++compared[r.ivk];
      if (!shift) {
        EXPECT_EQ(r.f2, 0.0) << r.hkl[0] << " " << r.hkl[1] << " " << r.hkl[2];
        continue;
      }
      if (r.d < 1.2) continue;  // beyond the fixture
      const std::array<int, 3> h = {3 * r.hkl[0] + *shift, r.hkl[1], r.hkl[2]};
      ASSERT_TRUE(want.count(h)) << h[0] << " " << h[1] << " " << h[2];
      EXPECT_NEAR(r.f2, want.at(h), 2e-5 + 1e-5 * want.at(h)) << h[0] << " " << h[1] << " " << h[2];
    }
    for (const auto& [ivk, shift] : f.shift) EXPECT_GT(compared[ivk], 20) << ivk;
  }
}

TEST_F(Modulated_Satellites, WithoutWaveTheSatellitesOfMomentsAreZero) {
  for (const char* k : {"   0.5000000   0.0000000   0.0000000", "   0.3333333   0.0000000   0.0000000"}) {
    SCOPED_TRACE(k);
    const std::vector<Listed> nuclear = Calculated(Without_Wave(k, false));
    const std::vector<Listed> magnetic = Calculated(Without_Wave(k, true));
    ASSERT_EQ(magnetic.size(), nuclear.size());
    int satellites = 0;
    for (std::size_t i = 0; i < magnetic.size(); ++i) {
      EXPECT_EQ(magnetic[i].hkl, nuclear[i].hkl);
      EXPECT_EQ(magnetic[i].ivk, nuclear[i].ivk);
      EXPECT_NEAR(magnetic[i].f2, nuclear[i].f2, 1e-5) << i;
      if (magnetic[i].ivk != 0) {
        ++satellites;
        EXPECT_EQ(magnetic[i].f2, 0.0) << i;
      }
    }
    EXPECT_GT(satellites, 50);
  }
}

TEST_F(Modulated_Satellites, AWaveSwitchedOffIsAnUnmodulatedAtom) {
  const std::vector<Listed> still = Calculated(
      {{"   0.12000   0.08000  -0.10000", "   0.00000   0.00000   0.00000"}});
  const std::vector<Listed> off = Calculated(
      {{"   0.13000    1    1 <-DepPar", "   0.13000    0    1 <-DepPar"}});
  ASSERT_EQ(off.size(), still.size());
  for (std::size_t i = 0; i < off.size(); ++i) EXPECT_NEAR(off[i].f2, still[i].f2, 1e-5) << i;
}

TEST_F(Modulated_Satellites, AWaveOutsideThePhaseIsRefusedWithItsLine) {
  const struct {
    const char* ending;
    const char* message;
  } cases[] = {{"    2    1 <-DepPar", " Dep 2 of atom Fe1 outside 0..1 (DepMat 1). Phase:   1"},
               {"   -1    1 <-DepPar", " Dep -1 of atom Fe1 outside 0..1 (DepMat 1). Phase:   1"},
               {"    1    2 <-DepPar", " Dvek 2 of atom Fe1 outside 0..1 (Nvk 1). Phase:   1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    EXPECT_NE(Run({{"    1    1 <-DepPar", c.ending}}), 0);
    const std::string screen = Bytes(dir / "qd2k.screen");
    for (const std::string& want :
         {std::string(" Error reading the PCR file: modulated.pcr"), std::string(c.message),
          std::string(" => Please check your input file at line:     42 !")})
      EXPECT_NE(screen.find(want), std::string::npos) << want << "\n" << screen;
  }
}

}  // namespace
