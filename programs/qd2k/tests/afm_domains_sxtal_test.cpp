// qd2k on the single-crystal antiferromagnet of examples/afm_domains_sxtal
// (written by tools/qd2k/afm_domains_sxtal_data.py with numpy from the
// nuclear and magnetic structure factors, periodictable's <j0> of Fe3+): a
// crystal and magnetic phase whose moments lie along a in one domain and
// along b in the other, populations 0.7 and 0.3. From a start with the
// moment, the population, the scale and an oxygen coordinate moved, the
// exact F2 give the model back and the noisy ones land within three
// standard deviations of it; at the model, every listed reflection carries
// the script's nuclear and magnetic parts, and the agreement factors of the
// noisy data equal the script's for two weighting schemes; the model's
// simulated data equal the script's and refit to the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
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
using qd2k_job::Estimate;
using qd2k_job::Replace;
using qd2k_job::Sxtal_Listed;

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/afm_domains_sxtal";
const fs::path Data = fs::path(QS_TEST_DATA);

struct Reflection {
  std::array<int, 3> hkl{};
  double stl = 0, nuclear = 0, dom1 = 0, dom2 = 0, exact = 0, noisy = 0;
};

struct Expected {
  std::map<std::string, double> model;
  std::vector<Reflection> refl;
};

Expected Read_Expected() {
  Expected e;
  e.model = qd2k_job::Model_Params(Data / "afm_domains_expected.txt");
  std::ifstream in(Data / "afm_domains_expected.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    Reflection r;
    if ((w >> tag) && tag == "refl" &&
        (w >> r.hkl[0] >> r.hkl[1] >> r.hkl[2] >> r.stl >> r.nuclear >> r.dom1 >> r.dom2 >> r.exact >>
         r.noisy))
      e.refl.push_back(r);
  }
  return e;
}

