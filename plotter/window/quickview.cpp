// The quick-view window: the folder scan, browsing, the copy to the main
// window, the mouse zoom and the picture.
#include "plotter/window/quickview.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/plot.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/files/prf_reader.hpp"
#include "plotter/xspace/xspace.hpp"
#include "vdl/common/text.hpp"

namespace plotter::window {

namespace {

namespace gr = graphics;
namespace en = plotter::engine;
namespace pr = plotter::profiles;

// Runs the quick-view window from one shared state, which Quick_View returns. Handle_QuickView
// passes menu, mouse and window messages on: a folder scan fills the list of names and labels, and
// stepping moves current through it. Each file shown is read again into the state and drawn by
// Plot_QuickView into a bitmap, which is then copied to the window. The limits of that drawing are
// stored as drawn, and the mouse code needs them to turn pixels into plot units for the cursor
// texts and the zoom. The copy to the main window takes the profile read last.
const std::string CR = "\r";

std::string Trail(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Trailing); }

void Error_Message(const std::string& text) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, text, "Error Message");
}

// Pads with zeros, so 7 gives "007"; the limit of 400 files keeps counts within three digits.
std::string Three_Digits(int n) { return records::Formatted_Text("(i3.3)", {n}); }

// Only carries the three flags over to the menu, so set them before the call.
void Set_Buttons() {
  Quick_View_State& q = Quick_View();
  kit::WMenuSetState(Cmd_Qv_Previous, kit::Item_Enabled, q.previous_on ? 1 : 0);
  kit::WMenuSetState(Cmd_Qv_Next, kit::Item_Enabled, q.next_on ? 1 : 0);
  kit::WMenuSetState(Cmd_Qv_To_Main, kit::Item_Enabled, q.copy_on ? 1 : 0);
}

// Reads the file of name into the view's records; false when refused.
bool Read(const std::string& name) {
  Quick_View_State& q = Quick_View();
  std::string message;
  // Both records start empty, so nothing of the file read before can remain in them. q.dir must
  // already name the folder.
  q.profile = pr::Plot_Profile{};
  q.file = pr::Plot_Profile_File{};
  return files::Read_Prf_File(q.dir + en::Config().path_separator + name, q.profile, q.file, message);
}

// Leaves a fifth of the height free below the data for the difference curve and the ticks:
// intensities from 0 to 1000 give limits of -200 to 1000.
Qv_Limits Full_Limits(const pr::Plot_Profile& p) {
  return Qv_Limits{p.x_min, p.x_max, p.y_min - 0.2f * (p.y_max - p.y_min), p.y_max};
}

// The four status texts in the window's status bar.
void Show_Status() {
  const Quick_View_State& q = Quick_View();
  // The status bar counts its fields from 1, the array from 0.
  for (std::size_t k = 0; k < q.status.size(); ++k)
    kit::WindowOutStatusBar(q.window, static_cast<int>(k + 1), q.status[k]);
}

// The status texts and the picture of file number current.
void Show_Current(bool keep_zoom) {
  // Needs current between 1 and the number of names; names and labels run in parallel, so one
  // index serves both.
  Quick_View_State& q = Quick_View();
  const std::size_t k = static_cast<std::size_t>(q.current - 1);
  Read(q.names[k]);
  q.status[0] = Trail(q.file.directory) + en::Config().path_separator + Trail(q.file.file_name) +
                Trail(q.labels[k]);
  q.status[1] = "( " + Three_Digits(q.current) + " / " + Three_Digits(static_cast<int>(q.names.size())) +
                " )";
  q.full = Full_Limits(q.profile);
  q.view = q.full;
  Show_Status();
  // With keep_zoom the new file appears in the limits of the last picture, so the same range can
  // be followed from file to file.
  Plot_QuickView(keep_zoom ? q.drawn : q.full);
}

