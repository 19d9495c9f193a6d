#pragma once
// The atoms grid and the grid of betas and form factors of the nuclear
// atoms page, which the symmetry-mode atoms page shares.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "editor/document/document.hpp"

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

// The special form-factor grid: three rows per SASH atom, the type menu,
// the frame matrix row by row, the number of terms and one index of each
// term per row.
inline constexpr const char* F84 = "(f8.4)";
inline constexpr int Sash_Col_Type = 1, Sash_Col_Matrix = 2, Sash_Col_Frame = 3, Sash_Col_Terms = 6,
                     Sash_Col_Indices = 7, Sash_Col_Index = 8;
inline constexpr int Sash_Terms = 12;

inline bool Is_Sash_Type(std::string_view type) { return vdl::Used(type) == "SASH"; }
inline bool Is_Cubic_Sash(const qd::Sash_Object& s) { return vdl::Used(s.Kind) == "klj"; }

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
  // Grid 1355: the SASH records of the phase's atoms when the page opened
  // (per atom row, -1 for none), the blocks last given and what was typed
  // in them, per atom row, so that a rebuild shows them again.
  int sash_base = 0;  // records of the atoms before the phase's
  std::vector<int> stored_sash;
  int last_sash = -1;
  std::vector<int> sash_atoms;  // atom row of each block
  std::vector<qd::Sash_Object> typed_sash;
  std::vector<char> typed_sash_known;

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
    Rebuild_Sash(n, true);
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
    Find_Stored_Sash();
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
    Rebuild_Sash(stored, true);
  }

  // ---- Grid 1355

  // The records of the phase's stored atoms (phase, first and stored set).
  void Find_Stored_Sash() {
    sash_base = document::Sash_Records(1, first - 1);
    stored_sash.assign(static_cast<std::size_t>(std::max(stored, 0)), -1);
    int k = sash_base;
    for (int i = 1; i <= stored; ++i)
      if (document::Sash_Records(first + i - 1, 1) == 1) {
        if (k < static_cast<int>(qd::Sash_Objects.size())) stored_sash[static_cast<std::size_t>(i - 1)] = k;
        ++k;
      }
  }

  // The record behind the block of atom row i: typed there, else stored,
  // else none (false).
  bool Sash_Source(int i, qd::Sash_Object& s) const {
    const auto k = static_cast<std::size_t>(i - 1);
    if (k < typed_sash_known.size() && typed_sash_known[k] != 0) {
      s = typed_sash[k];
      return true;
    }
    if (k < stored_sash.size() && stored_sash[k] >= 0) {
      s = qd::Sash_Objects[static_cast<std::size_t>(stored_sash[k])];
      return true;
    }
    return false;
  }

  // The type menu of block b (1-based) and its number of terms as they
  // stand (0 when unread).
  int Sash_Option(int b) const {
    int option = 0;
    kit::WGridGetCellMenu(sash_grid, Sash_Col_Type, 3 * b - 2, option);
    return option;
  }
  int Sash_Terms_Shown(int b) const {
    int n = 0;
    kit::WGridGetCellInteger(sash_grid, Sash_Col_Terms, 3 * b - 2, n);
    kit::WClearError();
    return std::clamp(n, 0, Sash_Terms);
  }

  // The cells of block b that its type and number of terms allow: the
  // second and third rows follow the first row's menu, the indices hold
  // "l", then "m" ("j" for a cubic type), then "m" (none for cubic), and
  // index cells beyond the number of terms are greyed.
  void Shape_Sash_Block(int b) {
    const int row0 = 3 * b - 2;
    const int option = Sash_Option(b);
    const bool cubic = option == 2;
    const int n = Sash_Terms_Shown(b);
    for (int r = 0; r < 3; ++r) {
      const int row = row0 + r;
      if (r > 0 && option >= 1) kit::WGridPutCellOption(sash_grid, Sash_Col_Type, row, option);
      for (const int c : {Sash_Col_Type, Sash_Col_Terms})
        kit::WGridStateCell(sash_grid, c, row, r == 0 ? 1 : 2);
      kit::WGridStateCell(sash_grid, Sash_Col_Matrix, row, 2);
      kit::WGridStateCell(sash_grid, Sash_Col_Indices, row, 2);
      kit::WGridPutCellString(sash_grid, Sash_Col_Indices, row, r == 0 ? "l" : (cubic && r == 1 ? "j" : "m"));
      for (int t = 1; t <= Sash_Terms; ++t)
        kit::WGridStateCell(sash_grid, Sash_Col_Index + t - 1, row, t <= n && !(cubic && r == 2) ? 1 : 2);
    }
    if (cubic) kit::WGridStateCell(sash_grid, Sash_Col_Indices, row0 + 2, 2);
  }

  // Block b of atom row i, from its record when it has one (empty cells
  // otherwise).
  void Fill_Sash_Block(int b, int i) {
    const int row0 = 3 * b - 2;
    kit::WGridLabelRow(sash_grid, row0, Atom_Row_Label(i));
    for (int r = 0; r < 3; ++r)
      for (int c = 1; c <= Sash_Col_Index + Sash_Terms - 1; ++c) kit::WGridClearCell(sash_grid, c, row0 + r);
    qd::Sash_Object s;
    if (Sash_Source(i, s)) {
      const bool cubic = Is_Cubic_Sash(s);
      const int n = std::clamp(s.N_Terms, 0, Sash_Terms);
      kit::WGridPutCellOption(sash_grid, Sash_Col_Type, row0, cubic ? 2 : 1);
      kit::WGridPutCellInteger(sash_grid, Sash_Col_Terms, row0, n);
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
          kit::WGridPutCellReal(sash_grid, Sash_Col_Frame + c, row0 + r,
                                s.Frame[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], F84);
        if (cubic && r == 2) continue;
        for (int t = 1; t <= n; ++t)
          kit::WGridPutCellInteger(sash_grid, Sash_Col_Index + t - 1, row0 + r,
                                   s.Triples[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(r)]);
      }
    }
    Shape_Sash_Block(b);
  }

  // Block b read into s (which holds its source); false with the kit's
  // error when a cell cannot be read or the number of terms passes 12.
  bool Read_Sash_Block(int b, qd::Sash_Object& s) const {
    const int row0 = 3 * b - 2;
    kit::WClearError();
    const int option = Sash_Option(b);
    if (option == 1) s.Kind = "ylmp";
    if (option == 2) s.Kind = "klj";
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        kit::WGridGetCellReal(sash_grid, Sash_Col_Frame + c, row0 + r,
                              s.Frame[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    int n = 0;
    kit::WGridGetCellInteger(sash_grid, Sash_Col_Terms, row0, n);
    if (kit::WInfoError() != kit::Err_None || n < 0 || n > Sash_Terms) return false;
    s.N_Terms = n;
    const bool cubic = Is_Cubic_Sash(s);
    for (int t = 1; t <= n; ++t)
      for (int r = 0; r < 3; ++r) {
        int& index = s.Triples[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(r)];
        if (cubic && r == 2)
          index = 0;
        else
          kit::WGridGetCellInteger(sash_grid, Sash_Col_Index + t - 1, row0 + r, index);
      }
    for (int t = n + 1; t <= Sash_Terms; ++t) s.Triples[static_cast<std::size_t>(t - 1)] = {};
    return kit::WInfoError() == kit::Err_None;
  }

  // The blocks as they stand, into the typed copies of their atoms.
  void Keep_Typed_Sash() {
    if (sash_grid == 0 || kit::WInfoField(sash_grid) != kit::Field_Enabled) return;
    for (std::size_t b = 0; b < sash_atoms.size(); ++b) {
      const int i = sash_atoms[b];
      qd::Sash_Object s;
      Sash_Source(i, s);
      const bool read = Read_Sash_Block(static_cast<int>(b + 1), s);
      kit::WClearError();
      if (!read) continue;
      const auto k = static_cast<std::size_t>(i - 1);
      if (typed_sash.size() <= k) {
        typed_sash.resize(k + 1);
        typed_sash_known.resize(k + 1, 0);
      }
      typed_sash[k] = s;
      typed_sash_known[k] = 1;
    }
  }

  // Whether atom row i has a block: its menu gives form factors and its
  // type is SASH.
  bool Sash_Row(int i) const {
    if (Menu(i) != 3) return false;
    std::string type;
    kit::WGridGetCellString(atoms_grid, 2, i, type);
    return Is_Sash_Type(type);
  }

  // Grid 1355 from rows 1 .. n, rebuilt when its blocks change (or always,
  // with force): each block shows what was typed in it, or its atom's
  // record.
  void Rebuild_Sash(int n, bool force) {
    if (sash_grid == 0) return;
    std::vector<int> rows;
    for (int i = 1; i <= n; ++i)
      if (Sash_Row(i)) rows.push_back(i);
    if (!force && rows == sash_atoms && static_cast<int>(rows.size()) == last_sash) return;
    Keep_Typed_Sash();
    sash_atoms = rows;
    last_sash = static_cast<int>(rows.size());
    if (rows.empty()) {
      kit::WDialogFieldState(sash_grid, kit::Field_Disabled);
      return;
    }
    kit::WDialogFieldState(sash_grid, kit::Field_Enabled);
    kit::WGridRows(sash_grid, 3 * last_sash);
    for (std::size_t b = 0; b < rows.size(); ++b) Fill_Sash_Block(static_cast<int>(b + 1), rows[b]);
  }

  // Every block shaped anew from its menu and number of terms (after an
  // edit in the grid).
  void Reshape_Sash() {
    if (sash_grid == 0 || kit::WInfoField(sash_grid) != kit::Field_Enabled) return;
    for (std::size_t b = 0; b < sash_atoms.size(); ++b) Shape_Sash_Block(static_cast<int>(b + 1));
  }

  // The records of the phase after OK: one per stored atom that uses one,
  // in atom order; a SASH atom with form factors reads its block.
  bool Read_Sash_Records(const std::vector<qd::Atom_Params>& atoms, std::vector<qd::Sash_Object>& records) {
    std::size_t b = 0;
    for (std::size_t k = 0; k < atoms.size(); ++k) {
      const qd::Atom_Params& a = atoms[k];
      const bool uses = Is_Sash_Type(a.Atom_Type) && (a.N_t == 4 || a.N_t == 5 || a.N_t == -5);
      if (!uses) continue;
      const int i = static_cast<int>(k + 1);
      qd::Sash_Object s;
      s.Kind = "ylmp";
      for (std::size_t r = 0; r < 3; ++r) s.Frame[r][r] = 1.0f;
      Sash_Source(i, s);
      if (a.N_t == 4 && sash_grid != 0) {
        if (b >= sash_atoms.size() || sash_atoms[b] != i || !Read_Sash_Block(static_cast<int>(b + 1), s)) {
          Error_Box("Some cells are undefined (III)");
          return false;
        }
        ++b;
      }
      records.push_back(s);
    }
    return true;
  }

  // OK: every row read into copies; the phase's atoms change only when all
  // could be read and they fit.
  bool Commit() {
    std::vector<qd::Atom_Params> atoms;
    std::vector<qd::Sash_Object> records;
    // The blocks follow the atoms grid as it stands (a type typed and not
    // yet left).
    Rebuild_Sash(std::min(Count(), kit::WInfoGrid(atoms_grid, kit::Grid_Rows)), false);
    if (!Read_Atoms(atoms) || !Read_Sash_Records(atoms, records)) return false;
    const int had = document::Sash_Records(first, stored);
    if (!Store_Phase_Atoms(phase, atoms)) return false;
    // The phase's records replace those it had, between the earlier and
    // the later phases' ones.
    auto& all = qd::Sash_Objects;
    const auto from = std::min(static_cast<std::size_t>(sash_base), all.size());
    const auto to = std::min(from + static_cast<std::size_t>(std::max(had, 0)), all.size());
    all.erase(all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to));
    all.insert(all.begin() + static_cast<std::ptrdiff_t>(from), records.begin(), records.end());
    stored = static_cast<int>(atoms.size());
    Find_Stored_Sash();
    return true;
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
