// The end-of-run exports of the MnO example's magnetic phase: with Jdi -1
// the atom and moment file lists every Mn of the doubled cell at its
// position with its moment (one operator, no centre: the copies are the
// atoms themselves), and the viewer file of the phase is its magnetic
// block: the lattice named alone, the operator pair, one MATOM and one SKP
// line per atom with the moments of the control file.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/mno_magnetic";

struct Site {
  std::array<double, 3> x, m;
};

// The magnetic atoms of the example's control file: positions and moments.
std::vector<Site> Model(const std::string& pcr) {
  std::vector<Site> sites;
  for (const std::string& l : qd2k_job::Lines(pcr)) {
    Site s{};
    char label[8] = {}, type[8] = {};
    int mag = 0, vek = 0;
    double b = 0.0, occ = 0.0;
    if (l.rfind("Mn", 0) == 0 &&
        std::sscanf(l.c_str(), "%7s %7s %d %d %lf %lf %lf %lf %lf %lf %lf %lf", label, type, &mag, &vek,
                    &s.x[0], &s.x[1], &s.x[2], &b, &occ, &s.m[0], &s.m[1], &s.m[2]) == 12)
      sites.push_back(s);
  }
  return sites;
}

// The SKP lines of a magnetic block, one per site of the model, with the
// model's moments, each component multiplied by its factor; the block
// closes the file.
void Expect_Skp_Moments(const std::vector<std::string>& lines, const std::vector<Site>& model,
                        const std::array<double, 3>& factor) {
  std::size_t skp = 0;
  for (const std::string& l : lines) {
    if (l.rfind("SKP", 0) != 0) continue;
    ASSERT_LT(skp, model.size());
    double m[3] = {};
    int vek = 0, mag = 0;
    ASSERT_EQ(std::sscanf(l.c_str(), "SKP %d %d %lf %lf %lf", &vek, &mag, &m[0], &m[1], &m[2]), 5);
    for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(m[c], factor[c] * model[skp].m[c], 1e-4);
    ++skp;
  }
  EXPECT_EQ(skp, model.size());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "}");
}

TEST(MnO_Exports, AtomMomentAndViewerFilesOfTheMagneticPhase) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-mno-exports-");
  fs::copy_file(Example / "mno.dat", dir / "mno.dat");
  std::string pcr = Bytes(Example / "mno.pcr");
  const std::vector<Site> model = Model(pcr);
  ASSERT_EQ(model.size(), 8u);
  Replace(pcr, "\n   1   5   2   0", "\n   3   5   2   0");
  Replace(pcr, "   8   0   0 0.0 0.0 1.0   1   0  -1   0   0          0.000   0   5   0\n",
          "   8   0   0 0.0 0.0 1.0   1   0  -1   0   0          0.000   0   5   1\n"
          "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n   0  -1   0   0   0   0      0\n");
  std::ofstream(dir / "mno.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "mno mno.dat"), 0) << Bytes(dir / "qd2k.screen");

  const std::vector<std::string> atm = qd2k_job::Lines(Bytes(dir / "mno2.atm"));
  ASSERT_EQ(atm.size(), 5u + 2u * model.size()) << Bytes(dir / "mno2.atm");
  EXPECT_EQ(atm[0], "TITLE  Atom coordinates of phase no:  2");
  EXPECT_EQ(atm[2], "SPGR F -1                ");
  EXPECT_EQ(atm[3], "JBTV   1");
  EXPECT_EQ(atm[4], "VECK   0");
  for (std::size_t i = 0; i < model.size(); ++i) {
    SCOPED_TRACE(i);
    std::array<double, 3> x{}, m{}, im{};
    double b = 0.0, occ = 0.0, phase = 0.0;
    int vek = 0;
    char label[8] = {};
    ASSERT_EQ(std::sscanf(atm[5 + 2 * i].c_str(), "ATOM %7s %lf %lf %lf %lf %lf", label, &x[0], &x[1], &x[2],
                          &b, &occ),
              6);
    ASSERT_EQ(std::sscanf(atm[6 + 2 * i].c_str(), "MK_P %d %lf %lf %lf %lf %lf %lf %lf", &vek, &m[0], &m[1],
                          &m[2], &im[0], &im[1], &im[2], &phase),
              8);
    EXPECT_EQ(std::string(label), "Mn" + std::to_string(i + 1));
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(x[c], model[i].x[c], 1e-5);
      EXPECT_NEAR(m[c], model[i].m[c], 1e-3);
      EXPECT_EQ(im[c], 0.0);
    }
    EXPECT_EQ(vek, 1);
  }

  const std::string qst = Bytes(dir / "mno2.qst");
  EXPECT_NE(qst.find("SPACEG F 1\n"), std::string::npos);
  EXPECT_NE(
      qst.find(" \n{\nLATTICE F\nK     0.00000   0.00000   0.00000\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Mn1"),
      std::string::npos)
      << qst;
  Expect_Skp_Moments(qd2k_job::Lines(qst), model, {1.0, 1.0, 1.0});
  // The nuclear phase keeps its crystal viewer file.
  EXPECT_NE(Bytes(dir / "mno1.qst").find("\nATOM Mn  "), std::string::npos);
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

