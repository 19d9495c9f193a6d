// The surface micro-absorption page of a pattern.
#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "qd/run_state/param_slots.hpp"
#include "qd/run_state/run_state.hpp"

namespace editor::pages {

// Edits three coded parameters of a pattern together with the switch that makes them active, which
// is bit 0 of MORE. The check box governs whether the grid can be edited, and the bit itself
// changes on OK. With the box ticked, OK reads the grid into a copy and stores it whole; with the
// box clear, it drops the bit and leaves the grid unread. Closing or Cancel stores nothing.
void Edit_Microabsorption(int pattern) {
  constexpr const char* F105 = "(f10.5)";
  // Slot numbers count from 1, hence the -1 wherever they index Value or Code.
  constexpr int Slots[3] = {qd::Pat_P0, qd::Pat_Cp, qd::Pat_Tau};
  qd::Pattern_Params& pp = qd::Pattern(pattern);
  kit::WDialogLoad(Dlg_Micro_Absorption);
  kit::WDialogTitle("Micro-absorption parameters: Pattern " + Pattern_Field(pattern));
  kit::WGridLabelRow(Grid_Micro, 1, "Coefficients");
  const bool active = (pp.MORE & 1) != 0;
  kit::WDialogPutCheckBox(Id_Micro_Active, active);
  if (active) {
    for (int k = 0; k < 3; ++k)
      Put_Coded(Grid_Micro, 2 * k + 1, 1, pp.Value[Slots[k] - 1], pp.Code[Slots[k] - 1], F105);
  } else {
    kit::WDialogFieldState(Grid_Micro, kit::Field_Disabled);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  while (true) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
    if (m.type == kit::Field_Changed) {
      if (m.value1 == m.value2 && m.value1 == Grid_Micro) Get_Cell_Value_Code(m, 2, "(g12.5)");
      if (m.value1 == Id_Micro_Active) {
        bool ticked = false;
        kit::WDialogGetCheckBox(Id_Micro_Active, ticked);
        // This changes the grid alone; MORE waits for OK, so a tick followed by Cancel has no
        // effect on the pattern.
        kit::WDialogFieldState(Grid_Micro, ticked ? kit::Field_Enabled : kit::Field_Disabled);
      }
      continue;
    }
    if (m.type != kit::Push_Button) continue;
    if (m.value1 == Id_Cancel) break;
    if (m.value1 == Id_Help) {
      Open_Help("dialog_refpatmicroabs.htm");
    } else if (m.value1 == Id_Refine_All || m.value1 == Id_Fix_All) {
      // The grid's state follows the check box, so refine and fix do nothing while the box is
      // clear.
      if (kit::WInfoField(Grid_Micro) == kit::Field_Enabled)
        Set_Cells_State(Grid_Micro, 1, {1, 3, 5}, m.value1 == Id_Refine_All ? "refin" : "fixed", F105);
    } else if (m.value1 == Id_OK) {
      bool ticked = false;
      kit::WDialogGetCheckBox(Id_Micro_Active, ticked);
      if (!ticked) {
        // Clears bit 0 and keeps the other flags: MORE 5 becomes 4. The stored values and codes
        // remain for a later activation.
        pp.MORE &= ~1;
        break;
      }
      qd::Pattern_Params copy = pp;
      Cell_Reader r;
      for (int k = 0; k < 3; ++k)
        r.Coded(Grid_Micro, 2 * k + 1, 1, copy.Value[Slots[k] - 1], copy.Code[Slots[k] - 1]);
      if (!r.ok) {
        Error_Box("Some fields are undefined");
        continue;
      }
      // Set on the copy, so the flag and the values reach the pattern in one assignment, after the
      // cells have been read.
      copy.MORE |= 1;
      pp = copy;
      break;
    }
  }
  kit::WDialogUnload();
}

}  // namespace editor::pages
