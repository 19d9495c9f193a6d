#include "vdl/structure_io/cif_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "readings.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/structure_io/cif_items.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace vdl::structure_io;
using vdl::atoms::Atom_List;
using vdl::cell::Cell_Type;
using vdl::symmetry::Space_Group;
using namespace structure_io_tests;

Reading Read(const std::string& file, int block) {
  File_Lines f;
  Init_Err_Formats();
  Read_File_Lines(std::string(QS_TEST_DATA) + "/cif/" + file, f);
  EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
  Reading r;
  Read_Cif_Structure(f.Lines, f.N_Lines, r.cell, r.group, r.atoms, std::nullopt, block);
  return r;
}

// Every real, written and hostile CIF reads to the cell, operators and atoms
// that gemmi and cctbx read from it (or from the file it was made from).
TEST(CifStructure, ReadsAsTheOraclesRead) {
  const std::vector<Expected_Block> blocks = Load_Readings("cif_readings.txt");
  ASSERT_GE(blocks.size(), 30u);
  for (const auto& e : blocks) {
    SCOPED_TRACE(e.file + " block " + std::to_string(e.block));
    const Reading r = Read(e.file, e.block);
    Expect_Reading(e, r);
  }
}

// cctbx writes the dotted names of DDLm (_cell.length_a,
// _space_group_symop.operation_xyz, _atom_site.fract_x): the same items as
// the underscore names. A setting it names by a Hall symbol with a change
// of basis ('-P 2ybc (x,y,z-1/4)') reads from that symbol alone too.
TEST(CifStructure, DottedNamesAndHallChangesOfBasisAsCctbxWritesThem) {
  const std::vector<Expected_Block> blocks = Load_Readings("cif_ddlm_readings.txt");
  ASSERT_GE(blocks.size(), 20u);
  for (const auto& e : blocks) {
    SCOPED_TRACE(e.file);
    Expect_Reading(e, Read(e.file, e.block));
  }
}

// Each block of a readings file with its multiplicities and setting reads
// as expected; the group is a setting of the table.
void Expect_Blocks_With_Sites(const std::string& readings, std::size_t count) {
  const std::vector<Expected_Block> blocks = Load_Readings(readings);
  ASSERT_EQ(blocks.size(), count);
  // The multiplicities and the setting of each block, in file order.
  std::vector<std::map<std::string, int>> multiplicity(blocks.size());
  std::vector<std::string> setting(blocks.size());
  std::ifstream in(std::string(QS_TEST_DATA) + "/" + readings);
  int k = -1;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string key, label;
    w >> key;
    if (key == "file") ++k;
    if (key == "multiplicity" && k >= 0) w >> label >> multiplicity[static_cast<std::size_t>(k)][label];
    if (key == "setting" && k >= 0) setting[static_cast<std::size_t>(k)] = line.substr(8);
  }
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const Expected_Block& e = blocks[b];
    SCOPED_TRACE("block " + std::to_string(e.block) + " " + setting[b]);
    const Reading r = Read(e.file, e.block);
    Expect_Reading(e, r);
    for (const auto& a : r.atoms.Atoms) EXPECT_EQ(a.Multiplicity, multiplicity[b][a.Label]) << a.Label;
    EXPECT_NE(vdl::Used(r.group.HM_Symbol), "unknown");
  }
}

// Writers that shorten the H-M symbol of a setting ("F d -3 m" for origin
// choice 1, "R -3 m" on rhombohedral axes) list the setting's operators:
// the list decides, the atoms keep their sites (the special one has the
// multiplicity of that setting) and the group is a setting of the table. Both
// origins and both axes of every such group, in three writers' styles.
TEST(CifStructure, ListedOperatorsDecideTheSetting) {
  Expect_Blocks_With_Sites("cif_setting_readings.txt", 80u);
}

// The old notation of the cubic groups ("F d 3 m" with the operators of
// origin choice 1, centring written out or not; old symbols alone) reads
// as gemmi reads it.
TEST(CifStructure, OldCubicNotationReadsAsGemmiReadsIt) {
  Expect_Blocks_With_Sites("cif_old_notation_readings.txt", 21u);
}

Reading Read_Text(const std::string& text, int block = 1) {
  const File_Lines f = Text_To_File_Lines(text);
  Init_Err_Formats();
  Reading r;
  Read_Cif_Structure(f.Lines, f.N_Lines, r.cell, r.group, r.atoms, std::nullopt, block);
  return r;
}

std::string Block(const std::string& name, const std::string& symmetry, const std::string& atoms) {
  return "data_" + name + "\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta 100\n" +
         symmetry + atoms;
}

// The angles a group of lower symmetry than the monoclinic of b leaves free.
const std::string Other_Angles = "_cell_angle_alpha 90\n_cell_angle_gamma 90\n";

const std::string Ops_Loop = "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, y, -z'\n'-x, -y, -z'\n";
const std::string One_Atom =
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
    "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_occupancy\nFe1 Fe3+ 0.1 0.2 0.3 0.0125 1.0\n";

