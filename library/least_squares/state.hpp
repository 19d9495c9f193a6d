#pragma once
// The records that pass between a caller and the least-squares optimisers
// and listings, and the state an optimiser leaves for the listing that runs
// after it (curvature, its normalised inverse, the free parameters' names).
#include <cstdint>
#include <string>
#include <vector>

#include "vdl/common/error_state.hpp"
#include "vdl/numerics/lu.hpp"

namespace vdl::least_squares {

// Capacity of the module: parameters of a model and free parameters.
inline constexpr int32_t Max_Lsq_Params = 3000;
inline constexpr int32_t Lsq_Name_Length = 40;

struct LSQ_Conditions {
  bool box_constraints = false;
  bool converged = false;
  int32_t corrmax = 0;
  int32_t model_calls = 0;
  int32_t jacobian_calls = 0;
  int32_t max_calls = 0;
  int32_t free_params = 0;
  int32_t weighting = 0;
  int32_t nprint = 0;
  float tolerance = 0.0f;
  float box_percent = 0.0f;
};

struct LSQ_State {
  int32_t param_count = 0;
  bool numbered_codes = false;
  int32_t spare = 0;
  std::vector<float> multipliers = std::vector<float>(Max_Lsq_Params, 0.0f);
  std::vector<float> values = std::vector<float>(Max_Lsq_Params, 0.0f);
  std::vector<float> sigmas = std::vector<float>(Max_Lsq_Params, 0.0f);
  std::vector<float> derivatives = std::vector<float>(Max_Lsq_Params, 0.0f);
  std::vector<int16_t> codes = std::vector<int16_t>(Max_Lsq_Params, 0);
  std::vector<std::string> names = std::vector<std::string>(Max_Lsq_Params);
};

// Left by the last fit: J^T J in the order of the free parameters and the
// inverse of its normalised form (leading n x n blocks; sized to the fit).
inline numerics::Array2_R Lsq_Curvature;
inline numerics::Array2_R Lsq_Correlation;
inline std::vector<std::string> Lsq_Free_Names(Max_Lsq_Params);
// Work vectors of the classic refinement.
inline std::vector<float> Lsq_Free_Values(Max_Lsq_Params, 0.0f);
inline std::vector<float> Lsq_Free_Sigmas(Max_Lsq_Params, 0.0f);
inline std::vector<float> Lsq_New_Values(Max_Lsq_Params, 0.0f);
inline std::vector<float> Lsq_Shifts(Max_Lsq_Params, 0.0f);
inline std::string Lsq_Scroll_Line;

// Nothing in the module clears the flag: a caller that tests it clears it
// (Init_Err_Lsq) before the fit.
VDL_MODULE_ERROR_STATE(Lsq)

}  // namespace vdl::least_squares
