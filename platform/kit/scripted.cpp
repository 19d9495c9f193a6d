// The scripted view: user acts from a script, played on the model.
#include "platform/kit/scripted.hpp"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/backend.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/gl.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/model.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"

namespace kit::scripted {

namespace {

// Acts still to be played, the next at the front. Scripted_Wait takes the user acts from it, while
// the box and chooser entries take their answers from the same front, so an answer must stand in
// the script right after the act that brings up its box.
std::deque<Act> script;
std::vector<std::string> transcript;
std::vector<Chooser> Choosers_Shown;
// A program's own run on this view: its boxes printed, and no program
// started that it would not wait for (a document it opens still opens).
bool program_run = false;
// Set only while open_document is at work, so that a run_program call made from inside it is not
// held back by the rule for program_run.
bool opening_document = false;
std::vector<Activity> activities;
// The number every activity is filed under: 0 for what the program does before the first act, then
// 1, 2 and so on. Refused acts count too, and so does the end of the script, once.
int played = 0;
// Keeps the step past the last act to a single one: after three user acts played to the end,
// played is 4 and stays 4 however often the program waits again.
bool ran_out = false;
// The model's echo of a user act is not the program's doing.
bool playing = false;
// The length of the OpenGL log when the act began (the log is the headless
// OpenGL view's, read at each act's end).
std::size_t gl_calls_seen = 0;
// The window last drawn in for the act (drawing calls come by the
// thousand: one note an act and window).
int drawn_window = -1;
// With -1 here and played starting at 0, the first drawing after Set_Script is noted whatever
// window it is in.
int drawn_act = -1;
Run_Program run_stand_in = nullptr;
Open_Document open_stand_in = nullptr;
// Kept by Set_Script and Start, dropped by Stop.
std::function<void(int act)> before_act;
// Set_Script turns this off again, so it has to be asked for after Start, not before.
bool stop_at_unplayed = false;
Unplayed_Act stopped_at;

// Compares the log's length with the one last seen. A log that was emptied meanwhile gives no
// note, but its new length is still taken, so that later calls are measured from there.
void Note_Gl() {
  const std::size_t n = gl::Calls().size();
  if (n != gl_calls_seen && n > 0) Note_Activity("OpenGL drawing");
  gl_calls_seen = n;
}

// The next act's number: what the program does from now on is its answer.
void Next_Act() {
  // The drawing must be noted before the count goes up, or what the program drew in answer to the
  // last act would be filed under the new one.
  Note_Gl();
  ++played;
}

void Drawn(int handle) {
  if (handle == drawn_window && played == drawn_act) return;
  drawn_window = handle;
  drawn_act = played;
  Note_Activity("drawing in window " + std::to_string(handle));
}

// The field carries whatever number the act is aimed at: a dialog field, a button, a grid, a tree,
// a menu command or a mouse button, by kind.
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
  // Only the front act is looked at. When it is of another kind it stays queued for its own turn,
  // and the caller falls back to the default button or to a cancelled chooser.
  if (script.empty() || script.front().kind != kind) return false;
  out = script.front();
  script.pop_front();
  return true;
}

// The box as its window would show it: its title, then its text, each line
// of it indented. A carriage return alone ends a line, as a line feed does.
void Print_Box(const Box_Request& box) {
  std::string text = box.message;
  // The position is not moved on after a change, as the character there is then a line feed and
  // the search passes it. "a\r\nb\rc" becomes "a\nb\nc".
  for (std::size_t at = 0; (at = text.find('\r', at)) != std::string::npos;) {
    if (at + 1 < text.size() && text[at + 1] == '\n')
      text.erase(at, 1);
    else
      text[at] = '\n';
  }
  // Each line feed becomes five characters, itself and four blanks, so the search goes on 5
  // further. A smaller step of 0 would find the same line feed again without end.
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 5)
    text.replace(at, 1, "\n    ");
  // The text whole, a NUL read from a file into a quoted value too.
  std::printf(" => %s:\n    ", box.title.empty() ? "Message" : box.title.c_str());
  // Written by length, since printf with %s would stop at the first NUL.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Answers a box from the script, or with its default button when the next act is no box answer. An
// answer naming a button the box does not have is used up all the same, and the default stands.
Button Scripted_Box(const Box_Request& box) {
  if (program_run) Print_Box(box);
  Button answer = Default_Answer(box.buttons, box.default_button);
  Act a;
  if (Take_Answer(Act_Kind::Box, a) && In_Button_Set(box.buttons, a.button)) answer = a.button;
  Note("box " + Quoted(box.title) + ": " + Button_Name(answer));
  Note_Activity("box " + Quoted(box.title));
  // The headless log keeps the box too.
  headless::Queue_Answer(answer);
  // The answer queued just before is for this very call, so the two must stay together: another
  // box between them would take it.
  return Headless_Backend().message_box(box);
}

// An empty name in the answer means cancelled: name is then left as the program set it. The start
// of the chooser is recorded first, while name still holds what the program proposed.
bool Scripted_File(std::string_view title, std::string_view, bool, std::string& name) {
  Choosers_Shown.push_back({std::string(title), Chooser_Start_Of(name).name});
  Act a;
  const bool ok = Take_Answer(Act_Kind::File, a) && !a.text.empty();
  Note("file " + Quoted(std::string(title)) + ": " + (ok ? Quoted(a.text) : std::string("cancelled")));
  Note_Activity("chooser " + Quoted(std::string(title)));
  if (ok) name = a.text;
  return ok;
}

// A folder chooser is answered by the same File act as a file chooser, and is listed among the
// choosers shown.
bool Scripted_Folder(std::string_view title, std::string& folder) {
  return Scripted_File(title, "", false, folder);
}

// A value below 0 cancels the chooser, so "colour -1" in a script leaves the program's colour
// alone.
bool Scripted_Colour(int& rgb) {
  Act a;
  const bool ok = Take_Answer(Act_Kind::Colour, a) && a.value >= 0;
  Note(std::string("colour: ") + (ok ? std::to_string(a.value) : "cancelled"));
  Note_Activity("colour chooser");
  if (ok) rgb = a.value;
  return ok;
}

// Plays user acts on the model until one leaves the program something to read, then returns true
// with the rest of the script still queued. The program's reply may open boxes or choosers, which
// find their answers at the front. False means that the script is at its end or was stopped.
bool Scripted_Wait() {
  while (!script.empty()) {
    const Act a = script.front();
    script.pop_front();
    if (Is_Answer(a)) {
      // An answer for a chooser or box that this view did not show (a box
      // only a window shows) is passed over.
      Note("unused " + Describe(a));
      continue;
    }
    // The hook runs while the old number still stands, so what it sets off is filed under the act
    // before, though it is told the number of the act to come.
    if (before_act) before_act(played + 1);
    Next_Act();
    // Cleared right after the model has taken the act, so that dialog changes made later by the
    // program are noted again.
    playing = true;
    const bool taken = Play_On_Model(a);
    playing = false;
    Note((taken ? "" : "refused ") + Describe(a));
    // Stop_At is false when stopping is off; the act is then only noted as refused and the next
    // one is tried.
    if (!taken && Stop_At(a, "the dialog or window shown has nothing to take it")) break;
    if (model::Readable_Waiting()) return true;
  }
  // What the program does after the last act gets a number of its own, instead of being counted as
  // that act's answer.
  if (!ran_out) {
    Next_Act();
    ran_out = true;
  }
  // Once: a program that reads on after the end adds nothing more.
  if (transcript.empty() || transcript.back() != "end") Note("end");
  return false;
}

std::string Number(int n) { return std::to_string(n); }

// The scripted view's entries beside the answers: each notes its call as
// activity and does what the headless view does.
void Watch_Calls(Backend& b) {
  b.open_child = [](std::string_view title, const Child_Options& o) {
    Note_Activity("window " + Quoted(std::string(title)) + " opened");
    return Headless_Backend().open_child(title, o);
  };
  b.close_child = [](int handle) {
    Note_Activity("window " + Number(handle) + " closed");
    Headless_Backend().close_child(handle);
  };
  b.select_window = [](int handle) {
    Note_Activity("window " + Number(handle) + " chosen");
    Headless_Backend().select_window(handle);
  };
  b.edit_file = [](int window, std::string_view file, const Editor_Options& o) {
    Note_Activity("editor " + Quoted(std::string(file)) + " in window " + Number(window));
    Headless_Backend().edit_file(window, file, o);
  };
  b.edit_put_text = [](int window, std::string_view text, int position) {
    Note_Activity("text put in window " + Number(window));
    Headless_Backend().edit_put_text(window, text, position);
  };
  b.dialog_changed = [](int dialog, int field) {
    // A change made while an act is being played is the field showing the user's own input, so it
    // is left out of the activities. The headless view is told of it either way.
    if (!playing) Note_Activity("dialog " + Number(dialog) + " shown or changed");
    Headless_Backend().dialog_changed(dialog, field);
  };
  b.run_program = [](const std::vector<std::string>& argv, bool wait) {
    const std::string name = Quoted(argv.empty() ? std::string() : argv[0]);
    // A program that would run beside the window (a plotter, a viewer) has
    // no window to stand beside: it is named, not started.
    if (program_run && !wait && !opening_document) {
      Note_Activity("program " + name + " not started without a window");
      std::string line;
      for (const std::string& a : argv) line += " " + a;
      std::printf(" => Not started without a window:%s\n", line.c_str());
      std::fflush(stdout);
      // The headless view is not asked at all, and the caller gets 0 back.
      return 0;
    }
    Note_Activity("program " + name + " started");
    return Headless_Backend().run_program(argv, wait);
  };
  b.open_document = [](const std::string& path) {
    Note_Activity("document " + Quoted(path) + " opened");
    opening_document = true;
    const bool opened = Headless_Backend().open_document(path);
    opening_document = false;
    return opened;
  };
  b.open_main = [](std::string_view title, int width, int height, int menu) {
    Note_Activity("main window " + Quoted(std::string(title)) + " opened");
    return Headless_Backend().open_main(title, width, height, menu);
  };
  b.menu_changed = [](int command) {
    Note_Activity("menu item " + Number(command) + " changed");
    Headless_Backend().menu_changed(command);
  };
  b.status_text = [](int part, std::string_view text) {
    Note_Activity("status " + Number(part) + " " + Quoted(std::string(text)));
    Headless_Backend().status_text(part, text);
  };
  b.child_status_text = [](int window, int part, std::string_view text) {
    Note_Activity("status " + Number(part) + " of window " + Number(window) + " " +
                  Quoted(std::string(text)));
    Headless_Backend().child_status_text(window, part, text);
  };
  b.set_timer = [](int milliseconds) {
    Note_Activity("timer " + Number(milliseconds));
    Headless_Backend().set_timer(milliseconds);
  };
  b.toolbar_changed = [](int place, int toolbar) {
    Note_Activity("toolbar " + Number(toolbar) + " in place " + Number(place));
    Headless_Backend().toolbar_changed(place, toolbar);
  };
  b.main_on_top = [](bool on) {
    Note_Activity(on ? "main window on top" : "main window no longer on top");
    Headless_Backend().main_on_top(on);
  };
}

}  // namespace

