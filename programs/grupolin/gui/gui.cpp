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

// Runs the space-group dialog: it waits for messages from the kit, hands the typed texts to the
// model and puts the results back into the fields. Results travel mostly through shared state: the
// model holds the current group and a queue of messages, and listings collect in one output text
// that is copied to the output field. A handler therefore calls the model first and refreshes the
// window afterwards. A newly built group goes through the setting change before it is displayed,
// so the fields describe it in the typed setting.
std::string Trim(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Both); }

// The queue is emptied once the boxes have been shown, otherwise the next button would show the
// same messages again.
void Show_Messages() {
  for (const auto& m : gm::Messages)
    kit::WMessageBox(kit::Buttons_OK, m.kind == gm::Box::Error ? kit::Icon_Stop : kit::Icon_Information, 1,
                     m.text, m.kind == gm::Box::Error ? "Error Message" : "Information Message");
  gm::Messages.clear();
}

void Show_Output() { kit::WDialogPutString(Field_Output, ct::Shown_Text()); }

// Stays 0 if the kit sets nothing; Operator_Count answers 0 for that, which leaves the grid blank.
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
  // Clipped to the texts held, because the loop below indexes them by this count. The grid keeps
  // at least 6 rows: with 4 operators, rows 5 and 6 are blanked and put in the other cell state,
  // which wipes what a larger group left there.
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
  // This rewrites the shared output text, so choosing another operator option also replaces the
  // listing on view with the setting summary.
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
  // A refused setting leaves the group as it was built; the error box comes first and the
  // unchanged group is then displayed.
  gm::Apply_Setting(setting);
  Show_Messages();
  Show_Space_Group();
}

void Metrics() {
  std::string axes, angles, setting;
  kit::WDialogGetString(Field_Axes, axes);
  kit::WDialogGetString(Field_Angles, angles);
  kit::WDialogGetString(Field_Setting, setting);
  // Tested before the call, since Cell_Metrics takes the setting by reference and may change it.
  // The field is written back only if it was blank, so a setting the user typed stays as typed.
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
      // A successful build can still have queued a notice about unused generators; it is shown
      // before any message from the setting change.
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
      // A refusal happens before the output is cleared, so the previous listing stays on view
      // behind the error box.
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

void Run_Session() {
  // The group, messages and output are globals that outlive a session; without this reset a second
  // session in the same process would start with the first one's data.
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
    // Only a change whose two values carry the same id, and that id one of the three list options,
    // redraws the group; other field changes are ignored.
    if (msg.type == kit::Field_Changed && msg.value1 == msg.value2 &&
        (msg.value1 == Option_Full || msg.value1 == Option_Reduced || msg.value1 == Option_No_Centring))
      Show_Space_Group();
  }
}

const kit::qt::Program Windowed_Program{"grupolin", "usage: grupolin [view options]", 0,
                                        [](const kit::qt::View_Start&) {
                                          Run_Session();
                                          return 0;
                                        }};

}  // namespace grupolin::gui
