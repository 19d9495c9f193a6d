#pragma once
// The kit's drawing path: every drawing call goes to a cairo surface. The
// screen targets (a window's image, an off-screen bitmap) are ARGB32 image
// surfaces whose pixels a view copies as they are; files are the same calls
// on cairo's PostScript, EPS, PDF and SVG surfaces (hardcopy.hpp).
//
// Coordinates: a target's drawing area (IGrArea) is given in fractions of the
// target, 0 at the left and bottom; the graphics units (IGrUnits) span that
// area, y up. Pixels count from the top-left corner, y down.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace graphics {

// The last error of a refused call (InfoError(1) reads and clears it).
constexpr int Err_None = 0;
constexpr int Err_Bad_Units = 1;   // zero or reversed extent
constexpr int Err_Bad_Area = 2;    // a bound outside 0 ... 1, or an empty area
constexpr int Err_No_Target = 3;   // no such window or bitmap
constexpr int Err_Bad_Bitmap = 4;  // a bitmap of zero or negative size
constexpr int Err_File = 5;        // a file could not be written or read
constexpr int Err_Print = 6;       // the print queue refused the job
constexpr int Err_Bad_Grid = 7;    // a grid of fewer than 2 x 2 values
int InfoError(int item);

// ---- targets -------------------------------------------------------------
constexpr int Target_Window = 1;
constexpr int Target_Bitmap = 2;

