// qd2k on the magnetic phase of the MnO example (examples/mno_magnetic: Jbt
// 1, its operators and magnetic matrices, the moments of the doubled cell)
// as integrated intensities, against the squared magnetic structure factors
// the powder run lists for the same reflections:
// - measured on a white beam, a Laue job of that phase alone lists for
//   every observation scale * Corr * F2 with the powder's F2, and the whole
//   intensity as its magnetic part; refined on those intensities from
//   moments 10 % too long, the moment comes back;
// - the Monte Carlo search (Cry 2) of the x of Mn1 over [0, 1) on the
//   powder's F2 as single-crystal intensities finds it at 0 (or 1).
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
using qd2k_job::Replace;
using qd2k_job::Words;

using Hkl = std::array<int, 3>;

// The number a word holds, or NAN.
double Number(const std::string& word) {
  std::istringstream in(word);
  double x = NAN;
  if (!(in >> x) || !in.eof()) return NAN;
  return x;
}

// h k l -> StrFactor^2 of the reflection lists of the listing after the
// head line of the phase.
std::map<Hkl, double> Powder_F2(const std::string& out, const std::string& phase_head) {
  std::map<Hkl, double> v;
  const std::size_t at = out.find(phase_head);
  if (at == std::string::npos) return v;
  for (const std::string& line : qd2k_job::Lines(out.substr(at))) {
    const std::vector<std::string> w = Words(line);
    if (w.size() != 15 || std::isnan(Number(w[2])) || std::isnan(Number(w[12]))) continue;
    v[{std::stoi(w[2]), std::stoi(w[3]), std::stoi(w[4])}] = Number(w[12]);
  }
  return v;
}

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/mno_magnetic";

