#pragma once
// Exporting the first selected profile as a pattern file the suite reads:
// the free format of constant step (resampled by a cubic spline) and the
// XYDATA layout with a standard deviation a point. Both ask for the file,
// report their failures in the "Error Message" box and change nothing in
// the plotter.
#include <string>
#include <vector>

#include "plotter/profiles/profiles.hpp"

namespace plotter::files {

void Write_Dat_File();
void Write_Xys_File();

// The lines of the exports of a profile. The free format resamples onto
// npts equal steps from xmin to xmax; false when fewer than two points.
bool Dat_Lines(const profiles::Plot_Profile& p, std::vector<std::string>& lines);
// Points with xlow <= x <= xhigh, less the line a x + b.
std::vector<std::string> Xys_Lines(const profiles::Plot_Profile& p, const std::string& file_name, float xlow,
                                   float xhigh, float a, float b);
// The decimals of the free format's intensities for their largest value.
int Dat_Decimals(float largest);

}  // namespace plotter::files
