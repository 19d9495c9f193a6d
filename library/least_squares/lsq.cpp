/*
 * Runs Levenberg-Marquardt fits around the templated cores and turns what these leave into
 * parameters, deviations, Chi2 and a message. The two state-based fits share one path: the input
 * is checked, the free parameters are gathered into x, the core refines x, deviations are taken
 * from the factorised Jacobian, and values and sigmas are written back. The Tikhonov fit works on
 * the caller's vectors and builds its own curvature, while the simple variants just call the core.
 * Lsq_Curvature, Lsq_Correlation and the error state are shared globals that a later fit
 * overwrites, so results must be listed before the next fit.
 */
#include "vdl/least_squares/lsq.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/records/records.hpp"
#include "vdl/least_squares/internal.hpp"
#include "vdl/numerics/svd.hpp"
#include "vdl/numerics/vectors.hpp"

namespace vdl::least_squares {

namespace {

// Set before the input is checked, so a refused fit returns this huge Chi2 and not a stale one.
constexpr float Chi2_On_Entry = 1.0e35f;
// From this norm on Chi2_Of returns the norm unsquared. At the limit the square is 1e30, still
// inside the float range of about 3.4e38, while a norm of 1e20 would overflow.
constexpr float Norm_Limit = 1.0e15f;
// Stands for an undefined deviation; it is large so that nobody takes it for a precise result.
constexpr float No_Curvature_Sigma = 99999.9f;

// Sum of squared residuals per degree of freedom: residuals 3 and 4 with one parameter give 5 * 5
// / 1 = 25. With as many parameters as points the divisor stays at 1 instead of 0.
float Chi2_Of(int32_t m, int32_t n, std::span<const float> fvec) {
  const float enorm = numerics::Norm2_Scaled(m, fvec);
  if (enorm >= Norm_Limit) return enorm;
  return enorm * enorm / static_cast<float>(std::max(1, m - n));
}

// The report of improper input (counts, tolerance, codes); empty when the
// input is sound.
std::string Improper_Input(int32_t n, int32_t m, float tol, const LSQ_State& state);
std::string Improper_Text(int32_t n, int32_t m, float tol) {
  return records::Formatted_Text(
      "(a,a,i5,a,i5,a,f10.7)",
      {"Improper input parameters in LM-optimization (n,m,tol):", " nb of free (refined) parameters: ", n,
       ", number of observations: ", m, ", tolerance: ", tol});
}

// The report of how a fit ended, empty for codes 0 and negative; gap is the
// blank run before the convergence texts of codes 3, 4 and 8 (the two fits
// differ there by one blank).
std::string Outcome_Text(int32_t info, float chi2_start, float tol, int32_t max_calls, const std::string& gap,
                         const char* lead = "Initial Chi2:",
                         const char* no_improvement =
                             " is too small! No further improvement in the approximate "
                             "solution x is possible") {
  // Used by the converged codes 1 to 4 and 8. The Tikhonov fit passes its own lead and its
  // regularization in place of the starting Chi2.
  const std::string initial = records::Formatted_Text("(a,g12.5)", {lead, chi2_start});
  switch (info) {
    case 1:
      return initial +
             records::Formatted_Text(
                 "(a,e12.5)",
                 {"     Convergence reached: The relative error in the sum of squares is at most ", tol});
    case 2:
      return initial +
             records::Formatted_Text(
                 "(a,e12.5)",
                 {"     Convergence reached: The relative error between x and the solution is at most ",
                  tol});
    case 3:
      return initial +
             records::Formatted_Text(
                 "(a,e12.5)", {gap + "Convergence reached: The relative error in the sum of squares and the "
                                     "difference between x and the solution are both at most ",
                               tol});
    case 4:
    case 8:
      return initial + gap +
             "Convergence reached: Residuals vector is orthogonal to the columns of the Jacobian to machine precision";
    case 5:
      return records::Formatted_Text(
          "(a,i6)", {"Convergence NOT reached: Number of calls to model function with iflag=1 has reached ",
                     max_calls});
    case 6:
      return records::Formatted_Text(
          "(a,e12.5,a)", {"Convergence NOT reached: Provided tolerance ", tol,
                          " is too small! No further reduction in the sum of squares is possible"});
    case 7:
      return records::Formatted_Text("(a,e12.5,a)",
                                     {"Convergence NOT reached: Provided tolerance ", tol, no_improvement});
    // An empty text tells LM_Der and LM_Der_Tikhonov to keep the message they already have.
    default: return {};
  }
}

}  // namespace

namespace detail {

// Gather_Free and Write_Back index without checks and rely on this test having passed. n must not
// be negative here, as it sizes a vector; Improper_Input refuses n below 1 first.
std::string Check_Codes(const LSQ_State& state, int32_t n) {
  const int32_t np = state.param_count;
  if (np < 0 || np > Max_Lsq_Params || n > Max_Lsq_Params)
    return "more than " + std::to_string(Max_Lsq_Params) + " parameters";
  // The sizes are compared before the loops below read up to np entries. Multipliers matter only
  // with numbered codes.
  if (static_cast<std::size_t>(np) > state.codes.size() ||
      static_cast<std::size_t>(np) > state.values.size() ||
      static_cast<std::size_t>(np) > state.names.size() ||
      static_cast<std::size_t>(np) > state.sigmas.size() ||
      (state.numbered_codes && static_cast<std::size_t>(np) > state.multipliers.size()))
    return "the parameter arrays are shorter than param_count";
  // With plain codes, a nonzero code just means "free" and its value is not used, so the count has
  // to match n.
  if (!state.numbered_codes) {
    const auto coded = std::count_if(state.codes.begin(), state.codes.begin() + np,
                                     [](int16_t c) { return c != 0; });
    if (coded != n) return "the number of coded parameters is not the number of free parameters";
    return {};
  }
  // With numbered codes the code is the number of the free parameter, and several parameters may
  // share one. For n = 2 the codes 1, 2, 1 pass; 1, 3 fail on the range, and 1, 1 fail because
  // nothing carries 2.
  std::vector<bool> used(static_cast<std::size_t>(n), false);
  for (int32_t i = 0; i < np; ++i) {
    const int32_t c = state.codes[static_cast<std::size_t>(i)];
    if (c == 0) continue;
    if (c < 0 || c > n) return "a refinement code outside 1 .. number of free parameters";
    used[static_cast<std::size_t>(c - 1)] = true;
  }
  if (std::find(used.begin(), used.end(), false) != used.end())
    return "a free parameter that no code carries";
  return {};
}

// Fills x and Lsq_Free_Names in the order of the free parameters, which differs from the model
// order when numbered codes are used.
Free_Start Gather_Free(const LSQ_State& state, int32_t n) {
  Free_Start s;
  s.x.assign(static_cast<std::size_t>(n), 0.0f);
  std::vector<bool> seen(static_cast<std::size_t>(n), false);
  int32_t k = 0;
  for (int32_t i = 0; i < state.param_count; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    const int32_t c = state.codes[ui];
    if (c == 0) continue;
    // Plain codes 0, 1, 1 give the indices 0 and 1 to the second and third parameter. Numbered
    // codes 2, 1, 2 give 1, 0, 1.
    const int32_t f = state.numbered_codes ? c - 1 : k++;
    const auto uf = static_cast<std::size_t>(f);
    // The first parameter that carries a code supplies the starting value and the name; the later
    // ones follow it through their multipliers in Write_Back.
    if (seen[uf]) continue;
    seen[uf] = true;
    s.x[uf] = state.values[ui];
    Lsq_Free_Names[uf] = Fit(state.names[ui], Lsq_Name_Length);
  }
  // The copies are taken now because the fit changes x in place, and the write-back needs the
  // shift from the start.
  if (state.numbered_codes) {
    s.x0 = s.x;
    s.values0.assign(state.values.begin(), state.values.begin() + state.param_count);
  }
  return s;
}

// Must see the same codes as Gather_Free did, since it repeats the same counting to find the entry
// of x that belongs to each parameter.
void Write_Back(LSQ_State& state, const Free_Start& start, std::span<const float> x,
                std::span<const float> sx) {
  int32_t k = 0;
  for (int32_t i = 0; i < state.param_count; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    const int32_t c = state.codes[ui];
    if (c == 0) {
      // A fixed parameter keeps its value, and its deviation from an earlier fit is cleared.
      state.sigmas[ui] = 0.0f;
      continue;
    }
    if (!state.numbered_codes) {
      state.values[ui] = x[static_cast<std::size_t>(k)];
      state.sigmas[ui] = sx[static_cast<std::size_t>(k)];
      ++k;
      continue;
    }
    const auto uf = static_cast<std::size_t>(c - 1);
    // Tied parameters move by the shift and do not take over the value: a start of 2.0, a
    // multiplier of 0.5 and a free parameter going from 1.0 to 1.4 give 2.2. A deviation of 0.1
    // becomes 0.05, and the absolute value keeps it positive for a negative multiplier.
    state.values[ui] = start.values0[ui] + state.multipliers[ui] * (x[uf] - start.x0[uf]);
    state.sigmas[ui] = std::fabs(state.multipliers[ui]) * sx[uf];
  }
}

namespace {

// Up to 100 values a line, each in G10.3.
void List_Values(int unit, const std::vector<float>& v) {
  std::vector<records::Item> items(v.begin(), v.end());
  records::Write_Formatted(unit, "(100G10.3)", items);
}

std::vector<float> Diagonal(const numerics::Array2_R& a, int32_t n) {
  std::vector<float> d(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) d[static_cast<std::size_t>(i)] = a(i, i);
  return d;
}

void List_Before_Inversion(int unit, const numerics::Array2_R& fjac, const numerics::Array2_R& nm,
                           int32_t n) {
  records::Write_Formatted(unit, "(a,i5,a,/)", {"  Output pseudo-Jacobian for ", n, " free parameters"});
  // These are the top n rows after the factorisation, with R in the upper triangle and the columns
  // in pivoted order.
  for (int32_t i = 0; i < n; ++i) {
    std::vector<float> row(static_cast<std::size_t>(n));
    for (int32_t j = 0; j < n; ++j) row[static_cast<std::size_t>(j)] = fjac(i, j);
    List_Values(unit, row);
  }
  records::Write_Formatted(unit, "(/,a,i5,a,/)",
                           {"  Diagonal of the calculated Curvature matrix for ", n, " free parameters"});
  List_Values(unit, Diagonal(Lsq_Curvature, n));
  // Starting from an element, not from 0, gives true extremes even when the values share one sign.
  // The preset diagonal takes part.
  float big = nm(0, 0), small = nm(0, 0);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) {
      big = std::max(big, nm(i, j));
      small = std::min(small, nm(i, j));
    }
  records::Write_Formatted(unit, "(a,g14.4)", {"  Maxvalue of Correl before inversion: ", big});
  records::Write_Formatted(unit, "(a,g14.4)", {"  Minvalue of Correl before inversion: ", small});
}

void List_After_Inversion(int unit, const numerics::Array2_R& nm, int32_t n) {
  records::Write_Formatted(unit, "(/,a,i5,a,/)",
                           {"  Diagonal of the Inverse Correlation matrix for ", n, " free parameters"});
  const std::vector<float> inv = Diagonal(nm, n);
  List_Values(unit, inv);
  records::Write_Formatted(unit, "(/,a,i5,a,/)", {"  Variances for ", n, " free parameters"});
  std::vector<float> var(inv.size());
  // Dividing by the curvature undoes the normalisation; the root of this variance is the deviation
  // that Sigmas_From_R stores.
  for (int32_t i = 0; i < n; ++i)
    var[static_cast<std::size_t>(i)] = inv[static_cast<std::size_t>(i)] / Lsq_Curvature(i, i);
  List_Values(unit, var);
}

}  // namespace

// The curvature is scaled to a unit-like diagonal before the inversion, so parameters of very
// different size do not spoil it, and the scale is taken out again for the deviations. It needs a
// factorised fjac, a one-based permutation in ipvt and at least n entries in sx.
bool Sigmas_From_R(const numerics::Array2_R& fjac, std::span<const int32_t> ipvt, int32_t n, float diag_value,
                   Singular_Rule rule, std::span<float> sx, int32_t& first_bad,
                   std::optional<int> listing_unit) {
  first_bad = 0;
  const numerics::Array2_R r = numerics::Upper_Triangle_R(fjac, n);
  numerics::Array2_R c(n, n);
  for (int32_t a = 0; a < n; ++a)
    for (int32_t b = 0; b < n; ++b) {
      float sum = 0.0f;
      // R is zero below its diagonal, so terms beyond the smaller of a and b add nothing.
      for (int32_t l = 0; l <= std::min(a, b); ++l) sum += r(l, a) * r(l, b);
      // Column a of R belongs to parameter ipvt[a], counted from 1. With ipvt = 2, 1 the element
      // (0, 0) of the product lands in (1, 1), so the curvature ends in parameter order.
      c(ipvt[static_cast<std::size_t>(a)] - 1, ipvt[static_cast<std::size_t>(b)] - 1) = sum;
    }
  // Kept for the listing, which needs the curvature diagonal to rescale the inverse.
  Lsq_Curvature = c;
  std::vector<float> d(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) d[static_cast<std::size_t>(i)] = c(i, i) > 0.0f ? c(i, i) : 1.0f;
  numerics::Array2_R& nm = Lsq_Correlation;
  nm = numerics::Array2_R(n, n);
  // Each element is divided by the roots of its two diagonals: diagonals 4 and 9 with an element
  // of 2 give 2 / 6 = 0.333.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      nm(i, j) = c(i, j) / std::sqrt(d[static_cast<std::size_t>(i)] * d[static_cast<std::size_t>(j)]);
  // A value slightly above 1 keeps strongly correlated parameters invertible. It also fills the
  // diagonal of a parameter without curvature, whose row would otherwise be all zero and make the
  // whole matrix singular.
  for (int32_t i = 0; i < n; ++i) nm(i, i) = diag_value;
  if (listing_unit && n > 0) List_Before_Inversion(*listing_unit, fjac, nm, n);
  bool singular = false;
  numerics::Invert_Matrix_LU(nm, nm, singular);
  if (listing_unit && n > 0) List_After_Inversion(*listing_unit, nm, n);
  std::fill(sx.begin(), sx.begin() + n, 0.0f);
  if (singular && rule == Singular_Rule::Zero_Sigmas) {
    // Finds the first pivot that is not positive, NaN included, and numbers it from 1. When none
    // is found first_bad stays 0, and LM_Der then does not name a parameter.
    for (int32_t i = 0; i < n && first_bad == 0; ++i)
      if (!(nm(i, i) > 0.0f)) first_bad = i + 1;
    Set_Err_Lsq(" Singular Matrix at the end of LM_Der for calculating std deviations ...");
    return false;
  }
  if (singular) {
    // The failed inversion may leave negative entries, so the absolute value is taken; the numbers
    // are a rough guide, as the message says.
    for (int32_t i = 0; i < n; ++i)
      sx[static_cast<std::size_t>(i)] = c(i, i) <= 0.0f ? No_Curvature_Sigma
                                                        : std::sqrt(std::fabs(nm(i, i) / c(i, i)));
    Set_Err_Lsq(
        " => Singular Matrix at the end of LM_Der for calculating std deviations ... provided sigmas are "
        "dubious!");
    return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    if (c(i, i) > 0.0f) {
      // An inverse diagonal of 1.44 and a curvature of 4 give sqrt(0.36) = 0.6. Chi2 is not
      // multiplied in here, unlike in LM_Der_Tikhonov.
      sx[ui] = std::sqrt(std::fabs(nm(i, i) / d[ui]));
    } else {
      // The residuals do not depend on this parameter: it has no deviation.
      sx[ui] = No_Curvature_Sigma;
      // An error is set but the function still returns true, since the deviations of the other
      // parameters are valid.
      Set_Err_Lsq(" => The residuals do not depend on free parameter #" + std::to_string(i + 1) +
                  ": its standard deviation is undefined");
    }
  }
  return true;
}

}  // namespace detail

