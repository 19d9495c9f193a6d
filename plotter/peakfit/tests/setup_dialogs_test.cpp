// The constant-wavelength set-up dialog, answered by scripts: the
// background rebuilt from the line and the peaks, the values read back
// into the parameter list, and the refusals.
#include "plotter/peakfit/setup_dialogs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/shown_texts.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/engine/testing/session.hpp"
#include "plotter/peakfit/fit_state.hpp"
#include "plotter/profiles/profiles.hpp"

namespace {

namespace en = plotter::engine;
namespace sc = kit::scripted;
using namespace plotter;

class Setup_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_.opened);
    peakfit::State() = vdl::least_squares::LSQ_State{};
    peakfit::Options() = peakfit::Fit_Options{};
  }
  en::cases::Window_Session window_;
  // The background line from 10 to 50 and five detected peaks.
  static void Detected() {
    en::Plot_State& s = en::State();
    s.fit.line1 = {10, 100}, s.fit.line2 = {50, 140};
    s.background_points = {s.fit.line1, s.fit.line2};
    for (int k = 0; k < 5; ++k) {
      const float x = 15 + 7 * static_cast<float>(k);
      s.peaks.push_back(en::Detected_Peak{x, 500, 100 + static_cast<float>(k)});
      en::Fit_Peak& p = s.fit.peaks[static_cast<std::size_t>(k)];
      p.position = x, p.height = 500, p.shf_width = 0.2f;
    }
    s.fit.npeaks = 5;
    s.fit.lambda = {1.5406f, 1.5444f};
  }
};

TEST_F(Setup_Test, OkBuildsTheParameterListFromTheEditedGrids) {
  Detected();
  // Peak 2 out of the fit; the cycles edited; vary all background points.
  sc::Start({sc::Type(1612, "12"), sc::Tick_Cell(1625, 1, 2, false), sc::Press(1718), sc::Press(1)});
  ASSERT_TRUE(peakfit::Setup_CWL_Fit());
  const en::Plot_State& s = en::State();
  ASSERT_EQ(s.background_points.size(), 4u);  // the ends, peaks 1 and 3
  EXPECT_EQ(s.background_points[1].x, 15);
  EXPECT_EQ(s.background_points[2].y, 102);
  EXPECT_EQ(s.fit.nbac, 4);
  EXPECT_EQ(s.fit.cycles, 12);
  EXPECT_EQ(peakfit::Conditions().max_calls, 12);
  EXPECT_EQ(s.fit.wave_mode, 1);
  EXPECT_FLOAT_EQ(peakfit::Options().lambda_ratio, 1.5444f / 1.5406f);
  const vdl::least_squares::LSQ_State& st = peakfit::State();
  EXPECT_EQ(st.param_count, 9 + 4 + 4 * 4);
  EXPECT_EQ(st.codes[9], 1);
  EXPECT_EQ(st.names[17], "Bragg_Pos_2");
  EXPECT_EQ(st.values[17], 29);  // table record 3
  // Detected heights become integrated intensities.
  EXPECT_NEAR(st.values[14], 500 * 1.6064467 * 0.2, 1e-3);
}

// The grids show each value by its shortest text: the wavelength as it is
// written, zeros as 0.0, no row of seventeen digits.
TEST_F(Setup_Test, TheGridsShowTheirValuesShort) {
  Detected();
  en::State().fit.peaks[0].shf_eta = 0;
  std::vector<kit::testing::Shown_Item> items = {{1614, 1, 1}, {1614, 2, 1}, {1615, 1, 1}, {1619, 1, 1}};
  for (int column : {2, 4, 6, 8}) items.push_back({1625, column, 1});
  sc::Start({sc::Press(2)});
  kit::testing::Take_Shown_Texts(items);
  EXPECT_FALSE(peakfit::Setup_CWL_Fit());
  const std::vector<std::string>& shown = kit::testing::Shown_Texts();
  ASSERT_EQ(shown.size(), items.size());
  const float intensity = 500 * 1.6064467f * 0.2f;
  const std::vector<std::string> want = {"1.5406", "1.5444", "0.0", "0.0", "15.0", "", "0.2", "0.0"};
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k == 5) {
      EXPECT_LE(shown[k].size(), 9u) << shown[k];
      EXPECT_EQ(std::stof(shown[k]), intensity) << shown[k];
    } else {
      EXPECT_EQ(shown[k], want[k]) << items[k].field << " " << items[k].column;
    }
  }
}

