#pragma once
// Peakora, the constant-wavelength peak fit of the plotter: profile 1
// between the fit range's ends is fitted by pseudo-Voigt peaks of unit area
// with axial-divergence asymmetry (optionally K-alpha doublets), widths by
// the Caglioti law plus Z / cos(theta), mixing eta = Eta0 + X 2theta plus
// each peak's shifts, over the broken line through the background points,
// by Levenberg-Marquardt with analytic derivatives.
//
// A run writes the listing <base>_pf.out (and, when asked, resolution lines
// to <base>_pf.irf), stores the calculated curve and the peak positions as
// reflections in profile 1, optionally one profile per peak and the table
// peakora_obscalc.xyy, copies the refined values back into the set-up and
// writes the new .pik. Points whose variance is not positive take no part
// and are counted in the listing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plotter/profiles/profiles.hpp"
#include "vdl/least_squares/state.hpp"

namespace plotter::peakfit {

// The points of the last fit (of either fit), kept until the next one.
struct Fit_Arrays {
  std::vector<float> x, y, sigma, weight, ycalc, background;
  int skipped = 0;  // points of the range left out for their variance
};
Fit_Arrays& Arrays();

// The whole fit of profile 1 (list slot 1); returns 0, or 1 when it could
// not run or a file of it could not be written (the reason shown).
int Run_Peakora(const std::string& file_name, profiles::Plot_Profile& profile);

// The model at fit point i (from 1; i = 1 recomputes the peaks' widths,
// mixings and doublet positions) of abscissa x: y, with the derivatives of
// every parameter into state.derivatives when asked, and the peaks' part
// without background when peak_part is given.
void Peakora_Model(int i, float x, float& y, vdl::least_squares::LSQ_State& state, bool derivatives,
                   float* peak_part = nullptr);

// A zero of f in [a, b] by Brent's method; bracketed tells whether f
// changes sign there (the search runs either way).
float Find_Root_Brent(const std::function<float(float)>& f, float a, float b, float tolerance,
                      bool& bracketed);

}  // namespace plotter::peakfit
