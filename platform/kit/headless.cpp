// The headless backend: a log of calls, windows kept as text, message boxes
// answered from a queue. Nothing here touches a terminal or a display.
#include "platform/kit/headless.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <utility>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/gl.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/saves.hpp"
#include "platform/os/os.hpp"
#include "platform/records/text_line.hpp"

namespace kit::headless {

namespace {

struct Window {
  std::string title;
  bool open = true;
  bool editor = false;
  std::string text;
  bool pane = false;
};

std::vector<Call> log;
std::deque<Button> answers;
std::map<int, Window> windows;
// Handles only count up until Reset, so the handle of a closed window never comes to name a newer
// one.
int next_handle = 1;
int screen_width = 1280;
int screen_height = 1024;
// The main window's size while it is open (0 x 0: none).
int main_width = 0;
int main_height = 0;

// The buffer of an editor opened on a file: its text with "\r\n" line
// ends; empty for a blank name or a file that cannot be read (a new one).
std::string Editor_Text_Of(std::string_view file) {
  // Read as a save reads it: a pipe or a device is not read (it would be
  // waited on, or read without end), nor is a folder.
  Text_File read;
  if (file.empty() || !Read_Text_File(file, read)) return {};
  // A byte-order mark is the file's, kept by its save: no text to edit.
  const std::string_view bytes =
      std::string_view(read.bytes).substr(read.marked ? records::Byte_Order_Mark.size() : 0);
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 32);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only a '\n' without a '\r' before it gets one, so "a\nb\r\n" becomes "a\r\nb\r\n". The look
    // back is at the bytes read, not at the text built, and i == 0 keeps it inside them.
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) text += '\r';
    text += bytes[i];
  }
  return text;
}

// Rounds to the nearest pixel: 60 per cent of 1024 is 614.4, giving 614.
int Percent_Of(int pixels, int percent) {
  return static_cast<int>(std::lround(static_cast<double>(pixels) * percent / 100.0));
}

// A closed window stays in the map with open false, so closed and unknown handles both give null
// here and the callers need one test for the two.
Window* Find(int handle) {
  auto it = windows.find(handle);
  return it == windows.end() || !it->second.open ? nullptr : &it->second;
}

// The panes share the main window's height, top first, the last one taking
// what the division leaves; their images are made anew (cleared).
void Lay_Out_Panes() {
  // The map is ordered by handle and handles count up, so the panes come in the order they were
  // opened.
  std::vector<int> panes;
  for (const auto& [handle, w] : windows)
    if (w.open && w.pane) panes.push_back(handle);
  if (panes.empty() || main_width <= 0) return;
  const int n = static_cast<int>(panes.size());
  // With a height of 614 and three panes, each is 204 and the last gets 614 - 408 = 206. The lower
  // bound of 1 keeps a surface from having no height when there are more panes than pixels.
  const int each = std::max(1, main_height / n);
  for (int k = 0; k < n; ++k) {
    const int height = k + 1 < n ? each : std::max(1, main_height - each * (n - 1));
    graphics::Window_Surface(panes[static_cast<std::size_t>(k)], main_width, height);
  }
}

Button Message_Box(const Box_Request& box) {
  Button answer = Default_Answer(box.buttons, box.default_button);
  // Each box uses up one queued answer, even one it has no button for. Such an answer gives way to
  // the default button and is not left to be taken by the next box.
  if (!answers.empty()) {
    if (In_Button_Set(box.buttons, answers.front())) answer = answers.front();
    answers.pop_front();
  }
  Call c{
      Call_Kind::Message_Box, 0, box.title, box.message, {box.buttons, box.icon, box.default_button}, answer};
  log.push_back(std::move(c));
  return answer;
}

