// Start-up with the settings file, the main window, the message loop and
// the menu and toolbar commands.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "orbilat/cellsearch/cellsearch.hpp"
#include "orbilat/gui/gui.hpp"
#include "orbilat/gui/state.hpp"
#include "orbilat/job/job.hpp"
#include "orbilat/lattice/lattice.hpp"
#include "orbilat/view/view.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/graphics/hardcopy.hpp"
#include "platform/kit/editor.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/saves.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "platform/records/text_line.hpp"

namespace orbilat::gui {

// A session reads the remembered folder, takes the command line's folder over it, opens the main
// window and then handles messages one at a time until an exit is requested; on the way out the
// current folder is saved and the start folder restored. Menu commands and mouse messages change
// the shared Job, View and lattice data, rebuild the nodes or points that depend on the change,
// and draw again. Plane_View and Lattice_View choose between the two pictures, and with neither on
// the title screen is shown. Settings carries the folders and the job's name between these steps,
// so it must be filled before an argument is taken.
Program_Settings Settings;

namespace {

namespace fs = std::filesystem;
using job::Job;
using view::View;

// Part n is kept at index n - 1, so part 7 is the last element. Put_Status stores here what it
// sends to the window, which lets Status_Text answer without asking the kit.
std::array<std::string, 7> Status_Parts;
int Mouse_Keys = 0;  // the key state of a drag: left 4, right 16

// Trailing blanks and carriage returns go, but at the front only blanks do: "  a b \r" becomes "a
// b", and a leading tab stays. Text of blanks alone gives an empty string, which callers test for.
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

std::string Current_Directory() {
  std::string d;
  kit::IOsDirName(d);
  return d;
}

// An empty name leaves the working folder as it is. The kit's error is cleared afterwards, so a
// folder that cannot be entered raises no message here and does not show up as an error of some
// later call.
void Change_Directory(const std::string& folder) {
  if (folder.empty()) return;
  kit::IOsDirChange(folder);
  kit::WClearError();
}

// Also handed to the job module as its error sink for the length of a session, so its messages
// appear in the same box as those raised here.
void Error_Box(std::string_view text) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, text, "Error Message");
}

// The second toolbar place: 0 empty, or the plane view's or the lattice
// view's toolbar.
void Second_Toolbar(int which) { kit::WindowToolbar(2, which); }

// Makes the commands of the group behave as radio buttons: the given one is ticked and the others
// lose their tick. Several commands return early when already ticked, so the ticks are state and
// not just decoration.
void Only_Checked(int command, std::initializer_list<int> group) {
  for (int c : group) Check(c, c == command);
}

// With reflections the observed values are on; a job just opened also
// marks I_Obs.
void Observed_On_With_Reflections(bool opened) {
  if (Job.reflections.Refl.empty()) return;
  View.Show_Observed = true;
  Check(Cmd_Observed, true);
  if (opened) Check(Cmd_I_Obs, true);
}

// The status-bar texts of the job's cell and group.
void Show_Job_Status() {
  Put_Status(2, view::Cell_Status_Text(Job.cells[0]));
  Put_Status(4, view::Group_Status_Text(Job.spg));
}

// Puts the job, the view and the lattice globals back together; resetting just one would leave
// nodes or axes of the closed job beside an empty record. It draws nothing, so the caller clears
// the drawing and shows the title screen.
void Reset_All() {
  job::Job_Data fresh;
  // An empty session has wavelength 0 rather than the value a new Job_Data starts with. Open_Job
  // builds its own record and does not get this zero.
  fresh.lambda = 0.0f;
  Job = std::move(fresh);
  lattice::Plane_Nodes.clear();
  view::Reset_State(View);
  lattice::Reference_Axes = {};
  lattice::Cell_Axes = {};
  Data_Rotation = Cell_Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Plot_Scale = 1.0f;
  lattice::Symbol_Size = 0.0f;
}

void Redraw_Plane() {
  Select_Main();
  Draw_Reciprocal_Plane();
}

// Returns whether the build went through, read from Job.input_error. The flag is cleared first
// because Open_Job leaves it set after a cancelled or failed opening, and that old failure would
// otherwise be taken for one of this build. The basis and Job.d_min must be final before the call.
bool Nodes_For_Plane() {
  Job.input_error = false;
  lattice::Build_Plane_Nodes(Job, View.Plane_Basis[0], View.Plane_Basis[1], Job.d_min);
  return !Job.input_error;
}

// The plot units are set after the nodes are built and before the drawing. If the build fails,
// nothing is drawn and the picture on the screen stays.
void Plane_Again() {
  if (!Nodes_For_Plane()) return;
  Set_Plot_Units();
  Redraw_Plane();
}

// For changes that may affect either picture, such as a new cell or space group. With no job shown
// both flags are off and nothing happens.
void Refresh_View() {
  if (View.Plane_View)
    Refresh_Plane();
  else if (View.Lattice_View)
    Refresh_Lattice();
}

// The zoom is held in the lengths of the cell axes, so they are divided by the factor before it
// returns to 1: an axis of length 6 at zoom 3 goes back to 2. Setting the factor alone would leave
// the axes enlarged for good. This is done after a cancel too; just the refresh is skipped.
void Unzoom_And_Refresh(bool cancelled) {
  for (auto& cell : lattice::Cell_Axes)
    for (auto& v : cell)
      for (float& c : v) c /= View.Zoom_Factor;
  View.Zoom_Factor = 1.0f;
  if (!cancelled) Refresh_View();
}

// The tick shows the mode in force, so choosing the ticked mode again does nothing. View.Mouse and
// the tick have to change together.
void Mouse_Mode(int command, view::Mouse_Mode mode) {
  if (Checked(command)) return;
  View.Mouse = mode;
  Only_Checked(command, {Cmd_Rotate_XY, Cmd_Rotate_Z, Cmd_Translate, Cmd_Zoom});
}

