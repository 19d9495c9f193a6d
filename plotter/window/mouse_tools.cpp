// The mouse tools of the 2D plot: dragging the window and marking an
// excluded region.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/operations/operations.hpp"
#include "plotter/operations/scaling.hpp"
#include "plotter/profiles/profiles.hpp"
#include "plotter/window/internal.hpp"
#include "plotter/window/window.hpp"
#include "vdl/common/text.hpp"

namespace plotter::window::detail {

namespace {

namespace en = plotter::engine;
namespace gr = graphics;

// Turns mouse messages over the 2D plot into a moved window, an excluded region, or a scaling or
// shift of the selected profiles. A gesture is spread over several calls, so its progress is kept
// in the file-level objects below: a press starts it and enables the button-up message, moves
// update it and a release finishes it. Moving marks are drawn in XOR, so an old mark must be drawn
// again with its coordinates unchanged before they are altered. The band and arrow tools keep
// pixels and convert them at the release, while the window drag works in plot units throughout.
// Setting move_mode to 0 ends a tool.
struct Plot_Drag {
  bool on = false;
  double x = 0, y = 0;  // the last position, in plot units
} plot_drag;

// The band in pixels across the main window: its two edges, drawn from
// 0.15 to 0.85 of the height (graphics y 120 ... 680 of 800).
struct Band {
  bool on = false;
  int start = 0, end = 0;
} band;

// The band's edge for a pointer: at x = 0 for a negative x, at the plot's
// left edge left of the picture, at its right edge right of it.
int Band_Edge(int px, double x) {
  const en::Plot_State& s = en::State();
  const int width = gr::Window_Image(kit::Main_Window).width;
  int edge = px;
  // Tested first, so a window from -5 to 20 with the pointer at x = -2 gives the column of x = 0,
  // which is 5 / 25 = 0.2 of the way across the plot.
  if (x < 0) {
    edge = static_cast<int>(std::lround((en::Plot_Left + (0 - s.drawn_xmin) / (s.drawn_xmax - s.drawn_xmin) *
                                                             (en::Plot_Right - en::Plot_Left)) *
                                            width -
                                        0.5));
  } else if (x < s.drawn_xmin) {
    edge = static_cast<int>(std::lround(en::Plot_Left * width));
  }
  // Not part of the chain above: when the whole window lies below 0, the column of x = 0 would
  // fall right of the frame, and this replaces it by the right edge.
  if (x > s.drawn_xmax) edge = static_cast<int>(std::lround(en::Plot_Right * width));
  return edge;
}

// Draws the band in XOR, so a second call with the same two edges removes it. The units are set to
// pixels first because band.start and band.end are pixel columns. The fill pattern and plot mode
// are put back at the end so that later drawing is neither hatched nor XORed.
void Draw_Band() {
  gr::IGrSelect(gr::Target_Window, kit::Main_Window);
  gr::IGrUnits(0, 0, gr::Target_Width(), gr::Target_Height());
  gr::IGrPlotMode('E');
  gr::IGrColour(gr::Rgb(255, 255, 0));
  gr::IGrFillPattern(gr::Fill_Cross_Hatched, 3, 1);
  const int h = gr::Target_Height();
  gr::IGrRectangle(band.start, h * (1 - en::Plot_Bottom), band.end, h * (1 - en::Plot_Top));
  gr::IGrFillPattern(gr::Fill_Outline);
  gr::IGrPlotMode('N');
}

// The x of a pixel column in plot units, through the drawn window.
double Column_X(int px) {
  double x = 0, y = 0;
  Pixel_To_Plot(px, 0, x, y);
  return x;
}

// Leaves the tool but keeps band.start and band.end, which the release branch of
// Select_Excluded_Band still reads after this call.
void End_Band() {
  band.on = false;
  kit::WMenuSetState(40110, kit::Item_Enabled, 1);
  kit::WMessageEnable(kit::Mouse_Button_Up, false);
  en::State().move_mode = 0;
}

// ---- the scalings and the offset ----------------------------------------------

struct Arrow_Tool {
  // in_zone is written only by moves, so a press or release is judged by the last move before it.
  // arrow means a press is being followed, and ref_positive holds the side of zero on which the
  // reference press fell.
  bool in_zone = false, pivot_set = false, arrow = false, ref_positive = false;
  // The press is (sx, sy) and the current end is (ex, ey). The end is also the record of what was
  // last drawn, which the next move needs to erase it.
  int sx = 0, sy = 0, ex = 0, ey = 0;  // pixels
};
// One state per tool, so a pivot set for the x scaling is not taken for one of the y scaling.
Arrow_Tool scale_x_tool, scale_y_tool, offset_tool;

// Takes pixel rows, which count down from the top, while the graphics y counts up: with a height
// of 800, row 200 is drawn at y = 600. Repeating a call with the same ends and line type erases
// the line.
void Xor_Line(int x0, int y0, int x1, int y1, int type) {
  gr::IGrSelect(gr::Target_Window, kit::Main_Window);
  gr::IGrUnits(0, 0, gr::Target_Width(), gr::Target_Height());
  gr::IGrPlotMode('E');
  gr::IGrColour(gr::Rgb(255, 255, 0));
  gr::IGrLineType(type);
  const int h = gr::Target_Height();
  gr::IGrJoin(x0, h - y0, x1, h - y1);
  gr::IGrLineType(0);
  gr::IGrPlotMode('N');
}

// The frame-high (or frame-wide) reference line through a pixel.
void Reference_Line(int px, int py, bool along_x, bool xor_mode, int type) {
  gr::IGrSelect(gr::Target_Window, kit::Main_Window);
  gr::IGrUnits(0, 0, gr::Target_Width(), gr::Target_Height());
  const int w = gr::Target_Width(), h = gr::Target_Height();
  // In XOR the line can be taken away by a second call. In normal mode it stays until the overlay
  // is cleared, as the marks of the pivot and of the reference press must.
  gr::IGrPlotMode(xor_mode ? 'E' : 'N');
  gr::IGrColour(xor_mode ? gr::Rgb(255, 255, 0) : 0);
  gr::IGrLineType(type);
  if (along_x)
    gr::IGrJoin(px, h * en::Plot_Bottom, px, h * en::Plot_Top);
  else
    gr::IGrJoin(w * en::Plot_Left, h - py, w * en::Plot_Right, h - py);
  gr::IGrLineType(0);
  gr::IGrPlotMode('N');
}

// The pixel of a point in plot units over the drawn window.
void Plot_To_Pixel(double x, double y, int& px, int& py) {
  const en::Plot_State& s = en::State();
  const gr::Image_View v = gr::Window_Image(kit::Main_Window);
  // The division needs a drawn window of non-zero width, and the one for fy a non-zero height.
  // Points outside the window are not clipped and give pixels outside the frame.
  const double fx = en::Plot_Left +
                    (x - s.drawn_xmin) / (s.drawn_xmax - s.drawn_xmin) * (en::Plot_Right - en::Plot_Left);
  const double fy = en::Plot_Bottom +
                    (y - s.drawn_ymin) / (s.drawn_ymax - s.drawn_ymin) * (en::Plot_Top - en::Plot_Bottom);
  // The half pixel makes the result the column whose centre is nearest: the fraction 0.5 of an 801
  // pixel wide image gives 400.5 - 0.5 = 400, the middle one of columns 0 to 800.
  px = static_cast<int>(std::lround(fx * v.width - 0.5));
  // Uses 1 - fy because rows grow downwards while plot y grows upwards.
  py = static_cast<int>(std::lround((1 - fy) * v.height - 0.5));
}

std::string Trimmed_Text(const char* format, double v) {
  return vdl::Trimmed(records::Formatted_Text(format, {static_cast<float>(v)}), vdl::Trim::Trailing);
}

// The pointer's readout; false outside the drawn window.
bool Readout(const kit::Message& m, double& x, double& y) {
  // The scaling and offset tools clamp x and y themselves when this is false, so they rely on both
  // being filled in for a pointer outside the window too.
  const bool inside = Pixel_To_Plot(m.x, m.y, x, y);
  if (!inside) {
    kit::WindowOutStatusBar(3, " ");
    kit::WindowOutStatusBar(4, " ");
  } else {
    kit::WindowOutStatusBar(3, " X= " + vdl::Trimmed(Trimmed_Text("(f12.4)", x), vdl::Trim::Leading));
    kit::WindowOutStatusBar(4, " Y= " + vdl::Trimmed(Trimmed_Text("(f12.1)", y), vdl::Trim::Leading));
  }
  return inside;
}

// The confirmation of a change: its text and the selected profiles' names.
bool Confirm_Change(std::string text) {
  const profiles::Plot_Profile_List& list = profiles::List();
  // Profiles are numbered from 1, so index 0 of the lists is not looked at.
  for (int i = 1; i <= list.nperfiles; ++i)
    if (list.selected[static_cast<std::size_t>(i)])
      text += vdl::Trimmed(list.files[static_cast<std::size_t>(i)].file_name, vdl::Trim::Trailing) + "\r";
  // The text is cut to 500 characters. The question stands before the names, so with many selected
  // profiles it is the end of the name list that is lost.
  kit::WMessageBox(kit::Buttons_OK_Cancel, kit::Icon_Question, 1, text.substr(0, 500), "Confirmation");
  return kit::WInfoDialog(kit::Dialog_Last_Answer) == kit::Answer_Yes;
}

// Run after a finished gesture whether or not the change was confirmed. The tools work only in the
// single and multi modes, and another mode stops the program.
void Refresh_After_Tool() {
  if (!en::In_Mode(en::Mode_Single) && !en::In_Mode(en::Mode_Multi))
    en::Stop_Program("Fault /grafo_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine");
  en::Plot_Refresh();
}

}  // namespace

// Needs two press and release pairs. The first sets the pivot and the second gives the reference
// and the end, from which alone the factor comes. Between them t.pivot_set tells which pair is
// running, and button 3 drops both stages.
void Scale_With_Mouse(const kit::Message& m, bool along_x) {
  en::Plot_State& s = en::State();
  Arrow_Tool& t = along_x ? scale_x_tool : scale_y_tool;
  const char* axis = along_x ? "X" : "Y";
  double x = 0, y = 0;
  if (m.type == kit::Mouse_Move) {
    t.in_zone = Readout(m, x, y);
    kit::WindowOutStatusBar(1, !t.in_zone ? std::string("Warning, out of plotting zone.")
                               : t.pivot_set
                                   ? std::string("Select multiply factor to scaling ") + axis + "."
                                   : std::string("Select pivot reference point to scaling ") + axis + ".");
    if (!t.arrow || !t.pivot_set) return;
    // Takes away the line and mark of the previous position. This has to come before t.ex and t.ey
    // change, or the old ones would remain on the screen.
    Xor_Line(t.sx, t.sy, t.ex, t.ey, 1);
    Reference_Line(t.ex, t.ey, along_x, true, 0);
    if (!t.in_zone) {
      // Outside the zone the end is held at the limits of the plot window instead of following the
      // pointer.
      x = std::clamp(x, static_cast<double>(s.plot_xmin), static_cast<double>(s.plot_xmax));
      y = std::clamp(y, static_cast<double>(s.plot_ymin), static_cast<double>(s.plot_ymax));
    }
    double& v = along_x ? x : y;
    // The end may not cross zero from the reference's side: with a reference at 5 and the pointer
    // at -3, v becomes 0 and the line stops at the zero column.
    if ((t.ref_positive && v <= 0) || (!t.ref_positive && v >= 0)) {
      v = 0;
      kit::WindowOutStatusBar(1, std::string("Warning, ") + axis + " final value can't be " +
                                     (t.ref_positive ? "lower" : "upper") + " that " + axis +
                                     " ref selected.");
    }
    int px = 0, py = 0;
    Plot_To_Pixel(x, y, px, py);
    // The pointer's own pixel is used only if v was not changed above; a clamped or zeroed v needs
    // the pixel computed from it. The other coordinate is copied from the press, which keeps the
    // line exactly horizontal or vertical.
    if (along_x)
      t.ex = t.in_zone && v != 0 ? m.x : px, t.ey = t.sy;
    else
      t.ey = t.in_zone && v != 0 ? m.y : py, t.ex = t.sx;
    Xor_Line(t.sx, t.sy, t.ex, t.ey, 1);
    Reference_Line(t.ex, t.ey, along_x, true, 0);
  } else if (m.type == kit::Mouse_Button_Down && m.value1 == 1 && t.in_zone) {
    kit::WMessageEnable(kit::Mouse_Button_Up, true);
    t.arrow = true;
    t.sx = t.ex = m.x, t.sy = t.ey = m.y;
    if (!t.pivot_set) {
      kit::WindowOutStatusBar(1, std::string("Select multiply factor to scaling ") + axis + ".");
      return;
    }
    Pixel_To_Plot(m.x, m.y, x, y);
    t.ref_positive = (along_x ? x : y) > 0;
    // This first line is permanent and marks the reference. The XOR pair after it is the one that
    // the next move erases, so it must be drawn here for that erasure to match.
    Reference_Line(t.sx, t.sy, along_x, false, 0);
    Xor_Line(t.sx, t.sy, t.ex, t.ey, 1);
    Reference_Line(t.sx, t.sy, along_x, true, 0);
  } else if (m.type == kit::Mouse_Button_Down && m.value1 == 3) {
    t.arrow = false, t.pivot_set = false;
    s.move_mode = 0;
    kit::WindowOutStatusBar(1, " ");
    kit::WMessageEnable(kit::Mouse_Button_Up, false);
  } else if (m.type == kit::Mouse_Button_Up && t.in_zone) {
    t.arrow = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Pixel_To_Plot(t.sx, t.sy, x0, y0);
    // A pivot must be a click, with a drift of at most 0.02 plot units. Both outcomes return with
    // move_mode unchanged, so the next press is either the reference or another try at the pivot.
    if (!t.pivot_set) {
      kit::WMessageEnable(kit::Mouse_Button_Up, false);
      Pixel_To_Plot(m.x, m.y, x1, y1);
      if (std::fabs(along_x ? y0 - y1 : x0 - x1) <= 0.02) {
        Reference_Line(m.x, m.y, along_x, false, 1);
        t.pivot_set = true;
      } else {
        Error_Box(std::string("Error selecting ") + axis + " ref. Try again!");
      }
      return;
    }
    // The tool is closed before the tests below, so the early return for a zero reference leaves
    // it finished as well.
    s.move_mode = 0;
    t.pivot_set = false;
    kit::WindowOutStatusBar(1, " ");
    kit::WMessageEnable(kit::Mouse_Button_Up, false);
    gr::Clear_Overlay();
    // The end comes from the last tracked pixel and not from the release message, so the clamping
    // and the stop at zero done by the moves still hold.
    Pixel_To_Plot(t.ex, t.ey, x1, y1);
    const double start = along_x ? x0 : y0, end = along_x ? x1 : y1;
    // A reference press at 0 gives no factor.
    if (start == 0) {
      Error_Box(std::string("Error: the reference ") + axis + " is 0, no scaling factor. Try again!");
      Refresh_After_Tool();
      return;
    }
    // A press at 20 and a release at 30 give f = 1.5, and the map passed on has a constant term of
    // 0.
    const double f = end / start;
    // Moves the number to the left of its 12 characters without changing the length, so 1.5
    // becomes 1.5000 followed by six blanks.
    const auto field = [](double v) {
      const std::string t12 = records::Formatted_Text("(f12.4)", {static_cast<float>(v)});
      const std::string left = vdl::Trimmed(t12, vdl::Trim::Leading);
      return left + std::string(t12.size() - left.size(), ' ');
    };
    std::string equation = std::string(axis) + "' = " + field(f) + axis + " ";
    equation = vdl::Trimmed(equation, vdl::Trim::Trailing) + vdl::Trimmed(field(0), vdl::Trim::Trailing);
    if (Confirm_Change(std::string("The following profiles will be scaling at ") + axis + " according\r" +
                       "to following equation: " + equation + "\r"))
      operations::Scale_Selected(operations::Scaling_Map{f, 0}, along_x);
    Refresh_After_Tool();
  }
}

// A single press and release define the shift in both directions at once. Unlike the scalings
// there is no pivot, and the line follows the pointer freely.
void Offset_With_Mouse(const kit::Message& m) {
  en::Plot_State& s = en::State();
  Arrow_Tool& t = offset_tool;
  double x = 0, y = 0;
  if (m.type == kit::Mouse_Move) {
    t.in_zone = Readout(m, x, y);
    if (!t.arrow) return;
    Xor_Line(t.sx, t.sy, t.ex, t.ey, 1);
    t.ex = m.x, t.ey = m.y;
    // The pointer's pixel stands unless it has left the zone, in which case the end is held at the
    // plot window's limits.
    if (!t.in_zone)
      Plot_To_Pixel(std::clamp(x, static_cast<double>(s.plot_xmin), static_cast<double>(s.plot_xmax)),
                    std::clamp(y, static_cast<double>(s.plot_ymin), static_cast<double>(s.plot_ymax)), t.ex,
                    t.ey);
    Xor_Line(t.sx, t.sy, t.ex, t.ey, 1);
  } else if (m.type == kit::Mouse_Button_Down && m.value1 == 1 && t.in_zone) {
    kit::WMessageEnable(kit::Mouse_Button_Up, true);
    t.arrow = true;
    t.sx = t.ex = m.x, t.sy = t.ey = m.y;
    // Draws the line at zero length so that the first move has something to erase; otherwise its
    // erasing call would leave a mark.
    Xor_Line(t.sx, t.sy, t.ex, t.ey, 1);
  } else if (m.type == kit::Mouse_Button_Down && m.value1 == 3) {
    t.arrow = false;
    s.move_mode = 0;
    kit::WMessageEnable(kit::Mouse_Button_Up, false);
  } else if (m.type == kit::Mouse_Button_Up && t.arrow) {
    t.arrow = false;
    s.move_mode = 0;
    kit::WMessageEnable(kit::Mouse_Button_Up, false);
    gr::Clear_Overlay();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Pixel_To_Plot(t.sx, t.sy, x0, y0);
    Pixel_To_Plot(t.ex, t.ey, x1, y1);
    // A press at (10, 100) and a release at (12.5, 80) give dx = 2.5 and dy = -20. The box shows
    // them rounded, but the shift uses the unrounded floats.
    const double dx = x1 - x0, dy = y1 - y0;
    if (Confirm_Change("The following profiles will be shift to\rthe relative position: " +
                       vdl::Trimmed(Trimmed_Text("(f8.3)", dx), vdl::Trim::Leading) + " , " +
                       vdl::Trimmed(Trimmed_Text("(f8.1)", dy), vdl::Trim::Leading) + "\r"))
      operations::Offset_Selected(static_cast<float>(dx), static_cast<float>(dy));
    Refresh_After_Tool();
  }
}

float TwoTheta_At_Wavelength(float t, float l1, float l2) {
  constexpr float degree = static_cast<float>(M_PI / 180.0);
  const float s = (l2 / l1) * std::sin(0.5f * t * degree);
  // Beyond this the arcsine would return NaN, which must not reach the conversion to a pixel
  // column.
  if (s >= 1.0f) return 180.0f;
  if (s <= -1.0f) return -180.0f;
  return 2.0f * std::asin(s) / degree;
}

void Spectral_Lines(int px) {
  const en::Plot_State& s = en::State();
  double t = 0, y = 0;
  Pixel_To_Plot(px, 0, t, y);
  // Outside the window nothing is drawn. The erasing call at the same column takes the same way
  // out, so the pairs stay matched as long as the window and line_shown do not change between
  // them.
  if (t < s.drawn_xmin || t > s.drawn_xmax) return;
  const auto& c = profiles::List().profiles[1].instr_const;
  const auto x = static_cast<float>(t);
  // The order must match colours and line_shown, which are read with the same index. The last
  // wavelength is a constant, while the others come from the profile.
  const float at[4] = {x, TwoTheta_At_Wavelength(x, c[0], c[1]), TwoTheta_At_Wavelength(x, c[0], c[3]),
                       TwoTheta_At_Wavelength(x, c[0], 1.4763f)};
  const int colours[4] = {gr::Rgb(255, 255, 0), gr::Rgb(255, 0, 255), gr::Rgb(0, 255, 0),
                          gr::Rgb(0, 255, 255)};
  gr::IGrSelect(gr::Target_Window, kit::Main_Window);
  gr::IGrUnits(0, 0, gr::Target_Width(), gr::Target_Height());
  gr::IGrPlotMode('E');
  const int h = gr::Target_Height();
  for (std::size_t k = 0; k < 4; ++k) {
    if (!s.line_shown[k]) continue;
    int column = 0, row = 0;
    // Only the column is needed, so drawn_ymin serves merely as a valid y.
    Plot_To_Pixel(at[k], s.drawn_ymin, column, row);
    gr::IGrColour(colours[k]);
    gr::IGrJoin(column, h * en::Plot_Bottom, column, h * en::Plot_Top);
  }
  gr::IGrPlotMode('N');
}

void Drag_Plot(const kit::Message& m) {
  en::Plot_State& s = en::State();
  double x = 0, y = 0;
  Pixel_To_Plot(m.x, m.y, x, y);
  const bool inside = s.plot_xmin < x && x < s.plot_xmax && s.plot_ymin < y && y < s.plot_ymax;
  if (m.type == kit::Mouse_Button_Down && m.value1 == 1) {
    if (!inside) return;
    kit::WMessageEnable(kit::Mouse_Button_Up, true);
    plot_drag = Plot_Drag{true, x, y};
  } else if (m.type == kit::Mouse_Button_Down && m.value1 == 3) {
    s.move_mode = 0;
    kit::WCursorShape(kit::Cursor_Arrow);
    kit::WMenuSetState(40113, kit::Item_Enabled, 0);
    kit::WMenuSetState(40105, kit::Item_Enabled, 1);
  } else if (m.type == kit::Mouse_Button_Up) {
    kit::WMessageEnable(kit::Mouse_Button_Up, false);
    plot_drag.on = false;
  } else if (m.type == kit::Mouse_Move) {
    if (inside && plot_drag.on) {
      // Old minus new position, so the data follow the pointer: from x = 10 to 12 the shift is -1,
      // and a window of 10 to 50 becomes 9 to 49.
      const auto dx = static_cast<float>(0.5 * (plot_drag.x - x)),
                 dy = static_cast<float>(0.5 * (plot_drag.y - y));
      s.plot_xmin += dx, s.plot_xmax += dx, s.plot_ymin += dy, s.plot_ymax += dy;
      if (!en::In_Mode(en::Mode_Single) && !en::In_Mode(en::Mode_Multi))
        en::Stop_Program("Fault /grafo_win_root/MouseMovement_DragPlot/026 operation not permited");
      en::Plot_Refresh();
    }
    // Kept up to date outside the window as well, so that coming back in does not add the whole
    // way travelled outside as one step.
    plot_drag.x = x, plot_drag.y = y;
  }
}

void Select_Excluded_Band(const kit::Message& m) {
  double x = 0, y = 0;
  const bool inside = Pixel_To_Plot(m.x, m.y, x, y);
  // The press may lie outside the frame, since Band_Edge brings it to an edge. Drawing the band at
  // once gives the first move its counterpart to erase.
  if (m.type == kit::Mouse_Button_Down && m.value1 == 1) {
    kit::WMessageEnable(kit::Mouse_Button_Up, true);
    band.on = true;
    band.start = band.end = Band_Edge(m.x, x);
    Draw_Band();
  } else if (m.type == kit::Mouse_Button_Down && m.value1 == 3) {
    End_Band();
  } else if (m.type == kit::Mouse_Move) {
    if (!inside) {
      kit::WindowOutStatusBar(3, " ");
      kit::WindowOutStatusBar(4, " ");
    } else {
      const auto text = [](const char* format, double v) {
        return vdl::Trimmed(records::Formatted_Text(format, {static_cast<float>(v)}), vdl::Trim::Trailing);
      };
      kit::WindowOutStatusBar(3, " X= " + text("(f12.4)", x));
      kit::WindowOutStatusBar(4, " Y= " + text("(f12.1)", y));
    }
    if (!band.on) return;
    // Erases the band at its old end before the end changes; the start stays where the button went
    // down.
    Draw_Band();
    band.end = Band_Edge(m.x, x);
    Draw_Band();
  } else if (m.type == kit::Mouse_Button_Up && m.value1 == 1 && band.on) {
    End_Band();
    gr::Clear_Overlay();
    // The edges are in the order they were dragged, so x1 is the larger one after a drag to the
    // left.
    const auto x1 = static_cast<float>(Column_X(band.start)), x2 = static_cast<float>(Column_X(band.end));
    // With one profile the region goes straight to it, with sorted limits. Otherwise
    // Insert_Excluded_Region gets them as dragged, and its "Cancelled" message is passed over in
    // silence.
    if (profiles::List().nperfiles == 1) {
      if (!operations::Add_Excluded_Region(1, std::min(x1, x2), std::max(x1, x2)))
        Error_Box("Profile No " + vdl::Trimmed(profiles::List().files[1].file_name, vdl::Trim::Trailing) +
                  "has too much number of Excluded Regions");
    } else {
      std::string message;
      if (!operations::Insert_Excluded_Region(x1, x2, message) &&
          vdl::Trimmed(message, vdl::Trim::Trailing) != "Cancelled")
        Error_Box(message);
    }
    if (!en::In_Mode(en::Mode_Single) && !en::In_Mode(en::Mode_Multi))
      en::Stop_Program("Fault /grafo_win_root/MouseMovement_SelExclReg/028 mode invalid for this subroutine");
    // With this preference set the plot is made anew instead of only redrawn after the regions
    // have changed.
    if (en::Preferences().prf.ignore_excluded_at_sides)
      en::Plot_ReMake();
    else
      en::Plot_Refresh();
  }
}

}  // namespace plotter::window::detail
