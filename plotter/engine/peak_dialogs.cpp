// The dialogs of the peak and background tools.
#include "plotter/engine/resources.hpp"

#include <utility>
#include <vector>

namespace plotter::engine {

// Appends four dialog resources to the table: the conditions for finding peaks, those for finding
// background, and the starting values of the constant-wavelength and the time-of-flight fit.
// Controls and grids that need limits or columns are built first and copied into the control
// lists, so they have to be complete before each push. The two detection dialogs share one spin,
// and the two fit dialogs share the column and grid builders. The resources hold layout and limits
// only; no value is read or checked here.
void Add_Peak_Dialogs(kit::Resource_Table& t) {
  using kit::Control;
  using kit::Control_At;
  // Copied into both detection dialogs, so the iteration field has the same id and the same limits
  // of 0 to 20 in each.
  auto spin = Control_At(1359, Control::Spin, "");
  spin.low = 0;
  spin.high = 20;
  t.dialogs.push_back(kit::Dialog_Resource{
      Dialog_Peak_Detection,
      "Peaks detection condition",
      0,
      0,
      {Control_At(0, Control::Label, ": peak_threshold"), Control_At(1356, Control::Real, ""),
       Control_At(0, Control::Label, ": shoulder_threshold"), Control_At(1357, Control::Real, ""),
       Control_At(0, Control::Label, ": bkg_threshold"), Control_At(1358, Control::Real, ""),
       Control_At(0, Control::Label, ": Iterations"), spin, Control_At(0, Control::Group, "Peak type"),
       Control_At(1020, Control::Radio, "Single peaks"),
       Control_At(1021, Control::Radio, "doublets: (Cu-Ka)"),
       Control_At(1022, Control::Radio, "doublets: (Mo-Ka)"),
       Control_At(1023, Control::Radio, "doublets: (Co-Ka)"), Control_At(1, Control::Default_Push, "OK"),
       Control_At(2, Control::Push, "Cancel")}});
  // A subset of the peak dialog that reuses the ids 1358 and 1359. An id therefore singles out a
  // control only together with its dialog.
  t.dialogs.push_back(kit::Dialog_Resource{
      Dialog_Background_Detection,
      "Background detect condition",
      0,
      0,
      {Control_At(0, Control::Label, ": bkg_threshold"), Control_At(1358, Control::Real, ""),
       Control_At(0, Control::Label, ": Iterations"), spin, Control_At(1, Control::Default_Push, "OK"),
       Control_At(2, Control::Push, "Cancel")}});

  // The set-up of the constant-wavelength fit.
  const auto grid = [](int id, std::vector<kit::Column_Resource> columns, int rows, int max_rows) {
    // The row numbers are arguments because the grids differ: parameters that exist once get 1 and
    // 1, which holds the grid to a single row, while the background and peak lists may grow to 300
    // rows.
    kit::Control_Resource g = Control_At(id, Control::Grid, "");
    g.columns = std::move(columns);
    g.rows = rows;
    g.max_rows = max_rows;
    return g;
  };
  const auto real = [](const char* h) { return kit::Column_Resource{Control::Real, h, 50, {}}; };
  // The heading "Ref" occurs several times in one grid, so a column is known by its place and not
  // by its heading. In grid 1615 the value U is column 1 and its check column 2, V is column 3 and
  // its check column 4.
  const auto box = [](const char* h) { return kit::Column_Resource{Control::Check, h, 20, {}}; };
  auto cycles = Control_At(1612, Control::Spin, "Number of Cycles:");
  // A count of 0 cycles is a permitted entry, as it is in the time-of-flight dialog.
  cycles.low = 0;
  cycles.high = 10000;
  // Grid 1614 has a single check after its three values, whereas grids 1615 and 1619 give every
  // value its own. The peak grid 1625 opens with "Use" and goes on with four pairs of value and
  // check, nine columns in all. A column inserted among them shifts the place of all that follow.
  t.dialogs.push_back(kit::Dialog_Resource{
      Dialog_Cw_Setup,
      "Starting parameters for CWL data profile fitting procedure",
      0,
      0,
      {cycles,
       Control_At(0, Control::Group, "IRF / IPC File"),
       Control_At(1621, Control::Radio, "None"),
       Control_At(1622, Control::Radio, "Create .IRF File"),
       Control_At(1623, Control::Radio, "Create .IPC File"),
       Control_At(0, Control::Group, "Wavelength"),
       grid(1614, {real("Lambda1"), real("Lambda2"), real("I (Ka2/Ka1)"), box("Ref")}, 1, 1),
       Control_At(0, Control::Group, "General Profile Parameters"),
       grid(1615,
            {real("U"), box("Ref"), real("V"), box("Ref"), real("W"), box("Ref"), real("Z"), box("Ref"),
             real("Eta"), box("Ref"), real("X"), box("Ref")},
            1, 1),
       Control_At(0, Control::Group, "Asymmetry Parameters"),
       grid(1619, {real("S_L"), box("Ref"), real("D_L"), box("Ref")}, 1, 1),
       Control_At(0, Control::Group, "Background Information"),
       grid(1624, {real("Position"), real("Value"), box("Ref")}, 2, 300),
       Control_At(0, Control::Group, "Peaks Parameters"),
       grid(1625,
            {box("Use"), real("Position"), box("Ref"), real("Intensity"), box("Ref"), real("Shift-FWHM"),
             box("Ref"), real("Shift-Eta"), box("Ref")},
            5, 300),
       Control_At(0, Control::Group, "IRF  File"),
       Control_At(1632, Control::Edit, ""),
       Control_At(1737, Control::Check, "Save Calculated Pattern"),
       Control_At(1738, Control::Check, "Plot Individual Peaks"),
       Control_At(1718, Control::Push, "Vary all backg. points"),
       Control_At(1719, Control::Push, "Fix all backg. points"),
       Control_At(1727, Control::Push, "Vary all 2Theta_Positions"),
       Control_At(1728, Control::Push, "Fix all 2Theta_Positions"),
       Control_At(1729, Control::Push, "Vary all Shift-FWHM"),
       Control_At(1730, Control::Push, "Fix all Shift-FWHM"),
       Control_At(1731, Control::Push, "Vary all Shift-ETA"),
       Control_At(1732, Control::Push, "Fix all Shift-ETA"),
       Control_At(1733, Control::Push, "Fix all Shifts"),
       Control_At(1726, Control::Push, "Nullify all Shifts"),
       Control_At(1050, Control::Push, "Load IRF file"),
       Control_At(1, Control::Default_Push, "OK/Start Refinement"),
       Control_At(2, Control::Push, "Cancel")}});

  // The set-up of the time-of-flight fit.
  auto tof_cycles = Control_At(1051, Control::Spin, "Number of Cycles:");
  // Built apart from the spin of the other fit because the id differs, 1051 here and 1612 there;
  // the limits are the same.
  tof_cycles.low = 0;
  tof_cycles.high = 10000;
  // Some controls keep their ids from the constant-wavelength dialog, such as 1718, 1719, 1726,
  // 1737, 1738 and 1050. Others with the same purpose do not: "Fix all Shifts" is 1722 here and
  // 1733 there, and the IRF name is 1035 here and 1632 there. The peak grid 1630 has "Use" and six
  // pairs, thirteen columns against nine, so column places from the other dialog do not carry over
  // beyond the intensity pair.
  t.dialogs.push_back(kit::Dialog_Resource{
      Dialog_Tof_Setup,
      "Starting parameters for TOF data profile fitting procedure",
      0,
      0,
      {tof_cycles,
       Control_At(1631, Control::Real, "d to TOF Coeff:"),
       Control_At(0, Control::Group, "Global Profile Parameters"),
       grid(1053,
            {real("Alpha"), box("Ref"), real("Beta"), box("Ref"), real("Sig_2"), box("Ref"), real("Sig_1"),
             box("Ref"), real("Sig_0"), box("Ref"), real("Eta"), box("Ref")},
            1, 1),
       Control_At(0, Control::Group, "Background Information"),
       grid(1052, {real("Position"), real("Value"), box("Ref")}, 2, 300),
       Control_At(0, Control::Group, "Peaks Parameters"),
       grid(1630,
            {box("Use"), real("Position"), box("Ref"), real("Intensity"), box("Ref"), real("Shift-Sigma"),
             box("Ref"), real("Shift-Alpha"), box("Ref"), real("Shift-Beta"), box("Ref"), real("Shift-Eta"),
             box("Ref")},
            5, 300),
       Control_At(0, Control::Group, "IRF  File"),
       Control_At(1035, Control::Edit, ""),
       Control_At(1737, Control::Check, "Save Calculated Pattern"),
       Control_At(1738, Control::Check, "Plot Individual Peaks"),
       Control_At(1718, Control::Push, "Vary all backg. points"),
       Control_At(1719, Control::Push, "Fix all backg. points"),
       Control_At(1723, Control::Push, "Vary all TOF_Positions"),
       Control_At(1724, Control::Push, "Fix all TOF_Positions"),
       Control_At(1720, Control::Push, "Vary all Shift-Sigma"),
       Control_At(1721, Control::Push, "Fix all Shift-Sigma"),
       Control_At(1722, Control::Push, "Fix all Shifts"),
       Control_At(1725, Control::Push, "Fix All Parameters"),
       Control_At(1726, Control::Push, "Nullify all Shifts"),
       Control_At(1050, Control::Push, "Load IRF file"),
       Control_At(1, Control::Default_Push, "OK/Start Refinement"),
       Control_At(2, Control::Push, "Cancel")}});
}

}  // namespace plotter::engine
