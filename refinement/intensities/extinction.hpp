#pragma once
// The extinction correction of an integrated-intensity reflection:
// Shelx-like isotropic and anisotropic models and the Becker-Coppens
// Gaussian and Lorentzian models, into CORR(ir, ip) with the derivatives of
// the refined extinction parameters, and the run's pending warning.
#include <cstdint>
#include <string>

namespace qd::intensities {

// The latest warning of the run (120 characters) and the flag that makes
// the single-crystal routines and the run driver print it; never cleared.
inline std::string Pending_Warning;
inline bool Pending_Warning_Flag = false;

// Sets CORR(ir, ip) and, for refined extinction parameters, DERIV entries
// (set, not added). hkl includes the propagation vector of a satellite,
// stl2 = (sin(theta)/lambda)^2, lambda the wavelength (time of flight: that
// of the reflection). A reflection beyond the limiting sphere, or a
// Becker-Coppens model with a null second parameter, keeps the base factor,
// writes no derivative and records the pending warning.
void Calc_Extinction(int32_t ip, int32_t ir, int32_t iph, const float (&hkl)[3], float stl2, float lambda);

// Records the pending warning that the extinction correction of the
// reflection hkl is fixed to 1 (a reflection beyond the limiting sphere).
void Warn_Extinction_Fixed(const float (&hkl)[3]);

// Empty when the extinction model of the phase in the pattern can be used,
// else the reason (a Becker-Coppens model needs a non-zero second parameter).
std::string Check_Extinction_Model(int32_t iph, int32_t ip);

}  // namespace qd::intensities
