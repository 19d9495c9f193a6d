// The classic Marquardt cycle and refinement: the NIST problems reach their
// certified values, the trial and failure rules, the progress lines and the
// listing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "nist.hpp"
#include "platform/records/records.hpp"
#include "vdl/least_squares/lsq.hpp"
#include "vdl/least_squares/marquardt.hpp"

namespace lsq = vdl::least_squares;

namespace {

// The fitted function of a NIST problem and its derivatives by the b's
// (the residual derivatives with their sign changed).
struct Nist_Fit {
  lsq_test::Nist_Problem p;
  std::vector<float> xs, ys, w, yc;
  lsq::LSQ_State state;
  lsq::LSQ_Conditions cond;

  // Float_Start appends to xs and ys, and w and yc take their length from xs, so the data must be
  // loaded first. Every observation gets weight 1.
  Nist_Fit(const std::string& name, int start) : p(lsq_test::Read_Nist(name)) {
    lsq_test::Float_Start(p, start, xs, ys, state);
    w.assign(xs.size(), 1.0f);
    yc.assign(xs.size(), 0.0f);
    cond.max_calls = 200;
  }
  // f(x_i; a) and, when der is given, its derivatives.
  void Eval(int32_t i, float& ycalc, const float* a, float* der) const {
    // Observations are numbered from 1, so i = 1 reads xs[0]; i = 0 would wrap to a huge index.
    const std::size_t ui = static_cast<std::size_t>(i - 1);
    // With y set to 0 the residual y - f is just -f, so ycalc = -r gives the function itself. The
    // residual derivatives carry the same minus sign, which the copy into der takes off.
    const std::vector<float> one_x{xs[ui]}, zero_y{0.0f};
    float r = 0.0f;
    // The number of derivatives comes from start set 1 of the problem, not from state.param_count,
    // which a test below raises above the model's own count. der must hold at least n values.
    const auto n = static_cast<int32_t>(p.starts.at(1).size());
    lsq::Matrix<float> j(1, n);
    lsq_test::Nist_Model<float>(p.name, one_x, zero_y, a, &r, der ? &j : nullptr);
    ycalc = -r;
    if (der)
      for (int32_t k = 0; k < n; ++k) der[k] = -j(0, k);
  }
  // The lambda holds this, so the Nist_Fit must outlive the returned model and stay where it is.
  // An empty der asks for the function value alone.
  lsq::Marquardt_Model Model() const {
    return [this](int32_t i, float, float& ycalc, std::span<const float> a, std::span<float> der) {
      Eval(i, ycalc, a.data(), der.empty() ? nullptr : der.data());
    };
  }
  lsq::Marquardt_Data_Model Data_Model() const {
    // Parameters and derivatives pass through the state handed to the call, and the flag takes the
    // place of the empty span.
    return [this](int32_t i, float, float& ycalc, lsq::LSQ_State& s, bool with_derivatives) {
      Eval(i, ycalc, s.values.data(), with_derivatives ? s.derivatives.data() : nullptr);
    };
  }
  lsq::LSQ_Data Data() const { return {static_cast<int32_t>(xs.size()), 0, xs, ys, w, yc}; }
};

// A file that cannot be opened gives an empty list, which the line count assertion of the listing
// test then catches.
std::vector<std::string> Read_Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string ln; std::getline(in, ln);) lines.push_back(ln);
  return lines;
}

// The tests share this unit number, so each one closes it before the next Open_Listing.
constexpr int Unit = 81;
std::string Open_Listing() {
  // The process id keeps test processes running side by side from writing to one file.
  const std::string path = testing::TempDir() + std::to_string(::getpid()) + "_marquardt_listing.txt";
  // This is EXPECT because an ASSERT macro returns without a value and so cannot stand in a
  // function that returns the path.
  EXPECT_EQ(records::Open(Unit, path, {records::Open_Status::Replace, records::Open_Action::Write}), 0);
  return path;
}

}  // namespace

