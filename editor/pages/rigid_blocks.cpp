// The atoms page of rigid-block phases (|Jbt| 4): the free atoms, one row
// per block (name, number of atoms, centre and orientation) and one row per
// block atom (type, internal coordinates, B and occupancy). A block's atoms
// are those the label walk gives it, as the control-file reader reads them:
// a label numbered 1 starts a block, a label with another number goes on
// with the block last started, a label without any of the digits 1-9 is a
// free atom. OK rebuilds the phase's atoms: the free atoms, then each
// block's atoms labelled by its name and their number in the block.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/internal.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "qd/pcr_reader/atom_labels.hpp"
#include "qd/run_state/param_slots.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace editor::pages {

namespace {

constexpr const char* F105 = "(f10.5)";
constexpr int Max_Rows = 500;
// The block's centre and orientation: X, Y, Z, Theta, Phi, Chi.
constexpr std::array<int, 6> Block_Slots = {12, 13, 14, 7, 8, 15};
// The block atoms' coded cells from column 2: R, Theta, Phi, B, Occ.
constexpr std::array<int, 5> Member_Slots = {9, 10, 11, 4, 5};

struct Block {
  std::string name;
  int count = 0;
  std::array<float, 6> value{}, code{};
};

std::string Block_Row_Label(int block) { return "#" + std::to_string(block); }

struct Rigid_Page {
  int phase = 1;
  std::vector<qd::Atom_Params> free_atoms, block_atoms;  // as opened, in their rows' order
  std::vector<Block> blocks;

  static bool Z_Matrix() {
    bool ticked = false;
    kit::WDialogGetCheckBox(Id_Z_Matrix, ticked);
    return ticked;
  }
  static int Free_Count() { return Get_Count(Id_Free_Count, Max_Rows); }
  static int Block_Count() { return Get_Count(Id_Block_Count, Max_Rows); }

  // The rows of grid 1408 for the blocks' atom counts, read again from the
  // "N. Atoms" cells (an unreadable cell counts 0); the rows keep their
  // contents.
  void Count_Block_Atoms() {
    const int n = Block_Count();
    if (n != static_cast<int>(blocks.size())) blocks.assign(static_cast<std::size_t>(n), Block{});
    int total = 0;
    for (int j = 1; j <= n; ++j) {
      Block& b = blocks[static_cast<std::size_t>(j - 1)];
      b.count = 0;
      kit::WClearError();
      int count = 0;
      kit::WGridGetCellInteger(Grid_Blocks, 2, j, count);
      if (kit::WInfoError() == kit::Err_None) b.count = std::clamp(count, 0, Max_Rows);
      total += b.count;
    }
    kit::WClearError();
    total = std::min(total, Max_Rows);
    if (total == 0) {
      kit::WDialogFieldState(Grid_Block_Atoms, kit::Field_Disabled);
      return;
    }
    kit::WDialogFieldState(Grid_Block_Atoms, kit::Field_Enabled);
    kit::WGridRows(Grid_Block_Atoms, total);
    Label_Block_Atom_Rows();
  }

  void Label_Block_Atom_Rows() const {
    int row = 0;
    for (std::size_t j = 0; j < blocks.size(); ++j)
      for (int k = 0; k < blocks[j].count && row < Max_Rows; ++k)
        kit::WGridLabelRow(Grid_Block_Atoms, ++row, Block_Row_Label(static_cast<int>(j + 1)));
  }

