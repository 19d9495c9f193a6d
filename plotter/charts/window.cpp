// The generic-graphs window, its commands and its hardcopies.
#include "plotter/charts/window.hpp"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/hardcopy.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/saves.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/graphs/gdf.hpp"
#include "plotter/operations/preferences_dialog.hpp"
#include "vdl/common/text.hpp"

namespace plotter::charts {

using namespace plotter::graphs;

namespace {

namespace gr = graphics;
namespace en = plotter::engine;

// Both a drawing background and the reset colour: Select_Window sets it for the screen, and the
// export and print code sets it again after Hardcopy_Begin, because a hardcopy is a separate
// target.
constexpr int White = gr::Rgb(255, 255, 255);
// The opening size of the window, the size of each printout, and the export size used when no
// window is open.
constexpr int Width = 1000, Height = 600;

void Error_Box(const std::string& message) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, message, "Error Message");
}

// The window as the drawing target, the whole of it in units 0 ... 1.
void Select_Window() {
  // Draws nothing by itself. Drawing code that follows goes to whatever target is current, so the
  // screen paths here call this before they clear or draw.
  gr::IGrSelect(gr::Target_Window, Graphs().graph_window);
  gr::IGrArea(0, 0, 1, 1);
  gr::IGrUnits(0, 0, 1, 1);
  gr::IGrBackground(White);
}

// The extension of a name from its last ".", four characters, lower case.
std::string Extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  // Lower case lets the caller compare with plain ".gdf" and ".seq": "Data.SEQ" gives ".seq". A
  // name without a point gives an empty text, which matches neither.
  std::string ext = name.substr(dot, 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

void Release_Tables() {
  Graphs().file_lines.clear();
  Graphs().seq = Seq_Tables{};
}

void Close_Window() {
  // The handle is set to 0 after closing, since 0 is the mark for "closed" that
  // Generic_Graphs_Command tests and the export reads. A second call then finds nothing to close.
  Generic_Graph_State& g = Graphs();
  if (g.graph_window > 0) kit::WindowCloseChild(g.graph_window);
  g.graph_window = 0;
}

int Reload() {
  const std::string file = Graphs().graph_file;
  if (vdl::Used(file).empty()) return Open_Generic_File();
  return Read_Generic_File(file, false);
}

bool Ticked(int grid, int column, int row) {
  // Starts as false, so a cell the call leaves unset counts as not ticked.
  bool on = false;
  kit::WGridGetCellCheckBox(grid, column, row, on);
  return on;
}

// The row of the first-column cell of the grid a message changed, among
// its first n rows (0 for any other message).
int Column_One_Row(const kit::Message& m, int grid, int n) {
  // Both value fields must name this grid and both packed cells must be the same one, so a message
  // that involves two fields or two cells is not taken for a change of a box.
  if (m.type != kit::Field_Changed || m.value1 != grid || m.value2 != grid || m.x != m.y ||
      kit::Packed_Column(m.x) != 1)
    return 0;
  // Grid rows count from 1, which leaves 0 free to mean "no row". The filler rows below the n
  // quantities also give 0, so callers can index the tables with row - 1.
  const int row = kit::Packed_Row(m.x);
  return row <= n ? row : 0;
}

// The curves ticked in the Y grid's first n rows.
int Curves_Ticked(int n) {
  int curves = 0;
  for (int q = 1; q <= n; ++q) curves += Ticked(1634, 1, q) ? 1 : 0;
  return curves;
}

// More curves ticked than a chart holds: said in a box.
bool Too_Many_Curves(int n) {
  // Exactly Max_Curves ticked is still accepted; the box appears from one more.
  if (Curves_Ticked(n) <= Max_Curves) return false;
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1, "Maximum number of curves attained!",
                   "Information Message");
  return true;
}

}  // namespace

