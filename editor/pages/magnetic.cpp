// The atoms page of magnetic phases (|Jbt| 1): positions with the numbers
// of each atom's magnetic rotation and propagation vector, and either the
// moment components with the magnetic phase and three betas, or, when the
// moments are given by basis functions (Isy -2), nine coefficients and the
// magnetic phase.
#include <algorithm>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/internal.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace editor::pages {

namespace {

// Shows the atoms of a magnetic phase as rows spread over parallel grids, and on OK turns the rows
// back into atoms. Opening resets one shared page object, loads the dialog, and then lays out,
// sizes and fills the grids in that order. Later messages act on the same object until one of them
// closes the page. Two slot lists tie grid columns to atom parameters, and filling and reading
// both go through them, so a change to a list moves both directions at once.
constexpr const char* F105 = "(f10.5)";
constexpr int Max_Rows = 500;

struct Magnetic_Page {
  int phase = 1;
  int first = 1;
  // Number of atoms the phase had when the page opened; rows beyond it are new.
  int stored = 0;
  bool basis = false;  // Isy -2

  // Rows and atoms both count from 1: with first = 11, row 3 is atom 13. A row past the stored
  // ones gives a default atom. The result is a copy, so changing it leaves the run state alone.
  qd::Atom_Params Stored(int i) const { return i <= stored ? qd::Atom(first + i - 1) : qd::Atom_Params{}; }

  // The slots of grid 1358 and of grid 1272, value column by value column.
  std::vector<int> Moment_Slots() const {
    // An empty list makes the fill and read loops pass over the moments grid, which is disabled in
    // this mode.
    if (basis) return {};
    return {6, 7, 8, 9, 10, 11, 12};
  }
  std::vector<int> Other_Slots() const {
    // Slot 12 comes last on purpose: position 9 is column 19, headed MPhase, while slots 13 to 15
    // fill C7 to C9. Sorting the list would put values under the wrong headings.
    if (basis) return {6, 7, 8, 9, 10, 11, 13, 14, 15, 12};
    return {13, 14, 15};
  }

  void Lay_Out() const {
    if (basis) {
      kit::WDialogFieldState(Grid_Mag_Moments, kit::Field_Disabled);
      kit::WDialogPutString(Label_Mag_Moments, " ");
      kit::WDialogPutString(Label_Mag_Other, "Basis Functions Coefficients");
      const char* heads[10] = {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "MPhase"};
      for (int k = 0; k < 10; ++k) kit::WGridLabelColumn(Grid_Mag_Other, 2 * k + 1, heads[k]);
      return;
    }
    // A negative Jbt renames the first six value columns and leaves their slots as they are; the
    // seventh keeps its heading.
    if (qd::Phase(phase).Jbt < 0) {
      const char* heads[6] = {"Re[M]", "Re[Phi]", "Re[Thet]", "Im[M]", "Im[Phi]", "Im[The]"};
      for (int k = 0; k < 6; ++k) kit::WGridLabelColumn(Grid_Mag_Moments, 2 * k + 1, heads[k]);
    }
    // Without basis functions this grid has three value and code pairs, columns 1 to 6. The
    // headings of the unused pairs are blanked, and both columns of each pair get the same state.
    for (int c = 7; c <= 20; ++c) {
      if (c % 2 == 1) kit::WGridLabelColumn(Grid_Mag_Other, c, " ");
      kit::WGridState(Grid_Mag_Other, c, 2);
    }
  }

  // Sizes and labels the grids for n atoms without filling any cell. With n = 0 the grids are
  // disabled and keep the rows they had.
  void Rows(int n) const {
    const int state = n == 0 ? kit::Field_Disabled : kit::Field_Enabled;
    kit::WDialogFieldState(Grid_Mag_Atoms, state);
    kit::WDialogFieldState(Grid_Mag_Other, state);
    // Set_State reads this state back to decide whether the moments grid takes part.
    kit::WDialogFieldState(Grid_Mag_Moments, basis ? kit::Field_Disabled : state);
    if (n == 0) return;
    for (int grid : {Grid_Mag_Atoms, Grid_Mag_Moments, Grid_Mag_Other}) {
      if (grid == Grid_Mag_Moments && basis) continue;
      kit::WGridRows(grid, n);
      for (int i = 1; i <= n; ++i) kit::WGridLabelRow(grid, i, Atom_Row_Label(i));
    }
  }