  // The layout of grid 1408: the internal coordinates with B and occupancy,
  // or the Z-matrix's distance, angle and torsion with the three atoms they
  // refer to (shown, not kept: their columns are disabled).
  static void Lay_Out_Block_Atoms(bool z_matrix) {
    const int columns = z_matrix ? 10 : 11;
    if (kit::WInfoGrid(Grid_Block_Atoms, kit::Grid_Columns) != columns)
      kit::WGridColumns(Grid_Block_Atoms, columns);
    const char* heads[3][2] = {{"R", "Distance"}, {"Theta", "Angle"}, {"Phi", "Torsion"}};
    for (int k = 0; k < 3; ++k) kit::WGridLabelColumn(Grid_Block_Atoms, 2 * k + 2, heads[k][z_matrix]);
    if (z_matrix) {
      kit::WGridLabelColumn(Grid_Block_Atoms, 8, "N1");
      kit::WGridLabelColumn(Grid_Block_Atoms, 9, "N2");
      kit::WGridLabelColumn(Grid_Block_Atoms, 10, "N3");
    } else {
      kit::WGridLabelColumn(Grid_Block_Atoms, 8, "B");
      kit::WGridLabelColumn(Grid_Block_Atoms, 9, "");
      kit::WGridLabelColumn(Grid_Block_Atoms, 10, "Occ");
    }
    for (int c = 8; c <= 10; ++c) kit::WGridState(Grid_Block_Atoms, c, z_matrix ? 2 : 1);
  }

  static void Fill_Atom_Cells(int grid, int row, const qd::Atom_Params& a) {
    kit::WGridPutCellString(grid, 1, row, a.Atom_Label);
    kit::WGridPutCellString(grid, 2, row, a.Atom_Type);
    for (int k = 1; k <= 5; ++k)
      Put_Coded(grid, 2 * k + 1, row, a.Value[static_cast<std::size_t>(k - 1)],
                a.Code[static_cast<std::size_t>(k - 1)], F105);
  }

  void Fill_Block(int j) const {
    const Block& b = blocks[static_cast<std::size_t>(j - 1)];
    kit::WGridLabelRow(Grid_Blocks, j, Block_Row_Label(j));
    kit::WGridPutCellString(Grid_Blocks, 1, j, b.name);
    kit::WGridPutCellInteger(Grid_Blocks, 2, j, b.count);
    for (std::size_t k = 0; k < Block_Slots.size(); ++k)
      Put_Coded(Grid_Blocks, static_cast<int>(2 * k + 3), j, b.value[k], b.code[k], F105);
  }

  static void Fill_Member(int row, const qd::Atom_Params& a) {
    kit::WGridPutCellString(Grid_Block_Atoms, 1, row, a.Atom_Type);
    for (std::size_t k = 0; k < Member_Slots.size(); ++k) {
      const auto s = static_cast<std::size_t>(Member_Slots[k] - 1);
      Put_Coded(Grid_Block_Atoms, static_cast<int>(2 * k + 2), row, a.Value[s], a.Code[s], F105);
    }
  }

  static void Free_Rows(int n) {
    if (n == 0) {
      kit::WDialogFieldState(Grid_Free_Atoms, kit::Field_Disabled);
      return;
    }
    kit::WDialogFieldState(Grid_Free_Atoms, kit::Field_Enabled);
    kit::WGridRows(Grid_Free_Atoms, n);
    for (int i = 1; i <= n; ++i) kit::WGridLabelRow(Grid_Free_Atoms, i, Atom_Row_Label(i));
  }

  void Block_Rows(int n) {
    if (n == 0) {
      kit::WDialogFieldState(Grid_Blocks, kit::Field_Disabled);
      kit::WDialogFieldState(Grid_Block_Atoms, kit::Field_Disabled);
      return;
    }
    kit::WDialogFieldState(Grid_Blocks, kit::Field_Enabled);
    kit::WGridRows(Grid_Blocks, n);
    for (int j = 1; j <= n; ++j) kit::WGridLabelRow(Grid_Blocks, j, Block_Row_Label(j));
    Count_Block_Atoms();
  }

