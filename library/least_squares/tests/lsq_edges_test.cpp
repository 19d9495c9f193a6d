/*
 * Drives the optimisers and their helpers through edge cases: refused input, the call limit, a
 * model that asks to stop, parameters without effect, shared codes and a singular curvature. Most
 * tests build a Line_Fit, whose model counts its calls and logs the iflag of each, and then look
 * at the message, the records and the module variables. The error flag stays set until a caller
 * clears it, so Init_Err_Lsq must come before a fit whose flag is tested. The model is a straight
 * line, which lets the expected numbers be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "platform/records/records.hpp"
#include "vdl/least_squares/lsq.hpp"

namespace lsq = vdl::least_squares;

namespace {

// y = a + b t on four points, with any extra parameters ignored by the model.
struct Line_Fit {
  lsq::LSQ_Conditions cond;
  lsq::LSQ_State state;
  // Means are t = 1.5 and y = 4, and the slope is 9.9 / 5 = 1.98, so the intercept is 4 - 1.5 *
  // 1.98 = 1.03.
  std::vector<float> t{0, 1, 2, 3}, y{1.0f, 3.1f, 4.9f, 7.0f};
  // The counter is raised before it is compared, so the first call is number 1 and -1 matches
  // none.
  int stop_at = -1;  // model call that asks to stop
  int calls = 0;
  std::vector<int> iflags;

  // Each parameter gets code 1 with numbered_codes off, which makes it a free parameter of its
  // own; tests that need ties or fixed parameters change the codes afterwards.
  Line_Fit(int np) {
    state.param_count = np;
    for (int i = 0; i < np; ++i) {
      state.values[static_cast<std::size_t>(i)] = 0.5f;
      state.codes[static_cast<std::size_t>(i)] = 1;
      state.names[static_cast<std::size_t>(i)] = "p" + std::to_string(i + 1);
    }
    cond.free_params = np;
    cond.tolerance = 1.0e-5f;
    cond.max_calls = 200;
  }
  // The callback holds a pointer to this object, so the object must outlive it and must not be
  // moved in between.
  lsq::Jacobian_Model Model() {
    return [this](int32_t m, int32_t n, std::span<const float> x, std::span<float> fvec,
                  lsq::Matrix<float>& fjac, int32_t& iflag) {
      iflags.push_back(iflag);
      if (++calls == stop_at) {
        // A negative iflag is the request to stop; fvec and fjac are left unwritten on this path.
        iflag = -1;
        return;
      }
      for (int i = 0; i < m; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        // Residuals are observed minus calculated, hence the negative derivatives below. With
        // iflag 0, a print request, neither branch runs and the arrays stay as they are.
        if (iflag == 1) fvec[ui] = y[ui] - (x[0] + x[1] * t[ui]);
        if (iflag == 2) {
          fjac(i, 0) = -1.0f;
          fjac(i, 1) = -t[ui];
          // Extra parameters get zero columns, which make J^T J singular.
          for (int j = 2; j < n; ++j) fjac(i, j) = 0.0f;
        }
      }
    };
  }
  std::string Run(float* chi2_out = nullptr) {
    float chi2 = 0;
    std::string message;
    lsq::Init_Err_Lsq();
    lsq::LM_Der(Model(), 4, cond, state, chi2, true, message);
    if (chi2_out) *chi2_out = chi2;
    return message;
  }
};

}  // namespace

TEST(LM_Der, ImproperInputReport) {
  struct Case {
    int n;
    float tol;
    const char* text;
  };
  // One case for each refused condition: no free parameter, more free parameters (5) than
  // observations (4), and a negative tolerance.
  const Case cases[] = {
      {0, 1e-5f,
       "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     0, "
       "number of observations:     4, tolerance:  0.0000100"},
      {5, 1e-5f,
       "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     5, "
       "number of observations:     4, tolerance:  0.0000100"},
      {2, -1.0f,
       "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     2, "
       "number of observations:     4, tolerance: -1.0000000"},
  };
  for (const Case& c : cases) {
    Line_Fit f(2);
    f.cond.free_params = c.n;
    f.cond.tolerance = c.tol;
    float chi2 = 0;
    EXPECT_EQ(f.Run(&chi2), c.text);
    // The large chi2 marks a refused fit; the model has not been called and the starting values
    // are untouched.
    EXPECT_EQ(chi2, 1.0e35f);
    EXPECT_EQ(f.calls, 0);
    EXPECT_FALSE(f.cond.converged);
    EXPECT_EQ(f.state.values[0], 0.5f);
  }
}

// Codes that do not match the free-parameter count are improper input, not
// a read past the parameter lists.
TEST(LM_Der, CodesCheckedAsImproperInput) {
  Line_Fit f(2);
  f.state.numbered_codes = true;
  f.state.codes[1] = 3;  // free parameter 2 carried by nobody, 3 out of range
  EXPECT_EQ(f.Run().rfind("Improper input parameters in LM-optimization", 0), 0u);
  EXPECT_EQ(f.calls, 0);
  Line_Fit g(2);
  // One more than Max_Lsq_Params, the length of the state's lists.
  g.state.param_count = 3001;
  EXPECT_EQ(g.Run().rfind("Improper input parameters in LM-optimization", 0), 0u);
  Line_Fit h(2);
  h.state.codes[1] = 0;  // one coded parameter for two free ones
  EXPECT_EQ(h.Run().rfind("Improper input parameters in LM-optimization", 0), 0u);
}

TEST(LM_Der, LineFitAndReports) {
  Line_Fit f(2);
  float chi2 = 0;
  const std::string message = f.Run(&chi2);
  EXPECT_TRUE(f.cond.converged) << message;
  EXPECT_EQ(message.rfind("Initial Chi2:", 0), 0u);
  // Least-squares line through the four points: a = 1.03, b = 1.98.
  EXPECT_NEAR(f.state.values[0], 1.03f, 1e-4);
  EXPECT_NEAR(f.state.values[1], 1.98f, 1e-4);
  // The residuals are -0.03, 0.09, -0.09 and 0.03: their squares sum to 0.018, divided by 4 - 2
  // degrees of freedom.
  EXPECT_NEAR(chi2, 0.018f / 2, 1e-5);
  // Standard deviations of the line without the residual scale.
  EXPECT_NEAR(f.state.sigmas[0], std::sqrt(0.7f), 1e-3);
  // J^T J is {{4, 6}, {6, 14}} with determinant 20, so the diagonal of its inverse is 14 / 20 =
  // 0.7 and 4 / 20 = 0.2.
  EXPECT_NEAR(f.state.sigmas[1], std::sqrt(0.2f), 1e-3);
  EXPECT_FALSE(lsq::Err_Lsq);
  // A second call continues from the point reached.
  float chi2b = 0;
  const std::string again = f.Run(&chi2b);
  // The label has 13 characters and the number 12, hence 25. The first fit left its solution in
  // state.values, so its final chi2 is the initial one here.
  EXPECT_EQ(again.substr(0, 25), "Initial Chi2:" + records::Write_Formatted("(g12.5)", {chi2})[0]) << again;
}

TEST(LM_Der, ExactFitAndIgnoredParameter) {
  Line_Fit f(3);  // the third parameter changes no residual
  // These points lie exactly on 1 + 2 t and the fit starts there, so the residuals are zero from
  // the first call.
  f.y = {1.0f, 3.0f, 5.0f, 7.0f};
  f.state.values[0] = 1.0f;
  f.state.values[1] = 2.0f;
  float chi2 = -1;
  const std::string message = f.Run(&chi2);
  EXPECT_EQ(chi2, 0.0f);
  EXPECT_NE(message.find("Convergence reached: Residuals vector is orthogonal"), std::string::npos)
      << message;
  EXPECT_TRUE(f.cond.converged);
  // No deviation in any unit for a parameter the residuals ignore.
  EXPECT_EQ(f.state.sigmas[2], 99999.9f);
  EXPECT_TRUE(lsq::Err_Lsq);
  // The zero column gives a zero diagonal element, and the curvature is stored with it as it is.
  EXPECT_EQ(lsq::Lsq_Curvature(2, 2), 0.0f);
}

TEST(LM_Der, CallLimitStopAndPrintRequests) {
  Line_Fit f(2);
  f.y = {1.0f, 30.1f, 4.9f, 70.0f};
  f.cond.max_calls = 3;
  f.cond.tolerance = 0.0f;  // no convergence test can end it first
  f.state.values[0] = 100.0f;
  const std::string message = f.Run();
  EXPECT_EQ(message,
            "Convergence NOT reached: Number of calls to model function with iflag=1 has reached      3");
  EXPECT_FALSE(f.cond.converged);

  // The model stops at the core's first evaluation: no Jacobian, no sigmas.
  Line_Fit g(2);
  // Call 1 is the evaluation of the starting chi2, made before the core begins.
  g.stop_at = 2;
  // A stop asked for by the model gives no message; the caller learns of it from the error flag.
  EXPECT_EQ(g.Run(), "");
  EXPECT_TRUE(lsq::Err_Lsq);
  EXPECT_EQ(g.state.sigmas[0], 0.0f);
  EXPECT_EQ(g.state.values[0], 0.5f);

  Line_Fit h(2);
  h.cond.nprint = 2;
  h.Run();
  std::vector<int> outer;  // iflag 0 follows the Jacobian of outer iterations 1, 3, ...
  int iter = 0;
  // Each iflag 2 starts an outer iteration, so counting them dates the print requests. A request
  // that is the last call of the run is the closing one and is stored as -1. With nprint = 2 the
  // others must fall on odd iterations.
  for (std::size_t i = 0; i < h.iflags.size(); ++i) {
    if (h.iflags[i] == 2) ++iter;
    if (h.iflags[i] == 0) outer.push_back(i + 1 == h.iflags.size() ? -1 : iter);
  }
  ASSERT_FALSE(outer.empty());
  EXPECT_EQ(outer.back(), -1);
  for (std::size_t i = 0; i + 1 < outer.size(); ++i) EXPECT_EQ(outer[i] % 2, 1);
}

TEST(LM_Der, NumberedCodesFollowTheirFreeParameter) {
  Line_Fit f(2);
  f.state.param_count = 3;
  // With numbered codes a code names the free parameter it follows: parameters 1 and 3 share free
  // parameter 1, and parameter 2 has its own.
  f.state.numbered_codes = true;
  f.state.codes[0] = 1;
  f.state.codes[1] = 2;
  f.state.codes[2] = 1;
  f.state.values[2] = 7.0f;
  f.state.multipliers[0] = 1.0f;
  f.state.multipliers[1] = 1.0f;
  f.state.multipliers[2] = -2.0f;
  f.cond.free_params = 2;
  f.Run();
  EXPECT_NEAR(f.state.values[0], 1.03f, 1e-4);
  // A tied parameter moves by its multiplier times the shift of the free one: 1.03 - 0.5 = 0.53,
  // so 7 - 2 * 0.53 = 5.94. Its deviation scales with the size of the multiplier, without the
  // sign.
  EXPECT_NEAR(f.state.values[2], 7.0f - 2.0f * (1.03f - 0.5f), 1e-3);
  EXPECT_NEAR(f.state.sigmas[2], 2.0f * f.state.sigmas[0], 1e-6);
  // Of the two parameters that share it, the first gives the free parameter its name.
  EXPECT_EQ(lsq::Lsq_Free_Names[0], "p1");
}

TEST(Lsq_Helpers, BoxChi2AndDifferenceJacobian) {
  lsq::LSQ_Conditions cond;
  cond.box_percent = 10.0f;
  lsq::LSQ_State st;
  st.param_count = 5;
  const float before[] = {2.0f, 2.0f, 0.0f, -2.0f, 9.0f};
  const int16_t codes[] = {1, 1, 1, 1, 0};
  for (int i = 0; i < 5; ++i) {
    st.values[static_cast<std::size_t>(i)] = before[i];
    st.codes[static_cast<std::size_t>(i)] = codes[i];
  }
  st.names[0] = "Scale";
  // One entry for each free parameter; the fifth has code 0 and no entry. The box is 10 % of the
  // old value's size, 0.2 for 2 and -2: shifts of 0.3 and -0.5 are undone, 0.1 is kept. An old
  // value of 0 gives no box, so 5 stays.
  std::vector<float> x{2.3f, 2.1f, 5.0f, -2.5f}, sx{1, 1, 1, 1};
  bool restored = false;
  lsq::Apply_Box_Constraints(x, sx, restored, cond, st);
  EXPECT_TRUE(restored);
  EXPECT_EQ(x, (std::vector<float>{2.0f, 2.1f, 5.0f, -2.0f}));
  EXPECT_EQ(sx, (std::vector<float>{0, 1, 1, 0}));
  // A restored parameter has deviation 0 and is marked in the shared name list.
  EXPECT_EQ(lsq::Lsq_Free_Names[0], "Scale-*");

  const std::vector<float> y{1, 2}, w{1, 4}, yc{0, 1};
  // 1 * (1 - 0)^2 + 4 * (2 - 1)^2 = 5. A count of 0 in the second argument gives 0.
  EXPECT_EQ(lsq::Calc_Chi2(1, 2, y, w, yc), 5.0f);
  EXPECT_EQ(lsq::Calc_Chi2(1, 0, y, w, yc), 0.0f);

  // Steps eps |x| and eps for x = 0, eps = sqrt(max(epsfcn, 2^-23)).
  std::vector<float> xv{4.0f, 0.0f}, fv{0.0f};
  lsq::Matrix<float> fjac(1, 2);
  int calls = 0;
  lsq::Residual_Model model = [&](int32_t, int32_t, std::span<const float> xp, std::span<float> f,
                                  int32_t& iflag) {
    f[0] = xp[0] + xp[1];
    // The first column is finished and the second stops, the case where x has already been
    // shifted.
    if (++calls == 2) iflag = -1;
  };
  // The differences are taken from the residual at the unshifted point, 4 + 0, which the caller
  // supplies.
  fv[0] = 4.0f;
  int32_t iflag = 2;
  lsq::Forward_Difference_Jacobian(model, 1, 2, xv, fv, fjac, iflag, 0.0f);
  const float eps = std::sqrt(1.1920929e-07f);
  EXPECT_NEAR(fjac(0, 0), 1.0f, 1e-3);
  EXPECT_EQ(iflag, -1);
  EXPECT_EQ(xv, (std::vector<float>{4.0f, 0.0f}));  // the stopped column's x put back
  EXPECT_GT(eps, 3.4e-4f);
}

// LM_Dif: the call budget raised to 200 (n + 1), a parameter the residuals
// ignore, and a stop inside the difference Jacobian leaving x as it was.
TEST(LM_Dif, BudgetIgnoredParameterAndStop) {
  Line_Fit f(4);
  f.cond.max_calls = 0;
  auto jac = f.Model();
  lsq::Matrix<float> unused(4, 4);
  lsq::Residual_Model model = [&](int32_t m, int32_t n, std::span<const float> x, std::span<float> fvec,
                                  int32_t& iflag) {
    // The line model fills fvec for iflag 1 alone, so 1 is passed whatever the optimiser sends,
    // and a request to stop is copied back.
    int32_t one = 1;
    jac(m, n, x, fvec, unused, one);
    if (one < 0) iflag = one;
  };
  float chi2 = 0;
  std::string text;
  lsq::Init_Err_Lsq();
  lsq::LM_Dif(model, 4, f.cond, f.state, chi2, text);
  // 200 * (4 + 1) = 1000.
  EXPECT_EQ(f.cond.max_calls, 1000);
  EXPECT_TRUE(f.cond.converged) << text;
  EXPECT_NEAR(f.state.values[1], 1.98f, 1e-3);
  EXPECT_EQ(f.state.sigmas[2], 99999.9f);
  EXPECT_EQ(f.state.sigmas[3], 99999.9f);
  EXPECT_TRUE(lsq::Err_Lsq);

  // Calls: start, core start, then the first Jacobian column: stop there.
  Line_Fit g(2);
  g.stop_at = 3;
  auto jac2 = g.Model();
  lsq::Residual_Model model2 = [&](int32_t m, int32_t n, std::span<const float> x, std::span<float> fvec,
                                   int32_t& iflag) { jac2(m, n, x, fvec, unused, iflag); };
  g.cond.max_calls = 100;
  lsq::LM_Dif(model2, 4, g.cond, g.state, chi2, text);
  EXPECT_EQ(text, "");
  EXPECT_FALSE(g.cond.converged);
  EXPECT_EQ(g.state.values[0], 0.5f);  // not the perturbed value
  EXPECT_EQ(g.state.sigmas[0], 0.0f);
}

TEST(LM_Simple, FixedSettingsAndImproperInput) {
  Line_Fit f(2);
  auto jac = f.Model();
  lsq::Matrix<float> fjac(4, 2);
  lsq::Residual_Model res = [&](int32_t m, int32_t n, std::span<const float> x, std::span<float> fvec,
                                int32_t& iflag) {
    int32_t one = 1;  // residuals also for the difference columns
    jac(m, n, x, fvec, fjac, one);
    if (one < 0) iflag = one;
  };
  std::vector<float> x{0.5f, 0.5f}, fvec(4);
  std::vector<int32_t> ipvt(2);
  // A value the routines are not expected to return, so an info left unset fails the checks below.
  int32_t info = -9;
  lsq::LM_Dif_Simple(res, 4, 2, x, fvec, 1e-5f, 0, info, ipvt);
  EXPECT_GE(info, 1);
  EXPECT_LE(info, 4);
  EXPECT_NEAR(x[1], 1.98f, 1e-3);
  // The first fit left its solution in x; without the reset the second would start from it.
  x = {0.5f, 0.5f};
  lsq::LM_Der_Simple(jac, 4, 2, x, fvec, fjac, 1e-5f, 0, info, ipvt);
  EXPECT_NEAR(x[0], 1.03f, 1e-4);
  const int calls = f.calls;
  for (auto [m, n, tol] : {std::tuple{4, 0, 1e-5f}, {4, 5, 1e-5f}, {4, 2, -1.0f}}) {
    lsq::LM_Dif_Simple(res, m, n, x, fvec, tol, 0, info, ipvt);
    EXPECT_EQ(info, 0);
  }
  // Refused input returns info 0 before any call of the model.
  EXPECT_EQ(f.calls, calls);
}

// A parameter the residuals ignore makes the curvature singular: the
// singular values are raised until it inverts; bad input is reported.
TEST(LM_Der_Tikhonov, RegularisesSingularCurvature) {
  Line_Fit f(3);
  std::vector<float> x{0.5f, 0.5f, 0.5f}, sx(3);
  float chi2 = 0;
  std::string message;
  lsq::Init_Err_Lsq();
  lsq::LM_Der_Tikhonov(f.Model(), 4, f.cond, x, sx, chi2, true, message);
  // The flag is raised although the inversion succeeded in the end: here it warns that the
  // deviations are enlarged.
  EXPECT_TRUE(lsq::Err_Lsq);
  EXPECT_EQ(lsq::Err_Lsq_Mess,
            "Regularization (SVD,Tikhonov) of the final Curvature Matrix OK! ... bigger Standard Deviations");
  EXPECT_NEAR(x[1], 1.98f, 1e-3);
  EXPECT_EQ(message.rfind("Tikhonov regularization:", 0), 0u);
  // The label takes 24 characters and the number the next 12; zero there would mean that nothing
  // was added to the singular values.
  EXPECT_NE(message.substr(24, 12), "  0.0000    ") << message;  // the regularisation used
  for (float s : sx) EXPECT_TRUE(std::isfinite(s) && s > 0.0f);
  EXPECT_GE(f.cond.max_calls, 15);

  // Five free parameters for four observations are refused with the same message and chi2 mark as
  // in LM_Der.
  f.cond.free_params = 5;
  lsq::LM_Der_Tikhonov(f.Model(), 4, f.cond, x, sx, chi2, true, message);
  EXPECT_EQ(message.rfind("Improper input parameters in LM-optimization (n,m,tol):", 0), 0u);
  EXPECT_EQ(chi2, 1.0e35f);
}