class MnO_Magnetic_Intensities : public ::testing::Test {
 public:
  fs::path dir;
  std::string mno;
  std::map<Hkl, double> f2;
  // The powder calculation of the example's model.
  void SetUp() override {
    dir = qd2k_job::Fresh_Folder("qs-qd2k-mno-int-");
    mno = Bytes(Example / "mno.pcr");
    fs::copy_file(Example / "mno.dat", dir / "mno.dat");
    std::string powder = mno;
    Replace(powder, "\n 30  0.01", "\n  0  0.01");
    std::ofstream(dir / "mno.pcr", std::ios::binary) << powder;
    ASSERT_EQ(qd2k_job::Run(dir, "mno"), 0) << Bytes(dir / "qd2k.screen");
    f2 = Powder_F2(Bytes(dir / "mno.out"), " Pattern#  1 Phase No:   2");
    ASSERT_GT(f2.size(), 50u);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  // The magnetic phase of the example as a phase of integrated
  // intensities (Irf 4, More 1 with the line of the intensity data), its
  // codes cleared.
  std::string Magnetic_Phase() const {
    const std::size_t from = mno.find("MnO magnetic, the doubled cubic cell");
    const std::size_t to = mno.find("!-------> Profile Parameters", from);
    EXPECT_TRUE(from != std::string::npos && to != std::string::npos);
    std::string phase = mno.substr(from, to - from);
    Replace(phase, "   8   0   0 0.0 0.0 1.0   1   0  -1   0   0          0.000   0   5   0\n",
            "   8   0   0 0.0 0.0 1.0   1   4  -1   0   0          0.000   0   0   1\n"
            "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
            "   0   0   0   0   0   0  1.0000 0.0000 0.0000 0.0000    1       0       0       0\n");
    for (const char* code : {"-52.00", "-51.00", " 52.00", " 51.00"})
      for (std::size_t at = phase.find(code); at != std::string::npos; at = phase.find(code))
        phase.replace(at, 6, "  0.00");
    return phase;
  }
  // The scale (not refined), extinction and cell blocks of the phase.
  static std::string Intensity_Blocks(const std::string& scale) {
    return "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6\n"
           "      " +
           scale +
           "      0.0000      0.0000      0.0000      0.0000      0.0000\n"
           "        0.00        0.00        0.00        0.00        0.00        0.00\n"
           "! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model\n"
           "     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   1\n"
           "       0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
           "   8.890000   8.890000   8.890000  90.000000  90.000000  90.000000\n"
           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
           "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
           "        0.00        0.00        0.00        0.00        0.00\n";
  }
};

TEST_F(MnO_Magnetic_Intensities, LaueIntensitiesTakeThePowderMagneticStructureFactors) {
  // The Laue layout of the white-beam example, one set of observations,
  // nothing refined; the magnetic phase with its codes cleared and its
  // intensity blocks.
  std::string laue = Bytes(fs::path(QS_SOURCE_DIR) / "examples/pbso4_laue/pbso4_laue.pcr");
  laue.erase(laue.find("!-------------------------------------------------------------------------------"));
  Replace(laue, "         2         1         0         1          0.08000",
          "         1         1         0         1          0.08000");
  Replace(laue, "     laue_a.hkl\n     laue_b.hkl\n", "     mno.hkl\n");
  Replace(laue, "VARY flux_2 eff_1\n", "");
  Replace(laue, "       7    !Number", "       0    !Number");
  laue += "!\n" + Magnetic_Phase() + Intensity_Blocks("2.5000");
  std::ofstream(dir / "laue.pcr", std::ios::binary) << laue;
  // Magnetic reflections of the doubled cell (odd indices) and some without
  // intensity, at 1 A and a detector angle of 10 degrees.
  const std::vector<Hkl> observed = {{1, 1, 1},  {1, 1, -1}, {3, 1, 1}, {1, -3, 1},
                                     {3, 3, -3}, {5, 1, 1},  {1, 1, 3}, {-1, 3, -1}};
  std::ofstream hkl(dir / "mno.hkl", std::ios::binary);
  hkl << "! MnO magnetic reflections\n!   h   k   l      Iobs      Sigma   X1   d   X3   Nu   Lambda  X6  X7\n";
  for (const Hkl& h : observed) {
    const double d = 8.89 / std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    hkl << h[0] << ' ' << h[1] << ' ' << h[2] << " 10.0 1.0 0.0 " << d << " 0.0 10.0 1.0 0.0 0.0\n";
  }
  hkl.close();
  ASSERT_EQ(qd2k_job::Run(dir, "laue"), 0) << Bytes(dir / "qd2k.screen");
  const std::string out = Bytes(dir / "laue.out");
  const std::size_t list = out.rfind("   h   k   l ivk   cod      Iobs         Ical       Ical(mag)");
  ASSERT_NE(list, std::string::npos);
  std::size_t seen = 0, magnetic = 0;
  std::ostringstream calculated;  // the observations at their calculated intensities
  calculated
      << "! MnO magnetic reflections\n!   h   k   l      Iobs      Sigma   X1   d   X3   Nu   Lambda  X6  X7\n";
  for (const std::string& line : qd2k_job::Lines(out.substr(list))) {
    const std::vector<std::string> w = Words(line);
    if (w.size() < 11 || std::isnan(Number(w[0])) || std::isnan(Number(w[6]))) {
      if (seen > 0) break;
      continue;
    }
    const Hkl h{std::stoi(w[0]), std::stoi(w[1]), std::stoi(w[2])};
    const Hkl opposite{-h[0], -h[1], -h[2]};
    const double ical = Number(w[6]), imag = Number(w[7]), corr = Number(w[9]);
    ASSERT_TRUE(f2.count(h) || f2.count(opposite)) << line;
    const double want = f2.count(h) ? f2.at(h) : f2.at(opposite);
    EXPECT_NEAR(ical / (2.5 * corr), want, 1e-4 * want + 1e-3) << line;
    EXPECT_NEAR(imag, ical, 1e-6 * ical) << line;
    ++seen;
    magnetic += want > 1.0 ? 1 : 0;
    const double d = 8.89 / std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    calculated << h[0] << ' ' << h[1] << ' ' << h[2] << ' ' << ical << ' ' << std::max(0.01 * ical, 1.0)
               << " 0.0 " << d << " 0.0 10.0 1.0 0.0 0.0\n";
  }
  EXPECT_EQ(seen, observed.size());
  EXPECT_GE(magnetic, 3u);

  // Refined on its calculated intensities from moments 10 % too long (Rx,
  // Ry and Rz of every atom tied to one parameter), the moment comes back.
  std::ofstream(dir / "mno.hkl", std::ios::binary) << calculated.str();
  std::string refine = laue;
  Replace(refine, "       0    !Number", "       1    !Number");
  std::string phase = mno.substr(mno.find("MnO magnetic, the doubled cubic cell"));
  phase.erase(phase.find("!-------> Profile Parameters"));
  Replace(phase, "   8   0   0 0.0 0.0 1.0   1   0  -1   0   0          0.000   0   5   0",
          "   8   0   0 0.0 0.0 1.0   1   4  -1   0   0          0.000   0   0   0");
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"51.00", "11.00"}, {"52.00", "12.00"}, {"1.877942", "2.065736"}, {"3.755884", "4.131472"}})
    for (std::size_t at = phase.find(from); at != std::string::npos; at = phase.find(from, at + to.size()))
      phase.replace(at, from.size(), to);
  const std::size_t a = refine.find("MnO magnetic, the doubled cubic cell");
  const std::size_t b = refine.find("!   Sc1", a);
  ASSERT_TRUE(a != std::string::npos && b != std::string::npos);
  refine.replace(a, b - a, phase);
  std::ofstream(dir / "laue.pcr", std::ios::binary) << refine;
  ASSERT_EQ(qd2k_job::Run(dir, "laue"), 0) << Bytes(dir / "qd2k.screen");
  const auto refined = qd2k_job::Final_Parameters(dir / "laue.out");
  ASSERT_EQ(refined.count("Rx_Mn1"), 1u);
  EXPECT_NEAR(refined.at("Rx_Mn1").value, 1.877942, 2e-3);
}

