// The grid of a pattern series and its contour and surface pictures, on
// the headless kit.
#include "plotter/engine/multi.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/contour.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/testing/pixels.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/profiles/profiles.hpp"

namespace {

using namespace plotter;
using namespace plotter::engine;

// A series of n Gaussians moving with the pattern number, on a grid of
// points from x0 by 0.1 (shift: the grid of pattern shifted by a step).
void Series(int n, int points, const std::vector<float>& temperatures, int shifted = 0) {
  // Empties the list first, so that patterns of a longer earlier series do not remain behind the
  // new ones.
  Delete_All_Profiles();
  for (int j = 1; j <= n; ++j) {
    profiles::Plot_Profile& p = profiles::List().profiles[static_cast<std::size_t>(j)];
    p = profiles::Plot_Profile{};
    p.n_points = points;
    p.x_variable = "2theta";
    // Temperatures count from 0 and profiles from 1. Without a list all are 0, which gives no run
    // in one direction.
    p.t_sample = temperatures.empty() ? 0.0f : temperatures[static_cast<std::size_t>(j - 1)];
    // With shifted at 0 no pattern is moved, as j starts at 1.
    const float x0 = 10.0f + (j == shifted ? 0.1f : 0.0f);
    for (int i = 0; i < points; ++i) {
      const float x = x0 + 0.1f * static_cast<float>(i);
      // Pattern 1 peaks at x = 12.5 and pattern 4 at 14.0, each with a height of 100.
      const float c = 12.0f + 0.5f * static_cast<float>(j);
      p.x.push_back(x);
      p.y.push_back(100.0f * std::exp(-(x - c) * (x - c) / 0.5f));
    }
  }
  profiles::List().nperfiles = n;
}

using graphics::testing::Pixel;

// Besides the window, these tests need the configuration and the default preferences, since the
// pictures take colours and levels from there. State begins in the 2theta space, the one in which
// the grid is accepted.
class Multi_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::headless::Reset();
    kit::Use_Resources(&Resources());
    ASSERT_TRUE(kit::WindowOpen("Spectrel", 800, 500, Main_Menu));
    ASSERT_TRUE(Init_Configure());
    Set_Default_Preferences();
    State() = Plot_State{};
    State().xspace = "2theta";
  }
  void TearDown() override {
    Delete_All_Profiles();
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
    // State outlives the kit's reset, so the bitmap number is cleared along with the kit that gave
    // it out.
    State().plot_bitmap = 0;
    graphics::Release_Font_Caches();
  }
};

TEST_F(Multi_Test, TheGridIsRefusedByTheFirstFailingTest) {
  // The rows also fix the order of the tests: the third has both a shifted pattern and only three
  // patterns, and must report the x-values. In the fifth, 10.1 to 10.9 lie strictly between the
  // limits, nine points and one too few; in the sixth, 11.0 joins them.
  struct Case {
    int n, points, shifted;
    float xmin, xmax;
    int first, last;
    const char* space;
    const char* message;  // blank: built
  } cases[] = {
      {5, 60, 0, 0, 100, 1, 5, "d-space", "Graphic type not permitted in present xspace"},
      {5, 60, 3, 0, 100, 1, 5, "2theta", "X-values of different patterns are not equal "},
      {3, 60, 2, 0, 100, 1, 3, "2theta", "X-values of different patterns are not equal "},
      {3, 60, 0, 0, 100, 1, 3, "2theta", "Data points along Y < 4"},
      {4, 60, 0, 10.0f, 10.95f, 1, 4, "2theta", "Data points along X < 10"},
      {4, 60, 0, 10.0f, 11.05f, 1, 4, "2theta", ""},  // ten points strictly inside
  };
  for (const Case& c : cases) {
    Series(c.n, c.points, {}, c.shifted);
    State().xspace = c.space;
    std::string message;
    const bool built = Set_Multi_Grid(c.xmin, c.xmax, c.first, c.last, message);
    EXPECT_EQ(built, std::string(c.message).empty()) << c.message;
    if (!built) {
      EXPECT_EQ(message, c.message);
    }
  }
  // The last case was built, so its grid is still in place: ten points by four patterns, starting
  // at 10.1 because a point on the limit 10.0 is left out.
  EXPECT_EQ(Grid().nx, 10);
  EXPECT_EQ(Grid().ny, 4);
  EXPECT_FLOAT_EQ(static_cast<float>(Grid().x[0]), 10.1f);
  // A profile of another length.
  Series(4, 60, {});
  // Only the stated length changes while the vectors keep their 60 values, so the refusal comes
  // from n_points.
  profiles::List().profiles[4].n_points = 59;
  std::string message;
  EXPECT_FALSE(Set_Multi_Grid(0, 100, 1, 4, message));
  EXPECT_EQ(message, "X Size mismatch data");
}

