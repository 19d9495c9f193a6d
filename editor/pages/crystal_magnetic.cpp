// The atoms pages of crystal and magnetic phases (|Jbt| 10) and of
// modulated phases (|Jbt| 15). The atoms grid holds each atom's position
// and its kind (menu of the column "Therm. Fact."); by its kind an atom gets
// a row of moments and a row of betas (crystal and magnetic phases: or of
// form-factor coefficients), and on the modulated page its terms. Whenever
// the kinds or the term counts change, the dependent rows are given to
// their atoms anew and refilled from the page's copy of each atom (what
// was typed in them is kept in that copy first), so a row always shows its
// own atom's values; a row new to an atom starts empty.
#include <algorithm>
#include <string>
#include <vector>

#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/internal.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace editor::pages {

namespace {

constexpr const char* F105 = "(f10.5)";
constexpr int Max_Rows = 500;
// Terms of a modulated atom: seven slots each from slot 19, up to slot 60.
constexpr int Max_Terms = 6;

struct Variant {
  int dialog, atoms, moments, betas, terms;  // terms 0: none
  const char* help;
};
constexpr Variant Crystal_Magnetic = {
    Dlg_Atoms_Crystal_Magnetic, Grid_Cm_Atoms, Grid_Cm_Moments, Grid_Cm_Betas, 0, "dialog_refphaatm5.htm"};
constexpr Variant Modulated = {Dlg_Atoms_Modulated, Grid_Mod_Atoms, Grid_Mod_Moments,
                               Grid_Mod_Betas,      Grid_Mod_Terms, "dialog_refphaatm6.htm"};

// A dependent row: its atom (from 0) and, for the terms, the term (from 1).
struct Row {
  int atom;
  int term;
  bool operator==(const Row&) const = default;
};

std::string Dependent_Row_Label(int atom) { return "Atom #" + vdl::Padded(std::to_string(atom), 3); }

struct Kinds_Page {
  Variant v = Crystal_Magnetic;
  int phase = 1;
  int stored = 0;
  std::vector<qd::Atom_Params> copy;
  // Whether the copy holds the atom's moments, betas and form factor (true
  // for stored atoms and once their rows read whole), and how many of its
  // terms.
  std::vector<char> known_moments, known_betas, known_form_factor;
  std::vector<int> known_terms;
  std::vector<Row> moment_rows, beta_rows, term_rows;

  bool Modulated_Page() const { return v.terms != 0; }
  static int Count() { return Get_Count(Id_Atom_Count, Max_Rows); }

  // The kind the menu of row i shows (no option: the copy's).
  int Kind_Of(int i) const {
    int option = 0;
    kit::WGridGetCellMenu(v.atoms, 15, i, option);
    kit::WClearError();
    return option >= 1 ? option - 1 : copy[static_cast<std::size_t>(i - 1)].N_t;
  }
  int Terms_Of(int i) const {
    int n = 0;
    kit::WGridGetCellInteger(v.atoms, 16, i, n);
    kit::WClearError();
    return std::clamp(n, 0, Max_Terms);
  }
  bool Has_Moments(int kind) const { return kind == 1 || kind == 3; }
  // Kind 5 (Biso -> BAniso) gives its betas a row of its own on the
  // crystal and magnetic page.
  bool Has_Betas(int kind) const {
    return kind == 2 || kind == 3 || (!Modulated_Page() && (kind == 4 || kind == 5));
  }
  // The slots of a row of the betas grid: the form factor of kind 4, or
  // the six betas.
  bool Form_Factor_Row(const Row& r) const {
    return !Modulated_Page() && copy[static_cast<std::size_t>(r.atom)].N_t == 4;
  }
  char& Known_Betas(const Row& r) {
    return (Form_Factor_Row(r) ? known_form_factor : known_betas)[static_cast<std::size_t>(r.atom)];
  }
  std::vector<int> Beta_Slots(const Row& r) const {
    std::vector<int> slots;
    const bool form_factor = Form_Factor_Row(r);
    for (int s = form_factor ? 19 : 13; s <= (form_factor ? 32 : 18); ++s) slots.push_back(s);
    return slots;
  }
  static std::vector<int> Term_Slots(int term) {
    std::vector<int> slots;
    for (int k = 1; k <= 7; ++k) slots.push_back(11 + 7 * term + k);
    return slots;
  }
  static std::vector<int> Moment_Slots() { return {6, 7, 8, 9, 10, 11, 12}; }

