#pragma once
// The atoms grid and the grid of betas and form factors of the nuclear
// atoms page, which the symmetry-mode atoms page shares.
#include <string>
#include <string_view>
#include <vector>

#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace editor::pages::detail {

inline constexpr const char* F105 = "(f10.5)";
inline constexpr int Col_Menu = 13;
inline constexpr int Col_Species = 14;

// Thermal kinds by menu option (1 .. 4) and back.
inline constexpr int Kind_Of_Option[5] = {0, 0, 2, 4, -2};
inline int Option_Of_Kind(int n_t) {
  switch (n_t) {
    case 0: return 1;
    case 2: return 2;
    case 4: return 3;
    case -2: return 4;
    default: return 0;
  }
}

struct Nuclear_Grids {
  int atoms_grid = Grid_Atoms, aniso_grid = Grid_Aniso, sash_grid = Grid_Sash;  // sash 0: none
  int phase = 1;
  int first = 1;   // global number of atom 1 of the phase
  int stored = 0;  // Nat when the page opened
  bool bvs = false;
  int last_count = 0;
  int last_aniso = -1, last_ff = -1;
  // What grid 1354 held when it was last rebuilt, per atom row: betas
  // (menu 2) and form-factor terms (menu 3) typed there are kept, so a
  // rebuild shows them again and OK stores them.
  std::vector<qd::Atom_Params> typed;
  std::vector<char> typed_betas, typed_ff;
  std::vector<int> dependent_atoms, dependent_menus;  // atom row and menu of each row of grid 1354

  // The stored atom behind row i (an empty one past the stored atoms).
  qd::Atom_Params Stored(int i) const { return i <= stored ? qd::Atom(first + i - 1) : qd::Atom_Params{}; }

  int Menu(int row) const {
    int option = 0;
    kit::WGridGetCellMenu(atoms_grid, Col_Menu, row, option);
    return option;
  }

  void Fill_Atom_Row(int i) {
    const qd::Atom_Params a = Stored(i);
    kit::WGridLabelRow(atoms_grid, i, Atom_Row_Label(i));
    kit::WGridPutCellString(atoms_grid, 1, i, a.Atom_Label);
    kit::WGridPutCellString(atoms_grid, 2, i, a.Atom_Type);
    for (int k = 1; k <= 5; ++k)
      Put_Coded(atoms_grid, 2 * k + 1, i, a.Value[static_cast<std::size_t>(k - 1)],
                a.Code[static_cast<std::size_t>(k - 1)], F105);
    if (const int option = Option_Of_Kind(a.N_t); option > 0)
      kit::WGridPutCellOption(atoms_grid, Col_Menu, i, option);
    if (a.N_t == 2) Aniso_B(i);
    if (bvs) {
      kit::WGridStateCell(atoms_grid, Col_Species, i, 1);
      kit::WGridPutCellInteger(atoms_grid, Col_Species, i, a.Spc);
    }
  }

  static int Dependent_Cells(int menu) { return menu == 2 ? 6 : 14; }
  static int Dependent_Slot0(int menu) { return menu == 2 ? 13 : 19; }

  bool Typed_Known(int i, int menu) const {
    const auto k = static_cast<std::size_t>(i - 1);
    const std::vector<char>& known = menu == 2 ? typed_betas : typed_ff;
    return k < known.size() && known[k] != 0;
  }

  // Row i's values: typed in grid 1354 for the kind of menu, else stored.
  qd::Atom_Params Dependent_Source(int i, int menu) const {
    return Typed_Known(i, menu) ? typed[static_cast<std::size_t>(i - 1)] : Stored(i);
  }

  // The cells of grid 1354 row `row`, of atom row i with the given menu,
  // into a.
  void Read_Dependent_Row(int row, int menu, qd::Atom_Params& a) const {
    const int slot0 = Dependent_Slot0(menu);
    for (int k = 1; k <= Dependent_Cells(menu); ++k) {
      Get_Cell_Real_Kept(aniso_grid, 2 * k - 1, row, a.Value[static_cast<std::size_t>(slot0 + k - 2)]);
      Get_Cell_Code(aniso_grid, 2 * k, row, a.Code[static_cast<std::size_t>(slot0 + k - 2)]);
    }
  }

  // The slots of the given menu's cells, from one atom's values into another's.
  static void Copy_Dependent_Slots(const qd::Atom_Params& from, int menu, qd::Atom_Params& to) {
    const int slot0 = Dependent_Slot0(menu);
    for (int c = 0; c < Dependent_Cells(menu); ++c) {
      const auto slot = static_cast<std::size_t>(slot0 - 1 + c);
      to.Value[slot] = from.Value[slot];
      to.Code[slot] = from.Code[slot];
    }
  }

