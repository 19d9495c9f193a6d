// The generic-graphs window, its commands and its hardcopies.
#include "plotter/charts/window.hpp"

#include <algorithm>
#include <cctype>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/hardcopy.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/graphs/gdf.hpp"
#include "plotter/operations/preferences_dialog.hpp"
#include "vdl/common/text.hpp"

namespace plotter::charts {

using namespace plotter::graphs;

namespace {

namespace gr = graphics;
namespace en = plotter::engine;

constexpr int White = gr::Rgb(255, 255, 255);
constexpr int Width = 1000, Height = 600;

void Error_Box(const std::string& message) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, message, "Error Message");
}

// The window as the drawing target, the whole of it in units 0 ... 1.
void Select_Window() {
  gr::IGrSelect(gr::Target_Window, Graphs().graph_window);
  gr::IGrArea(0, 0, 1, 1);
  gr::IGrUnits(0, 0, 1, 1);
  gr::IGrBackground(White);
}

// The extension of a name from its last ".", four characters, lower case.
std::string Extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot, 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

void Release_Tables() { Graphs().file_lines.clear(); }

void Close_Window() {
  Generic_Graph_State& g = Graphs();
  if (g.graph_window > 0) kit::WindowCloseChild(g.graph_window);
  g.graph_window = 0;
}

int Reload() {
  const std::string file = Graphs().graph_file;
  if (vdl::Used(file).empty()) return Open_Generic_File();
  return Read_Generic_File(file);
}

}  // namespace

int Read_Generic_File(const std::string& file) {
  const std::string ext = Extension(file);
  std::string message;
  if (ext == ".gdf") {
    if (!Read_Gdf_File(file, message)) {
      Error_Box(message);
      return 1;
    }
    return 0;
  }
  if (ext == ".seq") {
    Error_Box("Sequential-refinement files cannot be charted yet");
    return 1;
  }
  Error_Box("Incompatible format for Graphics representation!");
  return 1;
}

int Open_Generic_File() {
  std::string name = ".gdf";
  kit::WSelectFile("Generic Data Files|*.gdf;*.seq|", kit::Load_Dialog, name, "Generic Data Files");
  name = vdl::Trimmed(name, vdl::Trim::Both);
  if (kit::WInfoCommonDialog() != kit::Common_OK || name.empty()) return 1;
  Graphs().graph_file = name;
  return Read_Generic_File(name);
}

void Draw_Generic_Start_Screen() {
  const en::Configuration& c = en::Config();
  Select_Window();
  gr::IGrAreaClear();
  gr::IGrColour(gr::Rgb(0, 0, 255));
  gr::IGrCharJustify('C');
  gr::WGrTextFont(101, 1, 0.05, 0.07);
  gr::IGrCharOut(0.5, 0.6, vdl::Trimmed(vdl::Fit(c.program_name, 30), vdl::Trim::Both));
  gr::WGrTextFont(101, 3, 0.02, 0.04);
  gr::IGrCharOut(0.5, 0.5, "Generic Graphics Mode");
  gr::WGrTextFont(101, 1, 0.015, 0.03);
  gr::IGrCharOut(0.5, 0.2,
                 vdl::Trimmed(c.program_version, vdl::Trim::Both) + "  " +
                     vdl::Trimmed(c.program_date, vdl::Trim::Both));
  gr::WGrTextFont(101, 0, 0.015, 0.03);
}

void Draw_Generic_Graphics() {
  const std::string& type = Graphs().plot_type;
  if (type == "polyl" || type == "scatt")
    Plot_XY_Chart();
  else if (type == "histo")
    Plot_Histogram_Chart();
  else if (type == "polar")
    Plot_Polar_Chart();
  else if (type == "piech")
    Plot_Pie_Chart();
}

