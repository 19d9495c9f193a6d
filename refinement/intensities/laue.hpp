#pragma once
// Laue (white-beam, or monochromatic measured alike) integrated intensities:
// the fixed incident-spectrum histogram of a pattern, the raw observations
// of the reflection files in the rows of the pattern, the unique reflections
// of every Laue phase with the link of each observation to the one it
// measures (KR), and the wavelength histogram of the observations.
//
// Tables are kept per phase or per pattern and sized by their own counts:
// the unique reflections of phase q are Laue_Uniq(q), the listing columns
// of phase q in pattern p are Laue_Obs(q, p).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::intensities {

// ------------------------------------------------ fixed spectrum histogram
struct Flux_Histogram {
  std::vector<float> lambda, flux;  // pairs in the order of the file
  std::string file;
};

Flux_Histogram& Fixed_Histogram(int32_t pattern);

// The pairs of a histogram file: lines that open with "!", "XY" or "TIT"
// and blank lines are passed over; every other line holds a wavelength and
// a flux (more numbers after them are passed over), the wavelengths in
// increasing order. A line that does not read so stops the read: refusal
// receives the message naming file, line and field (empty when all read).
Flux_Histogram Parse_Flux_Histogram(std::span<const std::string> lines, std::string_view file,
                                    std::string& refusal);

// --------------------------------------------------------- raw observations
struct Laue_Row {
  int32_t line = 0;  // 1-based line of the file
  int32_t h = 0, k = 0, l = 0, ivk = 0;
  float I = 0.0f, sigma = 0.0f, x1 = 0.0f, d = 0.0f, x3 = 0.0f, nu = 0.0f, lambda = 0.0f, x6 = 0.0f,
        x7 = 0.0f;
  float code = 0.0f;  // phase code (multiphase files only)
};

struct Laue_Parse_Result {
  bool ok = true;
  std::string message;  // names the file and line when not ok
};

// The observation lines of a Laue reflection file (the first line is a
// title; "!" and "#" lines are comments). The data end at the end of the
// file, at a line that does not read or at h = k = l (= ivk) = 0. Indices
// outside -128..127, a vector number outside 0..nvk and a d-spacing or
// wavelength that is not positive stop the read naming file and line. The
// vector number is read when nvk is not 0, the phase code with multiphase.
Laue_Parse_Result Parse_Laue_File(std::span<const std::string> lines, int32_t nvk, bool multiphase,
                                  const std::string& file, std::vector<Laue_Row>& rows);

// True once the reflection files of the pattern have been read in this run.
bool& Laue_Files_Read(int32_t pattern);

// Reads the reflection files of the pattern into its rows (the first call
// for a pattern; later phases keep what that call stored for them). With
// the multiphase option each observation goes to the rows of the phase its
// code names; without it every observation belongs to the calling phase.
void Read_Laue_Intensities(int32_t pattern, int32_t phase);

// The rows first .. last (1-based, first > last when empty) of the phase's
// observations in the pattern, the first phase at the top.
void Laue_Rows(int32_t phase, int32_t pattern, int32_t& first, int32_t& last);

// --------------------------------------------------- unique reflections
struct Laue_Unique {
  std::vector<vdl::math3d::Vec3<int32_t>> Hkl;
  std::vector<float> Stl;  // sin(theta)/lambda, non-decreasing
  std::vector<int32_t> Kvec;
  std::vector<bool> Used;
  std::vector<float> F2;
  int32_t Count() const { return static_cast<int32_t>(Stl.size()); }
};

Laue_Unique& Laue_Uniq(int32_t phase);
int32_t Laue_Phase_Count();

// The unique reflection that observation row n of the pattern measures
// (1-based), 0 when none.
int32_t& Laue_KR(int32_t n, int32_t pattern);

// Listing columns of a phase in a pattern, one entry per observation in the
// order the normal equations meet them.
struct Laue_Obs_Columns {
  std::vector<float> Lambda, Flux, Eff, Ext, Abs;
  std::vector<std::array<int32_t, 3>> Hkl;
  int32_t Count = 0;  // observations stored by the last cycle
};

Laue_Obs_Columns& Laue_Obs(int32_t phase, int32_t pattern);