  // Grid 1354 as it stands, into the typed copies of its atoms.
  void Keep_Typed() {
    if (kit::WInfoField(aniso_grid) != kit::Field_Enabled) return;
    const int rows = kit::WInfoGrid(aniso_grid, kit::Grid_Rows);
    for (std::size_t r = 0; r < dependent_atoms.size() && static_cast<int>(r) < rows; ++r) {
      const int i = dependent_atoms[r], menu = dependent_menus[r];
      qd::Atom_Params a = Dependent_Source(i, menu);
      Read_Dependent_Row(static_cast<int>(r + 1), menu, a);
      kit::WClearError();
      const auto k = static_cast<std::size_t>(i - 1);
      if (typed.size() <= k) {
        typed.resize(k + 1);
        typed_betas.resize(k + 1, 0);
        typed_ff.resize(k + 1, 0);
      }
      Copy_Dependent_Slots(a, menu, typed[k]);
      (menu == 2 ? typed_betas : typed_ff)[k] = 1;
    }
  }

  // An anisotropic atom's B: 0, greyed, its box cleared and greyed.
  void Aniso_B(int row) {
    kit::WGridPutCellReal(atoms_grid, 9, row, 0.0, F105);
    kit::WGridColourCell(atoms_grid, 9, row, Black, -1);
    kit::WGridPutCellCheckBox(atoms_grid, 10, row, false);
    kit::WGridStateCell(atoms_grid, 9, row, 2);
    kit::WGridStateCell(atoms_grid, 10, row, 2);
  }

  // Grid 1354 from the menus of rows 1 .. n, rebuilt when its rows change.
  void Rebuild_Dependent(int n, bool force) {
    int aniso = 0, ff = 0;
    for (int i = 1; i <= n; ++i) {
      const int menu = Menu(i);
      if (menu == 2) {
        Aniso_B(i);
        ++aniso;
      } else {
        kit::WGridStateCell(atoms_grid, 9, i, 1);
        kit::WGridStateCell(atoms_grid, 10, i, 1);
        if (menu == 3) ++ff;
      }
    }
    if (!force && aniso + ff == last_aniso + last_ff) return;
    Keep_Typed();
    dependent_atoms.clear();
    dependent_menus.clear();
    last_aniso = aniso;
    last_ff = ff;
    if (aniso + ff == 0) {
      kit::WDialogFieldState(aniso_grid, kit::Field_Disabled);
      return;
    }
    kit::WDialogFieldState(aniso_grid, kit::Field_Enabled);
    kit::WGridRows(aniso_grid, aniso + ff);
    const int columns = ff == 0 ? 14 : 28;
    kit::WGridColumns(aniso_grid, columns);
    for (int c = 1; c <= columns; ++c) kit::WGridState(aniso_grid, c, 1);
    static const char* betas[6] = {"B11", "B22", "B33", "B12", "B13", "B23"};
    for (int k = 1; k <= 14; ++k) {
      std::string head = "F" +
                         vdl::Trimmed(records::Write_Formatted("(i2)", {k}).front(), vdl::Trim::Leading);
      if (k <= 6 && ff == 0) head = betas[k - 1];
      if (k <= 6 && ff > 0 && aniso > 0) head = std::string(betas[k - 1]) + "/" + head;
      if (k == 7 && ff == 0) head.clear();
      if (2 * k - 1 <= columns) kit::WGridLabelColumn(aniso_grid, 2 * k - 1, head);
    }
    if (ff == 0) {
      kit::WGridState(aniso_grid, 13, 2);
      kit::WGridState(aniso_grid, 14, 2);
    }
    int row = 0;
    for (int i = 1; i <= n; ++i) {
      const int menu = Menu(i);
      if (menu != 2 && menu != 3) continue;
      ++row;
      dependent_atoms.push_back(i);
      dependent_menus.push_back(menu);
      const qd::Atom_Params a = Dependent_Source(i, menu);
      kit::WGridLabelRow(aniso_grid, row, Atom_Row_Label(i));
      const int cells = Dependent_Cells(menu), slot0 = Dependent_Slot0(menu);
      for (int c = 1; c <= columns; ++c) kit::WGridStateCell(aniso_grid, c, row, 1);
      for (int k = 1; k <= cells; ++k)
        Put_Coded(aniso_grid, 2 * k - 1, row, a.Value[static_cast<std::size_t>(slot0 + k - 2)],
                  a.Code[static_cast<std::size_t>(slot0 + k - 2)], F105);
      for (int c = 2 * cells + 1; c <= columns; ++c) kit::WGridStateCell(aniso_grid, c, row, 2);
    }
  }

