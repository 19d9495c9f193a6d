// The powder pattern of unfaulted wurtzite ZnS against the crystal's own
// reflections from python3-cctbx (tools/laminar/make_powder_fixtures.py):
// the Bragg positions and the peak areas of the unbroadened spectrum, one
// scale for all peaks, for X-rays and neutrons.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "laminar/powder/powder.hpp"
#include "zns_model.hpp"

namespace {

namespace lp = laminar::powder;

struct Oracle {
  std::vector<std::array<double, 2>> peaks;  // 2 theta, intensity
  std::vector<double> even_l;                // 2 theta of the reflections with even l
};

std::map<std::string, Oracle> Read_Oracle() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/wurtzite_powder.txt");
  std::map<std::string, Oracle> out;
  std::string line, radiation;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "radiation") s >> radiation;
    if (tag == "peak") {
      double t = 0, v = 0;
      s >> t >> v;
      out[radiation].peaks.push_back({t, v});
    }
    if (tag == "refl") {
      int h, k, l, m;
      double t, f2;
      s >> h >> k >> l >> m >> t >> f2;
      if (l % 2 == 0) out[radiation].even_l.push_back(t);
    }
  }
  return out;
}

TEST(Wurtzite, UnfaultedPatternHasTheCrystalsPeaksWithOneScale) {
  const auto oracle = Read_Oracle();
  for (const auto& [radiation, keyword] : {std::pair{"xray", "X-RAY"}, std::pair{"neutron", "NEUTRON"}}) {
    SCOPED_TRACE(radiation);
    const Oracle& o = oracle.at(radiation);
    ASSERT_GT(o.peaks.size(), 20u);
    zns::Options opt;
    opt.radiation = keyword;
    ASSERT_TRUE(zns::Prepare(opt));
    // Sharper peaks than the kernel's damping of 0.999 per layer gives, so
    // that the tails along l do not run into the neighbouring peaks (much
    // sharper ones, 0.99999, lose about 1% of the hk0 peaks in the adaptive
    // integration of the row's first step).
    for (auto& row : laminar::kernel::stacking.phase_damping) row.fill(0.9999);
    ASSERT_TRUE(lp::GETSPC(laminar::kernel::AGLQ16));
    const int32_t n = laminar::kernel::calculation.n_points;
    const auto two_theta = [](int32_t i) { return 20.0 + 0.01 * i; };  // point i, 0-based
    // Every recorded Bragg position is a reflection of the crystal with even
    // l (integral l of the half-height layer cell), and the reverse.
    std::set<long> kernel_positions, crystal_positions;
    for (const auto& r : lp::reflections)
      if (r.two_theta >= 20.0f && r.two_theta <= 100.0f)
        kernel_positions.insert(std::lround(r.two_theta * 1000.0));
    for (double t : o.even_l) crystal_positions.insert(std::lround(t * 1000.0));
    EXPECT_EQ(kernel_positions, crystal_positions);
    // The peak areas: every point belongs to its nearest peak; peaks above
    // 2% of the strongest are compared.
    std::vector<double> area(o.peaks.size(), 0.0);
    for (int32_t i = 0; i < n; ++i) {
      std::size_t best = 0;
      for (std::size_t j = 1; j < o.peaks.size(); ++j)
        if (std::fabs(two_theta(i) - o.peaks[j][0]) < std::fabs(two_theta(i) - o.peaks[best][0])) best = j;
      area[best] += lp::spectrum[i];
    }
    double strongest = 0.0;
    for (const auto& p : o.peaks) strongest = std::max(strongest, p[1]);
    std::vector<double> ratios;
    for (std::size_t j = 0; j < o.peaks.size(); ++j)
      if (o.peaks[j][1] >= 0.02 * strongest && o.peaks[j][0] < 99.0)
        ratios.push_back(area[j] / o.peaks[j][1]);
    ASSERT_GT(ratios.size(), 15u);
    double mean = 0.0;
    for (double r : ratios) mean += r / static_cast<double>(ratios.size());
    for (std::size_t j = 0; j < ratios.size(); ++j) EXPECT_NEAR(ratios[j] / mean, 1.0, 0.01) << "peak " << j;
  }
}

}  // namespace