// Both drivers reach the certified sums of squares, values and (times
// sqrt(chi2)) deviations from both starts.
TEST(Marquardt_Refine, ReachesCertifiedValues) {
  for (const char* name : {"misra1a", "thurber", "mgh09"}) {
    for (int start : {1, 2}) {
      for (bool data_form : {false, true}) {
        SCOPED_TRACE(std::string(name) + " start " + std::to_string(start) + (data_form ? " data" : ""));
        // Each combination needs a new fit: the refinement writes its results into the state, and
        // the next run must begin at the NIST start again.
        Nist_Fit f(name, start);
        const std::string path = Open_Listing();
        float chi2 = 0.0f;
        // One line for each possible cycle and one for the closing message.
        std::vector<std::string> scroll(f.cond.max_calls + 1);
        lsq::Init_Err_Lsq();
        if (data_form) {
          lsq::LSQ_Data d = f.Data();
          lsq::Marquardt_Refine_Data(f.Data_Model(), d, f.cond, f.state, Unit, chi2, &scroll);
        } else {
          lsq::Marquardt_Refine(f.Model(), f.xs, f.ys, f.w, f.yc, static_cast<int32_t>(f.xs.size()), f.cond,
                                f.state, Unit, chi2, &scroll);
        }
        records::Close(Unit);
        std::remove(path.c_str());
        // mgh09 gets a tolerance ten times wider on its values, and its deviations are not
        // compared.
        const bool mgh09 = std::string(name) == "mgh09";
        EXPECT_TRUE(f.cond.converged) << scroll[0];
        // chi2 is the sum of squares divided by observations less parameters, so this factor
        // brings back the certified sum. For misra1a it is 14 - 2 = 12.
        const double dof = static_cast<double>(f.xs.size()) - f.state.param_count;
        EXPECT_NEAR(chi2 * dof, f.p.certified_ssq, 1e-4 * f.p.certified_ssq);
        for (int32_t j = 0; j < f.state.param_count; ++j) {
          const auto uj = static_cast<std::size_t>(j);
          EXPECT_NEAR(f.state.values[uj], f.p.certified[uj],
                      (mgh09 ? 1e-2 : 1e-3) * std::fabs(f.p.certified[uj]))
              << "b" << j + 1;
          if (!mgh09) {
            // The sigmas leave out the residual variance while the certified deviations include
            // it, hence the factor sqrt(chi2).
            EXPECT_NEAR(f.state.sigmas[uj] * std::sqrt(chi2), f.p.certified_sd[uj],
                        0.01 * f.p.certified_sd[uj])
                << "sd b" << j + 1;
          }
        }
      }
    }
  }
}

// A parameter the model ignores fails at once with its name; a cycle
// without a step returns the Chi2 of the given parameters.
TEST(Marquardt_Cycle, SingularMatrixAndNoStep) {
  Nist_Fit f("misra1a", 2);
  // The cycle is told of three parameters although the misra1a function has two; the third is the
  // one without influence.
  f.cond.free_params = 3;
  lsq::Lsq_Free_Names[2] = "Ignored";
  std::vector<float> a{240.0f, 5.5e-4f, 7.0f}, sa(3, -1.0f);
  auto model = [&](int32_t i, float xv, float& ycalc, std::span<const float> b, std::span<float> der) {
    // Only the first two derivatives are passed on, since Eval fills exactly two. The third is set
    // to zero below, which leaves a zero row and column in the normal matrix.
    f.Model()(i, xv, ycalc, b, der.empty() ? der : der.first(2));
    if (!der.empty()) der[2] = 0.0f;
  };
  const int32_t nobs = static_cast<int32_t>(f.xs.size());
  // The -1 values here and in sa cannot come from a real cycle, so the checks can tell an output
  // that was left alone from one that was written.
  float flambda = 0.001f, chi2 = -1.0f;
  int32_t ifail = -1, ntrials = -1;
  lsq::Init_Err_Lsq();
  lsq::Marquardt_Cycle(model, f.xs, f.ys, f.w, nobs, f.cond, a, sa, flambda, f.yc, chi2, ifail, ntrials);
  EXPECT_EQ(ifail, 2);
  // The failure comes before any trial, so the parameters, deviations, F-lambda and chi2 all keep
  // what the caller passed in.
  EXPECT_EQ(ntrials, 0);
  EXPECT_TRUE(lsq::Err_Lsq);
  EXPECT_EQ(lsq::Err_Lsq_Mess, " => Singular matrix!!, problem with parameter no.:    3 -> Ignored");
  EXPECT_EQ(a[2], 7.0f);
  EXPECT_EQ(sa[0], -1.0f);
  EXPECT_EQ(flambda, 0.001f);
  EXPECT_EQ(chi2, -1.0f);

  f.cond.free_params = 2;
  // With F-lambda this small the cycle leaves the parameters as they were, yet it counts one
  // trial, succeeds and still returns a tenth of F-lambda.
  flambda = 1.0e-21f;
  lsq::Marquardt_Cycle(f.Model(), f.xs, f.ys, f.w, nobs, f.cond, a, sa, flambda, f.yc, chi2, ifail, ntrials);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(ntrials, 1);
  EXPECT_EQ(a[0], 240.0f);
  EXPECT_FLOAT_EQ(flambda, 1.0e-22f);
  // Chi2 is worked out again from the unchanged parameters with nobs - 2 degrees of freedom. Exact
  // equality holds because both sides use the same float evaluation.
  std::vector<float> yc0(f.xs.size());
  for (int32_t i = 1; i <= nobs; ++i) f.Eval(i, yc0[static_cast<std::size_t>(i - 1)], a.data(), nullptr);
  EXPECT_EQ(chi2, lsq::Calc_Chi2(nobs - 2, nobs, f.ys, f.w, yc0));
  EXPECT_GT(sa[0], 0.0f);

  // A first trial that lowers Chi2 is taken and returns a tenth of F-lambda.
  flambda = 0.001f;
  // The call before took no step, so a[0] still starts from 240 and any other value afterwards
  // shows that this trial was accepted.
  lsq::Marquardt_Cycle(f.Model(), f.xs, f.ys, f.w, nobs, f.cond, a, sa, flambda, f.yc, chi2, ifail, ntrials);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(ntrials, 1);
  EXPECT_NE(a[0], 240.0f);
  EXPECT_FLOAT_EQ(flambda, 1.0e-4f);
}