  void Grow(int n) {
    while (static_cast<int>(copy.size()) < n) {
      const bool old = static_cast<int>(copy.size()) < stored;
      copy.push_back(old ? qd::Atom(qd::First_Atom(phase) + static_cast<int>(copy.size()))
                         : qd::Atom_Params{});
      known_moments.push_back(old);
      known_betas.push_back(old);
      known_form_factor.push_back(old);
      known_terms.push_back(old ? copy.back().Nki : 0);
    }
  }

  // Reads a row's coded cells into slots of a; true when all read.
  static bool Read_Cells(int grid, int row, const std::vector<int>& slots, qd::Atom_Params& a) {
    Cell_Reader read;
    for (std::size_t k = 0; k < slots.size(); ++k) {
      const auto s = static_cast<std::size_t>(slots[k] - 1);
      read.Coded(grid, static_cast<int>(2 * k + 1), row, a.Value[s], a.Code[s]);
    }
    return read.ok;
  }
  static bool Read_Term_Integers(int row, int term, qd::Atom_Params& a) {
    kit::WClearError();
    auto& dep = a.Dep[static_cast<std::size_t>(term - 1)];
    auto& dvek = a.Dvek[static_cast<std::size_t>(term - 1)];
    int d = dep, k = dvek;
    kit::WGridGetCellInteger(Grid_Mod_Terms, 15, row, d);
    kit::WGridGetCellInteger(Grid_Mod_Terms, 16, row, k);
    const bool ok = kit::WInfoError() == kit::Err_None;
    kit::WClearError();
    if (ok) {
      dep = std::clamp(d, 0, 100);
      dvek = std::clamp(k, 0, 100);
    }
    return ok;
  }

  // What the dependent rows hold, into the copy of their atoms.
  void Keep_Typed() {
    for (std::size_t r = 0; r < moment_rows.size(); ++r) {
      const auto a = static_cast<std::size_t>(moment_rows[r].atom);
      if (Read_Cells(v.moments, static_cast<int>(r + 1), Moment_Slots(), copy[a])) known_moments[a] = 1;
    }
    for (std::size_t r = 0; r < beta_rows.size(); ++r) {
      const auto a = static_cast<std::size_t>(beta_rows[r].atom);
      if (Read_Cells(v.betas, static_cast<int>(r + 1), Beta_Slots(beta_rows[r]), copy[a]))
        Known_Betas(beta_rows[r]) = 1;
    }
    // An atom's terms are known as far as their rows read whole in a run.
    bool run = false;
    for (std::size_t r = 0; r < term_rows.size(); ++r) {
      const Row& t = term_rows[r];
      const auto a = static_cast<std::size_t>(t.atom);
      const int row = static_cast<int>(r + 1);
      const bool cells = Read_Cells(v.terms, row, Term_Slots(t.term), copy[a]);
      run = (t.term == 1 || run) && Read_Term_Integers(row, t.term, copy[a]) && cells;
      if (run) known_terms[a] = std::max(known_terms[a], t.term);
    }
  }

  // The kinds (and term counts) of rows 1 to n as the atoms grid shows
  // them, given to the copy.
  void Take_Kinds(int n) {
    for (int i = 1; i <= n; ++i) {
      qd::Atom_Params& a = copy[static_cast<std::size_t>(i - 1)];
      const int kind = Kind_Of(i);
      a.N_t = kind;
      if (Modulated_Page()) {
        a.Nki = Terms_Of(i);
        int& known = known_terms[static_cast<std::size_t>(i - 1)];
        known = std::min(known, a.Nki);
      }
    }
  }

  static void Clear_Row(int grid, int row, int cells) {
    for (int c = 1; c <= cells; ++c) {
      kit::WGridClearCell(grid, 2 * c - 1, row);
      kit::WGridColourCell(grid, 2 * c - 1, row, Black, -1);
      kit::WGridPutCellCheckBox(grid, 2 * c, row, false);
    }
  }
  void Fill_Cells(int grid, int row, const std::vector<int>& slots, const qd::Atom_Params& a,
                  bool known) const {
    if (!known) {
      Clear_Row(grid, row, static_cast<int>(slots.size()));
      return;
    }
    for (std::size_t k = 0; k < slots.size(); ++k) {
      const auto s = static_cast<std::size_t>(slots[k] - 1);
      Put_Coded(grid, static_cast<int>(2 * k + 1), row, a.Value[s], a.Code[s], F105);
    }
  }

  static void Size_Grid(int grid, std::size_t rows) {
    if (rows == 0) {
      kit::WDialogFieldState(grid, kit::Field_Disabled);
      return;
    }
    kit::WDialogFieldState(grid, kit::Field_Enabled);
    kit::WGridRows(grid, static_cast<int>(rows));
  }

