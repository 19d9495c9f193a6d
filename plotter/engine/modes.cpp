// The plot modes: the menu entries, toolbars, mouse messages, cursor and
// status-bar text of each, and the resets of the window and the list.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/common/text.hpp"

namespace plotter::engine {

namespace {

// Each entry's state by mode, in the order none, single, multi,
// graph2dcontour, graph3d, graph3dsurf, calculation: '1' enabled, '0'
// greyed, '-' left as it is.
struct Mode_Row {
  int command;
  // Needs seven characters, since Apply_Column indexes the string without checking its length. For
  // example "0110001" enables an entry in single, multi and calculation and greys it in the other
  // four modes.
  const char* states;
};

constexpr Mode_Row Mode_Table[] = {
    {40014, "1110000"},
    {40016, "1110000"},
    {40015, "1110000"},
    {40157, "1110000"},
    {40009, "0111111"},
    {40208, "0111111"},
    {40209, "0111111"},
    {40122, "0111111"},
    {40044, "0111111"},
    {40021, "0110001"},
    {40141, "0010000"},
    {40149, "0110000"},
    {40124, "0110000"},
    {40115, "0110000"},
    {40105, "0110000"},
    {40113, "0000000"},
    {40026, "0010000"},
    {40102, "0110000"},
    {40027, "0001110"},
    {40028, "0011010"},
    {40031, "0010110"},
    {40125, "0011100"},
    {40022, "0011110"},
    {40023, "0110001"},
    {40025, "0110000"},
    {40037, "0110000"},
    {40110, "0110000"},
    {40151, "0110000"},
    {40034, "0110000"},
    {40158, "0010000"},
    {40100, "0010000"},
    {40101, "0010000"},
    {40162, "0110000"},
    {40123, "0010000"},
    {40163, "0110000"},
    {40020, "0110000"},
    {40154, "0110000"},
    {40095, "1-0000-"},
    {40099, "0-0000-"},
    {40150, "0-0000-"},
    {40225, "0---00-"},
    {40224, "0---00-"},
    {40042, "0------"},
    {40043, "0------"},
    {40017, "0------"},
    {40089, "0------"},
    {40081, "0------"},
    {40087, "0------"},
    {40088, "0------"},
    // The view moves of the navigation toolbar: only where the 2D plot is.
    {40133, "0110001"},
    {40106, "0110001"},
    {40109, "0110001"},
    {40116, "0110001"},
    {40118, "0110001"},
    {40119, "0110001"},
    {40136, "0110001"},
    {40137, "0110001"},
};

// Commands of views this plotter does not have: always greyed.
constexpr int Not_Built[] = {40022};

// The entries of the three calculation sub-menus and HKL Gen.
constexpr int Calculation_Entries[] = {40095, 40099, 40194, 40146, 40150, 40225, 40224, 40096,
                                       40097, 40092, 40180, 40147, 40093, 40094, 40138, 40139,
                                       40159, 40148, 40144, 40145, 40002, 40154};

// The array order here has to match the character order of the state strings. An unknown mode
// gives -1, which Apply_Column would use as an index, so callers pass one of the listed Mode_
// constants.
int Column_Of(const char* mode) {
  const char* modes[] = {Mode_None, Mode_Single,     Mode_Multi,      Mode_Contour,
                         Mode_3D,   Mode_3D_Surface, Mode_Calculation};
  for (int k = 0; k < 7; ++k)
    if (std::strcmp(modes[k], mode) == 0) return k;
  return -1;
}

void Enable(int command, bool on) { kit::WMenuSetState(command, kit::Item_Enabled, on ? 1 : 0); }

void Apply_Column(const char* mode) {
  const int column = Column_Of(mode);
  for (const Mode_Row& row : Mode_Table) {
    const char c = row.states[column];
    // Skipping '-' lets a choice made earlier stand; the calculation sub-modes depend on this for
    // entries such as 40099.
    if (c != '-') Enable(row.command, c == '1');
  }
  // Has to follow the table: the row of 40022 enables it from multi to graph3dsurf, and this greys
  // it again.
  for (int command : Not_Built) Enable(command, false);
}

// Only the move messages follow the argument. Button-up messages go off either way, so entering a
// mode also ends any button-up reporting.
void Report_Mouse(bool on) {
  kit::WMessageEnable(kit::Mouse_Move, on);
  kit::WMessageEnable(kit::Mouse_Button_Up, false);
}

// Steps common to the view modes: mode, status bar, mouse, cursor, menus.
void Enter_Mode(const char* mode) {
  Plot_State& s = State();
  s.plot_mode = mode;
  s.move_mode = 0;
  kit::WindowOutStatusBar(5, s.plot_mode);
  Report_Mouse(true);
  kit::WCursorShape(kit::Cursor_Arrow);
  Apply_Column(mode);
}

// The ids are stored as well as shown, so the state names the toolbars in use. The contour and 3D
// modes pass 0 as the second one, where single and multi pass the navigation toolbar.
void Set_Toolbars(int main_toolbar, int second_toolbar) {
  State().main_toolbar = main_toolbar;
  State().second_toolbar = second_toolbar;
  kit::WindowToolbar(1, main_toolbar);
  kit::WindowToolbar(2, second_toolbar);
}

}  // namespace

// Built on the first call and then shared by reference, so a change made through one call is seen
// by the next.
Plot_State& State() {
  static Plot_State state;
  return state;
}

// Tells of the stored mode, so a caller that wants the mode being left has to ask before
// Enter_Mode overwrites it.
bool In_Mode(const char* mode) { return vdl::Same_Text(State().plot_mode, mode); }

// Only the presence of keep_fit counts, its value is not read: a pointer to false keeps the fit
// state just as a pointer to true does, and null resets it.
void Set_Mode_Single(const bool* keep_fit) {
  // The toolbars are set only on arrival from another mode, so choosing single again leaves them
  // alone.
  if (!In_Mode(Mode_Single)) Set_Toolbars(Toolbar_Single, Toolbar_Navigation);
  State().plot_mode = Mode_Single;
  State().move_mode = 0;
  if (!keep_fit) Reset_Profile_Fit_State();
  Enter_Mode(Mode_Single);
}

void Set_Mode_Multi() {
  if (!In_Mode(Mode_Multi)) Set_Toolbars(Toolbar_Multi, Toolbar_Navigation);
  Enter_Mode(Mode_Multi);
}

void Set_Mode_Graph2DContour() {
  Set_Toolbars(Toolbar_Multi, 0);
  Enter_Mode(Mode_Contour);
}

void Set_Mode_Graph3D() {
  Set_Toolbars(Toolbar_Multi, 0);
  Enter_Mode(Mode_3D);
}

void Set_Mode_Graph3DSurf() {
  Set_Toolbars(Toolbar_Multi, 0);
  Enter_Mode(Mode_3D_Surface);
}

// Greys the whole calculation group, enables what the sub-mode offers, and only then enters the
// mode. The toolbars are left as they are.
void Set_Mode_Calculation(int sub_mode) {
  Plot_State& s = State();
  // Read before Enter_Mode replaces the mode. It decides on 40159 for the background sub-mode,
  // which is not enabled on arrival from multi.
  const bool was_multi = In_Mode(Mode_Multi);
  for (int command : Calculation_Entries) Enable(command, false);
  s.calc_mode = sub_mode;
  switch (sub_mode) {
    case Calc_None:
      for (int command : {40095, 40096, 40138}) Enable(command, true);
      break;
    case Calc_Profile_Fit:
      for (int command : {40099, 40194, 40146, 40150, 40225, 40224}) Enable(command, true);
      break;
    case Calc_Peaks:
      for (int command : {40097, 40092, 40147, 40093, 40094}) Enable(command, true);
      if (s.prf_mode) Enable(40180, true);
      break;
    case Calc_Background:
      for (int command : {40139, 40148, 40144, 40145, 40002}) Enable(command, true);
      if (!was_multi) Enable(40159, true);
      break;
    default: break;
  }
  // The calculation column holds '-' for 40095, 40099, 40150, 40225 and 40224, so the choices
  // above survive this call, while 40154 has '0' there and stays greyed.
  Enter_Mode(Mode_Calculation);
}

// Passes through the empty calculation sub-mode first, because entries such as 40096 and 40138
// have no row in the table and get their state only there. The mode, cursor, mouse messages and
// toolbars that call leaves behind are then replaced.
void Reset_Menu_State() {
  Set_Mode_Calculation(Calc_None);
  Plot_State& s = State();
  profiles::Plot_Profile_List& list = profiles::List();
  s.plot_mode = Mode_None;
  s.xspace = "----";
  s.move_mode = 0;
  // Only the count is dropped and the slots keep their contents. Delete_All_Profiles loops up to
  // this count, so to clear the slots it has to run before this.
  list.nperfiles = 0;
  s.prf_mode = false;
  s.mixed_xspace = false;
  list.profile_prf_active = 0;
  s.xtitle.clear();
  s.ytitle.clear();
  kit::WCursorShape(kit::Cursor_Arrow);
  kit::WindowOutStatusBar(5, Mode_None);
  kit::WMessageEnable(kit::Mouse_Move, false);
  kit::WMessageEnable(kit::Mouse_Button_Up, false);
  Set_Toolbars(Toolbar_Empty, 0);
  // Last, so that the column of no mode overrides the calculation column applied by the first
  // call.
  Apply_Column(Mode_None);
}

void Delete_All_Profiles() {
  Plot_State& s = State();
  profiles::Plot_Profile_List& list = profiles::List();
  // Slots are counted from 1, and the count bounds the loop, so it is zeroed only afterwards.
  for (int i = 1; i <= list.nperfiles; ++i) {
    profiles::Clear_Profile(list.profiles[static_cast<std::size_t>(i)]);
    profiles::Clear_Profile_File(list.files[static_cast<std::size_t>(i)]);
  }
  list.nperfiles = 0;
  s.prf_mode = false;
  list.profile_prf_active = 0;
  // Refilled at their present size, so the flag lists keep their length and stay valid for the
  // same indices.
  list.profile_shown.assign(list.profile_shown.size(), true);
  list.rietveld_profile.assign(list.rietveld_profile.size(), false);
  list.selected.assign(list.selected.size(), false);
  list.raw_efficiency_correction = false;
  s.show_calc = s.show_diff = s.show_refl = true;
  s.insert_peak = s.delete_peak = s.insert_point = s.delete_point = false;
  s.background_points.clear();
  s.centre_cross = false;
  // The menu tick is cleared together with centre_cross, so that the two agree.
  kit::WMenuSetState(Cmd_Centre_Target, kit::Item_Checked, 0);
  kit::WindowOutStatusBar(3, " ");
  kit::WindowOutStatusBar(4, " ");
  s.shift_x = s.shift_y = 0;
  s.qv_open = false;
  s.generated_reflections.clear();
  s.generated_labels.clear();
  if (s.hklgen_open) {
    kit::WDialogUnload(Dialog_Hkl_Gen);
    s.hklgen_open = false;
  }
  if (s.clipboard_open) {
    kit::WDialogUnload(Dialog_Clipboard);
    s.clipboard_open = false;
  }
}

void Reset_Profile_Fit_State() { State().fit = Profile_Fit_State{}; }

// Both limits count as inside: with lines at 10 and 20, peaks at 10, 15 and 20 are all returned.
// The result is empty until both lines are defined, and also when line1 lies right of line2.
std::vector<Detected_Peak> Peaks_In_Fit_Range() {
  const Plot_State& s = State();
  std::vector<Detected_Peak> in;
  if (!s.fit.line1_defined || !s.fit.line2_defined) return in;
  for (const Detected_Peak& p : s.peaks)
    if (p.x >= s.fit.line1.x && p.x <= s.fit.line2.x) in.push_back(p);
  // Stable, so peaks at equal x keep the order they have in the state.
  std::stable_sort(in.begin(), in.end(),
                   [](const Detected_Peak& a, const Detected_Peak& b) { return a.x < b.x; });
  return in;
}

// The limits are strict here because the two lines are themselves added as end points. With lines
// at 10 and 20 and points at 20, 12 and 10, the result is line1, the point at 12, line2, with no x
// given twice.
std::vector<Point> Background_In_Fit_Range() {
  const Plot_State& s = State();
  if (!s.fit.line1_defined || !s.fit.line2_defined) return {};
  std::vector<Point> in;
  for (const Point& p : s.background_points)
    if (p.x > s.fit.line1.x && p.x < s.fit.line2.x) in.push_back(p);
  std::stable_sort(in.begin(), in.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
  // Done after the sort, which places the lines first and last without comparing them.
  in.insert(in.begin(), s.fit.line1);
  in.push_back(s.fit.line2);
  return in;
}

}  // namespace plotter::engine
