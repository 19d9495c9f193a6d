// Click editing of the selected peaks, the background points and the fit
// peaks, its refusals answered by scripts.
#include "plotter/peaks/edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/engine/testing/session.hpp"
#include "plotter/profiles/profiles.hpp"

namespace {

namespace sc = kit::scripted;
using namespace plotter;
using engine::State;

// Drives the click-editing calls directly and reads their results back from the process-wide
// State(), where they keep the peaks, background points and fit peaks. Refusals show up as message
// boxes, which the headless kit records and Boxes() collects. The first two tests call the edit
// functions with explicit add and remove flags. The third goes through Click_Edit, which takes its
// meaning from State().calc_mode and from the clicks before it, so the order of its calls matters.
class Edit_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs without its
    // window.
    ASSERT_TRUE(window_.opened);
    // These limits fix the click tolerances: 1 % of the window is 1 in x and 10 in y.
    State().plot_xmin = 0, State().plot_xmax = 100, State().plot_ymin = 0, State().plot_ymax = 1000;
  }
  engine::cases::Window_Session window_;
  // The error boxes shown, in order.
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const kit::headless::Call& c : kit::headless::Calls())
      if (c.kind == kit::headless::Call_Kind::Message_Box) texts.push_back(c.text);
    return texts;
  }
};

TEST_F(Edit_Test, PeaksStaySortedAndTakeTheirNeighboursBackground) {
  peaks::Edit_Peak(50, 500, true, false);
  EXPECT_EQ(State().peaks[0].third, 0);  // the first peak: no neighbour
  // Backgrounds are set by hand here and below, so that later insertions have known neighbour
  // values to take.
  State().peaks[0].third = 100;
  peaks::Edit_Peak(70, 400, true, false);
  State().peaks[1].third = 200;
  struct Case {
    float x;
    float background;
  };
  // 60 lies halfway between the peaks at 50 and 70, so it gets 150 from 100 and 200. 10 and 90
  // have a neighbour on one side only and take its value unchanged.
  for (const Case& c : {Case{60, 150}, Case{10, 100}, Case{90, 200}}) {
    peaks::Edit_Peak(c.x, 1, true, false);
    for (const engine::Detected_Peak& p : State().peaks) {
      if (p.x == c.x) {
        EXPECT_EQ(p.third, c.background) << c.x;
      }
    }
  }
  std::vector<float> xs;
  for (const engine::Detected_Peak& p : State().peaks) xs.push_back(p.x);
  EXPECT_EQ(xs, (std::vector<float>{10, 50, 60, 70, 90}));
  // Deleting within 1 % of the window's width; both flags: nothing.
  peaks::Edit_Peak(60.9f, 0, false, true);
  // 80 is 10 away from both 70 and 90, so this is the call that raises the box, while 60.9 was
  // close enough to remove 60.
  peaks::Edit_Peak(80, 0, false, true);
  peaks::Edit_Peak(80, 0, true, true);
  EXPECT_EQ(State().peaks.size(), 4u);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"No peaks found in this position for removing"}));
  // The 300th goes in, the 301st is refused.
  while (State().peaks.size() < 300)
    peaks::Edit_Peak(static_cast<float>(State().peaks.size()), 1, true, false);
  // The filling loop ends only if every call adds a peak, so a repeated x such as 10 or 50 has to
  // be accepted. This refusal therefore comes from the limit.
  peaks::Edit_Peak(5, 1, true, false);
  EXPECT_EQ(State().peaks.size(), 300u);
  EXPECT_EQ(Boxes().back(), "The limit number of peaks has been attained!");
}

TEST_F(Edit_Test, BackgroundPointsAreDeletedNearTheClickOnly) {
  for (float x : {30.0f, 10.0f, 20.0f}) peaks::Edit_Background_Point(x, 10 * x, true, false);
  ASSERT_EQ(State().background_points.size(), 3u);
  EXPECT_EQ(State().background_points[0].x, 10);
  EXPECT_EQ(State().background_points[2].y, 300);
  peaks::Edit_Background_Point(20.5f, 215, false, true);  // 15 off in y: over 1 % of 1000
  EXPECT_EQ(State().background_points.size(), 3u);
  peaks::Edit_Background_Point(20.5f, 205, false, true);
  ASSERT_EQ(State().background_points.size(), 2u);
  EXPECT_EQ(State().background_points[1].x, 30);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"No background point found in this position for removing"}));
}

TEST_F(Edit_Test, FitClicksSetTheRangeThenTogglePeaks) {
  auto& list = profiles::List();
  // One loaded profile sits in slot 1, because slot 0 is never used.
  list.nperfiles = 1;
  profiles::Plot_Profile& p = list.profiles[1];
  for (int i = 0; i <= 2000; ++i) {
    const float x = 0.05f * static_cast<float>(i);
    p.x.push_back(x);
    // The curve peaks at 1000 over a flat 100, with a sigma of 0.2.
    p.y.push_back(static_cast<float>(100 + 900 * std::exp(-0.5 * std::pow((x - 40) / 0.2, 2))));
  }
  p.n_points = static_cast<std::int32_t>(p.x.size());
  p.x_variable = "2theta";
  State().calc_mode = engine::Calc_Profile_Fit;
  ASSERT_TRUE(peaks::Click_Edit(30, 100));
  ASSERT_TRUE(peaks::Click_Edit(30, 100));  // not above the lower limit: asked again
  EXPECT_FALSE(State().fit.line2_defined);
  EXPECT_EQ(Boxes().back().size(), 74u);
  peaks::Click_Edit(50, 100);
  EXPECT_TRUE(State().fit.line2_defined);
  peaks::Click_Edit(60, 500);  // outside the range
  EXPECT_EQ(State().fit.npeaks, 0);
  peaks::Click_Edit(40, 1000);
  ASSERT_EQ(State().fit.npeaks, 1);
  const engine::Fit_Peak& f = State().fit.peaks[0];
  EXPECT_NEAR(f.shf_width, 0.2 * 2.35482, 0.03);
  EXPECT_NEAR(f.half_width.x, 40 - f.shf_width / 2, 1e-5);
  // Half height is counted from the background: (100 + 1000) / 2 = 550.
  EXPECT_EQ(f.half_width.y, 550);
  EXPECT_TRUE(f.defined && f.half_width_defined);
  // The range 30 to 50 gives a tolerance of 0.02, and this click is 0.015 off, so it removes the
  // peak instead of adding a second.
  peaks::Click_Edit(40.015f, 1000);  // within 0.1 % of the range
  EXPECT_EQ(State().fit.npeaks, 0);
  // Time of flight: no width, never refused for one.
  p.x_variable = "TOF";
  peaks::Click_Edit(45, 100);
  ASSERT_EQ(State().fit.npeaks, 1);
  EXPECT_EQ(State().fit.peaks[0].shf_width, 0);
  EXPECT_FALSE(State().fit.peaks[0].half_width_defined);
  State().calc_mode = engine::Calc_None;
  // With no calculation mode chosen the click is reported as not handled.
  EXPECT_FALSE(peaks::Click_Edit(45, 100));
}

}  // namespace
