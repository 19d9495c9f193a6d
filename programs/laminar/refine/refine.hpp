#pragma once
// The least-squares refinement of the stacking model against an observed
// powder pattern (or joined streaks): the model routine the optimiser
// calls, the calculated profile with its backgrounds and phase shares, the
// iteration listing, and the fit itself with its final report and the
// update of the model.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vdl/least_squares/state.hpp"
#include "vdl/patterns/pattern.hpp"

namespace laminar::refine {

// Which kernel preparations an evaluation repeats, from the refined names.
struct Parameter_Flags {
  bool translations = false, cell = false, probabilities = false, layer_count = false, temperature = false,
       structure = false;
};
Parameter_Flags Flags_From_Names(const std::vector<std::string>& names);

// State of one refinement.
struct Refinement_State {
  Parameter_Flags flags;
  std::vector<float> previous;  // the last trial vector
  std::vector<float> shifts;
  std::vector<float> trial;    // the values calculated, probabilities within [0, 1]
  std::vector<float> shifted;  // the values as the shifts give them
  int32_t evaluations = 0;
  float best_chi2 = 1.0e35f;
  int32_t iteration = -1;
  float chi2 = 0.0f, r_factor = 0.0f;
  std::vector<float> percentages;   // main phase, then each background pattern
  int32_t kernel_preparations = 0;  // counts GET_G / OPTIMZ repeats
  bool failed = false;
  std::string failure;
};
inline Refinement_State state;
inline vdl::patterns::Diffraction_Pattern observed;
inline int Listing_Unit = 20;

// The calculated profile of the observed pattern from the kernel's broadened
// spectrum (already on the observed abscissae), the residuals, Chi2 and R
// (percent). n_params is the number of refined parameters. False (message
// in state.failure) for a log10 of a non-positive streak intensity.
bool Calc_Pattern_Residuals(vdl::patterns::Diffraction_Pattern& pattern, std::span<float> fvec,
                            int32_t n_params, float& chi2, float& r);

// The model routine of the optimiser: flag 1 a trial point, 2 a derivative
// point, 0 a progress print. A failed evaluation sets flag to -1, which
// stops the fit (state.failure tells why).
void Evaluate_Stacking_Model(int32_t m, int32_t n, std::span<const float> x, std::span<float> fvec,
                             int32_t& flag);

// Checks what the fit divides by: every observed point not excluded has a
// positive variance, and there are more points than parameters. False with
// a message naming the point.
bool Check_Observations(const vdl::patterns::Diffraction_Pattern& pattern, int32_t n_params,
                        std::string& message);

// Runs the whole fit from the refined list of the input: optimiser, final
// report (console and listing), model update. False when it could not run
// or an evaluation failed.
bool Refine_Stacking_Model(const std::string& input_name);

// The average cell of a stack: the layer cell with c the sum of the
// stacking vectors of the list (count layers followed by the first again).
// False for a list naming a layer outside the model.
bool Calc_Average_Cell(int32_t count, const std::vector<int32_t>& layers, std::array<float, 6>& cell);

// The profile file on an open unit: the pattern's columns scaled below a
// million, the excluded regions, and the Bragg positions of the average
// structure (AVERCELL or CALCAVERCELL with SPGR) and of each background
// pattern with a reflection file.
void Write_Laminar_Prf_File(const vdl::patterns::Diffraction_Pattern& pattern, int unit);

// Observed streaks as one pattern for the fit: their abscissae,
// intensities and variances one after the other. start receives the first
// point (1-based) of each streak and, last, the total number of points; dl
// the step of each streak.
void Join_Streak_Patterns(std::span<const vdl::patterns::Diffraction_Pattern> streaks,
                          vdl::patterns::Diffraction_Pattern& joined, std::vector<int32_t>& start,
                          std::vector<double>& dl);
// The reverse: each streak gets back its stretch of abscissae, observed and
// calculated intensities.
std::vector<vdl::patterns::Diffraction_Pattern> Split_Streak_Patterns(
    const vdl::patterns::Diffraction_Pattern& joined, const std::vector<int32_t>& start, int32_t n);

}  // namespace laminar::refine