// Returns false when the dialog is cancelled or gives no usable name; by then the file and job
// name have been cleared, and Open_Job puts back what it saved. On success "/data/run.1.vdf" gives
// the job name "run.1" and the working folder "/data".
bool Choose_Input_File() {
  std::string name = Current_Directory() + Settings.Path_Separator + "*.vdf";
  Job.input_file.clear();
  kit::WSelectFile("Orbilat File|*.vdf|", kit::Load_Dialog, name, "Orbilat Files");
  if (kit::WInfoCommonDialog() != kit::Common_OK || Trim(name).empty()) {
    Settings.Job_Name.clear();
    return false;
  }
  // The job is opened by the full path chosen; its side files are found
  // beside it.
  Job.input_file = Trim(name);
  // A path that ends in the separator has no file part, so the base comes out empty and the choice
  // is refused.
  std::string base = Job.input_file;
  if (const auto p = base.find_last_of(Settings.Path_Separator); p != std::string::npos)
    base = base.substr(p + 1);
  if (base.empty()) {
    Job.input_file.clear();
    return false;
  }
  // Only the last dot ends the name. Without a dot find_last_of gives npos and the whole base is
  // kept.
  Settings.Job_Name = base.substr(0, base.find_last_of('.'));
  // The chosen file's folder becomes the working folder: the exports of
  // the job go there, and the next run starts there.
  if (const auto p = Job.input_file.find_last_of(Settings.Path_Separator); p != std::string::npos)
    Change_Directory(p == 0 ? std::string(1, Settings.Path_Separator) : Job.input_file.substr(0, p));
  return true;
}

// The lattice view comes on: its toolbar, rotate-XY, the 3D points built
// by build, the cell axes, the bitmap and the picture.
void Enter_Lattice_View(bool opened, void (*build)()) {
  // Both flags are set before any drawing, since redraws, mouse messages and exposes choose their
  // branch by them.
  View.Plane_View = false;
  View.Lattice_View = true;
  Check(Cmd_2D, false);
  Check(Cmd_3D, true);
  Second_Toolbar(Lattice_Toolbar);
  View.Mouse = view::Mouse_Mode::Rotate_XY;
  Only_Checked(Cmd_Rotate_XY, {Cmd_Rotate_XY, Cmd_Rotate_Z, Cmd_Translate, Cmd_Zoom});
  if (opened) Show_Job_Status();
  Job.input_error = false;
  // The builder is a plain function pointer, so the lambdas passed in capture nothing and work on
  // the global Job and View. The points come first, then the axes, units and bitmap that the
  // drawing at the end uses.
  build();
  lattice::Set_Cell_Axes(Job);
  Set_Plot_Units();
  New_Lattice_Bitmap();
  Observed_On_With_Reflections(opened);
  Draw_Lattice_3D();
}

// For a job opened straight into the lattice view. The 2D command is disabled, so such a job
// cannot be switched to the plane view from the menu.
void Start_Lattice_View() {
  Enable(Cmd_Close, true);
  Enable(Cmd_Print, true);
  Enable(Cmd_3D, true);
  Enable(Cmd_2D, false);
  Enter_Lattice_View(true, [] {
    // Jobs without electron-diffraction data get their points from the measured angles. With such
    // data the observed values are switched on and the angles dialog becomes available.
    if (!Job.ed_read) {
      lattice::Build_Angle_Points(Job);
      return;
    }
    View.Show_Observed = true;
    Enable(Cmd_ED_Angles, true);
    lattice::Build_ED_Points(Job, Job.d_min);
  });
}

void Start_Plane_View() {
  for (int c : {Cmd_Close, Cmd_Print, Cmd_2D, Cmd_3D}) Enable(c, true);
  Check(Cmd_2D, true);
  Check(Cmd_3D, false);
  Second_Toolbar(Plane_Toolbar);
  // The tick on C must agree with the basis (1,0,0), (0,1,0) and axis 3 set below. Direction
  // returns early on a ticked command, so a wrong tick would block the way back to that view.
  Only_Checked(Cmd_C, {Cmd_A, Cmd_B, Cmd_C, Cmd_Zone});
  Enable(Cmd_ED_Angles, false);
  Show_Job_Status();
  View.Plane_View = true;
  View.Lattice_View = false;
  // The basis is set before the nodes because Nodes_For_Plane builds from it.
  View.Plane_Basis = {lattice::Vec3R{1, 0, 0}, lattice::Vec3R{0, 1, 0}};
  View.View_Axis = 3;
  if (!Nodes_For_Plane()) return;
  // The layer ranges bound the Up and Down commands, so they are set for the new job before the
  // first picture.
  lattice::Set_Layer_Ranges(Job, View.Layer_Range, View.Layer);
  Set_Plot_Units();
  Observed_On_With_Reflections(true);
  Redraw_Plane();
}

void Open_Job() {
  // A choice cancelled or a job that does not read leaves the job shown
  // before, its file and the name of its exports.
  const std::string shown_file = Job.input_file, shown_name = Settings.Job_Name;
  // Choose_Input_File has already cleared or replaced the file and the name, which is why both
  // were copied beforehand. The error flag is left set to tell that no job was opened.
  if (!Choose_Input_File()) {
    Job.input_file = shown_file;
    Settings.Job_Name = shown_name;
    Job.input_error = true;
    return;
  }
  // A new job starts from an empty record.
  job::Job_Data previous = std::move(Job);
  Job = job::Job_Data{};
  // The path just chosen was stored in the old record and has moved with it, so it is fetched back
  // before reading.
  Job.input_file = previous.input_file;
  job::Read_Job_File(Job);
  if (Job.input_error) {
    // The error text belongs to the failed record and is taken out before the old job overwrites
    // that record; it is then attached to the restored job.
    std::string error = std::move(Job.error_text);
    Job = std::move(previous);
    Job.input_file = shown_file;
    Settings.Job_Name = shown_name;
    Job.input_error = true;
    Job.error_text = std::move(error);
    return;
  }
  // A geometry of -1 leads to the plane view, any other value to the lattice view.
  if (Job.geometry != -1)
    Start_Lattice_View();
  else
    Start_Plane_View();
}