int Open_Child(std::string_view title, const Child_Options& o) {
  // The size is settled before the position, because a default position centres the window by it.
  // On a 1280 x 1024 screen the defaults give 1024 x 614 at (128, 205).
  int width = o.width == Use_Default ? Percent_Of(screen_width, 80) : o.width;
  int height = o.height == Use_Default ? Percent_Of(screen_height, 60) : o.height;
  int x = o.x == Use_Default ? (screen_width - width) / 2 : o.x;
  int y = o.y == Use_Default ? (screen_height - height) / 2 : o.y;
  int handle = next_handle++;
  const bool pane = o.style == Pane_Style;
  // The window has to be in the map before Lay_Out_Panes runs, which finds the new pane there
  // along with the older ones.
  windows[handle] = Window{std::string(title), true, false, {}, pane};
  log.push_back(Call{Call_Kind::Open_Child,
                     handle,
                     std::string(title),
                     {},
                     {o.style, x, y, width, height, o.menu, o.toolbar, o.status_parts}});
  // A pane opened while there is no main window has no height to share, so it gets a surface of
  // its own size like any other child.
  if (pane && main_width > 0)
    Lay_Out_Panes();
  else
    graphics::Window_Surface(handle, std::max(1, width), std::max(1, height));
  return handle;
}

void Close_Child(int handle) {
  // Closing a handle twice, or an unknown one, leaves the surfaces alone but is still logged, as
  // the log records what was asked for.
  if (Window* w = Find(handle)) {
    w->open = false;
    graphics::Window_Surface_Close(handle);
  }
  log.push_back(Call{Call_Kind::Close_Child, handle, {}, {}, {}});
}

void Select_Window(int handle) { log.push_back(Call{Call_Kind::Select_Window, handle, {}, {}, {}}); }

void Edit_File(int window, std::string_view file, const Editor_Options& o) {
  // Opening a file again in the same window replaces the whole buffer, edits included. The options
  // have no effect on the text; they are only logged.
  if (Window* w = Find(window)) {
    w->editor = true;
    w->text = Editor_Text_Of(file);
  }
  log.push_back(Call{Call_Kind::Edit_File,
                     window,
                     {},
                     std::string(file),
                     {o.font, o.view_only, o.toolbar, o.menu_bar, o.command_line}});
}

void Edit_Put_Text(int window, std::string_view text, int position) {
  if (Window* w = Find(window); w && w->editor) {
    // Positions count from 1: in "abc", 1 inserts before the 'a' and 4 appends. Anything below 1
    // is taken as the start, and the clamp to the size is needed because std::string::insert
    // throws for an offset past the end. The log keeps the position as it was given.
    std::size_t at = position < 1 ? 0 : static_cast<std::size_t>(position - 1);
    if (at > w->text.size()) at = w->text.size();
    w->text.insert(at, text);
  }
  log.push_back(Call{Call_Kind::Put_Text, window, {}, std::string(text), {position}});
}

// Line ends count as two characters each, so a file holding "a\nb" answers 4.
int Editor_Characters(int window) {
  Window* w = Find(window);
  return w && w->editor ? static_cast<int>(w->text.size()) : 0;
}

int Screen_Info(int item) {
  if (item == Screen_Width) return screen_width;
  if (item == Screen_Height) return screen_height;
  return 0;
}

void Dialog_Changed(int, int) {}
bool Wait_Message() { return false; }  // nobody there: the loop ends
// These three answer false and leave the caller's out parameter as it was.
bool No_File(std::string_view, std::string_view, bool, std::string&) { return false; }
bool No_Folder(std::string_view, std::string&) { return false; }
bool No_Colour(int&) { return false; }
bool Open_Main(std::string_view title, int width, int height, int menu) {
  log.push_back(Call{Call_Kind::Open_Main, 0, std::string(title), {}, {menu}});
  // Width and height fall back separately. A main_width above 0 is also what tells Open_Child and
  // Reset that the main window is open.
  main_width = width > 0 ? width : Percent_Of(screen_width, 80);
  main_height = height > 0 ? height : Percent_Of(screen_height, 60);
  graphics::Window_Surface(Main_Window, main_width, main_height);
  return true;
}
void Menu_Changed(int) {}
void Toolbar_Changed(int, int) {}
void Main_On_Top(bool) {}
std::map<int, std::string> status_parts;  // the status bar's texts by part
void Status_Text(int part, std::string_view text) { status_parts[part] = std::string(text); }
std::map<std::pair<int, int>, std::string> child_status_parts;  // by window and part
void Cursor_Shape(int) {}
void Set_Timer(int) {}
void Serve_Painting() {}

}  // namespace

