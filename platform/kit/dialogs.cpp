// The dialog model of the kit: loaded dialogs, their fields and grids, the
// message queue and the user acts, with the kit's rules in one place.
#include "platform/kit/dialogs.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/kit/backend.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/model.hpp"
#include "platform/os/os.hpp"
#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"

namespace kit {

namespace model {

namespace {

// Held by pointer, so a Dialog* stays good while the vector grows or is rotated; it ends when Drop
// or Reset removes the dialog. The order is state too: whatever stands last is what the field
// calls work on.
std::vector<std::unique_ptr<Dialog>> dialogs;  // loaded, the current one last
std::vector<Dialog*> loaded_view;
std::deque<Message> queue;
// Set by a call that fails and left alone by one that succeeds, so it can be asked for after a run
// of calls. WInfoError clears it on reading.
int last_error = Err_None;
// The last value of a number field or cell that did not read: where it
// stands, named once for both of its messages (Unread_Value by the dialog's
// title and the cell's row and column, WInfoBadNumber by the caption or the
// column's header), and its text. Pages clear the error before each cell;
// the message they show afterwards still names it.
struct Refused_Value {
  // Stays set through Reset and WDialogLoad, so WInfoBadNumber can still name the value when its
  // dialog is gone.
  bool any = false;
  // Unread_Value goes by this flag: after a load it answers with an empty text until something is
  // refused again.
  bool since_load = false;  // refused since a dialog was last loaded
  std::string title;        // the dialog's, as a caption names it
  // The field's caption before it, or the cell's column header, as a
  // caption names it.
  std::string caption;
  std::string row_label, header;       // the cell's, trimmed
  int field = 0, column = 0, row = 0;  // column 0: a field
  std::string text;
} refused;
bool mouse_move_on = false, mouse_up_on = false;
int timer_ms = 0;
// Kept outside the dialog so that the answer outlives its unloading.
int last_exit_button = 0;
// The semi-modeless dialog given its cancel when nothing more came.
int cancelled_reader = 0;
int common_end = Common_Cancel;
// Holds the caller's flags just while the backend's select_file runs. That function is told no
// more than whether to save; Chooser_Flags gives it the rest.
int chooser_flags = 0;

// Must follow every change to the list of dialogs, including a mere change of order; otherwise
// Loaded would hand out pointers to dialogs that are gone, or in the wrong order.
void Refresh_View() {
  loaded_view.clear();
  for (auto& d : dialogs) loaded_view.push_back(d.get());
}

// The kinds whose value is a text the user types. It serves grid columns as well as fields.
bool Text_Kind(Control k) {
  return k == Control::Edit || k == Control::Real || k == Control::Integer || k == Control::Spin;
}

// A null field counts as not usable, so the result of Find can be passed straight in.
bool Usable(const Field* f) { return f && f->state == Field_Enabled; }

// Parses a whole text (blanks around allowed) as a real or an integer, by
// the rule of every number the suite reads (records::Read_Whole_Real).
bool Parse_Real(std::string_view text, double& value, bool single = false) {
  return records::Read_Whole_Real(text, value, single);
}

// Reads a real first, so a whole number written as a real counts (3.0 gives 3) while 3.5 is
// refused. The range is tested on the double because casting one outside the range of int is
// undefined. On failure value is left untouched.
bool Parse_Integer(std::string_view text, int& value) {
  double v = 0;
  if (!Parse_Real(text, v) || v != std::trunc(v) || v < -2147483648.0 || v > 2147483647.0) return false;
  value = static_cast<int>(v);
  return true;
}

// The magnitudes a real's shortest text writes without an exponent.
constexpr double Fixed_From = 1e-4, Fixed_Below = 1e15;

// The shortest text that reads back as the value: with a point (2.0, 0.05,
// 115.0613), or with an exponent (1.5E-07) outside the magnitudes a point
// shows legibly; what is not a number keeps its list form.
template <class Real>
std::string Shortest_Text(Real value) {
  if (!std::isfinite(value)) {
    std::string t = records::Write_List({static_cast<double>(value)});
    return t.empty() ? t : t.substr(t.find_first_not_of(' '));
  }
  const double size = std::fabs(static_cast<double>(value));
  // Zero is tested apart since it lies below Fixed_From. So 0.0001 is written with a point, and
  // 0.00005 as 5E-05.
  const bool fixed = size == 0 || (size >= Fixed_From && size < Fixed_Below);
  // The limits on the fixed form keep the text well inside this buffer; 1e300 written out would
  // need 301 characters.
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, value,
                                 fixed ? std::chars_format::fixed : std::chars_format::scientific)
                       .ptr;
  std::string t(buf, end);
  // The fixed form of 2 is just "2"; the added ".0" keeps it recognisable as a real. The exponent
  // form is left without a point when it has none.
  if (fixed && t.find('.') == std::string::npos) t += ".0";
  if (const std::size_t e = t.find('e'); e != std::string::npos) t[e] = 'E';
  return t;
}

std::string Real_Text(double value, std::string_view format) {
  return format.empty() ? Shortest_Text(value) : records::Formatted_Text(format, {value});
}

// A single-precision value: its own shortest text, not that of its double.
std::string Real_Text(float value, std::string_view format) {
  // The float 0.1 gives "0.1"; widened first, it would give 0.10000000149011612. With a format
  // given, the format decides the digits, so widening does no harm.
  return format.empty() ? Shortest_Text(value) : Real_Text(static_cast<double>(value), format);
}

// Changes the number of rows and keeps the cells that fit. Cells lie row by row, so with 3 columns
// the cell in column 2 of row 2 is at (2 - 1) * 3 + 2 - 1 = 4. The old cells are read through At,
// so the grid's own members are replaced after the copy. It relies on the columns being unchanged;
// WGridColumns does its own move.
void Init_Cells(Grid& g, int rows) {
  const int cols = static_cast<int>(g.columns.size());
  std::vector<Cell> cells(static_cast<std::size_t>(rows * cols));
  for (int r = 1; r <= std::min(rows, g.rows); ++r)
    for (int c = 1; c <= cols; ++c) cells[static_cast<std::size_t>((r - 1) * cols + c - 1)] = g.At(c, r);
  g.cells = std::move(cells);
  g.rows = rows;
  g.row_labels.resize(static_cast<std::size_t>(rows));
}

Field Field_From(const Control_Resource& r) {
  Field f;
  f.id = r.id;
  f.kind = r.kind;
  // The field points into the resource, so the resource tables must outlive the loaded dialogs.
  // Texts, options and columns are copied, and calls that change them leave the resource as it
  // was.
  f.resource = &r;
  f.text = r.text;
  f.options = r.options;
  f.low = r.low;
  f.high = r.high;
  f.pages = r.pages;
  f.page_states.assign(r.pages.size(), Field_Enabled);
  // The first page of a tab field is in front until Choose or WDialogSetTab picks another.
  if (!r.pages.empty()) f.page = r.pages[0];
  if (r.kind == Control::Grid) {
    f.grid.columns = r.columns;
    f.grid.max_rows = r.max_rows;
    f.grid.column_states.assign(r.columns.size(), 1);
    Init_Cells(f.grid, r.rows);
  }
  return f;
}

// A field of the current dialog for a call; in a dialog without resources
// a field named for the first time is made, of the kind the call implies.
Field* Call_Field(int id, Control kind) {
  Dialog* d = Current();
  if (!d) {
    Set_Error(Err_No_Dialog);
    return nullptr;
  }
  // A field that exists is returned whatever its kind; kind matters just for one made below. A
  // caller that depends on the kind has to test it, as Call_Grid does.
  if (Field* f = d->Find(id)) return f;
  if (d->resource) {
    Set_Error(Err_No_Field);
    return nullptr;
  }
  Field f;
  f.id = id;
  f.kind = kind;
  d->fields.push_back(f);
  // The pointer is for use at once: making a further field may move the fields.
  return &d->fields.back();
}

// A missing field sets the last error, but a field that is no grid gives nullptr without one.
Grid* Call_Grid(int id) {
  Field* f = Call_Field(id, Control::Grid);
  return f && f->kind == Control::Grid ? &f->grid : nullptr;
}

Cell* Call_Cell(int grid, int column, int row) {
  Grid* g = Call_Grid(grid);
  if (!g) return nullptr;
  if (!g->Has(column, row)) {
    Set_Error(Err_No_Cell);
    return nullptr;
  }
  return &g->At(column, row);
}

void Changed_Current(int field) {
  if (Dialog* d = Current()) Changed(d->id, field);
}

// The dialog whose loop reads messages now (0: any reader).
// A page reads with the dialog that holds it.
const Dialog* Top(const Dialog* d) { return Root(d); }

// Whether d is a page of the dialog, or a page of one of its pages.
bool Inside(const Dialog& d, int dialog) {
  // Climbs by parent ids. A dialog is not inside itself, and a holder that is no longer loaded
  // ends the climb.
  for (const Dialog* p = &d; p && p->parent != 0; p = Find_Dialog(p->parent))
    if (p->parent == dialog) return true;
  return false;
}

// Goes by the root because the current dialog may be a page. A hidden or modeless root reads for
// nobody in particular, hence 0.
int Reader() {
  const Dialog* d = Top(Current());
  return d && d->shown && (d->type == Modal || d->type == Semi_Modeless) ? d->id : 0;
}

// The first message the reader of the moment takes.
std::deque<Message>::iterator Readable() {
  const int reader = Reader();
  // Messages for others are passed over and stay queued in their order. Mouse, menu and timer
  // messages carry dialog 0, so they wait until a modal or semi-modeless dialog has finished
  // reading.
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    const Dialog* from = Find_Dialog(it->dialog);
    if (reader != 0 && it->dialog != reader && !(from && Inside(*from, reader))) continue;
    return it;
  }
  return queue.end();
}

bool Take(Message& out) {
  const auto it = Readable();
  if (it == queue.end()) return false;
  out = *it;
  queue.erase(it);
  return true;
}

// The gate for what a user does to a field: the dialog is loaded, its page is in front and the
// field is enabled. The program's own calls go through Call_Field and reach disabled and hidden
// fields as well.
Field* Act_Field(int dialog, int field) {
  Dialog* d = Find_Dialog(dialog);
  Field* f = d && Page_Showing(*d) ? d->Find(field) : nullptr;
  return Usable(f) ? f : nullptr;
}

// A dialog of the resources with its fields as loaded.
std::unique_ptr<Dialog> Make_Dialog(int dialog) {
  auto d = std::make_unique<Dialog>();
  d->id = dialog;
  d->resource = Find_Dialog_Resource(dialog);
  // An unknown number still gives a dialog, empty and without a resource, with the error set.
  // Call_Field then makes its fields as they are named, so a program can work with a dialog that
  // has no resource.
  if (!d->resource) {
    Set_Error(Err_No_Dialog);
    return d;
  }
  d->title = d->resource->caption;
  int group = 0;
  Control before = Control::Label;
  for (const Control_Resource& r : d->resource->controls) {
    d->fields.push_back(Field_From(r));
    Field& f = d->fields.back();
    // Radio buttons that follow each other directly form one group, named by the id of the first.
    // Controls 11 and 12, a label, then 14 give the groups 11, 11 and 14.
    if (f.kind == Control::Radio) {
      if (before != Control::Radio) group = f.id;
      f.radio_group = group;
    }
    if (f.kind == Control::Spin && f.text.empty()) f.text = "0";
    before = f.kind;
  }
  return d;
}

// Unloads a dialog and the pages it holds; the view forgets them.
void Drop(int id) {
  // The numbers are gathered before anything is erased, because Inside climbs through the loaded
  // dialogs and would lose its way once a holder was gone.
  std::vector<int> gone;
  for (const auto& o : dialogs)
    if (o->id == id || Inside(*o, id)) gone.push_back(o->id);
  if (gone.empty()) return;
  std::erase_if(dialogs, [&](const std::unique_ptr<Dialog>& o) {
    return std::find(gone.begin(), gone.end(), o->id) != gone.end();
  });
  // A message left behind would reach a dialog loaded later under the same number, as a click its
  // user never made.
  std::erase_if(
      queue, [&](const Message& m) { return std::find(gone.begin(), gone.end(), m.dialog) != gone.end(); });
  Refresh_View();
  // The view is told last, so that looking the dialog up finds it already gone.
  for (int g : gone) Changed(g, 0);
}

Grid* Act_Grid(int dialog, int grid) {
  Field* f = Act_Field(dialog, grid);
  return f && f->kind == Control::Grid ? &f->grid : nullptr;
}

// The user changed a field: the focus is in it, and the change is queued.
bool User_Changed(int dialog, int field) {
  // Callers have found the field through Act_Field, so the dialog is there. The message names the
  // field twice, as left and as entered, since the focus did not move away; Enter_Field gives two
  // different fields. The result is true so that an act can end by returning it.
  Find_Dialog(dialog)->focus = field;
  Post(Message{Field_Changed, field, field, 0, 0, dialog, 0});
  Changed(dialog, field);
  return true;
}

// Clears the other buttons of a radio button's group.
void Clear_Radio_Group(Dialog& d, const Field& f) {
  // Each button that loses its tick is reported to the view by itself. Ticking the new one is left
  // to the caller.
  for (Field& o : d.fields)
    if (o.kind == Control::Radio && o.radio_group == f.radio_group && o.ticked && o.id != f.id) {
      o.ticked = false;
      Changed(d.id, o.id);
    }
}

// The changed cell becomes the whole selection, first and last alike, and its packed position
// travels in the message, so the reader knows which cell it was.
void Post_Cell_Change(int dialog, int grid, Grid& g, int column, int row) {
  g.selection_first = g.selection_last = Pack_Cell(column, row);
  Post(Message{Field_Changed, grid, grid, g.selection_first, g.selection_last, dialog, 0});
  Changed(dialog, grid);
}

}  // namespace

