// The settings dialogs (space group, box, cell, graphics, lamp, moment
// arrows) and the list editors (atoms, bond rules, propagation vectors):
// each fills its fields from the scene and gives the user's changes to
// the scene at once. Every routine selects the dialog it works on and the
// main dialog again before it returns.
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/records/records.hpp"
#include "qd_studio/gui/gl_draw.hpp"
#include "qd_studio/gui/state.hpp"
#include "qd_studio/gui/studio.hpp"
#include "viewer/scene/scene.hpp"

namespace qd_studio::gui {

namespace vs = viewer::scene;

namespace {

// Insert_Atom and Insert_Bond compare the first two with the texts that vs::Atom_Names and
// vs::Bond_Names give, so their spelling must match the scene's lists. The third is added by
// K_Items below.
constexpr const char* New_Atom_Item = "-New atom-";
constexpr const char* New_Bond_Item = "-New bond-";
constexpr const char* New_K_Item = "-New k vector-";
// In the order of the arguments of vs::Set_Box_Limits and of the elements of vs::Scene_Box:
// reading and filling both go by position.
constexpr int Box_Fields[6] = {1015, 1017, 1019, 1021, 1023, 1025};
// Three lengths, then three angles: Refresh_Dialogs fills angle i at index i + 3, and Apply_Dialog
// splits the six values the same way.
constexpr int Cell_Fields[6] = {1029, 1031, 1033, 1035, 1037, 1039};
// The controls enabled and disabled together with an atom's own colour. Only 1124, 1125, 1126 and
// 1105 are read as its trackbars, in the order of the colour's components.
constexpr int Atom_Colour_Fields[8] = {1121, 1122, 1123, 1104, 1124, 1125, 1126, 1105};
constexpr int Bond_Colour_Fields[8] = {1159, 1160, 1161, 1162, 1163, 1164, 1165, 1166};

// A component 0..1 on a trackbar 0..100, truncated.
// In single precision, as the scene keeps its colours: 0.9 shows 90.
int Percent(double v) { return static_cast<int>(std::trunc(static_cast<float>(v) * 100.0f)); }

// Only blanks are cut, and those inside stay: "  P n m a " gives "P n m a". A text of blanks alone
// is emptied by the loop and comes back empty.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

// Reads from whichever dialog is selected, so the caller selects the right one or its page first.
// The same holds for Real, Reals and Selected.
int Trackbar(int field) {
  int v = 0;
  kit::WDialogGetInteger(field, v);
  return v;
}

// The number of a real field of the dialog selected, into v; false when its
// text is not a number, the refusal then on the status line (with what
// names the value) and v as it was: no default takes the typed value's
// place.
bool Real(int field, std::string_view what, float& v) {
  // An error left by an earlier call would otherwise refuse a good number here.
  kit::WClearError();
  float r = 0;
  kit::WDialogGetReal(field, r);
  if (kit::WInfoError() == kit::Err_None) {
    v = r;
    return true;
  }
  // The field is read a second time, as text, so that the refusal can quote what was typed.
  std::string text;
  kit::WDialogGetString(field, text);
  Show_Status(std::string(what) + " refused: '" + Trimmed(text) + "' is not a number");
  return false;
}

// The numbers of fields of the dialog selected; false at the first that is
// not one (Real).
template <std::size_t N>
bool Reals(const int (&fields)[N], std::string_view what, float (&v)[N]) {
  // The elements before a refused field are already written when this returns false, so callers
  // read into an array of their own and drop it on false.
  for (std::size_t i = 0; i < N; ++i)
    if (!Real(fields[i], what, v[i])) return false;
  return true;
}

// The selected item of a list box (0 none) and its text.
int Selected(int field, std::string& text, const std::vector<std::string>& items) {
  // Items count from 1: with three items, 3 gives items[2]. A number outside the list gives a
  // blank text, yet it is still returned as it is, so callers check its range or the text.
  int n = 0;
  kit::WDialogGetMenu(field, n);
  text = n >= 1 && n <= static_cast<int>(items.size()) ? items[static_cast<std::size_t>(n - 1)] : "";
  return n;
}

void States(const int (&fields)[8], int state) {
  for (int f : fields) kit::WDialogFieldState(f, state);
}

// Shows the scene's group as it stands, so it also serves after a refused symbol, when the fields
// must go back to what the scene holds.
void Symmetry_Fill() {
  kit::WDialogSelect(Symmetry_Dialog);
  const vdl::symmetry::Space_Group& g = vs::Scene_Space_Group();
  // A group without operators counts as not valid: the names are marked so and the grid keeps a
  // single row with the identity.
  if (g.Operator_Texts.empty()) {
    kit::WDialogPutString(1008, "--Non valid--");
    for (int f : {1061, 1057, 1059}) kit::WDialogPutString(f, "-NA-");
    kit::WGridRows(1012, 1);
    kit::WGridPutCellString(1012, 1, 1, "X,Y,Z");
  } else {
    const int n = static_cast<int>(g.Operator_Texts.size());
    // The grid gets its number of rows before the loop labels and fills them, one for each
    // operator.
    kit::WGridRows(1012, n);
    for (int i = 1; i <= n; ++i) {
      kit::WGridLabelRow(1012, i, records::Formatted_Text("(i3)", {i}));
      kit::WGridPutCellString(1012, 1, i, Trimmed(g.Operator_Texts[static_cast<std::size_t>(i - 1)]));
    }
    kit::WGridState(1012, 1, kit::Field_Disabled);
    kit::WDialogPutRadioButton(1009);
    const std::string hm = Trimmed(g.HM_Symbol);
    // A group known only by its Hall symbol shows that one in the entry field, while field 1061
    // below still shows the blank Hermann-Mauguin symbol.
    kit::WDialogPutString(1008, hm.empty() ? Trimmed(g.Hall_Symbol) : hm);
    kit::WDialogPutString(1061, hm);
    kit::WDialogPutString(1057, Trimmed(g.Hall_Symbol));
    kit::WDialogPutString(1059, Trimmed(g.Crystal_System));
  }
  kit::WDialogSelect(Main_Dialog);
}

// The caller has selected the box dialog. The limits go to the scene only when all six fields hold
// numbers, so one bad field leaves the whole box as it was.
void Read_Box() {
  float v[6];
  if (Reals(Box_Fields, "box", v)) vs::Set_Box_Limits(v[0], v[1], v[2], v[3], v[4], v[5]);
}

// The atom selected in the atoms dialog (0 none).
int Selected_Atom() {
  // The atoms dialog stays selected on return: Insert_Atom reads the list again relying on it, and
  // callers that need a page select it afterwards.
  kit::WDialogSelect(Atoms_Dialog);
  std::string text;
  return Selected(1069, text, vs::Atom_Names());
}

// A list box built again from its items, the last element selected (none
// when only the placeholder is left), and its details shown.
void Refresh_List(int dialog, int field, const std::vector<std::string>& items, void (*show)()) {
  kit::WDialogSelect(dialog);
  kit::WDialogPutOptions(field, items);
  // The last item is the placeholder, so the size less one is the last element: three atoms make
  // four items and item 3 is selected. With the placeholder alone this is 0, no selection.
  kit::WDialogPutOption(field, static_cast<int>(items.size()) - 1);
  kit::WDialogSelect(Main_Dialog);
  // Called after the list is built and its selection set, since the details are those of the
  // selected item.
  show();
}

void Refresh_Atom_List() { Refresh_List(Atoms_Dialog, 1069, vs::Atom_Names(), Show_Atom_Details); }
void Refresh_Bond_List() { Refresh_List(Bonds_Dialog, 1139, vs::Bond_Names(), Show_Bond_Details); }

// Built anew from the scene at each call, so item n is vector n of the setup, and the placeholder
// comes last. Without a magnetic setup it is the only item.
std::vector<std::string> K_Items() {
  std::vector<std::string> items;
  if (const auto& setup = vs::Scene_Mag_Setup())
    for (std::size_t i = 0; i < setup->k_vectors.size(); ++i) {
      const vs::V3& k = setup->k_vectors[i];
      // The first vector (0.5, 0, 0) reads " 1-   0.500  0.000  0.000". These three decimals are
      // for the list only; Show_K_Vector takes the components from the setup.
      items.push_back(
          records::Formatted_Text("(i2,a,3f7.3)", {static_cast<int>(i + 1), "- ", k[0], k[1], k[2]}));
    }
  items.emplace_back(New_K_Item);
  return items;
}

// The components of the selected vector into the fields (the placeholder
// leaves them).
void Show_K_Vector() {
  // The caller has selected the magnetic dialog, and this routine leaves it selected.
  std::string text;
  const int n = Selected(1113, text, K_Items());
  const auto& setup = vs::Scene_Mag_Setup();
  if (!setup || n < 1 || text == New_K_Item || n > static_cast<int>(setup->k_vectors.size())) return;
  const vs::V3& k = setup->k_vectors[static_cast<std::size_t>(n - 1)];
  for (int c = 0; c < 3; ++c) kit::WDialogPutReal(1117 + c, k[static_cast<std::size_t>(c)], "(f8.4)");
}

void Refresh_K_List() {
  kit::WDialogSelect(Magnetic_Dialog);
  const std::vector<std::string> items = K_Items();
  kit::WDialogPutOptions(1113, items);
  // Unlike Refresh_List, this selects the placeholder itself, so the component fields keep their
  // numbers and the next insertion adds a vector unless the user picks one.
  kit::WDialogPutOption(1113, static_cast<int>(items.size()));
  Show_K_Vector();
  kit::WDialogSelect(Main_Dialog);
}

void Refresh_Lattice_Type() {
  if (const auto& setup = vs::Scene_Mag_Setup()) {
    kit::WDialogSelect(Magnetic_Dialog);
    const std::string letters = "PABCIRF";
    // The option is the letter's place in this string counted from 1: C, at index 3, is option 4.
    // A letter not found gives 0, no option.
    const std::size_t p = letters.find(setup->lattice);
    kit::WDialogPutOption(1110, p == std::string::npos ? 0 : static_cast<int>(p) + 1);
  }
  // Outside the condition, so that a scene without a magnetic setup also empties the list of
  // vectors down to its placeholder.
  Refresh_K_List();
}

// Adds an atom when the placeholder is selected and changes the selected one otherwise. Every
// number is read before the scene is touched, so a refused position or radius leaves atom and list
// as they were.
void Insert_Atom() {
  const int n = Selected_Atom();
  std::string text;
  Selected(1069, text, vs::Atom_Names());
  kit::WDialogSelect(Atom_General_Page);
  std::string label, species;
  kit::WDialogGetString(1080, label);
  kit::WDialogGetString(1081, species);
  float xyz[3], radius = 0;
  if (!Reals({1082, 1083, 1084}, "atom position", xyz)) return;
  const vs::V3 x{xyz[0], xyz[1], xyz[2]};
  // The radius is on the other tab, so that page has to be selected before the field is read.
  kit::WDialogSelect(Atom_Display_Page);
  if (!Real(1103, "atom radius", radius)) return;
  if (text == New_Atom_Item) {
    bool shown = true;
    kit::WDialogGetCheckBox(1101, shown);
    vs::New_Atom(Trimmed(label), Trimmed(species), x, radius, !shown);
  } else {
    int table = 0;
    kit::WDialogGetRadioButton(1107, table);
    vs::Atom_Change c;
    c.label = Trimmed(label);
    c.species = Trimmed(species);
    c.xyz = x;
    c.radius = radius;
    c.table_colour = table == 1;
    vs::Set_Atom(n, c);
  }
  Refresh_Atom_List();
}

void Insert_Bond() {
  kit::WDialogSelect(Bonds_Dialog);
  std::string text;
  Selected(1139, text, vs::Bond_Names());
  if (text == New_Bond_Item) {
    kit::WDialogSelect(Bond_Display_Page);
    // The radius and the check box are on the Display page, the names, the kind of rule and the
    // distances on the General page: each page is selected before its fields are read.
    float radius = 0, distances[2];
    if (!Real(1156, "bond radius", radius)) return;
    bool shown = true;
    kit::WDialogGetCheckBox(1154, shown);
    kit::WDialogSelect(Bond_General_Page);
    std::string a, b;
    kit::WDialogGetString(1168, a);
    kit::WDialogGetString(1169, b);
    int by = 1;
    kit::WDialogGetRadioButton(1144, by);
    if (!Reals({1149, 1150}, "bond distances", distances)) return;
    // The first button of the group, 1144, stands for a rule by species; Show_Bond_Details sets
    // the same button from by_species.
    vs::New_Bond(Trimmed(a), Trimmed(b), distances[0], distances[1], radius, !shown, by == 1);
  }
  Refresh_Bond_List();
}

void Insert_K_Vector() {
  kit::WDialogSelect(Magnetic_Dialog);
  std::string text;
  const int n = Selected(1113, text, K_Items());
  float c[3];
  // A refused component returns before the setup changes and before the list is rebuilt, so the
  // selected vector stays selected while the user corrects it.
  if (!Reals({1117, 1118, 1119}, "propagation vector", c)) return;
  const vs::V3 k{c[0], c[1], c[2]};
  if (text == New_K_Item)
    vs::Add_K_Vector(k);
  else
    vs::Set_K_Vector(n, k);
  Refresh_K_List();
}

// The atom of the atoms dialog with one field of its Display tab.
void Atom_Display_Changed(int field) {
  // The selection is read first because Selected_Atom selects the atoms dialog; the page with the
  // changed field is selected after it.
  const int n = Selected_Atom();
  kit::WDialogSelect(Atom_Display_Page);
  vs::Atom_Change c;
  if (field == 1101) {
    bool shown = true;
    kit::WDialogGetCheckBox(1101, shown);
    c.hidden = !shown;
  } else if (field == 1103) {
    float radius = 0;
    if (!Real(1103, "atom radius", radius)) return;
    c.radius = radius;
  } else if (field == 1124 || field == 1125 || field == 1126 || field == 1105) {
    // The colour is replaced as a whole, so all four bars are read whichever one moved: 25, 50, 75
    // and 100 give 0.25, 0.5, 0.75 and 1.
    c.colour = vs::Rgba{Trackbar(1124) / 100.0f, Trackbar(1125) / 100.0f, Trackbar(1126) / 100.0f,
                        Trackbar(1105) / 100.0f};
  } else if (field == 1107) {
    c.table_colour = true;
    States(Atom_Colour_Fields, kit::Field_Disabled);
  } else if (field == 1108) {
    // Choosing an own colour only frees the controls; the atom's colour changes when one of the
    // bars is moved.
    States(Atom_Colour_Fields, kit::Field_Enabled);
    return;
  } else {
    return;
  }
  vs::Set_Atom(n, c);
  // The bars still show the former colour; this fills them again from the atom after its change to
  // the table's colour.
  if (field == 1107) Show_Atom_Details();
}

}  // namespace

void Load_Dialogs() {
  for (int d :
       {Symmetry_Dialog, Box_Dialog, Cell_Dialog, About_Dialog, Axes_Dialog, Atoms_Dialog, Bonds_Dialog,
        Magnetic_Dialog, Mag_Operators_Dialog, Graphics_Dialog, Lamp_Dialog, Startup_Dialog, Moment_Dialog})
    kit::WDialogLoad(d);
  kit::WDialogSelect(Main_Dialog);
}

// Brings every field in line with the scene, as after a file is loaded; it only reads the scene.
// The helpers called here end with the main dialog selected, so each block that follows selects
// its own dialog again.
void Refresh_Dialogs() {
  Studio& s = State();
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogPutString(Status_Line, s.file);
  Symmetry_Fill();
  // Without a cell in the scene the fields keep the numbers they had.
  if (const vs::Cell_Frame* c = vs::Scene_Cell_Frame()) {
    kit::WDialogSelect(Cell_Dialog);
    for (int i = 0; i < 3; ++i) {
      kit::WDialogPutReal(Cell_Fields[i], c->lengths[static_cast<std::size_t>(i)], "(f10.4)");
      kit::WDialogPutReal(Cell_Fields[i + 3], c->angles[static_cast<std::size_t>(i)], "(f10.4)");
    }
  }
  kit::WDialogSelect(Box_Dialog);
  for (int i = 0; i < 6; ++i)
    kit::WDialogPutReal(Box_Fields[i], vs::Scene_Box()[static_cast<std::size_t>(i)], "(f7.2)");
  Refresh_Atom_List();
  Refresh_Bond_List();
  // This one also rebuilds the list of propagation vectors, so that needs no call of its own.
  Refresh_Lattice_Type();
  const Lighting& l = Lights();
  kit::WDialogSelect(Graphics_Dialog);
  kit::WDialogPutInteger(1171, vs::Graphic_Quality());
  kit::WDialogPutInteger(1175, l.shininess);
  for (int c = 0; c < 3; ++c)
    kit::WDialogPutInteger(1181 + c, Percent(l.specular[static_cast<std::size_t>(c)]));
  kit::WDialogSelect(Lamp_Dialog);
  for (int c = 0; c < 3; ++c) {
    kit::WDialogPutReal(1189 + c, l.position[static_cast<std::size_t>(c)], "(f7.2)");
    kit::WDialogPutInteger(1196 + c, Percent(l.colour[static_cast<std::size_t>(c)]));
  }
  const vs::Arrow_Shape& a = vs::Moment_Arrow_Shape();
  kit::WDialogSelect(Moment_Dialog);
  kit::WDialogPutInteger(1203, Percent(a.head_radius));
  // The dialog shows the head's share of the arrow, the scene keeps the shaft's: a shaft of 0.75
  // shows 25.
  kit::WDialogPutInteger(1202, Percent(1 - a.shaft_fraction));
  kit::WDialogPutInteger(1207, Percent(a.shaft_radius));
  kit::WDialogSelect(Main_Dialog);
}

void Show_Atom_Details() {
  const int n = Selected_Atom();
  const std::vector<vs::Scene_Atom>& atoms = vs::Atoms();
  const bool real = n >= 1 && n <= static_cast<int>(atoms.size());
  // Past the atoms (the placeholder, no selection) the fields show the
  // placeholders of an atom.
  static const vs::Scene_Atom none{"???", "??", 1.0f, {0, 0, 0, 0}, {0, 0, 0}, true, {}, false, 0};
  const vs::Scene_Atom& a = real ? atoms[static_cast<std::size_t>(n - 1)] : none;
  kit::WDialogSelect(Atom_General_Page);
  kit::WDialogPutString(1080, a.label);
  kit::WDialogPutString(1081, a.species);
  for (int c = 0; c < 3; ++c) kit::WDialogPutReal(1082 + c, a.xyz[static_cast<std::size_t>(c)], "(f9.5)");
  // The number of positions in the atom's orbit, 0 for the placeholder.
  kit::WDialogPutInteger(1085, real ? static_cast<int>(a.orbit.size()) : 0);
  kit::WDialogSelect(Atom_Display_Page);
  kit::WDialogPutCheckBox(1101, !a.hidden);
  kit::WDialogPutReal(1103, a.radius, "(f6.3)");
  const int bars[4] = {1124, 1125, 1126, 1105};
  for (int c = 0; c < 4; ++c) kit::WDialogPutInteger(bars[c], Percent(a.colour[static_cast<std::size_t>(c)]));
  kit::WDialogPutRadioButton(a.default_colour ? 1107 : 1108);
  States(Atom_Colour_Fields, a.default_colour ? kit::Field_Disabled : kit::Field_Enabled);
  kit::WDialogSelect(Main_Dialog);
}

void Show_Bond_Details() {
  kit::WDialogSelect(Bonds_Dialog);
  std::string text;
  const int n = Selected(1139, text, vs::Bond_Names());
  const std::vector<vs::Scene_Bond>& bonds = vs::Bonds();
  static const vs::Scene_Bond none{"???", "???", 0.0f, 2.0f, true, true, 1.0f, {}, false, 0};
  const bool real = n >= 1 && n <= static_cast<int>(bonds.size());
  const vs::Scene_Bond& b = real ? bonds[static_cast<std::size_t>(n - 1)] : none;
  // A rule can have no sets of bonds; front() would then be undefined, so white is shown.
  // Otherwise the first set's first colour stands for the rule.
  const vs::Rgba colour = b.sets.empty() ? vs::Rgba{1, 1, 1, 1} : b.sets.front().colour1;
  kit::WDialogSelect(Bond_General_Page);
  kit::WDialogPutRadioButton(b.by_species ? 1144 : 1145);
  kit::WDialogPutString(1168, b.name1);
  kit::WDialogPutString(1169, b.name2);
  kit::WDialogPutReal(1149, b.dmin, "(f7.3)");
  kit::WDialogPutReal(1150, b.dmax, "(f7.3)");
  kit::WDialogSelect(Bond_Display_Page);
  kit::WDialogPutCheckBox(1154, !b.hidden);
  kit::WDialogPutReal(1156, b.radius, "(f6.3)");
  for (int c = 0; c < 4; ++c) kit::WDialogPutInteger(1163 + c, Percent(colour[static_cast<std::size_t>(c)]));
  // "User defined" for a rule coloured by its own colour, "From atoms"
  // otherwise and for the placeholder.
  const bool own = b.own_colour && real;
  kit::WDialogPutRadioButton(own ? 1158 : 1157);
  States(Bond_Colour_Fields, own ? kit::Field_Enabled : kit::Field_Disabled);
  kit::WDialogSelect(Main_Dialog);
}

// Takes over the dialogs whose values are applied together. The graphics and moment settings and
// the atom's display fields are not handled here: Dialog_Field_Changed gives them to the scene as
// they change.
void Apply_Dialog(int dialog) {
  if (dialog == Symmetry_Dialog) {
    kit::WDialogSelect(Symmetry_Dialog);
    int which = 1;
    kit::WDialogGetRadioButton(1009, which);
    kit::WDialogFieldState(1008, which == 1 ? kit::Field_Enabled : kit::Field_Disabled);
    kit::WDialogFieldState(1011, which == 1 ? kit::Field_Disabled : kit::Field_Enabled);
    std::string symbol;
    kit::WDialogGetString(1008, symbol);
    symbol = kit::Kept_Text(Trimmed(symbol), 80, "space group", "the file");
    // A blank symbol leaves the scene's group alone.
    if (!symbol.empty()) {
      const std::string message = vs::Set_Scene_Space_Group(symbol);
      // Run for a refused symbol too, so that the fields show the group the scene really has. The
      // atom details follow because they show the size of the orbit.
      Symmetry_Fill();
      Show_Atom_Details();
      if (!message.empty())
        Show_Status("space group \"" + symbol + "\" refused (" + Trimmed(message) + "): P 1 kept");
    }
  } else if (dialog == Box_Dialog) {
    kit::WDialogSelect(Box_Dialog);
    Read_Box();
  } else if (dialog == Cell_Dialog) {
    kit::WDialogSelect(Cell_Dialog);
    float v[6];
    if (!Reals(Cell_Fields, "cell", v)) return;
    // The scene refuses six good numbers that make no cell, for example angles that cannot close
    // one; the status line then says so.
    if (!vs::Set_Scene_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}))
      Show_Status("cell refused: no real volume");
  } else if (dialog == Lamp_Dialog) {
    kit::WDialogSelect(Lamp_Dialog);
    float position[3];
    if (!Reals({1189, 1190, 1191}, "lamp position", position)) return;
    // Copied only once all three are numbers, so a bad field never moves the lamp by part of its
    // coordinates.
    for (std::size_t c = 0; c < 3; ++c) Lights().position[c] = position[c];
  }
  kit::WDialogSelect(Main_Dialog);
}