  void Apply_Count(int n) {
    if (n <= 0) {
      kit::WDialogFieldState(atoms_grid, kit::Field_Disabled);
      kit::WDialogFieldState(aniso_grid, kit::Field_Disabled);
      if (sash_grid != 0) kit::WDialogFieldState(sash_grid, kit::Field_Disabled);
      return;
    }
    const int had = kit::WInfoGrid(atoms_grid, kit::Grid_Rows);
    kit::WGridRows(atoms_grid, n);
    for (int i = had + 1; i <= n; ++i) {
      for (int c = 1; c <= 12; ++c) kit::WGridClearCell(atoms_grid, c, i);
      kit::WGridPutCellOption(atoms_grid, Col_Menu, i, 1);
    }
    for (int i = 1; i <= n; ++i) kit::WGridLabelRow(atoms_grid, i, Atom_Row_Label(i));
    kit::WDialogFieldState(atoms_grid, kit::Field_Enabled);
    kit::WGridState(atoms_grid, Col_Species, bvs ? 1 : 2);
    last_count = n;
    Rebuild_Dependent(n, true);
  }

  void Set_State(bool positions, bool biso, bool aniso, std::string_view word) {
    const int n = Count();
    for (int i = 1; i <= n; ++i) {
      const int menu = Menu(i);
      if (positions) Set_Cells_State(atoms_grid, i, {3, 5, 7}, word, F105);
      if (biso && (menu == 1 || menu == 4)) Set_Cells_State(atoms_grid, i, {9}, word, F105);
      if (positions && biso && word == "fixed") Set_Cells_State(atoms_grid, i, {11}, word, F105);
    }
    if (!aniso || kit::WInfoField(aniso_grid) != kit::Field_Enabled) return;
    const int columns = kit::WInfoGrid(aniso_grid, kit::Grid_Columns);
    int row = 0;
    for (int i = 1; i <= n; ++i) {
      const int menu = Menu(i);
      if (menu != 2 && menu != 3) continue;
      ++row;
      for (int c = 1; c < columns; c += 2) Set_Cells_State(aniso_grid, row, {c}, word, F105);
    }
  }

  static int Count() { return Get_Count(Id_Atom_Count, 500); }
  // The grids filled from the phase's atoms (phase, first and stored
  // set, the dialog loaded).
  void Fill() {
    kit::WDialogFieldState(aniso_grid, kit::Field_Disabled);
    if (sash_grid != 0) kit::WDialogFieldState(sash_grid, kit::Field_Disabled);
    kit::WDialogPutInteger(Id_Atom_Count, stored);
    last_count = stored;
    if (stored == 0) {
      kit::WDialogFieldState(atoms_grid, kit::Field_Disabled);
      return;
    }
    kit::WGridRows(atoms_grid, stored);
    kit::WGridState(atoms_grid, Col_Species, bvs ? 1 : 2);
    for (int i = 1; i <= stored; ++i) Fill_Atom_Row(i);
    Rebuild_Dependent(stored, true);
  }

  // OK: every row read into copies; the phase's atoms change only when all
  // could be read and they fit.
  bool Commit() {
    std::vector<qd::Atom_Params> atoms;
    return Read_Atoms(atoms) && Store_Phase_Atoms(phase, atoms);
  }
  // The rows read into atoms; false with the message at the first row
  // that cannot be read.
  bool Read_Atoms(std::vector<qd::Atom_Params>& atoms) {
    const int n = std::max(Count(), 0);
    int row = 0;
    for (int i = 1; i <= n; ++i) {
      kit::WClearError();
      qd::Atom_Params a = Stored(i);
      Get_Atom_Names(atoms_grid, i, a);
      for (int k = 1; k <= 5; ++k) {
        Get_Cell_Real_Kept(atoms_grid, 2 * k + 1, i, a.Value[static_cast<std::size_t>(k - 1)]);
        Get_Cell_Code(atoms_grid, 2 * k + 2, i, a.Code[static_cast<std::size_t>(k - 1)]);
      }
      if (bvs) kit::WGridGetCellInteger(atoms_grid, Col_Species, i, a.Spc);
      const int menu = Menu(i);
      if (menu >= 1 && menu <= 4) a.N_t = Kind_Of_Option[menu];
      if (menu == 2 || menu == 3) {
        ++row;
        // Start from what was typed, so its digits beyond those shown stay.
        Copy_Dependent_Slots(Dependent_Source(i, menu), menu, a);
        Read_Dependent_Row(row, menu, a);
      }
      if (a.N_t == 2) a.Value[3] = a.Code[3] = 0.0f;
      if (kit::WInfoError() != kit::Err_None) {
        Error_Box("Some cells are undefined (II)");
        return false;
      }
      atoms.push_back(a);
    }
    return true;
  }
};

}  // namespace editor::pages::detail
