#pragma once
// The classic Marquardt refinement: normal equations from the model's
// derivatives, the scaled normal matrix with F-lambda on its diagonal, trials
// that raise F-lambda tenfold until Chi2 goes down; one cycle on packed free
// parameters or on a whole state, and the drivers that run the cycles, list
// them and end with the final listing.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "vdl/least_squares/state.hpp"

namespace vdl::least_squares {

// The observations of the state-based forms.
struct LSQ_Data {
  int32_t nobs = 0;
  int32_t extra_flag = 0;  // carried for the caller
  std::vector<float> x, y, w, yc;
};

// Model of Marquardt_Cycle: ycalc at observation i (1-based) of abscissa xv
// for the free-parameter values a; der (n values) is given in the derivative
// pass only and is empty in the trial passes.
using Marquardt_Model =
    std::function<void(int32_t i, float xv, float& ycalc, std::span<const float> a, std::span<float> der)>;
// Model of Marquardt_Cycle_Data: the parameters are the state's values; with
// with_derivatives it writes the derivative of ycalc by every parameter
// into the state's derivatives.
using Marquardt_Data_Model =
    std::function<void(int32_t i, float xv, float& ycalc, LSQ_State& state, bool with_derivatives)>;

// The working copy of the caller's state during Marquardt_Cycle_Data.
inline LSQ_State Lsq_Work_State;

// One cycle on the n = free_params values of a (Chi2 per degree of freedom
// in chi2). ifail 0 success, 1 trials exhausted or F-lambda above 1e20, 2
// singular normal matrix (Err_Lsq set, a and sa untouched); sa gets the
// standard deviations, a the accepted trial, flambda a tenth of the value
// of the last trial.
void Marquardt_Cycle(const Marquardt_Model& model, std::span<const float> x, std::span<const float> y,
                     std::span<float> w, int32_t nobs, const LSQ_Conditions& conditions, std::span<float> a,
                     std::span<float> sa, float& flambda, std::span<float> yc, float& chi2, int32_t& ifail,
                     int32_t& ntrials);

// The same on the state's free parameters (non-zero codes): the state's
// values are read, never written; the new values and shifts of every
// parameter go to Lsq_New_Values and Lsq_Shifts, the deviations of an
// accepted trial to the state's sigmas.
void Marquardt_Cycle_Data(const Marquardt_Data_Model& model, LSQ_Data& data, const LSQ_Conditions& conditions,
                          LSQ_State& state, float& flambda, float& chi2, int32_t& ifail, int32_t& ntrials);

// The whole refinement, max_calls cycles at most, listed on unit; the
// progress lines go to scroll_lines (each cut or padded to line_length,
// never past its end) or, when it is null, to the standard output. The
// refined values and sigmas end in the state; converged says how it ended.
void Marquardt_Refine(const Marquardt_Model& model, std::span<const float> x, std::span<const float> y,
                      std::span<float> w, std::span<float> yc, int32_t nobs, LSQ_Conditions& conditions,
                      LSQ_State& state, int unit, float& chi2,
                      std::vector<std::string>* scroll_lines = nullptr, std::size_t line_length = 180);
void Marquardt_Refine_Data(const Marquardt_Data_Model& model, LSQ_Data& data, LSQ_Conditions& conditions,
                           LSQ_State& state, int unit, float& chi2,
                           std::vector<std::string>* scroll_lines = nullptr, std::size_t line_length = 180);

// The table of one cycle: every free parameter with its value before the
// cycle, shift, new value, sigma and shift over sigma.
void Write_Marquardt_Cycle(int32_t cycle, int unit, float chi2, const LSQ_State& state);

}  // namespace vdl::least_squares