  void Set_State(bool positions, bool biso, bool all, std::string_view word) const {
    const bool z = Z_Matrix();
    for (int i = 1; i <= Free_Count(); ++i) {
      if (positions) Set_Cells_State(Grid_Free_Atoms, i, {3, 5, 7}, word, F105);
      if (biso) Set_Cells_State(Grid_Free_Atoms, i, {9}, word, F105);
      if (all) Set_Cells_State(Grid_Free_Atoms, i, {3, 5, 7, 9, 11}, word, F105);
    }
    for (int j = 1; j <= Block_Count(); ++j)
      if (positions || all) Set_Cells_State(Grid_Blocks, j, {3, 5, 7, 9, 11, 13}, word, F105);
    const int rows = kit::WInfoGrid(Grid_Block_Atoms, kit::Grid_Rows);
    for (int r = 1; r <= rows; ++r) {
      if (positions) Set_Cells_State(Grid_Block_Atoms, r, {2, 4, 6}, word, F105);
      // The Z-matrix layout shows no B.
      if (biso && !z) Set_Cells_State(Grid_Block_Atoms, r, {8}, word, F105);
      if (all && z) Set_Cells_State(Grid_Block_Atoms, r, {2, 4, 6}, word, F105);
      if (all && !z) Set_Cells_State(Grid_Block_Atoms, r, {2, 4, 6, 8, 10}, word, F105);
    }
  }

  // A block name the reader tells apart again: its first atom numbered 1,
  // the next ones by their number.
  static bool Name_Reads_Back(const std::string& name) {
    return !name.empty() && qd::pcr_reader::Label_Index_Is_One(name + "1") &&
           !qd::pcr_reader::Label_Index_Is_One(name + "2") && !qd::pcr_reader::Lacks_Digit(name + "2");
  }

