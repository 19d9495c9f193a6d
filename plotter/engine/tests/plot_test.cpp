// The plot engine on the headless kit: the ranges and PRF layout of a
// remake, the pixels of the 2D plot, the thinning of dense curves and the
// exports read back.
#include "plotter/engine/plot.hpp"

#include <cairo.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/testing/pixels.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/engine/testing/vector_files.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/threads/pool.hpp"

namespace {

namespace fs = std::filesystem;
using namespace plotter;
using namespace plotter::engine;

// The colours the default preferences are expected to give the observed points and the reflection
// ticks; they are compared exactly on the screen picture.
constexpr int Red = graphics::Rgb(255, 0, 0), Green = graphics::Rgb(0, 128, 0);

using graphics::testing::Pixel;

// A profile of n points from x0 by step, y = f(x), with reflections.
void Load(int slot, const char* kind, int n, float x0, float step, float (*f)(float),
          const std::vector<std::pair<float, int>>& reflections = {}, int nphases = 1) {
  // Both records of the slot are replaced by fresh ones below, so nothing of an earlier load in
  // the same slot remains.
  profiles::Plot_Profile& p = profiles::List().profiles[static_cast<std::size_t>(slot)];
  profiles::Plot_Profile_File& file = profiles::List().files[static_cast<std::size_t>(slot)];
  p = profiles::Plot_Profile{};
  file = profiles::Plot_Profile_File{};
  p.n_points = n;
  p.x_variable = "2theta";
  p.alloc_x = p.alloc_y = p.alloc_ycalc = true;
  for (int i = 0; i < n; ++i) {
    const float x = x0 + static_cast<float>(i) * step;
    p.x.push_back(x);
    p.y.push_back(f(x));
    // The calculated curve is nine tenths of the observed one, so the difference is a tenth of y:
    // 100 at the top of a peak of 1000.
    p.y_calc.push_back(f(x) * 0.9f);
  }
  // The minimum covers both curves, the maximum only the observed one and never less than 0. A
  // line from 0 to 1000 gives exactly that range.
  p.y_min = std::min(*std::min_element(p.y.begin(), p.y.end()),
                     *std::min_element(p.y_calc.begin(), p.y_calc.end()));
  p.y_max = std::max(*std::max_element(p.y.begin(), p.y.end()), 0.0f);
  file.kind = kind;
  file.file_name = "test.prf";
  file.nphases = nphases;
  // The four reflection vectors grow together in the loop below and must stay as long as nrefl
  // says. The number of phases is not derived from them; the caller has to pass it.
  file.nrefl = static_cast<int>(reflections.size());
  for (const auto& [pos, phase] : reflections) {
    file.refl_pos.push_back(pos);
    file.refl_phase.push_back(phase);
    file.refl_code.push_back(0);
    file.refl_label.push_back(" (  1  0  0) ph: 1  Lambda:  1");
  }
  // The count only grows, so slots may be loaded in any order, but going back to fewer profiles
  // takes Delete_All_Profiles first.
  profiles::List().nperfiles = std::max(profiles::List().nperfiles, slot);
}

// Whether a pixel within two of (x, y) passes the test.
template <class Test>
bool Near(const graphics::Image_View& v, int x, int y, Test test) {
  // Searches a square of five by five pixels, which takes up rounding and the softened edges of
  // lines. Pixels outside the image are passed over, so a point far outside gives false.
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (x + dx >= 0 && y + dy >= 0 && x + dx < v.width && y + dy < v.height &&
          test(Pixel(v, x + dx, y + dy)))
        return true;
  return false;
}

// In the kit's colour numbers blue is the high byte and red the low one. Pure blue gives 255,
// greys and white give 0 and red gives -255, so only a clear excess of blue over red passes.
bool Bluish(int rgb) { return (rgb >> 16) - (rgb & 255) > 80; }

// The fixture opens a window of 800 by 500 and clears everything that is shared between tests.
// Column and Row repeat the placing of the plot area by their own arithmetic, with that size
// written in.
class Plot_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::headless::Reset();
    kit::Use_Resources(&Resources());
    ASSERT_TRUE(kit::WindowOpen("Spectrel", 800, 500, Main_Menu));
    ASSERT_TRUE(Init_Configure());
    Set_Default_Preferences();
    State() = Plot_State{};
    Delete_All_Profiles();
    Reset_Menu_State();
  }
  void TearDown() override {
    Delete_All_Profiles();
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
    State().plot_bitmap = 0;
    graphics::Release_Font_Caches();
  }
  // The pixel column and row of a point in data units.
  static int Column(double x) {
    // Uses the range last drawn, so a plot must come first. With x from 0 to 100, the point 50
    // gives 0.15 + 0.35 = 0.5 and column 400.
    const Plot_State& s = State();
    return static_cast<int>((0.15 + 0.7 * (x - s.drawn_xmin) / (s.drawn_xmax - s.drawn_xmin)) * 800);
  }
  static int Row(double y) {
    // Rows count downwards, hence the 1 minus. With y from -200 to 1050, the value 1000 lies at
    // 0.96 of the range, about row 89.
    const Plot_State& s = State();
    return static_cast<int>((1 - (0.15 + 0.7 * (y - s.drawn_ymin) / (s.drawn_ymax - s.drawn_ymin))) * 500);
  }
};

