#pragma once
// The reflection list of a phase in a single-crystal simulation: the
// reflections between the sin(theta)/lambda limits of the 2theta range of
// pattern 1 at the single-crystal wavelength, with their orientation
// factors, stored in pattern 1 after the phases before it and copied, in
// reverse order, to the top of the arrays where the observations live.
#include <cstdint>
#include <optional>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::pattern_reflections {

// The single-crystal counters and factors of a phase in pattern 1.
struct Sxtal_Values {
  int32_t Count_A = 0, Count_B = 0;
  float Factor_A = 1.0f, Factor_B = 1.0f, Factor_C = 1.0f;
};
Sxtal_Values& Sxtal_Phase_Values(int32_t phase);

// Generates the reflections of phase (max_refl = MaxREFLX). With
// orient_matrix, the orientation factor of h is 1 - v_z^2/|v|^2 for
// v = orient_matrix h; 1 without it. Only the lower half of the arrays is
// filled; reflections that do not fit are counted and reported.
void Generate_Hkl_Limits(int32_t max_refl, int32_t phase,
                         const std::optional<vdl::math3d::Mat3<float>>& orient_matrix = std::nullopt);

}  // namespace qd::pattern_reflections
