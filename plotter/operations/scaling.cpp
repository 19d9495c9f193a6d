// Offsets, scalings, shifts, normalisation and focus of the profiles.
#include "plotter/operations/scaling.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/operations/internal.hpp"
#include "plotter/profiles/profiles.hpp"

namespace plotter::operations {

namespace {

namespace en = plotter::engine;
namespace pr = plotter::profiles;
using detail::File;
using detail::Intensity_Range;
using detail::Kind_Is;
using detail::Profile;
using detail::Trail;

// The resource numbers by which Run_Selection serves the offset, X and Y dialogs with one routine.
// The order of fields matters: field k is read into values[k], and Scale_Command hands the three
// values on as reference, present and new value. A field number of 0 is skipped both when the
// states are set and when the values are read.
struct Selection_Dialog {
  int dialog, grid, manual_box;
  std::array<int, 3> fields;  // 0: none
  const char* nothing;
};

// Only two fields, the offsets along x and y. The 0 in third place also tells Run_Selection not to
// preset the fields to zero.
constexpr Selection_Dialog Offset_Dialog{en::Dialog_Offset,
                                         1340,
                                         1343,
                                         {1341, 1342, 0},
                                         "No files have been selected for offset/align. Operation cancelled"};
constexpr Selection_Dialog Scale_X_Dialog{en::Dialog_Scale_X,
                                          1416,
                                          1417,
                                          {1418, 1419, 1420},
                                          "No files have been selected for scaling X. Operation cancelled"};
constexpr Selection_Dialog Scale_Y_Dialog{en::Dialog_Scale_Y,
                                          1412,
                                          1411,
                                          {1413, 1414, 1415},
                                          "No files have been selected for scaling Y. Operation cancelled"};

void Field_States(const Selection_Dialog& d, bool manual) {
  // The fields are open only while the manual box is unticked, since their values are ignored in
  // manual mode.
  for (const int f : d.fields)
    if (f) kit::WDialogFieldState(f, manual ? kit::Field_Disabled : kit::Field_Enabled);
}

// Runs a selection dialog: true on OK with something selected, values the
// fields read (when not manual).
bool Run_Selection(const Selection_Dialog& d, bool& manual, std::array<float, 3>& values,
                   std::string& message) {
  pr::Plot_Profile_List& list = pr::List();
  const int n = list.nperfiles;
  kit::WDialogLoad(d.dialog);
  // The grid holds the whole list.
  kit::WGridRows(d.grid, n);
  // Grid rows and list entries both count from 1, so row i stands for profile i throughout, and
  // the ticks can be copied back by the same index.
  for (int i = 1; i <= n; ++i) {
    kit::WGridLabelRow(d.grid, i, detail::Row_Label(i));
    kit::WGridPutCellString(d.grid, 1, i, Trail(File(i).file_name));
    kit::WGridPutCellString(d.grid, 2, i, Trail(File(i).kind));
    // The ticks start cleared whatever the list's selection was, so an earlier choice never
    // carries over to this run.
    kit::WGridPutCellCheckBox(d.grid, 3, i, false);
    // The box of a PRF or MONO row is disabled, and button 1332 skips the same kinds below, so
    // neither way ticks them.
    if (Kind_Is(i, {"PRF", "MONO"})) kit::WGridStateCell(d.grid, 3, i, kit::Field_Disabled);
  }
  if (d.fields[2])
    for (const int f : d.fields) kit::WDialogPutReal(f, 0.0, "(f12.1)");
  // The flag, the box and the field states are set together so that they agree before the first
  // message arrives.
  manual = true;
  kit::WDialogPutCheckBox(d.manual_box, true);
  Field_States(d, true);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // Preset so that a loop that ends without OK, by whatever message, reports a cancel; the OK
  // branch below replaces it.
  message = "Cancelled";
  bool ok = false;
  kit::Message m;
  while (detail::Next_Message(2, m)) {
    if (m.type == kit::Field_Changed || (m.type == kit::Push_Button && m.value1 == d.manual_box)) {
      kit::WDialogGetCheckBox(d.manual_box, manual);
      Field_States(d, manual);
      continue;
    }
    if (m.type != kit::Push_Button) continue;
    // 1332 ticks the rows that may be ticked and 1333 clears every row, including those of PRF and
    // MONO kind.
    if (m.value1 == 1332 || m.value1 == 1333) {
      for (int i = 1; i <= n; ++i)
        if (m.value1 == 1333 || !Kind_Is(i, {"PRF", "MONO"}))
          kit::WGridPutCellCheckBox(d.grid, 3, i, m.value1 == 1332);
      continue;
    }
    if (m.value1 != 1) continue;
    kit::WDialogGetCheckBox(d.manual_box, manual);
    int count = 0;
    for (int i = 1; i <= n; ++i) {
      bool on = false;
      kit::WGridGetCellCheckBox(d.grid, 3, i, on);
      // The ticks go into the list before they are counted or the numbers are read, so a refusal
      // further down still leaves the new ticks stored there.
      list.selected[static_cast<std::size_t>(i)] = on;
      count += on ? 1 : 0;
    }
    if (count == 0) {
      message = d.nothing;
      break;
    }
    // Cleared first so that the refusal asked for below can only stem from these reads. The fields
    // are read in manual mode too; the callers then drop the values.
    kit::WClearError();
    for (std::size_t k = 0; k < 3; ++k)
      if (d.fields[k]) kit::WDialogGetReal(d.fields[k], values[k]);
    message = kit::WInfoNumberRefusal();
    // A refused number ends the dialog like any other failure. On success the message is empty,
    // which Scale_Command relies on.
    ok = message.empty();
    break;
  }
  kit::WDialogUnload(d.dialog);
  return ok;
}

bool Scale_Command(const Selection_Dialog& d, bool along_x, bool& manual, std::string& message) {
  std::array<float, 3> v{};
  // Two cases share this return. A failed selection always leaves a reason in message, so the
  // result is false; a manual one leaves it empty, so the result is true and no profile is scaled.
  if (!Run_Selection(d, manual, v, message) || manual) return message.empty();
  Scaling_Map map;
  if (!Scaling_Of(v[0], v[1], v[2], map, message)) return false;
  Scale_Selected(map, along_x);
  return true;
}

}  // namespace

bool Scaling_Of(double r, double p, double n, Scaling_Map& map, std::string& message) {
  // The difference p - r is the divisor of both coefficients below, so equality has to be caught
  // first. The map keeps its former content on refusal.
  if (p == r) {
    message = "ERROR: the present value equals the reference: no scaling can take it to the new value";
    return false;
  }
  // With r = 10, p = 20 and n = 40 the factor is 30 / 10 = 3 and the offset 10 * (20 - 40) / 10 =
  // -20: 10 stays 10, and 20 becomes 60 - 20 = 40.
  map.factor = (n - r) / (p - r);
  map.offset = r * (p - n) / (p - r);
  return true;
}

void Scale_Selected(const Scaling_Map& map, bool along_x) {
  const pr::Plot_Profile_List& list = pr::List();
  // The product and sum are formed in double and rounded to float once, at the end.
  const auto apply = [&](float& v) { v = static_cast<float>(v * map.factor + map.offset); };
  for (int i = 1; i <= list.nperfiles; ++i) {
    if (!list.selected[static_cast<std::size_t>(i)]) continue;
    pr::Plot_Profile& p = Profile(i);
    // A negative count is taken as 0, because converted to std::size_t it would become a huge
    // bound. The loops also stop at the end of each vector, which may be shorter than n_points.
    const std::size_t n = static_cast<std::size_t>(std::max(p.n_points, 0));
    if (along_x) {
      for (std::size_t k = 0; k < n && k < p.x.size(); ++k) apply(p.x[k]);
      // The stored limits go through the same map as the points; they are not searched for again.
      apply(p.x_min), apply(p.x_max);
      pr::Plot_Profile_File& f = File(i);
      for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(f.nexcl, 0)); ++k)
        apply(f.excl_low[k]), apply(f.excl_high[k]);
    } else {
      for (std::size_t k = 0; k < n && k < p.y.size(); ++k) apply(p.y[k]);
      // Only the factor acts on a variance, since adding a constant does not change a spread. A
      // factor of 3 on the intensities makes the variances 9 times as large.
      const auto square = static_cast<float>(map.factor * map.factor);
      for (std::size_t k = 0; k < n && k < p.sigma.size(); ++k) p.sigma[k] *= square;
      apply(p.y_min), apply(p.y_max);
    }
  }
}

