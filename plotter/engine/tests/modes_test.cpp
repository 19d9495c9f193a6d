// The plot modes on the headless kit: the menu entries each mode leaves on
// and off, the toolbars, and what the resets clear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/profiles/profiles.hpp"

namespace {

using namespace plotter::engine;

// Every test starts from an emptied kit, a freshly opened main window, a default Plot_State, an
// empty profile list and a menu without a mode. State and profile list are shared by the whole
// process, so values set by one test would otherwise reach the next.
class Modes_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::headless::Reset();
    kit::Use_Resources(&Resources());
    ASSERT_TRUE(kit::WindowOpen("Spectrel", 800, 500, Main_Menu));
    State() = Plot_State{};
    Delete_All_Profiles();
    Reset_Menu_State();
  }
  void TearDown() override {
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
  }
};

// The entries that are on, of a list.
std::vector<int> On(const std::vector<int>& commands) {
  // Keeps the order of the argument, so an expected list must name its entries in the order of
  // Sample to compare equal.
  std::vector<int> on;
  for (int c : commands)
    if (kit::WMenuGetState(c, kit::Item_Enabled)) on.push_back(c);
  return on;
}

// Entries missing from an expected list are thereby tested to be off; 40022, 40099, 40180 and
// 40042 are in none of the lists below, so they must be off in every case.
const std::vector<int> Sample = {40014, 40044, 40021, 40141, 40037, 40027, 40028, 40031, 40125,
                                 40022, 40095, 40096, 40138, 40099, 40159, 40180, 40154, 40042};

TEST_F(Modes_Test, EachModeLeavesItsEntriesOn) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas capture nothing.
    void (*enter)();
    std::vector<int> on;
    int main_toolbar, second_toolbar;
  } cases[] = {
      {"none", [] {}, {40014, 40095, 40096, 40138}, Toolbar_Empty, 0},
      {"single",
       [] { Set_Mode_Single(); },
       {40014, 40044, 40021, 40037, 40095, 40096, 40138, 40154},
       Toolbar_Single,
       Toolbar_Navigation},
      {"multi",
       [] { Set_Mode_Multi(); },
       {40014, 40044, 40021, 40141, 40037, 40028, 40031, 40125, 40096, 40138, 40154},
       Toolbar_Multi,
       Toolbar_Navigation},
      {"contour",
       [] { Set_Mode_Graph2DContour(); },
       {40044, 40027, 40028, 40125, 40096, 40138},
       Toolbar_Multi,
       0},
      {"3d", [] { Set_Mode_Graph3D(); }, {40044, 40027, 40031, 40125, 40096, 40138}, Toolbar_Multi, 0},
      {"surface",
       [] { Set_Mode_Graph3DSurf(); },
       {40044, 40027, 40028, 40031, 40096, 40138},
       Toolbar_Multi,
       0},
      // From the empty window: nothing of a view, the calculation entries of
      // sub-mode 3 (auto detection too: the mode before was not multi).
      {"background", [] { Set_Mode_Calculation(Calc_Background); }, {40044, 40021, 40159}, Toolbar_Empty, 0},
  };
  for (const Case& c : cases) {
    // Takes the menu back to no mode, so a case does not depend on the one before it. The
    // background case needs this, as its entry 40159 stays off when coming from multi.
    Reset_Menu_State();
    c.enter();
    EXPECT_EQ(On(Sample), c.on) << c.name;
    EXPECT_EQ(State().main_toolbar, c.main_toolbar) << c.name;
    EXPECT_EQ(State().second_toolbar, c.second_toolbar) << c.name;
    // The window shows them.
    EXPECT_EQ(kit::Toolbar_In(1), c.main_toolbar) << c.name;
    EXPECT_EQ(kit::Toolbar_In(2), c.second_toolbar) << c.name;
    EXPECT_EQ(State().move_mode, 0) << c.name;
  }
  // Reads what the last case left behind, so the background case has to stay at the end of the
  // table.
  EXPECT_TRUE(In_Mode(Mode_Calculation));
  EXPECT_EQ(State().calc_mode, Calc_Background);
}

TEST_F(Modes_Test, SubModesDependOnTheModeBeforeAndThePrfProfile) {
  Set_Mode_Multi();
  Set_Mode_Calculation(Calc_Background);
  EXPECT_EQ(kit::WMenuGetState(40159, kit::Item_Enabled), 0);  // from multi: no auto detection
  EXPECT_EQ(kit::WMenuGetState(40139, kit::Item_Enabled), 1);
  EXPECT_EQ(kit::WMenuGetState(40095, kit::Item_Enabled), 0);
  // Goes from one calculation sub-mode straight to another, without returning to a view mode in
  // between.
  Set_Mode_Calculation(Calc_Peaks);
  EXPECT_EQ(kit::WMenuGetState(40180, kit::Item_Enabled), 0);
  // Setting the flag does not touch the menu by itself; the mode is entered again so that 40180 is
  // worked out anew.
  State().prf_mode = true;
  Set_Mode_Calculation(Calc_Peaks);
  EXPECT_EQ(kit::WMenuGetState(40180, kit::Item_Enabled), 1);
  EXPECT_EQ(kit::WMenuGetState(40125, kit::Item_Enabled), 0);  // no view switch while calculating
  EXPECT_EQ(kit::WMenuGetState(40154, kit::Item_Enabled), 0);
}

TEST_F(Modes_Test, SingleClearsTheFitUnlessKept) {
  State().fit.npeaks = 4;
  State().fit.cycles = 7;
  const bool keep = false;  // its presence counts, not its value
  Set_Mode_Single(&keep);
  EXPECT_EQ(State().fit.npeaks, 4);
  Set_Mode_Single();
  EXPECT_EQ(State().fit.npeaks, 0);
  EXPECT_EQ(State().fit.cycles, 30);
  // Entry 299 lies far beyond the four peaks set above, so the reset must fill the peak table with
  // its defaults and not just lower the count.
  EXPECT_EQ(State().fit.peaks[299].flags[3], 1);
}

TEST_F(Modes_Test, DeleteAllProfilesClearsTheListAndUnloadsTheToolDialogs) {
  plotter::profiles::Plot_Profile_List& list = plotter::profiles::List();
  // Slots count from 1, so two files fill slots 1 and 2. The fields set below differ from what the
  // reset leaves, or the checks at the end would prove nothing.
  list.nperfiles = 2;
  list.profiles[1].title = "one";
  list.files[2].kind = "PRF";
  list.profile_shown[2] = false;
  State().show_calc = false;
  State().background_points.push_back({1, 2});
  // The dialogs are loaded and their flags set by hand, as if both tools were open; with both
  // unloaded, no dialog is left current and the kit answers 0.
  kit::WDialogLoad(Dialog_Hkl_Gen);
  State().hklgen_open = true;
  kit::WDialogLoad(Dialog_Clipboard);
  State().clipboard_open = true;
  Delete_All_Profiles();
  EXPECT_EQ(list.nperfiles, 0);
  EXPECT_EQ(list.profiles[1].title, "");
  EXPECT_EQ(list.files[2].kind, "");
  EXPECT_TRUE(list.profile_shown[2]);
  EXPECT_TRUE(State().show_calc);
  EXPECT_TRUE(State().background_points.empty());
  EXPECT_FALSE(State().hklgen_open || State().clipboard_open);
  EXPECT_EQ(kit::Current_Dialog(), 0);
}

}  // namespace
