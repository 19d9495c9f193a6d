/*
 * Refines the free parameters of a model by Marquardt's damped least squares, one cycle at a time,
 * until Chi2 settles. A driver copies the state into a Refinement, then loops: a cycle builds the
 * normal equations from the model's derivatives, tries steps with growing F-lambda and hands back
 * new values, after which Refinement tests for the end and takes the values over. Two variants run
 * side by side, one passing the model a packed vector of free values, the other a whole state. The
 * curvature, its scaled inverse, the free names, new values and shifts live in module-wide
 * variables, so the steps of a cycle must run in order and two refinements cannot be interleaved.
 * After convergence one more cycle without a step gives the undamped sigmas for the final listing.
 */
#include "vdl/least_squares/marquardt.hpp"

#include <algorithm>
#include <cmath>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/least_squares/listing.hpp"
#include "vdl/least_squares/lsq.hpp"
#include "vdl/numerics/lu.hpp"

namespace vdl::least_squares {

namespace {

// A curvature diagonal below this means that the observations hardly depend on the parameter.
// Complete then gives up, because Invert and Correction divide by the square roots of these
// diagonals.
constexpr float Smallest_Diagonal = 1.0e-30f;
// Serves twice: Run_Trials makes no step for an F-lambda below it, and Invert takes a diagonal
// below it as the sign of the parameter to blame.
constexpr float No_Step_Lambda = 1.0e-20f;
constexpr float Largest_Lambda = 1.0e20f;

// Here j is the 1-based number among the free parameters, not the parameter number in the state,
// since Lsq_Free_Names is packed in that order.
void Singular(int32_t j) {
  Set_Err_Lsq(records::Formatted_Text("(a,i5,a,a)",
                                      {" => Singular matrix!!, problem with parameter no.:", j, " -> ",
                                       std::string(Used(Lsq_Free_Names[static_cast<std::size_t>(j - 1)]))}));
}

// The normal equations of one cycle: alpha (in Lsq_Curvature, full and
// symmetric) and beta, from the derivative pass the caller runs through
// add(i, der) for each observation.
struct Normal_Equations {
  int32_t n = 0;
  std::vector<float> beta;
  // Must open every cycle: Add only accumulates, so sums left from the previous cycle would
  // otherwise be counted again.
  void Start(int32_t count) {
    n = count;
    beta.assign(static_cast<std::size_t>(n), 0.0f);
    Lsq_Curvature = numerics::Array2_R(n, n);
  }
  // The residual arrives already multiplied by its weight, while w is applied here to the
  // derivative products. With residual 2, w 0.5 and derivatives (1, 3), beta grows by (1, 3) and
  // the lower triangle by 0.5, 1.5 and 4.5.
  void Add(float residual_w, float w, std::span<const float> der) {
    numerics::Array2_R& alpha = Lsq_Curvature;
    for (int32_t j = 0; j < n; ++j) {
      const float dj = der[static_cast<std::size_t>(j)];
      beta[static_cast<std::size_t>(j)] += residual_w * dj;
      // Only the lower triangle is summed, which halves the work per observation; Invert reads
      // both halves and so depends on Complete having mirrored it.
      for (int32_t k = 0; k <= j; ++k) alpha(j, k) += w * dj * der[static_cast<std::size_t>(k)];
    }
  }
  // False (with the failing parameter, 1-based) when a diagonal element is
  // too small; otherwise the upper triangle is filled.
  bool Complete(int32_t& bad) {
    numerics::Array2_R& alpha = Lsq_Curvature;
    for (int32_t j = 0; j < n; ++j)
      if (alpha(j, j) < Smallest_Diagonal) {
        bad = j + 1;
        return false;
      }
    for (int32_t j = 0; j < n; ++j)
      for (int32_t k = 0; k < j; ++k) alpha(k, j) = alpha(j, k);
    return true;
  }
  // The scaled matrix with 1 + flambda on its diagonal, inverted into
  // Lsq_Correlation. False (with the parameter to blame) when singular.
  bool Invert(float flambda, int32_t& bad) {
    // Scaling by the diagonals brings parameters of very different size to a common measure. For
    // alpha = (4, 2; 2, 9) the off-diagonal element is 2 / sqrt(36) = 0.333, and with flambda
    // 0.001 both diagonals are 1.001.
    const numerics::Array2_R& alpha = Lsq_Curvature;
    numerics::Array2_R& c = Lsq_Correlation;
    c = numerics::Array2_R(n, n);
    for (int32_t j = 0; j < n; ++j)
      for (int32_t k = 0; k < n; ++k)
        c(j, k) = j == k ? 1.0f + flambda : alpha(j, k) / std::sqrt(alpha(j, j) * alpha(k, k));
    bool singular = false;
    // The inverse replaces the scaled matrix in place. Lsq_Curvature stays untouched, so the next
    // trial can rebuild the matrix with another F-lambda without a new derivative pass.
    numerics::Invert_Matrix_LU(c, c, singular);
    if (!singular) return true;
    // The first parameter whose diagonal the failed inversion left near 0,
    // else the one with the smallest.
    bad = 1;
    for (int32_t j = 0; j < n; ++j)
      if (c(j, j) < No_Step_Lambda) {
        bad = j + 1;
        return false;
      }
    // Here bad is 1-based while j is 0-based, hence the bad - 1; on equal diagonals the earlier
    // parameter keeps the blame.
    for (int32_t j = 1; j < n; ++j)
      if (c(j, j) < c(bad - 1, bad - 1)) bad = j + 1;
    return false;
  }
  // The correction of free parameter j for the inverted scaled matrix.
  float Correction(int32_t j) const {
    // Dividing by the same square roots undoes the scaling, giving row j of the damped inverse
    // times beta. With one parameter, alpha 4 and beta 2, F-lambda 0 gives 1 * 2 / 4 = 0.5, and
    // F-lambda 1 halves it to 0.25.
    const numerics::Array2_R& alpha = Lsq_Curvature;
    const numerics::Array2_R& c = Lsq_Correlation;
    float s = 0.0f;
    for (int32_t k = 0; k < n; ++k)
      s += c(j, k) * beta[static_cast<std::size_t>(k)] / std::sqrt(alpha(j, j) * alpha(k, k));
    return s;
  }
  // The deviation comes from the unscaled diagonal of the inverse and contains no Chi2 factor. It
  // reflects whatever F-lambda was used in the last Invert, so a damped matrix gives a smaller
  // value than the undamped one.
  float Sigma(int32_t j) const { return std::sqrt(std::fabs(Lsq_Correlation(j, j) / Lsq_Curvature(j, j))); }
};

// Keeps n and beta between the derivative pass and the trials. Marquardt_Refine_Data also reads it
// after its last cycle, so nothing may call Start in between.
Normal_Equations Eq;

// Each trial evaluates the model at all observations, so large data sets get fewer. Starting at
// 0.001, F-lambda passes 1e20 by about the 25th trial, so the limit of 40 is not reached from
// there, while the limit of 20 stops at 1e16.
int32_t Trial_Limit(int32_t nobs) { return nobs <= 2000 ? 40 : 20; }

// A negative count fails here, before it is turned into an unsigned size that would look huge; a
// count of 0 passes with arrays of any length.
bool Spans_Hold(int32_t nobs, std::initializer_list<std::size_t> sizes) {
  return nobs >= 0 && std::all_of(sizes.begin(), sizes.end(),
                                  [&](std::size_t s) { return s >= static_cast<std::size_t>(nobs); });
}

// The free parameters of a state: their parameter numbers (0-based), in order.
std::vector<int32_t> Free_Positions(const LSQ_State& state) {
  // A nonzero code marks a parameter as free. Codes (5, 0, 7) give positions (0, 2), in rising
  // order, which the loops that walk free and fixed parameters together rely on.
  std::vector<int32_t> f;
  const int32_t np = std::clamp(state.param_count, 0, Max_Lsq_Params);
  for (int32_t i = 0; i < np && static_cast<std::size_t>(i) < state.codes.size(); ++i)
    if (state.codes[static_cast<std::size_t>(i)] != 0) f.push_back(i);
  return f;
}

// Empty when the state's counts and arrays are within the module's
// capacity; otherwise the reason.
std::string Check_State(const LSQ_State& state) {
  // The sign and the upper bound are tested first, so the conversion to an unsigned size below
  // sees only a valid count.
  const int32_t np = state.param_count;
  if (np < 0 || np > Max_Lsq_Params) return "more than " + std::to_string(Max_Lsq_Params) + " parameters";
  const auto un = static_cast<std::size_t>(np);
  if (state.codes.size() < un || state.values.size() < un || state.sigmas.size() < un ||
      state.names.size() < un || state.derivatives.size() < un)
    return "the parameter arrays are shorter than param_count";
  return {};
}

// The trials of one cycle, t counting them: trial makes the step of the
// current F-lambda and returns its Chi2, rejected undoes it. Returns the
// failure code: 2 for a singular scaled matrix (Err_Lsq set), 1 when the
// trials or F-lambda run out, else 0; accepted tells whether the last trial
// was taken (never without a step, F-lambda below 1e-20, where chi2 is the
// Chi2 at the start).
int32_t Run_Trials(int32_t limit, float chisq1, float& flambda, float& chi2, int32_t& t, bool& accepted,
                   const std::function<float()>& trial, const std::function<void()>& rejected) {
  accepted = false;
  while (true) {
    // Counting starts from the caller's value, so t must come in as 0 for the limit to hold.
    ++t;
    int32_t bad = 0;
    if (!Eq.Invert(flambda, bad)) {
      Singular(bad);
      return 2;
    }
    // Tested after the inversion on purpose: a call with F-lambda 0 still leaves the undamped
    // inverse in Lsq_Correlation, from which the final sigmas are taken, while the parameters stay
    // where they are.
    if (flambda < No_Step_Lambda) {
      chi2 = chisq1;
      return 0;
    }
    const float chisqr = trial();
    chi2 = chisqr;
    // Comes before the comparison, so the last permitted trial ends with code 1 whatever its Chi2,
    // and chi2 then belongs to that trial.
    if (t == limit || flambda > Largest_Lambda) return 1;
    // An equal Chi2 also counts as accepted, so at the minimum, where a step changes nothing, the
    // cycle ends at once instead of raising F-lambda to its limit.
    if (!(chisqr > chisq1)) {
      accepted = true;
      return 0;
    }
    // More damping shortens the next step and turns it towards the gradient direction. The undo
    // follows, so the next trial again starts from the values of the cycle's beginning.
    flambda *= 10.0f;
    rejected();
  }
}

}  // namespace

// One cycle on the packed free values: a holds them in and, after an accepted trial, out.
// conditions.free_params must already be set, as it gives the length used of a and sa.
void Marquardt_Cycle(const Marquardt_Model& model, std::span<const float> x, std::span<const float> y,
                     std::span<float> w, int32_t nobs, const LSQ_Conditions& conditions, std::span<float> a,
                     std::span<float> sa, float& flambda, std::span<float> yc, float& chi2, int32_t& ifail,
                     int32_t& ntrials) {
  const int32_t n = std::max(conditions.free_params, 0);
  const int32_t limit = Trial_Limit(nobs);
  ifail = 0;
  ntrials = 0;
  const auto un = static_cast<std::size_t>(n);
  if (n > Max_Lsq_Params || a.size() < un || sa.size() < un ||
      !Spans_Hold(nobs, {x.size(), y.size(), w.size(), yc.size()})) {
    Set_Err_Lsq(
        " => Improper input to Marquardt_Cycle: more free parameters or observations than the arrays hold");
    ifail = 2;
    return;
  }
  Eq.Start(n);
  std::vector<float> der(un, 0.0f), b(un, 0.0f);
  for (int32_t i = 0; i < nobs; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    model(i + 1, x[ui], yc[ui], a, der);
    // The weight is renewed before Add uses it, and a calculated value of 0 keeps the old weight.
    // The trials leave w alone, so their Chi2 is compared with chisq1 under equal weights.
    if (conditions.weighting == 1 && yc[ui] != 0.0f) w[ui] = 1.0f / yc[ui];
    Eq.Add((y[ui] - yc[ui]) * w[ui], w[ui], der);
  }
  int32_t bad = 0;
  // Must precede the trials: it fills the upper triangle and stops the cycle before any scaling by
  // a vanishing diagonal.
  if (!Eq.Complete(bad)) {
    Singular(bad);
    ifail = 2;
    return;
  }
  const float chisq1 = Calc_Chi2(nobs - n, nobs, y, w, yc);
  bool accepted = false;
  int32_t t = 0;
  ifail = Run_Trials(
      limit, chisq1, flambda, chi2, t, accepted,
      [&] {
        // The trial values go to b while a stays as it was, which is why the undo function handed
        // over below is empty.
        for (int32_t j = 0; j < n; ++j)
          b[static_cast<std::size_t>(j)] = a[static_cast<std::size_t>(j)] + Eq.Correction(j);
        // The empty derivative span makes this a call for values alone; the model has to accept it
        // without writing derivatives. yc is overwritten by each trial, rejected ones included.
        for (int32_t i = 0; i < nobs; ++i)
          model(i + 1, x[static_cast<std::size_t>(i)], yc[static_cast<std::size_t>(i)], b, {});
        return Calc_Chi2(nobs - n, nobs, y, w, yc);
      },
      [] {});
  // With a singular matrix there is no inverse to take sigmas from, so a and sa keep the values
  // they came with and ntrials stays 0.
  if (ifail == 2) return;
  ntrials = t;
  // Written for an unaccepted trial and for a call without a step too, which the closing call of
  // Marquardt_Refine depends on.
  for (int32_t j = 0; j < n; ++j) sa[static_cast<std::size_t>(j)] = Eq.Sigma(j);
  if (accepted) std::copy(b.begin(), b.end(), a.begin());
  // Eases the damping for the next cycle. Accepted at the first trial, 0.001 becomes 0.0001; after
  // one rejection it goes to 0.01 and back to 0.001.
  flambda /= 10.0f;
}

// The same cycle for a model that reads the whole state. The trial values reach the caller through
// Lsq_New_Values and Lsq_Shifts; state.values is not changed here, only the sigmas are.
void Marquardt_Cycle_Data(const Marquardt_Data_Model& model, LSQ_Data& data, const LSQ_Conditions& conditions,
                          LSQ_State& state, float& flambda, float& chi2, int32_t& ifail, int32_t& ntrials) {
  const int32_t n = std::max(conditions.free_params, 0);
  const int32_t nobs = data.nobs;
  const int32_t limit = Trial_Limit(nobs);
  ifail = 0;
  ntrials = 0;
  const std::vector<int32_t> free = Free_Positions(state);
  // free_params may not exceed the number of nonzero codes, since the first n entries of free are
  // used as indices below.
  if (!Check_State(state).empty() || n > Max_Lsq_Params || static_cast<int32_t>(free.size()) < n ||
      !Spans_Hold(nobs, {data.x.size(), data.y.size(), data.w.size(), data.yc.size()})) {
    Set_Err_Lsq(" => Improper input to Marquardt_Cycle_Data: counts and codes of the state do not agree");
    ifail = 2;
    return;
  }
  // The model and the trials work on this copy, so state remains the point to which a rejected
  // trial returns.
  Lsq_Work_State = state;
  Eq.Start(n);
  std::vector<float> der(static_cast<std::size_t>(n), 0.0f);
  for (int32_t i = 0; i < nobs; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    model(i + 1, data.x[ui], data.yc[ui], Lsq_Work_State, true);
    if (conditions.weighting == 1 && data.yc[ui] != 0.0f) data.w[ui] = 1.0f / data.yc[ui];
    // The model leaves derivatives by parameter number; this packs them by free number. With codes
    // (5, 0, 7), der takes derivatives 0 and 2.
    for (int32_t k = 0; k < n; ++k)
      der[static_cast<std::size_t>(k)] =
          Lsq_Work_State.derivatives[static_cast<std::size_t>(free[static_cast<std::size_t>(k)])];
    Eq.Add((data.y[ui] - data.yc[ui]) * data.w[ui], data.w[ui], der);
  }
  int32_t bad = 0;
  if (!Eq.Complete(bad)) {
    Singular(bad);
    ifail = 2;
    return;
  }
  const float chisq1 = Calc_Chi2(nobs - n, nobs, data.y, data.w, data.yc);
  // Starting from the current values makes a cycle without a step report shifts of 0 instead of
  // unset numbers.
  std::vector<float> r(static_cast<std::size_t>(n));
  for (int32_t k = 0; k < n; ++k)
    r[static_cast<std::size_t>(k)] =
        state.values[static_cast<std::size_t>(free[static_cast<std::size_t>(k)])];
  bool accepted = false;
  ifail = Run_Trials(
      limit, chisq1, flambda, chi2, ntrials, accepted,
      [&] {
        for (int32_t k = 0; k < n; ++k) {
          const auto f = static_cast<std::size_t>(free[static_cast<std::size_t>(k)]);
          // The correction is added to the work state itself, so a rejected trial must copy state
          // back; otherwise the corrections of successive trials would add up.
          r[static_cast<std::size_t>(k)] = Lsq_Work_State.values[f] + Eq.Correction(k);
          Lsq_Work_State.values[f] = r[static_cast<std::size_t>(k)];
        }
        for (int32_t i = 0; i < nobs; ++i)
          model(i + 1, data.x[static_cast<std::size_t>(i)], data.yc[static_cast<std::size_t>(i)],
                Lsq_Work_State, false);
        return Calc_Chi2(nobs - n, nobs, data.y, data.w, data.yc);
      },
      [&] { Lsq_Work_State = state; });
  if (ifail == 2) return;
  std::size_t k = 0;
  // Walks all parameters with k following the free ones, which works because free is in rising
  // order. A fixed parameter gets its own value, shift 0 and sigma 0.
  for (int32_t i = 0; i < std::clamp(state.param_count, 0, Max_Lsq_Params); ++i) {
    const auto ui = static_cast<std::size_t>(i);
    if (k < free.size() && free[k] == i && static_cast<int32_t>(k) < n) {
      Lsq_New_Values[ui] = r[k];
      Lsq_Shifts[ui] = r[k] - state.values[ui];
      if (accepted) state.sigmas[ui] = Eq.Sigma(static_cast<int32_t>(k));
      ++k;
    } else {
      Lsq_New_Values[ui] = state.values[ui];
      Lsq_Shifts[ui] = 0.0f;
      state.sigmas[ui] = 0.0f;
    }
  }
  flambda /= 10.0f;
}

// Expects state.values to hold the values from before the cycle, as they fill the Old-Value
// column; it therefore runs before the new ones are taken over. Names are indexed by free number,
// the other arrays by parameter number.
void Write_Marquardt_Cycle(int32_t cycle, int unit, float chi2, const LSQ_State& state) {
  records::Write_Formatted(unit, "(/,/,a,i5,a,f14.6)", {" => Cycle No.:", cycle, "  Chi2 =", chi2});
  records::Write_Formatted(
      unit, "(/,/,a,/)",
      {"              Name-Par       No.      Old-Value          Change        New-Value   "
       "      Sigma        Change/Sigma"});
  std::size_t k = 0;
  for (const int32_t i : Free_Positions(state)) {
    const auto ui = static_cast<std::size_t>(i);
    const float s = state.sigmas[ui];
    const std::string name = " " + std::string(Used(Lsq_Free_Names[k++]));
    // A vanishing sigma would make the ratio infinite, so the column shows 0 there.
    records::Write_Formatted(unit, "(a25,i6,a,5f16.6)",
                             {name, i + 1, " ", state.values[ui], Lsq_Shifts[ui], Lsq_New_Values[ui], s,
                              s > 1.0e-36f ? Lsq_Shifts[ui] / s : 0.0f});
  }
}

namespace {

// The progress lines of a refinement: to the caller's list (never past its
// end) or to the standard output.
struct Scroll {
  // Null selects the standard output. A list keeps the size the caller gave it, and lines beyond
  // that are dropped.
  std::vector<std::string>* lines;
  std::size_t length;
  int32_t count = 0;
  void Put(std::size_t index, const std::string& text, bool to_screen = true) const {
    if (lines) {
      if (index < lines->size()) (*lines)[index] = Padded(Fit(text, length), length);
    } else if (to_screen) {
      records::Write_Record(6, Used(text));
    }
  }
  // The counter advances even when the line is dropped or not shown, so positions do not depend on
  // where the output goes.
  void Next(const std::string& text, bool to_screen = true) {
    Put(static_cast<std::size_t>(count++), text, to_screen);
  }
  // Writes at the next position without claiming it, which suits a closing message: a later Next
  // would overwrite it.
  void After(const std::string& text) const { Put(static_cast<std::size_t>(count), text); }
};

void Write_Header(int unit, int32_t max_calls, int32_t nobs) {
  const std::string dashes = " -------------------------------------------------";
  records::Write_Formatted(unit, "(/,a)", {dashes});
  records::Write_Formatted(unit, "(a,i3,a)",
                           {" => Marquardt Least Squares Fitting for ", max_calls, " cycles"});
  records::Write_Formatted(unit, "(a,/)", {dashes});
  records::Write_Formatted(unit, "(a,i6)", {" => Number of observations   : ", nobs});
}

void Write_Free_Count(int unit, int32_t n, float x1, float xn) {
  records::Write_Formatted(unit, "(a,i6)", {" => Number of free parameters: ", n});
  records::Write_Formatted(unit, "(2(a,f12.4),a)", {" => Range of variable X      : (", x1, ",", xn, ")"});
}

void Write_Restored(int unit, const LSQ_Conditions& conditions) {
  // The bound keeps the conversion to a 32-bit integer within range; a percentage too large for
  // it, or not a number, is printed as 0.
  const double p = std::round(static_cast<double>(conditions.box_percent));
  records::Write_Formatted(unit, "(/,a,/,a,i2,a)",
                           {" => Some parameters have been restored to their initial value ",
                            "    because of local divergence (change > ",
                            std::fabs(p) < 1.0e9 ? static_cast<int32_t>(p) : 0, "%)"});
  records::Write_Formatted(unit, "(a,/)", {"    Look at the above list for parameters having a '*'"});
}

void Write_Converged(int unit, Scroll& scroll, const char* text) {
  scroll.After(text);
  records::Write_Formatted(unit, "(/,a,/)", {text});
}

// The explanation of an unconverged stop and the diagonal of the normal matrix.
void Write_Not_Converged(int unit, int32_t n) {
  records::Write_Formatted(unit, "(a)", {"    If Chi2 is reasonably low, you may have reached the minimum"});
  records::Write_Formatted(unit, "(a)", {"    within the precision of the machine.                       "});
  records::Write_Formatted(unit, "(a)", {"    Otherwise, look at the output file to search for the reason "});
  records::Write_Formatted(unit, "(a,/)",
                           {"    of anomalous behaviour and try to start from new parameters"});
  records::Write_Formatted(unit, "(/,a,/)", {" =>  Diagonal elements of LSQ-matrix before inversion"});
  // This is the matrix of the last cycle that got as far as Start. A cycle refused for improper
  // input leaves an older one, perhaps of another size, hence the extra bounds on k.
  const numerics::Array2_R& c = Lsq_Curvature;
  for (int32_t k = 0; k < n && k < c.rows && k < c.cols; ++k) {
    std::string label = "    " + std::string(Used(Lsq_Free_Names[static_cast<std::size_t>(k)])) + "  (";
    // Right-aligns the label in the 30 columns of the format. The name "Scale" gives 12 characters
    // and so 18 blanks in front; longer labels are cut at 30.
    label = label.size() > 30 ? label.substr(0, 30) : std::string(30 - label.size(), ' ') + label;
    records::Write_Formatted(unit, "(a30,i3,a,i3,a,f16.6)", {label, k + 1, ",", k + 1, ")", c(k, k)});
  }
}

// The mark of a parameter put back in its box, added to its current name.
void Mark_Restored(const std::vector<std::string>& before, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    const auto uk = static_cast<std::size_t>(k);
    // A changed name is the sign that the parameter was put back. The mark is set anew on the
    // earlier name, so both drivers show it in the same form.
    if (Lsq_Free_Names[uk] != before[uk])
      Lsq_Free_Names[uk] = Fit(std::string(Used(before[uk])) + "-*", Lsq_Name_Length);
  }
}

std::string Cycle_Line(const char* lead, int32_t c, const char* chi2_text, float chi2, float flambda,
                       int32_t ntrials) {
  return records::Formatted_Text(
      "(a,i5,2(a,f14.6),a,i3)",
      {lead, c, chi2_text, chi2, "  Marquardt-Lambda: ", flambda, "  Ntrials: ", ntrials});
}

// An empty reason means that the check passed. Otherwise the message goes both to the module's
// error text and to the unit, and the caller must stop.
bool Improper(int unit, const std::string& why) {
  if (why.empty()) return false;
  Set_Err_Lsq(" => Improper input to the Marquardt refinement: " + why);
  records::Write_Record(unit, Err_Lsq_Mess);
  return true;
}

}  // namespace

