#include "platform/graphics/plot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/contour.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/internal.hpp"
#include "platform/graphics/testing/pixels.hpp"

namespace {

using namespace graphics;
using graphics::testing::Pixel;

constexpr int White = Rgb(255, 255, 255), Red = Rgb(255, 0, 0), Black = 0;

struct Plot : ::testing::Test {
  void SetUp() override {
    Reset_All();
    ASSERT_TRUE(Window_Surface(1, 400, 300));
    IGrSelect(Target_Window, 1);
    IGrArea(0, 0, 1, 1);
    IGrUnits(0, 0, 1, 1);
    IPgArea(0.15, 0.15, 0.85, 0.85);
    IPgClipRectangle('P');
    IPgUnits(0, -10, 100, 110);
  }
  void TearDown() override { Reset_All(); }
  static void Pixel_Of(double px, double py, int& ix, int& iy) {
    double gx, gy;
    IPgUnitsToGrUnits(px, py, &gx, &gy);
    IGrUnitsToPixels(gx, gy, &ix, &iy);
  }
};

TEST_F(Plot, MarkersLinesAndRectanglesLandOnTheirPixels) {
  // plot (0, -10) is pixel (60, 255), (100, 110) is (340, 45)
  int ix, iy;
  Pixel_Of(0, -10, ix, iy);
  EXPECT_EQ(ix, 60);
  EXPECT_EQ(iy, 255);
  double gx, gy, px, py;
  IGrUnitsFromPixels(199, 149, &gx, &gy);  // a mouse point back in plot units
  IPgUnitsFromGrUnits(gx, gy, &px, &py);
  EXPECT_NEAR(px, 50, 0.5);
  EXPECT_NEAR(py, 50, 0.5);

  IPgNewPlot(Pg_Line, 1, 2);
  IPgStyle(1, 0, 0, 0, Black, Black);
  IPgLineWidth(1, 3);
  const double lx[] = {0, 100}, ly[] = {50, 50};
  IPgXYPairs(lx, ly);
  IPgNewPlot(Pg_Markers, 1, 4);
  IPgStyle(1, 0, 3, 0, Red, Red);
  IPgMarker(1, 14);
  WGrTextFont(101, 0, 0.01, 0.04);
  const double mx[] = {10, 30, 90, 130}, my[] = {20, 80, 100, 50};
  IPgXYPairs(mx, my);
  // a white band over part of the line, as an excluded region
  IGrColour(White);
  IGrFillPattern(Fill_Solid);
  double x1, y1, x2, y2;
  IPgUnitsToGrUnits(60, -10, &x1, &y1);
  IPgUnitsToGrUnits(70, 110, &x2, &y2);
  IGrRectangle(x1, y1, x2, y2);

  const Image_View v = Window_Image(1);
  for (int i = 0; i < 3; ++i) {
    Pixel_Of(mx[i], my[i], ix, iy);
    EXPECT_EQ(Pixel(v, ix, iy), Red) << i;
  }
  Pixel_Of(100, 50, ix, iy);
  EXPECT_EQ(Pixel(v, ix + 30, iy), White);  // the marker beyond the plot area is clipped
  Pixel_Of(30, 50, ix, iy);
  EXPECT_EQ(Pixel(v, ix, iy), Black);
  Pixel_Of(65, 50, ix, iy);
  EXPECT_EQ(Pixel(v, ix, iy), White);
  Pixel_Of(30, 60, ix, iy);
  EXPECT_EQ(Pixel(v, ix, iy), White);
}

TEST_F(Plot, ZeroOrReversedPlotUnitsAreRefused) {
  for (const auto& u :
       std::vector<std::vector<double>>{{5, 0, 5, 1}, {0, 1, 1, 1}, {2, 0, 1, 1}, {0, 1, 1, 0}}) {
    IPgUnits(u[0], u[1], u[2], u[3]);
    EXPECT_EQ(InfoError(1), Err_Bad_Units);
  }
  IPgUnitsZ(3, 3);
  EXPECT_EQ(InfoError(1), Err_Bad_Units);
  int ix, iy;
  Pixel_Of(100, 110, ix, iy);  // unchanged
  EXPECT_EQ(ix, 340);
  EXPECT_EQ(iy, 45);
}

TEST(Plot_Ticks, RoundValues) {
  struct Case {
    double lo, hi;
    std::vector<double> ticks;
  };
  const Case cases[] = {
      {0, 100, {0, 20, 40, 60, 80, 100}},   {-10, 110, {0, 20, 40, 60, 80, 100}},
      {0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1.0}}, {13.7, 14.2, {13.7, 13.8, 13.9, 14.0, 14.1, 14.2}},
      {-3, 3, {-3, -2, -1, 0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    const auto t = Round_Ticks(c.lo, c.hi);
    ASSERT_EQ(t.size(), c.ticks.size()) << c.lo << " " << c.hi;
    for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.ticks[i], 1e-9);
  }
  EXPECT_TRUE(Round_Ticks(1, 1).empty());
}

TEST_F(Plot, AxesTitlesAndKeyAreDrawn) {
  IGrColour(Black);
  WGrTextFont(101, 0, 0.013333, 0.04);
  IPgXScalePosition(-10);
  IPgBorder();
  IPgXScale("TN");
  IPgYScaleLeft("TN");
  IPgXLabel("2Theta", 'R');
  IPgYLabelLeft("Intensity", '9');
  IPgTitle("Cycle: 1", 'R');
  IPgNewPlot(Pg_Line, 2, 2);
  IPgStyle(1, 0, 0, 0, Red, Red);
  IPgStyle(2, 0, 0, 0, Rgb(0, 0, 255), 0);
  IPgKeyArea(0.86, 0.5, 0.99, 0.7);
  const std::vector<std::string> labels = {"obs", "calc"};
  IPgKeyAll(labels, 'R');
  const Image_View v = Window_Image(1);
  int ix, iy;
  Pixel_Of(40, -10, ix, iy);
  EXPECT_EQ(Pixel(v, ix, iy + 3), Black);  // a tick below the axis at 40
  EXPECT_EQ(Pixel(v, ix + 10, iy + 3), White);
  auto dark_in = [&](int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) n += Pixel(v, x, y) != White;
    return n;
  };
  EXPECT_GT(dark_in(ix - 15, iy + 6, ix + 15, iy + 20), 5);  // the number 40
  EXPECT_GT(dark_in(0, 100, 50, 200), 20);                   // the upright y title
  EXPECT_GT(dark_in(250, 0, 345, 44), 20);                   // the title, at the right
  EXPECT_GT(dark_in(250, 256, 345, 300), 20);                // the x title, at the right
  int red = 0;
  for (int y = 90; y < 150; ++y)
    for (int x = 344; x < 400; ++x) red += Pixel(v, x, y) == Red;
  EXPECT_GT(red, 3);  // the key's swatch of set 1
}

