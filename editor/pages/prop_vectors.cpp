// The propagation vectors page of a phase.
#include <algorithm>
#include <string>

#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"

namespace editor::pages {

namespace {

// Edits the list of propagation vectors of a phase in a dialog with a count, a grid and a -k box.
// The grid is filled from the phase, and a local message loop resizes it as the count changes. OK
// reads the rows into a copy and assigns that copy to the phase only if every cell could be read.
// Cancel or a close request leaves the phase as it was.
constexpr const char* F125 = "(f12.5)";

// The number is three characters wide, so row 7 reads "Vec #  7" and row 12 reads "Vec # 12".
void Label_Vectors(int n) {
  for (int i = 1; i <= n; ++i)
    kit::WGridLabelRow(Grid_Vectors, i, "Vec #" + records::Write_Formatted("(i3)", {i}).front());
}

}  // namespace

void Edit_Propagation_Vectors(int phase) {
  // A reference to the stored phase: an assignment to ph takes effect at once, which is why OK
  // works on a copy.
  qd::Phase_Control& ph = qd::Phase(phase);
  kit::WDialogLoad(Dlg_Prop_Vectors);
  kit::WDialogColour(Id_Vector_Count, -1, Yellow);
  kit::WDialogRangeInteger(Id_Vector_Count, 0, 50);
  kit::WDialogTitle("Propagation vectors: Phase " + Phase_Field(phase));
  if (ph.Nvk == 0) {
    kit::WDialogFieldState(Grid_Vectors, kit::Field_Disabled);
    kit::WDialogFieldState(Id_Minus_K, kit::Field_Disabled);
  } else {
    const bool minus = ph.Nvk_Sign == 'Y';
    // When the sign is Y, Nvk counts each vector and its negative, so Nvk 4 shows two rows. The
    // limit of 50 matches the count field and the grid.
    const int n = std::min(minus ? ph.Nvk / 2 : ph.Nvk, 50);
    kit::WDialogPutCheckBox(Id_Minus_K, minus);
    kit::WDialogPutInteger(Id_Vector_Count, n);
    kit::WGridRows(Grid_Vectors, n);
    Label_Vectors(n);
    for (int i = 1; i <= n; ++i)
      for (int q = 0; q < 3; ++q)
        Put_Coded(Grid_Vectors, 2 * q + 1, i, ph.Prop_Vectors[static_cast<std::size_t>(i - 1)][q],
                  ph.Prop_Vector_Codes[static_cast<std::size_t>(i - 1)][q], F125);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  auto count = [] { return Get_Count(Id_Vector_Count, 50); };
  while (true) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
    if (m.type == kit::Field_Changed) {
      if (m.value1 == m.value2 && m.value1 == Grid_Vectors) Get_Cell_Value_Code(m, 2, F125);
      if (m.value1 == Id_Vector_Count) {
        const int n = count();
        // With a count of 0 the grid is disabled but keeps its rows, so their contents are not
        // cleared by passing through 0.
        const int state = n == 0 ? kit::Field_Disabled : kit::Field_Enabled;
        kit::WDialogFieldState(Grid_Vectors, state);
        kit::WDialogFieldState(Id_Minus_K, state);
        if (n > 0) {
          kit::WGridRows(Grid_Vectors, n);
          Label_Vectors(n);
        }
      }
      continue;
    }
    if (m.type != kit::Push_Button) continue;
    if (m.value1 == Id_Cancel) break;
    if (m.value1 == Id_Help) {
      Open_Help("dialog_refphapropvec.htm");
    } else if (m.value1 == Id_Refine_All || m.value1 == Id_Fix_All) {
      for (int i = 1; i <= count(); ++i)
        Set_Cells_State(Grid_Vectors, i, {1, 3, 5}, m.value1 == Id_Refine_All ? "refin" : "fixed", F125);
    } else if (m.value1 == Id_OK) {
      const int n = count();
      // Rows beyond n are not read, so the copy keeps their earlier vectors.
      qd::Phase_Control copy = ph;
      Cell_Reader r;
      for (int i = 1; i <= n; ++i)
        for (int q = 0; q < 3; ++q)
          r.Coded(Grid_Vectors, 2 * q + 1, i, copy.Prop_Vectors[static_cast<std::size_t>(i - 1)][q],
                  copy.Prop_Vector_Codes[static_cast<std::size_t>(i - 1)][q]);
      if (!r.ok) {
        Error_Box("Some fields are undefined");
        continue;
      }
      bool minus = false;
      kit::WDialogGetCheckBox(Id_Minus_K, minus);
      copy.Nvk_Sign = minus ? 'Y' : 'N';
      // The reverse of the halving on opening: three rows with -k ticked store 6, without it 3.
      copy.Nvk = minus ? 2 * n : n;
      ph = copy;
      break;
    }
  }
  kit::WDialogUnload();
}

}  // namespace editor::pages
