/*
 * Tests how an asymmetric list is expanded to the atoms of a cell, and how Fourier-style peak
 * lists are merged with known atoms. The expansion tests go from hand-made cases in small groups
 * to orbits read from a data file. They rest on one rule: images that fall on the same site become
 * one atom whose occupancy is the sum, so the occupancy also counts the operators that fix the
 * site. The peak tests pass four numbers per peak and check labels, marks and the order of the
 * result.
 */
#include "vdl/atoms/cell_atoms.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/testing/test_group.hpp"

namespace {

using namespace vdl::atoms;
using vdl::symmetry::Space_Group;

using symmetry_testing::Group;

Atom_List One_Atom(std::string_view label, const Vec3R& x, float occ = 1.0f) {
  Atom_List list;
  Allocate_Atom_List(1, list);
  list.Atoms[0].Label = std::string(label);
  list.Atoms[0].Coords = x;
  list.Atoms[0].Occ = occ;
  // An arbitrary mark: where 7 shows up in a result, the record was copied from the input.
  list.Atoms[0].Multiplicity = 7;
  return list;
}

// The largest difference along one axis after whole cells are removed, not a length: 0.999999 and
// 0 are 0.000001 apart.
float Wrapped_Distance(const Vec3R& a, const Vec3R& b) {
  float s = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = a[i] - b[i];
    s = std::max(s, std::fabs(d - std::nearbyint(d)));
  }
  return s;
}

TEST(AtomsInCell, PrimitiveReductionLabelsAndInactiveAtoms) {
  const Space_Group p1 = Group("P 1");
  Atom_List asym;
  Allocate_Atom_List(3, asym);
  asym.Atoms[0].Label = "A";
  asym.Atoms[0].Coords = {-0.25f, 1.5f, 0.125f};
  // The inactive atom yields no image, so three atoms give two and "C" moves up to second place.
  asym.Atoms[1].Active = false;
  asym.Atoms[2].Label = "C";
  Atom_List cell_list;
  Set_Atoms_In_Cell(p1, asym, cell_list, true);
  ASSERT_EQ(cell_list.N_Atoms, 2);
  EXPECT_EQ(cell_list.Atoms[0].Label, "A");
  // These fractions are exact in binary, so the reduced values can be compared with ==.
  EXPECT_EQ(cell_list.Atoms[0].Coords, (Vec3R{0.75f, 0.5f, 0.125f}));
  EXPECT_EQ(cell_list.Atoms[1].Label, "C");
  EXPECT_EQ(asym.Atoms[0].Coords[0], -0.25f);  // input untouched
}

TEST(AtomsInCell, SpecialPositionsAddOccupancy) {
  // Inversion centre at the origin, primitive part only: the atom at the
  // origin is its own image and gets twice its occupancy.
  const Space_Group pbar1 = Group("P -1");
  Atom_List cell_list;
  // The identity and the inversion both land on the origin: 0.5 + 0.5 = 1.
  Set_Atoms_In_Cell(pbar1, One_Atom("O", {0.0f, 0.0f, 0.0f}, 0.5f), cell_list, false);
  ASSERT_EQ(cell_list.N_Atoms, 1);
  EXPECT_FLOAT_EQ(cell_list.Atoms[0].Occ, 1.0f);
  EXPECT_EQ(cell_list.Atoms[0].Multiplicity, 7);  // the first copy keeps its fields

  // Centring images in the conventional cell carry on the numbering.
  const Space_Group im3m = Group("I m -3 m");
  Set_Atoms_In_Cell(im3m, One_Atom("Fe1", {0.0f, 0.0f, 0.0f}), cell_list, true);
  ASSERT_EQ(cell_list.N_Atoms, 2);
  EXPECT_EQ(cell_list.Atoms[1].Label, "Fe1_2");
  EXPECT_EQ(cell_list.Atoms[1].Multiplicity, 1);
  // All 48 operators of the point group fix this site, each adding occupancy 1; the centring image
  // collects the same sum.
  EXPECT_FLOAT_EQ(cell_list.Atoms[0].Occ, 48.0f);
  EXPECT_FLOAT_EQ(cell_list.Atoms[1].Occ, 48.0f);
  // The same output list is used again, so its two earlier atoms must not remain.
  Set_Atoms_In_Cell(im3m, One_Atom("Fe1", {0.0f, 0.0f, 0.0f}), cell_list, false);
  EXPECT_EQ(cell_list.N_Atoms, 1);
}

TEST(AtomsInCell, ImagesOnEitherSideOfACellFaceAreOneSite) {
  // The inversion sends x = 1e-6 to -1e-6, reduced to 0.999999: the same site.
  const Space_Group pbar1 = Group("P -1");
  Atom_List cell_list;
  // 0.5 goes to -0.5 and back to 0.5 on reduction, so only x puts the images on opposite faces.
  Set_Atoms_In_Cell(pbar1, One_Atom("Cu", {1.0e-6f, 0.5f, 0.0f}), cell_list, true);
  ASSERT_EQ(cell_list.N_Atoms, 1);
  EXPECT_FLOAT_EQ(cell_list.Atoms[0].Occ, 2.0f);
}

