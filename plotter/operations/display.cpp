// The "GRAPH SHOW" dialog, the player and the spectral-line wavelengths.
#include "plotter/operations/display.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/files/gui/gui.hpp"
#include "plotter/operations/internal.hpp"
#include "plotter/profiles/profiles.hpp"

namespace plotter::operations {

namespace {

namespace en = plotter::engine;
namespace pr = plotter::profiles;
using detail::File;
using detail::Profile;
using detail::Trail;

// Filled with one row per profile by Show_Profile_Config: column 1 file name, 2 kind, 3 the shown
// tick, 4 title.
constexpr int Show_Grid = 1033;
constexpr int Spectral_Grid = 1713;

// Options count from 1 and Anodes from 0, hence the option - 1: option 4 shows Anodes[3], Cu, as
// 1.54059, 1.54431 and 1.39220. Option 1 has only zeros in the table, so its three cells are
// emptied for numbers of the user's own.
void Fill_Spectral_Rows(int option) {
  for (int r = 1; r <= 3; ++r)
    if (option <= 1)
      kit::WGridClearCell(Spectral_Grid, 1, r);
    else
      kit::WGridPutCellReal(
          Spectral_Grid, 1, r,
          Anodes[static_cast<std::size_t>(option - 1)].lines[static_cast<std::size_t>(r - 1)], "(f8.5)");
}

}  // namespace

void Show_Profile_Config() {
  en::Plot_State& s = en::State();
  pr::Plot_Profile_List& list = pr::List();
  const int n = list.nperfiles;
  kit::WDialogLoad(en::Dialog_Show);
  const bool prf = s.prf_mode;
  // The max keeps the list position at 1 or above even if no refinement profile is marked active.
  kit::WDialogPutString(
      1032, prf ? "File PRF loaded : " + Trail(File(std::max(list.profile_prf_active, 1)).file_name) + " "
                : "File PRF loaded : <<< none >>> ");
  const int boxes[] = {1040, 1042, 1044, 1739};
  // The order of flags must match that of boxes: one index k pairs each check box with its flag,
  // here and again on Apply.
  bool* flags[] = {&s.show_calc, &s.show_diff, &s.show_refl, &s.show_bgr};
  for (int k = 0; k < 4; ++k) {
    kit::WDialogFieldState(boxes[k], prf ? kit::Field_Enabled : kit::Field_Disabled);
    if (prf) kit::WDialogPutCheckBox(boxes[k], *flags[k]);
  }
  kit::WDialogFieldState(1032, prf ? kit::Field_Enabled : kit::Field_Disabled);
  kit::WGridRows(Show_Grid, n);
  for (int i = 1; i <= n; ++i) {
    kit::WGridLabelRow(Show_Grid, i, detail::Row_Label(i));
    kit::WGridPutCellString(Show_Grid, 1, i, Trail(File(i).file_name));
    kit::WGridPutCellString(Show_Grid, 2, i, Trail(File(i).kind));
    kit::WGridPutCellCheckBox(Show_Grid, 3, i, list.profile_shown[static_cast<std::size_t>(i)]);
    kit::WGridPutCellString(Show_Grid, 4, i, pr::Shown_Title(Profile(i).title));
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  kit::Message m;
  while (detail::Next_Message(2, m)) {
    if (m.type == kit::Menu_Select && m.value1 == en::Cmd_Save_Buffer) {
      files::gui::Write_Buffer_File();
      continue;
    }
    if (m.type != kit::Push_Button) continue;
    // 1043 ticks every row and 1408 clears every row. The list flags change at once together with
    // the grid, but the plot is not redrawn before button 1 is pressed.
    if (m.value1 == 1043 || m.value1 == 1408) {
      for (int i = 1; i <= n; ++i) {
        kit::WGridPutCellCheckBox(Show_Grid, 3, i, m.value1 == 1043);
        list.profile_shown[static_cast<std::size_t>(i)] = m.value1 == 1043;
      }
      continue;
    }
    if (m.value1 != 1) continue;
    // The four curve flags are read back only in PRF mode, because otherwise the boxes were
    // disabled and never filled from the flags.
    if (prf)
      for (int k = 0; k < 4; ++k) kit::WDialogGetCheckBox(boxes[k], *flags[k]);
    for (int i = 1; i <= n; ++i) {
      bool on = false;
      kit::WGridGetCellCheckBox(Show_Grid, 3, i, on);
      list.profile_shown[static_cast<std::size_t>(i)] = on;
    }
    en::Plot_Refresh();
  }
  kit::WDialogUnload(en::Dialog_Show);
}

// With n = 5 going forward, c = 5 gives 1 and wrapped true under repeat, or 5 and wrapped false
// without it. A list of one profile under repeat also returns c itself, so only wrapped tells a
// new round from the end of the film.
int Next_Played(int c, int n, bool reverse, bool repeat, bool& wrapped) {
  wrapped = false;
  const bool at_end = reverse ? c <= 1 : c >= n;
  if (!at_end) return reverse ? c - 1 : c + 1;
  if (!repeat) return c;
  wrapped = true;
  return reverse ? n : 1;
}

std::string Temperature_Label(float t, bool first) {
  // For t = 300 the two numbers are "  300.00" and "   26.84", the second being t - 273.16.
  return records::Formatted_Text("(f8.2)", {t}) + (first ? " K   " : " K    ") +
         records::Formatted_Text("(f8.2)", {t - 273.16f}) + " C";
}

void Play_Profiles() {
  pr::Plot_Profile_List& list = pr::List();
  en::Plot_Preferences& pref = en::Preferences();
  const int n = list.nperfiles;
  if (n < 1) return;
  // Playing works on the real shown flags and styles, so both are copied here and put back after
  // the loop. An exit added in between would have to restore them too.
  const std::vector<bool> shown = list.profile_shown;
  const auto styles = pref.profile_style;
  // Every later style takes that of entry 0, so all frames are drawn alike whatever their place in
  // the list.
  std::fill(pref.profile_style.begin() + 1, pref.profile_style.end(), pref.profile_style[0]);
  kit::WDialogLoad(en::Dialog_Play);
  kit::WDialogRangeInteger(1221, 1, n);
  kit::WDialogRangeInteger(1347, 2, 100);
  kit::WDialogPutInteger(1347, 10);
  kit::WDialogPutCheckBox(1353, true);
  // The 1000 ms match the speed 10 put in field 1347, since Play_Interval(10) is 10000 / 10. The
  // two starting values must be changed together.
  bool repeat = true, reverse = false, keep = false, playing = false, first = true;
  int c = 1, interval = 1000;
  const auto show_only = [&](int k) {
    std::fill(list.profile_shown.begin(), list.profile_shown.end(), false);
    list.profile_shown[static_cast<std::size_t>(k)] = true;
  };
  // Shows the details of profile c and redraws. The shown flags must be set before the call, as
  // the refresh draws by them.
  const auto display = [&] {
    kit::WDialogPutInteger(1221, c);
    kit::WDialogPutString(1315, Trail(File(c).file_name));
    kit::WDialogPutString(1352, pr::Shown_Title(Profile(c).title));
    if (Profile(c).t_sample > 0.0001f)
      kit::WDialogPutString(1735, Temperature_Label(Profile(c).t_sample, first));
    first = false;
    en::Plot_Refresh();
  };
  // Play (1348) and single step (1354) are disabled while the timer runs and enabled again when it
  // stops.
  const auto buttons = [&](bool on) {
    kit::WDialogFieldState(1348, on ? kit::Field_Enabled : kit::Field_Disabled);
    kit::WDialogFieldState(1354, on ? kit::Field_Enabled : kit::Field_Disabled);
  };
  show_only(1);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  display();
  kit::Message m;
  // Two buttons end the player: 1351 through Next_Message and 2 through the test here.
  while (detail::Next_Message(1351, m) && !(m.type == kit::Push_Button && m.value1 == 2)) {
    // A timer tick and the step button take the same path below, so stepping by hand obeys
    // reverse, repeat and keep as well.
    const bool step = m.type == kit::Timer_Expired || (m.type == kit::Push_Button && m.value1 == 1354);
    if (m.type == kit::Push_Button && m.value1 == 1348) {
      playing = true;
      buttons(false);
      kit::WMessageTimer(interval);
    } else if (m.type == kit::Push_Button && (m.value1 == 1349 || m.value1 == 1350)) {
      playing = false;
      buttons(true);
      kit::WMessageTimer(0);
      if (m.value1 == 1350) {
        c = 1;
        // With keep on, the frames already drawn stay and profile 1 is added to them; otherwise it
        // is shown alone.
        if (!keep) show_only(1);
        list.profile_shown[1] = true;
        display();
      }
    } else if (step) {
      bool wrapped = false;
      const int next = Next_Played(c, n, reverse, repeat, wrapped);
      // The film has reached its end without repeat: the timer is stopped, or its ticks would
      // redraw the same frame for ever. A step by hand needs no stop.
      if (next == c && !wrapped && m.type == kit::Timer_Expired) {
        playing = false;
        kit::WMessageTimer(0);
        buttons(true);
      }
      c = next;
      // A wrap clears the plot even with keep, so each round builds up its frames from the start.
      if (!keep || wrapped) std::fill(list.profile_shown.begin(), list.profile_shown.end(), false);
      list.profile_shown[static_cast<std::size_t>(c)] = true;
      display();
    } else if (m.type == kit::Field_Changed || m.type == kit::Push_Button) {
      // Any other button or changed field rereads all the settings. Speed 20 gives 500 ms; the
      // timer is restarted only for a new interval and only while playing, since setting it would
      // otherwise start the film.
      int speed = 10;
      kit::WDialogGetInteger(1347, speed);
      const int now = Play_Interval(speed);
      if (now != interval) {
        interval = now;
        if (playing) kit::WMessageTimer(interval);
      }
      kit::WDialogGetCheckBox(1353, repeat);
      kit::WDialogGetCheckBox(1355, reverse);
      kit::WDialogGetCheckBox(1734, keep);
    }
  }
  // The timer is stopped before the dialog goes, so that no further ticks are asked for once the
  // loop has ended.
  kit::WMessageTimer(0);
  kit::WDialogUnload(en::Dialog_Play);
  list.profile_shown = shown;
  pref.profile_style = styles;
}

void Set_Spectral_Wavelengths() {
  pr::Plot_Profile& p = Profile(1);
  kit::WDialogLoad(en::Dialog_Spectral);
  std::vector<std::string> names;
  for (const Anode& a : Anodes) names.push_back(a.name);
  kit::WDialogPutOptions(1712, names);
  int row = 0;
  for (const char* label : {"K-alpha1", "K-alpha2", "K-beta", "L-alpha1 (W)"})
    kit::WGridLabelRow(Spectral_Grid, ++row, label);
  int option = 1;
  // Finds the anode whose K-alpha1 lies within 0.01 of the stored wavelength; 1.5406 selects
  // option 4, Cu. The table's K-alpha1 values are more than 0.1 apart, so at most one can match.
  // No match, or a wavelength of 0.05 or less, leaves "User define".
  if (p.instr_const[0] > 0.05f)
    for (std::size_t k = 1; k < Anodes.size(); ++k)
      if (std::fabs(Anodes[k].lines[0] - p.instr_const[0]) <= 0.01f) {
        option = static_cast<int>(k + 1);
        break;
      }
  kit::WDialogPutOption(1712, option);
  Fill_Spectral_Rows(option);
  kit::WGridPutCellReal(Spectral_Grid, 1, 4, L_Alpha1_W, "(f8.5)");
  kit::WGridStateCell(Spectral_Grid, 1, 4, kit::Field_Read_Only);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  kit::Message m;
  while (detail::Next_Message(2, m)) {
    if (m.type == kit::Field_Changed && (m.value1 == 1712 || m.value2 == 1712)) {
      int chosen = 1;
      kit::WDialogGetMenu(1712, chosen);
      // The assignment inside the call records the new option. A message repeating the same choice
      // then does not overwrite numbers typed into the cells.
      if (chosen != option) Fill_Spectral_Rows(option = chosen);
      continue;
    }
    if (m.type != kit::Push_Button || m.value1 != 1) continue;
    bool undefined = false;
    std::string refused;  // the first cell whose number was refused
    // Grid rows 1, 2 and 3 go to constants 0, 1 and 3; constant 2 is left alone.
    const std::size_t slots[] = {0, 1, 3};
    for (int r = 1; r <= 3; ++r) {
      // The error is cleared before each cell, so that a failure is charged to the row that caused
      // it.
      kit::WClearError();
      float v = 0;
      kit::WGridGetCellReal(Spectral_Grid, 1, r, v);
      if (const int error = kit::WInfoError(); error != 0) {
        undefined = true;
        if (error == kit::Err_Bad_Number && refused.empty()) refused = "\n" + kit::WInfoBadNumber();
      } else {
        p.instr_const[slots[r - 1]] = v;
      }
    }
    if (undefined) {
      detail::Error_Box("Some values were undefined" + refused);
      continue;
    }
    // This is the smallest normal positive float, so zero and negative values are refused. Writing
    // the test as !(x > tiny) refuses a NaN as well, which x <= tiny would let through.
    const float tiny = std::numeric_limits<float>::min();
    if (!(p.instr_const[0] > tiny) || !(p.instr_const[1] > tiny) || !(p.instr_const[3] > tiny)) {
      detail::Error_Box("One or more values were zeros!");
      continue;
    }
    break;
  }
  kit::WDialogUnload(en::Dialog_Spectral);
}

}  // namespace plotter::operations
