// The atoms page of crystal and profile-matching phases.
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

constexpr const char* F105 = "(f10.5)";
constexpr int Col_Menu = 13;
constexpr int Col_Species = 14;

// Thermal kinds by menu option (1 .. 4) and back.
constexpr int Kind_Of_Option[5] = {0, 0, 2, 4, -2};
int Option_Of_Kind(int n_t) {
  switch (n_t) {
    case 0: return 1;
    case 2: return 2;
    case 4: return 3;
    case -2: return 4;
    default: return 0;
  }
}

struct Nuclear_Page {
  int phase = 1;
  int first = 1;   // global number of atom 1 of the phase
  int stored = 0;  // Nat when the page opened
  bool bvs = false;
  int last_count = 0;
  int last_aniso = -1, last_ff = -1;

  // The stored atom behind row i (an empty one past the stored atoms).
  qd::Atom_Params Stored(int i) const { return i <= stored ? qd::Atom(first + i - 1) : qd::Atom_Params{}; }

  int Menu(int row) const {
    int option = 0;
    kit::WGridGetCellMenu(Grid_Atoms, Col_Menu, row, option);
    return option;
  }

  void Fill_Atom_Row(int i) {
    const qd::Atom_Params a = Stored(i);
    kit::WGridLabelRow(Grid_Atoms, i, Atom_Row_Label(i));
    kit::WGridPutCellString(Grid_Atoms, 1, i, a.Atom_Label);
    kit::WGridPutCellString(Grid_Atoms, 2, i, a.Atom_Type);
    for (int k = 1; k <= 5; ++k)
      Put_Coded(Grid_Atoms, 2 * k + 1, i, a.Value[static_cast<std::size_t>(k - 1)],
                a.Code[static_cast<std::size_t>(k - 1)], F105);
    if (const int option = Option_Of_Kind(a.N_t); option > 0)
      kit::WGridPutCellOption(Grid_Atoms, Col_Menu, i, option);
    if (a.N_t == 2) Aniso_B(i);
    if (bvs) {
      kit::WGridStateCell(Grid_Atoms, Col_Species, i, 1);
      kit::WGridPutCellInteger(Grid_Atoms, Col_Species, i, a.Spc);
    }
  }