void Dialog_Button(int dialog, int button) {
  // Asked only for the atoms dialog, because Selected_Atom changes which dialog is selected.
  const int n_atom = dialog == Atoms_Dialog ? Selected_Atom() : 0;
  std::string text;
  switch (button) {
    case 1070: Insert_Atom(); break;
    case 1071:
      if (n_atom >= 1) vs::Delete_Atom_N(n_atom);
      Refresh_Atom_List();
      break;
    case 1142: Insert_Bond(); break;
    case 1140: {
      kit::WDialogSelect(Bonds_Dialog);
      const int n = Selected(1139, text, vs::Bond_Names());
      if (n >= 1) vs::Delete_Bond_N(n);
      Refresh_Bond_List();
      break;
    }
    case 1120: Insert_K_Vector(); break;
    case 1112: {
      kit::WDialogSelect(Magnetic_Dialog);
      const int n = Selected(1113, text, K_Items());
      // The placeholder is an item with a number too, so its text is checked: it names no vector
      // to delete.
      if (n > 0 && text != New_K_Item) vs::Delete_K_Vector_N(n);
      Refresh_K_List();
      break;
    }
    default: break;
  }
  // Also covers the insertions that returned early on a refused number with one of their pages
  // still selected.
  kit::WDialogSelect(Main_Dialog);
}

