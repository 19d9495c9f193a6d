// The main program of the plotter and its root window.
#include "plotter/window/window.hpp"

#include "plotter/window/internal.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/saves.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "plotter/charts/window.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/multi.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/files/gui/gui.hpp"
#include "plotter/files/openers.hpp"
#include "plotter/files/patterns.hpp"
#include "plotter/hklgen/hklgen.hpp"
#include "plotter/launch/launches.hpp"
#include "plotter/launch/programs.hpp"
#include "plotter/operations/combine.hpp"
#include "plotter/operations/display.hpp"
#include "plotter/operations/operations.hpp"
#include "plotter/operations/preferences_dialog.hpp"
#include "plotter/operations/scaling.hpp"
#include "plotter/operations/smoothing.hpp"
#include "plotter/peaks/edit.hpp"
#include "plotter/profiles/profiles.hpp"
#include "plotter/window/peak_commands.hpp"
#include "plotter/window/pointed.hpp"
#include "plotter/window/quickview.hpp"
#include "plotter/xspace/conversions.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/values.hpp"

namespace plotter::window {

namespace en = plotter::engine;
namespace gr = graphics;

// The internal header shares this box with the drag code in detail, so errors look alike there and
// in the commands below. It reports and returns, and the caller decides what happens to the plot.
void detail::Error_Box(const std::string& text) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, text, "Error Message");
}

namespace {

constexpr int Cmd_Hkl_Gen = 40154;

// Filled by Start_Up before the saved directories are read, because the working folder can change
// from then on. A relative file name from the command line is resolved against this value.
std::string startup_directory;

// The left-button drag of a zoom: its start and last point in pixels.
struct Drag {
  // Set by a button press and cleared at its release. The contour, 3D and 2D handlers share this
  // one drag. The last point must be exactly where the band was last drawn, since the band is
  // erased by drawing it there again.
  bool on = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
} drag;

using detail::Error_Box;

// An argument that is one integer as written, or the fallback.
int Integer_Or(const std::string& text, int fallback) {
  // The whole fallback mechanism is the reader's result: "800" gives 800, while text that does not
  // read as one integer leaves the fallback, so a mistyped window size falls back to the
  // preferences.
  std::int32_t v = 0;
  return vdl::strings::Read_One_Value(text, v) ? v : fallback;
}

// Opens the file named on the command line by its extension: "" when it
// was read, otherwise why not (the box shown).
std::string Open_By_Extension(const std::string& file) {
  // The kind of the file is its extension, of its last component only: a
  // dot in a folder name gives none.
  const std::string extension = vdl::strings::Split_File_Name(file).extension;
  // The dot is dropped and at most six characters are kept, so "run.XRDML" gives "XRDML", lowered
  // on the next line. An empty extension is tested first because substr(1) on an empty string
  // would throw.
  std::string ext = extension.empty() ? "" : vdl::Trimmed(extension.substr(1, 6), vdl::Trim::Both);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold in accented names.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool profile = ext == "prf" || ext == "xrf";
  const bool pattern = ext == "dat" || ext == "xys" || ext == "xy" || ext == "uxd" || ext == "xrdml" ||
                       ext == "csv" || ext == "xye" || ext == "udf" || ext == "jcp" || ext == "gsa" ||
                       ext == "gss" || ext == "bac" || ext == "sub" || ext == "sim" || ext == "gr";
  // An unknown extension stops here, before a reader is called or the plot is touched. The
  // returned reason names the file because it also goes to the standard error, while the box shows
  // the bare reason.
  if (!profile && !pattern) {
    const std::string why = "ERROR: Unkown Data File format";
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, why, "Spectrel-2006");
    return why + ": " + file;
  }
  (void)files::Last_Read_Error(true);
  // The error text was fetched and dropped just before this, so that what is fetched after the
  // remake belongs to this file and not to an earlier read.
  if (profile)
    files::Open_Prf_File(file);
  else
    files::Open_Pattern_Files(file);
  en::Plot_ReMake();
  // The readers' boxes do not all name the file: the reason said on the
  // standard error does.
  const std::string why = files::Last_Read_Error(true);
  // The name is put in front only when the reason lacks it: "bad header" becomes "run.dat: bad
  // header", and a reason that already holds the name stays as it is. An empty reason stays empty,
  // which the caller takes as success.
  return why.empty() || why.find(file) != std::string::npos ? why : file + ": " + why;
}

// Toolbar buttons that have no action: greyed from the start.
constexpr int Idle_Buttons[] = {40112, 40143, 40153};

void Open_Prf_Command() {
  std::string name;
  kit::WSelectFile("Profile files (*.prf)|*.prf;*.xrf|All files|*.*|", kit::Load_Dialog | kit::Dir_Change,
                   name, "Open Rietveld/Profile file");
  // Cancelling, or confirming a blank name, leaves before the mode and the plot are touched. The
  // raw data command differs here: it remakes the plot even after a cancel.
  if (kit::WInfoCommonDialog() != kit::Common_OK || vdl::Used(name).empty()) return;
  files::Open_Prf_File(name);
  // The list changed: back to the modes the remake chooses from.
  if (!en::In_Mode(en::Mode_None) && !en::In_Mode(en::Mode_Single) && !en::In_Mode(en::Mode_Multi))
    en::Set_Mode_Single();
  en::Plot_ReMake();
}

// The list changed: back to the modes the remake chooses from.
void Remake_After_Load() {
  // The no-plot, single and multi modes are kept. From another mode, such as contour, 3D or
  // calculation, the view drops to single before the remake.
  if (!en::In_Mode(en::Mode_None) && !en::In_Mode(en::Mode_Single) && !en::In_Mode(en::Mode_Multi))
    en::Set_Mode_Single();
  en::Plot_ReMake();
}

void Open_Raw_Command() {
  std::string name;
  // Both extensions go in twice: once in the label the user reads, once in the pattern list after
  // the bar that does the filtering.
  const std::string filter = "ORX raw data (*" + std::string(files::Raw_Extension_70) + ";*" +
                             std::string(files::Raw_Extension_20) + ")|*" +
                             std::string(files::Raw_Extension_70) + ";*" +
                             std::string(files::Raw_Extension_20) + "|All files|*.*|";
  kit::WSelectFile(filter, kit::Load_Dialog, name, "Select RawData file to open");
  if (kit::WInfoCommonDialog() == kit::Common_OK && !vdl::Used(name).empty()) files::Open_Raw_ORX_File(name);
  Remake_After_Load();
}