namespace {

// What the two drivers share: the opening listing and checks, the free
// parameters, the progress lines and the end of each cycle.
struct Refinement {
  int unit;
  LSQ_Conditions& conditions;
  LSQ_State& state;
  Scroll scroll;
  std::vector<int32_t> free;
  int32_t n = 0;
  float flambda = 0.001f;
  // Large enough that the first cycle cannot pass for convergence, as there is no earlier Chi2 to
  // compare with.
  float chi2_old = 1.0e30f;

  // False when the input is improper (reported on the unit).
  bool Begin(int32_t nobs, bool spans_ok, std::span<const float> x) {
    // Cleared before any check, so a refinement refused for improper input does not keep the flag
    // of an earlier one.
    conditions.converged = false;
    Write_Header(unit, conditions.max_calls, nobs);
    if (Improper(unit, Check_State(state))) return false;
    if (Improper(unit, spans_ok ? std::string() : "fewer values than observations")) return false;
    free = Free_Positions(state);
    n = static_cast<int32_t>(free.size());
    // The names go by free-parameter number, as every reader takes them.
    for (int32_t k = 0; k < n; ++k)
      Lsq_Free_Names[static_cast<std::size_t>(k)] = Fit(
          state.names[static_cast<std::size_t>(free[static_cast<std::size_t>(k)])], Lsq_Name_Length);
    // The cycles take their number of parameters from here, so this has to be set before the first
    // of them runs.
    conditions.free_params = n;
    // Takes the first and last point, which are the limits of X only when the points are in order.
    Write_Free_Count(unit, n, nobs > 0 ? x[0] : 0.0f,
                     nobs > 0 ? x[static_cast<std::size_t>(nobs - 1)] : 0.0f);
    if (scroll.lines)
      for (std::string& line : *scroll.lines) line = std::string(scroll.length, ' ');
    return true;
  }

