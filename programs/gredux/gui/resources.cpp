// The menu, toolbar, strings and dialogs of gredux as kit tables.
#include <utility>

#include "gredux/gui/gui.hpp"

namespace gredux::gui {

namespace {

using kit::Control;
using kit::Control_At;
using kit::Control_Resource;

// Builds the table from which the kit makes the menu, toolbar, strings and dialogs of gredux.
// Small helpers shape single entries, one function fills each dialog, Make joins the parts, and
// Gredux_Resources hands out the one finished table. The ids tie it to the window code, which
// reads fields, greys commands and dispatches menu choices by the same numbers, so an id has to
// change in both places.
kit::Menu_Entry Popup(int id, std::string text) { return {id, std::move(text), 0, false, "", ""}; }
// The menu is one flat list: the third value is 0 for a Popup and 1 for an Item, and an item
// belongs to the popup last named before it. Order therefore matters. An Item with id 0 and no
// text carries no command and only parts the groups.
kit::Menu_Entry Item(int id, std::string text, std::string help = "") {
  return {id, std::move(text), 1, false, "", std::move(help)};
}

Control_Resource Grouped(int id, std::string text) { return Control_At(id, Control::Group, std::move(text)); }

// The plain numbers are labels and frames that are not read back. Those of the twin block (1026,
// 1029, 1031, 1033, 1035, 1040, 1041) are also listed in Twin_Controls of the window code, which
// enables and disables them with the Twin box; a label renumbered here must be renumbered there.
kit::Dialog_Resource Control_Dialog() {
  kit::Dialog_Resource d;
  d.id = Dlg_Control;
  d.caption = "Redux control file";
  Control_Resource layout = Control_At(Fld_Layout, Control::Combo, "");
  // The position of a line is its meaning: the window puts option hkl_t + 1 and takes back option
  // - 1, so the fifth line stands for HKL_T 4. The ten lines cover the codes 0 to 9 that the
  // reader accepts; a line inserted or moved would change the code saved.
  layout.options = {
      "h, k, l, F^2, sigma(F^2) (Shelx Format, HKL_T=0)",
      "h, k, l, Int, Sigma (Free Format, HKL_T=1)",
      "Numor, h, k, l, Int, Sigma, Gamma, Nu, Phi (juniper - spruce,Two lines/reflection, HKL_T=2)",
      "h, k, l, Int, Sigma, Code, 2Theta, Omega, Chi, Phi (Quandrel,HKL_T=3)",
      "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (Tallor - hkl Integers, HKL_T=4)",
      "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (Tallor - hkl reals, HKL_T=5)",
      "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (Tallor - hazel, HKL_T=6)",
      "h, k, l, F^2, Sigma(F^2), Code,  Lambda, 2Theta, Absorpt, Tbar (SXD-ISIS, HKL_T=7)",
      "Flipping Ratios - rowan (HKL_T=8)",
      "Numor,h,k,l,F2,SF2,Gamma,Omega,Chi,Phi (orlop, HKL_T=9)"};
  // Here the option number is the twin type itself, with no shift as in the layout list.
  Control_Resource type = Control_At(Fld_Twin_Type, Control::Combo, "");
  // Type 4 (rotations) is read and written back as redux takes it.
  type.options = {"Type 1", "Type 2", "Type 3", "Type 4"};
  Control_Resource spin = Control_At(Fld_Domains, Control::Spin, "0");
  spin.low = 0;
  // The same limit as gc::Max_Domains, written out as a number. The window clamps to that constant
  // and the record's array has that size, so the two should change together.
  spin.high = 24;
  Control_Resource grid = Control_At(Fld_Grid, Control::Grid, "", -1, -1, 260, 60);
  // One cell holds a whole domain matrix as nine numbers by rows, which Get_Control_Dialog splits
  // again with Read_Numbers.
  grid.columns = {{Control::Edit, "Matrix", 240, {}}};
  // Three rows is also the least Grid_Rows_For shows; with one domain, rows 2 and 3 stay blank and
  // disabled.
  grid.rows = 3;
  grid.max_rows = 100;
  // The list takes copies of layout, type, spin and grid, so whatever is set on them must be set
  // before this point.
  d.controls = {
      Grouped(1003, "CodeFile"),
      Control_At(Fld_Job_Code, Control::Edit, ""),
      Control_At(Fld_Powder, Control::Check, "Create Output File for Powder Pattern Simulation in Quandrel"),
      Grouped(1028, "General Information"),
      Control_At(1001, Control::Label, "Title:"),
      Control_At(Fld_Title, Control::Edit, ""),
      Control_At(1005, Control::Label, "Cell Parameters:"),
      Control_At(Fld_Cell, Control::Edit, ""),
      Control_At(1007, Control::Label, "Space Group:"),
      Control_At(Fld_Space_Group, Control::Edit, ""),
      Control_At(1015, Control::Label, "Wavelength:"),
      Control_At(Fld_Wave, Control::Real, ""),
      Grouped(1009, "Reflections Information"),
      Control_At(1010, Control::Label, "File:"),
      Control_At(Fld_Reflections, Control::Edit, ""),
      Control_At(Fld_Browse, Control::Push, "Browse..."),
      Control_At(1013, Control::Label, "Format:"),
      layout,
      Control_At(1018, Control::Label, "Transf. Matrix:"),
      Control_At(Fld_Trans, Control::Edit, ""),
      Control_At(Fld_Friedel, Control::Check, "Friedel Law is satisfied"),
      Control_At(1044, Control::Label, "Scale Factor:"),
      Control_At(Fld_Scale, Control::Real, "1.0000"),
      Grouped(1036, "Magnetic Information"),
      Control_At(1020, Control::Label, "K-vector:"),
      Control_At(Fld_Kvec, Control::Edit, ""),
      Control_At(Fld_Domain, Control::Check, "Average K-domains"),
      Grouped(1023, "TWIN Information"),
      Control_At(Fld_Twin, Control::Check, "Twin"),
      Control_At(1026, Control::Label, "Name:"),
      Control_At(Fld_Twin_Name, Control::Edit, ""),
      Control_At(1033, Control::Label, "Diffractometer:"),
      Control_At(Fld_Diffractometer, Control::Edit, ""),
      Control_At(1029, Control::Label, "Type:"),
      type,
      Control_At(1031, Control::Label, "Space Group:"),
      Control_At(Fld_Twin_Spg, Control::Edit, ""),
      Control_At(1035, Control::Label, "N. Domains:"),
      spin,
      grid,
      Control_At(1040, Control::Label, "UB-Matrix:"),
      Control_At(Fld_UB, Control::Edit, ""),
      Control_At(1041, Control::Label, "UB-Matrix Transformation:"),
      Control_At(Fld_UB_Trf, Control::Edit, "")};
  return d;
}

kit::Dialog_Resource About_Dialog() {
  kit::Dialog_Resource d;
  d.id = Dlg_About;
  d.caption = "About...";
  // The version text is a placeholder: Do_Menu_Command puts another in Fld_Version after loading
  // the dialog and before showing it. Ids need only be unique within a dialog; 1002 is also
  // Fld_Title of the control dialog, which the window code selects before using its fields.
  d.controls = {Control_At(1001, Control::Label, "GUI Redux Program"),
                Control_At(1002, Control::Label, "Authors: the Quandrel Suite team"),
                Control_At(Fld_Version, Control::Label, "Version: Feb-2007"),
                Control_At(1, Control::Default_Push, "OK")};
  return d;
}

kit::Resource_Table Make() {
  kit::Resource_Table t;
  t.dialogs = {Control_Dialog(), About_Dialog()};
  kit::Menu_Resource m;
  m.id = Main_Menu;
  m.entries = {Popup(Cmd_File, "&File"),
               Item(Cmd_New, "New", "New Data"),
               Item(Cmd_Open, "Open"),
               Item(Cmd_Save, "Save", "Save a Redux File"),
               Item(0, ""),
               Item(Cmd_Print, "Print", "Print a Redux File"),
               Item(0, ""),
               Item(Cmd_Exit, "Exit", "Quit of the Program"),
               Popup(0, "&Run"),
               Item(Cmd_Run, "Run", "Run a calculation task"),
               Popup(Cmd_View, "&View"),
               Item(Cmd_View_Out, "Output File *.out", "View the final Output Information"),
               Item(Cmd_View_Red, "Input file *.red"),
               Item(Cmd_View_Int, "Intensity File *.int"),
               Item(Cmd_View_Rej, "Rejected reflections *.rej"),
               Popup(Cmd_Help_Popup, "&Help"),
               Item(Cmd_Manual, "Manual"),
               Item(0, ""),
               Item(Cmd_About, "About ...")};
  t.menus = {m};
  // The buttons carry the command ids of the menu, so greying or handling a command is written
  // once per id; the zeros part the buttons into groups.
  t.toolbars = {
      {Main_Menu, {Cmd_New, Cmd_Open, Cmd_Save, Cmd_Print, 0, Cmd_Run, Cmd_View_Out, 0, Cmd_Exit}, {}}};
  // The texts for New, Save, Print, Exit and Run repeat the help given with their menu items, so a
  // change of wording belongs in both.
  t.strings = {{Cmd_New, "New Data"},
               {Cmd_Save, "Save a Redux File"},
               {Cmd_Print, "Print a Redux File"},
               {Cmd_Exit, "Quit of the Program"},
               {Cmd_Run, "Run a calculation task"},
               {Cmd_View, "View the final Output Information"}};
  return t;
}

}  // namespace

const kit::Resource_Table& Gredux_Resources() {
  // Built at the first call and kept until the program ends. Open_Main_Window gives the kit a
  // pointer to it, which a table local to the call would leave dangling.
  static const kit::Resource_Table table = Make();
  return table;
}

}  // namespace gredux::gui
