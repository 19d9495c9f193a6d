// The PbSO4 example refined with SO4 as a rigid body (origin x and z and
// the tilt Theta refined) and anisotropic Pb, from a start moved by about
// 0.1 A and 3 degrees: the group returns to the atoms of the free-atom fit
// whose geometry it carries, within 0.02 A.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "qd2k_job.hpp"

namespace {

namespace fs = std::filesystem;
using qd2k_job::Atoms_Of;
using qd2k_job::Bytes;
using qd2k_job::Replace;

using Xyz = std::array<double, 3>;
constexpr Xyz Cell = {8.482, 5.398, 6.959};

std::string Fixed(const char* format, double v) {
  char b[32];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

TEST(PbSO4_Rigid_Body, GroupRefinesBackToTheFreeAtomFit) {
  // The free-atom fit of the example.
  std::string pcr;
  const fs::path free_dir = qd2k_job::Job_Folder("qs-qd2k-rigid-free-", pcr);
  std::ofstream(free_dir / "pbso4.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(free_dir, "pbso4 neutron.dat"), 0);
  const std::map<std::string, Xyz> fit = Atoms_Of(Bytes(free_dir / "pbso4.pcr"),
                                                  {"Pb", "S", "O1", "O2", "O3"});
  ASSERT_EQ(fit.size(), 5u);

  // SO4 as a group: S at the origin, the oxygens at the spherical
  // coordinates of the fit's geometry (Theta = Phi = Chi = 0).
  const fs::path dir = qd2k_job::Job_Folder("qs-qd2k-rigid-", pcr);
  const Xyz s = fit.at("S");
  std::string block =
      "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc\n"
      "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND\n";
  const Xyz pb = fit.at("Pb");
  // Pb anisotropic, its betas those of B = 1.4.
  block += "Pb     PB    " + Fixed("%9.5f", pb[0]) + Fixed("%9.5f", pb[1]) + Fixed("%9.5f", pb[2]) +
           "  0.00000  0.50000  2.00000  0.00000  0.00000   0\n";
  block += "               81.00     0.00    91.00     0.00     0.00     0.00\n";
  block += "    " + Fixed("%9.6f", 1.4 / (4 * Cell[0] * Cell[0])) +
           Fixed("%9.6f", 1.4 / (4 * Cell[1] * Cell[1])) + Fixed("%9.6f", 1.4 / (4 * Cell[2] * Cell[2])) +
           "  0.00000  0.00000  0.00000\n";
  block += "       101.00   111.00   121.00     0.00   131.00     0.00\n";
  block += "S1     S       0.00000  0.00000  0.00000  0.40000  0.50000  1.00000  0.05000  0.00000   0\n";
  block += "                0.00     0.00     0.00   141.00     0.00     0.00   151.00     0.00\n";
  block += "    0.00000  0.00000  0.00000" + Fixed("%9.5f", s[0] + 0.01) + "  0.25000" +
           Fixed("%9.5f", s[2] - 0.01) + "  0.00000  0.00000     0     0\n";
  block += "                0.00     0.00     0.00   161.00     0.00   171.00     0.00\n";
  const std::array<std::pair<const char*, const char*>, 3> oxygens = {
      std::pair{"S2", "O1"}, std::pair{"S3", "O2"}, std::pair{"S4", "O3"}};
  int code = 18;
  for (const auto& [label, free_label] : oxygens) {
    const Xyz o = fit.at(free_label);
    Xyz d{};
    for (int k = 0; k < 3; ++k) {
      double f = o[static_cast<std::size_t>(k)] - s[static_cast<std::size_t>(k)];
      f -= std::round(f);
      d[static_cast<std::size_t>(k)] = f * Cell[static_cast<std::size_t>(k)];
    }
    const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double occ = std::string(free_label) == "O3" ? 1.0 : 0.5;
    block += std::string(label) + "     O       0.00000  0.00000  0.00000  1.50000" + Fixed("%9.5f", occ) +
             "  0.00000  0.00000  0.00000   0\n";
    block += "                0.00     0.00     0.00" + Fixed("%9.2f", 10.0 * code + 1.0) +
             "     0.00     0.00     0.00     0.00\n";
    block += "   " + Fixed("%9.5f", r) + Fixed("%9.5f", std::acos(d[2] / r)) +
             Fixed("%9.5f", std::atan2(d[1], d[0])) + "  0.00000  0.00000  0.00000  0.00000  0.00000\n";
    block += "                0.00     0.00     0.00\n";
    ++code;
  }
  // The atom block of the example replaced; its profile codes renumbered
  // after the 20 atom parameters.
  const std::size_t from = pcr.find("!Atom   Typ");
  const std::size_t to = pcr.find("!-------> Profile Parameters");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  pcr.replace(from, to - from, block);
  Replace(pcr, "   5   0   0   0   0   0   0          0.0000   0   0",
          "   5   0   0   4   0   0   0          0.0000   0   0");
  Replace(pcr, "      31    !Number of refined parameters", "      28    !Number of refined parameters");
  Replace(pcr, "   241.00000   251.000", "   211.00000   221.000");
  Replace(pcr, "    261.000    271.000    281.000", "    231.000    241.000    251.000");
  Replace(pcr, "  291.00000  301.00000  311.00000", "  261.00000  271.00000  281.00000");
  Replace(pcr, " 15  0.10  1.00  1.00  1.00  1.00", " 20  0.10  1.00  1.00  1.00  1.00");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4 neutron.dat"), 0) << Bytes(dir / "qd2k.screen");

  const std::map<std::string, Xyz> got = Atoms_Of(Bytes(dir / "pbso4.pcr"), {"Pb", "S1", "S2", "S3", "S4"});
  ASSERT_EQ(got.size(), 5u);
  const std::map<std::string, std::string> same = {
      {"Pb", "Pb"}, {"S1", "S"}, {"S2", "O1"}, {"S3", "O2"}, {"S4", "O3"}};
  for (const auto& [label, free_label] : same) {
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) {
      double f = got.at(label)[static_cast<std::size_t>(k)] - fit.at(free_label)[static_cast<std::size_t>(k)];
      f -= std::round(f);
      d2 += f * f * Cell[static_cast<std::size_t>(k)] * Cell[static_cast<std::size_t>(k)];
    }
    EXPECT_LT(std::sqrt(d2), 0.02) << label;
  }
  // The listing carries the rigid-body and beta blocks of the cycles.
  const std::string out = Bytes(dir / "pbso4.out");
  EXPECT_NE(out.find(" Atom        r9       dr9       sr9"), std::string::npos);
  fs::remove_all(free_dir);
  fs::remove_all(dir);
}

}  // namespace
