// The scripted view: user acts from a script, played on the model.
#include "platform/kit/scripted.hpp"

#include <fstream>
#include <sstream>

#include "platform/kit/backend.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/model.hpp"

namespace kit::scripted {

namespace {

std::deque<Act> script;
std::vector<std::string> transcript;

Act Make(Act_Kind kind, int field = 0) {
  Act a;
  a.kind = kind;
  a.field = field;
  return a;
}

Act Cell_Act(Act_Kind kind, int grid, int column, int row) {
  Act a = Make(kind, grid);
  a.column = column;
  a.row = row;
  return a;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Button_Name(Button b) {
  switch (b) {
    case Button::OK: return "OK";
    case Button::Cancel: return "Cancel";
    case Button::Yes: return "Yes";
    case Button::No: return "No";
    case Button::Retry: return "Retry";
    case Button::Abort: return "Abort";
    case Button::Ignore: return "Ignore";
    case Button::None: break;
  }
  return "none";
}

std::string Cell_Text(const Act& a) {
  return std::to_string(a.field) + " " + std::to_string(a.column) + "," + std::to_string(a.row);
}

// The next act, when it is an answer (else the script's user acts wait).
bool Take_Answer(Act_Kind kind, Act& out) {
  if (script.empty() || script.front().kind != kind) return false;
  out = script.front();
  script.pop_front();
  return true;
}

Button Scripted_Box(const Box_Request& box) {
  Button answer = Default_Answer(box.buttons, box.default_button);
  Act a;
  if (Take_Answer(Act_Kind::Box, a) && In_Button_Set(box.buttons, a.button)) answer = a.button;
  Note("box " + Quoted(box.title) + ": " + Button_Name(answer));
  // The headless log keeps the box too.
  headless::Queue_Answer(answer);
  return Headless_Backend().message_box(box);
}

bool Scripted_File(std::string_view title, std::string_view, bool, std::string& name) {
  Act a;
  const bool ok = Take_Answer(Act_Kind::File, a) && !a.text.empty();
  Note("file " + Quoted(std::string(title)) + ": " + (ok ? Quoted(a.text) : std::string("cancelled")));
  if (ok) name = a.text;
  return ok;
}

bool Scripted_Folder(std::string_view title, std::string& folder) {
  return Scripted_File(title, "", false, folder);
}

bool Scripted_Colour(int& rgb) {
  Act a;
  const bool ok = Take_Answer(Act_Kind::Colour, a) && a.value >= 0;
  Note(std::string("colour: ") + (ok ? std::to_string(a.value) : "cancelled"));
  if (ok) rgb = a.value;
  return ok;
}

bool Scripted_Wait() {
  while (!script.empty()) {
    const Act a = script.front();
    script.pop_front();
    if (Is_Answer(a)) {
      Note("unused " + Describe(a));
      continue;
    }
    const bool played = Play_On_Model(a);
    Note((played ? "" : "refused ") + Describe(a));
    if (!model::Queue().empty()) return true;
  }
  // Once: a program that reads on after the end adds nothing more.
  if (transcript.empty() || transcript.back() != "end") Note("end");
  return false;
}

}  // namespace

Act Press(int button) { return Make(Act_Kind::Press, button); }

Act Type(int field, std::string text) {
  Act a = Make(Act_Kind::Type, field);
  a.text = std::move(text);
  return a;
}
Act Tick(int field, bool ticked) {
  Act a = Make(Act_Kind::Tick, field);
  a.value = ticked;
  return a;
}
Act Choose(int field, int option) {
  Act a = Make(Act_Kind::Choose, field);
  a.value = option;
  return a;
}
Act Expand(int tree, int item, bool expanded) {
  Act a = Make(Act_Kind::Expand, tree);
  a.value = item;
  a.text = expanded ? "+" : "";
  return a;
}
Act Enter(int field) { return Make(Act_Kind::Enter, field); }
Act Tab() { return Make(Act_Kind::Tab); }
Act Select(int grid, int column1, int row1, int column2, int row2) {
  Act a = Make(Act_Kind::Select, grid);
  a.column = column1;
  a.row = row1;
  a.column2 = column2;
  a.row2 = row2;
  return a;
}
Act Type_Cell(int grid, int column, int row, std::string text) {
  Act a = Cell_Act(Act_Kind::Type_Cell, grid, column, row);
  a.text = std::move(text);
  return a;
}
Act Tick_Cell(int grid, int column, int row, bool ticked) {
  Act a = Cell_Act(Act_Kind::Tick_Cell, grid, column, row);
  a.value = ticked;
  return a;
}
Act Choose_Cell(int grid, int column, int row, int option) {
  Act a = Cell_Act(Act_Kind::Choose_Cell, grid, column, row);
  a.value = option;
  return a;
}
Act Menu(int command) { return Make(Act_Kind::Menu, command); }
Act Mouse(int type, int button, int x, int y) {
  Act a = Make(Act_Kind::Mouse, button);
  a.value = type;
  a.column = x;
  a.row = y;
  return a;
}
Act Close() { return Make(Act_Kind::Close); }
Act Timer_Tick() { return Make(Act_Kind::Timer); }
Act Answer_File(std::string name) {
  Act a = Make(Act_Kind::File);
  a.text = std::move(name);
  return a;
}
Act Answer_Colour(int rgb) {
  Act a = Make(Act_Kind::Colour);
  a.value = rgb;
  return a;
}
Act Answer_Box(Button button) {
  Act a = Make(Act_Kind::Box);
  a.button = button;
  return a;
}

void Set_Script(std::vector<Act> acts) {
  script.assign(acts.begin(), acts.end());
  transcript.clear();
}

void Start(std::vector<Act> acts) {
  Set_Script(std::move(acts));
  Backend b{};
  b.message_box = Scripted_Box;
  b.wait_message = Scripted_Wait;
  b.select_file = Scripted_File;
  b.select_dir = Scripted_Folder;
  b.select_colour = Scripted_Colour;
  Set_Backend(b);
}

void Stop() {
  script.clear();
  Set_Backend(Headless_Backend());
}

std::deque<Act>& Script() { return script; }
const std::vector<std::string>& Transcript() { return transcript; }
void Note(std::string line) { transcript.push_back(std::move(line)); }

bool Is_Answer(const Act& a) {
  return a.kind == Act_Kind::File || a.kind == Act_Kind::Colour || a.kind == Act_Kind::Box;
}

bool Read_Script(const std::string& path, std::vector<Act>& acts, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::istringstream w(line);
    std::string word;
    if (!(w >> word) || word[0] == '#') continue;
    int a = 0, b = 0, c = 0, d = 0;
    std::string rest;
    bool ok = true;
    if (word == "mouse" && (w >> a >> b >> c >> d))
      acts.push_back(Mouse(a, b, c, d));
    else if (word == "press" && (w >> a))
      acts.push_back(Press(a));
    else if (word == "tick" && (w >> a))
      acts.push_back(Tick(a, !(w >> b) || b != 0));
    else if (word == "menu" && (w >> a))
      acts.push_back(Menu(a));
    else if (word == "timer")
      acts.push_back(Timer_Tick());
    else if (word == "close")
      acts.push_back(Close());
    else if (word == "file")
      acts.push_back(Answer_File(std::getline(w >> std::ws, rest) && rest != "-" ? rest : std::string()));
    else if (word == "type" && (w >> a))
      acts.push_back(Type(a, std::getline(w >> std::ws, rest) ? rest : std::string()));
    else if (word == "choose" && (w >> a >> b))
      acts.push_back(Choose(a, b));
    else if (word == "colour" && (w >> a))
      acts.push_back(Answer_Colour(a));
    else if (word == "box" && (w >> rest) &&
             (rest == "ok" || rest == "cancel" || rest == "yes" || rest == "no"))
      acts.push_back(Answer_Box(rest == "ok"       ? Button::OK
                                : rest == "cancel" ? Button::Cancel
                                : rest == "yes"    ? Button::Yes
                                                   : Button::No));
    else
      ok = false;
    if (!ok) {
      error = path + ", line " + std::to_string(number) + ": \"" + word + "\" is not an act with its values";
      return false;
    }
  }
  return true;
}

std::string Describe(const Act& a) {
  const std::string f = std::to_string(a.field);
  switch (a.kind) {
    case Act_Kind::Press: return "press " + f;
    case Act_Kind::Type: return "type " + f + " " + Quoted(a.text);
    case Act_Kind::Tick: return (a.value ? "tick " : "untick ") + f;
    case Act_Kind::Choose: return "choose " + f + " " + std::to_string(a.value);
    case Act_Kind::Expand:
      return (a.text.empty() ? "collapse " : "expand ") + f + " " + std::to_string(a.value);
    case Act_Kind::Enter: return "enter " + f;
    case Act_Kind::Tab: return "tab";
    case Act_Kind::Select:
      return "select " + f + " " + std::to_string(a.column) + "," + std::to_string(a.row) + "-" +
             std::to_string(a.column2) + "," + std::to_string(a.row2);
    case Act_Kind::Type_Cell: return "type cell " + Cell_Text(a) + " " + Quoted(a.text);
    case Act_Kind::Tick_Cell: return (a.value ? "tick cell " : "untick cell ") + Cell_Text(a);
    case Act_Kind::Choose_Cell: return "choose cell " + Cell_Text(a) + " " + std::to_string(a.value);
    case Act_Kind::Menu: return "menu " + f;
    case Act_Kind::Mouse:
      return "mouse " + std::to_string(a.value) + " " + f + " " + std::to_string(a.column) + "," +
             std::to_string(a.row);
    case Act_Kind::Close: return "close";
    case Act_Kind::Timer: return "timer";
    case Act_Kind::File: return "file " + Quoted(a.text);
    case Act_Kind::Colour: return "colour " + std::to_string(a.value);
    case Act_Kind::Box: return "box " + Button_Name(a.button);
  }
  return "?";
}

bool Play_On_Model(const Act& a) {
  const model::Dialog* d = model::Current();
  // An act names a field of the dialog shown or of one of its pages.
  d = model::Root(d);
  const int id = d ? model::Owner(d->id, a.field) : 0;
  switch (a.kind) {
    case Act_Kind::Press: return model::Press(id, a.field);
    case Act_Kind::Type: return model::Type(id, a.field, a.text);
    case Act_Kind::Tick: return model::Tick(id, a.field, a.value != 0);
    case Act_Kind::Choose: return model::Choose(id, a.field, a.value);
    case Act_Kind::Expand: return model::Expand(id, a.field, a.value, !a.text.empty());
    case Act_Kind::Enter: return model::Enter_Field(id, a.field);
    case Act_Kind::Tab: {
      const int next = model::Next_Field(id, d ? d->focus : 0, 1);
      return next != 0 && model::Enter_Field(id, next);
    }
    case Act_Kind::Select: return model::Select_Cells(id, a.field, a.column, a.row, a.column2, a.row2);
    case Act_Kind::Type_Cell: return model::Type_Cell(id, a.field, a.column, a.row, a.text);
    case Act_Kind::Tick_Cell: return model::Tick_Cell(id, a.field, a.column, a.row, a.value != 0);
    case Act_Kind::Choose_Cell: return model::Choose_Cell(id, a.field, a.column, a.row, a.value);
    case Act_Kind::Menu: return model::Menu(a.field, 0);
    case Act_Kind::Mouse: return model::Mouse(a.value, a.field, a.column, a.row, 0);
    case Act_Kind::Timer: return model::Timer();
    case Act_Kind::Close: model::Close(d && d->shown ? id : 0, 0); return true;
    case Act_Kind::File:
    case Act_Kind::Colour:
    case Act_Kind::Box: return false;
  }
  return false;
}

}  // namespace kit::scripted
