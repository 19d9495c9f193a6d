// The map window: its commands, the view dialogs and its message loop.
#include <algorithm>
#include <cmath>

#include "mapdens/gui/mapdens.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/hardcopy.hpp"
#include "platform/graphics/plot.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/qt/program.hpp"
#include "platform/kit/saves.hpp"
#include "platform/kit/windows.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/values.hpp"

namespace mapdens::gui {

namespace mv = maps::view;

namespace {

// The order is the rule: the command of view mode m stands at m - 1, so mode 3 finds Cmd_Contour3D
// at index 2. Check_Mode depends on this.
constexpr int Mode_Commands[4] = {Cmd_Contour, Cmd_Fill, Cmd_Contour3D, Cmd_Isosurface};
// What the isosurface mode disables.
constexpr int Iso_Disabled[] = {Cmd_Axis,    Cmd_Layer_Up, Cmd_Layer_Down, Cmd_Add_Layers,
                                Cmd_Animate, Cmd_Pointer,  Cmd_Atoms,      Cmd_Ascii,
                                Cmd_Legends, Cmd_Plane,    Cmd_Foreground};

void Check(int command, bool on) { kit::WMenuSetState(command, kit::Item_Checked, on ? 1 : 0); }
void Enable(int command, bool on) { kit::WMenuSetState(command, kit::Item_Enabled, on ? 1 : 0); }

void Error_Box(const std::string& text) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1, text, "Error Message");
}
void Info_Box(std::string_view text) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1, text, "Information");
}

// Sets all four mode items, so exactly one stays ticked for a mode from 1 to 4, whichever was
// ticked before.
void Check_Mode(int mode) {
  for (int m = 1; m <= 4; ++m) Check(Mode_Commands[m - 1], m == mode);
}

// Handles the change to modes 1 to 3. Mode 4 has to go through Cmd_Isosurface in Map_Command,
// which also disables commands and calls Enter_Isosurface; here only the way out of it is handled.
void Set_Mode(int mode) {
  mv::Map_View& v = State().view;
  if (v.View_Mode == mode) return;
  // Undoes what Cmd_Isosurface disabled. It must run while View_Mode still holds the old mode,
  // hence before the assignment below.
  if (v.View_Mode == 4) {
    for (int c : Iso_Disabled) Enable(c, true);
    v.Iso_Box_Set = false;
  }
  // Mouse moves and button releases serve both the 3D turning and the pointer, so they are
  // switched off only when neither needs them.
  if (mode != 3 && !v.Pointer_On) {
    kit::WMessageEnable(kit::Mouse_Move, false);
    kit::WMessageEnable(kit::Mouse_Button_Up, false);
  }
  v.View_Mode = mode;
  Check_Mode(mode);
  if (mode == 3) {
    kit::WMessageEnable(kit::Mouse_Move, true);
    kit::WMessageEnable(kit::Mouse_Button_Up, true);
  }
  // Must follow the loop above, which enables Cmd_Pointer together with the rest when mode 4 is
  // left; in the 3D mode it has to end disabled.
  Enable(Cmd_Pointer, mode != 3);
  Redraw();
}

// A modal dialog shown until its numbers read or it is cancelled: true on OK.
template <typename Read>
bool Modal(Read read) {
  // The caller loads the dialog before and unloads it after, so a second round shows the same
  // dialog again. The read callback fills the caller's variables, and these may be partly filled
  // when false is returned, so they count only on true.
  for (;;) {
    kit::WDialogShow(-1, -1, 0, kit::Modal);
    if (kit::WInfoDialog(kit::Exit_Button) != 1) return false;
    // Cleared just before the reads, so that an error left by an earlier call is not blamed on
    // these fields.
    kit::WClearError();
    read();
    const std::string error = Fields_Error("Some fields are undefined");
    if (error.empty()) return true;
    Error_Box(error);
  }
}

