// Sharp peaks at the start of their rows (the half peak of l = 0 in the
// first step of a row) in neutron spectra whose intensities per layer are
// about 1 (tools/laminar/make_row_start_powder.py): ordered hcp nickel and
// rock salt stacked along [111]. Every peak's area equals that of the
// exact integrals of the same steps (numpy) and, for the peaks that carry
// a share of the pattern, the crystal's own m |F|^2 Lp (python3-cctbx); an
// interval from the start of a row is integrated as closely as one around a
// peak inside it, to the integration's tolerance.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "laminar/kernel/kernel.hpp"
#include "laminar/powder/powder.hpp"
#include "zns_model.hpp"

namespace {

namespace lk = laminar::kernel;
namespace lp = laminar::powder;

struct Peak {
  double two_theta = 0, area = 0, cctbx = 0;
};

// Intervals of width L on a row: from l = 0, and from the next peak inside
// the row less the fractions of L.
constexpr std::array<double, 4> Inside_Fractions = {0.5, 0.37, 0.13, 0.01};
struct Scan {
  int32_t h = 0, k = 0;
  double width = 0;
  std::array<double, 1 + Inside_Fractions.size()> exact{};
};

struct Fixture {
  std::map<std::string, std::vector<Peak>> peaks;
  std::vector<Scan> scans;
};

Fixture Read_Fixture() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/row_start_powder.txt");
  Fixture f;
  std::string line, name;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "case") s >> name;
    if (tag == "peak") {
      Peak p;
      s >> p.two_theta >> p.area >> p.cctbx;
      f.peaks[name].push_back(p);
    }
    if (tag == "scan") {
      Scan t;
      s >> t.h >> t.k >> t.width;
      for (double& e : t.exact) s >> e;
      f.scans.push_back(t);
    }
  }
  return f;
}

const std::string Head =
    "TITLE\n row start\nINSTRUMENTAL\nRADIATION NEUTRON\nWAVELENGTH 1.5406\n"
    "PSEUDO-VOIGT  0.01 -0.005 0.005 0.01 100000 100000\n 0 0 0 0 0 0\nSTRUCTURAL\n";
const std::string Tail = "CALCULATION\nSIMULATION\nPOWDER 10 120 0.02\n";

const std::string Nickel =
    Head +
    "CELL 2.4917 2.4917 2.0345 120\n 0 0 0 0\nSYMM 6/MMM\nNLAYERS 2\nLWIDTH INFINITE\n"
    "LAYER 1\nLSYM NONE\nATOM Ni 1 0 0 0 0 1\n 0 0 0 0 0\nLAYER 2 = 1\nSTACKING\nRECURSIVE\nINFINITE\n"
    "TRANSITIONS\nLT 0 1/3 2/3 1\n 0 0 0 0\nLT 1 1/3 2/3 1\n 0 0 0 0\nLT 1 2/3 1/3 1\n 0 0 0 0\n"
    "LT 0 2/3 1/3 1\n 0 0 0 0\n" +
    Tail;

// Rock salt along [111]: a = 5.6402 / sqrt 2, the layer 5.6402 / sqrt 3.
const std::string Rock_Salt =
    Head +
    "CELL 3.98821 3.98821 3.25637 120\n 0 0 0 0\nSYMM -3M\nNLAYERS 1\nLWIDTH INFINITE\n"
    "LAYER 1\nLSYM NONE\nATOM Na 1 0 0 0 0 1\n 0 0 0 0 0\nATOM Cl 2 1/3 2/3 1/2 0 1\n 0 0 0 0 0\n"
    "STACKING\nRECURSIVE\nINFINITE\nTRANSITIONS\nLT 1 2/3 1/3 1\n 0 0 0 0\n" +
    Tail;