Field* Dialog::Find(int field) {
  for (Field& f : fields)
    if (f.id == field) return &f;
  return nullptr;
}

Tree_Item* Field::Find_Item(int number) {
  for (Tree_Item& t : tree)
    if (t.number == number) return &t;
  return nullptr;
}

Dialog* Find_Dialog(int id) {
  for (auto& d : dialogs)
    if (d->id == id) return d.get();
  return nullptr;
}

Dialog* Current() { return dialogs.empty() ? nullptr : dialogs.back().get(); }
const std::vector<Dialog*>& Loaded() { return loaded_view; }

void Post(const Message& m) { queue.push_back(m); }
std::deque<Message>& Queue() { return queue; }
// Asked from the reader's side: a queue that holds nothing but messages for other dialogs counts
// as empty.
bool Readable_Waiting() { return Readable() != queue.end(); }

// Drops everything without a call to the view, unlike Drop, which reports each dialog it removes.
void Reset() {
  dialogs.clear();
  Refresh_View();
  queue.clear();
  last_error = Err_None;
  refused.since_load = false;
  mouse_move_on = mouse_up_on = false;
  timer_ms = 0;
  last_exit_button = 0;
  cancelled_reader = 0;
  common_end = Common_Cancel;
}

void Set_Error(int code) { last_error = code; }