// The pixels of window 1 that are not the background, after draw on a
// fresh 400 x 300 window.
std::vector<bool> Ink_Of(const std::function<void()>& draw) {
  Reset_All();
  EXPECT_TRUE(Window_Surface(1, 400, 300));
  IGrSelect(Target_Window, 1);
  IGrArea(0, 0, 1, 1);
  IGrUnits(0, 0, 1, 1);
  IGrColour(Black);
  WGrTextFont(101, 0, 0.013333, 0.04);
  draw();
  const Image_View v = Window_Image(1);
  std::vector<bool> ink(400 * 300);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) ink[static_cast<std::size_t>(y * 400 + x)] = Pixel(v, x, y) != White;
  Reset_All();
  return ink;
}

// The ink of a minus the ink of b.
std::vector<bool> Less(const std::vector<bool>& a, const std::vector<bool>& b) {
  std::vector<bool> d(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) d[i] = a[i] && !b[i];
  return d;
}

TEST(Plot_Numbers, CrowdedNumbersAreThinnedAndTheYTitleClearsThem) {
  // Six numbers 0 ... 100 across 60 pixels cannot all stand; the y numbers
  // up to 12000000 are wider than the usual room for the upright title.
  auto frame = [] {
    IPgArea(0.25, 0.15, 0.4, 0.85);
    IPgUnits(0, 0, 100, 12000000);
    IPgXScale("TN");
    IPgYScaleLeft("TN");
  };
  const auto axes = Ink_Of(frame);
  const auto ticks = Ink_Of([] {
    IPgArea(0.25, 0.15, 0.4, 0.85);
    IPgUnits(0, 0, 100, 12000000);
    IPgXScale("T");
    IPgYScaleLeft("T");
  });
  const auto numbers = Less(axes, ticks);
  // Columns of ink in the band of the x numbers: runs apart from each other,
  // none wider than one number.
  std::vector<int> runs;
  int width = 0;
  for (int x = 0; x < 400; ++x) {
    bool any = false;
    for (int y = 258; y < 300; ++y) any = any || numbers[static_cast<std::size_t>(y * 400 + x)];
    if (any) {
      ++width;
    } else if (width > 0) {
      runs.push_back(width);
      width = 0;
    }
  }
  ASSERT_GE(runs.size(), 2u);
  EXPECT_LE(runs.size(), 4u);
  EXPECT_LE(*std::max_element(runs.begin(), runs.end()), 26) << "numbers written over each other";

  const auto title = Less(Ink_Of([&] {
                            frame();
                            IPgYLabelLeft("Intensity (arb. units)", '9');
                          }),
                          axes);
  int title_right = -1, numbers_left = 400, title_pixels = 0;
  for (int y = 40; y < 258; ++y)
    for (int x = 0; x < 100; ++x) {
      const auto i = static_cast<std::size_t>(y * 400 + x);
      if (title[i]) title_right = std::max(title_right, x), ++title_pixels;
      if (numbers[i]) numbers_left = std::min(numbers_left, x);
    }
  EXPECT_GT(title_pixels, 50);
  EXPECT_LT(title_right, numbers_left) << "the y title runs into the numbers";
}

