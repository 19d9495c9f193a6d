/*
 * Draws on small in-memory windows and bitmaps and checks the result pixel by pixel, along with
 * the error codes, the exclusive-or overlay, the window hook and the saved image files. Drawing
 * goes to whichever target was selected last, with units, colour and fill pattern carried over
 * from earlier calls, so the order of calls inside a test matters. The Graphics fixture resets
 * this shared state around its tests and starts them on window 1, 200 by 100 pixels; the PNG
 * writer test uses its own pixel buffer instead.
 */
#include "platform/graphics/graphics.hpp"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/testing/pixels.hpp"

namespace {

using namespace graphics;
using graphics::testing::Pixel;

constexpr int White = Rgb(255, 255, 255), Red = Rgb(255, 0, 0), Black = 0, Blue = Rgb(0, 0, 255);

// The font caches go at the end of the run, so that the leak checker sees
// only what the tests leave.
struct Font_Caches : ::testing::Environment {
  void TearDown() override { Release_Font_Caches(); }
};
// Initialising this variable registers the environment before the tests run; googletest takes
// ownership of the object and deletes it.
const auto* const Font_Caches_Env = ::testing::AddGlobalTestEnvironment(new Font_Caches);

struct Graphics : ::testing::Test {
  void SetUp() override {
    Reset_All();
    // A fatal failure in SetUp makes googletest skip the test body, so no test draws without its
    // window.
    ASSERT_TRUE(Window_Surface(1, 200, 100));
    IGrSelect(Target_Window, 1);
  }
  void TearDown() override { Reset_All(); }
};

TEST_F(Graphics, UnitsPlaceShapesAtTheirPixels) {
  IGrArea(0.5, 0, 1, 1);  // the right half
  // The area spans pixels 100 to 200, so a unit is 10 pixels across and 20 up. x = 12 lands at 100
  // + 2 * 10 = 120, and y = 1 at 100 - 20 = 80, since pixel rows count downwards.
  IGrUnits(10, 0, 20, 5);
  IGrColour(Red);
  IGrFillPattern(Fill_Solid);
  IGrRectangle(12, 1, 14, 2);  // x 120..140, y 60..80 in pixels
  const Image_View v = Window_Image(1);
  ASSERT_EQ(v.width, 200);
  ASSERT_EQ(v.height, 100);
  EXPECT_GE(v.stride, 800);
  EXPECT_EQ(Pixel(v, 130, 70), Red);
  EXPECT_EQ(Pixel(v, 117, 70), White);
  EXPECT_EQ(Pixel(v, 130, 57), White);
  int ix, iy;
  IGrUnitsToPixels(12, 1, &ix, &iy);
  EXPECT_EQ(ix, 120);
  EXPECT_EQ(iy, 80);
  double x, y;
  // Going back, x = 10 + (129.5 - 100) / 10 = 12.95 and y = (100 - 69.5) / 20 = 1.525.
  IGrUnitsFromPixels(129, 69, &x, &y);  // pixel centre 129.5, 69.5
  EXPECT_NEAR(x, 12.95, 1e-12);
  EXPECT_NEAR(y, 1.525, 1e-12);
}

TEST_F(Graphics, ZeroOrReversedUnitsAreRefused) {
  IGrUnits(0, 0, 10, 10);
  struct Case {
    double l, b, r, t;
  };
  // In turn: zero width, zero height, left and right swapped, lower and upper swapped.
  for (const Case c : {Case{1, 0, 1, 1}, Case{0, 2, 1, 2}, Case{1, 0, 0, 1}, Case{0, 1, 1, 0}}) {
    IGrUnits(c.l, c.b, c.r, c.t);
    EXPECT_EQ(InfoError(1), Err_Bad_Units);
    EXPECT_EQ(InfoError(1), Err_None);  // read once
  }
  int ix, iy;
  IGrUnitsToPixels(5, 5, &ix, &iy);  // the units before stay
  EXPECT_EQ(ix, 100);
  EXPECT_EQ(iy, 50);
}

TEST_F(Graphics, AreaBoundOutsideTheTargetKeepsItsValue) {
  IGrArea(0.25, 0.5, 0.75, 1.0);
  // Each bound is judged by itself: x stays at 0.25 and 0.75, pixels 50 and 150, while y becomes 0
  // and 0.9, rows 100 and 10.
  IGrArea(-0.1, 0.0, 1.2, 0.9);  // x bounds refused, y taken
  int ix, iy;
  IGrUnitsToPixels(0, 0, &ix, &iy);
  EXPECT_EQ(ix, 50);
  EXPECT_EQ(iy, 100);
  IGrUnitsToPixels(1, 1, &ix, &iy);
  EXPECT_EQ(ix, 150);
  EXPECT_EQ(iy, 10);
}

TEST_F(Graphics, LinesCirclesMarkersAndHatching) {
  // One unit is one pixel, with y turned over: a shape at height y is looked up at row 100 - y.
  IGrUnits(0, 0, 200, 100);
  IGrColour(Black);
  IGrLineWidth(3);
  IGrJoin(10, 50, 190, 50);  // pixel row 50
  IGrColour(Blue);
  IGrFillPattern(Fill_Solid);
  IGrCircle(50, 80, 10);  // pixel centre (50, 20), radius 10
  IGrFillPattern(Fill_Outline);
  IGrCircle(150, 80, 10);
  IGrColour(Red);
  IGrMarker(100, 20, 13);              // a filled square
  IGrFillPattern(Fill_Hatched, 4, 0);  // horizontal lines 4 pixels apart
  IGrRectangle(20, 2, 60, 30);
  IGrColour(Blue);
  IGrLineWidth(1);
  // Height 10.5 is the middle of row 89, so a line one pixel wide fills that row and leaves row 88
  // white.
  IGrArrowJoin(120, 10.5, 190, 10.5, 2);  // along pixel row 89, a filled head 8 long at x = 182 ... 190
  const Image_View v = Window_Image(1);
  EXPECT_EQ(Pixel(v, 100, 50), Black);
  EXPECT_EQ(Pixel(v, 100, 46), White);
  EXPECT_EQ(Pixel(v, 50, 20), Blue);
  EXPECT_EQ(Pixel(v, 150, 20), White);  // outline only
  EXPECT_NE(Pixel(v, 160, 20), White);
  EXPECT_EQ(Pixel(v, 100, 80), Red);
  int red_rows = 0;
  for (int y = 72; y < 96; ++y) red_rows += Pixel(v, 40, y) != White;
  EXPECT_GT(red_rows, 3);
  EXPECT_LT(red_rows, 20);
  EXPECT_EQ(Pixel(v, 150, 89), Blue);
  EXPECT_EQ(Pixel(v, 150, 88), White);
  EXPECT_EQ(Pixel(v, 186, 88), Blue);  // the head is wider than the shaft
}

TEST_F(Graphics, TextIsDrawnAndJustified) {
  IGrUnits(0, 0, 200, 100);
  WGrTextFont(101, 0, 0.05, 0.3);
  IGrColour(Black);
  const double w = Text_Width("HHHH");
  EXPECT_GT(w, 20);
  IGrCharJustify('R');
  IGrCharOut(190, 40, "HHHH");
  const Image_View v = Window_Image(1);
  int dark_left = 0, dark_right = 0;
  for (int x = 0; x < 200; ++x)
    for (int y = 20; y < 60; ++y) (x < 190 - w ? dark_left : dark_right) += Pixel(v, x, y) != White;
  EXPECT_EQ(dark_left, 0);
  EXPECT_GT(dark_right, 100);
}

TEST_F(Graphics, ExclusiveOrDrawingGoesToTheOverlay) {
  IGrUnits(0, 0, 200, 100);
  IGrPlotMode('E');
  IGrRectangle(10, 10, 50, 50);
  // A rectangle is kept as its four sides, and drawing the same sides again cancels them.
  ASSERT_EQ(Target_Overlay().size(), 4u);
  EXPECT_EQ(Pixel(Window_Image(1), 10, 70), White);  // the image is untouched
  IGrRectangle(10, 10, 50, 50);                      // drawn again: gone
  EXPECT_TRUE(Target_Overlay().empty());
  IGrJoin(0, 0, 10, 10);
  IGrPlotMode('N');
  IGrJoin(0, 0, 10, 10);
  EXPECT_EQ(Target_Overlay().size(), 1u);
  IGrAreaClear();
  EXPECT_TRUE(Target_Overlay().empty());
}

// The view learns which window a drawing call changes, and no other; the
// window's overlay is readable without selecting it.
TEST_F(Graphics, DrawingOnAWindowCallsTheChangedHook) {
  // Static, so that the hook's lambda can reach it without a capture; it outlives the test, hence
  // the clear when the test starts.
  static std::vector<int> changed;
  changed.clear();
  Set_Window_Changed_Hook([](int handle) { changed.push_back(handle); });
  ASSERT_TRUE(Window_Surface(4, 20, 20));
  EXPECT_TRUE(changed.empty());  // a new surface is the view's own doing
  IGrSelect(Target_Window, 4);
  IGrPlotMode('E');
  IGrJoin(0, 0, 1, 1);
  ASSERT_FALSE(changed.empty());
  EXPECT_EQ(changed.back(), 4);
  const int bitmap = WBitmapCreate(5, 5);
  IGrSelect(Target_Bitmap, bitmap);
  changed.clear();
  IGrJoin(0, 0, 1, 1);
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(Window_Overlay(4).size(), 1u);
  EXPECT_TRUE(Window_Overlay(1).empty());
  EXPECT_TRUE(Window_Overlay(99).empty());
  // Takes the hook out again, so that drawing in later tests no longer adds to the list.
  Set_Window_Changed_Hook(nullptr);
}

TEST_F(Graphics, BitmapsAreMadeCopiedAndSaved) {
  EXPECT_EQ(WBitmapCreate(0, 10), 0);
  EXPECT_EQ(InfoError(1), Err_Bad_Bitmap);
  EXPECT_EQ(WBitmapCreate(10, -1), 0);
  const int b = WBitmapCreate(200, 100);
  ASSERT_GT(b, 0);
  IGrSelect(Target_Bitmap, b);
  IGrColour(Red);
  IGrFillPattern(Fill_Solid);
  IGrRectangle(0, 0, 0.5, 1);
  EXPECT_EQ(Pixel(Window_Image(1), 10, 10), White);
  IGrSelect(Target_Window, 1);
  WBitmapPut(b, 0, 0);
  EXPECT_EQ(Pixel(Window_Image(1), 10, 10), Red);
  EXPECT_EQ(Pixel(Window_Image(1), 150, 10), White);
  const int copy = WBitmapGet();
  ASSERT_GT(copy, 0);
  EXPECT_EQ(Pixel(Bitmap_Image(copy), 10, 90), Red);
  WBitmapDestroy(b);
  IGrSelect(Target_Bitmap, b);
  EXPECT_EQ(InfoError(1), Err_No_Target);

  const auto dir = std::filesystem::temp_directory_path();
  // The process id in the name keeps test processes running at the same time from overwriting each
  // other's files.
  const std::string bmp = (dir / ("graphics_test_save_" + std::to_string(::getpid()) + ".bmp")).string();
  ASSERT_TRUE(IGrSaveImage(bmp));
  std::ifstream in(bmp, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  // A 54-byte header, then 100 rows of 200 * 3 = 600 bytes; 600 is a multiple of 4, so the rows
  // need no padding.
  ASSERT_EQ(bytes.size(), 54u + 600u * 100u);
  // BMP header numbers are little-endian; width is at offset 18, height at 22 and bits per pixel
  // at 28.
  auto at32 = [&](int i) { return bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | bytes[i + 3] << 24; };
  EXPECT_EQ(at32(18), 200);
  EXPECT_EQ(at32(22), 100);
  EXPECT_EQ(bytes[28], 24);
  // bottom row first, blue green red
  EXPECT_EQ(bytes[54], 0);
  EXPECT_EQ(bytes[54 + 2], 255);
  // The blue byte of pixel 150, in the white half; it would be 0 if the red reached this far.
  EXPECT_EQ(bytes[54 + 3 * 150], 255);
  std::filesystem::remove(bmp);
  const std::string png = (dir / ("graphics_test_save_" + std::to_string(::getpid()) + ".png")).string();
  EXPECT_TRUE(IGrSaveImage(png));
  EXPECT_GT(std::filesystem::file_size(png), 0u);
  std::filesystem::remove(png);
  EXPECT_FALSE(IGrSaveImage((dir / "x.gif").string()));
  EXPECT_EQ(InfoError(1), Err_File);
}

// The pixels of a PNG file as cairo reads them back (0xAARRGGBB).
std::vector<uint32_t> Png_Pixels(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  std::vector<uint32_t> pixels;
  // A file that can't be read gives an empty vector, which then fails the comparison with the
  // expected pixels.
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    for (int y = 0; y < h; ++y) {
      // The stride is in bytes and may exceed 4 * w, so each row start is computed from it and
      // only w pixels are taken.
      const auto* row = reinterpret_cast<const uint32_t*>(
          cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s));
      pixels.insert(pixels.end(), row, row + w);
    }
  }
  cairo_surface_destroy(s);
  return pixels;
}