namespace {

std::string Improper_Input(int32_t n, int32_t m, float tol, const LSQ_State& state) {
  // The counts are tested before Check_Codes, which uses n as a size.
  if (n < 1 || n > m || tol < 0.0f) return Improper_Text(n, m, tol);
  if (const std::string why = detail::Check_Codes(state, n); !why.empty())
    return "Improper input parameters in LM-optimization: " + why;
  return {};
}

// The opening of both fits: outputs preset, the input checked (the report
// in text), the free parameters gathered.
std::optional<detail::Free_Start> Begin_Fit(int32_t m, LSQ_Conditions& conditions, const LSQ_State& state,
                                            float& chi2, std::string& text) {
  // The presets come before the check, so a refused fit also returns with defined outputs. An
  // empty result means that text holds the reason and state is unchanged.
  chi2 = Chi2_On_Entry;
  conditions.converged = false;
  text = Improper_Input(conditions.free_params, m, conditions.tolerance, state);
  if (!text.empty()) return std::nullopt;
  return detail::Gather_Free(state, conditions.free_params);
}

}  // namespace

// The caller gives the degrees of freedom. Differences 1 and -2 with weights 0.5 and dof 1 give
// 0.5 + 2 = 2.5. No points or a dof of 0 or less gives 0, which is not a sign of a perfect fit.
float Calc_Chi2(int32_t dof, int32_t m, std::span<const float> y, std::span<const float> w,
                std::span<const float> yc) {
  const auto count = std::min<std::size_t>(
      {static_cast<std::size_t>(std::max(m, 0)), y.size(), w.size(), yc.size()});
  if (count == 0 || dof <= 0) return 0.0f;
  float sum = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const float d = y[i] - yc[i];
    sum += w[i] * d * d;
  }
  return sum / static_cast<float>(dof);
}

