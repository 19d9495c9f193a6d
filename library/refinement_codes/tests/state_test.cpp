/*
 * Exercises the global parameter vectors, the sizing of the restraint lists and the removal of
 * parameters from atoms. Parameters are numbered from 1, and a code stored in an atom is such a
 * number. Deleting one therefore has to close the gap in the vectors and lower the higher codes in
 * the atoms together. Reset_Parameters() starts each test that uses the vectors, because their
 * count and the error state carry over from one test to the next.
 */
#include "vdl/refinement_codes/state.hpp"

#include <gtest/gtest.h>

#include "vdl/refinement_codes/removal.hpp"

namespace rc = vdl::refinement_codes;
using vdl::structure_io::File_Lines;

namespace {

File_Lines Lines(std::vector<std::string> lines) {
  File_Lines f;
  f.N_Lines = static_cast<int32_t>(lines.size());
  f.Lines = std::move(lines);
  return f;
}

// The count is zeroed by hand because allocation keeps it; otherwise new parameters would be
// numbered after those of an earlier test.
void Reset_Parameters(int32_t capacity) {
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(capacity);
  rc::Init_Err_Refinement_Codes();
}

}  // namespace

TEST(RefinableVectors, AllocationKeepsCountAndReleaseAtZero) {
  Reset_Parameters(4);
  ASSERT_EQ(rc::Add_Refinable_Parameter(0.25f, "X_", "Cu1", {0, 1, 0.01f}, 0, 1), 1);
  // Capacity 0 releases the vectors but not the count, which then stands at 1 with no storage
  // behind it. Code that reads entries up to the count must not run in that state.
  rc::Allocate_Refinable_Vectors(0);
  EXPECT_EQ(rc::Refinable_Parameters.Capacity, 0);
  EXPECT_TRUE(rc::Refinable_Parameters.Value.empty());
  EXPECT_EQ(rc::Refinable_Parameters.Count, 1);
  rc::Allocate_Refinable_Vectors(3);
  EXPECT_EQ(rc::Refinable_Parameters.Capacity, 3);
  // Allocating again gives blank entries: the 0.25 and the name from before are gone although the
  // count still says 1.
  EXPECT_EQ(rc::Refinable_Parameters.Value[0], 0.0f);
  EXPECT_EQ(rc::Refinable_Parameters.Name[0], "");
  EXPECT_EQ(rc::Refinable_Parameters.Count, 1);
}

TEST(RefinableVectors, AddNamesAndRefusesPastCapacity) {
  Reset_Parameters(2);
  // Blanks around the label and after the prefix are dropped before the two are joined.
  EXPECT_EQ(rc::Add_Refinable_Parameter(0.5f, "Occ_  ", " O2 ", {0, 1, 0.1f}, 1, 3), 1);
  EXPECT_EQ(rc::Add_Refinable_Parameter(0.5f, "Theta_", "AVeryLongMoleculeLabel", {0, 1, 0.1f}, 0, -1), 2);
  EXPECT_EQ(rc::Refinable_Parameters.Name[0], "Occ_O2");
  // Names are cut to 20 characters: the 6 of "Theta_" leave room for 14 of the label.
  EXPECT_EQ(rc::Refinable_Parameters.Name[1], "Theta_AVeryLongMolec");
  EXPECT_EQ(rc::Refinable_Parameters.Owner_Index[1], -1);
  EXPECT_FALSE(rc::Err_Refinement_Codes);
  // A return of 0 means refused, as real parameter numbers start at 1. The count stays at 2.
  EXPECT_EQ(rc::Add_Refinable_Parameter(0.5f, "B_", "O3", {0, 1, 0.1f}, 0, 4), 0);
  EXPECT_TRUE(rc::Err_Refinement_Codes);
  EXPECT_EQ(rc::Refinable_Parameters.Count, 2);
}

