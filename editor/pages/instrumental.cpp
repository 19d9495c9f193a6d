// The instrumental parameters page of a pattern: zero shift and the
// constants of the x axis, by its unit.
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

// Shows a pattern's instrumental parameters in a dialog and writes them back on OK. The unit of
// the x axis picks a variant, and that variant decides the headings, the number format, which
// grids are visible and which parameters are shown and read. Opening loads and fills the dialog,
// and the loop then handles messages until the page closes. The two steps share the pattern number
// through Page_Pattern, so the opening has to run first. Edits stay in the grid cells until OK has
// read them into a copy.
enum class Variant { Two_Theta, Tof, Epithermal, Energy, Other };

// IXUNIT 1 covers two variants, told apart by NPROF: 10 gives Epithermal, any other number Tof. An
// IXUNIT outside 0 to 2 gives Other, for which the page neither fills nor reads a coefficient.
Variant Variant_Of(int pattern) {
  const qd::Pcr_Pattern& c = qd::Pcr_Pat(pattern);
  switch (c.IXUNIT) {
    case 0: return Variant::Two_Theta;
    case 1: return c.NPROF == 10 ? Variant::Epithermal : Variant::Tof;
    case 2: return Variant::Energy;
    default: return Variant::Other;
  }
}

// Filling, editing and refine/fix of the upper grid all take their format from here, so a cell
// keeps the same number of decimals: six for Two_Theta, four otherwise.
const char* Upper_Format(Variant v) { return v == Variant::Two_Theta ? "(f11.6)" : "(f10.4)"; }
constexpr const char* F146 = "(f14.6)";
constexpr const char* Degrees = "2Theta(\u00ba)";

// Set by the opening and read once at the start of the loop.
int Page_Pattern = 1;

}  // namespace