  // After the cycle call: true when the refinement ends here (a failure,
  // with unconverged writing its own lines, or convergence).
  bool Ended(float chi2, int32_t ifail, const std::function<void()>& unconverged) {
    // The change in percent of the new Chi2. Going from 4.001 to 4.0 gives 0.025 and the
    // refinement continues; at 4.0 it ends once the difference is below 0.000004.
    const float change = 100.0f * std::fabs(chi2 - chi2_old) / chi2;
    if (ifail != 0) {
      scroll.Next(records::Formatted_Text(
                      "(a,i3,a)", {" => IFAIL /= 0 : ", ifail, " " + std::string(Used(Err_Lsq_Mess))}),
                  ifail != 1);
      // Running out of trials close to the minimum is normal, since no step can improve Chi2
      // there. A change of at most 0.001 percent therefore counts as convergence, a wider bound
      // than for a successful cycle.
      if (ifail == 1 && change <= 0.001f) {
        conditions.converged = true;
        Write_Converged(unit, scroll, " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)");
      } else {
        unconverged();
        Write_Not_Converged(unit, n);
      }
      return true;
    }
    if (change < 1.0e-4f) {
      conditions.converged = true;
      Write_Converged(unit, scroll, " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");
      return true;
    }
    chi2_old = chi2;
    return false;
  }

