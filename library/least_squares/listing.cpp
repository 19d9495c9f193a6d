/*
 * Prints the result of a finished fit as fixed-format records on a unit the caller has opened. The
 * correlations come from the shared Lsq_Correlation matrix, which the fits leave behind and which
 * is rescaled to percent in place before Correlation_Report reads it. The code-based fits and the
 * Tikhonov fit leave that matrix in different scales, so each has its own entry point and its own
 * rescaling. The curve variant puts agreement factors in front of the common report and can write
 * the points to a file afterwards. The writers must therefore run after the fit and before the
 * next one replaces the shared matrices.
 */
#include "vdl/least_squares/listing.hpp"

#include <algorithm>
#include <cmath>

#include "platform/records/records.hpp"

namespace vdl::least_squares {

namespace {

// Lsq_Correlation from the inverse of the normalised curvature into
// correlations in percent, in place.
void Correlations_In_Percent(int32_t n) {
  // The curvature scale is divided out first, then the matrix is divided by the roots of its own
  // diagonal. With diagonal 4 and 9 and an element of 3, the result is 100 * 3 / (2 * 3) = 50. The
  // diagonal itself becomes 100, and because any scale per parameter cancels, a repeated call
  // gives the same numbers.
  numerics::Array2_R& a = Lsq_Correlation;
  const numerics::Array2_R& c = Lsq_Curvature;
  // Matrices smaller than n do not belong to a fit of this size and are left as they are.
  if (a.rows < n || a.cols < n || c.rows < n || c.cols < n) return;
  std::vector<float> d(static_cast<std::size_t>(n));
  // A parameter without curvature gets 1, as in Sigmas_From_R, so that the root and the division
  // stay defined.
  for (int32_t i = 0; i < n; ++i) d[static_cast<std::size_t>(i)] = c(i, i) > 0.0f ? c(i, i) : 1.0f;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      a(i, j) = a(i, j) / std::sqrt(d[static_cast<std::size_t>(i)] * d[static_cast<std::size_t>(j)]);
  std::vector<float> s(static_cast<std::size_t>(n));
  // The roots are copied out first, because the loop below overwrites the diagonal they come from.
  for (int32_t i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = std::sqrt(a(i, i));
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      a(i, j) = 100.0f * a(i, j) / (s[static_cast<std::size_t>(i)] * s[static_cast<std::size_t>(j)]);
}

void Correlation_Report(int unit, int32_t n, int32_t corrmax, std::span<const std::string> names,
                        std::size_t name_length) {
  records::Write_Record(unit, "");
  records::Write_Record(unit, " => Correlation Matrix: ");
  records::Write_Record(unit, "");
  int32_t listed = 0;
  const numerics::Array2_R& a = Lsq_Correlation;
  if (a.rows >= n && a.cols >= n) {
    // The matrix is symmetric, so the part above the diagonal gives each pair once.
    for (int32_t i = 0; i + 1 < n; ++i)
      for (int32_t j = i + 1; j < n; ++j) {
        const float corr = a(i, j);
        // The limit itself is not listed. Written as a negation, the test also skips a NaN, which
        // a non-positive diagonal of the inverse can produce.
        if (!(corr > static_cast<float>(corrmax))) continue;
        ++listed;
        // Rounding noise can lift a full correlation just over 100; the cap also keeps the integer
        // conversion in range.
        const auto rounded = static_cast<int32_t>(std::lround(std::min(corr, 100.0f)));
        records::Write_Formatted(unit, "(a,i4,a,i2,a,a,a,a)",
                                 {"    Correlation:", rounded, " > ", corrmax, "% for parameters:   ",
                                  Padded(names[static_cast<std::size_t>(i)], name_length), " & ",
                                  Padded(names[static_cast<std::size_t>(j)], name_length)});
      }
  }
  records::Write_Record(unit, "");
  if (listed > 0)
    records::Write_Formatted(unit, "(a,i3,a,i2,a)",
                             {" => There are ", listed, " values of Correlation > ", corrmax, "%"});
  else
    // A limit of 100 goes out wider, after a blank, never as asterisks.
    records::Write_Readable(unit, "(a,i2,a)", {" => There is no correlations greater than ", corrmax, "% "},
                            "the correlation limit", true);
}

}  // namespace

void Write_LSQ_Output(float chi2, int unit, const LSQ_Conditions& conditions, const LSQ_State& state) {
  const int32_t n = std::clamp<int32_t>(conditions.free_params, 0, Max_Lsq_Params);
  // The report compares against a limit in percent, so the conversion has to come first.
  Correlations_In_Percent(n);
  Correlation_Report(unit, n, conditions.corrmax, Lsq_Free_Names, Lsq_Name_Length);
  for (const char* line :
       {"", "", "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS",
        "      --------------------------------------------------------", "", "",
        "    #   Parameter name                       No.(Model)         Final-Value   Standard "
        "Deviation",
        ""})
    records::Write_Record(unit, line);
  int32_t k = 0;
  const int32_t np = std::clamp<int32_t>(state.param_count, 0, Max_Lsq_Params);
  for (int32_t i = 0; i < np; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    if (state.codes[ui] == 0) continue;
    ++k;
    records::Write_Formatted(
        unit, "(i5,a,i6,2f20.5)",
        {k, Padded("    " + state.names[ui], 44), i + 1, state.values[ui], state.sigmas[ui]});
  }
  records::Write_Record(unit, "");
  records::Write_Formatted(unit, "(a,g13.5)", {" => Final value of Chi2: ", chi2});
}

void Write_LSQ_Output_Fit(float chi2, float flambda, int32_t m, std::span<const float> x,
                          std::span<const float> yobs, std::span<const float> ycalc, std::span<const float> w,
                          int unit, const LSQ_Conditions& conditions, const LSQ_State& state,
                          bool write_fit_file) {
  // The shortest array sets the number of points, so an m that is too large reads past none of
  // them; a negative m gives no points.
  const std::size_t count = std::min<std::size_t>(
      {static_cast<std::size_t>(std::max(m, 0)), x.size(), yobs.size(), ycalc.size(), w.size()});
  double sy = 0, sa = 0, sw = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double d = static_cast<double>(yobs[i]) - static_cast<double>(ycalc[i]);
    sy += yobs[i];
    sa += std::fabs(d);
    sw += static_cast<double>(w[i]) * d * d;
  }
  // Sum of absolute differences over the sum of the observed values: observed 10 and 30 against
  // calculated 9 and 32 give 100 * 3 / 40 = 7.5.
  const auto rfact = static_cast<float>(100.0 * sa / sy);
  const auto rwfact = static_cast<float>(100.0 * std::sqrt(sw / sy));
  const auto rex = static_cast<float>(100.0 *
                                      std::sqrt(static_cast<double>(m - conditions.free_params) / sy));
  records::Write_Record(unit, "");
  records::Write_Formatted(unit, "(a,f8.3,a,f8.3,a,f8.3)",
                           {"  Rfact= ", rfact, "   Rwfact= ", rwfact, "   Rex= ", rex});
  records::Write_Record(unit, "");
  records::Write_Formatted(unit, "(a,f16.3)", {"  Final value of Marquardt F-Lambda = ", flambda});
  Write_LSQ_Output(chi2, unit, conditions, state);
  if (!write_fit_file) return;
  // Takes the first free unit from 1 to 499. The listing is complete by now, so having no free
  // unit or failing to open the file loses only the curve, without a message.
  int fit_unit = 1;
  while (fit_unit < 500 && records::Is_Connected(fit_unit)) ++fit_unit;
  if (fit_unit >= 500) return;
  if (records::Open(fit_unit, "LM_fit.xy", {records::Open_Status::Replace, records::Open_Action::Write}) != 0)
    return;
  records::Write_Record(fit_unit, "!        X             Y-obs          Y-calc           Sigma");
  for (std::size_t i = 0; i < count; ++i)
    records::Write_Formatted(fit_unit, "(4f16.4)", {x[i], yobs[i], ycalc[i], std::sqrt(1.0f / w[i])});
  records::Close(fit_unit);
}

void Write_LSQ_Output_Tikhonov(float chi2, int unit, const LSQ_Conditions& conditions,
                               std::span<const float> values, std::span<const float> sigmas,
                               std::span<const std::string> names, std::size_t name_length) {
  // The spans also limit n, as the parameters come from the caller and not from an LSQ_State.
  const int32_t n = static_cast<int32_t>(std::min<std::size_t>(
      {static_cast<std::size_t>(std::clamp<int32_t>(conditions.free_params, 0, Max_Lsq_Params)),
       values.size(), sigmas.size(), names.size()}));
  // LM_Der_Tikhonov has already divided by the diagonal, so the factor 100 is enough here: 0.87
  // becomes 87.
  numerics::Array2_R& a = Lsq_Correlation;
  if (a.rows >= n && a.cols >= n)
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) a(i, j) *= 100.0f;
  Correlation_Report(unit, n, conditions.corrmax, names, name_length);
  for (const char* line : {"", "", "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS",
                           "      --------------------------------------------------------", "", "",
                           "    Parameter name     No.(LSQ)         Final-Value   Standard Deviation", ""})
    records::Write_Record(unit, line);
  for (int32_t k = 0; k < n; ++k) {
    const auto uk = static_cast<std::size_t>(k);
    records::Write_Formatted(unit, "(a,i6,2f20.5)",
                             {"    " + Padded(names[uk], name_length), k + 1, values[uk], sigmas[uk]});
  }
  records::Write_Record(unit, "");
  records::Write_Formatted(unit, "(a,g13.5)", {" => Final value of Chi2: ", chi2});
  records::Write_Record(
      unit,
      " => Well-behaved LSQ-problems give Tikhonov regularization equal to zero (convergence "
      "status above)");
  records::Write_Record(unit,
                        " => In ill-behaved LSQ-problems Tikhonov regularization is selected equal to "
                        "10^-6*Maximum(Singular Value) in SVDecomposition");
  // Matches the factor max(chi2, 1) in LM_Der_Tikhonov: at Chi2 = 4 the deviations were doubled,
  // at 1 or below they were left alone.
  if (chi2 > 1.0f)
    records::Write_Record(unit, " => The LSQ-standard deviations have been mutiplied by SQRT(Chi2)");
}

}  // namespace vdl::least_squares
