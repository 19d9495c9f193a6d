// The program's menus, toolbars, strings and dialogs.
#include "mapdens/gui/mapdens.hpp"

namespace mapdens::gui {

namespace {

// Builds, as plain data, the one resource table that the rest of the program hands to the window
// kit. Small builders make a control, a ranged spin control and a whole dialog; two larger
// functions use them to list the map window's dialogs and the tabbed input dialog, and the former
// also lists the menus, toolbars and help strings. The accessor at the end joins both sets of
// dialogs on its first call and returns that same table from then on. Nothing here reacts to
// input: the shell's message loop acts on the command ids, and it also walks the main menu's
// entries to save states and to find the popup of a command.
kit::Control_Resource C(int id, kit::Control kind, std::string text) {
  // An id of 0 marks a control the program does not address; Dialog later replaces it with a
  // number of its own. A control that must be read or set at run time therefore needs a real id
  // here.
  return kit::Control_At(id, kind, std::move(text));
}

// Starts from an ordinary control and adds the range, so low and high have to be given at the
// call. The starting text is optional and is not checked against the range: Spin(Group_Number, 0,
// 230) starts blank, while Spin(Style_Width, 1, 5, "1") starts at its lower limit.
kit::Control_Resource Spin(int id, int low, int high, std::string text = "") {
  kit::Control_Resource c = C(id, kit::Control::Spin, std::move(text));
  c.low = low;
  c.high = high;
  return c;
}

// Labels and groups, which the program never names, are numbered from
// 2001 in each dialog.
kit::Dialog_Resource Dialog(int id, std::string caption, std::vector<kit::Control_Resource> controls,
                            bool buttons = true) {
  // OK takes id 1 and Cancel id 2, so a caller that keeps the buttons must not use those ids for
  // its own controls. The About dialog passes false and supplies its own control 1, which gives it
  // an OK without a Cancel. The pages of the input dialog pass false too, as the dialog around
  // them has the buttons.
  if (buttons) {
    controls.push_back(C(1, kit::Control::Default_Push, "OK"));
    controls.push_back(C(2, kit::Control::Push, "Cancel"));
  }
  // The counter is local, so numbering restarts in each dialog and the same number recurs across
  // dialogs. It is raised before use, which makes the first number 2001. In the About dialog the
  // two description lines get 2001 and 2002, "Version:" 2003 and "Date:" 2004; the value fields
  // between them keep their own ids.
  int unnamed = 2000;
  // The loop takes references, because the new ids must land in the stored controls and not in
  // copies. Numbers follow list order, so an unnamed control inserted early shifts those after it.
  // A named control must not have an id in the range handed out here, since no check for
  // duplicates is made.
  for (kit::Control_Resource& c : controls)
    if (c.id == 0) c.id = ++unnamed;
  // The running notice in Base_Table fills this structure directly instead of calling Dialog, so
  // it gets neither buttons nor the numbering: its label keeps id 0.
  return kit::Dialog_Resource{id, std::move(caption), 0, 0, std::move(controls)};
}

// The level colours: three set buttons and twenty swatches.
kit::Dialog_Resource Colours_Dialog_Resource() {
  using kit::Control;
  // The fixed controls come first and the swatches are appended, so the group precedes the buttons
  // that belong under it. The group is the one unnamed control here and becomes 2001.
  std::vector<kit::Control_Resource> c = {
      C(Colours_Set_1, Control::Radio, "Use Set #1"), C(Colours_Set_2, Control::Radio, "Use Set #2"),
      C(Colours_Set_User, Control::Radio, "Use Set User"), C(0, Control::Group, "User Colours")};
  // Swatch ids run on without gaps from First_Swatch, while captions count from 1: k = 0 gives
  // First_Swatch with "Level 1", and k = 4 gives First_Swatch + 4 with "Level 5". The Max_Levels
  // ids from First_Swatch on must stay free in this dialog. The level spins in Base_Table have
  // their upper limit of 20 written out, so a change of Max_Levels does not carry over to them.
  for (int k = 0; k < maps::view::Max_Levels; ++k)
    c.push_back(C(First_Swatch + k, Control::Push, "Level " + std::to_string(k + 1)));
  return Dialog(Colours_Dialog, "Levels Colours", std::move(c));
}

// The tabbed Input Data dialog and its pages.
std::vector<kit::Dialog_Resource> Input_Dialogs() {
  using kit::Control;
  kit::Control_Resource tab = C(Input_Tab, Control::Tab, "");
  // The pages are named by dialog id, in the order in which the dialogs are built below. A page
  // added here needs a dialog with the same id in the returned list, and a dialog added there does
  // not become a page until it is named here.
  tab.pages = {Tab_Files, Tab_Cell, Tab_Group, Tab_Fourier, Tab_Atoms, Tab_Reflections, Tab_Peaks, Tab_Lists};
  kit::Control_Resource atoms = C(Atom_Grid, Control::Grid, "");
  // The label column takes text and the other five take real numbers. The order of the entries is
  // the order of the grid's columns, so code that addresses a cell by column number depends on it.
  atoms.columns = {{Control::Edit, "Label", 40, {}}, {Control::Real, "x/a", 40, {}},
                   {Control::Real, "y/b", 40, {}},   {Control::Real, "z/c", 40, {}},
                   {Control::Real, "Occ", 40, {}},   {Control::Real, "B", 40, {}}};
  atoms.rows = 3;
  // The spin for the number of atoms on the same page has this constant as its upper limit, so the
  // count that can be asked for and the rows the grid may hold stay in step.
  atoms.max_rows = maps::map_files::Max_Atoms;
  // Returns eighteen controls, a label followed by its spin for each of the nine data columns.
  auto columns = [] {
    std::vector<kit::Control_Resource> c;
    const char* names[9] = {"h", "k", "l", "Fo", "Fc", "SFo", "Ph", "A", "B"};
    // Runs parallel to the names above and to Column_Fields, matched by index. For k = 3 the label
    // is "Fo" and the spin Column_Fields[3] starts at "4"; for k = 7 the label is "A" and the
    // start is "0". A column inserted in one of the three lists has to go into the others at the
    // same place, and the count of 9 has to follow.
    const char* start[9] = {"1", "2", "3", "4", "5", "6", "7", "0", "0"};
    for (int k = 0; k < 9; ++k) {
      c.push_back(C(0, Control::Label, names[k]));
      // The range begins at 0, not 1, because the last two columns start at 0.
      c.push_back(Spin(Column_Fields[k], 0, 10, start[k]));
    }
    return c;
  };
  // This page is put together in three steps, as its middle part comes from a loop: file fields,
  // column pairs, then limits. The steps set the order of the controls and hence the automatic
  // numbers: the file label is 2001, "Column Sort" 2002, the nine column labels 2003 to 2011,
  // "Limits" 2012 and the three limit labels 2013 to 2015.
  std::vector<kit::Control_Resource> reflections = {
      C(0, Control::Label, "Reflection file:"), C(Refl_File_Field, Control::Edit, ""),
      C(Refl_Browse, Control::Push, "Browse"), C(0, Control::Group, "Column Sort")};
  for (auto& c : columns()) reflections.push_back(std::move(c));
  // The braces are wrapped in a vector so that the elements can be moved out. Looping over a bare
  // braced list would give constant elements, and the move would silently become a copy.
  for (auto& c : std::vector<kit::Control_Resource>{
           C(0, Control::Group, "Limits"), C(0, Control::Label, "S min:"),
           C(S_Min_Field, Control::Real, "0.0000"), C(0, Control::Label, "S max:"),
           C(S_Max_Field, Control::Real, "0.0000"), C(0, Control::Label, "Sigma:"),
           C(Sigma_Field, Control::Real, "0.0000")})
    reflections.push_back(std::move(c));
  // The outer dialog comes first and keeps the default OK and Cancel, which thus serve all the
  // pages. The tab control is copied into it here, so its pages must be set before this point.
  // Each page is numbered separately, so 2001 occurs in the outer dialog and again in every page.
  return {
      Dialog(Input_Dialog, "Input Data",
             {C(0, Control::Group, "Title"), C(Title_Field, Control::Edit, ""), tab}),
      Dialog(Tab_Files, "Data Files",
             {C(0, Control::Label, "Codefile:"), C(Code_Field, Control::Edit, ""),
              C(0, Control::Label, "Work Directory:"), C(Work_Dir_Field, Control::Edit, ""),
              C(Work_Dir_Change, Control::Push, "Change..."), C(0, Control::Label, "Output file:"),
              C(Output_Field, Control::Edit, ""), C(Binary_Check, Control::Check, "Binary file")},
             false),
      Dialog(Tab_Cell, "Cell Parameters",
             {C(0, Control::Label, "a:"), C(Cell_Fields[0], Control::Real, "0.0000"),
              C(0, Control::Label, "b:"), C(Cell_Fields[1], Control::Real, "0.0000"),
              C(0, Control::Label, "c:"), C(Cell_Fields[2], Control::Real, "0.0000"),
              C(0, Control::Label, "alpha:"), C(Cell_Fields[3], Control::Real, "0.000"),
              C(0, Control::Label, "beta:"), C(Cell_Fields[4], Control::Real, "0.000"),
              C(0, Control::Label, "gamma:"), C(Cell_Fields[5], Control::Real, "0.000")},
             false),
      Dialog(Tab_Group, "Space Group",
             {C(Group_By_Number, Control::Radio, "Number on International Tables:"),
              C(Group_By_HM, Control::Radio, "Hermann-Mauguin Symbol:"),
              C(Group_By_Hall, Control::Radio, "Hall Symbol:"), C(0, Control::Label, "Number:"),
              Spin(Group_Number, 0, 230), C(0, Control::Label, "Hermann-Mauguin:"),
              C(Group_HM_List, Control::Combo, ""), C(0, Control::Label, "Hall:"),
              C(Group_Hall_List, Control::Combo, "")},
             false),
      Dialog(Tab_Fourier, "Fourier Calculations",
             {[] {
                // C has no parameter for the choices of a combo, so a lambda called on the spot
                // fills them in before the control joins the list.
                kit::Control_Resource c = C(Fourier_Kind, Control::Combo, "");
                c.options = {"Fobs Synthesis", "Fcal Synthesis", "(Fo-Fc) Difference",
                             "Fobs Patterson", "Fcal Patterson", "A,B User defined"};
                return c;
              }(),
              C(0, Control::Label, "F000:"), C(F000_Field, Control::Real, "0.0000"),
              C(0, Control::Label, "Scale:"), C(Scale_Field, Control::Real, "1.0000"),
              C(0, Control::Group, "Grid Dimensions"), C(Grid_Automatic, Control::Radio, "Automatic"),
              C(Grid_User, Control::Radio, "User defined"), C(0, Control::Label, "Nx:"),
              Spin(Grid_Fields[0], 0, 1000), C(0, Control::Label, "Ny:"), Spin(Grid_Fields[1], 0, 1000),
              C(0, Control::Label, "Nz:"), Spin(Grid_Fields[2], 0, 1000)},
             false),
      Dialog(
          Tab_Atoms, "Atoms List",
          {C(Atoms_None, Control::Radio, "Not using atoms"), C(Atoms_File, Control::Radio, "Atoms in a file"),
           C(Atoms_List, Control::Radio, "Atoms list"), C(0, Control::Label, "Atom file:"),
           C(Atom_File_Field, Control::Edit, ""), C(Atom_Browse, Control::Push, "Browse"),
           C(0, Control::Label, "Number of Atoms:"), Spin(Atom_Count, 0, maps::map_files::Max_Atoms), atoms},
          false),
      Dialog(Tab_Reflections, "Reflections", reflections, false),
      Dialog(Tab_Peaks, "Search Peaks",
             {C(Peaks_Check, Control::Check, "Active search procedure"),
              C(0, Control::Label, "Number of peaks to find:"), Spin(Peaks_Count, 0, 100000),
              C(0, Control::Label, "Peaks File:"), C(Peaks_File_Field, Control::Edit, "")},
             false),
      Dialog(Tab_Lists, "Output Information",
             {C(List_Atoms_Check, Control::Check, "List atoms on Unit cell"),
              C(List_Geometry_Check, Control::Check, "Geometric Calculations"),
              C(0, Control::Label, "d min (A):"), C(List_Fields[0], Control::Real, "0.0000"),
              C(0, Control::Label, "d max (A):"), C(List_Fields[1], Control::Real, "0.0000"),
              C(0, Control::Label, "d max (A) for angles:"), C(List_Fields[2], Control::Real, "0.0000")},
             false),
  };
}

// The menus, toolbars, strings and the dialogs of the map window.
kit::Resource_Table Base_Table() {
  using kit::Control;
  // The four braced parts are dialogs, menus, toolbars and strings, in that order. A menu is a
  // flat list: an entry of depth 0 starts a popup or is a command on the bar, and entries of depth
  // 1 belong to the last depth 0 entry above them. Popup_Enabled in the shell relies on this, so
  // Cmd_Save, listed under Popup_File, is blocked when that popup is disabled. Id 0 marks a
  // separator, skipped when menu states are saved. Toolbar labels pair with commands by position,
  // so every 0 needs its "": Cmd_Axis is sixth, as is "XYZ".
  return kit::Resource_Table{
      {
          Dialog(Plane_Dialog, "Plane defined by 3 points",
                 {C(0, Control::Group, "Fractional Coordinates"), C(0, Control::Label, "x/a   y/b   z/c"),
                  C(0, Control::Label, "P1:"), C(Plane_P1, Control::Edit, ""), C(0, Control::Label, "P2:"),
                  C(Plane_P2, Control::Edit, ""), C(0, Control::Label, "P3:"), C(Plane_P3, Control::Edit, ""),
                  C(0, Control::Label, "Visualization radius (Angstroms):"),
                  C(Plane_Radius, Control::Real, "5.00")}),
          kit::Dialog_Resource{
              Running_Dialog, "Densyn", 0, 0, {C(0, Control::Label, "Densyn Program is running...")}},
          Dialog(About_Dialog, "Mapdens Program",
                 {C(0, Control::Label, "Mapdens: a graphical tool for Fourier maps"),
                  C(0, Control::Label, "of the Quandrel Suite"), C(0, Control::Label, "Version:"),
                  C(About_Version, Control::Label, ""), C(0, Control::Label, "Date:"),
                  C(About_Date, Control::Label, ""), C(1, Control::Default_Push, "OK")},
                 false),
          Dialog(Add_Layers_Dialog, "Adding Layers",
                 {C(0, Control::Group, "Active View Direction"), C(0, Control::Label, "From:"),
                  C(Add_From, Control::Real, "0.0"), C(0, Control::Label, "To:"),
                  C(Add_To, Control::Real, "1.0"), C(Add_Sum_All, Control::Radio, "Sum All"),
                  C(Add_Sum_Positive, Control::Radio, "Sum Positive"),
                  C(Add_Sum_Negative, Control::Radio, "Sum Negative")}),
          Dialog(Limits_Dialog, "Limits of Fourier Map",
                 {C(0, Control::Group, "Fourier Limits"), C(0, Control::Label, "Minimum X:"),
                  C(Limit_X_Min, Control::Real, ""), C(0, Control::Label, "Minimum Y:"),
                  C(Limit_Y_Min, Control::Real, ""), C(0, Control::Label, "Minimum Z:"),
                  C(Limit_Z_Min, Control::Real, ""), C(0, Control::Label, "Maximum X:"),
                  C(Limit_X_Max, Control::Real, ""), C(0, Control::Label, "Maximum Y:"),
                  C(Limit_Y_Max, Control::Real, ""), C(0, Control::Label, "Maximum Z:"),
                  C(Limit_Z_Max, Control::Real, "")}),
          Dialog(Levels_Dialog, "Level Density",
                 {C(0, Control::Label, "Number of levels:"), Spin(Level_Count_Field, 1, 20),
                  C(Level_Density, Control::Radio, "Density Values"),
                  C(Level_Sigma, Control::Radio, "Sigma Values"), C(0, Control::Label, "Minimum:"),
                  C(Level_Min_Field, Control::Real, ""), C(0, Control::Label, "Maximum:"),
                  C(Level_Max_Field, Control::Real, ""), C(0, Control::Label, "Increment:"),
                  C(Level_Increment, Control::Real, ""), C(Level_Colours_Button, Control::Push, "Colours"),
                  C(Level_Style_Button, Control::Push, "Style")}),
          Colours_Dialog_Resource(),
          Dialog(Style_Dialog, "Levels Type",
                 {C(0, Control::Label, "Level:"), Spin(Style_Level, 1, 20, "1"),
                  C(0, Control::Label, "Width:"), Spin(Style_Width, 1, 5, "1"), C(0, Control::Group, "Type"),
                  C(Style_Solid, Control::Radio, "Solid"), C(Style_Dots, Control::Radio, "Dots"),
                  C(Style_Dashes, Control::Radio, "Dashes"), C(Style_Dot_Dash, Control::Radio, "Dot/Dash"),
                  C(Style_Finish, Control::Push, "Finish")}),
          Dialog(Iso_Level_Dialog, "IsoSurface Level",
                 {C(0, Control::Label, "Sigma Level:"), C(Iso_Level_Field, Control::Real, "1.5000")}),
          Dialog(Iso_Limits_Dialog, "IsoSurface Limits",
                 {C(0, Control::Group, "Central Point"), C(0, Control::Label, "x/a"),
                  C(Iso_X, Control::Real, ""), C(0, Control::Label, "y/b"), C(Iso_Y, Control::Real, ""),
                  C(0, Control::Label, "z/c"), C(Iso_Z, Control::Real, ""),
                  C(0, Control::Group, "Range (\xC3\x85)"), C(Iso_Range, Control::Real, "")}),
      },
      {
          kit::Menu_Resource{
              Main_Menu,
              {{Popup_File, "&File", 0, false, "", ""},
               {Cmd_New, "&New", 1, false, "Ctrl+N", "Interactive Input Data"},
               {Cmd_Open, "&Open", 1, false, "Ctrl+O", "Open an Input Data File"},
               {Cmd_Save, "&Save", 1, false, "", "Save the Current Data in a File"},
               {Cmd_Print_File, "Print &File", 1, false, "", "Print a control file or a listing"},
               {0, "", 1, false, "", ""},
               {Cmd_Exit, "E&xit", 1, false, "", ""},
               {Popup_Edit, "&Edit", 0, false, "", ""},
               {Cmd_Title, "&Title", 1, false, "", ""},
               {40017, "Data Files", 1, false, "", ""},
               {40013, "&Cell Parameters", 1, false, "", ""},
               {40014, "&Space Group", 1, false, "", ""},
               {40009, "&Atoms", 1, false, "", ""},
               {40019, "&List Informations", 1, false, "", ""},
               {40015, "&Fourier Procedure", 1, false, "", ""},
               {40012, "&Reflections", 1, false, "", ""},
               {40020, "Scan &Peaks", 1, false, "", ""},
               {Popup_Calculations, "&Calculations", 0, false, "", ""},
               {Cmd_Densyn, "Densyn Program", 1, false, "", "Fourier Calculations"},
               {Cmd_Output, "Output Fourier", 1, false, "", "View the Fourier Calculations Output"},
               {Cmd_Plot, "&Plot", 0, false, "", "Plot the Fourier Maps"},
               {40023, "&Help", 0, false, "", ""},
               {Cmd_Help, "H&elp", 1, false, "F1", "Help File"},
               {Cmd_About, "&About...", 1, false, "", ""},
               {Cmd_Quit, "&Quit", 0, false, "", "Exit of the Graphic Part"}}},
          kit::Menu_Resource{
              Map_Menu,
              {{1, "&View", 0, false, "", ""},
               {Cmd_Contour, "Contour 2D", 1, true, "", "Contour 2D"},
               {Cmd_Fill, "Fill Contour 2D", 1, true, "", "Fill Contour 2D"},
               {Cmd_Contour3D, "Contour 3D", 1, true, "", "Contour 3D"},
               {Cmd_Isosurface, "Isosurface", 1, true, "", "Isosurface"},
               {0, "", 1, false, "", ""},
               {Cmd_Legends, "On/OFF Legends", 1, true, "", "On/OFF Legends"},
               {Cmd_Pointer, "Active the Pointer", 1, true, "", "Active the Pointer"},
               {Cmd_Atoms, "Active the Atoms Representation", 1, true, "", "Active the Atoms Representation"},
               {2, "&Section", 0, false, "", ""},
               {Cmd_Axis, "X, Y, Z Perspective", 1, false, "", "X, Y, Z Perspective"},
               {Cmd_Layer_Up, "Actual Layer +1", 1, false, "Ctrl+Up", "Actual Layer +1"},
               {Cmd_Layer_Down, "Actual Layer -1", 1, false, "Ctrl+Down", "Actual Layer -1"},
               {Cmd_Add_Layers, "Adding layers to one", 1, false, "", "Adding layers to one"},
               {Cmd_Animate, "Simulation Show", 1, false, "", "Simulation Show"},
               {Cmd_Limits, "Limits of the Fourier Map", 1, false, "", "Limits of the Fourier Map"},
               {Cmd_Plane, "Defining a Plane", 1, false, "", "Defining a Plane"},
               {Cmd_Perspective, "Defining Perspective of Graphics", 1, false, "",
                "Defining Perspective of Graphics"},
               {Cmd_Levels, "Defining Levels on Maps", 1, false, "", "Defining Levels on Maps"},
               {Cmd_Reset, "Initialize all graphics parameters", 1, false, "",
                "Initialize all graphics parameters"},
               {3, "&Output", 0, false, "", ""},
               {Cmd_Print, "Print the actual view", 1, false, "", "Print the actual view"},
               {Cmd_Metafile, "Metafile (SVG)", 1, false, "", "Create a Metafile of the actual vision"},
               {Cmd_PostScript, "PostScript", 1, false, "", "Create a Postscript File of the actual vision"},
               {Cmd_Ascii, "ASCII File", 1, false, "", "Create an ASCII File of the actual vision"},
               {Cmd_Background, "Background colours", 1, false, "", "Background colours"},
               {Cmd_Foreground, "Foreground Colours", 1, false, "", "Foreground Colours"},
               {Cmd_Map_Exit, "E&xit", 0, false, "", "Exit on Graphics part"}}},
      },
      {
          kit::Toolbar_Resource{
              Main_Toolbar,
              {Cmd_New, Cmd_Open, Cmd_Save, 0, Cmd_Densyn, Cmd_Output, 0, Cmd_Plot, 0, Cmd_Help, 0, Cmd_Quit},
              {}},
          // The map window's two toolbars: views, sections and output; the
          // view settings. Their buttons' labels tell them apart (the
          // captions' initials repeat).
          kit::Toolbar_Resource{
              Map_Menu,
              {Cmd_Contour,
               Cmd_Fill,
               Cmd_Contour3D,
               Cmd_Isosurface,
               0,
               Cmd_Axis,
               Cmd_Layer_Up,
               Cmd_Layer_Down,
               Cmd_Add_Layers,
               Cmd_Animate,
               0,
               Cmd_Pointer,
               Cmd_Atoms,
               0,
               Cmd_Print,
               Cmd_Metafile,
               Cmd_PostScript,
               Cmd_Ascii,
               0,
               Cmd_Reset,
               0,
               Cmd_Map_Exit},
              {},
              {"C2",  "F2",  "C3", "Iso", "",    "XYZ", "L+",  "L-", "\xCE\xA3L", "Sho", "",
               "Ptr", "Atm", "",   "Prt", "SVG", "PS",  "Asc", "",   "Ini",       "",    "Ex"}},
          kit::Toolbar_Resource{Map_Settings_Toolbar,
                                {Cmd_Limits, Cmd_Plane, Cmd_Levels, Cmd_Perspective, 0, Cmd_Legends, 0,
                                 Cmd_Background, Cmd_Foreground},
                                {},
                                {"Lim", "Pl", "Lev", "Per", "", "Leg", "", "BG", "FG"}},
      },
      {
          {Cmd_New, "Interactive Input Data"},
          {Cmd_Densyn, "Fourier Calculations"},
          {Cmd_Output, "View the Fourier Calculations Output"},
          {Cmd_Plot, "Plot the Fourier Maps"},
          {Cmd_Quit, "Exit of the Graphic Part"},
          {Cmd_Open, "Open an Input Data File"},
          {Cmd_Save, "Save the Current Data in a File"},
          {Cmd_Help, "Help File"},
      }};
}

}  // namespace

// Run_Session passes the address of this table to the kit, and the shell's menu helpers loop over
// it by reference, so it has to live as long as the program and must not change or move.
const kit::Resource_Table& Mapdens_Resources() {
  // A local static is built once, on the first call, even if threads race to it. The lambda allows
  // the table to be assembled in steps and still be const afterwards.
  static const kit::Resource_Table table = [] {
    kit::Resource_Table t = Base_Table();
    // The ten dialogs of Base_Table come first and the nine of the input dialog follow, nineteen
    // in all. Ids are not compared while joining, so a new dialog needs an id that neither group
    // uses.
    for (auto& d : Input_Dialogs()) t.dialogs.push_back(std::move(d));
    return t;
  }();
  return table;
}

}  // namespace mapdens::gui