// A peak of height 1000 at x = 50 that has all but vanished ten units away, which leaves room for
// ticks, excluded regions and overlays beside it.
float Peak(float x) { return 1000.0f * std::exp(-(x - 50) * (x - 50) / 8); }
float Flat(float) { return 7.0f; }

TEST_F(Plot_Test, RemakeSetsRangesModeAndPrfLayout) {
  // The first pattern runs from 10 to 100 and the second from 5 to 80, so the joint range takes
  // its lower end from one and its upper end from the other.
  Load(1, "DATA", 91, 10, 1, Flat);
  Load(2, "DATA", 76, 5, 1, Flat);
  Plot_ReMake();
  EXPECT_EQ(State().data_xmin, 5.0f);
  EXPECT_EQ(State().data_xmax, 100.0f);
  EXPECT_TRUE(In_Mode(Mode_Multi));
  // A flat pattern still gets a window of height.
  EXPECT_GT(State().plot_ymax, State().plot_ymin);

  // Slot 2 would otherwise still be counted, and the PRF profile loaded next would not be alone,
  // as single mode requires.
  Delete_All_Profiles();
  Reset_Menu_State();
  Load(
      1, "PRF", 101, 0, 1, [](float x) { return x * 10; }, {{20, 1}, {30, 2}}, 2);
  Plot_ReMake();
  // A reference to the live state, so the later checks see what Plot_Set_XRange changes.
  const Plot_State& s = State();
  EXPECT_TRUE(In_Mode(Mode_Single));
  EXPECT_TRUE(s.prf_mode);
  EXPECT_EQ(profiles::List().profile_prf_active, 1);
  // For data from 0 to 1000 the window leaves 5 % above and 20 % below, and the base of the
  // difference curve lies 14 % below zero. A tick step is 140 / 36, about 3.89.
  EXPECT_FLOAT_EQ(s.plot_ymin, -200);
  EXPECT_FLOAT_EQ(s.plot_ymax, 1050);
  EXPECT_FLOAT_EQ(s.diff_offset, -140);
  EXPECT_FLOAT_EQ(s.tick_step, 140.0f / 36);
  // Tick positions are relative to the base of the difference curve: 101.1 and 73.9 above -140,
  // which puts the first phase's ticks between about -38.9 and -66.1, just under the pattern.
  EXPECT_FLOAT_EQ(s.tick_top[0], 140 - 10 * 140.0f / 36);
  EXPECT_FLOAT_EQ(s.tick_bottom[0], 140 - 17 * 140.0f / 36);
  EXPECT_EQ(kit::WMenuGetState(40154, kit::Item_Enabled), 0);  // no HKL Gen over a PRF profile

  // Excluded regions trim the range at the sides when asked.
  Preferences().prf.ignore_excluded_at_sides = true;
  profiles::Plot_Profile_File& f = profiles::List().files[1];
  f.nexcl = 2;
  f.excl_low[0] = 0, f.excl_high[0] = 12;
  f.excl_low[1] = 95, f.excl_high[1] = 200;
  // Both ends now lie inside an excluded region: 5 within 0 to 12 and 100 within 95 to 200. The
  // range therefore shrinks to the inner borders, 12 and 95.
  profiles::List().profiles[1].x_min = 5;
  profiles::List().profiles[1].x_max = 100;
  Plot_Set_XRange();
  EXPECT_EQ(s.data_xmin, 12.0f);
  EXPECT_EQ(s.data_xmax, 95.0f);
}

