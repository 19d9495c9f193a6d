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

// Strips trailing blanks only, so a leading blank in a field stays, and a field holding nothing
// but blanks comes out empty.
std::string Trim(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Trailing); }

// Reads from whichever dialog is selected at the time, so the main dialog has to be the selected
// one when a command of its buttons runs.
std::string Field_Text(int field) {
  std::string text;
  kit::WDialogGetString(field, text);
  return text;
}

// Each message of the last command in an error box; true when there was
// none.
bool Show_Errors() {
  // Taken before the list is emptied. Emptying it matters because the session loop calls this
  // after every message, and a message left in the list would be shown again.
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

// A refused symbol does not stop here: Build_Group keeps the previous group and rewrites the
// listing from it, so the window goes on showing that group after the error box. Only a blank
// field returns early, leaving the window as it was.
void Go() {
  const std::string text = Field_Text(Field_Group);
  gm::Build_Group(text, Field_Text(Field_Setting));
  Show_Errors();
  if (Trim(text).empty()) return;
  Show_General_Information();
  Show_And_Write();
}

// The setting is passed by reference and can come back filled in. It is put into the field only if
// the field was blank and the cell was listed, so text typed by the user is not replaced.
void Metrics() {
  std::string setting = Field_Text(Field_Setting);
  const bool blank = Trim(setting).empty();
  const bool listed = gm::Cell_Metrics(Field_Text(Field_Axes), Field_Text(Field_Angles), setting);
  if (listed && blank) kit::WDialogPutString(Field_Setting, setting);
  Show_Errors();
  if (listed) Show_And_Write();
}

// Works from the number field, which Go fills and the user cannot edit, and not from the symbol
// typed. The number starts at 0, which the model refuses as out of range.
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
  // Both radio groups must be read before this unload, and the main dialog selected again before
  // Show_Output writes to its field.
  kit::WDialogUnload(Dialog_Selection);
  kit::WDialogSelect(Dialog_Main);
  // A position of 0 is taken as the first button, so system 0 and type 0 list the first system
  // with all its types.
  gm::List_Groups_Of_System(system == 0 ? 1 : system, type == 0 ? 1 : type);
  Show_Output();
}

void Family(bool og) {
  const std::string text = Field_Text(Field_Group);
  if (Trim(text).empty()) {
    // Caught here because List_Family_Groups does not test for a blank symbol itself.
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
      // Lists the group left by the last accepted Go, whatever the symbol field holds now.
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

}  // namespace

void Set_Platform_Word() {
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix
  // "WIN".
  Platform_Word = kit::IOsSystemName().rfind("WIN", 0) == 0 ? "WIND" : "UNIX";
  Path_Separator = kit::IOsPathSeparator();
}

int Run_Session() {
  Set_Platform_Word();
  gm::Reset();
  kit::Use_Resources(&Gyranto_Resources());
  // The main dialog is still loaded when a session ends, so a second session in the same process
  // has to unload it before loading it afresh.
  kit::WDialogUnload(Dialog_Selection);
  kit::WDialogUnload(Dialog_Main);
  kit::WindowOpen("Gyranto", 1000, 680);
  kit::WDialogLoad(Dialog_Main);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (int f : {Field_Number, Field_BNS, Field_OG, Field_To_Standard, Field_System, Field_Point_Group,
                Field_Lattice, Field_Multiplicity, Field_Centre, Field_Output})
    kit::WDialogFieldState(f, kit::Field_Read_Only);
  if (!gm::Load_Database()) {
    // The run ends here: what stopped it is said where a shell that
    // started it sees it, as well as in its box.
    for (const auto& m : gm::Errors) std::fprintf(stderr, "%s\n", m.c_str());
    // Comes after the lines to stderr, since it empties the list they are read from.
    Show_Errors();
    return 1;
  }
  for (;;) {
    const kit::Message msg = kit::WMessage();
    bool ticked = false;
    kit::WDialogGetCheckBox(Check_File, ticked);
    // The file box is looked at on every message, before the button is handled, so a tick made
    // just before a button is pressed already applies to that button's listing.
    gm::See_File_Box(ticked);
    Show_Errors();
    if (msg.type == kit::Close_Request) break;
    if (msg.type == kit::Push_Button && !Mag_Dialog_Handler(msg.value1)) break;
  }
  // Closing can itself record a write failure, so it comes before the last error boxes and before
  // the exit code is chosen.
  gm::Close_Output_File();
  Show_Errors();
  return gm::Output_File_Failed() ? 1 : 0;
}

const kit::qt::Program Windowed_Program{"gyranto", "usage: gyranto [view options]", 0,
                                        [](const kit::qt::View_Start&) { return Run_Session(); }};

}  // namespace gyranto::gui
