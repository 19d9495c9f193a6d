#pragma once
// The automatic search of background points, peaks and shoulders in the
// part of a profile shown in the plot window: the points are resampled at
// twice their density by a cubic spline, the spline's first and second
// derivatives smoothed, and flat stretches (background) and sign changes
// and flank extrema of the slope (peaks, shoulders) picked from them.
//
// A successful search leaves its result in a small text file of the
// working folder: background.xy (background mode) or peak.aps (peak
// modes), each rewritten through a temporary.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plotter/profiles/profiles.hpp"

namespace plotter::peaks {

// The settings of every search, edited in the detection dialogs and kept
// for as long as the program runs.
struct Search_Conditions {
  float peak_threshold = 0.02f;     // of the largest slope swing; margin over the background
  float shoulder_threshold = 2.0f;  // multiple of the slope noise
  float bkg_threshold = 0.05f;      // of the largest slope change
  std::int32_t iterations = 3;      // smoothing passes of each derivative
  std::int32_t peak_type = 1;       // 1 single, 2 Cu, 3 Mo, 4 Co K-alpha doublets
};
Search_Conditions& Conditions();

// Peak modes: position, intensity and the background under each peak.
// Background mode: position and value of each point, background empty.
struct Search_Result {
  std::int32_t count = 0;
  std::vector<float> position, intensity, background;
};

inline constexpr const char* Too_Few_Background =
    " The number of determined background points is too low, peak search impossible!";
inline constexpr const char* No_Peak = " ! No peak detected ! ";

// Searches profile between x_low and x_high: mode "background" for
// background points, "satellites" for peaks in the residual of a refinement
// profile (yobs - ycalc + bgr, never below 0), anything else for peaks.
// Returns false with the reason in message (result untouched).
bool Search_Peaks_Background(const profiles::Plot_Profile& profile, float x_low, float x_high,
                             std::string_view mode, Search_Result& result, std::string& message);

}  // namespace plotter::peaks