std::string Export_Generic_Graphics(const std::string& kind) {
  std::string name;
  kit::WSelectFile("Graphic Plot File|*.ps; *.emf|", kit::Save_Dialog, name, "Export Graphics Files");
  name = vdl::Trimmed(name, vdl::Trim::Both);
  if (kit::WInfoCommonDialog() != kit::Common_OK || name.empty()) return {};
  // The kind comes from the command, not from the name typed.
  const bool ps = kind == "ps";
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  name += ps ? ".ps" : ".emf";
  const int w = Graphs().graph_window > 0 ? gr::Window_Image(Graphs().graph_window).width : Width;
  const int h = Graphs().graph_window > 0 ? gr::Window_Image(Graphs().graph_window).height : Height;
  if (!gr::Hardcopy_Begin(ps ? gr::File_Kind::PostScript : gr::File_Kind::Emf, name, std::max(w, 1),
                          std::max(h, 1))) {
    Error_Box("The file " + name + " cannot be written");
    return {};
  }
  gr::IGrBackground(White);
  gr::IGrAreaClear();
  Draw_Generic_Graphics();
  return gr::Hardcopy_End();
}

void Print_Generic_Graphics() {
  if (!gr::Hardcopy_Begin(gr::File_Kind::Printer, "", Width, Height)) return;
  gr::IGrBackground(White);
  Draw_Generic_Graphics();
  gr::Hardcopy_End();
}

int Ihand_Generic_Graphics(int command) {
  switch (command) {
    case Cmd_Open: {
      const int status = Open_Generic_File();
      if (status == 0) {
        Select_Window();
        Draw_Generic_Graphics();
      }
      return status;
    }
    case Cmd_Reload: {
      const int status = Reload();
      if (status == 0) {
        Select_Window();
        Draw_Generic_Graphics();
      }
      return status;
    }
    case Cmd_Close:
      Release_Tables();
      Select_Window();
      gr::IGrAreaClear();
      Reset_Generic_Graphics();
      Draw_Generic_Start_Screen();
      return 0;
    case Cmd_Print: Print_Generic_Graphics(); return 0;
    case Cmd_Export_Ps: Export_Generic_Graphics("ps"); return 0;
    case Cmd_Export_Emf: Export_Generic_Graphics("emf"); return 0;
    case Cmd_Exit:
      Release_Tables();
      Close_Window();
      return -1;
    case Cmd_Preferences:
      operations::Edit_Preferences();
      Select_Window();
      return 0;
    default: return 0;
  }
}

void Generic_Graphics_Window(std::optional<bool> open_now) {
  Generic_Graph_State& g = Graphs();
  kit::Child_Options o;
  o.style = 7;
  o.width = Width;
  o.height = Height;
  g.graph_window = kit::WindowOpenChild("Generic Graphics on Spectrel", o);
  if (g.graph_window <= 0) {
    g.graph_window = 0;
    Error_Box("The generic graphics window cannot be opened");
    return;
  }
  Reset_Generic_Graphics();
  Select_Window();
  if (!open_now) {
    Draw_Generic_Start_Screen();
  } else if (*open_now && Open_Generic_File() == 0) {
    Select_Window();
    Draw_Generic_Graphics();
  }
  for (;;) {
    const kit::Message m = kit::WMessage();
    if (m.type < 0) break;  // no more messages: the program is ending
    if (m.type == kit::Menu_Select) {
      if (Ihand_Generic_Graphics(m.value1) < 0) return;
      continue;
    }
    if ((m.type == kit::Expose || m.type == kit::Resize) && m.window == g.graph_window) {
      Select_Window();
      if (g.n_plots < 1)
        Draw_Generic_Start_Screen();
      else
        Draw_Generic_Graphics();
    } else if (m.type == kit::Expose && m.window == kit::Main_Window) {
      en::Plot_Restore();
    } else if (m.type == kit::Close_Request && m.window == g.graph_window) {
      break;
    }
  }
  Close_Window();
}

bool Generic_Graphs_Command(int command) {
  if (command == Cmd_Generic_Graphs) {
    Generic_Graphics_Window();
    kit::WindowSelect(kit::Main_Window);
    en::Plot_Refresh();
    return true;
  }
  if (command == Cmd_View_Sequential) {
    Generic_Graphics_Window(true);
    return true;
  }
  return false;
}

}  // namespace plotter::charts