// Leaves the program as it is before a job is opened: commands off, second toolbar empty, title
// screen up.
void Close_Job() {
  Job.input_file.clear();
  Enable(Cmd_Close, false);
  Enable(Cmd_Print, false);
  for (int c : {Cmd_2D, Cmd_3D}) {
    Check(c, false);
    Enable(c, false);
  }
  Second_Toolbar(0);
  // Parts 2, 4 and 6 hold the job's values and are blanked; their labels in parts 1, 3 and 5 stay.
  for (int p : {2, 4, 6}) Put_Status(p, " ");
  if (View.Lattice_Bitmap > 0) graphics::WBitmapDestroy(View.Lattice_Bitmap);
  // Zero marks that there is no bitmap, so an expose or a later New_Lattice_Bitmap does not use
  // the destroyed handle.
  View.Lattice_Bitmap = 0;
  Clear_Drawing();
  Reset_All();
  Draw_Title_Screen();
}

// u1 and u2 span the plane drawn and axis (1 to 3) is the index that the layer steps change: for A
// the plane is (0,1,0), (0,0,1) with axis 1. The layer and reciprocal-cell commands are enabled
// again because a zone axis disables them.
void Direction(int command, const lattice::Vec3R& u1, const lattice::Vec3R& u2, int axis) {
  if (Checked(command)) return;
  View.Plane_Basis = {u1, u2};
  View.View_Axis = axis;
  Only_Checked(command, {Cmd_A, Cmd_B, Cmd_C, Cmd_Zone});
  for (int c : {Cmd_Up, Cmd_Down, Cmd_Recip_Cell}) Enable(c, true);
  Plane_Again();
}

void Zone_Axis_Command() {
  // Works as a switch: chosen while ticked, it leaves the zone and returns to the view along C.
  if (Checked(Cmd_Zone)) {
    View.Plane_Basis = {lattice::Vec3R{1, 0, 0}, lattice::Vec3R{0, 1, 0}};
    View.View_Axis = 3;
    Only_Checked(Cmd_C, {Cmd_A, Cmd_B, Cmd_C, Cmd_Zone});
    for (int c : {Cmd_Up, Cmd_Down, Cmd_Recip_Cell}) Enable(c, true);
    Plane_Again();
    return;
  }
  // In a zone-axis plane the layer steps and the reciprocal cell are not offered, so their
  // commands are disabled and a plotted cell is taken off before the dialog opens.
  Only_Checked(Cmd_Zone, {Cmd_A, Cmd_B, Cmd_C, Cmd_Zone});
  Check(Cmd_Recip_Cell, false);
  Enable(Cmd_Up, false);
  Enable(Cmd_Down, false);
  if (View.Plot_Cell[0]) View.Plot_Cell[0] = false;
  Enable(Cmd_Recip_Cell, false);
  // When no zone was chosen the nodes already built are still valid for the unchanged basis, so
  // the plane is redrawn without building them again.
  if (Choose_Zone_Axis() != 0) {
    Set_Plot_Units();
    Redraw_Plane();
    return;
  }
  // Row 0 and row 1 of the zone basis become the two plane vectors, converted to the float type
  // the node builder takes.
  for (std::size_t i = 0; i < 3; ++i) {
    View.Plane_Basis[0][i] = static_cast<float>(View.Zone_Basis[0][i]);
    View.Plane_Basis[1][i] = static_cast<float>(View.Zone_Basis[1][i]);
  }
  Plane_Again();
}

void Layer_Step(int step) {
  if (View.View_Axis >= 1 && View.View_Axis <= 3) {
    const auto a = static_cast<std::size_t>(View.View_Axis - 1);
    // The layer stops at the ends of its range: with a range of -3 to 3, Up at 3 stays at 3 and
    // Down goes to 2. The nodes are not rebuilt, because the layer index is kept apart from them
    // in View.Layer.
    View.Layer[a] = step > 0 ? std::min(View.Layer[a] + 1, View.Layer_Range[a][1])
                             : std::max(View.Layer[a] - 1, View.Layer_Range[a][0]);
  }
  Redraw_Plane();
}

// The flag decides and the tick follows it, so the two agree afterwards even if they differed
// before.
void Toggle(int command, bool& flag) {
  flag = !flag;
  Check(command, flag);
}

void Redraw_Shown() {
  if (View.Plane_View) Redraw_Plane();
  if (View.Lattice_View) Draw_Lattice_3D();
}

