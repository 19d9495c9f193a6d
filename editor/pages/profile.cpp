// The profile parameters page of a phase in a pattern: scale, cell, peak
// widths and shapes, asymmetry or decay, second wavelength and preferred
// orientation.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/internal.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "qd/run_state/param_slots.hpp"
#include "qd/run_state/run_state.hpp"

namespace editor::pages {

namespace {

// Shows the profile parameters of one phase in one pattern in a tabbed dialog and stores them on
// OK. A single page object holds the phase, pattern and profile type; its cell lists tie grid
// columns to phase slots, and filling and reading walk the same lists, so the two stay in step.
// Opening lays the dialog out, a message handler then serves one event at a time, and accepted
// values are gathered in copies before the run state changes. The layout fields must be set before
// opening and must not change until the dialog is unloaded.
constexpr const char* G125 = "(g12.5)";
constexpr const char* F116 = "(f11.6)";
constexpr const char* F113 = "(f11.3)";
constexpr const char* F126 = "(f12.6)";

// A coded cell of the page and the phase slot it shows.
struct Slot_Cell {
  int page;  // the dialog that holds the grid
  int grid;
  // The column of the value. Commit reads the refinement code from column + 1, so the cells of a
  // grid are listed at 1, 3, 5 and so on.
  int column;
  int slot;
};

// One set of fields serves the whole life of the dialog. tof, npr and nori decide which cells
// exist, so Commit must see the same three values as Open did, or it would read columns into the
// wrong slots.
struct Profile_Page {
  int phase = 1, pattern = 1;
  bool tof = false;  // time-of-flight layout: time of flight and energy patterns
  int npr = 0;
  int nori = 0;

  // The cells of the FWHM and shape grids (page 143) by layout and profile.
  std::vector<Slot_Cell> Fwhm_Cells() const {
    using namespace qd;
    // Open and Commit both take their cells from this list. A slot added here is shown and stored,
    // but its heading and the first disabled column are set separately in Open and must be changed
    // to match.
    std::vector<Slot_Cell> c;
    auto add = [&](int grid, int column, int slot) { c.push_back({Page_Fwhm, grid, column, slot}); };
    if (!tof) {
      add(Grid_Fwhm, 1, Ph_U), add(Grid_Fwhm, 3, Ph_V), add(Grid_Fwhm, 5, Ph_W), add(Grid_Fwhm, 7, Ph_GauSiz);
      if (npr == 11)
        add(Grid_Fwhm, 9, Ph_Ur), add(Grid_Fwhm, 11, Ph_Vr), add(Grid_Fwhm, 13, Ph_Wr),
            add(Grid_Fwhm, 15, Ph_Shp1), add(Grid_Fwhm, 17, Ph_Shp2);
      // The order of the slots is the order of the columns, and it has to agree with the headings
      // Open gives for the same npr. Profiles 0 to 3 have no shape slots and fall to the default.
      std::vector<int> shape;
      switch (npr) {
        case 4: shape = {Ph_Shape1, Ph_X, Ph_Y, Ph_Shp1}; break;
        case 5:
        case 12: shape = {Ph_Shape1, Ph_X}; break;
        case 6: shape = {Ph_Shape1, Ph_X, Ph_Y}; break;
        case 7: shape = {Ph_X, Ph_Y, Ph_LorSiz}; break;
        case 8:
        case 9:
        case 10: shape = {Ph_Shp1, Ph_Shp2}; break;
        case 11: shape = {Ph_Shape1, Ph_X, Ph_Etar0, Ph_Xr}; break;
        default: break;
      }
      // The k-th slot goes to column 2k + 1. For npr 6 the three slots land in columns 1, 3 and 5,
      // and columns 7 and 8 stay unused.
      for (std::size_t k = 0; k < shape.size(); ++k) add(Grid_Shape, static_cast<int>(2 * k + 1), shape[k]);
    } else {
      // Nine slots fill columns 1 to 17 with their codes up to 18, which is why Open sets the grid
      // to 18 columns for this layout.
      const int slots[9] = {Ph_Sig2, Ph_Sig1, Ph_Sig0, Ph_Z1, Ph_Gam2, Ph_Gam1, Ph_Gam0, Ph_LStr, Ph_LSiz};
      for (int k = 0; k < 9; ++k) add(Grid_Fwhm, 2 * k + 1, slots[k]);
      add(Grid_Shape, 1, Ph_Extinc);
      // The headings Abs1 and Abs2 appear for every time-of-flight profile, but the two slots are
      // shown and stored just for npr 4 and for npr above 7.
      if (npr == 4 || npr > 7) add(Grid_Shape, 3, Ph_Abs1), add(Grid_Shape, 5, Ph_Abs2);
    }
    return c;
  }

