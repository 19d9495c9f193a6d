// The refinement of the stacking model: each evaluation carries the trial
// parameters into the model through the refined names, repeats only the
// preparations they require, computes the pattern and its residuals.
#include "laminar/refine/refine.hpp"

#include <algorithm>
#include <cmath>

#include "laminar/input/input.hpp"
#include "laminar/input/lines.hpp"
#include "laminar/kernel/kernel.hpp"
#include "laminar/listing/listing.hpp"
#include "laminar/powder/powder.hpp"
#include "platform/records/records.hpp"
#include "vdl/least_squares/listing.hpp"
#include "vdl/least_squares/lsq.hpp"
#include "vdl/numerics/splines.hpp"

namespace laminar::refine {
namespace {

namespace li = laminar::input;
namespace lk = laminar::kernel;
using records::Write_Formatted;

void Say(const std::string& text) { Write_Formatted(6, "(A)", {text}); }

// Searching backwards from position 0 can match at the very start alone, so this is a prefix test,
// and it is case-sensitive.
bool Begins(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }

bool Excluded(float x) {
  const auto& m = li::model;
  for (int32_t e = 0; e < m.n_excluded; ++e)
    if (x >= m.excl_low[e] && x <= m.excl_high[e]) return true;
  return false;
}

// Moves the calculated points onto the observed abscissae corrected by the
// aberrations (a natural spline through the calculated grid).
void Shift_Onto_Observed(const vdl::patterns::Diffraction_Pattern& pattern) {
  const auto& m = li::model;
  // Bounds the grid to the size of the spectrum arrays.
  const int32_t n = std::min(lk::calculation.n_points, lk::Max_Spectrum);
  std::vector<float> x(n), y(n), y2(n);
  for (int32_t i = 0; i < n; ++i) {
    x[i] = m.th2_min_deg + static_cast<float>(i) * m.d_theta_deg;
    // The calculated values are copied out first because the loop below writes its results over
    // the same array.
    y[i] = static_cast<float>(powder::broadened_spectrum[i]);
  }
  vdl::numerics::Spline_D2(x, y, n, vdl::numerics::Natural_End_Slope, vdl::numerics::Natural_End_Slope, y2);
  const double d2r = lk::constants.deg2rad;
  for (int32_t j = 0; j < pattern.n_points && j < lk::Max_Spectrum; ++j) {
    const double tt = pattern.x[j];
    const double th = 0.5 * tt * d2r;
    // The place on the calculated grid that belongs to an observed 2 theta. For tt = 60, a zero
    // shift of 0.02, sycos = 0.01 and sysin = 0 it is 60 - 0.02 - 0.00866 = 59.97134.
    const auto at = static_cast<float>(tt - m.zero_shift - m.sycos * std::cos(th) -
                                       m.sysin * std::sin(2.0 * th));
    float v = 0.0f;
    vdl::numerics::Spline_Value(x, y, y2, n, at, v);
    // From here on the array is indexed by observed point, which is how Calc_Pattern_Residuals
    // reads it.
    powder::broadened_spectrum[j] = v;
  }
}

// The kernel preparations and the pattern for the values now in the model.
bool Recompute() {
  auto& s = state;
  // evaluations rises only after a successful evaluation at a new point, so it is 0 here until one
  // has succeeded, and all the preparations run whatever the flags say.
  const bool first = s.evaluations == 0;
  bool ok = true;
  bool probabilities_done = false;
  if (s.flags.probabilities || first) {
    ok = lk::GET_G();
    probabilities_done = true;
    ++s.kernel_preparations;
  }
  // A generated layer sequence depends on the stacking probabilities and on the layer count, so it
  // is drawn up again after GET_G or when the count is refined.
  if (ok && lk::stacking.generate_sequence && (probabilities_done || s.flags.layer_count))
    ok = listing::GETLAY();
  if (ok && (s.flags.cell || first)) {
    lk::Set_Reciprocal_Metric();
    if (first) lk::Init_Phase_Damping();
  }
  const auto& f = s.flags;
  if (ok && (f.translations || f.cell || f.probabilities || f.layer_count || f.temperature || first)) {
    lk::OPTIMZ(ok);
    // The first evaluation has already been counted at GET_G.
    if (!first) ++s.kernel_preparations;
  }
  if (!ok) return false;
  if (li::model.exp_streak) {
    powder::Calc_Streak(ok);
  } else {
    // The flags come from the names and stay fixed during a refinement: when no refined name
    // touches the structure, this is 0 in all its evaluations.
    powder::recompute_spectrum = s.flags.structure ? 1 : 0;
    powder::cost_call_count = s.evaluations;
    powder::GOSPEC(ok);
  }
  return ok;
}

// Pads a short name to 20 characters and cuts a longer one, to keep the columns in line.
std::string State_Name(const std::string& name) {
  std::string n = name;
  n.resize(20, ' ');
  return n;
}

// Must run before the evaluation stores its new values in li::refined, since the old column is
// read from there.
void Iteration_Listing() {
  const auto& s = state;
  const auto& r = li::refined;
  const int u = Listing_Unit;
  const std::string dashes = " " + std::string(96, '-');
  std::vector<float> old = r.values;
  // The old values are reflected just as the trial ones were, so that the two columns compare like
  // with like.
  li::Reflect_Probabilities(old);
  Write_Formatted(u, "(A)", {dashes});
  Write_Formatted(u, "(A)",
                  {"              Parameter Name           New_Value     Old_Value    Multiplier"
                   "         Shift ParNum"});
  Write_Formatted(u, "(A)", {dashes});
  for (int32_t i = 0; i < r.count(); ++i) {
    const std::vector<records::Item> items = {" State(",
                                              i + 1,
                                              "):  " + State_Name(r.names[i]),
                                              s.trial[i],
                                              old[i],
                                              r.multipliers[i],
                                              s.shifts[r.numbers[i]],
                                              r.numbers[i]};
    Write_Formatted(u, "(A,I3,A,4F14.5,I5)", items);
    if (li::model.nprint < 0) Write_Formatted(6, "(A,I3,A,4F14.5,I5)", items);
  }
  for (const int unit : {6, u})
    Write_Formatted(unit, "(A,I4,2(A,F12.5))",
                    {" => Iteration ", s.iteration, "   R-Factor = ", s.r_factor, "   Chi2 = ", s.chi2});
}

// The refined parameters as the final list names them, each by the first
// quantity its code refines: that quantity's refined value, and the
// parameter's deviation times the code's multiplier; the correlations of
// the listing take the multipliers' signs.
vdl::least_squares::LSQ_State Listed_State(const vdl::least_squares::LSQ_State& st, int32_t n) {
  const auto& r = li::refined;
  // A copy is changed, so the optimiser's own parameters and deviations stay as they were.
  vdl::least_squares::LSQ_State listed = st;
  std::vector<float> sign(static_cast<std::size_t>(n), 1.0f);
  for (int32_t k = 0; k < n; ++k)
    for (int32_t i = 0; i < r.count(); ++i)
      if (r.numbers[i] == k + 1) {
        listed.values[k] = r.values[i];
        // A multiplier of -0.5 and a deviation of 0.02 list as 0.01, the minus sign going to the
        // correlations instead.
        listed.sigmas[k] = std::fabs(r.multipliers[i]) * st.sigmas[k];
        if (r.multipliers[i] < 0.0f) sign[k] = -1.0f;
        break;
      }
  // The shared correlation matrix is changed in place, so a second call for the same fit would
  // turn the signs back.
  auto& c = vdl::least_squares::Lsq_Correlation;
  for (int32_t a = 0; a < std::min(n, c.rows); ++a)
    for (int32_t b = 0; b < std::min(n, c.cols); ++b)
      if (a != b) c(a, b) *= sign[a] * sign[b];
  return listed;
}

}  // namespace

// Several flags may follow from one name: a name beginning with alpha sets translations,
// probabilities and structure. A name with none of these prefixes sets nothing, so after the first
// evaluation it repeats no kernel preparation.
Parameter_Flags Flags_From_Names(const std::vector<std::string>& names) {
  Parameter_Flags f;
  for (const std::string& n : names) {
    f.translations |= Begins(n, "t") || Begins(n, "alpha");
    f.cell |= Begins(n, "cell");
    f.probabilities |= Begins(n, "alpha");
    f.layer_count |= Begins(n, "num");
    f.temperature |= Begins(n, "Biso");
    f.structure |= Begins(n, "t") || Begins(n, "alpha") || Begins(n, "num") || Begins(n, "Biso") ||
                   Begins(n, "pos") || Begins(n, "cell");
  }
  return f;
}

bool Check_Observations(const vdl::patterns::Diffraction_Pattern& pattern, int32_t n_params,
                        std::string& message) {
  // Chi2 is divided by the points less the parameters, so that difference has to be positive.
  if (pattern.n_points - n_params <= 0) {
    message = "the observed pattern has " + std::to_string(pattern.n_points) + " points, not more than the " +
              std::to_string(n_params) + " refined parameters";
    return false;
  }
  // Residuals divide by the root of sigma, which is therefore taken as a variance. The negated
  // test also refuses a NaN; excluded points may hold anything because their residuals are never
  // formed.
  for (int32_t i = 0; i < pattern.n_points; ++i)
    if (!Excluded(pattern.x[i]) && !(pattern.sigma[i] > 0.0f)) {
      message = "the observed point " + std::to_string(i + 1) + " has no positive variance";
      return false;
    }
  return true;
}

// Builds y_calc from the current spectrum in layers (scaled model, Chebyshev background,
// background patterns) and then weighs it against the observed points. It gives false, with the
// reason in state.failure, when a streak intensity has no logarithm.
bool Calc_Pattern_Residuals(vdl::patterns::Diffraction_Pattern& pattern, std::span<float> fvec,
                            int32_t n_params, float& chi2, float& r) {
  const auto& m = li::model;
  const float s = m.scale_factor;
  const int32_t n = pattern.n_points;
  pattern.scale = s;
  if (static_cast<int32_t>(pattern.y_calc.size()) < n) pattern.y_calc.assign(n, 0.0f);
  const bool has_bgr = static_cast<int32_t>(pattern.background.size()) >= n && m.bgr_interpolation;
  for (int32_t i = 0; i < n; ++i) {
    const double I = powder::broadened_spectrum[i];
    if (m.exp_streak) {
      // Written as a negation so that a NaN is caught along with zero and negative values.
      if (!(I > 0.0)) {
        state.failure = "the calculated streak intensity at point " + std::to_string(i + 1) +
                        " is not positive; its logarithm cannot be taken";
        return false;
      }
      // The offset of 20 is added before scaling: an intensity of 0.00001 with a scale of 2 gives
      // (-5 + 20) * 2 = 30.
      pattern.y_calc[i] = static_cast<float>((std::log10(I) + 20.0) * s);
    } else {
      pattern.y_calc[i] = static_cast<float>(I * s) + (has_bgr ? pattern.background[i] : 0.0f);
    }
  }
  double a0 = 0.0;
  for (int32_t i = 0; i < std::min(lk::calculation.n_points, lk::Max_Spectrum); ++i)
    a0 += powder::broadened_spectrum[i];
  a0 *= s;
  if (m.bgr_chebyshev && n > 0) {
    const double x_min = pattern.x[0], x_max = pattern.x[n - 1];
    const double mid = 0.5 * (x_min + x_max), span = x_max - x_min;
    for (int32_t i = 0; i < n; ++i) {
      // Maps the observed range onto -1 to 1: between 10 and 110, a point at 35 gives 2 * (35 -
      // 60) / 100 = -0.5. The clamp keeps rounding from taking acos out of its domain, and a range
      // of no width gives 0.
      const double t = span > 0.0 ? std::clamp(2.0 * (pattern.x[i] - mid) / span, -1.0, 1.0) : 0.0;
      const double u = std::acos(t);
      double b = m.Cheb_Coeffs[0];
      for (int32_t k = 2; k <= m.N_Cheb_Coeffs; ++k) b += m.Cheb_Coeffs[k - 1] * std::cos(k * u);
      pattern.y_calc[i] += static_cast<float>(b);
    }
  }
  double total = a0;
  std::vector<double> areas(m.N_Bgr_Patterns, 0.0);
  for (int32_t j = 0; j < m.N_Bgr_Patterns; ++j) {
    const auto& B = li::Bgr_Intensities[j];
    const float b = m.Bgr_Scales[j];
    for (int32_t i = 0; i < n; ++i) {
      areas[j] += B[i];
      pattern.y_calc[i] += b * B[i];
    }
    areas[j] *= b;
    total += areas[j];
  }
  // Entry 0 is the stacking model's share and entry j + 1 that of background pattern j. Sums of
  // 300 for the model and 100 for one pattern give 75 and 25. Without patterns the model's share
  // is set to 100 with no division.
  state.percentages.assign(1 + m.N_Bgr_Patterns, 0.0f);
  state.percentages[0] = m.N_Bgr_Patterns == 0 ? 100.0f : static_cast<float>(100.0 * a0 / total);
  for (int32_t j = 0; j < m.N_Bgr_Patterns; ++j)
    state.percentages[j + 1] = static_cast<float>(100.0 * areas[j] / total);
  double sum_d = 0.0, sum_r2 = 0.0, sum_y = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    // An excluded point keeps its place with a zero residual, so fvec still matches the points one
    // to one.
    fvec[i] = 0.0f;
    if (Excluded(pattern.x[i])) continue;
    const double d = pattern.y[i] - pattern.y_calc[i];
    // An observed 110 against a calculated 100 with a variance of 25 gives 10 / 5 = 2.
    const double res = d / std::sqrt(static_cast<double>(pattern.sigma[i]));
    fvec[i] = static_cast<float>(res);
    sum_d += std::fabs(d), sum_r2 += res * res, sum_y += pattern.y[i];
  }
  r = sum_y > 0.0 ? static_cast<float>(100.0 * sum_d / sum_y) : 0.0f;
  chi2 = static_cast<float>(sum_r2 / static_cast<double>(n - n_params));
  return true;
}