TEST_F(Plot_Test, PrfPictureHasItsCurvesTicksAndFlatExcludedDifference) {
  // 401 points by 0.25 run from 0 to 100. The two reflections belong to different phases, so their
  // ticks must stand in different rows.
  Load(1, "PRF", 401, 0, 0.25f, Peak, {{40, 1}, {60, 2}}, 2);
  profiles::Plot_Profile_File& f = profiles::List().files[1];
  f.nexcl = 1;
  f.excl_low[0] = 70, f.excl_high[0] = 90;
  Plot_ReMake();
  const graphics::Image_View v = graphics::Window_Image(kit::Main_Window);
  // Column and Row are only valid for this width, so the test stops here if it differs.
  ASSERT_EQ(v.width, 800);

  const Plot_State& s = State();
  // Observed points red at the peak; a tick of each phase in its row.
  EXPECT_TRUE(Near(v, Column(50), Row(1000), [](int c) { return c == Red; }));
  auto green_in_row = [&](double x, int phase) {
    // Aims at the middle of the phase's tick row. The stored offsets count from diff_offset, which
    // is therefore added; phases count from 1 and the arrays from 0.
    const int row = Row(s.diff_offset + 0.5 * (s.tick_top[phase - 1] + s.tick_bottom[phase - 1]));
    return Near(v, Column(x), row, [](int c) { return c == Green; });
  };
  EXPECT_TRUE(green_in_row(40, 1));
  EXPECT_TRUE(green_in_row(60, 2));
  // The same column in the other phase's row must be empty, which shows that ticks are not drawn
  // through all rows.
  EXPECT_FALSE(green_in_row(40, 2));
  // Over the excluded region the difference lies on its base level; beside
  // the peak it is 10 % of it above.
  EXPECT_TRUE(Near(v, Column(80), Row(s.diff_offset), Bluish));
  // At the peak the difference is 1000 - 900 = 100, some 28 pixel rows above the base. That is far
  // more than the two pixels Near allows, so the two checks cannot meet the same line.
  EXPECT_TRUE(Near(v, Column(50), Row(s.diff_offset + 100), Bluish));
  EXPECT_FALSE(Near(v, Column(50), Row(s.diff_offset), Bluish));
}

TEST_F(Plot_Test, DenseCurvesKeepEachColumnsExtremes) {
  std::vector<float> x(100000), y(100000);
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = static_cast<float>(i) * 0.001f;
    // The sine stays within -1 and 1, so the single raised point is the highest of its column by
    // far and has to survive the thinning.
    y[i] = std::sin(x[i] * 3.0f) + (i == 54321 ? 5.0f : 0.0f);
  }
  const std::vector<std::size_t> kept = Visible_Points(x, y, 0, 100, 560);
  // At most four points remain per column: first, lowest, highest and last. A point exactly on the
  // upper limit opens column 561, and one neighbour may stay on each side of the window.
  EXPECT_LE(kept.size(), 4u * 561 + 2);
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
  EXPECT_EQ(kept.front(), 0u);
  EXPECT_EQ(kept.back(), x.size() - 1);
  EXPECT_TRUE(std::binary_search(kept.begin(), kept.end(), std::size_t{54321}));
  // Inside a window the points just beside it stay.
  const std::vector<std::size_t> zoomed = Visible_Points(x, y, 10, 20, 100);
  // Index 9999 is x = 9.999, the last point before the window. Keeping it lets the line enter from
  // the edge instead of starting inside.
  EXPECT_EQ(x[zoomed.front()], x[9999]);
  EXPECT_EQ(zoomed.size() <= 4 * 101 + 2, true);
  EXPECT_EQ(Visible_Points(std::vector<float>{1, 2, 3}, std::vector<float>{1, 2, 3}, 0, 4, 560).size(), 3u);
}