TEST_F(MnO_Magnetic_Intensities, MonteCarloSearchFindsTheManganese) {
  // The single-crystal search layout: Nre 1, Cry 2; Mn1's x boxed.
  std::string mc = Bytes(fs::path(QS_SOURCE_DIR) / "refinement/global_search/tests/data/pbso4_mc.pcr");
  mc.erase(mc.find("!-------------------------------------------------------------------------------"));
  Replace(mc, "   0   0   0   0   0   0   0   0   0   0   2   2   0   0   0   0",
          "   0   0   0   0   0   0   0   0   0   0   1   2   0   0   0   0");
  Replace(mc, "       2    !Number", "       1    !Number");
  std::string phase = Magnetic_Phase();
  Replace(phase, "-3.755884\n                  0.00", "-3.755884\n                 11.00");
  mc += "!\n" + phase + Intensity_Blocks("1.0000") +
        "! Limits for selected parameters :\n"
        "   1      0.0000      1.0000      0.0000   0  X_Mn1\n"
        "! Nconfg   Nsolu  Num_Ref  Nscalef\n"
        "    2000       3       0       1\n";
  std::ofstream(dir / "job.pcr", std::ios::binary) << mc;
  std::ofstream in(dir / "job.int", std::ios::binary);
  in << "! MnO magnetic F2\n(3i4,2f14.4,i4,3f8.4)\n  2.4000 0 0\n";
  for (const auto& [h, v] : f2) {
    char line[128];
    std::snprintf(line, sizeof line, "%4d%4d%4d%14.4f%14.4f%4d%8.4f%8.4f%8.4f\n", h[0], h[1], h[2], v,
                  std::max(0.01 * v, 0.1), 1, 0.0, 0.0, 0.0);
    in << line;
  }
  in.close();
  ASSERT_EQ(qd2k_job::Run(dir, "job"), 0) << Bytes(dir / "qd2k.screen");
  // The control file is rewritten with the best configuration.
  const auto atoms = qd2k_job::Atoms_Of(Bytes(dir / "job.pcr"), {"Mn1"});
  ASSERT_EQ(atoms.count("Mn1"), 1u);
  const double x = atoms.at("Mn1")[0];
  EXPECT_LT(std::min(std::abs(x), std::abs(1.0 - x)), 0.01) << x;
  const std::string out = Bytes(dir / "job.out");
  const double rf2 = qd2k_job::Value_After(out, " Sol#: 1 RF2=");
  EXPECT_LT(rf2, 0.5);
}

}  // namespace