TEST(RefinableVectors, DeleteMovesEntriesButNotShiftAndSigma) {
  Reset_Parameters(6);
  // Every field carries the number of its parameter, so a field that fails to move shows up:
  // parameter 3 has value 3, bounds -3 and 3, owner 13, shift 103 and sigma 203.
  for (int i = 1; i <= 5; ++i) {
    rc::Add_Refinable_Parameter(static_cast<float>(i), "X_", "A" + std::to_string(i),
                                {static_cast<float>(-i), static_cast<float>(i), 0.1f}, i, 10 + i);
    rc::Refinable_Parameters.Shift[static_cast<std::size_t>(i - 1)] = static_cast<float>(100 + i);
    rc::Refinable_Parameters.Sigma[static_cast<std::size_t>(i - 1)] = static_cast<float>(200 + i);
  }
  rc::Delete_Refinable_Parameter(2);
  const auto& p = rc::Refinable_Parameters;
  ASSERT_EQ(p.Count, 4);
  // After parameter 2 is gone, index 1 holds the old parameter 3 with value 3 and owner 13, while
  // its shift is still 102 and its sigma 202, those of the deleted one.
  for (std::size_t i = 1; i < 4; ++i) {
    const float v = static_cast<float>(i + 2);
    EXPECT_EQ(p.Value[i], v);
    EXPECT_EQ(p.Name[i], "X_A" + std::to_string(i + 2));
    EXPECT_EQ(p.Bounds[i][0], -v);
    EXPECT_EQ(p.Boundary_Condition[i], static_cast<int32_t>(i + 2));
    EXPECT_EQ(p.Owner_Index[i], static_cast<int32_t>(12 + i));
    EXPECT_EQ(p.Shift[i], static_cast<float>(101 + i));
    EXPECT_EQ(p.Sigma[i], static_cast<float>(201 + i));
  }
  // The place freed at the end is blanked, so no old entry remains past the count.
  EXPECT_EQ(p.Value[4], 0.0f);
  EXPECT_EQ(p.Name[4], "");
  EXPECT_EQ(p.Owner_Index[4], 0);
  rc::Delete_Refinable_Parameter(4);  // the last: only cleared
  EXPECT_EQ(p.Count, 3);
  EXPECT_EQ(p.Name[2], "X_A4");
  rc::Delete_Refinable_Parameter(7);  // out of range: nothing
  rc::Delete_Refinable_Parameter(0);
  EXPECT_EQ(p.Count, 3);
}

TEST(Restraints, CountsOfAnnouncedRestraints) {
  // Words after the keyword and the restraints they announce.
  struct Case {
    std::string keyword;
    int words;
    int expected;
  };
  // The first word is the value, and the rest is divided by the atoms per restraint, rounding
  // down: DFIX with 5 words gives (5 - 1) / 2 = 2. An optional sigma is thus absorbed as a
  // remainder, as with 4 words, where 3 / 2 gives 1.
  const Case cases[] = {{"DFIX", 0, 0}, {"DFIX", 1, 0}, {"DFIX", 2, 0}, {"DFIX", 3, 1}, {"DFIX", 4, 1},
                        {"DFIX", 5, 2}, {"DFIX", 6, 2}, {"AFIX", 4, 1}, {"AFIX", 5, 1}, {"AFIX", 7, 2},
                        {"AFIX", 8, 2}, {"TFIX", 5, 1}, {"TFIX", 6, 1}, {"TFIX", 9, 2}, {"TFIX", 10, 2}};
  for (const auto& c : cases) {
    std::string line = c.keyword;
    for (int i = 0; i < c.words; ++i) line += " w" + std::to_string(i);
    rc::Allocate_Restraints(Lines({line}));
    const std::size_t got = c.keyword == "DFIX"   ? rc::Distance_Restraints.Items.size()
                            : c.keyword == "AFIX" ? rc::Angle_Restraints.Items.size()
                                                  : rc::Torsion_Restraints.Items.size();
    EXPECT_EQ(got, static_cast<std::size_t>(c.expected)) << line;
  }
  // Case, leading blanks, a longer first word and a comment mark counted as a word.
  rc::Allocate_Restraints(
      Lines({"   dfix 1.5 0.01 Cu1 O1 ! two more", "DFIXES 1.5 A B", "afi 1 2 3", "tfix 120 A B C D"}));
  // The first line has 7 words after the keyword and gives 3, the DFIXES line has 3 and gives 1.
  // Only the first four letters of a keyword count, so "afi" announces nothing.
  EXPECT_EQ(rc::Distance_Restraints.Items.size(), 4u);
  EXPECT_EQ(rc::Distance_Restraints.Count, 0);
  EXPECT_TRUE(rc::Angle_Restraints.Items.empty());
  ASSERT_EQ(rc::Torsion_Restraints.Items.size(), 1u);
  EXPECT_EQ(rc::Torsion_Restraints.Items[0].Obs, 0.0f);
  EXPECT_EQ(rc::Torsion_Restraints.Items[0].Sym_Codes[2], "");
  // Lines without directives release the lists sized by the call before.
  rc::Allocate_Restraints(Lines({"title", "atom Cu1 Cu 0 0 0"}));
  EXPECT_TRUE(rc::Distance_Restraints.Items.empty());
  EXPECT_TRUE(rc::Torsion_Restraints.Items.empty());
}

