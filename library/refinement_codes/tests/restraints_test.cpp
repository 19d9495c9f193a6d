/*
 * Feeds the text after a DFIX, AFIX or TFIX keyword to the restraint readers and checks the
 * records they store or the message they leave. Fresh_Lists() has to come first, because the
 * readers fill global lists whose room is fixed beforehand by an allocation pass over the input
 * lines. The error state is global as well and outlasts the directive that set it.
 */
#include "vdl/refinement_codes/restraints.hpp"

#include <gtest/gtest.h>

#include "vdl/refinement_codes/state.hpp"

namespace rc = vdl::refinement_codes;
using vdl::atoms::Atom_List;

namespace {

// Restraints refer to atoms by position counted from 1, so here Pb is 1, S is 2, O1 is 3 and O2 is
// 4.
Atom_List Atoms() {
  Atom_List list;
  vdl::atoms::Allocate_Atom_List(4, list);
  const char* labels[] = {"Pb", "S", "O1", "O2"};
  for (std::size_t i = 0; i < 4; ++i) list.Atoms[i].Label = labels[i];
  return list;
}

// Lists with room for 4 records each, empty, the error state clear.
void Fresh_Lists(bool with_distances = true) {
  vdl::structure_io::File_Lines f;
  // Room is worked out from the word count: one value and then 12 names make four angles, 16 names
  // four torsions and, below, 8 names four distances.
  f.Lines = {"AFIX 1 a b c a b c a b c a b c", "TFIX 1 a b c d a b c d a b c d a b c d"};
  if (with_distances) f.Lines.push_back("DFIX 1 a b a b a b a b");
  f.N_Lines = static_cast<int32_t>(f.Lines.size());
  rc::Allocate_Restraints(f);
  rc::Init_Err_Refinement_Codes();
}

}  // namespace

TEST(Restraints, DirectivesStored) {
  const Atom_List atoms = Atoms();
  Fresh_Lists();
  rc::Read_Distance_Restraints("1.47 s o1", atoms);
  // A sigma below 0.0001 is raised to that value; when none is given, distances get 0.02 and
  // angles 0.2.
  rc::Read_Distance_Restraints("1.48 0.00001 S O2_2.101", atoms);
  rc::Read_Angle_Restraints("109.5 O1 S O2 O2 S O1_3", atoms);
  rc::Read_Torsion_Restraints("60 1.0 Pb O1 S O2_1.110_extra", atoms);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  ASSERT_EQ(rc::Distance_Restraints.Count, 2);
  const auto& d = rc::Distance_Restraints.Items;
  EXPECT_EQ(d[0].Obs, 1.47f);
  EXPECT_EQ(d[0].Sigma, 0.02f);
  EXPECT_EQ(d[0].Atoms, (std::array<int32_t, 2>{2, 3}));
  EXPECT_EQ(d[0].Sym_Code, "");
  EXPECT_EQ(d[1].Sigma, 0.0001f);
  EXPECT_EQ(d[1].Sym_Code, "_2.101");
  ASSERT_EQ(rc::Angle_Restraints.Count, 2);
  EXPECT_EQ(rc::Angle_Restraints.Items[1].Atoms, (std::array<int32_t, 3>{4, 2, 3}));
  // The first atom has no symmetry code, so entry 0 belongs to the second atom and entry 1 to the
  // third.
  EXPECT_EQ(rc::Angle_Restraints.Items[1].Sym_Codes[1], "_3");
  EXPECT_EQ(rc::Angle_Restraints.Items[1].Sigma, 0.2f);
  ASSERT_EQ(rc::Torsion_Restraints.Count, 1);
  const auto& t = rc::Torsion_Restraints.Items[0];
  EXPECT_EQ(t.Sigma, 1.0f);
  EXPECT_EQ(t.Sym_Codes[0], "");
  // Symmetry codes are cut to 8 characters, so "_1.110_extra" loses its end.
  EXPECT_EQ(t.Sym_Codes[2], "_1.110_e");
}

TEST(Restraints, FailuresStoreNothingAndStay) {
  const Atom_List atoms = Atoms();
  Fresh_Lists();
  rc::Read_Distance_Restraints("2.0 S O1", atoms);
  // A directive is stored whole or not at all: S O1 is a good pair, yet the unknown Cl after it
  // keeps both out. The last row brings five pairs when only three of the four places are free.
  const std::pair<std::string, std::string> cases[] = {
      {"x S O1", "Error in DFIX line: x S O1"},
      {"1.5 0.01", "Illegal DFIX command  1.5 0.01"},
      {"1.5 S_2 O1", " The first atom in DFIX command must belong to the asymmetric unit: 1.5 S_2 O1"},
      {"1.5 0.01 S O1 O2", "  Some atom names in1.5 0.01 S O1 O2 not found in the asymmetric unit"},
      {"1.5 S O1 S Cl", "  Some atom names in1.5 S O1 S Cl not found in the asymmetric unit"},
      {"1.5 S O1 S O2 S O1 S O2 S O1",
       "No room left in the DFIX restraint list for 1.5 S O1 S O2 S O1 S O2 S O1"},
  };
  for (const auto& [text, message] : cases) {
    rc::Read_Distance_Restraints(text, atoms);
    EXPECT_EQ(rc::Err_Refinement_Codes_Mess, message);
    EXPECT_EQ(rc::Distance_Restraints.Count, 1) << text;
  }
  // A later directive does not clear the error.
  rc::Read_Distance_Restraints("2.1 Pb O1", atoms);
  EXPECT_TRUE(rc::Err_Refinement_Codes);
  EXPECT_EQ(rc::Distance_Restraints.Count, 2);
  rc::Read_Angle_Restraints("90 O1 S O9", atoms);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess,
            "  Some atom names in 90 O1 S O9 not found in the asymmetric unit");
  // A released list, or a blank text: nothing, no error.
  Fresh_Lists(false);
  rc::Read_Distance_Restraints("2.0 S O1", atoms);
  rc::Read_Angle_Restraints("   ", atoms);
  EXPECT_FALSE(rc::Err_Refinement_Codes);
  EXPECT_EQ(rc::Distance_Restraints.Count, 0);
  EXPECT_EQ(rc::Angle_Restraints.Count, 0);
}
