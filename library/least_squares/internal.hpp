#pragma once
// Steps shared by the Levenberg-Marquardt fits: the free parameters from
// the refinement codes and back, and the standard deviations from the
// factorised Jacobian.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vdl/least_squares/state.hpp"
#include "vdl/numerics/lu.hpp"

namespace vdl::least_squares::detail {

// The start of a fit: x and Lsq_Free_Names from the codes, with the copies
// that the numbered-codes write-back needs.
struct Free_Start {
  std::vector<float> x;
  std::vector<float> x0;
  std::vector<float> values0;
};

// Empty when the parameter count, n and the codes agree; otherwise the
// reason, for the caller's message.
std::string Check_Codes(const LSQ_State& state, int32_t n);
Free_Start Gather_Free(const LSQ_State& state, int32_t n);
void Write_Back(LSQ_State& state, const Free_Start& start, std::span<const float> x,
                std::span<const float> sx);

// How a singular normalised curvature is reported: LM_Der leaves the
// deviations 0 and names the first non-positive pivot; LM_Dif takes them
// from what the failed inversion left.
enum class Singular_Rule { Zero_Sigmas, From_Leftover };

// Curvature C = J^T J from R (upper triangle of fjac) and its pivots, into
// Lsq_Curvature; the normalised form with diagonal diag_value inverted into
// Lsq_Correlation; sx from it. Returns false when the inversion failed. A
// parameter with no curvature gets sx = 99999.9 and Err_Lsq.
// With listing_unit, the Jacobian array, the curvature and the scaled
// matrix before and after the inversion are listed there.
bool Sigmas_From_R(const numerics::Array2_R& fjac, std::span<const int32_t> ipvt, int32_t n, float diag_value,
                   Singular_Rule rule, std::span<float> sx, int32_t& first_bad,
                   std::optional<int> listing_unit = std::nullopt);

}  // namespace vdl::least_squares::detail
