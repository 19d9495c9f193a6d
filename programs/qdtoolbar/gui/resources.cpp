// The toolbar's menu, button bar, strings and dialogs.
#include <tuple>

#include "qdtoolbar/gui/gui.hpp"

namespace qdtoolbar::gui {

const std::vector<File_Type_Item>& File_Type_Items() {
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
  static const std::vector<int> commands = {
      40006, 40007, 40102, 40109, 40118, 40067, 40069, 40120, 40132, 40123, 40124, 40125, 40115, 40103,
      40119, 40104, 40053, 40133, 40108, 40107, 40111, 40105, 40101, 40110, 40113, 40116, 40011, 40122};
  return commands;
}

namespace {

kit::Menu_Entry Item(int id, std::string text) { return {id, std::move(text), 1, false, "", ""}; }
kit::Menu_Entry Popup(int id, std::string text) { return {id, std::move(text), 0, false, "", ""}; }

kit::Resource_Table Make_Table() {
  kit::Resource_Table t;
  std::vector<kit::Menu_Entry> m = {Popup(1, "&File"),
                                    Item(Cmd_Working_Directory, "Select Working Directory..."),
                                    Item(Cmd_Search_Files, "Search Input Files"),
                                    Item(Cmd_Clear_Job, "Remove current selected file from TB"), Item(0, "")};
  for (const File_Type_Item& f : File_Type_Items()) m.push_back(Item(f.command, f.caption));
  m.push_back(Item(0, ""));
  m.push_back(Item(Cmd_Exit, "&Exit"));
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
  m.push_back(Popup(Popup_Tools, "External Programs"));
  for (int id : {40117, 40112, 40114}) m.push_back(Item(id, "---- Not Defined ----"));
  m.push_back(Popup(3, "Options"));
  m.push_back(Item(Cmd_Settings, "Settings"));
  m.push_back(Item(40071, "QD Dimensions"));
  m.push_back(Item(40070, "Run a Script"));
  m.push_back(Item(Cmd_Edit_Results, "Edit Results"));
  m.push_back(Popup(4, "&Help"));
  m.push_back(Item(40013, "Check for Updates"));
  m.push_back(Item(Cmd_About, "About"));
  t.menus.push_back({Main_Menu, m});
  t.toolbars.push_back(
      {Main_Toolbar,
       {40005, 40003, 0, 40006, 40007, 40102, 40109, 40118, 0, 40103, 40119, 40104, 40053, 40120, 40108,
        40111, 40107, 0, 40105, 40101, 40110, 40113, 40133, 0, 40116, 40117, 40112, 40114, 0,     40013},
       {}});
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
  std::vector<kit::Control_Resource> about = {kit::Control_At(2001, kit::Control::Label, "Version"),
                                              kit::Control_At(About_Version, kit::Control::Label, ""),
                                              kit::Control_At(About_Date, kit::Control::Label, ""),
                                              kit::Control_At(1, kit::Control::Default_Push, "OK")};
  t.dialogs.push_back(kit::Dialog_Resource{About_Dialog, "About qdtoolbar", 0, 0, about});
  const char* const meanings[4] = {"Maximum number of data points per pattern",
                                   "Maximum number of reflections", "Maximum number of free parameters",
                                   "Maximum number of reflections contributing to a point"};
  std::vector<kit::Control_Resource> dims;
  for (int k = 0; k < 4; ++k) {
    dims.push_back(kit::Control_At(1007 + k, kit::Control::Label, meanings[k]));
    kit::Control_Resource spin = kit::Control_At(Dims_First_Field + k, kit::Control::Spin, "");
    spin.low = 1;
    spin.high = 99999999;
    dims.push_back(spin);
  }
  dims.push_back(
      kit::Control_At(1013, kit::Control::Label, "Fractional size of the windows reserved for wqd2k"));
  dims.push_back(kit::Control_At(Dims_Factor, kit::Control::Real, ""));
  dims.push_back(kit::Control_At(1, kit::Control::Default_Push, "OK"));
  dims.push_back(kit::Control_At(2, kit::Control::Push, "Cancel"));
  t.dialogs.push_back(
      kit::Dialog_Resource{Dims_Dialog, "Setting the dimensions of Quandrel Arrays", 0, 0, dims});
  return t;
}

}  // namespace

const kit::Resource_Table& Resources() {
  static const kit::Resource_Table table = Make_Table();
  return table;
}

}  // namespace qdtoolbar::gui
