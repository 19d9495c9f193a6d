// The restraints dialog: range limits and linear restraints of refined
// parameters, and the distance, angle and moment restraints of each phase.
// Every page is read into a copy on OK; the copies are stored only when all
// pages could be read.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/param_list.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/values.hpp"

namespace editor::pages {

namespace {

namespace doc = editor::document;

// Caps the limits, distance, angle and moment grids; the linear page has its own cap, Max_Linear.
// The two values must differ, because Edit_Restraints picks its "too many rows" message by
// comparing a grid's cap with this one, and the 50 in that text is typed out by hand.
constexpr int Max_Rows = 50;

// The phase restraints of every phase, kept while the dialog is open so
// that the "Phase:" spin can go from phase to phase; OK stores them all.
struct Phase_Restraints {
  std::vector<qd::Dist_Restraint> dist;
  std::vector<qd::Ang_Restraint> ang;
  std::vector<qd::Mom_Restraint> mom;
};

// Phase j sits at index j - 1. While the dialog is open only Read_Phase changes an entry, and
// nothing reaches the engine's phases before Store_Phases.
std::vector<Phase_Restraints> Copies;
// One-based number of the phase whose rows the grids now hold. Read_Phase files the cells under
// it, so it changes only together with the grids, in Show_Phase.
int Shown_Phase = 0;

// The menu has a blank at option 1 and headers at 2 and 27, hence the two offsets: rotation 24
// gives option 26, rotation 25 gives 28. The sign is dropped here because Put_Rotation shows it in
// the "C" box. A number outside 1 to 36 gives the blank.
int Rotation_Option(int32_t rotation) {
  const int32_t r = std::abs(rotation);
  if (r >= 1 && r <= 24) return r + 2;
  if (r >= 25 && r <= 36) return r + 3;
  return 1;
}

// The rotation of an option; 0 for the blank and the headers.
int32_t Rotation_Of(int option) {
  // Exact inverse of Rotation_Option for valid rotations: option 26 gives 24 and 28 gives 25,
  // while 27, a header, falls between the ranges and gives 0.
  if (option >= 3 && option <= 26) return option - 2;
  if (option >= 28 && option <= 39) return option - 3;
  return 0;
}

std::string Translation_Text(const qd::Vec3R& t, const char* format) {
  return records::Formatted_Text(format, {t[0], t[1], t[2]});
}

// Three reals from a text; blank gives zeros. False when it holds no three.
bool Read_Translation(std::string text, qd::Vec3R& t) {
  if (vdl::Trimmed(text, vdl::Trim::Both).empty()) {
    t = {0.0f, 0.0f, 0.0f};
    return true;
  }
  // Three numbers wholly, and nothing after them ("0,5 0 0" is no vector).
  qd::Vec3R v{};
  // An empty refusal means the text was accepted. The numbers go into v first, so t keeps its old
  // value when the text is refused.
  if (!vdl::strings::Text_Values_Refusal(text, {v[0], v[1], v[2]}, "the translation").empty()) return false;
  t = v;
  return true;
}

// A count of zero disables the grid and leaves its row number alone, so the kit is never asked for
// a grid of no rows. Callers select the page that holds the grid first.
void Rows(int grid, int count) {
  kit::WDialogFieldState(grid, count == 0 ? kit::Field_Disabled : kit::Field_Enabled);
  if (count > 0) kit::WGridRows(grid, count);
}

// The page selected, its count shown and its grid given that many rows.
int Show_Count(int page, int field, int grid, std::size_t count) {
  kit::WDialogSelect(page);
  const int n = static_cast<int>(count);
  kit::WDialogPutInteger(field, n);
  Rows(grid, n);
  return n;
}

// A rotation as its menu option and its "C" box (column + 1).
void Put_Rotation(int grid, int column, int row, int32_t rotation) {
  // The sign of a rotation stands for the centre: -5 becomes option 7 with the box ticked.
  // Read_Rotation puts the two cells together again.
  kit::WGridPutCellOption(grid, column, row, Rotation_Option(rotation));
  kit::WGridPutCellCheckBox(grid, column + 1, row, rotation < 0);
}

// Fills the grids from Copies and not from the engine, so that edits made to a phase visited
// earlier in the same session come back. The phase must lie between 1 and the size of Copies.
void Show_Phase(int phase) {
  Shown_Phase = phase;
  const Phase_Restraints& c = Copies[static_cast<std::size_t>(phase - 1)];
  // The sign of Jbt does not matter here: 1, -1, 5 and -5 open the moments tab and close the
  // angles tab, other values do the reverse. The closed page is still filled below, and Read_Phase
  // reads it too.
  const int jbt = std::abs(qd::Phase(phase).Jbt);
  const bool magnetic = jbt == 1 || jbt == 5;
  // The three pages each have their own phase spin and name field; all are written so that
  // changing tabs shows the same phase.
  for (int page : {Page_Distances, Page_Angles, Page_Moments}) {
    kit::WDialogSelect(page);
    kit::WDialogPutInteger(Id_Restraint_Phase, phase);
    kit::WDialogPutString(Id_Restraint_Phase_Name, qd::Phase(phase).Phase_Name);
  }
  kit::WDialogSelect(Dlg_Restraints);
  kit::WDialogTabState(Tab_Restraints, Page_Angles, magnetic ? kit::Field_Disabled : kit::Field_Enabled);
  kit::WDialogTabState(Tab_Restraints, Page_Moments, magnetic ? kit::Field_Enabled : kit::Field_Disabled);
  const int nd = Show_Count(Page_Distances, Id_Distance_Count, Grid_Distances, c.dist.size());
  for (int r = 1; r <= nd; ++r) {
    const qd::Dist_Restraint& d = c.dist[static_cast<std::size_t>(r - 1)];
    kit::WGridPutCellString(Grid_Distances, 1, r, d.At1);
    kit::WGridPutCellString(Grid_Distances, 2, r, d.At2);
    Put_Rotation(Grid_Distances, 3, r, d.ITnum);
    kit::WGridPutCellString(Grid_Distances, 5, r, Translation_Text(d.T, "(3f9.4)"));
    kit::WGridPutCellReal(Grid_Distances, 6, r, d.Dist, "(f8.4)");
    kit::WGridPutCellReal(Grid_Distances, 7, r, d.Sigma, "(f8.4)");
  }
  const int na = Show_Count(Page_Angles, Id_Angle_Count, Grid_Angles, c.ang.size());
  for (int r = 1; r <= na; ++r) {
    const qd::Ang_Restraint& a = c.ang[static_cast<std::size_t>(r - 1)];
    for (int k = 0; k < 3; ++k)
      kit::WGridPutCellString(Grid_Angles, k + 1, r, a.At[static_cast<std::size_t>(k)]);
    // Rotation k and its "C" box take columns 4 + 2k and 5 + 2k, translation k takes column 8 + k:
    // for k = 0 that is 4, 5 and 8, for k = 1 it is 6, 7 and 9. Read_Phase relies on the same
    // layout.
    for (int k = 0; k < 2; ++k) {
      Put_Rotation(Grid_Angles, 4 + 2 * k, r, a.ITnum[static_cast<std::size_t>(k)]);
      kit::WGridPutCellString(Grid_Angles, 8 + k, r,
                              Translation_Text(a.T[static_cast<std::size_t>(k)], "(3f11.5)"));
    }
    kit::WGridPutCellReal(Grid_Angles, 10, r, a.Angle, "(f8.4)");
    kit::WGridPutCellReal(Grid_Angles, 11, r, a.Sigma, "(f8.4)");
  }
  const int nm = Show_Count(Page_Moments, Id_Moment_Count, Grid_Moments, c.mom.size());
  for (int r = 1; r <= nm; ++r) {
    const qd::Mom_Restraint& m = c.mom[static_cast<std::size_t>(r - 1)];
    kit::WGridPutCellString(Grid_Moments, 1, r, m.At);
    kit::WGridPutCellReal(Grid_Moments, 2, r, m.Moment, "(f8.5)");
    kit::WGridPutCellReal(Grid_Moments, 3, r, m.Sigma, "(f8.5)");
  }
  kit::WDialogSelect(Dlg_Restraints);
}

std::string Label_Cell(int grid, int column, int row, std::size_t kept) {
  return Fitted_Cell_Text(grid, column, row, kept, "text in row " + std::to_string(row));
}

// The linear restraints the control file can hold.
constexpr int Max_Linear = 30;

// The parameter menu: option 1 blank, then the refinable parameters of the
// groups pattern, atom, profile and vector, in that order.
params::List Params;
// Option numbers start at 1, so option n is Menu[n - 1], but its slot is Menu_Slots[n - 2], since
// the blank has none. Both vectors must grow together.
std::vector<std::string> Menu;
std::vector<int> Menu_Slots;  // per option from 2: its slot

// Must run before Show_Limits and Show_Linear, which hand Menu to the grids and look up options in
// Menu_Slots. The lists of a group hold indices into Params.slots, and those indices are what
// Menu_Slots keeps.
void Build_Menu() {
  Params = params::Refinable();
  Menu = {""};
  Menu_Slots.clear();
  for (params::Group g : {params::Global, params::Atomic, params::Profile, params::Kvectors})
    for (int i : Params.lists[static_cast<std::size_t>(g)]) {
      Menu.push_back(Params.slots[static_cast<std::size_t>(i)].name);
      Menu_Slots.push_back(i);
    }
}

// The option of parameter number n: the first parameter whose code carries
// it (the blank option when none does).
int Option_Of(int32_t n) {
  // Several parameters may carry the same number; the first in menu order then stands for all of
  // them. Index 0 is option 2, because option 1 is the blank.
  for (std::size_t k = 0; k < Menu_Slots.size(); ++k)
    if (params::Number_Of(*Params.slots[static_cast<std::size_t>(Menu_Slots[k])].code) == n)
      return static_cast<int>(k) + 2;
  return 1;
}

// The parameter number and name of an option; 0 for the blank option.
int32_t Number_Of_Option(int option, std::string& name) {
  // Option 5, for example, reads Menu_Slots[3]. The blank and options beyond the menu return 0 and
  // leave name untouched.
  if (option < 2 || option > static_cast<int>(Menu.size())) return 0;
  const params::Slot& s =
      Params.slots[static_cast<std::size_t>(Menu_Slots[static_cast<std::size_t>(option - 2)])];
  name = s.name;
  return params::Number_Of(*s.code);
}

// Guards every use of the arrays indexed by parameter number (VLIM1, VLIM2, NAMPAR, NUMPAR). Only
// VLIM1 is tested for allocation, standing for the others.
bool In_Params(int32_t n) { return n >= 1 && n <= qd::Dim.MaxPARAM && qd::Arr.VLIM1.Allocated(); }

// One row of the limits page, held apart from the engine's arrays until Store_Limits. The sign of
// step is information: a negative step is stored as its size in DVX with VX set to 1.
struct Limit {
  int32_t number = 0;
  std::string name;
  float low = 0.0f, high = 0.0f, step = 0.0f;
  bool bound = false;
};

void Label_Relations(int grid, int rows) {
  for (int r = 1; r <= rows; ++r)
    kit::WGridLabelRow(grid, r, "Relation #" + records::Formatted_Text("(i2)", {r}));
}

// The pairs of the terms beyond a restraint's count are disabled.
void Term_States(int row, int terms) {
  // Term d has its coefficient in column 2d + 3 and its variable in 2d + 4, so term 1 uses 5 and
  // 6. With three terms, columns 5 to 10 stay enabled and the pairs from 11 on are disabled.
  for (int d = 1; d <= qd::Max_Restraint_Terms; ++d)
    for (int column : {2 * d + 3, 2 * d + 4})
      kit::WGridStateCell(Grid_Linear, column, row, d <= terms ? 1 : 2);
}

// A new count of relations: the rows labelled again, every variable blank.
void Relation_Rows(int grid, int rows) {
  Rows(grid, rows);
  if (rows == 0) return;
  Label_Relations(grid, rows);
  const int columns = kit::WInfoGrid(grid, kit::Grid_Columns);
  // The limits grid has one variable, in column 1, and stepping by the full column count ends the
  // loop after it. The linear grid has variables in 6, 8, 10 and so on. Rows already filled are
  // blanked as well, and Read_Variable refuses them until a variable is chosen again.
  for (int r = 1; r <= rows; ++r)
    for (int c = grid == Grid_Limits ? 1 : 6; c <= columns; c += grid == Grid_Limits ? columns : 2)
      kit::WGridPutCellOption(grid, c, r, 1);
}

// Two kinds of index meet here: ILI, VX, DVX and JPOUT go by relation, VLIM1 and VLIM2 by the
// parameter number that ILI gives. Mixing them would show the limits of another parameter.
void Show_Limits() {
  kit::WDialogSelect(Page_Limits);
  kit::WGridPutOptions(Grid_Limits, 1, Menu);
  // Read_Limits works out the same count to know which rows have stored values behind them; the
  // two expressions must stay alike.
  const int n = qd::Arr.ILI.Allocated() ? std::clamp(qd::Pcr.NRELL, 0, std::min(Max_Rows, qd::Dim.MaxPARAM))
                                        : 0;
  kit::WDialogPutInteger(Id_Limit_Count, n);
  Rows(Grid_Limits, n);
  Label_Relations(Grid_Limits, n);
  for (int i = 1; i <= n; ++i) {
    const int32_t p = qd::Arr.ILI(i);
    kit::WGridPutCellOption(Grid_Limits, 1, i, Option_Of(p));
    kit::WGridPutCellReal(Grid_Limits, 2, i, In_Params(p) ? qd::Arr.VLIM1(p) : 0.0f, "(f10.5)");
    kit::WGridPutCellReal(Grid_Limits, 3, i, In_Params(p) ? qd::Arr.VLIM2(p) : 0.0f, "(f10.5)");
    // A negative step marks a parameter that the search moves.
    const float step = qd::Arr.VX(i) > 0.01f ? -qd::Arr.DVX(i) : qd::Arr.DVX(i);
    kit::WGridPutCellReal(Grid_Limits, 4, i, step, "(f10.5)");
    kit::WGridPutCellCheckBox(Grid_Limits, 5, i, qd::Arr.JPOUT(i) != 0);
  }
}

void Show_Linear() {
  kit::WDialogSelect(Page_Linear);
  for (int d = 1; d <= qd::Max_Restraint_Terms; ++d) kit::WGridPutOptions(Grid_Linear, 2 * d + 4, Menu);
  const int n = std::clamp(static_cast<int>(qd::Pcr.Lin_Restraints.size()), 0, Max_Linear);
  kit::WDialogPutInteger(Id_Linear_Count, n);
  Rows(Grid_Linear, n);
  Label_Relations(Grid_Linear, n);
  for (int i = 1; i <= n; ++i) {
    const qd::Lin_Restraint& l = qd::Pcr.Lin_Restraints[static_cast<std::size_t>(i - 1)];
    // The clamp keeps the loop below inside the coefficient and parameter arrays, whatever count
    // the restraint carries.
    const int terms = std::clamp(l.Restr_Ncoef, 0, qd::Max_Restraint_Terms);
    kit::WGridPutCellString(Grid_Linear, 1, i, l.Restr_Name);
    kit::WGridPutCellInteger(Grid_Linear, 2, i, terms);
    kit::WGridPutCellReal(Grid_Linear, 3, i, l.Restr_Value, "(f10.5)");
    kit::WGridPutCellReal(Grid_Linear, 4, i, l.Restr_Sigma, "(f10.5)");
    for (int d = 1; d <= terms; ++d) {
      kit::WGridPutCellReal(Grid_Linear, 2 * d + 3, i, l.Restr_Coef[static_cast<std::size_t>(d - 1)],
                            "(f10.5)");
      kit::WGridPutCellOption(Grid_Linear, 2 * d + 4, i,
                              Option_Of(l.Restr_Par[static_cast<std::size_t>(d - 1)]));
    }
    Term_States(i, terms);
  }
}

// The parameter of a "Variable" cell; false with the message when the
// blank option is chosen.
bool Read_Variable(int grid, int column, int row, int32_t& number, std::string& name) {
  // A number below 1 covers both the blank option and a parameter whose code yields no number.
  int option = 0;
  kit::WGridGetCellMenu(grid, column, row, option);
  number = Number_Of_Option(option, name);
  if (number >= 1) return true;
  Info_Box("Relation #" + std::to_string(row) + ": no variable chosen");
  return false;
}

// Stops with a message at the first row without a variable, whereas unreadable numbers are
// gathered in cells and reported once at the end. On false the vector may be partly filled, and
// the caller must not store it.
bool Read_Limits(std::vector<Limit>& limits) {
  kit::WDialogSelect(Page_Limits);
  const int n = Get_Count(Id_Limit_Count, Max_Rows);
  limits.assign(static_cast<std::size_t>(n), {});
  Cell_Reader cells;
  const int shown = qd::Arr.ILI.Allocated()
                        ? std::clamp(qd::Pcr.NRELL, 0, std::min(Max_Rows, qd::Dim.MaxPARAM))
                        : 0;
  for (int i = 1; i <= n; ++i) {
    Limit& l = limits[static_cast<std::size_t>(i - 1)];
    if (!Read_Variable(Grid_Limits, 1, i, l.number, l.name)) return false;
    // A row left on its parameter keeps the name and every digit it had.
    if (i <= shown && qd::Arr.ILI(i) == l.number && In_Params(l.number)) {
      // These values have to be in place before the Value calls below. A row moved to another
      // parameter starts from zeros and takes its name from the menu.
      l.name = qd::Arr.NAMPAR(l.number);
      l.low = qd::Arr.VLIM1(l.number);
      l.high = qd::Arr.VLIM2(l.number);
      l.step = qd::Arr.VX(i) > 0.01f ? -qd::Arr.DVX(i) : qd::Arr.DVX(i);
    }
    cells.Value(Grid_Limits, 2, i, l.low);
    cells.Value(Grid_Limits, 3, i, l.high);
    cells.Value(Grid_Limits, 4, i, l.step);
    kit::WGridGetCellCheckBox(Grid_Limits, 5, i, l.bound);
  }
  if (!cells.ok) Info_Box("There are some fields undefined");
  return cells.ok;
}

bool Read_Linear(std::vector<qd::Lin_Restraint>& linear) {
  kit::WDialogSelect(Page_Linear);
  const int n = Get_Count(Id_Linear_Count, Max_Linear);
  linear.assign(static_cast<std::size_t>(n), {});
  Cell_Reader cells;
  for (int i = 1; i <= n; ++i) {
    qd::Lin_Restraint& l = linear[static_cast<std::size_t>(i - 1)];
    // The values shown, to keep the digits of those left as they were.
    if (i <= static_cast<int>(qd::Pcr.Lin_Restraints.size()))
      l = qd::Pcr.Lin_Restraints[static_cast<std::size_t>(i - 1)];
    l.Restr_Name = Label_Cell(Grid_Linear, 1, i, 8);
    int terms = 0;
    // The count is checked before it is used, since it bounds the loop over the coefficient and
    // parameter arrays. Anything outside the range, or a failed read, ends the whole reading.
    kit::WGridGetCellInteger(Grid_Linear, 2, i, terms);
    if (kit::WInfoError() != kit::Err_None || terms < 1 || terms > qd::Max_Restraint_Terms) {
      Info_Box("Relation #" + std::to_string(i) + ": N. Coeff must lie between 1 and 10");
      return false;
    }
    // Entries past this count keep what the old restraint had in them; Restr_Ncoef alone says how
    // many are valid.
    l.Restr_Ncoef = terms;
    cells.Value(Grid_Linear, 3, i, l.Restr_Value);
    cells.Value(Grid_Linear, 4, i, l.Restr_Sigma);
    for (int d = 1; d <= terms; ++d) {
      const auto t = static_cast<std::size_t>(d - 1);
      cells.Value(Grid_Linear, 2 * d + 3, i, l.Restr_Coef[t]);
      std::string name;
      if (!Read_Variable(Grid_Linear, 2 * d + 4, i, l.Restr_Par[t], name)) return false;
    }
    // Leaves before the sigma test, so that a cell that could not be read is reported as undefined
    // and not as a bad sigma. That test is written as a negation so that a NaN is refused too.
    if (!cells.ok) break;
    // A restraint is weighed by its sigma; the control file refuses others.
    if (!(l.Restr_Sigma > 0.0f)) {
      Info_Box("Relation #" + std::to_string(i) + ": the sigma must be positive");
      return false;
    }
  }
  if (!cells.ok) Info_Box("There are some fields undefined");
  return cells.ok;
}

// Takes the list by value because it appends to it. The order is fixed: save the relations not
// shown, wipe the old ones, then write the new list from 1 up.
void Store_Limits(std::vector<Limit> limits) {
  using qd::Arr;
  if (!Arr.ILI.Allocated()) return;
  // This count is not cut to the grid's rows: with 60 relations, numbers 51 to 60 are appended
  // behind the rows read. They must be copied before the next loop clears their limits.
  const int32_t before = std::min(qd::Pcr.NRELL, qd::Dim.MaxPARAM);
  // The relations past the rows of the grid were not shown: they stay.
  for (int32_t i = Max_Rows + 1; i <= before; ++i) {
    const int32_t p = Arr.ILI(i);
    if (!In_Params(p)) continue;
    const float step = Arr.VX(i) > 0.01f ? -Arr.DVX(i) : Arr.DVX(i);
    limits.push_back({p, Arr.NAMPAR(p), Arr.VLIM1(p), Arr.VLIM2(p), step, Arr.JPOUT(i) != 0});
  }
  for (int32_t i = 1; i <= before; ++i)
    if (const int32_t p = Arr.ILI(i); In_Params(p)) {
      // Clears each parameter of the old list, so that one removed in the dialog loses its limits
      // and its mark in NUMPAR. Those still listed are written again below.
      Arr.VLIM1(p) = Arr.VLIM2(p) = 0.0f;
      Arr.NUMPAR(p) = 0;
    }
  int32_t i = 0;
  for (const Limit& l : limits) {
    // i advances only for accepted entries, so a skipped one leaves no gap. When two rows name the
    // same parameter both become relations, and the limits of the later one stand.
    if (!In_Params(l.number) || i == qd::Dim.MaxPARAM) continue;
    ++i;
    Arr.ILI(i) = l.number;
    Arr.VLIM1(l.number) = l.low;
    Arr.VLIM2(l.number) = l.high;
    Arr.NAMPAR(l.number) = l.name;
    Arr.NUMPAR(l.number) = 1;
    // Undoes the sign used in the grid: a step of -0.5 is stored as DVX 0.5 with VX 1, a step of
    // 0.5 as DVX 0.5 with VX 0.
    Arr.DVX(i) = std::fabs(l.step);
    Arr.VX(i) = l.step < 0.0f ? 1.0f : 0.0f;
    Arr.JPOUT(i) = l.bound ? 1 : 0;
  }
  qd::Pcr.NRELL = i;
}

// A rotation from its menu and "C" box; false with the message when the
// option names none.
bool Read_Rotation(int grid, int column, int row, int32_t& rotation) {
  // Option 28 with the box ticked gives -25. On failure the caller's rotation is left unchanged.
  int option = 0;
  kit::WGridGetCellMenu(grid, column, row, option);
  const int32_t r = Rotation_Of(option);
  if (r == 0) {
    Info_Box("Option no valid");
    return false;
  }
  bool centre = false;
  kit::WGridGetCellCheckBox(grid, column + 1, row, centre);
  rotation = centre ? -r : r;
  return true;
}

// A blank cell passes and gives zeros; only text that is not three numbers brings the message.
bool Read_Translation_Cell(int grid, int column, int row, qd::Vec3R& t) {
  std::string s;
  kit::WGridGetCellString(grid, column, row, s);
  if (Read_Translation(s, t)) return true;
  Info_Box("Three reals are expected\nrow " + std::to_string(row) + ", column " + std::to_string(column) +
           ": '" + vdl::Trimmed(s, vdl::Trim::Both) + "' is not three numbers");
  return false;
}

// The pages of the phase shown into its copy; false, the copy as it was,
// when a cell cannot be read (its message shown).
bool Read_Phase() {
  // Everything is read into this local and stored in one step at the end, which is why an early
  // return cannot leave a half-read phase. Such a return leaves a page selected, so callers select
  // again.
  Phase_Restraints c;
  Cell_Reader cells;
  kit::WDialogSelect(Page_Distances);
  const int nd = Get_Count(Id_Distance_Count, Max_Rows);
  c.dist.resize(static_cast<std::size_t>(nd));
  for (int r = 1; r <= nd; ++r) {
    qd::Dist_Restraint& d = c.dist[static_cast<std::size_t>(r - 1)];
    d.At1 = Label_Cell(Grid_Distances, 1, r, 4);
    d.At2 = Label_Cell(Grid_Distances, 2, r, 4);
    if (!Read_Rotation(Grid_Distances, 3, r, d.ITnum) || !Read_Translation_Cell(Grid_Distances, 5, r, d.T))
      return false;
    cells.Value(Grid_Distances, 6, r, d.Dist);
    cells.Value(Grid_Distances, 7, r, d.Sigma);
  }
  kit::WDialogSelect(Page_Angles);
  const int na = Get_Count(Id_Angle_Count, Max_Rows);
  c.ang.resize(static_cast<std::size_t>(na));
  // Once a number has failed the result will be dropped, so the remaining rows are not read.
  for (int r = 1; r <= na && cells.ok; ++r) {
    qd::Ang_Restraint& a = c.ang[static_cast<std::size_t>(r - 1)];
    for (int k = 0; k < 3; ++k) a.At[static_cast<std::size_t>(k)] = Label_Cell(Grid_Angles, k + 1, r, 4);
    for (int k = 0; k < 2; ++k)
      if (!Read_Rotation(Grid_Angles, 4 + 2 * k, r, a.ITnum[static_cast<std::size_t>(k)]) ||
          !Read_Translation_Cell(Grid_Angles, 8 + k, r, a.T[static_cast<std::size_t>(k)]))
        return false;
    cells.Value(Grid_Angles, 10, r, a.Angle);
    cells.Value(Grid_Angles, 11, r, a.Sigma);
  }
  kit::WDialogSelect(Page_Moments);
  const int nm = Get_Count(Id_Moment_Count, Max_Rows);
  c.mom.resize(static_cast<std::size_t>(nm));
  for (int r = 1; r <= nm && cells.ok; ++r) {
    qd::Mom_Restraint& m = c.mom[static_cast<std::size_t>(r - 1)];
    m.At = Label_Cell(Grid_Moments, 1, r, 2);
    cells.Value(Grid_Moments, 2, r, m.Moment);
    cells.Value(Grid_Moments, 3, r, m.Sigma);
  }
  kit::WDialogSelect(Dlg_Restraints);
  if (!cells.ok) {
    Info_Box("Fields undefined");
    return false;
  }
  // Filed under Shown_Phase and not under the spin's value: when the user changes phase, the spin
  // already holds the new number while the grids still hold the old rows.
  Copies[static_cast<std::size_t>(Shown_Phase - 1)] = c;
  return true;
}

// The lists and the counts Dis, Ang and Mom are written together, because Edit_Restraints goes by
// those counts when it next takes its copies.
void Store_Phases() {
  for (int j = 1; j <= static_cast<int>(Copies.size()); ++j) {
    qd::Phase_Control& ph = qd::Phase(j);
    const Phase_Restraints& c = Copies[static_cast<std::size_t>(j - 1)];
    // The global atom numbers are the engine's to find again.
    ph.Dist_Restraints = c.dist;
    ph.Ang_Restraints = c.ang;
    ph.Mom_Restraints = c.mom;
    ph.Dis = static_cast<int32_t>(c.dist.size());
    ph.Ang = static_cast<int32_t>(c.ang.size());
    ph.Mom = static_cast<int32_t>(c.mom.size());
  }
}

}  // namespace

// Runs the dialog from loading to unloading. The engine's data are only read until OK succeeds, so
// Cancel and closing the window need nothing undone.
void Edit_Restraints() {
  const int nphase = std::clamp(qd::Pcr.NPHASE, 0, doc::Max_Phases);
  Copies.assign(static_cast<std::size_t>(nphase), {});
  for (int j = 1; j <= nphase; ++j) {
    const qd::Phase_Control& ph = qd::Phase(j);
    Phase_Restraints& c = Copies[static_cast<std::size_t>(j - 1)];
    // Takes as many entries as the count says, up to Max_Rows, without reading past the list. A
    // count of 5 over a list of 3 gives those three and two default ones.
    auto take = [](const auto& from, int count, auto& to) {
      const auto n = static_cast<std::size_t>(std::clamp(count, 0, Max_Rows));
      to.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(std::min(n, from.size())));
      to.resize(n);
    };
    take(ph.Dist_Restraints, ph.Dis, c.dist);
    take(ph.Ang_Restraints, ph.Ang, c.ang);
    take(ph.Mom_Restraints, ph.Mom, c.mom);
  }
  Build_Menu();
  kit::WDialogLoad(Dlg_Restraints);
  for (int page : {Page_Distances, Page_Angles, Page_Moments}) {
    kit::WDialogSelect(page);
    // The upper bound is at least 1, so the range stays valid when there are no phases.
    kit::WDialogRangeInteger(Id_Restraint_Phase, 1, std::max(nphase, 1));
    for (int field : {Id_Restraint_Phase, Id_Distance_Count, Id_Angle_Count, Id_Moment_Count})
      kit::WDialogColour(field, -1, Yellow);
  }
  for (const auto& [page, field] :
       {std::pair{Page_Limits, Id_Limit_Count}, std::pair{Page_Linear, Id_Linear_Count}}) {
    kit::WDialogSelect(page);
    kit::WDialogColour(field, -1, Yellow);
  }
  Show_Limits();
  Show_Linear();
  kit::WDialogSelect(Dlg_Restraints);
  // Without phases Copies is empty, and Show_Phase would index outside it.
  if (nphase == 0) {
    for (int page : {Page_Distances, Page_Angles, Page_Moments})
      kit::WDialogTabState(Tab_Restraints, page, kit::Field_Disabled);
  } else {
    Show_Phase(1);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  while (true) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
    if (m.type == kit::Field_Changed) {
      if (m.value1 == Id_Restraint_Phase && nphase > 0) {
        kit::WDialogSelect(m.dialog);
        const int wanted = std::clamp(Get_Count(Id_Restraint_Phase, nphase), 1, nphase);
        // When the cells cannot be read, Show_Phase refills the grids from the copy: the spin
        // returns to the phase shown, and its cells to the values last copied.
        if (wanted != Shown_Phase) {
          // The phase left keeps its edits; one that cannot be read stays.
          if (Read_Phase())
            Show_Phase(wanted);
          else
            Show_Phase(Shown_Phase);
        }
      }
      struct Count {
        int field, grid, most;
      };
      const Count counts[] = {{Id_Limit_Count, Grid_Limits, Max_Rows},
                              {Id_Linear_Count, Grid_Linear, Max_Linear},
                              {Id_Distance_Count, Grid_Distances, Max_Rows},
                              {Id_Angle_Count, Grid_Angles, Max_Rows},
                              {Id_Moment_Count, Grid_Moments, Max_Rows}};
      for (const auto& [field, grid, most] : counts)
        if (m.value1 == field) {
          kit::WDialogSelect(m.dialog);
          int n = 0;
          kit::WDialogGetInteger(field, n);
          // Drops any error the read may have raised, so that the later WInfoError check in
          // Read_Linear sees only its own.
          kit::WClearError();
          if (n > most) {
            Info_Box(most == Max_Rows ? "A grid holds at most 50 rows"
                                      : "The control file holds at most 30 linear restraints");
            kit::WDialogSelect(m.dialog);
            kit::WDialogPutInteger(field, most);
          }
          // A negative count becomes 0, which disables the grid.
          n = std::clamp(n, 0, most);
          if (grid == Grid_Limits || grid == Grid_Linear)
            Relation_Rows(grid, n);
          else
            Rows(grid, n);
        }
      // A new number of terms enables the pairs it counts.
      if (m.value1 == Grid_Linear && m.x == m.y && kit::Packed_Column(m.x) == 2) {
        // Column 2 holds the number of terms. If the read yields 0, all pairs of the row are
        // disabled until a count is entered.
        kit::WDialogSelect(Page_Linear);
        int terms = 0;
        kit::WGridGetCellInteger(Grid_Linear, 2, kit::Packed_Row(m.x), terms);
        kit::WClearError();
        Term_States(kit::Packed_Row(m.x), std::clamp(terms, 0, qd::Max_Restraint_Terms));
      }
      kit::WDialogSelect(Dlg_Restraints);
      continue;
    }
    if (m.type != kit::Push_Button) continue;
    if (m.value1 == Id_Cancel) break;
    if (m.value1 == Id_Help) Open_Help("dialog_restraints.htm");
    if (m.value1 == Id_OK) {
      std::vector<Limit> limits;
      std::vector<qd::Lin_Restraint> linear;
      // Evaluation stops at the first page that fails, so nothing is stored from the others. Only
      // the phase shown needs reading, as the others were read when the user left them; with no
      // phases there is no copy to read into.
      if (Read_Limits(limits) && Read_Linear(linear) && (nphase == 0 || Read_Phase())) {
        Store_Limits(limits);
        qd::Pcr.Lin_Restraints = linear;
        qd::Pcr.NLIN = static_cast<int32_t>(linear.size());
        Store_Phases();
        break;
      }
    }
    // Also reached after a refused OK, which may leave a page selected while the dialog stays
    // open.
    kit::WDialogSelect(Dlg_Restraints);
  }
  // The loop can end with one of the pages selected, and the unload must apply to the whole
  // dialog.
  kit::WDialogSelect(Dlg_Restraints);
  kit::WDialogUnload();
  // This state outlives the call, so it is emptied here; the slots in Params hold pointers to
  // parameter codes that should not be kept beyond the dialog.
  Copies.clear();
  Params = {};
  Menu.clear();
  Menu_Slots.clear();
}

}  // namespace editor::pages