  // These cells are filled when the second wavelength flag is set and read when the box is ticked.
  // Otherwise the slots keep what the run state holds.
  std::vector<Slot_Cell> Lambda2_Cells() const {
    return {{Page_Fwhm, Grid_Lambda2, 1, qd::Ph_U2},
            {Page_Fwhm, Grid_Lambda2, 3, qd::Ph_V2},
            {Page_Fwhm, Grid_Lambda2, 5, qd::Ph_W2}};
  }

  std::vector<Slot_Cell> Asymmetry_Cells() const {
    using namespace qd;
    std::vector<Slot_Cell> c = {{Page_Asym, Grid_Asym, 1, Ph_Asy1},
                                {Page_Asym, Grid_Asym, 3, Ph_Asy2},
                                {Page_Asym, Grid_Asym, 5, Ph_Asy3},
                                {Page_Asym, Grid_Asym, 7, Ph_Asy4}};
    // Relies on the four decay slots being consecutive from Ph_Alph0t: k = 2 takes Ph_Alph0t + 2
    // and column 5.
    if (tof && npr == 10)
      for (int k = 0; k < 4; ++k) c.push_back({Page_Asym, Grid_Decay_T, 2 * k + 1, Ph_Alph0t + k});
    // The same test decides in Open whether the axial grid stays enabled, so the two conditions
    // must change together.
    if (npr == 7 || npr == 12)
      c.push_back({Page_Asym, Grid_Axial, 1, Ph_S_L}), c.push_back({Page_Asym, Grid_Axial, 3, Ph_D_L});
    return c;
  }

  std::vector<Slot_Cell> Factor_Cells() const {
    return {{Dlg_Profile, Grid_Factors, 1, qd::Ph_Scale}, {Dlg_Profile, Grid_Factors, 3, qd::Ph_Bov}};
  }

  std::vector<Slot_Cell> Pref_Cells() const {
    return {{Page_Pref, Grid_Pref, 1, qd::Ph_Pref1}, {Page_Pref, Grid_Pref, 3, qd::Ph_Pref2}};
  }

  // The page is selected for each cell, since a list carries the page along with the grid.
  // Afterwards the page of the last cell is still selected, so callers select again before they
  // address another dialog.
  void Put(const std::vector<Slot_Cell>& cells, const char* format) const {
    for (const Slot_Cell& c : cells) {
      kit::WDialogSelect(c.page);
      Put_Coded(c.grid, c.column, 1, qd::Phase_Value(phase, c.slot, pattern),
                qd::Phase_Code(phase, c.slot, pattern), format);
    }
  }

  // Heads the value columns 1, 3, 5 and so on, leaving the code columns alone. A null entry keeps
  // the present heading, while an empty string blanks it.
  void Titles(int grid, std::vector<const char*> heads) const {
    for (std::size_t k = 0; k < heads.size(); ++k)
      if (heads[k]) kit::WGridLabelColumn(grid, static_cast<int>(2 * k + 1), heads[k]);
  }

  // State 2 disables a column. A from greater than to does nothing, which Open uses:
  // first_disabled 9 with to 8 leaves all eight shape columns usable.
  void Disable_Columns(int grid, int from, int to) const {
    for (int c = from; c <= to; ++c) kit::WGridState(grid, c, 2);
  }

