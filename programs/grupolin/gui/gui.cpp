// Grupolin's dialog over the kit.
#include "grupolin/gui/gui.hpp"

#include <algorithm>
#include <cstdio>

#include "calculators/text/text.hpp"
#include "grupolin/model/model.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/windows.hpp"
#include "vdl/common/text.hpp"

namespace grupolin::gui {

namespace {

namespace gm = grupolin::model;
namespace ct = calculators::text;
using kit::Control;
using kit::Control_At;

std::string Trim(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Both); }

void Show_Messages() {
  for (const auto& m : gm::Messages)
    kit::WMessageBox(kit::Buttons_OK, m.kind == gm::Box::Error ? kit::Icon_Stop : kit::Icon_Information, 1,
                     m.text, m.kind == gm::Box::Error ? "Error Message" : "Information Message");
  gm::Messages.clear();
}

void Show_Output() { kit::WDialogPutString(Field_Output, ct::Shown_Text()); }

int Option() {
  int which = 0;
  kit::WDialogGetRadioButton(Option_Full, which);
  return which;
}

void Show_Space_Group() {
  const auto& g = gm::Current_Space_Group;
  kit::WDialogPutInteger(Field_Number, g.Group_Number);
  kit::WDialogPutString(Field_HM, Trim(g.HM_Symbol));
  kit::WDialogPutString(Field_Hall, Trim(g.Hall_Symbol));
  kit::WDialogPutString(Field_General, Trim(g.Generalized_Hall_Symbol));
  kit::WDialogPutString(Field_System, Trim(g.Crystal_System));
  kit::WDialogPutString(Field_Laue, Trim(g.Laue_Class));
  kit::WDialogPutString(Field_Point_Group, Trim(g.Point_Group));
  kit::WDialogPutString(Field_Lattice, Trim(g.Lattice_Letter));
  kit::WDialogPutInteger(Field_Reduced, g.Num_Reduced_Ops);
  kit::WDialogPutInteger(Field_Multiplicity, g.General_Multiplicity);
  kit::WDialogPutString(Field_Centre, Trim(g.Centrosymmetry_Text));
  const int n = std::min<int>(gm::Operator_Count(Option()), static_cast<int>(g.Operator_Texts.size()));
  kit::WGridRows(Grid_Operators, std::max(n, 6));
  for (int i = 1; i <= std::max(n, 6); ++i) {
    char label[16];
    std::snprintf(label, sizeof label, "%3d", i);
    kit::WGridLabelRow(Grid_Operators, i, i <= n ? label : "");
    kit::WGridPutCellString(Grid_Operators, 1, i,
                            i <= n ? Trim(g.Operator_Texts[static_cast<std::size_t>(i - 1)]) : "");
    kit::WGridStateCell(Grid_Operators, 1, i, i <= n ? 1 : 2);
  }
  gm::Show_Setting_Text();
  Show_Output();
}

void Setting_Then_Show() {
  std::string setting;
  kit::WDialogGetString(Field_Setting, setting);
  if (Trim(setting).empty()) {
    setting = "a,b,c;0,0,0";
    kit::WDialogPutString(Field_Setting, setting);
  }
  gm::Apply_Setting(setting);
  Show_Messages();
  Show_Space_Group();
}

void Metrics() {
  std::string axes, angles, setting;
  kit::WDialogGetString(Field_Axes, axes);
  kit::WDialogGetString(Field_Angles, angles);
  kit::WDialogGetString(Field_Setting, setting);
  const bool blank = Trim(setting).empty();
  gm::Messages.clear();
  const bool listed = gm::Cell_Metrics(axes, angles, setting);
  if (listed && blank) kit::WDialogPutString(Field_Setting, setting);
  Show_Messages();
  if (listed) Show_Output();
}

void Handle_Button(int button) {
  std::string text;
  switch (button) {
    case Button_Go:
      kit::WDialogGetString(Field_Symbol, text);
      if (Trim(text).empty()) return;
      if (!gm::Build_From_Symbol(text)) {
        Show_Messages();
        return;
      }
      Setting_Then_Show();
      break;
    case Button_Generators:
      kit::WDialogGetString(Field_Generators, text);
      if (!gm::Build_From_Generators(text)) {
        Show_Messages();
        return;
      }
      Show_Messages();
      Setting_Then_Show();
      break;
    case Button_Metrics: Metrics(); break;
    case Button_Operators:
      gm::List_Space_Group_Operators(Option());
      Show_Output();
      break;
    case Button_Wyckoff:
      gm::List_Wyckoff_Positions();
      Show_Output();
      break;
    case Button_Orbit:
      kit::WDialogGetString(Field_Position, text);
      if (gm::List_Orbit(text))
        Show_Output();
      else
        Show_Messages();
      break;
    case Button_Extinctions:
      gm::List_Extinctions();
      Show_Output();
      break;
    default: break;
  }
}

}  // namespace

