#pragma once
// Powder runs summed into one pattern: the position-sensitive instruments
// (PWL, PWP) cell by cell, the multi-detector ones (PWK, PWN) merged on a
// common angular grid through splines of every detector unit.
//
// Every routine reports through the result record and Err_Instrm_Data; the
// allocation of the pattern reports through Err_Pattern.
#include <cstdint>
#include <optional>
#include <span>

#include "vdl/instrument/calibration.hpp"
#include "vdl/instrument/numor.hpp"
#include "vdl/patterns/pattern.hpp"

namespace vdl::instrument {

// Switches of the PWP cell angles, given or not: cal_angles takes the
// calibration positions in Position_Order, cal_order only the order on the
// regular grid.
struct Calibration_Switches {
  bool cal_angles = false;
  bool cal_order = false;
};

// The active runs among numors[0..n-1] (n is cut to the lists) as one
// pattern; the title gets the range of run numbers.
void Sum_Numors_To_Pattern(std::span<const Powder_Numor> numors, std::int32_t n, std::span<const bool> active,
                           patterns::Diffraction_Pattern& pat, std::optional<float> v_norm = std::nullopt,
                           std::optional<std::int32_t> det = std::nullopt,
                           const Detector_Calibration* cal = nullptr, Calibration_Switches switches = {});

// Frame 1 of the active runs added cell by cell (divided by the cells'
// efficiencies with cal).
void Sum_Numors_To_Numor(std::span<const Powder_Numor> numors, std::int32_t n, std::span<const bool> active,
                         Powder_Numor& sum_num, const Detector_Calibration* cal = nullptr);

// One PWL or PWP run as a pattern; the switches count only with cal.
void Numor_To_Pattern(const Powder_Numor& sum_num, patterns::Diffraction_Pattern& pat,
                      std::optional<float> v_norm = std::nullopt, const Detector_Calibration* cal = nullptr,
                      Calibration_Switches switches = {});

// The active runs of the multi-detector instruments merged on a grid.
void Sum_Numors_PWK(std::span<const Powder_Numor> numors, std::int32_t n, std::span<const bool> active,
                    patterns::Diffraction_Pattern& pat, std::optional<float> v_norm = std::nullopt,
                    const Detector_Calibration* cal = nullptr);
void Sum_Numors_PWN(std::span<const Powder_Numor> numors, std::int32_t n, std::span<const bool> active,
                    patterns::Diffraction_Pattern& pat, std::optional<float> v_norm = std::nullopt,
                    std::optional<std::int32_t> det = std::nullopt,
                    const Detector_Calibration* cal = nullptr);

}  // namespace vdl::instrument