  // The progress line and table of cycle c, then the new values taken over.
  void Close_Cycle(int32_t c, float chi2, int32_t ntrials) {
    // The F-lambda shown is the one for the next cycle, because the cycle has already divided it
    // by ten.
    scroll.Next(Cycle_Line(" => Cycle No.:", c, "  Chi2 =", chi2, flambda, ntrials));
    // The table must be written before the loop below, which overwrites the old values it lists.
    if (conditions.max_calls <= 50) Write_Marquardt_Cycle(c, unit, chi2, state);
    for (int32_t i = 0; i < state.param_count; ++i)
      state.values[static_cast<std::size_t>(i)] = Lsq_New_Values[static_cast<std::size_t>(i)];
  }

  // New values, shifts and sigmas of every parameter from the packed free
  // values and sigmas; with take, the values themselves too.
  void Unpack(std::span<const float> fv, std::span<const float> fs, bool take) {
    std::size_t k = 0;
    for (int32_t i = 0; i < state.param_count; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      if (k < free.size() && free[k] == i) {
        Lsq_New_Values[ui] = fv[k];
        state.sigmas[ui] = fs[k];
        // Has to be formed before take replaces state.values, or each shift would come out as 0.
        Lsq_Shifts[ui] = fv[k] - state.values[ui];
        if (take) {
          // Returns to the plain name of the state, dropping any "-*" mark, for the final listing.
          Lsq_Free_Names[k] = Fit(state.names[ui], Lsq_Name_Length);
          state.values[ui] = fv[k];
        }
        ++k;
      } else {
        state.sigmas[ui] = 0.0f;
        Lsq_New_Values[ui] = state.values[ui];
        Lsq_Shifts[ui] = 0.0f;
      }
    }
  }
};

}  // namespace