  // An anisotropic atom's B: 0, greyed, its box cleared and greyed.
  static void Aniso_B(int row) {
    kit::WGridPutCellReal(Grid_Atoms, 9, row, 0.0, F105);
    kit::WGridColourCell(Grid_Atoms, 9, row, Black, -1);
    kit::WGridPutCellCheckBox(Grid_Atoms, 10, row, false);
    kit::WGridStateCell(Grid_Atoms, 9, row, 2);
    kit::WGridStateCell(Grid_Atoms, 10, row, 2);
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
        kit::WGridStateCell(Grid_Atoms, 9, i, 1);
        kit::WGridStateCell(Grid_Atoms, 10, i, 1);
        if (menu == 3) ++ff;
      }
    }
    if (!force && aniso + ff == last_aniso + last_ff) return;
    last_aniso = aniso;
    last_ff = ff;
    if (aniso + ff == 0) {
      kit::WDialogFieldState(Grid_Aniso, kit::Field_Disabled);
      return;
    }
    kit::WDialogFieldState(Grid_Aniso, kit::Field_Enabled);
    kit::WGridRows(Grid_Aniso, aniso + ff);
    const int columns = ff == 0 ? 14 : 28;
    kit::WGridColumns(Grid_Aniso, columns);
    for (int c = 1; c <= columns; ++c) kit::WGridState(Grid_Aniso, c, 1);
    static const char* betas[6] = {"B11", "B22", "B33", "B12", "B13", "B23"};
    for (int k = 1; k <= 14; ++k) {
      std::string head = "F" +
                         vdl::Trimmed(records::Write_Formatted("(i2)", {k}).front(), vdl::Trim::Leading);
      if (k <= 6 && ff == 0) head = betas[k - 1];
      if (k <= 6 && ff > 0 && aniso > 0) head = std::string(betas[k - 1]) + "/" + head;
      if (k == 7 && ff == 0) head.clear();
      if (2 * k - 1 <= columns) kit::WGridLabelColumn(Grid_Aniso, 2 * k - 1, head);
    }
    if (ff == 0) {
      kit::WGridState(Grid_Aniso, 13, 2);
      kit::WGridState(Grid_Aniso, 14, 2);
    }
    int row = 0;
    for (int i = 1; i <= n; ++i) {
      const int menu = Menu(i);
      if (menu != 2 && menu != 3) continue;
      ++row;
      const qd::Atom_Params a = Stored(i);
      kit::WGridLabelRow(Grid_Aniso, row, Atom_Row_Label(i));
      const int cells = menu == 2 ? 6 : 14, slot0 = menu == 2 ? 13 : 19;
      for (int c = 1; c <= columns; ++c) kit::WGridStateCell(Grid_Aniso, c, row, 1);
      for (int k = 1; k <= cells; ++k)
        Put_Coded(Grid_Aniso, 2 * k - 1, row, a.Value[static_cast<std::size_t>(slot0 + k - 2)],
                  a.Code[static_cast<std::size_t>(slot0 + k - 2)], F105);
      for (int c = 2 * cells + 1; c <= columns; ++c) kit::WGridStateCell(Grid_Aniso, c, row, 2);
    }
  }

  void Apply_Count(int n) {
    if (n <= 0) {
      kit::WDialogFieldState(Grid_Atoms, kit::Field_Disabled);
      kit::WDialogFieldState(Grid_Aniso, kit::Field_Disabled);
      kit::WDialogFieldState(Grid_Sash, kit::Field_Disabled);
      return;
    }
    const int had = kit::WInfoGrid(Grid_Atoms, kit::Grid_Rows);
    kit::WGridRows(Grid_Atoms, n);
    for (int i = had + 1; i <= n; ++i) {
      for (int c = 1; c <= 12; ++c) kit::WGridClearCell(Grid_Atoms, c, i);
      kit::WGridPutCellOption(Grid_Atoms, Col_Menu, i, 1);
    }
    for (int i = 1; i <= n; ++i) kit::WGridLabelRow(Grid_Atoms, i, Atom_Row_Label(i));
    kit::WDialogFieldState(Grid_Atoms, kit::Field_Enabled);
    kit::WGridState(Grid_Atoms, Col_Species, bvs ? 1 : 2);
    last_count = n;
    Rebuild_Dependent(n, true);
  }

  void Set_State(bool positions, bool biso, bool aniso, std::string_view word) {
    const int n = Count();
    for (int i = 1; i <= n; ++i) {
      const int menu = Menu(i);
      if (positions) Set_Cells_State(Grid_Atoms, i, {3, 5, 7}, word, F105);
      if (biso && (menu == 1 || menu == 4)) Set_Cells_State(Grid_Atoms, i, {9}, word, F105);
      if (positions && biso && word == "fixed") Set_Cells_State(Grid_Atoms, i, {11}, word, F105);
    }
    if (!aniso || kit::WInfoField(Grid_Aniso) != kit::Field_Enabled) return;
    const int columns = kit::WInfoGrid(Grid_Aniso, kit::Grid_Columns);
    int row = 0;
    for (int i = 1; i <= n; ++i) {
      const int menu = Menu(i);
      if (menu != 2 && menu != 3) continue;
      ++row;
      for (int c = 1; c < columns; c += 2) Set_Cells_State(Grid_Aniso, row, {c}, word, F105);
    }
  }

  static int Count() { return Get_Count(Id_Atom_Count, 500); }

  // OK: every row read into copies; the phase's atoms change only when all
  // could be read and they fit.
  bool Commit() {
    const int n = std::max(Count(), 0);
    std::vector<qd::Atom_Params> atoms;
    int row = 0;
    for (int i = 1; i <= n; ++i) {
      kit::WClearError();
      qd::Atom_Params a = Stored(i);
      Get_Atom_Names(Grid_Atoms, i, a);
      for (int k = 1; k <= 5; ++k) {
        kit::WGridGetCellReal(Grid_Atoms, 2 * k + 1, i, a.Value[static_cast<std::size_t>(k - 1)]);
        Get_Cell_Code(Grid_Atoms, 2 * k + 2, i, a.Code[static_cast<std::size_t>(k - 1)]);
      }
      if (bvs) kit::WGridGetCellInteger(Grid_Atoms, Col_Species, i, a.Spc);
      const int menu = Menu(i);
      if (menu >= 1 && menu <= 4) a.N_t = Kind_Of_Option[menu];
      if (menu == 2 || menu == 3) {
        ++row;
        const int cells = menu == 2 ? 6 : 14, slot0 = menu == 2 ? 13 : 19;
        for (int k = 1; k <= cells; ++k) {
          kit::WGridGetCellReal(Grid_Aniso, 2 * k - 1, row, a.Value[static_cast<std::size_t>(slot0 + k - 2)]);
          Get_Cell_Code(Grid_Aniso, 2 * k, row, a.Code[static_cast<std::size_t>(slot0 + k - 2)]);
        }
      }
      if (a.N_t == 2) a.Value[3] = a.Code[3] = 0.0f;
      if (kit::WInfoError() != kit::Err_None) {
        Error_Box("Some cells are undefined (II)");
        return false;
      }
      atoms.push_back(a);
    }
    return Store_Phase_Atoms(phase, atoms);
  }
};

