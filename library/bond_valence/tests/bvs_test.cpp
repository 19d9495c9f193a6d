// Bond-valence sums: real structures against pymatgen's sums with the same
// parameters, and the listing and summary file of a regular octahedron.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "vdl/bond_valence/bvs.hpp"
#include "vdl/bond_valence/cost.hpp"
#include "vdl/bond_valence/pair_tables.hpp"
#include "vdl/bond_valence/tables.hpp"
#include "vdl/geometry/coordination.hpp"
#include "vdl/symmetry/builder.hpp"

namespace vdl::bond_valence {
namespace {

using fixture::Scratch_Dir;

// One reference structure. expected runs parallel to atoms: the sum at index i belongs to the atom
// at index i.
struct Structure {
  std::string name, hall;
  cell::Vec3R lengths{}, angles{};
  float cutoff = 0.0f;
  std::vector<std::string> pairs;  // user lines
  std::vector<atoms::Atom> atoms;
  std::vector<double> expected;
};

// Each line starts with a keyword. A "structure" line opens a record and the lines after it fill
// that record, so it must come before any other data line. A file that cannot be opened yields an
// empty vector, which the caller's count check catches.
std::vector<Structure> Read_Fixture() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/bvs_sums.txt");
  std::vector<Structure> all;
  std::string line, key;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    s >> key;
    if (key == "structure") {
      all.emplace_back();
      s >> all.back().name;
      continue;
    }
    Structure& st = all.back();
    if (key == "group") {
      // Hall symbols contain blanks, so the rest of the line is taken whole after the six
      // characters of "group ".
      st.hall = line.substr(6);
    } else if (key == "cell") {
      s >> st.lengths[0] >> st.lengths[1] >> st.lengths[2] >> st.angles[0] >> st.angles[1] >> st.angles[2];
    } else if (key == "cutoff") {
      s >> st.cutoff;
    } else if (key == "pair") {
      std::string e1, e2, d0, b0;
      int q1 = 0, q2 = 0;
      s >> e1 >> q1 >> e2 >> q2 >> d0 >> b0;
      // Only the cation needs a written plus sign; to_string brings the anion's minus. "Fe 3 O -2
      // 1.759 0.37" becomes "Fe+3 O-2 1.759 0.37". The numbers stay text, so that the module's own
      // reading of user lines is exercised.
      st.pairs.push_back(e1 + "+" + std::to_string(q1) + " " + e2 + std::to_string(q2) + " " + d0 + " " + b0);
    } else if (key == "atom") {
      atoms::Atom a;
      atoms::Init_Atom(a);
      double expected = 0.0;
      s >> a.Label >> a.Chem_Symbol >> a.Charge >> a.Coords[0] >> a.Coords[1] >> a.Coords[2] >> expected;
      a.Occ = 1.0f;
      a.Multiplicity = 1;
      st.atoms.push_back(a);
      st.expected.push_back(expected);
    }
  }
  return all;
}