// The dialog can also be a tab's page, as for the atom's Display tab. Changes to fields not named
// here, such as an atom's label or position, wait for their button.
void Dialog_Field_Changed(int dialog, int field) {
  switch (dialog) {
    case Symmetry_Dialog: {
      kit::WDialogSelect(Symmetry_Dialog);
      int which = 1;
      kit::WDialogGetRadioButton(1009, which);
      // The two choices exclude each other: the fields of the symbol are open while the first
      // button is set, those of the operators otherwise.
      for (int f : {1007, 1008})
        kit::WDialogFieldState(f, which == 1 ? kit::Field_Enabled : kit::Field_Disabled);
      for (int f : {1011, 1012})
        kit::WDialogFieldState(f, which == 1 ? kit::Field_Disabled : kit::Field_Enabled);
      break;
    }
    case Box_Dialog:
      kit::WDialogSelect(Box_Dialog);
      Read_Box();
      break;
    case Atoms_Dialog:
      // Only a new selection in the list refills the details; doing so for other fields would
      // overwrite what the user is typing.
      if (field == 1069) Show_Atom_Details();
      break;
    case Bonds_Dialog:
      if (field == 1139) Show_Bond_Details();
      break;
    case Magnetic_Dialog:
      if (field == 1113) {
        kit::WDialogSelect(Magnetic_Dialog);
        Show_K_Vector();
      }
      break;
    case Atom_Display_Page: Atom_Display_Changed(field); break;
    case Graphics_Dialog: {
      kit::WDialogSelect(Graphics_Dialog);
      const int v = Trackbar(field);
      if (field == 1171) vs::Set_Graphic_Quality(v);
      if (field == 1175) Lights().shininess = v;
      // The component is the field's distance from 1181: 40 on field 1182 sets component 1 to 0.4.
      // The lamp's colour below works the same way from 1196.
      if (field >= 1181 && field <= 1183)
        Lights().specular[static_cast<std::size_t>(field - 1181)] = v / 100.0f;
      break;
    }
    case Lamp_Dialog:
      kit::WDialogSelect(Lamp_Dialog);
      // Real writes straight into the lamp's position here, which is sound because it leaves the
      // value untouched when the text is no number.
      if (field >= 1189 && field <= 1191 &&
          !Real(field, "lamp position", Lights().position[static_cast<std::size_t>(field - 1189)]))
        return;
      if (field >= 1196 && field <= 1198)
        Lights().colour[static_cast<std::size_t>(field - 1196)] = Trackbar(field) / 100.0f;
      break;
    case Moment_Dialog: {
      kit::WDialogSelect(Moment_Dialog);
      const int v = Trackbar(field);
      // The arrow's bars are passed on as whole numbers, not divided by 100 here as the lights'
      // are.
      if (field == 1202) vs::Set_Arrow_Length(v);
      if (field == 1203) vs::Set_Arrow_Width(v);
      if (field == 1207) vs::Set_Moment_Radius(v);
      break;
    }
    default: break;
  }
  kit::WDialogSelect(Main_Dialog);
}

}  // namespace qd_studio::gui
