// Sections of a monoclinic map against numpy's trilinear resampling, and the
// view's rules: cells of the grid, planes, added layers, levels, plot area,
// status texts and the atoms near a section.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "maps/view/view.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

namespace mv = maps::view;
namespace mf = maps::map_files;

namespace {

// Reference values read from sections.txt: the map itself, then what the sections of it should
// hold. matrix is 3 x 3 row by row, oblique has nh * nv values for the given layer, and plane has
// 50 x 50 values for the plane set by points and radius.
struct Fixture {
  std::array<float, 6> cell{};
  std::array<int32_t, 3> n{};
  std::vector<float> rho, matrix, oblique, plane;
  int32_t layer = 0, nh = 0, nv = 0;
  std::array<mv::Vec3, 3> points{};
  float radius = 0.0f;
};

// Reads exactly count values. If the stream runs out, the rest stay 0, so a short data file shows
// up as failed comparisons and not as a read error.
std::vector<float> Numbers(std::istream& in, std::size_t count) {
  std::vector<float> v(count);
  for (auto& x : v) in >> x;
  return v;
}

const Fixture& Sections() {
  // The static local is filled on the first call and then shared, so the file is read once however
  // many tests use it. Callers get a const reference and must copy what they want to change.
  static const Fixture f = [] {
    Fixture r;
    std::ifstream in(std::string(QS_TEST_DATA) + "/sections.txt");
    std::string line, word;
    // Taken as a whole line, since the extractions below work word by word. From here on each
    // block opens with a label that is read into word and dropped, so the order of these reads
    // must match the file.
    std::getline(in, line);  // header
    in >> word;
    for (auto& c : r.cell) in >> c;
    in >> word >> r.n[0] >> r.n[1] >> r.n[2];
    // The count comes from the three dimensions just read, so they have to precede the density.
    r.rho = Numbers(in, static_cast<std::size_t>(r.n[0] * r.n[1] * r.n[2]));
    in >> word;
    r.matrix = Numbers(in, 9);
    in >> word >> r.layer >> r.nh >> r.nv;
    r.oblique = Numbers(in, static_cast<std::size_t>(r.nh * r.nv));
    in >> word;
    for (auto& p : r.points) in >> p[0] >> p[1] >> p[2];
    in >> r.radius;
    r.plane = Numbers(in, 2500);
    return r;
  }();
  return f;
}

mf::Fourier_Map Make_Map(const std::array<float, 6>& cell, const std::array<int32_t, 3>& n,
                         const std::vector<float>& rho) {
  mf::Fourier_Map map;
  vdl::cell::Set_Crystal_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, map.Map_Cell);
  vdl::symmetry::Set_SpaceGroup("P 1", map.Map_SpG);
  map.Grid.Grid_Dims = n;
  // Steps of 1/n make the n nodes span one full cell. rho must hold n1 * n2 * n3 values with the
  // first axis running fastest, as the tests index it.
  for (std::size_t a = 0; a < 3; ++a) map.Grid.Grid_Step[a] = 1.0f / static_cast<float>(n[a]);
  map.Rho = rho;
  mf::Build_Display_Grid(map);
  return map;
}

// Largest magnitude, 0 for an empty vector. The tests scale their tolerances by it, so these
// follow the size of the densities.
float Max_Abs(const std::vector<float>& v) {
  float m = 0.0f;
  for (const float x : v) m = std::max(m, std::fabs(x));
  return m;
}

