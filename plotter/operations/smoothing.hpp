#pragma once
// Smoothing of the profiles' intensities from the Calculations menu: the
// five-point polynomial filter and a Fourier low-pass filter with a window
// in points, each run from dialog 140 on the first profile (in place or
// into a new "SMOO" profile) or on all of them.
#include <span>
#include <string>

namespace plotter::operations {

// y(i) = (-3 y(i-2) + 12 y(i-1) + 17 y(i) + 12 y(i+1) - 3 y(i+2)) / 35 for
// the points two away from either end; fewer than five values stay.
void Smooth_Five_Points(std::span<float> y);
// The low-pass filter of the first n values (n >= 2) with a window of p
// points: on a transform of the smallest power of two m >= trunc(2n + 2p)
// halved, frequency j is damped by max(0, 1 - (j p / m)^2) (and zero from
// the first j where that falls to 1e-8), the highest by max(0, 1 - p^2 /
// 4); the end values then copy their neighbours.
void Smooth_FFT_Window(std::span<float> y, int n, float p);

// The file of raw / smoothed intensities a Fourier smoothing writes in the
// working folder, read back by the efficiency correction.
inline constexpr const char* Efficiency_File = "spectrel-2006.eff";

// "Polynomial filtering" and "Fourier filtering": dialog 140 until OK or
// Cancel. The caller redraws.
void Smooth_Polynomial();
void Smooth_Fourier();

}  // namespace plotter::operations