  // The betas grid: 28 columns of form factors when every row is one, 14
  // columns of betas when none is, both headings otherwise.
  void Lay_Out_Betas() const {
    int form_factors = 0;
    for (const Row& r : beta_rows) form_factors += Beta_Slots(r).size() == 14 ? 1 : 0;
    const bool betas_only = form_factors == 0;
    const int columns = betas_only ? 14 : 28;
    if (kit::WInfoGrid(v.betas, kit::Grid_Columns) != columns) kit::WGridColumns(v.betas, columns);
    const char* betas[6] = {"B11", "B22", "B33", "B12", "B13", "B23"};
    for (int k = 1; k <= 14; ++k) {
      std::string head = "F" + std::to_string(k);
      if (k <= 6 && betas_only) head = betas[k - 1];
      if (k <= 6 && !betas_only && form_factors < static_cast<int>(beta_rows.size()))
        head = std::string(betas[k - 1]) + "/F" + std::to_string(k);
      if (k == 7 && betas_only) head = " ";
      if (k <= 7 || !betas_only) kit::WGridLabelColumn(v.betas, 2 * k - 1, head);
    }
    kit::WGridState(v.betas, 13, betas_only ? 2 : 1);
    kit::WGridState(v.betas, 14, betas_only ? 2 : 1);
  }

  // The dependent rows given to the atoms of rows 1 to n and refilled.
  void Refresh() {
    const int n = Count();
    Grow(n);
    Keep_Typed();
    Take_Kinds(n);
    moment_rows.clear();
    beta_rows.clear();
    term_rows.clear();
    for (int i = 0; i < n; ++i) {
      const qd::Atom_Params& a = copy[static_cast<std::size_t>(i)];
      if (Has_Moments(a.N_t)) moment_rows.push_back({i, 0});
      if (Has_Betas(a.N_t)) beta_rows.push_back({i, 0});
      if (Modulated_Page())
        for (int t = 1; t <= a.Nki; ++t) term_rows.push_back({i, t});
    }
    Size_Grid(v.moments, moment_rows.size());
    for (std::size_t r = 0; r < moment_rows.size(); ++r) {
      const auto a = static_cast<std::size_t>(moment_rows[r].atom);
      kit::WGridLabelRow(v.moments, static_cast<int>(r + 1), Dependent_Row_Label(moment_rows[r].atom + 1));
      Fill_Cells(v.moments, static_cast<int>(r + 1), Moment_Slots(), copy[a], known_moments[a] != 0);
    }
    Size_Grid(v.betas, beta_rows.size());
    if (!beta_rows.empty()) Lay_Out_Betas();
    for (std::size_t r = 0; r < beta_rows.size(); ++r) {
      const auto a = static_cast<std::size_t>(beta_rows[r].atom);
      const int row = static_cast<int>(r + 1);
      const std::vector<int> slots = Beta_Slots(beta_rows[r]);
      kit::WGridLabelRow(v.betas, row, Dependent_Row_Label(beta_rows[r].atom + 1));
      Fill_Cells(v.betas, row, slots, copy[a], Known_Betas(beta_rows[r]) != 0);
      // A row of betas among form factors has no cells past the sixth pair.
      const int columns = kit::WInfoGrid(v.betas, kit::Grid_Columns);
      for (int c = 13; c <= columns; ++c) {
        if (slots.size() == 6) kit::WGridClearCell(v.betas, c, row);
        kit::WGridStateCell(v.betas, c, row, slots.size() == 6 ? 2 : 1);
      }
    }
    if (!Modulated_Page()) return;
    Size_Grid(v.terms, term_rows.size());
    for (std::size_t r = 0; r < term_rows.size(); ++r) {
      const Row& t = term_rows[r];
      const auto a = static_cast<std::size_t>(t.atom);
      const int row = static_cast<int>(r + 1);
      kit::WGridLabelRow(v.terms, row, Atom_Row_Label(t.atom + 1));
      const bool known = t.term <= known_terms[a];
      Fill_Cells(v.terms, row, Term_Slots(t.term), copy[a], known);
      if (known) {
        kit::WGridPutCellInteger(v.terms, 15, row, copy[a].Dep[static_cast<std::size_t>(t.term - 1)]);
        kit::WGridPutCellInteger(v.terms, 16, row, copy[a].Dvek[static_cast<std::size_t>(t.term - 1)]);
      } else {
        kit::WGridClearCell(v.terms, 15, row);
        kit::WGridClearCell(v.terms, 16, row);
      }
    }
  }