  void Open() {
    kit::WDialogLoad(Dlg_Profile);
    kit::WDialogTitle("Profile Parameters: Phase " + Phase_Field(phase) + " Pattern " +
                      Pattern_Field(pattern));
    // The axes grid is left out because its rows stand for separate axes rather than for one row
    // of coefficients.
    for (const auto& [page, grid] : {std::pair{Dlg_Profile, Grid_Factors},
                                     {Dlg_Profile, Grid_Cell},
                                     {Page_Fwhm, Grid_Fwhm},
                                     {Page_Fwhm, Grid_Shape},
                                     {Page_Fwhm, Grid_Lambda2},
                                     {Page_Asym, Grid_Asym},
                                     {Page_Asym, Grid_Axial},
                                     {Page_Asym, Grid_Decay_T},
                                     {Page_Pref, Grid_Pref}}) {
      kit::WDialogSelect(page);
      kit::WGridLabelRow(grid, 1, grid == Grid_Decay_T ? "Coefficents" : "Coefficients");
    }
    kit::WDialogSelect(Dlg_Profile);
    Put(Factor_Cells(), G125);
    const qd::Phase_Pattern& pp = qd::Phase_Pat(phase, pattern);
    // The cell constants come from the pattern record, while their codes come from the slots
    // starting at Ph_Cell_A. Lengths use six decimals and angles three, and Commit must read with
    // the same formats.
    for (int k = 0; k < 6; ++k) {
      const float code = qd::Phase_Code(phase, qd::Ph_Cell_A + k, pattern);
      Put_Coded(Grid_Cell, 2 * k + 1, 1, pp.Cell_Constants[static_cast<std::size_t>(k)], code,
                k < 3 ? F116 : F113);
    }
    // Page 143: the widths and shapes.
    kit::WDialogSelect(Page_Fwhm);
    if (tof) {
      kit::WGridColumns(Grid_Fwhm, 18);
      Titles(Grid_Fwhm, {"Sig_2", "Sig_1", "Sig_0", "Z1", "Gam_2", "Gam_1", "Gam_0", "LStr", "LSiz"});
      Titles(Grid_Shape, {"Extinc", "Abs1", "Abs2", ""});
      Disable_Columns(Grid_Shape, 7, 8);
      kit::WDialogFieldState(Id_Lambda2, kit::Field_Disabled);
      kit::WDialogFieldState(Grid_Lambda2, kit::Field_Disabled);
    } else {
      // With npr 11 all nine pairs stay and just the first three headings change. Other profiles
      // use four pairs, so the grid is cut to 8 columns.
      if (npr == 11)
        Titles(Grid_Fwhm, {"Ul", "Vl", "Wl"});
      else if (kit::WInfoGrid(Grid_Fwhm, kit::Grid_Columns) != 8)
        kit::WGridColumns(Grid_Fwhm, 8);
      struct Shape_Layout {
        std::vector<const char*> titles;
        int first_disabled;
      };
      // first_disabled is twice the number of shape slots plus one: two slots give 5, three give
      // 7, four give 9. An npr outside the cases keeps the headings and disables nothing.
      Shape_Layout s{{}, 9};
      switch (npr) {
        case 0:
        case 1:
        case 2:
        case 3: s = {{"", "", "", ""}, 1}; break;
        case 4: s = {{"Eta_0", "X", "Y", "Shp1"}, 9}; break;
        case 5:
        case 12: s = {{"Eta_0", "X", "", ""}, 5}; break;
        case 6: s = {{"m_0", "X", "Y", ""}, 7}; break;
        case 7: s = {{"X", "Y", "SZ", ""}, 7}; break;
        case 8:
        case 9:
        case 10: s = {{"Shp1", "Shp2", "", ""}, 5}; break;
        case 11: s = {{"Eta_0l", "X_l", "Eta_0r", "X_r "}, 9}; break;
        default: break;
      }
      Titles(Grid_Shape, s.titles);
      Disable_Columns(Grid_Shape, s.first_disabled, 8);
    }
    Put(Fwhm_Cells(), F126);
    kit::WDialogSelect(Page_Fwhm);
    const bool lambda2 = qd::Pcr_Pat(pattern).Lambda2_Widths == 1;
    kit::WDialogPutCheckBox(Id_Lambda2, lambda2);
    if (lambda2) Put(Lambda2_Cells(), F126);
    if (!lambda2) {
      kit::WDialogSelect(Page_Fwhm);
      kit::WDialogFieldState(Grid_Lambda2, kit::Field_Disabled);
    }
    // Page 266: asymmetry or decay.
    kit::WDialogSelect(Page_Asym);
    // Off by default, and switched on again below for time-of-flight profile 10, the one case in
    // which Asymmetry_Cells lists slots for this grid.
    kit::WDialogFieldState(Grid_Decay_T, kit::Field_Disabled);
    if (!tof) {
      Titles(Grid_Asym, {"Asym1", "Asym2", "Asym3", "Asym4"});
    } else {
      // The tab control belongs to the main dialog, so that dialog is selected to enable the tab,
      // and the page is selected again before its own title and grids are set.
      kit::WDialogSelect(Dlg_Profile);
      kit::WDialogTabState(Tab_Profile, Page_Asym, kit::Field_Enabled);
      kit::WDialogSelect(Page_Asym);
      kit::WDialogTitle("Exponential Decay Parameters");
      Titles(Grid_Asym, {"Alph0", "Beta0", "Alph1", npr == 13 ? "kappa" : "Beta1"});
      if (npr == 10) {
        kit::WDialogFieldState(Grid_Decay_T, kit::Field_Enabled);
        Titles(Grid_Decay_T, {"Alph0T", "Beta0T", "Alph1T", "Beta1T"});
      }
    }
    if (npr != 7 && npr != 12) kit::WDialogFieldState(Grid_Axial, kit::Field_Disabled);
    Put(Asymmetry_Cells(), F126);
    // Page 287: preferred orientation.
    kit::WDialogSelect(Page_Pref);
    // Below 2 there is a single axis: its direction can be edited, but the axis count, integration
    // steps, fractions and their codes cannot.
    if (nori < 2) {
      kit::WDialogPutInteger(Id_Axes, 1);
      kit::WDialogFieldState(Id_Axes, kit::Field_Disabled);
      kit::WDialogFieldState(Id_Int_Steps, kit::Field_Disabled);
      for (int k = 0; k < 3; ++k)
        kit::WGridPutCellReal(Grid_Axes, k + 1, 1, pp.PO_Directions[0][static_cast<std::size_t>(k)], F126);
      for (int c = 4; c <= 7; ++c) kit::WGridStateCell(Grid_Axes, c, 1, 2);
      Axis_Rows(1);
      // Has to come after Axis_Rows(1), which enables columns 1 to 6 of the first row. This loop
      // leaves just the direction in columns 1 to 3 open.
      for (int c = 1; c <= 7; ++c) kit::WGridStateCell(Grid_Axes, c, 1, c <= 3 ? 1 : 2);
    } else {
      kit::WDialogPutInteger(Id_Axes, pp.naxes);
      if (nori == 2)
        kit::WDialogFieldState(Id_Int_Steps, kit::Field_Disabled);
      else
        kit::WDialogPutInteger(Id_Int_Steps, pp.N_Int_steps);
      // The count is limited before it indexes PO_Directions, so a stored count above Max_PO_Axes
      // shows no more axes than the array holds.
      const int n = std::clamp(pp.naxes, 0, qd::Max_PO_Axes);
      for (int i = 1; i <= n; ++i) {
        for (int k = 0; k < 3; ++k)
          kit::WGridPutCellReal(
              Grid_Axes, k + 1, i,
              pp.PO_Directions[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k)], F126);
        // Axis i owns two consecutive slots, 83 + 2i and 84 + 2i: axis 1 has 85 and 86, axis 2 has
        // 87 and 88. Commit uses the same formula.
        Put_Coded(Grid_Axes, 4, i, qd::Phase_Value(phase, 83 + 2 * i, pattern),
                  qd::Phase_Code(phase, 83 + 2 * i, pattern), F126);
        Put_Coded(Grid_Axes, 6, i, qd::Phase_Value(phase, 84 + 2 * i, pattern),
                  qd::Phase_Code(phase, 84 + 2 * i, pattern), F126);
      }
      Axis_Rows(n);
    }
    Put(Pref_Cells(), F126);
    kit::WDialogSelect(Dlg_Profile);
    kit::WDialogSetTab(Tab_Profile, Page_Fwhm);
    kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  }