TEST(CifStructure, BlocksAndPhaseNumbers) {
  const std::string two = "data_global\n_journal_year 2000\n" +
                          Block("quartz", "_symmetry_space_group_name_H-M 'P 2'\n", One_Atom) +
                          Block("second", Other_Angles + "_symmetry_space_group_name_H-M 'P -1'\n", One_Atom);
  Reading r = Read_Text(two, 1);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(r.group.General_Multiplicity, 2);
  EXPECT_EQ(r.group.Operators[1].Rotation[1][1], 1);  // the 2-fold along b of block 1
  r = Read_Text(two, 2);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(r.group.Operators[1].Rotation[1][1], -1);  // the inversion of block 2
  r = Read_Text(two, 3);
  EXPECT_EQ(Err_Formats_Mess, " => _cell_length_a is missing: the cell is unknown");
  r = Read_Text(
      "_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 80\n_cell_angle_beta 85\n"
      "_cell_angle_gamma 95\n_symmetry_space_group_name_H-M 'P 1'\n" +
      One_Atom);
  EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_FLOAT_EQ(r.cell.Cell_Lengths[0], 5.0f);
  std::string many;
  for (int k = 0; k < 250; ++k) many += "data_b" + std::to_string(k) + "\n";
  Read_Text(many);
  EXPECT_EQ(Err_Formats_Mess, " => Too many phases in this file");
}

TEST(CifStructure, GroupFromSymbolHallOrOperators) {
  // Operators without a symbol are generators.
  Reading r = Read_Text(Block("a", Ops_Loop, One_Atom));
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(r.group.General_Multiplicity, 4);
  EXPECT_EQ(r.atoms.Atoms[0].Multiplicity, 4);
  // A symbol the builder does not know gives way to the Hall symbol; one
  // that is no H-M symbol at all is refused.
  const std::string hall_item = "_symmetry_space_group_name_Hall '-P 2ybc'\n";
  r = Read_Text(Block("a", "_symmetry_space_group_name_H-M 'P2_1/c'\n" + hall_item, One_Atom));
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(r.group.General_Multiplicity, 4);
  const struct {
    std::string hm, why;
  } not_symbols[] = {{"Q 99", "'99' is no axis of a space-group symbol"},
                     {"P 1,5/c", "'1,5/c' is no axis of a space-group symbol"},
                     {"P 21/c 1 abc", "'abc' is no axis of a space-group symbol"},
                     {"P 2 1e39", "'1e39' is no axis of a space-group symbol"},
                     {"P21/c1abc", "is no space-group symbol"}};
  for (const auto& [hm, why] : not_symbols) {
    SCOPED_TRACE(hm);
    Read_Text(Block("a", "_symmetry_space_group_name_H-M '" + hm + "'\n" + hall_item, One_Atom));
    EXPECT_EQ(Err_Formats_Mess.rfind(" => line 6: _symmetry_space_group_name_H-M '" + hm + "'", 0), 0u)
        << Err_Formats_Mess;
    EXPECT_NE(Err_Formats_Mess.find(why), std::string::npos) << Err_Formats_Mess;
  }
  // A Hall symbol that reads as an H-M symbol too is a Hall symbol: P 2
  // has its 2-fold along c, where the H-M symbol P 2 has it along b.
  for (const char* hall : {"P 2", "A 2", "I 2"}) {
    SCOPED_TRACE(hall);
    r = Read_Text(Block("a", Other_Angles + "_symmetry_space_group_name_Hall '" + hall + "'\n", One_Atom));
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    ASSERT_EQ(r.group.Num_Reduced_Ops, 2);
    EXPECT_EQ(r.group.Operators[1].Rotation[2][2], 1);
    EXPECT_EQ(r.group.Operators[1].Rotation[1][1], -1);
  }
  // The same group from a symbol and from a list of other operators of
  // it (translations other by a lattice vector) keeps the symbol's group.
  r = Read_Text(Block("a",
                      "_symmetry_space_group_name_H-M 'P 21/c'\nloop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n"
                      "'-x,-y,-z'\n'-x,1/2+y,-1/2-z'\n'x+1,-1/2-y,1/2+z'\n",
                      One_Atom));
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(vdl::Used(r.group.HM_Symbol), "P 21/c");
  r = Read_Text(Block("a", "", One_Atom));
  EXPECT_EQ(Err_Formats_Mess, " => No Space Group/No Symmetry information in this file");
  ASSERT_EQ(r.atoms.N_Atoms, 1);
  EXPECT_FLOAT_EQ(r.atoms.Atoms[0].Occ, 1.0f);
  EXPECT_EQ(r.group.General_Multiplicity, 0);
  std::string ops = "loop_\n_symmetry_equiv_pos_as_xyz\n";
  for (int k = 0; k < 193; ++k) ops += "x,y,z+" + std::to_string(k) + "/193\n";
  Read_Text(Block("a", ops, One_Atom));
  EXPECT_EQ(Err_Formats_Mess, " => line 200: Too many symmetry operators in this file (more than 192)");
}

