#pragma once
// Computations on patterns in memory: the width of a peak, the merging of
// patterns on one grid and the estimate of a background under the peaks.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vdl/patterns/pattern.hpp"

namespace vdl::patterns {

// Full width at half maximum of the peak at position (x units) of the given
// height over the background, its flanks searched within window (default
// 0.5 x units) on each side; -1 on failure (Err_Pattern set).
float Get_Peak_FWHM(const Diffraction_Pattern& pattern, float position, float height, float background,
                    std::optional<float> window = std::nullopt);

// The average of the active patterns among the first n, each interpolated
// by a cubic spline and scaled to the maximum norm (default the largest
// y_max), on an equidistant grid over their common range with the smallest
// step. A pattern contributes only inside its own range; a point no pattern
// covers gets y 0, sigma 1 and count 0.
void Merge_Patterns_On_Grid(std::span<const Diffraction_Pattern> patterns, std::int32_t n,
                            const std::vector<bool>& active, Diffraction_Pattern& merged,
                            std::optional<float> norm = std::nullopt);

// A background under the peaks between the limits (default the pattern's
// range) by iterated averages over 2w neighbours, never above the observed
// intensity, into the pattern's background array (0 outside the range).
void Estimate_Background(Diffraction_Pattern& pattern, std::int32_t iterations, std::int32_t w,
                         std::optional<float> lower = std::nullopt,
                         std::optional<float> upper = std::nullopt);

// Replaces every isolated spike (a point standing out from both neighbours
// by more than 8 sqrt of their mean in a run of five that is not monotonic)
// by the mean of its two neighbours; count receives their number. With
// report, lists them in "NoisyPoints.inf" in the current directory.
void Replace_Noisy_Points(Diffraction_Pattern& pattern, std::int32_t& count,
                          std::optional<bool> report = std::nullopt);

}  // namespace vdl::patterns