// The X-space menu: its targets by command.
bool Xspace_Command(int command) {
  // The result tells whether the command belongs to this menu, not whether the conversion worked.
  // A failed conversion still returns true, so Menu_Command does not offer the command to later
  // groups.
  static const std::pair<int, const char*> targets[] = {
      {40042, "2theta"}, {40043, "TOF"}, {40017, "d-space"}, {40089, "q-space"}, {40081, "s-space"}};
  for (const auto& [id, target] : targets)
    if (command == id) {
      // The points of a calculation sub-mode stand in the old x space:
      // the sub-mode is left first.
      Leave_Calculation();
      std::string message;
      // A refusal shows its reason, fitted to 500 characters, and the plot is remade in both
      // cases, because leaving the calculation sub-mode may already have changed what is shown.
      if (!xspace::Convert_Xspace(target, message)) Error_Box(vdl::Fit(message, 500));
      en::Plot_ReMake();
      return true;
    }
  if (command == 40087) {
    xspace::Change_Wavelength();
    return true;
  }
  if (command == 40088) {
    xspace::Change_Dtt1_Dtt2();
    return true;
  }
  return false;
}

// The calculation sub-mode counts as a 2D plot. The contour and 3D modes do not, so the navigation
// buttons change nothing there, and Mouse has sent them to their own handlers before it asks.
bool Plot_Shown() {
  return en::In_Mode(en::Mode_Single) || en::In_Mode(en::Mode_Multi) || en::In_Mode(en::Mode_Calculation);
}

// The toolbar's view navigation: the window limits moved, widened or
// narrowed (in single precision), then redrawn. The moves are greyed where
// no 2D plot is shown, and change nothing there.
bool Navigation_Command(int command) {
  en::Plot_State& s = en::State();
  if (command == 40105 || command == 40113) {
    // Shifting the profiles by dragging on or off.
    const bool on = command == 40105;
    // Turning the mode on greys 40105 and enables 40113, and turning it off does the reverse, so
    // one of the two can be chosen at a time. The value 1 in move_mode makes Mouse pass its
    // messages to Drag_Plot, and 0 gives the zoom back.
    kit::WCursorShape(on ? kit::Cursor_Cross : kit::Cursor_Arrow);
    kit::WMenuSetState(40113, kit::Item_Enabled, on ? 1 : 0);
    kit::WMenuSetState(40105, kit::Item_Enabled, on ? 0 : 1);
    s.move_mode = on ? 1 : 0;
    return true;
  }
  constexpr int Moves[] = {40106, 40109, 40133, 40116, 40118, 40119, 40136, 40137};
  if (std::find(std::begin(Moves), std::end(Moves), command) == std::end(Moves)) return false;
  // The command is claimed although nothing moves, so it is not offered to the tests that follow
  // in Menu_Command.
  if (!Plot_Shown()) return true;
  // The size is taken before the limits change, so both ends move by the same step. With x from 10
  // to 110 the width is 100: 40106 gives 0 to 100, 40136 widens to 5 to 115, and 40137 narrows to
  // 15 to 105.
  const float width = s.plot_xmax - s.plot_xmin, height = s.plot_ymax - s.plot_ymin;
  const float step_x = 0.1f * width, step_y = 0.05f * height, step_zoom = 0.05f * width;
  switch (command) {
    case 40106: s.plot_xmin -= step_x, s.plot_xmax -= step_x; break;
    case 40109: s.plot_xmin += step_x, s.plot_xmax += step_x; break;
    case 40133: s.plot_xmax = s.data_xmin + width, s.plot_xmin = s.data_xmin; break;
    // The lower limit must move first, because its shift is measured from the old upper limit.
    // With a window of 10 to 30 and data ending at 100, it becomes 10 + 70 = 80, then the upper
    // one becomes 100. In the other order the shift would be zero.
    case 40116: s.plot_xmin += s.data_xmax - s.plot_xmax, s.plot_xmax = s.data_xmax; break;
    case 40118: s.plot_ymin -= step_y, s.plot_ymax -= step_y; break;
    case 40119: s.plot_ymin += step_y, s.plot_ymax += step_y; break;
    case 40136: s.plot_xmin -= step_zoom, s.plot_xmax += step_zoom; break;
    default: s.plot_xmin += step_zoom, s.plot_xmax -= step_zoom; break;
  }
  Forget_Pointed();
  en::Plot_Refresh();
  return true;
}

// Help > About: the program's name and its version and date.
void About_Box() {
  const en::Configuration& c = en::Config();
  // Cuts or pads a text to exactly 30 characters. In string 1231 the date therefore starts at
  // character 31, however long the version is.
  auto field = [](const std::string& text) {
    std::string t = text.substr(0, std::min<std::size_t>(text.size(), 30));
    return t + std::string(30 - t.size(), ' ');
  };
  kit::WDialogLoad(en::Dialog_About);
  kit::WDialogPutString(1230, field(c.program_name));
  kit::WDialogPutString(1231, field(c.program_version) + field(c.program_date));
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  kit::WDialogUnload(en::Dialog_About);
}

void Print_Plot() {
  std::string name = "filename.ps";
  kit::WSelectFile("PostScript (*.ps)|*.ps|", kit::Save_Dialog | kit::Asks_Overwrite, name, "Print to file");
  // A cancelled dialog ends silently, whereas a confirmed but blank name is reported as an error.
  if (kit::WInfoCommonDialog() != kit::Common_OK) return;
  if (vdl::Used(name).empty()) {
    Error_Box("Incorrect Filename");
    return;
  }
  // By the rule of the saves: asked before a file is replaced, a link
  // written through, a read-only file refused.
  std::string file;
  // Write_Export decides whether the file may be written and calls the lambda with the path to
  // write to. It also fills in the file name that the failure message shows. A declined
  // replacement needs no message, as the user has just made that choice.
  switch (kit::Write_Export(
      name, {.what = "PostScript file", .title = "Print to file", .why = ""},
      [](const std::string& path) { return en::Export_Plot_To(en::Export_Format::PostScript, path); },
      file)) {
    case kit::Exported::Written: en::Say_Saved(name); break;
    case kit::Exported::Failed:
      Error_Box("The PostScript file " + file + " could not be written; a file of that name is kept");
      break;
    case kit::Exported::Declined: break;
  }
}

// "Copy profile": profile 1 appended as "<copy>" of kind "COPY"; a full
// list takes none.
void Copy_First_Profile() {
  profiles::Plot_Profile_List& list = profiles::List();
  if (list.nperfiles < 1) return;
  // The list counts from 1, so the copy would take slot nperfiles + 1, which must not pass
  // Max_Profiles. The test comes before anything is written, so a refused copy leaves the list as
  // it was.
  if (list.nperfiles + 1 > profiles::Max_Profiles) {
    Error_Box("ERROR: the list holds " + std::to_string(profiles::Max_Profiles) +
              " profiles, no copy can be added");
    return;
  }
  const auto n = static_cast<std::size_t>(list.nperfiles + 1);
  // The new slot is cleared before the copy, so that nothing it held earlier can show through
  // beside the copied values.
  profiles::Clear_Profile(list.profiles[n]);
  profiles::Clear_Profile_File(list.files[n]);
  profiles::Copy_Profile(list.profiles[1], list.profiles[n]);
  profiles::Copy_Profile_File(list.files[1], list.files[n]);
  list.profiles[n].title =
      ("Copy of " + vdl::Trimmed(list.files[1].file_name, vdl::Trim::Both)).substr(0, 180);
  list.files[n].file_name = "<copy>";
  std::string& kind = list.files[n].kind;
  // The first ten characters of the kind are a fixed field: "COPY" with six blanks replaces them,
  // and what follows from the eleventh character on is kept. A kind of ten characters or fewer
  // becomes just the padded word.
  kind = "COPY      " + (kind.size() > 10 ? kind.substr(10) : std::string());
  // The count is raised last, when the slot is complete, and before the remake, which could not
  // see the new profile otherwise.
  list.nperfiles = static_cast<int>(n);
  en::Plot_ReMake();
}