  // OK: the free atoms, then each block's atoms, into a copy; the phase's
  // atoms change only when every cell could be read and every label reads
  // back in its role.
  bool Commit() const {
    std::vector<qd::Atom_Params> atoms;
    Cell_Reader read;
    const int nfree = Free_Count();
    for (int i = 1; i <= nfree; ++i) {
      qd::Atom_Params a = i <= static_cast<int>(free_atoms.size())
                              ? free_atoms[static_cast<std::size_t>(i - 1)]
                              : qd::Atom_Params{};
      Get_Atom_Names(Grid_Free_Atoms, i, a);
      for (int k = 1; k <= 5; ++k)
        read.Coded(Grid_Free_Atoms, 2 * k + 1, i, a.Value[static_cast<std::size_t>(k - 1)],
                   a.Code[static_cast<std::size_t>(k - 1)]);
      if (!read.ok) {
        Error_Box("Some Cells are undefined in free atoms area");
        return false;
      }
      if (!qd::pcr_reader::Lacks_Digit(a.Atom_Label)) {
        Error_Box("The free atom " + a.Atom_Label +
                  " has a digit 1-9 in its label: it would be read as an atom of a rigid block");
        return false;
      }
      atoms.push_back(a);
    }
    const bool z = Z_Matrix();
    int row = 0;
    for (int j = 1; j <= Block_Count(); ++j) {
      int count = 0;
      kit::WClearError();
      kit::WGridGetCellInteger(Grid_Blocks, 2, j, count);
      const std::string name = Fitted_Cell_Text(Grid_Blocks, 1, j, 3, "name of block " + std::to_string(j));
      std::array<float, 6> value{}, code{};
      if (j <= static_cast<int>(blocks.size())) {
        value = blocks[static_cast<std::size_t>(j - 1)].value;
        code = blocks[static_cast<std::size_t>(j - 1)].code;
      }
      read.ok = kit::WInfoError() == kit::Err_None;
      for (std::size_t k = 0; k < Block_Slots.size(); ++k)
        read.Coded(Grid_Blocks, static_cast<int>(2 * k + 3), j, value[k], code[k]);
      if (read.ok && count > 0 && !Name_Reads_Back(name)) {
        Error_Box("Block #" + std::to_string(j) + ": the name \"" + name +
                  "\" followed by the atom numbers does not read back as a rigid block (one or two "
                  "characters, the second no digit 1-9)");
        return false;
      }
      for (int k = 1; k <= count && read.ok; ++k) {
        ++row;
        qd::Atom_Params a = row <= static_cast<int>(block_atoms.size())
                                ? block_atoms[static_cast<std::size_t>(row - 1)]
                                : qd::Atom_Params{};
        if (row > static_cast<int>(block_atoms.size()) && !block_atoms.empty()) {
          // A new atom takes the angle unit and coordinate kind of the blocks.
          a.Mag = block_atoms.back().Mag;
          a.Vek = block_atoms.back().Vek;
        }
        a.Atom_Label = name + std::to_string(k);
        a.Atom_Type = Fitted_Cell_Text(Grid_Block_Atoms, 1, row, qd::Atom_Type_Length,
                                       "type of atom " + std::to_string(row));
        // In the Z-matrix layout B and occupancy are not shown: the stored
        // ones are kept.
        const std::size_t cells = z ? 3 : Member_Slots.size();
        for (std::size_t c = 0; c < cells; ++c) {
          const auto s = static_cast<std::size_t>(Member_Slots[c] - 1);
          read.Coded(Grid_Block_Atoms, static_cast<int>(2 * c + 2), row, a.Value[s], a.Code[s]);
        }
        // Every atom of the block carries its centre and orientation, but
        // for the two angles: in the first atom's slots the other atoms
        // hold their own data (the Z-matrix connectivity).
        for (std::size_t c = 0; c < Block_Slots.size(); ++c) {
          if (k > 1 && (Block_Slots[c] == qd::At_Rb_Theta || Block_Slots[c] == qd::At_Rb_Phi)) continue;
          const auto s = static_cast<std::size_t>(Block_Slots[c] - 1);
          a.Value[s] = value[c];
          a.Code[s] = code[c];
        }
        atoms.push_back(a);
      }
      if (!read.ok) {
        Error_Box("Some Cells are undefined in ridig blocks area");
        return false;
      }
    }
    return Store_Phase_Atoms(phase, atoms);
  }
};

Rigid_Page page;

// The block of each label in the walk (0: a free atom). A numbered label
// before any block's first atom belongs to no block and is taken as free.
std::vector<int> Blocks_Of_Labels(const std::vector<std::string>& labels) {
  std::vector<int> out;
  int block = 0;
  for (const std::string& label : labels) {
    if (qd::pcr_reader::Label_Index_Is_One(label))
      out.push_back(++block);
    else if (qd::pcr_reader::Lacks_Digit(label))
      out.push_back(0);
    else
      out.push_back(block);
  }
  return out;
}

}  // namespace