  // Rows 1 .. n of the axes grid enabled (the last fraction box not), the
  // others disabled.
  static void Axis_Rows(int n) {
    kit::WDialogSelect(Page_Pref);
    // Every row is set on each call, so lowering the count and raising it again brings the rows
    // back. With n = 0 the whole grid is disabled.
    for (int i = 1; i <= qd::Max_PO_Axes; ++i)
      for (int c = 1; c <= 7; ++c) kit::WGridStateCell(Grid_Axes, c, i, i <= n ? 1 : 2);
    if (n >= 1) kit::WGridStateCell(Grid_Axes, 7, n, 2);
  }

  // OK: the groups read in order into copies; the first that fails shows
  // its message and nothing is stored.
  bool Commit() {
    std::map<int, std::pair<float, float>> slots;  // slot -> value, code
    bool failed = false;
    // A value left as the page put it keeps every digit it had.
    auto read = [&](const std::vector<Slot_Cell>& cells, const char* format) {
      // Each cell starts from the stored value and code, and the format must be the one Open used,
      // as it serves to tell an untouched value. The error is cleared before every read, so a
      // failure belongs to this cell; it is tested before the code is read, so the code cannot
      // fail the group.
      for (const Slot_Cell& c : cells) {
        kit::WDialogSelect(c.page);
        std::pair<float, float> vc{qd::Phase_Value(phase, c.slot, pattern),
                                   qd::Phase_Code(phase, c.slot, pattern)};
        kit::WClearError();
        Get_Cell_Real_Kept(c.grid, c.column, 1, vc.first, format);
        if (kit::WInfoError() != kit::Err_None) failed = true;
        Get_Cell_Code(c.grid, c.column + 1, 1, vc.second);
        slots[c.slot] = vc;
      }
    };
    // Returns false so that a caller can return it directly. The message handler then keeps the
    // dialog open with the entries still in it.
    auto fail = [&](const char* message) {
      kit::WDialogSelect(Dlg_Profile);
      Error_Box(message);
      return false;
    };
    read(Factor_Cells(), G125);
    if (failed) return fail("Undefine Scale or Overall Displacement parameters");
    qd::Phase_Pattern pp = qd::Phase_Pat(phase, pattern);
    kit::WDialogSelect(Dlg_Profile);
    for (int k = 0; k < 6; ++k) {
      const int slot = qd::Ph_Cell_A + k;
      std::pair<float, float> vc{pp.Cell_Constants[static_cast<std::size_t>(k)],
                                 qd::Phase_Code(phase, slot, pattern)};
      kit::WClearError();
      Get_Cell_Real_Kept(Grid_Cell, 2 * k + 1, 1, vc.first, k < 3 ? F116 : F113);
      if (kit::WInfoError() != kit::Err_None) failed = true;
      Get_Cell_Code(Grid_Cell, 2 * k + 2, 1, vc.second);
      pp.Cell_Constants[static_cast<std::size_t>(k)] = vc.first;
      // The edited constant goes to the record copy. The slot entry carries the slot's present
      // value along with the new code, so the store loop changes just the code here.
      slots[slot] = {qd::Phase_Value(phase, slot, pattern), vc.second};
    }
    if (failed) return fail("Undefine Cell parameters");
    read(Fwhm_Cells(), F126);
    kit::WDialogSelect(Page_Fwhm);
    bool lambda2 = false;
    kit::WDialogGetCheckBox(Id_Lambda2, lambda2);
    // The time-of-flight layout disables the box, so the stored flag is taken instead of the tick.
    // Neither the widths nor the flag are then changed.
    if (tof) lambda2 = qd::Pcr_Pat(pattern).Lambda2_Widths == 1;
    if (lambda2 && !tof) read(Lambda2_Cells(), F126);
    if (failed) return fail("Some fields are undefined (1)");
    read(Asymmetry_Cells(), F126);
    if (failed) return fail("Some fields are undefined (2)");
    kit::WDialogSelect(Page_Pref);
    auto axis = [&](int i) {
      auto& d = pp.PO_Directions[static_cast<std::size_t>(i - 1)];
      for (int k = 0; k < 3; ++k) {
        kit::WClearError();
        Get_Cell_Real_Kept(Grid_Axes, k + 1, i, d[static_cast<std::size_t>(k)], F126);
        if (kit::WInfoError() != kit::Err_None) failed = true;
      }
    };
    if (nori < 2) {
      axis(1);
    } else {
      int n = 0;
      kit::WDialogGetInteger(Id_Axes, n);
      pp.naxes = std::clamp(n, 0, qd::Max_PO_Axes);
      if (nori == 3) kit::WDialogGetInteger(Id_Int_Steps, pp.N_Int_steps);
      kit::WClearError();
      // Rows beyond the chosen count are not read, so blank cells there raise no error and their
      // directions and slots keep the stored contents.
      for (int i = 1; i <= pp.naxes; ++i) {
        axis(i);
        for (int slot : {83 + 2 * i, 84 + 2 * i}) {
          const int column = slot == 83 + 2 * i ? 4 : 6;
          std::pair<float, float> vc{qd::Phase_Value(phase, slot, pattern),
                                     qd::Phase_Code(phase, slot, pattern)};
          kit::WClearError();
          Get_Cell_Real_Kept(Grid_Axes, column, i, vc.first, F126);
          if (kit::WInfoError() != kit::Err_None) failed = true;
          Get_Cell_Code(Grid_Axes, column + 1, i, vc.second);
          slots[slot] = vc;
        }
      }
    }
    read(Pref_Cells(), F126);
    if (failed) return fail("Some fields are undefined (3)");
    // Reached after every group has passed. From here on nothing can fail, so the run state never
    // receives a part of the page.
    for (const auto& [slot, vc] : slots) {
      qd::Phase_Value(phase, slot, pattern) = vc.first;
      qd::Phase_Code(phase, slot, pattern) = vc.second;
    }
    qd::Phase_Pat(phase, pattern) = pp;
    if (!tof) qd::Pcr_Pat(pattern).Lambda2_Widths = lambda2 ? 1 : 0;
    return true;
  }

