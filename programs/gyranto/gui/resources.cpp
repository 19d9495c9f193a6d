// Gyranto's dialogs as kit tables.
#include <string>
#include <utility>

#include "gyranto/gui/gui.hpp"
#include "gyranto/model/model.hpp"

namespace gyranto::gui {

namespace {

namespace gm = gyranto::model;
using kit::Control;
using kit::Control_At;

// A dialog of the resources, and a control placed on it.
kit::Dialog_Resource Dialog(int id, std::string caption, int width, int height) {
  kit::Dialog_Resource d;
  d.id = id;
  d.caption = std::move(caption);
  d.width = width;
  d.height = height;
  return d;
}

// Appends to the dialog it refers to, in the order of the calls. The dialog must outlive the
// placer, and the control placed last is always at the back of the list.
struct Placer {
  kit::Dialog_Resource& d;
  void operator()(int id, Control kind, std::string text, int x, int y, int w, int h) const {
    d.controls.push_back(Control_At(id, kind, std::move(text), x, y, w, h));
  }
};

kit::Dialog_Resource Main_Dialog() {
  kit::Dialog_Resource d = Dialog(Dialog_Main, "Gyranto", 580, 365);
  const Placer at{d};
  at(1007, Control::Label, "Magnetic Space Group:", 10, 10, 80, 12);
  at(Field_Group, Control::Edit, "", 92, 8, 90, 14);
  at(Button_Go, Control::Default_Push, "Go!", 186, 8, 24, 14);
  at(1012, Control::Label, "(BNS symbol, OG symbol, number)          Setting:", 214, 10, 186, 12);
  // Starts with the same constant that Full_Info compares against, so an untouched field gives the
  // listing in the standard setting.
  at(Field_Setting, Control::Edit, std::string(gm::Standard_Setting), 402, 8, 170, 14);
  at(1010, Control::Group, "General Information", 6, 28, 200, 330);
  // The kind has to agree with how the window fills the field: the two Integer rows are written
  // with WDialogPutInteger, the Edit rows as text.
  const struct {
    int label;
    const char* text;
    int field;
    Control kind;
  } info[] = {{1013, "Number of Group:", Field_Number, Control::Integer},
              {1014, "BNS symbol:", Field_BNS, Control::Edit},
              {1015, "OG Symbol:", Field_OG, Control::Edit},
              {1016, "Trf. to standard:", Field_To_Standard, Control::Edit},
              {1018, "Crystal System:", Field_System, Control::Edit},
              {1019, "Mag. Point Group:", Field_Point_Group, Control::Edit},
              {1020, "Lattice Type:", Field_Lattice, Control::Edit},
              {1022, "General multiplicity:", Field_Multiplicity, Control::Integer},
              {1035, "Centrosymmetry:", Field_Centre, Control::Edit}};
  // Rows are 22 units apart: the nine of the table run from 42 to 218, then the axes stand at 240
  // and the angles at 262. The last ends at 276, inside the box that reaches 358, so there is room
  // below for a further row.
  int y = 42;
  for (const auto& i : info) {
    at(i.label, Control::Label, i.text, 12, y + 2, 80, 12);
    at(i.field, i.kind, "", 94, y, 106, 14);
    y += 22;
  }
  at(1049, Control::Label, "Cell axes", 12, y + 2, 80, 12);
  at(Field_Axes, Control::Edit, "", 94, y, 106, 14);
  y += 22;
  at(1050, Control::Label, "Cell angles", 12, y + 2, 80, 12);
  at(Field_Angles, Control::Edit, "", 94, y, 106, 14);
  at(1003, Control::Group, "Calculations", 212, 28, 362, 96);
  at(Button_List, Control::Push, "List Magnetic Groups", 220, 42, 110, 14);
  at(Button_BNS_Family, Control::Push, "Family Groups (BNS)", 336, 42, 110, 14);
  at(Button_OG_Family, Control::Push, "Family Groups (OG)", 452, 42, 110, 14);
  at(Button_Operators, Control::Push, "Symbol Operators", 220, 60, 110, 14);
  at(Button_Metrics, Control::Push, "Metrics Data", 336, 60, 110, 14);
  at(Button_Full_Info, Control::Push, "Full Info + Wyckoff", 452, 60, 110, 14);
  at(Check_Full_OG, Control::Check, "Full Info OG", 220, 78, 110, 12);
  at(Check_File, Control::Check, "Write into File: Sigilor.txt", 336, 78, 226, 12);
  at(Button_Orbit, Control::Push, "Orbit of an Atom", 220, 96, 110, 14);
  at(1041, Control::Label, "x  y  z    mx  my mz", 336, 92, 110, 10);
  // The prompt is the field's initial text and not a number, so pressing the orbit button without
  // replacing it gives an error box.
  at(Field_Atom, Control::Edit, "Enter coordinates & moments in this field as 6 real numbers", 336, 104, 226,
     14);
  at(1033, Control::Group, "Output Information", 212, 128, 362, 210);
  at(Field_Output, Control::Edit, "", 218, 142, 350, 190);
  // Applies to the output field only because that was the control just placed; nothing may be
  // placed between the two lines.
  d.controls.back().multi_line = true;
  at(Button_Exit, Control::Push, "Exit", 524, 342, 50, 14);
  return d;
}

// The numbers 1030 and 1040 also belong to controls of the main dialog, as Field_Point_Group and
// Button_Orbit. A control number therefore has a meaning only together with the dialog selected.
kit::Dialog_Resource Selection_Dialog() {
  kit::Dialog_Resource d = Dialog(Dialog_Selection, "Selection of Magnetic Groups", 250, 170);
  const Placer at{d};
  at(1030, Control::Group, "Crystal System", 6, 6, 100, 136);
  // Button i carries the name System_Names[i] and is position i + 1 for List_Groups_Of_System, so
  // the two arrays must keep the same order.
  for (int i = 0; i < 7; ++i)
    at(Radio_Systems[i], Control::Radio, std::string(gm::System_Names[i]), 12, 20 + 17 * i, 90, 12);
  at(1040, Control::Group, "Type", 112, 6, 132, 136);
  // The order is a rule: "All" is position 1 and type t is position t + 1, which
  // List_Groups_Of_System undoes by subtracting one. "Type 3", for example, is position 4.
  const char* types[5] = {"All", "Type 1 (Colorless)", "Type 2 (Paramagnetic)", "Type 3 (Black and White 1)",
                          "Type 4 (Black and White 2)"};
  for (int i = 0; i < 5; ++i) at(Radio_Types[i], Control::Radio, types[i], 118, 20 + 17 * i, 122, 12);
  at(Button_OK, Control::Default_Push, "OK", 130, 148, 50, 14);
  at(Button_Cancel, Control::Push, "Cancel", 190, 148, 50, 14);
  return d;
}

}  // namespace

const kit::Resource_Table& Gyranto_Resources() {
  // Built on the first call and kept until the program ends, so the address that Run_Session hands
  // to the kit stays valid over repeated sessions.
  static const kit::Resource_Table table = [] {
    kit::Resource_Table t;
    t.dialogs.push_back(Main_Dialog());
    t.dialogs.push_back(Selection_Dialog());
    return t;
  }();
  return table;
}

}  // namespace gyranto::gui