  void Count_Changed() {
    const int n = Count();
    if (n == 0) {
      for (int grid : {v.atoms, v.moments, v.betas, v.terms})
        if (grid != 0) kit::WDialogFieldState(grid, kit::Field_Disabled);
      return;
    }
    Grow(n);
    kit::WDialogFieldState(v.atoms, kit::Field_Enabled);
    const int before = kit::WInfoGrid(v.atoms, kit::Grid_Rows);
    kit::WGridRows(v.atoms, n);
    for (int i = 1; i <= n; ++i) kit::WGridLabelRow(v.atoms, i, Atom_Row_Label(i));
    // A new atom row's kind starts isotropic, with no terms.
    for (int i = before + 1; i <= n; ++i) {
      kit::WGridPutCellOption(v.atoms, 15, i, 1);
      kit::WGridPutCellInteger(v.atoms, 16, i, 0);
    }
    Refresh();
  }

  void Fill_Atom_Row(int i) const {
    const qd::Atom_Params& a = copy[static_cast<std::size_t>(i - 1)];
    kit::WGridLabelRow(v.atoms, i, Atom_Row_Label(i));
    kit::WGridPutCellString(v.atoms, 1, i, a.Atom_Label);
    kit::WGridPutCellString(v.atoms, 2, i, a.Atom_Type);
    kit::WGridPutCellInteger(v.atoms, 3, i, a.Mag);
    kit::WGridPutCellInteger(v.atoms, 4, i, a.Vek);
    for (int k = 1; k <= 5; ++k)
      Put_Coded(v.atoms, 2 * k + 3, i, a.Value[static_cast<std::size_t>(k - 1)],
                a.Code[static_cast<std::size_t>(k - 1)], F105);
    if (a.N_t >= 0 && a.N_t <= 5) kit::WGridPutCellOption(v.atoms, 15, i, a.N_t + 1);
    kit::WGridPutCellInteger(v.atoms, 16, i, Modulated_Page() ? a.Nki : a.Spc);
  }

  void Set_State(std::initializer_list<int> atom_columns, bool betas, bool all, std::string_view word) const {
    for (int i = 1; i <= Count(); ++i) Set_Cells_State(v.atoms, i, atom_columns, word, F105);
    auto cells = [&](int grid, std::size_t row, std::size_t n) {
      for (std::size_t k = 0; k < n; ++k)
        Set_Cells_State(grid, static_cast<int>(row + 1), {static_cast<int>(2 * k + 1)}, word, F105);
    };
    if (kit::WInfoField(v.betas) == kit::Field_Enabled && (betas || all))
      for (std::size_t r = 0; r < beta_rows.size(); ++r) cells(v.betas, r, Beta_Slots(beta_rows[r]).size());
    if (!all) return;
    if (kit::WInfoField(v.moments) == kit::Field_Enabled)
      for (std::size_t r = 0; r < moment_rows.size(); ++r) cells(v.moments, r, 7);
    if (v.terms != 0 && kit::WInfoField(v.terms) == kit::Field_Enabled)
      for (std::size_t r = 0; r < term_rows.size(); ++r) cells(v.terms, r, 7);
  }

  // OK: the rows given again to their atoms, then every cell read into
  // copies; stored only when all could be read.
  bool Commit() {
    const int n = Count();
    if (n > 0) Refresh();
    std::vector<qd::Atom_Params> atoms(copy.begin(), copy.begin() + n);
    Cell_Reader read;
    for (int i = 1; i <= n; ++i) {
      qd::Atom_Params& a = atoms[static_cast<std::size_t>(i - 1)];
      Get_Atom_Names(v.atoms, i, a);
      kit::WClearError();
      kit::WGridGetCellInteger(v.atoms, 3, i, a.Mag);
      kit::WGridGetCellInteger(v.atoms, 4, i, a.Vek);
      int last = 0;
      kit::WGridGetCellInteger(v.atoms, 16, i, last);
      if (kit::WInfoError() != kit::Err_None) read.ok = false;
      for (int k = 1; k <= 5; ++k)
        read.Coded(v.atoms, 2 * k + 3, i, a.Value[static_cast<std::size_t>(k - 1)],
                   a.Code[static_cast<std::size_t>(k - 1)]);
      if (!read.ok) break;
      if (!Modulated_Page()) {
        a.Spc = last;
      } else if (last < 0 || last > Max_Terms) {
        Error_Box("Atom #" + std::to_string(i) + ": the number of terms (Ndvk) must be from 0 to 6");
        return false;
      }
    }
    for (std::size_t r = 0; r < moment_rows.size() && read.ok; ++r)
      read.ok = Read_Cells(v.moments, static_cast<int>(r + 1), Moment_Slots(),
                           atoms[static_cast<std::size_t>(moment_rows[r].atom)]);
    for (std::size_t r = 0; r < beta_rows.size() && read.ok; ++r)
      read.ok = Read_Cells(v.betas, static_cast<int>(r + 1), Beta_Slots(beta_rows[r]),
                           atoms[static_cast<std::size_t>(beta_rows[r].atom)]);
    for (std::size_t r = 0; r < term_rows.size() && read.ok; ++r) {
      qd::Atom_Params& a = atoms[static_cast<std::size_t>(term_rows[r].atom)];
      const int row = static_cast<int>(r + 1);
      read.ok = Read_Cells(v.terms, row, Term_Slots(term_rows[r].term), a) &&
                Read_Term_Integers(row, term_rows[r].term, a);
    }
    if (!read.ok) {
      Error_Box("Some Cells are undefined");
      return false;
    }
    return Store_Phase_Atoms(phase, atoms);
  }