// Serves two dialogs: in isosurface mode a centre and a range for the box, otherwise the six
// limits of the map, from which the grid steps are worked out and the display grid is built anew.
void Define_Limits() {
  Mapdens_State& s = State();
  mv::Map_View& v = s.view;
  if (v.View_Mode == 4) {
    kit::WDialogLoad(Iso_Limits_Dialog);
    // The fields start from the origin and a range of 3 at each opening; the box chosen last is
    // not shown.
    for (int f : {Iso_X, Iso_Y, Iso_Z}) kit::WDialogPutReal(f, 0.0, "(f8.4)");
    kit::WDialogPutReal(Iso_Range, 3.0, "(f4.2)");
    float x = 0, y = 0, z = 0, r = 0;
    const bool ok = Modal([&] {
      kit::WDialogGetReal(Iso_X, x);
      kit::WDialogGetReal(Iso_Y, y);
      kit::WDialogGetReal(Iso_Z, z);
      kit::WDialogGetReal(Iso_Range, r);
    });
    kit::WDialogUnload();
    if (!ok) return;
    mv::Set_Iso_Box(s.map, v, {x, y, z}, r);
    Redraw();
    return;
  }
  // The view goes back to the first layer on each axis and to a single layer, since layer numbers
  // chosen under the old limits need not fit the new ones.
  v.Layer_Index = {1, 1, 1};
  v.Adding_Layers = false;
  v.Interval_Count = 1;
  kit::WDialogLoad(Limits_Dialog);
  const int fields[6] = {Limit_X_Min, Limit_X_Max, Limit_Y_Min, Limit_Y_Max, Limit_Z_Min, Limit_Z_Max};
  // A reference into the map, laid out as minimum and maximum per axis: axis a uses entries 2a and
  // 2a + 1.
  auto& lim = s.map.Grid.Map_Limits;
  for (int k = 0; k < 6; ++k) kit::WDialogPutReal(fields[k], lim[static_cast<std::size_t>(k)], "(f8.3)");
  // Read into a separate array, so a cancelled dialog or an unreadable field leaves the map's
  // limits as they were.
  std::array<float, 6> read{};
  const bool ok = Modal([&] {
    for (int k = 0; k < 6; ++k) kit::WDialogGetReal(fields[k], read[static_cast<std::size_t>(k)]);
  });
  kit::WDialogUnload();
  if (ok) {
    lim = read;
    for (std::size_t a = 0; a < 3; ++a) {
      // At least 1, so the division below cannot be by zero.
      const int n = std::max(s.map.Grid.Grid_Dims[a], 1);
      // Limits 0 and 1 over 50 divisions give a step of 0.02. The absolute value keeps the step
      // positive if the limits come in reverse order.
      float step = std::fabs(lim[2 * a + 1] - lim[2 * a]) / static_cast<float>(n);
      // Equal or nearly equal limits would give a step of about zero; such an axis gets a step of
      // 1 instead.
      if (step <= 1.0e-4f) step = 1.0f;
      s.map.Grid.Grid_Step[a] = step;
    }
    // Comes after the loop because the limits and the steps of all three axes must be in place
    // first.
    maps::map_files::Build_Display_Grid(s.map);
  }
  // Also needed after Cancel, because the layer numbers were reset before the dialog opened.
  Redraw();
}

// The kit's colours are 0xRRGGBB; the view's are packed red first.
int To_Kit_Colour(int packed) { return ((packed & 255) << 16) | (packed & 0xFF00) | ((packed >> 16) & 255); }
// Exchanging the lowest and third bytes is its own inverse, so one function serves both ways:
// packed 0x0000FF, pure red, becomes 0xFF0000, and the same swap brings it back.
int From_Kit_Colour(int rgb) { return To_Kit_Colour(rgb); }

// The level colours: the set in use and the user set, edited on a copy
// through the swatches while the user set is chosen.
void Define_Colours() {
  Mapdens_State& s = State();
  mv::Map_View& v = s.view;
  // Swatch edits go here and reach the view only through OK with the user set chosen.
  auto copy = v.User_Colours;
  bool edited = false;
  kit::WDialogLoad(Colours_Dialog);
  const int sets[3] = {Colours_Set_1, Colours_Set_2, Colours_Set_User};
  kit::WDialogPutRadioButton(sets[std::clamp(v.Colour_Set, 1, 3) - 1]);
  auto paint = [&](int k) {
    const auto& c = copy[static_cast<std::size_t>(k)];
    kit::WDialogColour(First_Swatch + k, -1, To_Kit_Colour(mv::Pack_Colour(c[0], c[1], c[2])));
  };
  if (v.User_Colours_Defined)
    for (int k = 0; k < mv::Max_Levels; ++k) paint(k);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // Stays 0 unless OK reads the radio group, so 0 after the loop means that the dialog was
  // cancelled or closed.
  int chosen = 0;
  for (bool open = true; open;) {
    // This loop takes the messages itself while the dialog is open; those that are neither a close
    // request nor a button press are dropped.
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
    if (m.type != kit::Push_Button) continue;
    // The swatches have consecutive numbers from First_Swatch, so the difference is the level's
    // index from 0. Buttons 1 and 2 are tested before it is used.
    const int k = m.value1 - First_Swatch;
    if (m.value1 == 1) {
      kit::WDialogGetRadioButton(Colours_Set_1, chosen);
      open = false;
    } else if (m.value1 == 2) {
      open = false;
    } else if (k >= 0 && k < mv::Max_Levels) {
      int which = 0;
      kit::WDialogGetRadioButton(Colours_Set_1, which);
      // A swatch answers only while the user set is selected in the dialog, whatever set the view
      // is using.
      if (which != 3) continue;
      auto& c = copy[static_cast<std::size_t>(k)];
      int rgb = To_Kit_Colour(mv::Pack_Colour(c[0], c[1], c[2]));
      kit::WSelectColour(rgb);
      if (kit::WInfoCommonDialog() != kit::Common_OK) continue;
      const int packed = From_Kit_Colour(rgb);
      // Unpacked with red in the lowest byte: the kit's 0x336699 turns into packed 0x996633 and is
      // stored as 51, 102, 153.
      c = {packed & 255, (packed >> 8) & 255, (packed >> 16) & 255};
      edited = true;
      paint(k);
    }
  }
  kit::WDialogUnload(Colours_Dialog);
  if (chosen < 1 || chosen > 3) return;
  // Cancel keeps everything; a new set in use is a setting too.
  if (chosen != v.Colour_Set) s.settings_changed = true;
  // The copy is taken over when the user set is newly chosen, even without edits, or when it was
  // already in use and a swatch changed. Edits followed by OK on set 1 or 2 are dropped.
  if (chosen == 3 && (chosen != v.Colour_Set || edited)) {
    v.User_Colours = copy;
    v.User_Colours_Defined = true;
    s.settings_changed = true;
  }
  v.Colour_Set = chosen;
}