int Spawn(const std::vector<std::string>& argv, bool wait) { return os::Spawn(argv, wait); }

bool Open_With_Desktop(const std::string& path) {
  // The start is not waited for, so true means that the program was started, not that it managed
  // to open the file.
  return Active_Backend().run_program(os::Outside_Start({"xdg-open"}, {path}), false) >= 0;
}

std::string Status_Part(int part) {
  const auto it = status_parts.find(part);
  return it == status_parts.end() ? std::string() : it->second;
}

std::string Status_Part(int window, int part) {
  const auto it = child_status_parts.find({window, part});
  return it == child_status_parts.end() ? std::string() : it->second;
}

// The handle is not looked up in windows, so a view that keeps its own windows can store texts
// here. They outlast the closing of the window and go only at Reset.
void Child_Status_Text(int window, int part, std::string_view text) {
  child_status_parts[{window, part}] = std::string(text);
}

void Reset() {
  log.clear();
  answers.clear();
  // The surfaces are closed first, while windows and main_width still tell which exist. Windows
  // already closed are skipped, as Close_Child has dropped their surfaces.
  for (const auto& [handle, w] : windows)
    if (w.open) graphics::Window_Surface_Close(handle);
  if (main_width > 0) graphics::Window_Surface_Close(Main_Window);
  main_width = main_height = 0;
  windows.clear();
  status_parts.clear();
  child_status_parts.clear();
  next_handle = 1;
  screen_width = 1280;
  screen_height = 1024;
  Reset_State();
  model::Reset();
  gl::Reset();
}

const std::vector<Call>& Calls() { return log; }
void Queue_Answer(Button button) { answers.push_back(button); }
// Windows already open keep their size and place; the new screen counts only for defaults worked
// out later and for Screen_Info.
void Set_Screen(int width, int height) {
  screen_width = width;
  screen_height = height;
}

bool Window_Open(int handle) { return Find(handle) != nullptr; }
bool Has_Editor(int handle) {
  Window* w = Find(handle);
  return w && w->editor;
}
// An empty answer may also be an editor with an empty buffer; Has_Editor tells the two apart.
std::string Window_Text(int handle) {
  Window* w = Find(handle);
  return w && w->editor ? w->text : std::string();
}
// Unlike Edit_Put_Text, this leaves nothing in the log, and without an open editor it does
// nothing.
void Set_Window_Text(int handle, std::string text) {
  if (Window* w = Find(handle); w && w->editor) w->text = std::move(text);
}

}  // namespace kit::headless

namespace kit {

const Backend& Headless_Backend() {
  // The entries are matched by position, so they must follow the order of the members of Backend.
  // Several share a signature, such as Close_Child and Select_Window, and swapping two of those
  // would still compile.
  static const Backend backend{
      headless::Message_Box,       headless::Open_Child,   headless::Close_Child,
      headless::Select_Window,     headless::Edit_File,    headless::Edit_Put_Text,
      headless::Editor_Characters, headless::Screen_Info,  headless::Dialog_Changed,
      headless::Wait_Message,      headless::No_File,      headless::No_Folder,
      headless::No_Colour,         headless::Spawn,        headless::Open_With_Desktop,
      headless::Open_Main,         headless::Menu_Changed, headless::Status_Text,
      headless::Cursor_Shape,      headless::Set_Timer,    headless::Serve_Painting,
      headless::Toolbar_Changed,   headless::Main_On_Top,  nullptr,
      headless::Child_Status_Text};
  return backend;
}

}  // namespace kit