void Scan_Folder() {
  Quick_View_State& q = Quick_View();
  std::string dir;
  kit::WSelectDir(dir, "Select Directory to Search");
  // A cancelled or blank choice leaves the list browsed so far as it is, as do the two refusals
  // that follow.
  if (kit::WInfoCommonDialog() != kit::Common_OK || vdl::Used(dir).empty()) return;
  std::vector<std::string> prf, xrf;
  kit::IOsDirInfo(Trail(dir), "*.prf", prf);
  kit::IOsDirInfo(Trail(dir), "*.xrf", xrf);
  const std::size_t total = prf.size() + xrf.size();
  if (total == 0) {
    Error_Message("No PRF/XRF file in the selected directory ");
    return;
  }
  if (total > static_cast<std::size_t>(Qv_Max_Files)) {
    Error_Message("Too many PRF/XRF (> 400) files in the selected directory ");
    return;
  }
  // A new scan replaces the list browsed before.
  q.dir = Trail(dir);
  q.names.clear();
  q.labels.clear();
  q.current = 0;
  // All .prf files come before the .xrf files, and browsing keeps this order.
  std::vector<std::string> listing = prf;
  listing.insert(listing.end(), xrf.begin(), xrf.end());
  kit::WDialogLoad(en::Dialog_Qv_Progress);
  // The progress control runs from 1 to total, which is at least 1 here.
  kit::WDialogRangeInteger(1221, 1, static_cast<int>(total));
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  std::string refused;
  // Each file is read in full, both to test it and to get its temperature. This overwrites the
  // profile in the state, so the first file has to be read again before it is shown.
  for (std::size_t j = 0; j < listing.size(); ++j) {
    kit::WDialogPutInteger(1221, static_cast<int>(j + 1));
    if (!Read(listing[j])) {
      refused = Trail(refused) + CR + Trail(listing[j]);
      continue;
    }
    q.names.push_back(listing[j]);
    q.labels.push_back(Temperature_Label(q.profile.t_sample));
    // The number written is the place in the browsing list, not in the folder listing: if the
    // second of three files is refused, the third is written as 2.
    records::Write_Record(6, records::Write_List({static_cast<int>(q.names.size()), Trail(listing[j])}));
  }
  kit::WDialogUnload(en::Dialog_Qv_Progress);
  // Fewer names than files means that some were refused; the message naming them is cut to 250
  // characters.
  if (q.names.size() != total) {
    const std::string text = "Unkown format files:" + CR + refused;
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1,
                     text.substr(0, std::min<std::size_t>(text.size(), 250)), "Attention");
  }
  // With no readable file current stays 0, which keeps the mouse and the copy idle.
  if (q.names.empty()) {
    q.previous_on = q.next_on = q.copy_on = false;
    Set_Buttons();
    Error_Message("No valid PRF file in the selected directory");
    return;
  }
  q.current = 1;
  q.previous_on = false;
  q.next_on = q.names.size() > 1;
  q.copy_on = true;
  Set_Buttons();
  Show_Current(false);
  // Replaces the counter Show_Current has just set: for 12 files "( 001 / 012 )" becomes "( 1 /
  // 012 )". The status must be shown again for this to appear.
  q.status[1] = "( 1 / " + Three_Digits(static_cast<int>(q.names.size())) + " )";
  Show_Status();
  kit::WMessageEnable(kit::Mouse_Move, true);
  kit::WMessageEnable(kit::Mouse_Button_Down, true);
  // Button releases stay off until a press starts a drag.
  kit::WMessageEnable(kit::Mouse_Button_Up, false);
}

void Step(int by) {
  Quick_View_State& q = Quick_View();
  const int n = static_cast<int>(q.names.size());
  // Steps past either end are ignored: at file 3 of 3, a step of 1 would give 4 and returns here.
  if (n == 0 || q.current + by < 1 || q.current + by > n) return;
  q.current += by;
  q.previous_on = q.current > 1;
  q.next_on = q.current < n;
  Set_Buttons();
  records::Write_Record(
      6, records::Write_List({q.current, q.dir + en::Config().path_separator +
                                             Trail(q.names[static_cast<std::size_t>(q.current - 1)])}));
  Show_Current(true);
}