// The plot of the job into a file of the working folder (a metafile is
// written as SVG, and named so) or to the print queue. Without a job there
// is no plot: nothing is written.
void Export(graphics::File_Kind kind) {
  // Job.input_file doubles as the sign that a job is open; Close_Job empties it.
  if (Trim(Job.input_file).empty()) {
    Error_Box(" There is no plot to export: no job is open");
    return;
  }
  Select_Main();
  // The size is taken from the main window, which is selected first, so the export has the
  // proportions of the screen picture. After Hardcopy_Begin the target would be the hardcopy.
  const int w = graphics::Target_Width(), h = graphics::Target_Height();
  const std::string extension = kind == graphics::File_Kind::PostScript ? ".ps" : ".emf";
  const std::string path = kind == graphics::File_Kind::Printer
                               ? std::string("orbilat-print.pdf")
                               : kit::Picture_Path(graphics::Hardcopy_Path(kind, Export_Base() + extension));
  if (!graphics::Hardcopy_Begin(kind, path, w, h)) {
    Error_Box(" The plot could not be written to " + path);
    return;
  }
  graphics::IGrArea(0, 0, 1, 1);
  // The drawing goes to whichever target is selected, so the screen routine serves for the export
  // as well.
  Draw_Reciprocal_Plane();
  // The file written is named (a metafile is written as SVG).
  const std::string written = graphics::Hardcopy_End();
  // Drawing must return to the main window before anything is shown or drawn again. An empty name
  // from Hardcopy_End means that no output was made, even though the start had succeeded.
  Select_Main();
  if (written.empty())
    Error_Box(kind == graphics::File_Kind::Printer ? std::string(" The plot could not be printed ")
                                                   : " The plot could not be written to " + path);
  else if (kind != graphics::File_Kind::Printer)
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1, " The plot was written to " + written,
                     "Export Plot");
}

void Edit_File(const std::string& file) {
  kit::Child_Options o;
  // The editor works in a child window, so a window that cannot be opened ends the command without
  // an edit.
  if (kit::WindowOpenChild("Orbilat ASCII Editor", o) < 0) return;
  kit::WEditFile(file);
}

// Runs the search and then fills columns 5 and 6 of the grid in the electron-diffraction dialog
// with the basis vectors and the zone axis of each plane that has a visible node.
void Determine_Cell_Button() {
  if (!cellsearch::Search_Cell(Job)) {
    Error_Box(" Problem! The unit cell has not been determined! ");
    return;
  }
  // The grid calls below name a field but no dialog. The number 1043 is also Fld_Cell2, so the
  // right dialog has to be selected first.
  kit::WDialogSelect(Dlg_ED_Angles);
  for (int i = 1; i <= Job.n_planes; ++i) {
    const job::ED_Plane& p = Job.planes[static_cast<std::size_t>(i - 1)];
    const auto u2 = p.node_u2 - 1;
    // node_u2 counts from 1, so 0 or less means no node, and the test for it comes before the
    // index is used. Rows skipped here keep the text they had, and the row number still follows
    // the plane: if plane 2 is skipped, plane 3 is written in row 3.
    if (p.node_u2 < 1 || static_cast<std::size_t>(u2) >= Job.point_visible.size() ||
        !Job.point_visible[static_cast<std::size_t>(u2)])
      continue;
    const auto& a = p.basis_h1;
    const auto& b = p.basis_h2;
    kit::WGridPutCellString(
        Fld_Plane_Grid, 5, i,
        records::Formatted_Text("('(',3i4,')  (',3i4,')')", {a[0], a[1], a[2], b[0], b[1], b[2]}));
    const auto& z = p.zone_uvw;
    kit::WGridPutCellString(Fld_Plane_Grid, 6, i,
                            records::Formatted_Text("('[',3i4,']')", {z[0], z[1], z[2]}));
  }
}

// A modeless dialog left by its OK, Cancel, Exit or close box.
void Dialog_Closed(int dialog) {
  kit::WDialogUnload(dialog);
  // Other dialogs need nothing more than unloading. The reciprocal-cell dialog also has a ticked
  // command and view flags tied to it, which would otherwise claim that the cell is still shown.
  if (dialog != Dlg_Recip_Cells) return;
  Check(Cmd_Recip_Cell, false);
  View.Show_Recip_Cell = false;
  View.Move_Cell = {true, true, true};
}

void Mouse_Press(const kit::Message& m) {
  double gx = 0, gy = 0;
  Select_Main();
  graphics::IGrUnitsFromPixels(m.x, m.y, &gx, &gy);
  // The middle button does nothing on a press.
  if (m.value1 == 2) return;
  if (View.Lattice_View) {
    // Releases are reported from now on, which lets Handle_Message end the drag. The press is
    // stored both in plot units and in pixels, with the button coded as Lattice_Drag expects: 4
    // for left, 16 for right.
    kit::WMessageEnable(kit::Mouse_Button_Up, true);
    View.Button_Down = true;
    Mouse_Keys = m.value1 == 1 ? 4 : 16;
    View.Press_Point = {static_cast<float>(gx), static_cast<float>(gy)};
    View.Press_Pixel = {m.x, m.y};
    return;
  }
  if (!View.Plane_View) return;
  // The right button uses the node picked by an earlier left press; it does not look for one under
  // the pointer.
  if (m.value1 == 3) {
    Draw_Picked_Lattice(View.Picked_Hkl);
    return;
  }
  // Lattice_Window is -1 while that window is closed, so the test for a positive number keeps a
  // message without a window from matching.
  if (m.window == View.Lattice_Window && m.window > 0) {
    kit::WMessageEnable(kit::Mouse_Button_Up, true);
    View.Button_Down = true;
    // Pixels count downwards, so y is negated to make up positive. Mouse_Moved does the same for
    // this window, which keeps the press and the moves comparable.
    View.Press_Point = {static_cast<float>(m.x), static_cast<float>(-m.y)};
    return;
  }
  // Stays (0,0,0) when no node is near, so a press on empty space drops the earlier choice.
  View.Picked_Hkl = {0, 0, 0};
  for (std::size_t n = 0; n < lattice::Plane_Nodes.size(); ++n) {
    const auto p = Node_Position(n);
    // The catch area is a square of 5 plot units to either side: with a node at (100, 50), a press
    // at (104, 46) takes it and one at (106, 50) does not. The first node that fits wins, even if
    // a later one is nearer.
    if (std::fabs(gx - p[0]) <= 5.0 && std::fabs(gy - p[1]) <= 5.0) {
      job::Vec3I t = lattice::Plane_Nodes[n].hkl;
      // Along a main axis the index of the layer shown replaces the node's own, since Layer_Step
      // changes the layer without rebuilding the nodes. For axis 3 and layer 2, node (1,4,0) is
      // picked as (1,4,2).
      if (View.View_Axis >= 1 && View.View_Axis <= 3)
        t[static_cast<std::size_t>(View.View_Axis - 1)] =
            View.Layer[static_cast<std::size_t>(View.View_Axis - 1)];
      View.Picked_Hkl = t;
      break;
    }
  }
}

