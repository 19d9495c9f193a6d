#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "nist.hpp"
#include "platform/records/records.hpp"
#include "vdl/least_squares/lsq.hpp"

namespace lsq = vdl::least_squares;
using lsq_test::Nist_Model;
using lsq_test::Read_Nist;

namespace {

struct Reference_Run {
  std::string problem, kind;
  int start = 0;
  double tol = 0;
  int info = 0, nfev = 0, njev = 0;
  std::vector<int> ipvt;
  std::vector<double> x;
};

std::vector<Reference_Run> Read_Reference() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/lm_reference.txt");
  std::vector<Reference_Run> runs;
  std::string ln;
  while (std::getline(in, ln)) {
    if (ln.empty() || ln[0] == '#' || ln.rfind("damped_sd", 0) == 0 || ln.rfind("least_squares", 0) == 0)
      continue;
    std::istringstream s(ln);
    Reference_Run r;
    s >> r.problem >> r.start >> r.tol >> r.kind >> r.info >> r.nfev >> r.njev;
    const std::size_t n = Read_Nist(r.problem).starts[1].size();
    r.ipvt.resize(n);
    r.x.resize(n);
    for (auto& p : r.ipvt) s >> p;
    for (auto& v : r.x) s >> v;
    runs.push_back(r);
  }
  return runs;
}

// A float fit of a NIST problem through LM_Der's records.
struct Float_Fit {
  lsq::LSQ_Conditions cond;
  lsq::LSQ_State state;
  std::vector<float> xs, ys;
  std::string name;
  int calls = 0;

  Float_Fit(const lsq_test::Nist_Problem& p, int start) : name(p.name) {
    lsq_test::Float_Start(p, start, xs, ys, state);
    cond.free_params = state.param_count;
    cond.tolerance = 1.0e-5f;
    cond.max_calls = 2000;
  }
  lsq::Residual_Model Residuals() {
    return [this](int32_t, int32_t, std::span<const float> x, std::span<float> fvec, int32_t&) {
      Nist_Model<float>(name, xs, ys, x.data(), fvec.data(), nullptr);
    };
  }
  lsq::Jacobian_Model Model() {
    return [this](int32_t, int32_t, std::span<const float> x, std::span<float> fvec, lsq::Matrix<float>& fjac,
                  int32_t& iflag) {
      ++calls;
      if (iflag == 1) Nist_Model<float>(name, xs, ys, x.data(), fvec.data(), nullptr);
      if (iflag == 2) Nist_Model<float>(name, xs, ys, x.data(), nullptr, &fjac);
    };
  }
};

// Deviations at the certified point with the fit's diagonal 1.00001 in the
// normalised curvature (times the residual standard deviation).
std::vector<double> Damped_Sd(const std::string& kind, const std::string& problem) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/lm_reference.txt");
  std::string ln;
  while (std::getline(in, ln))
    if (ln.rfind("damped_sd " + kind + " " + problem + " ", 0) == 0)
      return lsq_test::Numbers(ln.substr(12 + kind.size() + problem.size()));
  return {};
}

// One run of the double core of kind ("lmder" or "lmdif") on a problem from
// x (the start on entry, the end on return) at tolerance tol.
lsq::Core_Result Double_Core(const lsq_test::Nist_Problem& p, const std::string& kind, double tol,
                             std::vector<double>& x, std::vector<int32_t>& ipvt) {
  const int m = static_cast<int>(p.x.size()), n = static_cast<int>(x.size());
  std::vector<double> fvec(static_cast<std::size_t>(m));
  lsq::Matrix<double> fjac(m, n);
  ipvt.assign(static_cast<std::size_t>(n), 0);
  auto model = [&](int32_t, int32_t, std::span<const double> b, std::span<double> fv, lsq::Matrix<double>& fj,
                   int32_t& iflag) {
    if (iflag == 1) Nist_Model<double>(p.name, p.x, p.y, b.data(), fv.data(), nullptr);
    if (iflag == 2) Nist_Model<double>(p.name, p.x, p.y, b.data(), nullptr, &fj);
  };
  auto residuals = [&](int32_t, int32_t, std::span<const double> b, std::span<double> fv, int32_t&) {
    Nist_Model<double>(p.name, p.x, p.y, b.data(), fv.data(), nullptr);
  };
  return kind == "lmder"
             ? lsq::LM_Der_Core<double>(model, m, n, std::span<double>(x), std::span<double>(fvec), fjac, tol,
                                        tol, 0.0, 1000, 1, 100.0, 0, ipvt)
             : lsq::LM_Dif_Core<double>(residuals, m, n, std::span<double>(x), std::span<double>(fvec), tol,
                                        tol, 0.0, 2000, 0.0, 1, 100.0, 0, fjac, ipvt);
}

}  // namespace

