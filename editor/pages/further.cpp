// The further parameters page of a phase in a pattern: their number,
// names, values and codes.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace editor::pages {

namespace {

// Runs the page as one message loop over a grid with a name, a value and a refine box in each row.
// The count field sets how many rows are in use, and row k maps to a fixed slot of the phase's
// parameter arrays. OK reads the rows into local vectors, checks them and then writes to the
// phase, so Cancel, a close request or a refused OK leaves the stored parameters as they were.
constexpr const char* F104 = "(f10.4)";
// Slots count from 1 but the label array counts from 0: parameter 1 is slot 98, with its label at
// index 97.
constexpr int First_Slot = 97;  // further parameter k in slot 97 + k

void Label_Rows(int n) {
  for (int k = 1; k <= n; ++k) {
    const std::string digits = vdl::Trimmed(records::Write_Formatted("(i3)", {k}).front(),
                                            vdl::Trim::Leading);
    // "Parameter #" has 11 characters, so the largest number, 100, just fills the 14.
    kit::WGridLabelRow(Grid_Further, k, vdl::Fit("Parameter #" + digits, 14));
  }
}

}  // namespace

void Edit_Rigid_Body_Params(int phase, int pattern) {
  qd::Phase_Control& ph = qd::Phase(phase);
  kit::WDialogLoad(Dlg_Further);
  kit::WDialogColour(Id_Further_Count, -1, Yellow);
  kit::WDialogRangeInteger(Id_Further_Count, 0, 100);
  kit::WDialogTitle("Futher Parameters: Phase " + Phase_Field(phase) + " Pattern " + Pattern_Field(pattern));
  // A stored count outside the field's range is brought into it before it sizes the grid.
  const int stored = std::clamp(ph.Furth, 0, 100);
  if (stored == 0) {
    kit::WDialogFieldState(Grid_Further, kit::Field_Disabled);
  } else {
    kit::WDialogPutInteger(Id_Further_Count, stored);
    kit::WGridRows(Grid_Further, stored);
    Label_Rows(stored);
    for (int k = 1; k <= stored; ++k) {
      const int slot = First_Slot + k;
      kit::WGridPutCellString(Grid_Further, 1, k, ph.Further_Labels[static_cast<std::size_t>(slot - 1)]);
      Put_Coded(Grid_Further, 2, k, qd::Phase_Value(phase, slot, pattern),
                qd::Phase_Code(phase, slot, pattern), F104);
    }
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  auto count = [] { return Get_Count(Id_Further_Count, 100); };
  while (true) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
    if (m.type == kit::Field_Changed) {
      // Equal values mean the change happened inside one field. Columns run name, value, box, so
      // the box is column 3 and the divisor is 3.
      if (m.value1 == m.value2 && m.value1 == Grid_Further) Get_Cell_Value_Code(m, 3, F104);
      if (m.value1 == Id_Further_Count) {
        const int n = count();
        // A count of 0 disables the grid but leaves its rows alone, so the row count is never set
        // to 0.
        kit::WDialogFieldState(Grid_Further, n == 0 ? kit::Field_Disabled : kit::Field_Enabled);
        if (n > 0) {
          kit::WGridRows(Grid_Further, n);
          Label_Rows(n);
        }
      }
      continue;
    }
    if (m.type != kit::Push_Button) continue;
    if (m.value1 == Id_Cancel) break;
    if (m.value1 == Id_Help) {
      Open_Help("dialog_refphapatfurther.htm");
    } else if (m.value1 == Id_Refine_All || m.value1 == Id_Fix_All) {
      // This changes the cells alone; the codes follow from the boxes when OK is pressed.
      for (int k = 1; k <= count(); ++k)
        Set_Cells_State(Grid_Further, k, {2}, m.value1 == Id_Refine_All ? "refin" : "fixed", F104);
    } else if (m.value1 == Id_OK) {
      const int n = count();
      std::vector<std::string> names(static_cast<std::size_t>(n));
      std::vector<float> values(static_cast<std::size_t>(n)), codes(static_cast<std::size_t>(n));
      Cell_Reader r;
      for (int k = 1; k <= n; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        kit::WGridGetCellString(Grid_Further, 1, k, names[i]);
        // The stored value and code are loaded first because the reader needs both: the value to
        // fall back on, the code to keep when its box stays ticked.
        values[i] = qd::Phase_Value(phase, First_Slot + k, pattern);
        codes[i] = qd::Phase_Code(phase, First_Slot + k, pattern);
        r.Coded(Grid_Further, 2, k, values[i], codes[i]);
      }
      if (!r.ok) {
        Error_Box("Some fields are undefined");
        // Continuing keeps the dialog open with what was typed, so the user can correct the cell.
        continue;
      }
      // The control file holds further parameters for rigid-body phases
      // only (a mode phase keeps its amplitudes in their places): on any
      // other phase what was typed would not be saved.
      const int kind = std::abs(ph.Jbt);
      // A different count is a change by itself; otherwise the rows are compared up to the first
      // difference. Names are compared in the cut and trimmed form in which they would be stored.
      bool changed = n != stored;
      for (int k = 1; k <= n && !changed; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        changed = vdl::Trimmed(vdl::Fit(names[i], qd::Further_Label_Length), vdl::Trim::Trailing) !=
                      ph.Further_Labels[static_cast<std::size_t>(First_Slot + k - 1)] ||
                  values[i] != qd::Phase_Value(phase, First_Slot + k, pattern) ||
                  codes[i] != qd::Phase_Code(phase, First_Slot + k, pattern);
      }
      // A count of 0 passes for any kind of phase, so parameters can still be removed where they
      // cannot be added.
      if (kind != qd::Abs_Jbt_Rigid_Body && kind != qd::Abs_Jbt_Modes && n > 0 && changed) {
        Error_Box("Further parameters are saved for rigid-body phases (Jbt 4) only: phase " +
                  std::to_string(phase) + " has Jbt " + std::to_string(ph.Jbt));
        continue;
      }
      ph.Furth = n;
      // The last slot moves with the count: 3 parameters end at slot 100, and none gives 97, just
      // before the first.
      ph.Last_Further_Slot = First_Slot + n;
      for (int k = 1; k <= n; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        ph.Further_Labels[static_cast<std::size_t>(First_Slot + k - 1)] = vdl::Trimmed(
            vdl::Fit(names[i], qd::Further_Label_Length), vdl::Trim::Trailing);
        qd::Phase_Value(phase, First_Slot + k, pattern) = values[i];
        qd::Phase_Code(phase, First_Slot + k, pattern) = codes[i];
      }
      break;
    }
  }
  kit::WDialogUnload();
}

}  // namespace editor::pages