  // Overwrites the whole row from the stored atom, so calling it on an edited row would discard
  // the edits.
  void Fill_Row(int i) const {
    const qd::Atom_Params a = Stored(i);
    kit::WGridPutCellString(Grid_Mag_Atoms, 1, i, a.Atom_Label);
    kit::WGridPutCellString(Grid_Mag_Atoms, 2, i, a.Atom_Type);
    kit::WGridPutCellInteger(Grid_Mag_Atoms, 3, i, a.Mag);
    kit::WGridPutCellInteger(Grid_Mag_Atoms, 4, i, a.Vek);
    auto put = [&](int grid, int column, int slot) {
      Put_Coded(grid, column, i, a.Value[static_cast<std::size_t>(slot - 1)],
                a.Code[static_cast<std::size_t>(slot - 1)], F105);
    };
    // Columns 1 to 4 hold the names and numbers, so parameters 1 to 5 start at column 5 and end at
    // column 13.
    for (int k = 1; k <= 5; ++k) put(Grid_Mag_Atoms, 2 * k + 3, k);
    const std::vector<int> moments = Moment_Slots(), other = Other_Slots();
    for (std::size_t k = 0; k < moments.size(); ++k)
      put(Grid_Mag_Moments, static_cast<int>(2 * k + 1), moments[k]);
    for (std::size_t k = 0; k < other.size(); ++k) put(Grid_Mag_Other, static_cast<int>(2 * k + 1), other[k]);
  }

  static int Count() { return Get_Count(Id_Atom_Count, Max_Rows); }

  // The flags cover separate cells: positions is columns 5, 7 and 9, biso is column 11, and all
  // adds column 13 and the other two grids. Passing all alone would leave the first four
  // parameters untouched, which is why Fix All sets the three together.
  void Set_State(bool positions, bool biso, bool all, std::string_view word) const {
    const int n = Count();
    for (int i = 1; i <= n; ++i) {
      if (positions) Set_Cells_State(Grid_Mag_Atoms, i, {5, 7, 9}, word, F105);
      if (biso) Set_Cells_State(Grid_Mag_Atoms, i, {11}, word, F105);
      if (!all) continue;
      Set_Cells_State(Grid_Mag_Atoms, i, {13}, word, F105);
      for (int grid : {Grid_Mag_Moments, Grid_Mag_Other}) {
        if (kit::WInfoField(grid) != kit::Field_Enabled) continue;
        const int cells = static_cast<int>(grid == Grid_Mag_Moments ? Moment_Slots().size()
                                                                    : Other_Slots().size());
        for (int k = 0; k < cells; ++k) Set_Cells_State(grid, i, {2 * k + 1}, word, F105);
      }
    }
  }