// The spectrum's area of every peak: each point (2 theta = 10 + 0.02 (i -
// 1)) belongs to its nearest peak.
std::vector<double> Kernel_Areas(const std::vector<Peak>& peaks) {
  std::vector<double> area(peaks.size(), 0.0);
  for (int32_t i = 1; i <= lk::calculation.n_points; ++i) {
    const double t = 10.0 + 0.02 * (i - 1);
    std::size_t best = 0;
    for (std::size_t j = 1; j < peaks.size(); ++j)
      if (std::fabs(t - peaks[j].two_theta) < std::fabs(t - peaks[best].two_theta)) best = j;
    area[best] += lp::spectrum[i - 1];
  }
  return area;
}

TEST(Row_Start, PeaksAtTheStartOfTheirRowsHaveTheAreasOfExactStepsAndOfTheCrystal) {
  const Fixture f = Read_Fixture();
  const std::array<std::pair<const char*, const std::string*>, 2> cases = {
      {{"nickel", &Nickel}, {"rock_salt", &Rock_Salt}}};
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const std::vector<Peak>& peaks = f.peaks.at(name);
    ASSERT_GE(peaks.size(), 12u);
    ASSERT_TRUE(zns::Prepare_Lines(zns::Split_Lines(*text), std::string(name) + ".lmnr"));
    ASSERT_TRUE(lp::GETSPC(lk::AGLQ16));
    ASSERT_EQ(lk::calculation.n_points, 5501);

    const std::vector<double> kernel = Kernel_Areas(peaks);
    double kernel_sum = 0.0, exact_sum = 0.0, cctbx_sum = 0.0;
    for (std::size_t j = 0; j < peaks.size(); ++j)
      kernel_sum += kernel[j], exact_sum += peaks[j].area, cctbx_sum += peaks[j].cctbx;
    for (std::size_t j = 0; j < peaks.size(); ++j) {
      SCOPED_TRACE("peak at " + std::to_string(peaks[j].two_theta));
      const double share = kernel[j] / kernel_sum;
      EXPECT_NEAR(share, peaks[j].area / exact_sum, 3e-4 * peaks[j].area / exact_sum);
      // The damping of 0.999 a layer spreads tails into the neighbours'
      // points: a weak peak beside a strong one takes some of its tail.
      const double crystal = peaks[j].cctbx / cctbx_sum;
      if (crystal > 0.03) {
        EXPECT_NEAR(share, crystal, 0.008 * crystal);
      }
    }
  }
}

TEST(Row_Start, AnIntervalFromTheStartOfARowIsIntegratedAsCloselyAsOneAroundAPeakInsideIt) {
  const Fixture f = Read_Fixture();
  ASSERT_EQ(f.scans.size(), 250u);
  ASSERT_TRUE(zns::Prepare_Lines(zns::Split_Lines(Nickel), "nickel.lmnr"));
  int32_t prepared_h = 0, prepared_k = 0;
  double period = 0.0;
  for (const Scan& s : f.scans) {
    bool ok = true;
    if (period == 0.0 || s.h != prepared_h || s.k != prepared_k) {
      lk::Prepare_Row(s.h, s.k);
      prepared_h = s.h, prepared_k = s.k;
      // One period of the row, its peaks inside it, holds the layer's mean
      // intensity: the scale of the exact integrals of I / b^2.
      period = lk::AGLQ16(s.h, s.k, 0.25, 1.25, ok);
    }
    const double inside = (s.h - s.k) % 3 == 0 ? 1.0 : 0.5;
    for (std::size_t j = 0; j < s.exact.size(); ++j) {
      const double l0 = j == 0 ? 0.0 : inside - Inside_Fractions[j - 1] * s.width;
      SCOPED_TRACE("row " + std::to_string(s.h) + " " + std::to_string(s.k) + ", l from " +
                   std::to_string(l0) + " over " + std::to_string(s.width));
      const double x = lk::AGLQ16(s.h, s.k, l0, l0 + s.width, ok);
      ASSERT_TRUE(ok);
      EXPECT_NEAR(x / period, s.exact[j], 5e-4 * s.exact[j]);
    }
  }
}

}  // namespace