TEST_F(Multi_Test, TheSecondAxisIsTheTemperatureWhenItRunsOneWay) {
  // A repeated value at the start of a falling list still gives a temperature axis, while a repeat
  // in the middle of a rising one falls back to the pattern numbers.
  struct Case {
    std::vector<float> t;
    const char* title;
  } cases[] = {{{300, 300, 290, 280}, "Temperature"},
               {{10, 20, 30, 40, 50}, "Temperature"},
               {{300, 310, 310, 320}, "Pattern"}};
  for (const Case& c : cases) {
    Series(static_cast<int>(c.t.size()), 40, c.t);
    std::string message;
    ASSERT_TRUE(Set_Multi_Grid(0, 100, 1, static_cast<int>(c.t.size()), message)) << message;
    EXPECT_EQ(Grid().y_title, c.title);
    // On the pattern axis the second value is the number 2; otherwise it is the second
    // temperature, such as 300 or 20.
    EXPECT_EQ(Grid().y[1], Grid().y_title == "Pattern" ? 2.0 : c.t[1]);
  }
  // The intensities column by column.
  EXPECT_FLOAT_EQ(static_cast<float>(Grid().z[3 + 40 * 2]), profiles::List().profiles[3].y[3]);
}

TEST_F(Multi_Test, CustomLevelsAreHeldAndTheirBandsShowTheirColours) {
  // A reference into the preferences, because Custom_Contour_Levels writes the values it settles
  // on back there: 7 levels become 4 and 25 become 20, a granularity of 2 becomes 3 and 60 becomes
  // 50.
  auto& c = Preferences().contour;
  struct Case {
    int levels, granularity, kept_levels, kept_granularity;
  } cases[] = {{7, 2, 4, 3}, {25, 60, 20, 50}, {12, 30, 12, 30}};
  for (const Case& k : cases) {
    c.bands = k.levels, c.granularity = k.granularity;
    EXPECT_EQ(Custom_Contour_Levels(0, 100).size(), static_cast<std::size_t>(k.kept_levels));
    EXPECT_EQ(c.bands, k.kept_levels);
    EXPECT_EQ(c.granularity, k.kept_granularity);
  }
  EXPECT_EQ(Contour_Key_Labels(4), (std::vector<std::string>{"1 Min", "2", "3", "4 Max"}));

  // Type 5 with four bands of distinct colours over the moving peaks.
  c.type = 5;
  c.bands = 4;
  c.custom_colours[0] = graphics::Rgb(255, 0, 0);
  c.custom_colours[1] = graphics::Rgb(0, 200, 0);
  c.custom_colours[2] = graphics::Rgb(0, 0, 255);
  c.custom_colours[3] = graphics::Rgb(255, 0, 255);
  Series(8, 100, {});
  std::string message;
  ASSERT_TRUE(Set_Multi_Grid(0, 100, 1, 8, message)) << message;
  Plot_Graph2DContour(0, 100, 1, 8);
  // The view has to be taken after plotting, so that it shows the contour picture.
  const graphics::Image_View v = graphics::Window_Image(kit::Main_Window);
  // Each grid node well inside a band shows that band's colour.
  const Multi_Grid& g = Grid();
  // The peaks reach 100, so four bands are 25 high each.
  const double zmax = 100.0;
  int checked = 0, right = 0;
  // The outermost nodes are left out, as their pixels fall on the edge of the plot area.
  for (int j = 1; j + 1 < g.ny; ++j)
    for (int i = 1; i + 1 < g.nx; ++i) {
      const double z = g.z[static_cast<std::size_t>(i + g.nx * j)];
      const double band = z / (zmax / 4);
      // The lowest band and nodes within 0.15 of a band from a level (3.75 in intensity) are
      // skipped, since a small shift of the drawn boundary would change their colour.
      if (band < 1.1 || std::fabs(band - std::round(band)) < 0.15) continue;  // near a level
      // An intensity of 62.5 gives band 2.5 and k = 2, hence custom_colours[1], the green.
      const int k = std::min(static_cast<int>(band), 4);
      // The plot area runs from 0.15 to 0.85 of the window in both directions, so the middle of
      // the x range falls on half the width. Pixel rows count from the top, hence 1 - fy below.
      const double fx = 0.15 +
                        0.7 * (g.x[static_cast<std::size_t>(i)] - g.x.front()) / (g.x.back() - g.x.front());
      const double fy = 0.15 +
                        0.7 * (g.y[static_cast<std::size_t>(j)] - g.y.front()) / (g.y.back() - g.y.front());
      const int px = static_cast<int>(fx * v.width), py = static_cast<int>((1 - fy) * v.height);
      ++checked;
      right += Pixel(v, px, py) == c.custom_colours[static_cast<std::size_t>(k - 1)];
    }
  // Without this, a picture with no usable node would pass the ratio test with 0 of 0.
  ASSERT_GT(checked, 10);
  EXPECT_GE(right, checked * 9 / 10);

  // The surface draws its bands between its end colours.
  Plot_Graph3DSurf(0, 22);
  const graphics::Image_View w = graphics::Window_Image(kit::Main_Window);
  std::set<int> colours;
  // Every second pixel in both directions is enough to find filled bands.
  for (int y = 0; y < w.height; y += 2)
    for (int x = 0; x < w.width; x += 2) colours.insert(Pixel(w, x, y));
  const auto& sp = Preferences().surface3d;
  int bands = 0;
  // Looks for the exact colour of each of the seven bands. Two are enough, as the surface may hide
  // parts of itself.
  for (int b = 0; b < 7; ++b)
    bands += colours.count(graphics::Band_Colour(b, sp.min_z_colour, sp.max_z_colour)) > 0;
  EXPECT_GE(bands, 2);
}