void Mouse_Moved(const kit::Message& m) {
  if (View.Lattice_View) {
    // Moves without a button held do not turn the lattice; in the plane view they go on to the
    // hover test.
    if (!View.Button_Down) return;
    // The view's key state; a script gives it as the button (Ctrl 1 +
    // Shift 2 + left 4); else the button pressed.
    Lattice_Drag(m.x, m.y, m.value2 != 0 ? m.value2 : m.value1 >= 4 ? m.value1 : Mouse_Keys);
    return;
  }
  if (!View.Plane_View) return;
  double gx = 0, gy = 0;
  // The picked-node window has no plot units of its own here, so its pixels are used directly;
  // anywhere else they are converted after selecting the main window.
  if (m.window == View.Lattice_Window && m.window > 0) {
    gx = m.x, gy = -m.y;
  } else {
    Select_Main();
    graphics::IGrUnitsFromPixels(m.x, m.y, &gx, &gy);
  }
  Plane_Hover(gx, gy);
}

}  // namespace

// ---- helpers shared by the module -----------------------------------------------------

void Check(int command, bool on) { kit::WMenuSetState(command, kit::Item_Checked, on ? 1 : 0); }
void Enable(int command, bool on) { kit::WMenuSetState(command, kit::Item_Enabled, on ? 1 : 0); }
// The menu itself holds the tick, so there is no second copy to keep in step.
bool Checked(int command) { return kit::WMenuGetState(command, kit::Item_Checked) == 1; }

std::string Status_Text(int part) {
  return part >= 1 && part <= 7 ? Status_Parts[static_cast<std::size_t>(part - 1)] : std::string();
}
void Put_Status(int part, const std::string& text) {
  // A part outside 1 to 7 is ignored, which also protects the array index.
  if (part < 1 || part > 7) return;
  Status_Parts[static_cast<std::size_t>(part - 1)] = text;
  // The main window is selected for the text and stays selected on return, so code drawing into
  // another window must select it again.
  kit::WindowSelect(kit::Main_Window);
  kit::WindowOutStatusBar(part, text);
}

// The fallback keeps an export from being named by its extension alone.
std::string Export_Base() { return Settings.Job_Name.empty() ? std::string("orbilat") : Settings.Job_Name; }

// Same steps as Plane_Again, but it tells the caller whether the nodes could be built.
bool Refresh_Plane() {
  if (!Nodes_For_Plane()) return false;
  Set_Plot_Units();
  Redraw_Plane();
  return true;
}

void New_Lattice_Bitmap() {
  // The old bitmap is released before its handle is overwritten, or it could no longer be freed.
  if (View.Lattice_Bitmap > 0) graphics::WBitmapDestroy(View.Lattice_Bitmap);
  graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
  // A minimised window can have a width or height of 0, so both sides are held to at least 1.
  View.Lattice_Bitmap = graphics::WBitmapCreate(std::max(1, graphics::Target_Width()),
                                                std::max(1, graphics::Target_Height()));
}

// The matrices come first because Data_Rotation goes into the builders, which lets rebuilt points
// keep the turn the user has given them. Electron-diffraction spots take precedence over angles; a
// job with neither gets the nodes of the box.
void Refresh_Lattice() {
  Update_View_Matrices();
  Job.input_error = false;
  if (Job.ed_read)
    lattice::Build_ED_Points(Job, Job.d_min, Data_Rotation);
  else if (Job.angles_read)
    lattice::Build_Angle_Points(Job, Data_Rotation);
  else
    lattice::Build_Box_Nodes(Job, View.Intensity_Mode);
  Set_Plot_Units();
  New_Lattice_Bitmap();
  Draw_Lattice_3D();
}

// ---- settings and the main window ----------------------------------------------------------

std::string Settings_Path(bool writer) {
  const std::string sep(1, Settings.Path_Separator);
  if (Settings.Platform_Tag == "WIND") {
    const std::string name = writer ? "orbl.set" : "Orbl.set";
    return Settings.Suite_Folder.empty() ? name : Trim(Settings.Suite_Folder) + sep + name;
  }
  const std::string folder = kit::Settings_Folder();
  return folder.empty() ? std::string() : folder + sep + "orbl.set";
}

namespace {

// The settings file as read, with the writer's lines of what it gave: a
// write keeps the lines it holds beyond the writer's.
kit::Text_File Settings_Read;

const kit::Save_Words Settings_Words{.what = "settings file", .title = "Orbilat settings", .why = ""};

// The writer's lines for a last directory, kept so that it reads back as
// the same folder (one no line can hold is not remembered: the line as it
// was read stays).
std::vector<std::string> Settings_Lines(const std::string& last_directory) {
  // The key line must start with the five letters the reader compares, so "LastDirectory" here and
  // "lastd" in Settings_Key and Read_Settings have to change together.
  return {"! Last Working Directory ", "  LastDirectory = " + kit::Folder_Text(last_directory), "   "};
}

// The key of a line: "lastd" for the lines of the last directory, as the
// reader knows them; blank for the others.
std::string Settings_Key(std::string_view line) {
  // Case is ignored and five letters suffice, so "LASTDIR" and "LastDirectory" both give "lastd".
  // The cast to unsigned char is needed because tolower is undefined for negative values.
  std::string key(records::Line_Keyword(line).substr(0, 5));
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key == "lastd" ? key : std::string();
}

}  // namespace