// The thinning in one pass over the points, column by column: what the
// chunks of the pool must give.
std::vector<std::size_t> Thinned_In_One_Pass(const std::vector<float>& x, const std::vector<float>& y,
                                             double xmin, double xmax, int columns) {
  const std::size_t n = x.size();
  const double scale = columns / (xmax - xmin);
  // Rounds down rather than towards zero, so that an x below xmin gets a negative column and does
  // not share column 0.
  auto column = [&](std::size_t i) { return static_cast<long>(std::floor((x[i] - xmin) * scale)); };
  std::vector<std::size_t> kept;
  std::size_t i = 0;
  while (i < n && x[i] < xmin) ++i;
  if (i > 0) kept.push_back(i - 1);
  // A NaN in x fails the comparison and ends the walk, just as a point beyond xmax does.
  while (i < n && x[i] <= xmax) {
    const long c = column(i);
    const std::size_t first = i;
    std::size_t low = i, high = i;
    // The run also ends when x steps back into another column. The first point always belongs to
    // its own run, so i moves on at least once and i - 1 below is valid.
    while (i < n && x[i] <= xmax && column(i) == c) {
      // Strict comparisons keep the first of equal values, and a NaN in y replaces neither
      // extreme.
      if (y[i] < y[low]) low = i;
      if (y[i] > y[high]) high = i;
      ++i;
    }
    // Sorting restores the order along the curve, and repeated indices are dropped after it. A
    // flat run from 10 to 15 has first, low and high all at 10 and leaves just 10 and 15.
    std::size_t four[4] = {first, low, high, i - 1};
    std::sort(four, four + 4);
    for (const std::size_t k : four)
      if (kept.empty() || kept.back() != k) kept.push_back(k);
  }
  // Keeps the point that stopped the walk: the first one beyond the window, or the NaN.
  if (i < n) kept.push_back(i);
  return kept;
}

// Runs of a column across the pool's chunks of points, flat stretches
// (equal values), a step back in x, a gap in y and a curve that stops at a
// NaN: the same points on one thread and on eight as in one pass.
TEST_F(Plot_Test, ThinningInChunksKeepsThePointsOfOnePass) {
  std::vector<float> x(400000), y(400000);
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The points run from 5 to 155, and the first 20000 of every 50000 have equal y, so the choice
    // among equal extremes is tested too.
    x[i] = 5.0f + static_cast<float>(i) * 0.000375f;
    y[i] = i % 50000 < 20000 ? 7.0f : std::sin(static_cast<float>(i) * 0.01f) * 100.0f;
  }
  x[131072] = x[131071];
  // The neighbours lie near x = 80. In the window from 40 to 90 with 800 columns this point falls
  // into column -480 and forms a run of its own, without ending the walk.
  x[200000] = 10.0f;
  y[300000] = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> stopped = x;
  // A copy, so that the other windows still cover the whole curve. The walk over this one ends at
  // index 350000.
  stopped[350000] = std::numeric_limits<float>::quiet_NaN();
  // With three columns over the full range, a run is more than 130000 points long. The window from
  // 100 to 400 reaches past the end of the data, so no point beyond it is there to keep.
  struct Window {
    const std::vector<float>* x;
    double xmin, xmax;
    int columns;
  } windows[] = {
      {&x, 5, 155, 560}, {&x, 5, 155, 3}, {&x, 40, 90, 800}, {&x, 100, 400, 560}, {&stopped, 5, 155, 560}};
  for (const Window& w : windows) {
    const std::vector<std::size_t> want = Thinned_In_One_Pass(*w.x, y, w.xmin, w.xmax, w.columns);
    for (const int32_t threads : {1, 8}) {
      vdl::threads::Set_Thread_Count(threads);
      EXPECT_EQ(Visible_Points(*w.x, y, w.xmin, w.xmax, w.columns), want) << w.xmin << " " << w.columns;
    }
    // The thread count belongs to the process and not to this test, so it is not left at eight.
    vdl::threads::Set_Thread_Count(0);
  }
}

