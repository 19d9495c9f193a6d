#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "nist.hpp"
#include "vdl/least_squares/minpack.hpp"

namespace lsq = vdl::least_squares;

namespace {

struct Qr_Case {
  int m = 0, n = 0;
  lsq::Matrix<double> a;
  std::vector<double> b, d, x;
};

std::vector<Qr_Case> Read_Cases() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/qr_reference.txt");
  std::vector<Qr_Case> cases;
  std::string ln;
  while (std::getline(in, ln)) {
    if (ln.rfind("case", 0) != 0) continue;
    Qr_Case c;
    std::istringstream(ln.substr(4)) >> c.m >> c.n;
    c.a = lsq::Matrix<double>(c.m, c.n);
    for (int i = 0; i < c.m; ++i) {
      std::getline(in, ln);
      const std::vector<double> row = lsq_test::Numbers(ln);
      for (int j = 0; j < c.n; ++j) c.a(i, j) = row[static_cast<std::size_t>(j)];
    }
    for (auto* v : {&c.b, &c.d, &c.x}) {
      std::getline(in, ln);
      *v = lsq_test::Numbers(ln);
    }
    cases.push_back(c);
  }
  return cases;
}

// Applies the Householder reflections left in a by QR_Factor to v: Q^T v.
template <class T>
void Apply_Qt(const lsq::Matrix<T>& a, int m, int n, std::vector<T>& v) {
  for (int j = 0; j < std::min(m, n); ++j) {
    if (a(j, j) == T(0)) continue;
    T sum = 0;
    for (int i = j; i < m; ++i) sum += a(i, j) * v[static_cast<std::size_t>(i)];
    const T t = -sum / a(j, j);
    for (int i = j; i < m; ++i) v[static_cast<std::size_t>(i)] += a(i, j) * t;
  }
}

template <class T>
void Check_Case(const Qr_Case& c, double tol) {
  const int m = c.m, n = c.n;
  lsq::Matrix<T> a(m, n);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) a(i, j) = static_cast<T>(c.a(i, j));
  std::vector<int32_t> ipvt(static_cast<std::size_t>(n));
  std::vector<T> rdiag(static_cast<std::size_t>(n)), acnorm(static_cast<std::size_t>(n));
  lsq::QR_Factor<T>(m, n, a, true, ipvt, rdiag, acnorm);
  // R with its diagonal, and Q^T applied to the columns of A P: R itself.
  lsq::Matrix<T> r(n, n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) r(i, j) = a(i, j);
    r(j, j) = rdiag[static_cast<std::size_t>(j)];
  }
  for (int j = 0; j < n; ++j) {
    std::vector<T> col(static_cast<std::size_t>(m));
    T norm2 = 0;
    for (int i = 0; i < m; ++i) {
      col[static_cast<std::size_t>(i)] = static_cast<T>(c.a(i, ipvt[static_cast<std::size_t>(j)] - 1));
      norm2 += col[static_cast<std::size_t>(i)] * col[static_cast<std::size_t>(i)];
    }
    EXPECT_NEAR(acnorm[static_cast<std::size_t>(ipvt[static_cast<std::size_t>(j)] - 1)], std::sqrt(norm2),
                tol);
    Apply_Qt(a, m, n, col);
    for (int i = 0; i < m; ++i) EXPECT_NEAR(col[static_cast<std::size_t>(i)], i < n ? r(i, j) : T(0), tol);
  }
  std::vector<T> qtb(c.b.begin(), c.b.end()), d(c.d.begin(), c.d.end()), x(static_cast<std::size_t>(n)),
      sdiag(static_cast<std::size_t>(n));
  Apply_Qt(a, m, n, qtb);
  lsq::QR_Solve<T>(n, r, ipvt, d, qtb, x, sdiag);
  for (int j = 0; j < n; ++j)
    EXPECT_NEAR(x[static_cast<std::size_t>(j)], c.x[static_cast<std::size_t>(j)], tol);
}

}  // namespace

// A P = Q R and the damped least-squares solution against numpy's lstsq,
// on full-rank and rank-deficient matrices, in both precisions.
TEST(QR, FactorAndSolveAgainstLstsq) {
  const std::vector<Qr_Case> cases = Read_Cases();
  ASSERT_EQ(cases.size(), 5u);
  for (const Qr_Case& c : cases) {
    Check_Case<double>(c, 1e-12);
    Check_Case<float>(c, 2e-5);
  }
}

TEST(QR, ZeroAndEqualColumnsPivot) {
  // Column 1 zero, columns 2 and 3 of equal norm: 2 first, then 3, zero last.
  lsq::Matrix<float> a = lsq::Matrix<float>::From_Rows({{0, 3, 0}, {0, 0, 3}, {0, 4, 4}});
  std::vector<int32_t> ipvt(3);
  std::vector<float> rdiag(3), acnorm(3);
  lsq::QR_Factor<float>(3, 3, a, true, ipvt, rdiag, acnorm);
  EXPECT_EQ(ipvt, (std::vector<int32_t>{2, 3, 1}));
  EXPECT_EQ(acnorm[0], 0.0f);
  EXPECT_EQ(rdiag[2], 0.0f);
  // The step has no component for the zero column.
  lsq::Matrix<float> r(3, 3);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < j; ++i) r(i, j) = a(i, j);
    r(j, j) = rdiag[static_cast<std::size_t>(j)];
  }
  std::vector<float> diag{1, 1, 1}, qtb{1, 1, 0}, x(3), sdiag(3);
  float par = 0;
  lsq::LM_Par<float>(3, r, ipvt, diag, qtb, 100.0f, par, x, sdiag);
  EXPECT_EQ(par, 0.0f);  // Gauss-Newton step inside the radius
  EXPECT_EQ(x[0], 0.0f);
  // A tiny radius: the parameter search is bounded and the step fits it.
  lsq::Matrix<float> r2 = r;
  lsq::LM_Par<float>(3, r2, ipvt, diag, qtb, 1.0e-3f, par, x, sdiag);
  EXPECT_GT(par, 0.0f);
  EXPECT_LE(lsq::Enorm<float>(3, x.data()), 1.1e-3f);
}

// No damping: x solves R z = Q^T b up to the first zero diagonal of S, the
// later components zero; n = 0 does nothing.
TEST(QR, SolveWithoutDampingAndRankRule) {
  lsq::Matrix<float> r = lsq::Matrix<float>::From_Rows({{2, 1, 1}, {0, 4, 2}, {0, 0, 0}});
  const std::vector<int32_t> ipvt{3, 1, 2};
  const std::vector<float> diag{0, 0, 0}, qtb{4, 8, 5};
  std::vector<float> x(3, -1), sdiag(3, -1);
  lsq::QR_Solve<float>(3, r, ipvt, diag, qtb, x, sdiag);
  EXPECT_EQ(sdiag, (std::vector<float>{2, 4, 0}));
  // z = (1, 2, 0): z1 = (4 - 1 * 2) / 2, z2 = 8 / 4; x(ipvt(j)) = z(j).
  EXPECT_EQ(x, (std::vector<float>{2, 0, 1}));
  EXPECT_EQ(r(0, 1), 1.0f);  // the upper triangle is kept
  EXPECT_EQ(r(1, 0), 1.0f);  // its transpose below
  std::vector<float> none;
  lsq::QR_Solve<float>(0, r, ipvt, diag, qtb, none, none);
}