void Copy_To_Main() {
  Quick_View_State& q = Quick_View();
  // Until a file is shown there is no profile to copy.
  if (q.current < 1) return;
  if (!en::In_Mode(en::Mode_Single) && !en::In_Mode(en::Mode_Multi) && !en::In_Mode(en::Mode_None)) {
    kit::WMessageBox(
        kit::Buttons_OK, kit::Icon_Exclamation, 1,
        "Unable to add profile to main" + CR + "window in mode 2D contour, 3D, 3D Surf" + CR + "or fitting",
        "Warning");
    return;
  }
  pr::Plot_Profile_List& list = pr::List();
  std::string message;
  // Tested before the list is touched, so a refused profile leaves the main window's list
  // unchanged.
  if (!xspace::Check_Xspace_Merge(q.profile, q.file, message)) {
    Error_Message(vdl::Fit(message, 200));
    return;
  }
  // Looks for the first PRF profile in the list, whose places count from 1; k stays 0 when there
  // is none. A profile found is overwritten in place and the count does not grow.
  int k = 0;
  for (int i = 1; i <= list.nperfiles && k == 0; ++i)
    if (pr::Is_Prf_Kind(list.files[static_cast<std::size_t>(i)])) k = i;
  if (k > 0) {
    kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Exclamation, 2,
                     "The main window contain a PRF profile:" + CR + CR +
                         Trail(list.files[static_cast<std::size_t>(k)].file_name) + CR + CR +
                         "Do you want overwrite this profile?",
                     "Warning");
    // Any answer but Yes leaves the list as it was.
    if (kit::WInfoDialog(kit::Dialog_Last_Answer) != kit::Answer_Yes) return;
  } else {
    // A full list takes no more.
    if (list.nperfiles >= pr::Max_Profiles) {
      Error_Message("The maximum number of profiles has been attained!");
      return;
    }
    // Raises the count and takes the new last place in one step; the limit must be tested before
    // this.
    k = ++list.nperfiles;
  }
  pr::Copy_Profile(q.profile, list.profiles[static_cast<std::size_t>(k)]);
  pr::Copy_Profile_File(q.file, list.files[static_cast<std::size_t>(k)]);
  // The main window is selected for the redraw, then the quick view again, as the rest of its
  // message handling expects.
  kit::WindowSelect(kit::Main_Window);
  // From the empty mode the main window goes to the single view; the single and multi views stay
  // as they are.
  if (!en::In_Mode(en::Mode_Single) && !en::In_Mode(en::Mode_Multi)) en::Set_Mode_Single();
  en::Plot_ReMake();
  kit::WindowSelect(q.window);
}

void Close_Window(bool mouse_off) {
  Quick_View_State& q = Quick_View();
  // Mouse messages are turned off only on a close request, and only while the main window has no
  // mode set; the menu's close command leaves them alone.
  if (mouse_off && en::In_Mode(en::Mode_None)) {
    kit::WMessageEnable(kit::Mouse_Move, false);
    kit::WMessageEnable(kit::Mouse_Button_Down, false);
    kit::WMessageEnable(kit::Mouse_Button_Up, false);
  }
  kit::WindowSelect(kit::Main_Window);
  kit::WMenuSetState(Cmd_Quick_View, kit::Item_Enabled, 1);
  if (q.bitmap) gr::WBitmapDestroy(q.bitmap);
  // Zero marks that no bitmap exists, so the next drawing does not destroy this one a second time.
  q.bitmap = 0;
  kit::WindowCloseChild(q.window);
  q.window = -1;
  // Handle_QuickView tests this flag: later messages are ignored, and the window is not used after
  // this call.
  q.open = false;
  en::State().qv_open = false;
}

// The rubber band in exclusive-or drawing, in pixels of the window.
void Band() {
  // In exclusive-or mode a second drawing at the same corners removes the first. So call this once
  // more with unchanged drag values before moving a corner.
  const Quick_View_State& q = Quick_View();
  gr::IGrSelect(gr::Target_Window, q.window);
  gr::IGrUnits(0, 0, gr::Target_Width(), gr::Target_Height());
  gr::IGrColour(0x00FFFF);  // yellow
  gr::IGrPlotMode('E');
  gr::IGrFillPattern(gr::Fill_Outline);
  const int h = gr::Target_Height();
  // Mouse pixels count down from the top, the units set here up from the bottom: in a window 300
  // high, y = 20 becomes 280.
  gr::IGrRectangle(q.drag_x0, h - q.drag_y0, q.drag_x1, h - q.drag_y1);
  // Back to normal drawing, or later output would be combined with what is already there.
  gr::IGrPlotMode('N');
}