Act Press(int button) { return Make(Act_Kind::Press, button); }

// The setters below put their values in the shared members of Act; Describe and Play_On_Model must
// read the same members for the same kind.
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
  // The item already takes up value, so the wanted state goes into text: any text expands, an
  // empty one collapses.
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
// Here value is the type of the mouse event, field the button, and column and row hold x and y,
// not cells.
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
Act Edit(std::string line) {
  Act a = Make(Act_Kind::Edit);
  a.text = std::move(line);
  return a;
}
Act Edit_Save() { return Make(Act_Kind::Edit_Save); }
Act Edit_Close() { return Make(Act_Kind::Edit_Close); }

// Begins a fresh session record. The OpenGL log is not emptied, only its present length is taken
// as seen, so that calls from before are not charged to this script.
void Set_Script(std::vector<Act> acts) {
  script.assign(acts.begin(), acts.end());
  transcript.clear();
  Choosers_Shown.clear();
  activities.clear();
  played = 0;
  ran_out = false;
  playing = false;
  gl_calls_seen = gl::Calls().size();
  drawn_window = drawn_act = -1;
  stop_at_unplayed = false;
  stopped_at = Unplayed_Act{};
}

void Start(std::vector<Act> acts) {
  program_run = false;
  Set_Script(std::move(acts));
  Backend b{};
  b.message_box = Scripted_Box;
  b.wait_message = Scripted_Wait;
  b.select_file = Scripted_File;
  b.select_dir = Scripted_Folder;
  b.select_colour = Scripted_Colour;
  Watch_Calls(b);
  if (run_stand_in) b.run_program = run_stand_in;
  if (open_stand_in) b.open_document = open_stand_in;
  Set_Backend(b);
  graphics::Set_Window_Changed_Hook(Drawn);
}