void Marquardt_Refine(const Marquardt_Model& model, std::span<const float> x, std::span<const float> y,
                      std::span<float> w, std::span<float> yc, int32_t nobs, LSQ_Conditions& conditions,
                      LSQ_State& state, int unit, float& chi2, std::vector<std::string>* scroll_lines,
                      std::size_t line_length) {
  Refinement r{unit, conditions, state, {scroll_lines, line_length}, {}};
  if (!r.Begin(nobs, Spans_Hold(nobs, {x.size(), y.size(), w.size(), yc.size()}), x)) return;
  const auto un = static_cast<std::size_t>(r.n);
  // These are views of the module's arrays, so what the cycle and the box constraints write is
  // visible there without copying.
  std::span<float> fv(Lsq_Free_Values.data(), un), fs(Lsq_Free_Sigmas.data(), un);
  int32_t ifail = 0, ntrials = 0;
  for (int32_t c = 1; c <= conditions.max_calls; ++c) {
    // Packed afresh in each cycle, because Close_Cycle has just put the new values into the state.
    for (std::size_t k = 0; k < un; ++k) fv[k] = state.values[static_cast<std::size_t>(r.free[k])];
    Marquardt_Cycle(model, x, y, w, nobs, conditions, fv, fs, r.flambda, yc, chi2, ifail, ntrials);
    if (r.Ended(chi2, ifail, [&] {
          r.scroll.After(
              " => Marquardt convergence not reached (F-lambda increased too much, see output file).");
          records::Write_Formatted(unit, "(/,a)",
                                   {" => Marquardt convergence not reached (F-lambda increased too much)."});
        }))
      break;
    r.Unpack(fv, fs, false);
    if (conditions.box_constraints) {
      // Mark_Restored can tell which parameters were put back only by comparing with the names as
      // they were before the call.
      const std::vector<std::string> before(Lsq_Free_Names.begin(), Lsq_Free_Names.begin() + r.n);
      bool restored = false;
      Apply_Box_Constraints(fv, fs, restored, conditions, state);
      Mark_Restored(before, r.n);
      if (restored) Write_Restored(unit, conditions);
    }
    r.Close_Cycle(c, chi2, ntrials);
  }
  if (conditions.converged) {
    // Both values lie below 1e-20, so the next cycle makes no step. It recalculates yc and Chi2 at
    // the final values and inverts the matrix with a diagonal of 1, which gives undamped sigmas.
    r.flambda = r.flambda <= 10.0f ? 0.0f : 5.0e-21f;
    Marquardt_Cycle(model, x, y, w, nobs, conditions, fv, fs, r.flambda, yc, chi2, ifail, ntrials);
    r.Unpack(fv, fs, true);
  }
  // Reached without convergence as well; only input refused by Begin leaves no final listing.
  Write_LSQ_Output_Fit(chi2, r.flambda, nobs, x, y, yc, w, unit, conditions, state);
}

