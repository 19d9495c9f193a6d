// The integrated-intensity page of a phase in a pattern: cell, scale
// factors and extinction.
#include <array>

#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "qd/run_state/param_slots.hpp"
#include "qd/run_state/run_state.hpp"

namespace editor::pages {

namespace {

// (g10.5) has no room for the sign of a negative value: the cells would
// show asterisks and never read back.
constexpr const char* G105 = "(g12.5)";
// The order here is the order of the grid: entry k is shown at column 2k+1, and OK walks the same
// list to write it back.
constexpr std::array<int, 6> Scale_Slots = {qd::Ph_Sc1, qd::Ph_Sc2, qd::Ph_Sc3,
                                            qd::Ph_Sc4, qd::Ph_Sc5, qd::Ph_Sc6};
// The other extinction slots are reached by adding 0 to 6 to this one, so the seven must stay
// consecutive.
constexpr int First_Extinction = qd::Ph_Ext1;  // to Ph_Ext7

}  // namespace

// Fills the three grids, then runs its own message loop. OK reads in two passes, first the cell
// constants and then the thirteen coded parameters, and stores nothing until both have succeeded.
void Edit_Integrated_Intensities(int phase, int pattern) {
  kit::WDialogLoad(Dlg_Intensities);
  kit::WDialogTitle("Integrate Intensities: Phase " + Phase_Field(phase) + "  Pattern " +
                    Pattern_Field(pattern));
  for (int grid : {Grid_Int_Cell, Grid_Int_Scale, Grid_Int_Extinction})
    kit::WGridLabelRow(grid, 1, "Coefficients");
  const qd::Phase_Pattern& pp = qd::Phase_Pat(phase, pattern);
  // Cell constants have no codes, so they fill columns 1 to 6 without gaps, unlike the value and
  // code pairs of the other two grids.
  for (int k = 0; k < 6; ++k)
    kit::WGridPutCellReal(Grid_Int_Cell, k + 1, 1, pp.Cell_Constants[static_cast<std::size_t>(k)],
                          k < 3 ? "(f10.5)" : "(f10.2)");
  for (int k = 0; k < 6; ++k) {
    const int slot = Scale_Slots[static_cast<std::size_t>(k)];
    Put_Coded(Grid_Int_Scale, 2 * k + 1, 1, qd::Phase_Value(phase, slot, pattern),
              qd::Phase_Code(phase, slot, pattern), G105);
  }
  for (int k = 0; k < 7; ++k)
    Put_Coded(Grid_Int_Extinction, 2 * k + 1, 1, qd::Phase_Value(phase, First_Extinction + k, pattern),
              qd::Phase_Code(phase, First_Extinction + k, pattern), G105);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  while (true) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
    if (m.type == kit::Field_Changed) {
      // The cell grid is left out because its columns hold no codes.
      if (m.value1 == m.value2 && m.value1 != Grid_Int_Cell) Get_Cell_Value_Code(m, 2, G105);
      continue;
    }
    if (m.type != kit::Push_Button) continue;
    if (m.value1 == Id_Cancel) break;
    if (m.value1 == Id_Help) {
      Open_Help("dialog_refphapatintensities.htm");
    } else if (m.value1 == Id_Refine_All || m.value1 == Id_Fix_All) {
      const char* word = m.value1 == Id_Refine_All ? "refin" : "fixed";
      Set_Cells_State(Grid_Int_Scale, 1, {1, 3, 5, 7, 9, 11}, word, G105);
      Set_Cells_State(Grid_Int_Extinction, 1, {1, 3, 5, 7, 9, 11, 13}, word, G105);
    } else if (m.value1 == Id_OK) {
      qd::Phase_Pattern cell = pp;
      // Thirteen is six scale factors plus seven extinction parameters, in that order.
      std::array<float, 13> values{}, codes{};
      Cell_Reader r;
      // A value left as the page put it keeps every digit it had.
      for (int k = 0; k < 6; ++k) {
        // The reader gets the format the cell was filled with. A constant of 90.123 shows as 90.12
        // under (f10.2), so the cell text alone would lose the last digit.
        r.format = k < 3 ? "(f10.5)" : "(f10.2)";
        r.Value(Grid_Int_Cell, k + 1, 1, cell.Cell_Constants[static_cast<std::size_t>(k)]);
      }
      r.format = G105;
      if (!r.ok) {
        Error_Box("Some fields are undefined");
        continue;
      }
      for (int k = 0; k < 13; ++k) {
        // Indices 0 to 5 are scale factors and 6 to 12 extinction. For k = 8 the slot is
        // First_Extinction + 2 and the cell is column 5 of the extinction grid.
        const int slot = k < 6 ? Scale_Slots[static_cast<std::size_t>(k)] : First_Extinction + k - 6;
        const auto i = static_cast<std::size_t>(k);
        // The stored value and code go in first, so the reader starts from what the run state
        // holds.
        values[i] = qd::Phase_Value(phase, slot, pattern);
        codes[i] = qd::Phase_Code(phase, slot, pattern);
        r.Coded(k < 6 ? Grid_Int_Scale : Grid_Int_Extinction, 2 * (k < 6 ? k : k - 6) + 1, 1, values[i],
                codes[i]);
      }
      if (!r.ok) {
        Error_Box("Some fields are undefined");
        continue;
      }
      // From here on nothing can send the user back to the page, so cell constants, values and
      // codes change together. The rest of the copied record is not written.
      qd::Phase_Pat(phase, pattern).Cell_Constants = cell.Cell_Constants;
      for (int k = 0; k < 13; ++k) {
        const int slot = k < 6 ? Scale_Slots[static_cast<std::size_t>(k)] : First_Extinction + k - 6;
        qd::Phase_Value(phase, slot, pattern) = values[static_cast<std::size_t>(k)];
        qd::Phase_Code(phase, slot, pattern) = codes[static_cast<std::size_t>(k)];
      }
      break;
    }
  }
  kit::WDialogUnload();
}

}  // namespace editor::pages