// The view angles of the 3D views in status fields 3 and 4.
void View_Angles_Status() {
  const en::Plot_State& s = en::State();
  // The format is a Fortran one, eight characters wide with two decimals, so 22 appears as "22.00"
  // after three blanks and the text keeps its width while the view turns.
  kit::WindowOutStatusBar(3, " Rotation : " + records::Formatted_Text("(f8.2)", {s.view_rotation}));
  kit::WindowOutStatusBar(4, " Elevation : " + records::Formatted_Text("(f8.2)", {s.view_elevation}));
}

// The commands of the File menu and the quick view: opening, saving,
// printing and resetting (Exit is the caller's).
bool File_Command(int command) {
  // True means the command was one of these, even if the user cancelled it or it failed. False
  // sends Menu_Command on to the next group.
  switch (command) {
    case Cmd_Hkl_Gen: hklgen::Open_HklGen(); return true;
    case en::Cmd_Open_Prf: Open_Prf_Command(); return true;
    case en::Cmd_Open_Pattern:
      files::Open_Pattern_Files("");
      Remake_After_Load();
      return true;
    case en::Cmd_Open_Buffer:
      files::Load_Buffer_File("");
      Remake_After_Load();
      return true;
    case en::Cmd_Open_Raw: Open_Raw_Command(); return true;
    case en::Cmd_Open_Numor_File:
      files::Open_Numor_File("");
      Remake_After_Load();
      return true;
    case en::Cmd_Open_Numors:
      files::Open_Instrument_Numors();
      Remake_After_Load();
      return true;
    case en::Cmd_View_Numor_Header: files::View_Numor_Header(""); return true;
    case Cmd_Quick_View: Open_QuickView_Window(); return true;
    case 40037:
      operations::Delete_Profiles();
      en::Plot_ReMake();
      return true;
    case 40025:
      operations::Sort_Profiles();
      en::Plot_Refresh();
      return true;
    // These commands arrive from the main window's menu, so a message carrying the quick view's
    // window is built for its handler. In that way the menu and the quick view's own messages
    // share one path.
    case Cmd_Qv_Folder:
    case Cmd_Qv_Previous:
    case Cmd_Qv_Next:
    case Cmd_Qv_To_Main:
    case Cmd_Qv_Close:
      // The quick view's commands, when its window is open.
      Handle_QuickView(kit::Message{kit::Menu_Select, command, 0, 0, 0, 0, Quick_View().window});
      return true;
    case en::Cmd_Save_Buffer: files::Write_Buffer_File(); return true;
    case en::Cmd_Save_Dat: files::Write_Dat_File(); return true;
    case en::Cmd_Save_Xys: files::Write_Xys_File(); return true;
    case en::Cmd_Save_Graphic: en::Export_Plot_Graphics(); return true;
    case en::Cmd_Print: Print_Plot(); return true;
    // The profiles are removed and the menu reset before the start screen is drawn, so that
    // neither still reflects the old list.
    case en::Cmd_Reset:
      en::Delete_All_Profiles();
      en::Reset_Menu_State();
      en::Plot_Start_Screen();
      return true;
    default: return false;
  }
}

// The views of the loaded profiles: all in one, in 3D, as contours or a
// surface of the series, and moving the plot with the mouse.
bool View_Command(int command) {
  en::Plot_State& s = en::State();
  switch (command) {
    case 40027:
      en::Set_Mode_Multi();
      en::Plot_Graph2d(profiles::List().nperfiles, s.plot_xmin, s.plot_xmax, s.plot_ymin, s.plot_ymax);
      return true;
    case 40028:
      en::Set_Mode_Graph3D();
      s.view_rotation = 0, s.view_elevation = 22;
      // The x limits are those of the current zoom, but the height is that of the data, so a zoom
      // in y does not cut the 3D view.
      en::Plot_Graph3D(profiles::List().nperfiles, s.plot_xmin, s.plot_xmax, s.data_ymin, s.data_ymax,
                       s.view_rotation, s.view_elevation);
      View_Angles_Status();
      return true;
    case 40031:
    case 40125: {
      // The views of the series need their grid; a refused one keeps the
      // mode.
      const bool contour = command == 40031;
      std::string message;
      // The grid is built before the mode is set, so a refusal leaves the current view usable. The
      // contour keeps its chosen range of patterns, while the surface takes them from 1 to the
      // last profile.
      if (!en::Set_Multi_Grid(s.plot_xmin, s.plot_xmax, contour ? s.first_pattern : 1,
                              contour ? s.last_pattern : profiles::List().nperfiles, message)) {
        Error_Box("ERROR: " + message);
        return true;
      }
      if (contour) {
        en::Set_Mode_Graph2DContour();
        en::Plot_Graph2DContour(s.plot_xmin, s.plot_xmax, s.first_pattern, s.last_pattern);
      } else {
        en::Set_Mode_Graph3DSurf();
        s.view_rotation = 0, s.view_elevation = 22;
        en::Plot_Graph3DSurf(s.view_rotation, s.view_elevation);
        View_Angles_Status();
      }
      return true;
    }
    case 40110:
      // From now on Mouse sends the 2D plot's messages to Select_Excluded_Band instead of the
      // zoom. The menu item is greyed so that it cannot be chosen again while the selection is
      // under way.
      s.move_mode = 2;
      kit::WMenuSetState(40110, kit::Item_Enabled, 0);
      return true;
    default: return false;
  }
}