namespace {

std::string Trimmed_Text(std::string_view t) {
  const auto a = t.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string()
                                     : std::string(t.substr(a, t.find_last_not_of(' ') + 1 - a));
}

// A caption as a message names it: without its accelerator mark and the
// colons or equals sign around it.
std::string Caption_Name(std::string text) {
  // For example "&Width: =" becomes "Width". Accelerator marks go first, then the signs at the
  // end, then blanks and colons at the front.
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  while (!text.empty() && (text.back() == ' ' || text.back() == ':' || text.back() == '=')) text.pop_back();
  // With nothing left the search gives npos, and substr would throw on it; the smaller of the two,
  // the size, gives an empty text instead.
  return text.substr(std::min(text.find_first_not_of(" :"), text.size()));
}

// Blanks around the value are left out, and a blank value is named by the word nothing, so that
// the message does not show empty quotes.
std::string Quoted_Value(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "nothing";
  return "'" + std::string(text.substr(first, text.find_last_not_of(' ') - first + 1)) + "'";
}

}  // namespace

void Refuse_Value(const Field& f, int column, int row, std::string_view text) {
  Set_Error(Err_Bad_Number);
  // Filled apart and moved over the old record at the end, so no label or header of an earlier
  // refusal is left in it. Names and text are copied because the dialog may be unloaded before the
  // message is shown.
  Refused_Value r;
  r.any = r.since_load = true;
  r.field = f.id, r.column = column, r.row = row;
  r.text = std::string(text);
  const Dialog* d = Current();
  if (d) r.title = Caption_Name(Trimmed_Text(d->title));
  if (column > 0) {
    const Grid& g = f.grid;
    if (row >= 1 && row <= static_cast<int>(g.row_labels.size()))
      r.row_label = Trimmed_Text(g.row_labels[static_cast<std::size_t>(row - 1)]);
    if (column <= static_cast<int>(g.columns.size())) {
      const std::string& header = g.columns[static_cast<std::size_t>(column - 1)].header;
      r.header = Trimmed_Text(header);
      r.caption = Caption_Name(header);
    }
  } else if (d) {
    // A field is named by the caption before it in its dialog.
    for (const Field& other : d->fields) {
      // The field is recognised by its address, so f must be the one in the current dialog and not
      // a copy. A label gives the caption, a group leaves it and other controls clear it: after a
      // label "Width:" and two edit fields, the first is called Width and the second has no
      // caption.
      if (&other == &f) break;
      if (other.kind == Control::Label)
        r.caption = Caption_Name(other.text);
      else if (other.kind != Control::Group)
        r.caption.clear();
    }
  }
  refused = std::move(r);
}

void Changed(int dialog, int field) {
  if (Active_Backend().dialog_changed) Active_Backend().dialog_changed(dialog, field);
}

int Last_Exit_Button() { return last_exit_button; }

// Finds which loaded dialog holds a field that was named with its outer dialog. The dialog itself
// answers when it has the field, has no resource or is not loaded; otherwise its pages are
// searched.
int Owner(int dialog, int field) {
  const Dialog* d = Find_Dialog(dialog);
  if (!d || d->resource == nullptr || const_cast<Dialog*>(d)->Find(field)) return dialog;
  // Pages that hold the same controls: the one shown owns the field.
  int owner = dialog;
  for (const auto& o : dialogs)
    if (Inside(*o, dialog) && o->Find(field)) {
      if (Page_Showing(*o)) return o->id;
      // With no holding page in front, the first one loaded that has the field is the answer.
      if (owner == dialog) owner = o->id;
    }
  return owner;
}

// Stops below a holder that is not loaded and gives the topmost dialog it reached; null gives
// null.
const Dialog* Root(const Dialog* d) {
  while (d && d->parent != 0) {
    const Dialog* p = Find_Dialog(d->parent);
    if (!p) break;
    d = p;
  }
  return d;
}

// A page shows when the tab field that holds it is enabled and has it in front, and the same is
// true of each holder up to the root. A root counts as showing even before WDialogShow, so user
// acts can be made on a dialog that has just been loaded.
bool Page_Showing(const Dialog& d) {
  if (d.parent == 0) return true;
  Dialog* p = Find_Dialog(d.parent);
  if (!p) return false;
  for (const Field& f : p->fields)
    if (f.kind == Control::Tab && std::find(f.pages.begin(), f.pages.end(), d.id) != f.pages.end())
      return f.page == d.id && f.state == Field_Enabled && Page_Showing(*p);
  return false;
}

bool Press(int dialog, int button) {
  Dialog* d = Find_Dialog(dialog);
  if (!d || !Page_Showing(*d)) return false;
  const Field* f = d->Find(button);
  const bool plain = !d->resource && !f;  // a dialog without resources has OK and Cancel at least
  if (!plain && !(Usable(f) && (f->kind == Control::Push || f->kind == Control::Default_Push))) return false;
  // Pressing just queues the button; the dialog is hidden when the loop of WDialogShow reads it,
  // or by the program.
  Post(Message{Push_Button, button, 0, 0, 0, dialog, 0});
  return true;
}

// Reals and integers are stored as typed, even when they are no numbers; the refusal comes when
// the program asks for the value.
bool Type(int dialog, int field, std::string_view text) {
  Field* f = Act_Field(dialog, field);
  if (!f || !Text_Kind(f->kind)) return false;
  std::string value(text);
  if (f->kind == Control::Spin) {
    // A spin field takes the numbers of its range only, as its window's
    // does: one outside it is refused and the field keeps its value.
    int v = 0;
    if (!Parse_Integer(text, v) || v < f->low || v > f->high) return false;
    // Stored in its plain form, so " 7.0 " is kept as "7".
    value = std::to_string(v);
  }
  f->text = value;
  return User_Changed(dialog, field);
}

bool Tick(int dialog, int field, bool ticked) {
  Field* f = Act_Field(dialog, field);
  if (!f || (f->kind != Control::Check && f->kind != Control::Radio)) return false;
  if (f->kind == Control::Radio) {
    if (!ticked) return false;  // a radio button is cleared by ticking another
    Clear_Radio_Group(*Find_Dialog(dialog), *f);
  }
  f->ticked = ticked;
  return User_Changed(dialog, field);
}

// What option means depends on the kind: the item's own number in a tree, the position from 1 in a
// tab, list or combo, and the value itself on a trackbar. A tab keeps the dialog number of the
// chosen page, not its position, and a trackbar keeps its value as text.
bool Choose(int dialog, int field, int option) {
  Field* f = Act_Field(dialog, field);
  if (!f || (f->kind != Control::Combo && f->kind != Control::List && f->kind != Control::Tree &&
             f->kind != Control::Tab && f->kind != Control::Trackbar))
    return false;
  if (f->kind == Control::Tree) {
    if (!f->Find_Item(option)) return false;
    f->option = option;
  } else if (f->kind == Control::Tab) {
    if (option < 1 || option > static_cast<int>(f->pages.size()) ||
        f->page_states[static_cast<std::size_t>(option - 1)] != Field_Enabled)
      return false;
    f->page = f->pages[static_cast<std::size_t>(option - 1)];
  } else if (f->kind == Control::Trackbar) {
    // A trackbar brings a value outside its range to the nearest end, where a spin field refuses
    // it.
    f->text = std::to_string(std::clamp(option, f->low, f->high));
  } else {
    if (option < 1 || option > static_cast<int>(f->options.size())) return false;
    f->option = option;
  }
  return User_Changed(dialog, field);
}

