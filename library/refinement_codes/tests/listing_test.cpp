#include "refinement_codes/listing.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "records/testing/listing_capture.hpp"
#include "refinement_codes/directives.hpp"
#include "refinement_codes/state.hpp"
#include "structure_io/file_lines.hpp"
#include "test_groups.hpp"

namespace rc = vdl::refinement_codes;
using vdl::atoms::Atom_List;

namespace {

const char* const Snapshot =
    "# Snapshot written by the library itself (QS_WRITE_GOLDEN=1 rewrites it), not an oracle result.";

// The lines against a golden file of tests/data.
void Expect_Golden(const std::vector<std::string>& lines, const std::string& file) {
  const std::string path = std::string(QS_TEST_DATA) + "/" + file;
  if (std::getenv("QS_WRITE_GOLDEN")) {
    std::ofstream out(path);
    out << Snapshot << "\n";
    for (const auto& l : lines) out << l << "\n";
    return;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, Snapshot);
  std::vector<std::string> expected;
  for (std::string s; std::getline(in, s);) expected.push_back(s);
  EXPECT_EQ(lines, expected);
}

// Cu1, O1, O2, S1 and an atom whose label is too long to be named (its
// names run under the next columns of the listing).
Atom_List Atoms() {
  Atom_List list;
  vdl::atoms::Allocate_Atom_List(5, list);
  const char* labels[] = {"Cu1", "O1", "O2", "S1", "Oxygen12"};
  for (std::size_t i = 0; i < 5; ++i) {
    auto& a = list.Atoms[i];
    a.Label = labels[i];
    a.Coords = {0.1f + 0.1f * static_cast<float>(i), 0.27f, 0.33f};
    a.Occ = 0.75f;
    a.Biso = 0.6f;
    a.U = {0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
  }
  return list;
}

void Read_Directives(Atom_List& atoms, const vdl::symmetry::Space_Group& g) {
  const char* text =
      "vary xyz Cu1 0 1 0.05 1\n"
      "vary occ O1 0.5 1.0\n"
      "vary B_O1 0.1 2 0.02\n"
      "vary bani\n"
      "equa X_Cu1 X_O1 -1.0 X_O2 0.5\n"
      "equa B_O1 B_O2 0.5\n"
      "dfix 1.95 0.01 Cu1 O1 Cu1 O2_2.555\n"
      "afix 109.5 Cu1 O1 O2_3.655\n"
      "tfix 60 0.5 Cu1 O1_4.565 O2 S1_2\n";
  const auto lines = vdl::structure_io::Text_To_File_Lines(text);
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(60);
  rc::Constraint_Relations.Count = 0;
  rc::Allocate_Restraints(lines);
  rc::Read_Refinement_Codes(lines, 1, lines.N_Lines, atoms, g);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
}

}  // namespace

TEST(Listing, RefinementCodesGolden) {
  const auto g = refcodes_test::Group("P 1 21/c 1");
  Atom_List atoms = Atoms();
  Read_Directives(atoms, g);
  const auto lines = fixture::Capture([&](int u) { rc::Write_Refinement_Codes(atoms, g, u); });
  Expect_Golden(lines, "refinement_codes_listing.txt");
  // A relation row and a row whose name runs under the parameter number.
  const auto has = [&](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  };
  EXPECT_TRUE(has("           1        X_O1      X_Cu1    -1.0000")) << "relation row";
  const auto row = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.compare(0, 15, "    B11_Oxygen1") == 0;
  });
  ASSERT_NE(row, lines.end());
  EXPECT_EQ(row->substr(15, 3), " 30");
  EXPECT_EQ(row->substr(26, 12), "B11_Oxygen12");
  EXPECT_EQ(row->substr(38, 8), "  0.0100");
  // An empty state writes nothing.
  rc::Refinable_Parameters.Count = 0;
  rc::Constraint_Relations.Count = 0;
  rc::Allocate_Restraints({});
  EXPECT_TRUE(fixture::Capture([&](int u) { rc::Write_Refinement_Codes(atoms, g, u); }).empty());
}

TEST(Listing, RestraintReportGolden) {
  const auto g = refcodes_test::Group("P 1 21/c 1");
  Atom_List atoms = Atoms();
  Read_Directives(atoms, g);
  rc::Distance_Restraints.Items[0].Obs = 1.54f;
  rc::Distance_Restraints.Items[0].Calc = 1.52f;
  rc::Distance_Restraints.Items[0].Sigma = 0.01f;
  rc::Distance_Restraints.Items[1].Calc = 1.95f;
  rc::Angle_Restraints.Items[0].Calc = 108.0f;
  // A torsion stored as -179 against 179 lies 2 degrees away, not 358.
  rc::Torsion_Restraints.Items[0].Obs = 179.0f;
  rc::Torsion_Restraints.Items[0].Calc = -179.0f;
  const auto lines = fixture::Capture([&](int u) { rc::Write_Restraints_ObsCalc(atoms, u); });
  Expect_Golden(lines, "restraint_report.txt");
  const auto has = [&](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  };
  EXPECT_TRUE(has("     1    Cu1           O1                 1.54000     1.52000     0.01000     2.00000"));
  EXPECT_TRUE(has("     2    Cu1           O2_2.555           1.95000     1.95000     0.01000     0.00000"));
  EXPECT_TRUE(has("   Distance Restraints Cost = Sum{[(dobs-dcalc)/Sigma]^2} =      3.99999"));
  EXPECT_TRUE(has("   Torsion Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} =     16.00000"));

  EXPECT_FLOAT_EQ(rc::Torsion_Deviation(179.0f, -179.0f), -2.0f);
  EXPECT_FLOAT_EQ(rc::Torsion_Deviation(-179.0f, 179.0f), 2.0f);
  EXPECT_FLOAT_EQ(rc::Torsion_Deviation(90.0f, -90.0f), 180.0f);
  EXPECT_FLOAT_EQ(rc::Torsion_Deviation(-90.0f, 90.0f), 180.0f);
  EXPECT_FLOAT_EQ(rc::Torsion_Deviation(10.0f, 5.0f), 5.0f);
}