class Afm_Domains : public ::testing::Test {
 public:
  fs::path dir;
  void SetUp() override { dir = qd2k_job::Fresh_Folder("qs-qd2k-afm-domains-"); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  std::string File(const std::string& name) const { return Bytes(dir / name); }
  // qd2k on the data file with the control file; true when it ran.
  bool Run(const std::string& data, const std::string& pcr) const {
    return qd2k_job::Run_Sxtal_Job(dir, Example / data, pcr);
  }
  std::map<std::string, Estimate> Refine(const std::string& data) const {
    return qd2k_job::Refine_Sxtal_Example(dir, Example / data, Example / "afm_domains.pcr");
  }
};

TEST_F(Afm_Domains, ExactF2RefineBackToMomentAndPopulations) {
  const Expected e = Read_Expected();
  qd2k_job::Expect_Near_Model(Refine("afm_domains.int"), e.model, 1e-3);
}

TEST_F(Afm_Domains, NoisyF2LandWithinThreeSigma) {
  qd2k_job::Expect_Within_Three_Sigma(Refine("afm_domains_noisy.int"), Read_Expected().model);
}

// The model calculated once on the noisy data: the listing holds the
// script's F2 and magnetic parts reflection by reflection, and its
// agreement block the script's factors (listed to three digits).
TEST_F(Afm_Domains, ListingAtTheModelAgreesWithTheScript) {
  const Expected e = Read_Expected();
  std::map<int, std::array<double, 5>> factors;  // scheme -> nobs RF2 RF2w RF Chi2
  {
    std::ifstream in(Data / "afm_domains_agreement.txt");
    for (std::string line; std::getline(in, line);) {
      std::istringstream w(line);
      std::string tag;
      int scheme = 0;
      std::array<double, 5> f{};
      if ((w >> tag >> scheme >> f[0] >> f[1] >> f[2] >> f[3] >> f[4]) && tag == "scheme")
        factors[scheme] = f;
    }
  }
  ASSERT_EQ(factors.size(), 2u);
  const double scale = e.model.at("Scale1"), p1 = e.model.at("Pop_MagD_1");
  for (const auto& [scheme, f] : factors) {
    SCOPED_TRACE("weighting scheme " + std::to_string(scheme));
    std::string pcr = Bytes(Data / "afm_domains_model.pcr");
    Replace(pcr, "\n   1   0   1   0   0   0   0   0   0",
            "\n   1   0   1   0   0   0   0   0   " + std::to_string(scheme));  // Iwg
    ASSERT_TRUE(Run("afm_domains_noisy.int", pcr));
    const std::string out = File("job.out");
    const std::vector<Sxtal_Listed> listed = qd2k_job::Final_Sxtal_Listing(out);
    ASSERT_EQ(listed.size(), e.refl.size());
    std::map<std::array<int, 3>, const Reflection*> by_hkl;
    for (const Reflection& r : e.refl) by_hkl[r.hkl] = &r;
    int nobs = 0;
    for (const Sxtal_Listed& l : listed) {
      const auto it = by_hkl.find(l.hkl);
      ASSERT_NE(it, by_hkl.end());
      const Reflection& r = *it->second;
      SCOPED_TRACE(std::to_string(l.hkl[0]) + " " + std::to_string(l.hkl[1]) + " " +
                   std::to_string(l.hkl[2]));
      const double magnetic = scale * (p1 * r.dom1 + (1.0 - p1) * r.dom2);
      EXPECT_NEAR(l.fcal, scale * r.nuclear + magnetic, 2e-4 * l.fcal + 2e-4);
      EXPECT_NEAR(l.fmag, magnetic, 2e-4 * magnetic + 2e-4);
      EXPECT_NEAR(l.fobs, r.noisy, 1e-4);
      EXPECT_NEAR(l.stl, r.stl, 1e-5);
      EXPECT_EQ(l.corr, 1.0);
      EXPECT_EQ(l.excluded, r.noisy < 0.0);
      if (!l.excluded) ++nobs;
    }
    EXPECT_EQ(nobs, static_cast<int>(f[0]));
    const std::size_t block = out.rfind("R-Factors and Chi2 for Integrated Intensity Pattern #  1");
    ASSERT_NE(block, std::string::npos);
    const std::string tail = out.substr(block);
    const std::array<const char*, 4> labels = {
        " =>    RF2 -factor : ", " =>    RF2w-factor : ", " =>    RF  -factor : ", " =>    Chi2(Intens): "};
    for (std::size_t i = 0; i < labels.size(); ++i)
      EXPECT_NEAR(qd2k_job::Value_After(tail, labels[i]), f[i + 1], 5e-3 * f[i + 1]) << labels[i];
  }
}

// The model simulated (Cry 4): the generated reflections of the magnetic
// group carry both parts, each simulated F2 equals the script's at the
// same indices (the intensities of both domains are those of mmm), and the
// example's refinement takes the simulated file back to the model.
TEST_F(Afm_Domains, SimulationEqualsTheScriptAndRefitsToTheModel) {
  const Expected e = Read_Expected();
  std::ofstream(dir / "sim.pcr", std::ios::binary)
      << qd2k_job::Simulation_Pcr(Bytes(Data / "afm_domains_model.pcr"), "0.9000");
  ASSERT_EQ(qd2k_job::Run(dir, "sim"), 0) << File("qd2k.screen");
  EXPECT_NE(File("qd2k.screen").find("Simulation of single crystal intensities"), std::string::npos);
  std::map<std::array<int, 3>, double> exact;
  for (const Reflection& r : e.refl) exact[r.hkl] = r.exact;
  const std::map<std::array<int, 3>, double> sim = qd2k_job::Int_Records(dir / "sim.int");
  int magnetic = 0;
  for (const auto& [h, f] : sim) {
    const std::array<int, 3> a = {std::abs(h[0]), std::abs(h[1]), std::abs(h[2])};
    const auto it = exact.find(a);
    ASSERT_NE(it, exact.end()) << h[0] << " " << h[1] << " " << h[2];
    EXPECT_NEAR(f, it->second, 2e-4 * it->second + 2e-4) << h[0] << " " << h[1] << " " << h[2];
    if ((a[0] + a[1] + a[2]) % 2 == 1) ++magnetic;
  }
  EXPECT_GT(magnetic, 100);

  qd2k_job::Expect_Near_Model(
      qd2k_job::Refine_Sxtal_Example(dir, dir / "sim.int", Example / "afm_domains.pcr"), e.model, 1e-3);
}

// A short annealing of the moment of Fe1 (Fe2 tied to its opposite) over
// [2, 6] with the movie file asked for (Ls2 6), moments given as
// components (Jbt 10) or in spherical form along a (Jbt -10: modulus, phi
// 0, theta 90): the file holds the operators of the magnetic group once,
// then one frame per cycle with the two iron sites (their inversion images
// coincide with them) and the moments along a of the configuration of that
// cycle, the one the configuration file records with its cost. Spherical
// moments are listed with their components after the search.
TEST_F(Afm_Domains, AnnealingWritesTheMovieOfTheMoments) {
  for (const std::string jbt : {"10", "-10"}) {
    SCOPED_TRACE("Jbt " + jbt);
    std::string pcr = Bytes(Data / "afm_domains_model.pcr");
    Replace(pcr, "   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0\n",
            "   0   0   0   0   0   0   0   0   0   0   1   3   0   0   0   0\n");  // Nre 1, Cry 3
    Replace(pcr, "   0   0   1   0   1   0   0   0   0   1",
            "   0   0   1   0   1   0   6   0   0   1");  // Ls2
    Replace(pcr, "       0    !Number of refined parameters", "       1    !Number of refined parameters");
    qd2k_job::Afm_Moment_Refined(pcr, jbt);
    pcr +=
        "! Limits for selected parameters (+ steps & BoundCond for SA):\n"
        "   1      2.0000      6.0000      0.5000   0  Rx_Fe1\n"
        "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n"
        " 50.00000   0.9000  0.00100        2        1        0        1\n"
        "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n"
        "       3       1       0       1       0\n"
        "! ISwap     Var-Real/Imag\n"
        "       0       0\n";
    ASSERT_TRUE(Run("afm_domains.int", pcr));
    const std::vector<std::string> movie = qd2k_job::Lines(File("job.snl"));
    const auto mult = std::find(movie.begin(), movie.end(), "MULT   2  1");
    ASSERT_NE(mult, movie.end()) << File("job.snl");
    EXPECT_NE(std::find(movie.begin(), movie.end(), "NFRAMES    6"), movie.end());
    ASSERT_LT(mult + 1, movie.end());
    EXPECT_EQ(*(mult + 1), "SYMM x,y,z" + std::string(45, ' '));
    // The configuration records follow the heading lines, one per cycle.
    std::vector<double> recorded, costs;
    for (const std::string& line : qd2k_job::Lines(File("job.cfg"))) {
      if (line.empty() || line[0] == '!') continue;
      const std::vector<std::string> w = qd2k_job::Words(line);
      ASSERT_EQ(w.size(), 4u) << line;
      costs.push_back(std::stod(w[2]));
      recorded.push_back(std::stod(w[3]));
    }
    // The cost follows the trial moment: the configuration nearest the
    // model's moment 4 costs least, and other moments cost otherwise.
    ASSERT_FALSE(recorded.empty());
    std::size_t nearest = 0;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
      if (std::fabs(recorded[i] - 4.0) < std::fabs(recorded[nearest] - 4.0)) nearest = i;
      for (std::size_t j = 0; j < i; ++j) {
        if (std::fabs(recorded[i] - recorded[j]) > 1e-3) {
          EXPECT_NE(costs[i], costs[j]) << i << " " << j;
        }
      }
    }
    EXPECT_EQ(*std::min_element(costs.begin(), costs.end()), costs[nearest]);
    std::size_t frames = 0;
    for (auto it = mult + 2; it < movie.end(); it += 5) {
      ASSERT_EQ(*it, "     2");
      ASSERT_LT(it + 4, movie.end());
      EXPECT_EQ(it[1], "ATOM Fe1         0.00000     0.00000     0.00000     MFE3");
      EXPECT_EQ(it[3], "ATOM Fe2         0.50000     0.50000     0.50000     MFE3");
      const std::vector<std::string> fe1 = qd2k_job::Words(it[2]), fe2 = qd2k_job::Words(it[4]);
      ASSERT_EQ(fe1.size(), 8u);
      ASSERT_EQ(fe2.size(), 8u);
      EXPECT_EQ(fe1[0], "Sk_1");
      const double m = std::stod(fe1[1]);
      EXPECT_GE(m, 2.0);
      EXPECT_LE(m, 6.0);
      EXPECT_DOUBLE_EQ(std::stod(fe2[1]), -m);
      for (std::size_t i = 2; i < 8; ++i) EXPECT_NEAR(std::stod(fe1[i]), 0.0, 1e-5) << it[2];
      ASSERT_LT(frames, recorded.size());
      EXPECT_NEAR(m, recorded[frames], 6e-5);
      ++frames;
    }
    EXPECT_EQ(frames, 6u);
    EXPECT_EQ(recorded.size(), 6u);
    EXPECT_EQ(
        File("job.out").find("Crystallographic components of Fourier Coefficients") != std::string::npos,
        jbt == "-10");
  }
}

}  // namespace
