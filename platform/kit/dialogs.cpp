// The dialog state of the kit and the dialog backend in force.
#include "platform/kit/dialogs.hpp"

#include <map>

namespace kit {

namespace {

Dialog_Backend Headless() {
  Dialog_Backend b;
  b.next_event = [] { return Dialog_Event{Push_Button, 2}; };
  b.select_file = [](std::string_view, std::string_view, std::string&) { return false; };
  return b;
}

Dialog_Backend active = Headless();
int loaded = 0;
std::map<int, std::string> strings;
std::map<int, int> integers;
std::map<int, bool> ticks;
int common_end = Common_Cancel;

}  // namespace

void Set_Dialog_Backend(const Dialog_Backend& backend) {
  const Dialog_Backend h = Headless();
  active = backend;
  if (!active.next_event) active.next_event = h.next_event;
  if (!active.select_file) active.select_file = h.select_file;
}

void Reset_Dialog_Backend() {
  active = Headless();
  WDialogUnload();
}

void Dialog_Type_String(int field, std::string_view text) { strings[field] = std::string(text); }
void Dialog_Type_Integer(int field, int value) { integers[field] = value; }
void Dialog_Tick(int field, bool ticked) { ticks[field] = ticked; }

void WDialogLoad(int dialog) {
  loaded = dialog;
  strings.clear();
  integers.clear();
  ticks.clear();
}

void WDialogShow(int, int, int, int) {}

void WDialogPutString(int field, std::string_view text) { strings[field] = std::string(text); }

void WDialogGetString(int field, std::string& text) {
  const auto it = strings.find(field);
  text = it == strings.end() ? std::string() : it->second;
}

void WDialogGetInteger(int field, int& value) {
  const auto it = integers.find(field);
  value = it == integers.end() ? 0 : it->second;
}

void WDialogGetCheckBox(int field, bool& ticked) {
  const auto it = ticks.find(field);
  ticked = it != ticks.end() && it->second;
}

void WDialogUnload() { WDialogLoad(0); }

int Current_Dialog() { return loaded; }

Dialog_Event WMessage() { return active.next_event(); }

void WSelectFile(std::string_view filter, std::string& name, std::string_view title) {
  std::string chosen;
  const bool ok = active.select_file(title, filter, chosen);
  common_end = ok ? Common_OK : Common_Cancel;
  name = ok ? chosen : std::string();
}

int WInfoCommonDialog() { return common_end; }

}  // namespace kit
