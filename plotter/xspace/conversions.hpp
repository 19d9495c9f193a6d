#pragma once
// Conversions of a profile's abscissa between 2theta, time of flight, d, Q
// (2 pi / d) and s (1 / d), in place: the points, the reflection positions
// and the excluded regions take the new values, and the limits follow. A
// conversion that reverses the axis reverses every point array with x.
// Units: degrees, microseconds, angstrom and inverse angstrom.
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