// Runs the module's road on a structure: species, pair table, neighbours
// within max_d, sums; the listing goes to the file listing.
void Run_Road(const std::string& hall, cell::Vec3R lengths, cell::Vec3R angles,
              const std::vector<atoms::Atom>& atoms, float max_d, std::optional<float> tolerance,
              const std::vector<std::string>& user, const std::string& listing, const std::string& code,
              Atom_Species_List* keep = nullptr) {
  symmetry::Space_Group g;
  symmetry::Set_SpaceGroup(hall, g, std::nullopt, std::nullopt, "HAL");
  // ASSERT macros return from the enclosing function, which must be void; results therefore leave
  // through keep, and a failure here ends this helper but not the calling test.
  ASSERT_FALSE(symmetry::Err_Symmetry) << hall;
  cell::Cell_Type c;
  cell::Set_Crystal_Cell(lengths, angles, c);
  atoms::Atom_List list;
  atoms::Allocate_Atom_List(static_cast<int32_t>(atoms.size()), list);
  list.Atoms = atoms;
  int32_t cap = 0;
  geometry::Allocate_Coordination_Table(list.N_Atoms, g.General_Multiplicity, max_d, cap);
  // The neighbour table is held by the geometry module. Calc_BVS takes no such argument, so this
  // search has to precede it.
  geometry::Calc_Coordination_Dmax(cap, max_d, c, g, list);
  ASSERT_FALSE(geometry::Err_Geometry) << geometry::Err_Geometry_Mess;

  // The species and pair routines never clear the error, so one left by an earlier run would fail
  // the checks below.
  Init_Err_Bond_Valence();
  Atom_Species_List species;
  Allocate_Atom_Species_List(list.N_Atoms, species);
  // Replaces the freshly initialised atoms, and has to come before Set_Species_List, which reads
  // charges and occupancies from them.
  species.Atoms = atoms;
  Set_Species_List(species, {}, tolerance);
  ASSERT_FALSE(Err_Bond_Valence) << Err_Bond_Valence_Mess;
  // No user lines are passed here, so every species must be in the built-in tables; the user's
  // pairs go to Calc_BVS instead.
  Set_BVS_Table(species);
  ASSERT_FALSE(Err_Bond_Valence) << Err_Bond_Valence_Mess;
  ASSERT_EQ(records::Open(20, listing, {records::Open_Status::Replace, records::Open_Action::Write}),
            records::Ok);
  if (user.empty())
    Calc_BVS(species, 20, {}, {}, code);
  else
    Calc_BVS(species, 20, static_cast<int32_t>(user.size()), user, code);
  records::Close(20);
  ASSERT_FALSE(Err_Bond_Valence) << Err_Bond_Valence_Mess;
  // species is local, so the cost tests receive a copy taken after the sums are done.
  if (keep) *keep = species;
}

std::string Read_File(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BondValenceSums, RealStructuresAgreeWithPymatgen) {
  const std::string dir = Scratch_Dir();
  const std::vector<Structure> all = Read_Fixture();
  // Stops the test when the fixture is missing or incomplete, instead of passing on an empty loop.
  ASSERT_EQ(all.size(), 10u);
  for (const Structure& st : all) {
    SCOPED_TRACE(st.name);
    // A wide tolerance: every counter-ion within the cut-off bonds.
    Run_Road(st.hall, st.lengths, st.angles, st.atoms, st.cutoff, 1000.0f, st.pairs, dir + "/bvs.lst",
             dir + "/" + st.name);
    // The summary file: label, Neff, Dav(sigma), distortion, charge, BVS(sigma).
    std::ifstream in(dir + "/" + st.name + "_sum.bvs");
    std::string line;
    std::vector<double> sums;
    int n = 0;
    while (std::getline(in, line)) {
      // The first three lines are headings, and lines with "=>" are not atom rows.
      if (++n <= 3 || line.find("=>") != std::string::npos) continue;
      // Brackets become blanks so that a value with its deviation, such as 2.015(3), reads as two
      // numbers.
      for (char& ch : line)
        if (ch == '(' || ch == ')') ch = ' ';
      std::istringstream s(line);
      std::string label;
      double neff = 0, dav = 0, sig = 0, dist = 0, q = 0, bvs = 0;
      s >> label >> neff >> dav >> sig >> dist >> q >> bvs;
      sums.push_back(bvs);
    }
    // Rows are matched to atoms by position, so the counts have to agree before the loop indexes
    // expected.
    ASSERT_EQ(sums.size(), st.expected.size());
    for (std::size_t i = 0; i < sums.size(); ++i)
      EXPECT_NEAR(sums[i], st.expected[i], 0.01) << st.atoms[i].Label;
  }
}