void Marquardt_Refine_Data(const Marquardt_Data_Model& model, LSQ_Data& data, LSQ_Conditions& conditions,
                           LSQ_State& state, int unit, float& chi2, std::vector<std::string>* scroll_lines,
                           std::size_t line_length) {
  const int32_t nobs = data.nobs;
  Refinement r{unit, conditions, state, {scroll_lines, line_length}, {}};
  if (!r.Begin(nobs, Spans_Hold(nobs, {data.x.size(), data.y.size(), data.w.size(), data.yc.size()}), data.x))
    return;
  int32_t ifail = 0, ntrials = 0;
  for (int32_t c = 1; c <= conditions.max_calls; ++c) {
    Marquardt_Cycle_Data(model, data, conditions, state, r.flambda, chi2, ifail, ntrials);
    if (r.Ended(chi2, ifail, [&] {
          // The failed trials have left yc at values that were not taken, so the curve and Chi2
          // are recalculated at the state's values before they are reported.
          for (int32_t i = 0; i < nobs; ++i)
            model(i + 1, data.x[static_cast<std::size_t>(i)], data.yc[static_cast<std::size_t>(i)], state,
                  false);
          chi2 = Calc_Chi2(nobs - r.n, nobs, data.y, data.w, data.yc);
          const std::string line = Cycle_Line(" => Marquardt convergence not reached! Cycle No.:", c,
                                              "  Last Chi2 =", chi2, r.flambda, ntrials);
          r.scroll.After(line);
          records::Write_Formatted(unit, "(/,a)", {std::string(Used(line))});
        }))
      break;
    if (conditions.box_constraints) {
      bool restored = false;
      // Turns the percentage into a fraction. With box_percent 20, a value going from 5 to 6.5
      // changes by 0.3 and is put back, while 5.9 changes by 0.18 and stays.
      const float limit = 0.01f * conditions.box_percent;
      for (std::size_t k = 0; k < r.free.size(); ++k) {
        const auto ui = static_cast<std::size_t>(r.free[k]);
        const float v = state.values[ui];
        // For a value this close to 0 a relative change says nothing, so such a parameter may move
        // freely.
        if (std::fabs(v) <= 1.0e-7f || !(std::fabs(Lsq_New_Values[ui] - v) / std::fabs(v) > limit)) continue;
        restored = true;
        // Close_Cycle copies Lsq_New_Values into the state, so resetting the entry here is what
        // keeps the old value.
        Lsq_New_Values[ui] = v;
        Lsq_Shifts[ui] = 0.0f;
        Lsq_Free_Names[k] = Fit(std::string(Used(Lsq_Free_Names[k])) + "-*", Lsq_Name_Length);
      }
      if (restored) Write_Restored(unit, conditions);
    }
    r.Close_Cycle(c, chi2, ntrials);
  }
  if (conditions.converged) {
    r.flambda = r.flambda <= 10.0f ? 0.0f : 5.0e-21f;
    // Evaluates at state.values. Ended returned before Close_Cycle in the converging cycle, so
    // these are the values with which that cycle began, and yc, Chi2 and the sigmas now belong to
    // them.
    Marquardt_Cycle_Data(model, data, conditions, state, r.flambda, chi2, ifail, ntrials);
    // The cycle without a step keeps the sigmas of the last accepted trial,
    // damped by its F-lambda; the refined parameters get those of the
    // undamped matrix this call has just inverted.
    if (ifail == 0)
      for (std::size_t k = 0; k < r.free.size() && static_cast<int32_t>(k) < Eq.n; ++k)
        state.sigmas[static_cast<std::size_t>(r.free[k])] = Eq.Sigma(static_cast<int32_t>(k));
  }
  Write_LSQ_Output_Fit(chi2, r.flambda, nobs, data.x, data.y, data.yc, data.w, unit, conditions, state);
}

}  // namespace vdl::least_squares