void Read_Settings() {
  kit::IOsVariable("QUANDREL", Settings.Suite_Folder);
  Settings.Platform_Tag = kit::IOsSystemName().rfind("WIN", 0) == 0 ? "WIND" : "UNIX";
  Settings.Path_Separator = kit::IOsPathSeparator();
  const std::string path = Settings_Path(false);
  // Taken before the remembered folder is entered below, because Take_Argument resolves relative
  // names against it and Write_Settings returns to it.
  Settings.Start_Directory = Current_Directory();
  Settings_Read = kit::Text_File{};
  std::error_code e;
  // With no path, no regular file or a failed read the defaults stay and Settings_Read remains
  // empty.
  if (path.empty() || !fs::is_regular_file(path, e) || !kit::Read_Text_File(path, Settings_Read)) return;
  bool first = true;
  for (std::string line : kit::Plain_Lines(Settings_Read)) {
    line = Trim(std::string(records::Text_Line(line, first)));
    first = false;
    // Blank lines and lines starting with "!" are passed over as comments.
    if (line.empty() || line[0] == '!') continue;
    std::string key = line.substr(0, 5);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key != "lastd") continue;
    const auto eq = line.find('=');
    // For "LastDirectory = /data/a" the text after the first "=" is decoded, so a folder name may
    // itself contain "=". If the key occurs more than once, the last line decides.
    Settings.Last_Directory = kit::Remembered_Folder(eq == std::string::npos ? line : line.substr(eq + 1));
    Change_Directory(Settings.Last_Directory);
  }
  // Records what this file's settings would look like as the writer puts them, which gives the
  // later save its basis for comparison.
  Settings_Read.base = Settings_Lines(Settings.Last_Directory);
}

std::string Take_Argument(const std::vector<std::string>& arguments) {
  // No argument, or a blank one, leaves the remembered folder in force and the job without a name.
  Settings.Job_Name.clear();
  if (arguments.empty()) return {};
  // A relative folder is one of the folder the program started in, not of
  // the one the last session left.
  std::string arg = arguments[0].substr(0, 512);
  // Started in /home/u, the argument "data/run1" becomes "/home/u/data/run1". Read_Settings may
  // have changed the working folder already, so the name cannot be left relative.
  if (!Trim(arg).empty() && Trim(arg)[0] != Settings.Path_Separator && Trim(arg)[0] != '/')
    arg = Settings.Start_Directory + Settings.Path_Separator + Trim(arg);
  std::string folder;
  const auto p = arg.find_last_of(Settings.Path_Separator);
  std::error_code ec;
  // A pipe or a device names no working folder; nor does a name (of a job)
  // in a folder that is not there.
  const std::filesystem::file_status status = std::filesystem::status(Trim(arg), ec);
  // A name the system cannot look at (a loop of links) is said as it is.
  if (ec && status.type() != std::filesystem::file_type::not_found)
    return Trim(arguments[0]) + ": " + records::Reason_Text(ec.value());
  // The order of the tests matters: what exists but is neither folder nor regular file is refused
  // first, then a missing name whose parent is no folder. A missing name in an existing folder
  // passes.
  if (std::filesystem::exists(status) && !std::filesystem::is_directory(status) &&
      !std::filesystem::is_regular_file(status))
    return Trim(arguments[0]) + " is no folder (a pipe or a device)";
  if (!std::filesystem::exists(status) && p != std::string::npos && p > 0 &&
      !std::filesystem::is_directory(Trim(arg.substr(0, p)), ec))
    return "The working folder " + Trim(arg.substr(0, p)) + " does not exist";
  if (std::filesystem::is_directory(status)) {
    // A folder, with or without its separator ("." and "dir/." too), is the
    // working folder itself.
    folder = arg;
  } else if (p != std::string::npos) {
    // If /home/u/data/run1 is no folder, the working folder is /home/u/data and the job name
    // "run1". For "/run1" the part before the separator is empty and stands for the root.
    folder = arg.substr(0, p);
    Settings.Job_Name = Trim(arg.substr(p + 1));
    // The root folder: its separator alone.
    if (folder.empty()) folder = std::string(1, Settings.Path_Separator);
  } else {
    Settings.Job_Name = Trim(arg);
  }
  Change_Directory(Trim(folder));
  return {};
}

void Open_Main_Window() {
  // The resources must be in place before the window opens, because its menu is looked up by
  // number.
  kit::Use_Resources(&Orbilat_Resources());
  // The kit's usual share of the screen: 80 by 60 per cent.
  kit::WindowOpen("Orbilat Program", kit::WInfoScreen(kit::Screen_Width) * 4 / 5,
                  kit::WInfoScreen(kit::Screen_Height) * 3 / 5, Main_Menu);
  // Help (the menu's, F1's and the toolbar's) and List Reflections have
  // nothing to show.
  for (const int c : {Cmd_Help, Cmd_Help_Button, Cmd_List}) kit::WMenuSetState(c, kit::Item_Enabled, 0);
  // Odd parts hold the fixed labels; the values go into the even part after each.
  Put_Status(1, "Cell Parameters:");
  Put_Status(3, "Space group:");
  Put_Status(5, "HKL:");
  // No picked-node window is open yet; the mouse and close handling compare against this number.
  View.Lattice_Window = -1;
}