// A symbol that names its setting after a colon, as cctbx and gemmi write
// it (a blank before the colon or none, compact), is the group of that
// setting: the builder reads it.
TEST(CifStructure, ASymbolThatNamesItsSettingIsThatSetting) {
  const struct {
    std::string hm, cell, hall;
  } cases[] = {
      {"F d -3 m :2", "10 10 10 90 90 90", "-F 4vw 2vw 3"},
      {"F d -3 m:2", "10 10 10 90 90 90", "-F 4vw 2vw 3"},
      {"Fd-3m:2", "10 10 10 90 90 90", "-F 4vw 2vw 3"},
      {"F d -3 m :1", "10 10 10 90 90 90", "F 4d 2 3 -1d"},
      {"P 4/n m m :2", "4 4 6 90 90 90", "-P 4a 2a"},
      {"P 4/n m m:1", "4 4 6 90 90 90", "P 4ab 2ab -1ab"},
      {"I 41/a m d :2", "4 4 9 90 90 90", "-I 4bd 2"},
      {"R -3 c :R", "5 5 5 55 55 55", "-P 3* 2n"},
      {"R -3 c :H", "5 5 13 90 90 120", "-R 3 2\"c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hm);
    std::istringstream values(c.cell);
    std::string text = "data_x\n";
    for (const char* item : {"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha",
                             "_cell_angle_beta", "_cell_angle_gamma"}) {
      std::string v;
      values >> v;
      text += std::string(item) + " " + v + "\n";
    }
    const Reading r = Read_Text(text + "_symmetry_space_group_name_H-M '" + c.hm + "'\n" + One_Atom);
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    EXPECT_EQ(vdl::Trimmed(r.group.Hall_Symbol, vdl::Trim::Both), c.hall);
  }
}

TEST(CifStructure, AtomColumnsAndConversions) {
  Reading r = Read_Text(Block("a", "_symmetry_space_group_name_H-M 'C 2/m'\n", One_Atom));
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  const auto& fe = r.atoms.Atoms[0];
  EXPECT_EQ(fe.Chem_Symbol, "Fe");
  EXPECT_EQ(fe.Scatt_Symbol, "Fe3+");
  EXPECT_NEAR(fe.Biso, 0.98696f, 1e-5f);
  EXPECT_FLOAT_EQ(fe.U_Equiv, 0.0125f);
  EXPECT_FLOAT_EQ(fe.Occ, 1.0f);

  const std::string loop =
      "loop_\n_ATOM_SITE_LABEL\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_occupancy\n_atom_site_B_iso_or_equiv\n"
      "O12 0 0.25 0.5 1.0 0.5\n# a comment\nCl1 0 0.25 0 . 0.6\nO1A 0.1 0.2 0.3 . 1\nO1B\n 0.3 0.2 0.1 1 1\n"
      "C11A 0.1 0.1 0.1 1 1\nC11AB 0.2 0.2 0.2 1 1\n"
      "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
      "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
      "O1B 0.01 0.02 0.03 0 0 0\nC11AB 0.04 0.05 0.06 0 0 0\nXX 1 1 1 1 1 1\n";
  r = Read_Text(Block("a", "_symmetry_space_group_name_H-M 'P 2/m'\n", loop));
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  ASSERT_EQ(r.atoms.N_Atoms, 6);
  const auto& a = r.atoms.Atoms;
  EXPECT_EQ(a[0].Chem_Symbol, "O");
  EXPECT_EQ(a[0].Scatt_Symbol, "O");
  EXPECT_EQ(a[1].Chem_Symbol, "Cl");
  EXPECT_EQ(a[0].Multiplicity, 2);  // on the mirror: occupancy 2/4
  EXPECT_FLOAT_EQ(a[0].Occ, 0.5f);
  EXPECT_FLOAT_EQ(a[1].Occ, 0.5f);  // ".": the full occupancy of the site
  EXPECT_FLOAT_EQ(a[2].Occ, 1.0f);  // ".": likewise, general position
  EXPECT_NEAR(a[0].Biso, 0.5f, 1e-6f);
  EXPECT_EQ(a[2].Thermal_Kind, "isotr");
  EXPECT_EQ(a[3].Label, "O1B");
  EXPECT_FLOAT_EQ(a[3].Coords[0], 0.3f);  // a record over two lines
  EXPECT_EQ(a[3].Thermal_Kind, "aniso");
  EXPECT_FLOAT_EQ(a[3].Biso, 0.0f);
  const float astar = r.cell.Rec_Lengths[0];
  EXPECT_NEAR(a[3].U[0], 19.739208f * astar * astar * 0.01f, 1e-7f);
  EXPECT_FLOAT_EQ(a[3].U_Sigma[0], 0.0f);
  EXPECT_EQ(a[4].Thermal_Kind, "isotr");  // C11A is not C11AB
  EXPECT_EQ(a[5].Thermal_Kind, "aniso");

  r = Read_Text(Block("a", "_symmetry_space_group_name_H-M 'P 1'\n",
                      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\nC1 0 0\n"));
  EXPECT_EQ(Err_Formats_Mess, " Error reading atoms");
  EXPECT_EQ(r.atoms.N_Atoms, 0);
}

// A CIF of reflections holds no atoms: its cell and group still read, the
// cell items that were not taken told apart.
TEST(CifStructure, CellAndGroupWithoutAtoms) {
  const std::string refln =
      "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n"
      "   1    0    0   12.50\n";
  const std::vector<std::pair<std::string, int>> cases = {
      {Block("a", "_symmetry_space_group_name_H-M 'P 21/c'\n", refln), 4},
      {Block("a", Ops_Loop, refln), 4},
      {Block("a", "_space_group_name_Hall '-P 2yn'\n", refln), 4},
  };
  for (const auto& [text, multiplicity] : cases) {
    SCOPED_TRACE(text);
    const File_Lines f = Text_To_File_Lines(text);
    Init_Err_Formats();
    Cell_Type cell;
    Space_Group group;
    std::array<bool, 6> read{};
    Read_Cif_Cell_Group(f.Lines, f.N_Lines, cell, group, &read);
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    EXPECT_EQ(group.General_Multiplicity, multiplicity);
    EXPECT_EQ(vdl::Used(group.Crystal_System), "Monoclinic");
    EXPECT_FLOAT_EQ(cell.Cell_Lengths[1], 6.0f);
    EXPECT_FLOAT_EQ(cell.Cell_Angles[1], 100.0f);
    EXPECT_EQ(read, (std::array<bool, 6>{true, true, true, false, true, false}));
  }
  const File_Lines f = Text_To_File_Lines("_cell_length_a 5.1(2)\n" + refln);
  Init_Err_Formats();
  Cell_Type cell;
  Space_Group group;
  std::array<bool, 6> read{};
  Read_Cif_Cell_Group(f.Lines, f.N_Lines, cell, group, &read);
  EXPECT_EQ(Err_Formats_Mess, " => No Space Group/No Symmetry information in this file");
  EXPECT_FLOAT_EQ(cell.Cell_Lengths[0], 5.1f);
  EXPECT_FLOAT_EQ(cell.Lengths_Sigma[0], 0.2f);
  EXPECT_EQ(read, (std::array<bool, 6>{true, false, false, false, false, false}));
  // Without the flags a missing length is no cell.
  Init_Err_Formats();
  Read_Cif_Cell_Group(f.Lines, f.N_Lines, cell, group);
  EXPECT_EQ(Err_Formats_Mess, " => _cell_length_b is missing: the cell is unknown");
}

}  // namespace

namespace {

// The reading of a file of the test data (block 1), with its name given.
Reading Read_File(const std::string& file, const std::string& text) {
  const File_Lines f = Text_To_File_Lines(text);
  Init_Err_Formats();
  Reading r;
  Read_Cif_Structure(f.Lines, f.N_Lines, r.cell, r.group, r.atoms, std::nullopt, 1, file);
  return r;
}

std::set<std::string> Op_Rows(const Space_Group& g) {
  std::set<std::string> rows;
  for (const auto& op : g.Operators) rows.insert(Op_Row(op));
  return rows;
}

std::string Data_Text(const std::string& file) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/cif/" + file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A mineral database's silicon: 'F d 3 m' and the 192 operators of origin
// choice 1 in its own order and writing. The list decides with the symbol
// and without it: Si at 0,0,0 on 8a, the operators those gemmi reads from
// the old-notation block of the same setting.
TEST(CifStructure, DatabaseListOfOriginChoiceOneDecides) {
  const std::string file = "si_wyckoff_9008565.cif";
  const std::string text = Data_Text(file);
  std::string no_symbol = text;
  const std::size_t hm = no_symbol.find("_symmetry_space_group_name_H-M");
  ASSERT_NE(hm, std::string::npos);
  no_symbol.erase(hm, no_symbol.find('\n', hm) + 1 - hm);
  const Reading origin1 = Read("old_notation.cif", 1);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  for (const std::string* t : {&text, static_cast<const std::string*>(&no_symbol)}) {
    SCOPED_TRACE(t == &text ? "with the symbol" : "without the symbol");
    const Reading r = Read_File(file, *t);
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    EXPECT_EQ(r.group.General_Multiplicity, 192);
    ASSERT_EQ(r.atoms.N_Atoms, 1);
    EXPECT_EQ(r.atoms.Atoms[0].Multiplicity, 8);
    EXPECT_EQ(Op_Rows(r.group), Op_Rows(origin1.group));
    EXPECT_EQ(vdl::Used(r.group.HM_Symbol), vdl::Used(origin1.group.HM_Symbol));
  }
}

// A list that is not a group is an error naming the block, the file and
// why, and an operator listed twice names its lines; the symbol does not
// take its place.
TEST(CifStructure, AListThatIsNoGroupIsSaid) {
  const std::string p21c = "_symmetry_space_group_name_H-M 'P 21/c'\n";
  const struct {
    std::string text, message;
  } cases[] = {
      // A subgroup's generators under the symbol of another group.
      {Block("b1", p21c + Ops_Loop, One_Atom),
       " => The 3 symmetry operators of block data_b1 of x.cif are no group: they close to a group of 4 "
       "operators"},
      // Translations that close to no lattice of the table.
      {Block("b2", p21c + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,y+1/3,-z\n-x,y+1/2,-z\n", One_Atom),
       " => The 3 symmetry operators of block data_b2 of x.cif are no group: "},
      {Block("b3", "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,y+1/7,-z\n-x,y+1/5,-z\ny,x,z\n", One_Atom),
       " => The 4 symmetry operators of block data_b3 of x.cif are no group: "},
      // An operator given again (its blanks and case aside).
      {Block("b4", p21c + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-y,-z\n' X, Y, Z'\n", One_Atom),
       " => x.cif, line 11: the symmetry operator ' X, Y, Z' is given twice, on lines 9 and 11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Reading r = Read_File("x.cif", c.text);
    EXPECT_TRUE(Err_Formats);
    EXPECT_EQ(Err_Formats_Mess.rfind(c.message, 0), 0u) << Err_Formats_Mess;
    EXPECT_GT(Err_Formats_Mess.size(), c.message.size() - 1);
    EXPECT_EQ(r.group.General_Multiplicity, 0);
  }
}

namespace {

// Rutile as a hand-written CIF, O1's x and the other fields of its row
// replaceable.
std::string Rutile(const std::string& cell_b, const std::string& o_row, const std::string& extra = "") {
  return "data_rutile\n_cell_length_a 4.5937\n" + cell_b +
         "_cell_length_c 2.9587\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
         "_symmetry_space_group_name_H-M 'P 42/m n m'\n"
         "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n"
         "Ti1 Ti 0 0 0 0.0061 1\n" +
         o_row + "\n" + extra;
}

}  // namespace

// A value that is not a CIF number is refused naming its data name, atom
// and line, and so is a label given twice; a comma never separates. "+0.30510" is a CIF number, and "?"
// or "." stands only where a default does (occupancy, U_iso).
TEST(CifStructure, ValuesThatAreNoCifNumbersAreRefused) {
  const std::string b = "_cell_length_b 4.5937\n";
  const struct {
    std::string row, message;
  } refused[] = {
      {"O1 O 0,30510 0.3051 0 0.0076 1",
       "line 18: the value 0,30510 of _atom_site_fract_x (atom O1) is not a number"},
      {"O1 O abc 0.3051 0 0.0076 1",
       "line 18: the value abc of _atom_site_fract_x (atom O1) is not a number"},
      {"O1 O ? 0.3051 0 0.0076 1", "line 18: the value ? of _atom_site_fract_x (atom O1) is unknown"},
      {"O1 O 0.3051 . 0 0.0076 1", "line 18: the value . of _atom_site_fract_y (atom O1) is unknown"},
      {"O1 O 0.3051 0.3051 nan 0.0076 1", "the value nan of _atom_site_fract_z (atom O1) is not a number"},
      {"O1 O 0.3051 0.3051 0 0,00760 1", "the value 0,00760 of _atom_site_u_iso_or_equiv (atom O1)"},
      {"O1 O 0.3051 0.3051 0 0.0076 0,5", "the value 0,5 of _atom_site_occupancy (atom O1) is not a number"},
      {"O1 O 0.3051 0.3051 0 0.0076 1.5Q0", "the value 1.5Q0 of _atom_site_occupancy"},
      {"O1 O 0.3051 0.3051 0 0.0076 1(", "the value 1( of _atom_site_occupancy"},
      // Unknown: no value to compute with.
      {"O1 O 0.30510 0.30510 0 ? 1",
       "line 18: the value ? of _atom_site_u_iso_or_equiv (atom O1) is unknown"},
      {"O1 O 0.30510 0.30510 0 . 1",
       "line 18: the value . of _atom_site_u_iso_or_equiv (atom O1) is unknown"},
      {"O1 O 0.30510 0.30510 0 0.0076 ?",
       "line 18: the value ? of _atom_site_occupancy (atom O1) is unknown"},
      // The row of a label given again, even with other values.
      {"Ti1 Ti 0.5 0.5 0.5 0.0061 1", "line 18: the atom site label Ti1 is given twice, on lines 17 and 18"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.row);
    const Reading r = Read_File("rutile.cif", Rutile(b, c.row));
    EXPECT_TRUE(Err_Formats);
    EXPECT_EQ(Err_Formats_Mess.rfind(" => rutile.cif, ", 0), 0u) << Err_Formats_Mess;
    EXPECT_NE(Err_Formats_Mess.find(c.message), std::string::npos) << "[" << Err_Formats_Mess << "]";
    EXPECT_EQ(r.atoms.N_Atoms, 0);
  }
  const Reading clean = Read_File("rutile.cif", Rutile(b, "O1 O 0.30510 0.30510 0 0.0076 1"));
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  const struct {
    std::string row;
    float occ, biso;
  } taken[] = {
      {"O1 O +0.30510 +0.30510 -0 0.0076 1", 1.0f, 0.0076f},
      {"O1 O 0.30510(4) 3.0510e-1 0.0 7.6E-3 1.0(1)", 1.0f, 0.0076f},
      {"O1 O 0.30510 0.30510 0 0.0076 .", 1.0f, 0.0076f},
      {"O1 O .30510 .30510 0. 0.0076 0.5", 0.5f, 0.0076f},
      {"O1 O 3.0510D-1 0.30510 0 0.0076 1", 1.0f, 0.0076f},
  };
  for (const auto& c : taken) {
    SCOPED_TRACE(c.row);
    const Reading r = Read_File("rutile.cif", Rutile(b, c.row));
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    ASSERT_EQ(r.atoms.N_Atoms, 2);
    const auto& o = r.atoms.Atoms[1];
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(o.Coords[k], clean.atoms.Atoms[1].Coords[k]);
    EXPECT_FLOAT_EQ(o.Occ, c.occ * clean.atoms.Atoms[1].Occ);
    EXPECT_NEAR(o.Biso, 78.95683f * c.biso, 1e-6f);
  }
}

// The cell lengths are required: one missing, unknown, without a value or
// not a finite number stops the reading naming its data name (an angle
// missing or unknown is 90 degrees).
TEST(CifStructure, ACellLengthThatDoesNotReadIsRefused) {
  const std::string o = "O1 O 0.3051 0.3051 0 0.0076 1";
  const struct {
    std::string b, message;
  } cases[] = {
      {"", " => rutile.cif: _cell_length_b is missing: the cell is unknown"},
      {"_cell_length_b ?\n", " => rutile.cif, line 3: the value ? of _cell_length_b is unknown"},
      {"_cell_length_b abc\n", " => rutile.cif, line 3: the value abc of _cell_length_b is not a number"},
      {"_cell_length_b 4,5937\n",
       " => rutile.cif, line 3: the value 4,5937 of _cell_length_b is not a number"},
      {"_cell_length_b nan\n", " => rutile.cif, line 3: the value nan of _cell_length_b is not a number"},
      {"_cell_length_b inf\n", " => rutile.cif, line 3: the value inf of _cell_length_b is not a number"},
      {"_cell_length_b -inf\n", " => rutile.cif, line 3: the value -inf of _cell_length_b is not a number"},
      {"_cell_length_b 3.4e39\n",
       " => rutile.cif, line 3: the value 3.4e39 of _cell_length_b is not a number"},
      {"_cell_length_b 4.5 4.6\n",
       " => rutile.cif, line 3: the value 4.5 4.6 of _cell_length_b is not a number"},
      {"_cell_length_b\n", " => rutile.cif, line 3: _cell_length_b has no value: the cell is unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.b);
    Read_File("rutile.cif", Rutile(c.b, o));
    EXPECT_EQ(Err_Formats_Mess, c.message);
  }
  std::string angles = Rutile("_cell_length_b +4.5937\n", o);
  angles.replace(angles.find("_cell_angle_alpha 90"), 20, "_cell_angle_alpha ?");
  angles.erase(angles.find("_cell_angle_beta 90\n"), 20);
  const Reading r = Read_File("rutile.cif", angles);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_FLOAT_EQ(r.cell.Cell_Lengths[1], 4.5937f);
  EXPECT_FLOAT_EQ(r.cell.Cell_Angles[0], 90.0f);
  EXPECT_FLOAT_EQ(r.cell.Cell_Angles[1], 90.0f);
}

// A loop whose values do not fill whole rows (a row one value short, a
// file cut inside its atom loop) is refused naming the loop, its line and
// the lines of its values.
TEST(CifStructure, ALoopOfPartRowsIsRefused) {
  const std::string b = "_cell_length_b 4.5937\n";
  Read_File("rutile.cif", Rutile(b, "O1 O 0.3051 0.3051 0 0.0076"));
  EXPECT_EQ(Err_Formats_Mess,
            " => rutile.cif, line 9: Wrong number of values in the loop of _atom_site_label: 13 values for 7 "
            "data names, on lines 17-18 (the file may be cut)");
  // Any loop of the block: here the operators'.
  Read_File("rutile.cif",
            Rutile(b, "O1 O 0.3051 0.3051 0 0.0076 1",
                   "loop_\n_space_group_symop_id\n_space_group_symop_operation_xyz\n1 x,y,z\n2\n"));
  EXPECT_EQ(Err_Formats_Mess.rfind(" => rutile.cif, line 19: Wrong number of values in the loop of "
                                   "_space_group_symop_id: 3 values for 2",
                                   0),
            0u)
      << Err_Formats_Mess;
  // A real CIF cut inside its atom loop.
  const std::string whole = Data_Text("cu3182sup1.cif");
  const std::size_t atom = whole.find("_atom_site_label\n");
  ASSERT_NE(atom, std::string::npos);
  const std::string cut = whole.substr(0, whole.find('\n', atom + 2000) + 20);
  Read_File("cu3182sup1.cif", cut);
  EXPECT_NE(Err_Formats_Mess.find("Wrong number of values in the loop of _atom_site_type_symbol"),
            std::string::npos)
      << Err_Formats_Mess;
}

// The operators stand when they form another group than the symbol's, and
// the reading says so: silicon's 96 proper operators under 'F d 3 m'.
TEST(CifStructure, OperatorsOfAnotherGroupThanTheSymbolAreSaid) {
  Space_Group proper;
  vdl::symmetry::Set_SpaceGroup("F 41 3 2", proper);
  ASSERT_EQ(proper.General_Multiplicity, 96);
  std::string ops = "_symmetry_space_group_name_H-M 'F d 3 m'\nloop_\n_symmetry_equiv_pos_as_xyz\n";
  for (const auto& t : proper.Operator_Texts) ops += "'" + std::string(vdl::Used(t)) + "'\n";
  const std::string si =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "Si1 0 0 0\n";
  vdl::messages::Start_Recording();
  const Reading r = Read_File("si.cif",
                              "data_si\n_cell_length_a 5.4307\n_cell_length_b 5.4307\n"
                              "_cell_length_c 5.4307\n" +
                                  ops + si);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(r.group.General_Multiplicity, 96);
  EXPECT_EQ(r.group.Group_Number, 210);
  const std::string screen = vdl::messages::Recorded().screen;
  vdl::messages::Set_Message_Sink(vdl::messages::Console_Sink);
  EXPECT_NE(screen.find(" => Warning: the 96 symmetry operators of block data_si of si.cif form F 41 3 2, "
                        "not the named F d 3 m: the operators are used"),
            std::string::npos)
      << screen;
}

// The charge of an atom: its type's oxidation number, else the charge its
// type symbol carries, as pymatgen and hand-written CIFs give them.
TEST(CifStructure, ChargesFromTypeSymbolsAndOxidationNumbers) {
  const std::string atoms =
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\nTi1 Ti4+ 0 0 0\nTi2 Ti+4 0.5 0.5 0.5\nO1 O2- 0.3 0.3 0\nNa1 Na+ 0.1 0.1 0.1\n"
      "Cl1 Cl- 0.2 0.2 0.2\nFe1 Fe 0.4 0.4 0.4\nO2 O1 0.45 0.1 0.2\n";
  Reading r = Read_File("x.cif", Block("q", Other_Angles + "_symmetry_space_group_name_H-M 'P 1'\n", atoms));
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  const std::vector<float> want = {4, 4, -2, 1, -1, 0, 0};
  ASSERT_EQ(r.atoms.N_Atoms, 7);
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_FLOAT_EQ(r.atoms.Atoms[k].Charge, want[k]) << k;
  const std::string types = "loop_\n_atom_type_symbol\n_atom_type_oxidation_number\nTi 3.5\nFe 3\nO1 -2\n";
  r = Read_File("x.cif", Block("q", Other_Angles + "_symmetry_space_group_name_H-M 'P 1'\n", atoms + types));
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_FLOAT_EQ(r.atoms.Atoms[0].Charge, 4.0f);  // Ti4+ is no type of the loop
  EXPECT_FLOAT_EQ(r.atoms.Atoms[5].Charge, 3.0f);
  EXPECT_FLOAT_EQ(r.atoms.Atoms[6].Charge, -2.0f);
  Read_File("x.cif",
            Block("q", Other_Angles + "_symmetry_space_group_name_H-M 'P 1'\n", atoms + types + "O2- 2,0\n"));
  EXPECT_NE(Err_Formats_Mess.find("the value 2,0 of _atom_type_oxidation_number (type O2-) is not a number"),
            std::string::npos)
      << Err_Formats_Mess;
  // An oxidation number no atom has, and an occupancy past the full site,
  // refused naming the line and the item, never taken into bond valences.
  const struct {
    std::string text, message;
  } bounded[] = {
      {atoms + types + "O2- 1e-38\n",
       "the value 1e-38 of _atom_type_oxidation_number (type O2-) is no oxidation number"},
      {atoms + types + "O2- 12\n", "the value 12 of _atom_type_oxidation_number (type O2-) is no oxidation"},
      {"loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
       "_atom_site_occupancy\nTi1 0 0 0 1\nO1 0.3 0.3 0 99999999999\n",
       "x.cif, line 16: the value 99999999999 of _atom_site_occupancy (atom O1) is no occupancy (from 0 to 10)"},
  };
  for (const auto& b : bounded) {
    Read_File("x.cif", Block("q", Other_Angles + "_symmetry_space_group_name_H-M 'P 1'\n", b.text));
    EXPECT_TRUE(Err_Formats);
    EXPECT_NE(Err_Formats_Mess.find(b.message), std::string::npos) << Err_Formats_Mess;
  }
}

namespace {

// The lines of a CIF of the test data as text, and the number (1-based) of
// the first line that begins with the text, 0 when none does.
std::vector<std::string> Cif_Lines(const std::string& file) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/cif/" + file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}
int Line_Of(const std::vector<std::string>& lines, const std::string& begins) {
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].compare(std::min(lines[k].find_first_not_of(' '), lines[k].size()), begins.size(), begins) ==
        0)
      return static_cast<int>(k + 1);
  return 0;
}
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

}  // namespace

// A CIF that gemmi refuses is refused, naming its file and line: a text
// field that is not closed, a data name given twice, a loop header given
// again without values; and so is a cell without an angle its group leaves
// free (the beta of a monoclinic group, left out or 0), which would be
// taken for 90 degrees. Each fault is made in every one-block CIF that
// other programs wrote.
TEST(CifStructure, FaultsOfEveryWrittenCifAreRefusedWithTheirLine) {
  int files = 0, angles = 0, symbols = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(QS_TEST_DATA) + "/cif")) {
    const std::string file = e.path().filename().string();
    if (file.rfind("ase_", 0) != 0 && file.rfind("cctbx_", 0) != 0 && file.rfind("gemmi_", 0) != 0 &&
        file.rfind("pmg_", 0) != 0)
      continue;
    SCOPED_TRACE(file);
    const std::vector<std::string> lines = Cif_Lines(file);
    const auto refused = [&](const std::vector<std::string>& changed, const std::string& why) {
      Init_Err_Formats();
      const Reading r = Read_File(file, Joined(changed));
      EXPECT_TRUE(Err_Formats) << why;
      EXPECT_NE(Err_Formats_Mess.find(why), std::string::npos) << Err_Formats_Mess;
    };
    Init_Err_Formats();
    (void)Read_File(file, Joined(lines));
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    ++files;
    // A text field opened after the last line and never closed.
    std::vector<std::string> changed = lines;
    changed.insert(changed.end(), {"_publ_section_comment", ";", "cut short here"});
    refused(changed, file + ", line " + std::to_string(lines.size() + 2) + ": the text field");
    // The first cell length given again.
    const std::string a = Line_Of(lines, "_cell_length_a") > 0 ? "_cell_length_a" : "_cell.length_a";
    const int at = Line_Of(lines, a);
    ASSERT_GT(at, 0);
    changed = lines;
    changed.insert(changed.begin() + at, a + " 99.0");
    refused(changed, file + ", line " + std::to_string(at + 1) + ": the data name " + a +
                         " is given a second time (first at line " + std::to_string(at) + ")");
    // The blank after the first cell length's name a no-break space.
    changed = lines;
    std::string& named = changed[static_cast<std::size_t>(at - 1)];
    named.replace(named.find(a) + a.size(), 1, "\xC2\xA0");
    refused(changed, file + ", line " + std::to_string(at) + ": the data name " + a +
                         " is followed by U+00A0 (a no-break space), where a blank must stand");
    // The loop of the atoms opened a second time with its first data name
    // and no values, before the first.
    const std::string label = Line_Of(lines, "_atom_site_label") > 0 ? "_atom_site_label"
                                                                     : "_atom_site.label";
    int loop = Line_Of(lines, label);
    while (loop > 0 && lines[static_cast<std::size_t>(loop - 1)].find("loop_") == std::string::npos) --loop;
    ASSERT_GT(loop, 0);
    changed = lines;
    changed.insert(changed.begin() + loop - 1, {"loop_", label});
    refused(changed, file + ", line " + std::to_string(loop) + ": the loop of ");
    // Two numbers of the first atom's row joined by a comma: the value is
    // named with its line, not the loop by its first line alone.
    int row = Line_Of(lines, label);
    while (
        row < static_cast<int>(lines.size()) &&
        lines[static_cast<std::size_t>(row)].find_first_not_of(' ') != std::string::npos &&
        lines[static_cast<std::size_t>(row)][lines[static_cast<std::size_t>(row)].find_first_not_of(' ')] ==
            '_')
      ++row;
    {
      std::istringstream in(lines[static_cast<std::size_t>(row)]);
      std::vector<std::string> words{std::istream_iterator<std::string>(in), {}};
      float v = 0.0f, u = 0.0f;
      std::size_t j = 1;
      while (j + 1 < words.size() &&
             !(Read_Cif_Number(words[j], v, u) && Read_Cif_Number(words[j + 1], v, u)))
        ++j;
      ASSERT_LT(j + 1, words.size()) << lines[static_cast<std::size_t>(row)];
      const std::string joined = words[j] + "," + words[j + 1];
      words[j] = joined;
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(j) + 1);
      std::string text;
      for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
      changed = lines;
      changed[static_cast<std::size_t>(row)] = text;
      refused(changed,
              file + ", line " + std::to_string(row + 1) + ": the value '" + joined + "' of the loop of ");
      // A no-break space between two values of the row joins them too.
      const std::string& first_row = lines[static_cast<std::size_t>(row)];
      const std::size_t gap = first_row.find(' ', first_row.find_first_not_of(' '));
      if (gap != std::string::npos) {
        changed = lines;
        changed[static_cast<std::size_t>(row)] = first_row.substr(0, gap) + "\u00a0" +
                                                 first_row.substr(gap + 1);
        refused(changed, file + ", line " + std::to_string(row + 1) + ": the value '");
        refused(changed, "holds U+00A0 (a no-break space) where a blank must stand");
      }
    }
    // A tab among the parts of the symbol gives the same group.
    for (const std::string hm :
         {"_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt", "_space_group.name_H-M_alt"}) {
      const int line = Line_Of(lines, hm + " ");
      const std::size_t blank = line > 0 ? lines[static_cast<std::size_t>(line - 1)].find(' ', hm.size() + 2)
                                         : std::string::npos;
      if (blank == std::string::npos) continue;
      Init_Err_Formats();
      const Reading clean = Read_File(file, Joined(lines));
      changed = lines;
      changed[static_cast<std::size_t>(line - 1)].insert(blank, "\t");
      Init_Err_Formats();
      const Reading tabbed = Read_File(file, Joined(changed));
      EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
      ++symbols;
      EXPECT_EQ(vdl::Used(tabbed.group.Hall_Symbol), vdl::Used(clean.group.Hall_Symbol))
          << changed[static_cast<std::size_t>(line - 1)];
    }
    // A length below what a metric resolves names its item, line and value.
    const int length = std::max(Line_Of(lines, "_cell_length_b "), Line_Of(lines, "_cell.length_b "));
    if (length > 0) {
      changed = lines;
      const std::string& given = lines[static_cast<std::size_t>(length - 1)];
      changed[static_cast<std::size_t>(length - 1)] = given.substr(0, given.find(' ')) + " 1e-38";
      refused(changed, file + ", line " + std::to_string(length) +
                           ": Bad cell parameters: _cell_length_b '1e-38' is no length of a cell");
    }
    // Each angle that is not right, left out and given as 0; a right angle
    // the group fixes may be left out.
    Init_Err_Formats();
    const Reading r = Read_File(file, Joined(lines));
    for (const std::string angle : {"angle_alpha", "angle_beta", "angle_gamma"}) {
      const int line = std::max(Line_Of(lines, "_cell_" + angle), Line_Of(lines, "_cell." + angle));
      ASSERT_GT(line, 0) << angle;
      std::istringstream words(lines[static_cast<std::size_t>(line - 1)]);
      std::string name;
      double value = 0;
      words >> name >> value;
      changed = lines;
      changed.erase(changed.begin() + line - 1);
      if (std::fabs(value - 90.0) < 1.0e-3) {
        // A group of more than monoclinic symmetry fixes it.
        const std::string crystal_system(vdl::Used(r.group.Crystal_System));
        if (crystal_system == "Triclinic" || crystal_system == "Monoclinic") continue;
        Init_Err_Formats();
        (void)Read_File(file, Joined(changed));
        EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
        continue;
      }
      refused(changed, file + ": _cell_" + angle + " is missing: the cell of the ");
      changed = lines;
      changed[static_cast<std::size_t>(line - 1)] = name + " 99999999999";
      refused(changed, file + ", line " + std::to_string(line) + ": _cell_" + angle +
                           " '99999999999' is no cell angle");
      changed = lines;
      changed[static_cast<std::size_t>(line - 1)] = name + " 0";
      refused(changed, file + ", line " + std::to_string(line) + ": _cell_" + angle + " '0' is no angle");
      ++angles;
    }
  }
  EXPECT_GE(files, 30);
  EXPECT_GE(angles, 8);
  EXPECT_GE(symbols, 10);
}
