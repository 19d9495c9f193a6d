// The unbroadened powder spectrum of ordered hcp cobalt for neutrons against
// numpy's (tools/laminar/make_cobalt_powder.py: the same steps of theta
// over every row, the recursion's intensity along l integrated exactly):
// every peak's area with one scale, the hk0 peaks, whose rows start at the
// peak, among them; and the peak areas against python3-cctbx's m |F|^2 Lp.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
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

struct Cobalt_Oracle {
  std::map<int, double> spectrum;            // 1-based point, value
  std::vector<std::array<double, 2>> peaks;  // 2 theta, m |F|^2 Lp
};

Cobalt_Oracle Read_Oracle() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/cobalt_powder.txt");
  Cobalt_Oracle o;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "spectrum") {
      int i = 0;
      double v = 0;
      s >> i >> v;
      o.spectrum[i] = v;
    }
    if (tag == "peak") {
      double t = 0, v = 0;
      s >> t >> v;
      o.peaks.push_back({t, v});
    }
  }
  return o;
}

bool Prepare_Cobalt() {
  const std::string text =
      "TITLE\n hcp cobalt\nINSTRUMENTAL\nRADIATION NEUTRON\nWAVELENGTH 1.5406\n"
      "PSEUDO-VOIGT  0.01 -0.005 0.005 0.01 100000 100000\n 0 0 0 0 0 0\n"
      "STRUCTURAL\nCELL 2.507 2.507 2.035 120\n 0 0 0 0\nSYMM 6/MMM\n"
      "NLAYERS 2\nLWIDTH INFINITE\nLAYER 1\nLSYM NONE\nATOM Co 1 0 0 0 0 1\n 0 0 0 0 0\nLAYER 2 = 1\n"
      "STACKING\nRECURSIVE\nINFINITE\nTRANSITIONS\n"
      "LT 0 1/3 2/3 1\n 0 0 0 0\nLT 1 1/3 2/3 1\n 0 0 0 0\nLT 1 2/3 1/3 1\n 0 0 0 0\nLT 0 2/3 1/3 1\n 0 0 0 0\n"
      "CALCULATION\nSIMULATION\nPOWDER 10 120 0.05\n";
  return zns::Prepare_Lines(zns::Split_Lines(text), "cobalt.lmnr");
}

// The area of every peak: each point (2 theta = 10 + 0.05 (i - 1)) belongs
// to its nearest peak.
std::vector<double> Areas(const std::vector<std::array<double, 2>>& peaks, int32_t n,
                          const std::function<double(int32_t)>& value) {
  std::vector<double> area(peaks.size(), 0.0);
  for (int32_t i = 1; i <= n; ++i) {
    const double t = 10.0 + 0.05 * (i - 1);
    std::size_t best = 0;
    for (std::size_t j = 1; j < peaks.size(); ++j)
      if (std::fabs(t - peaks[j][0]) < std::fabs(t - peaks[best][0])) best = j;
    area[best] += value(i);
  }
  return area;
}

TEST(Cobalt, PeakAreasAreNumpysAndTheCrystals) {
  const Cobalt_Oracle o = Read_Oracle();
  ASSERT_EQ(o.peaks.size(), 12u);
  ASSERT_TRUE(Prepare_Cobalt());
  ASSERT_TRUE(lp::GETSPC(lk::AGLQ16));
  const int32_t n = lk::calculation.n_points;
  ASSERT_EQ(n, 2201);
  const std::vector<double> kernel = Areas(o.peaks, n, [](int32_t i) { return lp::spectrum[i - 1]; });
  const std::vector<double> numpy = Areas(o.peaks, n, [&](int32_t i) {
    const auto at = o.spectrum.find(i);
    return at == o.spectrum.end() ? 0.0 : at->second;
  });
  // One scale (the squared scattering length of cobalt) for all peaks.
  double kernel_sum = 0.0, numpy_sum = 0.0, cctbx_sum = 0.0;
  for (std::size_t j = 0; j < o.peaks.size(); ++j) {
    kernel_sum += kernel[j];
    numpy_sum += numpy[j];
    cctbx_sum += o.peaks[j][1];
  }
  for (std::size_t j = 0; j < o.peaks.size(); ++j) {
    SCOPED_TRACE("peak at " + std::to_string(o.peaks[j][0]));
    EXPECT_NEAR(kernel[j] / kernel_sum, numpy[j] / numpy_sum, 3e-4 * numpy[j] / numpy_sum);
    // The damping of 0.999 a layer spreads tails into the neighbours' points.
    EXPECT_NEAR(kernel[j] / kernel_sum, o.peaks[j][1] / cctbx_sum, 0.015 * o.peaks[j][1] / cctbx_sum);
  }
}

}  // namespace