// The line type and width of the levels: OK keeps the shown level's pair
// pending and the dialog open, Finish keeps it and closes; the pending
// pairs then replace the levels' styles.
void Define_Styles() {
  Mapdens_State& s = State();
  mv::Map_View& v = s.view;
  // A width or type of 0 marks a level that was not touched; the loop at the end passes over it.
  std::array<std::array<int, 2>, mv::Max_Levels> pending{};  // width, type
  kit::WDialogLoad(Style_Dialog);
  kit::WDialogRangeInteger(Style_Level, 1, mv::Max_Levels);
  kit::WDialogRangeInteger(Style_Width, 1, 5);
  kit::WDialogPutInteger(Style_Level, 1);
  kit::WDialogPutInteger(Style_Width, v.Level_Style[0].Width);
  const int types[4] = {Style_Solid, Style_Dots, Style_Dashes, Style_Dot_Dash};
  kit::WDialogPutRadioButton(types[std::clamp(v.Level_Style[0].Type, 1, 4) - 1]);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (bool open = true; open;) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
    if (m.type != kit::Push_Button) continue;
    if (m.value1 == 1 || m.value1 == Style_Finish) {
      int level = 0, width = 0, type = 0;
      kit::WClearError();
      kit::WDialogGetInteger(Style_Level, level);
      kit::WDialogGetInteger(Style_Width, width);
      kit::WDialogGetRadioButton(Style_Solid, type);
      // A pair is stored only if all fields read and both numbers are in range. The level is
      // checked before it serves as an index, counted from 1 in the dialog and from 0 in the
      // array.
      if (kit::WInfoError() == kit::Err_None && level >= 1 && level <= mv::Max_Levels && width >= 1 &&
          width <= 5)
        pending[static_cast<std::size_t>(level - 1)] = {width, type};
      else
        Error_Box("The level must lie between 1 and 20 and the width between 1 and 5");
      // OK leaves the dialog open for another level, also after a refused pair; Finish closes it
      // in either case.
      open = m.value1 == 1;
    } else if (m.value1 == 2) {
      open = false;
    }
  }
  kit::WDialogUnload(Style_Dialog);
  // Runs after every way of closing, so pairs already accepted with OK take effect even if the
  // dialog is then cancelled.
  for (std::size_t k = 0; k < pending.size(); ++k) {
    mv::Line_Style& st = v.Level_Style[k];
    const auto [width, type] = pending[k];
    // Compared with the present style, so that confirming unchanged values does not mark the
    // settings as changed.
    if (width > 0 && width != st.Width) {
      st.Width = width;
      s.settings_changed = true;
    }
    if (type > 0 && type != st.Type) {
      st.Type = type;
      s.settings_changed = true;
    }
  }
}