// Opening or closing a branch is no change of value, so nothing is queued; the program finds out
// through WDialogTreeExpanded.
bool Expand(int dialog, int field, int item, bool expanded) {
  Field* f = Act_Field(dialog, field);
  Tree_Item* t = f && f->kind == Control::Tree ? f->Find_Item(item) : nullptr;
  if (!t) return false;
  t->expanded = expanded;
  return true;
}

bool Enter_Field(int dialog, int field) {
  Dialog* d = Find_Dialog(dialog);
  Field* f = Act_Field(dialog, field);
  if (!d || !f || f->kind == Control::Label || f->kind == Control::Group) return false;
  // The message names the field left and the field entered, so it has to be built before the focus
  // is moved.
  Post(Message{Field_Changed, d->focus, field, 0, 0, dialog, 0});
  d->focus = field;
  return true;
}

int Next_Field(int dialog, int from, int step) {
  Dialog* d = Find_Dialog(dialog);
  if (!d || d->fields.empty()) return 0;
  const int n = static_cast<int>(d->fields.size());
  int at = 0;
  for (int i = 0; i < n; ++i)
    if (d->fields[static_cast<std::size_t>(i)].id == from) at = i;
  // Adding n after the first remainder keeps the index from going negative: of 5 fields, one step
  // back from index 0 gives (-1 + 5) % 5 = 4. With a step of 1 or -1, k = n returns to the start,
  // so a lone usable field follows itself, and 0 means there is none.
  for (int k = 1; k <= n; ++k) {
    const Field& f = d->fields[static_cast<std::size_t>(((at + step * k) % n + n) % n)];
    if (Usable(&f) && f.kind != Control::Label && f.kind != Control::Group) return f.id;
  }
  return 0;
}

bool Select_Cells(int dialog, int grid, int column1, int row1, int column2, int row2) {
  Grid* g = Act_Grid(dialog, grid);
  if (!g || !g->Has(column1, row1) || !g->Has(column2, row2)) return false;
  // The corners may come in any order: (3, 5) and (1, 2), as column and row, are kept as first (1,
  // 2) and last (3, 5).
  g->selection_first = Pack_Cell(std::min(column1, column2), std::min(row1, row2));
  g->selection_last = Pack_Cell(std::max(column1, column2), std::max(row1, row2));
  Find_Dialog(dialog)->focus = grid;
  Post(Message{Field_Changed, grid, grid, g->selection_first, g->selection_last, dialog, 0});
  Changed(dialog, grid);
  return true;
}

bool Type_Cell(int dialog, int grid, int column, int row, std::string_view text) {
  Grid* g = Act_Grid(dialog, grid);
  if (!g || !g->Has(column, row) || !g->Cell_Enabled(column, row)) return false;
  // In a grid the column decides what its cells hold. The text is stored unread, as in Type, and a
  // bad number is refused when the program fetches it.
  const Control k = g->columns[static_cast<std::size_t>(column - 1)].kind;
  if (!Text_Kind(k)) return false;
  g->At(column, row).text = std::string(text);
  Post_Cell_Change(dialog, grid, *g, column, row);
  return true;
}

bool Tick_Cell(int dialog, int grid, int column, int row, bool ticked) {
  Grid* g = Act_Grid(dialog, grid);
  if (!g || !g->Has(column, row) || !g->Cell_Enabled(column, row) ||
      g->columns[static_cast<std::size_t>(column - 1)].kind != Control::Check)
    return false;
  g->At(column, row).ticked = ticked;
  Post_Cell_Change(dialog, grid, *g, column, row);
  return true;
}

bool Choose_Cell(int dialog, int grid, int column, int row, int option) {
  Grid* g = Act_Grid(dialog, grid);
  if (!g || !g->Has(column, row) || !g->Cell_Enabled(column, row)) return false;
  // The choices belong to the column and hold for all its rows; the cell keeps just the position,
  // counted from 1.
  const Column_Resource& c = g->columns[static_cast<std::size_t>(column - 1)];
  if (c.kind != Control::Combo || option < 1 || option > static_cast<int>(c.options.size())) return false;
  g->At(column, row).option = option;
  Post_Cell_Change(dialog, grid, *g, column, row);
  return true;
}

void Close(int dialog, int window) { Post(Message{Close_Request, 0, 0, 0, 0, dialog, window}); }
bool Menu(int command, int window) {
  // A command the menu does not know is still sent on; only an item known to be disabled is
  // refused.
  const Menu_State* item = Menu_Item(command);
  if (item && !item->enabled) return false;
  Post(Message{Menu_Select, command, 0, 0, 0, 0, window});
  return true;
}
bool Mouse(int type, int button, int x, int y, int window, int keys) {
  // A release whose press still waits to be read ends that click: it comes
  // whether or not the program has enabled releases yet.
  const bool press_waiting = std::any_of(queue.begin(), queue.end(), [window](const Message& m) {
    return m.type == Mouse_Button_Down && m.window == window;
  });
  // So a quick click keeps both halves even if the program enables releases after seeing the
  // press. Once the press has been read, a release needs mouse_up_on. Other mouse messages need no
  // enabling.
  if ((type == Mouse_Move && !mouse_move_on) || (type == Mouse_Button_Up && !mouse_up_on && !press_waiting))
    return false;
  Post(Message{type, button, keys, x, y, 0, window});
  return true;
}

bool Timer() {
  // A tick that arrives after the program stopped the timer is dropped here.
  if (timer_ms <= 0) return false;
  Post(Message{Timer_Expired, 0, 0, 0, 0, 0, 0});
  return true;
}

}  // namespace model

using namespace model;

Message WMessage() {
  Message m;
  // Waiting comes after Take has found nothing, and a successful wait leads back to Take: what was
  // queued may be for a dialog other than the reader.
  for (;;) {
    if (Take(m)) {
      cancelled_reader = 0;
      return m;
    }
    const auto wait = Active_Backend().wait_message;
    if (!wait || !wait()) {
      // Nobody will answer: the reader is cancelled (its button 2), and a
      // dialog that still reads after that, with nothing else come, is
      // closed, so that a program's loop ends with the session.
      const int reader = Reader();
      const Dialog* d = reader != 0 ? Find_Dialog(reader) : nullptr;
      // A modal dialog gets a cancel each time. A semi-modeless one gets it once: with dialog 7
      // reading and nothing queued, the first call gives button 2 and notes 7, and the next gives
      // Close_Request. A real message in between clears the note, so the dialog is then cancelled
      // first again.
      if (d && (d->type == Modal || reader != cancelled_reader)) {
        cancelled_reader = reader;
        return Message{Push_Button, 2, 0, 0, 0, reader, 0};
      }
      return Message{Close_Request, 0, 0, 0, 0, Current() ? Current()->id : 0, 0};
    }
  }
}

void WMessageEnable(int type, bool on) {
  if (type == Mouse_Move) mouse_move_on = on;
  if (type == Mouse_Button_Up) mouse_up_on = on;
}

// A negative time counts as 0, which stops the timer.
void WMessageTimer(int milliseconds) {
  timer_ms = std::max(milliseconds, 0);
  Active_Backend().set_timer(timer_ms);
}

void Serve_Painting() { Active_Backend().serve_painting(); }

// Takes the message off the queue, so it must be acted on now. With nothing readable it returns at
// once with type -1 rather than waiting or ending the reader's loop.
Message WMessagePeek() {
  Message m;
  if (Take(m)) return m;
  m.type = -1;
  return m;
}

// Asking for item 1 also clears the error, so a caller that needs the code twice has to keep it.
// Other items give 0 and leave the error alone.
int WInfoError(int item) {
  if (item != 1) return 0;
  const int e = last_error;
  last_error = Err_None;
  return e;
}

