// The viewer's dialogs, menu, toolbars and tool tips.
#include <utility>

#include "qd_studio/gui/studio.hpp"

namespace qd_studio::gui {

namespace {

using kit::Control;
using kit::Control_At;
using kit::Control_Resource;
using kit::Dialog_Resource;

// Only the upper end is set here; everything else stays as Control_At leaves it. The caller must
// choose a high that matches the scale on which the position is read back.
Control_Resource Bar(int id, int high) {
  Control_Resource c = Control_At(id, Control::Trackbar, "");
  c.high = high;
  return c;
}

// A field after its label (labels are numbered from 2000 up, each once).
void Labelled(std::vector<Control_Resource>& controls, int& label, const char* text, Control_Resource field) {
  // The counter is taken by reference, so each call uses up one label id and the next call
  // continues from there. The label goes in before its field, which keeps the pair adjacent and in
  // reading order.
  controls.push_back(Control_At(label++, Control::Label, text));
  controls.push_back(std::move(field));
}

// Width and height are passed as 0. Only the main window and the start-up picture state a size,
// and they build their Dialog_Resource directly instead of going through this helper.
Dialog_Resource Dialog(int id, const char* caption, std::vector<Control_Resource> controls) {
  return Dialog_Resource{id, caption, 0, 0, std::move(controls)};
}

// For the controls that offer rows to pick from, lists and combo boxes. The rows given here are
// just the starting content.
Control_Resource With_Options(int id, Control kind, std::vector<std::string> options) {
  Control_Resource c = Control_At(id, kind, "");
  c.options = std::move(options);
  return c;
}

// The pages are dialog ids, not control ids. Each page named here also has to be added to the
// table as a dialog of its own, as List_Dialogs does for the atom and bond pages.
Control_Resource Tabs(int id, std::vector<int> pages) {
  Control_Resource c = Control_At(id, Control::Tab, "");
  c.pages = std::move(pages);
  return c;
}

// One label counter runs through all the dialogs below, so label ids are unique across them and
// not just within one. They take 2000 to 2036, and List_Dialogs starts at 2100, which leaves room
// for 63 more labels before the two ranges meet.
std::vector<Dialog_Resource> Settings_Dialogs() {
  int label = 2000;
  std::vector<Dialog_Resource> out;
  // The grid is built ahead of the dialog because its columns have to be set after Control_At
  // returns; the finished control is then copied into the list.
  Control_Resource grid = Control_At(1012, Control::Grid, "", -1, -1, 160, 120);
  grid.columns = {{Control::Edit, "Operator", 120, {}}};
  // Elements of a braced list are evaluated from left to right, so several label++ in one list are
  // well defined and number the labels in the order written.
  out.push_back(
      Dialog(Symmetry_Dialog, "Symmetry...",
             {Control_At(1009, Control::Radio, "Space group symbol :"),
              Control_At(1010, Control::Radio, "Generators"), Control_At(1007, Control::Label, "Symbol"),
              Control_At(1008, Control::Edit, "P 1"), Control_At(1011, Control::Group, " Generators"), grid,
              Control_At(label++, Control::Label, "Herman-Mauguin Symbol :"),
              Control_At(1061, Control::Edit, ""), Control_At(label++, Control::Label, "Hall Symbol :"),
              Control_At(1057, Control::Edit, ""), Control_At(label++, Control::Label, "System :"),
              Control_At(1059, Control::Edit, ""), Control_At(Apply_Button, Control::Default_Push, "Apply"),
              Control_At(Help_Button, Control::Push, "Help")}));
  std::vector<Control_Resource> box;
  const char* limits[6] = {"Xmin :", "Xmax :", "Ymin :", "Ymax :", "Zmin :", "Zmax :"};
  // Field ids go up in steps of two from 1015: Xmin is 1015, Ymax (i = 3) is 1021 and Zmax is
  // 1025. Code that reads the limits has to use the same step.
  for (int i = 0; i < 6; ++i) Labelled(box, label, limits[i], Control_At(1015 + 2 * i, Control::Real, "0"));
  box.push_back(Control_At(Apply_Button, Control::Default_Push, "Apply"));
  out.push_back(Dialog(Box_Dialog, "Box limits...", std::move(box)));
  std::vector<Control_Resource> cell;
  const char* cell_labels[6] = {"a :", "b :", "c :", "alpha :", "beta :", "gamma :"};
  // The same step of two, from 1029: a is 1029, alpha (i = 3) is 1035 and gamma is 1039. Lengths
  // come first, then angles, so the order of the captions fixes which id holds which value.
  for (int i = 0; i < 6; ++i)
    Labelled(cell, label, cell_labels[i], Control_At(1029 + 2 * i, Control::Real, "0"));
  cell.push_back(Control_At(Apply_Button, Control::Default_Push, "Apply"));
  out.push_back(Dialog(Cell_Dialog, "Cell parameters...", std::move(cell)));
  out.push_back(
      Dialog(Axes_Dialog, "Axes...",
             {Control_At(label++, Control::Label, "Axes along a, b and c from the origin"),
              Control_At(1050, Control::Check, "Show labels"), Control_At(1051, Control::Real, "2.0")}));
  // The OK button carries Apply_Button, the id used for Apply elsewhere, so a handler has to tell
  // the two apart by the dialog and not by the button.
  out.push_back(
      Dialog(About_Dialog, "About QdStudio",
             {Control_At(label++, Control::Group, "Authors"),
              Control_At(label++, Control::Label, "QdStudio: the 3D structure viewer of the Quandrel Suite"),
              Control_At(label++, Control::Label, "Cell, atoms, bonds, polyhedra and magnetic moments"),
              Control_At(1054, Control::Label, ""), Control_At(Apply_Button, Control::Default_Push, "OK")}));
  std::vector<Control_Resource> graphics;
  Labelled(graphics, label, "Graphic quality", Bar(1171, 60));
  // 128 is the largest shininess exponent that fixed-function OpenGL accepts, so the top of the
  // bar is still a valid value for glMateriali.
  Labelled(graphics, label, "Shininess", Bar(1175, 128));
  // Red, green and blue take the consecutive ids 1181, 1182 and 1183. This dialog has no Apply
  // button, unlike the lamp dialog with its similar colour bars.
  for (int c = 0; c < 3; ++c)
    Labelled(graphics, label, c == 0 ? "Red" : c == 1 ? "Green" : "Blue", Bar(1181 + c, 100));
  out.push_back(Dialog(Graphics_Dialog, "Graphics...", std::move(graphics)));
  std::vector<Control_Resource> lamp;
  // The position fields are 1189 to 1191 and the colour bars below are 1196 to 1198, so component
  // c is found by adding it to the first id of its group.
  for (int c = 0; c < 3; ++c)
    Labelled(lamp, label, c == 0 ? "X :" : c == 1 ? "Y :" : "Z :", Control_At(1189 + c, Control::Real, "0"));
  for (int c = 0; c < 3; ++c)
    Labelled(lamp, label, c == 0 ? "Red" : c == 1 ? "Green" : "Blue", Bar(1196 + c, 100));
  lamp.push_back(Control_At(Apply_Button, Control::Default_Push, "Apply"));
  out.push_back(Dialog(Lamp_Dialog, "Lamp...", std::move(lamp)));
  // The three bar ids are not consecutive (1202, 1203, 1207), so they are written out instead of
  // being computed in a loop.
  std::vector<Control_Resource> moment;
  Labelled(moment, label, "Arrow length", Bar(1202, 100));
  Labelled(moment, label, "Arrow width", Bar(1203, 100));
  Labelled(moment, label, "Moment radius", Bar(1207, 100));
  out.push_back(Dialog(Moment_Dialog, "Magnetic moment...", std::move(moment)));
  out.push_back(
      Dialog(Mag_Operators_Dialog, "Magnetic operators...",
             {Control_At(label++, Control::Label, "The operators of the magnetic structure file"),
              Control_At(1220, Control::Edit, "x,y,z"), Control_At(1221, Control::Edit, "u,v,w,0.0")}));
  // The start-up picture: the program's name and what it shows.
  out.push_back(Dialog_Resource{
      Startup_Dialog,
      "QdStudio",
      Startup_Width,
      Startup_Height,
      {Control_At(label++, Control::Label, "QdStudio Ver-2.0"),
       Control_At(label++, Control::Label, "The 3D structure viewer of the Quandrel Suite"),
       Control_At(label++, Control::Label, "Cell, atoms, bonds, polyhedra and magnetic moments")}});
  return out;
}

// Starts its own label counter, clear of the ids used by Settings_Dialogs, and uses 2100 to 2123.
// Tab pages are added right after the dialog that names them; each is a full dialog with its own
// controls.
std::vector<Dialog_Resource> List_Dialogs() {
  int label = 2100;
  std::vector<Dialog_Resource> out;
  // The list starts with a single row, the one for a new atom. The tab refers to its three pages
  // by id, and those pages are built next.
  out.push_back(Dialog(Atoms_Dialog, "Atoms...",
                       {With_Options(1069, Control::List, {"-New atom-"}),
                        Control_At(1070, Control::Push, "Insert"), Control_At(1071, Control::Push, "Delete"),
                        Tabs(1072, {Atom_General_Page, Atom_Display_Page, Atom_Thermal_Page})}));
  std::vector<Control_Resource> general;
  Labelled(general, label, "Label", Control_At(1080, Control::Edit, ""));
  Labelled(general, label, "Symbol", Control_At(1081, Control::Edit, ""));
  // The coordinates take 1082, 1083 and 1084, and Multiplicity follows directly at 1085, so this
  // run cannot grow without renumbering.
  for (int c = 0; c < 3; ++c)
    Labelled(general, label, c == 0 ? "x" : c == 1 ? "y" : "z", Control_At(1082 + c, Control::Real, "0"));
  Labelled(general, label, "Multiplicity", Control_At(1085, Control::Integer, "0"));
  out.push_back(Dialog(Atom_General_Page, "General", std::move(general)));
  std::vector<Control_Resource> display{Control_At(1101, Control::Check, "Show atom")};
  Labelled(display, label, "Radius", Control_At(1103, Control::Real, "1.0"));
  display.push_back(Control_At(1107, Control::Radio, "From table"));
  display.push_back(Control_At(1108, Control::Radio, "User defined"));
  // The transparency ids lie outside the colour run, so both sets are looked up in parallel
  // arrays: c = 0 gives label 1121 and bar 1124, while c = 3 gives label 1104 and bar 1105. These
  // labels have fixed ids and do not advance the counter.
  const int atom_labels[4] = {1121, 1122, 1123, 1104}, atom_bars[4] = {1124, 1125, 1126, 1105};
  // Shared with the bond display page further down, so a change in order or length affects both
  // pages.
  const char* names[4] = {"Red", "Green", "Blue", "Transparency"};
  for (int c = 0; c < 4; ++c) {
    display.push_back(Control_At(atom_labels[c], Control::Label, names[c]));
    display.push_back(Bar(atom_bars[c], 100));
  }
  out.push_back(Dialog(Atom_Display_Page, "Display", std::move(display)));
  std::vector<Control_Resource> thermal{Control_At(1090, Control::Radio, "Isotropic"),
                                        Control_At(1091, Control::Radio, "Anisotropic")};
  const char* u[6] = {"U11", "U22", "U33", "U12", "U13", "U23"};
  // The diagonal terms come first, then the mixed ones: U11 is 1092, U12 (i = 3) is 1095 and U23
  // is 1097. Whatever fills or reads these fields must keep to that order.
  for (int i = 0; i < 6; ++i) Labelled(thermal, label, u[i], Control_At(1092 + i, Control::Real, "0"));
  out.push_back(Dialog(Atom_Thermal_Page, "Thermal par.", std::move(thermal)));
  out.push_back(Dialog(
      Bonds_Dialog, "Bonds...",
      {With_Options(1139, Control::List, {"-New bond-"}), Control_At(1142, Control::Push, "Insert"),
       Control_At(1140, Control::Push, "Delete"), Tabs(1141, {Bond_General_Page, Bond_Display_Page})}));
  // The heading takes a number from the label counter, while the two radio buttons under it have
  // fixed ids because their state has to be read.
  std::vector<Control_Resource> bond{Control_At(label++, Control::Label, "Connect by ..."),
                                     Control_At(1144, Control::Radio, "Symbol"),
                                     Control_At(1145, Control::Radio, "Label")};
  Labelled(bond, label, "Atom 1", Control_At(1168, Control::Edit, ""));
  Labelled(bond, label, "Atom 2", Control_At(1169, Control::Edit, ""));
  // The two distances form a range, which starts out as 0.0 to 2.0.
  Labelled(bond, label, "Min distance", Control_At(1149, Control::Real, "0.0"));
  Labelled(bond, label, "Max distance", Control_At(1150, Control::Real, "2.0"));
  out.push_back(Dialog(Bond_General_Page, "General", std::move(bond)));
  std::vector<Control_Resource> bond_display{Control_At(1154, Control::Check, "Show bond")};
  Labelled(bond_display, label, "Radius", Control_At(1156, Control::Real, "1.0"));
  bond_display.push_back(Control_At(1157, Control::Radio, "From atoms"));
  bond_display.push_back(Control_At(1158, Control::Radio, "User defined"));
  // Here both runs are consecutive, so plain arithmetic is enough: c = 3 gives label 1162 and bar
  // 1166. A fifth channel would give its label id 1163, which is already the red bar.
  for (int c = 0; c < 4; ++c) {
    bond_display.push_back(Control_At(1159 + c, Control::Label, names[c]));
    bond_display.push_back(Bar(1163 + c, 100));
  }
  out.push_back(Dialog(Bond_Display_Page, "Display", std::move(bond_display)));
  std::vector<Control_Resource> mag;
  Labelled(mag, label,
           "Lattice type :", With_Options(1110, Control::Combo, {"P", "A", "B", "C", "I", "R", "F"}));
  mag.push_back(Control_At(label++, Control::Label, "Propagation vectors"));
  mag.push_back(With_Options(1113, Control::List, {"-New k vector-"}));
  mag.push_back(Control_At(1120, Control::Push, "Insert"));
  mag.push_back(Control_At(1112, Control::Push, "Delete"));
  // kx, ky and kz take 1117 to 1119. The next id, 1120, is the Insert button above, so the run is
  // full.
  for (int c = 0; c < 3; ++c)
    Labelled(mag, label,
             c == 0   ? "kx :"
             : c == 1 ? "ky :"
                      : "kz :",
             Control_At(1117 + c, Control::Real, "0"));
  out.push_back(Dialog(Magnetic_Dialog, "Magnetic phase...", std::move(mag)));
  return out;
}

// The menu is a flat list in which the third value is the depth: an entry at depth 1 belongs to
// the nearest depth 0 entry before it, so moving a line can move it to another menu. Id 0 marks
// entries that issue no command. An ampersand marks the access key, which is why "S&ave as" uses
// a, as "&Save" already has s.
kit::Menu_Resource Menu() {
  return {Main_Menu,
          {{0, "&File", 0, false, "", ""},
           {New_Command, "&New", 1, false, "", ""},
           {Open_Command, "&Open", 1, false, "Ctrl+O", "Open a viewer or structure file"},
           {Close_Command, "&Close", 1, false, "", "Close the scene"},
           {0, "", 1, false, "", ""},
           {Save_Command, "&Save", 1, false, "Ctrl+S", "Save the scene"},
           {Save_As_Command, "S&ave as", 1, false, "", "Save the scene under a new name"},
           {0, "", 1, false, "", ""},
           {Export_Command, "Export Graphics", 1, false, "", "Save the picture as an image"},
           {0, "", 1, false, "", ""},
           {Exit_Command, "E&xit", 1, false, "", "Leave the viewer"},
           {0, "Crystal Structure", 0, false, "", ""},
           {Symmetry_Command, "Symmetry", 1, false, "", ""},
           {Cell_Command, "Lattice parameters", 1, false, "", ""},
           {0, "", 1, false, "", ""},
           {Atoms_Command, "Atoms", 1, false, "", ""},
           {0, "", 1, false, "", ""},
           {Bonds_Command, "Bonds", 1, false, "", ""},
           {0, "", 1, false, "", ""},
           {Polyhedra_Command, "Polyhedra", 1, false, "", ""},
           {0, "Magnetic structure", 0, false, "", ""},
           {Lattice_K_Command, "Lattice and K vectors", 1, false, "", ""},
           {Mag_Operators_Command, "Magnetic Operators", 1, false, "", ""},
           {Mag_Atoms_Command, "Magnetic atoms", 1, false, "", ""},
           {0, "", 1, false, "", ""},
           {List_Moments_Command, "List magnetic moments", 1, false, "", ""},
           {0, "Options", 0, false, "", ""},
           {Graphics_Command, "General: Graphics", 1, false, "", ""},
           {Lamp_Command, "General: Lamp", 1, false, "", ""},
           {0, "", 1, false, "", ""},
           {Box_Command, "Box limits", 1, false, "", ""},
           {0, "", 1, false, "", ""},
           {Axes_Command, "Axes", 1, false, "", ""},
           {0, "", 1, false, "", ""},
           {Moment_Shape_Command, "Magnetic moment", 1, false, "", ""},
           {0, "&Help", 0, false, "", ""},
           {Manual_Command, "Manual", 1, false, "F1", ""},
           {About_Command, "&About", 1, false, "", ""}}};
}

// Tips are tied to buttons by id, so their order here is free and differs from that of the
// toolbars. Each button of both toolbars has an entry; a new button needs one too.
std::vector<kit::String_Resource> Tool_Tips() {
  return {{Cell_Colour_Tool, "Change cell color"},
          {Multiple_Cells_Tool, "Display multiple cells"},
          {Hide_Cell_Tool, "Hide Cell"},
          {Single_Cell_Tool, "Display single cell"},
          {Show_Axes_Tool, "Display axes"},
          {Hide_Atoms_Tool, "Hide atoms"},
          {Hide_Axes_Tool, "Hide axes"},
          {Background_Tool, "Background color"},
          {Hide_Bonds_Tool, "Hide bonds"},
          {Show_Atoms_Tool, "Display atoms"},
          {Hide_H_Tool, "Hide H atoms"},
          {Show_Bonds_Tool, "Display bonds"},
          {Show_Moments_Tool, "Display moments"},
          {Hide_Moments_Tool, "Hide moments"},
          {New_Tool, "New File"},
          {Show_H_Tool, "Display H atoms"},
          {Open_Tool, "Open File"},
          {Reload_Tool, "Reload File"},
          {Save_Tool, "Save File"},
          {Save_As_Tool, "Save as ..."},
          {Edit_Tool, "Edit *.qst file"}};
}

// Gathers all the parts into one table: the main window first, then the settings dialogs, the list
// dialogs, the menu, the toolbars and the tips.
kit::Resource_Table Table() {
  kit::Resource_Table t;
  // The main window is laid out by hand, so its numbers depend on each other. The drawing field
  // starts at 18 and is 252 high, ending at 270; the status line runs from 274 to 286, within the
  // height of 290. A change to one size means moving what lies below it.
  t.dialogs.push_back(
      Dialog_Resource{Main_Dialog,
                      "QdStudio",
                      380,
                      290,
                      {
                          Control_At(Rotate_Mode, Control::Radio, "Rotate", 4, 2, 44, 12),
                          Control_At(Zoom_Mode, Control::Radio, "Zoom", 50, 2, 44, 12),
                          Control_At(Shift_Mode, Control::Radio, "Shift", 96, 2, 44, 12),
                          Control_At(Reset_Shift, Control::Push, "Centre", 144, 1, 44, 14),
                          Control_At(Read_Continuous, Control::Check, "Read continuously", 196, 2, 90, 12),
                          Control_At(Drawing_Field, Control::Drawing, "", 4, 18, 371, 252),
                          Control_At(Status_Line, Control::Edit, "", 4, 274, 371, 12),
                      }});
  // Each builder returns a fresh vector, which the loop keeps alive until it ends, so its dialogs
  // can be moved out instead of copied.
  for (auto* part : {&Settings_Dialogs, &List_Dialogs})
    for (Dialog_Resource& d : part()) t.dialogs.push_back(std::move(d));
  t.menus.push_back(Menu());
  // The buttons show short labels (the initials of their tips repeat:
  // "Hide axes" and "Hide atoms"); the tips name them in full.
  t.toolbars.push_back({File_Toolbar,
                        {New_Tool, Open_Tool, Reload_Tool, Save_Tool, Save_As_Tool, Edit_Tool},
                        {},
                        {"New", "Open", "Rel", "Save", "As", "Edit"}});
  // Ids and captions are parallel lists of 20 entries, matched by position. An id of 0 leaves a
  // gap between groups and needs a blank caption in the same place; without it, every later
  // caption would shift onto the wrong button.
  t.toolbars.push_back({Display_Toolbar,
                        {Background_Tool,
                         0,
                         Hide_Cell_Tool,
                         Single_Cell_Tool,
                         Multiple_Cells_Tool,
                         Cell_Colour_Tool,
                         0,
                         Hide_Axes_Tool,
                         Show_Axes_Tool,
                         0,
                         Hide_Atoms_Tool,
                         Show_Atoms_Tool,
                         Show_H_Tool,
                         Hide_H_Tool,
                         0,
                         Hide_Bonds_Tool,
                         Show_Bonds_Tool,
                         0,
                         Hide_Moments_Tool,
                         Show_Moments_Tool},
                        {},
                        {"BG",  "",    "C-", "C1", "Cn", "CC", "",   "Ax-", "Ax+", "",
                         "At-", "At+", "H+", "H-", "",   "B-", "B+", "",    "M-",  "M+"}});
  t.strings = Tool_Tips();
  return t;
}

}  // namespace

// The table is built on the first call and kept until the program ends, so callers may hold on to
// the reference. Initialisation of a local static also runs just once if several threads arrive
// together.
const kit::Resource_Table& Studio_Resources() {
  static const kit::Resource_Table table = Table();
  return table;
}

}  // namespace qd_studio::gui