// Called back by LM_Dif. Flag 0 only prints, flag 1 evaluates a new point and makes it the
// reference for later shifts, and flag 2 evaluates without moving that reference. A negative flag
// on return reports failure.
void Evaluate_Stacking_Model(int32_t m, int32_t n, std::span<const float> x, std::span<float> fvec,
                             int32_t& flag) {
  auto& s = state;
  auto& r = li::refined;
  // Shifts run from the last flag 1 point and are numbered from 1 like the parameter codes. Slot 0
  // stays zero, so a quantity with number 0 does not move.
  for (int32_t k = 0; k < n; ++k) s.shifts[k + 1] = x[k] - s.previous[k];
  if (flag == 0) {
    Write_Formatted(6, "(A,I4,A,F14.4)", {" => Iteration ", s.iteration, "   Chi2 = ", s.chi2});
    for (int32_t i = 0; i < r.count(); ++i)
      Write_Formatted(6, "(A,F14.5)", {State_Name(r.names[i]) + "  ->  ", s.trial[i]});
    return;
  }
  if (flag != 1 && flag != 2) return;
  if (flag == 1) std::fill(fvec.begin(), fvec.begin() + m, 0.0f);
  // Several quantities may follow one parameter, each by its own multiplier. A value of 0.30 with
  // multiplier 0.5 goes to 0.32 when its parameter moves from 0.30 to 0.34.
  for (int32_t i = 0; i < r.count(); ++i)
    s.shifted[i] = r.values[i] + r.multipliers[i] * s.shifts[r.numbers[i]];
  if (flag == 1)
    for (int32_t k = 0; k < n; ++k) s.previous[k] = x[k], r.param_values[k] = x[k];
  // Reflection is applied to the copy that enters the model. The unreflected values are kept in
  // shifted, so that later shifts still add to them linearly.
  s.trial = s.shifted;
  li::Reflect_Probabilities(s.trial);
  li::Apply_Refined_Values(s.trial);
  bool ok = Recompute();
  // Has to come between the new spectrum and the residuals, which compare point by point on the
  // observed abscissae.
  if (li::model.aberrations_on) Shift_Onto_Observed(observed);
  if (flag == 1)
    for (int32_t l = 0; l < lk::layer.n_layers; ++l)
      if (lk::layer.existence_prob[l] < 1.0e-6)
        Write_Formatted(6, "(A,I2,A)",
                        {" => WARNING: Layer ", l + 1, " does not occur in any significant quantity."});
  if (!ok) s.failure = "Error calculating spectrum, please check the input parameters";
  ok = ok && Calc_Pattern_Residuals(observed, fvec, n, s.chi2, s.r_factor);
  if (!ok) {
    // A failed evaluation is no fit at all: the optimiser is stopped.
    Say(" => " + s.failure);
    // Tells Refine_Stacking_Model, once LM_Dif has returned, that the fit was cut short.
    s.failed = true;
    flag = -1;
    return;
  }
  if (flag == 1) {
    ++s.evaluations;
    // An iteration is counted and listed only when chi2 improves on the best so far; other new
    // points still count as evaluations.
    if (s.chi2 < s.best_chi2) {
      ++s.iteration;
      s.best_chi2 = s.chi2;
      Iteration_Listing();
    }
    // Keeps the values in step with previous, which was moved to the same point above; the next
    // shifts are added to these.
    r.values = s.shifted;
  }
}

