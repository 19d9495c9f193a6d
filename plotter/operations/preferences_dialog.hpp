#pragma once
// The preferences dialog: its tab pages, Apply, Exit, the save and load
// buttons, and its pages: the "Environment", the 2D plot, the profiles'
// styles, the PRF curves, the contour, the 3D views and the quick view.
namespace plotter::operations {

// The eight pages in tab order.
inline constexpr int Preferences_Pages[8] = {118, 111, 112, 114, 116, 117, 113, 125};
// The page the dialog opens on for the present mode (and the quick view).
int Preferences_Start_Page();

// "Preferences...": the dialog until Exit or its close box.
void Edit_Preferences();

}  // namespace plotter::operations