void Start_Program_Run(std::vector<Act> acts) {
  Start(std::move(acts));
  // Has to follow Start, which sets it to false.
  program_run = true;
}

void Set_Stand_Ins(Run_Program run_program, Open_Document open_document) {
  run_stand_in = run_program;
  open_stand_in = open_document;
}

void Set_Before_Act(std::function<void(int act)> before) { before_act = std::move(before); }

void Stop_At_Unplayed_Acts(bool on) { stop_at_unplayed = on; }

const Unplayed_Act& Stopped_At() { return stopped_at; }

// Records the first act that could not be played and drops the rest of the script; true tells the
// caller to stop. False when stopping is off or an act is already recorded. The act passed must be
// a copy, not an element of Script(), because the queue is cleared before the act is described.
bool Stop_At(const Act& a, std::string why) {
  if (!stop_at_unplayed || stopped_at.stopped) return false;
  stopped_at = Unplayed_Act{true, a, std::move(why)};
  script.clear();
  Note("stopped at " + Describe(a));
  return true;
}

std::string Stop_Text(const std::string& script_file) {
  if (!stopped_at.stopped) return {};
  const Act& a = stopped_at.act;
  return script_file + (a.line > 0 ? ", line " + std::to_string(a.line) : std::string()) + ": the act \"" +
         Describe(a) + "\" cannot be played (" + stopped_at.why + "); the script is stopped there";
}

