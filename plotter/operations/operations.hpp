#pragma once
// Operations on the profile list from the Profiles and Options menus:
// deleting chosen profiles, sorting the list and the excluded regions, each
// in its dialog.
#include <string>

namespace plotter::operations {

// "Delete profiles": the profiles ticked in the grid go after a
// confirmation; all of them empty the list and its menus.
void Delete_Profiles();
// "Sorting profiles": Apply orders the list by the temperatures or the
// custom column shown, ascending or descending; Return ends.
void Sort_Profiles();

// ---- excluded regions ----------------------------------------------------------
// Adds lo ... hi to the regions of profile i: false (nothing stored) when it
// holds Max_Excluded of them already.
bool Add_Excluded_Region(int i, float lo, float hi);
// Removes region j (1 ...) of profile i, the later ones moving down; j = 0
// removes them all.
void Delete_Excluded_Region(int i, int j);
// The tree items of the administration dialog: profile i's node is
// Tree_Node * i, its region j (or its "No excluded regions" item, j = 1)
// Tree_Node * i + j. The node step is above the largest region number, so
// that a profile's last region never takes the next profile's node.
inline constexpr int Tree_Node = 1000;
// "Add exclude region": the dialog with from = min(x1, x2), to = max(x1,
// x2); OK adds the interval to every ticked profile (a full one is reported
// and skipped). False with the reason: "Cancelled", "ERROR: minimal X value
// >= maximal X value" or "ERROR: No profile selected to add excluded
// region".
bool Insert_Excluded_Region(float x1, float x2, std::string& message);
// Fills the tree of the administration dialog from the list.
void List_Excluded_Regions();
// "Admin. Excluded Regions": Delete (a region, or all of a profile's),
// Delete all and Insert, each confirmed, until Return.
void Admin_Excluded_Regions();

}  // namespace plotter::operations
