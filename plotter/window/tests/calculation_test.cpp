// The calculation sub-modes driven from the main window's menus, as a
// crystallographer does after a refinement: the profile files qd2k writes
// for the PbSO4 examples, peaks detected, clicked in and out, background
// points placed, and one region fitted through the embedded fits of the
// pattern's kind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/testing/pixels.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/testing/spawn_in.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/engine/testing/session.hpp"
#include "plotter/profiles/profiles.hpp"
#include "plotter/window/window.hpp"
#include "vdl/common/text.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace hl = kit::headless;
namespace en = plotter::engine;
using namespace plotter;

constexpr int Width = 800, Height = 500;

bool Menu(int command) { return window::Handle_Root(kit::Message{kit::Menu_Select, command, 0, 0, 0, 0, 0}); }

// The pixel of a point of the drawn window.
int Column(double x) {
  const en::Plot_State& s = en::State();
  const double f = en::Plot_Left +
                   (x - s.drawn_xmin) / (s.drawn_xmax - s.drawn_xmin) * (en::Plot_Right - en::Plot_Left);
  return static_cast<int>(std::lround(f * Width - 0.5));
}
int Row(double y) {
  const en::Plot_State& s = en::State();
  const double f = en::Plot_Bottom +
                   (y - s.drawn_ymin) / (s.drawn_ymax - s.drawn_ymin) * (en::Plot_Top - en::Plot_Bottom);
  return static_cast<int>(std::lround((1 - f) * Height - 0.5));
}

void Click(double x, double y) {
  const int px = Column(x), py = Row(y);
  window::Handle_Root(kit::Message{kit::Mouse_Button_Down, 1, 0, px, py, 0, 0});
  window::Handle_Root(kit::Message{kit::Mouse_Button_Up, 1, 0, px, py, 0, 0});
}

// A left drag over the plot: the zoom onto x0..x1 and y0..y1.
void Zoom(double x0, double y0, double x1, double y1) {
  window::Handle_Root(kit::Message{kit::Mouse_Button_Down, 1, 0, Column(x0), Row(y1), 0, 0});
  window::Handle_Root(kit::Message{kit::Mouse_Move, 0, 0, Column(x1), Row(y0), 0, 0});
  window::Handle_Root(kit::Message{kit::Mouse_Button_Up, 1, 0, Column(x1), Row(y0), 0, 0});
}

// The local maxima of the calculated curve, highest first.
struct Top {
  float x, y;
};
std::vector<Top> Calculated_Tops(const profiles::Plot_Profile& p) {
  std::vector<Top> tops;
  for (std::size_t i = 1; i + 1 < p.y_calc.size() && i + 1 < p.x.size(); ++i)
    if (p.y_calc[i] > p.y_calc[i - 1] && p.y_calc[i] >= p.y_calc[i + 1])
      tops.push_back({p.x[i], p.y_calc[i]});
  std::sort(tops.begin(), tops.end(), [](const Top& a, const Top& b) { return a.y > b.y; });
  return tops;
}

// The highest calculated top whose neighbours within reach are all below
// a tenth of it: a reflection a one-peak fit can take alone.
Top Isolated_Top(const std::vector<Top>& tops, float reach) {
  for (const Top& t : tops) {
    bool alone = true;
    for (const Top& u : tops)
      if (u.x != t.x && std::fabs(u.x - t.x) < reach && u.y > 0.1f * t.y) alone = false;
    if (alone) return t;
  }
  return tops.front();
}

// The point of the highest calculated value between lo and hi.
std::size_t Calculated_Peak(const profiles::Plot_Profile& p, float lo, float hi) {
  std::size_t at = 0;
  float top = -1e30f;
  for (std::size_t i = 0; i < p.y_calc.size() && i < p.x.size(); ++i)
    if (p.x[i] > lo && p.x[i] < hi && p.y_calc[i] > top) top = p.y_calc[i], at = i;
  return at;
}

float Observed_At(const profiles::Plot_Profile& p, float x) {
  const auto at = std::lower_bound(p.x.begin(), p.x.end(), x);
  return p.y[static_cast<std::size_t>(std::min<std::ptrdiff_t>(at - p.x.begin(), p.n_points - 1))];
}

// A folder with qd2k's run of an example and the plotter's main window on
// the scripted kit with the profile file it wrote.
class Calculation_Test : public ::testing::Test {
 protected:
  fs::path home = fs::temp_directory_path() / ("plotter_calculation_" + std::to_string(getpid()));
  fs::path was = fs::current_path();

