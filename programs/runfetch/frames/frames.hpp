#pragma once
// The detector data of runfetch beyond the library's adders: the frames of
// the 128 x 128 bank turned into an image and a vertically integrated
// powder pattern, and the area-detector frames of the single-crystal
// instruments gridded in reciprocal space.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vdl/instrument/calibration.hpp"
#include "vdl/instrument/numor.hpp"
#include "vdl/patterns/pattern.hpp"

namespace runfetch::frames {

inline constexpr std::int32_t Bank_Detectors = 128;
inline constexpr std::int32_t Bank_Cells = 128;
inline constexpr float Detector_Spacing = 1.25f;   // degrees
inline constexpr float Max_Scan_Travel = 1.25f;    // degrees within one run
inline constexpr float Sample_Distance = 1500.0f;  // millimetres
inline constexpr float Bank_Half_Height = 150.0f;  // millimetres

// The raw index (1-based) of cell c of detector d (both 1-based) in a frame:
// odd detectors in cell order, even ones reversed.
std::int32_t Raw_Index(std::int32_t c, std::int32_t d);

// A 32-bit integer or real appended little-endian, as the binary files hold
// them.
void Append_Int(std::vector<std::byte>& out, std::int32_t v);
void Append_Real(std::vector<std::byte>& out, float v);

// Writes the bytes to the file through a temporary beside it and a rename;
// false when it cannot.
bool Write_Binary_File(const std::string& name, std::span<const std::byte> bytes);

// The active runs of the bank as one image (written to "cedar.bin") and the
// pattern of its central cells (percentage of the 128); failures set the
// instrument-data error state and leave the pattern empty.
void Integrate_Detector_Frames(std::span<const vdl::instrument::Powder_Numor> numors, std::int32_t n,
                               std::span<const bool> active, std::span<const bool> excluded_detectors,
                               vdl::patterns::Diffraction_Pattern& pattern,
                               std::optional<float> normalisation = std::nullopt,
                               std::optional<float> percentage = std::nullopt,
                               const vdl::instrument::Detector_Calibration* cal = nullptr);

// What the grid dialogue left: the cells, the range of the data, the box,
// the divisions and the steps.
struct HKL_Grid_State {
  std::array<float, 6> direct_cell{};
  std::array<float, 6> reciprocal_cell{};
  std::array<float, 3> range_min{}, range_max{};
  std::array<float, 3> box_min{}, box_max{};
  std::array<std::int32_t, 3> divisions{};
  std::array<float, 3> steps{};
};
inline HKL_Grid_State Grid_State;

// Every pixel of every frame of the runs, mapped through the current UB
// into the h,k,l box asked at the console, as a grid of mean counts written
// to "Z_hkl_<first>_<last>.bin". False (no file) when the input ends before
// the box and the divisions are given, or the file cannot be written.
bool Build_HKL_Grid(std::span<const vdl::instrument::SXTAL_Numor> numors, std::int32_t n);

// The name of the grid file of runs first to last.
std::string Grid_File_Name(std::int32_t first, std::int32_t last);

}  // namespace runfetch::frames