// The magnetic phase of the k = (1/2,1/2,1/2) description as a user model:
// one cone of modulus m and cone angle psi, its axis set by the angles of
// the atom, refined on the example's pattern. The atom and moment file and
// the viewer file give the same two components: the axial one of length
// m cos(psi) on the zero vector, and the rotating one of length m sin(psi)
// on k, both from the refined m.
TEST(MnO_Exports, UserModelConeInTheAtomAndViewerFiles) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-mno-cone-");
  fs::copy_file(Example / "mno.dat", dir / "mno.dat");
  std::string pcr = Bytes(fs::path(QS_TEST_DATA) / "mno_k_description.pcr");
  Replace(pcr, "   1   0   0 0.0 0.0 1.0   1   0  -1   0   0          0.000   1   5   0\n",
          "   1   0   0 0.0 0.0 1.0   5   0   0   0   0          0.000   1   5   1\n"
          "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n   0  -1   0   0   0   0      0\n");
  Replace(pcr, "!Nsym Cen Laue MagMat\n   1   1   1   1\n!\nSYMM  x,y,z\nMSYM  u,v,w,0.0\n", "");
  Replace(pcr,
          "Mn1    MMN2   1   1 0.00000 0.00000 0.00000 0.50000 1.00000  1.877942  1.877942 -3.755884\n"
          "                  0.00    0.00    0.00    0.00     0.00     51.00    51.00 -52.00\n"
          "    0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n",
          "Mn1    MMN2   1   1 0.00000 0.00000 0.00000 0.50000 1.00000  4.6      60.0      0.0\n"
          "                  0.00    0.00    0.00    0.00     0.00     51.00     0.00   0.00\n"
          "   35.264  45.000   0.000   0.000   0.000   0.000  0.00000\n");
  std::ofstream(dir / "mno.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "mno mno.dat"), 0) << Bytes(dir / "qd2k.screen");
  double m = 0.0, psi = 0.0;
  for (const std::string& l : qd2k_job::Lines(Bytes(dir / "mno.pcr"))) {
    char label[8] = {}, type[8] = {};
    int mag = 0, vek = 0;
    double x[5] = {};
    if (l.rfind("Mn1 ", 0) != 0) continue;
    ASSERT_EQ(std::sscanf(l.c_str(), "%7s %7s %d %d %lf %lf %lf %lf %lf %lf %lf", label, type, &mag, &vek,
                          &x[0], &x[1], &x[2], &x[3], &x[4], &m, &psi),
              11)
        << l;
  }
  ASSERT_GT(m, 0.0);
  EXPECT_DOUBLE_EQ(psi, 60.0);
  const double cos_psi = std::cos(psi * 3.14159265358979 / 180.0);
  const double sin_psi = std::sin(psi * 3.14159265358979 / 180.0);

  const std::vector<std::string> atm = qd2k_job::Lines(Bytes(dir / "mno2.atm"));
  ASSERT_EQ(atm.size(), 10u) << Bytes(dir / "mno2.atm");
  EXPECT_EQ(atm[4], "VECK   2");
  EXPECT_EQ(atm[5], "Vk_1   0.00000  0.00000  0.00000");
  EXPECT_EQ(atm[6], "Vk_2   0.50000  0.50000  0.50000");
  std::array<std::array<double, 7>, 2> mk{};
  for (std::size_t r = 0; r < 2; ++r) {
    int v = 0;
    auto& a = mk[r];
    ASSERT_EQ(std::sscanf(atm[8 + r].c_str(), "MK_P %d %lf %lf %lf %lf %lf %lf %lf", &v, &a[0], &a[1], &a[2],
                          &a[3], &a[4], &a[5], &a[6]),
              8);
    EXPECT_EQ(v, static_cast<int>(r + 1));
  }
  auto length = [](const std::array<double, 7>& a, std::size_t from) {
    return std::sqrt(a[from] * a[from] + a[from + 1] * a[from + 1] + a[from + 2] * a[from + 2]);
  };
  EXPECT_NEAR(length(mk[0], 0), m * cos_psi, 2e-3);
  EXPECT_NEAR(length(mk[1], 0), m * sin_psi, 2e-3);
  EXPECT_NEAR(length(mk[1], 3), m * sin_psi, 2e-3);
  // The viewer's two SKP lines carry the same components (F9.5 fields).
  std::size_t row = 0;
  for (const std::string& l : qd2k_job::Lines(Bytes(dir / "mno2.qst"))) {
    if (l.rfind("SKP", 0) != 0) continue;
    ASSERT_LT(row, 2u);
    for (std::size_t c = 0; c < 6; ++c)
      EXPECT_NEAR(std::stod(l.substr(18 + 9 * c + (c >= 3 ? 2 : 0), 9)), mk[row][c], 1e-3) << l;
    EXPECT_NEAR(std::stod(l.substr(76, 9)), mk[row][6], 1e-4) << l;
    ++row;
  }
  EXPECT_EQ(row, 2u);
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

// Two magnetic domains of the MnO magnetic phase, the second turned by 180
// degrees about c: one viewer file per domain, named with the phase and the
// domain, the first with the moments of the control file, the second with
// their x and y reversed.
TEST(MnO_Exports, ViewerFilesOfTheMagneticDomains) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-mno-domains-");
  fs::copy_file(Example / "mno.dat", dir / "mno.dat");
  std::string pcr = Bytes(Example / "mno.pcr");
  const std::vector<Site> model = Model(pcr);
  Replace(pcr, "MnO magnetic, the doubled cubic cell\n",
          "MnO magnetic, the doubled cubic cell\nCOMMANDS\nMAGDOM  u,v,w,0.0 : 0.5 0.0\n"
          "MAGDOM  -u,-v,w,0.0 : 0.5 0.0\nEND_COMMANDS\n");
  std::ofstream(dir / "mno.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "mno mno.dat"), 0) << Bytes(dir / "qd2k.screen");
  for (int domain = 1; domain <= 2; ++domain) {
    SCOPED_TRACE(domain);
    const std::vector<std::string> lines = qd2k_job::Lines(
        Bytes(dir / ("mno_ph2_dom" + std::to_string(domain) + ".qst")));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "!   FILE for QD_Studio: Magnetic Domain # " + std::to_string(domain));
    const double sign = domain == 1 ? 1.0 : -1.0;
    Expect_Skp_Moments(lines, model, {sign, sign, 1.0});
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