// Checks the observations, runs the optimiser from the current parameters and lists the result.
// False means that nothing was refined or that an evaluation failed.
bool Refine_Stacking_Model(const std::string& input_name) {
  (void)input_name;
  auto& r = li::refined;
  const int32_t n = li::N_Params;
  const int32_t m = observed.n_points;
  std::string message;
  if (n < 1) message = "no parameter is refined";
  if (!message.empty() || !Check_Observations(observed, n, message)) {
    Say(" => ERROR: " + message);
    return false;
  }
  // Clears what an earlier refinement left, above all the evaluation count that makes Recompute
  // prepare everything and the failed mark.
  state = Refinement_State{};
  state.flags = Flags_From_Names(r.names);
  state.previous = r.param_values;
  // One more than the parameters, because the shifts are addressed from 1.
  state.shifts.assign(n + 1, 0.0f);
  state.trial = state.shifted = r.values;
  namespace ls = vdl::least_squares;
  ls::LSQ_Conditions c;
  c.free_params = n;
  c.corrmax = li::model.corrmax;
  c.max_calls = li::model.maxfun;
  c.tolerance = li::model.tol;
  c.nprint = li::model.nprint;
  ls::LSQ_State st;
  st.param_count = n;
  for (int32_t k = 0; k < n; ++k) {
    st.values[k] = r.param_values[k];
    st.codes[k] = 1;
    // A parameter shared by several quantities takes the name of the first one, the same choice
    // that Listed_State makes.
    for (int32_t i = 0; i < r.count(); ++i)
      if (r.numbers[i] == k + 1) {
        st.names[k] = r.names[i];
        break;
      }
  }
  Say(" => Start Levenberg-Marquardt refinement");
  float chi2 = 0.0f;
  std::string info;
  ls::LM_Dif(Evaluate_Stacking_Model, m, c, st, chi2, info, {});
  // Leaves before the final shifts are applied and before a listing could present the stopped fit
  // as a result.
  if (state.failed) {
    Say(" => The refinement was stopped: " + state.failure);
    return false;
  }
  std::vector<float> final_values(st.values.begin(), st.values.begin() + n);
  // Taken before param_values is overwritten: the last step is measured from the point to which
  // the stored values belong.
  const std::vector<float> old = r.param_values;
  const std::vector<li::Held_Probability> held = li::Apply_Parameter_Shifts(final_values, old);
  r.param_values = final_values;
  // Made once for both units, after the shifts are applied, because it reads the refined values
  // and changes the correlation signs in place.
  const ls::LSQ_State listed = Listed_State(st, n);
  for (const int unit : {6, Listing_Unit}) {
    ls::Write_LSQ_Output(chi2, unit, c, listed);
    // Names the probabilities that the final shift took out of range: one shifted to 1.03 and
    // stored as 1 is reported as kept at 1.
    for (const li::Held_Probability& h : held)
      Write_Formatted(unit, "(A,F10.6,A,I1,A)",
                      {" => " + r.names[h.entry] + " was shifted to", h.shifted, " and is kept at ",
                       r.values[h.entry] > 0.5f ? 1 : 0, ": a stacking probability lies between 0 and 1"});
  }
  Say(" => " + li::Trim(info));
  return true;
}

}  // namespace laminar::refine
