// The hkl shift page of a phase in a pattern: whether the phase's Bragg
// positions shift with hkl, its three shift parameters, and the model of
// the page shown on OK: an axis, rules on reflections or the quadratic and
// quartic forms of a Laue class.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "qd/run_state/param_slots.hpp"
#include "qd/run_state/run_state.hpp"

namespace editor::pages {

// Edits a working copy of a phase's shift settings through one dialog with three tab pages, and
// writes it back when OK passes its checks. The class table ties a model number to a menu option
// and a list of coefficient names; the grid's layout, the filling and the reading all go through
// it. Opening copies the phase into the shared S, Fill shows S, Read_Page updates it from the
// cells, and Store returns it to the phase. Kit calls act on the selected dialog, so each routine
// selects the page it needs and the main loop selects the parent again.
const std::vector<Coefficient_Class>& Shift_Classes() {
  // Built once, on the first call, and not changed afterwards, so the pointers into it that the
  // lookups return stay valid.
  static const std::vector<Coefficient_Class> table = [] {
    // In these lists the D2_ names must come before the D4_ names, because Place_Of works out a
    // coefficient's place from the number of D2_ names.
    const std::vector<std::string> tetragonal = {"D2_200", "D2_002", "D4_400", "D4_004", "D4_220", "D4_202"};
    const std::vector<std::string> rhombohedral = {"D2_200", "D2_002", "D4_400",
                                                   "D4_004", "D4_112", "D4_211"};
    const std::vector<std::string> hexagonal = {"D2_200", "D2_002", "D4_400", "D4_004", "D4_112"};
    const std::vector<std::string> cubic = {"D2_200", "D4_400", "D4_220"};
    return std::vector<Coefficient_Class>{
        {101,
         1,
         "-1",
         {"D2_200", "D2_020", "D2_002", "D2_011", "D2_101", "D2_110", "D4_400",
          "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_211", "D4_121",
          "D4_112", "D4_310", "D4_301", "D4_130", "D4_103", "D4_013", "D4_031"},
         42},
        {102,
         2,
         "1 2/m 1",
         {"D2_200", "D2_020", "D2_002", "D2_101", "D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022",
          "D4_121", "D4_301", "D4_103"},
         26},
        {-102,
         3,
         "1 1 2/m",
         {"D2_200", "D2_020", "D2_002", "D2_110", "D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022",
          "D4_112", "D4_310", "D4_130"},
         26},
        {103,
         4,
         "mmm",
         {"D2_200", "D2_020", "D2_002", "D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022"},
         18},
        {104, 5, "4/m", tetragonal, 12},
        {105, 6, "4/mmm", tetragonal, 12},
        {106, 7, "-3R", rhombohedral, 12},
        {107, 8, "-3mR", rhombohedral, 12},
        {108, 9, "-3H", hexagonal, 10},
        {109, 10, "-3m1", hexagonal, 10},
        {110, 11, "-31m", hexagonal, 10},
        {111, 12, "6/m", hexagonal, 10},
        {112, 13, "6/mmm", hexagonal, 10},
        {113, 14, "m3", cubic, 8},
        {114, 15, "m3m", cubic, 8}};
  }();
  return table;
}

namespace {

// Searches by the stored model number, whereas Class_Of searches by menu option: model -102 is
// option 3. A null result tells Fill that the number belongs to no class.
const Coefficient_Class* Class_Of_Mods(int mods) {
  for (const Coefficient_Class& c : Shift_Classes())
    if (c.model == mods) return &c;
  return nullptr;
}

}  // namespace

// A number that is not in the table leaves the grid's layout as it is.
void Set_Shift_Labels(int mods) {
  if (const Coefficient_Class* c = Class_Of_Mods(mods)) Lay_Out_Class(Grid_Shift_General, *c);
}

namespace {

constexpr const char* F105 = "(f10.5)";
constexpr const char* F125 = "(f12.5)";
// Place 1 is slot 64 and place 21, the last one the largest class uses, is slot 84.
constexpr int Block0 = 63;  // place i of the shift block is slot Block0 + i
constexpr int Rule_Rows = 10;

const Coefficient_Class* Class_Of(int option) {
  for (const Coefficient_Class& c : Shift_Classes())
    if (c.option == option) return &c;
  return nullptr;
}

// The place in the shift block of coefficient j (from 1) of a class: the
// quadratic ones from place 1, the quartic ones from place 7.
int Place_Of(const Coefficient_Class& c, int j) {
  const auto quadratic = static_cast<int>(std::count_if(
      c.names.begin(), c.names.end(), [](const std::string& n) { return n.rfind("D2_", 0) == 0; }));
  // The quartic terms start at place 7 however few quadratic ones a class has. In "m3m", with one
  // quadratic name, j = 1 gives place 1, j = 2 gives place 7 and j = 3 gives place 8. In "-1",
  // with six, j = 7 gives 7.
  return j <= quadratic ? j : 6 + j - quadratic;
}

// What the page edits, stored back on an OK whose every step passed.
struct Shifts {
  int32_t sol = 0, mods = 0;
  std::array<float, 3> axis{};
  std::array<std::array<int32_t, 5>, qd::Max_Shift_Conditions> rules{};
  int32_t rule_count = 0;
  // The size is 85, so that slot numbers up to 84 index directly; element 0 is unused.
  std::array<float, Block0 + 22> value{}, code{};  // slots 1 .. the block's last place
};

Shifts Copy_Of(int phase, int pattern) {
  const qd::Phase_Control& ph = qd::Phase(phase);
  Shifts s;
  s.sol = ph.Sol;
  s.mods = ph.ModS;
  for (int k = 0; k < 3; ++k)
    s.axis[static_cast<std::size_t>(k)] = ph.Shift_Axis[static_cast<std::size_t>(k)];
  s.rules = ph.Shift_Conditions;
  s.rule_count = ph.N_Shift_Conditions;
  // Copies all slots from 1 to 84, not just those the page shows. Store writes the same range
  // back, so a change made to these slots elsewhere while the page is open would be overwritten on
  // OK.
  for (int k = 1; k < static_cast<int>(s.value.size()); ++k) {
    s.value[static_cast<std::size_t>(k)] = qd::Phase_Value(phase, k, pattern);
    s.code[static_cast<std::size_t>(k)] = qd::Phase_Code(phase, k, pattern);
  }
  return s;
}

void Store(const Shifts& s, int phase, int pattern) {
  qd::Phase_Control& ph = qd::Phase(phase);
  ph.Sol = s.sol;
  // Sol is written on the line of the phase's further flags, which a
  // phase without them (More 0) does not have.
  if (s.sol != 0 && ph.More == 0) ph.More = 1;
  ph.ModS = s.mods;
  for (int k = 0; k < 3; ++k)
    ph.Shift_Axis[static_cast<std::size_t>(k)] = s.axis[static_cast<std::size_t>(k)];
  ph.Shift_Conditions = s.rules;
  ph.N_Shift_Conditions = s.rule_count;
  for (int k = 1; k < static_cast<int>(s.value.size()); ++k) {
    qd::Phase_Value(phase, k, pattern) = s.value[static_cast<std::size_t>(k)];
    qd::Phase_Code(phase, k, pattern) = s.code[static_cast<std::size_t>(k)];
  }
}

// The working copy shared by the routines below. Edit_HKL_Shifts must load it before Fill or
// Read_Page runs, and as there is one copy, one such page can be open at a time.
Shifts S;

void Put_Slot(int grid, int column, int row, int slot, const char* format) {
  Put_Coded(grid, column, row, S.value[static_cast<std::size_t>(slot)],
            S.code[static_cast<std::size_t>(slot)], format);
}

// Returns the reader's running state, not that of this slot alone: after one failure it gives
// false for later good cells too. A caller that wants a verdict for each row needs a new reader
// for each row.
bool Read_Slot(Cell_Reader& r, int grid, int column, int row, int slot) {
  r.Coded(grid, column, row, S.value[static_cast<std::size_t>(slot)], S.code[static_cast<std::size_t>(slot)]);
  return r.ok;
}

// The page shown's own controls, enabled or not with the check box.
void Enable_All(bool on) {
  const int state = on ? kit::Field_Enabled : kit::Field_Disabled;
  kit::WDialogSelect(Dlg_Hkl_Shifts);
  kit::WDialogFieldState(Grid_Shifts, state);
  for (int page : {Page_Shift_Axis, Page_Shift_Rules, Page_Shift_General})
    kit::WDialogTabState(Tab_Shifts, page, state);
  kit::WDialogFieldState(Tab_Shifts, state);
  int shown = 0;
  kit::WDialogGetTab(Tab_Shifts, shown);
  // With no tab shown there is no page to select, and the parent dialog is still the selected one.
  if (shown == 0) return;
  // The controls belong to the tab page, so it must be selected before their states can be set.
  kit::WDialogSelect(shown);
  if (shown == Page_Shift_Axis) kit::WDialogFieldState(Grid_Shift_Axis, state);
  if (shown == Page_Shift_Rules) kit::WDialogFieldState(Grid_Shift_Rules, state);
  if (shown == Page_Shift_General) {
    kit::WDialogFieldState(Id_Shift_Class, state);
    kit::WDialogFieldState(Grid_Shift_General, state);
  }
  kit::WDialogSelect(Dlg_Hkl_Shifts);
}

void Fill() {
  kit::WDialogSelect(Dlg_Hkl_Shifts);
  // With shifts off, the stored model is not shown, but it stays in S and goes back unchanged if
  // OK is pressed with the box clear.
  if (S.sol == 0) {
    kit::WDialogFieldState(Grid_Shifts, kit::Field_Disabled);
    for (int page : {Page_Shift_Axis, Page_Shift_Rules, Page_Shift_General})
      kit::WDialogTabState(Tab_Shifts, page, kit::Field_Disabled);
    kit::WDialogFieldState(Tab_Shifts, kit::Field_Disabled);
    kit::WDialogSelect(Page_Shift_Axis);
    kit::WDialogFieldState(Grid_Shift_Axis, kit::Field_Disabled);
    return;
  }
  kit::WDialogPutCheckBox(Id_Shifts_In_Use, true);
  // The three values go to columns 1, 3 and 5, leaving 2, 4 and 6 for their boxes.
  for (int k = 0; k < 3; ++k) Put_Slot(Grid_Shifts, 2 * k + 1, 1, qd::Ph_Shift1 + k, F105);
  const int mods = S.mods;
  // The model number selects the page: 1 or -1 is the axis, -2 to -10 means that many rules, and a
  // number in the class table is the general form. Model -102 lies outside the rule range, so it
  // reaches the table.
  if (std::abs(mods) == 1) {
    kit::WDialogSetTab(Tab_Shifts, Page_Shift_Axis);
    kit::WDialogSelect(Page_Shift_Axis);
    for (int k = 0; k < 3; ++k)
      kit::WGridPutCellReal(Grid_Shift_Axis, k + 1, 1, S.axis[static_cast<std::size_t>(k)], "(f8.4)");
  } else if (mods <= -2 && mods >= -10) {
    kit::WDialogSetTab(Tab_Shifts, Page_Shift_Rules);
    kit::WDialogSelect(Page_Shift_Rules);
    // Model -3 fills rows 1 to 3. Columns 1 to 5 take the rule's integers, column 6 the shift from
    // slots 64 to 66, and column 7 its box.
    for (int i = 1; i <= -mods; ++i) {
      for (int k = 0; k < 5; ++k)
        kit::WGridPutCellInteger(Grid_Shift_Rules, k + 1, i,
                                 S.rules[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k)]);
      Put_Slot(Grid_Shift_Rules, 6, i, Block0 + i, F125);
    }
  } else if (const Coefficient_Class* c = Class_Of_Mods(mods)) {
    kit::WDialogSetTab(Tab_Shifts, Page_Shift_General);
    kit::WDialogSelect(Page_Shift_General);
    kit::WDialogPutOption(Id_Shift_Class, c->option);
    Set_Shift_Labels(mods);
    // Coefficient j has its value in column 2j - 1 and its box in column 2j, so j = 3 uses columns
    // 5 and 6.
    for (int j = 1; j <= static_cast<int>(c->names.size()); ++j)
      Put_Slot(Grid_Shift_General, 2 * j - 1, 1, Block0 + Place_Of(*c, j), F125);
  } else {
    kit::WDialogFieldState(Tab_Shifts, kit::Field_Disabled);
    kit::WDialogSelect(Page_Shift_Axis);
    kit::WDialogFieldState(Grid_Shift_Axis, kit::Field_Disabled);
  }
}

void Set_All(std::string_view word) {
  kit::WDialogSelect(Dlg_Hkl_Shifts);
  // A disabled grid is passed over, so the buttons do not alter shifts that are switched off.
  if (kit::WInfoField(Grid_Shifts) == kit::Field_Enabled)
    Set_Cells_State(Grid_Shifts, 1, {1, 3, 5}, word, F125);
  bool on = false;
  kit::WDialogGetCheckBox(Id_Shifts_In_Use, on);
  int shown = 0;
  kit::WDialogGetTab(Tab_Shifts, shown);
  if (on && shown == Page_Shift_Rules) {
    kit::WDialogSelect(Page_Shift_Rules);
    // Goes through all ten rows, whatever the number of rules; Set_Cells_State leaves unreadable
    // cells alone.
    for (int r = 1; r <= Rule_Rows; ++r) Set_Cells_State(Grid_Shift_Rules, r, {6}, word, F125);
  }
  if (on && shown == Page_Shift_General) {
    kit::WDialogSelect(Page_Shift_General);
    const int columns = kit::WInfoGrid(Grid_Shift_General, kit::Grid_Columns);
    // Stopping below the column count makes sure that a value column has its box column to the
    // right.
    for (int c = 1; c < columns; c += 2) Set_Cells_State(Grid_Shift_General, 1, {c}, word, F125);
  }
  kit::WDialogSelect(Dlg_Hkl_Shifts);
}

// Reads the page into S; false with the message when a step fails.
bool Read_Page() {
  kit::WDialogSelect(Dlg_Hkl_Shifts);
  bool on = false;
  kit::WDialogGetCheckBox(Id_Shifts_In_Use, on);
  S.sol = on ? 1 : 0;
  // Switching shifts off changes just the flag; the model, axis, rules and values in S stay for a
  // later use.
  if (!on) return true;
  Cell_Reader shifts;
  for (int k = 0; k < 3; ++k) Read_Slot(shifts, Grid_Shifts, 2 * k + 1, 1, qd::Ph_Shift1 + k);
  if (!shifts.ok) {
    Error_Box("Some cells are undefined");
    return false;
  }
  int shown = 0;
  kit::WDialogGetTab(Tab_Shifts, shown);
  if (shown == Page_Shift_Axis) {
    kit::WDialogSelect(Page_Shift_Axis);
    // Read into a local array so that an unreadable component does not leave a half-changed axis
    // in S.
    std::array<float, 3> axis{};
    kit::WClearError();
    for (int k = 0; k < 3; ++k)
      kit::WGridGetCellReal(Grid_Shift_Axis, k + 1, 1, axis[static_cast<std::size_t>(k)]);
    if (kit::WInfoError() != kit::Err_None) {
      Error_Box("Some cells are undefined in axis vector");
      return false;
    }
    S.axis = axis;
    // A phase with the cosine form keeps it; any other takes the sine form.
    if (S.mods != 1) S.mods = -1;
  } else if (shown == Page_Shift_Rules) {
    kit::WDialogSelect(Page_Shift_Rules);
    int rows = 0;
    for (int r = 1; r <= Rule_Rows; ++r) {
      std::array<int32_t, 5> n{};
      kit::WClearError();
      for (int k = 0; k < 5; ++k)
        kit::WGridGetCellInteger(Grid_Shift_Rules, k + 1, r, n[static_cast<std::size_t>(k)]);
      Cell_Reader shift;
      // The first row that cannot be read ends the list, and rows below it are ignored: with rows
      // 1, 2 and 4 filled in and row 3 unreadable, two rules are taken.
      if (kit::WInfoError() != kit::Err_None || !Read_Slot(shift, Grid_Shift_Rules, 6, r, Block0 + r)) break;
      S.rules[static_cast<std::size_t>(r - 1)] = n;
      rows = r;
    }
    // At least two are needed because the count is stored as a negative model number, and -1
    // already means the axis form.
    if (rows < 2) {
      Error_Box("Insufficient number of relations");
      return false;
    }
    // Four rules are stored as model -4 with a count of 4; both must agree, since Fill takes its
    // number of rows from the model.
    S.mods = -rows;
    S.rule_count = rows;
  } else if (shown == Page_Shift_General) {
    kit::WDialogSelect(Page_Shift_General);
    int option = 0;
    kit::WDialogGetMenu(Id_Shift_Class, option);
    const Coefficient_Class* c = Class_Of(option);
    Cell_Reader coefficients;
    // An option without a class gives a null pointer, which skips the loop and is reported below
    // like an unreadable cell. Slots of coefficients outside the chosen class keep their values.
    for (int j = 1; c && j <= static_cast<int>(c->names.size()); ++j)
      Read_Slot(coefficients, Grid_Shift_General, 2 * j - 1, 1, Block0 + Place_Of(*c, j));
    if (!c || !coefficients.ok) {
      Error_Box("Some Cells are undefined");
      return false;
    }
    S.mods = c->model;
  }
  return true;
}

// Whether the phase's reflections may shift: not when it gives integrated
// intensities in a pattern, or the job is one of integrated intensities
// (the control file's shifts of such a phase are not read).
bool Takes_Shifts(int phase) {
  if (qd::Pcr.ICRYG == 4) return false;
  // Looks at all patterns, not just the one the page was opened for, so a single pattern with Irf
  // 4 or -4 is enough to refuse.
  for (int p = 1; p <= qd::Dim.NPATT; ++p)
    if (std::abs(qd::Phase_Pat(phase, p).Irf) == 4) return false;
  return true;
}

}  // namespace

