// The excluded regions of the profiles: their insertion dialog and their
// administration tree.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/operations/internal.hpp"
#include "plotter/operations/operations.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/common/text.hpp"

namespace plotter::operations {

namespace {

namespace en = plotter::engine;
namespace pr = plotter::profiles;
using detail::File;
using detail::Trail;

// The number j counts from 1, as in the tree and the delete question, while the arrays behind it
// count from 0.
std::string Region_Text(int j, float lo, float hi) {
  return "(" + records::Formatted_Text("(i2)", {j}) + ")" + records::Formatted_Text("(f12.4)", {lo}) + " /" +
         records::Formatted_Text("(f12.4)", {hi});
}

}  // namespace

// Appends to profile i at slot nexcl, the first free one. A full profile is left unchanged and
// gives false. The limits are stored as given, so the caller orders them, as
// Insert_Excluded_Region does.
bool Add_Excluded_Region(int i, float lo, float hi) {
  pr::Plot_Profile_File& f = File(i);
  if (f.nexcl >= pr::Max_Excluded) return false;
  f.excl_low[static_cast<std::size_t>(f.nexcl)] = lo;
  f.excl_high[static_cast<std::size_t>(f.nexcl)] = hi;
  ++f.nexcl;
  return true;
}

// Both i and j count from 1. A j of 0 empties the whole list, and a j outside 1 to nexcl changes
// nothing.
void Delete_Excluded_Region(int i, int j) {
  pr::Plot_Profile_File& f = File(i);
  if (j == 0) {
    f.nexcl = 0;
    f.excl_low.fill(0.0f);
    f.excl_high.fill(0.0f);
    return;
  }
  if (j < 1 || j > f.nexcl) return;
  // Closes the gap by moving the later regions down one slot, in both arrays alike so that the
  // limits stay paired. With nexcl 4 and j 2, at is 1 and end is 4: slots 2 and 3 move to 1 and 2.
  // Slot 3 keeps its old value but falls outside the new count of 3.
  const auto at = static_cast<std::ptrdiff_t>(j - 1), end = static_cast<std::ptrdiff_t>(f.nexcl);
  std::copy(f.excl_low.begin() + at + 1, f.excl_low.begin() + end, f.excl_low.begin() + at);
  std::copy(f.excl_high.begin() + at + 1, f.excl_high.begin() + end, f.excl_high.begin() + at);
  --f.nexcl;
}

// On true the message is empty; on false it is "Cancelled" or the text of the failed check, which
// the caller shows. The limits may come in either order, since they are sorted before they fill
// the fields.
bool Insert_Excluded_Region(float x1, float x2, std::string& message) {
  const int n = pr::List().nperfiles;
  kit::WDialogLoad(en::Dialog_Add_Excluded);
  kit::WDialogPutReal(en::Excluded_From, std::min(x1, x2));
  kit::WDialogPutReal(en::Excluded_To, std::max(x1, x2));
  kit::WGridRows(en::Excluded_Grid, n);
  for (int i = 1; i <= n; ++i) {
    kit::WGridLabelRow(en::Excluded_Grid, i, detail::Row_Label(i));
    kit::WGridPutCellString(en::Excluded_Grid, 1, i, Trail(File(i).file_name));
    kit::WGridPutCellString(en::Excluded_Grid, 2, i, Trail(File(i).kind));
    kit::WGridPutCellCheckBox(en::Excluded_Grid, 3, i, false);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  bool done = false;
  // Stands if the loop ends without OK; every path through OK overwrites it.
  message = "Cancelled";
  kit::Message m;
  while (detail::Next_Message(2, m)) {
    if (m.type != kit::Push_Button) continue;
    // 1332 ticks every profile and 1333 unticks every one; the dialog stays open.
    if (m.value1 == 1332 || m.value1 == 1333) {
      for (int i = 1; i <= n; ++i) kit::WGridPutCellCheckBox(en::Excluded_Grid, 3, i, m.value1 == 1332);
      continue;
    }
    if (m.value1 != 1) continue;
    float from = 0, to = 0;
    kit::WClearError();
    kit::WDialogGetReal(en::Excluded_From, from);
    kit::WDialogGetReal(en::Excluded_To, to);
    if (message = kit::WInfoNumberRefusal(); !message.empty()) break;
    // Written as a negation so that a NaN is refused too, along with equal limits such as the 0
    // and 0 that Admin_Excluded_Regions starts with.
    if (!(from < to)) {
      message = "ERROR: minimal X value >= maximal X value";
      break;
    }
    std::vector<int> ticked;
    for (int i = 1; i <= n; ++i) {
      bool on = false;
      kit::WGridGetCellCheckBox(en::Excluded_Grid, 3, i, on);
      if (on) ticked.push_back(i);
    }
    if (ticked.empty()) {
      message = "ERROR: No profile selected to add excluded region";
      break;
    }
    // A full profile gets its own error box and is passed over; the others still receive the
    // region, and the result stays true.
    for (const int i : ticked)
      if (!Add_Excluded_Region(i, from, to))
        detail::Error_Box("Profile No " + records::Formatted_Text("(i5)", {i}) +
                          " has too many Excluded Regions");
    message.clear();
    done = true;
    break;
  }
  kit::WDialogUnload(en::Dialog_Add_Excluded);
  return done;
}

// Node ids carry the selection: Tree_Node * i is profile i, and adding j gives its region j.
// Admin_Excluded_Regions decodes them, so j must stay below Tree_Node.
void List_Excluded_Regions() {
  kit::WDialogTreeClear(en::Excluded_Tree);
  const pr::Plot_Profile_List& list = pr::List();
  for (int i = 1; i <= list.nperfiles; ++i) {
    const pr::Plot_Profile_File& f = File(i);
    kit::WDialogTreeInsert(en::Excluded_Tree, Tree_Node * i, 0, vdl::Trimmed(f.file_name, vdl::Trim::Both));
    if (f.nexcl < 1) {
      // Shares its id with a first region; the nexcl test in Admin_Excluded_Regions keeps it from
      // being taken for one.
      kit::WDialogTreeInsert(en::Excluded_Tree, Tree_Node * i + 1, Tree_Node * i, "No excluded regions");
      continue;
    }
    for (int j = 1; j <= f.nexcl; ++j)
      kit::WDialogTreeInsert(en::Excluded_Tree, Tree_Node * i + j, Tree_Node * i,
                             Region_Text(j, f.excl_low[static_cast<std::size_t>(j - 1)],
                                         f.excl_high[static_cast<std::size_t>(j - 1)]));
  }
}

void Admin_Excluded_Regions() {
  kit::WDialogLoad(en::Dialog_Admin_Excluded);
  List_Excluded_Regions();
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  kit::Message m;
  while (detail::Next_Message(1, m)) {
    if (m.type != kit::Push_Button) continue;
    bool changed = false;
    if (m.value1 == 1322) {
      int item = 0;
      kit::WDialogGetTree(en::Excluded_Tree, item);
      // An item of Tree_Node * 3 + 2 gives i = 3 and j = 2; a profile's own node gives j = 0,
      // which asks about all its regions.
      const int i = item / Tree_Node, j = item % Tree_Node;
      // The range tests come first, so File is reached only with an i from 1 to nperfiles.
      if (item < Tree_Node || i > pr::List().nperfiles || File(i).nexcl < 1) continue;
      const std::string name = Trail(File(i).file_name);
      if (j > 0 && j <= File(i).nexcl) {
        changed = detail::Confirmed("Do you want to delete the excluded region\rNo " +
                                    records::Formatted_Text("(i3)", {j}) + " of profile: " + name + " ?");
        if (changed) Delete_Excluded_Region(i, j);
      } else if (j == 0) {
        changed = detail::Confirmed("Do you want to delete ALL excluded regions\rof profile: " + name + " ?");
        if (changed) Delete_Excluded_Region(i, 0);
      }
    } else if (m.value1 == 1323) {
      changed = detail::Confirmed("Do you want to delete ALL excluded regions\rof ALL profiles?");
      if (changed)
        for (int i = 1; i <= pr::List().nperfiles; ++i) Delete_Excluded_Region(i, 0);
    } else if (m.value1 == 1324) {
      std::string message;
      changed = Insert_Excluded_Region(0, 0, message);
      if (!changed && message != "Cancelled") detail::Error_Box(message);
      // The insertion dialog has been loaded and unloaded meanwhile, so this one is selected again
      // before its tree is rebuilt.
      kit::WDialogSelect(en::Dialog_Admin_Excluded);
    }
    if (!changed) continue;
    // Deleting renumbers the later regions, so the tree is rebuilt before another selection is
    // decoded.
    List_Excluded_Regions();
    en::Plot_Refresh();
  }
  kit::WDialogUnload(en::Dialog_Admin_Excluded);
}

}  // namespace plotter::operations
