#pragma once
// The console map calculator: one control file in, one density map out.
// A run is a fixed pass of steps over the module state below: the command
// line, the control file, the reflections and atoms, the synthesis (or a
// maximum-entropy density), the peak search, the listing and the binary
// map, then the exports of the map, the end banner and the closing of the
// files. A step that fails writes its message (on the screen before the
// listing is open, on the listing after), sets Read_Error and returns; no
// step runs after it, the tail always does.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maps/map_files/binary_map.hpp"
#include "maps/map_files/control.hpp"
#include "vdl/density_maps/grid.hpp"

namespace maps::calculator {

// Fixed units of a run.
inline constexpr int Control_Unit = 21;
inline constexpr int Listing_Unit = 22;
inline constexpr int Refl_Unit = 23;
inline constexpr int Atom_Unit = 24;
inline constexpr int Peaks_Unit = 25;
inline constexpr int Binary_Unit = 26;
inline constexpr int MEM_Unit = 27;
inline constexpr int Screen = 6;

inline constexpr int32_t Max_Reflections = 100000;
// The largest division of a map along one axis: a power of two the
// listing's four-digit fields still show, and so the largest reflection
// index a map can hold (a division must exceed twice the index).
inline constexpr int32_t Max_Grid_Dimension = 8192;
inline constexpr int32_t Max_Map_Index = Max_Grid_Dimension / 2 - 1;
// Bytes of memory a grid point takes during the synthesis (the map and the
// complex grid of its transform).
inline constexpr int64_t Bytes_Per_Grid_Point = 24;
// The map files of a run take about this many bytes a point: the grid's
// points and densities in the .vts and the densities of the exported map,
// and of the binary map when one is asked for. A map whose files reach
// Large_Map_Megabytes has its size said.
inline constexpr int64_t Bytes_Per_Map_File_Point = 20;
inline constexpr int64_t Bytes_Per_Binary_Map_Point = 4;
inline constexpr int64_t Large_Map_Megabytes = 32;

// One reflection of the reflection file.
struct Fourier_Reflection {
  std::array<int32_t, 3> H{};
  int32_t Mult = 0;
  float Fo = 0.0f, Fc = 0.0f, SFo = 0.0f;
  float S = 0.0f;  // sin(theta)/lambda
  float W = 1.0f;
  float Phase = 0.0f;  // degrees, 0 <= phase < 360
  float A = 0.0f, B = 0.0f;
  std::array<float, 2> Work{};  // the coefficient of the synthesis
};

// One peak: x, y, z, the occupancy of its site and the density.
using Peak = std::array<float, 5>;

struct Run_State {
  map_files::Fourier_Control Control;
  bool Read_Error = false;
  std::string Job_Code;
  std::string Version_Text = "(Version: Windows XP/Vista/7)   ";
  double Cpu_Start = 0.0, Cpu_End = 0.0;
  std::string Short_Title;
  bool Listing_Open = false;
  std::vector<Fourier_Reflection> Reflections;
  std::array<int32_t, 3> Hkl_Min{}, Hkl_Max{};
  int32_t N_Used = 0;
  bool Has_Map = false;  // Rho holds a map
  vdl::density_maps::Density_Grid Rho;
  map_files::Map_Grid Grid;  // limits, steps and statistics of Rho
  std::vector<Peak> Peaks;
  int32_t N_Found = 0;
};

// The state of the run in progress.
inline Run_State Run;

// The whole run; the exit status: 0 after "Densyn Program finished OK", 1
// after "finished in Error".
int Densyn_Main(const std::vector<std::string>& args);

// The steps, each on Run.
void Init_Run_Settings();
void Read_Command_Line(const std::vector<std::string>& args);
void Open_Run_Files();
void Read_Map_Input();
// The map, its statistics included.
void Calc_Fourier_Map();
// The map, its statistics summed beside the steps that follow until
// Finish_Map_Statistics, which a step that reads them (or frees the map)
// calls first.
void Start_Fourier_Map();
void Finish_Map_Statistics();
void Read_MEM_Density();
void Write_Peaks_File();
void Write_Listing(std::optional<int> unit = std::nullopt);
void Write_Binary_Map();
void Write_Exports();
// The map's large files held beside their old ones while they are written,
// each synced while the next is set, and put in place together.
void Hold_Map_Files();
void Release_Map_Arrays();
// Every file of the run but its listing, which the run's end closes last.
void Close_Run_Files();

void Write_Header_Banner(std::optional<int> unit = std::nullopt);
void Write_End_Banner(std::optional<int> unit = std::nullopt);
// The peak list of the peaks file on the unit (the screen when absent).
void List_Peaks(std::optional<int> unit = std::nullopt);

// The name of a synthesis type as the listing shows it (15 characters).
std::string_view Fourier_Type_Name(int32_t type);

// The automatic division of an axis of the given length (angstrom) for
// indices up to hmax: 4 points per angstrom, more than 2 hmax, a power of
// two from 8 (a division above 2^20 is returned as it is).
int64_t Automatic_Division(float length, int64_t hmax);

}  // namespace maps::calculator
