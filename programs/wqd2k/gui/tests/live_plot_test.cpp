// The live plot: ranges, margins and reflection ticks against a numpy
// script's values, the title line, and what the drawing puts in the pane's
// bitmap.
#include "wqd2k/gui/live_plot.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/plot.hpp"
#include "qd/cycles/cycles.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "wqd2k/gui/front_end.hpp"

namespace {

namespace win = wqd2k::gui;
using qd::Arr;

// One case of the fixture (tools/windowed/live_plot_ranges.py).
struct Plot_Case {
  std::string name;
  // The unit code goes to IXUNIT, and any perp other than 0 switches on Perp_Displacement in Load.
  int unit = 0, perp = 0, nphase = 0;
  float lim1 = 0, lim2 = 0, zero = 0, sycos = 0, sysin = 0, q = 0;
  struct Phase {
    float zero, sycos, sysin;
    int npr;
  };
  std::vector<Phase> phases;
  std::vector<float> x, y;
  std::vector<std::pair<float, float>> excluded;
  struct Refl {
    float t, d;
    int phase;
  };
  std::vector<Refl> refl;
  // The script's results, which the tests compare with Live_Plot_State and Bragg_Ticks; Load does
  // not use them.
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0, margin = 0;
  std::vector<win::Bragg_Tick> ticks;
};

// Reads the fixture as keyword lines. "case" opens a new entry and every later keyword adds to the
// latest one. The keywords points, excluded, reflections and ticks give a count, and that many
// lines follow.
std::vector<Plot_Case> Read_Cases() {
  std::ifstream in(QS_TEST_DATA "/live_plot_ranges.txt");
  std::vector<Plot_Case> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string key;
    w >> key;
    if (key == "case") {
      out.emplace_back();
      Plot_Case& c = out.back();
      w >> c.name >> c.unit >> c.lim1 >> c.lim2 >> c.zero >> c.sycos >> c.sysin >> c.perp >> c.q >> c.nphase;
      continue;
    }
    // Needs an earlier "case" line, as out would otherwise be empty here.
    Plot_Case& c = out.back();
    int n = 0;
    if (key == "phase") {
      Plot_Case::Phase p{};
      w >> p.zero >> p.sycos >> p.sysin >> p.npr;
      c.phases.push_back(p);
    } else if (key == "points") {
      w >> n;
      // The inner loop reuses line, which is harmless because w holds its own copy. Blank and #
      // lines are not skipped within a block, and a file that ends early gives a shorter list.
      for (int i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream v(line);
        float a = 0, b = 0;
        v >> a >> b;
        c.x.push_back(a);
        c.y.push_back(b);
      }
    } else if (key == "excluded") {
      w >> n;
      for (int i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream v(line);
        float a = 0, b = 0;
        v >> a >> b;
        c.excluded.emplace_back(a, b);
      }
    } else if (key == "reflections") {
      w >> n;
      for (int i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream v(line);
        Plot_Case::Refl r{};
        v >> r.t >> r.d >> r.phase;
        c.refl.push_back(r);
      }
    } else if (key == "expect") {
      w >> c.xmin >> c.xmax >> c.ymin >> c.ymax >> c.margin;
    } else if (key == "ticks") {
      w >> n;
      for (int i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream v(line);
        win::Bragg_Tick t;
        v >> t.x >> t.phase;
        c.ticks.push_back(t);
      }
    }
  }
  return out;
}