void Write_Settings() {
  const std::string path = Settings_Path(true);
  // A folder no line can name is not remembered: the one read stays.
  std::string why;
  (void)kit::Folder_Text(Current_Directory(), &why);
  // Must run while the session's folder is still current; after the change at the end, the start
  // folder would be remembered instead.
  if (why.empty())
    Settings.Last_Directory = Current_Directory();
  else if (!path.empty())
    Error_Box(" " + why);
  if (!path.empty()) {
    std::error_code e;
    // The error code keeps this from throwing and is not looked at; if the folder is missing, the
    // save that follows fails and its message is shown.
    fs::create_directories(fs::path(path).parent_path(), e);
    std::string error;
    if (kit::Save_Settings_File(
            Settings_Read, path, Settings_Lines(Settings.Last_Directory), Settings_Words, error,
            {.own_line = nullptr, .same_written = nullptr, .tag = "", .key = &Settings_Key}) ==
        kit::Saved::Failed)
      Error_Box(" " + error);
  }
  // Done whether or not the settings could be saved.
  Change_Directory(Settings.Start_Directory);
}

// ---- the loop --------------------------------------------------------------------------------

void Do_Menu_Command(int command) {
  // Cleared for each command, so that a request to leave comes from the command being handled.
  View.Exit_Requested = 0;
  switch (command) {
    case Cmd_About: Show_About(); break;
    case Cmd_Open: Open_Job(); break;
    case Cmd_Export_PS: Export(graphics::File_Kind::PostScript); break;
    case Cmd_Export_Metafile: Export(graphics::File_Kind::Emf); break;
    case Cmd_Print: Export(graphics::File_Kind::Printer); break;
    case Cmd_Close: Close_Job(); break;
    case Cmd_Circles: {
      const float kept = Job.d_min;
      Edit_Resolution_Circles();
      // The circles dialog may change d_min. Changes up to 0.01 count as rounding: from 1.00 to
      // 1.005 the plane is just redrawn, from 1.00 to 1.05 the nodes are built again. A failed
      // build leaves the old picture.
      if (std::fabs(Job.d_min - kept) > 0.01f) {
        if (!Nodes_For_Plane()) break;
        Set_Plot_Units();
      }
      Redraw_Plane();
      break;
    }
    case Cmd_I_Obs:
    case Cmd_I_Calc:
    case Cmd_I_Diff:
      // The mode is 0 for observed, 1 for calculated and 2 for the difference; the node builder
      // for the box takes the same number.
      View.Intensity_Mode = command == Cmd_I_Obs ? 0 : command == Cmd_I_Calc ? 1 : 2;
      Only_Checked(command, {Cmd_I_Obs, Cmd_I_Calc, Cmd_I_Diff});
      Redraw_Plane();
      break;
    case Cmd_Editor: {
      std::string name;
      kit::WSelectFile("All files|*.*|", kit::Load_Dialog, name, "Editing-a-File");
      if (kit::WInfoCommonDialog() == kit::Common_OK && !Trim(name).empty()) Edit_File(Trim(name));
      break;
    }
    case Cmd_Edit_Job: Edit_File(Job.input_file); break;
    case Cmd_Cells:
      // The dialogs return true when cancelled, so the refresh follows only an accepted change.
      if (!Edit_Unit_Cells()) Refresh_View();
      break;
    case Cmd_Group:
      if (!Edit_Space_Group()) Refresh_View();
      break;
    case Cmd_Dmin: Unzoom_And_Refresh(Edit_Resolution()); break;
    case Cmd_Limits: Unzoom_And_Refresh(Edit_XYZ_Limits()); break;
    case Cmd_ED_Angles: Open_ED_Angles_Dialog(); break;
    case Cmd_Dynamic: Open_Dynamic_Cell(); break;
    case Cmd_Find_Cell:
      if (!Job.ed_read)
        Error_Box(" The unit cell is determined from electron-diffraction spots: this job has none ");
      else if (!cellsearch::Search_Cell(Job))
        Error_Box(" Problem! The unit cell has not been determined! ");
      break;
    case Cmd_A: Direction(command, {0, 1, 0}, {0, 0, 1}, 1); break;
    case Cmd_B: Direction(command, {1, 0, 0}, {0, 0, 1}, 2); break;
    case Cmd_C: Direction(command, {1, 0, 0}, {0, 1, 0}, 3); break;
    case Cmd_Zone: Zone_Axis_Command(); break;
    case Cmd_Up: Layer_Step(1); break;
    case Cmd_Down: Layer_Step(-1); break;
    case Cmd_Observed:
      Toggle(command, View.Show_Observed);
      Redraw_Shown();
      break;
    case Cmd_Absences:
      Toggle(command, View.Show_Absences);
      Redraw_Plane();
      break;
    case Cmd_Res_Circles:
      Toggle(command, View.Show_Circles);
      Redraw_Plane();
      break;
    case Cmd_Recip_Cell:
      Toggle(command, View.Show_Recip_Cell);
      if (View.Lattice_View) {
        // In the lattice view the command also controls the first plotted cell and opens its
        // dialog, which must agree with the flag before the redraw.
        View.Plot_Cell[0] = View.Show_Recip_Cell;
        if (View.Show_Recip_Cell) Open_Recip_Cells_Dialog();
      }
      Redraw_Shown();
      break;
    case Cmd_2D:
      if (Checked(Cmd_2D)) break;
      // The bitmap belongs to the lattice view and is released on leaving it. The flags, tick and
      // toolbar are changed before Plane_Again draws.
      if (View.Lattice_Bitmap > 0) graphics::WBitmapDestroy(View.Lattice_Bitmap);
      View.Lattice_Bitmap = 0;
      View.Plane_View = true;
      View.Lattice_View = false;
      Check(Cmd_2D, true);
      Check(Cmd_3D, false);
      Second_Toolbar(Plane_Toolbar);
      Observed_On_With_Reflections(false);
      Clear_Drawing();
      Plane_Again();
      break;
    case Cmd_3D:
      // Coming from the plane view the points are always the box of nodes, and the status texts
      // are left alone because the job is the same.
      if (!Checked(Cmd_3D))
        Enter_Lattice_View(false, [] { lattice::Build_Box_Nodes(Job, View.Intensity_Mode); });
      break;
    case Cmd_Exit: View.Exit_Requested = 1; break;
    case Cmd_Rotate_Z: Mouse_Mode(command, view::Mouse_Mode::Rotate_Z); break;
    case Cmd_Rotate_XY: Mouse_Mode(command, view::Mouse_Mode::Rotate_XY); break;
    case Cmd_Zoom: Mouse_Mode(command, view::Mouse_Mode::Zoom); break;
    case Cmd_Translate: Mouse_Mode(command, view::Mouse_Mode::Translate); break;
    case Cmd_New_Centre:
      View.Mouse = view::Mouse_Mode::Rotate_XY;
      Only_Checked(Cmd_Rotate_XY, {Cmd_Rotate_XY, Cmd_Rotate_Z, Cmd_Translate, Cmd_Zoom});
      // Brings the picture back to the centre without changing its rotation or zoom.
      View.Pan_Offset = {0, 0};
      Draw_Lattice_3D();
      break;
    default: break;  // Help, the toolbar's Help and List Reflections do nothing
  }
}