// The double instantiation repeats the reference lmder runs operation for
// operation: same termination, counts and pivots, the same point.
TEST(LM_Cores, DoubleMatchesReferenceRuns) {
  int checked = 0;
  for (const Reference_Run& r : Read_Reference()) {
    const lsq_test::Nist_Problem p = Read_Nist(r.problem);
    const int n = static_cast<int>(r.x.size());
    std::vector<double> x = p.starts.at(r.start);
    std::vector<int32_t> ipvt;
    const lsq::Core_Result res = Double_Core(p, r.kind, r.tol, x, ipvt);
    SCOPED_TRACE(r.kind + " " + r.problem + " start " + std::to_string(r.start) + " tol " +
                 std::to_string(r.tol));
    if (r.problem == "mgh09") continue;  // ill-conditioned: counts compared on the other two only
    ++checked;
    EXPECT_EQ(res.info, r.info);
    EXPECT_EQ(res.nfev, r.nfev);
    EXPECT_EQ(res.njev, r.njev);  // 0 for the difference core
    EXPECT_EQ(std::vector<int>(ipvt.begin(), ipvt.end()), r.ipvt);
    for (int j = 0; j < n; ++j) EXPECT_NEAR(x[j], r.x[j], 1e-8 * std::fabs(r.x[j])) << "x" << j + 1;
  }
  EXPECT_EQ(checked, 16);
}

// least_squares(method='lm', x_scale='jac') drives the same MINPACK
// routines: the double cores end where it ends, with its status (MINPACK's
// info 1, 2, 3, 4 are its 2, 3, 4, 1).
TEST(LM_Cores, DoubleMatchesLeastSquaresRuns) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/lm_reference.txt");
  int checked = 0;
  for (std::string ln; std::getline(in, ln);) {
    if (ln.rfind("least_squares ", 0) != 0) continue;
    std::istringstream s(ln.substr(14));
    std::string problem, kind;
    int start = 0, status = 0;
    double tol = 0;
    s >> problem >> start >> tol >> kind >> status;
    if (problem == "mgh09") continue;  // ill-conditioned: compared on the other two only
    const lsq_test::Nist_Problem p = Read_Nist(problem);
    std::vector<double> x = p.starts.at(start), expected;
    for (double v; s >> v;) expected.push_back(v);
    const int n = static_cast<int>(x.size());
    std::vector<int32_t> ipvt;
    const lsq::Core_Result res = Double_Core(p, kind, tol, x, ipvt);
    SCOPED_TRACE(kind + " " + problem + " start " + std::to_string(start) + " tol " + std::to_string(tol));
    ++checked;
    const int as_status[] = {-1, 2, 3, 4, 1, 0};
    ASSERT_TRUE(res.info >= 0 && res.info <= 5);
    EXPECT_EQ(as_status[res.info], status);
    for (int j = 0; j < n; ++j)
      EXPECT_NEAR(x[j], expected[static_cast<std::size_t>(j)], 1e-8 * std::fabs(x[j]));
  }
  EXPECT_EQ(checked, 16);
}