// The steps Scripted_Wait takes before an act, for a caller that plays the act itself: the hook
// first, then the new number.
void Before_User_Act() {
  if (before_act) before_act(played + 1);
  Next_Act();
}

// Hands back to the headless view. The last drawing is noted first, and the transcript and the
// activities stay readable until the next Set_Script.
void Stop() {
  Note_Gl();
  before_act = nullptr;
  program_run = false;
  script.clear();
  graphics::Set_Window_Changed_Hook(nullptr);
  Set_Backend(Headless_Backend());
}

const std::vector<Activity>& Activities() {
  // Drawing since the last act is not in the list until it is looked for, so it is brought in
  // before the list is handed out. Activity_Of reads through here for the same reason.
  Note_Gl();
  return activities;
}

std::vector<std::string> Activity_Of(int act) {
  std::vector<std::string> out;
  for (const Activity& a : Activities())
    if (a.act == act) out.push_back(a.what);
  return out;
}

int Acts_Played() { return played; }

// Drops a note that only repeats the one before it within the same act: "timer 50" twice running
// is kept once, but again after another note or in the next act.
void Note_Activity(std::string what) {
  if (!activities.empty() && activities.back().act == played && activities.back().what == what) return;
  activities.push_back(Activity{played, std::move(what)});
}

std::deque<Act>& Script() { return script; }
const std::vector<std::string>& Transcript() { return transcript; }
const std::vector<Chooser>& Choosers() { return Choosers_Shown; }
void Note(std::string line) { transcript.push_back(std::move(line)); }

bool Is_Answer(const Act& a) {
  return a.kind == Act_Kind::File || a.kind == Act_Kind::Colour || a.kind == Act_Kind::Box;
}

// The values an act of a script takes: from least to most whole numbers,
// then the rest of its line as its text when it takes one.
struct Act_Shape {
  std::string_view word;
  std::size_t least = 0, most = 0;
  bool text = false;
};
// Select, Expand, Enter and Tab have no word here, so only code can build them. A word added here
// also needs its line in Read_Script, or it is read and gives no act.
constexpr Act_Shape Act_Shapes[] = {
    {"mouse", 4, 4, false},     {"press", 1, 1, false},     {"tick", 1, 2, false},
    {"menu", 1, 1, false},      {"timer", 0, 0, false},     {"close", 0, 0, false},
    {"file", 0, 0, true},       {"type", 1, 1, true},       {"choose", 2, 2, false},
    {"cell", 3, 3, true},       {"tick-cell", 3, 4, false}, {"choose-cell", 4, 4, false},
    {"colour", 1, 1, false},    {"box", 0, 0, true},        {"edit", 0, 0, true},
    {"edit-save", 0, 0, false}, {"edit-close", 0, 0, false}};

const Act_Shape* Shape_Of(std::string_view word) {
  for (const Act_Shape& s : Act_Shapes)
    if (s.word == word) return &s;
  return nullptr;
}

// A whole number as written: an optional sign and digits, within an int.
bool Whole_Number(const std::string& word, int& value) {
  std::size_t k = !word.empty() && (word[0] == '+' || word[0] == '-') ? 1 : 0;
  // Nine digits at most keep the value at 999999999 or less, within a 32-bit int, so std::stoi
  // cannot throw. Leading zeros count as digits, and a sign alone is refused.
  if (k == word.size() || word.size() - k > 9) return false;
  for (std::size_t i = k; i < word.size(); ++i)
    if (word[i] < '0' || word[i] > '9') return false;
  value = std::stoi(word);
  return true;
}