// The pixels of an image target, as a view blits them: ARGB32 in native
// byte order (0xAARRGGBB words), rows of stride bytes, top row first.
struct Image_View {
  unsigned char* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// A window's drawing surface, made (or resized, cleared to the background)
// by whoever shows the window: the kit's window handles, 0 the program's
// main window (kit::Main_Window) and child windows and panes from 1; a
// negative handle is refused (Err_Bad_Bitmap).
bool Window_Surface(int handle, int width, int height);
void Window_Surface_Close(int handle);
Image_View Window_Image(int handle);
// Called with a window's handle whenever a call reaches that window as the
// current target, before it draws: the view then schedules a repaint (and
// must not draw or call back from the hook). nullptr: none.
void Set_Window_Changed_Hook(void (*hook)(int handle));

// Selects the target of the drawing calls: a window (Target_Window) or a
// bitmap (Target_Bitmap). The area and units return to 0 ... 1.
void IGrSelect(int type, int handle);
// The width and height in pixels of the current target (0 without one).
int Target_Width();
int Target_Height();
Image_View Target_Image();

// ---- bitmaps ---------------------------------------------------------------
// Creates a bitmap of width x height pixels cleared to the background and
// returns its handle (> 0); a size of zero or less is refused (0 returned,
// Err_Bad_Bitmap).
int WBitmapCreate(int width, int height);
// A new bitmap holding a copy of the current target's pixels (0 on failure).
int WBitmapGet();
// Copies the bitmap into the current target with its top-left at pixel
// (x, y).
void WBitmapPut(int handle, int x, int y);
void WBitmapDestroy(int handle);
Image_View Bitmap_Image(int handle);

// ---- area, units and conversions --------------------------------------------
// The drawing area in fractions of the target; a bound outside 0 ... 1 (a
// lower bound must be >= 0 and < 1, an upper bound > 0 and <= 1) keeps its
// previous value.
void IGrArea(double x1, double y1, double x2, double y2);
// The graphics units of the area; a zero or reversed extent is refused with
// Err_Bad_Units and the units stay as they were.
void IGrUnits(double left, double lower, double right, double upper);
void IGrUnitsToPixels(double x, double y, int* ix, int* iy);
void IGrUnitsFromPixels(int ix, int iy, double* x, double* y);
// Fractional pixel position of a point in graphics units.
void Units_To_Device(double x, double y, double* px, double* py);

// ---- colours and styles -------------------------------------------------------
// A colour is red + 256 green + 65536 blue (each 0 ... 255).
constexpr int Rgb(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }
void IGrColour(int rgb);
// A palette entry 0 ... 255 (the palette is settable).
void IGrColourN(int index);
void IGrPaletteRGB(int index, int red, int green, int blue);
int Palette_Colour(int index);
int Current_Colour();
// The colour that IGrAreaClear paints.
void IGrBackground(int rgb);
// Line type 0 solid, 1 dotted, 2 dashed, 3 dash-dot, 4 dash-dot-dot; width in
// pixels (at least 1).
void IGrLineType(int type);
void IGrLineWidth(double width);
// Fill style: 0 outline, 1 hatched, 2 cross-hatched, 3 mixed, 4 solid;
// density 1 ... 4 (hatch spacing 16, 12, 8, 4 pixels), angle in degrees.
constexpr int Fill_Outline = 0;
constexpr int Fill_Hatched = 1;
constexpr int Fill_Cross_Hatched = 2;
constexpr int Fill_Mixed = 3;
constexpr int Fill_Solid = 4;
void IGrFillPattern(int style, int density = 1, int angle = 0);
// Normal drawing ('N') or exclusive-or drawing ('E'): in exclusive-or mode
// lines and rectangle outlines go to the target's overlay, where drawing a
// segment a second time takes it away again.
void IGrPlotMode(char mode);

// The overlay of the exclusive-or drawing, in pixels; the view draws it over
// the image (inverting what lies below).
struct Overlay_Segment {
  double x1, y1, x2, y2;
};
const std::vector<Overlay_Segment>& Target_Overlay();
// The overlay of a window (empty for an unknown one).
const std::vector<Overlay_Segment>& Window_Overlay(int handle);
void Clear_Overlay();

// ---- drawing -------------------------------------------------------------------
void IGrAreaClear();
void IGrMoveTo(double x, double y);
void IGrLineTo(double x, double y);
void IGrJoin(double x1, double y1, double x2, double y2);
void IGrPolyLine(std::span<const double> x, std::span<const double> y);
// Filled or outlined by the fill style.
void IGrPolygonComplex(std::span<const double> x, std::span<const double> y);
void IGrRectangle(double x1, double y1, double x2, double y2);
void IGrTriangle(double x1, double y1, double x2, double y2, double x3, double y3);
// Circle of a radius in x units (round on the screen).
void IGrCircle(double x, double y, double radius);
// A line with a head at (x2, y2): type 1 open, 2 filled.
void IGrArrowJoin(double x1, double y1, double x2, double y2, int type);
// Marker numbers: 1 plus, 2 cross, 3 star, 4 square, 5 diamond, 6 triangle,
// 7 circle, 13 filled square, 14 filled circle, 15 filled triangle, 16 filled
// diamond; others a dot. The size follows the text height.
void IGrMarker(double x, double y, int marker);

// ---- text -------------------------------------------------------------------
// Text in DejaVu Sans. width and height are the character cell as fractions
// of the drawing area (the cell width is half the em); family and style are
// kept (style 1 bold, 2 italic, 3 both).
void WGrTextFont(int family, int style, double width, double height);
// 'L', 'C' or 'R': the point is the start, middle or end of the text.
void IGrCharJustify(char justify);
// Degrees anticlockwise.
void IGrCharRotate(double angle);
void IGrCharOut(double x, double y, std::string_view text);
// The text's width in graphics units.
double Text_Width(std::string_view text);

// ---- image files --------------------------------------------------------------
// Every picture file is written through a temporary beside it and put in
// place whole (platform/records/run_files.hpp): an earlier file of its name
// stays as it was when the picture cannot be written, and the picture is
// refused where the run may not write (an input of the run). *reason, when
// given, says why a picture was not written.
//
// Whether the name ends as a picture the graphics write: .png, .bmp or
// .pcx, in any case of letters.
bool Image_Ending(std::string_view path);
// An image as the file its ending asks for: .png as PNG, .bmp as a 24-bit
// BMP, .pcx as a 24-bit PCX (three run-length coded planes); other endings
// refused.
bool Write_Image(const Image_View& image, const std::string& path, std::string* reason = nullptr);
// Saves the current image target as Write_Image does (Err_File when it
// fails). Returns false on failure.
bool IGrSaveImage(const std::string& path, std::string* reason = nullptr);
// An image whose pixels are all opaque as an 8-bit RGB PNG; false for one
// that is not, or on failure.
bool Write_Opaque_Png(const Image_View& image, const std::string& path, std::string* reason = nullptr);
bool Write_Bmp(const Image_View& image, const std::string& path, std::string* reason = nullptr);
bool Write_Pcx(const Image_View& image, const std::string& path, std::string* reason = nullptr);

// ---- reset ------------------------------------------------------------------------
// Drops every window surface, bitmap and setting (for tests and shutdown).
void Reset_All();
// Reset_All, then frees the font caches of cairo and fontconfig: the last
// call of a process that checks its memory (drawing text after it loads the
// fonts again).
void Release_Font_Caches();

}  // namespace graphics
