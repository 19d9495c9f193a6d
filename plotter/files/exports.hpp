#pragma once
// Exporting the first selected profile as a pattern file the suite reads:
// the free format of constant step (resampled by a cubic spline) and the
// XYDATA layout with a standard deviation a point. The writers take the
// file the user chose, give their failures back and change nothing in the
// plotter; the window's commands (files/gui) ask and show.
#include <string>
#include <vector>

#include "plotter/profiles/profiles.hpp"

namespace plotter::files {

// The first selected profile (0 for none).
int First_Selected_Profile();

// Writes the profile in the free format (replacing the file through a
// temporary); false with the reason.
bool Write_Dat_Pattern(const std::string& name, const profiles::Plot_Profile& p, std::string& message);
// Writes the profile's points with xlow <= x <= xhigh, less the line a x + b,
// in the XYDATA layout; false with the reason.
bool Write_Xys_Pattern(const std::string& name, const profiles::Plot_Profile& p, float xlow, float xhigh,
                       float a, float b, std::string& message);

// The lines of the exports of a profile, written so that the suite's
// readers take them back with every digit a value holds: a number too large
// for its field in another form of its columns, or wider after a blank
// (records::Add_Readable_Lines), never asterisks. A number not finite
// refuses them: false, refusal naming it (the files are then not written).
// The free format resamples onto npts equal steps from xmin to xmax; false
// when fewer than two points (refusal empty).
bool Dat_Lines(const profiles::Plot_Profile& p, std::vector<std::string>& lines, std::string& refusal);
// Points with xlow <= x <= xhigh, less the line a x + b.
bool Xys_Lines(const profiles::Plot_Profile& p, const std::string& file_name, float xlow, float xhigh,
               float a, float b, std::vector<std::string>& lines, std::string& refusal);
// The decimals of the free format's intensities for their largest value.
int Dat_Decimals(float largest);

}  // namespace plotter::files
