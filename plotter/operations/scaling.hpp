#pragma once
// Offsets, scalings, the stacking shift, the monitor normalisation and the
// focus limits, each from its dialog. Each returns false with the reason
// ("Cancelled", or the refusal). Variances follow the intensities: a
// factor a on y multiplies them by a^2.
#include <string>

namespace plotter::operations {

// The three selection dialogs: the ticks go into the list's selection; with
// the manual box ticked (its start) manual is true and nothing changes
// here, else the selected profiles are moved or scaled by the fields.
bool Offset_Align_Profiles(bool& manual, std::string& message);
bool Scale_X_Profiles(bool& manual, std::string& message);
bool Scale_Y_Profiles(bool& manual, std::string& message);

// The affine map of a scaling that leaves the reference r in place and
// takes the present value p to n: v (n - r) / (p - r) + r (p - n) / (p - r).
// False (nothing changes) when p equals r.
struct Scaling_Map {
  double factor = 1, offset = 0;
};
bool Scaling_Of(double r, double p, double n, Scaling_Map& map, std::string& message);
// The map applied to the selected profiles: along x (the points, the
// limits and the excluded regions) or along y (the points, the limits and
// the variances by the factor squared).
void Scale_Selected(const Scaling_Map& map, bool along_x);
// The selected profiles moved by ox along x (their regions too) and oy.
void Offset_Selected(float ox, float oy);

// "Shift": profile k ends (k - 1) times the new shifts from where the
// profiles stood before any shift.
bool Shift_Profiles(std::string& message);
// "Normalize(Monitor)": every profile to the chosen monitor.
bool Normalize_Profiles(std::string& message);
// "Focus Profile": the four window limits as typed.
bool Set_Focus_Limits(std::string& message);

}  // namespace plotter::operations