// The operations on the profiles: excluded regions, sums and differences,
// alignment and scaling, shifts, normalisation, smoothing, a copy.
bool Profile_Command(int command) {
  en::Plot_State& s = en::State();
  switch (command) {
    case 40151: {
      std::string message;
      if (!operations::Insert_Excluded_Region(0, 0, message)) {
        // The exact word "Cancelled" is how an operation reports that the user gave up, so it gets
        // no box. Another text is a real reason and is shown.
        if (message != "Cancelled") Error_Box(message);
      } else if (en::Preferences().prf.ignore_excluded_at_sides) {
        en::Plot_ReMake();
      } else {
        en::Plot_Refresh();
      }
      return true;
    }
    case 40034:
      operations::Admin_Excluded_Regions();
      en::Plot_ReMake();
      return true;
    case 40100:
    case 40123:
    case 40163:
    case 40162:
    case 40101: {
      // A failure shows its reason unless cancelled; a sum is remade, the
      // others redrawn.
      std::string message;
      bool done = false;
      // The sum and the average run through one operation, and the flag is true for the average,
      // 40123.
      if (command == 40100 || command == 40123)
        done = operations::Sum_Average_Profiles(command == 40123, message);
      else if (command == 40163)
        done = operations::Apply_Efficiency_Correction(message);
      else if (command == 40162)
        done = operations::Multiply_Shift_Profiles(message);
      else
        done = operations::Subtract_Profiles(message);
      // The trailing blanks are trimmed before the comparison, because a padded "Cancelled" would
      // otherwise appear as an error.
      if (!done && vdl::Trimmed(message, vdl::Trim::Trailing) != "Cancelled") Error_Box(message);
      // A sum or a difference is remade when made; an average is redrawn
      // whatever came of it, the others when they changed something.
      if (command == 40123)
        en::Plot_Refresh();
      else if (done && (command == 40100 || command == 40101))
        en::Plot_ReMake();
      else if (done)
        en::Plot_Refresh();
      return true;
    }
    case 40149:
    case 40124:
    case 40115: {
      // With the manual box the mouse does the job: align, scale Y or X.
      std::string message;
      // Set by the operation when the user wants to do the job with the mouse. Success then means
      // that the manual way was chosen, and the actual change follows in the drag handlers.
      bool manual = false;
      const bool done = command == 40149   ? operations::Offset_Align_Profiles(manual, message)
                        : command == 40124 ? operations::Scale_X_Profiles(manual, message)
                                           : operations::Scale_Y_Profiles(manual, message);
      if (!done) {
        if (message != "Cancelled") Error_Box(message);
      } else if (manual) {
        // These numbers must match the switch in Mouse: 3 goes to Offset_With_Mouse, 4 to scaling
        // in Y and 5 to scaling in X. Command 40124, for example, gives 5.
        s.move_mode = command == 40149 ? 3 : command == 40115 ? 4 : 5;
        if (command != 40149)
          kit::WindowOutStatusBar(
              1, std::string("Select pivot reference point to scaling ") + (command == 40115 ? "Y" : "X"));
      }
      en::Plot_Refresh();
      return true;
    }
    case 40141:
    case 40026:
    case 40036: {
      std::string message;
      // The three differ in what follows success: shifting and normalising remake the plot, while
      // new focus limits just redraw it. After a failure or a cancel the plot is left alone.
      const bool done = command == 40141   ? operations::Shift_Profiles(message)
                        : command == 40026 ? operations::Normalize_Profiles(message)
                                           : operations::Set_Focus_Limits(message);
      if (!done) {
        if (message != "Cancelled") Error_Box(message);
      } else if (command == 40036) {
        en::Plot_Refresh();
      } else {
        en::Plot_ReMake();
      }
      return true;
    }
    case 40023:
      operations::Show_Profile_Config();
      en::Plot_Refresh();
      return true;
    case 40158:
      operations::Play_Profiles();
      en::Plot_Refresh();
      return true;
    case 40102: Copy_First_Profile(); return true;
    case 40020:
    case 40090:
      command == 40020 ? operations::Smooth_Fourier() : operations::Smooth_Polynomial();
      // With several profiles loaded the view goes to multi, so that the smoothed ones can be
      // compared with the rest. This does not depend on what the smoothing did, as its result is
      // not looked at here.
      if (profiles::List().nperfiles > 1) en::Set_Mode_Multi();
      en::Plot_Refresh();
      return true;
    default: return false;
  }
}

// The spectral lines of the X-ray tubes: on or off, each line shown or
// hidden, their wavelengths.
bool Spectral_Lines_Command(int command) {
  en::Plot_State& s = en::State();
  switch (command) {
    case 40220:
    case 40221: {
      const bool on = command == 40220;
      s.spectral_lines_on = on;
      kit::WMenuSetState(40220, kit::Item_Enabled, on ? 0 : 1);
      kit::WMenuSetState(40221, kit::Item_Enabled, on ? 1 : 0);
      // The four line items follow the main switch. Turning it off also removes their ticks, so
      // the lines start hidden when it is turned on again.
      for (int item = 40216; item <= 40219; ++item) {
        if (!on) kit::WMenuSetState(item, kit::Item_Checked, 0);
        kit::WMenuSetState(item, kit::Item_Enabled, on ? 1 : 0);
      }
      // The flags are cleared together with the ticks. The toggle below reads the tick and writes
      // the flag, so the two have to agree.
      if (!on) s.line_shown.fill(false);
      const auto& c = profiles::List().profiles[1].instr_const;
      // The wavelengths are taken from the first profile, and a value below 0.1 in one of the
      // three tested places counts as not set. The user is then asked for them at once, since the
      // lines cannot be placed without them.
      if (on && (c[0] < 0.1f || c[1] < 0.1f || c[3] < 0.1f)) operations::Set_Spectral_Wavelengths();
      return true;
    }
    case 40216:
    case 40217:
    case 40218:
    case 40219: {
      // The tick in the menu is the state that gets flipped: an unticked line becomes shown, a
      // ticked one hidden. The flag's index is the distance from the first item, so 40218 sets
      // entry 2.
      const bool shown = kit::WMenuGetState(command, kit::Item_Checked) == 0;
      kit::WMenuSetState(command, kit::Item_Checked, shown ? 1 : 0);
      s.line_shown[static_cast<std::size_t>(command - 40216)] = shown;
      return true;
    }
    case 40222: operations::Set_Spectral_Wavelengths(); return true;
    default: return false;
  }
}

bool Menu_Command(int command) {
  // This is the one way to return false, which travels through Handle_Root to Main and ends the
  // message loop. Unknown commands must therefore return true.
  if (command == en::Cmd_Exit) return false;
  if (File_Command(command) || View_Command(command) || Profile_Command(command) ||
      Spectral_Lines_Command(command))
    return true;
  en::Plot_State& s = en::State();
  switch (command) {
    case 40033: operations::Edit_Preferences(); return true;
    case 40140: return true;  // greyed, no action
    case en::Cmd_Focus:
      en::Focus_Y_Range();
      Forget_Pointed();
      en::Plot_Refresh();
      return true;
    case en::Cmd_Centre_Target:
      s.centre_cross = !s.centre_cross;
      kit::WMenuSetState(en::Cmd_Centre_Target, kit::Item_Checked, s.centre_cross ? 1 : 0);
      en::Plot_Refresh();
      return true;
    default: break;
  }
  // The groups are asked in turn and the first that claims the command ends the search, so a
  // number used by two of them would reach the earlier one alone.
  if (launch::Launch_Command(command)) return true;
  if (charts::Generic_Graphs_Command(command)) return true;
  if (Peak_Command(command)) return true;
  if (Xspace_Command(command)) return true;
  if (Navigation_Command(command)) return true;
  if (command == en::Cmd_About) {
    About_Box();
    return true;
  }
  // The position of the command among the five recent items is also the index of the file in the
  // configuration, so the two lists must keep the same order.
  for (int k = 0; k < 5; ++k)
    if (command == en::Cmd_Recent[k]) {
      files::Open_Recent_File(en::Config().recent_files[static_cast<std::size_t>(k)]);
      if (!en::In_Mode(en::Mode_None) && !en::In_Mode(en::Mode_Single) && !en::In_Mode(en::Mode_Multi))
        en::Set_Mode_Single();
      en::Plot_ReMake();
      return true;
    }
  // The idle buttons and anything unknown do nothing.
  return true;
}

