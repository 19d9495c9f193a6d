// The size and strain page of a phase in a pattern: the formulation of the
// micro-structure, the strain model (axial vector, additional parameters or
// the quartic form by Laue class) and the size model (platelet vector,
// rules on reflections, spherical harmonics by Laue class, the general size
// parameters), each with its coefficients; and the label tables of the two
// Laue-class grids.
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

// Runs the size and strain dialog of one phase in one pattern, on a working copy that reaches the
// run state only after a complete read. Edit_Size_Strain copies the phase into the global P, lays
// out both tabs from it and handles messages until the dialog closes. Changes of a list only
// rearrange tabs and grids; on OK, Read_Page reads the fields back into P.m and Store writes it
// out. The two class tables tie a model number to a list option, its coefficient labels and its
// grid width. The kit calls act on the selected dialog or tab page, so a select comes before each
// group of field calls.
const std::vector<Coefficient_Class>& Strain_Classes() {
  // Built once and kept for the whole run: Class_Of_Model and Class_Of_Option hand out pointers
  // into this table.
  static const std::vector<Coefficient_Class> table = [] {
    const std::vector<std::string> triclinic = {"S_400", "S_040", "S_004", "S_220", "S_202",
                                                "S_022", "S_211", "S_121", "S_112", "S_310",
                                                "S_301", "S_130", "S_103", "S_013", "S_031"};
    const std::vector<std::string> tetragonal = {"S_400", "S_004", "S_220", "S_202"};
    const std::vector<std::string> rhombohedral = {"S_400", "S_004", "S_112", "S_211"};
    const std::vector<std::string> hexagonal = {"S_400", "S_004", "S_112"};
    const std::vector<std::string> cubic = {"S_400", "S_220"};
    // Each entry gives the model, the list option, the class name, the labels and the grid
    // columns. Model and option are not the same number: model -2 is option 3, and from there on
    // model 3 is option 4, up to model 14 as option 15.
    return std::vector<Coefficient_Class>{
        {1, 1, "-1", triclinic, 30},
        {2,
         2,
         "1 2/m 1",
         {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_121", "S_301", "S_103"},
         18},
        {-2,
         3,
         "1 1 2/m",
         {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_112", "S_310", "S_130"},
         18},
        {3, 4, "mmm", {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"}, 12},
        {4, 5, "4/m", tetragonal, 8},
        {5, 6, "4/mmm", tetragonal, 8},
        {6, 7, "-3R", rhombohedral, 8},
        {7, 8, "-3mR", rhombohedral, 8},
        {8, 9, "-3", hexagonal, 8},
        {9, 10, "-3m1", hexagonal, 8},
        {10, 11, "-31m", hexagonal, 8},
        {11, 12, "6/m", hexagonal, 8},
        {12, 13, "6/mmm", hexagonal, 8},
        {13, 14, "m3", cubic, 8},
        {14, 15, "m3m", cubic, 8}};
  }();
  return table;
}

const std::vector<Coefficient_Class>& Size_Classes() {
  // Here the columns are two per label, so no pair is left over. Options 5, 8 and 11 have no entry
  // of their own; Class_Of_Option folds them into 4, 7 and 10.
  static const std::vector<Coefficient_Class> table = {
      {22, 1, "-1", {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"}, 12},
      {15, 2, "2/m", {"Y00", "Y22+", "Y22-", "Y20", "Y44+", "Y44-", "Y42+", "Y42-", "Y40"}, 18},
      {16, 3, "-3mH", {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63", "Y66+"}, 14},
      {17, 4, "m3", {"K00", "K41", "K61", "K62", "K81"}, 10},
      {18, 6, "mmm", {"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"}, 12},
      {19, 7, "6/m", {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"}, 12},
      {20, 9, "-3H", {"Y00", "Y20", "Y40", "Y43+", "Y43-"}, 10},
      {21, 10, "4/m", {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"}, 16}};
  return table;
}

namespace {

// Returns null for a model outside the table, which callers must test: strain models such as 0
// have no class.
const Coefficient_Class* Class_Of_Model(const std::vector<Coefficient_Class>& table, int model) {
  for (const Coefficient_Class& c : table)
    if (c.model == model) return &c;
  return nullptr;
}

// The class of a list option; the harmonic list's "m3m", "6/mmm" and
// "4/mmm" take the classes of "m3", "6/m" and "4/m".
const Coefficient_Class* Class_Of_Option(const std::vector<Coefficient_Class>& table, int option) {
  // The tables are told apart by address, so a caller must pass the reference returned by
  // Size_Classes(), not a copy, or the folding is skipped. Option 8, for example, becomes 7 and
  // finds model 19.
  if (&table == &Size_Classes()) {
    if (option == 5) option = 4;
    if (option == 8) option = 7;
    if (option == 11) option = 10;
  }
  for (const Coefficient_Class& c : table)
    if (c.option == option) return &c;
  return nullptr;
}

}  // namespace

// Coefficient i takes the column pair 2i-1 and 2i, the value first and its code second. Pairs
// beyond the last label get a blank heading and state 2 instead of 1. A cubic strain class has 2
// labels in 8 columns, so columns 1 to 4 are in use and 5 to 8 are spare.
void Lay_Out_Class(int grid, const Coefficient_Class& c) {
  if (kit::WInfoGrid(grid, kit::Grid_Columns) != c.columns) kit::WGridColumns(grid, c.columns);
  const int n = static_cast<int>(c.names.size());
  for (int i = 1; i <= c.columns / 2; ++i) {
    kit::WGridLabelColumn(grid, 2 * i - 1, i <= n ? c.names[static_cast<std::size_t>(i - 1)] : " ");
    kit::WGridState(grid, 2 * i - 1, i <= n ? 1 : 2);
    kit::WGridState(grid, 2 * i, i <= n ? 1 : 2);
  }
}

// The quartic page must be the selected one. A model without a class changes nothing, so the list
// and the grid stay as they were.
void Set_Shkl_Labels(int model) {
  const Coefficient_Class* c = Class_Of_Model(Strain_Classes(), model);
  if (!c) return;
  kit::WDialogPutOption(Id_Strain_Class, c->option);
  Lay_Out_Class(Grid_Quartic, *c);
}

// The harmonic page must be selected first. Putting the option back also moves the list off a
// folded entry: after "6/mmm" (option 8) is chosen, the list shows option 7.
void Set_Ylm_Labels(int model) {
  const Coefficient_Class* c = Class_Of_Model(Size_Classes(), model);
  if (!c) return;
  Lay_Out_Class(Grid_Harmonic, *c);
  kit::WDialogPutOption(Id_Size_Class, c->option);
}

namespace {

constexpr const char* F105 = "(f10.5)";
constexpr const char* F125 = "(f12.5)";
constexpr const char* F145 = "(f14.5)";
constexpr int Strain_Slot0 = qd::Ph_Str3;  // strain slot i is Strain_Slot0 + i
// One less than the first size slot, so that size coefficients count from 1: coefficient 1 is in
// Ph_LorSiz itself.
constexpr int Size_Slot0 = qd::Ph_LorSiz - 1;
// The working arrays in Micro end at Size_Slot0 + 9, which is just enough for the value of the
// ninth rule. A larger number here needs longer arrays there.
constexpr int Rule_Rows = 9;

// The options of the formulation list and the Str each stands for.
constexpr int Formulations[5] = {0, 1, 2, -1, 3};

// What the page edits, copied from the document and stored back on an OK
// whose every step passed.
struct Micro {
  int32_t str = 0, strain_model = 0, size_model = 0;
  std::array<float, 3> axial{}, platelet{};
  std::array<qd::Size_Condition, qd::Max_Size_Conditions> rules{};
  int32_t rule_count = 0;
  // Indexed directly by slot number, so element 0 is unused and the loops in Copy_Of and Store
  // start at 1.
  std::array<float, Size_Slot0 + 10> value{}, code{};  // slots 1 .. the last size slot
};

struct Page {
  int phase = 0, pattern = 0;
  // The only part of the page that goes back to the run state. The other fields steer the dialog
  // and are dropped when it closes.
  Micro m;
  // Each tab's model while a class list shows its blank entry.
  int strain_model = 0, size_model = 0;
  bool lor_strain = false;  // grid 1414 enabled
  // The options the lists showed when the page opened: a list left on its
  // option keeps a model (or formulation) the page has no option for.
  int formulation_shown = 0, strain_shown = 0, size_shown = 0;
};

// The dialog or page holding the field must be selected. Reading the option back, and not
// remembering the one put, also covers a list that was left at its initial entry because nothing
// matched.
int Shown_Option(int field) {
  int option = 0;
  kit::WDialogGetMenu(field, option);
  return option;
}

// Shared by every function of the page and reset at each opening, so only one size and strain page
// can be open at a time.
Page P;

Micro Copy_Of(int phase, int pattern) {
  const qd::Phase_Control& ph = qd::Phase(phase);
  Micro m;
  m.str = ph.Str;
  m.strain_model = ph.Strain_Model;
  m.size_model = ph.Size_Model;
  for (int k = 0; k < 3; ++k) {
    m.axial[static_cast<std::size_t>(k)] = ph.Strain_Axis[static_cast<std::size_t>(k)];
    m.platelet[static_cast<std::size_t>(k)] = ph.Size_Axis[static_cast<std::size_t>(k)];
  }
  m.rules = ph.Size_Conditions;
  m.rule_count = ph.N_Size_Conditions;
  // Copies all slots from 1 to the end, not just those with a cell, so that Store can write the
  // same range back without losing a value the page does not show.
  for (int k = 1; k < static_cast<int>(m.value.size()); ++k) {
    m.value[static_cast<std::size_t>(k)] = qd::Phase_Value(phase, k, pattern);
    m.code[static_cast<std::size_t>(k)] = qd::Phase_Code(phase, k, pattern);
  }
  return m;
}

// Called only after Read_Page has succeeded. It overwrites the models, axes, rules and every slot
// of the phase for this pattern.
void Store(const Micro& m, int phase, int pattern) {
  qd::Phase_Control& ph = qd::Phase(phase);
  ph.Str = m.str;
  ph.Strain_Model = m.strain_model;
  ph.Size_Model = m.size_model;
  for (int k = 0; k < 3; ++k) {
    ph.Strain_Axis[static_cast<std::size_t>(k)] = m.axial[static_cast<std::size_t>(k)];
    ph.Size_Axis[static_cast<std::size_t>(k)] = m.platelet[static_cast<std::size_t>(k)];
  }
  ph.Size_Conditions = m.rules;
  ph.N_Size_Conditions = m.rule_count;
  // Recounted from the rules and not copied, since an edit may change it. A rule counts as general
  // when its first three numbers are all zero: (0, 0, 0, 2, 1) counts, (1, 0, 0, 2, 1) does not.
  // The clamp keeps the index inside the fixed array whatever rule_count holds.
  ph.N_General_Size_Conditions = 0;
  for (int r = 0; r < std::clamp(m.rule_count, 0, qd::Max_Size_Conditions); ++r) {
    const auto& n = m.rules[static_cast<std::size_t>(r)].N;
    if (n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f) ++ph.N_General_Size_Conditions;
  }
  for (int k = 1; k < static_cast<int>(m.value.size()); ++k) {
    qd::Phase_Value(phase, k, pattern) = m.value[static_cast<std::size_t>(k)];
    qd::Phase_Code(phase, k, pattern) = m.code[static_cast<std::size_t>(k)];
  }
}

// Writes to row 1 only; the rules grid, with a row for each rule, calls Put_Coded itself.
void Put_Slot(int grid, int column, int slot, const char* format) {
  Put_Coded(grid, column, 1, P.m.value[static_cast<std::size_t>(slot)],
            P.m.code[static_cast<std::size_t>(slot)], format);
}

// Reads the value cells of a one-row grid into consecutive slots from
// first; false when one cannot be read.
bool Read_Slots(int grid, int cells, int first, int row = 1, int column = 1) {
  Cell_Reader r;
  for (int i = 0; i < cells; ++i) {
    const auto k = static_cast<std::size_t>(first + i);
    r.Coded(grid, column + 2 * i, row, P.m.value[k], P.m.code[k]);
  }
  return r.ok;
}

// Unlike Read_Slots it fills a local array first, so v keeps its old components unless all three
// cells could be read.
bool Read_Vector(int grid, std::array<float, 3>& v, const char* format) {
  Cell_Reader r;
  r.format = format;
  std::array<float, 3> read = v;
  for (int k = 0; k < 3; ++k) r.Value(grid, k + 1, 1, read[static_cast<std::size_t>(k)]);
  if (!r.ok) return false;
  v = read;
  return true;
}

// At most one page of the set is left enabled. Callers pass 0 to disable them all.
void Enable_Sub_Tabs(int tab, std::initializer_list<int> pages, int enabled) {
  for (int page : pages)
    kit::WDialogTabState(tab, page, page == enabled ? kit::Field_Enabled : kit::Field_Disabled);
}

// ------------------------------------------------------------- opening

void Lay_Out_Strain() {
  const Micro& m = P.m;
  const int str = std::abs(m.str);
  kit::WDialogSelect(Page_Strain);
  // The quartic form keeps its coefficients in the slots from Ph_Str1 on, the same ones this grid
  // shows. The grid therefore takes its values from them only for these combinations and otherwise
  // displays 0.0 and "fixed". Read_Page applies the same test before it stores the grid.
  const bool own = m.str == 0 || m.str == 3 || (m.str == 1 && m.strain_model == 0);
  for (int k = 0; k < 3; ++k) {
    if (own)
      Put_Slot(Grid_Strain, 2 * k + 1, qd::Ph_Str1 + k, F105);
    else
      Put_Cell_Value_Code(Grid_Strain, 2 * k + 1, 1, 0.0, "fixed", F105);
  }
  // Kept in P because Set_All and Read_Page must leave this grid alone when it was disabled at
  // opening.
  P.lor_strain = (m.strain_model != 0 || m.str == 1 || m.str == 3) &&
                 qd::Phase_Pat(P.phase, P.pattern).Npr >= 7;
  if (P.lor_strain)
    Put_Slot(Grid_Lor_Strain, 1, qd::Ph_LorStr, F145);
  else
    kit::WDialogFieldState(Grid_Lor_Strain, kit::Field_Disabled);
  const std::initializer_list<int> subs = {Page_Axial, Page_Additional, Page_Quartic};
  Enable_Sub_Tabs(Tab_Strain, subs, 0);
  // Option 1 is the fallback for models the list cannot express. With Str 0 and strain model 8,
  // none of the branches below applies and the list stays on 1.
  kit::WDialogPutOption(Id_Strain_Model, 1);
  int front = Page_Axial;
  if (str == 0 && m.strain_model == 7) {
    kit::WDialogPutOption(Id_Strain_Model, 2);
    Enable_Sub_Tabs(Tab_Strain, subs, Page_Axial);
  } else if (str == 0 && m.strain_model >= 9) {
    kit::WDialogPutOption(Id_Strain_Model, 3);
    Enable_Sub_Tabs(Tab_Strain, subs, Page_Additional);
    front = Page_Additional;
  } else if (str == 1 && m.strain_model == 0) {
    kit::WDialogPutOption(Id_Strain_Model, 3);
    Enable_Sub_Tabs(Tab_Strain, subs, Page_Additional);
    front = Page_Additional;
  } else if (str == 1) {
    kit::WDialogPutOption(Id_Strain_Model, 4);
    Enable_Sub_Tabs(Tab_Strain, subs, Page_Quartic);
    front = Page_Quartic;
  } else if (str == 3) {
    kit::WDialogPutOption(Id_Strain_Model, 3);
    front = Page_Additional;
  }
  // Must come after the last change of the list by the layout, since Read_Page compares against it
  // to tell a choice by the user from the entry shown at opening.
  P.strain_shown = Shown_Option(Id_Strain_Model);
  // With this Str the tab keeps all its sub-pages disabled and no strain grid below is filled.
  if (str == 2) return;
  kit::WDialogSetTab(Tab_Strain, front);
  if (front == Page_Additional) {
    kit::WDialogSelect(Page_Additional);
    // Str decides how many parameters the grid shows: twelve in 24 columns when it is not 0,
    // otherwise five in 10. Read_Page makes the same split from its own Str.
    if (str != 0) {
      kit::WDialogTitle("General Parameters");
      kit::WGridColumns(Grid_Additional, 24);
      for (int i = 1; i <= 12; ++i) {
        kit::WGridLabelColumn(Grid_Additional, 2 * i - 1, "Str" + std::to_string(i));
        Put_Slot(Grid_Additional, 2 * i - 1, Strain_Slot0 + i, F145);
      }
    } else {
      if (kit::WInfoGrid(Grid_Additional, kit::Grid_Columns) != 10) kit::WGridColumns(Grid_Additional, 10);
      for (int i = 1; i <= 5; ++i) Put_Slot(Grid_Additional, 2 * i - 1, Strain_Slot0 + i, F145);
    }
  } else if (front == Page_Quartic) {
    kit::WDialogSelect(Page_Quartic);
    Set_Shkl_Labels(m.strain_model);
    // Coefficient i is in slot Ph_Str1 + i - 1, so S_400, the first label of each class, takes the
    // place of the first strain value.
    if (const Coefficient_Class* c = Class_Of_Model(Strain_Classes(), m.strain_model))
      for (int i = 1; i <= static_cast<int>(c->names.size()); ++i)
        Put_Slot(Grid_Quartic, 2 * i - 1, qd::Ph_Str1 + i - 1, F145);
  } else {
    kit::WDialogSelect(Page_Axial);
    if (str == 0 && m.strain_model == 7)
      for (int k = 0; k < 3; ++k)
        kit::WGridPutCellReal(Grid_Axial_Vector, k + 1, 1, m.axial[static_cast<std::size_t>(k)], "(f8.4)");
    else
      kit::WDialogFieldState(Grid_Axial_Vector, kit::Field_Disabled);
  }
}

void Lay_Out_Size() {
  const Micro& m = P.m;
  kit::WDialogSelect(Page_Size);
  const std::initializer_list<int> subs = {Page_Platelet, Page_Rules, Page_Harmonic};
  Enable_Sub_Tabs(Tab_Size, subs, 0);
  // The same three Str values are options 3 to 5 of the formulation list, which is why the message
  // loop enables this tab with option >= 3.
  const bool general = m.str == -1 || m.str == 2 || m.str == 3;
  kit::WDialogTabState(Tab_Size, Page_General_Size, general ? kit::Field_Enabled : kit::Field_Disabled);
  kit::WDialogPutOption(Id_Size_Model, 1);
  // The model number alone picks the sub-page: 15 to 22 are harmonic classes, -1 and 1 the
  // platelet vector, and -9 to -2 a set of rules. Others, 12 for example, stay on option 1.
  const int s = m.size_model;
  if (s >= 15 && s <= 22) {
    kit::WDialogPutOption(Id_Size_Model, 4);
    Enable_Sub_Tabs(Tab_Size, subs, Page_Harmonic);
  } else if (s == -1 || s == 1) {
    kit::WDialogPutOption(Id_Size_Model, 2);
    Enable_Sub_Tabs(Tab_Size, subs, Page_Platelet);
  } else if (s >= -9 && s <= -2) {
    kit::WDialogPutOption(Id_Size_Model, 3);
    Enable_Sub_Tabs(Tab_Size, subs, Page_Rules);
  }
  P.size_shown = Shown_Option(Id_Size_Model);
  if (general) {
    kit::WDialogSetTab(Tab_Size, Page_General_Size);
    kit::WDialogSelect(Page_General_Size);
    for (int i = 1; i <= 6; ++i) Put_Slot(Grid_General_Size, 2 * i - 1, Size_Slot0 + i, F145);
    kit::WDialogSelect(Page_Size);
  }
  if (s >= -9 && s <= -2) {
    kit::WDialogSetTab(Tab_Size, Page_Rules);
    kit::WDialogSelect(Page_Rules);
    // The number of rules is the negated model: -3 fills rows 1 to 3. Columns 1 to 5 hold the
    // integers of the rule, and columns 6 and 7 the value and code from slot Size_Slot0 + r.
    for (int r = 1; r <= -s; ++r) {
      const qd::Size_Condition& c = m.rules[static_cast<std::size_t>(r - 1)];
      for (int k = 0; k < 5; ++k)
        kit::WGridPutCellInteger(Grid_Rules, k + 1, r,
                                 static_cast<int>(std::lround(c.N[static_cast<std::size_t>(k)])));
      Put_Coded(Grid_Rules, 6, r, m.value[static_cast<std::size_t>(Size_Slot0 + r)],
                m.code[static_cast<std::size_t>(Size_Slot0 + r)], F145);
    }
  } else if (s == -1 || s == 1) {
    kit::WDialogSetTab(Tab_Size, Page_Platelet);
    kit::WDialogSelect(Page_Platelet);
    for (int k = 0; k < 3; ++k)
      kit::WGridPutCellReal(Grid_Platelet, k + 1, 1, m.platelet[static_cast<std::size_t>(k)], F145);
  } else if (s >= 15 && s <= 22) {
    kit::WDialogSetTab(Tab_Size, Page_Harmonic);
    kit::WDialogSelect(Page_Harmonic);
    Set_Ylm_Labels(s);
    if (const Coefficient_Class* c = Class_Of_Model(Size_Classes(), s))
      for (int i = 1; i <= static_cast<int>(c->names.size()); ++i)
        Put_Slot(Grid_Harmonic, 2 * i - 1, Size_Slot0 + i, F145);
  } else {
    kit::WDialogSetTab(Tab_Size, Page_Platelet);
    kit::WDialogSelect(Page_Platelet);
    kit::WDialogFieldState(Grid_Platelet, kit::Field_Disabled);
  }
}

// ------------------------------------------------------------- changes

void Strain_Model_Chosen(int option) {
  kit::WDialogSelect(Page_Strain);
  // Indexed by option - 1. Option 1 has page 0, so all sub-pages are disabled, yet the axial page
  // is still brought to the front with its grid disabled.
  const int pages[4] = {0, Page_Axial, Page_Additional, Page_Quartic};
  if (option < 1 || option > 4) return;
  Enable_Sub_Tabs(Tab_Strain, {Page_Axial, Page_Additional, Page_Quartic}, pages[option - 1]);
  kit::WDialogSetTab(Tab_Strain, option == 1 ? Page_Axial : pages[option - 1]);
  if (option <= 2) {
    kit::WDialogSelect(Page_Axial);
    kit::WDialogFieldState(Grid_Axial_Vector, option == 2 ? kit::Field_Enabled : kit::Field_Disabled);
    // P.strain_model is only what Class_Chosen falls back on for a blank entry. Read_Page does not
    // use it and works out the model from the lists.
    P.strain_model = option == 2 ? 7 : 0;
  } else if (option == 3) {
    kit::WDialogSelect(Page_Additional);
    kit::WDialogFieldState(Grid_Additional, kit::Field_Enabled);
    P.strain_model = 9;
  } else {
    kit::WDialogSelect(Page_Quartic);
    kit::WDialogFieldState(Id_Strain_Class, kit::Field_Enabled);
    kit::WDialogFieldState(Grid_Quartic, kit::Field_Enabled);
    int shown = 0;
    kit::WDialogGetMenu(Id_Strain_Class, shown);
    // On the blank entry no class is found, and both the labels and the remembered model stay
    // unchanged.
    if (const Coefficient_Class* c = Class_Of_Option(Strain_Classes(), shown)) {
      Set_Shkl_Labels(c->model);
      P.strain_model = c->model;
    }
  }
}

// Works as Strain_Model_Chosen does, on the size tab.
void Size_Model_Chosen(int option) {
  kit::WDialogSelect(Page_Size);
  const int pages[4] = {0, Page_Platelet, Page_Rules, Page_Harmonic};
  if (option < 1 || option > 4) return;
  Enable_Sub_Tabs(Tab_Size, {Page_Platelet, Page_Rules, Page_Harmonic}, pages[option - 1]);
  kit::WDialogSetTab(Tab_Size, option == 1 ? Page_Platelet : pages[option - 1]);
  if (option <= 2) {
    kit::WDialogSelect(Page_Platelet);
    kit::WDialogFieldState(Grid_Platelet, option == 2 ? kit::Field_Enabled : kit::Field_Disabled);
    P.size_model = option == 2 ? 1 : 0;
  } else if (option == 3) {
    kit::WDialogSelect(Page_Rules);
    kit::WDialogFieldState(Grid_Rules, kit::Field_Enabled);
    // Only marks the tab as holding rules; the number stored comes from the rows counted in
    // Read_Page.
    P.size_model = -2;
  } else {
    kit::WDialogSelect(Page_Harmonic);
    kit::WDialogFieldState(Id_Size_Class, kit::Field_Enabled);
    kit::WDialogFieldState(Grid_Harmonic, kit::Field_Enabled);
    int shown = 0;
    kit::WDialogGetMenu(Id_Size_Class, shown);
    if (const Coefficient_Class* c = Class_Of_Option(Size_Classes(), shown)) {
      Set_Ylm_Labels(c->model);
      P.size_model = c->model;
    }
  }
}

// A class chosen (the blank entry: the tab's model shown again, when it has
// a class).
void Class_Chosen(bool strain) {
  const std::vector<Coefficient_Class>& table = strain ? Strain_Classes() : Size_Classes();
  kit::WDialogSelect(strain ? Page_Quartic : Page_Harmonic);
  int option = 0;
  kit::WDialogGetMenu(strain ? Id_Strain_Class : Id_Size_Class, option);
  // A reference, so a newly chosen class is remembered for the next blank entry. A blank one
  // leaves it alone, and the calls below put the list and labels back to the class of that model,
  // if it has one.
  int& model = strain ? P.strain_model : P.size_model;
  if (const Coefficient_Class* c = Class_Of_Option(table, option)) model = c->model;
  if (strain)
    Set_Shkl_Labels(model);
  else
    Set_Ylm_Labels(model);
}

// Refine All and Fix All on the tab in front.
void Set_All(std::string_view word) {
  kit::WDialogSelect(Dlg_Size_Strain);
  int tab = 0;
  kit::WDialogGetTab(Tab_Size_Strain, tab);
  auto value_columns = [&](int page, int grid) {
    kit::WDialogSelect(page);
    const int columns = kit::WInfoGrid(grid, kit::Grid_Columns);
    // Steps over the value columns only: a grid of 12 columns gives 1, 3, 5, 7, 9 and 11.
    for (int c = 1; c < columns; c += 2) Set_Cells_State(grid, 1, {c}, word, F105);
  };
  if (tab == Page_Strain) {
    kit::WDialogSelect(Page_Strain);
    Set_Cells_State(Grid_Strain, 1, {1, 3, 5}, word, F105);
    if (P.lor_strain) Set_Cells_State(Grid_Lor_Strain, 1, {1}, word, F105);
    int front = 0;
    kit::WDialogGetTab(Tab_Strain, front);
    if (front == Page_Additional) value_columns(Page_Additional, Grid_Additional);
    if (front == Page_Quartic) value_columns(Page_Quartic, Grid_Quartic);
  } else if (tab == Page_Size) {
    kit::WDialogSelect(Page_Size);
    int front = 0;
    kit::WDialogGetTab(Tab_Size, front);
    if (front == Page_Rules) {
      kit::WDialogSelect(Page_Rules);
      // All nine rows are handled, with the value in column 6 because the first five columns hold
      // the integers of the rule.
      for (int r = 1; r <= Rule_Rows; ++r) Set_Cells_State(Grid_Rules, r, {6}, word, F105);
    }
    if (front == Page_Harmonic) value_columns(Page_Harmonic, Grid_Harmonic);
    if (front == Page_General_Size) value_columns(Page_General_Size, Grid_General_Size);
  }
  kit::WDialogSelect(Dlg_Size_Strain);
}

// ------------------------------------------------------------------ OK

bool Fail(const char* text) {
  Error_Box(text);
  return false;
}

// Reads every step into the page's copy; false at the first step whose
// cells cannot be read, its message shown.
bool Read_Page() {
  Micro& m = P.m;
  kit::WDialogSelect(Dlg_Size_Strain);
  int formulation = 0;
  kit::WDialogGetMenu(Id_Formulation, formulation);
  // Str has to be settled before anything else is read: the number of additional parameters, the
  // use of the strain grid and the reading of the general sizes all depend on it. An untouched
  // list keeps a Str that is not among the five options.
  if (formulation >= 1 && formulation <= 5 && formulation != P.formulation_shown)
    m.str = Formulations[formulation - 1];
  kit::WDialogSelect(Page_Strain);
  // The strain cells go to local arrays because it is not known yet whether they belong in the
  // slots. Starting from the current slot contents gives the reader the old values and codes to
  // work from.
  std::array<float, 3> strain{}, strain_codes{};
  for (int k = 0; k < 3; ++k) {
    strain[static_cast<std::size_t>(k)] = m.value[static_cast<std::size_t>(qd::Ph_Str1 + k)];
    strain_codes[static_cast<std::size_t>(k)] = m.code[static_cast<std::size_t>(qd::Ph_Str1 + k)];
  }
  Cell_Reader own;
  for (int k = 0; k < 3; ++k)
    own.Coded(Grid_Strain, 2 * k + 1, 1, strain[static_cast<std::size_t>(k)],
              strain_codes[static_cast<std::size_t>(k)]);
  if (!own.ok) return Fail("Undefine Values parameters");
  if (P.lor_strain && !Read_Slots(Grid_Lor_Strain, 1, qd::Ph_LorStr))
    return Fail("Lorentzian Strain mixing is undefined");
  int option = 0;
  kit::WDialogGetMenu(Id_Strain_Model, option);
  // Only a change to option 1 clears the model. A model 8 that opened as option 1 is still 8 after
  // OK if the list was not moved.
  if (option == 1 && option != P.strain_shown) m.strain_model = 0;
  if (option == 2) {
    m.strain_model = 7;
    kit::WDialogSelect(Page_Axial);
    if (!Read_Vector(Grid_Axial_Vector, m.axial, "(f8.4)")) return Fail("Axial vector is undefined");
  }
  if (option == 3) {
    kit::WDialogSelect(Page_Additional);
    // Several models share this option, so an unchanged list keeps its own: model 11 stays 11.
    // Only a move to this option sets 9, or 0 when Str is not 0.
    if (option != P.strain_shown) m.strain_model = m.str == 0 ? 9 : 0;
    if (!Read_Slots(Grid_Additional, m.str == 0 ? 5 : 12, Strain_Slot0 + 1))
      return Fail("Additional Strain Parameters are undefined");
  }
  if (option == 4) {
    kit::WDialogSelect(Page_Quartic);
    int shown = 0;
    kit::WDialogGetMenu(Id_Strain_Class, shown);
    // The model comes from the class shown in the list. A blank entry gives no class and is
    // refused with the same message as an unreadable cell.
    const Coefficient_Class* c = Class_Of_Option(Strain_Classes(), shown);
    if (!c || !Read_Slots(Grid_Quartic, static_cast<int>(c->names.size()), qd::Ph_Str1))
      return Fail("Broadening model was not completly fill");
    m.strain_model = c->model;
  }
  // Decided with the new Str and model. With Str 1 and a quartic class the slots already hold
  // coefficients read above, and storing the strain cells, shown as 0.0, would wipe them out; so
  // they are dropped.
  if (m.str == 0 || m.str == 3 || (m.str == 1 && m.strain_model == 0))
    for (int k = 0; k < 3; ++k) {
      m.value[static_cast<std::size_t>(qd::Ph_Str1 + k)] = strain[static_cast<std::size_t>(k)];
      m.code[static_cast<std::size_t>(qd::Ph_Str1 + k)] = strain_codes[static_cast<std::size_t>(k)];
    }
  kit::WDialogSelect(Page_Size);
  kit::WDialogGetMenu(Id_Size_Model, option);
  // As for strain: a size model of 12 opens as option 1 and survives unless the user moved to that
  // option.
  if (option == 1 && option != P.size_shown) m.size_model = 0;
  if (option == 2) {
    m.size_model = 1;
    kit::WDialogSelect(Page_Platelet);
    if (!Read_Vector(Grid_Platelet, m.platelet, F145)) return Fail("Platelets vector is undefined");
  }
  if (option == 3) {
    kit::WDialogSelect(Page_Rules);
    int rows = 0;
    // Reading stops at the first row that fails, and rows below it are ignored even if filled.
    // Rows 1 to 3 good and row 4 empty or unreadable gives 3 rules.
    for (int r = 1; r <= Rule_Rows; ++r) {
      std::array<int, 5> n{};
      // Clears any earlier error, which would otherwise be taken for a failure of this row and end
      // the list too soon.
      kit::WClearError();
      for (int k = 0; k < 5; ++k)
        kit::WGridGetCellInteger(Grid_Rules, k + 1, r, n[static_cast<std::size_t>(k)]);
      if (kit::WInfoError() != kit::Err_None || !Read_Slots(Grid_Rules, 1, Size_Slot0 + r, r, 6)) break;
      qd::Size_Condition& c = m.rules[static_cast<std::size_t>(r - 1)];
      for (int k = 0; k < 5; ++k)
        c.N[static_cast<std::size_t>(k)] = static_cast<float>(n[static_cast<std::size_t>(k)]);
      rows = r;
    }
    // At least two rules are needed, because the negated count is the model: one rule would give
    // -1, which Lay_Out_Size opens as a platelet vector.
    if (rows < 2) return Fail("Incorrect number of rules");
    m.size_model = -rows;
    m.rule_count = rows;
  }
  if (option == 4) {
    kit::WDialogSelect(Page_Harmonic);
    int shown = 0;
    kit::WDialogGetMenu(Id_Size_Class, shown);
    const Coefficient_Class* c = Class_Of_Option(Size_Classes(), shown);
    if (!c || !Read_Slots(Grid_Harmonic, static_cast<int>(c->names.size()), Size_Slot0 + 1))
      return Fail("Broadening Spherical Model are undefined");
    m.size_model = c->model;
  }
  if (m.str == -1 || m.str == 2 || m.str == 3) {
    kit::WDialogSelect(Page_General_Size);
    if (!Read_Slots(Grid_General_Size, 6, Size_Slot0 + 1))
      return Fail("Generalized Size Parameters undefined");
  }
  return true;
}

}  // namespace

void Edit_Size_Strain(int phase, int pattern) {
  // Starts from a blank page, so nothing from an earlier opening is left. The copy must be taken
  // before the layouts, which read all their values from P.m.
  P = {};
  P.phase = phase;
  P.pattern = pattern;
  P.m = Copy_Of(phase, pattern);
  P.strain_model = P.m.strain_model;
  P.size_model = P.m.size_model;
  kit::WDialogLoad(Dlg_Size_Strain);
  kit::WDialogTitle("Size / Strain Information: Phase " + Phase_Field(phase) + " Pattern " +
                    Pattern_Field(pattern));
  // If Str matches none of the five, the list is left alone, and formulation_shown records
  // whatever it displays, so that Read_Page can tell it was not touched.
  for (int k = 0; k < 5; ++k)
    if (Formulations[k] == P.m.str) kit::WDialogPutOption(Id_Formulation, k + 1);
  P.formulation_shown = Shown_Option(Id_Formulation);
  Lay_Out_Strain();
  Lay_Out_Size();
  kit::WDialogSelect(Dlg_Size_Strain);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  while (true) {
    const kit::Message msg = kit::WMessage();
    if (msg.type == kit::Close_Request) break;
    if (msg.type == kit::Field_Changed) {
      const int f = msg.value1;
      if (f == Id_Formulation) {
        kit::WDialogSelect(Dlg_Size_Strain);
        int option = 0;
        kit::WDialogGetMenu(Id_Formulation, option);
        // The list is read from the main dialog, but the tab state belongs to the size page, so
        // the selection changes in between. Str itself is not altered until OK.
        kit::WDialogSelect(Page_Size);
        kit::WDialogTabState(Tab_Size, Page_General_Size,
                             option >= 3 ? kit::Field_Enabled : kit::Field_Disabled);
      } else if (f == Id_Strain_Model || f == Id_Size_Model) {
        kit::WDialogSelect(f == Id_Strain_Model ? Page_Strain : Page_Size);
        int option = 0;
        kit::WDialogGetMenu(f, option);
        if (f == Id_Strain_Model)
          Strain_Model_Chosen(option);
        else
          Size_Model_Chosen(option);
      } else if (f == Id_Strain_Class || f == Id_Size_Class) {
        Class_Chosen(f == Id_Strain_Class);
      } else if (f == msg.value2) {
        kit::WDialogSelect(msg.dialog);
        Get_Cell_Value_Code(msg, f == Grid_Rules ? 7 : 2, F125);
      }
      kit::WDialogSelect(Dlg_Size_Strain);
      continue;
    }
    if (msg.type != kit::Push_Button) continue;
    if (msg.value1 == Id_Cancel) break;
    if (msg.value1 == Id_Help) Open_Help("dialog_refphapatmicrostruct.htm");
    if (msg.value1 == Id_Refine_All) Set_All("refin");
    if (msg.value1 == Id_Fix_All) Set_All("fixed");
    if (msg.value1 == Id_OK) {
      // Read_Page changes P.m as it goes, so a failed OK has to be undone. Otherwise a new Str
      // from the failed try would remain, and setting the list back to its opening entry would not
      // remove it, because an unchanged option is not applied.
      const Micro kept = P.m;
      if (Read_Page()) {
        Store(P.m, phase, pattern);
        break;
      }
      P.m = kept;
    }
    kit::WDialogSelect(Dlg_Size_Strain);
  }
  // Reached by Cancel, a close request and a successful OK alike; only the last has written to the
  // run state. The dialog must be selected to be the one unloaded, after which the refinement
  // dialog becomes current again.
  kit::WDialogSelect(Dlg_Size_Strain);
  kit::WDialogUnload();
  kit::WDialogSelect(Dlg_Refinement);
  kit::WClearError();
}

}  // namespace editor::pages