void Offset_Selected(float ox, float oy) {
  const pr::Plot_Profile_List& list = pr::List();
  for (int i = 1; i <= list.nperfiles; ++i) {
    if (!list.selected[static_cast<std::size_t>(i)]) continue;
    pr::Plot_Profile& p = Profile(i);
    // Here the whole vectors move, not just the first n_points values. The variances are left
    // alone because an offset does not affect them.
    for (float& x : p.x) x += ox;
    for (float& y : p.y) y += oy;
    p.x_min += ox, p.x_max += ox, p.y_min += oy, p.y_max += oy;
    pr::Plot_Profile_File& f = File(i);
    for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(f.nexcl, 0)); ++k)
      f.excl_low[k] += ox, f.excl_high[k] += ox;
  }
}

bool Offset_Align_Profiles(bool& manual, std::string& message) {
  std::array<float, 3> v{};
  if (!Run_Selection(Offset_Dialog, manual, v, message)) return false;
  // In manual mode the call still succeeds, with the ticks stored in the list; the caller learns
  // from manual that nothing was moved.
  if (!manual) Offset_Selected(v[0], v[1]);
  return true;
}

bool Scale_X_Profiles(bool& manual, std::string& message) {
  return Scale_Command(Scale_X_Dialog, true, manual, message);
}
bool Scale_Y_Profiles(bool& manual, std::string& message) {
  return Scale_Command(Scale_Y_Dialog, false, manual, message);
}

