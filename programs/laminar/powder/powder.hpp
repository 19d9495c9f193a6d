#pragma once
// The powder pattern of the layer model and its instrumental broadening,
// and the streaks along l: the unbroadened spectrum GETSPC with its list of
// Bragg positions, the broadening driver GOSPEC and its three profiles, the
// streak scan and its segment-wise pseudo-Voigt. The result arrays are
// module state like the kernel's records; index i (0-based) here is the
// point i + 1 of the pattern, at theta = th2_min / 2 + i d_theta.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "laminar/kernel/kernel.hpp"

namespace laminar::powder {

using kernel::Max_Spectrum;

inline std::array<double, Max_Spectrum> spectrum{};
inline std::array<double, Max_Spectrum> broadened_spectrum{};
inline std::array<float, Max_Spectrum> streak_two_theta{};

// Bragg positions (h, k, integral l) met by the last GETSPC, with their 2 theta
// in degrees.
struct Reflection {
  int32_t h = 0, k = 0, l = 0;
  float two_theta = 0.0f;
};
inline std::vector<Reflection> reflections;
inline std::size_t reflection_capacity = 0;

inline bool any_sharp = false;
inline double hk_width = 0.0;
// The mixing value PV leaves: eta of the last point spread.
inline float pv_mix = 0.0f;

// What the driver tells the broadening: whether the spectrum must be made
// again (1) and how many cost evaluations were made (0 in a simulation).
inline int32_t recompute_spectrum = 0;
inline int32_t cost_call_count = 0;

// The streaks to scan.
struct Streak_Input {
  int32_t n_streaks = 0;
  std::vector<int32_t> h, k;
  std::vector<float> l0, l1;
  std::vector<double> dl;
  std::vector<int32_t> start;  // n_streaks + 1 entries, 1-based point numbers
  int32_t adapt_quad = 0;
  bool unbroaden = false;
};
inline Streak_Input streaks;

// --- the unbroadened spectrum ------------------------------------------------
bool L_STEP(bool& ok);
bool GETSPC(kernel::Integrator FN);
// Adds x (the step of point i, 1-based) to point i and its neighbours
// within 1..N.
void Spread_Finite_Width(int32_t h, int32_t k, double l0, double l1, double x, int32_t i, int32_t N);
void Record_Reflection(int32_t h, int32_t k, double l);

// --- broadening ----------------------------------------------------------------
// The 2 theta (radians) below which the trimmed pattern is left out: the
// angle of the first rise of the spectrum from point 3 on.
bool Find_Trim_Angle(double& cut_off);
void GOSPEC(bool& ok);
void GAUSSN(double& cut_off);
void LORNZN(double& cut_off);
void PV(double& cut_off);
// The first angle theta0 + k d_theta (radians, k < n) at which the width
// law of d gives no real pseudo-Voigt width, as PV finds it; a negative
// angle when it gives one at every point.
double First_Unreal_Width(const kernel::Diffraction_Setup& d, double theta0, double d_theta, int32_t n);

// --- streaks -----------------------------------------------------------------------
void Scan_Streaks(kernel::Integrator FN, bool& ok);
void Calc_Streak(bool& ok);
// The segment-wise pseudo-Voigt of the scanned streaks into
// broadened_spectrum; ok false (nothing added) when a width is not real.
void Calc_Streak_Broadening(bool& ok);
void Report_Spectrum_Written(const std::string& file_name);

}  // namespace laminar::powder
