// The atoms page of user magnetic models (|Jbt| 5): each atom's label,
// type, position, B and occupancy, and its moment, beta, phase and the two
// cone angles, one row per atom in each of the two grids.
#include <string>
#include <vector>

#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/internal.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "qd/run_state/run_state.hpp"

namespace editor::pages {

namespace {

constexpr const char* F105 = "(f10.5)";
// The most atoms that the count field is read as.
constexpr int Max_Rows = 500;

// The state of the open page and the work on its rows. Values 0 to 4 of an atom are in the atoms
// grid and 5 to 9 in the moments grid, and row i of both grids is the same atom.
struct User_Magnetic_Page {
  int phase = 1;
  int first = 1;
  // The number of atoms when the page was opened. It does not follow the count field, which is how
  // Stored tells an existing atom from a new one.
  int stored = 0;

  // A row past the stored atoms is a new atom; it takes the magnetic set
  // and the propagation vector of the last one (the page does not show
  // them).
  qd::Atom_Params Stored(int i) const {
    // Rows count from 1 and a phase's atoms lie one after another, so row 1 is the atom at first.
    if (i <= stored) return qd::Atom(first + i - 1);
    qd::Atom_Params a;
    if (stored > 0) {
      a.Mag = qd::Atom(first + stored - 1).Mag;
      a.Vek = qd::Atom(first + stored - 1).Vek;
      a.N_t = qd::Atom(first + stored - 1).N_t;
    }
    return a;
  }
  static int Count() { return Get_Count(Id_Atom_Count, Max_Rows); }

  // Sizes and labels both grids but writes no values. With 0 atoms the grids are only disabled and
  // their rows left as they were.
  static void Rows(int n) {
    for (int grid : {Grid_User_Atoms, Grid_User_Moments}) {
      kit::WDialogFieldState(grid, n == 0 ? kit::Field_Disabled : kit::Field_Enabled);
      if (n == 0) continue;
      kit::WGridRows(grid, n);
      for (int i = 1; i <= n; ++i) kit::WGridLabelRow(grid, i, Atom_Row_Label(i));
    }
  }

  // Each value takes two columns, itself and its code. Value 0 goes to column 3 of the atoms grid,
  // after the two names, and value 4 to column 11; value 5 starts again at column 1 of the moments
  // grid, so value 6 is in column 3 there.
  void Fill_Row(int i) const {
    const qd::Atom_Params a = Stored(i);
    kit::WGridPutCellString(Grid_User_Atoms, 1, i, a.Atom_Label);
    kit::WGridPutCellString(Grid_User_Atoms, 2, i, a.Atom_Type);
    for (std::size_t k = 0; k < 10; ++k)
      Put_Coded(k < 5 ? Grid_User_Atoms : Grid_User_Moments, static_cast<int>(k < 5 ? 2 * k + 3 : 2 * k - 9),
                i, a.Value[k], a.Code[k], F105);
  }

  // Goes by the count in the field, so rows added since the page opened are changed too. Nothing
  // reaches the atoms until OK.
  static void Set_State(std::initializer_list<int> atom_columns, bool moments, std::string_view word) {
    for (int i = 1; i <= Count(); ++i) {
      Set_Cells_State(Grid_User_Atoms, i, atom_columns, word, F105);
      if (moments) Set_Cells_State(Grid_User_Moments, i, {1, 3, 5, 7, 9}, word, F105);
    }
  }

  // OK: every row read into copies, stored only when all could be read.
  bool Commit() const {
    std::vector<qd::Atom_Params> atoms;
    // One reader serves all rows and is asked once at the end, so several empty cells give a
    // single message.
    Cell_Reader read;
    for (int i = 1; i <= Count(); ++i) {
      // Starting from the stored atom keeps the fields that the page does not show.
      qd::Atom_Params a = Stored(i);
      Get_Atom_Names(Grid_User_Atoms, i, a);
      for (std::size_t k = 0; k < 10; ++k)
        read.Coded(k < 5 ? Grid_User_Atoms : Grid_User_Moments,
                   static_cast<int>(k < 5 ? 2 * k + 3 : 2 * k - 9), i, a.Value[k], a.Code[k]);
      atoms.push_back(a);
    }
    if (!read.ok) {
      Error_Box("Some Cells are undefined");
      return false;
    }
    // Only the rows counted are passed on: with 8 atoms and a count of 3, atoms 4 to 8 are
    // dropped.
    return Store_Phase_Atoms(phase, atoms);
  }
};

// Shared by the functions below, so one such page can be open at a time.
User_Magnetic_Page page;

}  // namespace

void detail::Open_Atoms_User_Magnetic(int phase) {
  page = User_Magnetic_Page{};
  page.phase = phase;
  page.first = qd::First_Atom(phase);
  page.stored = qd::Phase(phase).Nat;
  kit::WDialogLoad(Dlg_Atoms_User_Magnetic);
  kit::WDialogColour(Id_Atom_Count, -1, Yellow);
  kit::WDialogTitle("Atoms Information: Phase " + Phase_Field(phase));
  kit::WDialogPutInteger(Id_Atom_Count, page.stored);
  // The rows must exist before Fill_Row writes into them.
  User_Magnetic_Page::Rows(page.stored);
  for (int i = 1; i <= page.stored; ++i) page.Fill_Row(i);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
}

// Handles one message and returns whether the page is still open. Once it returns false the dialog
// is unloaded.
bool detail::Atoms_User_Magnetic_Message(const kit::Message& m) {
  bool open = true;
  if (m.type == kit::Close_Request) {
    open = false;
  } else if (m.type == kit::Field_Changed) {
    if (m.value1 == Id_Atom_Count) {
      User_Magnetic_Page::Rows(User_Magnetic_Page::Count());
    } else if (m.value1 == m.value2 && (m.value1 == Grid_User_Atoms || m.value1 == Grid_User_Moments)) {
      Get_Cell_Value_Code(m, 2, F105);
    }
  } else if (m.type == kit::Push_Button) {
    if (m.value1 == Id_Cancel) open = false;
    // A refused Commit keeps the page open with everything typed still in it.
    if (m.value1 == Id_OK) open = !page.Commit();
    if (m.value1 == Id_Help) Open_Help("dialog_refphaatm4.htm");
    if (m.value1 == Id_Fix_All) User_Magnetic_Page::Set_State({3, 5, 7, 9, 11}, true, "fixed");
    // Columns 3, 5 and 7 are the three coordinates, values 0 to 2; column 9 below is B, value 3.
    if (m.value1 == Id_Refine_Positions) User_Magnetic_Page::Set_State({3, 5, 7}, false, "refin");
    if (m.value1 == Id_Refine_Biso) User_Magnetic_Page::Set_State({9}, false, "refin");
    kit::WDialogSelect(Dlg_Atoms_User_Magnetic);
  }
  if (!open) kit::WDialogUnload();
  return open;
}

void Edit_Atoms_Jbt5(int phase) {
  detail::Open_Atoms_User_Magnetic(phase);
  while (detail::Atoms_User_Magnetic_Message(kit::WMessage())) {
  }
}

}  // namespace editor::pages
