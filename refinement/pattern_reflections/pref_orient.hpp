#pragma once
// The factor CORR of an entry of a pattern's reflection list: preferred
// orientation (exponential, March-Dollase, multi-axial March-Dollase and its
// azimuthal integration), overall temperature factor and, at constant
// wavelength, microabsorption and the intensity ratio of the wavelength. The
// intensity passed is multiplied by the factor; with derivatives the
// derivative vector is scaled and the factor's own parameters added.
//
// The metric is the phase's reciprocal metric in coefficient form: A, B, C
// on the diagonal and F, E, D at (1,2), (1,3), (2,3) (1/d^2 = A h^2 + ... +
// F hk); the lower places are not read.
#include <array>
#include <cstdint>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::pattern_reflections {

using Metric_Coefficients = std::array<std::array<float, 3>, 3>;

// Constant wavelength: j the wavelength (1 or 2), n the entry, q = 1/d^2,
// s2 = (sin(theta)/lambda)^2, h the entry's indices.
void Calc_Pref_Orient_CW(int32_t pattern, int32_t j, int32_t n, int32_t phase, float q, float s2,
                         const vdl::math3d::Vec3<float>& h, const Metric_Coefficients& metric,
                         float sin_theta, float& intensity, int32_t deriv);

// Time-of-flight patterns (q = 1/d^2): the models of the constant
// wavelength except the azimuthal integration (NORI 3 ends the run), with
// the sample absorption and extinction of the entry (d from REFS row 4, F^2
// from FF).
void Calc_Pref_Orient_TOF(int32_t pattern, int32_t n, int32_t phase, float q, float s2,
                          const vdl::math3d::Vec3<float>& h, const Metric_Coefficients& metric,
                          float& intensity, int32_t deriv);

// The sample factors of a time-of-flight entry at the wavelength
// lambda = d * TOF_2Theta of the bank: the absorption factor C of the
// pattern's correction kind with its relative derivatives G1, G2 (dC/da / C
// for TOF_Abs1 and TOF_Abs2), and the phase's extinction factor R with its
// derivative with respect to ExtTOF (R = 1, dR = 0 without extinction).
struct Tof_Sample_Factors {
  float Lambda = 0.0f, C = 1.0f, G1 = 0.0f, G2 = 0.0f, R = 1.0f, dR = 0.0f;
};
// d is the entry's d spacing, f2 its squared structure factor.
Tof_Sample_Factors Calc_Tof_Sample_Factors(int32_t pattern, int32_t phase, float d, float f2);

// Energy-dispersive patterns (exponential and March-Dollase models on h
// alone). A March-Dollase ratio G1 of 0 or a direction of no length gives no
// texture (f = 1, no orientation derivatives) and is reported once per phase
// and pattern; with report false (a preparation on a thread) nothing is
// written or remembered.
void Calc_Pref_Orient_Energy(int32_t pattern, int32_t n, int32_t phase, float q, float s2,
                             const vdl::math3d::Vec3<float>& h, const Metric_Coefficients& metric,
                             float& intensity, int32_t deriv, bool report = true);
// Whether the phase's orientation in the energy-dispersive pattern is one
// of those still to be reported.
bool Energy_Orientation_Unreported(int32_t pattern, int32_t phase);

// The same routine under the name the set-up uses.
inline void Calc_Pref_Orient(int32_t pattern, int32_t n, int32_t phase, float q, float s2,
                             const vdl::math3d::Vec3<float>& h, const Metric_Coefficients& metric,
                             float& intensity, int32_t deriv, bool report = true) {
  Calc_Pref_Orient_Energy(pattern, n, phase, q, s2, h, metric, intensity, deriv, report);
}

// The metric coefficients of the phase for the pattern (slots Cell_A..Cell_F).
Metric_Coefficients Phase_Metric(int32_t phase, int32_t pattern);

}  // namespace qd::pattern_reflections
