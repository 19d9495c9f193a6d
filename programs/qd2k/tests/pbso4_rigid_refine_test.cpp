// The PbSO4 example with SO4 as a Z-matrix molecule and as a TLS group:
// the neutron pattern of each model calculated by qd2k, exact and with
// seeded Poisson noise, refined from a start 5 degrees off in the
// orientation (and the torsion, or with the tensors 30% low) and 0.005 off
// in the centre. The refined values come back to the model (within three
// standard deviations from the noisy pattern), and the rewritten control
// file places the oxygens where the refined values put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace {

namespace fs = std::filesystem;
using qd2k_job::Bytes;
using qd2k_job::Estimate;
using qd2k_job::Replace;

std::string Fixed(const char* format, double v) {
  char b[32];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

std::string F(double v) { return Fixed("%9.5f", v); }

// The atom block header and Pb, anisotropic with the betas of B = 1.4.
std::string Pb_Block() {
  std::string block =
      "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc\n"
      "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND\n";
  block += "Pb     PB      0.18800  0.25000  0.16700  0.00000  0.50000  2.00000  0.00000  0.00000   0\n";
  block += "                0.00     0.00     0.00     0.00     0.00     0.00\n";
  block += "    " + Fixed("%9.6f", 1.4 / (4 * 8.482 * 8.482)) + Fixed("%9.6f", 1.4 / (4 * 5.398 * 5.398)) +
           Fixed("%9.6f", 1.4 / (4 * 6.959 * 6.959)) + "  0.00000  0.00000  0.00000\n";
  block += "         0.00     0.00     0.00     0.00     0.00     0.00\n";
  return block;
}

// The example's control file with the atom block of a rigid-body phase,
// nref refined parameters (the scale the last of them, every other profile
// code off), furth further lines of the phase after its block, for job 1
// (refinement) or 3 (calculation) on the data file.
std::string Control(std::string pcr, const std::string& block, int nref, const std::string& further, int job,
                    const std::string& data) {
  const std::size_t from = pcr.find("!Atom   Typ");
  const std::size_t to = pcr.find("!-------> Profile Parameters");
  EXPECT_NE(from, std::string::npos);
  EXPECT_NE(to, std::string::npos);
  pcr.replace(from, to - from, block);
  Replace(pcr, "\n   1   5   0   0", "\n   " + std::to_string(job) + "   5   0   0");
  Replace(pcr, "\nneutron.dat\n", "\n" + data + "\n");
  const int nfurth = static_cast<int>(std::count(further.begin(), further.end(), '\n'));
  Replace(pcr, "   5   0   0   0   0   0   0          0.0000   0   0",
          "   5   0   0   4   0   0" + Fixed("%4.0f", nfurth) + "          0.0000   0   0");
  Replace(pcr, " 15  0.10  1.00  1.00  1.00  1.00", " 30  0.01  1.00  1.00  1.00  1.00");
  Replace(pcr, "      31    !Number of refined parameters",
          Fixed("%8.0f", nref) + "    !Number of refined parameters");
  Replace(pcr, "  0.00000   11.0  0.00000", "  0.00000    0.0  0.00000");
  Replace(pcr, "       21.00       31.00       41.00       51.00       61.00       71.00",
          "        0.00        0.00        0.00        0.00        0.00        0.00");
  Replace(pcr, "   241.00000   251.000", Fixed("%12.5f", 10.0 * nref + 1.0) + "     0.000");
  Replace(pcr, "    261.000    271.000    281.000", "      0.000      0.000      0.000");
  Replace(pcr, "  291.00000  301.00000  311.00000", "    0.00000    0.00000    0.00000");
  if (!further.empty()) pcr += "! TLS parameters: \n" + further;
  return pcr;
}

// A model's control file: for a job and a data file.
using Model_Control = std::function<std::string(int job, const std::string& data)>;

// The model's pattern calculated, then refined from the start, exact and
// noisy: the refined values against the expected ones by name (the scale
// 1.5 included), the oxygens S2-S4 of the rewritten control file against
// those of the calculation.
void Refine_Back(const fs::path& dir, const Model_Control& model, const Model_Control& start,
                 std::map<std::string, double> expected) {
  expected["Scale_ph1_pat1"] = 1.5;
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << model(3, "neutron.dat");
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4 neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<double> exact = qd2k_job::Calculated_Column(Bytes(dir / "pbso4.prf"));
  ASSERT_EQ(exact.size(), 2920u);
  const std::vector<std::string> oxygens = {"S2", "S3", "S4"};
  const std::map<std::string, std::array<double, 3>> truth = qd2k_job::Atoms_Of(Bytes(dir / "pbso4.pcr"),
                                                                                oxygens);
  ASSERT_EQ(truth.size(), 3u);
  std::mt19937 engine(20261220);
  std::vector<double> noisy;
  for (double v : exact) noisy.push_back(static_cast<double>(std::poisson_distribution<int>(v)(engine)));
  for (const auto& [name, y] :
       std::vector<std::pair<std::string, std::vector<double>>>{{"exact", exact}, {"noisy", noisy}}) {
    {
      std::ofstream out(dir / "synthetic.dat");
      out << "10.000 0.050 155.95 PbSO4 with a rigid-body SO4, calculated\n";
      for (std::size_t i = 0; i < y.size(); ++i) out << Fixed(" %10.2f", y[i]) << (i % 10 == 9 ? "\n" : "");
      out << "\n";
    }
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << start(1, "synthetic.dat");
    ASSERT_EQ(qd2k_job::Run(dir, "pbso4 synthetic.dat"), 0) << Bytes(dir / "qd2k.screen");
    const std::map<std::string, Estimate> got = qd2k_job::Final_Parameters(dir / "pbso4.out");
    std::ostringstream all;
    for (const auto& [n, e] : got) all << n << " " << e.value << " +/- " << e.sigma << "\n";
    ASSERT_EQ(got.size(), expected.size()) << name << "\n" << all.str();
    for (const auto& [n, v] : expected) {
      ASSERT_EQ(got.count(n), 1u) << n << "\n" << all.str();
      const Estimate& e = got.at(n);
      EXPECT_GT(e.sigma, 0.0) << name << " " << n;
      if (name == "exact")
        EXPECT_NEAR(e.value, v, 0.02 * e.sigma) << n;
      else
        EXPECT_LE(std::abs(e.value - v), 3.0 * e.sigma) << n << " " << e.value << " +/- " << e.sigma;
    }
    const std::map<std::string, std::array<double, 3>> now = qd2k_job::Atoms_Of(Bytes(dir / "pbso4.pcr"),
                                                                                oxygens);
    for (const auto& [l, x] : truth)
      for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(now.at(l)[k], x[k], name == "exact" ? 2e-4 : 2e-3) << name << " " << l;
  }
}

constexpr double Five_Degrees = 5.0 * 3.14159265358979 / 180.0;

// SO4 as a Z-matrix molecule: S, then O1 by its distance, O2 by distance
// and bond angle, O3 by distance, bond angle and torsion, the geometry of
// the example's atoms. Chi turns the molecule in the mirror plane that
// holds S, O1 and O2 (the tilts Theta and Phi, which move them off it, are
// kept): the centre x and z, Chi and the torsion are refined. The angles
// are given in radians, or with DEG 1 in degrees, as the listings give them.
struct Molecule {
  double xo = 0.063, zo = 0.684;  // centre (the S atom), y on the mirror at 1/4
  double theta = 1.5707963, phi = -1.5707963, chi = -1.1305404;
  double tau = 2.1109760;  // torsion of O3 about O1-S against O2
  bool degrees = false;
  // An angle of the model in the unit of the control file.
  double Angle(double radians) const { return degrees ? radians * 180.0 / 3.14159265358979 : radians; }
  // The angle as the control file gives it (degrees take a wider field).
  std::string Field(double radians) const { return degrees ? Fixed(" %9.4f", Angle(radians)) : F(radians); }
};

std::string Molecule_Block(const Molecule& m) {
  std::string block = Pb_Block();
  auto angle = [&m](double radians) { return m.Field(radians); };
  block += "S1     S       0.00000  0.25000  0.00000  0.40000  0.50000  4.00000" + angle(m.theta) +
           angle(m.phi) + "   0\n";
  block += "                0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  block += "    0.00000  0.00000  0.00000" + F(m.xo) + "  0.25000" + F(m.zo) + angle(m.chi) +
           "  0.00000     " + (m.degrees ? "1" : "0") + "     0\n";
  block += "                0.00     0.00     0.00    11.00     0.00    21.00    31.00\n";
  struct Member {
    const char* label;
    double b, occ;
    std::array<int, 3> refs;
    std::array<double, 3> z;
  };
  const std::array<Member, 3> members = {Member{"S2", 1.9, 0.5, {1, 0, 0}, {1.4532921, 0.0, 0.0}},
                                         Member{"S3", 1.4, 0.5, {1, 2, 0}, {1.4823722, 1.9779529, 0.0}},
                                         Member{"S4", 1.2, 1.0, {1, 2, 3}, {1.4929890, 1.9185798, m.tau}}};
  for (const Member& a : members) {
    block += std::string(a.label) + "     O       0.00000  0.00000  0.00000" + F(a.b) + F(a.occ) +
             F(a.refs[0]) + F(a.refs[1]) + F(a.refs[2]) + "   0\n";
    block += "                0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
    block += "   " + F(a.z[0]) + m.Field(a.z[1]) + m.Field(a.z[2]) +
             "  0.00000  0.00000  0.00000  0.00000  0.00000\n";
    block += std::string("                0.00     0.00") + (a.refs[2] != 0 ? "    41.00" : "     0.00") +
             "\n";
  }
  return block;
}

// The molecule refined back, its angles given in radians or in degrees: the
// final list gives the refined values in the unit of the control file.
void Refine_Molecule_Back(bool degrees) {
  std::string example;
  const fs::path dir = qd2k_job::Job_Folder("qs-qd2k-zmatrix-", example);
  Molecule model;
  model.degrees = degrees;
  Molecule start = model;
  start.xo += 0.005;
  start.zo -= 0.005;
  start.chi -= Five_Degrees;
  start.tau += Five_Degrees;
  const auto control = [&](const Molecule& m) {
    return [&example, m](int job, const std::string& data) {
      return Control(example, Molecule_Block(m), 5, "", job, data);
    };
  };
  Refine_Back(dir, control(model), control(start),
              {{"X_RGB_S1_ph1", model.xo},
               {"Z_RGB_S1_ph1", model.zo},
               {"ChRGB_S1_ph1", model.Angle(model.chi)},
               {"PhiIn_S4_ph1", model.Angle(model.tau)}});
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

TEST(PbSO4_Rigid_Refine_Back, ZmatrixMolecule) { Refine_Molecule_Back(false); }

TEST(PbSO4_Rigid_Refine_Back, ZmatrixMoleculeInDegrees) { Refine_Molecule_Back(true); }

// SO4 as a TLS group about S with the oxygens at the spherical coordinates
// of the example's geometry, the atoms without B of their own: the centre x
// and z, the tilt Theta about the mirror normal and the diagonals of T and
// L are refined.
struct Tls_Group {
  double xo = 0.063, zo = 0.684, theta = 0.0;
  std::array<double, 3> t = {0.010, 0.016, 0.012};  // A^2
  std::array<double, 3> l = {0.004, 0.006, 0.005};  // rad^2
};

std::string Tls_Block(const Tls_Group& g) {
  std::string block = Pb_Block();
  block += "S1     S       0.00000  0.25000  0.00000  0.00000  0.50000  5.00000" + F(g.theta) +
           "  0.00000   0\n";
  block += "                0.00     0.00     0.00     0.00     0.00     0.00    31.00     0.00\n";
  block += "    0.00000  0.00000  0.00000" + F(g.xo) + "  0.25000" + F(g.zo) +
           "  0.00000  0.00000     0     0\n";
  block += "                0.00     0.00     0.00    11.00     0.00    21.00     0.00\n";
  const std::array<double, 3> cell = {8.482, 5.398, 6.959}, s = {0.063, 0.25, 0.684};
  const std::array<std::pair<const char*, std::array<double, 4>>, 3> oxygens = {
      std::pair{"S2", std::array<double, 4>{0.908, 0.25, 0.595, 0.5}},
      std::pair{"S3", std::array<double, 4>{0.194, 0.25, 0.543, 0.5}},
      std::pair{"S4", std::array<double, 4>{0.081, 0.027, 0.809, 1.0}}};
  for (const auto& [label, o] : oxygens) {
    std::array<double, 3> d{};
    for (std::size_t k = 0; k < 3; ++k) {
      double f = o[k] - s[k];
      f -= std::round(f);
      d[k] = f * cell[k];
    }
    const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    block += std::string(label) + "     O       0.00000  0.00000  0.00000  0.00000" + F(o[3]) +
             "  0.00000  0.00000  0.00000   0\n";
    block += "                0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
    block += "   " + F(r) + F(std::acos(d[2] / r)) + F(std::atan2(d[1], d[0])) +
             "  0.00000  0.00000  0.00000  0.00000  0.00000\n";
    block += "                0.00     0.00     0.00\n";
  }
  return block;
}

// The 21 tensor lines: T and L diagonal (refined as parameters 4-9), S 0.
std::string Tls_Lines(const Tls_Group& g) {
  const char* names[21] = {"T11", "T22", "T33", "T12", "T13", "T23", "L11", "L22", "L33", "L12", "L13",
                           "L23", "S11", "S22", "S33", "S12", "S13", "S23", "S21", "S31", "S32"};
  std::string lines;
  for (int i = 0; i < 21; ++i) {
    double v = 0.0, code = 0.0;
    if (i < 3) v = g.t[static_cast<std::size_t>(i)], code = 10.0 * (4 + i) + 1.0;
    if (i >= 6 && i < 9) v = g.l[static_cast<std::size_t>(i - 6)], code = 10.0 * (1 + i) + 1.0;
    lines += std::string(names[i]) + "      ";
    lines += Fixed("%14.6f", v) + Fixed("%14.2f", code) + "\n";
  }
  return lines;
}

TEST(PbSO4_Rigid_Refine_Back, TlsGroup) {
  std::string example;
  const fs::path dir = qd2k_job::Job_Folder("qs-qd2k-tls-", example);
  const Tls_Group model;
  Tls_Group start = model;
  start.xo += 0.005;
  start.zo -= 0.005;
  start.theta += Five_Degrees;
  for (double& v : start.t) v *= 0.7;
  for (double& v : start.l) v *= 0.7;
  const auto control = [&](const Tls_Group& g) {
    return [&example, g](int job, const std::string& data) {
      return Control(example, Tls_Block(g), 10, Tls_Lines(g), job, data);
    };
  };
  Refine_Back(dir, control(model), control(start),
              {{"X_RGB_S1_ph1", model.xo},
               {"Z_RGB_S1_ph1", model.zo},
               {"ThRGB_S1_ph1", model.theta},
               {"T11_ph1_pat1", model.t[0]},
               {"T22_ph1_pat1", model.t[1]},
               {"T33_ph1_pat1", model.t[2]},
               {"L11_ph1_pat1", model.l[0]},
               {"L22_ph1_pat1", model.l[1]},
               {"L33_ph1_pat1", model.l[2]}});
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
