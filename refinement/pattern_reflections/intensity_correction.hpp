#pragma once
// The factor that multiplies the squared structure factor of a reflection
// before its peak is drawn: Lorentz and polarisation factors, sample
// absorption (the covering and own layers of a layered sample with Ilo 5
// and 6), the low-angle illumination factor and the pattern's user
// correction (Cor).
#include <cstdint>

namespace qd::pattern_reflections {

// q = sin^2(theta) for a 2theta pattern, else d; x the position in the
// pattern's abscissa; j the wavelength index (1 or 2).
void Calc_Intensity_Correction(int32_t phase, int32_t pattern, float q, float sin_theta, float cos_theta,
                               float x, float& corr, int32_t j);

}  // namespace qd::pattern_reflections
