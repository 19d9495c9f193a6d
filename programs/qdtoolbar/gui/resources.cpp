// The toolbar's menu, button bar, strings and dialogs.
#include <string>
#include <tuple>
#include <vector>

#include "qdtoolbar/gui/gui.hpp"

namespace qdtoolbar::gui {

// Builds the fixed data from which the kit makes the toolbar's window: one menu, one button bar,
// the texts keyed by command and four dialogs. Make_Table assembles it on the first call of
// Resources, taking the File menu's types from File_Type_Items, and later calls return the same
// constant table. Command ids tie the parts together: a menu item, its button and its text share
// one number, which is also what the window is handed when either is chosen. Both lists and the
// table are local statics, so they are ready whenever first asked for, and references to them stay
// valid until the program ends.
const std::vector<File_Type_Item>& File_Type_Items() {
  // The order here is the order in the File menu. A filter is a description and its globs, each
  // part closed by a bar, and may hold several globs, while the pattern is a single one: QST
  // offers both *.qst and *.vdf but has the pattern *.qst.
  static const std::vector<File_Type_Item> items = {
      {40035, "VDF (General Input Files)", "General Input File|*.vdf|", "*.vdf"},
      {40126, "DIC (DicVol Input Files)", "DicVOL input Files|*.dic|", "*.dic"},
      {40048, "LMNR (laminar files)", "laminar input File|*.lmnr|", "*.lmnr"},
      {40051, "QST (QD_Studio Files)", "QD_Studio File|*.qst;*.vdf|", "*.qst"},
      {40031, "INP (Fourier Input Files)", "Input Fourier File|*.inp|", "*.inp"},
      {40018, "PCR (Quandrel Input Control Files)", "Input Control File|*.pcr|", "*.pcr"},
      {40037, "RED ( Input Redux Files)", "Input Redux File|*.red|", "*.red"},
      {40065, "SAT (Input file for Wavefind)", "Input file for Wavefind|*.sat|", "*.sat"},
      {40033, "SMB (Input Modalis Files)", "Input Modalis File|*.smb|", "*.smb"},
      {40019, "DAT (Input Data Files)", "Input Data File|*.dat|", "*.dat"},
      {40027, "INT (Integrated Intensity Files)", "Integrated Intensity File|*.int|", "*.int"},
      {40021, "SHP (Numerical Profile Files)", "Numerical Profile File|*.shp|", "*.shp"},
      {40059, "XY, XYS (XY or XYS files, Instr=10)", "XY/XYS File|*.xy; *.xys|", "*.xys"},
      {40029, "ATM (Atom List Files)", "Atom List File|*.atm|", "*.atm"},
      {40017, "BAC (Background Files)", "Background File|*.bac|", "*.bac"},
      {40032, "BSR (Output Modalis Information)", "Output Modalis File|*.bsr|", "*.bsr"},
      {40036, "BVS ( Bond Valence Information Files)", "Bond Valence Information File|*.bvs|", "*.bvs"},
      {40030, "DIS (Geometric Calculations Files)", "Geometric Calculations File|*.dis|", "*.dis"},
      {40023, "MIC (Microstructural Information Files)", "Microestructural Information File|*.mic|", "*.mic"},
      {40024, "OUT (General Output Information)", "Output General File|*.out|", "*.out"},
      {40056, "PKS (Peaks from Fourier Maps)", "Peaks from Fourier Maps|*.pks|", "*.pks"},
      {40052, "PRF (Profile Refinement Files)", "Profile Refinement File|*.prf|", "*.prf"},
      {40066, "SUP (Output File of Wavefind)", "Wavefind Output File|*.kup|", "*.sup"},
      {40026, "SUB (Profile Output Files)", "Profile Output File|*.sub|", "*.sub"},
      {40028, "SYM (Symmetry Output Files)", "Symmetry Output File|*.sym|", "*.sym"},
      {40034, "CIF (Crystallographic Information Files)", "Crystallographic Information File|*.cif|",
       "*.cif"},
      {40135, "mCIF (Magnetic CIF)", "Magnetic Crystallographic Information File|*.mcif|", "*.mcif"},
      {40022, "COR (Intensity Correction Files)", "Intensity Correction File|*.cor|", "*.cor"},
      {40020, "IRF  (Instrumental Resolution Files)", "Instrumental Resolution File|*.irf|", "*.irf"},
      {40025, "SUM (Summary Information Files)", "Summary Information File|*.sum|", "*.sum"},
      {40131, "TPCR (Info to be pasted in PCR files)", "Info to be Pasted in PCR Files|*.tpcr|", "*.tpcr"},
      {40039, "COL (Reflections Files)", "Reflection File|*.col|", "*.col"},
      {40042, "FOU ( Structure Factors Files)", "Structure Factors File|*.fou|", "*.fou"},
      {40041, "FSQ ( Reflections Data Files)", "Reflections Data File|*.fsq|", "*.fsq"},
      {40038, "HKL ( General Reflections Files)", "General Reflections File|*.hkl|", "*.hkl"},
      {40057, "MRG (Merged reflection Files)", "Merged reflection File|*.mrg|", "*.mrg"},
      {40040, "REJ (Rejected Reflections Files )", "Rejected Reflections File|*.rej|", "*.rej"},
  };
  return items;
}

const std::vector<int>& Launch_Commands() {
  // These are the ids of the Programs menu without the editor (40003), which has a command of its
  // own, and without the three outside tools. The list is kept by hand apart from the menu in
  // Make_Table, so a program added there has to be added here as well. The order differs slightly
  // from the menu's, so the two can't be matched by position.
  static const std::vector<int> commands = {
      40006, 40007, 40102, 40109, 40118, 40067, 40069, 40120, 40132, 40123, 40124, 40125, 40115, 40103,
      40119, 40104, 40053, 40133, 40108, 40107, 40111, 40105, 40101, 40110, 40113, 40116, 40011, 40122};
  return commands;
}

namespace {

// The menu is a flat list in which the third value is the depth, so an entry belongs to the
// closest earlier one of lesser depth. Items made here have depth 1, directly under a title of the
// menu bar. Id 0 with an empty text makes a separator.
kit::Menu_Entry Item(int id, std::string text) { return {id, std::move(text), 1, false, "", ""}; }
// Depth 0 starts a new title on the menu bar and ends the one before it, so its items must be
// pushed right after it.
kit::Menu_Entry Popup(int id, std::string text) { return {id, std::move(text), 0, false, "", ""}; }

// Fills the table from top to bottom: the menu first, in display order, then the button bar, the
// texts and the dialogs. Control ids need to differ only within one dialog; 1007, for instance, is
// a label both in the script dialog and in the dimensions dialog. Ids 1 and 2 are OK and Cancel
// wherever they occur.
kit::Resource_Table Make_Table() {
  kit::Resource_Table t;
  std::vector<kit::Menu_Entry> m = {Popup(1, "&File"),
                                    Item(Cmd_Working_Directory, "Select Working Directory..."),
                                    Item(Cmd_Search_Files, "Search Input Files"),
                                    Item(Cmd_Clear_Job, "Remove current selected file from TB"), Item(0, "")};
  for (const File_Type_Item& f : File_Type_Items()) m.push_back(Item(f.command, f.caption));
  m.push_back(Item(0, ""));
  m.push_back(Item(Cmd_Exit, "&Exit"));
  // The pairs with id 0 pass through Item like the rest and come out as separators. A caption here
  // is what shows while the program is found; Update_Availability replaces it when it is not.
  const std::vector<std::pair<int, const char*>> programs = {{40003, "Editor"},
                                                             {40011, "Open a terminal"},
                                                             {40122, "Explorer/File Manager"},
                                                             {0, ""},
                                                             {40006, "Redux"},
                                                             {40007, "Absentia"},
                                                             {40102, "Dicvol"},
                                                             {40109, "Treor-90"},
                                                             {40118, "Wavefind"},
                                                             {40067, "Tessaro (K.V.)"},
                                                             {40069, "Tessarocon"},
                                                             {40120, "Thermion"},
                                                             {40132, "Importa"},
                                                             {40123, "mImporta"},
                                                             {40124, "Rigidize"},
                                                             {40125, "Sigilor"},
                                                             {40115, "Open Volscope"},
                                                             {0, ""},
                                                             {40103, "Kadix"},
                                                             {40119, "Kadix 2.0"},
                                                             {40104, "Quandrel"},
                                                             {40053, "laminar"},
                                                             {40133, "Nanopair"},
                                                             {40108, "Spectrel"},
                                                             {40111, "Spectrel-2006"},
                                                             {40107, "QDStudio"},
                                                             {0, ""},
                                                             {40105, "Mapdens"},
                                                             {40101, "Valenz"},
                                                             {40110, "Modalis"},
                                                             {40113, "Tessaro"},
                                                             {40116, "VESTA"}};
  m.push_back(Popup(2, "Programs"));
  for (const auto& [id, text] : programs) m.push_back(Item(id, text));
  // This title has a named id, unlike the plain 1 to 4 of the other titles. Its three items start
  // with a placeholder caption, and the same three ids stand near the end of the button bar.
  m.push_back(Popup(Popup_Tools, "External Programs"));
  for (int id : {40117, 40112, 40114}) m.push_back(Item(id, "---- Not Defined ----"));
  m.push_back(Popup(3, "Options"));
  m.push_back(Item(Cmd_Settings, "Settings"));
  // The numbers 40071 here and 40070 below are Cmd_Dimensions and Cmd_Run_Script of the header, so
  // a change there must be made here too.
  m.push_back(Item(40071, "QD Dimensions"));
  m.push_back(Item(40070, "Run a Script"));
  m.push_back(Item(Cmd_Edit_Results, "Edit Results"));
  m.push_back(Popup(4, "&Help"));
  // Item and Popup fix the depth at 1 and 0; the manuals go down to 3, so this takes the depth
  // from the caller. It holds m by reference and adds to the same list.
  const auto at = [&m](int depth, int id, std::string text) {
    m.push_back({id, std::move(text), depth, false, "", ""});
  };
  // An id of 0 with a caption is a heading for a submenu, not a command: the deeper entries that
  // follow hang under it.
  at(1, 0, "Manuals");
  // A program can appear in several of these lists under the same caption, and the id alone tells
  // its documents apart: Modalis is 40074 as a help file, 40077 as a PDF and 40079 as a text.
  const std::vector<std::pair<int, const char*>> help_files = {
      {40074, "Modalis"},  {40046, "Valenz"}, {40047, "Redux"},  {40083, "Absentia"},
      {40086, "Dicvol06"}, {40092, "Kadix"},  {40062, "Densyn"}, {40090, "QDStudio"}};
  const std::vector<std::pair<int, const char*>> pdf_files = {
      {40077, "Modalis"},      {40080, "Valenz"},
      {40075, "Redux"},        {40084, "Absentia"},
      {40087, "Dicvol06"},     {40093, "Kadix"},
      {40064, "laminar"},      {40089, "Densyn"},
      {40098, "Quandrel"},     {40049, "Quandrel Flipping Ratios"},
      {40099, "Quandrel TOF"}, {40121, "Thermion"},
      {40008, "Nanopair"},     {40137, "PDF Refinements (Math)"},
      {40091, "QDStudio"},     {40095, "Spectrel"}};
  const std::vector<std::pair<int, const char*>> text_files = {
      {40079, "Modalis"},  {40081, "Valenz"},  {40082, "Redux"},    {40085, "Absentia"},
      {40088, "Dicvol06"}, {40054, "Ito15"},   {40094, "Wavefind"}, {40058, "Orbilat"},
      {40015, "Replicon"}, {40073, "Treor90"}, {40096, "Spectrel"}};
  const std::vector<std::pair<int, const char*>> news = {
      {40061, "Quandrel"}, {40097, "Spectrel"}, {40100, "Tessaro"}};
  // The groups point at the lists above instead of copying them, which holds because those lists
  // live until the end of this function.
  const std::vector<std::pair<const char*, const std::vector<std::pair<int, const char*>>*>> groups = {
      {"Help Files", &help_files}, {"PDF Files", &pdf_files}, {"Text Files", &text_files}};
  // For the first group this adds "Help Files" at depth 2, then Modalis with id 40074 at depth 3,
  // and so on; the next caption at depth 2 ends the group.
  for (const auto& [caption, items] : groups) {
    at(2, 0, caption);
    for (const auto& [id, text] : *items) at(3, id, text);
  }
  at(2, 0, "");
  at(2, 0, "News...");
  for (const auto& [id, text] : news) at(3, id, text);
  at(2, 0, "");
  // These are at depth 2 but carry real ids, so they are commands directly under Manuals, after
  // the News submenu.
  at(2, 40050, "Kadix Manual (HTML)");
  at(2, 40072, "Tessaro (HTML)");
  at(2, 40106, "Tessaro (HTML, Web)");
  at(2, 40060, "Local Quandrel News (HTML)");
  at(2, 40068, "Local Spectrel News (HTML)");
  // Back at depth 1, this ends Manuals; the entries from here on belong to Help itself.
  m.push_back(Item(0, ""));
  m.push_back(Item(40016, "Quandrel News (Web)"));
  m.push_back(Item(Cmd_Check_Updates, "Check for Updates"));
  m.push_back(Item(0, ""));
  m.push_back(Item(Cmd_About, "About"));
  // The list is copied into the table here, so an entry pushed to m after this line would not
  // reach the menu.
  t.menus.push_back({Main_Menu, m});
  // A 0 leaves a gap between groups of buttons. The other numbers are menu commands, so a button
  // and its menu item lead to the same action.
  t.toolbars.push_back(
      {Main_Toolbar,
       {40005, 40003, 0, 40006, 40007, 40102, 40109, 40118, 0, 40103, 40119, 40104, 40053, 40120, 40108,
        40111, 40107, 0, 40105, 40101, 40110, 40113, 40133, 0, 40116, 40117, 40112, 40114, 0,     40013},
       {}});
  // These are the tooltips of the buttons, looked up by command, and they differ from the button's
  // own text: 40006 is "Redux" on the button and "Run Redux" in the tooltip. The three outside
  // tools have no entry.
  t.strings = {{40005, "Search Input Files"},
               {40003, "Run Editor"},
               {40006, "Run Redux"},
               {40007, "Run Absentia"},
               {40102, "Run DICVOL"},
               {40109, "Run TREOR-90"},
               {40118, "Run  wavefind"},
               {40103, "Run Kadix"},
               {40119, "Kadix 2.0"},
               {40104, "Run Quandrel"},
               {40053, "Run Laminar"},
               {40120, "Run Thermion"},
               {40108, "Run  Spectrel"},
               {40111, "Run Spectrel-2006"},
               {40107, "Run QDStudio"},
               {40105, "Run Mapdens"},
               {40101, "Run Valenz"},
               {40110, "Run Modalis"},
               {40113, "Run Crystallographic Calculator"},
               {40133, "Run the program Nanopair"},
               {40116, "Run VESTA"},
               {40013, "Connect to the Quandrel Web"}};
  // The version and date labels start empty and have named ids so that their text can be set when
  // the dialog is shown.
  std::vector<kit::Control_Resource> about = {kit::Control_At(2001, kit::Control::Label, "Version"),
                                              kit::Control_At(About_Version, kit::Control::Label, ""),
                                              kit::Control_At(About_Date, kit::Control::Label, ""),
                                              kit::Control_At(1, kit::Control::Default_Push, "OK")};
  t.dialogs.push_back(kit::Dialog_Resource{About_Dialog, "About qdtoolbar", 0, 0, about});
  std::vector<kit::Control_Resource> script = {
      kit::Control_At(1007, kit::Control::Label, "Name of the Program/Script:"),
      kit::Control_At(Script_Name, kit::Control::Edit, ""),
      kit::Control_At(Script_Browse, kit::Control::Push, "Browse"),
      kit::Control_At(1, kit::Control::Default_Push, "OK"), kit::Control_At(2, kit::Control::Push, "Cancel")};
  t.dialogs.push_back(
      kit::Dialog_Resource{Script_Dialog, "Running a Script File or a Program", 0, 0, script});
  // The order is fixed by the ids: meaning k labels the field Dims_First_Field + k, so moving a
  // line here would put a wrong name beside a value.
  const char* const meanings[4] = {"Maximum number of data points per pattern",
                                   "Maximum number of reflections", "Maximum number of free parameters",
                                   "Maximum number of reflections contributing to a point"};
  std::vector<kit::Control_Resource> dims;
  // The labels get ids 1007 to 1010 and the fields 1048 to 1051. Dims_Factor is 1052, so a fifth
  // field would collide with it unless the ids are moved.
  for (int k = 0; k < 4; ++k) {
    dims.push_back(kit::Control_At(1007 + k, kit::Control::Label, meanings[k]));
    kit::Control_Resource spin = kit::Control_At(Dims_First_Field + k, kit::Control::Spin, "");
    // The limits must be set before the push, which copies the control. The range starts at 1,
    // leaving out zero and negative sizes, and its upper end still fits a 32-bit int.
    spin.low = 1;
    spin.high = 99999999;
    dims.push_back(spin);
  }
  dims.push_back(
      kit::Control_At(1013, kit::Control::Label, "Fractional size of the windows reserved for wqd2k"));
  // A fraction needs a real field, so this one is made apart from the whole-number spins, and no
  // limits are set for it here.
  dims.push_back(kit::Control_At(Dims_Factor, kit::Control::Real, ""));
  dims.push_back(kit::Control_At(1, kit::Control::Default_Push, "OK"));
  dims.push_back(kit::Control_At(2, kit::Control::Push, "Cancel"));
  t.dialogs.push_back(
      kit::Dialog_Resource{Dims_Dialog, "Setting the dimensions of Quandrel Arrays", 0, 0, dims});
  using K = kit::Control;
  // The dialog is one flat list, with each Group heading placed ahead of the controls it is for.
  std::vector<kit::Control_Resource> set = {
      kit::Control_At(
          2101, K::Group,
          "Quandrel Suite Programs: control the automatic run of a program after running Quandrel"),
      kit::Control_At(Set_Densyn, K::Check, "Run automatically Fourier"),
      kit::Control_At(Set_Plotter2006, K::Check, "Run automatically Spectrel-2006"),
      kit::Control_At(Set_Plotter, K::Check, "Run automatically Spectrel"),
      kit::Control_At(Set_Viewer, K::Check, "Run automatically QD_Studio"),
      kit::Control_At(Set_Vesta, K::Check, "Run automatically VESTA"),
      kit::Control_At(Set_Console, K::Check, "Run Quandrel Console (qd2k) intead of wqd2k"),
      kit::Control_At(2102, K::Group, "General Programs")};
  // Each row holds the ids of the label, the path field and the Browse button, then the caption.
  // The three ids have the same type, so the compiler will not notice two of them swapped.
  const std::vector<std::tuple<int, int, int, const char*>> general = {
      {2111, Set_Editor, Browse_Editor, "Editor:"},
      {2112, Set_Browser, Browse_Browser, "Browser:"},
      {2113, Set_Pdf, Browse_Pdf, "PDF Viewer:"},
      {2114, Set_Ps, Browse_Ps, "PS Viewer:"},
      {2115, Set_Vesta_Path, Browse_Vesta, "VESTA"}};
  for (const auto& [label, field, browse, text] : general) {
    set.push_back(kit::Control_At(label, K::Label, text));
    set.push_back(kit::Control_At(field, K::Edit, ""));
    set.push_back(kit::Control_At(browse, K::Push, "Browse"));
  }
  set.push_back(kit::Control_At(2103, K::Group, "External Programs"));
  // Each tool needs two labels, so their ids advance by two: the second tool (k = 1) gets 2123 and
  // 2124, the caption "Program 2:", the fields 1020 and 1023 and the button 1035. The field ids
  // are unevenly spaced, hence the arrays in the header. The last label is 2126, below the 2131
  // used further down.
  for (int k = 0; k < 3; ++k) {
    set.push_back(kit::Control_At(2121 + 2 * k, K::Label, "Program " + std::to_string(k + 1) + ":"));
    set.push_back(kit::Control_At(Set_Tool_Path[k], K::Edit, ""));
    set.push_back(kit::Control_At(Browse_Tool[k], K::Push, "Browse"));
    set.push_back(kit::Control_At(2122 + 2 * k, K::Label, "Label Program:"));
    set.push_back(kit::Control_At(Set_Tool_Label[k], K::Edit, ""));
  }
  set.push_back(kit::Control_At(Set_On_Top, K::Check, "Toolbar always on TOP"));
  set.push_back(kit::Control_At(2131, K::Label, "Prefix for console programs"));
  set.push_back(kit::Control_At(Set_Prefix, K::Edit, ""));
  set.push_back(kit::Control_At(1, K::Default_Push, "OK"));
  set.push_back(kit::Control_At(2, K::Push, "Cancel"));
  // Saving has its own id, apart from OK, so the two can be told apart; OK remains the default
  // button.
  set.push_back(kit::Control_At(Set_Save, K::Push, "Save settings"));
  t.dialogs.push_back(
      kit::Dialog_Resource{Settings_Dialog, "Settings for Quandrel Suite Toolbar", 0, 0, set});
  return t;
}

}  // namespace

const kit::Resource_Table& Resources() {
  // The table is constant once built, so captions and states that change while the program runs
  // are not kept in it. Its address stays the same, so the kit can be given a pointer to it.
  static const kit::Resource_Table table = Make_Table();
  return table;
}

}  // namespace qdtoolbar::gui
