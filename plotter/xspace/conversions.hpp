#pragma once
// Conversions of a profile's abscissa between 2theta, time of flight, d, Q
// (2 pi / d) and s (1 / d), in place: the points, the reflection positions
// and the excluded regions take the new values, and the limits follow. A
// conversion that reverses the axis reverses every point array with x.
// Units: degrees, microseconds, angstrom and inverse angstrom.
#include <string>
#include <string_view>

#include "plotter/profiles/profiles.hpp"

namespace plotter::xspace {

void Convert_2theta_To_D(profiles::Plot_Profile& p, profiles::Plot_Profile_File& f);
void Convert_D_To_2theta(profiles::Plot_Profile& p, profiles::Plot_Profile_File& f);
void Convert_TOF_To_D(profiles::Plot_Profile& p, profiles::Plot_Profile_File& f);
void Convert_D_To_TOF(profiles::Plot_Profile& p, profiles::Plot_Profile_File& f);
void Convert_D_To_Q(profiles::Plot_Profile& p, profiles::Plot_Profile_File& f);
void Convert_Q_To_D(profiles::Plot_Profile& p, profiles::Plot_Profile_File& f);
void Convert_D_To_S(profiles::Plot_Profile& p, profiles::Plot_Profile_File& f);
void Convert_S_To_D(profiles::Plot_Profile& p, profiles::Plot_Profile_File& f);
void Convert_S_To_Q(profiles::Plot_Profile& p, profiles::Plot_Profile_File& f);
void Convert_Q_To_S(profiles::Plot_Profile& p, profiles::Plot_Profile_File& f);

// Reverses points 1 ... npts of every point array the profile holds.
void Reverse_Profile_Points(profiles::Plot_Profile& p);

// The d of a time of flight t for t = dtt1 d + dtt2 d^2 (the positive root
// nearest the linear one; t / dtt1 where the quadratic has no real root).
float Tof_To_D(float t, float dtt1, float dtt2);

}  // namespace plotter::xspace

namespace plotter::xspace {

// The grids of the profiles' wavelengths (dialog 129) and dtt1/dtt2 (dialog
// 135). The Ask_ forms open theirs only when a profile lacks a positive
// first constant, and fail (with the message) when cancelled or when one
// still does after OK; the Change_ forms always open and are false only
// when cancelled.
bool Ask_Wavelengths(std::string& message);
bool Ask_Dtt1_Dtt2(std::string& message);
bool Change_Wavelength();
bool Change_Dtt1_Dtt2();

// Converts every profile of the list to the target ("2theta", "TOF",
// "d-space", "q-space", "s-space") and makes it present; false with the
// reason when the conversion is not possible.
bool Convert_Xspace(std::string_view target, std::string& message);

}  // namespace plotter::xspace