TEST(BondValenceSums, RegularOctahedronListingAndSummary) {
  // FE+3 at the origin of a cube of 4 A with O-2 at the face centres' edge
  // midpoints: six O at 2.0 A, d0 1.759 and B0 0.37 from the table.
  std::vector<atoms::Atom> a(2);
  for (atoms::Atom& x : a) atoms::Init_Atom(x);
  a[0].Label = "Fe1";
  a[0].Chem_Symbol = "Fe";
  a[0].Charge = 3.0f;
  a[1].Label = "O1";
  a[1].Chem_Symbol = "O";
  a[1].Charge = -2.0f;
  // Half an edge of 4 A puts O at 2.0 A from Fe. The cut-off of 2.5 A takes in these contacts and
  // leaves out O to O at 2.83 A.
  a[1].Coords = {0.5f, 0.0f, 0.0f};
  a[0].Occ = a[1].Occ = 1.0f;
  a[0].Multiplicity = 1;
  a[1].Multiplicity = 3;
  const std::filesystem::path here = std::filesystem::current_path();
  // The listing and summary have relative names, so they land in the scratch directory; the old
  // directory is restored once both are read.
  std::filesystem::current_path(Scratch_Dir());
  Run_Road("-P 4 2 3", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, a, 2.5f, std::nullopt, {}, "oct.lst",
           "oct");
  EXPECT_EQ(Read_File("oct.lst"), Read_File(std::string(QS_TEST_DATA) + "/octahedron.lst"));
  EXPECT_EQ(Read_File("oct_sum.bvs"), Read_File(std::string(QS_TEST_DATA) + "/octahedron_sum.bvs"));
  std::filesystem::current_path(here);
  float v = 0.0f, sv = 0.0f;
  Calc_Bond_Valence(1.759f, 0.37f, 2.0f, 0.001f, v, sv);
  // The exponent is (1.759 - 2.0)/0.37 = -0.651, so each bond carries about 0.521 and six give Fe
  // 3.128. The deviation follows from the derivative of the exponential: v times 0.001/0.37.
  EXPECT_FLOAT_EQ(v, std::exp(-0.241f / 0.37f));
  EXPECT_FLOAT_EQ(sv, v * 0.001f / 0.37f);
}

std::vector<atoms::Atom> Octahedron() {
  std::vector<atoms::Atom> a(2);
  for (atoms::Atom& x : a) atoms::Init_Atom(x);
  a[0].Label = a[0].Chem_Symbol = "Fe";
  a[0].Charge = 3.0f;
  a[1].Label = a[1].Chem_Symbol = "O";
  a[1].Charge = -2.0f;
  a[1].Coords = {0.5f, 0.0f, 0.0f};
  a[0].Occ = a[1].Occ = 1.0f;
  a[0].Multiplicity = 1;
  a[1].Multiplicity = 3;
  return a;
}