void Mouse(const kit::Message& m) {
  Quick_View_State& q = Quick_View();
  if (q.current < 1) return;
  double x = 0, y = 0;
  const bool inside = Qv_Pixel_To_Plot(m.x, m.y, x, y);
  if (m.type == kit::Mouse_Move) {
    q.status[2] = inside ? "X= " + vdl::Trimmed(records::Formatted_Text("(f12.4)", {static_cast<float>(x)}),
                                                vdl::Trim::Both)
                         : " ";
    q.status[3] = inside ? "Y= " + vdl::Trimmed(records::Formatted_Text("(f12.1)", {static_cast<float>(y)}),
                                                vdl::Trim::Both)
                         : " ";
    Show_Status();
    if (q.dragging) {
      // The first call erases the band at its old corner and the second draws it at the new one;
      // the corner may change only between them.
      Band();
      q.drag_x1 = m.x, q.drag_y1 = m.y;
      Band();
    }
  } else if (m.type == kit::Mouse_Button_Down && m.value1 == 1) {
    // Releases are wanted only during a drag; the release handler turns them off again.
    kit::WMessageEnable(kit::Mouse_Button_Up, true);
    q.dragging = true;
    q.drag_x0 = q.drag_x1 = m.x;
    q.drag_y0 = q.drag_y1 = m.y;
    Band();
  } else if (m.type == kit::Mouse_Button_Down && m.value1 == 3) {
    // Button 3 undoes the zoom and goes back to the full limits of the file shown.
    q.view = q.full;
    Plot_QuickView(q.view);
  } else if (m.type == kit::Mouse_Button_Up && m.value1 == 1 && q.dragging) {
    q.dragging = false;
    kit::WMessageEnable(kit::Mouse_Button_Up, false);
    // Erases the band, so drag_x1 and drag_y1 must still hold the corner drawn last. The zoom
    // below takes the release point from the message instead.
    Band();
    gr::Clear_Overlay();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The results are not tested for being inside, so a drag that leaves the plot area gives
    // limits beyond those drawn.
    Qv_Pixel_To_Plot(q.drag_x0, q.drag_y0, x1, y1);
    Qv_Pixel_To_Plot(m.x, m.y, x2, y2);
    // A drag of 0.02 or less in x counts as a click: from 20.00 to 20.01 redraws the present
    // limits. Otherwise the smaller and larger values are sorted out, so the drag may go in any
    // direction.
    if (std::fabs(x1 - x2) > 0.02 && std::fabs(y1 - y2) > 0) {
      q.view = Qv_Limits{static_cast<float>(std::min(x1, x2)), static_cast<float>(std::max(x1, x2)),
                         static_cast<float>(std::min(y1, y2)), static_cast<float>(std::max(y1, y2))};
    } else {
      q.view = q.drawn;
    }
    Plot_QuickView(q.view);
  }
}

// One curve in plot units within the plot area.
void Curve(const std::vector<double>& x, const std::vector<double>& y, bool markers, int colour) {
  // An empty curve is skipped. Only the length of x is passed on as the point count, so y must
  // hold as many values.
  if (x.empty()) return;
  gr::IPgNewPlot(markers ? gr::Pg_Markers : gr::Pg_Line, 1, static_cast<int>(x.size()));
  gr::IPgStyle(1, 0, 0, 0, colour, colour);
  gr::IPgMarker(1, 13);
  gr::IPgXYPairs(x, y);
}

}  // namespace

Quick_View_State& Quick_View() {
  // Created at the first call and kept until the program ends, so it outlives the window.
  static Quick_View_State state;
  return state;
}

// The label starts with blanks that set it off from the file name, which Show_Current puts
// straight before it.
std::string Temperature_Label(float kelvin) {
  return records::Formatted_Text("(2(A,F8.2),A)",
                                 {"   Temperature: ", kelvin, " K -- ", kelvin - 273.16f, " C"});
}

