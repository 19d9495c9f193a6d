#pragma once
// The micro-structure results of a run refined with a resolution file: the
// per-reflection analysis (.mic, unit 29) with its averages, the apparent
// size and the maximum strain along every direction of space (.siz, .str)
// and their diagrams as density grids (.bin, .vts, .ggrid).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qd::final_output {

inline constexpr int Mic_Unit = 29;

// The header of the micro-structure file of phase k in pattern n on unit
// 29: the explanation of every quantity for a 2theta pattern, one notice
// line for time of flight, nothing for another abscissa.
void Write_Mic_Header(int32_t k, int32_t n);

// The line of reflection r of pattern n (its calculated and observed
// integrated intensities given) on unit 29, with the apparent size and the
// maximum strain added to the sums (size, strain, their squares). no_size
// and no_strain come back 1 when the reflection gives no size or no strain
// (resolution limited, or no broadening of that kind), 0 otherwise. Only
// resolution-limited reflections get a line on a time-of-flight pattern.
// gaussian_negative, when given, comes back true when the line is
// resolution limited because its sample Gaussian width HG^2 is negative.
void Write_Microstructure_Line(int32_t n, int32_t r, float icalc, float iobs, float& size_sum,
                               float& strain_sum, float& size_sum2, float& strain_sum2, int32_t& no_size,
                               int32_t& no_strain, bool* gaussian_negative = nullptr);

// The micro-structure file of phase k in pattern n around its reflection
// pass: Open_Mic_File opens it (job code, phase, pattern suffix, ".mic")
// and writes the header; while it is open the pass hands every listed
// reflection of profile 7, 9, 10 or 13 to Mic_Reflection; Close_Mic_File
// writes the averages (profile 7), after a note when a negative Gaussian
// strain U of the phase has made reflections resolution limited (their
// size left out), closes the file and, for |Jvi| 5,
// writes the size and strain direction files of the phase. Open false
// (with the opener's message) when the file cannot be opened; close false
// when it or a direction file could not be written.
bool Open_Mic_File(int32_t k, int32_t n);
void Mic_Reflection(int32_t n, int32_t r, float icalc, float iobs);
bool Close_Mic_File(int32_t k, int32_t n);

// The direction grid of the size and strain files: V[theta][phi] for
// theta = 0..90 and phi = 0..360 degrees.
using Direction_Grid = std::array<std::array<float, 361>, 91>;

// The name stem of the direction files of phase k: the job code, "_size_"
// or "_strain_" and the phase number.
std::string Direction_File_Stem(int32_t k, std::string_view kind);

// The apparent size (.siz) and the maximum strain (.str) of phase k in
// pattern n along every direction of the grid, with their standard
// deviations from the refined ones of the model, then the diagram of the
// grid normalised to 1/1.05 of its largest value. grid (when given)
// receives the values before the normalisation. False, with the file
// named, when a file cannot be written.
bool Write_Size_File(int32_t k, int32_t n, Direction_Grid* grid = nullptr);
bool Write_Strain_File(int32_t k, int32_t n, Direction_Grid* grid = nullptr);

// The 61^3 grid of the diagram, first index fastest: 20 where the point
// (x, y, z) = -1 + 2 (i, j, m)/60 lies within the surface of the direction
// grid (its mirror image below the xy plane), 0 outside.
std::vector<float> Anisotropy_Grid(const Direction_Grid& v);

// The diagram of phase k as the binary map file (stem + ".bin"), the VTK
// structured grid (".vts") and the grid file (".ggrid"), in a dummy cubic
// cell of 5 angstroms with one dummy atom and the phase's space group.
// kind is "size" or "strain". False, with the file named, when one cannot
// be written.
bool Write_Anisotropy_Diagram(int32_t k, const Direction_Grid& v, const std::string& stem,
                              std::string_view kind);

}  // namespace qd::final_output