// In isosurface mode a single level in sigma is asked for. Otherwise the count and bounds are
// edited in density or sigma units and handed to Set_Levels, which may refuse them with a message.
void Define_Levels() {
  Mapdens_State& s = State();
  mv::Map_View& v = s.view;
  if (v.View_Mode == 4) {
    kit::WDialogLoad(Iso_Level_Dialog);
    kit::WDialogPutReal(Iso_Level_Field, v.Iso_Sigma_Level, "(f4.1)");
    float level = 0;
    const bool ok = Modal([&] { kit::WDialogGetReal(Iso_Level_Field, level); });
    kit::WDialogUnload();
    if (ok && mv::Set_Iso_Level(s.map, v, level)) Redraw();
    return;
  }
  // Until the user has set levels, the bounds offered follow the extremes of the display grid,
  // which changes when Define_Limits rebuilds it.
  if (!v.User_Levels) {
    // The start is deliberately reversed, the highest float as minimum and its negative as
    // maximum, so the first density replaces both.
    float lo = std::numeric_limits<float>::max(), hi = -lo;
    for (const float r : s.map.Rho_Display) {
      lo = std::min(lo, r);
      hi = std::max(hi, r);
    }
    v.Level_Min = lo;
    v.Level_Max = hi;
    const float sigma = s.map.Grid.Rho_Sigma;
    // The same bounds in units of sigma: densities from -0.4 to 2.0 with a sigma of 0.5 give -0.8
    // to 4.0. A sigma that is not positive gives 0 rather than a division by zero.
    v.Level_Sigma_Min = sigma > 0.0f ? lo / sigma : 0.0f;
    v.Level_Sigma_Max = sigma > 0.0f ? hi / sigma : 0.0f;
  }
  kit::WDialogLoad(Levels_Dialog);
  kit::WDialogRangeInteger(Level_Count_Field, 1, mv::Max_Levels);
  kit::WDialogPutInteger(Level_Count_Field, v.Level_Count);
  // The increment of the pair shown, from the fields as they read.
  auto put_increment = [] {
    // Ten levels between 0 and 2.5 show an increment of 0.25. With a half-typed number or a count
    // of 0 the old increment stays in its field.
    int count = 0;
    float lo = 0, hi = 0;
    kit::WClearError();
    kit::WDialogGetInteger(Level_Count_Field, count);
    kit::WDialogGetReal(Level_Min_Field, lo);
    kit::WDialogGetReal(Level_Max_Field, hi);
    if (kit::WInfoError() == kit::Err_None && count > 0)
      kit::WDialogPutReal(Level_Increment, std::fabs(hi - lo) / static_cast<float>(count), "(f10.4)");
    // An unreadable field is normal while the user is typing, so its error is cleared rather than
    // left for a later check to find.
    kit::WClearError();
  };
  // Fills the fields from the stored bounds, not by converting what was typed, so bounds typed but
  // not confirmed are lost when the units change.
  auto put_bounds = [&](bool sigma) {
    kit::WDialogPutReal(Level_Min_Field, sigma ? v.Level_Sigma_Min : v.Level_Min, "(f10.4)");
    kit::WDialogPutReal(Level_Max_Field, sigma ? v.Level_Sigma_Max : v.Level_Max, "(f10.4)");
    put_increment();
  };
  kit::WDialogPutRadioButton(v.Sigma_Levels ? Level_Sigma : Level_Density);
  // The units now on screen. Comparing with it keeps a message about the radio already selected
  // from overwriting typed bounds.
  bool shown_sigma = v.Sigma_Levels;
  put_bounds(shown_sigma);
  kit::WDialogFieldState(Level_Increment, kit::Field_Read_Only);
  // Line styles can be edited from here only in the contour mode, View_Mode 1.
  if (v.View_Mode != 1) kit::WDialogFieldState(Level_Style_Button, kit::Field_Disabled);
  // Semi-modeless: the colour and style dialogs open over it, and moving to
  // the other radio shows the stored bounds in its units (the count stays
  // as typed).
  kit::WDialogShow(-1, -1, Level_Density, kit::Semi_Modeless);
  for (bool open = true; open;) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
    if (m.type == kit::Field_Changed) {
      if ((m.value2 == Level_Density || m.value2 == Level_Sigma) &&
          (m.value2 == Level_Sigma) != shown_sigma) {
        shown_sigma = m.value2 == Level_Sigma;
        kit::WDialogPutRadioButton(m.value2);
        put_bounds(shown_sigma);
      } else if (m.value1 == Level_Count_Field || m.value1 == Level_Min_Field ||
                 m.value1 == Level_Max_Field) {
        put_increment();
      }
      continue;
    }
    if (m.type != kit::Push_Button) continue;
    if (m.value1 == Level_Colours_Button || m.value1 == Level_Style_Button) {
      if (m.value1 == Level_Colours_Button)
        Define_Colours();
      else
        Define_Styles();
      // The colour and style dialogs load and unload themselves, so this dialog has to be made the
      // current one again before its fields are next read.
      kit::WDialogSelect(Levels_Dialog);
      continue;
    }
    // Cancel drops only the count, bounds and units; colours and styles changed through the two
    // buttons are already in the view.
    if (m.value1 == 2) break;
    if (m.value1 != 1) continue;
    int count = 0, which = 0;
    float mn = 0, mx = 0;
    kit::WClearError();
    kit::WDialogGetInteger(Level_Count_Field, count);
    kit::WDialogGetRadioButton(Level_Density, which);
    kit::WDialogGetReal(Level_Min_Field, mn);
    kit::WDialogGetReal(Level_Max_Field, mx);
    // An unreadable field is reported and the dialog stays open with the typed text, so the user
    // can correct it.
    if (const std::string error = Fields_Error("Some fields are undefined"); !error.empty()) {
      Error_Box(error);
      continue;
    }
    std::string message;
    // The radio group counts from 1 at Level_Density, so 2 means the bounds are in sigma. Only an
    // accepted set closes the dialog.
    if (mv::Set_Levels(s.map, v, count, mn, mx, which == 2, message))
      open = false;
    else
      Error_Box(message);
  }
  kit::WDialogUnload(Levels_Dialog);
  // Done after Cancel too, since the nested dialogs may have changed colours or styles.
  Redraw();
}

// Asks for the range of layers to add together and which values to sum. Cancel returns the view to
// a single layer.
void Define_Added_Layers() {
  mv::Map_View& v = State().view;
  kit::WDialogLoad(Add_Layers_Dialog);
  kit::WDialogPutReal(Add_From, 0.0, "(f6.4)");
  kit::WDialogPutReal(Add_To, 1.0, "(f6.4)");
  kit::WDialogPutRadioButton(Add_Sum_All);
  float from = 0, to = 0;
  int sum = 1;
  const bool ok = Modal([&] {
    kit::WDialogGetReal(Add_From, from);
    kit::WDialogGetReal(Add_To, to);
    kit::WDialogGetRadioButton(Add_Sum_All, sum);
  });
  kit::WDialogUnload();
  if (!ok) {
    v.Adding_Layers = false;
    v.Interval_Count = 1;
    return;
  }
  // Checked after the dialog has gone, so a bound out of range ends the command with a message and
  // the view's layers stay as they were.
  if (from < -1.0f || from > 1.999f || to < -1.0f || to > 1.999f) {
    Error_Box("The bounds must lie between -1 and 1.999");
    return;
  }
  std::string message;
  if (!mv::Set_Added_Layers(v, from, to, sum, message)) {
    Error_Box(message);
    return;
  }
  Redraw();
}