void WClearError() { last_error = Err_None; }

// For text abc in row 3 under the header Width of a dialog titled Beam it gives: Beam: row 3,
// column "Width": 'abc' is not a number. A field is placed by the dialog's title alone, and a
// blank text is reported as missing.
std::string Unread_Value() {
  const Refused_Value& r = refused;
  if (!r.since_load) return {};
  std::string where = r.title;
  if (r.column > 0)
    where += std::string(where.empty() ? "" : ": ") +
             (r.row_label.empty() ? "row " + std::to_string(r.row) : r.row_label) + ", " +
             (r.header.empty() ? "column " + std::to_string(r.column) : "column \"" + r.header + "\"");
  const std::string value = Trimmed_Text(r.text);
  return (where.empty() ? std::string() : where + ": ") +
         (value.empty() ? std::string("the value is missing") : "'" + value + "' is not a number");
}

namespace {

// A cell of the current dialog's grid refused.
void Refuse_Cell_Value(int grid, int column, int row, const Cell& c) {
  // A cell does not know its grid, so the grid's field is found again to supply the row label and
  // the header.
  Dialog* d = Current();
  const Field* f = d ? d->Find(grid) : nullptr;
  if (f)
    Refuse_Value(*f, column, row, c.text);
  else
    Set_Error(Err_Bad_Number);
}

}  // namespace

// The same cell reads here as: "Width" of row 3 holds 'abc', which is not a number. Without a
// caption a field goes by its number, as "field 12". WClearError does not empty this answer.
std::string WInfoBadNumber() {
  const Refused_Value& r = refused;
  if (!r.any) return {};
  const std::string name =
      r.column > 0 ? (r.caption.empty() ? "column " + std::to_string(r.column) : "\"" + r.caption + "\"") +
                         " of row " + std::to_string(r.row)
                   : "\"" + (r.caption.empty() ? "field " + std::to_string(r.field) : r.caption) + "\"";
  return name + " holds " + Quoted_Value(r.text) + ", which is not a number";
}

// Asks through WInfoError and so uses up the last error, even when it is of another kind and the
// answer is empty.
std::string WInfoNumberRefusal() { return WInfoError() == Err_Bad_Number ? WInfoBadNumber() : std::string(); }

void WDialogLoad(int dialog) {
  refused.since_load = false;
  // A dialog loaded again replaces the copy loaded before.
  Drop(dialog);
  std::unique_ptr<Dialog> d = Make_Dialog(dialog);
  // Its tab pages, and theirs, are loaded with it, before it: the dialog
  // is current.
  std::vector<Dialog*> holders = {d.get()};
  for (std::size_t h = 0; h < holders.size(); ++h)
    for (const Field& f : holders[h]->fields)
      for (int page : f.pages) {
        // The dialog being loaded is not in the list yet, so it is tested by number. Together the
        // two tests load a page once, under the first holder that names it, and end the walk even
        // if pages name each other.
        if (page == dialog || Find_Dialog(page)) continue;
        std::unique_ptr<Dialog> p = Make_Dialog(page);
        p->parent = holders[h]->id;
        holders.push_back(p.get());
        dialogs.push_back(std::move(p));
      }
  dialogs.push_back(std::move(d));
  Refresh_View();
}

void WDialogSelect(int dialog) {
  auto it = std::find_if(dialogs.begin(), dialogs.end(),
                         [&](const std::unique_ptr<Dialog>& d) { return d->id == dialog; });
  if (it == dialogs.end()) {
    Set_Error(Err_No_Dialog);
    return;
  }
  // Moves the one dialog to the end and keeps the order of the rest: 1, 2, 3 with 1 selected
  // becomes 2, 3, 1.
  std::rotate(it, it + 1, dialogs.end());
  Refresh_View();
}

void WDialogShow(int x, int y, int focus, int type) {
  Dialog* d = Current();
  if (!d) {
    Set_Error(Err_No_Dialog);
    return;
  }
  d->x = x;
  d->y = y;
  d->type = type;
  d->shown = true;
  d->focus = focus != 0 ? focus : Next_Field(d->id, 0, 1);
  d->exit_button = 0;
  cancelled_reader = 0;
  Changed(d->id, 0);
  // Other types return at once, and the program reads their messages itself with WMessage.
  if (type != Modal) return;
  // The number is kept instead of the pointer, because the dialog may be unloaded while its loop
  // runs; it is looked up again before it is written to.
  const int id = d->id;
  for (;;) {
    Message m = WMessage();
    // The close box or Escape is the dialog's Cancel.
    if (m.type == Close_Request && m.dialog == id)
      m = Message{Push_Button, Cancel_Button, 0, 0, 0, id, m.window};
    // Field changes are read and dropped here, which loses nothing, as the new values already
    // stand in the fields. A button on a page carries the page's number and does not end the
    // dialog either.
    if (m.type != Push_Button || m.dialog != id) continue;
    last_exit_button = m.value1;
    if (Dialog* again = Find_Dialog(id)) {
      again->exit_button = m.value1;
      again->shown = false;
      Changed(id, 0);
    }
    return;
  }
}

void WDialogHide() {
  if (Dialog* d = Current()) {
    d->shown = false;
    Changed(d->id, 0);
  }
}

void WDialogUnload(int dialog) {
  const Dialog* d = dialog == 0 ? Current() : Find_Dialog(dialog);
  // Naming a page unloads the whole dialog that holds it, with its other pages. 0 stands for the
  // current dialog.
  if (d) Drop(Top(d)->id);
}

void WDialogTitle(std::string_view title) {
  if (Dialog* d = Current()) {
    d->title = std::string(title);
    Changed(d->id, 0);
  }
}

int Current_Dialog() { return Current() ? Current()->id : 0; }

// Like the other calls that put a value, it changes the model and tells the view but queues no
// message; messages come from the user's acts, so a program does not read its own changes back.
void WDialogPutString(int field, std::string_view text) {
  if (Field* f = Call_Field(field, Control::Edit)) {
    f->text = std::string(text);
    Changed_Current(field);
  }
}

void WDialogGetString(int field, std::string& text) {
  const Field* f = Call_Field(field, Control::Edit);
  text = f ? f->text : std::string();
}

void WDialogPutInteger(int field, int value) {
  if (Field* f = Call_Field(field, Control::Spin)) {
    // A spin field keeps to its range: 20 put into one of 1 to 10 is stored as 10. Other kinds
    // take the value as it is.
    f->text = std::to_string(f->kind == Control::Spin ? std::clamp(value, f->low, f->high) : value);
    Changed_Current(field);
  }
}

void WDialogGetInteger(int field, int& value) {
  const Field* f = Call_Field(field, Control::Spin);
  value = 0;
  if (f && !Parse_Integer(f->text, value)) {
    value = 0;
    // An empty spin field reads as 0 without an error; an empty field of another kind is refused
    // like any text that is no number.
    if (!f->text.empty() || f->kind != Control::Spin) Refuse_Value(*f, 0, 0, f->text);
  }
}