// The y numbers a plot area at 0.2 of the width leaves too little room for
// beside an upright title are written in their short form, and title and
// numbers both stand inside the window, apart; narrower numbers, or a wider
// margin, keep their whole form.
TEST(Plot_Numbers, WideYNumbersTakeAShortFormWhereTheTitleHasNoRoom) {
  struct Case {
    double left, top;
    std::vector<std::string> numbers;
  } cases[] = {
      {0.2, 80000000, {"0", "1E+07", "2E+07", "3E+07", "4E+07", "5E+07", "6E+07", "7E+07", "8E+07"}},
      {0.2, 15000000, {"0", "0.2E+07", "0.4E+07", "0.6E+07", "0.8E+07", "1.0E+07", "1.2E+07", "1.4E+07"}},
      {0.2, -60000, {"-60000", "-50000", "-40000", "-30000", "-20000", "-10000", "0"}},
      {0.2, 100, {"0", "20", "40", "60", "80", "100"}},
      {0.4,
       80000000,
       {"0", "10000000", "20000000", "30000000", "40000000", "50000000", "60000000", "70000000", "80000000"}},
  };
  for (const Case& c : cases) {
    auto frame = [&] {
      IPgArea(c.left, 0.15, 0.85, 0.85);
      IPgUnits(0, std::min(0.0, c.top), 100, std::max(0.0, c.top));
      IPgYScaleLeft("TN");
    };
    std::vector<std::string> texts;
    const auto numbers = Ink_Of([&] {
      frame();
      for (const detail::Label_Box& b : detail::P().number_boxes) texts.push_back(b.text);
    });
    EXPECT_EQ(texts, c.numbers) << c.top;
    const auto title = Less(Ink_Of([&] {
                              frame();
                              IPgYLabelLeft("Intensity (arb. units)", '9');
                            }),
                            numbers);
    int title_left = 400, title_right = -1, numbers_left = 400;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 200; ++x) {
        const auto i = static_cast<std::size_t>(y * 400 + x);
        if (title[i]) title_left = std::min(title_left, x), title_right = std::max(title_right, x);
        if (numbers[i]) numbers_left = std::min(numbers_left, x);
      }
    EXPECT_GT(title_left, 0) << c.top << ": the title leaves the window";
    EXPECT_LT(title_right, numbers_left) << c.top << ": the y title runs into the numbers";
  }
}