TEST_F(Plot_Test, ManyProfilesDrawTheSamePixelsOnOneThreadAndOnEight) {
  // Slot 1 starts at x = 2 and slot 12 at 24, each 100 wide, so all the curves cross the peak at
  // 50 while their starts lie apart.
  for (int slot = 1; slot <= 12; ++slot)
    Load(slot, "DATA", 20000, 2.0f * static_cast<float>(slot), 0.005f, Peak);
  profiles::List().rietveld_profile[3] = true;
  std::vector<std::vector<unsigned char>> pictures;
  for (const int32_t threads : {1, 8}) {
    vdl::threads::Set_Thread_Count(threads);
    Plot_ReMake();
    const graphics::Image_View v = graphics::Window_Image(kit::Main_Window);
    // Copies the bytes, because the view only points at the window's image and the next remake
    // draws again.
    pictures.emplace_back(v.data, v.data + static_cast<std::ptrdiff_t>(v.height) * v.stride);
  }
  vdl::threads::Set_Thread_Count(0);
  // Compared inside EXPECT_TRUE, since EXPECT_EQ would try to print the contents of both pictures
  // on a failure.
  EXPECT_TRUE(pictures[0] == pictures[1]);
  // The curves are there, the last drawn over the others: its peak in its
  // colour, and the first profile alone at its start.
  const graphics::Image_View v = graphics::Window_Image(kit::Main_Window);
  // Slot 12 uses style 11 and slot 1 style 0. At x = 2.5 only the first profile has begun, as the
  // second starts at 4.
  const int last = Preferences().profile_style[11].line_colour,
            first = Preferences().profile_style[0].line_colour;
  EXPECT_TRUE(Near(v, Column(50), Row(1000), [&](int c) { return c == last; }));
  EXPECT_TRUE(Near(v, Column(2.5), Row(0), [&](int c) { return c == first; }));
}

TEST_F(Plot_Test, StartScreenAndCentreTarget) {
  Plot_Start_Screen();
  const graphics::Image_View v = graphics::Window_Image(kit::Main_Window);

  // The corner lies clear of whatever the start screen shows in its middle.
  EXPECT_EQ(Pixel(v, 5, 5), Preferences().main_window.start_background);
  Load(1, "DATA", 101, 0, 1, Flat);
  State().centre_cross = true;
  Plot_ReMake();
  // Column 400 is the centre of the plot area. Row 180 is well above its middle at 250, so the
  // horizontal line of the target cannot be what is found.
  EXPECT_TRUE(Near(v, 400, 180,
                   [](int c) { return (c & 255) < 130 && ((c >> 8) & 255) < 130; }));  // its vertical line
}

TEST_F(Plot_Test, FocusFitsTheHeightAndOverlaysNeedTheirPoints) {
  Load(1, "PRF", 401, 0, 0.25f, Peak, {{40, 1}}, 1);
  Plot_ReMake();
  // Not const here: the test sets the window limits directly in the live state before it asks for
  // a new height.
  Plot_State& s = State();
  s.plot_xmin = 60;  // beside the peak: the height of the tail
  s.plot_xmax = 90;
  Focus_Y_Range();
  // The curve falls throughout the window, so its extremes are the first and last points strictly
  // inside, 60.25 and 89.75.
  const float top = Peak(60.25f), bottom = Peak(89.75f);
  EXPECT_NEAR(s.plot_ymax, top + 0.05f * (top - bottom), 1e-3);
  // The height r is measured after the 5 % margins are added. A curve from 0 to 100 would give an
  // upper limit of 105, low = -5 and r = 110, hence the difference base at -20.4 and the lower
  // limit at -27.
  const float low = bottom - 0.05f * (top - bottom), r = s.plot_ymax - low;
  EXPECT_NEAR(s.diff_offset, low - 0.14f * r, 1e-3);
  EXPECT_NEAR(s.plot_ymin, low - 0.2f * r, 1e-3);  // the difference curve shown
  // The data end at 100, so this window holds no point from which to take a height.
  s.plot_xmin = 200;                               // no point inside: nothing changes
  s.plot_xmax = 300;
  const float kept = s.plot_ymax;
  Focus_Y_Range();
  EXPECT_EQ(s.plot_ymax, kept);

  // Background mode: one point draws no overlay, two draw their line.
  s.plot_xmin = 0, s.plot_xmax = 100, s.plot_ymin = -200, s.plot_ymax = 1050;
  Set_Mode_Calculation(Calc_Background);
  s.background_points = {{10, 500}};
  Plot_Refresh();
  // Taken once and read again after the later redraws, so the test relies on these going into the
  // same image.
  const graphics::Image_View v = graphics::Window_Image(kit::Main_Window);
  // x = 20 lies midway between the two later points, and the curve is close to 0 there. Only the
  // line joining the points can bring blue to a height of 500.
  EXPECT_FALSE(Near(v, Column(20), Row(500), Bluish));
  s.background_points = {{10, 500}, {30, 500}};
  Plot_Refresh();
  EXPECT_TRUE(Near(v, Column(20), Row(500), Bluish));
  // Shows that a restore with no points left brings the picture back without the old line.
  s.background_points.clear();
  Plot_Restore();
  EXPECT_FALSE(Near(v, Column(20), Row(500), Bluish));
}

