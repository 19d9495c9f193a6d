// The state shared by the embedded peak fits and their set-up.
#include "plotter/peakfit/fit_state.hpp"

#include "vdl/common/text.hpp"

namespace plotter::peakfit {

// Holds the single conditions, least-squares state and options behind the peak fits, each built on
// first call and returned by reference, so every caller changes the same object.
vdl::least_squares::LSQ_Conditions& Conditions() {
  static vdl::least_squares::LSQ_Conditions conditions;
  return conditions;
}

vdl::least_squares::LSQ_State& State() {
  static vdl::least_squares::LSQ_State state;
  return state;
}

Fit_Options& Options() {
  static Fit_Options options;
  return options;
}

std::string Base_Name(const std::string& file_name) {
  const std::string name = vdl::Trimmed(file_name, vdl::Trim::Trailing);
  const std::size_t dot = name.rfind('.');
  // "scan.01.dat" gives "scan.01", while ".dat" stays whole.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace plotter::peakfit
