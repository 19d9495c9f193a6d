// qd2k on PbSO4 patterns calculated from a known model (the example's
// control file as a neutron pattern calculation, peaks cut at four widths):
// refined from a start with every free coordinate 0.01 off and the cell
// 0.01 A longer, the exact pattern gives the model back and a pattern with
// Poisson noise gives it within three standard deviations. From 0.02 A the
// last peaks of the pattern stand about a width off: the cycles wander
// (through negative Gaussian widths) and end on the model or diverge as
// chance has it, the fourth digit of lead's scattering length deciding.
//
// A run generates its reflections once, from its starting cell; from a
// longer cell it keeps reflections past the end of the pattern whose tails
// the model's pattern does not have. So the job runs twice, as a user would:
// the second run starts from the control file the first one rewrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

using qd2k_job::Estimate;

class PbSO4_Synthetic : public ::testing::Test {
 public:
  fs::path dir;
  std::string pcr;  // the example's control file
  void SetUp() override {
    dir = qd2k_job::Job_Folder("qs-qd2k-synthetic-", pcr);
    Replace(pcr, "   70.000  8.0000", "   70.000  4.0000");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  // qd2k on the data with the control file (the one in place when empty).
  int Run(const std::string& control, const std::string& data) const {
    if (!control.empty()) std::ofstream(dir / "pbso4.pcr", std::ios::binary) << control;
    return qd2k_job::Run(dir, "pbso4 " + data);
  }
  // The calculated profile of the example's model (a neutron pattern
  // calculation, Job 3) at the example's abscissae, from the column file.
  std::vector<double> Calculated_Profile() const {
    std::string calc = pcr;
    Replace(calc, "\n   1   5   0   0", "\n   3   5   0   0");
    EXPECT_EQ(Run(calc, "neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
    return qd2k_job::Calculated_Column(Bytes(dir / "pbso4.prf"));
  }
  // The example's model: the initial values of its refined parameters, by
  // name, as the set-up of a run on the example lists them.
  std::map<std::string, double> Model_Values() const {
    EXPECT_EQ(Run(pcr, "neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
    std::map<std::string, double> v;
    std::istringstream in(Bytes(dir / "pbso4.out"));
    const std::string key = "-> Symbolic Name:";
    for (std::string line; std::getline(in, line);) {
      const std::size_t at = line.find(key);
      if (at == std::string::npos) continue;
      std::istringstream w(line.substr(at + key.size()));
      std::string name;
      double x;
      if (w >> name >> x) v[name] = x;
    }
    return v;
  }
  // The refined values and sigmas of the final parameter listing.
  std::map<std::string, Estimate> Refined() const { return qd2k_job::Final_Parameters(dir / "pbso4.out"); }
  // The pattern in the example's free format.
  void Write_Pattern(const std::string& name, const std::vector<double>& y) const {
    std::ofstream out(dir / name);
    out << "10.000 0.050 155.95 PbSO4 calculated from the example's model\n";
    char field[32];
    for (std::size_t i = 0; i < y.size(); ++i) {
      std::snprintf(field, sizeof field, " %10.2f", y[i]);
      out << field << (i % 10 == 9 ? "\n" : "");
    }
    out << "\n";
  }
  // The model's control file on the pattern data, started off the model:
  // a, b, c as the cell text gives them (0.01 A longer), every free coordinate
  // 0.01 larger, up to sixty cycles to a shift of 0.01 sigma.
  std::string Moved_Start(const std::string& data, const std::string& cell) const {
    std::string start = pcr;
    Replace(start, "\nneutron.dat\n", "\n" + data + "\n");
    Replace(start, "\n 15  0.10", "\n 60  0.01");
    Replace(start, "   8.482000   5.398000   6.959000", cell);
    Replace(start, "0.18800  0.25000  0.16700", "0.19800  0.25000  0.17700");
    Replace(start, "0.06300  0.25000  0.68400", "0.07300  0.25000  0.69400");
    Replace(start, "0.90800  0.25000  0.59500", "0.91800  0.25000  0.60500");
    Replace(start, "0.19400  0.25000  0.54300", "0.20400  0.25000  0.55300");
    Replace(start, "0.08100  0.02700  0.80900", "0.09100  0.03700  0.81900");
    return start;
  }
};

// The pattern y written as the data file, refined twice from the moved
// start: the final values and sigmas (empty when a run failed).
std::map<std::string, Estimate> Refine_Twice(const PbSO4_Synthetic& t, const std::string& data,
                                             const std::vector<double>& y, const std::string& cell) {
  t.Write_Pattern(data, y);
  for (const std::string& control : {t.Moved_Start(data, cell), std::string()}) {
    const int status = t.Run(control, data);
    EXPECT_EQ(status, 0) << Bytes(t.dir / "qd2k.screen");
    if (status != 0) return {};
  }
  return t.Refined();
}

TEST_F(PbSO4_Synthetic, ExactPatternRefinesBackToItsModel) {
  const std::vector<double> y = Calculated_Profile();
  ASSERT_EQ(y.size(), 2920u);
  const std::map<std::string, double> model = Model_Values();
  ASSERT_EQ(model.size(), 31u);
  const std::map<std::string, Estimate> got = Refine_Twice(*this, "calc.dat", y,
                                                           "   8.492000   5.408000   6.969000");
  ASSERT_EQ(got.size(), 31u);
  for (const auto& [name, v] : model) {
    // Coordinates and cell to 1e-4; B, scale, zero and the profile to 1e-3;
    // the background polynomial, whose terms share the level, to 2 counts.
    const bool structure = name[0] == 'X' || name[0] == 'Y' || name[0] == 'Z' || name.rfind("Cell_", 0) == 0;
    const double tolerance = structure ? 1e-4 : name.rfind("Bck_", 0) == 0 ? 2.0 : 1e-3;
    EXPECT_NEAR(got.at(name).value, v, tolerance) << name;
  }
}

TEST_F(PbSO4_Synthetic, NoisyPatternLandsWithinThreeSigma) {
  const std::vector<double> y = Calculated_Profile();
  ASSERT_EQ(y.size(), 2920u);
  const std::map<std::string, double> model = Model_Values();
  std::mt19937 engine(20261219);
  std::vector<double> noisy;
  for (double v : y) noisy.push_back(static_cast<double>(std::poisson_distribution<int>(v)(engine)));
  const std::map<std::string, Estimate> got = Refine_Twice(*this, "noisy.dat", noisy,
                                                           "   8.492000   5.408000   6.969000");
  ASSERT_EQ(got.size(), 31u);
  for (const auto& [name, v] : model) {
    const Estimate& e = got.at(name);
    EXPECT_GT(e.sigma, 0.0) << name;
    EXPECT_LE(std::abs(e.value - v), 3.0 * e.sigma) << name << " " << e.value << " +/- " << e.sigma;
  }
}

}  // namespace
