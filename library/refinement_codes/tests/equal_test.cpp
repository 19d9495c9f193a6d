/*
 * Checks how an equality line ties parameters of an atom list: a dependent takes the code of the
 * leading parameter with its factor as multiplier, its own number is removed, and higher numbers
 * move down. One test follows the renumbering through successive lines, the other goes through
 * refused lines and their messages. Both start from Three_Atoms, which empties the global
 * parameter vector but leaves the relation count as it was.
 */
#include "vdl/refinement_codes/equal.hpp"

#include <gtest/gtest.h>

#include "test_groups.hpp"
#include "vdl/refinement_codes/atom_codes.hpp"
#include "vdl/refinement_codes/state.hpp"

namespace rc = vdl::refinement_codes;
using vdl::atoms::Atom_List;
using vdl::atoms::Vec3I;

namespace {

// Cu1, Cu2, Cu3 at general positions of P 1 with their coordinates varied
// (parameters 1-3, 4-6, 7-9).
Atom_List Three_Atoms() {
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(40);
  Atom_List list;
  vdl::atoms::Allocate_Atom_List(3, list);
  const auto g = refcodes_test::Group("P 1");
  for (std::size_t i = 0; i < 3; ++i) {
    list.Atoms[i].Label = "Cu" + std::to_string(i + 1);
    list.Atoms[i].Coords = {0.1f * static_cast<float>(i + 1), 0.2f, 0.3f};
    rc::Set_Atom_Codes(1, "var", static_cast<int32_t>(i + 1), 0, 0, 1, 0.01f, 0, list, g);
  }
  return list;
}

}  // namespace

TEST(AtomEqual, TiesWithFactorsAndRenumbering) {
  Atom_List list = Three_Atoms();
  // The relation count may carry over from earlier tests, so the test measures its growth.
  const int32_t relations = rc::Constraint_Relations.Count;
  // Names match whatever their case. A factor belongs to the name before it and is 1 when left
  // out: -1 goes to X_Cu2 and 1 to Y_CU3.
  rc::Read_Atom_Equal("x_cu1 X_Cu2 -1 Y_CU3", list);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  EXPECT_EQ(list.Atoms[1].Coords_Code, (Vec3I{1, 4, 5}));
  EXPECT_EQ(list.Atoms[1].Coords_Multiplier[0], -1.0f);
  // X_Cu2 was 4, so removing it turns Cu3's 7 8 9 into 6 7 8. Removing Y_Cu3, by then 7, brings
  // the last code down to 7.
  EXPECT_EQ(list.Atoms[2].Coords_Code, (Vec3I{6, 1, 7}));
  EXPECT_EQ(list.Atoms[2].Coords_Multiplier[1], 1.0f);
  EXPECT_EQ(rc::Refinable_Parameters.Count, 7);
  EXPECT_EQ(rc::Constraint_Relations.Count, relations + 2);
  // A dependent numbered below the leading parameter takes its moved number.
  rc::Read_Atom_Equal("Z_Cu3 Z_Cu1 2", list);
  ASSERT_FALSE(rc::Err_Refinement_Codes);
  EXPECT_EQ(list.Atoms[0].Coords_Code[2], 6);
  EXPECT_EQ(list.Atoms[2].Coords_Code[2], 6);
  EXPECT_EQ(list.Atoms[0].Coords_Multiplier[2], 2.0f);
  EXPECT_EQ(rc::Refinable_Parameters.Name[5], "Z_Cu3");
  // An unrefined dependent is tied without removal; Bns_ ties six.
  list.Atoms[0].U_Code = {7, 0, 0, 0, 0, 0};
  // The count stood at 6 after the last tie, so it is raised to cover the code 7 put in by hand.
  rc::Refinable_Parameters.Count = 7;
  list.Atoms[0].U_Multiplier = {1, 0, 0, 0, 0, 0};
  rc::Read_Atom_Equal("B11_Cu1 Bns_Cu2 0.5", list);
  ASSERT_FALSE(rc::Err_Refinement_Codes);
  EXPECT_EQ(list.Atoms[1].U_Code, (vdl::atoms::Codes6{7, 0, 0, 0, 0, 0}));
  EXPECT_EQ(list.Atoms[1].U_Multiplier[0], 0.5f);
  EXPECT_EQ(rc::Refinable_Parameters.Count, 7);
}

TEST(AtomEqual, Refusals) {
  Atom_List list = Three_Atoms();
  // X_Cu1 loses its code so that a known name without a parameter can be tried as the leader.
  list.Atoms[0].Coords_Code = {0, 2, 3};
  std::string many = "X_Cu2";
  // The name and thirty numbers make 31 words, one above the limit.
  for (int i = 0; i < 30; ++i) many += " 1";
  const std::pair<std::string, std::string> cases[] = {
      {"X_Cu2", "EQUAL keyword needs two labels: X_Cu2"},
      {"X_Cu1 X_Cu2", "No refinable parameter was selected for X_Cu1"},
      {"Bns_Cu2 X_Cu3", "No refinable parameter was selected for Bns_Cu2"},
      {"XCu2 X_Cu3", "The name XCu2 does not fit any known code-name of Vardelo"},
      {"X_Cu9 X_Cu3", " Atom label not found for X_Cu9 X_Cu3"},
      {"Q_Cu2 X_Cu3", "Code-name not found for parameter name: Q_Cu2"},
      {"Xc_Cu2 X_Cu3", "Incompatible Code-name for parameter name: Xc_Cu2"},
      {"X_Cu2 0.5 X_Cu3", "No Vardelo code-name was found for 0.5"},
      {"X_Cu2 X_Cu8", " Atom label not found for X_Cu8"},
      {"X_Cu2 Q_Cu3", "Code-name not found for Q_Cu3"},
      {"X_Cu2 Theta_Cu3", "Incompatible Code-name for parameter name: Theta_Cu3"},
      {many, "More than 30 words in the EQUAL directive: " + many},
  };
  for (const auto& [text, message] : cases) {
    rc::Read_Atom_Equal(text, list);
    EXPECT_TRUE(rc::Err_Refinement_Codes) << text;
    EXPECT_EQ(rc::Err_Refinement_Codes_Mess, message.substr(0, 150));
  }
  // Cu3 is the dependent in several refused lines, so its unchanged codes show that they tied
  // nothing.
  EXPECT_EQ(list.Atoms[2].Coords_Code, (Vec3I{7, 8, 9}));
}
