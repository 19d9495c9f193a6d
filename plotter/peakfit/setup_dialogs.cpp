// The set-up dialogs of the embedded fits.
#include "plotter/peakfit/setup_dialogs.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/peakfit/fit_state.hpp"
#include "plotter/peakfit/irf.hpp"
#include "plotter/peakfit/setup.hpp"
#include "plotter/peaks/detect.hpp"
#include "qd/peak_shapes/axial.hpp"
#include "vdl/common/text.hpp"

namespace plotter::peakfit {

namespace {

namespace en = plotter::engine;

constexpr int Wave_Grid = 1614, Profile_Grid = 1615, Asym_Grid = 1619, Bgr_Grid = 1624, Peak_Grid = 1625;

// The cell whose number the last failed read refused, named for the box
// that says so.
std::string refused_cell;

// An error box; after a refused cell it names the cell.
void Error_Box(const std::string& message) {
  const std::string text = refused_cell.empty() ? message : message + "\n" + refused_cell;
  // Cleared once shown, so that a later box about something else does not name this cell again.
  refused_cell.clear();
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, text, "Error Message");
}

// A real cell, false when it held no number.
bool Cell(int grid, int column, int row, float& value) {
  // The error is cleared first so that the refusal read below belongs to this cell. Every call
  // overwrites refused_cell, so callers must stop at the first failure (by && or by leaving the
  // loop); one more good read would lose the cell's name before Error_Box shows it.
  kit::WClearError();
  kit::WGridGetCellReal(grid, column, row, value);
  refused_cell = kit::WInfoNumberRefusal();
  return refused_cell.empty();
}
// A tick box as a refinement code, 1 or 0. The Fill functions tick a box for any code other than
// 0, so a larger code comes back from the dialog as 1.
std::int32_t Box(int grid, int column, int row) {
  bool ticked = false;
  kit::WGridGetCellCheckBox(grid, column, row, ticked);
  return ticked ? 1 : 0;
}

void Fill_Background(int grid);
void Read_Background(int grid);
void Read_Checks();
bool Choose_Irf(int field);

// The selected peaks the fit takes: those of its range when it is set.
std::vector<en::Detected_Peak> Selected_For_Fit() {
  const en::Plot_State& s = en::State();
  return s.fit.line1_defined && s.fit.line2_defined ? en::Peaks_In_Fit_Range() : s.peaks;
}

// The background points: those of the list (within the fit's range when
// it is set) as they are, unless they are only the two ends of the fit's
// line (the range clicked, or a detection's): then the line's ends with
// the levels under every other selected peak. The points of a .pik file
// are its own (two its line, one its flat level), as are two points
// clicked apart from the line's ends.
void Background_Rows() {
  en::Plot_State& s = en::State();
  en::Profile_Fit_State& f = s.fit;
  // The narrowing replaces the plot's own list, so points outside the range are gone from it even
  // if the dialog is cancelled later.
  if (f.line1_defined && f.line2_defined) s.background_points = en::Background_In_Fit_Range();
  const std::vector<en::Point>& b = s.background_points;
  // Exact comparison is meant for ends that were copied: a point even slightly off the line's end
  // counts as the user's own.
  const auto same = [](const en::Point& p, const en::Point& q) { return p.x == q.x && p.y == q.y; };
  const bool line_ends = b.size() == 2 && same(b[0], f.line1) && same(b[1], f.line2);
  if (b.size() > 2 || (b.size() == 2 && (f.pik_read || !line_ends)) || (b.size() == 1 && f.pik_read)) {
    f.nbac = static_cast<int>(b.size());
    // The line follows the outermost points kept. A single point from a .pik file cannot define
    // two ends, so the line then stays as it was.
    if (b.size() >= 2) {
      f.line1 = b.front();
      f.line2 = b.back();
    }
    return;
  }
  const std::vector<en::Detected_Peak> peaks = Selected_For_Fit();
  const int n = static_cast<int>(peaks.size()), m = n / 2;
  std::vector<en::Point> points = {f.line1};
  // Takes peaks 1, 3, 5 and so on, n / 2 of them. Five peaks give m = 2, so peaks 1 and 3 are used
  // and the list has four points with the two ends; a single peak gives m = 0 and leaves only the
  // ends.
  for (int k = 1, i = 0; i < m && k <= n; ++i, k += 2) {
    const en::Detected_Peak& p = peaks[static_cast<std::size_t>(k - 1)];
    points.push_back(en::Point{p.x, p.third});
  }
  points.push_back(f.line2);
  s.background_points = points;
  f.nbac = static_cast<int>(points.size());
}

void Fill_Cw() {
  const en::Plot_State& s = en::State();
  const en::Profile_Fit_State& f = s.fit;
  kit::WDialogPutInteger(1612, f.cycles);
  kit::WDialogPutRadioButton(1621);
  kit::WGridPutCellReal(Wave_Grid, 1, 1, f.lambda[0]);
  kit::WGridPutCellReal(Wave_Grid, 2, 1, f.lambda[1]);
  kit::WGridPutCellReal(Wave_Grid, 3, 1, f.ka_ratio);
  kit::WGridPutCellCheckBox(Wave_Grid, 4, 1, f.ka_ratio_flag != 0);
  // Each global takes two columns, its value and then its tick box: k = 3 (Z) is in columns 7 and
  // 8. Read_Cw relies on the same layout.
  for (int k = 0; k < 6; ++k) {
    kit::WGridPutCellReal(Profile_Grid, 2 * k + 1, 1, f.glob[static_cast<std::size_t>(k)]);
    kit::WGridPutCellCheckBox(Profile_Grid, 2 * k + 2, 1, f.glob_flag[static_cast<std::size_t>(k)] != 0);
  }
  for (int k = 0; k < 2; ++k) {
    kit::WGridPutCellReal(Asym_Grid, 2 * k + 1, 1, f.asym[static_cast<std::size_t>(k)]);
    kit::WGridPutCellCheckBox(Asym_Grid, 2 * k + 2, 1, f.asym_flag[static_cast<std::size_t>(k)] != 0);
  }
  Fill_Background(Bgr_Grid);
  // After a .pik file or a finished fit the heights go into the grid unchanged; only otherwise
  // does the width enter the intensity column.
  const bool stored = f.pik_read || Options().fit_done;
  kit::WGridRows(Peak_Grid, std::max(5, f.npeaks));
  for (int r = 1; r <= f.npeaks; ++r) {
    const en::Fit_Peak& p = f.peaks[static_cast<std::size_t>(r - 1)];
    kit::WGridPutCellCheckBox(Peak_Grid, 1, r, p.in_use != 0);
    kit::WGridPutCellReal(Peak_Grid, 2, r, p.position);
    // Detected peaks carry their height and measured width.
    kit::WGridPutCellReal(Peak_Grid, 4, r, stored ? p.height : p.height * 1.6064467f * p.shf_width);
    kit::WGridPutCellReal(Peak_Grid, 6, r, p.shf_width);
    kit::WGridPutCellReal(Peak_Grid, 8, r, p.shf_eta);
    for (int q = 0; q < 4; ++q)
      kit::WGridPutCellCheckBox(Peak_Grid, 3 + 2 * q, r, p.flags[static_cast<std::size_t>(q)] != 0);
  }
  // The grid shows at least five rows, so with 2 peaks rows 3 to 5 have none behind them and their
  // nine cells are put in state 0. With five peaks or more the loop does nothing.
  for (int r = f.npeaks + 1; r <= 5; ++r)
    for (int c = 1; c <= 9; ++c) kit::WGridStateCell(Peak_Grid, c, r, 0);
}

// Changes the grid only. The flags in the state follow when the dialog is read back, so ticks set
// by the buttons are forgotten on cancel.
void Set_Boxes(int grid, int column, int rows, bool ticked) {
  for (int r = 1; r <= rows; ++r) kit::WGridPutCellCheckBox(grid, column, r, ticked);
}

void Load_Irf_Cw() {
  if (!Choose_Irf(1632)) return;
  en::Profile_Fit_State& f = en::State().fit;
  // Only the parts the file gave are replaced, each in the state and in the grid together. The
  // state is changed at once, so loaded values remain after a cancel.
  const Fit_Irf& r = Irf();
  if (r.has_wave) {
    f.lambda = {r.wave[0], r.wave[1]};
    f.ka_ratio = r.wave[2];
    for (int c = 0; c < 3; ++c)
      kit::WGridPutCellReal(Wave_Grid, c + 1, 1, r.wave[static_cast<std::size_t>(c)]);
  }
  if (r.has_asym) {
    f.asym = r.asym;
    kit::WGridPutCellReal(Asym_Grid, 1, 1, r.asym[0]);
    kit::WGridPutCellReal(Asym_Grid, 3, 1, r.asym[1]);
  }
  if (r.has_six_values) {
    // The file's line orders them U, V, W, X, Y, Z.
    const auto& v = r.six_value_rows[0];
    // The first three keep their places while the last three are reversed, since glob holds Z in
    // slot 3 and X in slot 5, as Build_CW_Parameters expects.
    f.glob = {v[0], v[1], v[2], v[5], v[4], v[3]};
    for (int k = 0; k < 6; ++k)
      kit::WGridPutCellReal(Profile_Grid, 2 * k + 1, 1, f.glob[static_cast<std::size_t>(k)]);
  }
}

// Reads the dialog back into the set-up; false when a global value was not
// a number (the reason shown).
bool Read_Cw() {
  en::Plot_State& s = en::State();
  en::Profile_Fit_State& f = s.fit;
  kit::WDialogGetInteger(1612, f.cycles);
  int which = 0;
  kit::WDialogGetRadioButton(1621, which);
  // Any other choice leaves both off, so at most one of the two files is asked for.
  Options().create_irf = which == 2;
  Options().create_ipc = which == 3;
  bool ticked = false;
  kit::WDialogGetCheckBox(1738, ticked);
  Options().plot_peaks = ticked;
  kit::WDialogGetCheckBox(1737, ticked);
  Options().save_calc = ticked;
  for (int i = 1; i <= f.nbac; ++i) {
    en::Point& b = s.background_points[static_cast<std::size_t>(i - 1)];
    const bool ok = Cell(Bgr_Grid, 1, i, b.x) && Cell(Bgr_Grid, 2, i, b.y);
    // A refused background cell does not stop the start: the point stays in the list with flag 0,
    // so its height is held fixed in the fit.
    if (!ok)
      Error_Box(
          records::Formatted_Text("(A,I4,A)", {" Error in the Background parameters on line: ", i, "!"}));
    f.bac_flag[static_cast<std::size_t>(i - 1)] = ok ? Box(Bgr_Grid, 3, i) : 0;
  }
  // Read into locals first, so a refused cell leaves the stored wavelengths and ratio as they
  // were. The options and background points read above are already stored by then.
  float l1 = 0, l2 = 0, ratio = 0;
  if (!(Cell(Wave_Grid, 1, 1, l1) && Cell(Wave_Grid, 2, 1, l2) && Cell(Wave_Grid, 3, 1, ratio))) {
    Error_Box(" Error in the wavelength fields!");
    return false;
  }
  f.lambda = {l1, l2};
  f.ka_ratio = ratio;
  f.ka_ratio_flag = Box(Wave_Grid, 4, 1);
  // Two wavelengths closer than 1.0e-6 count as one, and the ratio is then exactly 1. For 1.5406
  // and 1.5444 the difference is 0.0038, so wave_mode is 1 and the ratio about 1.00247.
  const bool one = std::abs(l1 - l2) < 1.0e-6f;
  f.wave_mode = one ? 0 : 1;
  Options().lambda_ratio = one ? 1.0f : l2 / l1;
  std::array<float, 6> glob{};
  for (int k = 0; k < 6; ++k)
    if (!Cell(Profile_Grid, 2 * k + 1, 1, glob[static_cast<std::size_t>(k)])) {
      Error_Box(" Errors in the Profiles parameters!");
      return false;
    }
  f.glob = glob;
  for (int k = 0; k < 6; ++k) f.glob_flag[static_cast<std::size_t>(k)] = Box(Profile_Grid, 2 * k + 2, 1);
  std::array<float, 2> asym{};
  if (!(Cell(Asym_Grid, 1, 1, asym[0]) && Cell(Asym_Grid, 3, 1, asym[1]))) {
    Error_Box(" Errors in the Asymmetry parameters!");
    return false;
  }
  f.asym = asym;
  f.asym_flag = {Box(Asym_Grid, 2, 1), Box(Asym_Grid, 4, 1)};
  for (int r = 1; r <= f.npeaks; ++r) {
    en::Fit_Peak& p = f.peaks[static_cast<std::size_t>(r - 1)];
    // The cells are read straight into the peak, so those accepted before a refused one have
    // already replaced the old values.
    const bool ok = Cell(Peak_Grid, 2, r, p.position) && Cell(Peak_Grid, 4, r, p.height) &&
                    Cell(Peak_Grid, 6, r, p.shf_width) && Cell(Peak_Grid, 8, r, p.shf_eta);
    if (!ok) {
      Error_Box(records::Formatted_Text("(A,I4,A)", {" Error in the Peak parameters on line: ", r, "!"}));
      // The peak stays in the table but out of the fit; the peaks after it move up one number in
      // the parameter list.
      p.in_use = 0;
      p.flags = {};
      continue;
    }
    p.in_use = Box(Peak_Grid, 1, r);
    for (int q = 0; q < 4; ++q) p.flags[static_cast<std::size_t>(q)] = Box(Peak_Grid, 3 + 2 * q, r);
  }
  // Must come last: the list is built from the values, flags and in-use marks stored above.
  Build_CW_Parameters();
  return true;
}

// What a button does to the dialog: Stay keeps serving messages, Start ends it and lets the fit
// run, Close ends it without a fit.
enum class Answer { Stay, Start, Close };

// Serves the shown dialog's push buttons until one ends it (a close
// request or the end of the messages cancels); true when started.
template <class On_Button>
bool Serve(On_Button on_button) {
  for (;;) {
    const kit::Message m = kit::WMessage();
    // The dialog is semi-modeless, so the main window can be uncovered while it is open; the plot
    // is redrawn here because this loop takes the messages meanwhile.
    if (m.type == kit::Expose && m.window == kit::Main_Window) {
      en::Plot_Restore();
      continue;
    }
    if (m.type == kit::Close_Request || m.type < 0) return false;
    if (m.type != kit::Push_Button) continue;
    const Answer a = on_button(m.value1);
    if (a != Answer::Stay) return a == Answer::Start;
  }
}

// The checks before either dialog: a background line (the fit range
// clicked is one) and some peak to fit (clicked, or selected); the peaks
// to fit put in ascending position.
bool Can_Start() {
  en::Plot_State& s = en::State();
  en::Profile_Fit_State& f = s.fit;
  if (s.background_points.empty() && f.line1_defined && f.line2_defined)
    s.background_points = {f.line1, f.line2};
  if (s.background_points.empty()) {
    Error_Box(
        "ERROR: The background line is not yet selected!\rClick its two ends on the pattern, or choose "
        "Profile fitting: Auto detection first.");
    return false;
  }
  // The fit takes the peaks of its range only (the one clicked, else the
  // background's ends): peaks of the table outside it are dropped, and a
  // table not made yet is made from the selected peaks within it.
  const float low = f.line1_defined && f.line2_defined ? f.line1.x : s.background_points.front().x;
  const float high = f.line1_defined && f.line2_defined ? f.line2.x : s.background_points.back().x;
  // The count is held within the table so that the iterators below cannot run past its end.
  const int n = std::clamp(f.npeaks, 0, static_cast<int>(f.peaks.size()));
  // Peaks inside the range, both limits included, move to the front in their old order, and the
  // count is cut to them. For a range of 20 to 40, peaks at 15, 25, 40 and 41 leave 25 and 40 and
  // a count of 2.
  const auto kept = std::stable_partition(f.peaks.begin(), f.peaks.begin() + n, [=](const en::Fit_Peak& p) {
    return p.position >= low && p.position <= high;
  });
  f.npeaks = static_cast<int>(kept - f.peaks.begin());
  if (static_cast<std::size_t>(f.npeaks) < f.peaks.size())
    f.peaks[static_cast<std::size_t>(f.npeaks)].defined = false;
  // Reached with an empty table and also when every peak lay outside the range. The count is
  // tested again afterwards because the selection may have nothing in the range either.
  if (f.npeaks == 0) peaks::Take_Fit_Peaks(low, high);
  if (f.npeaks == 0) {
    Error_Box(
        "ERROR: No peak has been selected!\rClick the peaks within the range, or choose Profile fitting: Auto "
        "detection first.");
    return false;
  }
  // Parameters are numbered in table order, so sorting here makes the peak numbers rise with
  // position. Peaks at equal positions keep their order.
  std::stable_sort(f.peaks.begin(), f.peaks.begin() + f.npeaks,
                   [](const en::Fit_Peak& a, const en::Fit_Peak& b) { return a.position < b.position; });
  return true;
}

// Needs f.nbac and the point list to agree, which Background_Rows sees to before either dialog is
// filled.
void Fill_Background(int grid) {
  const en::Plot_State& s = en::State();
  const en::Profile_Fit_State& f = s.fit;
  kit::WGridRows(grid, std::max(2, f.nbac));
  for (int i = 1; i <= f.nbac; ++i) {
    const en::Point& b = s.background_points[static_cast<std::size_t>(i - 1)];
    kit::WGridPutCellReal(grid, 1, i, b.x);
    kit::WGridPutCellReal(grid, 2, i, b.y);
    kit::WGridPutCellCheckBox(grid, 3, i, f.bac_flag[static_cast<std::size_t>(i - 1)] != 0);
  }
}

void Read_Background(int grid) {
  en::Plot_State& s = en::State();
  en::Profile_Fit_State& f = s.fit;
  for (int i = 1; i <= f.nbac; ++i) {
    en::Point& b = s.background_points[static_cast<std::size_t>(i - 1)];
    // When the position is refused the height is not read, so the box names the position's cell.
    const bool ok = Cell(grid, 1, i, b.x) && Cell(grid, 2, i, b.y);
    if (!ok)
      Error_Box(
          records::Formatted_Text("(A,I4,A)", {" Error in the Background parameters on line: ", i, "!"}));
    f.bac_flag[static_cast<std::size_t>(i - 1)] = ok ? Box(grid, 3, i) : 0;
  }
}

void Read_Checks() {
  bool ticked = false;
  kit::WDialogGetCheckBox(1738, ticked);
  Options().plot_peaks = ticked;
  kit::WDialogGetCheckBox(1737, ticked);
  Options().save_calc = ticked;
}

// The chosen resolution file read, its name shown in field; false when
// cancelled or unreadable.
bool Choose_Irf(int field) {
  std::string name;
  kit::WSelectFile("Instrumental Resolution Files|*.irf|", name, "Spectrel: TOF Fitting Procedure");
  if (kit::WInfoCommonDialog() != kit::Common_OK) {
    // A cancel blanks the name shown, but values loaded earlier from another file stay in force.
    kit::WDialogPutString(field, " ");
    return false;
  }
  kit::WDialogPutString(field, name);
  name = vdl::Trimmed(name, vdl::Trim::Both);
  std::string message;
  if (name.empty()) return false;
  // The values read are left in Irf(), where the two loaders pick them up after a true return.
  if (!Read_Fit_IRF_File(name, message)) {
    Error_Box(message);
    return false;
  }
  return true;
}

// In the peak grid column 1 is the in-use box, then value q is in column 2 + 2q and its tick in 3
// + 2q: the eta shift, q = 5, is in columns 12 and 13.
constexpr int Tof_Global = 1053, Tof_Bgr = 1052, Tof_Peaks = 1630;

void Fill_Tof() {
  const en::Profile_Fit_State& f = en::State().fit;
  kit::WDialogPutInteger(1051, f.cycles);
  for (int k = 0; k < 6; ++k) {
    kit::WGridPutCellReal(Tof_Global, 2 * k + 1, 1, f.glob[static_cast<std::size_t>(k)]);
    kit::WGridPutCellCheckBox(Tof_Global, 2 * k + 2, 1, f.glob_flag[static_cast<std::size_t>(k)] != 0);
  }
  Fill_Background(Tof_Bgr);
  kit::WGridRows(Tof_Peaks, std::max(5, f.npeaks));
  for (int r = 1; r <= f.npeaks; ++r) {
    const en::Fit_Peak& p = f.peaks[static_cast<std::size_t>(r - 1)];
    kit::WGridPutCellCheckBox(Tof_Peaks, 1, r, p.in_use != 0);
    // The same order as the six-parameter layout of the fit's list, with the alpha and beta shifts
    // held in half_width. Flag q goes with value q, so the orders must stay alike.
    const float values[6] = {p.position, p.height, p.shf_width, p.half_width.x, p.half_width.y, p.shf_eta};
    for (int q = 0; q < 6; ++q) {
      kit::WGridPutCellReal(Tof_Peaks, 2 + 2 * q, r, values[q]);
      kit::WGridPutCellCheckBox(Tof_Peaks, 3 + 2 * q, r, p.flags[static_cast<std::size_t>(q)] != 0);
    }
  }
  for (int r = f.npeaks + 1; r <= 5; ++r)
    for (int c = 1; c <= 13; ++c) kit::WGridStateCell(Tof_Peaks, c, r, 0);
}

void Load_Irf_Tof() {
  if (!Choose_Irf(1035)) return;
  en::Profile_Fit_State& f = en::State().fit;
  const Fit_Irf& r = Irf();
  if (r.has_d2tof) {
    f.d_to_tof = r.d2tof[0];
    kit::WDialogPutReal(1631, f.d_to_tof);
  }
  // The file's three sigmas go to Sig-2, Sig-1 and Sig-0 in that order.
  if (r.has_sigma) f.glob[2] = r.sigma[0], f.glob[3] = r.sigma[1], f.glob[4] = r.sigma[2];
  if (r.has_alfbe) f.glob[0] = r.alfbe[2], f.glob[1] = r.alfbe[1];
  // Comes second, so when a file gives both sets the alfbt values are the ones kept.
  if (r.has_alfbt) f.glob[0] = r.alfbt[2], f.glob[1] = r.alfbt[1];
  // Five values only: nothing here sets the eta in slot 5, so its cell keeps what the user typed.
  for (int k = 0; k < 5; ++k)
    kit::WGridPutCellReal(Tof_Global, 2 * k + 1, 1, f.glob[static_cast<std::size_t>(k)]);
}

// Reads the dialog back; false (the dialog stays) when a global value was
// not a number.
bool Read_Tof() {
  en::Profile_Fit_State& f = en::State().fit;
  kit::WDialogGetInteger(1051, f.cycles);
  float d_to_tof = 0;
  // This is a dialog field and not a grid cell, so the clearing and the refusal test that Cell
  // does are done here by hand.
  kit::WClearError();
  kit::WDialogGetReal(1631, d_to_tof);
  if (const std::string refused = kit::WInfoNumberRefusal(); !refused.empty()) {
    Error_Box(refused);
    return false;
  }
  // A factor under 10 is taken as not given: 0 or 9.5 becomes 6000, while 10 is kept.
  f.d_to_tof = d_to_tof < 10.0f ? 6000.0f : d_to_tof;
  Read_Checks();
  Read_Background(Tof_Bgr);
  std::array<float, 6> glob{};
  for (int k = 0; k < 6; ++k)
    if (!Cell(Tof_Global, 2 * k + 1, 1, glob[static_cast<std::size_t>(k)])) {
      Error_Box("Profiles values were undefined! Please check it!");
      return false;
    }
  f.glob = glob;
  for (int k = 0; k < 6; ++k) f.glob_flag[static_cast<std::size_t>(k)] = Box(Tof_Global, 2 * k + 2, 1);
  for (int r = 1; r <= f.npeaks; ++r) {
    en::Fit_Peak& p = f.peaks[static_cast<std::size_t>(r - 1)];
    // The row is gathered in v first, so a refused cell leaves the peak's stored values whole;
    // only its mark and flags are cleared.
    float v[6] = {};
    bool ok = true;
    for (int q = 0; q < 6 && ok; ++q) ok = Cell(Tof_Peaks, 2 + 2 * q, r, v[q]);
    if (!ok) {
      Error_Box(records::Formatted_Text("(A,I4,A)", {" Error in the Peak parameters on line: ", r, "!"}));
      p.in_use = 0;
      p.flags = {};
      continue;
    }
    p.position = v[0], p.height = v[1], p.shf_width = v[2], p.half_width = en::Point{v[3], v[4]},
    p.shf_eta = v[5];
    p.in_use = Box(Tof_Peaks, 1, r);
    for (int q = 0; q < 6; ++q) p.flags[static_cast<std::size_t>(q)] = Box(Tof_Peaks, 3 + 2 * q, r);
  }
  Build_TOF_Parameters();
  return true;
}

}  // namespace