Nuclear_Page page;

}  // namespace

void detail::Open_Atoms_Nuclear(int phase) {
  page = Nuclear_Page{};
  page.phase = phase;
  page.first = qd::First_Atom(phase);
  page.stored = qd::Phase(phase).Nat;
  const qd::Phase_Control& ph = qd::Phase(phase);
  page.bvs = (ph.Jdi == 3 || ph.Jdi == 4) && vdl::Same_Text(ph.Bvs_Word, "BVS");
  kit::WDialogLoad(Dlg_Atoms_Nuclear);
  kit::WDialogColour(Id_Atom_Count, -1, Yellow);
  kit::WDialogRangeInteger(Id_Atom_Count, 0, 500);
  kit::WDialogTitle("Atoms Information: Phase " + Phase_Field(phase));
  kit::WDialogFieldState(Grid_Aniso, kit::Field_Disabled);
  kit::WDialogFieldState(Grid_Sash, kit::Field_Disabled);
  kit::WDialogPutInteger(Id_Atom_Count, page.stored);
  page.last_count = page.stored;
  if (page.stored == 0) {
    kit::WDialogFieldState(Grid_Atoms, kit::Field_Disabled);
  } else {
    kit::WGridRows(Grid_Atoms, page.stored);
    kit::WGridState(Grid_Atoms, Col_Species, page.bvs ? 1 : 2);
    for (int i = 1; i <= page.stored; ++i) page.Fill_Atom_Row(i);
    page.Rebuild_Dependent(page.stored, true);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
}

bool detail::Atoms_Nuclear_Message(const kit::Message& m) {
  bool open = true;
  if (m.type == kit::Close_Request) {
    open = false;
  } else if (m.type == kit::Push_Button) {
    if (m.value1 == Id_Cancel) {
      open = false;
    } else if (m.value1 == Id_OK) {
      open = !page.Commit();
    } else if (m.value1 == Id_Help) {
      Open_Help("dialog_refphaatm1.htm");
    } else if (m.value1 == Id_Fix_All) {
      page.Set_State(true, true, true, "fixed");
    } else if (m.value1 == Id_Refine_Positions) {
      page.Set_State(true, false, false, "refin");
    } else if (m.value1 == Id_Refine_Biso) {
      page.Set_State(false, true, false, "refin");
    } else if (m.value1 == Id_Refine_Baniso) {
      page.Set_State(false, false, true, "refin");
    }
  } else if (m.type == kit::Field_Changed) {
    if (m.value1 == m.value2 && (m.value1 == Grid_Atoms || m.value1 == Grid_Aniso))
      Get_Cell_Value_Code(m, 2, F105);
    if (m.value1 == Id_Atom_Count || m.value2 == Id_Atom_Count) {
      page.Apply_Count(Nuclear_Page::Count());
    } else if (m.value2 == Grid_Atoms) {
      page.Rebuild_Dependent(std::min(Nuclear_Page::Count(), kit::WInfoGrid(Grid_Atoms, kit::Grid_Rows)),
                             false);
    }
  }
  if (!open) kit::WDialogUnload();
  return open;
}

void Edit_Atoms_Nuclear(int phase) {
  detail::Open_Atoms_Nuclear(phase);
  while (detail::Atoms_Nuclear_Message(kit::WMessage())) {
  }
}

}  // namespace editor::pages
