// The menu, toolbar, strings and main dialog of gmodalis as kit tables.
#include <utility>

#include "gmodalis/gui/gui.hpp"

namespace gmodalis::gui {

namespace {

using kit::Control;
using kit::Control_At;
using kit::Control_Resource;

// The third value is the entry's depth: 0 here for a heading of the menu bar, 1 in Item for a line
// under the heading before it. The menu is one flat list, so the order of its entries alone says
// which heading a line belongs to.
kit::Menu_Entry Popup(int id, std::string text) { return {id, std::move(text), 0, false, "", ""}; }
kit::Menu_Entry Item(int id, std::string text, std::string help = "") {
  return {id, std::move(text), 1, false, "", std::move(help)};
}

kit::Dialog_Resource Main_Dialog() {
  kit::Dialog_Resource d;
  d.id = Dlg_Main;
  d.caption = "Modalis";
  // One row of three reals: Read_Main_Dialog takes columns 1 to 3 of row 1 into Job.k[0] to
  // Job.k[2], and Fill_Main_Dialog puts them back the same way.
  Control_Resource k = Control_At(Fld_K, Control::Grid, "");
  k.columns = {{Control::Real, "", 60, {}}, {Control::Real, "", 60, {}}, {Control::Real, "", 60, {}}};
  k.rows = 1;
  k.max_rows = 1;
  Control_Resource atoms = Control_At(Fld_Atom_Grid, Control::Grid, "");
  // The order of the columns is relied on: the transfers address them by number, 1 for the symbol
  // and 2, 3, 4 for x, y, z, so a column put in between would shift the coordinates read into the
  // job.
  atoms.columns = {{Control::Edit, "Symbol", 60, {}},
                   {Control::Real, "x/a", 60, {}},
                   {Control::Real, "y/a", 60, {}},
                   {Control::Real, "z/a", 60, {}}};
  // Three rows also stand in the disabled grid when the count is 0 (Open_Main_Window,
  // Update_Atom_Rows). With a count of 5 the grid is enabled and gets the rows "Atom #1" to "Atom
  // #5".
  atoms.rows = 3;
  atoms.max_rows = 24;
  Control_Resource spin = Control_At(Fld_Atoms, Control::Spin, "0");
  spin.low = 0;
  spin.high = 10;
  // Two rules bind this list to window.cpp. Polar comes before Axial, as Read_Main_Dialog takes
  // choice 1 of the radio pair for polar. Handle_Message opens the folder choice for a push button
  // with any id but Fld_Help, so a further button needs a branch there.
  d.controls = {
      Control_At(Fld_Banner, Control::Label, "Modalis: representation analysis of magnetic structures"),
      Control_At(1001, Control::Label, "Code of files:"),
      Control_At(Fld_Code, Control::Edit, ""),
      Control_At(1021, Control::Label, "Working Directory:"),
      Control_At(Fld_Directory, Control::Edit, ""),
      Control_At(Fld_Browse, Control::Default_Push, "Browse..."),
      Control_At(1018, Control::Group, "Job"),
      Control_At(1003, Control::Label, "Title:"),
      Control_At(Fld_Title, Control::Edit, ""),
      Control_At(1005, Control::Label, "SpaceGroup (HM/Hall symbols) or generators separated by \";\""),
      Control_At(Fld_Space_Group, Control::Edit, ""),
      k,
      Control_At(1011, Control::Label, "Brillouin Zone Label:"),
      Control_At(Fld_Zone, Control::Edit, ""),
      Control_At(Fld_Polar, Control::Radio, "Polar Vector"),
      Control_At(Fld_Axial, Control::Radio, "Axial Vector"),
      Control_At(Fld_Full_Pir, Control::Check, "Full Physically Irreps (PIR)"),
      Control_At(Fld_Extended, Control::Check, "Extended Little Group (PIR)"),
      Control_At(1019, Control::Label, "Number of Atoms:"),
      spin,
      Control_At(Fld_Sublattices, Control::Check, "Explicit Sublattices"),
      Control_At(Fld_In_Cell, Control::Check, "Atoms in unit cell"),
      atoms,
      Control_At(Fld_Short, Control::Check, "Short Output")};
  return d;
}

kit::Resource_Table Make() {
  kit::Resource_Table t;
  t.dialogs = {Main_Dialog()};
  kit::Menu_Resource m;
  m.id = Main_Menu;
  // The ids come back as the value Do_Command switches on. Cmd_Results, a heading here, is also a
  // toolbar button, and its command opens the same .bsr view as Cmd_View_Bsr.
  m.entries = {Popup(Cmd_File, "&File"),
               Item(Cmd_New, "New", "New Data"),
               Item(Cmd_Open, "Open...", "Open file"),
               Item(0, ""),
               Item(Cmd_Save, "Save", "Save data"),
               Item(Cmd_Save_As, "Save as ...", "Save data as..."),
               Item(0, ""),
               Item(Cmd_Exit_File, "Exit", "Exit of the  program"),
               Popup(0, "&Run"),
               Item(Cmd_Run, "Run", "Run Calculations"),
               Popup(Cmd_Results, "&Results"),
               Item(Cmd_View_Bsr, "BSR Files", "View a BSR extension files"),
               Item(Cmd_View_Qd, "QD Files", "View a QD extenxion files"),
               Popup(0, "&Help"),
               Item(Cmd_Help, "Help", "Help"),
               Popup(0, "E&xit"),
               Item(Cmd_Exit, "Exit", "Quit of the Program")};
  t.menus = {m};
  // Cmd_Edit_Input is offered only here, not in the menu.
  t.toolbars = {{Main_Toolbar,
                 {Cmd_New, Cmd_Open, Cmd_Save, Cmd_Save_As, 0, Cmd_Run, Cmd_Results, 0, Cmd_Help,
                  Cmd_Edit_Input, 0, Cmd_Exit},
                 {}}};
  // Keyed by command id, one text for each toolbar command; a button added above needs its line
  // here too.
  t.strings = {{Cmd_Run, "Run Modalis program"},
               {Cmd_Help, "Help"},
               {Cmd_Exit, "Quit of program"},
               {Cmd_New, "New Data"},
               {Cmd_Open, "Open File"},
               {Cmd_Save, "Save data on File"},
               {Cmd_Save_As, "Save Data File as..."},
               {Cmd_Results, "View results of Modalis calculations"},
               {Cmd_Edit_Input, "Edit current input file"}};
  return t;
}

}  // namespace

const kit::Resource_Table& Gmodalis_Resources() {
  // Built on the first call and kept until the program ends, so the address Open_Main_Window hands
  // to the kit stays valid, and later sessions share the one table.
  static const kit::Resource_Table table = Make();
  return table;
}

}  // namespace gmodalis::gui
