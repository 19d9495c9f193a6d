#pragma once
// Fixed per-reflection coefficients of integrated-intensity data: the
// Becker-Coppens extinction coefficients A and B of a Gaussian or Lorentzian
// mosaic (x = cos 2theta, signed), the extinction path factors of
// constant-wavelength and time-of-flight reflections, the orientation factor
// of a flipping ratio and the Lorentz, polarisation and absorption factor of
// a powder peak cluster. Single precision throughout.
#include <array>
#include <cstdint>

namespace qd::intensities {

float BC_Gauss_A(float x);
float BC_Gauss_B(float x);
float BC_Lorentz_A(float x);
float BC_Lorentz_B(float x);

// Lorentz, polarisation and cylinder-absorption factor of a peak cluster:
// sin2t = sin^2(theta), cost = cos(theta); the polarisation term applies for
// the X-ray codes 0 and 2 only (1 - K + K cos^2 2theta for K > 0, else
// 1 + cos^2 2theta cos^2 2theta_M).
void Cluster_LP_Factor(int32_t jtyp, float cos2thm, float k, float mur, float sin2t, float cost,
                       float& factor);

// Path factor 2000 lambda^3 / (sin 2theta V^2) of a constant-wavelength
// reflection of s = sin(theta)/lambda, with x = cos 2theta. False (and
// nothing set) when s lambda is above 1 or sin 2theta is 0: no angle exists.
bool CW_Path_Factor(float s, float lambda, float volume, float& path, float& x);

// Path factor c4 1000 c1^4 / (V^2 sin^2 theta) of a time-of-flight
// reflection of wavelength c1 at 2theta = c2 degrees, with x = cos 2theta.
// False when sin theta is 0.
bool TOF_Path_Factor(float c1, float c2, float c4, float volume, float& path, float& x);

// Squared sine of the angle between UB (h, k, l) and the third axis of the
// UB frame (rows of ub in ub[row][column]); 0 for a null vector.
float Orientation_Gam(const std::array<std::array<float, 3>, 3>& ub, int32_t h, int32_t k, int32_t l);

}  // namespace qd::intensities
