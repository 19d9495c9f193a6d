#pragma once
// The plot engine of the main window: the 2D profile plot with its PRF
// layer, the redraws (remake after the profiles changed, refresh after the
// view changed, restore from the saved picture, the start screen) and the
// export of the picture to graphics files. Every picture is composed in an
// off-screen bitmap of the window's size and copied into the window (kit
// window 0); graphics units span (0, 0) to (1200, 800) over the drawing
// area, the plot frame 0.15 to 0.85 of it.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace plotter::engine {

inline constexpr double Frame_Width = 1200;
inline constexpr double Frame_Height = 800;
inline constexpr double Plot_Left = 0.15, Plot_Bottom = 0.15, Plot_Right = 0.85, Plot_Top = 0.85;

// Draws the shown profiles 1 ... nprof over the window xmin ... xmax,
// ymin ... ymax (an empty window is widened), with the PRF layer when a
// refinement profile is loaded.
void Plot_Graph2d(int nprof, float xmin, float xmax, float ymin, float ymax);
// The calculated, difference and background curves and the reflection
// ticks of the PRF profile, on the current target with the plot units set.
void Draw_Prf_Layer(int nprof, float xmin, float xmax, float ymin, float ymax);

// A picture starts on a fresh bitmap of the main window's size (or on the
// file being written) and ends copied into the window.
void Begin_Picture();
void End_Picture();

// After profiles were loaded or removed: ranges, PRF layout, mode, drawing.
// From a calculation sub-mode or a view of the series it goes back to the
// plain plot of the list (the empty window when none is left).
void Plot_ReMake();
// The x range of the loaded profiles alone.
void Plot_Set_XRange();
// The current mode drawn again.
void Plot_Refresh();
// The saved picture copied back into the window.
void Plot_Restore();
void Plot_Start_Screen();

// Fits the window's height to the points inside its x range and, with a
// PRF profile, lays the tick rows and the difference curve out below them;
// the caller redraws.
void Focus_Y_Range();
// The overlays of the calculation sub-modes over the 2D plot: detected
// peaks, background points, generated reflections (each only when there
// is something to draw), and the profile fit's.
void Draw_Peak_Overlay(float xmin, float xmax, float ymin, float ymax);
void Draw_Background_Overlay(float xmin, float xmax, float ymin, float ymax);
void Draw_HklGen_Overlay(float xmin, float xmax, float ymin, float ymax);
void Draw_Background_Point(double x, double y, double r);
void Draw_Profile_Fit_Overlay(float xmin, float xmax, float ymin, float ymax);
// Marks on the main window that the next restore takes away: the ticks of
// PRF reflections (indexes from 1) in red, and a box of text lines at a
// point in data units.
void Highlight_Reflections(const std::vector<int>& reflections);
// The generated reflections listed (from 1), each a line from the window's
// bottom to the top of its mark in the highlight colour.
void Mark_Pointed_HKLGen(const std::vector<int>& reflections);
void Draw_Info_Box(double x, double y, const std::vector<std::string>& lines, int width);

// Text sizes in thousandths of the drawing area.
inline double Get_Font_Width(int size) { return size / 1000.0; }
inline double Get_Font_Height(int size) { return 2.0 * size / 1000.0; }

// The points of a curve that show at a width of columns pixel columns over
// xmin ... xmax: of each column its first, last, lowest and highest point in
// their order, and the points next to the window on either side. A curve
// of no more points than columns is kept whole. Returns the indexes kept.
std::vector<std::size_t> Visible_Points(std::span<const float> x, std::span<const float> y, double xmin,
                                        double xmax, int columns);

// The export formats of "Save Graphic into file..." in the order of its
// dialog.
enum class Export_Format { PostScript = 1, Svg, Bitmap, Dxf, Cgm, Metafile };
// Draws the current picture into a file of that format (a bitmap by the
// name's ending: .png, .bmp or .pcx) with the program stamp; false when it
// cannot be written.
bool Export_Plot_To(Export_Format format, const std::string& path);
// The format a file name's ending names: .ps, .svg, .dxf, .cgm, else a
// bitmap.
Export_Format Export_Format_Of(const std::string& path);
// The command: the format from dialog 122, the file from the save chooser.
void Export_Plot_Graphics();
// The program name and version at the lower right of the current target.
void Plot_Program_Stamp();

// An internal invariant broke: the fault text and an orderly stop.
[[noreturn]] void Stop_Program(const std::string& fault);

}  // namespace plotter::engine
