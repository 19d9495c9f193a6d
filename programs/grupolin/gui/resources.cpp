// Grupolin's dialog as a kit table.
#include <string>
#include <utility>

#include "grupolin/gui/gui.hpp"

namespace grupolin::gui {

using kit::Control;
using kit::Control_At;

// Builds the description of the main dialog, with its frames, captions, fields, buttons and
// operator grid, and returns it as a kit table. The table is made on the first call and kept in a
// static, so the address handed to the kit stays valid for the whole run. The session code reaches
// the controls through the identifiers named in the header, so both sides must agree on them.
const kit::Resource_Table& Grupolin_Resources() {
  static const kit::Resource_Table table = [] {
    kit::Dialog_Resource d;
    d.id = Dialog_Main;
    d.caption = "Grupolin";
    d.width = 570;
    d.height = 393;
    // Appends to the dialog in call order, which the multi-line flag near the end relies on. The
    // dialog is captured by reference and must still be whole when this is called.
    auto at = [&](int id, Control kind, std::string text, int x, int y, int w, int h) {
      d.controls.push_back(Control_At(id, kind, std::move(text), x, y, w, h));
    };
    // Identifiers written as plain numbers belong to frames and captions that the session code
    // does not address; the named ones are read or filled by it.
    at(1001, Control::Group, "", 4, 4, 567, 380);
    at(1038, Control::Group, "Space Group Information", 16, 12, 544, 56);
    at(1007, Control::Label, "Space Group:", 20, 27, 56, 12);
    at(Field_Symbol, Control::Edit, "", 78, 27, 83, 14);
    at(Button_Go, Control::Default_Push, "Go!", 165, 27, 20, 14);
    at(1012, Control::Label, "(Hermman-Mauguin, Hall, IT Number)   Setting:", 200, 27, 180, 12);
    // Apply_Setting drops the spaces, so this initial text becomes "a,b,c;0,0,0" and leaves a new
    // group unchanged.
    at(Field_Setting, Control::Edit, "a,b,c ;  0,0,0", 388, 27, 164, 14);
    at(Field_Generators, Control::Edit, "", 34, 49, 407, 14);
    at(Button_Generators, Control::Push, "SG from Generators", 447, 50, 80, 14);
    at(1010, Control::Group, "General Information", 10, 72, 176, 307);
    const struct {
      int label;
      const char* text;
      int field;
      Control kind;
      int y;
    } info[] = {{1013, "Number of Sp.Group:", Field_Number, Control::Integer, 92},
                {1014, "Hermann-Mauguin:", Field_HM, Control::Edit, 112},
                {1015, "Hall Symbol:", Field_Hall, Control::Edit, 132},
                {1035, "General Symbol:", Field_General, Control::Edit, 153},
                {1016, "Crystal System:", Field_System, Control::Edit, 172},
                {1017, "Laue class:", Field_Laue, Control::Edit, 193},
                {1018, "Point group:", Field_Point_Group, Control::Edit, 214},
                {1019, "Bravais Lattice:", Field_Lattice, Control::Edit, 235},
                {1021, "Reduced # of S.O.:", Field_Reduced, Control::Integer, 257},
                {1020, "General multiplicity:", Field_Multiplicity, Control::Integer, 277},
                {1022, "Centrosymmetry:", Field_Centre, Control::Edit, 295}};
    // Each caption sits 2 units below the top of its field to line up with the text in it: the row
    // at 92 has its caption at 94.
    for (const auto& i : info) {
      at(i.label, Control::Label, i.text, 22, i.y + 2, 90, 12);
      at(i.field, i.kind, "", 118, i.y, 56, 14);
    }
    at(1049, Control::Label, "Cell axes", 73, 315, 47, 8);
    at(Field_Axes, Control::Edit, "", 24, 327, 150, 14);
    at(1050, Control::Label, "Cell angles", 69, 345, 56, 11);
    at(Field_Angles, Control::Edit, "", 24, 359, 150, 14);
    at(1011, Control::Group, "Symmetry Operators", 190, 72, 196, 120);
    // Operator_Count takes 1, 2 and 3 as full, reduced and no centring, the same order as these
    // three buttons. Keep the two in step when adding or moving an option.
    at(Option_Full, Control::Radio, "Full List", 202, 89, 42, 8);
    at(Option_Reduced, Control::Radio, "Reduced set", 255, 88, 56, 10);
    at(Option_No_Centring, Control::Radio, "No centring", 318, 89, 54, 9);
    // Made apart from the helper because a grid also needs its column and row counts. The 6 rows
    // match the minimum that Show_Space_Group keeps, and 400 leaves room for the 192 operators of
    // the largest standard groups.
    kit::Control_Resource grid = Control_At(Grid_Operators, Control::Grid, "", 198, 104, 180, 83);
    grid.columns.push_back({Control::Edit, "Operator", 150, {}});
    grid.rows = 6;
    grid.max_rows = 400;
    d.controls.push_back(grid);
    at(1003, Control::Group, "Calculations", 398, 72, 161, 123);
    at(Button_Operators, Control::Push, "Symbol Operators", 440, 86, 90, 14);
    at(Button_Metrics, Control::Push, "Metrics Data", 440, 104, 90, 14);
    at(Button_Wyckoff, Control::Push, "Wyckoff positions", 440, 122, 90, 14);
    at(Button_Extinctions, Control::Push, "Systematic Extinctions", 440, 140, 90, 14);
    at(Button_Orbit, Control::Push, "Orbit of an Atom", 440, 158, 90, 14);
    at(1041, Control::Label, "(x, y, z)", 404, 176, 30, 8);
    // The prompt is the field's real content, so the orbit button passes it on as coordinates
    // until the user replaces it.
    at(Field_Position, Control::Edit, "Enter coordinates in this field", 438, 175, 116, 14);
    at(1033, Control::Group, "Other Information", 190, 196, 368, 184);
    at(Field_Output, Control::Edit, "", 198, 209, 354, 164);
    // Applies to the control added last, so nothing may be added between the output field and this
    // line.
    d.controls.back().multi_line = true;
    kit::Resource_Table t;
    // The dialog is moved out here; controls added to it after this point would not reach the
    // table.
    t.dialogs.push_back(std::move(d));
    return t;
  }();
  return table;
}

}  // namespace grupolin::gui