bool Setup_TOF_Fit() {
  if (!Can_Start()) return false;
  en::Profile_Fit_State& f = en::State().fit;
  kit::WDialogLoad(en::Dialog_Tof_Setup);
  kit::WDialogPutReal(1631, f.d_to_tof);
  Background_Rows();
  Fit_Options& o = Options();
  if (o.peaks_detected) {
    // After a detection the width slots hold each peak's FWHM: one Sig-1
    // from their mean over the range.
    f.d_to_tof = 5000.0f;
    // The sum is taken before the loop below clears the widths. Can_Start has made sure of at
    // least one peak, so the mean can be formed.
    float sum = 0;
    for (int k = 0; k < f.npeaks; ++k) sum += f.peaks[static_cast<std::size_t>(k)].shf_width;
    // Cleared so that opening the dialog again does not repeat this step, when the widths are 0
    // and would give a Sig-1 of 0.
    o.peaks_detected = false;
    for (en::Fit_Peak& p : f.peaks) p.shf_width = 0, p.flags[2] = 0;
    // The factor 2.35482 is the ratio of a Gaussian's FWHM to its sigma. For a range 10000 wide q
    // is 0.4247 and its square 0.1803, so a mean width of 50 starts Sig-1 at about 9.02.
    const float q = 10000.0f / (2.35482f * (f.line2.x - f.line1.x));
    f.glob[3] = q * q * sum / static_cast<float>(f.npeaks);
    f.glob_flag[3] = 1;
  }
  // Done at each opening, so every background height starts out ticked whatever was chosen before.
  std::fill(f.bac_flag.begin(), f.bac_flag.end(), 1);
  // Starting values for alpha and beta when none are set; a negative value is replaced as well,
  // while one from an earlier fit or file is kept.
  if (f.glob[0] < 1.0e-4f) f.glob[0] = 0.7f;
  if (f.glob[1] < 1.0e-4f) f.glob[1] = 0.3f;
  Fill_Tof();
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  const bool start = Serve([&](int button) {
    switch (button) {
      // A refused global value keeps the dialog open for correction. The reading has to happen
      // here, while the dialog and its grids are still loaded.
      case 1: return Read_Tof() ? Answer::Start : Answer::Stay;
      case 2: return Answer::Close;
      case 1718:
      // The buttons come in pairs that share a case: the first of a pair ticks the whole column
      // and the second clears it.
      case 1719: Set_Boxes(Tof_Bgr, 3, f.nbac, button == 1718); break;
      case 1723:
      case 1724: Set_Boxes(Tof_Peaks, 3, f.npeaks, button == 1723); break;
      case 1720:
      case 1721: Set_Boxes(Tof_Peaks, 7, f.npeaks, button == 1720); break;
      case 1722:
        // Columns 7, 9, 11 and 13 are the ticks of the four shifts; position and intensity keep
        // theirs.
        for (int c : {7, 9, 11, 13}) Set_Boxes(Tof_Peaks, c, f.npeaks, false);
        break;
      case 1725:
        // Fixes all background heights and peak parameters; the ticks of the global profile values
        // are left alone.
        Set_Boxes(Tof_Bgr, 3, f.nbac, false);
        for (int c : {3, 5, 7, 9, 11, 13}) Set_Boxes(Tof_Peaks, c, f.npeaks, false);
        break;
      case 1726:
        for (int r = 1; r <= f.npeaks; ++r)
          for (int c : {6, 8, 10, 12}) kit::WGridPutCellReal(Tof_Peaks, c, r, 0.0);
        break;
      case 1050: Load_Irf_Tof(); break;
      default: break;
    }
    return Answer::Stay;
  });
  kit::WDialogUnload(en::Dialog_Tof_Setup);
  return start;
}

