// The editor's dialogs and menu as data.
#include "editor/pages/resources.hpp"

#include <iterator>
#include <string>
#include <vector>

#include "editor/pages/ids.hpp"

namespace editor::pages {

namespace {

// Describes the editor's dialogs, tab pages and menu as one table of plain data. Small helpers
// make columns, grids, spins and button rows; the builders combine them and either return a dialog
// or append several to the table. Everything is tied together by ids: a tab control lists the ids
// of its pages, and each page is a dialog of its own in the same table. The position of a column
// in its list is its number in the grid, so reordering columns changes what the page code reads.
// The table is built on first use and then shared.
constexpr int Max_Grid_Rows = 50;

using kit::Column_Resource;
using kit::Control;
using kit::Control_At;
using kit::Control_Resource;
using kit::Dialog_Resource;

// A coded cell: the value and its refine box.
void Coded(std::vector<Column_Resource>& columns, const std::string& header, int width = 56) {
  // Every coded quantity takes two columns, so in a grid made of pairs alone the values stand at
  // 1, 3, 5 and the boxes at 2, 4, 6. A plain column placed before the pairs shifts them all by
  // one.
  columns.push_back({Control::Real, header, width, {}});
  columns.push_back({Control::Check, "", 14, {}});
}

// The value and box pairs of a Laue-class grid, headed when a class is
// chosen.
std::vector<Column_Resource> Label_Columns(int count) {
  std::vector<Column_Resource> c;
  for (int k = 1; k <= count; ++k) Coded(c, "Label" + std::to_string(k), 50);
  return c;
}

// rows is the number of rows at the start and max_rows the most the grid may have. Lists that
// follow a count start at 0, while grids for one set of parameters use 1 and 1.
Control_Resource Grid(int id, std::vector<Column_Resource> columns, int rows, int max_rows, int width,
                      int height) {
  Control_Resource g = Control_At(id, Control::Grid, "", -1, -1, width, height);
  g.columns = std::move(columns);
  g.rows = rows;
  g.max_rows = max_rows;
  return g;
}

// The limits belong to the control, so they have to agree with the rows of the grid that the spin
// counts.
Control_Resource Spin(int id, int low, int high) {
  Control_Resource s = Control_At(id, Control::Spin, "0");
  s.low = low;
  s.high = high;
  return s;
}

// Gives the dialogs a common order: OK, Cancel, the dialog's own buttons, then Help. An empty list
// leaves just the three common ones. It appends, so it must be called after the other controls
// have been assigned.
void Page_Buttons(std::vector<Control_Resource>& controls, std::vector<std::pair<int, const char*>> own) {
  controls.push_back(Control_At(Id_OK, Control::Default_Push, "OK"));
  controls.push_back(Control_At(Id_Cancel, Control::Push, "Cancel"));
  for (const auto& [id, text] : own) controls.push_back(Control_At(id, Control::Push, text));
  controls.push_back(Control_At(Id_Help, Control::Push, "Help"));
}

// The atoms grid and the grid of betas and form factors of the nuclear
// and symmetry-mode atoms pages.
std::vector<Column_Resource> Nuclear_Atom_Columns() {
  // Two plain columns come first, so X stands in column 3 with its box in 4, and Occ in 11 with
  // its box in 12. The thermal factor menu is column 13 and the species spin 14.
  std::vector<Column_Resource> atoms = {{Control::Edit, "Label", 40, {}}, {Control::Edit, "Ntyp", 32, {}}};
  for (const char* h : {"X", "Y", "Z", "B", "Occ"}) Coded(atoms, h);
  atoms.push_back(
      {Control::Combo, "Therm. Fact.", 72, {"Isotropic", "Anisotropic", "SpecFormFactor", "BIso -> BAniso"}});
  atoms.push_back({Control::Spin, "Species", 40, {}});
  return atoms;
}
std::vector<Column_Resource> Aniso_Columns() {
  std::vector<Column_Resource> aniso;
  // The first six headings serve two uses of the same cell, a beta or a form factor; the last
  // eight are form factors alone. Fourteen pairs make 28 columns.
  const char* heads[14] = {"B11/F1", "B22/F2", "B33/F3", "B12/F4", "B13/F5", "B23/F6", "F7",
                           "F8",     "F9",     "F10",    "F11",    "F12",    "F13",    "F14"};
  for (const char* h : heads) Coded(aniso, h, 50);
  return aniso;
}

// The atoms grid and the grid of betas may both grow to 500 rows, the limit of the count spin. A
// higher limit has to be set in all three places.
Dialog_Resource Nuclear_Atoms() {
  Dialog_Resource d;
  d.id = Dlg_Atoms_Nuclear;
  d.caption = "Atoms Information";
  const std::vector<Column_Resource> atoms = Nuclear_Atom_Columns(), aniso = Aniso_Columns();
  std::vector<Column_Resource> sash = {{Control::Combo, "SASH-Type", 60, {"Spherical", "Cubic"}},
                                       {Control::Edit, "Matrix", 40, {}},
                                       {Control::Real, "j=1", 40, {}},
                                       {Control::Real, "j=2", 40, {}},
                                       {Control::Real, "j=3", 40, {}},
                                       {Control::Spin, "N. Coeff.", 40, {}},
                                       {Control::Edit, "Indices", 30, {}}};
  // Seven fixed columns come before these, so coefficient #1 is column 8 and #12 is column 19.
  // They are plain integers without refine boxes.
  for (int k = 1; k <= 12; ++k) sash.push_back({Control::Integer, "#" + std::to_string(k), 24, {}});
  d.controls = {Control_At(1357, Control::Label, "Number of Atoms:"),
                Spin(Id_Atom_Count, 0, 500),
                Control_At(1358, Control::Group, "List of Atoms"),
                Grid(Grid_Atoms, atoms, 0, 500, 640, 150),
                Control_At(1359, Control::Label, "Anisotropic Thermal Factors / Form Factors"),
                Grid(Grid_Aniso, aniso, 0, 500, 640, 80),
                Control_At(1360, Control::Label, "Special Form Factors"),
                Grid(Grid_Sash, sash, 0, 60, 640, 60)};
  // No single button refines everything here; positions, isotropic and anisotropic factors each
  // have their own, beside one that fixes all.
  Page_Buttons(d.controls, {{Id_Fix_All, "Fix All"},
                            {Id_Refine_Positions, "Refine Positions"},
                            {Id_Refine_Biso, "Refine B_iso"},
                            {Id_Refine_Baniso, "Refine B_aniso"}});
  return d;
}

Dialog_Resource Instrumental() {
  Dialog_Resource d;
  d.id = Dlg_Instrumental;
  d.caption = "Intrumental Parameters";
  // Two lists for two one-row grids: four pairs make 8 columns in the upper grid, five pairs make
  // 10 in the lower one.
  std::vector<Column_Resource> upper, lower;
  for (const char* h : {"Zero", "Displacement", "Transparency", "Wavelength"}) Coded(upper, h, 70);
  for (const char* h :
       {"Zero-thermal", "Dtt1-thermal", "Dtt2-thermal", "Centre Crossover", "Width Crossover"})
    Coded(lower, h, 70);
  Control_Resource g1 = Grid(Grid_Instrument, upper, 1, 1, 420, 40);
  Control_Resource g2 = Grid(Grid_Epithermal, lower, 1, 1, 480, 40);
  d.controls = {Control_At(Group_Upper, Control::Group, "2Theta/T.O.F. / Energy"), g1,
                Control_At(Group_Lower, Control::Group, "T.O.F. (thermal TOF vs D_Spacing)"), g2};
  Page_Buttons(d.controls, {{Id_Refine_All, "Refine All"}, {Id_Fix_All, "Fix All"}});
  return d;
}

// For grids made of pairs alone. The k-th heading, counted from 1, has its value in column 2k - 1
// and its box in 2k.
std::vector<Column_Resource> Coded_Columns(std::initializer_list<const char*> heads, int width = 60) {
  std::vector<Column_Resource> c;
  for (const char* h : heads) Coded(c, h, width);
  return c;
}

// A dialog of the controls before and a tab control with those pages.
Dialog_Resource Tab_Dialog(int id, std::string caption, std::vector<Control_Resource> before, int tab_id,
                           std::vector<int> pages) {
  Dialog_Resource d;
  d.id = id;
  d.caption = std::move(caption);
  // The tab control names its pages by id, so each id given must also be added to the table as a
  // dialog.
  Control_Resource tab = Control_At(tab_id, Control::Tab, "");
  tab.pages = std::move(pages);
  d.controls = std::move(before);
  // The tab follows the controls passed in, whose positions in the list therefore stay as given.
  // Callers add their buttons after it.
  d.controls.push_back(tab);
  return d;
}

void Profile(kit::Resource_Table& t) {
  Dialog_Resource d = Tab_Dialog(
      Dlg_Profile, "Profile Parameters",
      {Control_At(1400, Control::Group, "Factors"),
       Grid(Grid_Factors, Coded_Columns({"Scale", "Overall B-factor"}, 70), 1, 1, 200, 36),
       Control_At(1401, Control::Group, "Cell Parameters"),
       Grid(Grid_Cell, Coded_Columns({"a", "b", "c", "alpha", "beta", "gamma"}), 1, 1, 480, 36)},
      Tab_Profile, {Page_Fwhm, Page_Asym, Page_Pref});
  // The buttons belong to the main dialog and its three pages have none, so one OK serves the
  // factors, the cell and all tabs.
  Page_Buttons(d.controls, {{Id_Refine_All, "Refine All"}, {Id_Fix_All, "Fix All"}});
  t.dialogs.push_back(d);
  Dialog_Resource fwhm;
  fwhm.id = Page_Fwhm;
  fwhm.caption = "FWHM / Shape Parameters";
  // The grids are declared at their widest, nine width pairs and four shape pairs. The profile
  // page later cuts or disables columns and replaces headings to suit the profile type. The
  // headings U_r, V_r, W_r, Shp1 and Shp2 are the ones seen with npr 11, where just the first
  // three are renamed.
  fwhm.controls = {
      Control_At(1402, Control::Label, "FWHM Parameters"),
      Grid(Grid_Fwhm, Coded_Columns({"U", "V", "W", "IG", "U_r", "V_r", "W_r", "Shp1", "Shp2"}), 1, 1, 560,
           36),
      Control_At(1403, Control::Label, "Shape Parameters"),
      Grid(Grid_Shape, Coded_Columns({"Shape", "Shape #1", "Shape #2", "Shape #3"}), 1, 1, 300, 36),
      Control_At(Id_Lambda2, Control::Check, "Refine FWHM for second wavelength"),
      Grid(Grid_Lambda2, Coded_Columns({"U2", "V2", "W2"}), 1, 1, 240, 36)};
  t.dialogs.push_back(fwhm);
  Dialog_Resource asym;
  asym.id = Page_Asym;
  asym.caption = "Asymmetry Parameters";
  // P1 to P8 are neutral headings, replaced when the page opens by names that depend on the
  // layout. S_L and D_L are kept as they stand.
  asym.controls = {Grid(Grid_Asym, Coded_Columns({"P1", "P2", "P3", "P4"}), 1, 1, 300, 36),
                   Grid(Grid_Axial, Coded_Columns({"S_L", "D_L"}), 1, 1, 160, 36),
                   Grid(Grid_Decay_T, Coded_Columns({"P5", "P6", "P7", "P8"}), 1, 1, 300, 36)};
  t.dialogs.push_back(asym);
  Dialog_Resource pref;
  pref.id = Page_Pref;
  pref.caption = "Preferred Orientation";
  // h, k and l are plain reals in columns 1 to 3, so MD-r falls in 4 with its box in 5 and the
  // fraction in 6 with its box in 7. The profile page addresses these columns by number.
  std::vector<Column_Resource> axes = {
      {Control::Real, "h", 40, {}}, {Control::Real, "k", 40, {}}, {Control::Real, "l", 40, {}}};
  Coded(axes, "MD-r");
  Coded(axes, "Fraction");
  // The axes grid has all five rows from the start. A change of the count enables or disables rows
  // and does not resize the grid.
  pref.controls = {Grid(Grid_Pref, Coded_Columns({"G1", "G2"}), 1, 1, 160, 36),
                   Grid(Grid_Axes, axes, 5, 5, 320, 100),
                   Control_At(1404, Control::Label, "N. of Preferred Orientations:"),
                   Spin(Id_Axes, 0, 5),
                   Control_At(1405, Control::Label, "Integration Step:"),
                   Spin(Id_Int_Steps, 0, 1000)};
  t.dialogs.push_back(pref);
}

void Small_Pages(kit::Resource_Table& t) {
  // Shared by every dialog of this function, so each of them offers the same two buttons between
  // Cancel and Help.
  const std::vector<std::pair<int, const char*>> refine_fix = {{Id_Refine_All, "Refine All"},
                                                               {Id_Fix_All, "Fix All"}};
  Dialog_Resource micro;
  micro.id = Dlg_Micro_Absorption;
  micro.caption = "Microabsorption (X-Rays)";
  micro.controls = {Control_At(Id_Micro_Active, Control::Check, "Active Microabsorption option"),
                    Grid(Grid_Micro, Coded_Columns({"P0", "Cp", "Tau"}), 1, 1, 260, 36)};
  Page_Buttons(micro.controls, refine_fix);
  t.dialogs.push_back(micro);
  Dialog_Resource vectors;
  vectors.id = Dlg_Prop_Vectors;
  vectors.caption = "Propagation vectors";
  // The grid starts empty and the vectors page sets its rows from the count. The limit of 50
  // appears here in the spin and the grid, and again in that page's code.
  vectors.controls = {Control_At(1406, Control::Label, "Number of Propagation vectors:"),
                      Spin(Id_Vector_Count, 0, 50),
                      Control_At(Id_Minus_K, Control::Check, "-k is added to the list"),
                      Grid(Grid_Vectors, Coded_Columns({"X", "Y", "Z"}), 0, 50, 280, 120)};
  Page_Buttons(vectors.controls, refine_fix);
  t.dialogs.push_back(vectors);
  Dialog_Resource further;
  further.id = Dlg_Further;
  further.caption = "Rigid Body Parameters";
  // The name takes column 1, so the coefficient is in column 2 and its box in 3, unlike grids of
  // pairs alone, where values have odd columns.
  std::vector<Column_Resource> names = {{Control::Edit, "Name", 80, {}}};
  Coded(names, "Coefficients", 70);
  further.controls = {Control_At(1007, Control::Label, "Number of Parameters:"),
                      Spin(Id_Further_Count, 0, 100), Grid(Grid_Further, names, 0, 100, 260, 120)};
  Page_Buttons(further.controls, refine_fix);
  t.dialogs.push_back(further);
  Dialog_Resource intensities;
  intensities.id = Dlg_Intensities;
  intensities.caption = "Integrate Intensity";
  // These cell constants are plain reals without refine boxes, so beta is column 5 here, while in
  // the profile dialog it is column 9.
  std::vector<Column_Resource> cell;
  for (const char* h : {"a", "b", "c", "alpha", "beta", "gamma"}) cell.push_back({Control::Real, h, 56, {}});
  // Three one-row grids: 6 plain columns for the cell, 12 for the six scale factors and 14 for the
  // seven extinction parameters.
  intensities.controls = {
      Control_At(1025, Control::Group, "Cell Parameters"),
      Grid(Grid_Int_Cell, cell, 1, 1, 380, 36),
      Control_At(1015, Control::Group, "Scale Factors"),
      Grid(Grid_Int_Scale, Coded_Columns({"1", "2", "3", "4", "5", "6"}), 1, 1, 480, 36),
      Control_At(1017, Control::Group, "Extintion Parameters"),
      Grid(Grid_Int_Extinction, Coded_Columns({"1", "2", "3", "4", "5", "6", "7"}), 1, 1, 540, 36)};
  Page_Buttons(intensities.controls, refine_fix);
  t.dialogs.push_back(intensities);
  Dialog_Resource points;
  points.id = Dlg_Background_Points;
  points.caption = "Background Points";
  // The position has no box, so a point takes three columns: position, intensity and the box of
  // the intensity. The grid holds up to 278 points.
  std::vector<Column_Resource> pc = {{Control::Real, "Position", 70, {}}};
  Coded(pc, "Intensity", 70);
  points.controls = {Grid(Grid_Background_Points, pc, 0, 278, 260, 160)};
  Page_Buttons(points.controls, refine_fix);
  t.dialogs.push_back(points);
  Dialog_Resource poly;
  poly.id = Dlg_Background_Polynomial;
  poly.caption = "Background Definition Parameters";
  // One coefficient per row, up to 24, with the value in column 1 and its box in 2. Elsewhere a
  // set of parameters usually runs along a single row.
  poly.controls = {Grid(Grid_Background_Coefficients, Coded_Columns({"Coefficient"}, 80), 0, 24, 200, 160)};
  Page_Buttons(poly.controls, refine_fix);
  t.dialogs.push_back(poly);
}

void Shell(kit::Resource_Table& t) {
  Dialog_Resource main;
  main.id = Dlg_Main;
  main.caption = "Kadix";
  // Made apart from the list below because the width has to be set after Control_At, as it is for
  // the file label.
  Control_Resource title = Control_At(Id_Title, Control::Edit, "");
  title.width = 300;
  Control_Resource file = Control_At(Id_File, Control::Label, "");
  file.width = 300;
  main.controls = {Control_At(1020, Control::Label, "Title:"),
                   title,
                   Control_At(1021, Control::Label, "Control file:"),
                   file,
                   Control_At(1022, Control::Label, "Patterns:"),
                   Control_At(Id_Pattern_Count, Control::Integer, "0"),
                   Control_At(1023, Control::Label, "Phases:"),
                   Control_At(Id_Phase_Count, Control::Integer, "0"),
                   Control_At(Id_Refinement, Control::Push, "Refinement"),
                   Control_At(Id_Patterns, Control::Push, "Patterns"),
                   Control_At(Id_Phases, Control::Push, "Phases"),
                   Control_At(Id_Constraints, Control::Push, "Constraints"),
                   Control_At(Id_Restraints, Control::Push, "Restraints")};
  t.dialogs.push_back(main);

  Dialog_Resource refinement;
  refinement.id = Dlg_Refinement;
  refinement.caption = "Refinement Information";
  Control_Resource patterns = Control_At(Tab_Patterns, Control::Tab, "");
  // The pages come from the same array that the refinement tabs code indexes, so tab k, counted
  // from 1, is Pattern_Pages[k - 1] in both places.
  patterns.pages.assign(std::begin(Pattern_Pages), std::end(Pattern_Pages));
  Control_Resource phases = Control_At(Tab_Phases, Control::Tab, "");
  phases.pages.assign(std::begin(Phase_Pages), std::end(Phase_Pages));
  refinement.controls = {
      Control_At(1050, Control::Group, "Patterns"),   patterns,
      Control_At(1092, Control::Group, "Phases"),     phases,
      Control_At(Id_OK, Control::Default_Push, "OK"), Control_At(Id_Cancel, Control::Push, "Cancel")};
  t.dialogs.push_back(refinement);
  // Every pattern gets its own page with identical control ids. The code that fills them selects a
  // page first, and the id then means the control on that page.
  for (int k = 0; k < Pattern_Page_Count; ++k) {
    Dialog_Resource d;
    d.id = Pattern_Pages[k];
    d.caption = std::to_string(k + 1);
    // The radios are listed in the order of the weighting values the tabs code adds to
    // Id_Least_Squares: 0 least squares, 1 maximum likelihood, 2 unit weights.
    d.controls = {Control_At(1208, Control::Group, "Refinement weighting model"),
                  Control_At(Id_Least_Squares, Control::Radio, "Least Squares"),
                  Control_At(Id_Max_Likelihood, Control::Radio, "Maximum Likelihood"),
                  Control_At(Id_Unit_Weights, Control::Radio, "Unit Weights"),
                  Control_At(1095, Control::Label, "Reduction factor of number of data points:"),
                  Spin(Id_Reduction, 0, Reduction_Spin_Most),
                  Control_At(Id_Background, Control::Push, "Background"),
                  Control_At(Id_Instrumental, Control::Push, "Instrumental"),
                  Control_At(Id_Micro_Absorption, Control::Push, "Micro-Absorption")};
    t.dialogs.push_back(d);
  }
  // Built like the pattern pages, with ids repeated from page to page and the caption giving the
  // phase number.
  for (int k = 0; k < Phase_Page_Count; ++k) {
    Dialog_Resource d;
    d.id = Phase_Pages[k];
    d.caption = std::to_string(k + 1);
    d.controls = {Control_At(Id_Atoms, Control::Push, "Atoms"),
                  Control_At(Id_Prop_Vectors, Control::Push, "Prop. Vectors"),
                  Control_At(Id_Profile, Control::Push, "Profile"),
                  Control_At(Id_Micro_Structure, Control::Push, "Micro-Structure"),
                  Control_At(Id_Hkl_Shifts, Control::Push, "HKL Shifts"),
                  Control_At(Id_Further, Control::Push, "Further Parameters"),
                  Control_At(1189, Control::Group, "Patterns")};
    // Seven radios with consecutive ids, matching Pattern_Radios in the refinement tabs code. The
    // two numbers must change together, or that code would address radios that do not exist or
    // miss some that do.
    for (int i = 0; i < 7; ++i)
      d.controls.push_back(Control_At(Id_Pattern_Radio_1 + i, Control::Radio, std::to_string(i + 1)));
    t.dialogs.push_back(d);
  }

  Dialog_Resource pats;
  pats.id = Dlg_Patterns;
  pats.caption = "Patterns Information";
  // The number starts at 1 and ends at 7, the same limit as the pattern radios on a phase page.
  pats.controls = {Control_At(1130, Control::Label, "Pattern:"),
                   Spin(Id_Pattern_Number, 1, 7),
                   Control_At(1134, Control::Label, "Weight:"),
                   Control_At(Id_Weight, Control::Real, ""),
                   Control_At(1135, Control::Label, "Data file:"),
                   Control_At(Id_Data_File, Control::Edit, ""),
                   Control_At(Id_Add, Control::Push, "Add Pattern"),
                   Control_At(Id_Delete, Control::Push, "Delete Pattern"),
                   Control_At(Id_OK, Control::Default_Push, "OK")};
  t.dialogs.push_back(pats);
  Dialog_Resource phs;
  phs.id = Dlg_Phases;
  phs.caption = "Phases Information";
  // Id_Add and Id_Delete are the same ids as in the patterns dialog, with other texts. The dialog
  // that sends the message tells whether a pattern or a phase is meant.
  phs.controls = {
      Control_At(1144, Control::Label, "Phase:"),      Spin(Id_Phase_Number, 1, 16),
      Control_At(1145, Control::Label, "Name:"),       Control_At(Id_Phase_Name, Control::Edit, ""),
      Control_At(1146, Control::Label, "Kind (Jbt):"), Control_At(Id_Phase_Kind, Control::Integer, ""),
      Control_At(Id_Add, Control::Push, "Copy Phase"), Control_At(Id_Delete, Control::Push, "Delete Phase"),
      Control_At(Id_OK, Control::Default_Push, "OK")};
  t.dialogs.push_back(phs);

  kit::Menu_Resource m;
  m.id = Main_Menu;
  // The third field is 0 for the File heading and 1 for the entries under it. The entry with id 0
  // and no text separates Close from Exit and has no command.
  m.entries = {{Cmd_File, "File", 0, false, "", ""},
               {Cmd_New, "New", 1, false, "Ctrl+N", "A new control file"},
               {Cmd_Open, "Open", 1, false, "Ctrl+O", "Open a control file"},
               {Cmd_Reload, "Reload", 1, false, "", "Read the control file again"},
               {Cmd_Save, "Save", 1, false, "Ctrl+S", "Save the control file"},
               {Cmd_Save_As, "Save As", 1, false, "", "Save the control file under another name"},
               {Cmd_Close, "Close", 1, false, "", "Close the control file"},
               {0, "", 1, false, "", ""},
               {Cmd_Exit, "Exit", 1, false, "", "Quit the editor"}};
  t.menus.push_back(m);
}

void Constraints(kit::Resource_Table& t) {
  Dialog_Resource d = Tab_Dialog(
      Dlg_Constraints, "Constraints Definitions", {}, Tab_Constraints,
      {Page_Global_Params, Page_Atom_Params, Page_Profile_Params, Page_Kvector_Params});
  // The four editing buttons are added after the tab control and stay visible whichever page is
  // shown. They act on constraints, while the common buttons that follow close the dialog or ask
  // for help.
  d.controls.push_back(Control_At(Id_New_Relation, Control::Push, "New Constraint Relation"));
  d.controls.push_back(Control_At(Id_Add_Constraint, Control::Push, "Add Constraint"));
  d.controls.push_back(Control_At(Id_Modify_Constraint, Control::Push, "Modify Constraint"));
  d.controls.push_back(Control_At(Id_Delete_Constraint, Control::Push, "Delete Constraint"));
  Page_Buttons(d.controls, {});
  t.dialogs.push_back(d);
  // Pairs each page with its tree. The titles below follow the same order and the loop runs over
  // four, so a further page needs an entry in both arrays, a higher bound and its id in the tab
  // list above.
  const std::pair<int, int> pages[] = {{Page_Global_Params, Tree_Global},
                                       {Page_Atom_Params, Tree_Atoms},
                                       {Page_Profile_Params, Tree_Profile},
                                       {Page_Kvector_Params, Tree_Kvectors}};
  const char* titles[] = {"Global Parameters", "Atomic Parameters", "Profile Parameters",
                          "Propagation Vectors"};
  for (int i = 0; i < 4; ++i) {
    Dialog_Resource page;
    page.id = pages[i].first;
    page.caption = titles[i];
    // A page holds nothing but its tree, which starts empty here because its content depends on
    // the open document.
    page.controls = {Control_At(pages[i].second, Control::Tree, "", -1, -1, 420, 240)};
    t.dialogs.push_back(page);
  }
  Dialog_Resource info;
  info.id = Dlg_Param_Info;
  info.caption = "Parameters Information";
  // The parameter menu has no options here. Without Page_Buttons the dialog gets OK and Cancel but
  // no Help.
  info.controls = {
      Control_At(1040, Control::Label, "Parameter:"), Control_At(Id_Param_Choice, Control::Combo, ""),
      Control_At(1041, Control::Label, "Factor:"),    Control_At(Id_Factor, Control::Real, ""),
      Control_At(Id_OK, Control::Default_Push, "OK"), Control_At(Id_Cancel, Control::Push, "Cancel")};
  t.dialogs.push_back(info);
}

std::vector<std::string> Rotation_Menu() {
  // Counting from 0, entry 0 is blank for no rotation and entry 1 is a heading. The 24 operators
  // take 2 to 25, the second heading is 26, and the 12 hexagonal operators take 27 to 38. The
  // headings are ordinary entries, so code that turns a choice into an operator must allow for
  // them.
  std::vector<std::string> m = {"", "Non-Hexagonal Frames"};
  for (const char* r : {"( x, y, z)", "(-x,-y, z)", "(-x, y,-z)", "( x,-y,-z)", "( z, x, y)", "( z,-x,-y)",
                        "(-z,-x, y)", "(-z, x,-y)", "( y, z, x)", "(-y, z,-x)", "( y,-z,-x)", "(-y,-z, x)",
                        "( y, x,-z)", "(-y,-x,-z)", "( y,-x, z)", "(-y, x, z)", "( x, z,-y)", "(-x, z, y)",
                        "(-x,-z,-y)", "( x,-z, y)", "( z, y,-x)", "( z,-y, x)", "(-z, y, x)", "(-z,-y,-x)"})
    m.push_back(r);
  m.push_back("Hexagonal Frames");
  // The blanks inside these texts are part of the entries. Code that compares a choice with the
  // text has to use the same spacing.
  for (const char* r : {"( x,    y, z)", "(  -y, x-y, z)", "(-x+y,-x  , z)", "(-x   ,   -y, z)",
                        "(   y,-x+y, z)", "( x-y, x  , z)", "(    y, x  ,-z)", "( x-y,   -y,-z)",
                        "(-x   ,-x+y,-z)", "(   -y,-x   ,-z)", "(-x+y,   y,-z)", "( x   , x-y,-z)"})
    m.push_back(r);
  return m;
}

void Restraints(kit::Resource_Table& t) {
  Dialog_Resource d = Tab_Dialog(Dlg_Restraints, "Restraints Information", {}, Tab_Restraints,
                                 {Page_Limits, Page_Linear, Page_Distances, Page_Angles, Page_Moments});
  Page_Buttons(d.controls, {});
  t.dialogs.push_back(d);
  // The "Variable" menus are the document's parameters, set when the
  // dialog opens.
  auto relations = [&](int id, const char* caption, int count, int grid, int rows,
                       std::vector<Column_Resource> columns) {
    // Shared by the limits and linear pages, which differ in their columns and in the number of
    // rows. The columns are moved into the grid, so the list handed over is used up.
    Dialog_Resource p;
    p.id = id;
    p.caption = caption;
    p.controls = {Control_At(1252, Control::Label, "Number of relations:"), Spin(count, 0, 100),
                  Grid(grid, std::move(columns), 0, rows, 620, 200)};
    t.dialogs.push_back(p);
  };
  // Here the variable comes first, in column 1, followed by the limits and the step in 2 to 4 and
  // the BP box in 5. That box stands alone and is not the refine box of a value.
  relations(Page_Limits, "Range Limits  Relations", Id_Limit_Count, Grid_Limits, Max_Grid_Rows,
            {{Control::Combo, "Variable", 110, {}},
             {Control::Real, "Low Limit", 56, {}},
             {Control::Real, "High Limit", 56, {}},
             {Control::Real, "Step", 56, {}},
             {Control::Check, "BP", 20, {}}});
  std::vector<Column_Resource> linear = {{Control::Edit, "Name", 50, {}},
                                         {Control::Integer, "N. Coeff", 40, {}},
                                         {Control::Real, "Value", 56, {}},
                                         {Control::Real, "Sigma", 56, {}}};
  // Ten pairs of coefficient and variable follow four fixed columns. Pair k takes columns 2k + 3
  // and 2k + 4: the first has 5 and 6, the tenth 23 and 24. The menu in the second column of a
  // pair takes the place of a refine box.
  for (int k = 1; k <= 10; ++k) {
    linear.push_back({Control::Real, "Coeff " + std::to_string(k), 56, {}});
    linear.push_back({Control::Combo, "Variable " + std::to_string(k), 110, {}});
  }
  relations(Page_Linear, "Linear Restraints Relations", Id_Linear_Count, Grid_Linear, 100, linear);
  const std::vector<std::string> rotations = Rotation_Menu();
  auto page = [&](int id, const char* caption, int count, int grid, std::vector<Column_Resource> columns) {
    // Shared by the distance, angle and moment pages. All three use the same ids for the phase
    // number and name, so the page must be selected before these are read or set; the count and
    // the grid have ids of their own.
    Dialog_Resource p;
    p.id = id;
    p.caption = caption;
    p.controls = {Control_At(1250, Control::Label, "Phase:"),
                  Spin(Id_Restraint_Phase, 1, 16),
                  Control_At(Id_Restraint_Phase_Name, Control::Edit, ""),
                  Control_At(1251, Control::Label, "Number:"),
                  Spin(count, 0, 100),
                  Grid(grid, std::move(columns), 0, Max_Grid_Rows, 560, 200)};
    t.dialogs.push_back(p);
  };
  // Column patterns copied into the grids below. The second and third atoms have the same list of
  // rotations under different headings.
  const Column_Resource rotation{Control::Combo, "Rotation Part #2", 90, rotations};
  const Column_Resource rotation3{Control::Combo, "Rotarion Part #3", 90, rotations};
  // A box of its own for the centre, needed because the operators in the menu are all proper
  // rotations and none contains an inversion.
  const Column_Resource centre{Control::Check, "C", 14, {}};
  // The first atom is taken as it stands; the second has a rotation in column 3, the centre box in
  // 4 and a translation in 5. The distance and its sigma follow in 6 and 7.
  page(Page_Distances, "Atoms distance restraints", Id_Distance_Count, Grid_Distances,
       {{Control::Edit, "Atom #1", 40, {}},
        {Control::Edit, "Atom #2", 40, {}},
        rotation,
        centre,
        {Control::Edit, "Traslation #2", 90, {}},
        {Control::Real, "Distance", 50, {}},
        {Control::Real, "Sigma", 50, {}}});
  // Atoms 2 and 3 each have a rotation and a centre box, in columns 4 and 5 and in 6 and 7. Both
  // translations come after them, in 8 and 9, so the parts of one atom's operation are not side by
  // side. Angle and sigma are 10 and 11.
  page(Page_Angles, "Atoms angle restraints", Id_Angle_Count, Grid_Angles,
       {{Control::Edit, "Atom #1", 40, {}},
        {Control::Edit, "Atom #2", 40, {}},
        {Control::Edit, "Atom #3", 40, {}},
        rotation,
        centre,
        rotation3,
        centre,
        {Control::Edit, "Traslation #2", 100, {}},
        {Control::Edit, "Traslation #3", 100, {}},
        {Control::Real, "Angle", 50, {}},
        {Control::Real, "Sigma", 50, {}}});
  // A moment concerns a single atom, so there are no symmetry columns and the moment stands in
  // column 2.
  page(
      Page_Moments, "Magnetic momements restraints", Id_Moment_Count, Grid_Moments,
      {{Control::Edit, "Atom", 40, {}}, {Control::Real, "Moment", 50, {}}, {Control::Real, "Sigma", 50, {}}});
}

// A tab page: a dialog of its own with its controls.
void Add_Page(kit::Resource_Table& t, int id, const char* caption, std::vector<Control_Resource> controls) {
  // Appends the page to the table. Its id must also appear in the pages of a tab control, as this
  // call makes no such link.
  Dialog_Resource p;
  p.id = id;
  p.caption = caption;
  p.controls = std::move(controls);
  t.dialogs.push_back(p);
}

void Size_Strain(kit::Resource_Table& t) {
  Dialog_Resource d = Tab_Dialog(
      Dlg_Size_Strain, "Anisotropic Microestructure Information",
      {Control_At(1411, Control::Label, "Model:"), Control_At(Id_Formulation, Control::Combo, "")},
      Tab_Size_Strain, {Page_Strain, Page_Size});
  // Index 1 is the formulation menu, the second control passed to Tab_Dialog. A control placed
  // before it would receive these options instead.
  d.controls[1].options = {"Strain/Size parameters according to selected models",
                           "General Strain formulation", "General Size formulation",
                           "General Size and Strain formulation (Quadratic form)",
                           "General Size and Strain formulation"};
  Page_Buttons(d.controls, {{Id_Refine_All, "Refine All"}, {Id_Fix_All, "Fix All"}});
  t.dialogs.push_back(d);
  auto page = [&](int id, const char* caption, std::vector<Control_Resource> controls) {
    Add_Page(t, id, caption, std::move(controls));
  };
  // Control_At takes no options, so this fills them in afterwards and lets a menu be written
  // inside a list of controls. The next helper does the same for the pages of a tab.
  auto model_list = [](int id, std::vector<std::string> options) {
    Control_Resource c = Control_At(id, Control::Combo, "");
    c.options = std::move(options);
    return c;
  };
  auto tabs = [](int id, std::vector<int> pages) {
    Control_Resource c = Control_At(id, Control::Tab, "");
    c.pages = std::move(pages);
    return c;
  };
  // For vectors that are given and not refined: the columns have no boxes, so the components are
  // simply columns 1, 2 and 3.
  auto reals = [](std::initializer_list<const char*> heads) {
    std::vector<Column_Resource> c;
    for (const char* h : heads) c.push_back({Control::Real, h, 56, {}});
    return c;
  };
  // This page carries a tab control of its own, so pages nest: the dialog holds the strain page,
  // which in turn holds the axial, additional and quartic pages. Each inner page still needs an
  // entry in the table, added below.
  page(Page_Strain, "Strain",
       {Control_At(1415, Control::Group, "Anisotropic strain parameters"),
        Grid(Grid_Strain, Coded_Columns({"Str1", "Str2", "Str3"}), 1, 1, 300, 36),
        Control_At(1416, Control::Group, "Lorentzian strain mixing coefficient"),
        Grid(Grid_Lor_Strain, Coded_Columns({"XI"}), 1, 1, 120, 36),
        Control_At(1417, Control::Label, "Model:"),
        model_list(Id_Strain_Model, {"None", "Axial Vector", "Additional Strain Parameters",
                                     "Broadening Model (Quartic form)"}),
        tabs(Tab_Strain, {Page_Axial, Page_Additional, Page_Quartic})});
  page(Page_Axial, "Axial Vector", {Grid(Grid_Axial_Vector, reals({"Ax1", "Ax2", "Ax3"}), 1, 1, 200, 36)});
  std::vector<Column_Resource> additional;
  // Carries on from Str1 to Str3 of the strain page. Nine pairs give 18 columns, and Str k has its
  // value in column 2k - 7: Str4 is in column 1 and Str12 in 17.
  for (int k = 4; k <= 12; ++k) Coded(additional, "Str" + std::to_string(k), 60);
  page(Page_Additional, "Additional Parameters", {Grid(Grid_Additional, additional, 1, 1, 640, 36)});
  page(Page_Quartic, "Broadening model (Quartic form)",
       {Control_At(1418, Control::Label, "Laue class:"),
        model_list(Id_Strain_Class, {"-1", "1 2/m 1", "1 1 2/m", "mmm", "4/m", "4/mmm", "-3R", "-3mR", "-3",
                                     "-3m1", "-31m", "6/m", "6/mmm", "m3", "m3m", ""}),
        Grid(Grid_Quartic, Label_Columns(15), 1, 1, 640, 36)});
  page(Page_Size, "Size",
       {Control_At(1419, Control::Label, "Model:"),
        model_list(Id_Size_Model, {"None", "Platelets Vector Size", "Rules for Broadening on reflections",
                                   "Anisotropic Lorentzian size broadening (Spherical Harmonic)"}),
        tabs(Tab_Size, {Page_Platelet, Page_Rules, Page_Harmonic, Page_General_Size})});
  page(Page_Platelet, "Platelets Vector", {Grid(Grid_Platelet, reals({"V1", "V2", "V3"}), 1, 1, 200, 36)});
  std::vector<Column_Resource> rules;
  // Five whole numbers in columns 1 to 5 state the condition, and the size with its box follows in
  // 6 and 7. Each of the nine rows is a rule of its own.
  for (const char* h : {"n1", "n2", "n3", "n4", "n5"}) rules.push_back({Control::Spin, h, 36, {}});
  Coded(rules, "Sz", 60);
  page(Page_Rules, "Broadening rules on reflections",
       {Grid(Grid_Rules, rules, 9, 9, 330, 170),
        Control_At(1420, Control::Label, "n1 H + n2 K + n3 L = n4 N + n5")});
  page(Page_Harmonic, "Broadening Size (SH)",
       {Control_At(1421, Control::Label, "Laue class:"),
        model_list(Id_Size_Class,
                   {"-1", "2/m", "-3mH", "m3", "m3m", "mmm", "6/m", "6/mmm", "-3H", "4/m", "4/mmm", ""}),
        Grid(Grid_Harmonic, Label_Columns(9), 1, 1, 640, 36)});
  // Six pairs with fixed headings, 12 columns in all, so no Laue class is asked for on this page.
  page(Page_General_Size, "Generalized Size Parameters",
       {Grid(Grid_General_Size, Coded_Columns({"Sz1", "Sz2", "Sz3", "Sz4", "Sz5", "Sz6"}), 1, 1, 480, 36)});
}

void Hkl_Shifts(kit::Resource_Table& t) {
  Dialog_Resource d = Tab_Dialog(Dlg_Hkl_Shifts, "Shift Parameters",
                                 {Control_At(Id_Shifts_In_Use, Control::Check, "Shift Parameters in use"),
                                  Control_At(1050, Control::Group, "hkl-dependent shift parameters"),
                                  Grid(Grid_Shifts, Coded_Columns({"Shf1", "Shf2", "Shf3"}), 1, 1, 300, 36)},
                                 Tab_Shifts, {Page_Shift_Axis, Page_Shift_Rules, Page_Shift_General});
  Page_Buttons(d.controls, {{Id_Refine_All, "Refine All"}, {Id_Fix_All, "Fix All"}});
  t.dialogs.push_back(d);
  auto page = [&](int id, const char* caption, std::vector<Control_Resource> controls) {
    Add_Page(t, id, caption, std::move(controls));
  };
  // Three plain reals, since the axis itself has no refine boxes.
  page(Page_Shift_Axis, "Shift Axis Vector",
       {Grid(Grid_Shift_Axis,
             {{Control::Real, "Sh1", 56, {}}, {Control::Real, "Sh2", 56, {}}, {Control::Real, "Sh3", 56, {}}},
             1, 1, 200, 36)});
  std::vector<Column_Resource> rules;
  // The same column layout as the broadening rules, with the value in column 6 and its box in 7,
  // but with ten rows instead of nine.
  for (const char* h : {"n1", "n2", "n3", "n4", "n5"}) rules.push_back({Control::Spin, h, 36, {}});
  Coded(rules, "Shift", 60);
  page(Page_Shift_Rules, "Rules for Shifts on Bragg Pos.",
       {Grid(Grid_Shift_Rules, rules, 10, 10, 330, 180),
        Control_At(1285, Control::Label, "n1 H+ n2 K+ n3 L=n4 N + n5")});
  Control_Resource classes = Control_At(Id_Shift_Class, Control::Combo, "");
  // The same order as the strain classes, except that the ninth is written -3H and there is no
  // blank entry at the end. A page that has no class must therefore handle that case without a
  // menu entry.
  classes.options = {"-1",  "1 2/m 1", "1 1 2/m", "mmm", "4/m",   "4/mmm", "-3R", "-3mR",
                     "-3H", "-3m1",    "-31m",    "6/m", "6/mmm", "m3",    "m3m"};
  page(
      Page_Shift_General, "General Shift Formulation",
      {Control_At(1286, Control::Label, "Laue Class:"), classes,
       Grid(Grid_Shift_General,
            Coded_Columns({"D2_200", "D2_020", "D2_002", "D2_011", "D2_101", "D2_110"}, 56), 1, 1, 640, 36)});
}

Dialog_Resource Magnetic_Atoms() {
  Dialog_Resource d;
  d.id = Dlg_Atoms_Magnetic;
  d.caption = "Atoms Information";
  // Four plain columns come first, so X is column 5 and Occ is column 13. In the nuclear grid the
  // same quantities are two columns further left.
  std::vector<Column_Resource> atoms = {{Control::Edit, "Label", 40, {}},
                                        {Control::Edit, "Ntyp", 32, {}},
                                        {Control::Spin, "Mag. Rot.", 36, {}},
                                        {Control::Spin, "Prog. Vec.", 36, {}}};
  for (const char* h : {"X", "Y", "Z", "B", "Occ"}) Coded(atoms, h);
  // Two more grids continue the atoms: seven pairs for the moments and ten for the other
  // parameters. Both have the same 500-row limit as the atoms grid, so they can follow the same
  // count.
  std::vector<Column_Resource> moments, other;
  for (const char* h : {"Rx", "Ry", "Rz", "Ix", "Iy", "Iz", "MPhase"}) Coded(moments, h, 50);
  for (const char* h : {"B11", "B22", "B33", "C7", "C8", "C9", "C10", "C11", "C12", "C13"})
    Coded(other, h, 50);
  d.controls = {Control_At(1355, Control::Label, "Number of Atoms:"),
                Spin(Id_Atom_Count, 0, 500),
                Control_At(1359, Control::Group, "List of Atoms"),
                Grid(Grid_Mag_Atoms, atoms, 0, 500, 640, 150),
                Control_At(Label_Mag_Moments, Control::Label, "Magnetic Parameters"),
                Grid(Grid_Mag_Moments, moments, 0, 500, 640, 80),
                Control_At(Label_Mag_Other, Control::Label, "Other Parameters"),
                Grid(Grid_Mag_Other, other, 0, 500, 640, 80)};
  // There is no button for anisotropic factors here, unlike on the nuclear page.
  Page_Buttons(
      d.controls,
      {{Id_Fix_All, "Fix All"}, {Id_Refine_Positions, "Refine Positions"}, {Id_Refine_Biso, "Refine B_iso"}});
  return d;
}

Dialog_Resource Rigid_Atoms() {
  Dialog_Resource d;
  d.id = Dlg_Atoms_Rigid;
  d.caption = "Atoms Information";
  // Free atoms have just the label, the type and the five pairs. This leaves out the thermal
  // factor menu and the species spin of the nuclear atoms.
  std::vector<Column_Resource> free = {{Control::Edit, "Label", 40, {}}, {Control::Edit, "Ntyp", 32, {}}};
  for (const char* h : {"X", "Y", "Z", "B", "Occ"}) Coded(free, h);
  // The name and the number of atoms come first, so the position X, Y, Z is in columns 3, 5 and 7
  // and the angles Theta, Phi, Chi are in 9, 11 and 13.
  std::vector<Column_Resource> blocks = {{Control::Edit, "Name", 40, {}},
                                         {Control::Spin, "N. Atoms", 40, {}}};
  for (const char* h : {"X", "Y", "Z", "Theta", "Phi", "Chi"}) Coded(blocks, h, 50);
  // One plain column precedes the pairs, so values fall in even columns: R in 2, Theta in 4, Occ
  // in 10. The closing integer N is column 12 and has no box.
  std::vector<Column_Resource> members = {{Control::Edit, "Type", 32, {}}};
  for (const char* h : {"R", "Theta", "Phi", "B", "Occ"}) Coded(members, h, 50);
  members.push_back({Control::Integer, "N", 30, {}});
  // Free atoms and rigid blocks have separate counts, each for its own grid. The grid of internal
  // coordinates has no count on the page.
  d.controls = {Control_At(1412, Control::Group, "Free Atoms"),
                Control_At(1413, Control::Label, "Number of free Atoms:"),
                Spin(Id_Free_Count, 0, 500),
                Grid(Grid_Free_Atoms, free, 0, 500, 640, 100),
                Control_At(1414, Control::Group, "Rigid Block Definition"),
                Control_At(1415, Control::Label, "Number of rigid blocks:"),
                Spin(Id_Block_Count, 0, 500),
                Grid(Grid_Blocks, blocks, 0, 500, 640, 80),
                Control_At(1416, Control::Label, "Internal Coordinates"),
                Control_At(Id_Z_Matrix, Control::Check, "Z Matrix Representation"),
                Grid(Grid_Block_Atoms, members, 0, 500, 640, 100)};
  Page_Buttons(
      d.controls,
      {{Id_Fix_All, "Fix All"}, {Id_Refine_Positions, "Refine Positions"}, {Id_Refine_Biso, "Refine B_iso"}});
  return d;
}

Dialog_Resource User_Magnetic_Atoms() {
  Dialog_Resource d;
  d.id = Dlg_Atoms_User_Magnetic;
  d.caption = "Atoms Information";
  // The columns match those of the free atoms of the rigid page, with X in column 3. The moment is
  // kept apart in a second grid of five pairs.
  std::vector<Column_Resource> atoms = {{Control::Edit, "Label", 40, {}}, {Control::Edit, "NTyp", 32, {}}};
  for (const char* h : {"X", "Y", "Z", "B", "Occ"}) Coded(atoms, h);
  d.controls = {
      Control_At(1355, Control::Label, "Number of Atoms:"), Spin(Id_Atom_Count, 0, 500),
      Control_At(1359, Control::Group, "List of Atoms"), Grid(Grid_User_Atoms, atoms, 0, 500, 640, 150),
      Grid(Grid_User_Moments, Coded_Columns({"Moment", "Beta", "Phase", "Cone (Phi)", "Cone (Theta)"}), 0,
           500, 640, 100)};
  Page_Buttons(
      d.controls,
      {{Id_Fix_All, "Fix All"}, {Id_Refine_Positions, "Refine Positions"}, {Id_Refine_Biso, "Refine B_iso"}});
  return d;
}

// The atoms pages of crystal and magnetic phases (terms: none) and of
// modulated phases.
Dialog_Resource Crystal_Magnetic_Atoms(int atoms_grid, int moments_grid, int betas_grid, int terms_grid) {
  // One builder for two dialogs. The grids get their ids as arguments because the two dialogs use
  // different ones, and a terms_grid of 0 means that there is no fourth grid.
  Dialog_Resource d;
  d.id = Dlg_Atoms_Crystal_Magnetic;
  if (terms_grid != 0) d.id = Dlg_Atoms_Modulated;
  d.caption = "Atoms Information";
  std::vector<Column_Resource> atoms = {{Control::Edit, "Label", 40, {}},
                                        {Control::Edit, "Ntyp", 32, {}},
                                        {Control::Spin, "Mag. Rot.", 36, {}},
                                        {Control::Spin, "Prog. Vec.", 36, {}}};
  for (const char* h : {"X", "Y", "Z", "B", "Occ"}) Coded(atoms, h);
  // With X in column 5 and the box of Occ in 14, this menu is column 15 and the spin after it is
  // 16. The options are not those of the nuclear page, so a position in one menu means something
  // else in the other.
  atoms.push_back({Control::Combo,
                   "Therm. Fact.",
                   72,
                   {"Isotropic", "Magnetic", "Anisotropic", "Mag + Aniso", "Form Factor", "Biso -> BAniso"}});
  // The last column changes its meaning with the kind of phase: Ndvk for modulated phases, the
  // species otherwise.
  atoms.push_back({Control::Spin, terms_grid != 0 ? "Ndvk" : "Species", 40, {}});
  std::vector<Column_Resource> moments, betas;
  for (const char* h : {"RX/RM", "RY/RPHI", "RZ/RTHET", "IX/IM", "IY/IPHI",
                        terms_grid != 0 ? "IZ/ITHET" : "IZ/ITHE", "MPhase"})
    Coded(moments, h, 50);
  for (const char* h : {"B11/F1", "B22/F2", "B33/F3", "B12/F4", "B13/F5", "B23/F6", "F7", "F8", "F9", "F10",
                        "F11", "F12", "F13", "F14"})
    Coded(betas, h, 50);
  d.controls = {
      Control_At(1355, Control::Label, "Number of Atoms:"), Spin(Id_Atom_Count, 0, 500),
      Control_At(1359, Control::Group, "List of Atoms"),    Grid(atoms_grid, atoms, 0, 500, 640, 150),
      Grid(moments_grid, moments, 0, 500, 640, 80),         Grid(betas_grid, betas, 0, 500, 640, 80)};
  // Modulated phases alone get the grid of displacement terms: seven pairs in columns 1 to 14,
  // then Dep in 15 and Dvek in 16, both without boxes.
  if (terms_grid != 0) {
    std::vector<Column_Resource> terms = Coded_Columns({"Dx", "Dy", "Dz", "Dxi", "Dyi", "Dzi", "DPhas"}, 50);
    terms.push_back({Control::Spin, "Dep", 36, {}});
    terms.push_back({Control::Spin, "Dvek", 36, {}});
    d.controls.push_back(Grid(terms_grid, terms, 0, 500, 640, 80));
  }
  Page_Buttons(d.controls, {{Id_Fix_All, "Fix All"},
                            {Id_Refine_Positions, "Refine Positions"},
                            {Id_Refine_Biso, "Refine B_iso"},
                            {Id_Refine_Baniso, "Refine B_aniso"}});
  return d;
}

Dialog_Resource Mode_Atoms() {
  Dialog_Resource d;
  d.id = Dlg_Atoms_Modes;
  d.caption = "Atoms Information (Symmetry Modes)";
  // Seven plain columns with no refine boxes: the vector components are in 4 to 6 and the
  // coefficient in 7. The refinable amplitudes are in the next grid.
  std::vector<Column_Resource> vectors = {{Control::Integer, "Mode Number", 40, {}},
                                          {Control::Edit, "Atom Label", 40, {}},
                                          {Control::Edit, "Irrep Label", 60, {}}};
  for (const char* h : {"Vx", "Vy", "Vz", "Coefficient"}) vectors.push_back({Control::Real, h, 56, {}});
  // The label takes column 1, the amplitude 2 with its box in 3, and the output number 4.
  std::vector<Column_Resource> amplitudes = {{Control::Edit, "Label Amplitude", 70, {}}};
  Coded(amplitudes, "Amplitude", 60);
  amplitudes.push_back({Control::Integer, "QST Output", 40, {}});
  // The first two grids reuse the columns of the nuclear page, so the numbers of their columns are
  // the same there and here. The grids of vectors and amplitudes begin with all 500 rows, while
  // those of the atoms begin empty.
  d.controls = {Control_At(1357, Control::Label, "Number of Atoms:"),
                Spin(Id_Atom_Count, 0, 500),
                Control_At(1358, Control::Group, "List of Atoms"),
                Grid(Grid_Mode_Atoms, Nuclear_Atom_Columns(), 0, 500, 640, 120),
                Control_At(1359, Control::Label, "Anisotropic Thermal Factors / Form Factors"),
                Grid(Grid_Mode_Aniso, Aniso_Columns(), 0, 500, 640, 60),
                Control_At(1067, Control::Group, "Symmetry Modes Information"),
                Control_At(1068, Control::Label, "Number of Polarisation Vectors"),
                Spin(Id_Vector_Mode_Count, 0, 500),
                Grid(Grid_Vector_Modes, vectors, 500, 500, 640, 80),
                Control_At(1069, Control::Label, "Number of Symmetry Modes"),
                Spin(Id_Amplitude_Count, 0, 500),
                Grid(Grid_Amplitudes, amplitudes, 500, 500, 400, 80)};
  // Two buttons read Fix All. They differ by id: the first belongs to the atoms, the last to the
  // mode amplitudes beside it.
  Page_Buttons(d.controls, {{Id_Refine_Biso, "Refine B_iso"},
                            {Id_Refine_Baniso, "Refine B_aniso"},
                            {Id_Fix_All, "Fix All"},
                            {Id_Refine_Amplitudes, "Refine Mode Amplitudes"},
                            {Id_Fix_Amplitudes, "Fix All"}});
  return d;
}

kit::Resource_Table Make() {
  // Some builders return a single dialog, which is appended here; others take the table because
  // they add a dialog together with its pages, or several dialogs at once.
  kit::Resource_Table t;
  t.dialogs.push_back(Nuclear_Atoms());
  t.dialogs.push_back(Magnetic_Atoms());
  t.dialogs.push_back(Rigid_Atoms());
  t.dialogs.push_back(User_Magnetic_Atoms());
  t.dialogs.push_back(Mode_Atoms());
  // The same builder runs twice: 0 as the last argument gives the crystal and magnetic dialog, a
  // terms grid gives the modulated one.
  t.dialogs.push_back(Crystal_Magnetic_Atoms(Grid_Cm_Atoms, Grid_Cm_Moments, Grid_Cm_Betas, 0));
  t.dialogs.push_back(
      Crystal_Magnetic_Atoms(Grid_Mod_Atoms, Grid_Mod_Moments, Grid_Mod_Betas, Grid_Mod_Terms));
  t.dialogs.push_back(Instrumental());
  Profile(t);
  Small_Pages(t);
  Shell(t);
  Constraints(t);
  Restraints(t);
  Size_Strain(t);
  Hkl_Shifts(t);
  return t;
}

}  // namespace

const kit::Resource_Table& Editor_Resources() {
  // Built once, on the first call, and kept until the program ends, so callers may hold the
  // reference. It is const: settings that depend on the document go into the loaded dialogs and
  // not into this table.
  static const kit::Resource_Table table = Make();
  return table;
}

}  // namespace editor::pages
