#pragma once
// Detector calibrations of the powder instruments: the angular position and
// the efficiency of every detector unit of one instrument, read from the
// instrument's calibration file (PWK: 25 counters, PWM: 128 tubes of 128
// cells, PWN: 9 detectors of 64 cells, PWP: one curved detector of many
// cells), for the summing of runs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/instrument/state.hpp"

namespace vdl::instrument {

inline constexpr std::size_t Calibration_Name_Length = 12;

struct Detector_Calibration {
  std::string name;  // "PWK", "PWM", "PWN" or "PWP"
  std::int32_t n_det = 0;
  std::int32_t n_cells = 0;
  bool allocated = false;        // positions, effic and active exist
  std::vector<float> positions;  // (n_det) degrees
  std::vector<float> effic;      // (n_cells, n_det), the cell index fastest
  std::vector<char> active;      // (n_cells, n_det): the cell is in use
  // Cell c of unit d, both 0-based, within n_cells x n_det.
  float& eff(std::int32_t c, std::int32_t d) { return effic[Slot(c, d)]; }
  float eff(std::int32_t c, std::int32_t d) const { return effic[Slot(c, d)]; }
  bool on(std::int32_t c, std::int32_t d) const { return active[Slot(c, d)] != 0; }
  void set_on(std::int32_t c, std::int32_t d, bool v) { active[Slot(c, d)] = v ? 1 : 0; }
  std::size_t Slot(std::int32_t c, std::int32_t d) const {
    return static_cast<std::size_t>(c) + static_cast<std::size_t>(n_cells) * static_cast<std::size_t>(d);
  }
};

// True after a per-instrument reader finished without error; every reader
// sets it false when it starts.
inline bool Calibration_Loaded = false;
// Left by the PWP reader: the 1-based positions of the cells in ascending
// order of their angles. Empty until a PWP calibration was read.
inline std::vector<std::int32_t> Position_Order;

// Reads the calibration file of the instrument (PWK, PWM, PWN or PWP, any
// case) into cal; another code is an error.
void Read_Detector_Calibration(std::string_view file_name, std::string_view instrument,
                               Detector_Calibration& cal);
void Read_Calibration_PWK(std::string_view file_name, Detector_Calibration& cal);
void Read_Calibration_PWM(std::string_view file_name, Detector_Calibration& cal);
void Read_Calibration_PWN(std::string_view file_name, Detector_Calibration& cal);
void Read_Calibration_PWP(std::string_view file_name, Detector_Calibration& cal);

}  // namespace vdl::instrument
