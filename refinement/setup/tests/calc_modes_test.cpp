// Calculation modes of the patterns and their listing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "listing_capture.hpp"
#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"

namespace {

using namespace qd;

// Running the listing also sets Pattern_Calc_Mode, so the tests call this before they look at the
// mode.
std::vector<std::string> Modes_Listing() { return setup_test::Listing_Of(setup::Set_Calculation_Modes); }

// Both records of each phase are reset first, so a change made by one case does not reach the
// next. All n phases contribute to pattern 1.
void Phases(int32_t n, int32_t npr, int32_t jtyp) {
  Pcr.NPHASE = n;
  for (int32_t p = 1; p <= n; ++p) {
    Phase(p) = Phase_Control{};
    Phase_Pat(p, 1) = Phase_Pattern{};
    Phase_Pat(p, 1).Contrib = 1;
    Phase_Pat(p, 1).Npr = npr;
    Phase_Pat(p, 1).Jtyp = jtyp;
  }
}

TEST(CalcModes, ModesByPhaseKinds) {
  Dim.NPATT = 1;
  Pcr_Pat(1) = Pcr_Pattern{};
  Pcr.Opt = false;
  Phases(2, 5, 1);
  EXPECT_EQ(Modes_Listing(), std::vector<std::string>{" => No optimization for routine tasks"});
  EXPECT_EQ(Pattern_Calc_Mode[0], 0);
  Pcr.Opt = true;
  struct Case {
    int32_t npr, jtyp;
    std::function<void()> change;
    int32_t mode;
  };
  // The changes touch phase 2 only, which shows that a single phase is enough to alter the mode of
  // the pattern. In the last case that phase does not contribute, so its Jbt is ignored and the
  // mode stays 1.
  const std::vector<Case> cases = {
      {5, 1, [] {}, 1},
      {7, 1, [] {}, 11},
      {7, 0, [] {}, 15},  // named PV_XRAYS
      {5, 0, [] {}, 5},
      {5, 1, [] { Phase(2).Jbt = 1; }, 0},
      {7, 1, [] { Phase(2).Jbt = -1; }, 10},
      {5, 1, [] { Phase(2).Size_Model = 1; }, 0},
      {5, 1,
       [] {
         Phase(2).Jbt = 1;
         Phase_Pat(2, 1).Contrib = 0;
       },
       1},
  };
  for (const Case& c : cases) {
    Phases(2, c.npr, c.jtyp);
    c.change();
    const std::vector<std::string> lines = Modes_Listing();
    EXPECT_EQ(Pattern_Calc_Mode[0], c.mode) << c.npr << " " << c.jtyp;
    // With Opt on, the three lines appear even when the mode is 0.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " => Optimizations for routine tasks applied:");
    // The name fills 15 characters: CM_NEUTRONS_N has 13 and gets two blanks.
    std::string name = setup::Calc_Mode_Name(c.mode);
    name.resize(15, ' ');  // the field keeps its blanks in the file
    EXPECT_EQ(lines[1], " => Calculation mode for patter#:   1  " + name);
    EXPECT_EQ(lines[2], " ");
  }
  EXPECT_EQ(setup::Calc_Mode_Name(15), "PV_XRAYS");
  EXPECT_EQ(setup::Calc_Mode_Name(1), "CM_NEUTRONS_N");
}

}  // namespace