void detail::Open_Instrumental_Params(int pattern) {
  Page_Pattern = pattern;
  const Variant v = Variant_Of(pattern);
  kit::WDialogLoad(Dlg_Instrumental);
  kit::WDialogTitle("Instrumental Parameters Refinement: Pattern " + Pattern_Field(pattern));
  kit::WGridLabelRow(Grid_Instrument, 1, "Coefficients");
  kit::WGridLabelRow(Grid_Epithermal, 1, "Coefficients");
  // The epithermal grid and its group start hidden; the Epithermal case below is the one that
  // brings them back.
  kit::WDialogFieldState(Group_Lower, kit::Field_Hidden);
  kit::WDialogFieldState(Grid_Epithermal, kit::Field_Hidden);
  // Value columns are the odd ones, with the code in the column to the right, so heading k goes to
  // column 2k+1: the fourth heading lands on column 7. A null entry leaves that column's heading
  // alone, and an empty list leaves them all.
  auto titles = [](const char* group, std::vector<const char*> heads) {
    kit::WDialogPutString(Group_Upper, group);
    for (std::size_t k = 0; k < heads.size(); ++k)
      if (heads[k]) kit::WGridLabelColumn(Grid_Instrument, static_cast<int>(2 * k + 1), heads[k]);
  };
  switch (v) {
    case Variant::Two_Theta: titles("2_Theta", {}); break;
    case Variant::Tof:
      titles("T.O.F. (TOF vs D_Spacing -> quadratic)", {"Zero", "Dtt1", "Dtt2", Degrees});
      break;
    case Variant::Epithermal:
      titles("T.O.F. (epithermal TOF vs D_Spacing)",
             {"Zero-epithermal", "Dtt1-epithermal", "Dtt2 (not used)", Degrees});
      kit::WDialogFieldState(Group_Lower, kit::Field_Enabled);
      kit::WDialogFieldState(Grid_Epithermal, kit::Field_Enabled);
      break;
    case Variant::Energy: titles("Energy", {nullptr, "Energy Pos.1", "Energy Pos.2", Degrees}); break;
    case Variant::Other: break;
  }
  // Column 8 would hold the code of column 7, but in these variants column 7 is Bank_2Theta, which
  // has no code.
  if (v != Variant::Two_Theta && v != Variant::Other) kit::WGridState(Grid_Instrument, 8, 2);
  const qd::Pattern_Params& pp = qd::Pattern(pattern);
  // Parameter numbers count from 1 and the arrays from 0: value(9) reads Value[8].
  auto value = [&](int k) { return pp.Value[static_cast<std::size_t>(k - 1)]; };
  auto code = [&](int k) { return pp.Code[static_cast<std::size_t>(k - 1)]; };
  if (v != Variant::Other) {
    for (int k = 1; k <= 3; ++k) Put_Coded(Grid_Instrument, 2 * k - 1, 1, value(k), code(k), Upper_Format(v));
    // Column 7 has two sources: parameter 9 with its code for Two_Theta, Bank_2Theta with a code
    // of zero for the rest. The OK branch must make the same choice.
    if (v == Variant::Two_Theta)
      Put_Coded(Grid_Instrument, 7, 1, value(9), code(9), Upper_Format(v));
    else
      Put_Coded(Grid_Instrument, 7, 1, pp.Bank_2Theta, 0.0f, Upper_Format(v));
    // Parameters 4 to 8 go to columns 1, 3, 5, 7 and 9 of the lower grid.
    if (v == Variant::Epithermal)
      for (int k = 1; k <= 5; ++k) Put_Coded(Grid_Epithermal, 2 * k - 1, 1, value(3 + k), code(3 + k), F146);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
}

void detail::Run_Instrumental_Params() {
  const int pattern = Page_Pattern;
  const Variant v = Variant_Of(pattern);
  const qd::Pattern_Params& pp = qd::Pattern(pattern);
  while (true) {
    const kit::Message m = kit::WMessage();
    // Closing and Cancel leave the loop before anything is written to the pattern.
    if (m.type == kit::Close_Request) break;
    if (m.type == kit::Field_Changed && m.value1 == m.value2) {
      if (m.value1 == Grid_Epithermal) Get_Cell_Value_Code(m, 2, F146);
      if (m.value1 == Grid_Instrument) Get_Cell_Value_Code(m, 2, Upper_Format(v));
      continue;
    }
    if (m.type != kit::Push_Button) continue;
    if (m.value1 == Id_Cancel) break;
    if (m.value1 == Id_Help) {
      Open_Help(v == Variant::Two_Theta ? "dialog_refpatinstrum.htm" : "dialog_refpatinstrum2.htm");
    } else if (m.value1 == Id_Refine_All || m.value1 == Id_Fix_All) {
      const char* word = m.value1 == Id_Refine_All ? "refin" : "fixed";
      if (v == Variant::Two_Theta) Set_Cells_State(Grid_Instrument, 1, {1, 3, 5, 7}, word, Upper_Format(v));
      // Column 7 is left out here because Bank_2Theta cannot be refined or fixed.
      if (v != Variant::Two_Theta && v != Variant::Other)
        Set_Cells_State(Grid_Instrument, 1, {1, 3, 5}, word, Upper_Format(v));
      if (v == Variant::Epithermal) Set_Cells_State(Grid_Epithermal, 1, {1, 3, 5, 7, 9}, word, F146);
    } else if (m.value1 == Id_OK) {
      // Read into a copy: the pattern changes only when every cell reads.
      qd::Pattern_Params copy = pp;
      Cell_Reader r;
      // The column and parameter pairs must mirror those of the opening, or a value would be
      // stored under another parameter.
      auto coded = [&](int grid, int column, int k) {
        r.Coded(grid, column, 1, copy.Value[static_cast<std::size_t>(k - 1)],
                copy.Code[static_cast<std::size_t>(k - 1)]);
      };
      if (v != Variant::Other) {
        for (int k = 1; k <= 3; ++k) coded(Grid_Instrument, 2 * k - 1, k);
        if (v == Variant::Two_Theta)
          coded(Grid_Instrument, 7, 9);
        else
          r.Value(Grid_Instrument, 7, 1, copy.Bank_2Theta);
        if (v == Variant::Epithermal)
          for (int k = 1; k <= 5; ++k) coded(Grid_Epithermal, 2 * k - 1, 3 + k);
      }
      kit::WClearError();
      // The dialog stays open with what was typed, and the failed copy is dropped.
      if (!r.ok) {
        Error_Box("Some fields are undefined");
        continue;
      }
      qd::Pattern(pattern) = copy;
      break;
    }
  }
  // The dialog loaded before the page (the Refinement dialog) is current again.
  kit::WDialogUnload();
}

void Edit_Instrumental_Params(int pattern) {
  detail::Open_Instrumental_Params(pattern);
  detail::Run_Instrumental_Params();
}

}  // namespace editor::pages