// Puts a free parameter back to its stored value when it has moved too far relative to it. The
// entries of x are matched to the model by counting nonzero codes, the order that plain codes give
// in Gather_Free.
void Apply_Box_Constraints(std::span<float> x, std::span<float> sx, bool& restored,
                           const LSQ_Conditions& conditions, const LSQ_State& state) {
  restored = false;
  // Percent to fraction: a box of 20 gives 0.2, so a stored 5 allows x from about 4 to 6, and 6.5
  // is put back to 5.
  const float limit = 0.01f * conditions.box_percent;
  const int32_t np = std::min<int32_t>(state.param_count, Max_Lsq_Params);
  int32_t k = -1;
  for (int32_t i = 0; i < np; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    if (state.codes[ui] == 0) continue;
    ++k;
    const auto uk = static_cast<std::size_t>(k);
    if (uk >= x.size()) break;
    const float v = state.values[ui];
    // Close to zero a relative shift has no meaning, so such parameters are not limited.
    if (std::fabs(v) <= 1.0e-7f) continue;
    if (std::fabs(x[uk] - v) / std::fabs(v) > limit) {
      restored = true;
      x[uk] = v;
      // The mark in the name shows in later listings that the parameter was put back; its
      // deviation and shift are zeroed with it.
      Lsq_Free_Names[uk] = Fit(state.names[ui] + "-*", Lsq_Name_Length);
      if (uk < sx.size()) sx[uk] = 0.0f;
      Lsq_New_Values[ui] = v;
      Lsq_Shifts[ui] = 0.0f;
    }
  }
}