TEST(Sections, ObliqueLayerOfMonoclinicMapEqualsNumpyResampling) {
  const Fixture& f = Sections();
  mf::Fourier_Map map = Make_Map(f.cell, f.n, f.rho);
  // The reference was sampled with this orthogonalisation matrix; comparing it first separates a
  // different axis convention from an error in the sampling.
  for (std::size_t k = 0; k < 9; ++k)
    EXPECT_NEAR(map.Map_Cell.Cr_Orth_cel[k / 3][k % 3], f.matrix[k], 1e-4) << "matrix element " << k;
  ASSERT_TRUE(map.Oblique[2]);
  mv::Map_View v;
  // View_Axis 3 cuts across y: its layer number is in Layer_Index[1], counted from 1, and the
  // section spans z and x.
  v.View_Axis = 3;
  v.Layer_Index[1] = f.layer;
  mv::Build_Section(map, v);
  ASSERT_EQ(v.Section_N1, f.nh);  // 2 n3 + 1 across (z), 2 n1 + 1 up (x)
  ASSERT_EQ(v.Section_N2, f.nv);
  const float tol = 1e-5f * Max_Abs(f.rho) * 10.0f;
  for (std::size_t k = 0; k < f.oblique.size(); ++k)
    ASSERT_NEAR(v.Section[k], f.oblique[k], tol) << "point " << k;

  // Layer n + 1 samples grid layer 1; the orthogonal view of the same map is
  // the plain grid layer in fractional units.
  mv::Map_View first = v, last = v;
  first.Layer_Index[1] = 1;
  last.Layer_Index[1] = f.n[1] + 1;
  mv::Build_Section(map, first);
  mv::Build_Section(map, last);
  // Exact equality is intended: the closing layer must use the same nodes as layer 1, not values
  // that are merely close.
  EXPECT_EQ(first.Section, last.Section);
  mv::Map_View along_z = v;
  along_z.View_Axis = 1;
  along_z.Layer_Index[2] = 2;
  mv::Build_Section(map, along_z);
  EXPECT_EQ(along_z.Section_N1, f.n[0] + 1);
  EXPECT_EQ(along_z.Section_N2, f.n[1] + 1);
  // Layer 2 is grid index k = 1. A section row has 9 points, the 8 nodes and the closing one, so 1
  // + 9 * 2 is column 1, row 2, which must equal rho at i = 1, j = 2, k = 1.
  EXPECT_FLOAT_EQ(along_z.Section[1 + 9 * 2], f.rho[1 + 8 * (2 + 6 * 1)]);
}

TEST(Sections, PlaneThroughThreePointsEqualsNumpyResampling) {
  const Fixture& f = Sections();
  mf::Fourier_Map map = Make_Map(f.cell, f.n, f.rho);
  mv::Map_View v;
  ASSERT_EQ(mv::Define_Plane(map, v, f.points, f.radius), mv::Plane_Result::Plane_Defined);
  EXPECT_TRUE(v.Plane_Mode);
  // The expected text is 40 characters long and ends inside the third number; the spacing is part
  // of the check.
  EXPECT_EQ(v.Plane_Text[0], "      0.1000         0.2000         0.30");
  mv::Build_Section(map, v);
  // Stops the test here if the size differs, as the loop below indexes the section by the
  // reference's length.
  ASSERT_EQ(v.Section.size(), 2500u);
  const float tol = 1e-4f * Max_Abs(f.rho);
  for (std::size_t k = 0; k < f.plane.size(); ++k)
    ASSERT_NEAR(v.Section[k], f.plane[k], tol) << "point " << k;
  // The read-out at a node is the node's value.
  const float u = v.Plane_Window[0] + 7.0f * (v.Plane_Window[1] - v.Plane_Window[0]) / 49.0f;
  // 50 nodes have 49 intervals between them, hence the division by 49. Column 7 and row 11
  // correspond to element 7 + 50 * 11 = 557.
  const float w = v.Plane_Window[2] + 11.0f * (v.Plane_Window[3] - v.Plane_Window[2]) / 49.0f;
  EXPECT_NEAR(mv::Interpolate_Section(v, u, w), f.plane[7 + 50 * 11], tol);

  // Adding layers sums eleven planes from 0.5 A below to 0.5 A above,
  // whatever the sum choice.
  mv::Map_View sum = v;
  std::string message;
  ASSERT_TRUE(mv::Set_Added_Layers(sum, -0.5f, 0.5f, 2, message));
  // Set directly as well, so that the bounds of the plane sum are known here and do not depend on
  // what Set_Added_Layers stores.
  sum.Layer_From = -0.5f;
  sum.Layer_To = 0.5f;
  mv::Build_Section(map, sum);
  float expected = 0.0f;
  // Repeats the sum by hand for the first node, the window's lower corner: offsets -0.5, -0.4 and
  // so on to 0.5, each taken from the plane's frame to the cell and then to fractions. The result
  // is a plain sum, not an average.
  for (int32_t d = 0; d <= 10; ++d) {
    const mv::Vec3 p = mv::Rotate_From_Plane_Frame(
        sum, {v.Plane_Window[0], v.Plane_Window[2], v.Plane_Offset - 0.5f + 0.1f * static_cast<float>(d)});
    expected += mv::Density_At(map, mv::Convert_To_Fractional(map.Map_Cell, p));
  }
  EXPECT_NEAR(sum.Section[0], expected, 1e-3f);
}

