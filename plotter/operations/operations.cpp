// Deleting and sorting the profile list in their dialogs.
#include "plotter/operations/operations.hpp"

#include "plotter/operations/internal.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/common/text.hpp"

namespace plotter::operations {

namespace en = plotter::engine;
namespace pr = plotter::profiles;

namespace detail {

std::string Trail(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Trailing); }

std::string Row_Label(int i) { return records::Formatted_Text("(i4)", {i}); }

namespace {

// The main window's repaint while a dialog waits.
bool Main_Expose(const kit::Message& m) { return m.type == kit::Expose && m.window == kit::Main_Window; }

// A negative message type counts as the end of the messages, so a dialog loop cannot spin once
// none are left.
bool Ends(const kit::Message& m, int button) {
  return (m.type == kit::Push_Button && m.value1 == button) || m.type == kit::Close_Request || m.type < 0;
}

}  // namespace

// Repaints of the main window are answered here and never reach the caller. The message that ends
// the dialog is still left in m, but the caller's loop body does not run for it.
bool Next_Message(int closing, kit::Message& m) {
  for (;;) {
    m = kit::WMessage();
    if (!Main_Expose(m)) return !Ends(m, closing);
    en::Plot_Restore();
  }
}

void Error_Box(std::string_view text) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, text, "Error Message");
}

bool Confirmed(std::string_view question) {
  kit::WMessageBox(kit::Buttons_OK_Cancel, kit::Icon_Question, 1, question, "Confirmation....");
  return kit::WInfoDialog(kit::Dialog_Last_Answer) == kit::Answer_Yes;
}

// Positions count from 1 and index the list directly, so entry 0 is not a profile. There is no
// range check: i must lie in 1 ... nperfiles.
pr::Plot_Profile& Profile(int i) { return pr::List().profiles[static_cast<std::size_t>(i)]; }
pr::Plot_Profile_File& File(int i) { return pr::List().files[static_cast<std::size_t>(i)]; }

// A view into p.y, not a copy: writing through it changes the profile. Its length is the smaller
// of n_points and the size of y, and a negative n_points gives an empty view.
std::span<float> Points(pr::Plot_Profile& p) {
  return std::span<float>(p.y).first(std::min(p.y.size(), static_cast<std::size_t>(std::max(p.n_points, 0))));
}

bool Kind_Is(int i, std::initializer_list<const char*> kinds) {
  const std::string k = Trail(File(i).kind);
  for (const char* want : kinds)
    if (k == want) return true;
  return false;
}

int Append_Copy(int source, std::string& message) {
  pr::Plot_Profile_List& list = pr::List();
  // The check comes before the count is raised, so a refused copy leaves the list as it was.
  if (list.nperfiles + 1 > pr::Max_Profiles) {
    message = "ERROR: the list holds " + std::to_string(pr::Max_Profiles) +
              " profiles, no new one can be added";
    return 0;
  }
  // The count already includes the new position when the records are copied. Callers get that
  // position and can edit the copy in place.
  const int n = ++list.nperfiles;
  pr::Copy_Profile(Profile(source), Profile(n));
  pr::Copy_Profile_File(File(source), File(n));
  return n;
}

void Intensity_Range(pr::Plot_Profile& p) {
  // The limits start reversed so that the first point replaces both. The lower start of y_max is
  // -max(), because min() for a float is the smallest positive number. A NaN compares false and
  // changes neither limit.
  p.y_min = std::numeric_limits<float>::max(), p.y_max = -std::numeric_limits<float>::max();
  for (const float y : Points(p)) p.y_min = std::min(p.y_min, y), p.y_max = std::max(p.y_max, y);
}

}  // namespace detail

namespace {

using detail::Next_Message;
using detail::Row_Label;
using detail::Trail;

// Needs custom to have nperfiles + 1 entries, entry 0 being unused. Each call numbers the custom
// column 1 ... n afresh, so after a sort it shows the new order and not the numbers typed before.
void Fill_Sort_Grid(std::vector<float>& custom) {
  const pr::Plot_Profile_List& list = pr::List();
  for (int i = 1; i <= list.nperfiles; ++i) {
    const auto k = static_cast<std::size_t>(i);
    custom[k] = static_cast<float>(i);
    kit::WGridLabelRow(en::Sort_Grid, i, Row_Label(i));
    kit::WGridPutCellString(en::Sort_Grid, 1, i, Trail(list.files[k].file_name));
    kit::WGridPutCellString(en::Sort_Grid, 2, i, pr::Shown_Title(list.profiles[k].title));
    kit::WGridPutCellReal(en::Sort_Grid, 3, i, list.profiles[k].t_sample);
    kit::WGridPutCellReal(en::Sort_Grid, 4, i, custom[k]);
  }
}

}  // namespace

