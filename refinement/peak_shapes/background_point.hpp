#pragma once
// Helpers shared by the profile routines, the agreement factors and the
// pattern writers: the background under one point, and the two Gaussian
// derivative terms of the low-angle peak asymmetry.
#include <cstdint>

namespace qd::peak_shapes {

// The background at point i of pattern ip (both from 1): BK(i, ip), except
// for a background read from a file (NBCKGD 1 given positive), where it is
// the stored profile at the shifted abscissa (1 + c) x + d, interpolated
// (or extrapolated along the end intervals), times a plus b, with a..d the
// pattern's parameter slots 14..17.
float Get_Background_Point(int32_t i, int32_t ip);

// d/dx' of that background at point i (x' the shifted abscissa): the scale
// times the slope of the stored profile on the interval in use; 0 for any
// other background.
float Background_Point_Slope(int32_t i, int32_t ip);

// Fourier filtering of the background (NBCKGD given as -2), once a cycle
// after the calculated profile: the residual Y - YC - BK of the pattern,
// zero over its excluded regions, low-pass filtered with the pattern's
// window (vdl::fft::Fourier_Filter), is added to BK. nwork is the room of
// the work array, 4 (NPTS + nint(window)); when the padded length exceeds it
// the stop box "=> Too many points for Fourier filtering!" ends the run.
void Filter_Background(int32_t ip, int32_t nwork);

// Fa = 2z exp(-z^2), Fb = Fa (4z^2 - 3). The asymmetry factor of a peak of
// FWHM H at T seen at x is, with z = (x - T)/H,
// 1 - (Asy1 Fa + Asy2 Fb)/tan(theta) - (Asy3 Fa + Asy4 Fb)/tan(2 theta).
void Calc_Gauss_Terms(float z, float& fa, float& fb);

}  // namespace qd::peak_shapes