  void Open(const Variant& variant, int phase_number) {
    *this = Kinds_Page{};
    v = variant;
    phase = phase_number;
    stored = qd::Phase(phase).Nat;
    Grow(stored);
    kit::WDialogLoad(v.dialog);
    kit::WDialogColour(Id_Atom_Count, -1, Yellow);
    kit::WDialogTitle("Atoms Information: Phase " + Phase_Field(phase));
    const qd::Phase_Control& ph = qd::Phase(phase);
    const char* heads[3][6] = {{"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]"},
                               {"C1", "C2", "C3", "C4", "C5", "C6"},
                               {"Re[m]", "Re[Phi]", "Re[Thet]", "Im[m]", "Im[Phi]", "Im[Thet]"}};
    const int set = ph.Jbt > 0 ? 0 : (ph.Isy == -2 && !Modulated_Page() ? 1 : 2);
    for (int k = 0; k < 6; ++k) kit::WGridLabelColumn(v.moments, 2 * k + 1, heads[set][k]);
    kit::WDialogPutInteger(Id_Atom_Count, stored);
    if (stored == 0) {
      Count_Changed();
    } else {
      kit::WGridRows(v.atoms, stored);
      for (int i = 1; i <= stored; ++i) Fill_Atom_Row(i);
      Refresh();
    }
    kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  }

  bool Message(const kit::Message& m) {
    bool open = true;
    if (m.type == kit::Close_Request) {
      open = false;
    } else if (m.type == kit::Field_Changed) {
      const int column = kit::Packed_Column(m.x);
      if (m.value1 == Id_Atom_Count) {
        Count_Changed();
      } else if (m.value1 == m.value2 && m.value1 == v.atoms) {
        if (column == 15 || (column == 16 && Modulated_Page()))
          Refresh();
        else if (column <= 14)
          Get_Cell_Value_Code(m, 2, F105);
      } else if (m.value1 == m.value2 &&
                 (m.value1 == v.moments || m.value1 == v.betas || m.value1 == v.terms)) {
        if (column < 15) Get_Cell_Value_Code(m, 2, F105);
      }
    } else if (m.type == kit::Push_Button) {
      if (m.value1 == Id_Cancel) open = false;
      if (m.value1 == Id_OK) open = !Commit();
      if (m.value1 == Id_Help) Open_Help(v.help);
      if (m.value1 == Id_Fix_All) Set_State({5, 7, 9, 11, 13}, false, true, "fixed");
      if (m.value1 == Id_Refine_Positions) Set_State({5, 7, 9}, false, false, "refin");
      if (m.value1 == Id_Refine_Biso) Set_State({11}, false, false, "refin");
      if (m.value1 == Id_Refine_Baniso) Set_State({}, true, false, "refin");
      kit::WDialogSelect(v.dialog);
    }
    if (!open) kit::WDialogUnload();
    return open;
  }
};

Kinds_Page page;

}  // namespace

void detail::Open_Atoms_Crystal_Magnetic(int phase) { page.Open(Crystal_Magnetic, phase); }
void detail::Open_Atoms_Modulated(int phase) { page.Open(Modulated, phase); }
bool detail::Atoms_Kinds_Message(const kit::Message& m) { return page.Message(m); }

void Edit_Atoms_Jbt10(int phase) {
  detail::Open_Atoms_Crystal_Magnetic(phase);
  while (detail::Atoms_Kinds_Message(kit::WMessage())) {
  }
}

void Edit_Atoms_Jbt15(int phase) {
  detail::Open_Atoms_Modulated(phase);
  while (detail::Atoms_Kinds_Message(kit::WMessage())) {
  }
}

}  // namespace editor::pages