// Draws the band in a mode where a second call with the same corners removes it. Callers must pair
// their calls: once to show it, once more with the same points before it moves or ends.
void Rubber_Band(int x0, int y0, int x1, int y1) {
  gr::IGrSelect(gr::Target_Window, kit::Main_Window);
  // The units are set to pixels so that mouse positions can be used as they come. Mouse y runs
  // down and these units run up, hence the subtraction: in a window 600 high, y = 100 is drawn at
  // 500.
  gr::IGrUnits(0, 0, gr::Target_Width(), gr::Target_Height());
  gr::IGrPlotMode('E');
  gr::IGrFillPattern(gr::Fill_Outline);
  const int h = gr::Target_Height();
  gr::IGrRectangle(x0, h - y0, x1, h - y1);
  // The normal drawing mode is put back, otherwise whatever is drawn next would combine with the
  // picture instead of covering it.
  gr::IGrPlotMode('N');
}

// The contour view's pointer in plot units: x over the drawn window, y over
// the grid's second axis.
bool Contour_Pixel_To_Plot(int px, int py, double& x, double& y) {
  const en::Plot_State& s = en::State();
  const en::Multi_Grid& g = en::Grid();
  const gr::Image_View v = gr::Window_Image(kit::Main_Window);
  // False means that no conversion was possible, and x and y are then left untouched. Unlike
  // Pixel_To_Plot, a point outside the frame still gives true, so callers compare the values with
  // the limits themselves.
  if (v.width <= 0 || v.height <= 0 || g.y.empty()) return false;
  const auto [lo, hi] = std::minmax_element(g.y.begin(), g.y.end());
  // When the grid's y values are all equal, the axis is taken as one unit high, so that pointer
  // positions still spread over a range.
  const double y0 = *lo, y1 = *hi > *lo ? *hi : *lo + 1;
  // The half pixel aims at the pixel's centre, and y is turned over because pixels run down. In an
  // image 400 high, the top row gives 1 - 0.5/400 = 0.99875.
  const double fx = (px + 0.5) / v.width, fy = 1.0 - (py + 0.5) / v.height;
  x = s.drawn_xmin + (fx - en::Plot_Left) / (en::Plot_Right - en::Plot_Left) * (s.drawn_xmax - s.drawn_xmin);
  y = y0 + (fy - en::Plot_Bottom) / (en::Plot_Top - en::Plot_Bottom) * (y1 - y0);
  return true;
}

// The last profile whose temperature does not exceed t (0 when none).
int Profile_At_Temperature(double t) {
  const profiles::Plot_Profile_List& list = profiles::List();
  int k = 0;
  // The scan goes to the end and the last match wins, so the profiles need not be in order of
  // temperature. With 10, 20 and 30, a t of 25 gives 2; with 10, 30 and 20 it gives 3.
  for (int i = 1; i <= list.nperfiles; ++i)
    if (list.profiles[static_cast<std::size_t>(i)].t_sample <= t) k = i;
  return k;
}

// Rubber-band zoom over x and a range of patterns; the right button shows
// all of them again.
void Contour_Mouse(const kit::Message& m) {
  en::Plot_State& s = en::State();
  const int n = profiles::List().nperfiles;
  std::string message;
  if (m.type == kit::Mouse_Button_Down && m.value1 == 1) {
    // Release messages are switched on at the press and off again at the release, so they arrive
    // just while a drag is running.
    kit::WMessageEnable(kit::Mouse_Button_Up, true);
    drag = Drag{true, m.x, m.y, m.x, m.y};
    Rubber_Band(drag.x0, drag.y0, drag.x1, drag.y1);
  } else if (m.type == kit::Mouse_Button_Down && m.value1 == 3) {
    en::Plot_Set_XRange();
    // The full range is stored in the state after the grid has accepted it, so a refusal keeps the
    // former limits.
    if (en::Set_Multi_Grid(s.data_xmin, s.data_xmax, 1, n, message)) {
      s.plot_xmin = s.data_xmin, s.plot_xmax = s.data_xmax;
      s.first_pattern = 1, s.last_pattern = n;
      en::Plot_Graph2DContour(s.plot_xmin, s.plot_xmax, s.first_pattern, s.last_pattern);
    } else {
      Error_Box("ERROR: " + vdl::Trimmed(message, vdl::Trim::Trailing));
      en::Plot_Graph2DContour(s.plot_xmin, s.plot_xmax, 1, n);
    }
  } else if (m.type == kit::Mouse_Move) {
    double x = 0, y = 0;
    const bool known = Contour_Pixel_To_Plot(m.x, m.y, x, y);
    if (!known || x < s.drawn_xmin || x > s.drawn_xmax || y < 1.0 || y > n) {
      kit::WindowOutStatusBar(3, " ");
      kit::WindowOutStatusBar(4, " ");
    } else {
      kit::WindowOutStatusBar(
          3, " X= " +
                 vdl::Trimmed(records::Formatted_Text("(f12.4)", {static_cast<float>(x)}), vdl::Trim::Both));
      kit::WindowOutStatusBar(
          4, " Pattern: " + vdl::Trimmed(records::Formatted_Text("(i3)", {static_cast<int>(std::lround(y))}),
                                         vdl::Trim::Both));
    }
    if (drag.on) {
      // The order matters: the band is drawn at its old corners to erase it, the last point is
      // moved, then the band is drawn anew. Moving the point first would leave the old band on the
      // plot.
      Rubber_Band(drag.x0, drag.y0, drag.x1, drag.y1);
      drag.x1 = m.x, drag.y1 = m.y;
      Rubber_Band(drag.x0, drag.y0, drag.x1, drag.y1);
    }
  } else if (m.type == kit::Mouse_Button_Up && m.value1 == 1 && drag.on) {
    Rubber_Band(drag.x0, drag.y0, drag.x1, drag.y1);
    gr::Clear_Overlay();
    drag.on = false;
    kit::WMessageEnable(kit::Mouse_Button_Up, false);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // If the window has no usable image, both points stay at zero. Their distance is then zero
    // too, and the release is handled as a click.
    Contour_Pixel_To_Plot(drag.x0, drag.y0, x0, y0);
    Contour_Pixel_To_Plot(m.x, m.y, x1, y1);
    // What is on screen now is noted before a new grid is tried, so that a click or a refused zoom
    // can draw the same view again.
    const int drawn_first = s.first_pattern, drawn_last = s.last_pattern;
    const float drawn_xmin = s.drawn_xmin, drawn_xmax = s.drawn_xmax;
    int first = 0, last = 0;
    // The axis title tells what y means. With pattern numbers the ends are rounded, so a drag from
    // 2.4 to 6.6 selects 2 to 7. Otherwise y is a temperature that has to be turned into pattern
    // numbers.
    if (en::Grid().y_title.find("Patt") != std::string::npos) {
      first = static_cast<int>(std::lround(std::min(y0, y1)));
      last = static_cast<int>(std::lround(std::max(y0, y1)));
    } else {
      // A start below the coldest profile finds 0 and is raised to 1, while an end that finds 0
      // takes the whole list. With profiles at 10, 20 and 30, a drag from 12 to 25 selects 1 to 2.
      first = std::max(Profile_At_Temperature(std::min(y0, y1)), 1);
      last = Profile_At_Temperature(std::max(y0, y1));
      if (last < 1) last = n;
    }
    // A drag this narrow in x units counts as a click, so the view is drawn again unchanged
    // instead of being zoomed to almost nothing.
    if (std::fabs(x0 - x1) <= 0.02) {
      en::Plot_Graph2DContour(drawn_xmin, drawn_xmax, drawn_first, drawn_last);
      return;
    }
    // The zoom is kept within the drawn x range and the patterns within 1 to n, because a drag may
    // end outside the frame, where the conversion gives values beyond the limits.
    float xmin = std::max(drawn_xmin, static_cast<float>(std::min(x0, x1)));
    float xmax = std::min(drawn_xmax, static_cast<float>(std::max(x0, x1)));
    first = std::max(first, 1);
    last = std::min(last, n);
    if (!en::Set_Multi_Grid(xmin, xmax, first, last, message)) {
      Error_Box("ERROR: " + vdl::Trimmed(message, vdl::Trim::Trailing));
      xmin = drawn_xmin, xmax = drawn_xmax, first = drawn_first, last = drawn_last;
    }
    s.plot_xmin = xmin, s.plot_xmax = xmax;
    en::Plot_Graph2DContour(xmin, xmax, first, last);
  }
}