void Handle_Message(const kit::Message& m) {
  switch (m.type) {
    case kit::Menu_Select: Do_Menu_Command(m.value1); break;
    case kit::Push_Button:
      // Buttons 1 and 2 are OK and Cancel; all three close the modeless dialog that sent the
      // message.
      if (m.value1 == 1 || m.value1 == 2 || m.value1 == Fld_Exit)
        Dialog_Closed(m.dialog);
      else if (m.value1 == Fld_Calc_Cell)
        Determine_Cell_Button();
      break;
    case kit::Mouse_Button_Down: Mouse_Press(m); break;
    case kit::Mouse_Button_Up:
      // Ends a drag in the lattice view, or one in the picked-node window over the plane view.
      if (View.Lattice_View || (View.Plane_View && m.window == View.Lattice_Window)) View.Button_Down = false;
      break;
    case kit::Mouse_Move: Mouse_Moved(m); break;
    case kit::Expose:
      if (View.Plane_View)
        Redraw_Plane();
      else if (View.Lattice_View) {
        // The stored picture is put back instead of drawing the lattice again, so every change to
        // the lattice has to be drawn into the bitmap to survive an expose.
        Select_Main();
        if (View.Lattice_Bitmap > 0) graphics::WBitmapPut(View.Lattice_Bitmap, 0, 0);
      } else {
        Draw_Title_Screen();
      }
      break;
    case kit::Resize:
      if (View.Plane_View) {
        Set_Plot_Units();
        Redraw_Plane();
      } else if (View.Lattice_View) {
        // The bitmap has the size of the window, so a resize needs a new one before drawing.
        New_Lattice_Bitmap();
        Draw_Lattice_3D();
      } else {
        Draw_Title_Screen();
      }
      break;
    case kit::Close_Request:
      // The picked-node window is tested first, then a dialog; a close request from neither ends
      // the program. The number goes back to -1 so that a closed window no longer matches.
      if (m.window == View.Lattice_Window && m.window > 0) {
        kit::WindowCloseChild(View.Lattice_Window);
        View.Lattice_Window = -1;
      } else if (m.dialog != 0) {
        Dialog_Closed(m.dialog);
      } else {
        View.Exit_Requested = 1;
      }
      break;
    case kit::Field_Changed: Do_Field_Change(m); break;
    default: break;
  }
}

void Start_Loop() {
  View.Exit_Requested = 0;
  // Everything shared is reset before the title is drawn, so a second session in one process does
  // not see the job of the first.
  Reset_All();
  kit::WMessageEnable(kit::Mouse_Move, true);
  Clear_Drawing();
  Draw_Title_Screen();
  for (int c : {Cmd_Close, Cmd_Print, Cmd_2D, Cmd_3D}) Enable(c, false);
  Second_Toolbar(0);
  View.Button_Down = false;
}

void Run_Message_Loop() {
  Start_Loop();
  while (View.Exit_Requested == 0) Handle_Message(kit::WMessage());
  // Start_Loop switched the move messages on; they are switched off again on leaving.
  kit::WMessageEnable(kit::Mouse_Move, false);
}

// ---- the program ---------------------------------------------------------------------------------

void Run_Session(const std::vector<std::string>& arguments) {
  job::Set_Error_Sink(Error_Box);
  // Settings come before the argument, which needs the separator and the start folder. A refusal
  // is kept until the main window is open, so its box has a window to appear over, and the session
  // then goes on.
  Read_Settings();
  const std::string refused = Take_Argument(arguments);
  Open_Main_Window();
  if (!refused.empty()) {
    Error_Box(refused);
    kit::Start_File_Not_Read(refused);
  }
  Run_Message_Loop();
  // Saved after the loop, when the working folder is the one the user ended in.
  Write_Settings();
  // The sink is taken off last, so errors up to the end of the session still reach the box.
  job::Set_Error_Sink(nullptr);
}

const kit::qt::Program Windowed_Program{"orbilat",
                                        "usage: orbilat [working-folder] [view options]",
                                        1,
                                        [](const kit::qt::View_Start& start) {
                                          Run_Session(start.arguments);
                                          return 0;
                                        },
                                        /*saves_grab=*/false,
                                        /*opengl=*/true,
                                        /*scripted_picture=*/true};

}  // namespace orbilat::gui