// The single-precision fit reaches the certified solution from both starts
// wherever the double reference run does, with the certified deviations.
TEST(LM_Der_And_Dif, ReachesCertifiedValues) {
  for (const Reference_Run& r : Read_Reference()) {
    if (r.tol != 1e-5) continue;
    const lsq_test::Nist_Problem p = Read_Nist(r.problem);
    const double ptol = r.problem == "mgh09" ? 1e-2 : 1e-3;
    // The single-precision difference step (3.45e-4) stops the LM_Dif fit of
    // Thurber's weakest parameter a little short of the certified value.
    const double fit_tol = r.kind == "lmdif" && r.problem == "thurber" ? 2e-3 : ptol;
    bool reference_reached = true;
    for (std::size_t j = 0; j < r.x.size(); ++j)
      reference_reached &= std::fabs(r.x[j] - p.certified[j]) <= ptol * std::fabs(p.certified[j]);
    if (!reference_reached) continue;
    SCOPED_TRACE(r.kind + " " + r.problem + " start " + std::to_string(r.start));
    Float_Fit fit(p, r.start);
    float chi2 = 0;
    std::string message;
    std::vector<float> res(p.x.size());
    lsq::Init_Err_Lsq();
    if (r.kind == "lmder") {
      lsq::LM_Der(fit.Model(), static_cast<int32_t>(p.x.size()), fit.cond, fit.state, chi2, true, message,
                  res);
    } else {
      lsq::LM_Dif(fit.Residuals(), static_cast<int32_t>(p.x.size()), fit.cond, fit.state, chi2, message, res);
    }
    EXPECT_TRUE(fit.cond.converged) << message;
    EXPECT_FALSE(lsq::Err_Lsq) << lsq::Err_Lsq_Mess;
    const int dof = static_cast<int>(p.x.size() - r.x.size());
    EXPECT_NEAR(chi2 * dof, p.certified_ssq, 1e-4 * p.certified_ssq);
    for (std::size_t j = 0; j < r.x.size(); ++j) {
      EXPECT_NEAR(fit.state.values[j], p.certified[j], fit_tol * std::fabs(p.certified[j])) << "b" << j + 1;
      if (r.problem != "mgh09") {
        // Certified deviations on Misra1a (LM_Der); the diagonal put into the
        // normalised curvature (1.00001, LM_Dif 1.0001) lowers them where it
        // is nearly singular, as on Thurber.
        const double sd = Damped_Sd(r.kind, r.problem)[j];
        EXPECT_NEAR(fit.state.sigmas[j] * std::sqrt(chi2), sd, 0.01 * sd) << "sd b" << j + 1;
        if (r.problem == "misra1a" && r.kind == "lmder") {
          EXPECT_NEAR(sd, p.certified_sd[j], 0.01 * p.certified_sd[j]);
        }
      }
    }
    EXPECT_EQ(lsq::Lsq_Free_Names[0], "b1");
  }
}

// The Tikhonov variant on plain vectors: certified values and, on Misra1a,
// certified deviations (its chi2 is below 1, so they carry no factor).
TEST(LM_Der_Tikhonov, ReachesCertifiedValues) {
  for (const char* name : {"misra1a", "thurber"}) {
    const lsq_test::Nist_Problem p = Read_Nist(name);
    for (int start : {1, 2}) {
      SCOPED_TRACE(std::string(name) + " start " + std::to_string(start));
      Float_Fit fit(p, start);
      std::vector<float> x(fit.state.values.begin(), fit.state.values.begin() + fit.state.param_count);
      std::vector<float> sx(x.size(), -1.0f);
      float chi2 = 0;
      std::string message;
      lsq::Init_Err_Lsq();
      lsq::LM_Der_Tikhonov(fit.Model(), static_cast<int32_t>(p.x.size()), fit.cond, x, sx, chi2, true,
                           message);
      EXPECT_TRUE(fit.cond.converged) << message;
      EXPECT_EQ(message.rfind("Tikhonov regularization:", 0), 0u) << message;
      const double dof = static_cast<double>(p.x.size() - x.size());
      EXPECT_NEAR(chi2 * dof, p.certified_ssq, 1e-4 * p.certified_ssq);
      for (std::size_t j = 0; j < x.size(); ++j) {
        EXPECT_NEAR(x[j], p.certified[j], 1e-3 * std::fabs(p.certified[j])) << "b" << j + 1;
        if (std::string(name) == "misra1a") {
          EXPECT_FALSE(lsq::Err_Lsq);
          EXPECT_NEAR(sx[j] * std::sqrt(chi2), p.certified_sd[j], 0.01 * p.certified_sd[j])
              << "sd b" << j + 1;
        } else {
          EXPECT_GT(sx[j], 0.0f);
        }
      }
    }
  }
}