// Reads three points as text and a radius, and asks mv::Define_Plane for the plane through them.
// The picture is redrawn only when that succeeds.
void Define_Plane() {
  Mapdens_State& s = State();
  mv::Map_View& v = s.view;
  kit::WDialogLoad(Plane_Dialog);
  const int fields[3] = {Plane_P1, Plane_P2, Plane_P3};
  for (int k = 0; k < 3; ++k)
    kit::WDialogPutString(fields[k],
                          vdl::Trimmed(v.Plane_Text[static_cast<std::size_t>(k)], vdl::Trim::Both));
  std::array<std::string, 3> texts;
  float radius = 5.0f;
  const bool ok = Modal([&] {
    for (int k = 0; k < 3; ++k) kit::WDialogGetString(fields[k], texts[static_cast<std::size_t>(k)]);
    kit::WDialogGetReal(Plane_Radius, radius);
  });
  kit::WDialogUnload();
  v.Plane_Theta = v.Plane_Phi = 0.0f;
  if (!ok) return;
  // Each point is three coordinates, read wholly as a dialog's numbers
  // are: a field that holds fewer or more, or a value that is no number, is
  // said and no plane is made of it.
  std::array<mv::Vec3, 3> points{};
  constexpr std::array<std::string_view, 3> Names = {"P1", "P2", "P3"};
  // The first point refused ends the command, so its name is the one reported and no later point
  // is looked at.
  for (std::size_t k = 0; k < 3; ++k) {
    mv::Vec3& p = points[k];
    const std::string refusal = vdl::strings::Text_Values_Refusal(texts[k], {p[0], p[1], p[2]}, Names[k]);
    if (!refusal.empty()) {
      Error_Box(refusal);
      return;
    }
  }
  // The result says why no plane was made; Plane_Message turns it into the text shown.
  const mv::Plane_Result r = mv::Define_Plane(s.map, v, points, radius);
  if (r != mv::Plane_Result::Plane_Defined) {
    Info_Box(mv::Plane_Message(r));
    return;
  }
  Redraw();
}

// The file of an export, chosen by the user: blank when cancelled.
std::string Export_Name(std::string_view ext) {
  // The name offered is built from the code name, so "abcd" with "ps" gives "abcd.ps"; without a
  // code name it is "mapdens.ps".
  const Mapdens_State& s = State();
  std::string name = s.code_name.empty() ? "mapdens." + std::string(ext)
                                         : s.code_name + "." + std::string(ext);
  kit::WSelectFile("Fourier Graphic File|*." + std::string(ext) + "|", kit::Save_Dialog | kit::Asks_Overwrite,
                   name, "Graphics File");
  // A name of blanks alone counts as cancelled, and callers need only test for an empty string.
  if (kit::WInfoCommonDialog() != kit::Common_OK || vdl::Trimmed(name, vdl::Trim::Both).empty()) return "";
  return With_Extension(name, ext);
}

// The view drawn into the file at path (through a temporary beside it):
// false, with the reason, when it cannot be made or completed.
bool Draw_Hardcopy(graphics::File_Kind kind, const std::string& path, std::string& reason) {
  // The main window must be the target before its size is taken, because the hardcopy is drawn at
  // that size.
  graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
  const int w = std::max(graphics::Target_Width(), 1), h = std::max(graphics::Target_Height(), 1);
  // A failure here returns before the palette or the drawing is touched, so there is nothing to
  // put back.
  if (!graphics::Hardcopy_Begin(kind, path, w, h)) {
    reason = "it cannot be made";
    return false;
  }
  // The screen's palette comes back after a hardcopy that exchanged
  // black and white.
  std::array<int, 256> palette{};
  // Saved before Draw_View, which may exchange black and white for the paper.
  for (int k = 0; k < 256; ++k) palette[static_cast<std::size_t>(k)] = graphics::Palette_Colour(k);
  Draw_View(w, h, Swaps_Black_White(State().background));
  // Hardcopy_End completes the file and must follow the drawing; an empty result means failure. It
  // is kept in a flag so that the palette and the screen are restored in both cases.
  const bool written = !graphics::Hardcopy_End().empty();
  for (int k = 0; k < 256; ++k) {
    const int c = palette[static_cast<std::size_t>(k)];
    // A palette entry is packed with red in the lowest byte, then green, then blue.
    graphics::IGrPaletteRGB(k, c & 255, (c >> 8) & 255, (c >> 16) & 255);
  }
  Redraw();
  if (!written) reason = "the file could not be completed";
  return written;
}

// The view into a file of the program's own (a relative name in the
// current folder); one that cannot be made or completed is said in a box,
// an earlier file of its name kept. False then.
bool Hardcopy(graphics::File_Kind kind, const std::string& name) {
  // Made once and used for both the drawing and the message, so the box names the path that was
  // tried.
  const std::string path = kit::Picture_Path(name);
  std::string reason;
  if (Draw_Hardcopy(kind, path, reason)) return true;
  kit::Picture_Not_Written(path, reason);
  return false;
}

const kit::Save_Words Export_Words{.what = "file", .title = "Graphics File", .why = ""};