// The run state of one pattern of the case's points and reflections.
void Load(const Plot_Case& c) {
  // The order matters: a fresh state first, then the dimensions, then the allocation that is sized
  // by them. A case must keep within 200 points and 50 reflections.
  qd::Fresh_Run_State();
  qd::Dim.NPATT = 1;
  qd::Dim.MaxPOINT = 200;
  qd::Dim.MaxREFLX = 50;
  qd::Dim.MaxPARAM = 10;
  qd::Dim.MaxOVERL = 10;
  qd::Allocate_Refinement_Arrays();
  qd::Dim.NPTS[0] = static_cast<int32_t>(c.x.size());
  for (std::size_t i = 0; i < c.x.size(); ++i) {
    // The arrays count from 1 and the case's vectors from 0.
    const auto k = static_cast<int32_t>(i + 1);
    Arr.TXV(k, 1) = c.x[i];
    Arr.Y(k, 1) = c.y[i];
    // The calculated pattern equals the observed one, so the difference curve is a flat line,
    // which the drawing test relies on.
    Arr.YC(k, 1) = c.y[i];
    Arr.BK(k, 1) = 0.0f;
  }
  qd::Pcr_Pattern& pc = qd::Pcr_Pat(1);
  pc.IXUNIT = c.unit;
  pc.Perp_Displacement = c.perp != 0;
  pc.NEXCRG = static_cast<int32_t>(c.excluded.size());
  for (std::size_t k = 0; k < c.excluded.size(); ++k) {
    qd::Pattern(1).Excl_Low[k] = c.excluded[k].first;
    qd::Pattern(1).Excl_High[k] = c.excluded[k].second;
  }
  qd::Pattern(1).Plot_Range = {c.lim1, c.lim2};
  qd::Pattern_Value(qd::Pat_Zero, 1) = c.zero;
  qd::Pattern_Value(qd::Pat_SyCos, 1) = c.sycos;
  qd::Pattern_Value(qd::Pat_SySin, 1) = c.sysin;
  qd::Pattern(1).Dtt2_Eff = c.q;
  qd::Pcr.NPHASE = c.nphase;
  for (int n = 1; n <= c.nphase; ++n) {
    // A case needs at least nphase "phase" lines, or this reads past the end of the vector.
    const Plot_Case::Phase& p = c.phases[static_cast<std::size_t>(n - 1)];
    qd::Phase_Value(n, qd::Ph_Zero, 1) = p.zero;
    qd::Phase_Value(n, qd::Ph_SyCos, 1) = p.sycos;
    qd::Phase_Value(n, qd::Ph_SySin, 1) = p.sysin;
    qd::Phase_Pat(n, 1).Npr = p.npr;
  }
  // All reflections are counted under phase 1, whatever their own phase; the phase of each one is
  // carried by its code in IREFS.
  qd::Phase_Pat(1, 1).Nrefl_Phase = static_cast<int32_t>(c.refl.size());
  for (std::size_t k = 0; k < c.refl.size(); ++k) {
    const auto r = static_cast<int32_t>(k + 1);
    // The phase sits above bit 27: phase 3 gives 3 * 134217728 + 12345 = 402665529. The 12345
    // fills the lower bits, which must not disturb the phase read back. Phase 9 gives -134217728
    // and phase 16 gives -1073741824, since 16 * 2^27 would not fit in 32 bits.
    const int n = c.refl[k].phase;
    // Phases 9 to 16 have negative codes.
    Arr.IREFS(r, 1) = n <= 8 ? n * (1 << 27) + 12345 : (8 - n) * (1 << 27);
    Arr.REFS(r, 2, 1) = c.refl[k].t;
    Arr.REFS(r, 4, 1) = c.refl[k].d;
  }
}

class Live_Plot_Test : public ::testing::Test {
 protected:
  // The run state, graphics and plot record are global, so each test has to leave them blank for
  // the next. The arrays may already have been released, or never allocated, when this runs.
  void TearDown() override {
    qd::Deallocate_Refinement_Arrays();
    qd::Fresh_Run_State();
    graphics::Reset_All();
    win::Live_Plot_State = {};
    win::Plot_Pane = -1;
  }
};

// Ranges and margin must match the script to the last bit, while tick positions may differ by two
// parts in a million.
TEST_F(Live_Plot_Test, RangesMarginsAndTicksAsTheScriptGivesThem) {
  const std::vector<Plot_Case> cases = Read_Cases();
  // Without this a missing fixture would give no cases, and the loop would pass without testing
  // anything.
  ASSERT_EQ(cases.size(), 4u);
  for (const Plot_Case& c : cases) {
    Load(c);
    win::Init_Live_Plot_Gui();
    const win::Live_Plot_Record& s = win::Live_Plot_State;
    EXPECT_EQ(s.xmin, c.xmin) << c.name;
    EXPECT_EQ(s.xmax, c.xmax) << c.name;
    EXPECT_EQ(s.ymin, c.ymin) << c.name;
    EXPECT_EQ(s.ymax, c.ymax) << c.name;
    EXPECT_EQ(s.margin, c.margin) << c.name;
    const std::vector<win::Bragg_Tick> ticks = win::Bragg_Ticks(1);
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.name;
    for (std::size_t k = 0; k < ticks.size(); ++k) {
      EXPECT_NEAR(ticks[k].x, c.ticks[k].x, 2.0e-6 * std::abs(c.ticks[k].x)) << c.name << " tick " << k;
      EXPECT_EQ(ticks[k].phase, c.ticks[k].phase) << c.name << " tick " << k;
    }
    // The margin is shared among at least four steps: two phases give a quarter of it, six phases
    // a seventh.
    EXPECT_FLOAT_EQ(win::Tick_Step(), c.margin / static_cast<float>(std::max(4, c.nphase + 1))) << c.name;
    // Releases the arrays before Load allocates them for the next case.
    qd::Deallocate_Refinement_Arrays();
  }
}