void Forward_Difference_Jacobian(const Residual_Model& model, int32_t m, int32_t n, std::span<float> x,
                                 std::span<const float> fvec, Matrix<float>& fjac, int32_t& iflag,
                                 float epsfcn) {
  Forward_Difference_Jacobian_T<float>(model, m, n, x, fvec, fjac, iflag, epsfcn);
}

void LM_Der(const Jacobian_Model& model, int32_t m, LSQ_Conditions& conditions, LSQ_State& state, float& chi2,
            bool /*flag*/, std::string& message, std::span<float> residuals) {
  std::optional<detail::Free_Start> begun = Begin_Fit(m, conditions, state, chi2, message);
  if (!begun) return;
  const int32_t n = conditions.free_params;
  const float tol = conditions.tolerance;
  detail::Free_Start& start = *begun;
  std::vector<float>& x = start.x;
  std::vector<float> fvec(static_cast<std::size_t>(m));
  Matrix<float> fjac(m, n);
  std::vector<int32_t> ipvt(static_cast<std::size_t>(n), 0);
  int32_t iflag = 1;
  // This call serves the starting Chi2 of the message. It is made outside the core, so the core's
  // call limit does not include it.
  model(m, n, x, fvec, fjac, iflag);
  const float chi2_start = Chi2_Of(m, n, fvec);
  auto run = [&](int32_t mm, int32_t nn, std::span<const float> xp, std::span<float> fv, Matrix<float>& fj,
                 int32_t& fl) { model(mm, nn, xp, fv, fj, fl); };
  Core_Result res = LM_Der_Core<float>(run, m, n, std::span<float>(x), std::span<float>(fvec), fjac, tol, tol,
                                       0.0f, conditions.max_calls, 1, 100.0f, conditions.nprint, ipvt);
  chi2 = Chi2_Of(m, n, fvec);
  std::vector<float> sx(static_cast<std::size_t>(n), 0.0f);
  // Without a factorisation fjac holds no R, and the zeros in ipvt would turn into index -1 in
  // Sigmas_From_R.
  if (res.factorised) {
    int32_t bad = 0;
    if (!detail::Sigmas_From_R(fjac, ipvt, n, 1.00001f, detail::Singular_Rule::Zero_Sigmas, sx, bad) &&
        bad > 0) {
      message = records::Formatted_Text("(a,i3)", {"Final Singular Matrix!, problem with parameter #", bad});
      // Code 0 makes Outcome_Text return an empty text, so the message about the singular matrix
      // survives, and converged becomes false.
      res.info = 0;
    }
  } else {
    // No Jacobian was factorised: there is no curvature to take deviations from.
    Set_Err_Lsq(" => No Jacobian computed in LM_Der: standard deviations not available");
  }
  // Runs in the failed cases as well: the state then gets the last x, with whatever deviations are
  // in sx, zeros if none were computed.
  detail::Write_Back(state, start, x, sx);
  if (const std::string text = Outcome_Text(res.info, chi2_start, tol, conditions.max_calls, "     ");
      !text.empty())
    message = text;
  // Codes 5 to 7 stopped on the call limit or on a tolerance that is too small and do not count as
  // converged.
  conditions.converged = (res.info >= 1 && res.info <= 4) || res.info == 8;
  // A shorter span gets the first residuals, and an empty one means the caller does not want them.
  if (!residuals.empty() && m > 0)
    std::copy_n(fvec.begin(), std::min<std::size_t>(residuals.size(), fvec.size()), residuals.begin());
}

