/*
 * Builds the three-dimensional view of the map: a surface at one density level, with the atoms and
 * bonds of an optional link file. Surface points and link atoms are held in Cartesian coordinates
 * about a common origin, so link atoms have to be centred before the surface is computed. Pointer
 * drags turn both in place and turn Iso_Axes along with them; a new level rebuilds the points
 * unturned and applies those axes again. Iso_Shapes and Link_Lines turn the current points into
 * flat drawing lists.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "maps/view/internal.hpp"
#include "maps/view/view.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/density_maps/isosurface.hpp"
#include "vdl/density_maps/state.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace maps::view {

using map_files::Fourier_Map;

namespace {

// Start value for the minimum and maximum searches; the first finite coordinate replaces it.
constexpr float Huge = std::numeric_limits<float>::max();

// Turns every point in use, the link atoms and the axes.
template <typename Turn>
void Turn_All(Map_View& v, Turn turn) {
  // The fourth component is the record's code, not a coordinate, so it is carried over unturned.
  for (int32_t k = 0; k < v.Iso_Count; ++k) {
    auto& p = v.Iso_Points[static_cast<std::size_t>(k)];
    const Vec3 q = turn(Vec3{p[0], p[1], p[2]});
    p = {q[0], q[1], q[2], p[3]};
  }
  if (v.Link_Present)
    for (auto& c : v.Link_Cart) c = turn(c);
  // The axes take every turn the points take. That makes them the record of the view's orientation
  // from which Apply_View_Rotation can repeat it on new points.
  for (auto& a : v.Iso_Axes) a = turn(a);
}

// Returns x minimum, x maximum, y minimum, y maximum. With a margin, a fifth of the extent is
// added on either side: x from 0 to 10 gives -2 to 12.
std::array<float, 4> Window_Of(const std::vector<Vec3>& points, int32_t count, bool margin) {
  float x0 = Huge, x1 = -Huge, y0 = Huge, y1 = -Huge;
  for (int32_t k = 0; k < count; ++k) {
    const auto& p = points[static_cast<std::size_t>(k)];
    x0 = std::min(x0, p[0]);
    x1 = std::max(x1, p[0]);
    y0 = std::min(y0, p[1]);
    y1 = std::max(y1, p[1]);
  }
  // Without points the bounds still hold their start values, so a unit window about the origin
  // stands in.
  if (count == 0) return {-1.0f, 1.0f, -1.0f, 1.0f};
  const float wx = margin ? 0.2f * (x1 - x0) : 0.0f, wy = margin ? 0.2f * (y1 - y0) : 0.0f;
  // A window of no extent (one point, a flat surface) is given one angstrom.
  const float ex = x1 - x0 > 0.0f ? 0.0f : 1.0f, ey = y1 - y0 > 0.0f ? 0.0f : 1.0f;
  return {x0 - wx - ex, x1 + wx + ex, y0 - wy - ey, y1 + wy + ey};
}

void Set_Plot_Window(Map_View& v, const std::array<float, 4>& w) {
  v.Plot_X_Min = w[0];
  v.Plot_X_Max = w[1];
  v.Plot_Y_Min = w[2];
  v.Plot_Y_Max = w[3];
}

// The surface moved to Cartesian angstrom about centre (its own centroid
// when none is given; that centroid is kept in Link_Centroid).
void Centre_Surface(const Fourier_Map& map, Map_View& v, const Vec3* centre) {
  Vec3 sum{};
  for (int32_t k = 0; k < v.Iso_Count; ++k) {
    auto& p = v.Iso_Points[static_cast<std::size_t>(k)];
    const Vec3 c = Convert_To_Cartesian(map.Map_Cell, {p[0], p[1], p[2]});
    // Points arrive fractional and are overwritten as Cartesian, so this may run just once on a
    // computed surface.
    p = {c[0], c[1], c[2], p[3]};
    for (std::size_t a = 0; a < 3; ++a) sum[a] += c[a];
  }
  Vec3 origin{};
  if (centre != nullptr) {
    origin = *centre;
  } else if (v.Iso_Count > 0) {
    for (std::size_t a = 0; a < 3; ++a) origin[a] = sum[a] / static_cast<float>(v.Iso_Count);
    // Written only when no centre was passed and points exist; an empty surface leaves the former
    // centroid in place.
    v.Link_Centroid = origin;
  }
  for (int32_t k = 0; k < v.Iso_Count; ++k) {
    auto& p = v.Iso_Points[static_cast<std::size_t>(k)];
    for (std::size_t a = 0; a < 3; ++a) p[a] -= origin[a];
  }
}

// box holds fractional lower and upper limits per axis, and null means no limits. The count is
// cleared first, so a map without density leaves an empty surface, not the previous one.
void Surface(const Fourier_Map& map, Map_View& v, const std::array<float, 6>* box, const Vec3* centre) {
  v.Iso_Count = 0;
  if (!detail::Has_Density(map)) return;
  vdl::density_maps::Density_Grid rho;
  rho.N1 = map.Grid.Grid_Dims[0];
  rho.N2 = map.Grid.Grid_Dims[1];
  rho.N3 = map.Grid.Grid_Dims[2];
  rho.Values.assign(map.Rho.begin(), map.Rho.begin() + static_cast<std::ptrdiff_t>(
                                                           map_files::Grid_Points(map.Grid.Grid_Dims)));
  // Iso_Points is kept at its full size as room for the result; Iso_Count alone tells how many
  // entries are valid.
  v.Iso_Points.resize(static_cast<std::size_t>(Max_Iso_Points));
  // The level is given in sigmas above the mean: level 3 with sigma 0.2 and mean 0.1 contours at
  // 0.7.
  const float level = v.Iso_Sigma_Level * map.Grid.Rho_Sigma + map.Grid.Rho_Mean;
  std::array<int32_t, 1> count{};
  const std::array<float, 1> levels = {level};
  std::optional<std::array<float, 6>> limits;
  if (box != nullptr) limits = *box;
  vdl::density_maps::Init_Err_Maps();
  vdl::density_maps::Calc_Isosurface(rho, map.Grid.Grid_Dims, levels, "TT", count, v.Iso_Points, limits);
  // The loops here index Iso_Points up to Iso_Count without a further check, so the count must
  // stay within the allocated size.
  v.Iso_Count = std::clamp(count[0], 0, Max_Iso_Points);
  Centre_Surface(map, v, centre);
}

std::vector<Vec3> Iso_Xyz(const Map_View& v) {
  std::vector<Vec3> xyz(static_cast<std::size_t>(v.Iso_Count));
  for (std::size_t k = 0; k < xyz.size(); ++k)
    xyz[k] = {v.Iso_Points[k][0], v.Iso_Points[k][1], v.Iso_Points[k][2]};
  return xyz;
}

}  // namespace

// Maps depth linearly to colour numbers: z_min gives 95, z_max gives 83 and the middle gives 89. A
// quarter of the way up from z_min the result is 92. A range of no depth, or a NaN one, takes the
// middle colour.
int32_t Get_Depth_Colour(float z, float z_min, float z_max) {
  const float span = z_max - z_min;
  if (!(std::fabs(span) > 0.0f)) return 89;
  const float c = std::min(95.0f, ((z - z_min) * 83.0f - (z - z_max) * 95.0f) / span);
  if (!std::isfinite(c)) return 89;
  return static_cast<int32_t>(std::max(c, 83.0f));
}

// Angles are in degrees. At 90 the point (0, 1, 0) goes to (0, 0, -1).
Vec3 Turn_Point_About_X(const Vec3& p, float angle) {
  const float c = detail::Cosd(angle), s = detail::Sind(angle);
  return {p[0], c * p[1] + s * p[2], -s * p[1] + c * p[2]};
}

// At 90 degrees the point (1, 0, 0) goes to (0, 0, 1).
Vec3 Turn_Point_About_Y(const Vec3& p, float angle) {
  const float c = detail::Cosd(angle), s = detail::Sind(angle);
  return {c * p[0] - s * p[2], p[1], s * p[0] + c * p[2]};
}

// At 90 degrees the point (1, 0, 0) goes to (0, -1, 0).
Vec3 Turn_Point_About_Z(const Vec3& p, float angle) {
  const float c = detail::Cosd(angle), s = detail::Sind(angle);
  return {c * p[0] + s * p[1], -s * p[0] + c * p[1], p[2]};
}

// With link atoms present the surface is placed about their centroid, so that both overlap;
// Link_Centroid must be current at this call.
void Compute_Isosurface(const Fourier_Map& map, Map_View& v, const std::array<float, 6>* box) {
  Surface(map, v, box, v.Link_Present ? &v.Link_Centroid : nullptr);
}

void Plot_Window_From_Points(Map_View& v, bool margin) {
  Set_Plot_Window(v, Window_Of(Iso_Xyz(v), v.Iso_Count, margin));
}

// A line gives an atom, a symmetry operator, a bond count and that many entry numbers: "5 2 2 3 4"
// is atom 5 under operator 2, bonded to entries 3 and 4. Entries are collected in local tables and
// moved into the view once all are valid, so a failed read leaves the view's links as they were.
bool Read_Link_File(const Fourier_Map& map, Map_View& v, std::string_view file, std::string& message) {
  // A map without a link file has no links; one there is read whole
  // through the records (a read the system fails is no end of it).
  if (!records::File_Exists(file)) return true;
  std::vector<std::string> lines;
  if (const std::string why = records::Read_Text_Lines_Reason(file, lines); !why.empty()) {
    message = std::string(file) + ": " + why;
    return false;
  }
  for (std::string& line : lines) line = vdl::strings::Free_Format_Line(line);
  if (lines.size() < 2) return true;
  std::vector<Link_Entry> table;
  std::vector<Vec3> frac;
  std::vector<std::size_t> line_of;
  const auto& ops = map.Map_SpG.Operators;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string text = vdl::Trimmed(vdl::Fit(lines[n], 150), vdl::Trim::Leading);
    // Blank lines and lines starting with "!" make no entry. Bond numbers count entries, not file
    // lines, which is why line_of keeps the line of each entry for messages.
    if (text.empty() || text[0] == '!') continue;
    std::array<float, 3 + Max_Links + 1> reals{};
    std::array<int32_t, 3 + Max_Links + 1> ints{};
    int32_t count = 0;
    vdl::strings::GETNUM(text, reals, ints, count);
    auto fail = [&](int32_t field, std::string_view what) {
      message = std::string(file) + ", line " + std::to_string(n + 1) + ", field " + std::to_string(field) +
                ": " + std::string(what);
      return false;
    };
    if (vdl::strings::Err_Strings || count < 3)
      return fail(std::max(count + 1, 1), "three integers expected (atom, operator, bonds)");
    // Every value is a whole number: "2.5" is no operator 2.
    for (int32_t k = 0; k < count; ++k)
      if (reals[static_cast<std::size_t>(k)] != static_cast<float>(ints[static_cast<std::size_t>(k)]))
        return fail(k + 1, "'" + vdl::strings::Failed_Word(text, k) + "' is not an integer");
    if (ints[0] < 1 ||
        ints[0] > std::min(map.Map_Atoms.N_Atoms, static_cast<int32_t>(map.Map_Atoms.Atoms.size())))
      return fail(1, "no such atom in the map's atom list");
    if (ints[1] < 1 || ints[1] > static_cast<int32_t>(ops.size()))
      return fail(2, "no such symmetry operator");
    if (ints[2] < 0 || ints[2] > Max_Links) return fail(3, "the bond count must be 0 to 10");
    if (count < 3 + ints[2]) return fail(count + 1, "fewer bonded entries than the bond count");
    Link_Entry e;
    e.Atom = ints[0];
    for (int32_t b = 0; b < ints[2]; ++b) e.Bonded.push_back(ints[static_cast<std::size_t>(3 + b)]);
    const auto& atom = map.Map_Atoms.Atoms[static_cast<std::size_t>(ints[0] - 1)];
    const auto x = vdl::symmetry::Apply_Op(ops[static_cast<std::size_t>(ints[1] - 1)], atom.Coords);
    frac.push_back({x[0], x[1], x[2]});
    table.push_back(std::move(e));
    line_of.push_back(n);
  }
  // Bonds may point to entries further down, so they can be checked only after the whole table is
  // read. Bond fields start at 4, after the three leading numbers.
  for (std::size_t e = 0; e < table.size(); ++e)
    for (std::size_t b = 0; b < table[e].Bonded.size(); ++b) {
      const int32_t m = table[e].Bonded[b];
      if (m < 1 || m > static_cast<int32_t>(table.size())) {
        message = std::string(file) + ", line " + std::to_string(line_of[e] + 1) + ", field " +
                  std::to_string(b + 4) + ": no such link entry";
        return false;
      }
    }
  v.Link_Table = std::move(table);
  v.Link_Frac = std::move(frac);
  v.Link_Present = true;
  Centre_Link_Atoms(map, v);
  return true;
}

// Starts again from Link_Frac, which discards turns and zooms applied to Link_Cart. It also sets
// the plot window, with margin. An empty list keeps the former centroid.
void Centre_Link_Atoms(const Fourier_Map& map, Map_View& v) {
  v.Link_Cart.resize(v.Link_Frac.size());
  Vec3 sum{};
  for (std::size_t e = 0; e < v.Link_Frac.size(); ++e) {
    v.Link_Cart[e] = Convert_To_Cartesian(map.Map_Cell, v.Link_Frac[e]);
    for (std::size_t a = 0; a < 3; ++a) sum[a] += v.Link_Cart[e][a];
  }
  if (!v.Link_Cart.empty())
    for (std::size_t a = 0; a < 3; ++a) v.Link_Centroid[a] = sum[a] / static_cast<float>(v.Link_Cart.size());
  for (auto& c : v.Link_Cart)
    for (std::size_t a = 0; a < 3; ++a) c[a] -= v.Link_Centroid[a];
  Set_Plot_Window(v, Window_Of(v.Link_Cart, static_cast<int32_t>(v.Link_Cart.size()), true));
}

// Each point becomes the sum of the turned axes weighted by its coordinates. After a turn of 90
// degrees about z the first two axes are (0, -1, 0) and (1, 0, 0), so (2, 3, 0) becomes (3, -2,
// 0), just as the turn itself would give. The points must be unturned; a second call would turn
// them twice.
void Apply_View_Rotation(Map_View& v) {
  const auto r = v.Iso_Axes;
  auto turn = [&r](const Vec3& p) {
    Vec3 q{};
    for (std::size_t a = 0; a < 3; ++a) q[a] = p[0] * r[0][a] + p[1] * r[1][a] + p[2] * r[2][a];
    return q;
  };
  for (int32_t k = 0; k < v.Iso_Count; ++k) {
    auto& p = v.Iso_Points[static_cast<std::size_t>(k)];
    const Vec3 q = turn({p[0], p[1], p[2]});
    p = {q[0], q[1], q[2], p[3]};
  }
  if (v.Link_Present)
    for (auto& c : v.Link_Cart) c = turn(c);
}

// Does nothing when the isosurface view is already on, so its turns are kept. A faulty link file
// does not stop the view: the surface is built without links and the message is returned.
std::string Enter_Isosurface(const Fourier_Map& map, Map_View& v, std::string_view link_file) {
  if (v.View_Mode == 4) return {};
  v.View_Mode = 4;
  std::string message;
  if (!Read_Link_File(map, v, link_file, message)) v.Link_Present = false;
  Compute_Isosurface(map, v);
  if (!v.Iso_Box_Set && !v.Link_Present) Plot_Window_From_Points(v);
  // The surface has just been built unturned, so the recorded orientation must go back to the
  // identity as well.
  v.Iso_Axes = {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
  return message;
}

// Returns false and recomputes nothing if the level moves by less than 1e-4.
bool Set_Iso_Level(const Fourier_Map& map, Map_View& v, float sigma_level) {
  if (std::fabs(sigma_level - v.Iso_Sigma_Level) < detail::Tol) return false;
  v.Iso_Sigma_Level = sigma_level;
  // Link atoms are rebuilt unturned too; otherwise the rotation at the end would be applied on top
  // of their existing turns. Zoom is not part of the axes and is lost here.
  if (v.Link_Present) Centre_Link_Atoms(map, v);
  Compute_Isosurface(map, v);
  if (!v.Iso_Box_Set && !v.Link_Present) Plot_Window_From_Points(v);
  Apply_View_Rotation(v);
  return true;
}

// centre is fractional and range is the full edge in angstrom. Half of it is divided by each cell
// length: range 10 on an axis of 20 gives 0.25 on either side, so centre 0.5 covers 0.25 to 0.75.
void Set_Iso_Box(const Fourier_Map& map, Map_View& v, const Vec3& centre, float range) {
  const float h = range / 2.0f;
  const auto& len = map.Map_Cell.Cell_Lengths;
  std::array<float, 6> box{};
  for (std::size_t a = 0; a < 3; ++a) {
    const float d = len[a] > 0.0f ? h / len[a] : 0.0f;
    box[2 * a] = centre[a] - d;
    box[2 * a + 1] = centre[a] + d;
  }
  v.Iso_Box_Set = true;
  const Vec3 c = Convert_To_Cartesian(map.Map_Cell, centre);
  if (v.Link_Present) {
    Centre_Link_Atoms(map, v);
    for (auto& p : v.Link_Cart)
      for (std::size_t a = 0; a < 3; ++a) p[a] += v.Link_Centroid[a] - c[a];
    if (!v.Link_Frac.empty()) {
      for (std::size_t a = 0; a < 3; ++a) {
        // Link atoms take over the box: their own fractional extent replaces the limits made from
        // range, while centre stays the origin.
        box[2 * a] = Huge;
        box[2 * a + 1] = -Huge;
      }
      for (const auto& f : v.Link_Frac)
        for (std::size_t a = 0; a < 3; ++a) {
          box[2 * a] = std::min(box[2 * a], f[a]);
          box[2 * a + 1] = std::max(box[2 * a + 1], f[a]);
        }
    }
    Surface(map, v, &box, &c);
    Set_Plot_Window(v, Window_Of(v.Link_Cart, static_cast<int32_t>(v.Link_Cart.size()), false));
  } else {
    Surface(map, v, &box, nullptr);
    Plot_Window_From_Points(v, false);
  }
}

// The order matters: link atoms are centred first, because the surface takes their centroid as its
// origin.
void Reset_Isosurface(const Fourier_Map& map, Map_View& v) {
  v.Iso_Box_Set = false;
  if (v.Link_Present) Centre_Link_Atoms(map, v);
  Compute_Isosurface(map, v);
  if (!v.Link_Present) Plot_Window_From_Points(v);
}

// A drag across the whole window turns by 45 degrees, so 4 units in a window 20 wide turn by 9.
// Button 1 turns about y and x; button 3 turns about z and zooms. The result tells whether one of
// these buttons was down, even without movement.
bool Track_Iso_Pointer(Map_View& v, float x, float y) {
  const float dx = x - v.Mouse_Last_X, dy = y - v.Mouse_Last_Y;
  // Stored before the buttons are looked at, so movement without a button does not build up into a
  // jump at the next drag.
  v.Mouse_Last_X = x;
  v.Mouse_Last_Y = y;
  const float wx = v.Plot_X_Max - v.Plot_X_Min, wy = v.Plot_Y_Max - v.Plot_Y_Min;
  const float ax = wx != 0.0f ? 45.0f * dx / wx : 0.0f, ay = wy != 0.0f ? 45.0f * dy / wy : 0.0f;
  if (v.Mouse_Button == 1) {
    if (dx != 0.0f) Turn_All(v, [ax](const Vec3& p) { return Turn_Point_About_Y(p, ax); });
    if (dy != 0.0f) Turn_All(v, [ay](const Vec3& p) { return Turn_Point_About_X(p, -ay); });
    return true;
  }
  if (v.Mouse_Button == 3) {
    if (dx != 0.0f) Turn_All(v, [ax](const Vec3& p) { return Turn_Point_About_Z(p, -ax); });
    if (dy != 0.0f) {
      // Zoom depends on the direction alone: one event scales by 5 percent however far the pointer
      // moved. The axes are left unscaled so that they remain a pure rotation.
      const float f = dy > 0.0f ? 1.05f : 0.95f;
      for (int32_t k = 0; k < v.Iso_Count; ++k)
        for (std::size_t a = 0; a < 3; ++a) v.Iso_Points[static_cast<std::size_t>(k)][a] *= f;
      if (v.Link_Present)
        for (auto& c : v.Link_Cart)
          for (auto& q : c) q *= f;
    }
    return true;
  }
  return false;
}

std::array<float, 2> Iso_Depth_Range(const Map_View& v) {
  float lo = Huge, hi = -Huge;
  for (int32_t k = 0; k < v.Iso_Count; ++k) {
    lo = std::min(lo, v.Iso_Points[static_cast<std::size_t>(k)][2]);
    hi = std::max(hi, v.Iso_Points[static_cast<std::size_t>(k)][2]);
  }
  if (v.Iso_Count == 0) return {0.0f, 0.0f};
  return {lo, hi};
}

// The code in a group's first record tells how many records belong together. Code 3 takes seven: a
// triangle and a four-cornered polygon. Code 5 takes four: a triangle, then a line from its third
// corner to the fourth record.
std::vector<Iso_Shape> Iso_Shapes(const Map_View& v) {
  // Per code: the corner counts of its polygons; a last count of 1 is a
  // line from the polygon before it to the next record.
  static const std::array<std::vector<int32_t>, 7> Groups = {
      std::vector<int32_t>{}, {3}, {4}, {3, 4}, {3, 3, 4}, {3, 1}, {3, 3, 1}};
  std::vector<Iso_Shape> out;
  const auto depth = Iso_Depth_Range(v);
  const auto n = static_cast<std::size_t>(v.Iso_Count);
  std::size_t k = 0;
  while (k < n) {
    const auto& first = v.Iso_Points[k];
    const long code = std::isfinite(first[3]) ? std::lround(first[3]) : 0;
    // A record without a known code is passed over singly, so reading can pick up at the next
    // valid one.
    if (code < 1 || code > 6) {
      ++k;
      continue;
    }
    const auto& group = Groups[static_cast<std::size_t>(code)];
    const auto size = static_cast<std::size_t>(std::accumulate(group.begin(), group.end(), 0));
    // A group cut off by the end of the points is dropped, since its corners would be read past
    // the valid count.
    if (k + size > n) break;
    // The whole group takes the depth colour of its first corner.
    const int32_t colour = Get_Depth_Colour(first[2], depth[0], depth[1]);
    std::size_t at = k;
    for (const int32_t corners : group) {
      Iso_Shape s;
      s.Colour = colour;
      // Reading at - 1 stays within the group, because no group begins with a count of 1.
      if (corners == 1) s.Corners.push_back({v.Iso_Points[at - 1][0], v.Iso_Points[at - 1][1]});
      for (int32_t c = 0; c < corners; ++c, ++at)
        s.Corners.push_back({v.Iso_Points[at][0], v.Iso_Points[at][1]});
      out.push_back(std::move(s));
    }
    k += size;
  }
  return out;
}

std::vector<std::array<float, 4>> Link_Lines(const Map_View& v) {
  std::vector<std::array<float, 4>> out;
  if (!v.Link_Present) return out;
  const std::size_t n = std::min(v.Link_Table.size(), v.Link_Cart.size());
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Lines are listed by rising z of their starting atom; the stable sort keeps table order at
  // equal depth.
  std::stable_sort(order.begin(), order.end(),
                   [&v](std::size_t a, std::size_t b) { return v.Link_Cart[a][2] < v.Link_Cart[b][2]; });
  for (const std::size_t j : order)
    for (const int32_t bonded : v.Link_Table[j].Bonded) {
      const auto m = static_cast<std::size_t>(bonded - 1);
      // This also catches a bond number of 0, which wraps to a huge unsigned value.
      if (m >= n) continue;
      // A bond is taken from its end of lower z, so one listed by both atoms appears once, or
      // twice if their depths are equal.
      if (v.Link_Cart[j][2] <= v.Link_Cart[m][2])
        out.push_back({v.Link_Cart[j][0], v.Link_Cart[j][1], v.Link_Cart[m][0], v.Link_Cart[m][1]});
    }
  return out;
}

}  // namespace maps::view
