// The background pages of a pattern: the points of an interpolated
// background, or the coefficients of a background function.
#include <algorithm>
#include <string>
#include <vector>

#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/records/records.hpp"
#include "qd/run_state/param_slots.hpp"
#include "qd/run_state/run_state.hpp"

namespace editor::pages {

namespace {

// Runs two dialogs that edit the background of one pattern in a grid, with the points in one and
// the coefficients of a function in the other. Each fills its grid from the pattern's parameters
// and hands Background_Loop a read function. The loop handles the messages until the user leaves,
// and calls that function on OK. Reading goes into a copy that replaces the parameters only when
// every cell could be read, so leaving any other way stores nothing.
constexpr const char* F144 = "(f14.4)";
constexpr const char* G125 = "(g12.5)";

std::string Row_Label(const char* head, int k) {
  return head + records::Write_Formatted("(i3)", {k}).front();
}

// The pattern slots of the coefficients of each background function.
std::vector<int> Coefficient_Slots(int nba) {
  std::vector<int> s;
  auto run = [&s](int from, int count) {
    for (int k = 0; k < count; ++k) s.push_back(from + k);
  };
  switch (nba) {
    case 0: run(qd::Pat_Bck1, 6); break;
    // The second run starts 12 slots on, so rows 7 to 18 don't follow on from the first six slots.
    case -1: run(qd::Pat_Bck1, 6), run(qd::Pat_Bck1 + 12, 12); break;
    case -3: run(qd::Pat_Bck1, 12); break;
    case -4: run(qd::Pat_Bck1, 18); break;
    case -5: run(qd::Pat_Bck1, 24); break;
    case 1: run(qd::Pat_Bck_A, 4); break;
    // Other values have no coefficients here, which gives a grid without rows.
    default: break;
  }
  return s;
}

// The loop both pages share: refine and fix on the coded column, OK
// through read, which stores and returns true when every cell could be
// read.
template <typename Read>
void Background_Loop(int grid, int value_column, const char* format, const char* help, Read read) {
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  while (true) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
    if (m.type == kit::Field_Changed) {
      // Reacts when both values of the message name this grid; the column after the value goes to
      // Get_Cell_Value_Code.
      if (m.value1 == m.value2 && m.value1 == grid) Get_Cell_Value_Code(m, value_column + 1, format);
      continue;
    }
    if (m.type != kit::Push_Button) continue;
    if (m.value1 == Id_Cancel) break;
    if (m.value1 == Id_Help) {
      Open_Help(help);
    } else if (m.value1 == Id_Refine_All || m.value1 == Id_Fix_All) {
      for (int k = 1; k <= kit::WInfoGrid(grid, kit::Grid_Rows); ++k)
        Set_Cells_State(grid, k, {value_column}, m.value1 == Id_Refine_All ? "refin" : "fixed", format);
    } else if (m.value1 == Id_OK) {
      // A failed read leaves the dialog open with its entries, so they can be corrected.
      if (read()) break;
      Error_Box("Some fields are undefined");
    }
  }
  kit::WDialogUnload();
}

}  // namespace

// The sign is kept apart from the number: NBCKGD 5 with Nba_Sign -1 gives -5, for which
// Coefficient_Slots lists 24 slots.
int Signed_Background(int pattern) {
  const qd::Pcr_Pattern& c = qd::Pcr_Pat(pattern);
  return c.Nba_Sign == -1 ? -c.NBCKGD : c.NBCKGD;
}

void Edit_Background_Points(int pattern) {
  // The cap keeps the row index within the point arrays, whatever number the pattern holds.
  const int n = std::min(std::abs(Signed_Background(pattern)), qd::Max_Bck_Points);
  qd::Pattern_Params& pp = qd::Pattern(pattern);
  kit::WDialogLoad(Dlg_Background_Points);
  kit::WDialogTitle("Background Points: Pattern " + Pattern_Field(pattern));
  kit::WGridRows(Grid_Background_Points, n);
  for (int k = 1; k <= n; ++k) {
    kit::WGridLabelRow(Grid_Background_Points, k, Row_Label("Point #", k));
    kit::WGridPutCellReal(Grid_Background_Points, 1, k, pp.Bck_Pos[static_cast<std::size_t>(k - 1)], F144);
    // Pat_Bck_Base is used as an index from 0: point 1 is at Pat_Bck_Base itself.
    Put_Coded(Grid_Background_Points, 2, k, pp.Value[static_cast<std::size_t>(qd::Pat_Bck_Base + k - 1)],
              pp.Code[static_cast<std::size_t>(qd::Pat_Bck_Base + k - 1)], F144);
  }
  Background_Loop(Grid_Background_Points, 2, F144, "dialog_refpatbackpoints.htm", [&] {
    qd::Pattern_Params copy = pp;
    Cell_Reader r;
    for (int k = 1; k <= n; ++k) {
      r.Value(Grid_Background_Points, 1, k, copy.Bck_Pos[static_cast<std::size_t>(k - 1)]);
      r.Coded(Grid_Background_Points, 2, k, copy.Value[static_cast<std::size_t>(qd::Pat_Bck_Base + k - 1)],
              copy.Code[static_cast<std::size_t>(qd::Pat_Bck_Base + k - 1)]);
    }
    // One unreadable cell drops the whole copy, so positions, values and codes change together or
    // not at all.
    if (r.ok) pp = copy;
    return r.ok;
  });
}

void Edit_Background_Polynomial(int pattern) {
  const std::vector<int> slots = Coefficient_Slots(Signed_Background(pattern));
  const int n = static_cast<int>(slots.size());
  qd::Pattern_Params& pp = qd::Pattern(pattern);
  kit::WDialogLoad(Dlg_Background_Polynomial);
  kit::WDialogTitle("Background Definition Parameters: Pattern " + Pattern_Field(pattern));
  kit::WGridRows(Grid_Background_Coefficients, n);
  for (int k = 1; k <= n; ++k) {
    // Slots count from 1 and the arrays from 0, hence the - 1 on the slot as well as on the row.
    // The read below must use the same mapping, or values would return to other slots.
    const auto s = static_cast<std::size_t>(slots[static_cast<std::size_t>(k - 1)] - 1);
    kit::WGridLabelRow(Grid_Background_Coefficients, k, Row_Label("Coefficient #", k));
    Put_Coded(Grid_Background_Coefficients, 1, k, pp.Value[s], pp.Code[s], G125);
  }
  Background_Loop(Grid_Background_Coefficients, 1, G125, "dialog_refpatbackpoly.htm", [&] {
    qd::Pattern_Params copy = pp;
    Cell_Reader r;
    for (int k = 1; k <= n; ++k) {
      const auto s = static_cast<std::size_t>(slots[static_cast<std::size_t>(k - 1)] - 1);
      r.Coded(Grid_Background_Coefficients, 1, k, copy.Value[s], copy.Code[s]);
    }
    if (r.ok) pp = copy;
    return r.ok;
  });
}

}  // namespace editor::pages
