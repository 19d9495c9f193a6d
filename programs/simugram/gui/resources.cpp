// Simugram's resources: menu, tool bar and the main dialog.
#include "simugram/gui/gui.hpp"

namespace simugram::gui {

namespace {

// The width default serves every column of this dialog, since no call here passes one.
kit::Column_Resource Col(kit::Control kind, const char* header, int width = 40) {
  kit::Column_Resource c;
  c.kind = kind;
  c.header = header;
  c.width = width;
  return c;
}

// Starts from a plain control without caption and adds what a grid needs. The window code
// addresses cells by 1-based column and row, so the order of columns is part of the contract: in
// F_Cell, column 4 is Alpha.
kit::Control_Resource Grid(int id, std::vector<kit::Column_Resource> columns, int rows) {
  kit::Control_Resource c = kit::Control_At(id, kit::Control::Grid, "");
  c.columns = std::move(columns);
  c.rows = rows;
  return c;
}

// Assembles the menu, the toolbar and the dialog in one value. The window code finds each of them
// again by its id alone.
kit::Resource_Table Build() {
  using K = kit::Control;
  kit::Resource_Table t;
  kit::Menu_Resource m;
  m.id = Main_Menu;
  // The third value is the depth: 0 stands on the bar, 1 belongs under the last entry of depth 0.
  // An entry with id 0 carries no command, while Calculate and View are commands placed directly
  // on the bar.
  m.entries = {{0, "File", 0, false, "", ""},
               {Cmd_New, "New", 1, false, "", "New File"},
               {Cmd_Template, "Template", 1, false, "", ""},
               {Cmd_Open, "Open", 1, false, "", "Open file"},
               {Cmd_Close, "Close", 1, false, "", "Close file"},
               {0, "", 1, false, "", ""},
               {Cmd_Save, "Save", 1, false, "", "Save file"},
               {Cmd_Save_As, "Save as ...", 1, false, "", ""},
               {0, "", 1, false, "", ""},
               {Cmd_Print, "Print", 1, false, "", "Print file"},
               {0, "", 1, false, "", ""},
               {Cmd_Exit, "Exit", 1, false, "", "Exit of the program"},
               {Cmd_Calculate, "Pattern Calculation", 0, false, "", "Pattern calculation"},
               {Cmd_View, "View Results", 0, false, "", ""},
               {0, "Help", 0, false, "", ""},
               {Cmd_About, "About", 1, false, "", ""},
               {Cmd_Manual, "Manual", 1, false, "", "Help"}};
  t.menus.push_back(m);
  kit::Toolbar_Resource tb;
  tb.id = Main_Toolbar;
  // A 0 parts the groups of buttons and is no command.
  tb.commands = {Cmd_New,       Cmd_Open, Cmd_Close,  Cmd_Save, Cmd_Print, 0,
                 Cmd_Calculate, 0,        Cmd_Manual, 0,        Cmd_Exit};
  // Icons go with commands by position, so the list takes its length from the commands (11 here,
  // the zeros included) and follows when one is added.
  tb.icons.assign(tb.commands.size(), "");
  t.toolbars.push_back(tb);
  const auto R = [](const char* h) { return Col(K::Real, h); };
  kit::Dialog_Resource d;
  d.id = Main_Dialog;
  d.caption = "Simugram";
  // F_Xrays must stay directly before F_Neutrons: Get_Calc_Settings asks for the chosen button
  // counted from F_Xrays and takes 2 as neutrons. The plain numbers are group boxes and labels
  // that the window code does not address.
  d.controls = {
      kit::Control_At(1001, K::Group, "Title"),
      kit::Control_At(F_Title, K::Edit, ""),
      kit::Control_At(1003, K::Group, "Crystallographic parameters"),
      Grid(F_Cell, {R("a"), R("b"), R("c"), R("Alpha"), R("Beta"), R("Gamma")}, 1),
      kit::Control_At(1012, K::Label, "Space Group:"),
      kit::Control_At(F_Group, K::Edit, ""),
      kit::Control_At(1011, K::Group, "Instrumental parameters"),
      kit::Control_At(F_Xrays, K::Radio, "X-Rays"),
      kit::Control_At(F_Neutrons, K::Radio, "Neutrons"),
      kit::Control_At(1016, K::Label, "Wavelength:"),
      kit::Control_At(F_Lambda, K::Real, ""),
      kit::Control_At(1020, K::Label, "FWHM:"),
      Grid(F_UVWX, {R("U"), R("V"), R("W"), R("X")}, 1),
      kit::Control_At(1021, K::Label, "Range:"),
      Grid(F_Range, {R("T_min"), R("Step"), R("T_max")}, 1),
      kit::Control_At(1022, K::Label, "Background level:"),
      kit::Control_At(F_Background, K::Real, ""),
      kit::Control_At(1024, K::Group, "Size"),
      kit::Control_At(1025, K::Label, "Lorentzian:"),
      kit::Control_At(F_Lorentzian, K::Real, ""),
      kit::Control_At(1026, K::Label, "Gaussian:"),
      kit::Control_At(F_Gaussian, K::Real, ""),
      kit::Control_At(1029, K::Group, "Atoms Information"),
      kit::Control_At(F_Supercell, K::Check, "Activate Replicon calculations"),
      kit::Control_At(1030, K::Label, "Random distortion:"),
      kit::Control_At(F_Random, K::Real, ""),
      kit::Control_At(1027, K::Label, "Replicon:"),
      Grid(F_Supercell_Box, {Col(K::Integer, "N1"), Col(K::Integer, "N2"), Col(K::Integer, "N3")}, 1),
      kit::Control_At(1032, K::Label, "Number of Atoms:"),
      [] {
        // Built in a lambda because the bounds have to be set after Control_At returns. 0 is
        // within them, as an emptied dialog shows it.
        auto c = kit::Control_At(F_Atom_Count, K::Spin, "");
        c.low = 0, c.high = 500;
        return c;
      }(),
      Grid(F_Atoms,
           {Col(K::Edit, "Label"), Col(K::Edit, "Chem"), R("x/a"), R("y/b"), R("z/c"), R("Biso"), R("Occ")},
           5),
      kit::Control_At(F_Atom_List, K::Check, "Save a list for all Atoms generated"),
      kit::Control_At(1040, K::Group, "Output Information"),
      kit::Control_At(1043, K::Label, "Work Directory:"),
      kit::Control_At(F_Work_Dir, K::Edit, ""),
      kit::Control_At(F_Browse, K::Push, "Browse..."),
      kit::Control_At(1041, K::Label, "Output Data File:"),
      kit::Control_At(F_Output, K::Edit, ""),
      kit::Control_At(F_Refl_List, K::Check, "Save a list of Reflections generated"),
  };
  t.dialogs.push_back(d);
  // Keyed by the command numbers (40002 is Cmd_Open). The texts repeat the last value of the menu
  // entries, so a change belongs in both places.
  t.strings = {{40002, "Open file"},           {40003, "Save file"},  {40004, "New File"},
               {40005, "Close file"},          {40007, "Print file"}, {40008, "Exit of the program"},
               {40009, "Pattern calculation"}, {40011, "Help"}};
  return t;
}

}  // namespace

// Built on the first call and kept until the program ends, so the address that Open_Main_Window
// hands to the kit stays valid.
const kit::Resource_Table& Simugram_Resources() {
  static const kit::Resource_Table table = Build();
  return table;
}

}  // namespace simugram::gui