// A model whose every trial is worse than the start: F-lambda grows tenfold
// per trial up to the trial limit, 40 trials up to 2000 observations and 20
// above.
TEST(Marquardt_Cycle, TrialLimitsByObservationCount) {
  // Only the first element names std::pair; it fixes the type that the second braces are converted
  // to. The two counts lie on either side of the limit.
  for (const auto& [nobs, trials] : {std::pair{2000, 40}, {2001, 20}}) {
    SCOPED_TRACE(nobs);
    std::vector<float> x(static_cast<std::size_t>(nobs)), y(x.size()), w(x.size(), 1.0f), yc(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      x[i] = static_cast<float>(i) * 0.001f;
      // y = x makes the starting value a = 1 an exact fit, so there is nothing to gain from any
      // step.
      y[i] = x[i];
    }
    auto uphill = [](int32_t, float xv, float& ycalc, std::span<const float> a, std::span<float> der) {
      // The model adds 1 whenever no derivatives are asked for. This relies on the cycle asking
      // for them at the start point and not for its trials, so that every trial looks worse.
      ycalc = a[0] * xv + (der.empty() ? 1.0f : 0.0f);
      if (!der.empty()) der[0] = xv;
    };
    lsq::LSQ_Conditions c;
    c.free_params = 1;
    std::vector<float> a{1.0f}, sa{0.0f};
    float flambda = 1.0e-19f, chi2 = 0.0f;
    int32_t ifail = 0, ntrials = 0;
    lsq::Marquardt_Cycle(uphill, x, y, w, nobs, c, a, sa, flambda, yc, chi2, ifail, ntrials);
    EXPECT_EQ(ifail, 1);
    EXPECT_EQ(ntrials, trials);
    EXPECT_EQ(a[0], 1.0f);
    // The net growth is two powers of ten short of the trial count: 40 trials end at 1e19 and 20
    // trials at 0.1. The tolerance is relative because the repeated float products round.
    const double expected = 1.0e-19 * std::pow(10.0, trials - 2);
    EXPECT_NEAR(flambda, expected, 1e-5 * expected);
  }
}

