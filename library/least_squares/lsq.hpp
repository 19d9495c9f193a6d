#pragma once
// The least-squares module's fits and helpers in single precision: the
// weighted Chi2 of two curves, the box constraints of the classic
// refinement, the forward-difference Jacobian and the Levenberg-Marquardt
// fit with model-supplied derivatives.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "vdl/least_squares/minpack.hpp"
#include "vdl/least_squares/state.hpp"

namespace vdl::least_squares {

// Residual routine of the difference-Jacobian fits: fills fvec(1..m) at x;
// may set iflag negative to stop.
using Residual_Model = std::function<void(int32_t m, int32_t n, std::span<const float> x,
                                          std::span<float> fvec, int32_t& iflag)>;
// Model of LM_Der: iflag 1 residuals, 2 the Jacobian fjac(i, j) = d fvec(i)
// / d x(j), 0 a progress call; may set iflag negative to stop.
using Jacobian_Model = std::function<void(int32_t m, int32_t n, std::span<const float> x,
                                          std::span<float> fvec, Matrix<float>& fjac, int32_t& iflag)>;

// Sum of w (y - yc)^2 over the m points divided by dof; 0 for m <= 0 and
// for dof <= 0 (no degrees of freedom to divide by).
float Calc_Chi2(int32_t dof, int32_t m, std::span<const float> y, std::span<const float> w,
                std::span<const float> yc);

// Puts back every free parameter whose relative change from the state's
// values exceeds box_percent, marking its free name with "-*".
void Apply_Box_Constraints(std::span<float> x, std::span<float> sx, bool& restored,
                           const LSQ_Conditions& conditions, const LSQ_State& state);

// Forward-difference Jacobian (m x n) of the model at x, fvec the residuals
// there; a negative iflag from the model stops it with x put back.
void Forward_Difference_Jacobian(const Residual_Model& model, int32_t m, int32_t n, std::span<float> x,
                                 std::span<const float> fvec, Matrix<float>& fjac, int32_t& iflag,
                                 float epsfcn);

// Levenberg-Marquardt fit of the state's free parameters to m residuals with
// the model's derivatives. Writes values, sigmas, converged, chi2 and a
// report of how the fit ended into message; residuals (when given) receives
// the final residuals. flag is not consulted.
void LM_Der(const Jacobian_Model& model, int32_t m, LSQ_Conditions& conditions, LSQ_State& state, float& chi2,
            bool flag, std::string& message, std::span<float> residuals = {});

// The two cores with fixed settings (ftol = xtol = tol, gtol 0, factor 100,
// at most 200 (n + 1) residual calls for the difference core and 100 (n + 1)
// for the derivative core); info 0 without a call for n < 1, n > m or a
// negative tol; info 8 is reported as 4.
void LM_Dif_Simple(const Residual_Model& model, int32_t m, int32_t n, std::span<float> x,
                   std::span<float> fvec, float tol, int32_t nprint, int32_t& info, std::span<int32_t> ipvt);
void LM_Der_Simple(const Jacobian_Model& model, int32_t m, int32_t n, std::span<float> x,
                   std::span<float> fvec, Matrix<float>& fjac, float tol, int32_t nprint, int32_t& info,
                   std::span<int32_t> ipvt);

// The same fit for a model of residuals alone, with forward-difference
// derivatives; a max_calls below 5 n is raised to 200 (n + 1) in conditions.
// With unit, the Jacobian array, the curvature and the scaled matrix before
// and after its inversion are listed there.
void LM_Dif(const Residual_Model& model, int32_t m, LSQ_Conditions& conditions, LSQ_State& state, float& chi2,
            std::string& info_text, std::span<float> residuals = {}, std::optional<int> unit = std::nullopt);

// Levenberg-Marquardt fit of the plain vector x with the model's
// derivatives; the curvature is inverted directly and, when singular,
// regularised by raising its singular values (up to four passes). sx gets
// the deviations times sqrt(max(chi2, 1)); Lsq_Correlation the correlations
// as fractions.
void LM_Der_Tikhonov(const Jacobian_Model& model, int32_t m, LSQ_Conditions& conditions, std::span<float> x,
                     std::span<float> sx, float& chi2, bool flag, std::string& message,
                     std::span<float> residuals = {});

}  // namespace vdl::least_squares