// Dragging turns the 3D views: a degree of rotation and of elevation per
// move.
void View3D_Mouse(const kit::Message& m) {
  en::Plot_State& s = en::State();
  if (m.type == kit::Mouse_Button_Down) {
    // The button's number is not looked at, so a press of either button starts turning the view.
    kit::WMessageEnable(kit::Mouse_Button_Up, true);
    drag = Drag{true, m.x, m.y, m.x, m.y};
  } else if (m.type == kit::Mouse_Button_Up) {
    kit::WMessageEnable(kit::Mouse_Button_Up, false);
    drag.on = false;
  } else if (m.type == kit::Mouse_Move && drag.on) {
    // Pixels run down where graphics units run up.
    if (m.x > drag.x1) {
      // The step is one degree for each move message, however far the pointer went, so the speed
      // follows the number of messages. Rotation stays between -180 and 180 and elevation between
      // 0 and 45.
      if (s.view_rotation < 180) s.view_rotation += 1;
    } else if (s.view_rotation > -180) {
      s.view_rotation -= 1;
    }
    if (m.y < drag.y1) {
      if (s.view_elevation < 45) s.view_elevation += 1;
    } else if (s.view_elevation > 0) {
      s.view_elevation -= 1;
    }
    View_Angles_Status();
    // The new position becomes the reference, so the next direction is judged from the previous
    // move and not from where the drag began.
    drag.x1 = m.x, drag.y1 = m.y;
    en::Plot_Refresh();
  }
}