// ---- exports read back ---------------------------------------------------------

bool On_Path(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  // The comparison includes the end, so the last piece is looked at as well. For "/bin:/usr/bin"
  // the pieces start at 0 and 5; then at becomes 14, beyond the length of 13, and the loop ends.
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    if (fs::exists(fs::path(dirs.substr(at, end - at)) / program)) return true;
    at = end + 1;
  }
  return false;
}

// Starts the program directly and not through a shell, so paths with spaces need no quoting.
// Returns its exit code, or -1 if it did not start or was ended by a signal.
int Run_Program(const std::vector<std::string>& argv) {
  std::vector<char*> words;
  // The pointers refer to the strings in argv, which outlive the call. The interface wants them
  // without const and the list closed by a null pointer.
  for (const std::string& w : argv) words.push_back(const_cast<char*>(w.c_str()));
  words.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, words[0], nullptr, nullptr, words.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The columns of a PNG (scaled to 800 wide) where a colour shows.
std::set<int> Columns_Of(const std::string& png, bool (*test)(int r, int g, int b)) {
  std::set<int> columns;
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  // A file that cannot be read gives an empty set, which near_want below takes as a failure.
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    // Columns are scaled to a width of 800, so an image of any resolution compares with Column:
    // column 801 of 1600 becomes 400.
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Cairo keeps a pixel as a 32-bit word with red in bits 16 to 23, the reverse of the kit's
        // colour numbers, so Red, Green and Bluish do not apply here.
        std::uint32_t word = 0;
        std::memcpy(&word, data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, 4);
        if (test(static_cast<int>((word >> 16) & 255), static_cast<int>((word >> 8) & 255),
                 static_cast<int>(word & 255)))
          columns.insert(x * 800 / w);
      }
  }
  cairo_surface_destroy(s);
  return columns;
}

// Leaves room around the tick colour 0, 128, 0 because renderers soften edges and round colours.
bool Tick_Green(int r, int g, int b) { return r < 60 && g > 100 && g < 160 && b < 60; }