// Every atom of a set of real structures: its images in the conventional
// cell are the orbit given by cctbx, and the first copy's occupancy is the
// order of its site symmetry.
TEST(AtomsInCell, OrbitsOfRealStructuresAgreeWithCctbx) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/cell_atoms.txt");
  ASSERT_TRUE(in);
  std::string line, key;
  Space_Group g;
  int checked = 0;
  // The first line of the data is a heading and is dropped.
  std::getline(in, line);
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::istringstream s(lines[i]);
    s >> key;
    if (key == "group") {
      // Skips the six characters of "group " and passes the rest, a Hall symbol that may contain
      // blanks.
      g = Group(lines[i].substr(6), "HAL");
      continue;
    }
    if (key != "atom") continue;
    std::string label;
    Vec3R x{};
    int mult = 0, order = 0;
    s >> label >> x[0] >> x[1] >> x[2] >> mult >> order;
    std::vector<Vec3R> orbit;
    for (int k = 0; k < mult; ++k) {
      // Moves the index of the outer loop on, so the mult position lines after an atom are used up
      // here.
      std::istringstream p(lines[++i]);
      Vec3R y{};
      p >> key >> y[0] >> y[1] >> y[2];
      orbit.push_back(y);
    }
    Atom_List cell_list;
    Set_Atoms_In_Cell(g, One_Atom(label, x), cell_list, true);
    SCOPED_TRACE(g.Hall_Symbol + " " + label);
    ASSERT_EQ(cell_list.N_Atoms, mult);
    EXPECT_FLOAT_EQ(cell_list.Atoms[0].Occ, static_cast<float>(order));
    // Runs over the whole array and not up to N_Atoms, so spare records at the end would be
    // checked as well.
    for (const Atom& a : cell_list.Atoms) {
      bool found = false;
      for (const Vec3R& y : orbit) found = found || Wrapped_Distance(a.Coords, y) < 1.0e-5f;
      EXPECT_TRUE(found) << a.Label;
      for (int c = 0; c < 3; ++c) EXPECT_TRUE(a.Coords[c] >= 0.0f && a.Coords[c] < 1.0f);
    }
    ++checked;
  }
  // Guards against passing with nothing tested, as would happen if no line began with "atom".
  EXPECT_EQ(checked, 22);
}

TEST(PeakList, PeaksAloneAreLabelledInOrder) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, cell);
  const Space_Group pm3m = Group("P m -3 m");
  // Each peak is x, y, z and a height. The height ends up in Occ, and the multiplicity follows
  // from the position: 48 for the general one, 1 for the origin.
  const std::vector<float> peaks = {0.1f, 0.2f, 0.3f, 5.0f, 0.0f, 0.0f, 0.0f, 2.5f};
  Atom_List result;
  Set_Peak_Atom_List(cell, Atom_List{}, 2, peaks, pm3m, result);
  ASSERT_EQ(result.N_Atoms, 2);
  EXPECT_EQ(result.Atoms[0].Label, "Pk_1");
  EXPECT_EQ(result.Atoms[1].Label, "Pk_2");
  EXPECT_EQ(result.Atoms[0].Chem_Symbol, "**");
  EXPECT_EQ(result.Atoms[0].Occ, 5.0f);
  EXPECT_EQ(result.Atoms[0].Multiplicity, 48);
  EXPECT_EQ(result.Atoms[1].Multiplicity, 1);
}

TEST(PeakList, KnownAtomsAreMarkedByTheirHighestPeak) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, cell);
  const Space_Group p1 = Group("P 1");
  Atom_List known;
  Allocate_Atom_List(3, known);
  known.Atoms[0].Label = "Far";
  known.Atoms[0].Coords = {0.5f, 0.5f, 0.5f};
  known.Atoms[1].Label = "Two";
  known.Atoms[1].Coords = {0.2f, 0.2f, 0.2f};
  known.Atoms[1].Chem_Symbol = "O";
  known.Atoms[2].Label = "Face";
  known.Atoms[2].Coords = {0.999f, 0.3f, 0.3f};
  // Peaks 1 and 2 both lie within 0.25 A of "Two"; peak 3 sits across the
  // cell face from "Face"; peak 4 is new. Neither peak of "Two" is new.
  const std::vector<float> peaks = {0.21f,  0.2f, 0.2f, 9.0f, 0.2f, 0.19f, 0.2f, 8.0f,
                                    0.001f, 0.3f, 0.3f, 7.0f, 0.7f, 0.1f,  0.1f, 1.0f};
  Atom_List result;
  Set_Peak_Atom_List(cell, known, 4, peaks, p1, result);
  ASSERT_EQ(result.N_Atoms, 4);
  // Atoms with a peak come first, then the known atom without one, then the new peak. "Two" shows
  // 2 although peak 1 has the larger height: the higher peak number is the one kept.
  EXPECT_EQ(result.Atoms[0].Label, "Two");
  EXPECT_EQ(result.Atoms[0].Chem_Symbol, " 2");
  EXPECT_EQ(result.Atoms[1].Label, "Face");
  EXPECT_EQ(result.Atoms[1].Chem_Symbol, " 3");
  EXPECT_EQ(result.Atoms[2].Label, "Far");
  EXPECT_EQ(result.Atoms[3].Label, "Pk_4");
  EXPECT_EQ(result.Atoms[3].Coords[0], 0.7f);

  // A peak number beyond two digits shows as asterisks.
  std::vector<float> many(4 * 123, 0.6f);
  for (std::size_t d = 0; d < 122; ++d) many[4 * d] = 0.01f * static_cast<float>(d % 40) + 0.55f;
  many[4 * 122 + 0] = 0.2f;
  many[4 * 122 + 1] = 0.2f;
  many[4 * 122 + 2] = 0.2f;
  Set_Peak_Atom_List(cell, known, 123, many, p1, result);
  EXPECT_EQ(result.Atoms[0].Label, "Two");
  EXPECT_EQ(result.Atoms[0].Chem_Symbol, "**");
}

}  // namespace