// The view into the file the user named, by the rule of the saves: a file
// there is replaced only after Yes, a link written through to its target,
// a read-only file refused.
void Export_Hardcopy(graphics::File_Kind kind, const std::string& name) {
  // The drawing callback fills reason and Write_Export fills file. Only the Failed outcome is
  // reported; any other ends without a box.
  std::string reason, file;
  if (kit::Write_Export(
          kit::Picture_Path(graphics::Hardcopy_Path(kind, name)), Export_Words,
          [kind, &reason](const std::string& path) { return Draw_Hardcopy(kind, path, reason); },
          file) == kit::Exported::Failed)
    kit::Picture_Not_Written(file, reason);
}

// Shows the map as a run of redraws, through parallel planes in plane mode or through the layers
// of the viewed axis. Added layers and legends are switched off first.
void Animate() {
  mv::Map_View& v = State().view;
  v.Adding_Layers = false;
  v.Interval_Count = 1;
  v.Legends_On = false;
  if (v.Plane_Mode) {
    const float p = v.Plane_Offset;
    // Gives 21 pictures, from 1.0 below the present offset to 1.0 above it. Each offset is worked
    // out from the saved p, so rounding does not build up and the start is restored exactly.
    for (int k = -10; k <= 10; ++k) {
      v.Plane_Offset = p + 0.1f * static_cast<float>(k);
      Redraw();
    }
    v.Plane_Offset = p;
    return;
  }
  // View_Axis counts from 1 and the grid axes from 0, but not in the same order: 1 is grid axis 2,
  // 2 is axis 0 and 3 is axis 1. Step_Layer uses the same mapping.
  const auto axis = static_cast<std::size_t>(v.View_Axis == 2 ? 0 : (v.View_Axis == 3 ? 1 : 2));
  // Layers count from 1 and there is one more than the divisions: 40 divisions give layers 1 to
  // 41.
  for (int l = 1; l <= State().map.Grid.Grid_Dims[axis] + 1; ++l) {
    v.Layer_Index[axis] = l;
    Redraw();
  }
}

void Step_Layer(int step) {
  Mapdens_State& s = State();
  mv::Map_View& v = s.view;
  v.Adding_Layers = false;
  v.Interval_Count = 1;
  if (v.Plane_Mode) {
    // In plane mode a step moves the plane by 0.1, with no limit on the offset here.
    v.Plane_Offset += 0.1f * static_cast<float>(step);
  } else {
    const auto axis = static_cast<std::size_t>(v.View_Axis == 2 ? 0 : (v.View_Axis == 3 ? 1 : 2));
    // Held to the layers that exist: with 40 divisions a step up from layer 41 stays at 41, and a
    // step down from 1 stays at 1.
    v.Layer_Index[axis] = std::clamp(v.Layer_Index[axis] + step, 1, s.map.Grid.Grid_Dims[axis] + 1);
  }
  Redraw();
}

// Takes a reference to a colour in the state and changes it in place. Confirming the same colour
// again does not mark the settings as changed.
void Choose_Colour(int& colour) {
  int rgb = To_Kit_Colour(colour);
  kit::WSelectColour(rgb);
  if (kit::WInfoCommonDialog() == kit::Common_OK && From_Kit_Colour(rgb) != colour) {
    colour = From_Kit_Colour(rgb);
    State().settings_changed = true;
  }
  Redraw();
}

// The 3D view is offered only while both the pointer and the atoms are off, so this must be called
// after either flag changes.
void Update_3D_Button() {
  const mv::Map_View& v = State().view;
  Enable(Cmd_Contour3D, !v.Pointer_On && !v.Show_Atoms);
}

}  // namespace