void Open_QuickView_Window() {
  Quick_View_State& q = Quick_View();
  if (q.open) return;
  kit::Child_Options o;
  o.x = 0, o.y = 0, o.width = 400, o.height = 300;
  o.toolbar = en::Toolbar_Quick_View;
  o.status_parts = static_cast<int>(q.status.size());
  q.window = kit::WindowOpenChild("Quick View PRF Window", o);
  // A negative handle means the window did not open; the flags stay down, so the command can be
  // tried again.
  if (q.window < 0) return;
  // The two open flags are kept in step; Close_Window lowers both.
  q.open = true;
  en::State().qv_open = true;
  kit::WMenuSetState(Cmd_Quick_View, kit::Item_Enabled, 0);
  // Nothing to browse or copy until a folder has been scanned.
  q.previous_on = q.next_on = q.copy_on = false;
  Set_Buttons();
  q.status.fill("");
  Show_Status();
  Plot_QuickView_Start();
}

void Handle_QuickView(const kit::Message& m) {
  Quick_View_State& q = Quick_View();
  if (!q.open) return;
  kit::WindowSelect(q.window);
  switch (m.type) {
    case kit::Menu_Select:
      if (m.value1 == Cmd_Qv_Folder) Scan_Folder();
      // The flags are tested here as well as shown in the menu, so a command that is off does
      // nothing even if its message arrives.
      if (m.value1 == Cmd_Qv_Previous && q.previous_on) Step(-1);
      if (m.value1 == Cmd_Qv_Next && q.next_on) Step(1);
      if (m.value1 == Cmd_Qv_To_Main && q.copy_on) Copy_To_Main();
      if (m.value1 == Cmd_Qv_Close) Close_Window(false);
      break;
    case kit::Mouse_Button_Down:
    case kit::Mouse_Button_Up:
    case kit::Mouse_Move: Mouse(m); break;
    case kit::Expose:
      // An uncovered window needs only the stored bitmap, with no new drawing.
      if (q.bitmap) {
        gr::IGrSelect(gr::Target_Window, q.window);
        gr::WBitmapPut(q.bitmap, 0, 0);
      }
      break;
    case kit::Resize:
      // The bitmap has the size of the window, so a new size means drawing again: the file shown,
      // or the start screen when there is none.
      if (!q.names.empty() && q.current > 0)
        Plot_QuickView(q.view);
      else
        Plot_QuickView_Start();
      break;
    case kit::Close_Request: Close_Window(true); break;
    default: break;
  }
  // After a close the main window is already selected and the child is gone.
  if (q.open) kit::WindowSelect(kit::Main_Window);
}

void Plot_QuickView_Start() {
  Quick_View_State& q = Quick_View();
  gr::IGrSelect(gr::Target_Window, q.window);
  // At least one pixel each way, so that a window shrunk to nothing still gives a valid bitmap
  // size.
  const int width = std::max(1, gr::Target_Width()), height = std::max(1, gr::Target_Height());
  if (q.bitmap) gr::WBitmapDestroy(q.bitmap);
  q.bitmap = gr::WBitmapCreate(width, height);
  gr::IGrSelect(gr::Target_Bitmap, q.bitmap);
  gr::IGrArea(0, 0, 1, 1);
  gr::IGrUnits(0, 0, 1, 1);
  gr::IGrBackground(en::Preferences().quick_view.background);
  gr::IGrAreaClear();
  gr::IGrColour(0);
  gr::IGrCharJustify('C');
  gr::WGrTextFont(101, 1, 0.02, 0.05);
  gr::IGrCharOut(0.5, 0.5, "Select the directory to view");
  gr::IGrCharJustify('L');
  // Drawing went to the bitmap; the window must be the target again before the bitmap is copied to
  // it.
  gr::IGrSelect(gr::Target_Window, q.window);
  gr::WBitmapPut(q.bitmap, 0, 0);
}

