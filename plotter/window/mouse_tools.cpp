// The mouse tools of the 2D plot: dragging the window and marking an
// excluded region.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/operations/operations.hpp"
#include "plotter/profiles/profiles.hpp"
#include "plotter/window/internal.hpp"
#include "plotter/window/window.hpp"
#include "vdl/common/text.hpp"

namespace plotter::window::detail {

namespace {

namespace en = plotter::engine;
namespace gr = graphics;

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
  if (x < 0) {
    edge = static_cast<int>(std::lround((en::Plot_Left + (0 - s.drawn_xmin) / (s.drawn_xmax - s.drawn_xmin) *
                                                             (en::Plot_Right - en::Plot_Left)) *
                                            width -
                                        0.5));
  } else if (x < s.drawn_xmin) {
    edge = static_cast<int>(std::lround(en::Plot_Left * width));
  }
  if (x > s.drawn_xmax) edge = static_cast<int>(std::lround(en::Plot_Right * width));
  return edge;
}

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

void End_Band() {
  band.on = false;
  kit::WMenuSetState(40110, kit::Item_Enabled, 1);
  kit::WMessageEnable(kit::Mouse_Button_Up, false);
  en::State().move_mode = 0;
}

}  // namespace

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
      const auto dx = static_cast<float>(0.5 * (plot_drag.x - x)),
                 dy = static_cast<float>(0.5 * (plot_drag.y - y));
      s.plot_xmin += dx, s.plot_xmax += dx, s.plot_ymin += dy, s.plot_ymax += dy;
      if (!en::In_Mode(en::Mode_Single) && !en::In_Mode(en::Mode_Multi))
        en::Stop_Program("Fault /grafo_win_root/MouseMovement_DragPlot/026 operation not permited");
      en::Plot_Refresh();
    }
    plot_drag.x = x, plot_drag.y = y;
  }
}

void Select_Excluded_Band(const kit::Message& m) {
  double x = 0, y = 0;
  const bool inside = Pixel_To_Plot(m.x, m.y, x, y);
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
    Draw_Band();
    band.end = Band_Edge(m.x, x);
    Draw_Band();
  } else if (m.type == kit::Mouse_Button_Up && m.value1 == 1 && band.on) {
    End_Band();
    gr::Clear_Overlay();
    const auto x1 = static_cast<float>(Column_X(band.start)), x2 = static_cast<float>(Column_X(band.end));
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
    if (en::Preferences().prf.ignore_excluded_at_sides)
      en::Plot_ReMake();
    else
      en::Plot_Refresh();
  }
}

}  // namespace plotter::window::detail