namespace {

// A template so that a float reaches the float form of Real_Text and is not widened on the way.
template <class Real>
void Put_Real(int field, Real value, std::string_view format) {
  if (Field* f = Call_Field(field, Control::Real)) {
    f->text = Real_Text(value, format);
    Changed_Current(field);
  }
}

template <class Real>
void Put_Cell_Real(int grid, int column, int row, Real value, std::string_view format) {
  if (Cell* c = Call_Cell(grid, column, row)) {
    c->text = Real_Text(value, format);
    Changed_Current(grid);
  }
}

// A text that does not read leaves Undefined_Real in value and is recorded for the messages.
// Without the field the error set by Call_Field stands and no text is recorded.
void Get_Field_Real(int field, double& value, bool single) {
  const Field* f = Call_Field(field, Control::Real);
  if (!f || !Parse_Real(f->text, value, single)) {
    value = Undefined_Real;
    if (f) Refuse_Value(*f, 0, 0, f->text);
  }
}

void Get_Cell_Real(int grid, int column, int row, double& value, bool single) {
  const Cell* c = Call_Cell(grid, column, row);
  if (!c || !Parse_Real(c->text, value, single)) {
    value = Undefined_Real;
    if (c) Refuse_Cell_Value(grid, column, row, *c);
  }
}

}  // namespace

void WDialogPutReal(int field, double value, std::string_view format) { Put_Real(field, value, format); }
void WDialogPutReal(int field, float value, std::string_view format) { Put_Real(field, value, format); }

void WDialogGetReal(int field, double& value) { Get_Field_Real(field, value, false); }

void WDialogGetReal(int field, float& value) {
  double v = 0;
  Get_Field_Real(field, v, true);
  // The test below is on the narrowed value, since a number such as 1E39 is finite as a double but
  // too large for a float.
  value = static_cast<float>(v);
  // A number beyond the reals of the field is no number of it.
  if (!std::isfinite(value)) {
    value = static_cast<float>(Undefined_Real);
    if (const Field* f = Call_Field(field, Control::Real)) Refuse_Value(*f, 0, 0, f->text);
  }
}

void WDialogPutCheckBox(int field, bool ticked) {
  if (Field* f = Call_Field(field, Control::Check)) {
    f->ticked = ticked;
    Changed_Current(field);
  }
}

void WDialogGetCheckBox(int field, bool& ticked) {
  const Field* f = Call_Field(field, Control::Check);
  ticked = f && f->ticked;
}

void WDialogPutRadioButton(int field) {
  Field* f = Call_Field(field, Control::Radio);
  if (!f) return;
  // Call_Field has found or made the field, so there is a current dialog.
  Clear_Radio_Group(*Current(), *f);
  f->ticked = true;
  Changed_Current(field);
}

// Answers with the position in the group, counted from 1, and 0 when none is ticked. For the group
// 11, 12, 13 with 13 ticked it is 3, whichever of the three is asked about.
void WDialogGetRadioButton(int field, int& which) {
  which = 0;
  const Field* f = Call_Field(field, Control::Radio);
  if (!f) return;
  int n = 0;
  for (const Field& o : Current()->fields)
    if (o.kind == Control::Radio && o.radio_group == f->radio_group) {
      ++n;
      if (o.ticked) which = n;
    }
}

void WDialogPutOptions(int field, const std::vector<std::string>& options) {
  if (Field* f = Call_Field(field, Control::Combo)) {
    f->options = options;
    // A choice past the end of the new list is dropped; one that still fits keeps its position,
    // even if another text now stands there.
    if (f->option > static_cast<int>(options.size())) f->option = 0;
    Changed_Current(field);
  }
}

void WDialogPutOption(int field, int option) {
  if (Field* f = Call_Field(field, Control::Combo)) {
    f->option = option >= 1 && option <= static_cast<int>(f->options.size()) ? option : 0;
    Changed_Current(field);
  }
}

void WDialogGetMenu(int field, int& option) {
  const Field* f = Call_Field(field, Control::Combo);
  option = f ? f->option : 0;
}

void WDialogClearField(int field) {
  if (Field* f = Call_Field(field, Control::Edit)) {
    if (f->kind == Control::Grid) {
      // The grid keeps its rows and columns, but each cell is made new, with its state and
      // colours. WGridClearCell empties the contents alone and keeps those.
      for (Cell& c : f->grid.cells) c = Cell{};
    } else if (f->kind == Control::Combo || f->kind == Control::List || f->kind == Control::Tree) {
      f->options.clear();
      f->tree.clear();
      f->option = 0;
    } else if (f->kind != Control::Label && f->kind != Control::Group && f->kind != Control::Push &&
               f->kind != Control::Default_Push) {
      f->text.clear();
      f->ticked = false;
    }
    Changed_Current(field);
  }
}

void WDialogFieldState(int field, int state) {
  if (Field* f = Call_Field(field, Control::Edit)) {
    // A state outside the known ones enables the field.
    f->state = state >= Field_Disabled && state <= Field_Hidden ? state : Field_Enabled;
    Changed_Current(field);
  }
}

int WInfoField(int field) {
  const Field* f = Call_Field(field, Control::Edit);
  return f ? f->state : Field_Disabled;
}

void WDialogColour(int field, int foreground, int background) {
  if (Field* f = Call_Field(field, Control::Edit)) {
    f->foreground = foreground;
    f->background = background;
    Changed_Current(field);
  }
}

// The text of a spin field is brought into the new range at once, so what it shows stays valid.
// low must not exceed high, as std::clamp requires.
void WDialogRangeInteger(int field, int low, int high) {
  if (Field* f = Call_Field(field, Control::Spin)) {
    f->low = low;
    f->high = high;
    int v = 0;
    if (f->kind == Control::Spin && Parse_Integer(f->text, v))
      f->text = std::to_string(std::clamp(v, low, high));
    Changed_Current(field);
  }
}

void WDialogSetTab(int field, int page_dialog) {
  Field* f = Call_Field(field, Control::Tab);
  // A page that is not one of the field's is ignored without an error. The state of the page is
  // not looked at, so a program can bring forward one that Choose refuses.
  if (f && std::find(f->pages.begin(), f->pages.end(), page_dialog) != f->pages.end()) {
    f->page = page_dialog;
    Changed_Current(field);
  }
}

void WDialogGetTab(int field, int& page_dialog) {
  const Field* f = Call_Field(field, Control::Tab);
  page_dialog = f ? f->page : 0;
}

void WDialogTabState(int field, int page_dialog, int state) {
  Field* f = Call_Field(field, Control::Tab);
  if (!f) return;
  // page_states runs parallel to pages. Disabling the page in front leaves it in front; it just
  // cannot be chosen again.
  for (std::size_t i = 0; i < f->pages.size(); ++i)
    if (f->pages[i] == page_dialog) f->page_states[i] = state;
  Changed_Current(field);
}

void WDialogPutTree(int field, const std::vector<std::string>& items) {
  if (Field* f = Call_Field(field, Control::Tree)) {
    f->tree.clear();
    // Items are numbered from 1 in the order given, each at the top level (parent 0).
    for (std::size_t i = 0; i < items.size(); ++i) f->tree.push_back({static_cast<int>(i) + 1, 0, items[i]});
    f->option = 0;
    Changed_Current(field);
  }
}

void WDialogGetTree(int field, int& item) {
  const Field* f = Call_Field(field, Control::Tree);
  item = f ? f->option : 0;
}

namespace {

// The item of a tree field of the current dialog, or nullptr with the last
// error set.
Tree_Item* Call_Item(int field, int item) {
  Field* f = Call_Field(field, Control::Tree);
  if (!f) return nullptr;
  Tree_Item* t = f->Find_Item(item);
  if (!t) Set_Error(Err_No_Item);
  return t;
}

}  // namespace