TEST_F(Setup_Test, RefusalsAndCancel) {
  EXPECT_FALSE(peakfit::Setup_CWL_Fit());  // no background line: the box says how to make one
  EXPECT_EQ(kit::headless::Calls().back().text,
            "ERROR: The background line is not yet selected!\rClick its two ends on the pattern, or choose "
            "Profile fitting: Auto detection first.");
  // The ends of the fit's range clicked are its line.
  en::State().fit.line1 = {10, 1}, en::State().fit.line2 = {20, 1};
  en::State().fit.line1_defined = en::State().fit.line2_defined = true;
  EXPECT_FALSE(peakfit::Setup_CWL_Fit());
  EXPECT_EQ(en::State().background_points.size(), 2u);
  en::State().fit.line1_defined = en::State().fit.line2_defined = false;
  en::State().background_points = {{10, 1}, {20, 1}};
  EXPECT_FALSE(peakfit::Setup_CWL_Fit());  // no peak
  // Only peaks of the range are fitted: a table peak outside it (a record
  // left at 0) and a selected peak outside it leave none.
  {
    en::Plot_State& s = en::State();
    s.fit.line1 = {35.24f, 1}, s.fit.line2 = {38.6f, 1};
    s.fit.line1_defined = s.fit.line2_defined = true;
    s.fit.npeaks = 1;
    s.fit.peaks[0] = en::Fit_Peak{};
    s.peaks = {en::Detected_Peak{30, 500, 100}, en::Detected_Peak{40, 500, 100}};
    EXPECT_FALSE(peakfit::Setup_CWL_Fit());
    EXPECT_EQ(
        kit::headless::Calls().back().text,
        "ERROR: No peak has been selected!\rClick the peaks within the range, or choose Profile fitting: "
        "Auto detection first.");
    EXPECT_EQ(s.fit.npeaks, 0);
    s.peaks.clear();
    s.fit.line1_defined = s.fit.line2_defined = false;
  }
  Detected();
  sc::Start({sc::Press(2)});
  EXPECT_FALSE(peakfit::Setup_CWL_Fit());
  sc::Start({sc::Type_Cell(1614, 1, 1, "x"), sc::Press(1), sc::Answer_Box(kit::Button::OK)});
  EXPECT_FALSE(peakfit::Setup_CWL_Fit());
  std::string shown;
  for (const kit::headless::Call& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) shown = c.text;
  EXPECT_EQ(shown, " Error in the wavelength fields!\n\"Lambda1\" of row 1 holds 'x', which is not a number");
  // One wavelength: no doublet.
  en::State().fit.lambda = {1.909f, 1.909f};
  sc::Start({sc::Press(1)});
  ASSERT_TRUE(peakfit::Setup_CWL_Fit());
  EXPECT_EQ(en::State().fit.wave_mode, 0);
  EXPECT_EQ(peakfit::Options().lambda_ratio, 1.0f);
}

}  // namespace

namespace {

TEST_F(Setup_Test, TimeOfFlightDialogAfterADetection) {
  en::Plot_State& s = en::State();
  s.fit.line1 = {5000, 10}, s.fit.line2 = {6000, 12};
  s.background_points = {s.fit.line1, s.fit.line2};
  const float widths[4] = {10, 12, 14, 16};
  for (int k = 0; k < 4; ++k) {
    s.peaks.push_back(en::Detected_Peak{5100 + 200 * static_cast<float>(k), 50, 10});
    en::Fit_Peak& p = s.fit.peaks[static_cast<std::size_t>(k)];
    p.position = s.peaks.back().x, p.height = 50, p.shf_width = widths[k];
  }
  s.fit.npeaks = 4;
  peakfit::Options().peaks_detected = true;
  // d to TOF 0 is stored as 6000; peak 2 out of the fit.
  sc::Start({sc::Type(1631, "0"), sc::Tick_Cell(1630, 1, 2, false), sc::Press(1)});
  ASSERT_TRUE(peakfit::Setup_TOF_Fit());
  EXPECT_EQ(s.fit.d_to_tof, 6000.0f);
  EXPECT_FALSE(peakfit::Options().peaks_detected);
  EXPECT_NEAR(s.fit.glob[3], std::pow(10000 / 2354.82, 2) * 52 / 4, 1e-3);
  EXPECT_EQ(s.fit.glob_flag[3], 1);
  EXPECT_EQ(s.fit.glob[0], 0.7f);
  EXPECT_EQ(s.fit.glob[1], 0.3f);
  EXPECT_EQ(s.fit.peaks[0].shf_width, 0);
  const vdl::least_squares::LSQ_State& st = peakfit::State();
  EXPECT_EQ(st.param_count, 6 + 4 + 6 * 3);  // the ends and two peaks' levels; three peaks in use
  EXPECT_EQ(st.codes[6], 1);                 // every background point varied
  EXPECT_EQ(st.names[16], "TOF___Pos_2");
  EXPECT_EQ(st.values[16], 5500);
  // A global cell that is no number keeps the dialog open; Cancel ends it.
  sc::Start({sc::Type_Cell(1053, 1, 1, "x"), sc::Press(1), sc::Answer_Box(kit::Button::OK), sc::Press(2)});
  EXPECT_FALSE(peakfit::Setup_TOF_Fit());
}

}  // namespace