TEST(Restraints, CountsPerBlock) {
  const std::vector<File_Lines> blocks = {Lines({"DFIX 2.0 A B", "AFIX 109 A B C", "dfix 2.1 0.1 A C"}),
                                          Lines({"TFIX 180 A B C D", "end"})};
  // Filled with 9 so that an entry left unwritten would show. The angle array is one longer than
  // the blocks, and its spare entry is expected to become 0.
  std::vector<int32_t> d(2, 9), a(3, 9), t(2, 9);
  rc::Allocate_Restraints_From_Counts(blocks, d, a, t);
  EXPECT_EQ(d, (std::vector<int32_t>{2, 0}));
  EXPECT_EQ(a, (std::vector<int32_t>{1, 0, 0}));
  EXPECT_EQ(t, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(rc::Distance_Restraints.Items.size(), 2u);
  EXPECT_EQ(rc::Angle_Restraints.Items.size(), 1u);
  EXPECT_EQ(rc::Torsion_Restraints.Items.size(), 1u);
  // Short AFIX and TFIX arrays are written only as far as they reach.
  std::vector<int32_t> d2(2), a2(1), t2;
  rc::Allocate_Restraints_From_Counts(blocks, d2, a2, t2);
  EXPECT_EQ(a2[0], 1);
  // The torsion of the second block has no entry to be counted in, yet the list still gets room
  // for it.
  EXPECT_EQ(rc::Torsion_Restraints.Items.size(), 1u);
}

TEST(Removal, AtomListCodesRenumbered) {
  Reset_Parameters(8);
  vdl::atoms::Atom_List list;
  vdl::atoms::Allocate_Atom_List(2, list);
  for (int i = 0; i < 5; ++i) rc::Add_Refinable_Parameter(0.1f, "X_", "A", {0, 1, 0}, 0, 1);
  auto& a = list.Atoms[0];
  auto& b = list.Atoms[1];
  a.Coords_Code = {1, 2, 2};  // y and z tied
  a.Coords_Multiplier = {1, 1, -1};
  b.Occ_Code = 3;
  b.U_Code = {4, 4, 5, 0, 0, 0};
  // Removing 2 clears y and z together with their multipliers, since both hold that code. Higher
  // codes drop by one: 3 becomes 2, and the tied 4, 4, 5 become 3, 3, 4.
  rc::Delete_Atom_Parameter(2, list);
  EXPECT_EQ(a.Coords_Code, (vdl::atoms::Vec3I{1, 0, 0}));
  EXPECT_EQ(a.Coords_Multiplier[2], 0.0f);
  EXPECT_EQ(b.Occ_Code, 2);
  EXPECT_EQ(b.U_Code, (vdl::atoms::Codes6{3, 3, 4, 0, 0, 0}));
  EXPECT_EQ(rc::Refinable_Parameters.Count, 4);
  rc::Delete_Atom_Parameter(7, list);  // held by no code: nothing removed
  EXPECT_EQ(rc::Refinable_Parameters.Count, 4);
}

TEST(Removal, MagneticAtomsOfDifferentSetCounts) {
  Reset_Parameters(8);
  for (int i = 0; i < 6; ++i) rc::Add_Refinable_Parameter(0.1f, "Rx_", "M", {0, 1, 0}, 0, 1);
  vdl::atoms::Magnetic_Atom_List list;
  vdl::atoms::Allocate_Magnetic_Atom_List(2, list);
  auto& a = list.Atoms[0];
  auto& b = list.Atoms[1];
  a.N_Kvec = 1;
  a.Rk_Code[0] = {1, 3, 0};
  a.Rk_Multiplier[0] = {1, 1, 0};
  a.Rk_Code[1] = {6, 6, 6};  // beyond N_Kvec: not touched
  b.N_Kvec = 2;
  b.Ik_Code[1] = {3, 4, 0};
  b.Mphask_Code[1] = 5;
  b.Basis_Coef_Code[1][11] = 6;
  // Parameter 3 is held by both atoms and must be cleared in each. The codes above it fall by one
  // in the phase and basis coefficients too, so 5 becomes 4 and 6 becomes 5.
  rc::Delete_Magnetic_Atom_Parameter(3, list);
  EXPECT_EQ(a.Rk_Code[0], (vdl::atoms::Vec3I{1, 0, 0}));
  EXPECT_EQ(a.Rk_Multiplier[0][1], 0.0f);
  EXPECT_EQ(a.Rk_Code[1], (vdl::atoms::Vec3I{6, 6, 6}));
  EXPECT_EQ(b.Ik_Code[1], (vdl::atoms::Vec3I{0, 3, 0}));
  EXPECT_EQ(b.Mphask_Code[1], 4);
  EXPECT_EQ(b.Basis_Coef_Code[1][11], 5);
  EXPECT_EQ(rc::Refinable_Parameters.Count, 5);
}