bool Setup_CWL_Fit() {
  if (!Can_Start()) return false;
  en::Profile_Fit_State& f = en::State().fit;
  // The quadrature tables are set up on first need and found ready on later calls.
  if (!qd::peak_shapes::Gauss_Legendre_Ready()) qd::peak_shapes::Init_Gauss_Legendre();
  kit::WDialogLoad(en::Dialog_Cw_Setup);
  // Both requests are dropped before the dialog opens, so a cancelled set-up cannot leave one from
  // an earlier fit standing.
  Options().create_irf = Options().create_ipc = false;
  Background_Rows();
  Fill_Cw();
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  const bool start = Serve([&](int button) {
    switch (button) {
      // Unlike in the time-of-flight dialog, a refused global value closes this one, and the
      // caller gets false as after a cancel.
      case 1: return Read_Cw() ? Answer::Start : Answer::Close;
      case 2: return Answer::Close;
      case 1718:
      case 1719: Set_Boxes(Bgr_Grid, 3, f.nbac, button == 1718); break;
      case 1727:
      case 1728: Set_Boxes(Peak_Grid, 3, f.npeaks, button == 1727); break;
      case 1729:
      case 1730: Set_Boxes(Peak_Grid, 7, f.npeaks, button == 1729); break;
      case 1731:
      case 1732: Set_Boxes(Peak_Grid, 9, f.npeaks, button == 1731); break;
      case 1733:
        // Columns 7 and 9 are the ticks of the width and eta shifts, the only shifts in this
        // variant.
        Set_Boxes(Peak_Grid, 7, f.npeaks, false);
        Set_Boxes(Peak_Grid, 9, f.npeaks, false);
        break;
      case 1726:
        for (int r = 1; r <= f.npeaks; ++r) {
          kit::WGridPutCellReal(Peak_Grid, 6, r, 0.0);
          kit::WGridPutCellReal(Peak_Grid, 8, r, 0.0);
        }
        break;
      case 1050: Load_Irf_Cw(); break;
      default: break;
    }
    return Answer::Stay;
  });
  kit::WDialogUnload(en::Dialog_Cw_Setup);
  return start;
}

}  // namespace plotter::peakfit
