// The integrated-intensity block of a phase: the domain fractions with the
// last one formed from the others, the groups of scale factors, and the
// lambda/2 line that Laue data do not have.
#include "qd/cycle_listing/integrated_listing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/records/testing/golden_listing.hpp"
#include "qd/agreement/testing/units.hpp"
#include "qd/run_state/run_state.hpp"

namespace cl = qd::cycle_listing;

namespace {

// Writes the integrated-intensity block once per case and compares both output units with the
// golden named after the case. The cases share one set of shifts and sigmas, while the phase, its
// pattern data and the run arrays are set up afresh on every pass. Where there are domains, the
// last fraction and its deviation are also checked as numbers.
TEST(IntegratedBlock, DomainFractionsScaleGroupsAndLambdaHalf) {
  struct Case {
    const char* name;
    int32_t domains, scales, unit;
    float last, last_sigma;
  };
  const Case cases[] = {
      {"one_domain", 1, 1, 0, 1.0f, 0.0f},
      {"three_domains", 3, 1, 0, 0.2f, 0.05f},
      {"seven_scales", 0, 7, 0, 0.0f, 0.0f},
      {"laue", 0, 1, 10, 0.0f, 0.0f},
  };
  // Slot s holds s/100, shift s/1000 and sigma s/10000, so slot 12 shows 0.12, 0.012 and 0.0012
  // and a mixed-up column is visible.
  std::array<float, qd::Phase_Slots> shifts{}, sigmas{};
  for (int32_t s = 1; s <= qd::Phase_Slots; ++s) {
    shifts[static_cast<std::size_t>(s - 1)] = static_cast<float>(s) / 1000.0f;
    sigmas[static_cast<std::size_t>(s - 1)] = static_cast<float>(s) / 10000.0f;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::Small_Run(4);
    qd::Phase(1) = qd::Phase_Control{};
    qd::Phase_Pat(1, 1) = qd::Phase_Pattern{};
    qd::Pcr_Pat(1) = qd::Pcr_Pattern{};
    qd::Phase(1).N_Domains = c.domains;
    qd::Phase_Pat(1, 1).Num_ScaleFact = c.scales;
    qd::Pcr_Pat(1).IXUNIT = c.unit;
    for (int32_t s = 1; s <= 40; ++s) qd::Phase_Value(1, s, 1) = static_cast<float>(s) / 100.0f;
    qd::Phase_Value(1, 2, 1) = 0.5f;
    qd::Phase_Value(1, 3, 1) = 0.3f;
    // Slots 2 and 3 are the first two fractions. Of three domains the last gets 1 - 0.5 - 0.3 =
    // 0.2, with sigma sqrt(0.03² + 0.04²) = 0.05.
    sigmas[1] = 0.03f;
    sigmas[2] = 0.04f;
    fixture::Scratch_Units units{7, 8};
    cl::Write_Integrated_Block(1, 1, true, true, {shifts, sigmas});
    // Without domains there is no last fraction, and c.domains - 1 would wrap to a huge index.
    if (c.domains > 0) {
      const auto n = static_cast<std::size_t>(c.domains - 1);
      EXPECT_FLOAT_EQ(cl::Last_Domain_Fractions.Frac[n], c.last);
      EXPECT_FLOAT_EQ(cl::Last_Domain_Fractions.Sigma[n], c.last_sigma);
    }
    std::vector<std::string> all;
    for (int unit : {7, 8}) {
      all.push_back("=== unit " + std::to_string(unit));
      for (const std::string& l : units.Lines(unit)) all.push_back(l);
    }
    fixture::Expect_Golden_Listing(all, std::string(QS_TEST_DATA) + "/integrated_" + c.name + ".txt");
    qd::Deallocate_Refinement_Arrays();
  }
}

}  // namespace