const kit::Resource_Table& Grupolin_Resources() {
  static const kit::Resource_Table table = [] {
    kit::Dialog_Resource d;
    d.id = Dialog_Main;
    d.caption = "Grupolin";
    d.width = 570;
    d.height = 393;
    auto at = [&](int id, Control kind, std::string text, int x, int y, int w, int h) {
      d.controls.push_back(Control_At(id, kind, std::move(text), x, y, w, h));
    };
    at(1001, Control::Group, "", 4, 4, 567, 380);
    at(1038, Control::Group, "Space Group Information", 16, 12, 544, 56);
    at(1007, Control::Label, "Space Group:", 20, 27, 56, 12);
    at(Field_Symbol, Control::Edit, "", 78, 27, 83, 14);
    at(Button_Go, Control::Default_Push, "Go!", 165, 27, 20, 14);
    at(1012, Control::Label, "(Hermman-Mauguin, Hall, IT Number)   Setting:", 200, 27, 180, 12);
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
    for (const auto& i : info) {
      at(i.label, Control::Label, i.text, 22, i.y + 2, 90, 12);
      at(i.field, i.kind, "", 118, i.y, 56, 14);
    }
    at(1049, Control::Label, "Cell axes", 73, 315, 47, 8);
    at(Field_Axes, Control::Edit, "", 24, 327, 150, 14);
    at(1050, Control::Label, "Cell angles", 69, 345, 56, 11);
    at(Field_Angles, Control::Edit, "", 24, 359, 150, 14);
    at(1011, Control::Group, "Symmetry Operators", 190, 72, 196, 120);
    at(Option_Full, Control::Radio, "Full List", 202, 89, 42, 8);
    at(Option_Reduced, Control::Radio, "Reduced set", 255, 88, 56, 10);
    at(Option_No_Centring, Control::Radio, "No centring", 318, 89, 54, 9);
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
    at(Field_Position, Control::Edit, "Enter coordinates in this field", 438, 175, 116, 14);
    at(1033, Control::Group, "Other Information", 190, 196, 368, 184);
    at(Field_Output, Control::Edit, "", 198, 209, 354, 164);
    d.controls.back().multi_line = true;
    kit::Resource_Table t;
    t.dialogs.push_back(std::move(d));
    return t;
  }();
  return table;
}

Options Parse_Arguments(const std::vector<std::string>& args) {
  Options o;
  std::vector<std::string> rest;
  for (const std::string& a : args)
    if (!kit::qt::Take_View_Option(a, o.script, o.grab, o.scripted)) rest.push_back(a);
  return o;
}

void Run_Session() {
  gm::Current_Space_Group = {};
  gm::Messages.clear();
  ct::Clear_Output();
  kit::Use_Resources(&Grupolin_Resources());
  kit::WDialogUnload(Dialog_Main);
  kit::WindowOpen("Grupolin", 1000, 720);
  kit::WDialogLoad(Dialog_Main);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // The full list is chosen when the dialog opens.
  kit::WDialogPutRadioButton(Option_Full);
  kit::WDialogFieldState(Field_Output, kit::Field_Read_Only);
  for (;;) {
    const kit::Message msg = kit::WMessage();
    if (msg.type == kit::Close_Request) break;
    if (msg.type == kit::Push_Button) Handle_Button(msg.value1);
    if (msg.type == kit::Field_Changed && msg.value1 == msg.value2 &&
        (msg.value1 == Option_Full || msg.value1 == Option_Reduced || msg.value1 == Option_No_Centring))
      Show_Space_Group();
  }
}

int Run(const Options& options) {
  if (std::string error; !kit::qt::Start_View(options.script, options.scripted, error)) {
    std::fprintf(stderr, "grupolin: %s\n", error.c_str());
    return 2;
  }
  Run_Session();
  kit::qt::Stop_View(options.scripted);
  return 0;
}

}  // namespace grupolin::gui