// The progress lines: one per cycle, the convergence text after the last,
// nothing written past a short list; the listing's opening and cycle table.
TEST(Marquardt_Refine, ProgressLinesAndListing) {
  Nist_Fit f("misra1a", 2);
  f.cond.max_calls = 50;
  const std::string path = Open_Listing();
  float chi2 = 0.0f;
  std::vector<std::string> scroll(51);
  // The last argument is the width of the progress lines, which are padded to 100 characters.
  lsq::Marquardt_Refine(f.Model(), f.xs, f.ys, f.w, f.yc, static_cast<int32_t>(f.xs.size()), f.cond, f.state,
                        Unit, chi2, &scroll, 100);
  records::Close(Unit);
  ASSERT_TRUE(f.cond.converged);
  // c counts the leading cycle lines, so scroll[c] is the first line after them. The two
  // assertions keep that index inside the list.
  std::size_t c = 0;
  while (c < scroll.size() && scroll[c].rfind(" => Cycle No.:", 0) == 0) ++c;
  ASSERT_GE(c, 1u);
  ASSERT_LT(c, scroll.size());
  EXPECT_EQ(scroll[c],
            vdl::Padded(" => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)", 100));
  EXPECT_EQ(scroll[0].size(), 100u);
  EXPECT_EQ(scroll[0].substr(0, 19), " => Cycle No.:    1");
  const std::vector<std::string> lines = Read_Lines(path);
  std::remove(path.c_str());
  const std::vector<std::string> head = {"",
                                         " -------------------------------------------------",
                                         " => Marquardt Least Squares Fitting for  50 cycles",
                                         " -------------------------------------------------",
                                         "",
                                         " => Number of observations   :     14",
                                         " => Number of free parameters:      2",
                                         " => Range of variable X      : (     77.6000,    760.0000)",
                                         "",
                                         "",
                                         " => Cycle No.:    1  Chi2 ="};
  ASSERT_GT(lines.size(), head.size());
  // The last entry of head is only the beginning of its line, since the Chi2 value follows it, so
  // it is left out here and compared as a prefix.
  for (std::size_t i = 0; i + 1 < head.size(); ++i) EXPECT_EQ(lines[i], head[i]);
  EXPECT_EQ(lines[head.size() - 1].substr(0, head.back().size()), head.back());
  // head has 11 entries, so the column titles are at index 13 and the row of the first parameter
  // at index 15.
  EXPECT_EQ(
      lines[head.size() + 2],
      "              Name-Par       No.      Old-Value          Change        New-Value         Sigma        "
      "Change/Sigma");
  EXPECT_EQ(lines[head.size() + 4].substr(0, 31), "                       b1     1");

  // A list of one line receives the first cycle line only.
  Nist_Fit g("misra1a", 2);
  std::vector<std::string> short_list(1);
  const std::string p2 = Open_Listing();
  lsq::Marquardt_Refine(g.Model(), g.xs, g.ys, g.w, g.yc, static_cast<int32_t>(g.xs.size()), g.cond, g.state,
                        Unit, chi2, &short_list, 100);
  records::Close(Unit);
  std::remove(p2.c_str());
  // The refinement must not enlarge the caller's list, even though up to 200 cycles are allowed
  // here.
  EXPECT_EQ(short_list.size(), 1u);
  EXPECT_EQ(short_list[0].substr(0, 19), " => Cycle No.:    1");
}

// The names of the free parameters go by their running number whatever the
// codes hold; a state over the capacity is refused before any cycle.
TEST(Marquardt_Refine, NamesByFreeNumberAndImproperInput) {
  Nist_Fit f("misra1a", 2);
  f.state.param_count = 3;
  // Code 0 holds a parameter fixed; -5 and 4000 both count as free, so neither the sign nor the
  // size of a code matters.
  f.state.codes = {0, -5, 4000};
  f.state.names[0] = "Fixed";
  f.state.values[0] = 1.0f;
  f.state.values[1] = 500.0f;
  f.state.values[2] = 1.0e-4f;
  f.state.names[1] = "b1";
  f.state.names[2] = "b2";
  // The model receives the free parameters packed together, so a[0] is b1, which sits at index 1
  // of the state.
  auto shifted = [&](int32_t i, float xv, float& ycalc, std::span<const float> a, std::span<float> der) {
    f.Model()(i, xv, ycalc, a, der);
  };
  const std::string path = Open_Listing();
  float chi2 = 0.0f;
  std::vector<std::string> scroll(201);
  lsq::Marquardt_Refine(shifted, f.xs, f.ys, f.w, f.yc, static_cast<int32_t>(f.xs.size()), f.cond, f.state,
                        Unit, chi2, &scroll);
  EXPECT_TRUE(f.cond.converged);
  EXPECT_EQ(lsq::Lsq_Free_Names[0], "b1");
  EXPECT_EQ(lsq::Lsq_Free_Names[1], "b2");
  EXPECT_EQ(f.state.values[0], 1.0f);
  // A fixed parameter keeps its value and reports a deviation of 0.
  EXPECT_EQ(f.state.sigmas[0], 0.0f);
  EXPECT_NEAR(f.state.values[1], f.p.certified[0], 1e-3 * f.p.certified[0]);

  lsq::LSQ_State big;
  // One more than the capacity of 3000.
  big.param_count = 3001;
  lsq::Init_Err_Lsq();
  lsq::Marquardt_Refine(shifted, f.xs, f.ys, f.w, f.yc, static_cast<int32_t>(f.xs.size()), f.cond, big, Unit,
                        chi2, &scroll);
  records::Close(Unit);
  std::remove(path.c_str());
  // The earlier refinement left converged true, so this also shows that the refused call resets
  // it.
  EXPECT_FALSE(f.cond.converged);
  EXPECT_TRUE(lsq::Err_Lsq);
  EXPECT_EQ(lsq::Err_Lsq_Mess, " => Improper input to the Marquardt refinement: more than 3000 parameters");
}
