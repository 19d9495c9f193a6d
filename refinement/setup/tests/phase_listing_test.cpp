// The per-pattern lines of a profile-matching phase and the check of its
// reflection source.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/output.hpp"
#include "listing_capture.hpp"
#include "messages/recording.hpp"
#include "run_state/run_state.hpp"
#include "setup/setup.hpp"
#include "symmetry/builder.hpp"

namespace {

using namespace qd;

void Profile_Matching_Phase(int32_t jbt, int32_t irf) {
  Dim.NPATT = 1;
  Pcr = Pcr_Control{};
  Pcr_Pat(1) = Pcr_Pattern{};
  Pcr_Pat(1).NPROF = 5;
  Phase(1) = Phase_Control{};
  Phase(1).Jbt = jbt;
  vdl::symmetry::Set_SpaceGroup("P 1", Phase(1).Spg);
  Phase_Pat(1, 1) = Phase_Pattern{};
  Phase_Pat(1, 1).Contrib = 1;
  Phase_Pat(1, 1).Npr = 5;
  Phase_Pat(1, 1).Irf = irf;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(PhaseListing, ProfileMatchingKinds) {
  vdl::messages::Start_Recording();
  Profile_Matching_Phase(-3, 2);
  std::vector<std::string> lines = setup_test::Listing_Of([] { setup::List_Phase(1); });
  EXPECT_TRUE(Has(lines, " => Profile Matching (variable scale)"));
  EXPECT_TRUE(Has(lines, " => Input data if irf=2: F(H)^2"));
  Profile_Matching_Phase(2, 3);
  lines = setup_test::Listing_Of([] { setup::List_Phase(1); });
  EXPECT_TRUE(Has(lines, " => Profile Matching (fixed scale)"));
  EXPECT_TRUE(Has(lines, " => Input data if irf=2: Integrated Intensities"));
  EXPECT_TRUE(Has(lines, " => Reflection list & partial structure factors read from file"));
  // A variable scale needs its intensities from a file (Irf = 2).
  Profile_Matching_Phase(3, 0);
  EXPECT_THROW(setup_test::Listing_Of([] { setup::List_Phase(1); }), vdl::messages::Recorded_Stop);
  EXPECT_NE(vdl::messages::Recorded().screen.find("If ABS(JBT)=3 then IRF must be = 2"), std::string::npos);
}

}  // namespace
