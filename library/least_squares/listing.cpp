#include "least_squares/listing.hpp"

#include <algorithm>
#include <cmath>

#include "records/records.hpp"

namespace vdl::least_squares {

namespace {

// Lsq_Correlation from the inverse of the normalised curvature into
// correlations in percent, in place.
void Correlations_In_Percent(int32_t n) {
  numerics::Array2_R& a = Lsq_Correlation;
  const numerics::Array2_R& c = Lsq_Curvature;
  if (a.rows < n || a.cols < n || c.rows < n || c.cols < n) return;
  std::vector<float> d(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) d[static_cast<std::size_t>(i)] = c(i, i) > 0.0f ? c(i, i) : 1.0f;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      a(i, j) = a(i, j) / std::sqrt(d[static_cast<std::size_t>(i)] * d[static_cast<std::size_t>(j)]);
  std::vector<float> s(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = std::sqrt(a(i, i));
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      a(i, j) = 100.0f * a(i, j) / (s[static_cast<std::size_t>(i)] * s[static_cast<std::size_t>(j)]);
}

void Correlation_Report(int unit, int32_t n, int32_t corrmax) {
  records::Write_Record(unit, "");
  records::Write_Record(unit, " => Correlation Matrix: ");
  records::Write_Record(unit, "");
  int32_t listed = 0;
  const numerics::Array2_R& a = Lsq_Correlation;
  if (a.rows >= n && a.cols >= n) {
    for (int32_t i = 0; i + 1 < n; ++i)
      for (int32_t j = i + 1; j < n; ++j) {
        const float corr = a(i, j);
        if (!(corr > static_cast<float>(corrmax))) continue;
        ++listed;
        const auto rounded = static_cast<int32_t>(std::lround(std::min(corr, 100.0f)));
        records::Write_Formatted(unit, "(a,i4,a,i2,a,a,a,a)",
                                 {"    Correlation:", rounded, " > ", corrmax, "% for parameters:   ",
                                  Padded(Lsq_Free_Names[static_cast<std::size_t>(i)], Lsq_Name_Length), " & ",
                                  Padded(Lsq_Free_Names[static_cast<std::size_t>(j)], Lsq_Name_Length)});
      }
  }
  records::Write_Record(unit, "");
  if (listed > 0)
    records::Write_Formatted(unit, "(a,i3,a,i2,a)",
                             {" => There are ", listed, " values of Correlation > ", corrmax, "%"});
  else
    records::Write_Formatted(unit, "(a,i2,a)", {" => There is no correlations greater than ", corrmax, "% "});
}

}  // namespace

void Write_LSQ_Output(float chi2, int unit, const LSQ_Conditions& conditions, const LSQ_State& state) {
  const int32_t n = std::clamp<int32_t>(conditions.free_params, 0, Max_Lsq_Params);
  Correlations_In_Percent(n);
  Correlation_Report(unit, n, conditions.corrmax);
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

}  // namespace vdl::least_squares
