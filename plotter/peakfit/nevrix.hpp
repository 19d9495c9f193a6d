#pragma once
// Nevrix, the time-of-flight peak fit of the plotter: profile 1 between the
// fit range's ends is fitted by back-to-back exponentials convolved with a
// pseudo-Voigt (unit area), whose Gaussian variance follows
// (Sig-2 d^2 + Sig-1) d^2 + Sig-0 with d = TOF / D2tof, plus each peak's
// shifts of variance, alpha, beta and eta, over the broken line through the
// background points, by Levenberg-Marquardt with analytic derivatives. The
// end background points are first pinned to the range's ends.
//
// A run writes the listing <base>_pf.out, stores the calculated curve and
// the peak positions as reflections in profile 1, copies the refined values
// back into the set-up and writes a new .pik (never over an old one).
#include <string>

#include "plotter/profiles/profiles.hpp"
#include "vdl/least_squares/state.hpp"

namespace plotter::peakfit {

// The whole fit of profile 1; returns 0, or 1 when it could not run or a
// file of it could not be written (the reason shown).
int Run_Nevrix(const std::string& file_name, profiles::Plot_Profile& profile);

// The model at fit point i (from 1; i = 1 recomputes the peaks' variances)
// of abscissa x, with the derivatives of every parameter when asked.
void Nevrix_Model(int i, float x, float& y, vdl::least_squares::LSQ_State& state, bool derivatives);

}  // namespace plotter::peakfit