bool Shift_Profiles(std::string& message) {
  en::Plot_State& s = en::State();
  if (s.prf_mode) {
    message = "Profile PRF in memory. Operation not permitted";
    return false;
  }
  kit::WDialogLoad(en::Dialog_Shift);
  // The stored shifts fill both the editable pair and the read-only pair, so the user sees the
  // current values beside the new ones.
  kit::WDialogPutReal(1334, s.shift_x);
  kit::WDialogPutReal(1335, s.shift_y);
  kit::WDialogPutReal(1336, s.shift_x);
  kit::WDialogPutReal(1337, s.shift_y);
  kit::WDialogFieldState(1336, kit::Field_Read_Only);
  kit::WDialogFieldState(1337, kit::Field_Read_Only);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  float sx = 0, sy = 0;
  const bool ok = kit::WInfoDialog(kit::Exit_Button) == 1;
  kit::WClearError();
  // The fields must be read before the dialog is unloaded. They are read after a cancel too, in
  // which case "Cancelled" replaces any refusal.
  kit::WDialogGetReal(1334, sx);
  kit::WDialogGetReal(1335, sy);
  message = kit::WInfoNumberRefusal();
  kit::WDialogUnload(en::Dialog_Shift);
  if (!ok) {
    message = "Cancelled";
    return false;
  }
  if (!message.empty()) return false;
  // The profiles already carry the stored shift, so only the change is applied. Going from a shift
  // of 1 to 2 gives dx = 1, and profile 3 moves 2 further, to 4 in all.
  const float dx = sx - s.shift_x, dy = sy - s.shift_y;
  for (int k = 1; k <= pr::List().nperfiles; ++k) {
    // The first profile gets step 0 and so never moves; the others are stacked relative to it.
    const float step = static_cast<float>(k - 1);
    pr::Plot_Profile& p = Profile(k);
    pr::Shift_Abscissae(p, File(k), step * dx);
    for (float& y : p.y) y += step * dy;
    Intensity_Range(p);
  }
  // Stored only once the profiles have moved: the next call measures its change from these values,
  // so they must match what has been applied.
  s.shift_x = sx, s.shift_y = sy;
  message.clear();
  return true;
}