void WDialogTreeInsert(int field, int item, int parent, std::string_view text) {
  Field* f = Call_Field(field, Control::Tree);
  if (!f) return;
  // Item numbers are positive and unique in the field, and a parent must be there before its
  // children. 0 as parent means the top level, where the item goes to the end.
  if (item <= 0 || f->Find_Item(item) || (parent != 0 && !f->Find_Item(parent))) {
    Set_Error(Err_No_Item);
    return;
  }
  // After the parent's last descendant: the list keeps each subtree whole.
  auto at = f->tree.end();
  if (parent != 0) {
    // Collects the parent and its descendants while walking on, and stops at the first item whose
    // parent is not among them. With 1, 2 under 1, 3 under 2 and 4 at the top, a new 5 under 1
    // goes in after 3 and before 4.
    std::vector<int> inside{parent};
    at = std::find_if(f->tree.begin(), f->tree.end(), [&](const Tree_Item& t) { return t.number == parent; });
    for (++at; at != f->tree.end(); ++at) {
      if (std::find(inside.begin(), inside.end(), at->parent) == inside.end()) break;
      inside.push_back(at->number);
    }
  }
  f->tree.insert(at, Tree_Item{item, parent, std::string(text)});
  Changed_Current(field);
}

void WDialogTreeRetitle(int field, int item, std::string_view text) {
  if (Tree_Item* t = Call_Item(field, item)) {
    t->text = text;
    Changed_Current(field);
  }
}

void WDialogTreeSelect(int field, int item) {
  // The item is looked up first, so the field never comes to name one that is not in the tree.
  if (Call_Item(field, item)) {
    Call_Field(field, Control::Tree)->option = item;
    Changed_Current(field);
  }
}

void WDialogTreeExpand(int field, int item, bool expanded) {
  if (Tree_Item* t = Call_Item(field, item)) {
    t->expanded = expanded;
    Changed_Current(field);
  }
}

bool WDialogTreeExpanded(int field, int item) {
  const Tree_Item* t = Call_Item(field, item);
  return t && t->expanded;
}

void WDialogTreeClear(int field) {
  if (Field* f = Call_Field(field, Control::Tree)) {
    f->tree.clear();
    f->option = 0;
    Changed_Current(field);
  }
}

void WGridRows(int grid, int rows) {
  if (Grid* g = Call_Grid(grid)) {
    // A count beyond the grid's largest is cut to it without an error. Rows past the new end lose
    // their cells and labels.
    Init_Cells(*g, std::clamp(rows, 0, g->max_rows));
    Changed_Current(grid);
  }
}

void WGridColumns(int grid, int columns) {
  Field* f = Call_Field(grid, Control::Grid);
  Grid* g = f && f->kind == Control::Grid ? &f->grid : nullptr;
  if (!g || columns < 0) return;
  // A copy is needed because each cell's place depends on the number of columns. Going from 3 to
  // 4, the first cell of row 2 moves from index 3 to index 4, so old is read with the former count
  // and At writes with the new one.
  std::vector<Cell> old = g->cells;
  const int before = static_cast<int>(g->columns.size());
  g->columns.resize(static_cast<std::size_t>(columns));
  // A new column is built as the row template's column in its place, the
  // template repeated past its end (value and box columns keep alternating).
  const std::vector<Column_Resource>* row_template = f->resource ? &f->resource->columns : nullptr;
  // With a template of two columns, a fifth one (c = 4) is built as the first, as 4 % 2 = 0.
  if (row_template && !row_template->empty())
    for (std::size_t c = static_cast<std::size_t>(before); c < g->columns.size(); ++c)
      g->columns[c] = (*row_template)[c % row_template->size()];
  // States of the columns that stay are kept, and new columns start enabled.
  g->column_states.resize(static_cast<std::size_t>(columns), 1);
  g->cells.assign(static_cast<std::size_t>(columns * g->rows), Cell{});
  for (int r = 1; r <= g->rows; ++r)
    for (int c = 1; c <= std::min(before, columns); ++c)
      g->At(c, r) = old[static_cast<std::size_t>((r - 1) * before + c - 1)];
  Changed_Current(grid);
}

void WGridDeleteRows(int grid, int first, int count) {
  Grid* g = Call_Grid(grid);
  if (!g) return;
  if (first < 1 || first > g->rows || count < 1) {
    Set_Error(Err_No_Cell);
    return;
  }
  // Cut at the last row: of 5 rows, deleting 10 from row 4 removes 2. Cells, labels and the row
  // count must shrink together, since the cells are found by row number.
  const int n = std::min(count, g->rows - first + 1);
  const auto cols = static_cast<std::ptrdiff_t>(g->columns.size());
  g->cells.erase(g->cells.begin() + (first - 1) * cols, g->cells.begin() + (first - 1 + n) * cols);
  g->row_labels.erase(g->row_labels.begin() + first - 1, g->row_labels.begin() + first - 1 + n);
  g->rows -= n;
  Changed_Current(grid);
}

void WGridLabelRow(int grid, int row, std::string_view label) {
  Grid* g = Call_Grid(grid);
  if (!g) return;
  if (row < 1 || row > g->rows) {
    Set_Error(Err_No_Cell);
    return;
  }
  g->row_labels[static_cast<std::size_t>(row - 1)] = std::string(label);
  Changed_Current(grid);
}

void WGridLabelColumn(int grid, int column, std::string_view label) {
  Grid* g = Call_Grid(grid);
  if (!g) return;
  if (column < 1 || column > static_cast<int>(g->columns.size())) {
    Set_Error(Err_No_Cell);
    return;
  }
  // Changes the loaded grid's copy of the column; loading the dialog again brings back the header
  // of the resource.
  g->columns[static_cast<std::size_t>(column - 1)].header = std::string(label);
  Changed_Current(grid);
}

void WGridPutOptions(int grid, int column, const std::vector<std::string>& options) {
  Grid* g = Call_Grid(grid);
  if (!g) return;
  if (column < 1 || column > static_cast<int>(g->columns.size())) {
    Set_Error(Err_No_Cell);
    return;
  }
  g->columns[static_cast<std::size_t>(column - 1)].options = options;
  // The list serves the whole column, so each row's choice is checked against it, and one past its
  // end goes back to none.
  for (int r = 1; r <= g->rows; ++r) {
    Cell& c = g->At(column, r);
    if (c.option > static_cast<int>(options.size())) c.option = 0;
  }
  Changed_Current(grid);
}

int WInfoGrid(int grid, int item) {
  const Grid* g = Call_Grid(grid);
  if (!g) return 0;
  switch (item) {
    case Grid_Rows: return g->rows;
    case Grid_Columns: return static_cast<int>(g->columns.size());
    case Grid_Selection_First: return g->selection_first;
    case Grid_Selection_Last: return g->selection_last;
    default: return 0;
  }
}

void WGridPutCellString(int grid, int column, int row, std::string_view text) {
  if (Cell* c = Call_Cell(grid, column, row)) {
    c->text = std::string(text);
    Changed_Current(grid);
  }
}

void WGridGetCellString(int grid, int column, int row, std::string& text) {
  const Cell* c = Call_Cell(grid, column, row);
  text = c ? c->text : std::string();
}

void WGridPutCellReal(int grid, int column, int row, double value, std::string_view format) {
  Put_Cell_Real(grid, column, row, value, format);
}
void WGridPutCellReal(int grid, int column, int row, float value, std::string_view format) {
  Put_Cell_Real(grid, column, row, value, format);
}

void WGridGetCellReal(int grid, int column, int row, double& value) {
  Get_Cell_Real(grid, column, row, value, false);
}

void WGridGetCellReal(int grid, int column, int row, float& value) {
  double v = 0;
  Get_Cell_Real(grid, column, row, v, true);
  value = static_cast<float>(v);
  if (!std::isfinite(value)) {
    value = static_cast<float>(Undefined_Real);
    if (const Cell* c = Call_Cell(grid, column, row)) Refuse_Cell_Value(grid, column, row, *c);
  }
}

