// The plotter's menu and toolbars as data.
#include "plotter/engine/resources.hpp"

#include <map>
#include <string>
#include <tuple>

#include "plotter/engine/state.hpp"

namespace plotter::engine {

namespace {

// The profile list's slots (the grids may hold a row each).
constexpr int profiles_limit = 2000;

// The helpers below build a menu as a flat list in which the third field is the depth: 0 for a
// title of the menu bar, 1 for a line in its popup, 2 for a line in a submenu. Nothing points from
// a popup to its lines, so an entry belongs to the nearest entry above it with a smaller depth.
// Moving a line in a list can therefore move it to another popup.
kit::Menu_Entry Popup(std::string text) { return kit::Menu_Entry{0, std::move(text), 0, false, {}, {}}; }
// The id is the command number the toolbars use too: 40014 is both the first line of the File
// popup and the first button of three toolbars. The accelerator stays empty for most lines; the
// main menu gives one to 40014 and 40122.
kit::Menu_Entry Item(int id, std::string text, std::string accelerator = {}) {
  return kit::Menu_Entry{id, std::move(text), 1, false, std::move(accelerator), {}};
}
// Id 0 and an empty text mark the line between groups. Its depth is 1, not 0, because at depth 0
// it would close the popup and leave the lines after it under a title without text.
kit::Menu_Entry Separator() { return kit::Menu_Entry{0, "", 1, false, {}, {}}; }
// This has the same id 0 and depth 1 as a separator, so the text is what tells the two apart and
// must not be empty. The lines that open from it have to follow at once, made with Sub_Item.
kit::Menu_Entry Sub_Popup(std::string text) { return kit::Menu_Entry{0, std::move(text), 1, false, {}, {}}; }
// Depth 2 makes sense only below a Sub_Popup. The next entry made with Item or Separator, at depth
// 1, ends the submenu.
kit::Menu_Entry Sub_Item(int id, std::string text) {
  return kit::Menu_Entry{id, std::move(text), 2, false, {}, {}};
}

// The generic graphs window's own menu.
std::vector<kit::Menu_Entry> Generic_Graphs_Menu_Entries() {
  // Read by depth, the list gives File with its lines, then 40195 and 40196 at depth 2 inside
  // "Export Graphics as...". The separator after them is back at depth 1, so Exit belongs to File
  // again and not to the submenu.
  return {Popup("File"),
          Item(40200, "Open ..."),
          Item(40203, "Close"),
          Item(40201, "Print"),
          Sub_Popup("Export Graphics as..."),
          Sub_Item(40195, "PostScript File (.ps)"),
          Sub_Item(40196, "Enhanced Windows Metafile (.emf)"),
          Separator(),
          Item(40205, "Exit"),
          Popup("Options"),
          Item(40206, "Preferences")};
}

// The list is built anew on each call, and Resources() calls it once and keeps the result. The
// last popup, "Toolbar buttons", gives menu entries to commands that the toolbars below also hold:
// 40104 and 40161 in the bars of the windows, the shifts and view moves in the navigation bar.
std::vector<kit::Menu_Entry> Main_Menu_Entries() {
  // Groups that would be submenus are written out with a prefix in the text, such as "Peak
  // detection: Enable". The five "<Empty>" lines of the File popup have the ids 40038 and then
  // 40067 to 40070, so a slot's id can't be had by adding the slot number to a base: 40039 is not
  // the second slot, and 40037 is already Delete in the Profiles popup.
  return {
      Popup("File"),
      Item(40014, "Open Pattern file (*.dat)", "Ctrl+O"),
      Item(40016, "Open Rietveld/Profile file (*.prf)"),
      Item(40015, "Open Buffer file (*.buf)"),
      Item(40157, "Open Raw Data file (ORX: MD70, MD20)"),
      Item(40212, "Open Numor File (KLX)"),
      Item(40211, "Open KLX Instrument + Numors"),
      Item(40210, "View Header Numor..."),
      Separator(),
      Item(40009, "Save Buffer file..."),
      // "Save Data as...": the kit's menus are one level deep.
      Item(40208, "Save Data as: Free Format File (.dat)"),
      Item(40209, "Save Data as: XY / XYS Data File (.xys)"),
      Item(40044, "Save Graphic into file..."),
      Item(40030, "Quick View PRF"),
      Item(40122, "Print...", "Ctrl+P"),
      Separator(),
      Item(40038, "1. <Empty>"),
      Item(40067, "2. <Empty>"),
      Item(40068, "3. <Empty>"),
      Item(40069, "4. <Empty>"),
      Item(40070, "5. <Empty>"),
      Separator(),
      Item(40019, "Reset"),
      Item(40005, "Exit"),
      Popup("Plot"),
      Item(40021, "Focus"),
      Item(40141, "Shift"),
      Item(40149, "Offset/Align"),
      Item(40124, "Scaling X"),
      Item(40115, "Scaling Y"),
      Item(40111, "View target at centre"),
      Separator(),
      Item(40027, "Graph 2D"),
      Item(40028, "Graph 3D"),
      Item(40031, "Graph 2D Contour"),
      Item(40125, "Graph 3D Surface"),
      Item(40022, "OpenGL 3D model"),
      Popup("Profiles"),
      Item(40023, "Show"),
      Item(40025, "Sorting"),
      Item(40037, "Delete"),
      Item(40102, "Copy profile"),
      Item(40026, "Normalize(Monitor)"),
      Item(40036, "Focus Profile"),
      Popup("Options"),
      Item(40110, "Select excluded regions"),
      Item(40151, "Insert excluded regions"),
      Item(40034, "Admin excluded regions"),
      Separator(),
      Item(40158, "Playing"),
      Item(40033, "Preferences..."),
      Popup("X space"),
      Item(40042, "2theta"),
      Item(40043, "Time (TOF)"),
      Item(40017, "d-space"),
      Item(40089, "Q-space"),
      Item(40081, "s-space"),
      Separator(),
      Item(40087, "Change wavelength"),
      Item(40088, "Change ddt1/dtt2"),
      Popup("Calculations"),
      Item(40100, "Summation"),
      Item(40123, "Average"),
      Item(40101, "Difference"),
      Item(40162, "Multiply Y / Shift X / Normalize"),
      Item(40163, "Apply Eff. Corr."),
      Item(40020, "Smoothing: Fourier filtering"),
      Item(40090, "Smoothing: Polynomial filtering"),
      Separator(),
      Item(40095, "Profile fitting: Enable"),
      Item(40099, "Profile fitting: Disabled"),
      Item(40194, "Profile fitting: Auto detection"),
      Item(40146, "Profile fitting: Clear all"),
      Item(40150, "Start/Repeat Refinement"),
      Item(40225, "Edit PIK-file"),
      Item(40224, "Load PIK/NEW file"),
      Separator(),
      Item(40096, "Peak detection: Enable"),
      Item(40097, "Peak detection: Disabled"),
      Item(40092, "Peak detection: Auto detection"),
      Item(40180, "Satellites detection"),
      Item(40147, "Peak detection: Clear all"),
      Item(40093, "Insert peak"),
      Item(40094, "Delete peak"),
      Item(40010, "Save peaks: Free Format"),
      Item(40098, "Save peaks: Dicvol Format"),
      Item(40160, "Save peaks: Ito Format"),
      Item(40177, "Save peaks: Wavefind Format"),
      Item(40191, "Save peaks: Treor Format"),
      Separator(),
      Item(40138, "Background: Enable"),
      Item(40139, "Background: Disabled"),
      Item(40159, "Background: Auto detection"),
      Item(40148, "Background: Clear all"),
      Item(40144, "Insert point"),
      Item(40145, "Delete point"),
      Item(40002, "Save background"),
      Popup("Tools"),
      Item(40154, "HKL Gen"),
      Item(40140, "Crystalographic Calc"),
      Separator(),
      Item(40220, "Spectral Lines: Enable"),
      Item(40221, "Spectral Lines: Disabled"),
      Item(40216, "K-alpha1"),
      Item(40217, "K-alpha2"),
      Item(40218, "K-beta"),
      Item(40219, "L-alpha1 (W)"),
      Item(40222, "Spectral Lines: Settings"),
      Popup("Generic Graphics"),
      Item(40179, "Spectrel Generic Graphics"),
      Popup("Ext. Applications"),
      Item(40128, "Open Cmd window"),
      Item(40132, "Explorer"),
      Item(40107, "Text editor"),
      Separator(),
      Item(40213, "Prepare a VDF file for Paircalc"),
      Item(40207, "Run Paircalc"),
      Item(40135, "Run Quandrel"),
      Item(40117, "Run Kadix"),
      Item(40129, "Run GValenz"),
      Item(40142, "Run Modalis"),
      Item(40134, "Run Mapdens"),
      Item(40108, "Run QD_Studio"),
      Separator(),
      Item(40188, "Run Dicvol"),
      Item(40192, "Run Ito"),
      Item(40178, "Run Wavefind"),
      Item(40193, "Run Treor"),
      Item(40197, "Run Runfetch"),
      Popup("Help"),
      Item(40076, "Spectrel-2006 news?"),
      Item(40082, "Quandrel user's guide (ASCII)"),
      Item(40121, "QDnews Text Editor"),
      Item(40084, "Quandrel Manual: HTML format"),
      Item(40085, "Quandrel Manual: PDF file"),
      Item(40156, "QDnews HTML"),
      Item(40086, "QD_Studio user's guide"),
      Separator(),
      Item(40130, "Spectrel-2006/Quandrel Web Site"),
      Item(40079, "Download Quandrel Suite"),
      Item(40080, "Download Spectrel-2006"),
      Separator(),
      Item(40018, "About"),
      Popup("Toolbar buttons"),
      Item(40105, "Shift all profiles graphically"),
      Item(40113, "Shift profile"),
      Item(40104, "Edit a PCR file"),
      Item(40161, "Run Quandrel sequential refinement"),
      // The navigation toolbar's view moves.
      Item(40133, "All left"),
      Item(40106, "Left"),
      Item(40109, "Right"),
      Item(40116, "All right"),
      Item(40118, "Go Up"),
      Item(40119, "Go Down"),
      Item(40136, "Contract graph"),
      Item(40137, "Expand graph"),
  };
}

// Maps a toolbar number to its commands from left to right, with 0 between groups of buttons. The
// map is a function static, built at the first call, so it can be used whatever the order in which
// other statics are set up, and references into it stay valid because it is const and never
// rebuilt.
const std::map<int, std::vector<int>>& Toolbars() {
  static const std::map<int, std::vector<int>> bars = [] {
    // These 24 entries end both the empty and the single bar, so a change here shows in both. The
    // multi bar spells out a similar run of its own with some other commands, 40153 where this has
    // 40112 and 40143 where this has 40140, and has to be changed separately.
    const std::vector<int> tail = {40104, 40117, 40129, 40134, 40142, 40135, 40016, 40108,
                                   40112, 40161, 40155, 0,     40188, 0,     40140, 40128,
                                   40132, 40107, 0,     40130, 0,     40019, 0,     40005};
    // The head ends with 0 so that a gap separates it from the first button of the tail. With 5
    // entries in front of the 24 shared ones the bar has 29.
    std::vector<int> empty = {40014, 40044, 0, 40122, 0};
    empty.insert(empty.end(), tail.begin(), tail.end());
    // The single bar puts the enable and disable pairs of profile fitting (40095, 40099), peak
    // detection (40096, 40097) and background (40138, 40139) between the file buttons and the
    // tail, and then the excluded regions (40110). Its 16 entries and the tail make 40.
    std::vector<int> single = {40014, 40044, 0, 40122, 0,     40095, 40099, 0,
                               40096, 40097, 0, 40138, 40139, 0,     40110, 0};
    single.insert(single.end(), tail.begin(), tail.end());
    // The multi bar has no fitting, peak or background buttons. In their place come the plot kinds
    // 40027, 40031, 40028, 40125 and 40022, in an order of its own that differs from the Plot
    // popup, where 40028 comes before 40031.
    std::vector<int> multi = {40014, 40044, 0,     40122, 0,     40027, 40031, 40028, 40125, 40022,
                              0,     40110, 0,     40104, 40117, 40129, 40134, 40142, 40135, 40016,
                              40108, 40153, 40161, 40155, 0,     40188, 0,     40143, 40128, 40132,
                              40107, 0,     40130, 0,     40019, 0,     40005};
    // The navigation bar doesn't take the tail. It holds the view moves, the two profile shifts
    // and Focus (40021), and is entered in the map under its own number, so it can be looked up
    // apart from the three bars above.
    std::vector<int> navigation = {40133, 40106, 40109, 40116, 0,     40118, 40119, 0,
                                   40136, 40137, 0,     40113, 40105, 0,     40021};
    // The four vectors are copied into the map. A toolbar left out here isn't reported anywhere:
    // Toolbar_Commands answers its number with an empty list.
    return std::map<int, std::vector<int>>{{Toolbar_Empty, empty},
                                           {Toolbar_Single, single},
                                           {Toolbar_Multi, multi},
                                           {Toolbar_Navigation, navigation}};
  }();
  return bars;
}

}  // namespace

// Builds the whole table of menus, toolbars, strings and dialogs at the first call and hands out
// the same const object from then on. The functions called while it is being built must not call
// Resources() themselves, since entering the initialisation of a function static again from within
// is undefined behaviour. Toolbar_Commands can be called here because it rests on a static of its
// own.
const kit::Resource_Table& Resources() {
  static const kit::Resource_Table table = [] {
    kit::Resource_Table t;
    // The resources are found by the number in their first field, so the order of the pushes in
    // this function matters little, while the order of entries inside a menu, toolbar or dialog is
    // part of its content.
    t.menus.push_back(kit::Menu_Resource{Main_Menu, Main_Menu_Entries()});
    // The kit shows the toolbar of the menu's number (the buttons of menu
    // commands): the empty window's.
    t.toolbars.push_back(kit::Toolbar_Resource{Main_Menu, Toolbar_Commands(Toolbar_Empty), {}});
    // The empty window's commands end up in the table twice, once under the menu's number just
    // above and once under Toolbar_Empty here. Both copies come from the same list, so they can't
    // drift apart.
    for (const int bar : {Toolbar_Empty, Toolbar_Single, Toolbar_Multi, Toolbar_Navigation})
      t.toolbars.push_back(kit::Toolbar_Resource{bar, Toolbar_Commands(bar), {}});
    // The child windows' bars and the tooltips of their buttons.
    t.menus.push_back(kit::Menu_Resource{Menu_Generic_Graphs, Generic_Graphs_Menu_Entries()});
    // This bar and the next are written out here and not kept in the map of Toolbars(), which has
    // entries for the four bars of the loop above. 40198, the reload button, is not in the generic
    // graphs menu, so this button is where that command appears.
    t.toolbars.push_back(
        kit::Toolbar_Resource{Toolbar_Generic_Graphs, {40200, 40203, 40198, 0, 40201, 0, 40205}, {}});
    // The quick view has no menu in this function, so its five commands are offered by this bar.
    // The ids aren't in running order: 40103 is the previous file and 40131 the next.
    t.toolbars.push_back(
        kit::Toolbar_Resource{Toolbar_Quick_View, {40127, 0, 40103, 40131, 0, 40126, 0, 40114}, {}});
    // A tooltip is a string resource with the number of its command. The list covers the five
    // commands of each of the two bars above, so a button added to one of them needs a pair here
    // as well. The braced list lives as long as the loop runs, and each text is stored in the
    // table under its id.
    for (const auto& [id, text] :
         std::initializer_list<std::pair<int, const char*>>{{40200, "Open a generic graphics file"},
                                                            {40198, "Reload Information for plots"},
                                                            {40203, "Close a generic graphics file"},
                                                            {40201, "Print the plot"},
                                                            {40205, "Exit from generic graphics mode"},
                                                            {40127, "Quick view: select the directory"},
                                                            {40103, "Quick view: previous file"},
                                                            {40131, "Quick view: next file"},
                                                            {40126, "Set PRF file to Main Window"},
                                                            {40114, "Close QuickView PRF window"}})
      t.strings.push_back(kit::String_Resource{id, text});
    // The window has neither of the ids 1 and 2 that many dialogs here use for OK and Cancel. Its
    // closing button is 1267, so code that waits for 2 would not see it.
    t.dialogs.push_back(kit::Dialog_Resource{
        Dialog_Clipboard,
        "Spectrel ClipBoard",
        0,
        0,
        {kit::Control_At(1264, kit::Control::Edit, ""), kit::Control_At(1266, kit::Control::Push, "Clear"),
         kit::Control_At(1267, kit::Control::Push, "Close")}});
    // Five of the formats have the running ids 1020 to 1024, but the metafile button is 1285. A
    // loop from 1020 over six buttons would miss it and ask for 1025, which this dialog doesn't
    // have.
    t.dialogs.push_back(
        kit::Dialog_Resource{Dialog_Export,
                             "Select Graphic Format File",
                             0,
                             0,
                             {kit::Control_At(1020, kit::Control::Radio, "PostScript (PS)"),
                              kit::Control_At(1021, kit::Control::Radio, "Scalable Vector Graphics (SVG)"),
                              kit::Control_At(1022, kit::Control::Radio, "BMP, PCX or PNG"),
                              kit::Control_At(1023, kit::Control::Radio, "Autocad (DXF)"),
                              kit::Control_At(1024, kit::Control::Radio, "Computer Graphics Metafile (CGM)"),
                              kit::Control_At(1285, kit::Control::Radio, "Windows Metafile (XMF, EMF)"),
                              kit::Control_At(1, kit::Control::Default_Push, "OK"),
                              kit::Control_At(2, kit::Control::Push, "Cancel")}});
    {
      // The labels run parallel to Data_Format_Buttons: entry k is the caption of button k, so the
      // two must be reordered together. The number in a caption is not the index. Entry 1 says
      // Inst. 3, entry 5 says Inst. 1, and entry 9 has no number at all.
      static const char* const labels[14] = {"Free Format (Inst. 0)",
                                             "Instrument format PWL (Inst. 3)",
                                             "NLS (Inst. 4)",
                                             "Instrument format LBL (Inst. 5)",
                                             "Instrument format PWK (Inst. 6)",
                                             "Old instrument format PWK (Inst. 1)",
                                             "DMC, HRPT PSI (Inst.8)",
                                             "SOCABIM (Inst. 9)",
                                             "XYSIGMA (Inst. 10)",
                                             "GSAS (CW)",
                                             "GSAS (TOF)  (Inst. 12)",
                                             "PANALYTICAL (Inst. 13)",
                                             "Variable Time (Inst. 11)",
                                             "ISIS (Inst. 14)"};
      // The controls are gathered in a vector because the radio buttons come from a loop. The two
      // closing buttons are pushed after it, which puts them at the end of the dialog's list.
      std::vector<kit::Control_Resource> controls;
      // The bound 14 is the length of the label array, and Data_Format_Buttons is read up to index
      // 13. A new format needs a label, a button id and a larger bound.
      for (int k = 0; k < 14; ++k)
        controls.push_back(kit::Control_At(Data_Format_Buttons[k], kit::Control::Radio, labels[k]));
      controls.push_back(kit::Control_At(1, kit::Control::Default_Push, "OK"));
      controls.push_back(kit::Control_At(2, kit::Control::Push, "Cancel"));
      t.dialogs.push_back(
          kit::Dialog_Resource{Dialog_Data_Format, "Format of the data file", 0, 0, controls});
    }
    // The question is put as two radio buttons and has no Cancel, so within the dialog OK is the
    // sole push button.
    t.dialogs.push_back(
        kit::Dialog_Resource{Dialog_Raw_Efficiency,
                             "Raw Data (Efficiency Correction)",
                             0,
                             0,
                             {kit::Control_At(1525, kit::Control::Radio, "Correct for Efficiency"),
                              kit::Control_At(1526, kit::Control::Radio, "DO NOT correct for Efficiency"),
                              kit::Control_At(1, kit::Control::Default_Push, "OK")}});
    // Captions that never change share the id 0, since no code has to find them; they are tied to
    // a field just by standing before it. The fields have ids of their own: 1674 and 1681 for the
    // range, 1685 for A and 1686 for B of the line A * X + B.
    t.dialogs.push_back(kit::Dialog_Resource{
        Dialog_Xys_Export,
        "Export Data as *.xys",
        0,
        0,
        {kit::Control_At(0, kit::Control::Label, "Xmin ="), kit::Control_At(1674, kit::Control::Real, ""),
         kit::Control_At(0, kit::Control::Label, "Xmax ="), kit::Control_At(1681, kit::Control::Real, ""),
         kit::Control_At(0, kit::Control::Label, "Subtract a linear background"),
         kit::Control_At(0, kit::Control::Label, "Backg=  A  *  X  +  B"),
         kit::Control_At(0, kit::Control::Label, "A ="), kit::Control_At(1685, kit::Control::Real, ""),
         kit::Control_At(0, kit::Control::Label, "B ="), kit::Control_At(1686, kit::Control::Real, ""),
         kit::Control_At(1, kit::Control::Default_Push, "OK"),
         kit::Control_At(2, kit::Control::Push, "Cancel")}});
    {
      // The grids hold a row a loaded profile.
      auto grid = [](int id, const char* second, const char* third) {
        // Both conversion dialogs get their grid from here and differ in its id and in the
        // headings of the two number columns. The file name is a Label column, as against the Real
        // columns beside it.
        kit::Control_Resource g = kit::Control_At(id, kit::Control::Grid, "");
        // A column has no id, so its place in this list is what identifies it: 0 is the file, 1
        // the second and 2 the third parameter. A column inserted in front would shift the meaning
        // of the others.
        g.columns = {kit::Column_Resource{kit::Control::Label, "File", 120, {}},
                     kit::Column_Resource{kit::Control::Real, second, 50, {}},
                     kit::Column_Resource{kit::Control::Real, third, 50, {}}};
        // The grid starts with 100 rows but may grow to 2000, the limit of the profile list, so
        // code filling it can't take the starting count as the number of profiles. All the profile
        // grids in this function use the same pair of values.
        g.rows = 100;
        g.max_rows = profiles_limit;
        return g;
      };
      // Below the grid 1305 stand one value field, 1327, and the button 1328. The same button id
      // serves "Set all" in the next dialog, so a handler must know which dialog is open before it
      // reads a field.
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Wavelengths,
          "Convert Xspace",
          0,
          0,
          {kit::Control_At(1008, kit::Control::Label, "Set wavelength"), grid(1305, "Lambda1", "Lambda2"),
           kit::Control_At(1327, kit::Control::Real, "0.0000"),
           kit::Control_At(1328, kit::Control::Push, "Set all"),
           kit::Control_At(1, kit::Control::Default_Push, "OK"),
           kit::Control_At(2, kit::Control::Push, "Cancel")}});
      // Here the grid is 1318 and each of its two number columns has a field of its own, 1306 for
      // dtt1 and 1307 for dtt2. The starting texts differ in decimals, two for dtt1 and four for
      // dtt2, as they do in the smaller dialog below.
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Dtt,
          "Convert Xspace from TOF",
          0,
          0,
          {grid(1318, "dtt1", "dtt2"), kit::Control_At(0, kit::Control::Label, "dtt1"),
           kit::Control_At(1306, kit::Control::Real, "0.00"), kit::Control_At(0, kit::Control::Label, "dtt2"),
           kit::Control_At(1307, kit::Control::Real, "0.0000"),
           kit::Control_At(1328, kit::Control::Push, "Set all"),
           kit::Control_At(1, kit::Control::Default_Push, "OK"),
           kit::Control_At(2, kit::Control::Push, "Cancel")}});
      // This and the next dialog ask for a single value or pair without a grid. Label 1315 has an
      // id and an empty text, so its wording can be set when the dialog is shown; the same id is
      // used in both.
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Set_Lambda,
          "Set lambda to...",
          0,
          0,
          {kit::Control_At(1315, kit::Control::Label, ""), kit::Control_At(0, kit::Control::Label, "Lambda"),
           kit::Control_At(1314, kit::Control::Real, "0.0000"),
           kit::Control_At(1, kit::Control::Default_Push, "OK"),
           kit::Control_At(2, kit::Control::Push, "Cancel")}});
      // The fields are 1316 and 1317, not the 1306 and 1307 of the dialog with the grid, though
      // the captions are the same.
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Set_Dtt,
          "Set dtt1/dtt2 to...",
          0,
          0,
          {kit::Control_At(1315, kit::Control::Label, ""), kit::Control_At(0, kit::Control::Label, "dtt1"),
           kit::Control_At(1316, kit::Control::Real, "0.00"), kit::Control_At(0, kit::Control::Label, "dtt2"),
           kit::Control_At(1317, kit::Control::Real, "0.0000"),
           kit::Control_At(1, kit::Control::Default_Push, "OK"),
           kit::Control_At(2, kit::Control::Push, "Cancel")}});
    }
    {
      // The choices for group and type are fixed and stored with the combo boxes. The position of
      // a text in the list is the choice, so a new entry is best added at the end if code compares
      // positions.
      kit::Control_Resource group = kit::Control_At(1642, kit::Control::Combo, "");
      group.options = {"Diffraction (DIF)", "Large Scale Structures (LSS)", "Time of Flight (TOF / HR)",
                       "Triple Axis (TAS)"};
      kit::Control_Resource type = kit::Control_At(1643, kit::Control::Combo, "");
      // Two types are offered whichever group is chosen, as far as the table goes. The box for the
      // name, 1644, has no options here and starts with an empty list.
      type.options = {"Powder Diffractometers", "Single-crystal Diffractometers"};
      // The two prepared boxes are placed after their captions, which is how a caption with id 0
      // is tied to its field.
      t.dialogs.push_back(
          kit::Dialog_Resource{Dialog_Klx_Instrument,
                               "KLX Instrument",
                               0,
                               0,
                               {kit::Control_At(0, kit::Control::Label, "Instrument Group:"), group,
                                kit::Control_At(0, kit::Control::Label, "Instrument Type:"), type,
                                kit::Control_At(0, kit::Control::Label, "Instrument Name:"),
                                kit::Control_At(1644, kit::Control::Combo, ""),
                                kit::Control_At(1, kit::Control::Default_Push, "OK"),
                                kit::Control_At(2, kit::Control::Push, "Cancel")}});
    }
    {
      using kit::Control;
      using kit::Control_At;
      // Like the name box of the dialog before, this one has no options in the table. Its id is
      // 1664, not 1644, although the caption is the same.
      kit::Control_Resource names = Control_At(1664, Control::Combo, "");
      // The bounds are set on a named control first, because the list of the dialog below takes
      // finished controls and has no place for low and high.
      kit::Control_Resource first = Control_At(1661, Control::Integer, "0");
      first.low = 0;
      // This is 2^31 - 1, the largest value of a signed 32-bit integer, so the upper bound takes
      // nothing away from what such a number can hold. The lower bound 0 keeps out negative ones.
      first.high = 2147483647;
      // The copy is made after the bounds were set and so has them too. The id must then be
      // changed, or both fields would answer to 1661.
      kit::Control_Resource last = first;
      last.id = 1662;
      // The number of numors in a block is a spin field from 0 to 9999 that starts at 0, so 0 is a
      // value the dialog can return.
      kit::Control_Resource block = Control_At(1671, Control::Spin, "0");
      block.low = 0;
      block.high = 9999;
      // Three choices are made with radio buttons, and their ids are scattered: 1663 and 1021 for
      // compression, 1669 and 1023 for the format, and 1673, 1682, 1683 and 1684 for how numors
      // are added. 1021 and 1023 also occur in other dialogs with other meanings, so a control id
      // is unique just within its dialog. The block size and the temperature interval each follow
      // a caption that names the way of adding they serve.
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Numors,
          "KLX 2-axes Diffractometer and Numors",
          0,
          0,
          {Control_At(0, Control::Label, "Instrument Name:"),
           names,
           Control_At(0, Control::Label, "Data Directory"),
           Control_At(1659, Control::Edit, ""),
           Control_At(1660, Control::Push, ".Browse..."),
           Control_At(0, Control::Label, "Initial Numor"),
           first,
           Control_At(0, Control::Label, "Final Numor"),
           last,
           Control_At(1663, Control::Radio, "Un-Compressed"),
           Control_At(1021, Control::Radio, "Compressed"),
           Control_At(1680, Control::Check, "Save only the Runfetch file"),
           Control_At(1001, Control::Group, "Items for running Runfetch for powder instruments"),
           Control_At(1667, Control::Check, "Save file to run Runfetch       File Name:"),
           Control_At(1670, Control::Edit, "runfetch.inp"),
           Control_At(0, Control::Label, "Directory for saving input file for Runfetch and data files"),
           Control_At(1679, Control::Edit, ""),
           Control_At(1678, Control::Default_Push, ".Browse.."),
           Control_At(0, Control::Label, "Monitor for normalization in Runfetch"),
           Control_At(1668, Control::Real, "10000.00"),
           Control_At(0, Control::Label, "Format of the data files"),
           Control_At(1669, Control::Radio, "X,Y, Sigma"),
           Control_At(1023, Control::Radio, "Inst=5 Format"),
           Control_At(1675, Control::Check, "Prepend a CodeFile to names     Codefile:"),
           Control_At(1676, Control::Edit, ""),
           Control_At(1677, Control::Check, "Append the Temperature (in 0.01K) to the name of the files"),
           Control_At(1673, Control::Radio, "Save each Numor independently"),
           Control_At(1682, Control::Radio, "Add blocks of N Numors"),
           Control_At(1683, Control::Radio, "Add Numors into a single file"),
           Control_At(1684, Control::Radio, "Adds Numors with temperatures within a range of +/- dT"),
           Control_At(0, Control::Label, "Number of numors in each block to be added:"),
           block,
           Control_At(0, Control::Label, "Temperature interval to add numors (in K)"),
           Control_At(1672, Control::Real, "0.500"),
           Control_At(1, Control::Push, "OK"),
           Control_At(2, Control::Push, "Cancel")}});
    }
    // The labels 1230 and 1231 are empty but have ids, unlike the line below them, so their text
    // can be put in when the dialog is shown.
    t.dialogs.push_back(kit::Dialog_Resource{
        Dialog_About,
        "About",
        0,
        0,
        {kit::Control_At(1230, kit::Control::Label, ""), kit::Control_At(1231, kit::Control::Label, ""),
         kit::Control_At(0, kit::Control::Label, "a Powder Diffraction graphic tool"),
         kit::Control_At(1, kit::Control::Default_Push, "OK")}});
    // The window consists of one progress bar and no button, so the table offers no way to close
    // it. The bar has the id 1221, which the playing dialog uses for its own.
    t.dialogs.push_back(kit::Dialog_Resource{Dialog_Qv_Progress,
                                             "Analizing directory for PRF files",
                                             0,
                                             0,
                                             {kit::Control_At(1221, kit::Control::Progress, "")}});
    {
      // The grid's id is a named constant because the code that reads the ticks needs it too,
      // while the ids of the buttons are written as numbers.
      kit::Control_Resource del = kit::Control_At(Delete_Grid, kit::Control::Grid, "");
      // The tick is in column 1 here, but in column 2 or 3 of other profile grids in this
      // function. Code that collects the ticked rows can't share one column number among the
      // dialogs.
      del.columns = {kit::Column_Resource{kit::Control::Label, "File", 120, {}},
                     kit::Column_Resource{kit::Control::Check, "Delete", 30, {}},
                     kit::Column_Resource{kit::Control::Label, "Type", 40, {}},
                     kit::Column_Resource{kit::Control::Label, "Scat. var.", 40, {}},
                     kit::Column_Resource{kit::Control::Label, "Title", 160, {}}};
      del.rows = 100;
      del.max_rows = profiles_limit;
      // "Select all" and "Deselect all" are 1409 and 1410 here. The other dialogs with these
      // buttons use 1332 and 1333, or 1043 and 1408 in the show dialog.
      t.dialogs.push_back(
          kit::Dialog_Resource{Dialog_Delete_Profiles,
                               "Delete profiles",
                               0,
                               0,
                               {kit::Control_At(0, kit::Control::Group, "Select profiles to delete"), del,
                                kit::Control_At(1, kit::Control::Default_Push, "OK"),
                                kit::Control_At(2, kit::Control::Push, "Cancel"),
                                kit::Control_At(1409, kit::Control::Push, "Select all"),
                                kit::Control_At(1410, kit::Control::Push, "Deselect all")}});
      // File and title are labels, while temperature and custom field are number columns, so the
      // values to sort by can be held in the grid itself.
      kit::Control_Resource sort = kit::Control_At(Sort_Grid, kit::Control::Grid, "");
      sort.columns = {kit::Column_Resource{kit::Control::Label, "File", 120, {}},
                      kit::Column_Resource{kit::Control::Label, "Title", 160, {}},
                      kit::Column_Resource{kit::Control::Real, "Temperature", 50, {}},
                      kit::Column_Resource{kit::Control::Real, "Custom field", 50, {}}};
      sort.rows = 100;
      sort.max_rows = profiles_limit;
      // The list has two sets of radio buttons, each behind its group caption: 1020 to 1023 for
      // the key and 1229 with 1291 for the order. Sorting has its own button, 1320, and the button
      // with id 1 reads "Return", so it should not be taken for an instruction to sort.
      t.dialogs.push_back(kit::Dialog_Resource{Dialog_Sort_Profiles,
                                               "Sorting profiles",
                                               0,
                                               0,
                                               {sort, kit::Control_At(0, kit::Control::Group, "Sorting by"),
                                                kit::Control_At(1020, kit::Control::Radio, "Filename"),
                                                kit::Control_At(1021, kit::Control::Radio, "Title"),
                                                kit::Control_At(1022, kit::Control::Radio, "Temperature"),
                                                kit::Control_At(1023, kit::Control::Radio, "Custom field"),
                                                kit::Control_At(0, kit::Control::Group, "Order"),
                                                kit::Control_At(1229, kit::Control::Radio, "Ascending"),
                                                kit::Control_At(1291, kit::Control::Radio, "Descending"),
                                                kit::Control_At(1320, kit::Control::Push, "Apply"),
                                                kit::Control_At(1, kit::Control::Default_Push, "Return")}});
    }
    {
      // Same pattern as the other profile grids, but with the tick in column 2. It chooses the
      // profiles that are to get the new region.
      kit::Control_Resource grid = kit::Control_At(Excluded_Grid, kit::Control::Grid, "");
      grid.columns = {kit::Column_Resource{kit::Control::Label, "File", 160, {}},
                      kit::Column_Resource{kit::Control::Label, "Type", 40, {}},
                      kit::Column_Resource{kit::Control::Check, "Add", 30, {}}};
      grid.rows = 100;
      grid.max_rows = profiles_limit;
      // The region is given once by two number fields, which start empty and not at 0, so an
      // untouched field can be told from an entered zero. "Select all" and "Deselect all" have the
      // ids 1332 and 1333 that several later dialogs share.
      t.dialogs.push_back(
          kit::Dialog_Resource{Dialog_Add_Excluded,
                               "Add exclude region",
                               0,
                               0,
                               {kit::Control_At(0, kit::Control::Label, "New excluded region:  from"),
                                kit::Control_At(Excluded_From, kit::Control::Real, ""),
                                kit::Control_At(0, kit::Control::Label, "to"),
                                kit::Control_At(Excluded_To, kit::Control::Real, ""),
                                kit::Control_At(0, kit::Control::Group, "Profiles"), grid,
                                kit::Control_At(1, kit::Control::Default_Push, "OK"),
                                kit::Control_At(2, kit::Control::Push, "Cancel"),
                                kit::Control_At(1332, kit::Control::Push, "Selec all"),
                                kit::Control_At(1333, kit::Control::Push, "Deselect all")}});
      // Existing regions are shown as a tree and not a grid, so there are no columns or row limits
      // to set. Insert, delete and delete all work beside it, and the button with id 1 just reads
      // "Return".
      t.dialogs.push_back(kit::Dialog_Resource{Dialog_Admin_Excluded,
                                               "Admin. Excluded Regions",
                                               0,
                                               0,
                                               {kit::Control_At(Excluded_Tree, kit::Control::Tree, ""),
                                                kit::Control_At(1, kit::Control::Default_Push, "Return"),
                                                kit::Control_At(1324, kit::Control::Push, "Insert"),
                                                kit::Control_At(1322, kit::Control::Push, "Delete"),
                                                kit::Control_At(1323, kit::Control::Push, "Delete all")}});
    }
    {
      using kit::Column_Resource;
      using kit::Control;
      using kit::Control_At;
      // The short names brought in by the using lines hold to the end of this block; code moved
      // out of it needs the kit:: prefix again.
      kit::Control_Resource sum = Control_At(Sum_Grid, Control::Grid, "");
      // The point count is an Integer column between the labels and the tick, which puts the tick
      // in column 3.
      sum.columns = {Column_Resource{Control::Label, "File", 160, {}},
                     Column_Resource{Control::Label, "Type", 40, {}},
                     Column_Resource{Control::Integer, "Points", 40, {}},
                     Column_Resource{Control::Check, "Select", 30, {}}};
      sum.rows = 100;
      sum.max_rows = profiles_limit;
      // One dialog covers both the summation and the average, as its title says. Label 1338 is
      // empty in the table but has an id, so a line of text can be set for the case at hand.
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Sum_Average,
          "Summation/Average of profiles",
          0,
          0,
          {Control_At(1338, Control::Label, ""), sum, Control_At(1, Control::Default_Push, "OK"),
           Control_At(2, Control::Push, "Cancel"), Control_At(1332, Control::Push, "Selec. All"),
           Control_At(1333, Control::Push, "Deselec. All")}});
      // Here two numbers per profile are edited in the grid, and the fields below it offer one
      // value for them: 1530 for the shift and 1531 for the multiplier.
      kit::Control_Resource mult = Control_At(Multiply_Grid, Control::Grid, "");
      // The tick is in column 1, in front of the numbers, so the shift is column 2 and the
      // multiplier column 3.
      mult.columns = {Column_Resource{Control::Label, "File", 160, {}},
                      Column_Resource{Control::Check, "Select", 30, {}},
                      Column_Resource{Control::Real, "X-Shift", 50, {}},
                      Column_Resource{Control::Real, "Y-Multiplier", 50, {}}};
      mult.rows = 100;
      mult.max_rows = profiles_limit;
      // The starting values 0.0000 for the shift and 1.0000 for the multiplier leave a pattern as
      // it is: x + 0 and y * 1. The buttons have the ids 1532 to 1534 and none has 1 or 2, so
      // Close is 1533 here and the usual test for Cancel doesn't apply.
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Multiply_Shift,
          "Multiply Y / Shift X",
          0,
          0,
          {Control_At(1008, Control::Label, "Multiply-Y / Shift-X patterns by user given values"), mult,
           Control_At(1530, Control::Real, "0.0000"), Control_At(1528, Control::Push, "Set X-Shift"),
           Control_At(1531, Control::Real, "1.0000"), Control_At(1529, Control::Push, "Set Y-Multiplier"),
           Control_At(1666, Control::Real, "0.0000"),
           Control_At(1665, Control::Push, "Set Y-Multipliers to normalize maxima to the given value"),
           Control_At(1332, Control::Push, "Selec. All"), Control_At(1333, Control::Push, "Deselec. All"),
           Control_At(1532, Control::Push, "Apply"), Control_At(1533, Control::Default_Push, "Close"),
           Control_At(1534, Control::Push, "Save Shifts/Mult")}});
      // The operands are picked from two lists, 1226 for A and 1227 for B, in place of a grid with
      // ticks. A tick would tell which profiles are meant but not which one is subtracted from the
      // other.
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Difference,
          "Difference of profiles",
          0,
          0,
          {Control_At(0, Control::Label, "Profile A"), Control_At(1226, Control::List, ""),
           Control_At(0, Control::Label, "Profile B"), Control_At(1227, Control::List, ""),
           Control_At(1, Control::Default_Push, "OK"), Control_At(2, Control::Push, "Cancel")}});
    }
    {
      using kit::Column_Resource;
      using kit::Control;
      using kit::Control_At;
      // Makes the dialogs that apply a few values to a choice of profiles. The fields are taken by
      // value because the function adds to them: the grid goes in front and the four buttons go
      // behind. For the offset dialog, five fields come in and 1 + 5 + 4 = 10 controls go out. The
      // table t is reached by reference, so the function must not outlive this lambda's run.
      const auto selection = [&](int dialog, const char* title, int grid,
                                 std::vector<kit::Control_Resource> fields) {
        kit::Control_Resource g = Control_At(grid, Control::Grid, "");
        // All three dialogs made here have the tick in column 2, so one routine can read their
        // choices if it is given the id of the grid.
        g.columns = {Column_Resource{Control::Label, "Filename", 160, {}},
                     Column_Resource{Control::Label, "Type", 40, {}},
                     Column_Resource{Control::Check, "Sel", 30, {}}};
        g.rows = 100;
        g.max_rows = profiles_limit;
        // The grid is inserted at the front and not pushed at the end, so that the caller's
        // captions and fields come after it in the list. The callers can then list just what is
        // special to them.
        fields.insert(fields.begin(), g);
        for (const auto& c :
             {Control_At(1, Control::Default_Push, "OK"), Control_At(2, Control::Push, "Cancel"),
              Control_At(1332, Control::Push, "Select all"), Control_At(1333, Control::Push, "Deselect all")})
          fields.push_back(c);
        t.dialogs.push_back(kit::Dialog_Resource{dialog, title, 0, 0, fields});
      };
      // The grid ids passed in are 1340, 1416 and 1412 for the three dialogs. Each dialog also has
      // a tick for working from the graph instead of typing, here 1343.
      selection(Dialog_Offset, "Offset/Align profiles", 1340,
                {Control_At(0, Control::Label, "Offset X"), Control_At(1341, Control::Real, "0.0"),
                 Control_At(0, Control::Label, "Offset Y"), Control_At(1342, Control::Real, "0.0"),
                 Control_At(1343, Control::Check, "Align manually from graphic")});
      // Three values describe the scaling: a point that stays fixed, a present X and the X it is
      // to become. They start empty, since no number would be a neutral choice for all three. The
      // last label tells the user of a limit, and the grid itself has nothing that enforces it.
      selection(Dialog_Scale_X, "Scaling X profiles", 1416,
                {Control_At(0, Control::Label, "X reference (fixe) :"), Control_At(1418, Control::Real, ""),
                 Control_At(0, Control::Label, "Present X value :"), Control_At(1419, Control::Real, ""),
                 Control_At(0, Control::Label, "New X value :"), Control_At(1420, Control::Real, ""),
                 Control_At(1417, Control::Check, "Scaling X manually from graphic"),
                 Control_At(0, Control::Label, "PRF type profiles can't be selected")});
      // The fields match those for X, but the ids are not in step with them: the tick is 1411,
      // before the grid's 1412, while for X it is 1417, after the grid's 1416. An offset between
      // the two sets can't be used.
      selection(Dialog_Scale_Y, "Scaling Y profiles", 1412,
                {Control_At(0, Control::Label, "Y reference (fixe) :"), Control_At(1413, Control::Real, ""),
                 Control_At(0, Control::Label, "Present Y value :"), Control_At(1414, Control::Real, ""),
                 Control_At(0, Control::Label, "New Y value :"), Control_At(1415, Control::Real, ""),
                 Control_At(1411, Control::Check, "Scaling Y manually from graphic"),
                 Control_At(0, Control::Label, "PRF type profiles can't be selected")});
      // Each caption is followed by two number fields, 1334 and 1335 for the new value and 1336
      // and 1337 for the last one. The profiles are not listed, so which ones are shifted is
      // settled outside this dialog.
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Shift,
          "Shift profiles",
          0,
          0,
          {Control_At(0, Control::Label, "New value"), Control_At(1334, Control::Real, ""),
           Control_At(1335, Control::Real, ""), Control_At(0, Control::Label, "Last value"),
           Control_At(1336, Control::Real, ""), Control_At(1337, Control::Real, ""),
           Control_At(1, Control::Default_Push, "OK"), Control_At(2, Control::Push, "Cancel")}});
      // The average is a Real field like the one to be entered, so nothing in the table makes it
      // read-only.
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Normalize,
          "Normalize Profiles (Same Monitor)",
          0,
          0,
          {Control_At(0, Control::Label, "Average Monitor:"), Control_At(1345, Control::Real, ""),
           Control_At(0, Control::Label, "Normalization Monitor:"), Control_At(1346, Control::Real, ""),
           Control_At(1, Control::Default_Push, "OK"), Control_At(2, Control::Push, "Cancel")}});
      // The X limits come first on the window but have the higher ids: 1716 and 1717 for X, 1714
      // and 1715 for Y. Reading the four in id order gives Y before X.
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Focus,
          "Focus",
          0,
          0,
          {Control_At(0, Control::Label, "Xmin ="), Control_At(1716, Control::Real, ""),
           Control_At(0, Control::Label, "Xmax ="), Control_At(1717, Control::Real, ""),
           Control_At(0, Control::Label, "Ymin"), Control_At(1714, Control::Real, ""),
           Control_At(0, Control::Label, "Ymax"), Control_At(1715, Control::Real, ""),
           Control_At(1, Control::Default_Push, "OK"), Control_At(2, Control::Push, "Cancel")}});
    }
    {
      using kit::Column_Resource;
      using kit::Control;
      using kit::Control_At;
      // This grid's id is a plain number, unlike the named ones of the grids above, so the code
      // that fills it has to use 1033 too.
      kit::Control_Resource show = Control_At(1033, Control::Grid, "");
      // The title comes after the tick, which is therefore column 2 and not the last one.
      show.columns = {Column_Resource{Control::Label, "Filename", 160, {}},
                      Column_Resource{Control::Label, "Type", 40, {}},
                      Column_Resource{Control::Check, "Show", 30, {}},
                      Column_Resource{Control::Label, "Title", 160, {}}};
      show.rows = 100;
      show.max_rows = profiles_limit;
      // The group caption has the id 1032, where other groups have 0, because it names the loaded
      // file and "none" is just its first text. Apply has id 1 and is a plain button, while Return
      // with id 2 is the default, so the default button leaves the dialog and doesn't apply the
      // ticks.
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Show,
          "GRAPH SHOW",
          0,
          0,
          {Control_At(1032, Control::Group, "File PRF loaded : <<< none >>> "),
           Control_At(1040, Control::Check, "Y calc."), Control_At(1042, Control::Check, "Y obs. - Y calc."),
           Control_At(1044, Control::Check, "Reflexions"), Control_At(1739, Control::Check, "Background"),
           show, Control_At(1, Control::Push, "Apply"), Control_At(2, Control::Default_Push, "Return"),
           Control_At(1043, Control::Push, "Select all"), Control_At(1408, Control::Push, "Deselect all")}});
      // The slider works in whole steps, and the captions at its ends show that a step is a tenth
      // of a file per second: 2 is 0.2 files/s and 100 is 10 files/s. The starting position 10
      // thus means 1 file per second.
      kit::Control_Resource speed = Control_At(1347, Control::Trackbar, "10");
      speed.low = 2, speed.high = 100;
      // The two captions for the speed stand before and after the slider in the list, so they must
      // stay around it. Labels 1315, 1352 and 1735 start empty and have ids for text set during
      // play.
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Play,
          "Playing control",
          0,
          0,
          {Control_At(1348, Control::Push, "Play"), Control_At(1350, Control::Push, "First"),
           Control_At(1349, Control::Push, "Stop"), Control_At(1351, Control::Push, "End"),
           Control_At(1354, Control::Push, "Next"), Control_At(1221, Control::Progress, ""),
           Control_At(0, Control::Label, "0.2 files/s"), speed, Control_At(0, Control::Label, "10 files/s"),
           Control_At(1353, Control::Check, "Auto repeat"), Control_At(1355, Control::Check, "Reverse"),
           Control_At(1734, Control::Check, "Keep"), Control_At(1315, Control::Label, ""),
           Control_At(1352, Control::Label, ""), Control_At(1735, Control::Label, ""),
           Control_At(2, Control::Push, "Cancel")}});
      // This grid is not a profile list. It has a single column of wavelengths, and its size
      // doesn't depend on what is loaded.
      kit::Control_Resource lines = Control_At(1713, Control::Grid, "");
      lines.columns = {Column_Resource{Control::Real, "Wavelength", 60, {}}};
      // With rows and max_rows both 4 the grid can't grow, so four is the number of wavelengths
      // whatever is picked in the box above it. That box, 1712, has no options in the table.
      lines.rows = 4;
      lines.max_rows = 4;
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Spectral,
          "Wavelengths for Spectral Lines",
          0,
          0,
          {Control_At(0, Control::Label, "Wavelength:"), Control_At(1712, Control::Combo, ""), lines,
           Control_At(1, Control::Default_Push, "OK"), Control_At(2, Control::Push, "Cancel")}});
    }
    {
      using kit::Control;
      using kit::Control_At;
      kit::Control_Resource tabs = Control_At(1075, Control::Tab, "");
      // The pages are the numbers of dialogs pushed further down in this block, and the order here
      // is the order of the tabs: Environment, Graphic 2D, Graphic 3D, Graphic 3D Surf, Profiles
      // Data, Profile PRF, QuickView PRF and Graph 2D contour. A page needs both its dialog and
      // its number in this list. The dialogs may be pushed later than the tab, since the table is
      // used when it is complete.
      tabs.pages = {118, 111, 112, 114, 116, 117, 113, 125};
      // The buttons belong to this frame, and the pages have none with id 1 or 2, so Apply and
      // Exit serve all pages together. Saving the global preferences and saving or loading local
      // ones are separate buttons.
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Preferences,
          "Preferences",
          0,
          0,
          {tabs, Control_At(1, Control::Default_Push, "Apply"), Control_At(2, Control::Push, "Exit"),
           Control_At(1076, Control::Push, "Save global preferences"),
           Control_At(1321, Control::Push, "Save local pref."),
           Control_At(1393, Control::Push, "Load local pref.")}});
      // This page matches the environment part of Plot_Preferences: nine text fields for its nine
      // strings and two ticks for its two flags.
      std::vector<kit::Control_Resource> environment = {
          Control_At(0, Control::Group, " Quandrel Suite context")};
      // Adds a caption and its field as a pair, so that no caption can lose its field. It writes
      // to the environment vector by reference, and the pushes between the calls fall into place
      // just because everything is done in the order of the page.
      const auto text = [&](int field, const char* label) {
        environment.push_back(Control_At(0, Control::Label, label));
        environment.push_back(Control_At(field, Control::Edit, ""));
      };
      text(1232, "Path Quandrel");
      // The button comes right after the field it fills. Its id isn't derived from the field's:
      // 1232 has 1237, while 1563 has 1564.
      environment.push_back(Control_At(1237, Control::Push, "Search..."));
      text(1563, "Quandrel exe");
      environment.push_back(Control_At(1564, Control::Push, "Select..."));
      environment.push_back(Control_At(1235, Control::Check, "Always save context"));
      environment.push_back(Control_At(0, Control::Group, " Program utilities"));
      text(1233, "Text editor");
      // The tick for the internal editor stands between the editor's field and its button, which
      // is why this program is written out and not left to the loop below.
      environment.push_back(Control_At(1236, Control::Check, "Use internal text editor"));
      environment.push_back(Control_At(1238, Control::Push, "Select..."));
      // The five programs with a plain field and button are given as tuples of field, button and
      // caption. The elements of such a braced list must all have one type, here two ints and a
      // text pointer, so an entry with a further value would not compile unless the others get one
      // too.
      for (const auto& [field, button, label] :
           {std::tuple{1234, 1239, "Web navigator"}, std::tuple{1387, 1388, "PDF reader"},
            std::tuple{1389, 1390, "CIF viewer"}, std::tuple{1391, 1392, "PS viewer"},
            std::tuple{1645, 1646, "Compression"}}) {
        text(field, label);
        environment.push_back(Control_At(button, Control::Push, "Select..."));
      }
      // The console prefix has no button to choose it, as it is a command to type and not a
      // program file.
      text(1576, "Prefix command for invoking console programs");
      t.dialogs.push_back(kit::Dialog_Resource{118, "Environment", 0, 0, environment});
      // The plot pages: swatches are labels painted in their colour.
      const auto swatch = [](int field) { return Control_At(field, Control::Label, "    "); };
      // The contour page lists the title and the kind of graph, then four plain colours, then the
      // settings for the custom fill. The type box 1281 has no options here.
      std::vector<kit::Control_Resource> contour = {
          Control_At(0, Control::Label, "Title for graph multi file 2D contour"),
          Control_At(1286, Control::Edit, ""), Control_At(0, Control::Label, "Type graph"),
          Control_At(1281, Control::Combo, ""), Control_At(0, Control::Group, "Plot 2D contour")};
      // k ties a caption to its two ids: the swatches are 1273 to 1276 and the buttons 1277 to
      // 1280. For "Minimun Z", k is 2, which gives 1275 and 1279. A fifth caption would need other
      // ids, because 1273 + 4 is already the first button and 1277 + 4 is the type box.
      int k = 0;
      for (const char* label : {"Background", "Foreground", "Minimun Z", "Maximum Z"}) {
        contour.push_back(Control_At(0, Control::Label, label));
        contour.push_back(swatch(1273 + k));
        contour.push_back(Control_At(1277 + k, Control::Push, "Change"));
        ++k;
      }
      contour.push_back(Control_At(0, Control::Group, "Type graph Fill Custom setting"));
      // The captions and the names in Plot_Preferences cross here. "Granularity" is the number of
      // bands, contour.bands, while "# Levels" below is the field contour.granularity.
      contour.push_back(Control_At(0, Control::Label, "Granularity"));
      contour.push_back(Control_At(1442, Control::Combo, ""));
      // The start value 30 and the bounds 3 and 50 are those that the preferences record gives for
      // its fill granularity, so the two places have to be changed together.
      kit::Control_Resource levels = Control_At(1484, Control::Spin, "30");
      levels.low = 3, levels.high = 50;
      contour.push_back(Control_At(0, Control::Label, "# Levels"));
      contour.push_back(levels);
      // One swatch and one button for each of the 20 custom colours in the record. The swatches
      // run from 1444 to 1463 and the buttons from 1464 to 1483, directly followed by the levels
      // field 1484, so there is no room for a 21st colour in this numbering.
      for (int i = 0; i < 20; ++i) {
        contour.push_back(swatch(1444 + i));
        contour.push_back(Control_At(1464 + i, Control::Push, "C"));
      }
      // The palette button stands after the loop because it concerns the row of colours as a
      // whole. Its id 1506 lies outside the runs used for the swatches and buttons.
      contour.push_back(Control_At(1506, Control::Push, "Palette A"));
      t.dialogs.push_back(kit::Dialog_Resource{125, "Graph 2D contour", 0, 0, contour});
      // This page has one colour, so swatch 1073 and button 1074 are written out and no loop is
      // needed. Its type box, 1223, starts without options.
      t.dialogs.push_back(kit::Dialog_Resource{
          112,
          "Graphic 3D",
          0,
          0,
          {Control_At(0, Control::Label, "Title for graph multi file 3D"),
           Control_At(1284, Control::Edit, ""), Control_At(0, Control::Group, "Plot 3D"),
           Control_At(0, Control::Label, "Background"), swatch(1073),
           Control_At(1074, Control::Push, "Change"), Control_At(0, Control::Label, "Type"),
           Control_At(1223, Control::Combo, "")}});
      // The surface page repeats the layout of the contour page, with a lattice colour in place of
      // the foreground and without a custom fill.
      std::vector<kit::Control_Resource> surface = {
          Control_At(0, Control::Label, "Title for graph multi file 3D surface"),
          Control_At(1287, Control::Edit, ""), Control_At(0, Control::Label, "Type graph"),
          Control_At(1222, Control::Combo, ""), Control_At(0, Control::Group, "Plot 3D Surface")};
      // The counter is left at 4 by the contour page and must start again at 0. Without this the
      // swatches would begin at 1065, which is the first button of this page.
      k = 0;
      // With k from 0 to 3 the swatches are 1061 to 1064 and the buttons 1065 to 1068. The next
      // ids, 1069 to 1072, belong to the quick view page, so this run can't be extended either.
      for (const char* label : {"Background", "Lattice", "Minimun Z", "Maximum Z"}) {
        surface.push_back(Control_At(0, Control::Label, label));
        surface.push_back(swatch(1061 + k));
        surface.push_back(Control_At(1065 + k, Control::Push, "Change"));
        ++k;
      }
      t.dialogs.push_back(kit::Dialog_Resource{114, "Graphic 3D Surf", 0, 0, surface});
      // The ids go by kind and not by colour: swatches 1069 and 1070, then buttons 1071 and 1072.
      // The button for a swatch is two above it.
      t.dialogs.push_back(kit::Dialog_Resource{
          113,
          "QuickView PRF",
          0,
          0,
          {Control_At(0, Control::Group, "Windowd QuickView PRF"),
           Control_At(0, Control::Label, "Background"), swatch(1069),
           Control_At(1071, Control::Push, "Change"), Control_At(0, Control::Label, "Foreground"),
           swatch(1070), Control_At(1072, Control::Push, "Change")}});
      // Makes a number field with its bounds and no starting text, so the value has to come from
      // the preferences when the page is filled. It is used for the text and marker sizes on this
      // and the next two pages.
      const auto spin = [](int field, int low, int high) {
        kit::Control_Resource c = Control_At(field, Control::Spin, "");
        c.low = low, c.high = high;
        return c;
      };
      // The boxes are made without entries. The texts of the option lists are kept by
      // Option_Texts, so the table doesn't hold a second copy of them.
      const auto combo = [](int field) { return Control_At(field, Control::Combo, ""); };
      // Graphic 2D: one row per text, its swatch and button, position (or
      // format), font, style and size.
      std::vector<kit::Control_Resource> graph2d = {
          Control_At(0, Control::Label, "Single"), Control_At(1301, Control::Edit, ""),
          Control_At(0, Control::Label, "Multi"), Control_At(1283, Control::Edit, ""),
          Control_At(0, Control::Group, "Frame Graph 2D")};
      // Swatches and buttons are listed in full as pairs, 1057 with 1059 and 1058 with 1060, so
      // the loop needs no arithmetic on ids.
      for (const auto& [label, sw, button] :
           {std::tuple{"Background", 1057, 1059}, std::tuple{"Foreground", 1058, 1060}}) {
        graph2d.push_back(Control_At(0, Control::Label, label));
        graph2d.push_back(swatch(sw));
        graph2d.push_back(Control_At(button, Control::Push, "Color"));
      }
      // One line of the table of texts. A swatch of 0 stands for a text without a colour of its
      // own, and position holds the number format box in the two scale rows. The last two values
      // are the bounds of the size field, not ids.
      struct Text_Row {
        const char* label;
        int swatch, button, position, font, style, size, low, high;
      };
      // The ids follow no pattern, for example swatch 1292 with button 1090 for "Label Y", so they
      // are looked up and not computed. The legend has 0 for swatch and button, in line with
      // Pref_Legend_Style, which has no colour. The sizes go from 10 to 60 for the title, 1 to 40
      // for the axis labels and 1 to 30 for the rest.
      const Text_Row text_rows[] = {{"Title", 1077, 1078, 1080, 1079, 1081, 1088, 10, 60},
                                    {"Label X", 1083, 1084, 1085, 1086, 1087, 1296, 1, 40},
                                    {"Label Y", 1292, 1090, 1091, 1092, 1093, 1298, 1, 40},
                                    {"Legend", 0, 0, 1302, 1303, 1295, 1297, 1, 30},
                                    {"Scale X", 1095, 1096, 1098, 1294, 1099, 1100, 1, 30},
                                    {"Scale Y", 1101, 1102, 1103, 1104, 1105, 1304, 1, 30}};
      for (const Text_Row& r : text_rows) {
        // A group caption is added in front of the first row of its group, and that row is
        // recognised by the id of its position box. If one of these ids changes in the table, the
        // test must change with it, or the caption is silently lost. The legend has no test of its
        // own and so comes under "Title and Axes Graph 2D".
        if (r.position == 1080) graph2d.push_back(Control_At(0, Control::Group, "Title graph 2D"));
        if (r.position == 1085) graph2d.push_back(Control_At(0, Control::Group, "Title and Axes Graph 2D"));
        if (r.position == 1098) graph2d.push_back(Control_At(0, Control::Group, "Scales Graph 2D"));
        graph2d.push_back(Control_At(0, Control::Label, r.label));
        // Without this test the legend would get a swatch and a "Color" button, both with id 0.
        // With it the row has five controls, where the others have seven.
        if (r.swatch) {
          graph2d.push_back(swatch(r.swatch));
          graph2d.push_back(Control_At(r.button, Control::Push, "Color"));
        }
        // The boxes are added in this order because the rows of the page are read as position or
        // format, font, style and then size. None of these ids is 0 in the table, so no test is
        // needed.
        for (const int f : {r.position, r.font, r.style}) graph2d.push_back(combo(f));
        graph2d.push_back(spin(r.size, r.low, r.high));
      }
      // The number 111 is the one the tab's page list uses, and it has to stay the same in both
      // places.
      t.dialogs.push_back(kit::Dialog_Resource{111, "Graphic 2D", 0, 0, graph2d});
      // Profiles Data: twelve rows of line and marker settings, and "All".
      std::vector<kit::Control_Resource> styles = {Control_At(0, Control::Group, "Line preferences"),
                                                   Control_At(0, Control::Group, "Marker preferences")};
      // The ids of the twelve rows come from Profile_Rows, so the page and the code that reads it
      // share one table. The row count is taken from there as well.
      for (std::size_t row = 0; row < Profile_Rows.size(); ++row) {
        const Profile_Row& r = Profile_Rows[row];
        // The table counts from 0 and the page from 1, so the row at index 0 has the caption "1".
        styles.push_back(Control_At(0, Control::Label, std::to_string(row + 1)));
        styles.push_back(swatch(r.line_swatch));
        styles.push_back(Control_At(r.line_button, Control::Push, "Color"));
        styles.push_back(combo(r.style));
        styles.push_back(combo(r.pitch));
        // The marker's colour has a swatch and a button of its own next to those of the line, as
        // in Pref_Profile_Style. The tick at the end of the row is separate from both.
        styles.push_back(swatch(r.marker_swatch));
        styles.push_back(Control_At(r.marker_button, Control::Push, "Color"));
        styles.push_back(combo(r.type));
        // The marker size is held to 1 to 30 here, the same bounds as on the PRF page.
        styles.push_back(spin(r.size, 1, 30));
        styles.push_back(Control_At(r.match, Control::Check, ""));
      }
      // The "All" row has a button in place of each swatch pair and one box each for line style,
      // pitch and marker type. It has no size field and no tick, so these can't be set for all
      // rows at once from here. The ids skip 1191.
      styles.push_back(Control_At(0, Control::Label, "All"));
      styles.push_back(Control_At(1188, Control::Push, "Same color"));
      styles.push_back(combo(1189));
      styles.push_back(combo(1190));
      styles.push_back(Control_At(1192, Control::Push, "Same color"));
      styles.push_back(combo(1193));
      t.dialogs.push_back(kit::Dialog_Resource{116, "Profiles Data", 0, 0, styles});
      // Profile PRF.
      std::vector<kit::Control_Resource> prf = {Control_At(0, Control::Group, "Yobs"),
                                                Control_At(1240, Control::Label, ""),
                                                Control_At(1241, Control::Label, "")};
      // Each tuple lists the ids in the order in which the row is shown. For "Ycalc" the style box
      // is 1243 and the pitch box 1242, so sorting the numbers would swap the two. All seven
      // values must be given for both curves, as the tuples need the same type.
      for (const auto& [label, sw, button, style, pitch, marker, size] :
           {std::tuple{"Ycalc", 1251, 1255, 1243, 1242, 1244, 1194},
            std::tuple{"Ydif", 1250, 1254, 1249, 1248, 1247, 1245}}) {
        prf.push_back(Control_At(0, Control::Label, label));
        prf.push_back(swatch(sw));
        prf.push_back(Control_At(button, Control::Push, "Color"));
        // Style, pitch and marker type are three boxes alike, and only their place after the
        // colour button tells the user which is which.
        for (const int f : {style, pitch, marker}) prf.push_back(combo(f));
        prf.push_back(spin(size, 1, 30));
      }
      prf.push_back(Control_At(0, Control::Label, "Reflexions"));
      prf.push_back(swatch(1252));
      prf.push_back(Control_At(1256, Control::Push, "Color"));
      // The reflections have one box, for the pitch, because the record keeps just a colour and a
      // pitch for them. Style, marker and size have no counterpart there.
      prf.push_back(combo(1253));
      prf.push_back(Control_At(1260, Control::Check, "Enable Live mode  Reflexions"));
      prf.push_back(Control_At(0, Control::Group, "Exclude regions preferences"));
      // The four ticks below and the colour match the flags for excluded regions and negative
      // values in the record. Their ids, 1394 to 1399, are not in the order of the page: the
      // swatch is 1399 and its button 1398.
      prf.push_back(Control_At(1394, Control::Check, "Show exclude regions"));
      prf.push_back(swatch(1399));
      prf.push_back(Control_At(1398, Control::Push, "Color"));
      // The tick for matching the foreground comes directly after the excluded regions' own
      // colour, since the two are alternatives for the same setting.
      prf.push_back(Control_At(1396, Control::Check, "Match color with foreground"));
      prf.push_back(Control_At(1395, Control::Check, "Ignore exclude region at sides"));
      prf.push_back(Control_At(0, Control::Group, "Axe Y"));
      // Hiding negative values is a matter of the Y axis and so stands behind a group caption of
      // its own, although its id lies among those of the excluded regions.
      prf.push_back(Control_At(1397, Control::Check, "Hide negative values"));
      t.dialogs.push_back(kit::Dialog_Resource{117, "Profile PRF", 0, 0, prf});
    }
    // The window's points are checked by the command (1 ... 250).
    kit::Control_Resource points = kit::Control_At(1282, kit::Control::Spin, "5");
    // The field lets through more than the command takes: 0 or 300 can be entered here and would
    // still be out of the range named above. The bounds can't replace the command's own check.
    points.low = 0, points.high = 1000;
    // The prepared points field follows label 1329, which starts empty, so its caption can be
    // worded when the dialog is shown. The radio buttons 1020 and 1021 choose the profiles, and
    // the two ticks are independent of them.
    t.dialogs.push_back(
        kit::Dialog_Resource{Dialog_Smoothing,
                             "Smoothing / filtering",
                             0,
                             0,
                             {kit::Control_At(1329, kit::Control::Label, ""), points,
                              kit::Control_At(0, kit::Control::Group, "Apply over"),
                              kit::Control_At(1020, kit::Control::Radio, "First profile"),
                              kit::Control_At(1021, kit::Control::Radio, "All profiles"),
                              kit::Control_At(1330, kit::Control::Check, "Create a new smoothed profile"),
                              kit::Control_At(1647, kit::Control::Check, "Efficiency file: Raw/Smoothed"),
                              kit::Control_At(1, kit::Control::Default_Push, "OK"),
                              kit::Control_At(2, kit::Control::Push, "Cancel")}});
    {
      using kit::Control;
      using kit::Control_At;
      // The two radio buttons choose the X variable, and the fields below serve one or the other:
      // the wavelength goes with 2theta, dtt1 and dtt2 go with time of flight. All three are in
      // the list whichever is chosen.
      t.dialogs.push_back(kit::Dialog_Resource{
          Dialog_Hkl_Parameters,
          "HKL Gen",
          0,
          0,
          {Control_At(0, Control::Label, "Sp. group"), Control_At(1424, Control::Edit, ""),
           Control_At(1020, Control::Radio, "2theta"), Control_At(1021, Control::Radio, "TOF"),
           Control_At(0, Control::Label, ": Wavelength"), Control_At(1421, Control::Real, ""),
           Control_At(0, Control::Label, ": dtt1"), Control_At(1422, Control::Real, ""),
           Control_At(0, Control::Label, ": dtt2"), Control_At(1435, Control::Real, ""),
           Control_At(1, Control::Default_Push, "OK"), Control_At(2, Control::Push, "Cancel")}});
      // The head of the tool window: two labels to be filled in, a button to change the settings,
      // and the captions "0%" and "Fine" for the sliders and ticks that follow.
      std::vector<kit::Control_Resource> tool = {
          Control_At(1439, Control::Label, ""), Control_At(1440, Control::Label, ""),
          Control_At(1441, Control::Push, "Change"), Control_At(1018, Control::Label, "0%"),
          Control_At(1219, Control::Label, "Fine")};
      // Six ids are needed for each cell parameter, and they don't run in step. "c" has the fine
      // tick 1510 and "alpha" 1509, so the numbers are listed and not counted up.
      for (const auto& [name, field, slider, fine, left, right] :
           {std::tuple{"a", 1423, 1426, 1507, 1513, 1524}, std::tuple{"b", 1425, 1428, 1508, 1514, 1523},
            std::tuple{"c", 1427, 1430, 1510, 1516, 1522}, std::tuple{"alpha", 1429, 1431, 1509, 1515, 1521},
            std::tuple{"beta", 1432, 1434, 1511, 1518, 1520},
            std::tuple{"gamma", 1433, 1436, 1512, 1517, 1519}}) {
        tool.push_back(Control_At(0, Control::Label, name));
        tool.push_back(Control_At(field, Control::Real, ""));
        // The end captions have ids, unlike ordinary captions, so their text can be changed. They
        // are added before and after the slider, which is why left and right are used apart
        // although they stand together in the tuple.
        tool.push_back(Control_At(left, Control::Label, "-40%"));
        kit::Control_Resource track = Control_At(slider, Control::Trackbar, "0");
        // The slider's whole steps agree with the captions as percent: -40 is "-40%", 40 is
        // "+40%", and it starts at 0 in the middle.
        track.low = -40, track.high = 40;
        tool.push_back(track);
        tool.push_back(Control_At(right, Control::Label, "+40%"));
        tool.push_back(Control_At(fine, Control::Check, ""));
      }
      // The window has no button with id 1. Start and stop are commands of their own, and Close
      // takes the id 2 that is Cancel elsewhere.
      for (const auto& [button, label] :
           {std::pair{1437, "Start HKL Gen"}, std::pair{1438, "Stop HKL Gen"}, std::pair{2, "Close"}})
        tool.push_back(Control_At(button, Control::Push, label));
      t.dialogs.push_back(kit::Dialog_Resource{Dialog_Hkl_Gen, "HKL Gen", 0, 0, tool});
      // The inputs of the indexing and propagation-vector programs.
      const auto labelled = [](std::vector<kit::Control_Resource>& d, int field, Control kind,
                               const char* label) {
        // A caption and its field are added together to the list passed in. Unlike the similar
        // helper of the environment page, this one holds no reference to a fixed list, so the four
        // dialogs below can share it; the kind of field is a parameter.
        d.push_back(Control_At(0, Control::Label, label));
        d.push_back(Control_At(field, kind, ""));
      };
      // The closing buttons are added by a call at the end of each dialog, after its last field,
      // so that they come last in the list.
      const auto ok_cancel = [](std::vector<kit::Control_Resource>& d) {
        d.push_back(Control_At(1, Control::Default_Push, "OK"));
        d.push_back(Control_At(2, Control::Push, "Cancel"));
      };
      std::vector<kit::Control_Resource> dicvol;
      labelled(dicvol, 1386, Control::Edit, "Title");
      kit::Control_Resource lines_used = Control_At(1384, Control::Spin, "");
      lines_used.low = 1, lines_used.high = 300;
      // The caption is pushed by hand because labelled makes its field itself and gives no way to
      // set bounds. The number of lines is held to 1 to 300.
      dicvol.push_back(Control_At(0, Control::Label, "# of lines used"));
      dicvol.push_back(lines_used);
      dicvol.push_back(Control_At(0, Control::Group, "Spacing Data:"));
      // The last two choices are shown in the reverse order of their ids: "d-spacing" is 1023 and
      // "Q specified" 1022. The pairs keep that straight, where a running count would swap them.
      for (const auto& [f, label] : {std::pair{1020, "Theta Bragg"}, std::pair{1021, "2-theta angle"},
                                     std::pair{1023, "d-spacing"}, std::pair{1022, "Q specified"}})
        dicvol.push_back(Control_At(f, Control::Radio, label));
      dicvol.push_back(Control_At(0, Control::Group, "Tested Crystal Symmetry:"));
      // The six ticks take the ids 1360 to 1365 in the order of the captions. A seventh would get
      // 1366, the id of the first number field below.
      int box = 1360;
      for (const char* label :
           {"Cubic", "Tetragonal", "Hexagonal", "Orthorhombic", "Monoclinic", "Triclinic"})
        dicvol.push_back(Control_At(box++, Control::Check, label));
      // The thirteen fields count from 1366 to 1378, so the place of a caption decides its id:
      // "Wavelength" is the eighth and gets 1373. A caption put in between would shift the ids of
      // those after it, and one added at the end would get 1379, which the next field has.
      int real = 1366;
      for (const char* label :
           {": Amax (A)", ": Bmax (A)", ": Cmax (A)", ": BEmin (o)", ": BEmax (o)", ": VOLmin (A3)",
            ": VOLmax (A3)", ": Wavelength (A)", ": Mol. weight (g)", ": Density (g/cm3)", ": Density error",
            ": Data absolute error (EPS)", ": Lower figure of merit (FOM)"})
        labelled(dicvol, real++, Control::Real, label);
      // This is an Integer field without bounds set here, since the caption's own example includes
      // a negative number, -3.
      labelled(dicvol, 1379, Control::Integer, ": # Max. impurity lines (eg. 3 or -3)");
      dicvol.push_back(Control_At(1380, Control::Check, "A priori search of zero shift"));
      dicvol.push_back(Control_At(1381, Control::Check, "Zero shift refinement"));
      dicvol.push_back(Control_At(1593, Control::Check, "DicVOL06 option"));
      ok_cancel(dicvol);
      t.dialogs.push_back(kit::Dialog_Resource{Dialog_Dicvol, "Input parameters for DICVOL", 0, 0, dicvol});
      std::vector<kit::Control_Resource> ito;
      // The three fields need no bounds or options, so the whole dialog can be made with the two
      // helpers. The ids 1594, 1598 and 1602 are not consecutive.
      labelled(ito, 1594, Control::Edit, "Title");
      labelled(ito, 1598, Control::Real, "Wavelength (A):");
      labelled(ito, 1602, Control::Real, "zero shift:");
      ok_cancel(ito);
      t.dialogs.push_back(kit::Dialog_Resource{Dialog_Ito, "Input parameters for ITO", 0, 0, ito});
      std::vector<kit::Control_Resource> treor;
      labelled(treor, 1603, Control::Edit, "Title");
      // These radio buttons have their own ids, 1604 to 1606, and not the 1020 to 1023 of the
      // dialog for DICVOL, though they ask a similar question. The sign in the captions is written
      // as an escape, which keeps this source in plain ASCII.
      for (const auto& [f, label] :
           {std::pair{1604, "Theta Bragg (\u00ba)"}, std::pair{1605, "2Theta angle (\u00ba)"},
            std::pair{1606, "d- spacing (A)"}})
        treor.push_back(Control_At(f, Control::Radio, label));
      // The ids leave out 1610 and 1612, so each caption is paired with its number. All five are
      // Real fields and start empty.
      for (const auto& [f, label] :
           {std::pair{1607, "Cell edge max (A):"}, std::pair{1608, "Vol_max (A**3):"},
            std::pair{1609, "Beta_max (\u00ba):"}, std::pair{1611, "Wavelength (A):"},
            std::pair{1613, "F.O.M.:"}})
        labelled(treor, f, Control::Real, label);
      ok_cancel(treor);
      t.dialogs.push_back(kit::Dialog_Resource{Dialog_Treor, "Input paramaters for TREOR", 0, 0, treor});
      std::vector<kit::Control_Resource> wavefind;
      // All seven are plain text fields, including those for numbers, because a field such as the
      // K range takes several values in one line. Splitting and checking them is left to the code
      // that reads the dialog.
      for (const auto& [f, label] :
           {std::pair{1565, "Title"}, std::pair{1566, "Lattice Type"}, std::pair{1567, "Cell Parameters"},
            std::pair{1568, "Tolerance (TOF/2theta)"}, std::pair{1569, "K range (kxmin,kxmax, ...)"},
            std::pair{1570, "Number of Points (Na* Nb* Nc*)"},
            std::pair{1575, "Wavelength (CW) / Dtt1(TOF)"}})
        labelled(wavefind, f, Control::Edit, label);
      // The three buttons from 1571 to 1573 are one choice of how much is written. The tick 1574
      // after them is independent of it.
      wavefind.push_back(Control_At(1571, Control::Radio, "Short Output"));
      wavefind.push_back(Control_At(1572, Control::Radio, "Long Output"));
      wavefind.push_back(Control_At(1573, Control::Radio, "No output of intermediate calculations"));
      wavefind.push_back(Control_At(1574, Control::Check, "Search only special k-vectors"));
      ok_cancel(wavefind);
      t.dialogs.push_back(
          kit::Dialog_Resource{Dialog_Wavefind, "Input parameters for WAVEFIND", 0, 0, wavefind});
    }
    // These three receive the table while it can still be changed. They must be called before the
    // return, because the finished table is const and is not built again.
    Add_Peak_Dialogs(t);
    Add_Launch_Dialogs(t);
    Add_Graphs_Dialogs(t);
    return t;
  }();
  return table;
}

// Returns a reference into the static map, so the caller may keep it. Resources() copies the list
// into its table. The bars of the generic graphs and quick view windows are written directly into
// that table and are not looked up here.
const std::vector<int>& Toolbar_Commands(int toolbar) {
  // An unknown number must still yield a reference to a vector that exists. A temporary would be
  // gone on return, and the map can't make an entry with [] because it is const, so one empty
  // static list serves all such calls.
  static const std::vector<int> none;
  const auto it = Toolbars().find(toolbar);
  return it == Toolbars().end() ? none : it->second;
}

}  // namespace plotter::engine
