#pragma once
// Dialogs of the resources and the common open-file dialog. The kit keeps
// the dialog in hand and the values of its fields; what the user does (the
// events of the push buttons, what is typed into the fields, the file
// chosen) comes from the dialog backend in force. The headless one closes
// every dialog with Cancel and every file dialog unchosen.
#include <functional>
#include <string>
#include <string_view>

namespace kit {

// Display type of a semi-modeless dialog, the event type of a push button,
// and how the last common dialog ended.
inline constexpr int Semi_Modeless = 3;
inline constexpr int Push_Button = 1;
inline constexpr int Common_OK = 1;
inline constexpr int Common_Cancel = 2;

struct Dialog_Event {
  int type = Push_Button;
  int value = 2;  // the control pressed
};

struct Dialog_Backend {
  // The next event of the dialog shown; it may type into the fields first
  // (Dialog_Type_String, ...).
  std::function<Dialog_Event()> next_event;
  // The file chosen in the open-file dialog (true) or none (false).
  std::function<bool(std::string_view title, std::string_view filter, std::string& name)> select_file;
};
void Set_Dialog_Backend(const Dialog_Backend& backend);
// Back to the headless dialogs.
void Reset_Dialog_Backend();

// What a user types into a field of the dialog shown.
void Dialog_Type_String(int field, std::string_view text);
void Dialog_Type_Integer(int field, int value);
void Dialog_Tick(int field, bool ticked);

// The dialog calls. A loaded dialog starts with blank fields, zero numbers
// and unticked boxes.
void WDialogLoad(int dialog);
void WDialogShow(int x, int y, int focus, int type);
void WDialogPutString(int field, std::string_view text);
void WDialogGetString(int field, std::string& text);
void WDialogGetInteger(int field, int& value);
void WDialogGetCheckBox(int field, bool& ticked);
void WDialogUnload();
// The dialog loaded and shown (0 when none).
int Current_Dialog();
// Waits for the next event of the dialog shown.
Dialog_Event WMessage();

// The open-file dialog: the chosen name, or a blank one; WInfoCommonDialog
// tells how it ended.
void WSelectFile(std::string_view filter, std::string& name, std::string_view title);
int WInfoCommonDialog();

}  // namespace kit
