#pragma once
// The pseudo-Voigt peak with the asymmetry of axial divergence in a
// constant-wavelength diffractometer: the normalised sum of pseudo-Voigt
// peaks placed between the lowest angle the divergent rays reach and the
// Bragg angle, weighted by the model's weight function and summed by
// Gauss-Legendre quadrature whose order grows with the extent of the tail.
//
// The two parameters are S_L = S/L and D_L = H/L (sample half-length and
// detector-slit half-height over the sample-detector distance). Angles are
// degrees 2theta at the interface. The routines share one cache of the
// geometry of the last peak (position and parameters) and are not
// reentrant.
#include <span>

namespace qd::peak_shapes {

struct Axial_Result {
  float value = 0.0f;  // the normalised profile at x
  float d_pos = 0.0f;  // derivative with respect to the peak position T
  float d_fwhm = 0.0f;
  float d_eta = 0.0f;
  float d_a1 = 0.0f;
  float d_a2 = 0.0f;
};

// Value and derivatives at x of the peak at T of FWHM h and mixing eta.
// asymmetric false gives the symmetric pseudo-Voigt (its Gaussian part 0
// beyond six FWHM) with both parameter derivatives 0. With an odd
// convention, or a2 below 1e-6, a1 = S_L + D_L and a2 = D_L - S_L;
// otherwise a1 = S_L, a2 = D_L. Both parameters zero give the symmetric
// peak with zero parameter derivatives.
Axial_Result Calc_Prof_Asym(float eta, float h, float a1, float a2, float x, float t, bool asymmetric,
                            int convention);

// The value of Calc_Prof_Asym alone.
float Calc_Prof_Asym_Value(float eta, float h, float a1, float a2, float x, float t, bool asymmetric,
                           int convention);
// The asymmetric value alone at every abscissa; |a1| + |a2| below 1e-5
// gives the symmetric peak, and a2 below 1e-5 in magnitude (or below 1e-6)
// takes a1 alone as S_L + D_L.
void Calc_Prof_Asym_B(std::span<const float> abscissas, std::span<float> values, float t, float eta, float h,
                      float a1, float a2);

// Fills the quadrature tables (the leading entry 0 and the 14 rule halves)
// and sets the ready flag; running it again gives the same tables.
void Init_Gauss_Legendre();
bool Gauss_Legendre_Ready();
// Entry i (0..1883) of the abscissa and weight tables.
float Gauss_Abscissa(int i);
float Gauss_Weight(int i);

// The kernels at x of the peak at t: value and derivatives with respect to
// t and h (and eta); the Gaussian is 0 beyond six FWHM.
void Gauss_Profile_Deriv(float x, float t, float h, float& d_t, float& d_h, float& value);
void Lorentz_Profile_Deriv(float x, float t, float h, float& d_t, float& d_h, float& value);
void PseudoVoigt_Deriv(float x, float t, float eta, float h, float& d_t, float& d_h, float& d_eta,
                       float& value);
// The angle function of the normalisation, with b in the role of the peak
// angle (both in radians), and its logarithmic companion.
float Asym_Angle_Term(float a, float b);
float Asym_Log_Term(float a);

}  // namespace qd::peak_shapes
