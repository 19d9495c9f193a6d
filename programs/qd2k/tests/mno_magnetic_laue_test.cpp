// qd2k on the magnetic phase of the MnO example (examples/mno_magnetic: Jbt
// 1, its operators and magnetic matrices, the moments of the doubled cell)
// measured on a white beam: a Laue job of that phase alone lists, for every
// observation, the calculated intensity scale * Corr * F2 with F2 the
// squared magnetic structure factor the powder run lists for the same
// reflection, and the whole intensity as its magnetic part.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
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

TEST(MnO_Magnetic_Laue, LaueIntensitiesTakeThePowderMagneticStructureFactors) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-mno-laue-");
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples/mno_magnetic";
  const std::string mno = Bytes(example / "mno.pcr");
  // The powder calculation of the example's model.
  fs::copy_file(example / "mno.dat", dir / "mno.dat");
  std::string powder = mno;
  Replace(powder, "\n 30  0.01", "\n  0  0.01");
  std::ofstream(dir / "mno.pcr", std::ios::binary) << powder;
  ASSERT_EQ(qd2k_job::Run(dir, "mno"), 0) << Bytes(dir / "qd2k.screen");
  const std::map<Hkl, double> f2 = Powder_F2(Bytes(dir / "mno.out"), " Pattern#  1 Phase No:   2");
  ASSERT_GT(f2.size(), 50u);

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
  const std::size_t from = mno.find("MnO magnetic, the doubled cubic cell");
  const std::size_t to = mno.find("!-------> Profile Parameters", from);
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
  std::string phase = mno.substr(from, to - from);
  Replace(phase, "   8   0   0 0.0 0.0 1.0   1   0  -1   0   0          0.000   0   5   0",
          "   8   0   0 0.0 0.0 1.0   1   4  -1   0   0          0.000   0   0   0");
  for (const char* code : {"-52.00", "-51.00", " 52.00", " 51.00"})
    for (std::size_t at = phase.find(code); at != std::string::npos; at = phase.find(code))
      phase.replace(at, 6, "  0.00");
  laue += "!\n" + phase +
          "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6\n"
          "      2.5000      0.0000      0.0000      0.0000      0.0000      0.0000\n"
          "        0.00        0.00        0.00        0.00        0.00        0.00\n"
          "! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model\n"
          "     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   1\n"
          "       0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
          "   8.890000   8.890000   8.890000  90.000000  90.000000  90.000000\n"
          "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
          "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
          "        0.00        0.00        0.00        0.00        0.00\n";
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
  }
  EXPECT_EQ(seen, observed.size());
  EXPECT_GE(magnetic, 3u);
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