// Takes the same path as LM_Der with a model that returns residuals alone, so the core has to
// estimate the derivatives. A singular curvature is treated more mildly: the deviations are still
// filled in, with a warning in the error state.
void LM_Dif(const Residual_Model& model, int32_t m, LSQ_Conditions& conditions, LSQ_State& state, float& chi2,
            std::string& info_text, std::span<float> residuals, std::optional<int> unit) {
  std::optional<detail::Free_Start> begun = Begin_Fit(m, conditions, state, chi2, info_text);
  if (!begun) return;
  const int32_t n = conditions.free_params;
  const float tol = conditions.tolerance;
  detail::Free_Start& start = *begun;
  std::vector<float>& x = start.x;
  std::vector<float> fvec(static_cast<std::size_t>(m));
  int32_t iflag = 1;
  model(m, n, x, fvec, iflag);
  const float chi2_start = Chi2_Of(m, n, fvec);
  // A limit too low to be useful is replaced: with 4 parameters, anything under 20 becomes 1000.
  // The caller's conditions are changed, so the message reports the limit in force.
  if (conditions.max_calls < 5 * n) conditions.max_calls = 200 * (n + 1);
  Matrix<float> fjac(m, n);
  std::vector<int32_t> ipvt(static_cast<std::size_t>(n), 0);
  auto run = [&](int32_t mm, int32_t nn, std::span<const float> xp, std::span<float> fv, int32_t& fl) {
    model(mm, nn, xp, fv, fl);
  };
  const Core_Result res = LM_Dif_Core<float>(run, m, n, std::span<float>(x), std::span<float>(fvec), tol, tol,
                                             0.0f, conditions.max_calls, 0.0f, 1, 100.0f, conditions.nprint,
                                             fjac, ipvt);
  chi2 = Chi2_Of(m, n, fvec);
  std::vector<float> sx(static_cast<std::size_t>(n), 0.0f);
  if (res.factorised) {
    int32_t bad = 0;
    // The return value can be ignored, because this rule fills sx after a failed inversion too and
    // the warning goes to the error state. Convergence is judged by the core's code alone.
    detail::Sigmas_From_R(fjac, ipvt, n, 1.0001f, detail::Singular_Rule::From_Leftover, sx, bad, unit);
  } else {
    Set_Err_Lsq(" => No Jacobian computed in LM_Dif: standard deviations not available");
  }
  detail::Write_Back(state, start, x, sx);
  info_text = Outcome_Text(res.info, chi2_start, tol, conditions.max_calls, "    ");
  conditions.converged = (res.info >= 1 && res.info <= 4) || res.info == 8;
  if (!residuals.empty() && m > 0)
    std::copy_n(fvec.begin(), std::min<std::size_t>(residuals.size(), fvec.size()), residuals.begin());
}

