/*
 * Checks that magnetic CIF text is read into the right group, cell, sites and moments, and that a
 * written file reads back to the same structure. The tests start from one sample, Pc222, taken as
 * it is or with a phrase replaced to give another accepted form or a faulty one. Reading works on
 * lines in memory, while the writing tests send the structure to a file in the scratch folder
 * through a numbered unit. Failures of the reader are left in the globals Err_Magnetic_Symmetry
 * and Err_Magnetic_Symmetry_Mess, so these are checked right after a read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/magnetic_structure/mcif_reader.hpp"
#include "vdl/magnetic_structure/mcif_writer.hpp"
#include "vdl/scattering_tables/form_factor_tables.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace ms = vdl::magnetic_structure;
namespace mg = vdl::magnetic;

namespace {

// The cell is an input as well as an output: when the text lacks part of the cell, the values it
// held before the read remain.
struct Read_Result {
  vdl::cell::Cell_Type cell;
  mg::Magnetic_Space_Group_Type group;
  ms::Magnetic_Atom_List atoms;
};

Read_Result Read_Text(const std::string& text) {
  Read_Result r;
  // The lines are already in memory; the name serves for messages, as in "MCIF file t" among the
  // refused cases below.
  ms::Read_Magnetic_CIF_Lines(vdl::structure_io::Text_To_File_Lines(text), "test.mcif", r.cell, r.group,
                              r.atoms);
  return r;
}

// The structure written to the file on the unit.
void Write_File(const Read_Result& in, const std::string& path, int unit) {
  // An ASSERT returns from this function only and needs it to be void. Callers therefore wrap the
  // call in ASSERT_NO_FATAL_FAILURE so that they stop too.
  ASSERT_EQ(records::Open(unit, path), records::Ok);
  ms::Write_Magnetic_CIF(unit, in.cell, in.group, in.atoms);
  // The file has to be closed before a test reads it, so that everything written has reached it
  // and the unit is free again.
  ASSERT_EQ(records::Close(unit), records::Ok);
}

// The structure written to the file of the scratch folder named and read
// back from it.
void Write_And_Read_Back(const Read_Result& in, const std::string& name, Read_Result& out) {
  // The result goes into a reference parameter because the ASSERT macros below do not compile in a
  // function that returns a value.
  const std::string path = fixture::Scratch_Dir() + "/" + name;
  ASSERT_NO_FATAL_FAILURE(Write_File(in, path, 40));
  ms::Read_Magnetic_CIF(path, out.cell, out.group, out.atoms);
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
}

// A P_C 2 2 2 structure in the two-loop form, four operations and the
// anti-centring (1/2,1/2,0).
const std::string Pc222 =
    "data_\n"
    "_magnetic_space_group_standard_setting 'yes'\n"
    "   _Parent_Space_Group.name_H-M  \"P 2 2 2\"\n"
    "_parent_space_group.IT_number\t16\n"
    "_space_group.magn_number_BNS  16.7\n"
    "_space_group.magn_name_BNS  \"P_C222\"\n"
    "_magnetic_space_group.transform_from_parent_Pp_abc  '2a,2b,c;0,0,0'\n"
    "_cell_length_a    5.0(1)\n"
    "_cell_length_b    6.0\n"
    "_cell_length_c    7.0\n"
    "_cell_angle_alpha 90\n"
    "_cell_angle_beta  90\n"
    "_cell_angle_gamma 90\n"
    "\n"
    "loop_\n"
    "_irrep_id\n"
    "_irrep_dimension\n"
    "_small_irrep_dimension\n"
    "_irrep_direction_type\n"
    "_irrep_action\n"
    "_irrep_modes_number\n"
    "mY1 2 1 (a,0) primary 3\n"
    "\n"
    "loop_\n"
    "_magnetic_propagation_vector_seq_id\n"
    "_magnetic_propagation_vector_kxkykz\n"
    "k1 [1/2 1/2 0]\n"
    "\n"
    "loop_\n"
    "_space_group_symop.magn_id\n"
    "_space_group_symop.magn_operation_xyz\n"
    "_space_group_symop.magn_operation_mxmymz\n"
    "1 x,y,z,+1 mx,my,mz\n"
    "2 -x,-y,z,+1 -mx,-my,mz\n"
    "3 -x,y,-z,+1 -mx,my,-mz\n"
    "4 x,-y,-z,+1 mx,-my,-mz\n"
    "\n"
    "loop_\n"
    "_space_group_symop.magn_centering_id\n"
    "_space_group_symop.magn_centering_xyz\n"
    "_space_group_symop.magn_centering_mxmymz\n"
    "1 x,y,z,+1 mx,my,mz\n"
    "2 x+1/2,y+1/2,z,-1 -mx,-my,-mz\n"
    "\n"
    "loop_\n"
    "_atom_site_label\n"
    "_atom_site_type_symbol\n"
    "_atom_site_fract_x\n"
    "_atom_site_fract_y\n"
    "_atom_site_fract_z\n"
    "_atom_site_U_iso_or_equiv\n"
    "Mn1 Mn2+ 0.1 0.2 0.3 0.01\n"
    "Ho1 Ho 0 0 0.25 0.02\n"
    "Fe1 Fe 0.1 0.2 0.5 0.005\n"
    "\n"
    "loop_\n"
    "_atom_site_moment_label\n"
    "_atom_site_moment_crystalaxis_x\n"
    "_atom_site_moment_crystalaxis_y\n"
    "_atom_site_moment_crystalaxis_z\n"
    "Mn1 1.5(2) 0 0\n"
    "Ho1 0 0 -2.0\n"
    "\n"
    "loop_\n"
    "_magnetic_atom_site_moment_symmetry_constraints_label\n"
    "_atom_site_magnetic_moment_symmetry_constraints_mxmymz\n"
    "Ho1 0,0,mz\n"
    "\n";

}  // namespace

TEST(Read_Magnetic_CIF, TwoLoopFormWithCentringItemsAndSites) {
  Read_Result r = Read_Text(Pc222);
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  const auto& g = r.group;
  // Tags are accepted after leading blanks, with capitals and with a tab before the value, and the
  // quotes around a value are not part of it.
  EXPECT_TRUE(g.Standard_Setting);
  EXPECT_EQ(g.Parent_Symbol, "P 2 2 2");
  EXPECT_EQ(g.Parent_Number, 16);
  EXPECT_EQ(g.BNS_Number, "16.7");
  EXPECT_EQ(g.BNS_Symbol, "P_C222");
  EXPECT_EQ(g.Transform_From_Parent, "2a,2b,c;0,0,0");
  EXPECT_TRUE(g.Magnetic_Cell_Given);
  EXPECT_FLOAT_EQ(r.cell.Cell_Lengths[1], 6.0f);
  // The figure in brackets counts in units of the last digit written, so 5.0(1) means 5.0 with an
  // uncertainty of 0.1.
  EXPECT_FLOAT_EQ(r.cell.Lengths_Sigma[0], 0.1f);
  // The volume is 5 x 6 x 7 = 210, which shows that the derived cell values were computed and not
  // just the edges stored.
  EXPECT_GT(r.cell.Direct_Volume, 209.0f);

  // Four operations combined with two centrings, the identity and the anti-centring.
  ASSERT_EQ(g.Multip, 8);
  int anti = 0;
  for (int k = 0; k < 8; ++k) {
    const auto& t = g.Sym_Ops[static_cast<std::size_t>(k)].Translation;
    // 1/2 is exact in binary, so a plain comparison finds the shifted operators.
    const bool shifted = t[0] == 0.5f && t[1] == 0.5f;
    // The sign is the product of both parts: the operations carry +1, so the -1 of the centring
    // decides it.
    EXPECT_EQ(g.Mag_Ops[static_cast<std::size_t>(k)].Time_Inversion, shifted ? -1.0f : 1.0f) << k;
    anti += shifted;
  }
  // Without this count the loop would also pass if no operator had been shifted and each carried
  // +1.
  EXPECT_EQ(anti, 4);

  ASSERT_EQ(g.Num_Irreps, 1);
  EXPECT_EQ(g.Irrep_Id[0], "mY1");
  EXPECT_EQ(g.Irrep_Dimension[0], 2);
  EXPECT_EQ(g.Small_Irrep_Dimension[0], 1);
  // The comma inside (a,0) must not split the item, or the action and the number of modes would
  // move by one column.
  EXPECT_EQ(g.Irrep_Direction_Type[0], "(a,0)");
  EXPECT_EQ(g.Irrep_Action[0], "primary");
  EXPECT_EQ(g.Irrep_Modes_Number[0], 3);
  ASSERT_EQ(g.Num_Prop_Vectors, 1);
  // The bracketed vector contains blanks but counts as one item, and its fractions are evaluated:
  // 1/2 becomes 0.5.
  EXPECT_FLOAT_EQ(g.Prop_Vectors[0][0], 0.5f);
  EXPECT_FLOAT_EQ(g.Prop_Vectors[0][2], 0.0f);

  ASSERT_EQ(r.atoms.N_Atoms, 3);
  const auto& mn = r.atoms.Atoms[0];
  EXPECT_EQ(mn.Chem_Symbol, "Mn");
  EXPECT_EQ(mn.Scatt_Symbol, "Mn2+");
  // The file gives U and the atom keeps B, which is 8 pi squared times U: 78.95683 x 0.01 =
  // 0.7895683.
  EXPECT_FLOAT_EQ(mn.Biso, 0.7895683f);
  EXPECT_EQ(mn.Multiplicity, 8);  // general position
  EXPECT_FLOAT_EQ(mn.Occ, 1.0f);
  EXPECT_FLOAT_EQ(mn.Rk[0][0], 1.5f);
  EXPECT_FLOAT_EQ(mn.Rk_Sigma[0][0], 0.2f);
  // This is not the size of the moment, which is 1.5 here. A site listed in the moment loop gets
  // 99, and Fe1, which has no row there, stays at 0.
  EXPECT_FLOAT_EQ(mn.Moment, 99.0f);
  const auto& ho = r.atoms.Atoms[1];
  EXPECT_EQ(ho.Multiplicity, 4);  // on the two-fold axis along z
  // The sample has no occupancy column, so the site counts as full and Occ becomes its
  // multiplicity over the general one, 4/8.
  EXPECT_FLOAT_EQ(ho.Occ, 0.5f);
  EXPECT_FLOAT_EQ(ho.Rk[0][2], -2.0f);
  // The constraint row is kept whole as text, with its label.
  EXPECT_EQ(ho.Info, "Ho1 0,0,mz");
  EXPECT_FLOAT_EQ(r.atoms.Atoms[2].Moment, 0.0f);

  // Form factors: Mn2+ MMN2, Ho JHO3, Fe MFE2.
  const char* ff[] = {"MMN2", "JHO3", "MFE2"};
  // Ho and Fe carry no charge in the sample and still find an entry.
  for (std::size_t i = 0; i < 3; ++i) {
    const int32_t e = r.atoms.Atoms[i].Aux_Index[0];
    // This has to stop the test: an index of 0 would turn into a huge position once 1 is taken off
    // below.
    ASSERT_GT(e, 0) << ff[i];
    EXPECT_EQ(vdl::scattering_tables::Magnetic_FF_J0[static_cast<std::size_t>(e - 1)].Symbol, ff[i]);
  }
}

TEST(Read_Magnetic_CIF, VectorsAndRepresentationsInTheirOtherForms) {
  std::string text = Pc222;
  // Replaces the first match only. If the phrase is missing, the ASSERT leaves the lambda and not
  // the test; the failure is recorded, and replace is not called with npos, which would throw.
  const auto replace = [&text](const std::string& a, const std::string& b) {
    const auto p = text.find(a);
    ASSERT_NE(p, std::string::npos) << a;
    text.replace(p, a.size(), b);
  };
  // The same vector, now given as three columns instead of one bracketed item.
  replace(
      "_magnetic_propagation_vector_kxkykz\nk1 [1/2 1/2 0]\n",
      "_magnetic_propagation_vector_kx\n_magnetic_propagation_vector_ky\n_magnetic_propagation_vector_kz\n"
      "k1 0.5 0.0 0.0\n");
  // A question mark is the CIF sign for an unknown value, so this row counts as no representation
  // rather than one with empty fields.
  replace("mY1 2 1 (a,0) primary 3\n", "? ? ? ? ? ?\n");
  // One missing edge makes the whole cell count as not given, although the text still has b = 6.0.
  replace("_cell_length_a    5.0(1)\n", "");
  Read_Result r;
  vdl::cell::Set_Crystal_Cell({3, 3, 3}, {90, 90, 90}, r.cell);
  ms::Read_Magnetic_CIF_Lines(vdl::structure_io::Text_To_File_Lines(text), "t", r.cell, r.group, r.atoms);
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  EXPECT_FLOAT_EQ(r.group.Prop_Vectors[0][0], 0.5f);
  EXPECT_EQ(r.group.Num_Irreps, 0);
  EXPECT_FALSE(r.group.Magnetic_Cell_Given);
  EXPECT_FLOAT_EQ(r.cell.Cell_Lengths[1], 3.0f);  // the cell passed in stays
}

TEST(Read_Magnetic_CIF, MalformedFilesAreRefusedWithTheirReason) {
  // Each case spoils one phrase of the sample. The time inversion has to be +1 or -1, so q and 0
  // are both refused; a factor as in -2x is no symmetry operator; and a moment row with one item
  // too many is refused instead of being cut.
  struct Case {
    std::string from, to, message;
  } cases[] = {
      {"_parent_space_group.IT_number\t16", "_parent_space_group.IT_number x",
       " Error reading the number of the parent space group"},
      {"_parent_space_group.IT_number\t16", "_parent_space_group.IT_number 600000000",
       " Error reading the number of the parent space group"},
      {"_cell_length_b    6.0", "_cell_length_b    six",
       " Error reading the magnetic unit cell parameter 'b' -> "},
      {"2 -x,-y,z,+1 -mx", "2 -x,-y,z,+q -mx", " Error reading the time inversion in line: 2 -x,-y,z,+q"},
      {"2 x+1/2,y+1/2,z,-1", "2 x+1/2,y+1/2,z,0",
       " Error reading the time inversion in line: 2 x+1/2,y+1/2,z,0"},
      {"3 -x,y,-z,+1", "3 -2x,y,-z,+1", " Error reading the symmetry operator in line: 3 -2x,y,-z,+1"},
      // A centring carries no rotation.
      {"2 x+1/2,y+1/2,z,-1", "2 -x+1/2,y+1/2,z,-1",
       " Error reading the symmetry operator in line: 2 -x+1/2,y+1/2,z,-1"},
      {"_space_group_symop.magn_operation_xyz", "_other_tag",
       " Error reading the _space_group_symop.magn_operation"},
      {"_atom_site_fract_y\n", "", " Error reading the asymmetric unit of magnetic atoms"},
      {"Ho1 0 0 -2.0", "Ho1 0 0 -2.0 7", " Error reading magnetic moment #   2 -> 4 items expected"},
      {"Mn1 Mn2+ 0.1 0.2", "Mn1 Mn2+ 0.1 y", " Error reading the coordinates of magnetic atom #   1"},
      // A comma never separates in a CIF.
      {"Mn1 Mn2+ 0.1 0.2", "Mn1 Mn2+ 0,1 0.2", " Error reading the coordinates of magnetic atom #   1"},
      {"_cell_length_b    6.0", "_cell_length_b    6,0",
       " Error reading the magnetic unit cell parameter 'b' -> 6,0 is not a number"},
      {"_space_group_symop.magn_id", "_nothing_here",
       " No symmetry operators have been provided in the MCIF file t"},
      {"_magnetic_propagation_vector_kxkykz", "kz", " Error reading the propagation vector loop"},
  };
  for (const Case& c : cases) {
    // Each case starts from an untouched copy, so the faults do not add up.
    std::string text = Pc222;
    const auto p = text.find(c.from);
    ASSERT_NE(p, std::string::npos) << c.from;
    text.replace(p, c.from.size(), c.to);
    Read_Result r;
    ms::Read_Magnetic_CIF_Lines(vdl::structure_io::Text_To_File_Lines(text), "t", r.cell, r.group, r.atoms);
    EXPECT_TRUE(mg::Err_Magnetic_Symmetry) << c.from;
    // The expected text is compared as a beginning, because some messages go on with a reason or
    // with the rest of the line.
    EXPECT_EQ(mg::Err_Magnetic_Symmetry_Mess.substr(0, c.message.size()), c.message) << c.from;
  }
  // A missing file reads as one without operators.
  Read_Result r;
  ms::Read_Magnetic_CIF(fixture::Scratch_Dir() + "/absent.mcif", r.cell, r.group, r.atoms);
  EXPECT_NE(mg::Err_Magnetic_Symmetry_Mess.find("No symmetry operators"), std::string::npos);
}

// A file written and read back keeps its group, cell, sites and moments.
TEST(Write_Magnetic_CIF, WrittenFileReadsBackToTheSameStructure) {
  const Read_Result in = Read_Text(Pc222);
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  Read_Result out;
  ASSERT_NO_FATAL_FAILURE(Write_And_Read_Back(in, "round_trip.mcif", out));
  EXPECT_EQ(out.group.Multip, in.group.Multip);
  for (std::size_t k = 0; k < static_cast<std::size_t>(in.group.Multip); ++k) {
    // Operators are compared at the same index, so their order has to survive the trip and not
    // just the set of them.
    EXPECT_EQ(out.group.Sym_Op_Texts[k], in.group.Sym_Op_Texts[k]);
    EXPECT_EQ(out.group.Mag_Ops[k].Rotation, in.group.Mag_Ops[k].Rotation);
    EXPECT_EQ(out.group.Mag_Ops[k].Time_Inversion, in.group.Mag_Ops[k].Time_Inversion);
  }
  EXPECT_EQ(out.group.Parent_Symbol, in.group.Parent_Symbol);
  EXPECT_EQ(out.group.BNS_Symbol, in.group.BNS_Symbol);
  EXPECT_EQ(out.group.Irrep_Action, in.group.Irrep_Action);
  EXPECT_EQ(out.group.Irrep_Modes_Number, in.group.Irrep_Modes_Number);
  EXPECT_EQ(out.group.Prop_Vectors, in.group.Prop_Vectors);
  // This holds only if the loop of moment constraints was written too.
  EXPECT_TRUE(out.group.Moment_Constraints_Given);
  EXPECT_EQ(out.cell.Cell_Lengths, in.cell.Cell_Lengths);
  EXPECT_EQ(out.cell.Lengths_Sigma, in.cell.Lengths_Sigma);
  ASSERT_EQ(out.atoms.N_Atoms, in.atoms.N_Atoms);
  for (std::size_t i = 0; i < in.atoms.Atoms.size(); ++i) {
    const auto& a = in.atoms.Atoms[i];
    const auto& b = out.atoms.Atoms[i];
    EXPECT_EQ(b.Label, a.Label);
    EXPECT_EQ(b.Coords, a.Coords);
    EXPECT_EQ(b.Multiplicity, a.Multiplicity);
    // The file holds the occupancy relative to a full site, so the multiplicity is needed to get
    // Occ back: for Ho1, 1 x 4/8 = 0.5.
    EXPECT_FLOAT_EQ(b.Occ, a.Occ);
    // B is divided by 8 pi squared for writing and multiplied again on reading, which leaves a
    // rounding difference. The U values of the sample fit into the five decimals written.
    EXPECT_NEAR(b.Biso, a.Biso, 1e-4f);
    EXPECT_EQ(b.Rk[0], a.Rk[0]);
    EXPECT_EQ(b.Rk_Sigma[0], a.Rk_Sigma[0]);
    EXPECT_EQ(b.Moment, a.Moment);
    EXPECT_EQ(b.Aux_Index[0], a.Aux_Index[0]);
  }
}

// Values wider than their fields (a coordinate or a moment of six digits
// before the point) keep a blank after them instead of being cut or
// joining the next value; a propagation vector too large for fractions is
// written as decimals, and a count too long for its columns whole.
TEST(Write_Magnetic_CIF, ValuesWiderThanTheirFieldsReadBack) {
  std::string text = Pc222;
  // The first pair names its type so that the compiler can deduce the list; the others follow from
  // it.
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"Mn1 Mn2+ 0.1 0.2", "Mn1 Mn2+ 150001.5 -0.2"},
        {"Mn1 1.5(2) 0 0", "Mn1 123456.5 -2.5(1) 0"},
        {"k1 [1/2 1/2 0]", "k1 [1/2 1/2 82442113]"},
        {"mY1 2 1 (a,0) primary 3", "mY1 1234 5678 (a,0) primary 82442113\nmY2 2 1 (a,0) primary 4321"}}) {
    ASSERT_NE(text.find(from), std::string::npos) << from;
    text.replace(text.find(from), from.size(), to);
  }
  Read_Result in = Read_Text(text);
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  ASSERT_EQ(in.atoms.Atoms.size(), 3u);
  // Set by hand, since the sample has no multiplicity column and the reader works the value out.
  // The written file does have one, and the check below shows that its value is taken instead of
  // the computed 8.
  in.atoms.Atoms[2].Multiplicity = 50000000;
  Read_Result out;
  ASSERT_NO_FATAL_FAILURE(Write_And_Read_Back(in, "wide_values.mcif", out));
  ASSERT_EQ(out.atoms.N_Atoms, in.atoms.N_Atoms);
  // A float near 150001 moves in steps of 1/64, so 150001.5 is held exactly and can be compared
  // without a tolerance.
  EXPECT_EQ(out.atoms.Atoms[0].Coords, in.atoms.Atoms[0].Coords);
  EXPECT_EQ(out.atoms.Atoms[0].Rk[0], in.atoms.Atoms[0].Rk[0]);
  EXPECT_EQ(out.atoms.Atoms[0].Rk_Sigma[0], in.atoms.Atoms[0].Rk_Sigma[0]);
  EXPECT_EQ(out.atoms.Atoms[2].Multiplicity, 50000000);
  ASSERT_EQ(out.group.Num_Prop_Vectors, 1);
  // A float near 82442113 moves in steps of 8 and cannot hold that number, so the comparison is
  // with the vector as read and not with the number in the text.
  EXPECT_EQ(out.group.Prop_Vectors[0], in.group.Prop_Vectors[0]);
  ASSERT_EQ(out.group.Num_Irreps, 2);
  // If the blank between the two dimensions were lost, they would read back as the single item
  // 12345678.
  EXPECT_EQ(out.group.Irrep_Dimension[0], 1234);
  EXPECT_EQ(out.group.Small_Irrep_Dimension[0], 5678);
  EXPECT_EQ(out.group.Irrep_Modes_Number[0], 82442113);
  EXPECT_EQ(out.group.Irrep_Modes_Number[1], 4321);
}

// An operator read with whole cells in its translation keeps only the part
// within the cell, so its written text reads back to the same operator.
TEST(Write_Magnetic_CIF, TranslationsOfWholeCellsAreDropped) {
  std::string text = Pc222;
  const std::string op = "4 x,-y,-z,+1 mx,-my,-mz\n";
  ASSERT_NE(text.find(op), std::string::npos);
  text.replace(text.find(op), op.size(), "4 x+1111111111,-y+3,-z+5/2,+1 mx,-my,-mz\n");
  const Read_Result in = Read_Text(text);
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  // Index 3 is operation 4 with the identity centring. Of 5/2 two whole cells are dropped and 1/2
  // stays; 3 and 1111111111 are whole and leave 0.
  const auto& t = in.group.Sym_Ops[3].Translation;
  EXPECT_EQ(t[0], 0.0f);
  EXPECT_EQ(t[1], 0.0f);
  EXPECT_EQ(t[2], 0.5f);
  Read_Result out;
  ASSERT_NO_FATAL_FAILURE(Write_And_Read_Back(in, "whole_cells.mcif", out));
  ASSERT_EQ(out.group.Multip, in.group.Multip);
  for (std::size_t k = 0; k < static_cast<std::size_t>(in.group.Multip); ++k)
    EXPECT_EQ(out.group.Sym_Ops[k].Translation, in.group.Sym_Ops[k].Translation) << k;
}

// The layout of the written lines that readers depend on.
TEST(Write_Magnetic_CIF, RowsOfTheOperatorSiteAndMomentLoops) {
  Read_Result in = Read_Text(Pc222);
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  // Ten characters, more than the label column takes; the rows below show it cut to six.
  in.atoms.Atoms[0].Label = "Mn1abcdefg";
  in.atoms.Atoms[2].Multiplicity = 0;  // written as stored, not divided by zero
  in.atoms.Atoms[2].Occ = 0.25f;
  // Setting the count is enough, although the data of the representation is still stored: the
  // writer then puts a row of question marks, which reads back as no representation.
  in.group.Num_Irreps = 0;
  // An empty number makes the writer leave out its tag, as the bns check below confirms.
  in.group.BNS_Number.clear();
  in.atoms.Atoms[0].Coords[0] = -0.1f;  // a negative x after a four-character species
  const std::string path = fixture::Scratch_Dir() + "/rows.mcif";
  ASSERT_NO_FATAL_FAILURE(Write_File(in, path, 41));
  vdl::structure_io::File_Lines f;
  vdl::structure_io::Read_File_Lines(path, f);
  // Whole lines are compared, so column positions and trailing blanks count.
  const auto has = [&f](const std::string& s) {
    for (const auto& l : f.Lines)
      if (l == s) return true;
    return false;
  };
  EXPECT_EQ(f.Lines[1], "#  Magnetic CIF file generated by Vardelo");
  EXPECT_TRUE(has("_parent_space_group.name_H-M  \"P 2 2 2\""));
  EXPECT_TRUE(has("_parent_space_group.IT_number   16"));
  EXPECT_TRUE(has(" ?  ?  ?  ?  ?  ?"));
  // The uncertainty is written with two digits: 0.1 is 10 units of the second decimal, so 5.0(1)
  // comes out as 5.00(10).
  EXPECT_TRUE(has("_cell_length_a     5.00(10)"));
  EXPECT_TRUE(has("k1  '1/2,1/2,0'"));
  EXPECT_TRUE(has("  1 x,y,z,+1 mx,my,mz"));
  EXPECT_TRUE(has("Mn1abc Mn2+ -0.10000      0.20000      0.30000      0.01000    1.00000      8 ."));
  // The label is cut to the same length as in the site loop, or the row would no longer name its
  // atom. Components without an uncertainty are written as plain decimals.
  EXPECT_TRUE(has("Mn1abc   1.5(2)      0.00000     0.00000"));
  bool bns = false, fe = false;
  for (const auto& l : f.Lines) {
    bns = bns || l.find("magn_number_BNS") != std::string::npos;
    // With a multiplicity of 0 the occupancy cannot be scaled, so the stored 0.25 appears
    // unchanged.
    fe = fe || l == "Fe1     Fe   0.10000      0.20000      0.50000      0.00500    0.25000      0 .";
  }
  EXPECT_FALSE(bns);
  EXPECT_TRUE(fe);
  // The long label comes back cut, with its moment.
  Read_Result back;
  ms::Read_Magnetic_CIF(path, back.cell, back.group, back.atoms);
  ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
  EXPECT_EQ(back.atoms.Atoms[0].Label, "Mn1abc");
  EXPECT_EQ(back.atoms.Atoms[0].Scatt_Symbol, "Mn2+");
  EXPECT_FLOAT_EQ(back.atoms.Atoms[0].Coords[0], -0.1f);
  EXPECT_FLOAT_EQ(back.atoms.Atoms[0].Rk[0][0], 1.5f);
  EXPECT_FLOAT_EQ(back.atoms.Atoms[0].Moment, 99.0f);
}
