#pragma once
// What the 2D plot shows, without changing any profile's data: the "GRAPH
// SHOW" dialog, playing the profiles one after another, and the wavelengths
// of the spectral-line markers.
#include <array>
#include <string>

namespace plotter::operations {

// "Show": the profiles drawn and, with a refinement profile loaded, its
// calculated, difference, reflection and background curves; Apply sets
// them, Return ends.
void Show_Profile_Config();

// "Playing": the profiles one at a time like the frames of a film; the
// shown flags and the profile styles are put back at the end.
void Play_Profiles();
// The step of the player from profile c of n: forward or in reverse, the
// last wrapping to the first with repeat (wrapped true), else staying.
int Next_Played(int c, int n, bool reverse, bool repeat, bool& wrapped);
// The temperature label of a played profile: "T K   " (first) or "T K    "
// then "T-273.16 C", both F8.2.
std::string Temperature_Label(float t, bool first);
// The timer interval of a speed setting: 10000 / value milliseconds.
inline int Play_Interval(int speed) { return 10000 / (speed > 0 ? speed : 1); }

// The anodes of the spectral lines (1 "User define", then Cr, Fe, Cu, Mo,
// Ag, Co, Ni): K-alpha1, K-alpha2, K-beta; and the fixed L-alpha1 of W.
struct Anode {
  const char* name;
  std::array<float, 3> lines;
};
inline constexpr std::array<Anode, 8> Anodes = {{{"User define", {0, 0, 0}},
                                                 {"Cr", {2.28988f, 2.29428f, 2.08480f}},
                                                 {"Fe", {1.93631f, 1.94043f, 1.75650f}},
                                                 {"Cu", {1.54059f, 1.54431f, 1.39220f}},
                                                 {"Mo", {0.70932f, 0.71360f, 0.63225f}},
                                                 {"Ag", {0.55942f, 0.56380f, 0.49708f}},
                                                 {"Co", {1.78919f, 1.79321f, 1.62083f}},
                                                 {"Ni", {1.65805f, 1.66199f, 1.50017f}}}};
inline constexpr float L_Alpha1_W = 1.47630f;
// "Settings" of the spectral lines: dialog 191 stores K-alpha1, K-alpha2
// and K-beta in profile 1's wavelengths (its first, second and fourth
// conversion constants).
void Set_Spectral_Wavelengths();

}  // namespace plotter::operations
