#pragma once
// Backgrounds of a pattern from a compact description: points joined by
// straight lines, the coefficients of a polynomial, or a small file of
// either.
#include <cstdint>
#include <span>
#include <string_view>

#include "vdl/patterns/pattern.hpp"

namespace vdl::patterns {

// background(i) on the lines through the points (bgr_pos ascending, in x
// units); points before the first take its value, and a last point at or
// before x_max is extended to x_max (so both arrays need room for n_bgr + 1
// values). The background array must hold n_points values. Fewer than one
// point, too little room or a missing background array set Err_Pattern and
// leave the pattern as it was.
void Interpolate_Background_Points(Diffraction_Pattern& pattern, std::span<float> bgr_val,
                                   std::span<float> bgr_pos, std::int32_t n_bgr);

// background(i) = sum of coeffs(j+1) t^j, t = x(i)/origin - 1, the array
// allocated anew with n_points values.
void Compute_Background_Polynomial(Diffraction_Pattern& pattern, float origin, std::span<const float> coeffs,
                                   std::int32_t n_coeff);

// Reads a file of background data lines (two numbers each; lines opening
// with "!" or "#" and blank lines are skipped) in mode "INT" (positions and
// values, joined by lines) or "POL" (coefficients of a polynomial in
// x/50 - 1, the second number unused), any case.
void Read_Background_Points(std::string_view filename, std::string_view mode, Diffraction_Pattern& pattern);

}  // namespace vdl::patterns