// A 24-bit PCX read back: the columns where the colour shows.
std::set<int> Pcx_Columns(const std::string& path, bool (*test)(int r, int g, int b)) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::set<int> columns;
  // The header is 128 bytes long, its first byte is 10 and byte 65 gives the colour planes.
  // Anything but three planes is not the 24-bit form read here.
  if (bytes.size() < 128 || bytes[0] != 10 || bytes[65] != 3) return columns;
  // The header stores the last column and row, low byte first, hence the 1 added: 31 and 3 give
  // 799, a width of 800.
  const int w = bytes[8] + 256 * bytes[9] + 1, h = bytes[10] + 256 * bytes[11] + 1;
  const int plane = bytes[66] + 256 * bytes[67];
  std::size_t at = 128;
  std::vector<unsigned char> row;
  for (int y = 0; y < h; ++y) {
    row.clear();
    // A row is decoded until its three planes are full, or until the bytes run out in a file cut
    // short.
    while (row.size() < static_cast<std::size_t>(3 * plane) && at < bytes.size()) {
      unsigned char b = bytes[at++];
      int n = 1;
      // A byte with both top bits set is a count in its low six bits, and the next byte is the
      // value: 0xC5 0x80 stands for five times 0x80. Other bytes stand for themselves.
      if ((b & 0xC0) == 0xC0 && at < bytes.size()) {
        n = b & 0x3F;
        b = bytes[at++];
      }
      row.insert(row.end(), static_cast<std::size_t>(n), b);
    }
    // The planes follow one another within a row, so the red, green and blue of a pixel lie one
    // plane length apart. An incomplete row is left out.
    for (int x = 0; x < w && row.size() >= static_cast<std::size_t>(3 * plane); ++x)
      if (test(row[static_cast<std::size_t>(x)], row[static_cast<std::size_t>(plane + x)],
               row[static_cast<std::size_t>(2 * plane + x)]))
        columns.insert(x * 800 / w);
  }
  return columns;
}

TEST_F(Plot_Test, ExportsRenderBackWithTheTicksInTheirColumns) {
  // The process number in the name keeps test runs at the same time from writing into each other's
  // files.
  const fs::path dir = fs::temp_directory_path() / ("plot_export_" + std::to_string(getpid()));
  fs::create_directories(dir);
  Load(1, "PRF", 401, 0, 0.25f, Peak, {{25, 1}, {50, 1}, {75, 1}});
  Plot_ReMake();
  // Taken after the remake, because Column needs the drawn range. The ticks at 25, 50 and 75 come
  // to about columns 260, 400 and 540.
  const std::set<int> want = {Column(25), Column(50), Column(75)};
  // Tests both ways: every green column must be near an expected tick, and every expected tick
  // must have a green column. A missing tick fails as well as a stray one.
  auto near_want = [&](const std::set<int>& got) {
    if (got.empty()) return false;
    for (int c : got) {
      bool near = false;
      for (int w : want) near = near || std::abs(c - w) <= 2;
      if (!near) return false;
    }
    for (int w : want) {
      bool found = false;
      for (int c : got) found = found || std::abs(c - w) <= 2;
      if (!found) return false;
    }
    return true;
  };
  ASSERT_TRUE(Export_Plot_To(Export_Format::Bitmap, (dir / "plot.png").string()));
  EXPECT_TRUE(near_want(Columns_Of((dir / "plot.png").string(), Tick_Green)));
  ASSERT_TRUE(Export_Plot_To(Export_Format::Bitmap, (dir / "plot.bmp").string()));
  // The BMP is checked by size alone: 800 by 500 pixels of three bytes are 1200000 bytes, and the
  // headers come on top.
  EXPECT_GT(fs::file_size(dir / "plot.bmp"), 800u * 500u * 3u);
  ASSERT_TRUE(Export_Plot_To(Export_Format::PostScript, (dir / "plot.ps").string()));
  ASSERT_TRUE(Export_Plot_To(Export_Format::Svg, (dir / "plot.svg").string()));
  // The vector files: the green lines of the ticks, read by the test's own
  // DXF reader and by the element list of the CGM.
  ASSERT_TRUE(Export_Plot_To(Export_Format::Dxf, (dir / "plot.dxf").string()));
  EXPECT_TRUE(near_want(cases::Dxf_Columns((dir / "plot.dxf").string(), 800, Green)));
  ASSERT_TRUE(Export_Plot_To(Export_Format::Cgm, (dir / "plot.cgm").string()));
  // The colour is given as text here, the same red, green and blue as Green.
  EXPECT_TRUE(near_want(cases::Cgm_Columns((dir / "plot.cgm").string(), 800, "0 128 0")));
  ASSERT_TRUE(Export_Plot_To(Export_Format::Bitmap, (dir / "plot.pcx").string()));
  EXPECT_TRUE(near_want(Pcx_Columns((dir / "plot.pcx").string(), Tick_Green)));
  if (On_Path("gs")) {
    // At 72 dots per inch a point is one pixel, so the page of 800 by 500 points renders at the
    // size of the window.
    ASSERT_EQ(Run_Program({"gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=png16m", "-r72",
                           "-dDEVICEWIDTHPOINTS=800", "-dDEVICEHEIGHTPOINTS=500", "-dFIXEDMEDIA",
                           "-sOutputFile=" + (dir / "ps.png").string(), (dir / "plot.ps").string()}),
              0);
    EXPECT_TRUE(near_want(Columns_Of((dir / "ps.png").string(), Tick_Green)));
  }
  if (On_Path("rsvg-convert")) {
    ASSERT_EQ(Run_Program({"rsvg-convert", "-w", "800", "-h", "500", "-o", (dir / "svg.png").string(),
                           (dir / "plot.svg").string()}),
              0);
    EXPECT_TRUE(near_want(Columns_Of((dir / "svg.png").string(), Tick_Green)));
  }
  fs::remove_all(dir);
}

