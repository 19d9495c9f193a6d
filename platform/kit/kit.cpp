// The kit calls: they keep the current window and the answer of the last
// message box, and hand everything else to the backend in force.
#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "platform/kit/backend.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/saves.hpp"
#include "platform/records/file_outcomes.hpp"

namespace kit {

namespace {

// Counts only once backend_set is true; until then Active() answers with the headless backend, so
// the kit calls work before a view is installed.
Backend active{};
bool backend_set = false;
// The window that WEditFile and WEditPutTextPart act on. Opening or selecting a window moves it,
// and closing the current child puts it back to Main_Window.
int current_window = Main_Window;
Button last_answer = Button::None;
int main_menu = 0;
bool main_open = false;
// The program's wish, kept apart from main_open so that it can be given before the main window
// exists.
bool main_on_top = false;
// Keyed by command number and shared by the main menu and the menus and toolbars of the children,
// so a command has one state wherever it is shown.
std::map<int, model::Menu_State> menu_items;
std::array<int, 2> toolbars{};  // the toolbar of each place of the main window

const Backend& Active() { return backend_set ? active : Headless_Backend(); }

std::string Without_Trailing_Blanks(std::string_view text) {
  // Only the blank itself is dropped, not tabs or line ends; a text of nothing but blanks becomes
  // empty.
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

// The buttons of each set, in the order they stand in the box.
const std::array<std::array<Button, 3>, 6> sets = {{
    {Button::OK, Button::None, Button::None},
    {Button::OK, Button::Cancel, Button::None},
    {Button::Retry, Button::Cancel, Button::None},
    {Button::Yes, Button::No, Button::None},
    {Button::Yes, Button::No, Button::Cancel},
    {Button::Abort, Button::Retry, Button::Ignore},
}};

}  // namespace

// The table is copied (the caller's may go away); entries left empty are
// taken from the headless backend, so a backend may be built call by call.
void Set_Backend(const Backend& backend) {
  const Backend& h = Headless_Backend();
  // The whole table is replaced before the gaps are filled, so no entry of a backend set earlier
  // lives on in this one. An entry added to Backend needs its own line below, or a test where it
  // is called, as pause has in IOsWait.
  active = backend;
  if (!active.message_box) active.message_box = h.message_box;
  if (!active.open_child) active.open_child = h.open_child;
  if (!active.close_child) active.close_child = h.close_child;
  if (!active.select_window) active.select_window = h.select_window;
  if (!active.edit_file) active.edit_file = h.edit_file;
  if (!active.edit_put_text) active.edit_put_text = h.edit_put_text;
  if (!active.editor_characters) active.editor_characters = h.editor_characters;
  if (!active.screen_info) active.screen_info = h.screen_info;
  if (!active.dialog_changed) active.dialog_changed = h.dialog_changed;
  if (!active.wait_message) active.wait_message = h.wait_message;
  if (!active.select_file) active.select_file = h.select_file;
  if (!active.select_dir) active.select_dir = h.select_dir;
  if (!active.select_colour) active.select_colour = h.select_colour;
  if (!active.run_program) active.run_program = h.run_program;
  if (!active.open_document) active.open_document = h.open_document;
  if (!active.open_main) active.open_main = h.open_main;
  if (!active.menu_changed) active.menu_changed = h.menu_changed;
  if (!active.status_text) active.status_text = h.status_text;
  if (!active.cursor_shape) active.cursor_shape = h.cursor_shape;
  if (!active.set_timer) active.set_timer = h.set_timer;
  if (!active.serve_painting) active.serve_painting = h.serve_painting;
  if (!active.toolbar_changed) active.toolbar_changed = h.toolbar_changed;
  if (!active.main_on_top) active.main_on_top = h.main_on_top;
  if (!active.child_status_text) active.child_status_text = h.child_status_text;
  backend_set = true;
}

const Backend& Active_Backend() { return Active(); }

Button Default_Answer(int buttons, int default_button) {
  // An unknown set is treated as a box with OK alone, here and in In_Button_Set, so the two agree
  // on which answer is possible.
  if (buttons < 0 || buttons >= static_cast<int>(sets.size())) return Button::OK;
  const auto& set = sets[static_cast<std::size_t>(buttons)];
  // Counted from 1, while the row counts from 0: Buttons_Yes_No_Cancel with 2 gives No. Buttons_OK
  // with 2 meets the filler None and falls through to the first button, as does a number outside 1
  // to 3.
  if (default_button >= 1 && default_button <= 3 &&
      set[static_cast<std::size_t>(default_button - 1)] != Button::None)
    return set[static_cast<std::size_t>(default_button - 1)];
  return set[0];
}

bool In_Button_Set(int buttons, Button button) {
  // None fills up the short rows of the sets, so the loop below would find it and call it a button
  // of the box.
  if (button == Button::None) return false;
  if (buttons < 0 || buttons >= static_cast<int>(sets.size())) return button == Button::OK;
  for (Button b : sets[static_cast<std::size_t>(buttons)])
    if (b == button) return true;
  return false;
}

void Reset_State() {
  // The backend in force is not part of what is reset: active and backend_set stay as they are.
  current_window = Main_Window;
  last_answer = Button::None;
  main_menu = 0;
  main_open = false;
  main_on_top = false;
  menu_items.clear();
  toolbars = {};
  model::Forget_Editors();
}

const model::Menu_State* model::Menu_Item(int command) {
  // The pointer given back leads into the map itself. It stays good while other items are added,
  // but not past the clearing in WindowOpen or Reset_State.
  const auto it = menu_items.find(command);
  return it == menu_items.end() ? nullptr : &it->second;
}

int model::Main_Menu() { return main_menu; }

bool WindowOpen(std::string_view title, int width, int height, int menu) {
  main_menu = menu;
  // A toolbar whose resource has the menu's own number goes to the first place; the second starts
  // empty.
  toolbars = {Find_Toolbar_Resource(menu) ? menu : 0, 0};
  // States set for an earlier main window are dropped, those of child menus included. The new ones
  // are in place before open_main is called, so a backend can ask Menu_Item while it builds the
  // window.
  menu_items.clear();
  if (const Menu_Resource* m = Find_Menu_Resource(menu))
    for (const Menu_Entry& e : m->entries)
      if (e.id != 0) menu_items[e.id] = model::Menu_State{e.checked, true, e.text};
  current_window = Main_Window;
  main_open = Active().open_main(Without_Trailing_Blanks(title), width, height, menu);
  // Carries out a WindowOnTop called before the window was open, which could only be remembered
  // then.
  if (main_open && main_on_top) Active().main_on_top(true);
  return main_open;
}

void WindowOnTop(bool on) {
  main_on_top = on;
  if (main_open) Active().main_on_top(on);
}

bool WindowIsOnTop() { return main_on_top; }

void WMenuSetState(int command, int kind, int value) {
  const auto it = menu_items.find(command);
  // A command that no loaded menu or toolbar has is passed over: no error is set and the backend
  // is not told.
  if (it == menu_items.end()) return;
  if (kind == Item_Checked) it->second.checked = value != 0;
  if (kind == Item_Enabled) it->second.enabled = value != 0;
  Active().menu_changed(command);
}

int WMenuGetState(int command, int kind) {
  const model::Menu_State* s = model::Menu_Item(command);
  if (!s) return 0;
  // 0 stands for unticked, disabled, an unknown command and an unknown kind alike.
  return kind == Item_Checked ? s->checked : kind == Item_Enabled ? s->enabled : 0;
}

void WMenuSetString(int command, std::string_view text) {
  const auto it = menu_items.find(command);
  if (it == menu_items.end()) return;
  it->second.text = std::string(text);
  Active().menu_changed(command);
}

void WindowOutStatusBar(int part, std::string_view text) { Active().status_text(part, text); }

void WindowOutStatusBar(int window, int part, std::string_view text) {
  // The main window is not reached through this overload; its status bar has the one without a
  // window.
  if (window <= 0 || part < 1) return;
  Active().child_status_text(window, part, text);
}

void WindowToolbar(int place, int toolbar) {
  if (place < 1 || place > 2) return;
  // An unknown toolbar becomes 0, so the call empties the place instead of leaving the old toolbar
  // there.
  if (toolbar != 0 && !Find_Toolbar_Resource(toolbar)) toolbar = 0;
  toolbars[static_cast<std::size_t>(place - 1)] = toolbar;
  Active().toolbar_changed(place, toolbar);
}

int Toolbar_In(int place) {
  return place >= 1 && place <= 2 ? toolbars[static_cast<std::size_t>(place - 1)] : 0;
}

bool WindowSplit(int panes, std::vector<int>& handles) {
  handles.clear();
  if (!main_open || panes < 1) return false;
  Child_Options pane;
  pane.style = Pane_Style;
  for (int k = 0; k < panes; ++k) {
    // Asks the backend directly, not through WindowOpenChild, so the current window stays what it
    // was. If a pane fails, handles still lists those opened before it.
    const int handle = Active().open_child("", pane);
    if (handle <= 0) return false;
    handles.push_back(handle);
  }
  return true;
}

void WCursorShape(int shape) { Active().cursor_shape(shape); }

void WMessageBox(int buttons, int icon, int default_button, std::string_view message,
                 std::string_view title) {
  Box_Request box{buttons, icon, default_button, Without_Trailing_Blanks(Visible_Text(message)),
                  Without_Trailing_Blanks(title)};
  // What the user was told: a failed run's listing ends with it.
  for (std::size_t at = 0; at < box.message.size();) {
    // Both searches give npos when they find nothing, and min() turns that into the end of the
    // text or line. "One\r\n Two" is noted as "One" and "Two": the empty stretch between \r and \n
    // gives from equal to end and is skipped.
    const std::size_t end = std::min(box.message.find_first_of("\r\n", at), box.message.size());
    const std::size_t from = std::min(box.message.find_first_not_of(' ', at), end);
    if (end > from) records::Note_Screen_Line(" => " + box.message.substr(from, end - from));
    at = end + 1;
  }
  // Set after the box has closed; the lines above were noted before it opened.
  last_answer = Active().message_box(box);
}

std::string Visible_Text(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // char may be signed, and bytes from 0x80 up would then be negative and fail the range test.
    // As unsigned they pass unchanged, which keeps UTF-8 text whole. The escape byte 0x1B splits
    // into 1 and 11 and is written \x1B.
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 0x20 && u != 0x7f) || c == '\t' || c == '\n' || c == '\r')
      out += c;
    else if (u == 0)
      out += "\\0";
    else
      out += std::string("\\x") + Hex[u >> 4] + Hex[u & 15];
  }
  return out;
}