  // OK: every row read into copies; the phase's atoms change only when all
  // could be read and they fit.
  bool Commit() const {
    const int n = Count();
    std::vector<qd::Atom_Params> atoms;
    for (int i = 1; i <= n; ++i) {
      // Cleared before the row is read, so the check at the end of the row is about this row's
      // cells.
      kit::WClearError();
      // Starting from the stored atom keeps the fields that the page does not show.
      qd::Atom_Params a = Stored(i);
      Get_Atom_Names(Grid_Mag_Atoms, i, a);
      kit::WGridGetCellInteger(Grid_Mag_Atoms, 3, i, a.Mag);
      kit::WGridGetCellInteger(Grid_Mag_Atoms, 4, i, a.Vek);
      auto get = [&](int grid, int column, int slot) {
        Get_Cell_Real_Kept(grid, column, i, a.Value[static_cast<std::size_t>(slot - 1)]);
        Get_Cell_Code(grid, column + 1, i, a.Code[static_cast<std::size_t>(slot - 1)]);
      };
      for (int k = 1; k <= 5; ++k) get(Grid_Mag_Atoms, 2 * k + 3, k);
      const std::vector<int> moments = Moment_Slots(), other = Other_Slots();
      for (std::size_t k = 0; k < moments.size(); ++k)
        get(Grid_Mag_Moments, static_cast<int>(2 * k + 1), moments[k]);
      for (std::size_t k = 0; k < other.size(); ++k)
        get(Grid_Mag_Other, static_cast<int>(2 * k + 1), other[k]);
      // The first bad row ends the reading; the atoms collected so far are dropped and the phase
      // stays as it was.
      if (kit::WInfoError() != kit::Err_None) {
        Error_Box("Some Cells are undefined");
        return false;
      }
      atoms.push_back(a);
    }
    // False from here also keeps the page open, because the message handler closes on OK only when
    // Commit succeeds.
    return Store_Phase_Atoms(phase, atoms);
  }
};

// One object serves every opening, so one such page can be in use at a time.
Magnetic_Page page;

}  // namespace

void detail::Open_Atoms_Magnetic(int phase) {
  // Clears what the last opening left behind, such as the basis flag, before the new phase is set.
  page = Magnetic_Page{};
  page.phase = phase;
  page.first = qd::First_Atom(phase);
  page.stored = qd::Phase(phase).Nat;
  page.basis = qd::Phase(phase).Isy == -2;
  kit::WDialogLoad(Dlg_Atoms_Magnetic);
  kit::WDialogColour(Id_Atom_Count, -1, Yellow);
  kit::WDialogTitle("Atoms Information: Phase " + Phase_Field(phase));
  kit::WDialogPutInteger(Id_Atom_Count, page.stored);
  page.Lay_Out();
  page.Rows(page.stored);
  for (int i = 1; i <= page.stored; ++i) page.Fill_Row(i);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
}

// Returns false once it has unloaded the dialog, and the caller must then stop sending messages.
// Cancel, a close request and a successful OK end that way.
bool detail::Atoms_Magnetic_Message(const kit::Message& m) {
  bool open = true;
  if (m.type == kit::Close_Request) {
    open = false;
  } else if (m.type == kit::Field_Changed) {
    if (m.value1 == Id_Atom_Count) {
      const int n = Magnetic_Page::Count();
      // The grids need their new row count before the added rows can be filled.
      page.Rows(n);
      // Rows new to the page start as empty atoms.
      for (int i = page.stored + 1; i <= n; ++i) page.Fill_Row(i);
    } else if (m.value1 == m.value2 &&
               (m.value1 == Grid_Mag_Atoms || m.value1 == Grid_Mag_Moments || m.value1 == Grid_Mag_Other)) {
      Get_Cell_Value_Code(m, 2, F105);
    }
  } else if (m.type == kit::Push_Button) {
    if (m.value1 == Id_Cancel) open = false;
    if (m.value1 == Id_OK) open = !page.Commit();
    if (m.value1 == Id_Help) Open_Help("dialog_refphaatm2.htm");
    if (m.value1 == Id_Fix_All) page.Set_State(true, true, true, "fixed");
    if (m.value1 == Id_Refine_Positions) page.Set_State(true, false, false, "refin");
    if (m.value1 == Id_Refine_Biso) page.Set_State(false, true, false, "refin");
    // Also done on the way out, so this dialog is the current one when it is unloaded below.
    kit::WDialogSelect(Dlg_Atoms_Magnetic);
  }
  if (!open) kit::WDialogUnload();
  return open;
}

// The loop body is empty because handling the message is the loop condition itself.
void Edit_Atoms_Magnetic_Basis(int phase) {
  detail::Open_Atoms_Magnetic(phase);
  while (detail::Atoms_Magnetic_Message(kit::WMessage())) {
  }
}

}  // namespace editor::pages