// Runs the quantity dialog from loading to unloading. The user's choices stay in the grids until
// OK is accepted and are copied to the state after the loop, so a cancel returns 1 with titles,
// chart kind and choices untouched by the dialog.
int Read_Seq_File(const std::string& file, bool reread) {
  Generic_Graph_State& g = Graphs();
  std::string message;
  if (reread) {
    // The qualifier picks the reader in graphs. Without it the name would be looked up in this
    // namespace first and find this very function.
    if (!graphs::Read_Seq_File(file, message)) {
      Error_Box(message);
      return 1;
    }
  } else if (g.seq.names.empty()) {
    Error_Box("No lines could be read");
    return 1;
  }
  Seq_Tables& t = g.seq;
  const int n = static_cast<int>(t.names.size());
  kit::WDialogLoad(en::Dialog_Seq_Choices);
  kit::WDialogPutRadioButton(1638);
  kit::WDialogPutString(1635, g.graph_title);
  if (!vdl::Used(g.legend_x).empty()) kit::WDialogPutString(1636, g.legend_x);
  if (!vdl::Used(g.legend_y).empty()) kit::WDialogPutString(1637, g.legend_y);
  // The grids have at least four rows. With two quantities, rows 3 and 4 are fillers that the loop
  // below disables, and every later scan stops at n rather than at rows.
  const int rows = std::max(n, 4);
  kit::WGridRows(1633, rows);
  kit::WGridRows(1634, rows);
  for (int r = 1; r <= rows; ++r) {
    const bool used = r <= n;
    if (used) {
      const std::string& name = t.names[static_cast<std::size_t>(r - 1)];
      kit::WGridPutCellString(1633, 2, r, name);
      kit::WGridPutCellString(1634, 2, r, name);
      continue;
    }
    for (int c = 1; c <= 2; ++c) kit::WGridStateCell(1633, c, r, kit::Field_Disabled);
    for (int c = 1; c <= 5; ++c) kit::WGridStateCell(1634, c, r, kit::Field_Disabled);
  }
  const bool lines_chart = g.plot_type == "polyl";
  if (!lines_chart)
    for (const int c : {3, 4}) kit::WGridState(1634, c, kit::Field_Disabled);
  // Table entries count from 0 and grid rows from 1, hence q + 1. The marker and error columns are
  // filled for a line chart only.
  for (int q = 0; q < n; ++q) {
    const auto i = static_cast<std::size_t>(q);
    kit::WGridPutCellCheckBox(1633, 1, q + 1, t.x_choice[i] == 1);
    kit::WGridPutCellCheckBox(1634, 1, q + 1, t.y_choice[i] == 1);
    kit::WGridPutCellCheckBox(1634, 5, q + 1, t.l_choice[i] == 1);
    if (lines_chart) {
      kit::WGridPutCellCheckBox(1634, 4, q + 1, t.m_choice[i] == 1);
      kit::WGridPutCellCheckBox(1634, 3, q + 1, t.e_choice[i] == 1);
    }
  }
  // The X boxes as last written, to tell a toggle from a mere selection.
  std::vector<bool> x_shown(static_cast<std::size_t>(n));
  for (int q = 0; q < n; ++q)
    x_shown[static_cast<std::size_t>(q)] = t.x_choice[static_cast<std::size_t>(q)] == 1;
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    const kit::Message m = kit::WMessage();
    // The dialog runs its own message loop, so the main window's exposes arrive here and must be
    // served here, or its plot would stay unpainted while the dialog is open.
    if (m.type == kit::Expose && m.window == kit::Main_Window) {
      en::Plot_Restore();
      continue;
    }
    // A negative type means no more messages will come. It counts as a cancel, otherwise the loop
    // would not end.
    const bool cancel = m.type < 0 || m.type == kit::Close_Request ||
                        (m.type == kit::Push_Button && m.value1 == 2);
    if (cancel) {
      kit::WDialogUnload(en::Dialog_Seq_Choices);
      return 1;
    }
    // The chart kind chosen: error bars and markers only for lines.
    if (m.type == kit::Field_Changed && m.value1 == m.value2 && m.value1 >= 1638 && m.value1 <= 1640) {
      const int state = m.value1 == 1638 ? kit::Field_Enabled : kit::Field_Disabled;
      for (const int c : {3, 4}) kit::WGridState(1634, c, state);
      continue;
    }
    // The X quantity is one at most: a box ticked clears the others.
    if (const int row = Column_One_Row(m, 1633, n); row > 0) {
      const bool on = Ticked(1633, 1, row);
      // The box still has the value last written, so the cell was only selected and nothing is to
      // be changed.
      if (on == x_shown[static_cast<std::size_t>(row - 1)]) continue;
      // Every row is rewritten along with its copy in x_shown. With row 1 ticked, ticking row 3
      // clears 1 and keeps 3; unticking row 3 afterwards leaves no row ticked, a case settled
      // after the loop.
      for (int q = 1; q <= n; ++q) {
        kit::WGridPutCellCheckBox(1633, 1, q, q == row && on);
        x_shown[static_cast<std::size_t>(q - 1)] = q == row && on;
      }
      continue;
    }
    // A curve ticked past the most a chart holds is unticked again.
    if (const int row = Column_One_Row(m, 1634, n); row > 0) {
      // The tick is tested first, so removing one never raises the box. When Max_Curves are
      // already ticked, the new one makes the count one too many and only that one is taken back.
      if (Ticked(1634, 1, row) && Too_Many_Curves(n)) kit::WGridPutCellCheckBox(1634, 1, row, false);
      continue;
    }
    if (m.type != kit::Push_Button || m.value1 != 1) continue;
    // Counted afresh from the grid, so OK cannot pass with too many curves whatever messages came
    // before. Both refusals go back to the loop with the dialog still open.
    if (Too_Many_Curves(n)) continue;
    if (Curves_Ticked(n) == 0) {
      kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1, "Choose at least one quantity to plot",
                       "Information Message");
      continue;
    }
    break;
  }
  // The answer is the position in the group that starts at 1638: 2 gives "histo", 3 gives "polar",
  // and anything else, the starting value 1 included, gives "polyl".
  int type = 1;
  kit::WDialogGetRadioButton(1638, type);
  g.plot_type = type == 2 ? "histo" : type == 3 ? "polar" : "polyl";
  for (auto [field, text] :
       {std::pair{1635, &g.graph_title}, std::pair{1636, &g.legend_x}, std::pair{1637, &g.legend_y}}) {
    kit::WDialogGetKeptString(field, *text, Gdf_Line_Length, field == 1635 ? "graph title" : "legend",
                              "the graph file");
    *text = vdl::Fit(*text, Gdf_Line_Length);
  }
  // The X quantity is the first one ticked (temperature when none is).
  bool x_found = false;
  // Only the first ticked X row survives: with rows 2 and 4 ticked, x_choice gets 1 at index 1 and
  // 0 elsewhere. For a histogram or polar chart the marker and error choices keep their earlier
  // values.
  for (int q = 0; q < n; ++q) {
    const auto i = static_cast<std::size_t>(q);
    const bool x = !x_found && Ticked(1633, 1, q + 1);
    x_found = x_found || x;
    t.x_choice[i] = x ? 1 : 0;
    t.l_choice[i] = Ticked(1634, 5, q + 1) ? 1 : 0;
    if (g.plot_type == "polyl") {
      t.m_choice[i] = Ticked(1634, 4, q + 1) ? 1 : 0;
      t.e_choice[i] = Ticked(1634, 3, q + 1) ? 1 : 0;
    }
    t.y_choice[i] = Ticked(1634, 1, q + 1) ? 1 : 0;
  }
  // Index 0 exists here, because OK is refused unless at least one of the n rows is ticked as a
  // curve.
  if (!x_found) t.x_choice[0] = 1;
  // The dialog is unloaded only after the last box has been read from its grids. The curves are
  // then built from the choices just stored.
  kit::WDialogUnload(en::Dialog_Seq_Choices);
  Build_Seq_Curves();
  return 0;
}

