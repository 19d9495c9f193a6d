// The atoms page of crystal and profile-matching phases.
#include <algorithm>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/internal.hpp"
#include "editor/pages/nuclear_grids.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace editor::pages {

namespace {

using detail::F105;

// Shared by the opening and the message handler, which gets no phase of its own; the opening must
// therefore come first.
detail::Nuclear_Grids page;

}  // namespace

void detail::Open_Atoms_Nuclear(int phase) {
  // A fresh object keeps the state of the last phase from leaking into this one.
  page = detail::Nuclear_Grids{};
  page.phase = phase;
  page.first = qd::First_Atom(phase);
  page.stored = qd::Phase(phase).Nat;
  const qd::Phase_Control& ph = qd::Phase(phase);
  // Both conditions are needed: Jdi 3 with another word leaves bvs false.
  page.bvs = (ph.Jdi == 3 || ph.Jdi == 4) && vdl::Same_Text(ph.Bvs_Word, "BVS");
  kit::WDialogLoad(Dlg_Atoms_Nuclear);
  kit::WDialogColour(Id_Atom_Count, -1, Yellow);
  kit::WDialogRangeInteger(Id_Atom_Count, 0, 500);
  kit::WDialogTitle("Atoms Information: Phase " + Phase_Field(phase));
  // Fill comes after the page's fields are set and the dialog is loaded, since it works from the
  // first and writes to the second.
  page.Fill();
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
      // A failed Commit returns false and leaves the page open for correction.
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
    // A separate test, not an else: an edit within Grid_Atoms first has its cell handled above and
    // then still rebuilds the dependent grids below. A change that names the count field in either
    // value goes to Apply_Count instead.
    if (m.value1 == Id_Atom_Count || m.value2 == Id_Atom_Count) {
      page.Apply_Count(detail::Nuclear_Grids::Count());
    } else if (m.value2 == Grid_Atoms) {
      // The count field can differ from the rows the grid has at this moment; the smaller number
      // keeps the rebuilds within existing rows.
      const int n = std::min(detail::Nuclear_Grids::Count(), kit::WInfoGrid(Grid_Atoms, kit::Grid_Rows));
      page.Rebuild_Dependent(n, false);
      page.Rebuild_Sash(n, false);
    } else if (m.value1 == Grid_Sash) {
      page.Reshape_Sash();
    }
  }
  if (!open) kit::WDialogUnload();
  return open;
}

// Blocks until the handler reports that the page has closed.
void Edit_Atoms_Nuclear(int phase) {
  detail::Open_Atoms_Nuclear(phase);
  while (detail::Atoms_Nuclear_Message(kit::WMessage())) {
  }
}

}  // namespace editor::pages