int WInfoDialog(int item) {
  if (item == Exit_Button) return model::Last_Exit_Button();
  if (item == Current_Dialog_Item) return Current_Dialog();
  if (item != Dialog_Last_Answer) return 0;
  switch (last_answer) {
    case Button::OK:
    case Button::Retry:
    case Button::Yes: return Answer_Yes;
    case Button::Abort:
    case Button::No: return Answer_No;
    default: return Answer_Other;
  }
}

int WindowOpenChild(std::string_view title, const Child_Options& options) {
  // The items of a child's own menu and toolbar take their states as the
  // main menu's do (an item of both keeps the one it has).
  if (const Menu_Resource* m = Find_Menu_Resource(options.menu))
    for (const Menu_Entry& e : m->entries)
      if (e.id != 0 && !menu_items.count(e.id)) menu_items[e.id] = model::Menu_State{e.checked, true, e.text};
  // Done after the menu, so a command in both keeps the menu's text and tick. One found in the
  // toolbar alone starts enabled and unticked, with its string resource as text, or none.
  if (const Toolbar_Resource* t = Find_Toolbar_Resource(options.toolbar))
    for (const int command : t->commands)
      if (command != 0 && !menu_items.count(command)) {
        const std::string* tip = Find_String_Resource(command);
        menu_items[command] = model::Menu_State{false, true, tip ? *tip : std::string()};
      }
  int handle = Active().open_child(Without_Trailing_Blanks(title), options);
  // A child that could not be opened leaves the current window unchanged.
  if (handle > 0) current_window = handle;
  return handle;
}

