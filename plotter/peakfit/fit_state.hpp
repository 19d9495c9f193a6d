#pragma once
// The state the embedded peak fits share with their set-up: one record of
// least-squares conditions and one least-squares state (values, codes and
// names of the parameter list), and the options chosen in the set-up.
// The starting values themselves (range, wavelengths, globals, peaks) are
// the plot state's profile fit (engine::Profile_Fit_State).
#include <string>

#include "vdl/least_squares/state.hpp"

namespace plotter::peakfit {

struct Fit_Options {
  float lambda_ratio = 1.0f;  // lambda2 / lambda1, 1 for one wavelength
  bool create_irf = false, create_ipc = false;
  bool plot_peaks = false, save_calc = false;
  bool fit_done = false;        // a fit has run since the start
  bool peaks_detected = false;  // the peaks come from an automatic detection
  bool table_prepared = false;  // the fit-peak table is filled for the next fit
  bool reset_pending = false;   // "Clear all" ran: the next "Enable" clears the fit again
};

vdl::least_squares::LSQ_Conditions& Conditions();
vdl::least_squares::LSQ_State& State();
Fit_Options& Options();

// The base of the output names: the file name up to its last "." when
// that dot is not its first character, else the whole name.
std::string Base_Name(const std::string& file_name);

}  // namespace plotter::peakfit