// The first and last columns of ink in the rows above the plot area (the
// title's band) of an image in cairo's layout: differing from the corner
// pixel, the background.
std::pair<int, int> Title_Ink(const unsigned char* data, int width, int height, int stride) {
  auto pixel = [&](int x, int y) {
    std::uint32_t word = 0;
    std::memcpy(&word, data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, 4);
    // Drops the top byte, which holds the alpha or is unused, so that only the colour is compared.
    return word & 0xffffffu;
  };
  const std::uint32_t background = pixel(0, 0);
  // Without any ink these stay at the width and -1, so last - first is negative and the tests that
  // ask for a wide title fail.
  int first = width, last = -1;
  // Stops at 0.14 of the height, row 70 of 500, just before the plot area begins at 0.15, so that
  // its frame is not taken for ink.
  for (int y = 0; y < static_cast<int>(0.14 * height); ++y)
    for (int x = 0; x < width; ++x)
      if (pixel(x, y) != background) first = std::min(first, x), last = std::max(last, x);
  return {first, last};
}

// A title longer than the picture is wide is narrowed to stand within it,
// on the screen and in the exported SVG alike.
TEST_F(Plot_Test, ALongTitleStandsWithinThePicture) {
  const fs::path dir = fs::temp_directory_path() / ("plot_title_" + std::to_string(getpid()));
  fs::create_directories(dir);
  Load(1, "PRF", 401, 0, 0.25f, Peak, {{50, 1}});
  profiles::List().profiles[1].title =
      "PbSO4 (anglesite), D1A neutron data, IUCr Rietveld round-robin model, the long title of a file "
      "that runs on well past the width of the window";
  Plot_ReMake();
  const graphics::Image_View v = graphics::Window_Image(kit::Main_Window);
  const auto [first, last] = Title_Ink(v.data, v.width, v.height, v.stride);
  // More than two pixels must stay free at either side; a title cut off by the border would have
  // ink right up to it.
  EXPECT_GT(first, 2);
  EXPECT_LT(last, v.width - 3);
  EXPECT_GT(last - first, v.width / 2);  // narrowed, not dropped
  if (On_Path("rsvg-convert")) {
    ASSERT_TRUE(Export_Plot_To(Export_Format::Svg, (dir / "plot.svg").string()));
    // The white background matters to Title_Ink: a transparent pixel would read as 0 once its
    // alpha is dropped, the same as black ink.
    ASSERT_EQ(Run_Program({"rsvg-convert", "-w", "800", "-h", "500", "-b", "white", "-o",
                           (dir / "svg.png").string(), (dir / "plot.svg").string()}),
              0);
    cairo_surface_t* png = cairo_image_surface_create_from_png((dir / "svg.png").string().c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(png);
    const auto [left, right] = Title_Ink(
        cairo_image_surface_get_data(png), cairo_image_surface_get_width(png),
        cairo_image_surface_get_height(png), cairo_image_surface_get_stride(png));
    EXPECT_GT(left, 2);
    EXPECT_LT(right, 800 - 3);
    EXPECT_GT(right - left, 400);
    // Destroyed only after the ink is measured, since the pixel data belong to the surface.
    cairo_surface_destroy(png);
  }
  fs::remove_all(dir);
}

}  // namespace
