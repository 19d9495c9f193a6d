// The global parameters of a Laue pattern: each combination of spectrum,
// absorption and efficiency models against its golden, and the pattern
// without any.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/records/testing/golden_listing.hpp"
#include "qd/agreement/testing/units.hpp"
#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "qd/run_state/run_state.hpp"

namespace cl = qd::cycle_listing;

namespace {

// Calls the pattern-globals writer directly for a Laue pattern and compares the lines of three
// units with one golden per case. As no cycle runs first, the test itself fills the pattern values
// and the shared Listing shifts and sigmas that a listing prints beside them. Every pass resets
// the control and pattern records, so no model choice carries over to the next case.
TEST(LaueGlobals, EveryModelCombination) {
  struct Case {
    const char* name;
    int32_t spectrum, absorption, efficiency, job;
    bool final;
  };
  // The two histogram cases differ only in the final flag, so a difference between their goldens
  // comes from that flag alone. The name also selects the golden file.
  const Case cases[] = {
      {"none", 0, 0, 0, 0, true},
      {"chebyshev_exponential_xray", 1, 1, 1, 0, true},
      {"file_spherical_neutron", 2, 2, 1, 1, true},
      {"histogram", 3, 0, 0, 1, true},
      {"histogram_not_final", 3, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::Small_Run(4);
    qd::Pcr = qd::Pcr_Control{};
    qd::Pattern(1) = qd::Pattern_Params{};
    qd::Pcr_Pat(1) = qd::Pcr_Pattern{};
    qd::Pcr_Pat(1).IXUNIT = 10;
    qd::Pcr_Pat(1).JOBTYP = c.job;
    qd::Pattern(1).Inc_Spect = c.spectrum;
    qd::Pattern(1).Abs_Model = c.absorption;
    qd::Pattern(1).Det_Eff = c.efficiency;
    // Position j holds j/100, its shift j/1000 and its sigma j/10000.
    for (int32_t j = 1; j <= qd::Pattern_Slots; ++j) {
      qd::Pattern_Value(j, 1) = static_cast<float>(j) / 100.0f;
      cl::Listing.Shifts[static_cast<std::size_t>(j - 1)] = static_cast<float>(j) / 1000.0f;
      cl::Listing.Sigmas[static_cast<std::size_t>(j - 1)] = static_cast<float>(j) / 10000.0f;
    }
    // Gives three background positions, 0.8, 1.2 and 1.6, whichever models the case selects.
    for (int32_t i = 0; i < 3; ++i) qd::Pattern(1).Bck_Pos[static_cast<std::size_t>(i)] = 0.8f + 0.4f * i;
    fixture::Scratch_Units units{2, 7, 8};
    const float micro[3] = {0.0f, 0.0f, 0.0f};
    cl::Write_Pattern_Globals(1, true, c.final, 1, micro);
    std::vector<std::string> all;
    // The unit headings become part of the golden, so a line sent to the wrong unit fails even if
    // its text is right.
    for (int unit : {7, 8, 2}) {
      all.push_back("=== unit " + std::to_string(unit));
      for (const std::string& l : units.Lines(unit)) all.push_back(l);
    }
    fixture::Expect_Golden_Listing(all, std::string(QS_TEST_DATA) + "/laue_" + c.name + ".txt");
    qd::Deallocate_Refinement_Arrays();
  }
}

}  // namespace