void Mouse(const kit::Message& m) {
  // The mode decides first who gets the message: contour and 3D views have their own handlers, and
  // what remains below is for the 2D plots. With no plot shown the mouse does nothing.
  if (en::In_Mode(en::Mode_Contour)) {
    Contour_Mouse(m);
    return;
  }
  if (en::In_Mode(en::Mode_3D) || en::In_Mode(en::Mode_3D_Surface)) {
    View3D_Mouse(m);
    return;
  }
  if (!Plot_Shown()) return;
  en::Plot_State& s = en::State();
  // The calculation sub-mode skips the move modes, so its clicks reach the peak editing further
  // down even if a move mode was left on.
  if (!en::In_Mode(en::Mode_Calculation)) {
    switch (s.move_mode) {
      case 0: break;
      case 1: detail::Drag_Plot(m); return;
      case 2: detail::Select_Excluded_Band(m); return;
      case 3: detail::Offset_With_Mouse(m); return;
      case 4: detail::Scale_With_Mouse(m, false); return;
      case 5: detail::Scale_With_Mouse(m, true); return;
      default: en::Stop_Program("Fault: /grafo_win_root/Ihand_WinRoot/17 Unknown MoveMode ");
    }
  }
  double x = 0, y = 0;
  // False covers both a missing image and a point outside the frame. The position is therefore
  // shown in the status bar just when this is true.
  const bool inside = Pixel_To_Plot(m.x, m.y, x, y);
  if (m.type == kit::Mouse_Move) {
    if (!inside) {
      for (int part : {2, 3, 4}) kit::WindowOutStatusBar(part, " ");
    } else {
      const profiles::Plot_Profile& p = profiles::List().profiles[1];
      // The count is limited by the stored x values and a negative n_points is taken as zero, so
      // the search below stays inside the vector.
      const auto n = std::min(p.x.size(), static_cast<std::size_t>(std::max(p.n_points, 0)));
      int index = 1;
      if (n > 0) {
        // Finds the first point beyond the pointer, so the number of points before it is the
        // index, counted from 1, of the last one not beyond. With x values 10, 20 and 30, a
        // pointer at 25 gives 2, and one at 5 gives 0, clamped to 1. The values must be ascending.
        const auto at = std::upper_bound(p.x.begin(), p.x.begin() + static_cast<std::ptrdiff_t>(n), x);
        index = static_cast<int>(
            std::clamp<std::ptrdiff_t>(at - p.x.begin(), 1, static_cast<std::ptrdiff_t>(n)));
      }
      kit::WindowOutStatusBar(
          2, " N= " + vdl::Trimmed(records::Formatted_Text("(i6)", {index}), vdl::Trim::Trailing));
      kit::WindowOutStatusBar(3, " X= " + records::Formatted_Text("(f12.4)", {static_cast<float>(x)}));
      kit::WindowOutStatusBar(4, " Y= " + records::Formatted_Text("(f12.1)", {static_cast<float>(y)}));
    }
    if (drag.on && s.spectral_lines_on) {
      // Outside the frame the lines stay where they last were and drag.x1 with them, so the next
      // call still erases them at the right place.
      if (inside) {
        detail::Spectral_Lines(drag.x1);
        detail::Spectral_Lines(m.x);
        drag.x1 = m.x, drag.y1 = m.y;
      }
    } else if (drag.on) {
      Rubber_Band(drag.x0, drag.y0, drag.x1, drag.y1);
      drag.x1 = m.x, drag.y1 = m.y;
      Rubber_Band(drag.x0, drag.y0, drag.x1, drag.y1);
    } else if (inside) {
      Live_Pointed_Reflections(x, y);
    }
    return;
  }
  if (m.type == kit::Mouse_Button_Down && m.value1 == 1) {
    kit::WMessageEnable(kit::Mouse_Button_Up, true);
    drag = Drag{true, m.x, m.y, m.x, m.y};
    if (s.spectral_lines_on)
      detail::Spectral_Lines(m.x);
    else
      Rubber_Band(drag.x0, drag.y0, drag.x1, drag.y1);
    return;
  }
  if (m.type == kit::Mouse_Button_Down && m.value1 == 3) {
    if (en::In_Mode(en::Mode_Calculation)) {
      // The sub-mode sets its limits by hand and redraws, where the other 2D modes do a full
      // remake. Data from 0 to 1000 are shown from -50 to 1050, with a margin of a twentieth on
      // both sides.
      const float range = s.data_ymax - s.data_ymin;
      s.plot_xmin = s.data_xmin, s.plot_xmax = s.data_xmax;
      s.plot_ymin = s.data_ymin - 0.05f * range, s.plot_ymax = s.data_ymax + 0.05f * range;
      en::Plot_Refresh();
    } else {
      en::Plot_ReMake();
    }
    return;
  }
  if (m.type == kit::Mouse_Button_Up && m.value1 == 1 && drag.on && s.spectral_lines_on) {
    // The lines are erased at drag.x1, where they were last drawn, and not at the release point,
    // which may lie outside the frame. This branch returns before the zoom, so dragging the lines
    // leaves the limits alone.
    detail::Spectral_Lines(drag.x1);
    gr::Clear_Overlay();
    drag.on = false;
    kit::WMessageEnable(kit::Mouse_Button_Up, false);
    return;
  }
  if (m.type == kit::Mouse_Button_Up && m.value1 == 1 && drag.on) {
    Rubber_Band(drag.x0, drag.y0, drag.x1, drag.y1);
    gr::Clear_Overlay();
    drag.on = false;
    kit::WMessageEnable(kit::Mouse_Button_Up, false);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The results are ignored on purpose of the arithmetic: points outside the frame are still
    // converted, so a drag that leaves it can give limits beyond the drawn ones.
    Pixel_To_Plot(drag.x0, drag.y0, x1, y1);
    Pixel_To_Plot(m.x, m.y, x2, y2);
    // Below this width in x units the release is a click and goes on to the code after the block.
    // The test uses x alone, so a purely vertical drag is a click as well.
    if (std::fabs(x1 - x2) > 0.002) {
      // The zoomed window; one of no height is widened by the plot.
      s.plot_xmin = static_cast<float>(std::min(x1, x2));
      s.plot_xmax = static_cast<float>(std::max(x1, x2));
      s.plot_ymin = static_cast<float>(std::min(y1, y2));
      s.plot_ymax = static_cast<float>(std::max(y1, y2));
      if (!(s.plot_ymax > s.plot_ymin)) {
        // A drag along a row: a window of a hundredth of the data's height.
        const float half = std::max(0.005f * (s.data_ymax - s.data_ymin), 1.0f);
        // Half the height is added on both sides: data 1000 high give 5 each way, a window of 10.
        // For low data the half is at least 1, so the window cannot end up with no height.
        s.plot_ymin -= half;
        s.plot_ymax += half;
      }
      Forget_Pointed();
      en::Plot_Refresh();
      return;
    }
    // A click is offered to the peak editing first, and just in the calculation sub-mode. If it
    // takes the click, the plot is redrawn to show the change; otherwise the branches below put
    // the picture back or collect the pointed reflections.
    if (en::In_Mode(en::Mode_Calculation) &&
        peaks::Click_Edit(static_cast<float>(x2), static_cast<float>(y2))) {
      en::Plot_Refresh();
    } else if (!en::Preferences().prf.live_reflections || en::In_Mode(en::Mode_Calculation)) {
      en::Plot_Restore();
    } else if (!s.prf_mode || !s.show_refl) {
      en::Plot_Refresh();
    } else {
      // Reached when live reflections are on and the plot shows them: the click keeps what the
      // pointer has found by adding it to the clipboard window's list.
      Append_Reflections_ClipBoard(Pointed_Reflections());
    }
    // A click in the multi view names the profile under it.
    if (en::In_Mode(en::Mode_Multi)) {
      int k = 0;
      // The point of the press is searched, not that of the release. The search hands back the
      // profile's number in k, from which the status text is made.
      Search_Pointed_Pattern(static_cast<float>(x1), static_cast<float>(y1), k);
      kit::WindowOutStatusBar(2, Pointed_Pattern_Text(k));
    }
  }
}

}  // namespace

bool Pixel_To_Plot(int px, int py, double& x, double& y) {
  const en::Plot_State& s = en::State();
  const gr::Image_View v = gr::Window_Image(kit::Main_Window);
  // Without an image size x and y keep the caller's values. For a point outside the frame they are
  // set although the result is false, which the end of a zoom drag relies on.
  if (v.width <= 0 || v.height <= 0) return false;
  const double fx = (px + 0.5) / v.width, fy = 1.0 - (py + 0.5) / v.height;
  // The limits as last drawn are used, not the requested ones, so the result fits the picture on
  // screen. A pointer halfway between Plot_Left and Plot_Right, with x drawn from 10 to 50, gives
  // 30.
  x = s.drawn_xmin + (fx - en::Plot_Left) / (en::Plot_Right - en::Plot_Left) * (s.drawn_xmax - s.drawn_xmin);
  y = s.drawn_ymin +
      (fy - en::Plot_Bottom) / (en::Plot_Top - en::Plot_Bottom) * (s.drawn_ymax - s.drawn_ymin);
  return x >= s.drawn_xmin && x <= s.drawn_xmax && y >= s.drawn_ymin && y <= s.drawn_ymax;
}

