#pragma once
// The binary map file (".bin"): one density map with what is needed to draw
// it, from the map calculator to the map viewer. A plain little-endian byte
// stream, block after block:
//
//   title        80 characters
//   version      5 characters ("04.06"; readers take any five)
//   cell         the library's binary cell block (297 bytes)
//   group        the library's binary space-group block
//   atoms        the library's binary atom-list block (4 + 599 per atom)
//   files        control, binary, reflection and atom file names (150
//                characters each), 9 column numbers, the list mode and the
//                three distances (652 bytes)
//   variables    F000, scale, synthesis type, S_Min, S_Max, sigma cut and
//                the peak count (28 bytes)
//   grid         Nx, Ny, Nz, minimum and maximum density, the six map
//                limits and the three grid steps (56 bytes)
//   statistics   mean density and its sigma (8 bytes)
//   density      Nx Ny Nz reals, x fastest
//   peaks        with a peak count of 1 or more: an atom-list block
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "maps/map_files/control.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/operators.hpp"

namespace maps::map_files {

inline constexpr std::string_view Map_Version = "04.06";

// The largest map the files carry: 2^27 points (512 MiB of density).
inline constexpr int64_t Max_Grid_Points = int64_t{1} << 27;

// The grid of a map and its statistics.
struct Map_Grid {
  std::array<int32_t, 3> Grid_Dims{};
  float Rho_Min = 0.0f, Rho_Max = 0.0f;
  std::array<float, 6> Map_Limits{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};  // x min, x max, y min, ...
  std::array<float, 3> Grid_Step{};
  float Rho_Mean = 0.0f, Rho_Sigma = 0.0f;
};

// The number of points of a grid; 0 when an extent is not positive.
int64_t Grid_Points(const std::array<int32_t, 3>& dims);

// Writes the map to file (replacing it through a temporary). peaks, when
// given, is the list of the peaks kept: the variables block then carries
// the control's N_Peaks (the number found) and, when that is 1 or more, the
// list is the last block. Without it the count is 0 and there is no block. False, with "Opening the
// Binary File: " and the name or a write message, when it fails.
bool Write_Binary_Map(const Fourier_Control& c, const Map_Grid& grid, std::span<const float> rho,
                      const vdl::atoms::Atom_List* peaks, std::string_view file, int unit,
                      std::string& message);

// The map as the viewer holds it.
struct Fourier_Map {
  std::string Title;
  std::string Version;
  vdl::cell::Cell_Type Map_Cell;
  vdl::symmetry::Space_Group Map_SpG;
  vdl::atoms::Atom_List Map_Atoms;  // replaced by the peaks when the file has them
  std::string Control_File, Binary_File, Refl_File, Atom_File;
  std::array<int32_t, 9> Form_Columns{};
  int32_t List_Mode = 0;
  float Dist_Min = 0.0f, Dist_Max = 0.0f, Angle_Dist_Max = 0.0f;
  float F000 = 0.0f, Scale = 1.0f;
  int32_t Fourier_Type = 1;
  float S_Min = 0.0f, S_Max = 0.0f, Sigma_Cut = 0.0f;
  int32_t N_Peaks = 0;
  Map_Grid Grid;
  std::vector<float> Rho;          // Nx Ny Nz, x fastest
  std::vector<float> Rho_Display;  // (Nx+1)(Ny+1)(Nz+1), x fastest
  std::array<bool, 3> Oblique{};   // gamma, alpha, beta away from 90 degrees
};

// The readers of an open stream unit. Each returns false with the message
// of the block that could not be read; the values read before it stay.
// The density and the peaks are allocated only when the file still holds
// them.
bool Read_Map_Header(Fourier_Map& map, int unit, std::string& message);
bool Read_Map_Density(Fourier_Map& map, int unit, std::string& message);
bool Read_Map_Peaks(Fourier_Map& map, int unit, std::string& message);

// The whole file: header, density (then the display grid) and peaks. The
// unit is closed on return.
bool Load_Map(Fourier_Map& map, std::string_view file, int unit, std::string& message);

// The display grid closed periodically over the map limits (interpolated
// for limits other than the whole cell), its extremes as Rho_Min and
// Rho_Max, and the oblique flags of the cell.
void Build_Display_Grid(Fourier_Map& map);

}  // namespace maps::map_files