TEST(Sections, PlanesThatNeedNoPlaneOrAreNone) {
  mf::Fourier_Map map = Make_Map({5, 5, 5, 90, 90, 90}, {4, 4, 4}, std::vector<float>(64, 1.0f));
  mv::Map_View v;
  // These points all have z = 0, so an ordinary layer already shows their plane. The next three
  // lie on the cell's diagonal and fix no plane. Neither result may switch Plane_Mode on.
  EXPECT_EQ(mv::Define_Plane(map, v, {mv::Vec3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 5.0f),
            mv::Plane_Result::Plane_Not_Needed);
  EXPECT_EQ(mv::Define_Plane(map, v, {mv::Vec3{0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}}, 5.0f),
            mv::Plane_Result::Plane_Degenerate);
  EXPECT_FALSE(v.Plane_Mode);
  EXPECT_EQ(mv::Plane_Message(mv::Plane_Result::Plane_Degenerate),
            "The points aren\xEF\xBF\xBDt defining a plane");
}

TEST(Sections, GridCellsOnAPeriodicAxis) {
  struct Case {
    float w;
    int32_t lower, upper;
    float weight;
  } cases[] = {{0.0f, 0, 1, 0.0f},
               {0.00005f, 0, 1, 0.0002f},
               {0.25f, 0, 1, 1.0f},
               {0.3f, 1, 2, 0.2f},
               {0.99f, 3, 0, 0.96f}};
  for (const Case& c : cases) {
    const mv::Axis_Cell a = mv::Find_Axis_Cell(c.w, 4);
    EXPECT_EQ(a.Lower, c.lower) << c.w;
    EXPECT_EQ(a.Upper, c.upper) << c.w;
    EXPECT_NEAR(a.Weight, c.weight, 1e-5) << c.w;
  }
  EXPECT_NEAR(mv::Wrap_Fraction(-0.25f), 0.75f, 1e-6);
  EXPECT_NEAR(mv::Wrap_Fraction(1.5f), 0.5f, 1e-6);
}

TEST(Sections, AddedLayerBounds) {
  struct Case {
    float from, to;
    bool ok;
    int32_t intervals;
    std::array<float, 4> bounds;  // start 1, end 1, start 2, end 2
    const char* message;
  } cases[] = {
      {1.5f, 1.8f, true, 1, {0.5f, 0.8f, 0, 0}, ""},
      {-0.3f, 0.4f, true, 2, {0.0f, 0.4f, 0.7f, 1.0f}, ""},
      {0.2f, 1.3f, true, 2, {0.2f, 1.0f, 0.0f, 0.3f}, ""},
      {-0.6f, -0.2f, true, 1, {0.4f, 0.8f, 0, 0}, ""},
      {-0.9f, 1.5f, false, 1, {}, "Interval exceedes 2 units"},
      {-0.2f, 1.2f, false, 1, {}, "Upper conditions exceedes the unit"},
  };
  for (const Case& c : cases) {
    mv::Map_View v;
    std::string message;
    EXPECT_EQ(mv::Set_Added_Layers(v, c.from, c.to, 1, message), c.ok) << c.from << " " << c.to;
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(v.Adding_Layers, c.ok);
    // A refused range must still leave a count of 1; its bounds are not checked.
    EXPECT_EQ(v.Interval_Count, c.intervals);
    if (!c.ok) continue;
    EXPECT_NEAR(v.Interval_Start[0], c.bounds[0], 1e-5);
    EXPECT_NEAR(v.Interval_End[0], c.bounds[1], 1e-5);
    if (c.intervals == 2) {
      EXPECT_NEAR(v.Interval_Start[1], c.bounds[2], 1e-5);
      EXPECT_NEAR(v.Interval_End[1], c.bounds[3], 1e-5);
    }
  }
}

TEST(Sections, SummedLayersAndSignFilters) {
  // rho = i - 2 on a 4 x 4 x 4 cubic grid, the same in every layer.
  std::vector<float> rho(64);
  // Values along x are -2, -1, 0, 1, so both signs and a zero occur in each row.
  for (std::size_t p = 0; p < rho.size(); ++p) rho[p] = static_cast<float>(p % 4) - 2.0f;
  mf::Fourier_Map map = Make_Map({5, 5, 5, 90, 90, 90}, {4, 4, 4}, rho);
  mv::Map_View v;
  v.Sum_All = false;
  v.Sum_Positive = true;
  mv::Build_Section(map, v);
  EXPECT_FLOAT_EQ(v.Section[0], 0.0f);  // -2 left out
  EXPECT_FLOAT_EQ(v.Section[3], 1.0f);
  std::string message;
  ASSERT_TRUE(mv::Set_Added_Layers(v, -0.3f, 0.4f, 1, message));  // layers 1-2 and 3-4
  mv::Build_Section(map, v);
  // Four layers of 1 add up to 4.
  EXPECT_FLOAT_EQ(v.Section[3], 4.0f);
  const auto limits = mv::Compute_Contour_Levels(map, v);  // from the summed section
  // The minimum is 4 * -2 = -8: sum choice 1 takes in the negative values, although the positive
  // filter was set before.
  EXPECT_FLOAT_EQ(limits[0], -8.0f);
  EXPECT_FLOAT_EQ(limits[1], 4.0f);
}

TEST(Sections, ContourLevelsAndSigmaMultiples) {
  mf::Fourier_Map map = Make_Map({5, 5, 5, 90, 90, 90}, {2, 2, 2}, {0, 1, 2, 3, 4, 5, 6, 7});
  mv::Map_View v;
  std::string message;
  // Levels lie strictly between the bounds, at from + (to - from) * k / (count + 1). With 20
  // levels from 0 to 21 the step is 21 / 21 = 1, giving 1 to 20.
  ASSERT_TRUE(mv::Set_Levels(map, v, 20, 0.0f, 21.0f, false, message));
  mv::Compute_Contour_Levels(map, v);
  for (int32_t k = 0; k < 20; ++k)
    EXPECT_FLOAT_EQ(v.Contour_Levels[static_cast<std::size_t>(k)], static_cast<float>(k + 1));
  // With user levels off the range is the map's own, 0 to 7, and a single level falls in the
  // middle.
  v.User_Levels = false;
  v.Level_Count = 1;
  mv::Compute_Contour_Levels(map, v);
  EXPECT_FLOAT_EQ(v.Contour_Levels[0], 3.5f);  // between the map's extremes

  // Sigma levels are kept as multiples: reading them back twice changes nothing.
  map.Grid.Rho_Sigma = 2.0f;
  ASSERT_TRUE(mv::Set_Levels(map, v, 3, 1.0f, 3.0f, true, message));
  // Must still read 3 and not 6, the density it stands for at sigma 2; otherwise each further use
  // would multiply by sigma again.
  EXPECT_FLOAT_EQ(v.Level_Sigma_Max, 3.0f);
  mv::Compute_Contour_Levels(map, v);
  EXPECT_FLOAT_EQ(v.Contour_Levels[0], 3.0f);  // 2 + 4 * 1/4
  map.Grid.Rho_Sigma = 0.0f;
  // Multiples of a zero sigma would put all levels at one density, so the request is refused with
  // a message.
  EXPECT_FALSE(mv::Set_Levels(map, v, 3, 1.0f, 3.0f, true, message));
  EXPECT_NE(message.find("sigma is zero"), std::string::npos);
}

TEST(Sections, PlotAreaAndStatusTexts) {
  mf::Fourier_Map map = Make_Map({6, 6, 6, 90, 90, 90}, {48, 4, 48}, std::vector<float>(48 * 4 * 48, 0.0f));
  mv::Map_View v;
  mv::Build_Section(map, v);
  auto area = mv::Plot_Area(map, v, 800, 600);
  // Half sizes are fractions of the window: 0.255 * 800 and 0.34 * 600 are both 204 pixels, so a
  // square section stays square in a wide window.
  EXPECT_NEAR(area[0], 0.5f - 0.255f, 1e-5);
  EXPECT_NEAR(area[3], 0.5f + 0.34f, 1e-5);
  v.Legends_On = true;
  area = mv::Plot_Area(map, v, 800, 600);
  // Legends move the centre of the plot from 0.5 to 0.45, which leaves more room on the right.
  EXPECT_NEAR((area[0] + area[2]) / 2.0f, 0.45f, 1e-5);

  v.Layer_Index[2] = 5;
  map.Grid.Grid_Step[2] = 0.02083f;
  // 49 is the 48 grid layers plus the closing one. Layers count from 1, so layer 5 is at 4 *
  // 0.02083 = 0.0833.
  EXPECT_EQ(mv::Section_Status(map, v), " Layer Z:   5/ 49           Z:  0.0833");
  mv::Map_View p;
  p.Plane_Mode = true;
  p.Plane_Normal = {1.0f, -2.0f, 0.5f};
  p.Plane_Window = {1.0f, 3.0f, 1.0f, 3.0f};
  EXPECT_EQ(mv::Section_Status(map, p), "Plane      1.000 X     -2.000 Y +      0.500 Z +        1.000  = 0");
  p.Adding_Layers = true;
  EXPECT_EQ(mv::Section_Status(map, p), "");
}

TEST(Sections, AtomsNearTheSection) {
  mf::Fourier_Map map = Make_Map({6, 6, 6, 90, 90, 90}, {4, 4, 4}, std::vector<float>(64, 0.0f));
  vdl::atoms::Allocate_Atom_List(3, map.Map_Atoms);
  const char* labels[] = {"Pb", "pk12", "O1"};
  // Pb and pk12 both lie in layer 1 at z = 0; O1 is half a cell away, 3 A.
  const mv::Vec3 sites[] = {{0.25f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, 0.25f, 0.5f}};
  for (std::size_t a = 0; a < 3; ++a) {
    map.Map_Atoms.Atoms[a].Label = labels[a];
    map.Map_Atoms.Atoms[a].Coords = {sites[a][0], sites[a][1], sites[a][2]};
  }
  mv::Map_View v;
  mv::Build_Section(map, v);
  auto atoms = mv::Section_Atoms(map, v);
  int pb = 0, pk = 0, o = 0;
  for (const auto& a : atoms) {
    // Each comparison adds 0 or 1, so these count the entries per label; one atom can appear
    // several times through its images.
    pb += a.Label == "Pb";
    pk += a.Label == "pk12";
    o += a.Label == "O1";
    if (a.Label == "Pb") {
      EXPECT_EQ(mv::Atom_Colour(a.Distance), 16);
    }
  }
  EXPECT_GT(pb, 0);  // z = 0 and its image at z = 1 are both beside layer 1
  EXPECT_EQ(pk, 0);
  EXPECT_EQ(o, 0);
  // pk12 was left out above despite lying in the section, so only this switch can bring it in.
  v.Show_Peaks = true;
  atoms = mv::Section_Atoms(map, v);
  EXPECT_TRUE(std::any_of(atoms.begin(), atoms.end(), [](const auto& a) { return a.Label == "pk12"; }));
  // Off the plane the sign of the distance picks the colour, so atoms on either side can be told
  // apart.
  EXPECT_EQ(mv::Atom_Colour(-0.1f), 128);
  EXPECT_EQ(mv::Atom_Colour(0.1f), 192);
}

TEST(Sections, ResetRestoresTheWholeCell) {
  mf::Fourier_Map map = Make_Map({6, 6, 6, 90, 90, 90}, {4, 4, 4}, std::vector<float>(64, 1.0f));
  // Limits the map to half the cell in x with a step to match, so the reset has something to undo.
  map.Grid.Map_Limits = {0, 2, 0, 1, 0, 1};
  map.Grid.Grid_Step[0] = 0.5f;
  mf::Build_Display_Grid(map);
  mv::Map_View v;
  v.Plane_Mode = v.Adding_Layers = v.User_Levels = true;
  mv::Reset_View(map, v);
  EXPECT_FALSE(v.Plane_Mode || v.Adding_Layers || v.User_Levels);
  EXPECT_FLOAT_EQ(map.Grid.Map_Limits[1], 1.0f);
  // Back to 1/4, the step that the 4 nodes in Grid_Dims give over a whole cell.
  EXPECT_FLOAT_EQ(map.Grid.Grid_Step[0], 0.25f);
}

}  // namespace