bool Normalize_Profiles(std::string& message) {
  const pr::Plot_Profile_List& list = pr::List();
  if (en::State().prf_mode) {
    message = "Profile PRF in memory. Operation not permitted";
    return false;
  }
  if (!list.uniform_profiles) {
    message = "Normalization impossible: non-uniform profiles";
    return false;
  }
  double sum = 0;
  for (int i = 1; i <= list.nperfiles; ++i) {
    // This keeps the divisor in target / p.monitor at 1 or more. All monitors are checked before
    // the dialog opens, so a refusal changes no profile.
    if (Profile(i).monitor < 1.0f) {
      message = "Normalization impossible: some profile has no valid monitor";
      return false;
    }
    sum += Profile(i).monitor;
  }
  // The inner maximum avoids a division by zero on an empty list. Monitors of 1000, 2000 and 3000
  // give an average of 2000.
  const float average = std::max(1.0f, static_cast<float>(sum / std::max(list.nperfiles, 1)));
  kit::WDialogLoad(en::Dialog_Normalize);
  kit::WDialogPutReal(1345, average);
  kit::WDialogPutReal(1346, average);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  const bool ok = kit::WInfoDialog(kit::Exit_Button) == 1;
  float target = 0;
  kit::WClearError();
  kit::WDialogGetReal(1346, target);
  message = kit::WInfoNumberRefusal();
  kit::WDialogUnload(en::Dialog_Normalize);
  if (!ok) {
    message = "Cancelled";
    return false;
  }
  if (!message.empty()) return false;
  // A target below 1 is not refused but replaced by the average.
  if (target < 1.0f) target = average;
  for (int i = 1; i <= list.nperfiles; ++i) {
    pr::Plot_Profile& p = Profile(i);
    // With a target of 2000 a profile of monitor 1000 gets factor 2: its intensities double and
    // its variances grow fourfold.
    const float factor = target / p.monitor;
    for (float& y : p.y) y *= factor;
    for (float& v : p.sigma) v *= factor * factor;
    Intensity_Range(p);
  }
  message.clear();
  return true;
}

bool Set_Focus_Limits(std::string& message) {
  en::Plot_State& s = en::State();
  kit::WDialogLoad(en::Dialog_Focus);
  kit::WDialogPutReal(1716, s.plot_xmin);
  kit::WDialogPutReal(1717, s.plot_xmax);
  kit::WDialogPutReal(1714, s.plot_ymin);
  kit::WDialogPutReal(1715, s.plot_ymax);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  const bool ok = kit::WInfoDialog(kit::Exit_Button) == 1;
  // The limits are taken when all four read.
  std::array<float, 4> limits{};
  kit::WClearError();
  // After a cancel nothing is read, and the message set below is then "Cancelled" rather than a
  // refusal.
  if (ok) {
    kit::WDialogGetReal(1716, limits[0]);
    kit::WDialogGetReal(1717, limits[1]);
    kit::WDialogGetReal(1714, limits[2]);
    kit::WDialogGetReal(1715, limits[3]);
  }
  message = ok ? kit::WInfoNumberRefusal() : "Cancelled";
  kit::WDialogUnload(en::Dialog_Focus);
  if (!message.empty()) return false;
  // The state is written in one go after every check, so a bad field leaves all four old limits.
  // Their order is not checked: a minimum above its maximum is taken as typed.
  s.plot_xmin = limits[0], s.plot_xmax = limits[1], s.plot_ymin = limits[2], s.plot_ymax = limits[3];
  return true;
}

}  // namespace plotter::operations
