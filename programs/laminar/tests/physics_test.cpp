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
#include "wurtzite_oracle.hpp"
#include "zns_model.hpp"

namespace {

namespace lp = laminar::powder;

TEST(Wurtzite, UnfaultedPatternHasTheCrystalsPeaksWithOneScale) {
  const auto oracle = zns::Read_Oracle();
  for (const auto& [radiation, keyword] : {std::pair{"xray", "X-RAY"}, std::pair{"neutron", "NEUTRON"}}) {
    SCOPED_TRACE(radiation);
    const zns::Oracle& o = oracle.at(radiation);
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
    // Every recorded Bragg position is a reflection of the crystal with even
    // l (integral l of the half-height layer cell), and the reverse.
    std::set<long> kernel_positions, crystal_positions;
    for (const auto& r : lp::reflections)
      if (r.two_theta >= 20.0f && r.two_theta <= 100.0f)
        kernel_positions.insert(std::lround(r.two_theta * 1000.0));
    for (double t : o.even_l) crystal_positions.insert(std::lround(t * 1000.0));
    EXPECT_EQ(kernel_positions, crystal_positions);
    // The peak areas, one scale for all.
    const std::vector<double> ratios = zns::Peak_Area_Ratios(o, n);
    ASSERT_GT(ratios.size(), 15u);
    for (std::size_t j = 0; j < ratios.size(); ++j) EXPECT_NEAR(ratios[j], 1.0, 0.01) << "peak " << j;
  }
}

}  // namespace