  void Open(const char* example, const char* job, const char* data) {
    fs::create_directories(home);
    for (const auto& e : fs::directory_iterator(fs::path(QS_SOURCE_DIR) / "examples" / example))
      fs::copy_file(e.path(), home / e.path().filename(), fs::copy_options::overwrite_existing);
    std::ofstream(home / "keyboard.txt") << "\n";
    ASSERT_EQ(fixture::Spawn_In(home, {QS_QD2K, job, data}, "keyboard.txt", "screen.txt"), 0);
    setenv("HOME", home.c_str(), 1);
    unsetenv("QUANDREL");
    hl::Reset();
    sc::Start({});
    ASSERT_TRUE(window::Start_Up({(home / (std::string(job) + ".prf")).string(), "800", "500"}));
    fs::current_path(home);
  }
  // The main window on a profile file of the reader's tests, without a run.
  void Open_Prf(const char* name) {
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    unsetenv("QUANDREL");
    hl::Reset();
    sc::Start({});
    ASSERT_TRUE(window::Start_Up(
        {(fs::path(QS_SOURCE_DIR) / "plotter/files/tests/data" / name).string(), "800", "500"}));
    fs::current_path(home);
  }
  void TearDown() override {
    en::cases::Close_Window_Session();
    fs::current_path(was);
    fs::remove_all(home);
  }
};

bool Enabled(int command) { return kit::WMenuGetState(command, kit::Item_Enabled) != 0; }

// The refinement's profile set aside, the window reset and the measured
// pattern opened in its format (the radio button of the format dialog):
// the fits work on data, not on a refinement's profile.
profiles::Plot_Profile Open_Data_After_Prf(const std::string& data, int format_button) {
  const profiles::Plot_Profile refined = profiles::List().profiles[1];
  EXPECT_TRUE(Menu(en::Cmd_Reset));
  sc::Start({sc::Answer_File(data), sc::Tick(format_button), sc::Press(1)});
  EXPECT_TRUE(Menu(en::Cmd_Open_Pattern));
  EXPECT_EQ(profiles::List().nperfiles, 1);
  EXPECT_TRUE(en::In_Mode(en::Mode_Single));
  return refined;
}

