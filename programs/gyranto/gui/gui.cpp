// Gyranto's dialogs over the kit.
#include "gyranto/gui/gui.hpp"

#include <cstdio>

#include "calculators/text/text.hpp"
#include "gyranto/model/model.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/windows.hpp"
#include "vdl/common/text.hpp"

namespace gyranto::gui {

namespace {

namespace gm = gyranto::model;
namespace ct = calculators::text;
using kit::Control;
using kit::Control_At;

std::string Trim(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Trailing); }

std::string Field_Text(int field) {
  std::string text;
  kit::WDialogGetString(field, text);
  return text;
}

// Each message of the last command in an error box; true when there was
// none.
bool Show_Errors() {
  const bool none = gm::Errors.empty();
  for (const auto& m : gm::Errors) kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1, m, "Error Message");
  gm::Errors.clear();
  return none;
}

void Show_Output() { kit::WDialogPutString(Field_Output, ct::Shown_Text()); }

// The listing in the field and, when the file is open, in the file.
void Show_And_Write() {
  Show_Output();
  gm::Write_Output();
}

void Show_General_Information() {
  const auto& g = gm::Current_Group;
  kit::WDialogPutInteger(Field_Number, g.Shubnikov_Number);
  kit::WDialogPutString(Field_BNS, Trim(g.BNS_Symbol));
  kit::WDialogPutString(Field_OG, Trim(g.OG_Symbol));
  kit::WDialogPutString(Field_System, Trim(g.Crystal_System));
  kit::WDialogPutString(Field_Lattice, Trim(g.Lattice_Type));
  kit::WDialogPutInteger(Field_Multiplicity, g.Multip);
  kit::WDialogPutString(Field_Centre, Trim(g.Centrosymmetry));
}

void Go() {
  const std::string text = Field_Text(Field_Group);
  gm::Build_Group(text, Field_Text(Field_Setting));
  Show_Errors();
  if (Trim(text).empty()) return;
  Show_General_Information();
  Show_And_Write();
}

void Metrics() {
  std::string setting = Field_Text(Field_Setting);
  const bool blank = Trim(setting).empty();
  const bool listed = gm::Cell_Metrics(Field_Text(Field_Axes), Field_Text(Field_Angles), setting);
  if (listed && blank) kit::WDialogPutString(Field_Setting, setting);
  Show_Errors();
  if (listed) Show_And_Write();
}

void Full_Info() {
  int number = 0;
  kit::WDialogGetInteger(Field_Number, number);
  kit::WClearError();
  bool og = false;
  kit::WDialogGetCheckBox(Check_Full_OG, og);
  if (gm::Full_Info(number, og, Field_Text(Field_Setting)))
    Show_And_Write();
  else
    Show_Errors();
}

// Dialog 103, loaded afresh each time; either button lists the system and
// type chosen.
void List_Groups() {
  kit::WDialogLoad(Dialog_Selection);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  int system = 1, type = 1;
  kit::WDialogGetRadioButton(Radio_Systems[0], system);
  kit::WDialogGetRadioButton(Radio_Types[0], type);
  kit::WDialogUnload(Dialog_Selection);
  kit::WDialogSelect(Dialog_Main);
  gm::List_Groups_Of_System(system == 0 ? 1 : system, type == 0 ? 1 : type);
  Show_Output();
}

void Family(bool og) {
  const std::string text = Field_Text(Field_Group);
  if (Trim(text).empty()) {
    gm::Errors.push_back("The symbol of a Crystallographic Space Group must be given!");
    Show_Errors();
    return;
  }
  gm::List_Family_Groups(text, og);
  // The OG family goes to the file too; the BNS family only to the field.
  if (og)
    Show_And_Write();
  else
    Show_Output();
}

// False when the program is to end.
bool Mag_Dialog_Handler(int button) {
  switch (button) {
    case Button_Full_Info: Full_Info(); break;
    case Button_List: List_Groups(); break;
    case Button_Operators:
      gm::List_Group_Operators();
      Show_And_Write();
      break;
    case Button_BNS_Family: Family(false); break;
    case Button_Go: Go(); break;
    case Button_OG_Family: Family(true); break;
    case Button_Orbit:
      if (gm::List_Magnetic_Orbit(Field_Text(Field_Atom)))
        Show_And_Write();
      else
        Show_Errors();
      break;
    case Button_Metrics: Metrics(); break;
    case Button_Exit: return false;
    default: break;
  }
  return true;
}

