// Values of the control and data files that the run keeps reach the
// kernels and listings that use them, on jobs made from the PbSO4 neutron
// example (pbso4_single.pcr):
// - the azimuth steps of March-Dollase-Wright (Nor 3): the CORR of every
//   reflection is the multi-axial formula with the steps the file gives
//   (0 read as 20), the listing gives the steps, and a count below 0 is
//   refused naming the line;
// - the five parameters of a special reflection lie in the slots after the
//   phase's further parameters: its shift and its D-HG^2 move and widen its
//   peak by the values of the file, and no other reflection changes;
// - weighting mode 1 (Iwg 1) scales the model's variances by the counting
//   statistics of the data file: variances four times the counts give a
//   fourth of the chi2.
#include <gtest/gtest.h>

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
using qd2k_job::Replace;
using qd2k_job::Words;

constexpr double Lambda = 1.909;                            // of the example
constexpr std::array<double, 3> Cell{8.482, 5.398, 6.959};  // P n m a
constexpr double Pi = 3.14159265358979323846;

const char* const Job_Line = "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
const char* const Pref_Lines =
    "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
    "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
    "     0.00     0.00     0.00     0.00     0.00     0.00\n";

// The example's control file with the job line's Job, Nor and Iwg set.
std::string Example(int job, int nor, int iwg) {
  std::string pcr = Bytes(fs::path(QS_SOURCE_DIR) / "examples/pbso4/pbso4_single.pcr");
  char line[128];
  std::snprintf(line, sizeof line,
                "%4d   5   1   0   0   0%4d   0%4d   0   0   0   0   0   0   0   0   0   0", job, nor, iwg);
  Replace(pcr, Job_Line, line);
  return pcr;
}

struct Reflection {
  std::array<int, 3> hkl{};
  double two_theta = 0, fwhm = 0, d = 0, corr = 0;
};

// The rows of the first reflection table of the listing (its pages each
// under their column line, the rows numbered from 1 on).
std::vector<Reflection> Reflections(const std::string& out) {
  std::vector<Reflection> v;
  bool table = false;
  for (const std::string& line : Lines(out)) {
    if (line.find("StrFactor^2    d-hkl       CORR") != std::string::npos) table = true;
    const std::vector<std::string> w = Words(line);
    if (!table || w.size() != 15 || line.find("CORR") != std::string::npos) continue;
    if (w[0] != std::to_string(v.size() + 1)) break;  // the next table
    v.push_back({{std::stoi(w[2]), std::stoi(w[3]), std::stoi(w[4])},
                 std::stod(w[8]),
                 std::stod(w[6]),
                 std::stod(w[13]),
                 std::stod(w[14])});
  }
  return v;
}

class Values_From_File : public ::testing::Test {
 public:
  fs::path dir;
  void SetUp() override {
    dir = qd2k_job::Fresh_Folder("qs-qd2k-file-values-");
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4/neutron.dat", dir / "neutron.dat");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  int Run(const std::string& pcr, const std::string& data = "neutron.dat") {
    std::ofstream(dir / "job.pcr", std::ios::binary) << pcr;
    return qd2k_job::Run(dir, "job " + data);
  }
};

// One axis of the multi-axial model: its direction (hkl), ratio r and
// fraction.
struct Axis {
  std::array<double, 3> p;
  double r, f;
};

// G of the multi-axial March-Dollase-Wright model for the reflection: for
// each axis the mean over the 8 equivalents (+-h, +-k, +-l of m m m) of the
// mean over the azimuths phi_t = t 2 pi / n of (r^2 c + |1 - c| / r)^(-3/2),
// c = P sin^2(theta) + |1 - P| cos^2(theta) sin^2(phi_t), P the squared
// cosine of the angle between the equivalent and the axis in the metric of
// the cell; the fractions weigh the axes.
double Wright_G(const Reflection& r, const std::vector<Axis>& axes, int steps) {
  auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    double s = 0;
    for (std::size_t i = 0; i < 3; ++i) s += a[i] * b[i] / (Cell[i] * Cell[i]);
    return s;
  };
  const double sin_t = Lambda / (2.0 * r.d), s2 = sin_t * sin_t;
  double g = 0;
  for (const Axis& a : axes) {
    double m = 0;
    for (int signs = 0; signs < 8; ++signs) {
      std::array<double, 3> e{};
      for (std::size_t i = 0; i < 3; ++i) e[i] = ((signs >> i) & 1 ? -1.0 : 1.0) * r.hkl[i];
      const double pk = dot(e, a.p) * dot(e, a.p) / (dot(e, e) * dot(a.p, a.p));
      double t_sum = 0;
      for (int t = 1; t <= steps; ++t) {
        const double sp = std::sin(t * 2.0 * Pi / steps);
        const double c = pk * s2 + std::abs(1.0 - pk) * std::abs(1.0 - s2) * sp * sp;
        t_sum += std::pow(a.r * a.r * c + std::abs(1.0 - c) / a.r, -1.5);
      }
      m += t_sum / steps;
    }
    g += a.f * m / 8.0;
  }
  return g;
}

