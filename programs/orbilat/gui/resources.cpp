// The visualiser's menu, toolbar, tips and dialogs as kit tables.
#include <string>
#include <utility>

#include "orbilat/gui/gui.hpp"

namespace orbilat::gui {

namespace {

using kit::Control;
using kit::Control_At;
using kit::Control_Resource;

// The tips of the toolbar buttons, which the menu entries show as help.
const std::pair<int, const char*> Tips[] = {
    {Cmd_Open, "Open Data File"},
    {Cmd_Close, "Close Data File"},
    {Cmd_B, "View in b*"},
    {Cmd_C, "View in c*"},
    {Cmd_Zone, "View on User choice"},
    {Cmd_Up, "Up direction"},
    {Cmd_Observed, "Observed reflections"},
    {Cmd_Absences, "Show the Systematic abscenses"},
    {Cmd_Print, "Print Plot"},
    {Cmd_Help_Button, "Help"},
    {Cmd_Recip_Cell, "Plot reciprocal cell"},
    {Cmd_Down, "Down direction"},
    {Cmd_Res_Circles, "Active the resolution circles"},
    {Cmd_3D, "3D Visualization"},
    {Cmd_Exit, "Exit of the Orbilat Program"},
    {Cmd_A, "View in a*"},
    {Cmd_Edit_Job, "Edit input file"},
    {Cmd_Rotate_Z, "Rotation on Z axis"},
    {Cmd_2D, "2D Visualization"},
    {Cmd_Rotate_XY, "Rotation on X or Y axis"},
    {Cmd_Zoom, "Zoom"},
    {Cmd_Translate, "Traslation"},
    {Cmd_New_Centre, "Locate new center"},
};

// A linear search that returns the text of the first row whose id matches. A command without a
// row, such as Cmd_Editor or Cmd_Export_PS, gets an empty string, so a missing tip passes
// silently.
std::string Tip(int command) {
  for (const auto& [id, text] : Tips)
    if (id == command) return text;
  return {};
}

// The third value gives the nesting: 0 here for a heading of the menu bar, 1 in Item for an entry
// under it. A heading carries command id 0 and neither keys nor help.
kit::Menu_Entry Popup(std::string text) { return {0, std::move(text), 0, false, "", ""}; }
// No item is ticked at the start: the commands tick theirs.
kit::Menu_Entry Item(int id, std::string text, std::string keys = "") {
  // The help comes from Tips by id and may differ from the entry's own text: Cmd_Edit_Job reads
  // "Edit input VDF file" in the menu but has "Edit input file" as its help.
  return {id, std::move(text), 1, false, std::move(keys), Tip(id)};
}

kit::Menu_Resource Menu() {
  kit::Menu_Resource m;
  m.id = Main_Menu;
  // The list is flat, so order decides where an entry belongs: an Item falls under the last Popup
  // before it, and moving it past another Popup changes its menu. Item(0, "") stands between
  // groups of entries and carries no command.
  m.entries = {
      Popup("&File"), Item(Cmd_Open, "Open", "Ctrl+O"), Item(Cmd_Close, "Close"),
      Item(Cmd_Edit_Job, "Edit input VDF file"), Item(Cmd_Editor, "Open a file in editor"), Item(0, ""),
      Item(Cmd_Export_PS, "Export Plot: PostScript File"),
      Item(Cmd_Export_Metafile, "Export Plot: Enhanced Windows Metafile"), Item(Cmd_Print, "Print"),
      Item(0, ""), Item(Cmd_Exit, "Exit"), Popup("&Settings"), Item(Cmd_Circles, "Resolucion circles"),
      Item(Cmd_Cells, "Change Unit Cells"), Item(Cmd_Group, "Change Space Group"),
      Item(Cmd_Dmin, "Change d_min"), Item(Cmd_ED_Angles, "Change ED-planes angles"),
      Item(Cmd_Dynamic, "Dynamic Change of Unit Cell"), Item(Cmd_Limits, "Setting Limits in XYZ"),
      Popup("&View"), Item(Cmd_I_Obs, "Intensities: I_Obs"), Item(Cmd_I_Calc, "Intensities: I_Calc"),
      Item(Cmd_I_Diff, "Intensities: ( I_Obs - I_Calc)"), Item(Cmd_List, "List Reflections"),
      Item(Cmd_A, "Direction: a*"), Item(Cmd_B, "Direction: b*"), Item(Cmd_C, "Direction: c*"),
      Popup("&Calculations"), Item(Cmd_Find_Cell, "Determine Unit Cell"),
      // The buttons of the toolbar that have no menu item of their own.
      Popup("&Tools"), Item(Cmd_Zone, "Zone axis [uvw]"), Item(Cmd_Up, "Up direction"),
      Item(Cmd_Down, "Down direction"), Item(Cmd_Observed, "Observed reflections"),
      Item(Cmd_Absences, "Systematic absences"), Item(Cmd_Res_Circles, "Resolution circles"),
      Item(Cmd_Recip_Cell, "Reciprocal cell"), Item(0, ""), Item(Cmd_2D, "2D Visualization"),
      Item(Cmd_3D, "3D Visualization"), Item(Cmd_Rotate_XY, "Rotation on X or Y axis"),
      Item(Cmd_Rotate_Z, "Rotation on Z axis"), Item(Cmd_Translate, "Traslation"),
      Item(Cmd_New_Centre, "Locate new center"), Item(Cmd_Zoom, "Zoom"), Popup("&Help"),
      Item(Cmd_Help, "Orbilat Help", "F1"), Item(Cmd_Help_Button, "Help"), Item(Cmd_About, "About Orbilat")};
  return m;
}

// The first place's toolbar (numbered as the menu, so that the main window
// shows it), and the second place's of the plane and of the lattice view.
std::vector<kit::Toolbar_Resource> Toolbars() {
  // A 0 parts groups of buttons, as in the menu. Each other id listed here has a row in Tips, and
  // a new button needs one too, or the string table will hold no text for it. Cmd_Observed and
  // Cmd_Recip_Cell stand in both the plane and the lattice toolbar under the same id, so the id
  // alone does not tell which view is shown.
  return {{Main_Menu,
           {Cmd_Open, Cmd_Close, 0, Cmd_Edit_Job, 0, Cmd_Print, 0, Cmd_2D, Cmd_3D, 0, Cmd_Help_Button, 0,
            Cmd_Exit},
           {}},
          {Plane_Toolbar,
           {Cmd_A, Cmd_B, Cmd_C, 0, Cmd_Zone, 0, Cmd_Up, Cmd_Down, 0, Cmd_Res_Circles, 0, Cmd_Observed,
            Cmd_Absences, 0, Cmd_Recip_Cell},
           {}},
          {Lattice_Toolbar,
           {Cmd_Observed, Cmd_Recip_Cell, 0, Cmd_Rotate_XY, Cmd_Rotate_Z, 0, Cmd_Translate, Cmd_New_Centre, 0,
            Cmd_Zoom},
           {}}};
}

// The default width serves the X, Y and Z columns of the reciprocal cells dialog; the other
// columns pass their own.
kit::Column_Resource Column(Control kind, std::string header, int width = 40) {
  return {kind, std::move(header), width, {}};
}

// Sets rows and max_rows to the same number, so a grid starts with as many rows as it may hold:
// the plane grid has its 40 from the beginning.
Control_Resource Grid(int id, std::vector<kit::Column_Resource> columns, int rows, int width, int height) {
  Control_Resource c = Control_At(id, Control::Grid, "", -1, -1, width, height);
  c.columns = std::move(columns);
  c.rows = rows;
  c.max_rows = rows;
  return c;
}

// Control_At takes no limits in this form, so they are set on the finished control. The starting
// text is not compared with them here; the caller has to pass one that lies between low and high.
Control_Resource Ranged(int id, Control kind, std::string text, int low, int high) {
  Control_Resource c = Control_At(id, kind, std::move(text));
  c.low = low;
  c.high = high;
  return c;
}

// Ids 1 and 2 are shared by the dialogs rather than being fields of one of them; the Close button
// of Dlg_Dynamic also uses 2.
Control_Resource Ok() { return Control_At(1, Control::Default_Push, "OK"); }
Control_Resource Cancel() { return Control_At(2, Control::Push, "Cancel"); }

// Builds the dialogs one by one in a local list and returns it. Labels and group frames that no
// code needs to address have id 0, while controls to be read or changed have a field id. Within a
// dialog a label is listed just before the field it describes, so keep such pairs together when
// inserting controls.
std::vector<kit::Dialog_Resource> Dialogs() {
  std::vector<kit::Dialog_Resource> d;
  std::vector<kit::Column_Resource> circle;
  // The same five columns are added twice, giving ten. With the grid's 5 rows that makes room for
  // 10 circles, two to a row; counted from 0, the second group starts at column 5.
  for (int g = 0; g < 2; ++g) {
    circle.push_back(Column(Control::Edit, "No", 16));
    circle.push_back(Column(Control::Check, "Plot", 24));
    circle.push_back(Column(Control::Real, "d (A)", 40));
    circle.push_back(Column(Control::Edit, "Colour", 30));
    circle.push_back(Column(Control::Check, "Select", 28));
  }
  d.push_back({Dlg_Circles,
               "Resolution Circles Plot",
               0,
               0,
               {Grid(Fld_Circle_Grid, circle, 5, 380, 90), Control_At(0, Control::Label, "Resolution d_min:"),
                Ranged(Fld_Circle_Dmin, Control::Real, "", 0, 100000), Ok(), Cancel()}});
  d.push_back({Dlg_Zone,
               "Zone Axis Direction",
               0,
               0,
               {Control_At(0, Control::Label, "Direction [uvw]:"),
                Control_At(Fld_Zone_Text, Control::Edit, ""), Ok(), Cancel()}});
  // Both check grids below take a copy of this list, so column k carries the same number in
  // "Plotting Units Cells" and in "Movement Selection". The range grid has 6 rows to go with the
  // six columns; change these counts together.
  std::vector<kit::Column_Resource> six;
  for (int k = 1; k <= 6; ++k) six.push_back(Column(Control::Check, std::to_string(k), 16));
  std::vector<kit::Column_Resource> xyz = {Column(Control::Spin, "X"), Column(Control::Spin, "Y"),
                                           Column(Control::Spin, "Z")};
  d.push_back({Dlg_Recip_Cells,
               "Reciprocal Cells Settings",
               0,
               0,
               {Control_At(0, Control::Group, "Plotting Units Cells"), Grid(Fld_Plot_Cells, six, 1, 160, 30),
                Control_At(0, Control::Group, "Movement Selection"), Grid(Fld_Move_Cells, six, 1, 160, 30),
                Grid(Fld_Cell_Ranges, xyz, 6, 200, 100), Control_At(Fld_Exit, Control::Push, "Exit")}});
  // The field is plain text, not a number control, because it takes either a symbol or a number.
  d.push_back({Dlg_Group,
               "Space Group",
               0,
               0,
               {Control_At(0, Control::Label, "Space Group Symbol or number"),
                Control_At(Fld_Group_Text, Control::Edit, ""), Ok(), Cancel()}});
  d.push_back(
      {Dlg_Resolution,
       "Resolution and Wavelength",
       0,
       0,
       {Control_At(0, Control::Label, "D_Min (Angstroms)"), Control_At(Fld_Dmin, Control::Real, "0.0000"),
        Control_At(0, Control::Label, "D_Max (Angstroms)"), Control_At(Fld_Dmax, Control::Real, "0.0000"),
        Control_At(0, Control::Label, "Wavelength"), Control_At(Fld_Lambda, Control::Real, "0.0000"), Ok(),
        Cancel()}});
  d.push_back(
      {Dlg_Cells,
       "Unit Cell Parameters",
       0,
       0,
       {Control_At(0, Control::Label, "Cell Parameters (1)"), Control_At(Fld_Cell1, Control::Edit, ""),
        Control_At(0, Control::Label, "Cell Parameters (2)"), Control_At(Fld_Cell2, Control::Edit, ""),
        Control_At(0, Control::Label, "Cell Parameters (3)"), Control_At(Fld_Cell3, Control::Edit, ""),
        Control_At(Fld_Multiple, Control::Check,
                   "Use multiple unit cells for 3d representations. If not checked only the first cell "
                   "parameters are read."),
        Ok(), Cancel()}});
  // The third column has no header; its check box is the one that the label under the grid
  // explains. The widths add up to 396, within the grid's 420.
  std::vector<kit::Column_Resource> planes = {Column(Control::Edit, "Label of the Reciprocal Plane", 80),
                                              Column(Control::Edit, "Basis Vectors", 90),
                                              Column(Control::Check, "", 16),
                                              Column(Control::Real, "Angle", 40),
                                              Column(Control::Edit, "Indices of basis vectors", 110),
                                              Column(Control::Edit, "Zone Axis", 60)};
  // The plane number runs from 1 to 40 to match the 40 rows of the grid, so the two limits must
  // change together.
  d.push_back(
      {Dlg_ED_Angles,
       "Angles between ED reciprocal planes",
       0,
       0,
       {Grid(Fld_Plane_Grid, planes, 40, 420, 160),
        Control_At(0, Control::Label, "Check box for visualize the plane. Change the angle at your will."),
        Control_At(Fld_Exit, Control::Push, "Exit"), Control_At(Fld_Check_All, Control::Check, "Check All"),
        Control_At(Fld_Only_Plane, Control::Check, "UnCheck all except plane #"),
        Ranged(Fld_Plane_Number, Control::Integer, "1", 1, 40),
        Control_At(0, Control::Label, "Calculate unit cell and index all the planes"),
        Control_At(Fld_Calc_Cell, Control::Push, "Calculate Cell")}});
  // Kept as a named object because the loop below appends to its controls; only the parts that
  // occur once are listed here.
  kit::Dialog_Resource dyn{
      Dlg_Dynamic,
      "Dynamic Change of Unit Cell",
      0,
      0,
      {Control_At(0, Control::Label, "Space group :"), Control_At(Fld_Dyn_Group, Control::Edit, ""),
       Control_At(0, Control::Group, "Cell parameters"), Control_At(0, Control::Label, "0%"),
       Control_At(0, Control::Label, "Fine")}};
  // The order fixes the ids: index 3 is alpha, whose value is the field Fld_Dyn_Value + 3 and
  // whose track is Fld_Dyn_Track + 3.
  const char* names[6] = {"a :", "b :", "c :", "alpha :", "beta :", "gamma :"};
  // Each pass adds six controls, 36 in all. The value and track ids are computed by adding p, so
  // each of these two bases needs six consecutive ids free of other fields; the side labels and
  // the Fine box take theirs from tables indexed by p.
  for (int p = 0; p < 6; ++p) {
    const auto i = static_cast<std::size_t>(p);
    dyn.controls.push_back(Control_At(0, Control::Label, names[p]));
    dyn.controls.push_back(Control_At(Fld_Dyn_Value + p, Control::Real, ""));
    // Unlike the plain labels, the two end labels have ids of their own, so that code can address
    // them for each parameter.
    dyn.controls.push_back(Control_At(Fld_Dyn_Left[i], Control::Label, "-40%"));
    // The position counts steps, not percent: the ends, -50 and 50, stand beside labels of -40%
    // and +40%, and the start at 0 is the middle, no change.
    dyn.controls.push_back(Ranged(Fld_Dyn_Track + p, Control::Trackbar, "0", -50, 50));
    dyn.controls.push_back(Control_At(Fld_Dyn_Right[i], Control::Label, "+40%"));
    dyn.controls.push_back(Control_At(Fld_Dyn_Fine[i], Control::Check, "Fine"));
  }
  dyn.controls.push_back(Control_At(2, Control::Push, "Close"));
  // This stores a copy, so it has to follow the last addition to dyn; a control appended
  // afterwards would not reach the list.
  d.push_back(dyn);
  // The three rows stand for the X, Y and Z axes, each with a minimum and a maximum. By the
  // default named in the label, a dmin of 0.5 gives limits from -2 to +2.
  d.push_back(
      {Dlg_Limits,
       "XYZ Limits",
       0,
       0,
       {Grid(Fld_Limit_Grid, {Column(Control::Real, "Minimum", 50), Column(Control::Real, "Maximum", 50)}, 3,
             140, 60),
        Control_At(0, Control::Label,
                   "Limits in reciprocal Angstroms along Cartesian XYZ axes. Default values:( -1/dmin, "
                   "+1/dmin)"),
        Control_At(Fld_Default_Limits, Control::Check, "Default Values"), Ok(), Cancel()}});
  // The version and date fields are empty in the table and have ids, so their texts have to be set
  // on the open dialog.
  d.push_back({Dlg_About,
               "About...",
               0,
               0,
               {Control_At(0, Control::Label, "Orbilat Program"), Control_At(Fld_Version, Control::Edit, ""),
                Control_At(Fld_Date, Control::Edit, ""), Ok()}});
  return d;
}

kit::Resource_Table Make_Table() {
  kit::Resource_Table t;
  t.menus.push_back(Menu());
  t.toolbars = Toolbars();
  t.dialogs = Dialogs();
  // The tips go out a second time as strings keyed by command id, besides being the help of the
  // menu entries, so one edit in Tips changes both.
  for (const auto& [id, text] : Tips) t.strings.push_back({id, text});
  return t;
}

}  // namespace

// The table is built on the first call and kept until the program ends, so callers may hold the
// reference. C++ runs the initialisation of a local static once, even when threads make the first
// call together.
const kit::Resource_Table& Orbilat_Resources() {
  static const kit::Resource_Table table = Make_Table();
  return table;
}

}  // namespace orbilat::gui