TEST(BondValenceCost, DeviationCostsAreTheNormalisedInstabilityIndices) {
  // The octahedron of the listing test: GII(a) 75.00 and GII(c) 83.15 there.
  // Within 3 A each O sees eight O at 2.83 A: the like-charge terms.
  const std::string dir = Scratch_Dir();
  Atom_Species_List list;
  Run_Road("-P 4 2 3", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, Octahedron(), 3.0f, std::nullopt, {},
           dir + "/cost.lst", dir + "/cost", &list);
  float cost = 0.0f, rep = 0.0f, rms = 0.0f, coulomb = 0.0f;
  BVS_Deviation_Cost(list, cost, &rep);
  // Fe deviates by 0.128 from 3 and each O, with two bonds, by 0.957 from 2. Weighted by
  // multiplicity, (0.128 + 3 * 0.957)/4 = 0.75, times 100.
  EXPECT_NEAR(cost, 75.0f, 0.01f);
  EXPECT_FLOAT_EQ(list.Atoms[0].Free_Values[2], 6.0f);  // counter-ions
  EXPECT_FLOAT_EQ(list.Atoms[1].Free_Values[2], 2.0f);
  const float d_oo = 4.0f * std::sqrt(0.5f);
  // Cations come first in the list, so index 1 is O-2; its radius of 1.40 makes rr 2.80.
  const float rr = list.Radii[1] + list.Radii[1];
  // Eight O neighbours at 2.83 A contribute about 0.015 each, 0.12 in all. Fe to Fe, at 4 A, lies
  // beyond the cut-off.
  EXPECT_NEAR(rep, 8.0f * std::pow(0.8f * rr / d_oo, 18.0f), 1e-5f);
  BVS_Deviation_Cost(list, rms, nullptr, true);
  // The root mean square of the same deviations: sqrt((0.128^2 + 3 * 0.957^2)/4) is about 0.8315.
  EXPECT_NEAR(rms, 83.15f, 0.01f);
  BVS_Coulomb_Cost(list, cost, coulomb);
  EXPECT_NEAR(cost, 75.0f, 0.01f);
  // The 4 is the product of two O charges of -2. The repulsion here has no factor 0.8, so each
  // neighbour adds about 1.41 + 0.83, and eight give about 18.
  EXPECT_NEAR(coulomb, 8.0f * (4.0f / d_oo + std::pow(rr / d_oo, 18.0f)), 1e-4f);
  // An excluded atom adds nothing to the deviation cost.
  list.Atoms[1].Free_Values[4] = 1.0f;
  // A value the cost routine would not produce itself; finding it unchanged at the end shows that
  // the excluded atom was not written to.
  list.Atoms[1].Free_Values[2] = -1.0f;
  BVS_Deviation_Cost(list, cost);
  // The excluded O still counts in the divisor: 0.128 is divided by 4, not by 1, giving 3.2.
  EXPECT_NEAR(cost, 100.0f * 0.128f / 4.0f, 0.05f);
  EXPECT_EQ(list.Atoms[1].Free_Values[2], -1.0f);
}

TEST(BondValenceCost, IonicRadius) {
  Set_BV_Ion_Table();
  float r = 0.0f;
  // A trailing blank is accepted, but the case has to match, so "li+1" falls back to 1.0 as the
  // unknown "XX+1" does. The 1.33 of O-2 comes from BV_Ion_Table and differs from the 1.40 in
  // BV_Anion_Radii.
  const std::pair<const char*, float> cases[] = {{"O-2", 1.33f}, {"O-2 ", 1.33f}, {"LI+1", 1.31f},
                                                 {"li+1", 1.0f}, {"AR-0", 1.0f},  {"XX+1", 1.0f}};
  for (auto [symbol, radius] : cases) {
    Get_Ionic_Radius(symbol, r);
    EXPECT_FLOAT_EQ(r, radius) << symbol;
  }
}

TEST(BondValenceSums, SummaryWithoutJobCodeAndUnopenableFile) {
  Atom_Species_List empty;
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(Scratch_Dir());
  // An empty list still writes a summary, named summary.bvs when no code is given. No earlier
  // reset is needed, since Calc_BVS clears the error at its start.
  Calc_BVS(empty);
  EXPECT_FALSE(Err_Bond_Valence);
  const std::string summary = Read_File("summary.bvs");
  EXPECT_NE(summary.find("  Title: Summary of Bond-Valence calculations \n"), std::string::npos);
  std::filesystem::current_path(here);
  Calc_BVS(empty, {}, {}, {}, std::string("/nonexistent-directory/x"));
  EXPECT_TRUE(Err_Bond_Valence);
  EXPECT_EQ(Err_Bond_Valence_Mess,
            "Error opening the file: /nonexistent-directory/x_sum.bvs: no such file or directory");
  // The error state is shared by all tests in the process, so the expected failure is cleared
  // before the next one runs.
  Init_Err_Bond_Valence();
}

}  // namespace
}  // namespace vdl::bond_valence
