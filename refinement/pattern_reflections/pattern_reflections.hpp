#pragma once
// The reflections of a phase in a powder pattern: generation between the
// limits of the pattern, and for every reflection and wavelength its
// position, widths, pseudo-Voigt mixing and intensity factor, stored in the
// pattern's reflection arrays (IREFS, MLT, IHKL, REFS, HALFG, HALFL, GAM,
// GGI, CCI, ALFI, BETI, SPEC_REF, ICOD, FF) and ordered by position.
//
// Patterns of 2theta, time of flight, energy, Q and 1/d take their
// reflections here, those of phases with propagation vectors too (the
// fundamentals and the satellites H + k and -H + k), with the strain, size
// and shift models of the phase; an abscissa outside these ends the run
// with a "not yet supported" message. On an energy pattern a peak stands at
// Zero + Dtt1/d + Dtt2/d^2 (keV), REFS row 4 holds d and Dtt1 must be
// positive.
#include <array>
#include <cstdint>

#include <vector>

#include "vdl/math3d/vectors3d.hpp"
#include "vdl/reflections/reflection.hpp"

namespace qd::pattern_reflections {

// What one reflection gives at one wavelength.
struct Peak_Values {
  float Sin2 = 0.0f, Sin_T = 0.0f, Cos_T = 0.0f, Tan_T = 0.0f;
  float Position = 0.0f;                   // 2theta in degrees plus the hkl-dependent shift
  float Displacement = 0.0f;               // sample displacement; Zero + Displacement + Position is the peak
  float Nodes = 0.0f;                      // reflection density at the peak (profile matching)
  float H = 0.0f;                          // total FWHM
  float HG = 0.0f, HL = 0.0f, Eta = 0.0f;  // profile 7; HL also the right half of profile 11
  float GGI = 0.0f, CCI = 0.0f, ALFI = 0.0f, BETI = 0.0f;
  float SL_I = 0.0f, DL_I = 0.0f;  // instrumental S_L and D_L of the resolution file
  float Corr = 0.0f;               // intensity correction with the layer factor
};

// Position, widths and intensity factor of reflection hkl (s = sin(theta)/
// lambda) of phase at wavelength w (1 or 2) of pattern. nodes_factor scales
// the reflection density. False when sin^2(theta) is outside [1e-10, 1): the
// reflection has no peak at that wavelength.
bool Peak_Position_Width(int32_t pattern, int32_t phase, int32_t w, const vdl::math3d::Vec3<float>& hkl,
                         float s, float nodes_factor, Peak_Values& v);

// The same for a pattern whose abscissa is Q (IXUNIT 3) or s = 1/d (4):
// Position is Q or 1/d (no shift), Sin2 holds d, H the width; the
// intensity factor is taken at the angle of wavelength w (1 without one).
void Peak_Position_Width_Q_S(int32_t pattern, int32_t phase, int32_t w, const vdl::math3d::Vec3<float>& hkl,
                             float s, Peak_Values& v);

// The refusals of this build for the reflections of phase in pattern, before
// anything is stored; reflections read from a file may carry propagation
// vectors.
void Check_Supported(int32_t pattern, int32_t phase, bool from_file);

// Where an entry is kept: its total abscissa in [Low, High]; the reflection
// density factor of the pattern; the special reflections of the phases
// before this one; the capacity of the pattern's arrays.
struct Entry_Window {
  float Low = 0.0f, High = 0.0f, Nodes_Factor = 0.0f;
  int32_t Special_Offset = 0, Max_Refl = 0;
  bool Keep_Outside = false;      // stored even outside [Low, High] (satellites)
  bool No_Overflow_Test = false;  // the satellites of the origin
  float Moment_Factor = 1.0f;     // multiplies the intensity factor
};

// Stores reflection hkl (integer part ih, propagation vector ivk, 0 for
// none; s = sin(theta)/lambda) of phase at wavelength w as entry n + 1 of
// the pattern when its position lies in the window: identity, multiplicity,
// special-reflection code, instrumental terms, widths and REFS rows 1-4.
// False, with n unchanged, when it has no peak there or lies outside; ends
// the run when the arrays are full. v and total are the peak's values and
// its total abscissa.
bool Store_Reflection(int32_t pattern, int32_t phase, int32_t w, const std::array<int32_t, 3>& ih,
                      int32_t ivk, const vdl::math3d::Vec3<float>& hkl, float s, int32_t mult,
                      const Entry_Window& window, int32_t& n, Peak_Values& v, float& total);

// How far the profile of a peak reaches from its place, toward lower and
// higher abscissae: Wdt widths h on either side (the right half's h_right
// for the split pseudo-Voigt, profile npr 11); a time-of-flight pulse adds
// its rise (alpha) before the peak and its decay (beta) after it, ln 4 over
// each. The profile is calculated over this window, and the reflections of
// a pattern are those whose window reaches into its range.
struct Peak_Reach {
  float Left = 0.0f, Right = 0.0f;
};
Peak_Reach Reach_Of_Peak(int32_t pattern, int32_t npr, float h, float h_right, float alpha, float beta);

// The profile-matching starting intensity of entry n (wavelength w, total
// abscissa total, peak values v): the net count at the nearest data point,
// spread over the peak and the reflections sharing it, divided by the
// entry's factors; sets the entry's preferred-orientation factor on the way.
float Starting_Intensity(int32_t pattern, int32_t phase, int32_t n, int32_t w,
                         const vdl::math3d::Vec3<float>& hkl, float s, float total, const Peak_Values& v);

// The vectors of an augmented list (Nvk given negative: k_1..k_n, then
// -k_1..-k_n) that add reflections: a -k equivalent to its k (2k on the
// reciprocal lattice) repeats k's own and adds none.
bool Vector_Adds_Reflections(int32_t phase, int32_t j);
// The multiplicity of the satellite of the origin k_j: 1 when its -k is
// listed apart, else 2 (k and -k in one entry).
int32_t Origin_Satellite_Mult(int32_t phase, int32_t j);

// The reflections of a phase with propagation vectors from the generated
// records list[0..count-1]: the satellites of the origin k_j (once), then
// per record H (fundamental, skipped when Irf = -1), H + k_j and -H + k_j,
// each dropped when it or its opposite was stored already (only its
// opposite with EFF_MOMENT and an augmented list); vectors that add no
// reflections (Vector_Adds_Reflections) are passed over. Entries are kept
// outside the range of the pattern; they go from n + 1 on.
void Generate_Satellites(int32_t pattern, int32_t phase, int32_t max_refl,
                         const std::vector<vdl::reflections::Reflection_Basic>& list, int32_t count,
                         float smin, float smax, const Entry_Window& base, int32_t nw, int32_t& n);

// The range of the reflections of phase on pattern (of abscissa step
// step): the limits of s = sin(theta)/lambda of the candidates and of the
// total abscissa of a stored entry, and the factor of the nodes a peak
// covers. The pattern's range is widened at each end by the reach of a
// peak of the phase there toward the range (its widths without the terms
// of a reflection's indices), twice that above it but for a
// profile-matching phase of constant scale, so that every reflection whose
// profile reaches into the range is listed; a constant-wavelength pattern
// keeps above it at least its extension of Wdt widths, the lower end of a
// time-of-flight one its margin in d. A limit in d the user sets holds.
struct Generation_Range {
  float Smin = 0.0f, Smax = 0.0f, Xmin = 0.0f, Xmax = 0.0f, Nodes_Factor = 0.0f;
  bool Tof = false, Energy = false, Dlim = false, Q_S = false;
};
Generation_Range Pattern_Range(int32_t pattern, int32_t phase, float step);

// Generates and stores the reflections of phase for pattern after those of
// the phases before it (max_refl = MaxREFLX), lists the limits on the run's
// listing (unit 7) and sets Nrefl_Phase.
void Generate_Hkl_Pattern(int32_t pattern, int32_t max_refl, int32_t phase);

// The limits of sin(theta)/lambda (1/2d) the last generation of phase in
// pattern took; zeros before one.
struct Generated_Limits {
  float S_Min = 0.0f, S_Max = 0.0f;
};
Generated_Limits Last_Generated_Limits(int32_t pattern, int32_t phase);

// While one lives, the generation writes nothing on the listing (its
// refusals still stop the run with their lines on the screen): the cycles
// form the reflections again at the refined values without repeating the
// set-up's lines.
struct Scoped_Quiet_Listing {
  Scoped_Quiet_Listing();
  ~Scoped_Quiet_Listing();
  Scoped_Quiet_Listing(const Scoped_Quiet_Listing&) = delete;
  Scoped_Quiet_Listing& operator=(const Scoped_Quiet_Listing&) = delete;

 private:
  bool was;
};

// The packed identity of a reflection: sign (p 2^27 + w 2^24 + (h+128) 2^16
// + (k+128) 2^8 + (l+128)), phases 9 to 16 as p - 8 with a negative sign.
int32_t Pack_Reflection(int32_t phase, int32_t w, int32_t h, int32_t k, int32_t l);

}  // namespace qd::pattern_reflections