// The values of an act from the words after it: "" when they read as the
// shape asks (rest then its text), otherwise the word at fault named.
std::string Read_Act_Values(std::istringstream& w, const Act_Shape& shape, std::vector<int>& v,
                            std::string& rest) {
  std::string word;
  while (v.size() < shape.most) {
    const std::streampos before = w.tellg();
    if (!(w >> word)) break;
    int value = 0;
    if (!Whole_Number(word, value)) {
      if (v.size() >= shape.least && shape.text) {
        w.clear();
        w.seekg(before);
        break;
      }
      return "'" + word + "' is not a whole number";
    }
    v.push_back(value);
  }
  // "mouse 1 2 3" ends here, with 3 values where 4 are the least.
  if (v.size() < shape.least) return "it takes " + std::to_string(shape.least) + " whole numbers";
  if (shape.text) {
    // Blanks before the text are skipped and those at its end kept: "type 12  two words" gives 12
    // and "two words". No text at all is allowed and gives an empty one.
    if (!std::getline(w >> std::ws, rest)) rest.clear();
    return {};
  }
  // With the numbers all read, anything left is a fault: "press 3 4" is refused for its 4.
  if (w >> word) return "'" + word + "' is one value too many";
  return {};
}

namespace {

// The reason of the failed read of a script being read (the system's).
std::string Script_Read_Failure;

void Note_Script_Read_Failure(const std::string& failure) {
  // Keeps what follows the last ": ", so that "a.txt: cannot be read: Input/output error" leaves
  // "Input/output error"; a message without one is kept whole.
  const std::size_t colon = failure.rfind(": ");
  Script_Read_Failure = colon == std::string::npos ? failure : failure.substr(colon + 2);
}

}  // namespace

// Adds the acts of the file to acts, one for each line that is neither blank nor begins with "#".
// At the first fault it returns false with error naming the line, and the acts of the lines before
// it are already in acts.
bool Read_Script(const std::string& path, std::vector<Act>& acts, std::string& error) {
  // A folder is no script; nor is a pipe or a device, which would be
  // waited on or read without end (Read_Text_Lines refuses them).
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ": is a folder, not a script of acts";
    return false;
  }
  // Read whole through the records, so that a read the system fails is
  // said with its reason, never taken for the script's end.
  std::vector<std::string> lines;
  Script_Read_Failure.clear();
  const records::Read_Failure_Stop kept = records::Set_Read_Failure_Stop(Note_Script_Read_Failure);
  const int status = records::Read_Text_Lines(path, lines);
  // The earlier stop is put back before any return below, so that later reads by the program
  // report to it again.
  records::Set_Read_Failure_Stop(kept);
  if (status != records::Ok) {
    // The reason caught during the read comes first, then the system's reason for a failed open,
    // then the general text of the status.
    const std::string reason = !Script_Read_Failure.empty()  ? Script_Read_Failure
                               : status == records::Err_Open ? records::Open_Failure_Reason()
                                                             : std::string(records::Status_Text(status));
    error = path + ": cannot be read" + (reason.empty() ? std::string() : " (" + reason + ")");
    return false;
  }
  // The user's acts, as a console program's answers, are no output of the
  // session's calculations.
  records::Note_Session_Input(path);
  int number = 0;
  for (const std::string& text : lines) {
    // Blank lines and remarks are counted too, so the number matches the line an editor shows.
    ++number;
    std::istringstream w(text);
    std::string word;
    if (!(w >> word) || word[0] == '#') continue;
    const Act_Shape* shape = Shape_Of(word);
    std::vector<int> v;
    std::string rest, fault;
    if (shape != nullptr) fault = Read_Act_Values(w, *shape, v, rest);
    if (shape == nullptr || !fault.empty()) {
      error = path + ", line " + std::to_string(number) + ": \"" + word + "\" is not an act with its values" +
              (fault.empty() ? std::string() : ": " + fault);
      return false;
    }
    // Gives a value that may be left out: "tick 5" ticks field 5 as "tick 5 1" does, and "tick 5
    // 0" unticks it.
    const auto at = [&](std::size_t k, int otherwise) { return k < v.size() ? v[k] : otherwise; };
    if (word == "mouse") acts.push_back(Mouse(v[0], v[1], v[2], v[3]));
    if (word == "press") acts.push_back(Press(v[0]));
    if (word == "tick") acts.push_back(Tick(v[0], at(1, 1) != 0));
    if (word == "menu") acts.push_back(Menu(v[0]));
    if (word == "timer") acts.push_back(Timer_Tick());
    if (word == "close") acts.push_back(Close());
    // Both "file -" and "file" alone make the empty name that Scripted_File takes as cancelled.
    if (word == "file") acts.push_back(Answer_File(rest != "-" ? rest : std::string()));
    if (word == "type") acts.push_back(Type(v[0], rest));
    if (word == "choose") acts.push_back(Choose(v[0], v[1]));
    if (word == "cell") acts.push_back(Type_Cell(v[0], v[1], v[2], rest));
    if (word == "tick-cell") acts.push_back(Tick_Cell(v[0], v[1], v[2], at(3, 1) != 0));
    if (word == "choose-cell") acts.push_back(Choose_Cell(v[0], v[1], v[2], v[3]));
    if (word == "edit") acts.push_back(Edit(rest));
    if (word == "edit-save") acts.push_back(Edit_Save());
    if (word == "edit-close") acts.push_back(Edit_Close());
    if (word == "colour") acts.push_back(Answer_Colour(v[0]));
    if (word != "box" && !acts.empty()) acts.back().line = number;
    if (word == "box") {
      // The shape lets any text through for a box, so its words are checked here, before an act is
      // added.
      if (rest != "ok" && rest != "cancel" && rest != "yes" && rest != "no") {
        error = path + ", line " + std::to_string(number) + ": \"box\" is not an act with its values: '" +
                rest + "' is none of ok, cancel, yes and no";
        return false;
      }
      acts.push_back(Answer_Box(rest == "ok"       ? Button::OK
                                : rest == "cancel" ? Button::Cancel
                                : rest == "yes"    ? Button::Yes
                                                   : Button::No));
      acts.back().line = number;
    }
  }
  return true;
}

