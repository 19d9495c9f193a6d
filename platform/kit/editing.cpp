// The kit's text editor as a user edits it: the file it was opened on, its
// save through the kit's one save routine, and the question before edits no
// save has written go with their window.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/kit/backend.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/editor.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/saves.hpp"

namespace kit {

namespace {

// An editor a user may change: its file from the root, the file as read or
// last saved (its base the buffer's lines then, as the view shows them),
// the options it was opened with, and the buffer when the user last chose
// to drop its edits.
struct Edited {
  std::string name;
  Text_File file;
  Editor_Options options;
  std::vector<std::string> dropped;
};
std::map<int, Edited> editors;
std::vector<int> opened;  // the windows of the editors in the order they were opened

const Save_Words Editor_Words{.what = "file", .title = "Save", .why = ""};

// Every line of the editor is the user's: none is kept against an edit.
bool No_Own_Line(std::string_view) { return false; }
const Line_Rules Editor_Rules{.own_line = &No_Own_Line, .same_written = nullptr, .tag = "", .key = nullptr};

// The lines of a window's buffer ("\r\n" ends), without their ends.
std::vector<std::string> Buffer_Lines(int window) {
  const std::string text = headless::Window_Text(window);
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find("\r\n", from);
    if (end == std::string::npos) {
      lines.push_back(text.substr(from));
      break;
    }
    lines.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

Edited* Find(int window) {
  const auto it = editors.find(window);
  return it == editors.end() || !headless::Has_Editor(window) ? nullptr : &it->second;
}

// Takes what the view shows of the file just put in the window as the
// buffer as read.
void Take_As_Read(int window, Edited& e) {
  Read_Text_File(e.name, e.file);
  e.file.base = Buffer_Lines(window);
  e.dropped.clear();
}

// Asks whether to save the edits of the window before they go; true when
// the window may go (saved, or the user dropped them).
bool May_Go(int window, Edited& e, int buttons, int default_button) {
  WMessageBox(buttons, Icon_Question, default_button,
              "The file " + e.name + " has edits that are not saved.\nSave them before the window closes?",
              "Save");
  const int answer = WInfoDialog(Dialog_Last_Answer);
  if (answer == Answer_Yes) return model::Editor_Save(window);
  if (answer != Answer_No) return false;
  e.dropped = Buffer_Lines(window);
  return true;
}

}  // namespace

void model::Editor_Opened(int window, std::string_view file, const Editor_Options& options) {
  if (options.view_only || file.empty()) {
    editors.erase(window);
    return;
  }
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(file), ec);
  Edited& e = editors[window];
  e.name = ec ? std::string(file) : path.lexically_normal().string();
  e.options = options;
  Take_As_Read(window, e);
  opened.erase(std::remove(opened.begin(), opened.end(), window), opened.end());
  opened.push_back(window);
}

void model::Editor_Gone(int window) {
  editors.erase(window);
  opened.erase(std::remove(opened.begin(), opened.end(), window), opened.end());
}

void model::Forget_Editors() {
  editors.clear();
  opened.clear();
}

int model::Last_Editor_Window() {
  for (auto it = opened.rbegin(); it != opened.rend(); ++it)
    if (Find(*it)) return *it;
  return 0;
}

bool model::Editor_Unsaved(int window) {
  const Edited* e = Find(window);
  if (!e) return false;
  const std::vector<std::string> now = Buffer_Lines(window);
  return now != e->file.base && now != e->dropped;
}

bool model::Editor_Type(int window, std::string_view text) {
  if (!Find(window)) return false;
  std::string buffer = headless::Window_Text(window);
  if (!buffer.empty() && (buffer.size() < 2 || buffer.compare(buffer.size() - 2, 2, "\r\n") != 0))
    buffer += "\r\n";
  headless::Set_Window_Text(window, buffer + std::string(text) + "\r\n");
  return true;
}

bool model::Editor_Save(int window) {
  Edited* e = Find(window);
  if (!e) return false;
  std::string error;
  switch (Save_Read_File(e->file, e->name, Buffer_Lines(window), Editor_Words, error, Editor_Rules)) {
    case Saved::Written: e->dropped.clear(); return true;
    case Saved::Read_Again: {
      // The file as another program left it, in the editor again.
      const std::string name = e->name;
      const Editor_Options options = e->options;
      Active_Backend().edit_file(window, name, options);
      Editor_Opened(window, name, options);
      return false;
    }
    case Saved::Failed: WMessageBox(Buttons_OK, Icon_Stop, 1, error, "Error Message"); return false;
    case Saved::Cancelled: return false;
  }
  return false;
}

void model::Editor_Close(int window) {
  Edited* e = Find(window);
  constexpr int Default_Cancel = 3;
  if (e && Editor_Unsaved(window) && !May_Go(window, *e, Buttons_Yes_No_Cancel, Default_Cancel)) return;
  Close(0, window);
}

void model::Editor_Going(int window) {
  Edited* e = Find(window);
  constexpr int Default_No = 2;
  // A window its program closes goes: the question only saves or not.
  if (e && Editor_Unsaved(window)) May_Go(window, *e, Buttons_Yes_No, Default_No);
}

void Offer_Editor_Saves() {
  for (const int window : std::vector<int>(opened)) model::Editor_Going(window);
}

}  // namespace kit