// The 100 counts of the observed wavelengths of a pattern.
std::array<int32_t, 100>& Wavelength_Histogram(int32_t pattern);

// Builds the unique reflections of every Laue phase and assigns the
// observations of every pattern (the set-up calls it once, after every
// pattern has been read, when some pattern holds Laue data).
void Setup_Wavelength_Histogram();
void Assign_Laue_Observations(int32_t pattern);

// ------------------------------------------------------ correction factors
// The Chebyshev polynomial of the first kind T_k(x) by its recurrence, x
// taken within [-1, 1].
float Chebyshev_T(int32_t k, float x);

// CORR(ir, ip) of observation ir of phase iph: the base factor (the
// Lorentz and absorption part stored by the reader; 1 when the pattern has
// no spectrum, absorption or efficiency model) times the Shelx-like
// extinction, the incident spectrum and the detector efficiency. The
// entries of their refined parameters in the derivative row (Deriv: DERIV,
// or the thread's own row) are set relative to their factor; the row is
// expected to hold the caller's relative structure-factor derivatives. n is the observation's serial number
// in the listing columns of the phase. hkl includes the propagation vector, stl is sin(theta)/lambda.
void Calc_Laue_Correction(int32_t ip, int32_t ir, int32_t iph, const float (&hkl)[3], float stl, float lambda,
                          float f2, int32_t n);

// ---------------------------------------------------- agreement factors
// The phase-parameter slot of the scale factor of each scale code 0 .. 24.
inline constexpr std::array<int32_t, 25> Scale_Slot_Table{1,  1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                          26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

struct Laue_Rfactors {
  float RF = 0, RF2 = 0, RF2w = 0, Chi2 = 0, Bragg_R = 0;
  float RF_Fund = 0, RF2_Fund = 0, RF2w_Fund = 0, RF_Sat = 0, RF2_Sat = 0, RF2w_Sat = 0;
  bool Chi2_Formed = false;  // false when the observations are not more than the refined atom parameters
  float Max_Abs_R = 0;       // largest normalised difference of the pass
};

// The report of agreement factors of integrated intensities (Laue or
// single-crystal) of phase d in pattern ip: mode 0 on the screen and the
// listing, mode 1 under the pattern's head on the summary and the listing
// (with the fundamental and satellite factors of a phase with propagation
// vectors), mode 2 nothing. Without the RF line for cluster intensities
// (|iPow| 2).
void Report_Intensity_Rfactors(int32_t ip, int32_t d, int32_t mode, const Laue_Rfactors& r);
// The head of the final agreement of an intensity pattern, on the listing
// and then the summary.
void Write_Intensity_Pattern_Head(int32_t ip);

// The results of the last call for the phase in the pattern.
Laue_Rfactors& Laue_Results(int32_t phase, int32_t pattern);

// Largest normalised difference of the last call in mode 0.
inline float Max_Dif_Sigma = 0.0f;

// The agreement of the intensities of phase d in Laue pattern ip. Mode 2
// computes only (every cycle); mode 0 also reports on the screen and the
// listing and keeps Max_Dif_Sigma; mode 1 (the end of the run) reports in
// the listing and summary and writes the final listings and files. The
// chi2 is kept as the phase's variance correction when it can be formed.
void Write_Intensity_Rfactors(int32_t ip, int32_t d, int32_t mode, int32_t cycle);

// ------------------------------------------------------ normal equations
// Adds the observations of Laue pattern ip to VX and RJAC (row p, columns
// from p) of the nPar refined parameters: each used unique reflection's F^2
// and derivatives once, then every observation with its correction product
// and scale; a partner (negative observation) adds to the group closed by
// the next observation below it. The pattern's weight enters both variants.
void Calc_Laue_Normal_Eq(int32_t ip, int32_t npar);
// The same for runs with domains: every observation computed directly with
// the monochromatic extinction and the domain fractions of its scale code.
void Calc_Laue_Normal_Eq_Domains(int32_t ip, int32_t npar);
// Per phase (ratio[phase - 1]) the observed over the calculated intensity
// of the observed groups; 0 when nothing is calculated.
void Estimate_Laue_Scale(int32_t ip, std::span<float> ratio);

// Clears every table of this file (start of a run).
void Reset_Laue_State();

}  // namespace qd::intensities
