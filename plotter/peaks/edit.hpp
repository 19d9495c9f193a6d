#pragma once
// Editing the point lists of the calculation modes with the mouse: the
// selected peaks and the background points (kept in ascending position)
// and the range and peaks of the embedded fit (kept in click order). A
// refused click shows why and changes nothing.
namespace plotter::peaks {

// A click at (x, y) in plot units inserting or deleting a selected peak or
// a background point; nothing when both flags are equal. A peak inserted
// into an empty list stands on the background 0.
void Edit_Peak(float x, float y, bool insert, bool remove);
void Edit_Background_Point(float x, float y, bool insert, bool remove);
// The first two clicks set the fit range on the background; each later
// click inside it adds a fit peak, or removes the one under it. no_width:
// time-of-flight data, whose peaks take no width estimate.
void Select_Fit_Peak(float x, float y, bool no_width);

// The click of the calculation mode shown (fit, peaks or background); false
// when that mode edits nothing.
bool Click_Edit(float x, float y);

}  // namespace plotter::peaks
