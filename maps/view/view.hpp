#pragma once
// The view of a density map in the map viewer, free of any window: which
// section is shown and how it is contoured, the geometry that samples the
// density grid on that section (grid layers, layers of a cell with oblique
// axes, planes through three points), the contour levels and colours, the
// status text, and the isosurface mode (the surface, its turning and its
// depth colours, the link atoms). The drawing reads the results.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "maps/map_files/binary_map.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/density_maps/isosurface.hpp"

namespace maps::view {

using Vec3 = std::array<float, 3>;

inline constexpr int32_t Max_Levels = 20;
inline constexpr int32_t Max_Iso_Points = 500000;
inline constexpr int32_t Plane_Points = 50;
inline constexpr int32_t Max_Links = 10;

// Palette entries of the drawing: background, foreground and the colour of
// level k at First_Level_Colour + k (k = 1 ... 20).
inline constexpr int32_t Background_Entry = 0;
inline constexpr int32_t Foreground_Entry = 120;
inline constexpr int32_t First_Level_Colour = 196;

// Colour, line type (1 solid, 2 dots, 3 dashes, 4 dot/dash) and width of a level.
struct Line_Style {
  int32_t Colour = 0, Type = 1, Width = 1;
};

// One link atom: its atom number in the map's atom list and the entries
// (1-based) it is bonded to.
struct Link_Entry {
  int32_t Atom = 0;
  std::vector<int32_t> Bonded;
};

struct Map_View {
  int32_t View_Mode = 1;  // 1 Contour 2D, 2 Fill Contour 2D, 3 Contour 3D, 4 Isosurface
  int32_t View_Axis = 1;  // 1 sections normal to z, 2 normal to x, 3 normal to y
  std::array<int32_t, 3> Layer_Index{1, 1, 1};

  // The frame of the last section: first axis, second axis, layer axis.
  std::array<float, 3> Section_Min{}, Section_Max{}, Section_Step{};
  float Plot_X_Min = 0.0f, Plot_X_Step = 0.0f, Plot_X_Max = 0.0f;
  float Plot_Y_Min = 0.0f, Plot_Y_Step = 0.0f, Plot_Y_Max = 0.0f;
  std::array<std::array<float, 2>, 4> Section_Corners{};
  int32_t Edge_Alignment = 0;
  // The section drawn: Section_N1 x Section_N2 values, the first index fastest.
  int32_t Section_N1 = 0, Section_N2 = 0;
  std::vector<float> Section;
  bool Section_Oblique = false;  // Section lies on the Cartesian net of the plot window

  bool Plane_Mode = false;
  std::array<std::string, 3> Plane_Text;
  Vec3 Plane_Normal{};
  float Plane_Theta = 0.0f, Plane_Phi = 0.0f;
  std::array<float, 4> Plane_Window{};  // x min, x max, y min, y max (angstrom)
  float Plane_Offset = 0.0f;

  bool Adding_Layers = false;
  float Layer_From = 0.0f, Layer_To = 0.0f;
  int32_t Interval_Count = 1;
  std::array<float, 2> Interval_Start{}, Interval_End{};
  bool Sum_All = true, Sum_Positive = false, Sum_Negative = false;

  int32_t Level_Count = 20;
  float Level_Min = 0.0f, Level_Max = 0.0f;
  // Multiples of the map's sigma, kept as typed.
  float Level_Sigma_Min = 0.0f, Level_Sigma_Max = 0.0f;
  bool Sigma_Levels = false, User_Levels = false;
  std::array<float, Max_Levels> Contour_Levels{};

  int32_t Colour_Set = 1;  // 1, 2 or 3 (the user set)
  std::array<Line_Style, Max_Levels> Level_Style = Default_Styles();
  std::array<std::array<int32_t, 3>, Max_Levels> User_Colours{};
  bool User_Colours_Defined = false;

  bool Show_Atoms = false, Show_Peaks = false, Pointer_On = false, Legends_On = false;
  float View_Azimuth = -90.0f, View_Elevation = 22.5f;
  int32_t Mouse_Button = 0;
  float Mouse_Last_X = 0.0f, Mouse_Last_Y = 0.0f;

