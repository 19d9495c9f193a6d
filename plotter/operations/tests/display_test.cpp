// The "GRAPH SHOW" dialog, the player and the spectral-line wavelengths,
// scripted.
#include "plotter/operations/display.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/operations/tests/dialog_fixture.hpp"
#include "plotter/profiles/profiles.hpp"

namespace {

namespace sc = kit::scripted;
namespace en = plotter::engine;
using namespace plotter;

// Drives the show dialog, the player and the wavelength dialog by queueing presses, ticks and
// typed cells before each call, then reads back the profile list, plot state and preferences. Each
// test starts from four DATA profiles in slots 1 to 4, filled in after the shared set-up has
// emptied the list. Scripts within one test share that list, so a later one starts from what the
// earlier one left.
class Display_Test : public operations::cases::Dialog_Test {
 protected:
  void SetUp() override {
    Dialog_Test::SetUp();
    en::Set_Default_Preferences();
    auto& list = profiles::List();
    list.nperfiles = 4;
    for (int i = 1; i <= 4; ++i) {
      list.files[static_cast<std::size_t>(i)].file_name = "p" + std::to_string(i);
      list.files[static_cast<std::size_t>(i)].kind = "DATA";
      list.profiles[static_cast<std::size_t>(i)].t_sample = i == 3 ? 0.0f : 100.0f * static_cast<float>(i);
    }
  }
};

TEST_F(Display_Test, ShowSetsTheShownProfilesAndThePrfCurves) {
  auto& shown = profiles::List().profile_shown;
  // Order matters: 1408 clears the shown flags, so the tick in row 2 has to follow it to survive.
  sc::Start({sc::Press(1408), sc::Tick_Cell(1033, 3, 2), sc::Press(1), sc::Press(2)});
  operations::Show_Profile_Config();
  EXPECT_FALSE(shown[1]);
  EXPECT_TRUE(shown[2]);
  EXPECT_FALSE(shown[4]);
  // Without a refinement profile its boxes cannot be unticked; with one
  // they set the curves.
  sc::Start({sc::Tick(1042, false), sc::Press(1043), sc::Press(1), sc::Press(2)});
  operations::Show_Profile_Config();
  EXPECT_TRUE(en::State().show_diff);
  // Only profile 2 was shown when this script began, so flags 1 and 4 come from pressing 1043.
  EXPECT_TRUE(shown[1] && shown[4]);
  en::State().prf_mode = true;
  sc::Start({sc::Tick(1042, false), sc::Tick(1739), sc::Press(1), sc::Press(2)});
  operations::Show_Profile_Config();
  EXPECT_FALSE(en::State().show_diff);
  EXPECT_TRUE(en::State().show_bgr);
  en::State().prf_mode = false;
}

TEST_F(Display_Test, ThePlayerStepsWrapsAndPutsTheShownFlagsBack) {
  struct Case {
    bool reverse, repeat;
    std::vector<int> order;
  } cases[] = {
      {false, true, {2, 3, 4, 1, 2}}, {false, false, {2, 3, 4, 4, 4}}, {true, true, {4, 3, 2, 1, 4}}};
  // Each case starts at profile 1 of 4 and feeds every answer into the next call. Forward without
  // repeat stays on 4; backwards with repeat, the very first step goes from 1 to 4.
  for (const Case& c : cases) {
    int k = 1;
    std::vector<int> order;
    for (std::size_t s = 0; s < c.order.size(); ++s) {
      bool wrapped = false;
      k = operations::Next_Played(k, 4, c.reverse, c.repeat, wrapped);
      order.push_back(k);
    }
    EXPECT_EQ(order, c.order);
  }
  // 26.84 is 300 less 273.16; an offset of 273.15 would give 26.85 and fail. The flag changes only
  // the padding, by one space.
  EXPECT_EQ(operations::Temperature_Label(300, true), "  300.00 K      26.84 C");
  EXPECT_EQ(operations::Temperature_Label(300, false), "  300.00 K       26.84 C");
  EXPECT_EQ(operations::Play_Interval(2), 5000);
  // The interval is 10000 divided by the speed, fraction dropped: 10000 / 3 gives 3333.
  EXPECT_EQ(operations::Play_Interval(3), 3333);
  EXPECT_EQ(operations::Play_Interval(100), 100);
  // Next twice, then End: the shown flags and the styles come back.
  profiles::List().profile_shown[4] = false;
  en::Preferences().profile_style[3].line_colour = 12345;
  sc::Start({sc::Press(1354), sc::Press(1354), sc::Press(1351)});
  operations::Play_Profiles();
  EXPECT_FALSE(profiles::List().profile_shown[4]);  // put back
  EXPECT_TRUE(profiles::List().profile_shown[3]);
  EXPECT_EQ(en::Preferences().profile_style[3].line_colour, 12345);
}

TEST_F(Display_Test, SpectralWavelengthsComeFromTheAnodeOrAreTyped) {
  auto& c = profiles::List().profiles[1].instr_const;
  c[0] = 1.5406f;
  sc::Start({sc::Press(1)});
  operations::Set_Spectral_Wavelengths();
  // 1.5406 is replaced by the anode's own 1.54059, so the match allows a small difference. The
  // float comparison is tight enough to tell the two apart.
  EXPECT_FLOAT_EQ(c[0], 1.54059f);
  EXPECT_FLOAT_EQ(c[1], 1.54431f);
  EXPECT_FLOAT_EQ(c[3], 1.39220f);
  // 1.6 matches no anode: "User define", a K-beta of 0 refused, then typed.
  c[0] = 1.6f;
  sc::Start({sc::Type_Cell(1713, 1, 1, "1.6"), sc::Type_Cell(1713, 1, 2, "1.61"),
             sc::Type_Cell(1713, 1, 3, "0"), sc::Press(1), sc::Type_Cell(1713, 1, 3, "1.4"), sc::Press(1)});
  operations::Set_Spectral_Wavelengths();
  EXPECT_EQ(Boxes().back(), "One or more values were zeros!");
  // The third typed row lands in c[3], not c[2].
  EXPECT_FLOAT_EQ(c[3], 1.4f);
  EXPECT_FLOAT_EQ(c[1], 1.61f);
}

}  // namespace
