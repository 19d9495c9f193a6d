// The program's menus, toolbars, strings and dialogs.
#include "mapdens/gui/mapdens.hpp"

namespace mapdens::gui {

namespace {

kit::Control_Resource C(int id, kit::Control kind, std::string text) {
  return kit::Control_At(id, kind, std::move(text));
}

kit::Control_Resource Spin(int id, int low, int high) {
  kit::Control_Resource c = C(id, kit::Control::Spin, "");
  c.low = low;
  c.high = high;
  return c;
}

// Labels and groups, which the program never names, are numbered from
// 2001 in each dialog.
kit::Dialog_Resource Dialog(int id, std::string caption, std::vector<kit::Control_Resource> controls,
                            bool buttons = true) {
  if (buttons) {
    controls.push_back(C(1, kit::Control::Default_Push, "OK"));
    controls.push_back(C(2, kit::Control::Push, "Cancel"));
  }
  int unnamed = 2000;
  for (kit::Control_Resource& c : controls)
    if (c.id == 0) c.id = ++unnamed;
  return kit::Dialog_Resource{id, std::move(caption), 0, 0, std::move(controls)};
}

}  // namespace

const kit::Resource_Table& Mapdens_Resources() {
  using kit::Control;
  static const kit::Resource_Table table{
      {
          Dialog(Plane_Dialog, "Plane defined by 3 points",
                 {C(0, Control::Group, "Fractional Coordinates"), C(0, Control::Label, "x/a   y/b   z/c"),
                  C(0, Control::Label, "P1:"), C(Plane_P1, Control::Edit, ""), C(0, Control::Label, "P2:"),
                  C(Plane_P2, Control::Edit, ""), C(0, Control::Label, "P3:"), C(Plane_P3, Control::Edit, ""),
                  C(0, Control::Label, "Visualization radius (Angstroms):"),
                  C(Plane_Radius, Control::Real, "5.00")}),
          kit::Dialog_Resource{
              Running_Dialog, "Densyn", 0, 0, {C(0, Control::Label, "Densyn Program is running...")}},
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
                  C(Level_Increment, Control::Real, "")}),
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
               {Cmd_Open, "&Open", 1, false, "Ctrl+O", "Open an Input Data File"},
               {Cmd_Save, "&Save", 1, false, "", "Save the Current Data in a File"},
               {0, "", 1, false, "", ""},
               {Cmd_Exit, "E&xit", 1, false, "", ""},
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
              Main_Menu,
              {Cmd_Open, Cmd_Save, 0, Cmd_Densyn, Cmd_Output, 0, Cmd_Plot, 0, Cmd_Help, 0, Cmd_Quit},
              {}},
          kit::Toolbar_Resource{Map_Menu,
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
                                 Cmd_Limits,
                                 Cmd_Plane,
                                 Cmd_Levels,
                                 0,
                                 Cmd_Legends,
                                 0,
                                 Cmd_Background,
                                 Cmd_Foreground,
                                 0,
                                 Cmd_Map_Exit},
                                {}},
      },
      {
          {Cmd_Densyn, "Fourier Calculations"},
          {Cmd_Output, "View the Fourier Calculations Output"},
          {Cmd_Plot, "Plot the Fourier Maps"},
          {Cmd_Quit, "Exit of the Graphic Part"},
          {Cmd_Open, "Open an Input Data File"},
          {Cmd_Save, "Save the Current Data in a File"},
          {Cmd_Help, "Help File"},
      }};
  return table;
}

}  // namespace mapdens::gui