  // Isosurface mode.
  float Iso_Sigma_Level = 1.5f;
  int32_t Iso_Count = 0;
  std::vector<vdl::density_maps::Surface_Point> Iso_Points;  // fractional, then turned angstrom
  std::array<Vec3, 3> Iso_Axes{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
  bool Iso_Box_Set = false;
  bool Link_Present = false;
  std::vector<Link_Entry> Link_Table;
  std::vector<Vec3> Link_Frac, Link_Cart;
  Vec3 Link_Centroid{};

  static std::array<Line_Style, Max_Levels> Default_Styles() {
    std::array<Line_Style, Max_Levels> s{};
    for (int32_t k = 0; k < Max_Levels; ++k)
      s[static_cast<std::size_t>(k)].Colour = First_Level_Colour + k + 1;
    return s;
  }
};

// ---- Geometry ----

// Fractional to Cartesian (angstrom) and back in the map's cell; components
// within 0.0001 of zero become exactly zero.
Vec3 Convert_To_Cartesian(const vdl::cell::Cell_Type& cell, const Vec3& f);
Vec3 Convert_To_Fractional(const vdl::cell::Cell_Type& cell, const Vec3& x);

// The rotation that turns the plane's normal (Plane_Theta, Plane_Phi) onto
// z, and its inverse.
Vec3 Rotate_To_Plane_Frame(const Map_View& v, const Vec3& p);
Vec3 Rotate_From_Plane_Frame(const Map_View& v, const Vec3& p);

// w brought into [0, 1) as (w + 10) - trunc(w + 10).
float Wrap_Fraction(float w);

// The interval of a wrapped coordinate on a periodic axis of n points: the
// lower and upper point (0-based) and the weight of the upper one.
struct Axis_Cell {
  int32_t Lower = 0, Upper = 0;
  float Weight = 0.0f;
};
Axis_Cell Find_Axis_Cell(float w, int32_t n);

// Trilinear value of the map's grid at a fractional point (any cell).
float Density_At(const map_files::Fourier_Map& map, const Vec3& f);

// Grid divisions of the first, second and layer axis of the viewing axis.
std::array<int32_t, 3> Frame_Dims(const map_files::Fourier_Map& map, int32_t view_axis);

// The plane through three fractional points with a visualisation radius
// (angstrom). Plane_Theta and Plane_Phi are zeroed first; on Plane_Defined
// the angles, window, offset and texts are set and Plane_Mode is on.
enum class Plane_Result { Plane_Defined, Plane_Not_Needed, Plane_Degenerate };
Plane_Result Define_Plane(const map_files::Fourier_Map& map, Map_View& v, const std::array<Vec3, 3>& points,
                          float radius);
// The message box text of a plane that is not defined.
std::string_view Plane_Message(Plane_Result r);

// Adds the user plane's densities (one depth, or eleven when adding
// layers) into the 50 x 50 Section.
void Sample_Plane_Section(const map_files::Fourier_Map& map, Map_View& v);

// Adds layer L (1-based, L = n + 1 is layer 1) of an oblique section into
// Section, on the Cartesian net of the plot window; returns its size.
std::array<int32_t, 2> Add_Oblique_Layer(const map_files::Fourier_Map& map, Map_View& v, int32_t layer);

// The bilinear value of Section at plot point (u, w); callers pass points
// inside the section.
float Interpolate_Section(const Map_View& v, float u, float w);

// The section frame of the viewing axis from the map limits and grid.
void Set_Section_Frame(const map_files::Fourier_Map& map, Map_View& v);

// The corners, edge alignment and Cartesian plot window of an oblique
// section (after Set_Section_Frame) or of the plane window.
void Set_Oblique_Window(const map_files::Fourier_Map& map, Map_View& v);

// Whether the section of the current axis is drawn on the oblique net.
bool Is_Oblique(const map_files::Fourier_Map& map, const Map_View& v);

// Builds Section for the current view (modes 1-3): frame, window, and the
// layer, sum of layers, oblique layer(s) or plane.
void Build_Section(const map_files::Fourier_Map& map, Map_View& v);

// The contour levels of the current Section into Contour_Levels; returns
// the limits (lo, hi) they divide.
std::array<float, 2> Compute_Contour_Levels(const map_files::Fourier_Map& map, Map_View& v);

// The plot area in the window's 0 ... 1 units (x min, y min, x max, y max)
// for a client area of width x height pixels, after Build_Section.
std::array<float, 4> Plot_Area(const map_files::Fourier_Map& map, const Map_View& v, int32_t width,
                               int32_t height);

// The text of the first part of the status bar for the section shown.
std::string Section_Status(const map_files::Fourier_Map& map, const Map_View& v);

// Normalises the bounds of "Adding Layers" (sum 1 all, 2 positive, 3
// negative) into the intervals. False with the message of bounds that
// cannot be summed; Adding_Layers is then left on.
bool Set_Added_Layers(Map_View& v, float from, float to, int32_t sum, std::string& message);

// The levels as typed in the levels dialog: density values, or multiples
// of sigma (refused, with a message, when the map's sigma is zero).
bool Set_Levels(const map_files::Fourier_Map& map, Map_View& v, int32_t count, float minimum, float maximum,
                bool sigma, std::string& message);

// The packed colours (red + 256 green + 65536 blue) of levels 1 ... 20 in
// the active set.
std::array<int32_t, Max_Levels> Level_Colours(const Map_View& v);
int32_t Pack_Colour(int32_t red, int32_t green, int32_t blue);

// Resets the view (Initialize all graphics parameters) apart from the menus
// and the drawing area; restores the whole cell when the limits differ.
void Reset_View(map_files::Fourier_Map& map, Map_View& v);

// An atom or peak near the current section: its plot point, its distance
// from the section (fractional along the layer axis, angstrom in plane
// mode) and its label.
struct Section_Atom {
  float X = 0.0f, Y = 0.0f, Distance = 0.0f;
  std::string Label;
};
// The atoms of the whole cell near the current section (after
// Build_Section); peaks (labels beginning "PK") only with Show_Peaks.
std::vector<Section_Atom> Section_Atoms(const map_files::Fourier_Map& map, const Map_View& v);
// The colour number of an atom: 16 on the section, 128 below, 192 above.
int32_t Atom_Colour(float distance);

// The status text for the pointer at plot point (u, w) in modes 1 and 2;
// empty when the point is outside the section.
std::string Pointer_Status(const map_files::Fourier_Map& map, const Map_View& v, float u, float w);

// ---- Isosurface ----

// 95 at z_min falling to 83 at z_max; 89 when the two are equal.
int32_t Get_Depth_Colour(float z, float z_min, float z_max);

Vec3 Turn_Point_About_X(const Vec3& p, float angle);
Vec3 Turn_Point_About_Y(const Vec3& p, float angle);
Vec3 Turn_Point_About_Z(const Vec3& p, float angle);

// Computes the surface at Iso_Sigma_Level (inside box when given) and
// centres it: on the link centroid with a link table, else on its own.
void Compute_Isosurface(const map_files::Fourier_Map& map, Map_View& v,
                        const std::array<float, 6>* box = nullptr);
// The plot window from the Iso_Count points in use, widened by a fifth of
// the extent on each side (margin false: not widened).
void Plot_Window_From_Points(Map_View& v, bool margin = true);

// Reads the link file (".enl"): comment lines begin with "!", every other
// line holds atom number, operator number, bond count and bonded entries.
// A missing file or one of fewer than two lines changes nothing and gives
// true; bad numbers give false with the file, line and field.
bool Read_Link_File(const map_files::Fourier_Map& map, Map_View& v, std::string_view file,
                    std::string& message);
void Centre_Link_Atoms(const map_files::Fourier_Map& map, Map_View& v);
void Apply_View_Rotation(Map_View& v);

// Enters the isosurface mode (nothing when it is already on): link file,
// surface, plot window, axes. A link file that is refused links nothing:
// its refusal (file, line and field, or why it could not be read) is
// given back for the caller to say, "" when there is none.
std::string Enter_Isosurface(const map_files::Fourier_Map& map, Map_View& v, std::string_view link_file);
// The isosurface level dialog's OK; false when the level did not change.
bool Set_Iso_Level(const map_files::Fourier_Map& map, Map_View& v, float sigma_level);
// The isosurface limits dialog's OK: a box of range angstrom about centre.
void Set_Iso_Box(const map_files::Fourier_Map& map, Map_View& v, const Vec3& centre, float range);
// The isosurface branch of Reset_View.
void Reset_Isosurface(const map_files::Fourier_Map& map, Map_View& v);
// A mouse move to (x, y) with Mouse_Button held; true when the picture changed.
bool Track_Iso_Pointer(Map_View& v, float x, float y);

// The lowest and highest depth over the points in use.
std::array<float, 2> Iso_Depth_Range(const Map_View& v);

// One polygon (3 or 4 corners) or, with two corners, a line of the surface
// and its colour number.
struct Iso_Shape {
  int32_t Colour = 0;
  std::vector<std::array<float, 2>> Corners;
};
std::vector<Iso_Shape> Iso_Shapes(const Map_View& v);
// The link lines, in ascending order of the depth of their first atom.
std::vector<std::array<float, 4>> Link_Lines(const Map_View& v);

// ---- Settings ----

// What the program keeps between runs besides the level colours and
// styles of the view: the packed background and foreground colours and the
// browser of the help pages.
struct Settings {
  int32_t Background = 0, Foreground = 0;
  std::string Browser;
};
// The lines of the settings file ("mapdens.set"): the two colours, the
// colour set and, for sets 1 to 3, per level its line type and width
// (with set 3 first its packed user colour), then the browser.
// The window writes them as its settings file.
std::vector<std::string> Settings_Lines(const Settings& s, const Map_View& v);
// Reads the file written so; a missing file (or one that is no regular
// file) leaves the view's values and gives the colours 0, a short one ends
// the reading where it ends.
void Read_Settings(const std::string& file, Settings& s, Map_View& v);

// ---- Text maps ----

// Converts a MAP-format text map ("DENSITY_MAP" after a GRID line) into a
// binary map file; false with the message of what could not be read.
bool Import_Map_File(std::string_view map_file, std::string_view bin_file,
                     const map_files::Fourier_Control& c, std::string& message);
// Writes the plain layer of the current viewing axis as an ASCII view file.
bool Write_Ascii_View(const map_files::Fourier_Map& map, const Map_View& v, std::string_view file,
                      std::string& message);

}  // namespace maps::view