// Both plot limits are 0 here and yet all three points count. The largest x stands in the middle
// of the list, so taking the last point as the maximum would fail.
TEST_F(Live_Plot_Test, IntegratedDataTakeEveryPoint) {
  Plot_Case c;
  c.x = {0.1f, 0.5f, 0.3f};
  c.y = {10.0f, 40.0f, 25.0f};
  Load(c);
  // Set after Load, which begins with a fresh run state.
  qd::Pcr_Pat(1).Int_Flag = true;
  win::Init_Live_Plot_Gui();
  EXPECT_EQ(win::Live_Plot_State.xmin, 0.1f - 0.02f);
  EXPECT_EQ(win::Live_Plot_State.xmax, 0.5f + 0.02f);
  EXPECT_EQ(win::Live_Plot_State.ymin, 0.0f);
  EXPECT_EQ(win::Live_Plot_State.ymax, 40.0f);
  // No point: xmin above xmax and a negative margin.
  qd::Dim.NPTS[0] = 0;
  win::Init_Live_Plot_Gui();
  EXPECT_GT(win::Live_Plot_State.xmin, win::Live_Plot_State.xmax);
  EXPECT_LT(win::Live_Plot_State.margin, 0.0f);
}

// Checks the fixed-width fields. Cycle 7 is padded to three columns and 1000 does not fit, so
// asterisks take its place. A temperature of 0 is left out of the title, and a nonzero ICRYG gives
// the count of function evaluations with no Chi2.
TEST_F(Live_Plot_Test, TitleLines) {
  qd::Fresh_Run_State();
  qd::Pcr.File_Names[1] = "neutron";
  qd::Pcr_Pat(1).Data_Ext = ".dat";
  // As a float this lies just above 2.345, so two decimals give 2.35.
  qd::Stats[0].Chi2 = 2.345f;
  struct Case {
    int cycle;
    int cry;
    float temperature;
    const char* title;
  };
  for (const Case& c :
       {Case{7, 0, 0.0f, "Cycle:  7     Chi2:  2.35    neutron.dat"},
        Case{1000, 0, 0.0f, "Cycle:***     Chi2:  2.35    neutron.dat"},
        Case{12, 0, 300.0f, "Temperature:   300.00    Cycle: 12     Chi2:  2.35    neutron.dat"},
        Case{4321, 3, 0.0f, "Function evaluations:       4321           neutron.dat"}}) {
    win::Live_Plot_State.cycle = c.cycle;
    qd::Pcr.ICRYG = c.cry;
    qd::Pattern(1).TSAMP = c.temperature;
    EXPECT_EQ(win::Live_Plot_Title(1), c.title);
  }
  qd::cycles::Results = {};
}

// Counts the pixels of a rectangle, edges included, that pass the colour test. The rectangle is
// clipped to the image. Rows count downwards, so y1 must be the upper edge: a reversed pair counts
// nothing.
int Count(const graphics::Image_View& v, int x1, int y1, int x2, int y2, bool (*is)(int)) {
  int n = 0;
  for (int y = std::max(y1, 0); y <= std::min(y2, v.height - 1); ++y)
    for (int x = std::max(x1, 0); x <= std::min(x2, v.width - 1); ++x) {
      // The stride is in bytes, so the row is found before the cast to 32-bit pixels.
      const auto p = reinterpret_cast<const uint32_t*>(v.data + static_cast<long>(y) * v.stride)[x];
      // The pixel has red in its high byte and the colour tests expect it in the low one, so red
      // and blue change places: 0xFF0000 becomes 255.
      n += is(static_cast<int>(((p >> 16) & 255) | (p & 0xFF00) | ((p & 255) << 16)));
    }
  return n;
}
// Colours by which of red, green and blue stands out (the lines are
// antialiased).
int R(int c) { return c & 255; }
int G(int c) { return (c >> 8) & 255; }
int B(int c) { return (c >> 16) & 255; }
// The distance of 60 keeps out greys and lets through lines blended with the background: red 200
// with green and blue 100 still counts.
bool Red(int c) { return R(c) > G(c) + 60 && R(c) > B(c) + 60; }
bool Blue(int c) { return B(c) > R(c) + 60 && B(c) > G(c) + 60; }
bool Green(int c) { return G(c) > R(c) + 40 && G(c) > B(c) + 40; }
// Black frame lines and text pass; a coloured line fails because one of its parts is high.
bool Dark(int c) { return (c & 255) < 60 && ((c >> 8) & 255) < 60 && ((c >> 16) & 255) < 60; }