namespace {

bool Simple_Input_Ok(int32_t m, int32_t n, float tol, std::span<float> x, std::span<float> fvec,
                     std::span<int32_t> ipvt) {
  const auto un = static_cast<std::size_t>(n);
  // A negative n turns into a huge un above, but the first comparison refuses it before un is
  // used.
  return n >= 1 && n <= m && tol >= 0.0f && x.size() >= un && ipvt.size() >= un &&
         fvec.size() >= static_cast<std::size_t>(m);
}

}  // namespace

void LM_Dif_Simple(const Residual_Model& model, int32_t m, int32_t n, std::span<float> x,
                   std::span<float> fvec, float tol, int32_t nprint, int32_t& info, std::span<int32_t> ipvt) {
  // Code 0 is what the caller sees when the input is refused; x and fvec are then untouched.
  info = 0;
  if (!Simple_Input_Ok(m, n, tol, x, fvec, ipvt)) return;
  Matrix<float> fjac(m, n);
  info = LM_Dif_Core<float>(model, m, n, x, fvec, tol, tol, 0.0f, 200 * (n + 1), 0.0f, 1, 100.0f, nprint,
                            fjac, ipvt)
             .info;
  // Codes 4 and 8 have the same meaning in Outcome_Text, so callers need to know just one of them.
  if (info == 8) info = 4;
}

