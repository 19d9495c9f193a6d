#pragma once
// The reflections under the cursor: the PRF profile's ticks within 2 per
// cent of the window's width of the cursor, while it lies in the tick rows,
// and the marks HKL Gen laid over the pattern; their highlight with a box of their labels, and the clipboard
// box (dialog 128) that a click fills with them.
#include <string>
#include <vector>

namespace plotter::window {

inline constexpr int Max_Pointed = 28;

// The search (indexes from 1 into the PRF profile's reflections, at most
// 28): changed when the set differs from the one shown, cleared when a set
// shown is gone.
struct Pointed_Search {
  bool changed = false, cleared = false;
  std::vector<int> found;
};
Pointed_Search Search_PRF_Refl(double x, double y);
// The same for HKL Gen's reflections, within 1 per cent of the window's
// width, with the cursor inside the window below the top of a mark.
Pointed_Search Search_HKLGen_Refl(double x, double y);
// The live step of a move with no button held: searches, and restores,
// highlights and labels the picture as the set changes.
void Live_Pointed_Reflections(double x, double y);
// The reflections found last.
const std::vector<int>& Pointed_Reflections();
// Adds a block of the reflections (number, position, label) above the text
// of the clipboard box, loading the box when it is not open.
void Append_Reflections_ClipBoard(const std::vector<int>& reflections);
// The messages of the clipboard box: Clear empties it, Close (or any
// other button: its cancel) unloads it.
void Handle_ClipBoard(int button);
// Forgets the set shown (a new picture).
void Forget_Pointed();

// The profile pointed at (x, y) in the multi view: among the profiles whose
// range holds x, the one whose observed value at x lies nearest y (the
// first of equal distances). k is left as it is when none holds x.
void Search_Pointed_Pattern(float x, float y, int& k);
// "Pointed Pattern " and the profile's number, as status field 2 shows it.
std::string Pointed_Pattern_Text(int k);

inline constexpr int Dialog_Clipboard_Text = 1264;
inline constexpr int Clipboard_Clear = 1266;
inline constexpr int Clipboard_Close = 1267;

}  // namespace plotter::window