TEST_F(Live_Plot_Test, DrawingIntoThePanesBitmap) {
  Load(Read_Cases()[0]);
  win::Plot_Pane = 7;
  // The pane needs a surface before the update, and its 1000 by 600 pixels set the size expected
  // of the bitmap below.
  ASSERT_TRUE(graphics::Window_Surface(win::Plot_Pane, 1000, 600));
  int32_t cycle = 1;
  win::Update_Live_Plot_Gui(cycle);
  ASSERT_NE(win::Live_Plot_State.bitmap, 0);
  const graphics::Image_View v = graphics::Bitmap_Image(win::Live_Plot_State.bitmap);
  ASSERT_EQ(v.width, 1000);
  ASSERT_EQ(v.height, 600);
  const win::Live_Plot_Record& s = win::Live_Plot_State;
  // Plot units to pixels: the plot area is 0.15 ... 0.85 of the pane.
  auto px = [&](float x) { return static_cast<int>(150.0 + 700.0 * (x - s.xmin) / (s.xmax - s.xmin)); };
  auto py = [&](float y) {
    // The vertical axis runs from three margins under ymin to one above ymax, leaving room for
    // ticks and difference. It covers 420 of the 600 rows, and the subtraction from 600 turns
    // upward values into downward rows.
    const float lo = s.ymin - 3 * s.margin, hi = s.ymax + s.margin;
    return static_cast<int>(600.0 - (90.0 + 420.0 * (y - lo) / (hi - lo)));
  };
  // The highest observed point in range (x 16.5, y 170) is a red marker.
  EXPECT_GT(Count(v, px(16.5f) - 3, py(170.0f) - 3, px(16.5f) + 3, py(170.0f) + 3, Red), 4);
  // The difference runs about ymin - 2 margin, in blue; a tick of phase 2
  // (15.036) stands in green under ymin.
  EXPECT_GT(Count(v, 150, py(s.ymin - 1.8f * s.margin), 850, py(s.ymin - 2.2f * s.margin), Blue), 600);
  // No blue may appear higher up, so the difference curve stays clear of the data.
  EXPECT_EQ(Count(v, 150, 0, 850, py(s.ymin - 1.5f * s.margin), Blue), 0);
  // A step is at most a quarter of the margin, so the band from 2.5 to 3.5 steps lies less than
  // one margin under ymin, above the difference line.
  const float h = win::Tick_Step();
  EXPECT_GT(
      Count(v, px(15.0357733f) - 1, py(s.ymin - 2.5f * h), px(15.0357733f) + 1, py(s.ymin - 3.5f * h), Green),
      3);
  // The excluded region from 19 on is blanked: nothing right of xmax.
  EXPECT_EQ(Count(v, 852, 100, 999, 500, Red), 0);
  // The pane holds the same drawing.
  const graphics::Image_View w = graphics::Window_Image(win::Plot_Pane);
  // Equal counts of red over the whole area stand in for a comparison pixel by pixel.
  EXPECT_EQ(Count(w, 0, 0, 999, 599, Red), Count(v, 0, 0, 999, 599, Red));
  // n <= 0 sets up but draws nothing new.
  const int before = win::Live_Plot_State.bitmap;
  // The handle must stay the same: a call with cycle 0 may not replace the finished drawing.
  cycle = 0;
  win::Update_Live_Plot_Gui(cycle);
  EXPECT_EQ(win::Live_Plot_State.bitmap, before);
  // With QS_KEEP_PLOT set to a file name the picture is saved there for looking at; otherwise
  // nothing is written.
  if (std::getenv("QS_KEEP_PLOT")) {
    graphics::IGrSelect(graphics::Target_Bitmap, before);
    graphics::IGrSaveImage(std::getenv("QS_KEEP_PLOT"));
  }
}

// Limits of 40 to 50 leave no point in range, so xmin is not below xmax. Scaling by that range
// would be meaningless, and the drawing must leave out the curves but still give the user a frame
// and title.
TEST_F(Live_Plot_Test, APlotWithNothingInRangeGetsFrameAndTitleOnly) {
  Plot_Case c = Read_Cases()[0];
  c.lim1 = 40.0f;  // beyond every point
  c.lim2 = 50.0f;
  Load(c);
  win::Plot_Pane = 7;
  ASSERT_TRUE(graphics::Window_Surface(win::Plot_Pane, 600, 400));
  win::Init_Live_Plot_Gui();
  ASSERT_FALSE(win::Live_Plot_State.xmin < win::Live_Plot_State.xmax);
  // The drawing follows the same order as in a run: ranges, plot area, then the plot itself.
  win::Set_Plot_Area_Gui();
  win::Draw_Live_Plot_Gui(true);
  const graphics::Image_View v = graphics::Bitmap_Image(win::Live_Plot_State.bitmap);
  EXPECT_EQ(Count(v, 0, 0, 599, 399, Red), 0);
  EXPECT_EQ(Count(v, 0, 0, 599, 399, Blue), 0);
  // The frame's left edge at 0.15 of the width, and the title above it.
  EXPECT_GT(Count(v, 88, 100, 92, 300, Dark), 150);
  // The frame's top edge lies at row 60, 0.15 of 400, so dark pixels in rows 0 to 55 can only come
  // from the title.
  EXPECT_GT(Count(v, 90, 0, 510, 55, Dark), 20);
}

}  // namespace