// Carries out one menu or toolbar command and returns false only for Cmd_Map_Exit, which ends the
// message loop. Unknown commands are ignored. Run_Map_Window also calls it directly to enter the
// isosurface mode again.
bool Map_Command(int command) {
  Mapdens_State& s = State();
  mv::Map_View& v = s.view;
  switch (command) {
    case Cmd_Contour: Set_Mode(1); break;
    case Cmd_Fill: Set_Mode(2); break;
    case Cmd_Contour3D: Set_Mode(3); break;
    case Cmd_Isosurface:
      // A second choice of the mode would otherwise enter it anew through Enter_Isosurface.
      if (v.View_Mode == 4) break;
      Check_Mode(4);
      for (int c : Iso_Disabled) Enable(c, false);
      kit::WindowOutStatusBar(1, "");
      // A refused link file is only reported; the rest of the switch to isosurface mode goes on
      // regardless.
      if (const std::string refused = mv::Enter_Isosurface(s.map, v, s.code_name + ".enl"); !refused.empty())
        Error_Box("The link file is not used: " + refused);
      kit::WMessageEnable(kit::Mouse_Move, true);
      kit::WMessageEnable(kit::Mouse_Button_Up, true);
      Redraw();
      break;
    case Cmd_Axis:
      // Goes round 1, 2, 3 and back to 1: for 3 the remainder is 0, and adding 1 gives 1.
      v.View_Axis = v.View_Axis % 3 + 1;
      // A new axis starts from a plain single layer, without a plane or added layers and with the
      // summing choice back at all values.
      v.Adding_Layers = v.Plane_Mode = false;
      v.Interval_Count = 1;
      v.Sum_All = true;
      v.Sum_Positive = v.Sum_Negative = false;
      Redraw();
      break;
    case Cmd_Layer_Up: Step_Layer(1); break;
    case Cmd_Layer_Down: Step_Layer(-1); break;
    case Cmd_Animate: Animate(); break;
    case Cmd_Limits: Define_Limits(); break;
    case Cmd_Levels: Define_Levels(); break;
    case Cmd_Add_Layers: Define_Added_Layers(); break;
    case Cmd_Plane: Define_Plane(); break;
    case Cmd_Reset:
      mv::Reset_View(s.map, v);
      // Legends and atoms are disabled in isosurface mode, so their ticks and the 3D item are
      // brought up to date only in the other modes.
      if (v.View_Mode == 4) {
        mv::Reset_Isosurface(s.map, v);
      } else {
        Check(Cmd_Atoms, false);
        Check(Cmd_Legends, false);
        Update_3D_Button();
      }
      Redraw();
      break;
    case Cmd_Legends:
      v.Legends_On = !v.Legends_On;
      Check(Cmd_Legends, v.Legends_On);
      Redraw();
      break;
    case Cmd_Pointer:
      v.Pointer_On = !v.Pointer_On;
      Check(Cmd_Pointer, v.Pointer_On);
      // Turning the pointer off must not silence the mouse in modes 3 and 4, which need it for
      // turning the picture.
      kit::WMessageEnable(kit::Mouse_Move, v.Pointer_On || v.View_Mode >= 3);
      kit::WMessageEnable(kit::Mouse_Button_Up, v.Pointer_On || v.View_Mode >= 3);
      kit::WCursorShape(v.Pointer_On ? kit::Cursor_Cross : kit::Cursor_Arrow);
      Update_3D_Button();
      break;
    case Cmd_Atoms:
      v.Show_Atoms = !v.Show_Atoms;
      if (v.Show_Atoms) {
        kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 2, "Do you want plot also Peaks? ",
                         "Showing Peaks");
        // Asked each time the atoms are switched on; switching them off leaves the last answer in
        // place.
        v.Show_Peaks = kit::WInfoDialog(kit::Dialog_Last_Answer) == kit::Answer_Yes;
      }
      Check(Cmd_Atoms, v.Show_Atoms);
      Update_3D_Button();
      Redraw();
      break;
    case Cmd_Background: Choose_Colour(s.background); break;
    case Cmd_Foreground: Choose_Colour(s.foreground); break;
    case Cmd_PostScript:
      if (const std::string name = Export_Name("ps"); !name.empty())
        Export_Hardcopy(graphics::File_Kind::PostScript, name);
      break;
    case Cmd_Metafile:
      if (const std::string name = Export_Name("svg"); !name.empty())
        Export_Hardcopy(graphics::File_Kind::Svg, name);
      break;
    case Cmd_Print: {
      // Printing goes through the print queue as PDF; the file is kept
      // beside the map for a look afterwards.
      const std::string name = (s.code_name.empty() ? std::string("mapdens") : s.code_name) + "_print.pdf";
      // The file is sent to the queue only if it was completed; otherwise Hardcopy has already
      // told the user, and no second box appears.
      if (Hardcopy(graphics::File_Kind::Pdf, name) && !graphics::Print_Pdf(name))
        Error_Box("The print queue refused " + name);
      break;
    }
    case Cmd_Ascii:
      if (const std::string name = Export_Name("asc"); !name.empty()) {
        s.ascii_file = name;
        // Write_Ascii_View may give its own reason in message; if it gives none, the box names the
        // file instead.
        std::string message, file;
        if (kit::Write_Export(
                name, Export_Words,
                [&](const std::string& path) { return mv::Write_Ascii_View(s.map, v, path, message); },
                file) == kit::Exported::Failed)
          Error_Box(message.empty() ? "The file " + file + " could not be written" : message);
      }
      break;
    case Cmd_Map_Exit: return false;
    default: break;
  }
  return true;
}