void WGridPutCellInteger(int grid, int column, int row, int value) {
  if (Cell* c = Call_Cell(grid, column, row)) {
    c->text = std::to_string(value);
    Changed_Current(grid);
  }
}

void WGridGetCellInteger(int grid, int column, int row, int& value) {
  const Cell* c = Call_Cell(grid, column, row);
  // An empty cell is refused like any other text that is no number, unlike an empty spin field.
  if (!c || !Parse_Integer(c->text, value)) {
    value = 0;
    if (c) Refuse_Cell_Value(grid, column, row, *c);
  }
}

void WGridPutCellOption(int grid, int column, int row, int option) {
  if (Cell* c = Call_Cell(grid, column, row)) {
    c->option = option;
    Changed_Current(grid);
  }
}

void WGridGetCellMenu(int grid, int column, int row, int& option) {
  const Cell* c = Call_Cell(grid, column, row);
  option = c ? c->option : 0;
}

void WGridPutCellCheckBox(int grid, int column, int row, bool ticked) {
  if (Cell* c = Call_Cell(grid, column, row)) {
    c->ticked = ticked;
    Changed_Current(grid);
  }
}

void WGridGetCellCheckBox(int grid, int column, int row, bool& ticked) {
  const Cell* c = Call_Cell(grid, column, row);
  ticked = c && c->ticked;
}

void WGridClearCell(int grid, int column, int row) {
  if (Cell* c = Call_Cell(grid, column, row)) {
    c->text.clear();
    c->ticked = false;
    c->option = 0;
    Changed_Current(grid);
  }
}

void WGridStateCell(int grid, int column, int row, int state) {
  if (Cell* c = Call_Cell(grid, column, row)) {
    // 1 enables the cell and any other state disables it; WGridState treats a column the same way.
    c->state = state == 1 ? 1 : 0;
    Changed_Current(grid);
  }
}

void WGridState(int grid, int column, int state) {
  Grid* g = Call_Grid(grid);
  if (!g) return;
  if (column < 1 || column > static_cast<int>(g->columns.size())) {
    Set_Error(Err_No_Cell);
    return;
  }
  g->column_states[static_cast<std::size_t>(column - 1)] = state == 1 ? 1 : 0;
  Changed_Current(grid);
}

void WGridColourCell(int grid, int column, int row, int foreground, int background) {
  if (Cell* c = Call_Cell(grid, column, row)) {
    c->foreground = foreground;
    c->background = background;
    Changed_Current(grid);
  }
}

std::string Kept_Text(std::string_view text, std::size_t width, std::string_view what,
                      std::string_view keeper) {
  if (text.size() <= width) return std::string(text);
  std::string kept(text.substr(0, width));
  constexpr std::size_t Last_Shown = 20;
  // The message shows just the end of what is kept, so the user sees where the cut falls. For 35
  // characters without blanks and a width of 30, it shows characters 11 to 30. Trailing blanks are
  // left out of the message but stay in the returned text.
  std::string_view shown(kept);
  while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
  if (shown.size() > Last_Shown) shown.remove_prefix(shown.size() - Last_Shown);
  const std::string name(what);
  WMessageBox(Buttons_OK, Icon_Information, 1,
              "The " + name + " holds " + std::to_string(text.size()) +
                  " characters: " + std::string(keeper) + " keeps " + std::to_string(width) + ", and the " +
                  name + " is cut after \"" + std::string(shown) + "\"",
              "Information Message");
  return kept;
}

void WDialogGetKeptString(int field, std::string& text, std::size_t width, std::string_view what,
                          std::string_view keeper) {
  WDialogGetString(field, text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Measured after the trailing blanks are gone, so a text that is too long by blanks alone raises
  // no message.
  if (text.size() <= width) return;
  text = Kept_Text(text, width, what, keeper);
  // The cut text goes back into the field, so the dialog shows what the program keeps and the next
  // reading does not ask again.
  WDialogPutString(field, text);
}

void WSelectFile(std::string_view filter, std::string& name, std::string_view title) {
  WSelectFile(filter, Load_Dialog, name, title);
}

namespace {

// Whether the file chosen to be written may be replaced: one that is there
// already is asked about, in the words and the buttons of a window's
// chooser (No by default), on every view, so that a script answers what a
// person answers.
bool May_Replace(std::string_view title, const std::string& chosen) {
  std::error_code ec;
  const std::filesystem::path path(chosen);
  // A file system error counts as no file there, and a folder of that name is not asked about.
  if (!std::filesystem::exists(path, ec) || std::filesystem::is_directory(path, ec)) return true;
  constexpr int Default_No = 2;
  WMessageBox(Buttons_Yes_No, Icon_Exclamation, Default_No,
              path.filename().string() + " already exists.\nDo you want to replace it?", title);
  return WInfoDialog(Dialog_Last_Answer) == Answer_Yes;
}

}  // namespace

void WSelectFile(std::string_view filter, int flags, std::string& name, std::string_view title) {
  // The name given (a file or a folder) is where the chooser opens.
  std::string chosen = name;
  const auto select = Active_Backend().select_file;
  const bool save = (flags & Save_Dialog) != 0;
  bool ok = false;
  // A file to write that is there already is replaced on Yes; No shows the
  // chooser again on that name (a program that asks itself passes
  // Asks_Overwrite).
  do {
    chooser_flags = flags;
    // A backend without this chooser counts as cancelled. chosen carries over to the next round,
    // so after a No the chooser opens on the name just refused.
    ok = select && select(title, filter, save, chosen);
    chooser_flags = 0;
  } while (ok && save && (flags & Asks_Overwrite) == 0 && !May_Replace(title, chosen));
  common_end = ok ? Common_OK : Common_Cancel;
  // Cancelling empties the name, even one the caller passed in; WInfoCommonDialog tells the two
  // outcomes apart.
  name = ok ? chosen : std::string();
  if (ok && (flags & Dir_Change)) {
    // Entered as every change of folder is (no link of another user's
    // followed).
    const std::filesystem::path folder = std::filesystem::path(chosen).parent_path();
    // A failed change of folder sets the error but keeps the chosen name. A name without a folder
    // part changes nothing.
    if (!folder.empty() && !os::Change_Folder(folder.string())) Set_Error(Err_Dir_Change);
  }
}

void WSelectDir(std::string& folder, std::string_view title) {
  std::string chosen = folder;
  const auto select = Active_Backend().select_dir;
  const bool ok = select && select(title, chosen);
  common_end = ok ? Common_OK : Common_Cancel;
  folder = ok ? chosen : std::string();
}

void WSelectColour(int& rgb) {
  int chosen = rgb;
  const auto select = Active_Backend().select_colour;
  const bool ok = select && select(chosen);
  common_end = ok ? Common_OK : Common_Cancel;
  // Cancelling leaves the caller's colour as it was, where the file and folder choosers empty
  // their answer.
  if (ok) rgb = chosen;
}

int WInfoCommonDialog() { return common_end; }

int Chooser_Flags() { return chooser_flags; }

// Splits the name given to a chooser into the folder to open and the file name to propose. An
// existing folder is taken whole with no name; data/in.txt gives data and in.txt.
Chooser_Start Chooser_Start_Of(std::string_view given) {
  namespace fs = std::filesystem;
  Chooser_Start start;
  if (given.empty()) return start;
  const fs::path path(given);
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    start.folder = path.string();
    return start;
  }
  start.folder = path.parent_path().string();
  const std::string name = path.filename().string();
  // A pattern such as *.txt is no file name, so its folder is used and the name stays empty.
  if (name.find_first_of("*?") == std::string::npos) start.name = name;
  return start;
}

}  // namespace kit