TEST_F(Calculation_Test, PeaksAndBackgroundAreEditedAndOneRegionFittedOnTheNeutronPattern) {
  constexpr float Region_Low = 35.2f, Region_High = 41.0f;
  // The fitted region, degrees: two reflections, the higher near 37.
  Open("pbso4", "pbso4", "neutron.dat");
  en::Plot_State& s = en::State();
  const profiles::Plot_Profile& p = profiles::List().profiles[1];
  ASSERT_TRUE(en::In_Mode(en::Mode_Single));
  for (int command : {en::Cmd_Peaks_Enable, en::Cmd_Background_Enable})
    EXPECT_TRUE(Enabled(command)) << command;
  EXPECT_FALSE(Enabled(en::Cmd_Fit_Enable));  // a refinement's profile is not fitted again
  EXPECT_FALSE(Enabled(en::Cmd_Detect_Peaks));
  const std::vector<Top> tops = Calculated_Tops(p);
  ASSERT_GT(tops.size(), 20u);

  // Peak detection: the automatic search finds the strongest reflections.
  EXPECT_TRUE(Menu(en::Cmd_Peaks_Enable));
  EXPECT_TRUE(en::In_Mode(en::Mode_Calculation));
  EXPECT_EQ(s.calc_mode, en::Calc_Peaks);
  EXPECT_EQ(hl::Status_Part(1), "Peaks allocation: ");
  EXPECT_TRUE(Enabled(en::Cmd_Detect_Peaks));
  EXPECT_TRUE(Enabled(en::Cmd_Detect_Satellites));  // a refinement's profile is loaded
  EXPECT_FALSE(Enabled(en::Cmd_Fit_Start));
  sc::Start({sc::Press(1)});
  EXPECT_TRUE(Menu(en::Cmd_Detect_Peaks));
  ASSERT_GT(s.peaks.size(), 10u);
  for (std::size_t k = 0; k < 8; ++k) {
    float nearest = 1e9f;
    for (const en::Detected_Peak& d : s.peaks) nearest = std::min(nearest, std::fabs(d.x - tops[k].x));
    EXPECT_LT(nearest, 0.15f) << "calculated top at " << tops[k].x;
  }

  // A peak clicked away, another clicked in; "Clear all" empties the list.
  const std::size_t found = s.peaks.size();
  EXPECT_TRUE(Menu(en::Cmd_Peak_Delete));
  EXPECT_EQ(hl::Status_Part(1), "Peaks allocation: Delete peak");
  Click(s.peaks[found / 2].x, s.peaks[found / 2].height);
  EXPECT_EQ(s.peaks.size(), found - 1);
  EXPECT_TRUE(Menu(en::Cmd_Peak_Insert));
  EXPECT_EQ(hl::Status_Part(1), "Peaks allocation: Insert peak");
  Click(0.5 * (s.drawn_xmin + s.drawn_xmax), 0.5 * (s.drawn_ymin + s.drawn_ymax));
  EXPECT_EQ(s.peaks.size(), found);
  EXPECT_TRUE(
      std::is_sorted(s.peaks.begin(), s.peaks.end(),
                     [](const en::Detected_Peak& a, const en::Detected_Peak& b) { return a.x < b.x; }));
  EXPECT_TRUE(Menu(en::Cmd_Peaks_Clear));
  EXPECT_TRUE(s.peaks.empty());
  EXPECT_TRUE(Menu(en::Cmd_Peaks_Disable));
  EXPECT_TRUE(en::In_Mode(en::Mode_Single));
  EXPECT_EQ(hl::Status_Part(1), " ");

  // Background points: two clicked in, one out, then all cleared.
  EXPECT_TRUE(Menu(en::Cmd_Background_Enable));
  EXPECT_EQ(s.calc_mode, en::Calc_Background);
  EXPECT_TRUE(Enabled(en::Cmd_Detect_Background));
  EXPECT_TRUE(Menu(en::Cmd_Point_Insert));
  EXPECT_EQ(hl::Status_Part(1), "Background allocation: Insert point");
  const float x1 = s.drawn_xmin + 0.3f * (s.drawn_xmax - s.drawn_xmin);
  const float x2 = s.drawn_xmin + 0.7f * (s.drawn_xmax - s.drawn_xmin);
  Click(x2, Observed_At(p, x2));
  Click(x1, Observed_At(p, x1));
  ASSERT_EQ(s.background_points.size(), 2u);
  EXPECT_LT(s.background_points[0].x, s.background_points[1].x);
  EXPECT_TRUE(Menu(en::Cmd_Point_Delete));
  Click(s.background_points[1].x, s.background_points[1].y);
  EXPECT_EQ(s.background_points.size(), 1u);
  EXPECT_TRUE(Menu(en::Cmd_Background_Clear));
  EXPECT_TRUE(s.background_points.empty());
  EXPECT_TRUE(Menu(en::Cmd_Background_Disable));

  // One region of the measured pattern fitted through Peakora: the window
  // zoomed onto a region of two reflections, its peaks found, the fit
  // started from the set-up.
  const profiles::Plot_Profile refined = Open_Data_After_Prf("neutron.dat", en::Data_Format_Buttons[0]);
  EXPECT_TRUE(Enabled(en::Cmd_Fit_Enable));
  EXPECT_TRUE(Menu(en::Cmd_Fit_Enable));
  EXPECT_EQ(s.calc_mode, en::Calc_Profile_Fit);
  EXPECT_EQ(hl::Status_Part(1), "Select the range for fitting procedure on two Background points");
  // The refinement's profile stands on positions corrected for the zero
  // shift, the measured pattern on the instrument's own: the calculated
  // peak is looked for at the measured point of the same number.
  const std::size_t top = Calculated_Peak(refined, Region_Low, Region_High);
  const float expected = p.x[top];
  const float shift = p.x[top] - refined.x[top];
  Zoom(Region_Low, 0.9f * s.drawn_ymin, Region_High, 1.1f * refined.y_calc[top]);
  ASSERT_NEAR(s.plot_xmin, Region_Low, 0.3f);
  sc::Start({sc::Press(1)});
  EXPECT_TRUE(Menu(en::Cmd_Detect_Fit_Peaks));
  EXPECT_TRUE(sc::Script().empty());
  EXPECT_EQ(kit::WMenuGetState(en::Cmd_Detect_Fit_Peaks, kit::Item_Checked), 1);
  ASSERT_GE(s.fit.npeaks, 1);
  // The instrument's Caglioti widths typed in, the mixing refined and the
  // peaks' own shifts of width and shape held.
  sc::Start({sc::Type(1612, "200"), sc::Type_Cell(1615, 1, 1, "0.15"), sc::Type_Cell(1615, 3, 1, "-0.4"),
             sc::Type_Cell(1615, 5, 1, "0.35"), sc::Type_Cell(1615, 9, 1, "0.5"), sc::Tick_Cell(1615, 10, 1),
             sc::Press(1733), sc::Press(1), sc::Answer_Box(kit::Button::OK)});
  EXPECT_TRUE(Menu(en::Cmd_Fit_Start));
  EXPECT_TRUE(s.fit.done);
  const std::string base = fs::path(profiles::List().files[1].file_name).stem().string();
  EXPECT_TRUE(fs::exists(base + "_pf.out"));
  ASSERT_GE(profiles::List().files[1].nrefl, 1);
  float fitted = profiles::List().files[1].refl_pos[0];
  for (float x : profiles::List().files[1].refl_pos)
    if (std::fabs(x - expected) < std::fabs(fitted - expected)) fitted = x;
  // Both within two steps of the pattern: the region holds more
  // reflections than the two peaks fitted.
  EXPECT_NEAR(fitted, expected, 2 * p.step);
  EXPECT_NEAR(p.x[Calculated_Peak(p, expected - 0.2f, expected + 0.2f)], expected,
              2.5f * p.step);  // the fitted curve
  EXPECT_LT(std::fabs(shift), 0.5f);

  // "Clear all" keeps the pattern alone and the next "Enable" starts anew.
  EXPECT_TRUE(Menu(en::Cmd_Fit_Clear));
  EXPECT_EQ(profiles::List().nperfiles, 1);
  EXPECT_EQ(kit::WMenuGetState(en::Cmd_Detect_Fit_Peaks, kit::Item_Checked), 0);
  EXPECT_TRUE(s.background_points.empty());
  EXPECT_EQ(s.fit.npeaks, 0);
  EXPECT_TRUE(Menu(en::Cmd_Fit_Disable));
  EXPECT_TRUE(en::In_Mode(en::Mode_Single));
}