TEST_F(Multi_Test, TheWaterfallDrawsEachProfileInItsStyleColourCutToTheShortest) {
  Series(4, 60, {});
  // The vectors keep their 60 values, so only n_points can bring about the cut.
  profiles::List().profiles[3].n_points = 40;  // every line is cut to 40 points
  auto& styles = Preferences().profile_style;
  const int colours[] = {graphics::Rgb(255, 0, 0), graphics::Rgb(0, 160, 0), graphics::Rgb(0, 0, 255),
                         graphics::Rgb(200, 0, 200)};
  // Styles count from 0, so profile 1 takes styles[0].
  for (int i = 0; i < 4; ++i) styles[static_cast<std::size_t>(i)].line_colour = colours[i];
  Preferences().graph3d.background = graphics::Rgb(255, 255, 255);
  Plot_Graph3D(4, 10, 16, 0, 100, 0, 22);
  const graphics::Image_View v = graphics::Window_Image(kit::Main_Window);
  std::set<int> seen;
  // Reads every pixel, unlike the surface test above, because thin lines could slip between
  // sampled ones.
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) seen.insert(Pixel(v, x, y));
  for (const int c : colours) EXPECT_TRUE(seen.count(c)) << std::hex << c;
  // The tail of profile 1 before its 40th point lies on the ground.
  double px = 0, py = 0;
  // Index 38 is x = 10 + 38 * 0.1 = 13.8, one point before the last one drawn at 13.9.
  graphics::Surface_To_Pixels(13.8, 0, profiles::List().profiles[1].y[38], &px, &py);
  EXPECT_TRUE(graphics::testing::Colour_Near(v, px, py, colours[0]));
  // Profile 1 past its 40th point (x 14) is not drawn: the top of its peak
  // at x = 12.5 is, the flat tail beyond x = 14 is not.
  graphics::Surface_To_Pixels(12.5, 0, profiles::List().profiles[1].y[25], &px, &py);
  EXPECT_TRUE(graphics::testing::Colour_Near(v, px, py, colours[0]));
  // x = 15.5 is index 55, which the vectors still hold; a line found here would mean that the cut
  // was not applied.
  graphics::Surface_To_Pixels(15.5, 0, 0, &px, &py);
  EXPECT_FALSE(graphics::testing::Colour_Near(v, px, py, colours[0]));
}

}  // namespace