// Wording for the transcript and for messages, not for reading back: the script line "tick-cell 4
// 1 2 0" is described as "untick cell 4 1,2".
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
    case Act_Kind::Edit: return "edit " + Quoted(a.text);
    case Act_Kind::Edit_Save: return "edit-save";
    case Act_Kind::Edit_Close: return "edit-close";
  }
  return "?";
}

// Hands one act to the model and tells whether it was taken. Scripted_Wait notes a false as
// refused, or stops there when asked to.
bool Play_On_Model(const Act& a) {
  const model::Dialog* d = model::Current();
  // An act names a field of the dialog shown or of one of its pages.
  d = model::Root(d);
  // The field may be on a page, a dialog with an id of its own, so the owner is looked up from the
  // root. With no dialog shown the id is 0.
  const int id = d ? model::Owner(d->id, a.field) : 0;
  switch (a.kind) {
    case Act_Kind::Press: return model::Press(id, a.field);
    case Act_Kind::Type: return model::Type(id, a.field, a.text);
    case Act_Kind::Tick: return model::Tick(id, a.field, a.value != 0);
    case Act_Kind::Choose: return model::Choose(id, a.field, a.value);
    case Act_Kind::Expand: return model::Expand(id, a.field, a.value, !a.text.empty());
    case Act_Kind::Enter: return model::Enter_Field(id, a.field);
    case Act_Kind::Tab: {
      // Moves on from the field that has the focus; 0 means there is no field to go to, and the
      // act is refused.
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
    // Closes the dialog when one is shown, otherwise passes 0. It counts as taken in either case,
    // so a script never stops at a close.
    case Act_Kind::Close: model::Close(d && d->shown ? id : 0, 0); return true;
    case Act_Kind::Edit: return model::Editor_Type(model::Last_Editor_Window(), a.text);
    case Act_Kind::Edit_Save:
    // Editor acts carry no window and go to the one the model names as last; with none (0) a save
    // or a close is refused.
    case Act_Kind::Edit_Close: {
      const int window = model::Last_Editor_Window();
      if (window == 0) return false;
      if (a.kind == Act_Kind::Edit_Save)
        model::Editor_Save(window);
      else
        model::Editor_Close(window);
      return true;
    }
    case Act_Kind::File:
    case Act_Kind::Colour:
    // Answers are not acts on the model: the box and choosers take them from the queue, and
    // Scripted_Wait passes over those left before it gets here.
    case Act_Kind::Box: return false;
  }
  return false;
}

}  // namespace kit::scripted