// Prepares the program in a fixed order: configuration, directories and preferences first, because
// the window takes its title and size from them, then the menus, and last the file named by the
// first argument. False means just that no window could be opened; a file that cannot be read
// still gives true.
bool Start_Up(const std::vector<std::string>& arguments) {
  std::string file;
  if (!arguments.empty()) file = kit::Argument_File(arguments[0]);
  kit::Use_Resources(&en::Resources());
  en::Init_Configure();
  kit::IOsDirName(startup_directory);
  en::Read_Startup_Directories();
  en::Set_Default_Preferences();
  const std::string path = en::Startup_Preferences_Path();
  std::error_code path_ec;
  // The form of exists with an error code does not throw, so an unreadable folder counts as no
  // preferences instead of ending the start.
  const bool found = !en::Config().settings_folder.empty() && std::filesystem::exists(path, path_ec);
  std::string message;
  bool failed = false;
  if (found) {
    failed = !en::Read_Preferences(path, message);
    // The defaults are set a second time because a read that failed midway may already have
    // replaced some of them. The failure is kept in a flag, as its box is shown after the window
    // is open.
    if (failed) en::Set_Default_Preferences();
  }
  auto& m = en::Preferences().main_window;
  int width = m.width, height = m.height;
  // The size counts when both numbers follow the file name: "run.dat 1200 800" sets it, while
  // "run.dat 1200" keeps the preferences. A number that cannot be read falls back by itself.
  if (arguments.size() > 2) {
    width = Integer_Or(arguments[1], m.width);
    height = Integer_Or(arguments[2], m.height);
  }
  const en::Configuration& c = en::Config();
  const std::string title = vdl::Trimmed(c.program_name, vdl::Trim::Both) + " " +
                            vdl::Trimmed(c.program_version, vdl::Trim::Both) + "-2012";
  // The size is raised to at least one pixel, so a zero or negative number from the arguments or
  // preferences is not passed on.
  if (!kit::WindowOpen(title, std::max(width, 1), std::max(height, 1), en::Main_Menu)) return false;
  // The spectral lines start off, their lines greyed; so does the item
  // without an action.
  for (int item : {40216, 40217, 40218, 40219, 40221, 40140}) kit::WMenuSetState(item, kit::Item_Enabled, 0);
  for (int item : Idle_Buttons) kit::WMenuSetState(item, kit::Item_Enabled, 0);
  // The suite's programs may stand beside this one.
  {
    std::error_code ec;
    // On Linux this link leads to the running executable, so its folder is found whatever the
    // working directory is. If it cannot be read, the program folder is simply not set.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) launch::Set_Program_Folder(self.parent_path().string());
  }
  files::gui::Start_Programs_In_View();
  files::Read_Recent_Files();
  en::Update_Recent_Menu();
  // A start without preferences (the first one) takes the defaults and
  // says so in the status bar; a file that cannot be read is named in a box.
  if (!found) kit::WindowOutStatusBar(1, "No preferences saved yet: the defaults are used");
  if (failed)
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1,
                     "ERROR: loading preferences file " + path + "\r" +
                         vdl::Trimmed(message, vdl::Trim::Both) + "\rDefault preferences will be used",
                     "Loading preferences file");
  en::Plot_Start_Screen();
  en::Delete_All_Profiles();
  en::Reset_Menu_State();
  en::Plot_Start_Screen();
  if (!file.empty()) {
    // A name given on the command line is relative to where the program
    // was started, not to the last working directory; its folder is the
    // working folder, where the saves go (the last session's folder stays
    // the working folder only when no file is named).
    if (!std::filesystem::path(file).is_absolute())
      file = (std::filesystem::path(startup_directory) / file).string();
    // The name is absolute by now: started in /data, "runs/a.dat" has become /data/runs/a.dat and
    // the working folder becomes /data/runs. A folder that does not exist is skipped, and the
    // opening that follows reports the missing file.
    if (std::error_code ec; std::filesystem::is_directory(std::filesystem::path(file).parent_path(), ec))
      kit::IOsDirChange(std::filesystem::path(file).parent_path().string());
    // A file that cannot be read is said; the window stays for another.
    if (const std::string why = Open_By_Extension(file); !why.empty()) kit::Start_File_Not_Read(why);
  }
  return true;
}

// False ends the program and comes from the Exit command or a request to close the window. An
// exposed window gets its picture put back, while a new size needs the plot drawn again.
bool Handle_Root(const kit::Message& m) {
  switch (m.type) {
    case kit::Menu_Select: return Menu_Command(m.value1);
    case kit::Close_Request: return false;
    case kit::Expose: en::Plot_Restore(); return true;
    case kit::Resize: en::Plot_Refresh(); return true;
    case kit::Mouse_Button_Down:
    case kit::Mouse_Button_Up:
    case kit::Mouse_Move: Mouse(m); return true;
    default: return true;
  }
}

void Close_Down() {
  // The recent-files file, in the folder the program started in, is
  // written only when its list changed: a session that opened nothing
  // leaves nothing there.
  if (files::Recent_Files_Changed()) {
    // The file is read first so that the writer receives its present content along with the new
    // lines. The results are dropped, since a failure here should not hold up closing.
    kit::Text_File as_read;
    (void)kit::Read_Text_File(files::Recent_Files_Path(), as_read);
    (void)kit::Write_Settings_File(as_read, files::Recent_Files_Path(), files::Recent_Files_Lines(),
                                   "recent-files file");
  }
  std::string here;
  // The folder is asked for at the very end, so the one saved is where the user's last file dialog
  // or command left the program, not where it started.
  kit::IOsDirName(here);
  en::Write_Last_Directory(here);
}

// Runs the program: after the start, messages are taken one by one and offered to the dialogs and
// side windows before the root window, until Handle_Root returns false. A failed start returns 1
// without Close_Down, so nothing is saved then.
int Main(const std::vector<std::string>& arguments) {
  if (!Start_Up(arguments)) return 1;
  for (;;) {
    const kit::Message m = kit::WMessage();
    // Stored before the message is handed on, so that code reading the state while handling it
    // sees the window it came from.
    en::State().window_id = m.window;
    if (m.dialog == en::Dialog_Clipboard) {
      if (m.type == kit::Push_Button) Handle_ClipBoard(m.value1);
      if (m.type == kit::Close_Request) Handle_ClipBoard(Clipboard_Close);
      // Other messages of this dialog are dropped here as well, so that none is taken for one of
      // the root window's.
      continue;
    }
    if (m.dialog == en::Dialog_Hkl_Gen && en::State().hklgen_open) {
      hklgen::Ihand_HklGen(m);
      continue;
    }
    if (launch::Editor_Message(m)) continue;
    // Its menu commands can also come through the main window, where File_Command passes them on.
    // Here the window's own messages are handled, and those of a dialog are left out by the test
    // for 0.
    if (Quick_View().open && m.window == Quick_View().window && m.dialog == 0) {
      Handle_QuickView(m);
      continue;
    }
    // The order in this condition matters: Handle_Root runs just for messages of the main window
    // outside dialogs, and the loop ends on its false alone. Messages that match nothing are
    // ignored.
    if (m.window == kit::Main_Window && m.dialog == 0 && !Handle_Root(m)) break;
  }
  Close_Down();
  // The exit code reports to the caller of the program whether something remained unwritten during
  // the session, even though the program closed normally.
  return en::State().unwritten ? 1 : 0;
}

}  // namespace plotter::window