void LM_Der_Simple(const Jacobian_Model& model, int32_t m, int32_t n, std::span<float> x,
                   std::span<float> fvec, Matrix<float>& fjac, float tol, int32_t nprint, int32_t& info,
                   std::span<int32_t> ipvt) {
  info = 0;
  // The Jacobian belongs to the caller and must hold at least m rows and n columns; a larger one
  // is accepted.
  if (!Simple_Input_Ok(m, n, tol, x, fvec, ipvt) || fjac.rows < m || fjac.cols < n) return;
  // The call limit grows with the parameters: 3 give 400. The difference variant allows twice as
  // many, as estimating derivatives costs model calls.
  info = LM_Der_Core<float>(model, m, n, x, fvec, fjac, tol, tol, 0.0f, 100 * (n + 1), 1, 100.0f, nprint,
                            ipvt)
             .info;
  if (info == 8) info = 4;
}

// Refines the caller's x directly, without codes or names. When the curvature cannot be inverted,
// its singular values are raised a little and the inversion is tried again, at the price of larger
// deviations.
void LM_Der_Tikhonov(const Jacobian_Model& model, int32_t m, LSQ_Conditions& conditions, std::span<float> x,
                     std::span<float> sx, float& chi2, bool /*flag*/, std::string& message,
                     std::span<float> residuals) {
  conditions.converged = false;
  chi2 = Chi2_On_Entry;
  message.clear();
  const int32_t n = conditions.free_params;
  const float tol = conditions.tolerance;
  const auto un = static_cast<std::size_t>(std::max(n, 0));
  if (n < 1 || n > m || tol < 0.0f || n > Max_Lsq_Params || x.size() < un || sx.size() < un) {
    message = Improper_Text(n, m, tol);
    return;
  }
  std::vector<float> fvec(static_cast<std::size_t>(m));
  Matrix<float> fjac(m, n);
  std::vector<int32_t> ipvt(un, 0);
  int32_t iflag = 1;
  model(m, n, x.first(un), fvec, fjac, iflag);
  // With 4 parameters a limit under 20 becomes 500, and the new limit stays in the caller's
  // conditions.
  if (conditions.max_calls < 5 * n) conditions.max_calls = 100 * (n + 1);
  auto run = [&](int32_t mm, int32_t nn, std::span<const float> xp, std::span<float> fv, Matrix<float>& fj,
                 int32_t& fl) { model(mm, nn, xp, fv, fj, fl); };
  Core_Result res = LM_Der_Core<float>(run, m, n, x.first(un), std::span<float>(fvec), fjac, tol, tol, 0.0f,
                                       conditions.max_calls, 1, 100.0f, conditions.nprint, ipvt);
  chi2 = Chi2_Of(m, n, fvec);
  // Clears the whole span, also any entries beyond the n free parameters.
  std::fill(sx.begin(), sx.end(), 0.0f);
  float tikhonov = 0.0f;
  if (!res.factorised) {
    Set_Err_Lsq(" => No Jacobian computed in LM_Der_Tikhonov: standard deviations not available");
  } else {
    const numerics::Array2_R r = numerics::Upper_Triangle_R(fjac, n);
    numerics::Array2_R& c = Lsq_Curvature;
    c = numerics::Array2_R(n, n);
    for (int32_t a = 0; a < n; ++a)
      for (int32_t b = 0; b < n; ++b) {
        float sum = 0.0f;
        for (int32_t l = 0; l <= std::min(a, b); ++l) sum += r(l, a) * r(l, b);
        // The same mapping from pivoted columns back to parameter order as in Sigmas_From_R, but
        // the curvature is inverted without normalising it.
        c(ipvt[static_cast<std::size_t>(a)] - 1, ipvt[static_cast<std::size_t>(b)] - 1) = sum;
      }
    numerics::Array2_R& inv = Lsq_Correlation;
    inv = numerics::Array2_R(n, n);
    bool singular = false;
    // The inverse goes to a matrix of its own, because c is still needed for the decomposition if
    // this fails.
    numerics::Invert_Matrix_LU(c, inv, singular);
    if (singular) {
      Set_Err_Lsq(
          "Regularization (SVD,Tikhonov) of the final Curvature Matrix unsuccessfull (no standard "
          "deviations) ...");
      // Each pass starts from the c rebuilt by the one before, so the shifts add up over at most
      // four tries, while tikhonov holds the last one.
      for (int pass = 0; pass < 4 && singular; ++pass) {
        numerics::Array2_R u = c, v(n, n);
        std::vector<float> w(un);
        numerics::SVDcmp_sp(u, w, v);
        // The shift is relative to the largest singular value: 1000 and 0 become 1000.001 and
        // 0.001, so no direction is left without weight.
        tikhonov = 1.0e-6f * *std::max_element(w.begin(), w.end());
        for (float& wi : w) wi += tikhonov;
        for (int32_t i = 0; i < n; ++i)
          for (int32_t j = 0; j < n; ++j) {
            // Puts the matrix together again as U * W * V^T with the raised values. It overwrites
            // Lsq_Curvature, which then holds the regularised matrix.
            float sum = 0.0f;
            for (int32_t k = 0; k < n; ++k) sum += u(i, k) * w[static_cast<std::size_t>(k)] * v(j, k);
            c(i, j) = sum;
          }
        numerics::Invert_Matrix_LU(c, inv, singular);
      }
      // Success is reported through the error state too, so an error set here does not by itself
      // mean that deviations are absent.
      if (!singular)
        Set_Err_Lsq(
            "Regularization (SVD,Tikhonov) of the final Curvature Matrix OK! ... bigger Standard Deviations");
    }
    std::vector<float> dg(un);
    for (int32_t i = 0; i < n; ++i) {
      const float d = inv(i, i);
      // The diagonal is copied before inv is scaled in place. If the matrix stayed singular, a
      // non-positive entry is replaced by 1 to keep the roots below defined.
      dg[static_cast<std::size_t>(i)] = singular && !(d > 0.0f) ? 1.0f : d;
      // The variance is scaled by Chi2 only when that makes it larger: 0.04 with Chi2 = 4 gives
      // sqrt(0.16) = 0.4, with Chi2 = 0.5 it gives 0.2. After a failed regularization no deviation
      // is meaningful.
      sx[static_cast<std::size_t>(i)] = singular ? No_Curvature_Sigma
                                                 : std::sqrt(std::fabs(d) * std::max(chi2, 1.0f));
    }
    // Leaves correlations as fractions with 1 on the diagonal, the form Write_LSQ_Output_Tikhonov
    // expects before its factor of 100.
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j)
        inv(i, j) = inv(i, j) / std::sqrt(dg[static_cast<std::size_t>(i)] * dg[static_cast<std::size_t>(j)]);
  }
  // The value printed after the lead is 0 when the first inversion worked and no regularization
  // was needed.
  if (const std::string text = Outcome_Text(
          res.info, tikhonov, tol, conditions.max_calls, "     ", "Tikhonov regularization:",
          " is too small! No further improvement in the approximate solution x "
          "seems to be possible");
      !text.empty())
    message = text;
  // A curvature that stayed singular does not change this flag; it shows in the deviations and the
  // error state.
  conditions.converged = (res.info >= 1 && res.info <= 4) || res.info == 8;
  if (!residuals.empty() && m > 0)
    std::copy_n(fvec.begin(), std::min<std::size_t>(residuals.size(), fvec.size()), residuals.begin());
}

}  // namespace vdl::least_squares