void Plot_QuickView(const Qv_Limits& limits) {
  Quick_View_State& q = Quick_View();
  const en::Plot_Preferences& pref = en::Preferences();
  kit::WMessageEnable(kit::Mouse_Move, true);
  Qv_Limits l = limits;
  // Equal or reversed limits are widened to a span of 1, so 5 to 5 becomes 5 to 6 and the scaling
  // never divides by zero.
  if (!(l.xmax > l.xmin)) l.xmax = l.xmin + 1;
  if (!(l.ymax > l.ymin)) l.ymax = l.ymin + 1;
  // Stored after the correction, so that Qv_Pixel_To_Plot works with the very limits of the
  // picture.
  q.drawn = l;
  gr::IGrSelect(gr::Target_Window, q.window);
  const int width = std::max(1, gr::Target_Width()), height = std::max(1, gr::Target_Height());
  if (q.bitmap) gr::WBitmapDestroy(q.bitmap);
  q.bitmap = gr::WBitmapCreate(width, height);
  gr::IGrSelect(gr::Target_Bitmap, q.bitmap);
  const pr::Plot_Profile& p = q.profile;
  const pr::Plot_Profile_File& f = q.file;
  // The base line of the difference curve, 14 per cent of the height below the data: -140 for
  // intensities from 0 to 1000. An observed 500 against a calculated 480 is then drawn at -120.
  const float b = p.y_min - 0.14f * (p.y_max - p.y_min);
  gr::IGrArea(0, 0, 1, 1);
  gr::IGrUnits(0, 0, en::Frame_Width, en::Frame_Height);
  gr::IPgArea(en::Plot_Left, en::Plot_Bottom, en::Plot_Right, en::Plot_Top);
  gr::IGrBackground(pref.quick_view.background);
  gr::IGrAreaClear();
  gr::IGrFillPattern(gr::Fill_Solid);
  gr::IGrColour(pref.quick_view.foreground);
  gr::IGrRectangle(en::Plot_Left * en::Frame_Width, en::Plot_Bottom * en::Frame_Height,
                   en::Plot_Right * en::Frame_Width, en::Plot_Top * en::Frame_Height);
  gr::IGrFillPattern(gr::Fill_Outline);
  gr::IPgUnits(l.xmin, l.ymin, l.xmax, l.ymax);
  // Keeps curves and ticks inside the plot area; the clipping is widened again before the axes and
  // labels, which lie outside it.
  gr::IPgClipRectangle('P');
  const bool mono = vdl::Trimmed(f.kind, vdl::Trim::Both) == "MONO";
  const std::size_t n = std::min({p.x.size(), p.y.size(), static_cast<std::size_t>(std::max(p.n_points, 0))});
  std::vector<double> x(n), yobs(n), ycalc, ydiff;
  for (std::size_t i = 0; i < n; ++i) x[i] = p.x[i], yobs[i] = p.y[i];
  // The calculated and difference curves are drawn only when there is a calculated value for each
  // point used.
  if (p.y_calc.size() >= n) {
    ycalc.resize(n);
    ydiff.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      ycalc[i] = p.y_calc[i];
      ydiff[i] = b + p.y[i] - p.y_calc[i];
    }
  }
  const en::Pref_Profile_Style& st = pref.profile_style[0];
  // Markers take their size from the text size.
  gr::WGrTextFont(101, 1, en::Get_Font_Width(st.marker_size), en::Get_Font_Height(st.marker_size));
  Curve(x, yobs, true, st.marker_colour);
  // MONO data are drawn as markers alone, with no line joining the points.
  if (!mono) Curve(x, yobs, false, st.line_colour);
  if (!ycalc.empty()) {
    Curve(x, ycalc, mono, pref.prf.ycalc.colour);
    // The difference is blue, whatever the preferences hold.
    Curve(x, ydiff, mono, mono ? pref.prf.ydif.colour : 0xFF0000);
  }
  // The reflection ticks in green, a row a phase.
  gr::IGrArea(en::Plot_Left, en::Plot_Bottom, en::Plot_Right, en::Plot_Top);
  // The IGr calls have units of their own, so the plot limits are set here again for the ticks and
  // the excluded regions.
  gr::IGrUnits(l.xmin, l.ymin, l.xmax, l.ymax);
  gr::IGrColour(0x008000);
  const std::size_t nrefl = std::min(
      {static_cast<std::size_t>(std::max(f.nrefl, 0)), f.refl_pos.size(), f.refl_phase.size()});
  for (std::size_t i = 0; i < nrefl; ++i) {
    const float pos = f.refl_pos[i];
    if (!(pos > l.xmin && pos < l.xmax)) continue;
    // With b = -140, phase 1 has its ticks from -42 to -53.9 and phase 2 from -56 to -67.9, so the
    // rows do not touch.
    const float frac = static_cast<float>(f.refl_phase[i] - 1) * 0.1f + 0.3f;
    const float top = b * frac;
    // A tick wholly below the picture is skipped; one that crosses the lower limit is cut there.
    if (!(l.ymin < top)) continue;
    float bottom = b * (frac + 0.085f);
    if (bottom <= l.ymin) bottom = l.ymin;
    gr::IGrJoin(pos, top, pos, bottom);
  }
  // The excluded regions blanked in the plot area's colour.
  if (pref.quick_view.show_excluded && f.nexcl > 0) {
    gr::IGrFillPattern(gr::Fill_Solid);
    gr::IGrColour(pref.quick_view.foreground);
    for (int i = 0; i < f.nexcl && i < pr::Max_Excluded; ++i) {
      const auto k = static_cast<std::size_t>(i);
      // Regions are trimmed to the drawn range, and one that lies outside it ends with hi not
      // above lo and is skipped. They come after curves and ticks so as to cover them.
      const float lo = std::max(f.excl_low[k], l.xmin), hi = std::min(f.excl_high[k], l.xmax);
      if (hi > lo) gr::IGrRectangle(lo, l.ymin, hi, l.ymax);
    }
    gr::IGrFillPattern(gr::Fill_Outline);
  }
  gr::IGrArea(0, 0, 1, 1);
  gr::IGrUnits(0, 0, en::Frame_Width, en::Frame_Height);
  gr::IPgClipRectangle('G');
  gr::IGrColour(0);
  gr::IPgBorder();
  const auto& g = pref.graph2d;
  gr::IGrColour(g.title.colour);
  gr::WGrTextFont(101, 1, 0.013333, 0.04);
  gr::IPgTitle(pr::Shown_Title(p.title), 'C');
  gr::IGrColour(g.label_x.colour);
  gr::IPgXScale("TN");
  gr::IPgYScaleLeft("TN");
  const std::string var = vdl::Trimmed(p.x_variable, vdl::Trim::Both);
  std::string xt, yt;
  // The names must match exactly, including case; with any other variable both axis labels stay
  // empty.
  if (var == "2theta") xt = "2Theta", yt = "Intensity (arb. units)";
  if (var == "TOF") xt = "TOF (usec)", yt = "Intensity (arb. units)";
  if (var == "mono") xt = "Intensity (arb. units)", yt = "Fcalc. - Fobs.";
  gr::IPgXLabel(xt, 'C');
  gr::IPgYLabelLeft(yt, '9');
  gr::IGrSelect(gr::Target_Window, q.window);
  gr::WBitmapPut(q.bitmap, 0, 0);
}

bool Qv_Pixel_To_Plot(int px, int py, double& x, double& y) {
  const Quick_View_State& q = Quick_View();
  const gr::Image_View v = gr::Window_Image(q.window);
  // Without an image size x and y are left unset; in the other false case, outside the plot area,
  // they are filled in.
  if (v.width <= 0 || v.height <= 0) return false;
  // Uses the middle of the pixel and turns y upwards: in an image 300 high, row 0 gives 1 - 0.5 /
  // 300, about 0.998.
  const double fx = (px + 0.5) / v.width, fy = 1.0 - (py + 0.5) / v.height;
  const Qv_Limits& d = q.drawn;
  // Linear across the plot area: halfway between Plot_Left and Plot_Right, limits of 10 to 110
  // give 60.
  x = d.xmin + (fx - en::Plot_Left) / (en::Plot_Right - en::Plot_Left) * (d.xmax - d.xmin);
  y = d.ymin + (fy - en::Plot_Bottom) / (en::Plot_Top - en::Plot_Bottom) * (d.ymax - d.ymin);
  return x >= d.xmin && x <= d.xmax && y >= d.ymin && y <= d.ymax;
}

}  // namespace plotter::window