// The pixels of the picture outside the plot's frame, row by row.
std::vector<int> Margins();
// How many of two such pictures' pixels differ.
std::size_t Differing(const std::vector<int>& a, const std::vector<int>& b) {
  std::size_t n = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) n += a[k] != b[k];
  return n;
}
std::vector<int> Margins() {
  const graphics::Image_View v = graphics::Window_Image(kit::Main_Window);
  std::vector<int> out;
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) {
      const double fx = (x + 0.5) / v.width, fy = 1 - (y + 0.5) / v.height;
      const double pad = 0.01;  // the frame's own line and the ticks on it
      if (fx < en::Plot_Left - pad || fx > en::Plot_Right + pad || fy < en::Plot_Bottom - pad ||
          fy > en::Plot_Top + pad) {
        std::uint32_t word = 0;
        std::memcpy(&word, v.data + static_cast<std::ptrdiff_t>(y) * v.stride + 4 * x, 4);
        out.push_back(static_cast<int>(word & 0xffffff));
      }
    }
  return out;
}

TEST_F(Calculation_Test, TheFitTakesTheRangeClickedAndWhatLiesInItAndDrawsNothingOutsideTheFrame) {
  Open("pbso4", "pbso4", "neutron.dat");
  en::Plot_State& s = en::State();
  Open_Data_After_Prf("neutron.dat", en::Data_Format_Buttons[0]);
  const profiles::Plot_Profile& p = profiles::List().profiles[1];
  // Peaks and background over the whole pattern, then a window of a few
  // reflections.
  EXPECT_TRUE(Menu(en::Cmd_Background_Enable));
  sc::Start({sc::Press(1)});
  EXPECT_TRUE(Menu(en::Cmd_Detect_Background));
  EXPECT_TRUE(Menu(en::Cmd_Peaks_Enable));
  sc::Start({sc::Press(1)});
  EXPECT_TRUE(Menu(en::Cmd_Detect_Peaks));
  const std::size_t all_peaks = s.peaks.size(), all_points = s.background_points.size();
  ASSERT_GT(all_peaks, 20u);
  ASSERT_GT(all_points, 10u);
  Zoom(33.6, 0.9f * s.drawn_ymin, 43.0, s.drawn_ymax);
  ASSERT_NEAR(s.plot_xmin, 33.6, 0.1);
  // The peaks of the whole pattern are drawn within the frame only: the
  // margins are those of the plain plot.
  const std::vector<int> marked = Margins();
  EXPECT_TRUE(Menu(en::Cmd_Peaks_Disable));
  EXPECT_TRUE(Menu(en::Cmd_Background_Enable));
  EXPECT_EQ(Differing(Margins(), marked), 0u) << "the background points";
  EXPECT_TRUE(Menu(en::Cmd_Background_Disable));
  en::Plot_Refresh();
  EXPECT_EQ(Differing(Margins(), marked), 0u) << "the peaks";

  // Every click counts: two limits inside the window, then the peaks of
  // that range alone, in order, and its background points between the
  // limits.
  EXPECT_TRUE(Menu(en::Cmd_Fit_Enable));
  const float lo = 35.22f, hi = 38.60f;
  Click(lo, Observed_At(p, lo));
  EXPECT_EQ(hl::Status_Part(1), "Select now the upper limit on background points");
  Click(hi, Observed_At(p, hi));
  ASSERT_TRUE(s.fit.line1_defined && s.fit.line2_defined);
  EXPECT_NEAR(s.fit.line1.x, lo, 0.02);
  EXPECT_NEAR(s.fit.line2.x, hi, 0.02);
  EXPECT_TRUE(Menu(en::Cmd_Detect_Fit_Peaks));
  EXPECT_TRUE(sc::Script().empty());  // the peaks selected are taken, no dialog
  EXPECT_NEAR(s.fit.line1.x, lo, 0.02);
  EXPECT_NEAR(s.fit.line2.x, hi, 0.02);
  std::size_t in_range = 0;
  for (const en::Detected_Peak& d : s.peaks) in_range += d.x >= s.fit.line1.x && d.x <= s.fit.line2.x;
  ASSERT_GT(in_range, 0u);
  ASSERT_LT(in_range, all_peaks);
  EXPECT_EQ(s.fit.npeaks, static_cast<int>(in_range));
  EXPECT_EQ(s.peaks.size(), all_peaks);  // the selected peaks are kept
  for (int k = 0; k < s.fit.npeaks; ++k) {
    const float x = s.fit.peaks[static_cast<std::size_t>(k)].position;
    EXPECT_TRUE(x >= s.fit.line1.x && x <= s.fit.line2.x) << x;
    if (k > 0) {
      EXPECT_LT(s.fit.peaks[static_cast<std::size_t>(k - 1)].position, x);
    }
  }
  ASSERT_GE(s.background_points.size(), 2u);
  EXPECT_EQ(s.background_points.front().x, s.fit.line1.x);
  EXPECT_EQ(s.background_points.back().x, s.fit.line2.x);
  EXPECT_LT(s.background_points.size(), all_points);
  EXPECT_TRUE(std::is_sorted(s.background_points.begin(), s.background_points.end(),
                             [](const en::Point& a, const en::Point& b) { return a.x < b.x; }));
  // The set-up shows that range: its background rows and peaks.
  sc::Start({sc::Press(2)});
  EXPECT_TRUE(Menu(en::Cmd_Fit_Start));
  EXPECT_EQ(s.fit.nbac, static_cast<int>(s.background_points.size()));
  EXPECT_EQ(s.background_points.front().x, s.fit.line1.x);
  EXPECT_EQ(s.background_points.back().x, s.fit.line2.x);
}