void detail::Open_Atoms_Rigid(int phase) {
  page = Rigid_Page{};
  page.phase = phase;
  const int first = qd::First_Atom(phase), nat = qd::Phase(phase).Nat;
  std::vector<std::string> labels;
  for (int i = 0; i < nat; ++i) labels.push_back(qd::Atom(first + i).Atom_Label);
  const std::vector<int> walk = Blocks_Of_Labels(labels);
  for (int i = 0; i < nat; ++i) {
    const qd::Atom_Params& a = qd::Atom(first + i);
    const int block = walk[static_cast<std::size_t>(i)];
    if (block == 0) {
      page.free_atoms.push_back(a);
      continue;
    }
    if (block > static_cast<int>(page.blocks.size())) {
      Block b;
      const std::string label = vdl::Trimmed(a.Atom_Label, vdl::Trim::Both);
      b.name = label.substr(0, label.find('1'));
      for (std::size_t k = 0; k < Block_Slots.size(); ++k) {
        b.value[k] = a.Value[static_cast<std::size_t>(Block_Slots[k] - 1)];
        b.code[k] = a.Code[static_cast<std::size_t>(Block_Slots[k] - 1)];
      }
      page.blocks.push_back(b);
    }
    ++page.blocks.back().count;
    page.block_atoms.push_back(a);
  }

  kit::WDialogLoad(Dlg_Atoms_Rigid);
  for (int spin : {Id_Free_Count, Id_Block_Count}) {
    kit::WDialogColour(spin, -1, Yellow);
    kit::WDialogRangeInteger(spin, 0, Max_Rows);
  }
  kit::WDialogTitle("Atoms Information: Phase " + Phase_Field(phase));
  kit::WDialogPutCheckBox(Id_Z_Matrix, false);
  const int nfree = static_cast<int>(page.free_atoms.size()), nblocks = static_cast<int>(page.blocks.size());
  kit::WDialogPutInteger(Id_Free_Count, nfree);
  kit::WDialogPutInteger(Id_Block_Count, nblocks);
  if (nfree == 0) kit::WDialogFieldState(Grid_Free_Atoms, kit::Field_Disabled);
  Rigid_Page::Free_Rows(nfree);
  for (int i = 1; i <= nfree; ++i)
    Rigid_Page::Fill_Atom_Cells(Grid_Free_Atoms, i, page.free_atoms[static_cast<std::size_t>(i - 1)]);
  if (nblocks == 0) {
    for (int f : {Id_Block_Count, Grid_Blocks, Id_Z_Matrix, Grid_Block_Atoms})
      kit::WDialogFieldState(f, kit::Field_Disabled);
  } else {
    kit::WGridRows(Grid_Blocks, nblocks);
    for (int j = 1; j <= nblocks; ++j) page.Fill_Block(j);
    kit::WGridRows(Grid_Block_Atoms, static_cast<int>(page.block_atoms.size()));
    page.Label_Block_Atom_Rows();
    for (std::size_t r = 0; r < page.block_atoms.size(); ++r)
      Rigid_Page::Fill_Member(static_cast<int>(r + 1), page.block_atoms[r]);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
}

bool detail::Atoms_Rigid_Message(const kit::Message& m) {
  bool open = true;
  if (m.type == kit::Close_Request) {
    open = false;
  } else if (m.type == kit::Field_Changed) {
    if (m.value1 == Id_Free_Count) {
      Rigid_Page::Free_Rows(Rigid_Page::Free_Count());
    } else if (m.value1 == Id_Block_Count) {
      page.Block_Rows(Rigid_Page::Block_Count());
    } else if (m.value1 == Id_Z_Matrix) {
      page.Count_Block_Atoms();
      Rigid_Page::Lay_Out_Block_Atoms(Rigid_Page::Z_Matrix());
    } else if (m.value1 == m.value2 && (m.value1 == Grid_Free_Atoms || m.value1 == Grid_Blocks)) {
      if (m.value1 == Grid_Blocks && kit::Packed_Column(m.x) == 2)
        page.Count_Block_Atoms();
      else if (kit::Packed_Column(m.x) >= 4)
        Get_Cell_Value_Code(m, 2, F105);
    } else if (m.value1 == m.value2 && m.value1 == Grid_Block_Atoms && kit::Packed_Column(m.x) >= 3) {
      Get_Cell_Value_Code(m, 2, F105, 1);
    }
  } else if (m.type == kit::Push_Button) {
    if (m.value1 == Id_Cancel) open = false;
    if (m.value1 == Id_OK) open = !page.Commit();
    if (m.value1 == Id_Help) Open_Help("dialog_refphaatm3.htm");
    if (m.value1 == Id_Fix_All) page.Set_State(false, false, true, "fixed");
    if (m.value1 == Id_Refine_Positions) page.Set_State(true, false, false, "refin");
    if (m.value1 == Id_Refine_Biso) page.Set_State(false, true, false, "refin");
    kit::WDialogSelect(Dlg_Atoms_Rigid);
  }
  if (!open) kit::WDialogUnload();
  return open;
}

void Edit_Atoms_Rigid_Blocks(int phase) {
  detail::Open_Atoms_Rigid(phase);
  while (detail::Atoms_Rigid_Message(kit::WMessage())) {
  }
}

}  // namespace editor::pages