  // Changes the boxes of the factors, the cell and the tab in view; other tabs are left as they
  // are. The run state takes the new codes later, through Commit.
  void Set_State(std::string_view word) const {
    kit::WDialogSelect(Dlg_Profile);
    Set_Cells_State(Grid_Factors, 1, {1, 3}, word, G125);
    Set_Cells_State(Grid_Cell, 1, {1, 3, 5, 7, 9, 11}, word, F116);
    kit::WDialogSelect(Dlg_Profile);
    const int shown = Shown_Page();
    auto grid_all = [&](int page, int grid) {
      kit::WDialogSelect(page);
      // A disabled grid holds no parameters of the present profile, so it is skipped. The column
      // count is asked from the grid because Open may have cut it: 8 columns give 1, 3, 5 and 7.
      if (kit::WInfoField(grid) != kit::Field_Enabled) return;
      const int columns = kit::WInfoGrid(grid, kit::Grid_Columns);
      for (int c = 1; c < columns; c += 2) Set_Cells_State(grid, 1, {c}, word, F126);
    };
    if (shown == Page_Fwhm) {
      grid_all(Page_Fwhm, Grid_Fwhm);
      grid_all(Page_Fwhm, Grid_Shape);
      grid_all(Page_Fwhm, Grid_Lambda2);
    } else if (shown == Page_Asym) {
      grid_all(Page_Asym, Grid_Asym);
      grid_all(Page_Asym, Grid_Axial);
      grid_all(Page_Asym, Grid_Decay_T);
    } else if (shown == Page_Pref) {
      grid_all(Page_Pref, Grid_Pref);
      kit::WDialogSelect(Page_Pref);
      Set_Cells_State(Grid_Axes, 1, {4, 6}, word, F126);
    }
    kit::WDialogSelect(Dlg_Profile);
  }

