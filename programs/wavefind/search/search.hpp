#pragma once
// Wavefind: the propagation vector of a superstructure from the positions
// of its satellite reflections. The satellite file (.sat) gives the cell,
// the lattice, the instrument, a tolerance and the positions; the search
// tries 90 special vectors and a grid of vectors and ranks those that put
// every satellite, within its tolerance, at some |H - k|.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wavefind::search {

inline constexpr std::int32_t Max_Satellites = 80;
inline constexpr std::int32_t Max_Parents = 50000;
inline constexpr std::int32_t Max_Candidates = 24;
inline constexpr std::int32_t Max_Solutions = 6000;
inline constexpr std::int32_t N_Special = 90;
inline constexpr int Result_Unit = 2;

enum List_Kind : std::int32_t { Two_Theta_List = 1, Dstar_List, Q_List, D_List, Tof_List };

struct Search_Settings {
  std::string title = " ";
  std::int32_t list_kind = Two_Theta_List;
  std::int32_t nsol = 10;
  float wavelength = 1.0f;
  float dtt1 = 0.0f;
  float tolerance = 0.3f;
  bool cw = true, tof = false;
  std::int32_t harmonic = 0;
  std::int32_t lattice = 1;  // 1 P, 2 R, 3 F, 4 I, 5 C, 6 A, 7 B
  std::array<float, 6> cell{};
  bool long_output = false, short_output = true;
  bool commensurate = false;
  std::array<float, 6> k_range{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  std::array<std::int32_t, 3> divisions{200, 200, 200};
};
inline Search_Settings Settings;

struct Sat_Observations {
  std::int32_t n = 0;
  std::array<float, Max_Satellites> raw{}, position{}, dstar{}, sigma{};
};
inline Sat_Observations Sat;
inline float Rexp = 0.0f, R_Threshold = 0.0f;

// The input and result files of the run.
inline std::string Input_File, Result_File;

// Reads Input_File into Settings and Sat and writes the result file's
// header; error true (its message on the console) when the file is refused.
void Read_Sat_File(bool& error);

// The keywords Read_Sat_File takes, as written in full.
std::span<const std::string_view> Sat_File_Keywords();

// The ranked solutions, entry 0 the best.
struct Solution {
  std::array<float, 3> k{};
  float r = 30.0f;
};
inline std::vector<Solution> Best_Solutions;
inline std::int32_t Accepted = 0;
inline std::int32_t Probable_Special = 0;  // 1..90, 0 none

// The search on the state read, writing to the console and the result file.
void Search_Kvectors();

// The special vector j (1..90).
std::array<float, 3> Special_Kvector(std::int32_t j);

// The whole program on its arguments (without the program name).
int Wavefind_Main(const std::vector<std::string>& args);

}  // namespace wavefind::search