// An upright y title longer than its plot is high is drawn smaller, within
// the plot's height.
TEST(Plot_Numbers, AnUprightTitleIsNoLongerThanThePlot) {
  const auto title = Ink_Of([] {
    IPgArea(0.25, 0.4, 0.9, 0.6);
    IPgUnits(0, 0, 1, 1);
    IPgYLabelLeft("Intensity (arb. units)", '9');
  });
  int top = 300, bottom = -1;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      if (title[static_cast<std::size_t>(y * 400 + x)]) top = std::min(top, y), bottom = std::max(bottom, y);
  ASSERT_GE(bottom, 0) << "no title";
  // The plot's rows are 120 to 180 (y grows downwards).
  EXPECT_GE(top, 118);
  EXPECT_LE(bottom, 182);
  EXPECT_GT(bottom - top, 40) << "drawn smaller than it needs";
}

TEST(Plot_Numbers, AxesOfA3DPlotWriteTheirNumbersApart) {
  // Seen from the side, the x edge of the ground stands upright at the left
  // and meets the y edge at the front corner, where their end numbers fell
  // on each other: each number stays off the other axis's numbers and is
  // written whole.
  auto surface = [](const char* x_options, const char* y_options) {
    return [=] {
      IPgArea(0.15, 0.15, 0.85, 0.85);
      IPgUnits(0, 0, 1, 1);
      IPgUnitsZ(0, 1);
      IPgElevation(22.5);
      IPgRotation(-90);
      const std::vector<double> z(16, 0.5);
      IPg3DContour(z, 4, 4);
      IGrColour(Black);
      IPgXScale(x_options);
      IPgYScaleLeft(y_options);
    };
  };
  const auto both = Ink_Of(surface("TN", "TN"));
  const auto bare = Ink_Of(surface("T", "T"));
  const auto x_numbers = Less(Ink_Of(surface("TN", "T")), bare);
  const auto y_numbers = Less(Ink_Of(surface("T", "TN")), bare);
  int x_count = 0, y_count = 0, close = 0, missing = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      const auto i = static_cast<std::size_t>(y * 400 + x);
      x_count += x_numbers[i], y_count += y_numbers[i];
      missing += (x_numbers[i] || y_numbers[i]) && !both[i];
      if (!x_numbers[i]) continue;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int u = x + dx, v = y + dy;
          close += u >= 0 && v >= 0 && u < 400 && v < 300 && y_numbers[static_cast<std::size_t>(v * 400 + u)];
        }
    }
  EXPECT_GT(x_count, 100);
  EXPECT_GT(y_count, 100);
  EXPECT_EQ(close, 0) << "numbers of the two axes written over each other";
  EXPECT_EQ(missing, 0);
}

// Seen from the side the x edge stands upright where the height stood: the
// height's numbers go to another corner, apart from the x numbers.
TEST(Plot_Numbers, TheHeightOfA3DPlotKeepsOffAnUprightEdge) {
  auto surface = [](const char* x_options, const char* z_options) {
    return [=] {
      IPgArea(0.15, 0.15, 0.85, 0.85);
      IPgUnits(0, 0, 1, 1);
      IPgUnitsZ(0, 1);
      IPgElevation(22.5);
      IPgRotation(-90);
      const std::vector<double> z(16, 0.5);
      IPg3DContour(z, 4, 4);
      IGrColour(Black);
      IPgXScale(x_options);
      IPgZScale(z_options);
    };
  };
  const auto bare = Ink_Of(surface("T", "T"));
  const auto x_numbers = Less(Ink_Of(surface("TN", "T")), bare);
  const auto z_numbers = Less(Ink_Of(surface("T", "TN")), bare);
  int z_count = 0, close = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      if (!z_numbers[static_cast<std::size_t>(y * 400 + x)]) continue;
      ++z_count;
      for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
          const int u = x + dx, v = y + dy;
          close += u >= 0 && v >= 0 && u < 400 && v < 300 && x_numbers[static_cast<std::size_t>(v * 400 + u)];
        }
    }
  EXPECT_GT(z_count, 100);
  EXPECT_EQ(close, 0) << "the height's numbers written beside the x edge's";
}

}  // namespace