TEST_F(Values_From_File, MarchDollaseWrightIntegratesOverTheStepsOfTheFile) {
  const std::vector<Axis> axes = {{{1, 0, 1}, 0.7, 0.6}, {{0, 1, 0}, 1.3, 0.4}};
  struct Case {
    const char* steps;  // as the file gives them
    int used;           // the steps the model integrates over; 0: refused
  };
  for (const Case& c : {Case{"12", 12}, Case{"3", 3}, Case{"0", 20}, Case{"-4", 0}}) {
    SCOPED_TRACE(c.steps);
    std::string pcr = Example(3, 3, 0);
    Replace(pcr, Pref_Lines,
            std::string(Pref_Lines) + "     2" + std::string(6 - std::string(c.steps).size(), ' ') + c.steps +
                "\n"
                "   1.00  0.00  1.00      0.7000    0.000      0.6000    0.000\n"
                "   0.00  1.00  0.00      1.3000    0.000      0.4000    0.000\n");
    const int rc = Run(pcr);
    const std::string screen = Bytes(dir / "qd2k.screen");
    if (c.used == 0) {
      EXPECT_NE(rc, 0) << screen;
      EXPECT_NE(screen.find("N_Int_steps = -4"), std::string::npos) << screen;
      EXPECT_NE(screen.find("line"), std::string::npos) << screen;
      continue;
    }
    ASSERT_EQ(rc, 0) << screen;
    const std::string out = Bytes(dir / "job.out");
    char listed[32];
    std::snprintf(listed, sizeof listed, "\n     2%6d\n", c.used);
    EXPECT_NE(out.find(" (naxes, NOrstp)" + std::string(listed)), std::string::npos);
    const std::vector<Reflection> rows = Reflections(out);
    ASSERT_EQ(rows.size(), 204u);
    for (const Reflection& r : rows)
      EXPECT_NEAR(r.corr, Wright_G(r, axes, c.used), 3e-6) << r.hkl[0] << " " << r.hkl[1] << " " << r.hkl[2];
  }
}

TEST_F(Values_From_File, SpecialReflectionTakesTheParametersOfItsLine) {
  ASSERT_EQ(Run(Example(3, 0, 0)), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<Reflection> plain = Reflections(Bytes(dir / "job.out"));
  // (0 2 0) with a D-HG^2 of 0.02 and a shift of 0.3 degrees, after the
  // more line that gives the phase one special reflection.
  std::string pcr = Example(3, 0, 0);
  Replace(pcr, "   5   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0\n",
          "   5   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   1\n"
          "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
          "   0   0   0   0   0   0  1.0000 0.0000 0.0000 0.0000    3       1       0       0\n");
  Replace(pcr, Pref_Lines,
          std::string(Pref_Lines) +
              "   0   2   0    0      0.02000       0.000     0.00000       0.000     0.30000       0.000"
              "     0.00000       0.000     0.00000       0.000\n");
  ASSERT_EQ(Run(pcr), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<Reflection> special = Reflections(Bytes(dir / "job.out"));
  ASSERT_EQ(special.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const Reflection &a = plain[i], &b = special[i];
    SCOPED_TRACE(std::to_string(a.hkl[0]) + " " + std::to_string(a.hkl[1]) + " " + std::to_string(a.hkl[2]));
    ASSERT_EQ(a.hkl, b.hkl);
    if (a.hkl == std::array<int, 3>{0, 2, 0}) {
      EXPECT_NEAR(b.two_theta, a.two_theta + 0.3, 1.5e-3);
      EXPECT_NEAR(b.fwhm, std::sqrt(a.fwhm * a.fwhm + 0.02), 2e-6);
    } else {
      EXPECT_EQ(b.two_theta, a.two_theta);
      EXPECT_EQ(b.fwhm, a.fwhm);
    }
  }
}

// The chi2 of the conventional agreement factors of the listing.
double Conventional_Chi2(const std::string& out) {
  double chi2 = NAN;
  for (const std::string& line : Lines(out))
    if (line.find(" => Conventional Rietveld Rp,Rwp,Re and Chi2:") == 0) chi2 = std::stod(Words(line).back());
  return chi2;
}

TEST_F(Values_From_File, WeightingModeOneTakesTheCountingStatisticsOfTheData) {
  // The example's counts as X, Y, sigma (Ins 10) with variances k times
  // the counts; the model of the file, nothing refined, in weighting mode 1
  // (the variances of the model's counts).
  std::string pcr = Example(1, 0, 1);
  Replace(pcr, "   0   0   1   0   1   0   0   0   0   1   0   0",
          "   0   0   1   0   1   0   0   0   0   1  10   0");
  Replace(pcr, "      31    !Number of refined parameters", "       0    !Number of refined parameters");
  const std::vector<std::string> counts = Lines(Bytes(dir / "neutron.dat"));
  std::map<int, double> chi2;
  for (int k : {1, 4}) {
    std::ostringstream xy;
    xy << "XYDATA\nPbSO4, variances " << k << " times the counts\n\n\n\n\n";
    int i = 0;
    for (std::size_t n = 1; n < counts.size(); ++n)
      for (const std::string& w : Words(counts[n])) {
        char buf[80];
        const double y = std::stod(w);
        std::snprintf(buf, sizeof buf, "%.3f %.1f %.6f\n", 10.0 + 0.05 * i++, y, std::sqrt(k * y));
        xy << buf;
      }
    std::ofstream(dir / "xy.dat", std::ios::binary) << xy.str();
    ASSERT_EQ(Run(pcr, "xy.dat"), 0) << Bytes(dir / "qd2k.screen");
    chi2[k] = Conventional_Chi2(Bytes(dir / "job.out"));
    ASSERT_TRUE(std::isfinite(chi2[k])) << k;
  }
  EXPECT_NEAR(chi2[4] / chi2[1], 0.25, 1e-3) << chi2[1] << " " << chi2[4];
}

}  // namespace