// Chooses the reader by extension. The flag reread reaches only the .seq branch; a .gdf file is
// read whichever value it has.
int Read_Generic_File(const std::string& file, bool reread) {
  const std::string ext = Extension(file);
  std::string message;
  if (ext == ".gdf") {
    if (!Read_Gdf_File(file, message)) {
      Error_Box(message);
      return 1;
    }
    return 0;
  }
  if (ext == ".seq") return Read_Seq_File(file, reread);
  Error_Box("Incompatible format for Graphics representation!");
  return 1;
}

int Open_Generic_File() {
  std::string name = ".gdf";
  kit::WSelectFile("Generic Data Files|*.gdf;*.seq|", kit::Load_Dialog, name, "Generic Data Files");
  name = vdl::Trimmed(name, vdl::Trim::Both);
  // A dialog left without OK and a blank name both count as cancelled, and the remembered file
  // stays as it was.
  if (kit::WInfoCommonDialog() != kit::Common_OK || name.empty()) return 1;
  // Stored before the reading and whatever its result, because Reload takes its file from here.
  Graphs().graph_file = name;
  return Read_Generic_File(name);
}

void Draw_Generic_Start_Screen() {
  const en::Configuration& c = en::Config();
  // The positions below are fractions of the window, so the texts stay centred at x = 0.5 whatever
  // its size.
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

// Draws into the current target, which the caller must have set: Select_Window for the screen,
// Hardcopy_Begin for a file or the printer. A plot type not listed draws nothing.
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

// An empty result covers a cancelled dialog, a refused replacement and a failed write; only the
// failed write also raises the box here.
std::string Export_Generic_Graphics(const std::string& kind) {
  std::string name;
  kit::WSelectFile("Graphic Plot File|*.ps; *.emf|", kit::Save_Dialog | kit::Asks_Overwrite, name,
                   "Export Graphics Files");
  name = vdl::Trimmed(name, vdl::Trim::Both);
  if (kit::WInfoCommonDialog() != kit::Common_OK || name.empty()) return {};
  // The kind comes from the command, not from the name typed.
  const bool ps = kind == "ps";
  // A point counts as the start of an extension only after the last slash. For "emf",
  // "/run.1/plot" becomes "/run.1/plot.emf" with its folder name intact, and "/run.1/plot.ps"
  // becomes the same.
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  name += ps ? ".ps" : ".emf";
  const gr::File_Kind file_kind = ps ? gr::File_Kind::PostScript : gr::File_Kind::Emf;
  // The window's present size is taken, so the file has the proportions seen on the screen.
  const int w = Graphs().graph_window > 0 ? gr::Window_Image(Graphs().graph_window).width : Width;
  const int h = Graphs().graph_window > 0 ? gr::Window_Image(Graphs().graph_window).height : Height;
  // By the rule of the saves: asked before a file is replaced, a link
  // written through, a read-only file refused.
  std::string written, file;
  const kit::Exported exported = kit::Write_Export(
      gr::Hardcopy_Path(file_kind, name), {.what = "file", .title = "Export Graphics Files", .why = ""},
      [&](const std::string& path) {
        // Draws to the path handed in, which need not be the name chosen above. A window image
        // with a side of 0 is raised to 1, and success is reported only when Hardcopy_End names a
        // file.
        if (!gr::Hardcopy_Begin(file_kind, path, std::max(w, 1), std::max(h, 1))) return false;
        gr::IGrBackground(White);
        gr::IGrAreaClear();
        Draw_Generic_Graphics();
        written = gr::Hardcopy_End();
        return !written.empty();
      },
      file);
  if (exported == kit::Exported::Failed) Error_Box("The file " + file + " cannot be written");
  return exported == kit::Exported::Written ? file : std::string();
}

void Print_Generic_Graphics() {
  // Hardcopy_End is called only after a Begin that succeeded. Either an unsuccessful Begin or an
  // empty name from End leads to the same box.
  bool printed = gr::Hardcopy_Begin(gr::File_Kind::Printer, "", Width, Height);
  if (printed) {
    gr::IGrBackground(White);
    Draw_Generic_Graphics();
    printed = !gr::Hardcopy_End().empty();
  }
  // A print the queue refused is said, not passed over.
  if (!printed) Error_Box("The plot could not be printed");
}

namespace {

// The chart drawn after a read that succeeded (status 0).
int Drawn_If_Read(int status) {
  // Any other status is passed on with nothing redrawn, so a cancelled or failed read does not
  // draw a chart.
  if (status == 0) {
    Select_Window();
    Draw_Generic_Graphics();
  }
  return status;
}

}  // namespace

// The sign of the result steers the window's loop: a negative value ends it, while 0 and 1 both
// let it run on, so a failed file command does not close the window.
int Ihand_Generic_Graphics(int command) {
  switch (command) {
    case Cmd_Open: return Drawn_If_Read(Open_Generic_File());
    case Cmd_Reload: return Drawn_If_Read(Reload());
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
    // The window is closed here, and the loop then returns at once without reaching its own
    // closing call.
    case Cmd_Exit:
      Release_Tables();
      Close_Window();
      return -1;
    case Cmd_Preferences:
      operations::Edit_Preferences();
      // Selected again after the dialog, so that later drawing starts from this window and its 0
      // to 1 units.
      Select_Window();
      return 0;
    default: return 0;
  }
}

kit::Child_Options Generic_Window_Options() {
  kit::Child_Options o;
  o.style = 7;
  o.width = Width;
  o.height = Height;
  o.menu = en::Menu_Generic_Graphs;
  o.toolbar = en::Toolbar_Generic_Graphs;
  return o;
}

void Generic_Graphics_Window(std::optional<bool> open_now) {
  Generic_Graph_State& g = Graphs();
  // The handle goes into the shared state first, because Select_Window and the drawing code find
  // the window there.
  g.graph_window = kit::WindowOpenChild("Generic Graphics on Spectrel", Generic_Window_Options());
  if (g.graph_window <= 0) {
    // A negative handle is turned into 0, the one value that the closed test in
    // Generic_Graphs_Command accepts.
    g.graph_window = 0;
    Error_Box("The generic graphics window cannot be opened");
    return;
  }
  Reset_Generic_Graphics();
  Select_Window();
  // Tests whether a value was given, not what it is. A given false therefore passes both branches
  // and leaves the first drawing to the expose handling in the loop.
  if (!open_now) {
    Draw_Generic_Start_Screen();
  } else if (*open_now) {
    // The status is not used: after a cancelled or failed read the window stays open and waits for
    // commands.
    Drawn_If_Read(Open_Generic_File());
  }
  for (;;) {
    const kit::Message m = kit::WMessage();
    if (m.type < 0) break;  // no more messages: the program is ending
    if (m.type == kit::Menu_Select) {
      if (Ihand_Generic_Graphics(m.value1) < 0) return;
      continue;
    }
    // The picture is made anew from the state each time, so an expose or a new size needs no
    // stored image.
    if ((m.type == kit::Expose || m.type == kit::Resize) && m.window == g.graph_window) {
      Select_Window();
      if (g.n_plots < 1)
        Draw_Generic_Start_Screen();
      else
        Draw_Generic_Graphics();
    } else if (m.type == kit::Expose && m.window == kit::Main_Window) {
      en::Plot_Restore();
    } else if (m.type == kit::Close_Request && (m.window == g.graph_window || m.window == kit::Main_Window)) {
      // Its own close box, or the main window's: the program is ending.
      break;
    }
  }
  Close_Window();
}

// The last test takes the whole range 40195 to 40206. Command 40200 thus gives true while the
// handle is 0 and false once a window is open; the two opening commands, 40179 and 40155, lie
// below the range and are handled first.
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
  // The window's own commands do nothing while it is closed.
  return command >= Cmd_Export_Ps && command <= Cmd_Preferences && Graphs().graph_window == 0;
}

}  // namespace plotter::charts