// An opaque picture written as PNG reads back with its pixels, those that
// cairo's own writer gives; one with a transparent pixel is left to cairo.
TEST(Graphics_Test, OpaquePngsKeepThePixelsOfTheImage) {
  constexpr int width = 97, height = 31;
  const auto dir = std::filesystem::temp_directory_path();
  const std::string ours = (dir / ("graphics_test_ours_" + std::to_string(::getpid()) + ".png")).string();
  const std::string theirs = (dir / ("graphics_test_cairo_" + std::to_string(::getpid()) + ".png")).string();
  for (const bool opaque : {true, false}) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
    // The multiplier is odd, so the low 24 bits differ for all 3007 pixels and a shifted or
    // swapped pixel can't go unnoticed.
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u & 0xFFFFFFu);
    // Alpha 0x80 with colour channels no larger than it, as cairo's premultiplied ARGB32 requires.
    if (!opaque) pixels[40] = 0x80402010u;
    // The surface uses the vector's memory without owning it, so it must be destroyed before
    // pixels goes out of scope.
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                             CAIRO_FORMAT_ARGB32, width, height, 4 * width);
    const Image_View view{reinterpret_cast<unsigned char*>(pixels.data()), width, height, 4 * width};
    EXPECT_EQ(Write_Opaque_Png(view, ours), opaque);
    ASSERT_EQ(cairo_surface_write_to_png(s, theirs.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
    if (opaque) {
      EXPECT_EQ(Png_Pixels(ours), pixels);
      EXPECT_EQ(Png_Pixels(ours), Png_Pixels(theirs));
      EXPECT_FALSE(std::filesystem::exists(ours + ".part"));
    }
    // Removing a file that doesn't exist is no error, so this also holds for the round in which
    // the writer declines.
    std::filesystem::remove(ours);
    std::filesystem::remove(theirs);
  }
}

}  // namespace