// A dialog of the resources, and a control placed on it.
kit::Dialog_Resource Dialog(int id, std::string caption, int width, int height) {
  kit::Dialog_Resource d;
  d.id = id;
  d.caption = std::move(caption);
  d.width = width;
  d.height = height;
  return d;
}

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
  at(Field_Setting, Control::Edit, std::string(gm::Standard_Setting), 402, 8, 170, 14);
  at(1010, Control::Group, "General Information", 6, 28, 200, 330);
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
  at(Field_Atom, Control::Edit, "Enter coordinates & moments in this field as 6 real numbers", 336, 104, 226,
     14);
  at(1033, Control::Group, "Output Information", 212, 128, 362, 210);
  at(Field_Output, Control::Edit, "", 218, 142, 350, 190);
  d.controls.back().multi_line = true;
  at(Button_Exit, Control::Push, "Exit", 524, 342, 50, 14);
  return d;
}

kit::Dialog_Resource Selection_Dialog() {
  kit::Dialog_Resource d = Dialog(Dialog_Selection, "Selection of Magnetic Groups", 250, 170);
  const Placer at{d};
  at(1030, Control::Group, "Crystal System", 6, 6, 100, 136);
  for (int i = 0; i < 7; ++i)
    at(Radio_Systems[i], Control::Radio, std::string(gm::System_Names[i]), 12, 20 + 17 * i, 90, 12);
  at(1040, Control::Group, "Type", 112, 6, 132, 136);
  const char* types[5] = {"All", "Type 1 (Colorless)", "Type 2 (Paramagnetic)", "Type 3 (Black and White 1)",
                          "Type 4 (Black and White 2)"};
  for (int i = 0; i < 5; ++i) at(Radio_Types[i], Control::Radio, types[i], 118, 20 + 17 * i, 122, 12);
  at(Button_OK, Control::Default_Push, "OK", 130, 148, 50, 14);
  at(Button_Cancel, Control::Push, "Cancel", 190, 148, 50, 14);
  return d;
}

}  // namespace

const kit::Resource_Table& Gyranto_Resources() {
  static const kit::Resource_Table table = [] {
    kit::Resource_Table t;
    t.dialogs.push_back(Main_Dialog());
    t.dialogs.push_back(Selection_Dialog());
    return t;
  }();
  return table;
}

void Set_Platform_Word() {
  Platform_Word = kit::IOsSystemName().rfind("WIN", 0) == 0 ? "WIND" : "UNIX";
  Path_Separator = kit::IOsPathSeparator();
}

Options Parse_Arguments(const std::vector<std::string>& args) {
  Options o;
  for (const std::string& a : args) kit::qt::Take_View_Option(a, o.script, o.grab, o.scripted);
  return o;
}

int Run_Session() {
  Set_Platform_Word();
  gm::Reset();
  kit::Use_Resources(&Gyranto_Resources());
  kit::WDialogUnload(Dialog_Selection);
  kit::WDialogUnload(Dialog_Main);
  kit::WindowOpen("Gyranto", 1000, 680);
  kit::WDialogLoad(Dialog_Main);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (int f : {Field_Number, Field_BNS, Field_OG, Field_To_Standard, Field_System, Field_Point_Group,
                Field_Lattice, Field_Multiplicity, Field_Centre, Field_Output})
    kit::WDialogFieldState(f, kit::Field_Read_Only);
  if (!gm::Load_Database()) {
    Show_Errors();
    return 1;
  }
  for (;;) {
    const kit::Message msg = kit::WMessage();
    bool ticked = false;
    kit::WDialogGetCheckBox(Check_File, ticked);
    gm::See_File_Box(ticked);
    Show_Errors();
    if (msg.type == kit::Close_Request) break;
    if (msg.type == kit::Push_Button && !Mag_Dialog_Handler(msg.value1)) break;
  }
  gm::Close_Output_File();
  return 0;
}

int Run(const Options& options) {
  if (std::string error; !kit::qt::Start_View(options.script, options.scripted, error)) {
    std::fprintf(stderr, "gyranto: %s\n", error.c_str());
    return 2;
  }
  const int status = Run_Session();
  kit::qt::Stop_View(options.scripted);
  return status;
}

}  // namespace gyranto::gui