// A parameter the residuals do not depend on, its derivatives zero but for
// rounding, keeps its value: the step would otherwise scale it by their
// norm and take it anywhere (to 1e13 and beyond), while the others still
// reach their certified values.
TEST(LM_Der_Tikhonov, AParameterWithoutEffectStaysPut) {
  const lsq_test::Nist_Problem p = Read_Nist("misra1a");
  Float_Fit fit(p, 1);
  const auto misra = fit.Model();
  const lsq::Jacobian_Model model = [&](int32_t m, int32_t n, std::span<const float> x, std::span<float> fvec,
                                        lsq::Matrix<float>& fjac, int32_t& iflag) {
    misra(m, n, x, fvec, fjac, iflag);
    if (iflag == 2)
      for (int32_t i = 0; i < m; ++i) fjac(i, 2) = 1.0e-15f * static_cast<float>(i % 3 - 1);
  };
  std::vector<float> x = {fit.state.values[0], fit.state.values[1], 0.25f}, sx(3, 0.0f);
  fit.cond.free_params = 3;
  float chi2 = 0;
  std::string message;
  lsq::Init_Err_Lsq();
  lsq::LM_Der_Tikhonov(model, static_cast<int32_t>(p.x.size()), fit.cond, x, sx, chi2, false, message);
  EXPECT_EQ(x[2], 0.25f);
  for (std::size_t j = 0; j < 2; ++j)
    EXPECT_NEAR(x[j], p.certified[j], 1e-3 * std::fabs(p.certified[j])) << "b" << j + 1;
}

// The diagnostic listing of LM_Dif: the Jacobian array, the curvature, the
// range of the scaled matrix, the inverse and the variances, which are the
// squares of the standard deviations returned.
TEST(LM_Dif, DiagnosticListing) {
  const lsq_test::Nist_Problem p = Read_Nist("misra1a");
  Float_Fit fit(p, 2);
  const std::string path = testing::TempDir() + std::to_string(::getpid()) + "_lm_dif_listing.txt";
  ASSERT_EQ(records::Open(82, path, {records::Open_Status::Replace, records::Open_Action::Write}), 0);
  float chi2 = 0;
  std::string message;
  lsq::LM_Dif(fit.Residuals(), static_cast<int32_t>(p.x.size()), fit.cond, fit.state, chi2, message, {}, 82);
  records::Close(82);
  std::ifstream in(path);
  std::vector<std::string> l;
  for (std::string s; std::getline(in, s);) l.push_back(s);
  std::remove(path.c_str());
  ASSERT_EQ(l.size(), 18u);
  const std::vector<std::pair<std::size_t, std::string>> texts = {
      {0, "  Output pseudo-Jacobian for     2 free parameters"},
      {1, ""},
      {4, ""},
      {5, "  Diagonal of the calculated Curvature matrix for     2 free parameters"},
      {6, ""},
      {8, "  Maxvalue of Correl before inversion:      1.000    "},
      {10, ""},
      {11, "  Diagonal of the Inverse Correlation matrix for     2 free parameters"},
      {12, ""},
      {14, ""},
      {15, "  Variances for     2 free parameters"},
      {16, ""}};
  for (const auto& [i, t] : texts) EXPECT_EQ(l[i], t) << i;
  EXPECT_EQ(l[9].substr(0, 39), "  Minvalue of Correl before inversion: ");
  for (std::size_t i : {2u, 3u, 7u, 13u, 17u}) EXPECT_EQ(l[i].size(), 20u) << l[i];
  const std::vector<double> curvature = lsq_test::Numbers(l[7]), variance = lsq_test::Numbers(l[17]);
  for (std::size_t j = 0; j < 2; ++j) {
    EXPECT_NEAR(curvature[j], lsq::Lsq_Curvature(static_cast<int32_t>(j), static_cast<int32_t>(j)),
                1e-3 * curvature[j]);
    const double s = fit.state.sigmas[j];
    EXPECT_NEAR(variance[j], s * s, 1e-3 * s * s);
  }
}
