#pragma once
// The normalised peak shapes of the refinement, profile functions 0 to 13:
// 0 Gaussian, 1 Lorentzian, 2 and 3 modified Lorentzians, 4 three
// pseudo-Voigt components, 5 pseudo-Voigt, 6 Pearson VII, 7 and 12
// pseudo-Voigt with axial divergence, 8 numerical profile, 11 split
// pseudo-Voigt, 9 and 10 back-to-back exponentials and 13 the moderator
// pulse convolved with a pseudo-Voigt (time of flight, from the inputs in
// TOF_SHAPE at the offset PEAK_DELTA, their value unchanged).
//
// The caller describes the peak at the current point in Peak_Point and the
// phase's shape in Shape(phase, pattern) before each call; Profile_Value
// leaves the logarithmic slope (and, for 7 and 12, the axial derivatives)
// beside its value.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "qd/peak_shapes/axial.hpp"

namespace qd::peak_shapes {

struct Peak_Point_State {
  int32_t PEAK_PHASE = 1;
  float PEAK_DELTA = 0.0f;                                      // x_i - x_k', in the units of the pattern
  float PEAK_FWHM = 0.0f;                                       // H (left width of the split pseudo-Voigt)
  float PEAK_FWHM_R = 0.0f;                                     // right width of the split pseudo-Voigt
  float PEAK_DLNX = 0.0f;                                       // out: -d ln(value)/dx, x = (delta/H)^2
  float TRI_FRAC1 = 0.0f, TRI_FRAC2 = 0.0f, TRI_OFFSET = 0.0f;  // profile 4
  float AXIAL_SL = 0.0f, AXIAL_DL = 0.0f;                       // profiles 7, 12
  float POINT_X = 0.0f;
  float PEAK_X = 0.0f;         // corrected peak position x_k'
  bool ASYM_ON = false;        // the peak lies at or below the asymmetry limit
  bool AXIAL_DL_ZERO = false;  // D_L taken as zero (S_L + D_L and D_L - S_L given)
  // Out (profiles 7, 12): d value / d x_k', H, eta, S_L, D_L.
  float DAX_POS = 0.0f, DAX_FWHM = 0.0f, DAX_SHAPE = 0.0f, DAX_SL = 0.0f, DAX_DL = 0.0f;
  std::array<float, 6> TOF_SHAPE{};  // alpha, beta, FWHM, eta, kappa, d (time of flight)
};
// One per thread: the threads of a pattern pass each describe their own
// peaks.
inline thread_local Peak_Point_State Peak_Point;

// The shape of a phase in a pattern: eta (or the Pearson VII exponent m),
// the right-side eta of profile 11, and the Pearson VII constants.
struct Phase_Shape {
  float SHAPE_PH = 0.0f;
  float SHAPE_R_PH = 0.0f;
  float PVII_NORM = 0.0f, PVII_W = 0.0f, PVII_C = 0.0f, PVII_A = 0.0f, PVII_B = 0.0f, PVII_DLNC = 0.0f,
        PVII_K = 0.0f;
};
// Phase j = 1..16, pattern p = 1..80. One table per thread: a pass run on
// several threads hands each the table of the thread that starts it.
Phase_Shape& Shape(int32_t j, int32_t p);
const std::vector<Phase_Shape>& Shape_Table();
void Set_Shape_Table(const std::vector<Phase_Shape>& table);

// body(first, last) over items [first, last) of n cut into chunks of size,
// on the threads; each chunk starts from the peak state and the phase
// shapes (those of the run's patterns, 1..Dim.NPATT) of the calling
// thread, whose own state is left as it was.
// With costs (one per chunk) the costliest chunks are handed out first.
void For_Chunks_From_Peak_State(int32_t n, int32_t size,
                                const std::function<void(int32_t first, int32_t last)>& body,
                                const std::vector<int64_t>& costs = {});

// Tables of the numerical profile (profile 8), filled at set-up from the
// user's shape file: NUM_PROF_NZ ascending abscissas z = delta/H, and
// NUM_PROF_NSHP shapes, shape s at the ascending peak position
// NUM_PROF_POS[s - 1], value i of shape s in NUM_PROF_VAL[s - 1][i - 1].
inline constexpr int32_t NPR = 150;
inline constexpr int32_t INPR = 25;
struct Numerical_Profile {
  int32_t NUM_PROF_NZ = 0;
  int32_t NUM_PROF_NSHP = 0;
  std::array<float, NPR> NUM_PROF_Z{};
  std::array<float, INPR> NUM_PROF_POS{};
  std::array<std::array<float, NPR>, INPR> NUM_PROF_VAL{};
};
inline Numerical_Profile Num_Profile;

// The peak value per unit integrated intensity of profile npr at
// x = (delta/H)^2 (with the width of the point's side for profile 11);
// peak_position is used by profile 8 only. Writes PEAK_DLNX (0 where the
// shape leaves it unset) and, for 7 and 12, the axial derivatives. A
// profile number outside 0..13 ends the program (" Illegal profile
// function request"). Without derivatives the axial derivatives of 7 and
// 12 are not formed (and left as they were), nor the slope of 4 and 5
// (PEAK_DLNX 0); the value is the same.
float Profile_Value(int32_t pattern, int32_t npr, float x, float peak_position, bool derivatives = true);

// Profile_Value(pattern, npr, x[i], ., false) in value[i], for every i of
// x (value as long as x), where the profile's value depends on x alone
// (the pseudo-Voigt, 5): the same numbers and PEAK_DLNX. False, with
// nothing written, for the other profiles.
bool Profile_Values_Of_X(int32_t pattern, int32_t npr, std::span<const float> x, std::span<float> value);

// The value of profile 7 or 12 without derivatives, as Profile_Value gives
// it, for the peak of Peak_Point whose shape eta its caller has at hand.
inline float Axial_Profile_Value(float eta) {
  Peak_Point_State& s = Peak_Point;
  s.PEAK_DLNX = 0.0f;
  return Calc_Prof_Asym_Value(eta, s.PEAK_FWHM, s.AXIAL_SL, s.AXIAL_DL, s.POINT_X, s.PEAK_X, s.ASYM_ON,
                              s.AXIAL_DL_ZERO ? 1 : 0);
}

// Derivatives of the three-component sum v of profile 4 (the value times
// H): kind 1 eta, 2 F1, 3 F2, 4 the offset D. Other kinds leave result.
void Calc_Triple_PV_Deriv(int32_t pattern, int32_t kind, float& result);

// The Pearson VII constants of the phase in the pattern from its exponent
// m = SHAPE_PH, which the caller has just formed. m below 0.6 is reported on
// the listing (unit 7) and ends the program.
void Check_PearsonVII_M(int32_t phase, int32_t pattern);

// Gamma(f)/Gamma(f - 1/2) and its derivative at the node f = 0.58 + 0.02 e,
// e = 1..52.
float Gamma_Ratio(int32_t e);
float Gamma_Ratio_D(int32_t e);

}  // namespace qd::peak_shapes