void Delete_Profiles() {
  pr::Plot_Profile_List& list = pr::List();
  const int n = list.nperfiles;
  if (n == 0) return;
  kit::WDialogLoad(en::Dialog_Delete_Profiles);
  kit::WGridRows(en::Delete_Grid, n);
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    kit::WGridLabelRow(en::Delete_Grid, i, Row_Label(i));
    kit::WGridPutCellString(en::Delete_Grid, 1, i, Trail(list.files[k].file_name));
    kit::WGridPutCellCheckBox(en::Delete_Grid, 2, i, false);
    kit::WGridPutCellString(en::Delete_Grid, 3, i, Trail(list.files[k].kind));
    kit::WGridPutCellString(en::Delete_Grid, 4, i, Trail(list.profiles[k].x_variable));
    kit::WGridPutCellString(en::Delete_Grid, 5, i, pr::Shown_Title(list.profiles[k].title));
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  kit::Message m;
  while (Next_Message(2, m)) {
    if (m.type != kit::Push_Button) continue;
    // 1409 ticks every row, 1410 clears every row.
    if (m.value1 == 1409 || m.value1 == 1410) {
      for (int i = 1; i <= n; ++i) kit::WGridPutCellCheckBox(en::Delete_Grid, 2, i, m.value1 == 1409);
      continue;
    }
    if (m.value1 != 1) continue;
    // One entry more than there are profiles, so that marks is indexed by list position like the
    // list itself; entry 0 stays false.
    std::vector<bool> marks(static_cast<std::size_t>(n) + 1, false);
    int count = 0;
    std::string question = "The following profiles will be delete:\r\r";
    for (int i = 1; i <= n; ++i) {
      bool ticked = false;
      kit::WGridGetCellCheckBox(en::Delete_Grid, 2, i, ticked);
      marks[static_cast<std::size_t>(i)] = ticked;
      if (!ticked) continue;
      ++count;
      question += Trail(list.files[static_cast<std::size_t>(i)].file_name) + "\r";
    }
    // Confirming with nothing ticked closes the dialog and changes nothing.
    if (count == 0) break;
    // The list of names is cut at 480 characters before the closing words are added, so "Are you
    // sure?" is part of the text however many profiles are ticked.
    question = question.substr(0, std::min<std::size_t>(question.size(), 480)) + "\rAre you sure?";
    kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 2, question, "Warning");
    // Any answer but yes returns to the dialog with its ticks as they were.
    if (kit::WInfoDialog(kit::Dialog_Last_Answer) != kit::Answer_Yes) continue;
    // Emptying the list also resets the menus, so it takes its own path instead of marking every
    // row.
    if (count == n) {
      en::Delete_All_Profiles();
      en::Reset_Menu_State();
    } else {
      pr::Delete_Marked_Profiles(list, marks);
    }
    // The dialog ends after a deletion because n and the grid rows describe the list as it was
    // before.
    break;
  }
  kit::WDialogUnload(en::Dialog_Delete_Profiles);
}

void Sort_Profiles() {
  pr::Plot_Profile_List& list = pr::List();
  const int n = list.nperfiles;
  // Both vectors have n + 1 entries to be indexed by list position.
  std::vector<float> key(static_cast<std::size_t>(n) + 1, 0.0f), custom(key);
  kit::WDialogLoad(en::Dialog_Sort_Profiles);
  kit::WGridRows(en::Sort_Grid, n);
  kit::WDialogFieldState(1020, kit::Field_Disabled);
  kit::WDialogFieldState(1021, kit::Field_Disabled);
  Fill_Sort_Grid(custom);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  kit::Message m;
  while (Next_Message(1, m)) {
    // Only button 1320, Apply, does work here. Edits in the cells are not followed one by one but
    // read together when it is pressed.
    if (m.type != kit::Push_Button || m.value1 != 1320) continue;
    std::vector<float> temperatures(key.size()), shown(key.size());
    // Cleared once before the whole loop, so the refusal asked for afterwards can come from any of
    // the cells just read but not from an earlier dialog.
    kit::WClearError();
    for (int i = 1; i <= n; ++i) {
      kit::WGridGetCellReal(en::Sort_Grid, 3, i, temperatures[static_cast<std::size_t>(i)]);
      kit::WGridGetCellReal(en::Sort_Grid, 4, i, shown[static_cast<std::size_t>(i)]);
    }
    // The profiles are sorted by keys that all read.
    if (const std::string refused = kit::WInfoNumberRefusal(); !refused.empty()) {
      detail::Error_Box(refused);
      continue;
    }
    int by = 0, order = 0;
    kit::WDialogGetRadioButton(1020, by);
    kit::WDialogGetRadioButton(1229, order);
    // Choice 4 of the radio group sorts by the custom column, every other choice by the
    // temperatures as they stand in the grid, edited or not.
    key = by == 4 ? shown : temperatures;
    pr::Sort_Profile_List(list, order, key);
    // The rows are filled again because file names, titles and temperatures have moved with their
    // profiles.
    Fill_Sort_Grid(custom);
    en::Plot_Refresh();
  }
  kit::WDialogUnload(en::Dialog_Sort_Profiles);
}

}  // namespace plotter::operations