// Opens the window on the loaded map, brings the menu into line with the view kept in the state,
// runs the messages until exit or close, then saves a requested picture and frees the bitmap.
void Run_Map_Window() {
  Mapdens_State& s = State();
  if (!s.map_loaded) return;
  kit::WindowOpen("Mapdens Program: " + vdl::Padded(s.map.Title, 80), Window_Width, Window_Height, Map_Menu);
  kit::WindowToolbar(2, Map_Settings_Toolbar);
  Enable(Cmd_Perspective, false);
  // Each opening starts with white on black; colours chosen in an earlier window are not kept.
  s.background = 0;
  s.foreground = 0xFFFFFF;
  Check_Mode(s.view.View_Mode);
  Check(Cmd_Legends, s.view.Legends_On);
  Check(Cmd_Atoms, s.view.Show_Atoms);
  Check(Cmd_Pointer, s.view.Pointer_On);
  Update_3D_Button();
  // The pointer and the turning of the 3D view, kept from the last opening.
  kit::WMessageEnable(kit::Mouse_Move, s.view.Pointer_On || s.view.View_Mode == 3);
  kit::WMessageEnable(kit::Mouse_Button_Up, s.view.Pointer_On || s.view.View_Mode == 3);
  Enable(Cmd_Pointer, s.view.View_Mode != 3);
  if (s.view.Pointer_On) kit::WCursorShape(kit::Cursor_Cross);
  if (s.view.View_Mode == 4) {
    // Cmd_Isosurface does nothing when the mode is already 4, so the mode is set to 1 first to
    // make the command disable its items and enter the mode in full.
    s.view.View_Mode = 1;
    Map_Command(Cmd_Isosurface);
  }
  Redraw();
  for (bool running = true; running;) {
    const kit::Message m = kit::WMessage();
    switch (m.type) {
      case kit::Menu_Select: running = Map_Command(m.value1); break;
      case kit::Mouse_Button_Down: {
        double x = 0, y = 0;
        graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
        graphics::IGrUnitsFromPixels(m.x, m.y, &x, &y);
        s.view.Mouse_Button = m.value1;
        s.view.Mouse_Last_X = static_cast<float>(m.x);
        s.view.Mouse_Last_Y = static_cast<float>(m.y);
        break;
      }
      // 0 stands for no button held, which stops the turning in the 3D mode.
      case kit::Mouse_Button_Up: s.view.Mouse_Button = 0; break;
      case kit::Mouse_Move: {
        mv::Map_View& v = s.view;
        if (v.View_Mode == 4) {
          // Pixels down the window are y up the picture.
          const float width = static_cast<float>(std::max(graphics::Target_Width(), 1));
          // View units per pixel: a span of 2.0 over 800 pixels gives 0.0025. The horizontal scale
          // is used for both directions, so a movement counts the same either way.
          const float scale = (v.Plot_X_Max - v.Plot_X_Min) / width;
          if (mv::Track_Iso_Pointer(v, static_cast<float>(m.x) * scale, -static_cast<float>(m.y) * scale))
            Redraw();
          // Stored after the call, so that Track_Iso_Pointer still finds the previous position in
          // the view.
          v.Mouse_Last_X = static_cast<float>(m.x) * scale;
          v.Mouse_Last_Y = -static_cast<float>(m.y) * scale;
        } else if (v.View_Mode == 3) {
          // The differences have to be taken before the last position is overwritten below.
          const float dx = static_cast<float>(m.x) - v.Mouse_Last_X,
                      dy = static_cast<float>(m.y) - v.Mouse_Last_Y;
          v.Mouse_Last_X = static_cast<float>(m.x);
          v.Mouse_Last_Y = static_cast<float>(m.y);
          if (v.Mouse_Button == 1) {
            // Each move message turns by one degree, by the sign of dx and not its size. fmod
            // keeps the angle within a full turn but also keeps its sign, so negative azimuths
            // occur.
            v.View_Azimuth = std::fmod(v.View_Azimuth + (dx > 0 ? 1.0f : -1.0f), 360.0f);
            // Changes by 0.75 a message and is held between 0 and 45: from 44.5 the next step up
            // gives 45, not 45.25.
            v.View_Elevation = dy > 0 ? std::min(v.View_Elevation + 0.75f, 45.0f)
                                      : std::max(v.View_Elevation - 0.75f, 0.0f);
            Redraw();
          }
        } else if (v.Pointer_On) {
          double gx = 0, gy = 0, px = 0, py = 0;
          // Two steps are needed: window pixels to graphics units, then those to the units of the
          // plot, in which Pointer_Status expects the position.
          graphics::IGrUnitsFromPixels(m.x, m.y, &gx, &gy);
          graphics::IPgUnitsFromGrUnits(gx, gy, &px, &py);
          const std::string text = mv::Pointer_Status(s.map, v, static_cast<float>(px),
                                                      static_cast<float>(py));
          // When there is nothing to say about the position, the status bar shows the section
          // instead.
          kit::WindowOutStatusBar(1, text.empty() ? mv::Section_Status(s.map, v) : text);
        }
        break;
      }
      case kit::Expose:
      case kit::Resize: Redraw(); break;
      case kit::Close_Request:
        // Closing the main window ends the loop, while closing the view window only removes that
        // child; its number becomes -1 so that it no longer matches a window.
        if (m.window == kit::Main_Window) {
          running = false;
        } else if (m.window == s.view_window) {
          kit::WindowCloseChild(s.view_window);
          s.view_window = -1;
        }
        break;
      default: break;
    }
  }
  // A picture asked for outside a script is taken with Save_View_Picture. A scripted one is saved
  // from the bitmap, and only if there is one. The outcome goes into grab_saved or grab_failed.
  if (!s.grab.empty() && !s.grab_scripted) {
    kit::qt::View_Start start;
    start.grab = s.grab;
    (kit::qt::Save_View_Picture(start, s.grab) ? s.grab_saved : s.grab_failed) = true;
  } else if (!s.grab.empty() && s.bitmap > 0) {
    graphics::IGrSelect(graphics::Target_Bitmap, s.bitmap);
    // A picture with other names (hard links) is written to all of them.
    std::string why, kept_at;
    const bool saved = kit::Write_Keeping_Names(
                           s.grab, [](const std::string& path) { return graphics::IGrSaveImage(path); }, why,
                           kept_at) == kit::Names_Kept::Written;
    (saved ? s.grab_saved : s.grab_failed) = true;
    // Drawing goes back to the window before the bitmap is destroyed below, so the target is not a
    // bitmap that is gone.
    graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
  }
  if (s.bitmap > 0) graphics::WBitmapDestroy(s.bitmap);
  // 0 marks that there is no bitmap, so a later run does not save or destroy it a second time.
  s.bitmap = 0;
  // The cross of the pointer must not outlast the window; Pointer_On itself is kept, and the next
  // opening sets the cross again.
  kit::WCursorShape(kit::Cursor_Arrow);
}

}  // namespace mapdens::gui