void Edit_HKL_Shifts(int phase, int pattern) {
  S = Copy_Of(phase, pattern);
  kit::WDialogLoad(Dlg_Hkl_Shifts);
  kit::WDialogTitle("HKL Shifts: Phase " + Phase_Field(phase) + " Pattern " + Pattern_Field(pattern));
  Fill();
  kit::WDialogSelect(Dlg_Hkl_Shifts);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  while (true) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
    if (m.type == kit::Field_Changed) {
      if (m.value1 == Id_Shifts_In_Use) {
        bool on = false;
        kit::WDialogSelect(Dlg_Hkl_Shifts);
        kit::WDialogGetCheckBox(Id_Shifts_In_Use, on);
        // Ticking or clearing the box changes the controls alone; S.sol is set when OK reads the
        // page.
        Enable_All(on);
      } else if (m.value1 == Id_Shift_Class) {
        kit::WDialogSelect(Page_Shift_General);
        int option = 0;
        kit::WDialogGetMenu(Id_Shift_Class, option);
        // Lays the grid out for the chosen class, while S.mods keeps the old model until OK.
        if (const Coefficient_Class* c = Class_Of(option)) Set_Shift_Labels(c->model);
      } else if (m.value1 == m.value2 && (m.value1 == Grid_Shifts || m.value1 == Grid_Shift_Rules ||
                                          m.value1 == Grid_Shift_General)) {
        // The grid may lie on a tab page, so the dialog that sent the message is selected before
        // its cells are read.
        kit::WDialogSelect(m.dialog);
        // A rule row has its box in column 7, after five integers and the value. The other two
        // grids alternate value and box, so their boxes are in the even columns.
        Get_Cell_Value_Code(m, m.value1 == Grid_Shift_Rules ? 7 : 2, F125);
      }
      kit::WDialogSelect(Dlg_Hkl_Shifts);
      continue;
    }
    if (m.type != kit::Push_Button) continue;
    if (m.value1 == Id_Cancel) break;
    if (m.value1 == Id_Help) Open_Help("dialog_refphapatshifts.htm");
    if (m.value1 == Id_Refine_All) Set_All("refin");
    if (m.value1 == Id_Fix_All) Set_All("fixed");
    if (m.value1 == Id_OK) {
      // Taken before reading, because Read_Page writes into S as it goes.
      const Shifts kept = S;
      if (Read_Page()) {
        if (S.sol == 0 || Takes_Shifts(phase)) {
          Store(S, phase, pattern);
          break;
        }
        Error_Box("Phase " + std::to_string(phase) +
                  " gives integrated intensities: its reflections take no hkl shifts");
      }
      // Reached when reading failed or the phase takes no shifts. Restoring S lets the next OK
      // start from the stored values and codes, while the cells keep what was typed.
      S = kept;
    }
    // Set_All and Read_Page select tab pages, and the next message is handled with the parent
    // dialog selected.
    kit::WDialogSelect(Dlg_Hkl_Shifts);
  }
  kit::WDialogSelect(Dlg_Hkl_Shifts);
  kit::WDialogUnload();
  // The refinement dialog becomes the current one again, and the error flag is cleared so that a
  // failed read on this page is not taken for one there.
  kit::WDialogSelect(Dlg_Refinement);
  kit::WClearError();
}

}  // namespace editor::pages