// The first limit clicked for a fit is marked, though no background point
// lies there, and stays marked once the second is clicked (the second gets
// no marker of its own).
TEST_F(Calculation_Test, TheFirstFitLimitClickedIsMarked) {
  Open_Prf("pbso4.prf");
  const profiles::Plot_Profile& p = profiles::List().profiles[1];
  ASSERT_TRUE(Menu(en::Cmd_Fit_Enable));
  ASSERT_TRUE(en::State().background_points.empty());
  const float lo = 35.22f, hi = 38.60f;
  const auto marked = [&](float x) {
    return graphics::testing::Colour_Near(graphics::Window_Image(kit::Main_Window), Column(x),
                                          Row(Observed_At(p, x)), graphics::Rgb(0, 0, 200));
  };
  EXPECT_FALSE(marked(lo) || marked(hi));
  Click(lo, Observed_At(p, lo));
  EXPECT_TRUE(marked(lo));
  Click(hi, Observed_At(p, hi));
  EXPECT_TRUE(marked(lo));
  EXPECT_FALSE(marked(hi));
}

TEST_F(Calculation_Test, AClickedRegionOfTheTimeOfFlightPatternIsFittedThroughNevrix) {
  Open("pbso4_tof", "pbso4_tof", "tof.dat");
  en::Plot_State& s = en::State();
  const std::vector<float> reflections = profiles::List().files[1].refl_pos;
  const profiles::Plot_Profile refined = Open_Data_After_Prf("tof.dat", en::Data_Format_Buttons[8]);
  const profiles::Plot_Profile& p = profiles::List().profiles[1];
  ASSERT_EQ(vdl::Trimmed(p.x_variable, vdl::Trim::Trailing), "TOF");
  const Top lone = Isolated_Top(Calculated_Tops(refined), 250.0f);
  const std::size_t top = Calculated_Peak(refined, lone.x - 50, lone.x + 50);
  const float expected = p.x[top], shift = p.x[top] - refined.x[top];
  const float lo = expected - 100, hi = expected + 100;
  // The reflection the refinement put under that peak, on the measured
  // pattern's scale.
  const float reflection = shift +
                           *std::min_element(reflections.begin(), reflections.end(), [&](float a, float b) {
                             return std::fabs(a - refined.x[top]) < std::fabs(b - refined.x[top]);
                           });

  // The background at both ends of the region, placed in the background
  // mode; the fit's range and its peak clicked on it.
  Zoom(lo - 50, 0.9f * s.drawn_ymin, hi + 50, 1.2f * lone.y);
  EXPECT_TRUE(Menu(en::Cmd_Background_Enable));
  EXPECT_TRUE(Menu(en::Cmd_Point_Insert));
  Click(lo, Observed_At(p, lo));
  Click(hi, Observed_At(p, hi));
  EXPECT_TRUE(Menu(en::Cmd_Background_Disable));
  ASSERT_EQ(s.background_points.size(), 2u);
  EXPECT_TRUE(Menu(en::Cmd_Fit_Enable));
  Click(lo, Observed_At(p, lo));
  Click(hi, Observed_At(p, hi));
  Click(expected, Observed_At(p, expected));
  ASSERT_EQ(s.fit.npeaks, 1);
  EXPECT_EQ(hl::Status_Part(1), "A peak was added");
  // Its starting area: the height over the background times the width at
  // half height.
  const float base = 0.5f * (Observed_At(p, lo) + Observed_At(p, hi)),
              height = Observed_At(p, expected) - base;
  int above = 0;
  for (std::size_t i = 0; i < p.x.size(); ++i)
    above += p.x[i] > lo && p.x[i] < hi && p.y[i] - base > height / 2;
  const float area = height * p.step * static_cast<float>(above);

  // The set-up takes the instrument's d to TOF and widths; the fit runs.
  const float d = expected / 4800;
  const std::vector<std::pair<int, float>> globals = {
      {1, 0.05f + 0.2f / d}, {3, 0.03f + 0.01f / (d * d * d * d)}, {5, 0}, {7, 36}, {9, 2}, {11, 0}};
  std::vector<sc::Act> script = {sc::Type(1631, "4800"), sc::Type(1051, "100")};
  for (const auto& [column, value] : globals)
    script.push_back(sc::Type_Cell(1053, column, 1, std::to_string(value)));
  script.push_back(sc::Type_Cell(1630, 4, 1, std::to_string(area)));
  script.push_back(sc::Press(1722));  // the shifts of the peak's shape held
  script.push_back(sc::Press(1));
  script.push_back(sc::Answer_Box(kit::Button::OK));
  sc::Start(script);
  EXPECT_TRUE(Menu(en::Cmd_Fit_Start));
  EXPECT_TRUE(s.fit.done);
  EXPECT_TRUE(fs::exists("tof_pf.out"));
  ASSERT_EQ(profiles::List().files[1].nrefl, 1);
  EXPECT_NEAR(profiles::List().files[1].refl_pos[0], reflection, 2.0f);
  EXPECT_NEAR(p.x[Calculated_Peak(p, lo, hi)], expected, 1.5f * p.step);  // the fitted curve
}

}  // namespace