void WindowCloseChild(int handle) {
  if (handle <= 0) return;
  // Comes first because it may ask about unsaved edits, which needs the editor and its window
  // still there. It returns no answer, so the close goes on whatever the user says.
  model::Editor_Going(handle);
  model::Editor_Gone(handle);
  Active().close_child(handle);
  // Closing a child that is not the current one leaves the choice of window alone.
  if (current_window == handle) current_window = Main_Window;
}

void WindowSelect(int handle) {
  // The handle is taken as given, with no check that such a window is open; later editor calls go
  // to it.
  current_window = handle;
  Active().select_window(handle);
}

int WInfoScreen(int item) { return Active().screen_info(item); }

void WEditFile(std::string_view file, const Editor_Options& options) {
  const std::string name = Without_Trailing_Blanks(file);
  // A save of the file cut off is finished before the view shows it for
  // editing.
  if (!options.view_only) Finish_Cut_Save(name);
  Active().edit_file(current_window, name, options);
  // Must follow edit_file: the model takes the buffer the view now shows as the saved state,
  // against which later edits count as unsaved.
  model::Editor_Opened(current_window, name, options);
}

void WEditPutTextPart(std::string_view text, int position) {
  Active().edit_put_text(current_window, text, position);
}

int WInfoEditor(int window, int item) {
  return item == Editor_Characters ? Active().editor_characters(window) : 0;
}

}  // namespace kit
