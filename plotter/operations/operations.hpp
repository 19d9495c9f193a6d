#pragma once
// Operations on the profile list from the Profiles menu: deleting chosen
// profiles and sorting the list, each in its dialog.
namespace plotter::operations {

// "Delete profiles": the profiles ticked in the grid go after a
// confirmation; all of them empty the list and its menus.
void Delete_Profiles();
// "Sorting profiles": Apply orders the list by the temperatures or the
// custom column shown, ascending or descending; Return ends.
void Sort_Profiles();

}  // namespace plotter::operations
