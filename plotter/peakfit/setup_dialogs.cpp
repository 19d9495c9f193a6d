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
#include "qd/peak_shapes/axial.hpp"
#include "vdl/common/text.hpp"

namespace plotter::peakfit {

namespace {

namespace en = plotter::engine;

constexpr int Wave_Grid = 1614, Profile_Grid = 1615, Asym_Grid = 1619, Bgr_Grid = 1624, Peak_Grid = 1625;

void Error_Box(const std::string& message) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, message, "Error Message");
}

// A real cell, false when it held no number.
bool Cell(int grid, int column, int row, float& value) {
  kit::WClearError();
  kit::WGridGetCellReal(grid, column, row, value);
  return kit::WInfoError() != kit::Err_Bad_Number;
}
std::int32_t Box(int grid, int column, int row) {
  bool ticked = false;
  kit::WGridGetCellCheckBox(grid, column, row, ticked);
  return ticked ? 1 : 0;
}

// The background points: those of the list when there are more than two,
// else the line's ends with the levels under every other selected peak.
void Background_Rows() {
  en::Plot_State& s = en::State();
  en::Profile_Fit_State& f = s.fit;
  if (s.background_points.size() > 2) {
    f.nbac = static_cast<int>(s.background_points.size());
    f.line1 = s.background_points.front();
    f.line2 = s.background_points.back();
    return;
  }
  const int n = static_cast<int>(s.peaks.size()), m = n / 2;
  std::vector<en::Point> points = {f.line1};
  for (int k = 1, i = 0; i < m && k <= n; ++i, k += 2) {
    const en::Detected_Peak& p = s.peaks[static_cast<std::size_t>(k - 1)];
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
  for (int k = 0; k < 6; ++k) {
    kit::WGridPutCellReal(Profile_Grid, 2 * k + 1, 1, f.glob[static_cast<std::size_t>(k)]);
    kit::WGridPutCellCheckBox(Profile_Grid, 2 * k + 2, 1, f.glob_flag[static_cast<std::size_t>(k)] != 0);
  }
  for (int k = 0; k < 2; ++k) {
    kit::WGridPutCellReal(Asym_Grid, 2 * k + 1, 1, f.asym[static_cast<std::size_t>(k)]);
    kit::WGridPutCellCheckBox(Asym_Grid, 2 * k + 2, 1, f.asym_flag[static_cast<std::size_t>(k)] != 0);
  }
  kit::WGridRows(Bgr_Grid, std::max(2, f.nbac));
  for (int i = 1; i <= f.nbac; ++i) {
    const en::Point& b = s.background_points[static_cast<std::size_t>(i - 1)];
    kit::WGridPutCellReal(Bgr_Grid, 1, i, b.x);
    kit::WGridPutCellReal(Bgr_Grid, 2, i, b.y);
    kit::WGridPutCellCheckBox(Bgr_Grid, 3, i, f.bac_flag[static_cast<std::size_t>(i - 1)] != 0);
  }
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
  for (int r = f.npeaks + 1; r <= 5; ++r)
    for (int c = 1; c <= 9; ++c) kit::WGridStateCell(Peak_Grid, c, r, 0);
}

void Set_Boxes(int grid, int column, int rows, bool ticked) {
  for (int r = 1; r <= rows; ++r) kit::WGridPutCellCheckBox(grid, column, r, ticked);
}

void Load_Irf_Cw() {
  std::string name;
  kit::WSelectFile("Instrumental Resolution Files|*.irf|", name, "Spectrel: TOF Fitting Procedure");
  if (kit::WInfoCommonDialog() != kit::Common_OK) {
    kit::WDialogPutString(1632, " ");
    return;
  }
  kit::WDialogPutString(1632, name);
  name = vdl::Trimmed(name, vdl::Trim::Both);
  std::string message;
  if (name.empty()) return;
  if (!Read_Fit_IRF_File(name, message)) {
    Error_Box(message);
    return;
  }
  en::Profile_Fit_State& f = en::State().fit;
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
    if (!ok)
      Error_Box(
          records::Formatted_Text("(A,I4,A)", {" Error in the Background parameters on line: ", i, "!"}));
    f.bac_flag[static_cast<std::size_t>(i - 1)] = ok ? Box(Bgr_Grid, 3, i) : 0;
  }
  float l1 = 0, l2 = 0, ratio = 0;
  if (!(Cell(Wave_Grid, 1, 1, l1) && Cell(Wave_Grid, 2, 1, l2) && Cell(Wave_Grid, 3, 1, ratio))) {
    Error_Box(" Error in the wavelength fields!");
    return false;
  }
  f.lambda = {l1, l2};
  f.ka_ratio = ratio;
  f.ka_ratio_flag = Box(Wave_Grid, 4, 1);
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
    const bool ok = Cell(Peak_Grid, 2, r, p.position) && Cell(Peak_Grid, 4, r, p.height) &&
                    Cell(Peak_Grid, 6, r, p.shf_width) && Cell(Peak_Grid, 8, r, p.shf_eta);
    if (!ok) {
      Error_Box(records::Formatted_Text("(A,I4,A)", {" Error in the Peak parameters on line: ", r, "!"}));
      p.in_use = 0;
      p.flags = {};
      continue;
    }
    p.in_use = Box(Peak_Grid, 1, r);
    for (int q = 0; q < 4; ++q) p.flags[static_cast<std::size_t>(q)] = Box(Peak_Grid, 3 + 2 * q, r);
  }
  Build_CW_Parameters();
  return true;
}

}  // namespace

bool Setup_CWL_Fit() {
  en::Plot_State& s = en::State();
  en::Profile_Fit_State& f = s.fit;
  if (s.background_points.empty()) {
    Error_Box("ERROR: The background line is not yet selected!");
    return false;
  }
  if (!s.peaks.empty()) f.npeaks = static_cast<int>(std::min<std::size_t>(s.peaks.size(), en::Max_Fit_Peaks));
  if (f.npeaks == 0) {
    Error_Box("ERROR: No peak has been selected!");
    return false;
  }
  if (!qd::peak_shapes::Gauss_Legendre_Ready()) qd::peak_shapes::Init_Gauss_Legendre();
  kit::WDialogLoad(en::Dialog_Cw_Setup);
  Options().create_irf = Options().create_ipc = false;
  Background_Rows();
  Fill_Cw();
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  bool start = false;
  for (bool open = true; open;) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Expose && m.window == kit::Main_Window) {
      en::Plot_Restore();
      continue;
    }
    if (m.type == kit::Close_Request || m.type < 0) break;
    if (m.type != kit::Push_Button) continue;
    switch (m.value1) {
      case 1:
        start = Read_Cw();
        open = false;
        break;
      case 2: open = false; break;
      case 1718:
      case 1719: Set_Boxes(Bgr_Grid, 3, f.nbac, m.value1 == 1718); break;
      case 1727:
      case 1728: Set_Boxes(Peak_Grid, 3, f.npeaks, m.value1 == 1727); break;
      case 1729:
      case 1730: Set_Boxes(Peak_Grid, 7, f.npeaks, m.value1 == 1729); break;
      case 1731:
      case 1732: Set_Boxes(Peak_Grid, 9, f.npeaks, m.value1 == 1731); break;
      case 1733:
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
  }
  kit::WDialogUnload(en::Dialog_Cw_Setup);
  return start;
}

}  // namespace plotter::peakfit