  static int Shown_Page() {
    int page = 0;
    kit::WDialogGetTab(Tab_Profile, page);
    return page;
  }
};

// Shared by the opening function and the message handler, so one profile dialog can be open at a
// time.
Profile_Page profile;

}  // namespace

void detail::Open_Profile_Params(int phase, int pattern) {
  // Starts from a fresh object so that nothing of the last phase or pattern remains, then sets the
  // layout fields, which Open needs.
  profile = Profile_Page{};
  profile.phase = phase;
  profile.pattern = pattern;
  profile.tof = qd::Pcr_Pat(pattern).IXUNIT != 0;
  profile.npr = qd::Phase_Pat(phase, pattern).Npr;
  profile.nori = qd::Pcr_Pat(pattern).NORI;
  profile.Open();
}

// Returns true while the dialog stays open. A false return means it has been unloaded, so no
// further message may be passed in until it is opened again.
bool detail::Profile_Params_Message(const kit::Message& m) {
  bool open = true;
  if (m.type == kit::Close_Request) {
    open = false;
  } else if (m.type == kit::Push_Button) {
    if (m.value1 == Id_Cancel)
      open = false;
    else if (m.value1 == Id_OK)
      open = !profile.Commit();
    else if (m.value1 == Id_Help)
      Open_Help(profile.tof ? "dialog_refphapatprofiletof.htm" : "dialog_refphapatprofile.htm");
    else if (m.value1 == Id_Refine_All || m.value1 == Id_Fix_All)
      profile.Set_State(m.value1 == Id_Refine_All ? "refin" : "fixed");
  } else if (m.type == kit::Field_Changed) {
    // A message without a dialog number is taken as coming from the main dialog. The grid branches
    // below run when value1 and value2 name the same grid.
    const int dialog = m.dialog ? m.dialog : Dlg_Profile;
    kit::WDialogSelect(dialog);
    if (m.value1 == m.value2 && m.value1 == Grid_Factors) Get_Cell_Value_Code(m, 2, G125);
    if (m.value1 == m.value2 && m.value1 == Grid_Cell)
      Get_Cell_Value_Code(m, 2, kit::Packed_Column(m.x) <= 6 ? F116 : F113);
    if (m.value1 == Id_Lambda2) {
      bool ticked = false;
      kit::WDialogGetCheckBox(Id_Lambda2, ticked);
      kit::WDialogFieldState(Grid_Lambda2, ticked ? kit::Field_Enabled : kit::Field_Disabled);
    }
    if (m.value1 == m.value2 && (m.value1 == Grid_Fwhm || m.value1 == Grid_Shape ||
                                 m.value1 == Grid_Lambda2 || m.value1 == Grid_Asym ||
                                 m.value1 == Grid_Axial || m.value1 == Grid_Decay_T || m.value1 == Grid_Pref))
      Get_Cell_Value_Code(m, 2, F126);
    if (m.value1 == m.value2 && m.value1 == Grid_Axes) {
      const int column = kit::Packed_Column(m.x);
      // Columns 5 and 7 are the code boxes beside the values in 4 and 6. The direction in columns
      // 1 to 3 has no code.
      if (column == 5 || column == 7) Get_Cell_Value_Code(m, column, F126);
    }
    if (m.value1 == Id_Axes) {
      int n = 0;
      kit::WDialogGetInteger(Id_Axes, n);
      kit::WClearError();
      Profile_Page::Axis_Rows(std::clamp(n, 0, qd::Max_PO_Axes));
    }
    // Undoes the page selections made above, so the main dialog is the current one when the next
    // message is handled.
    kit::WDialogSelect(Dlg_Profile);
  }
  if (!open) {
    kit::WDialogSelect(Dlg_Profile);
    kit::WDialogUnload();
  }
  return open;
}

void Edit_Profile_Params(int phase, int pattern) {
  detail::Open_Profile_Params(phase, pattern);
  // The handler does the work in the loop condition, and the loop ends when it reports the dialog
  // closed.
  while (detail::Profile_Params_Message(kit::WMessage())) {
  }
}

}  // namespace editor::pages
