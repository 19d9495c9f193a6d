/*
 * Checks the symmetric and Hermitian eigenvalue solvers against stored reference values, then
 * against small matrices whose results are known exactly, and last on refused or non-converging
 * input. The large cases test properties (residual, length, orthogonality) within a tolerance,
 * while the small ones pin order and signs with exact comparisons. The solvers report failure
 * through the module error state, which the tests read right after the call concerned because a
 * later call may replace it.
 */
#include "vdl/numerics/eigen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "vdl/numerics/state.hpp"
#include "vdl/numerics/tests/fixture_tokens.hpp"

namespace vdl::numerics {
namespace {

using F = std::vector<float>;
using C = std::complex<float>;

// Random symmetric and Hermitian matrices against LAPACK's eigenvalues; the
// vectors satisfy A v = lambda v and are orthonormal.
TEST(Eigen, MatchReferenceEigenvalues) {
  testing::Tokens t("eigen.txt");
  std::string word;
  int symm = 0, herm = 0;
  while (t.Next_Word(word)) {
    const int n = t.Count();
    // The allowance grows with the square of the order, as rounding errors add up: n = 10 gives
    // 2e-4 + 1e-5 = 2.1e-4.
    const double tol = 2e-6 * n * n + 1e-5;
    if (word == "symm") {
      Array2_R a(n, n);
      for (float& v : a.data) v = static_cast<float>(t.Number());
      const std::vector<double> ref = t.Numbers(n);
      // Two elements more than n, filled with -9, show whether the solver also writes beyond the n
      // eigenvalues.
      F values(static_cast<std::size_t>(n) + 2, -9.0f), plain(static_cast<std::size_t>(n));
      Array2_R vec(n, n);
      Diagonalize_SYMM(a, n, values, &vec);
      ASSERT_FALSE(Err_Numerics) << Err_Numerics_Mess << " n=" << n;
      // Repeats the solve without vectors, since leaving them out must not change the eigenvalues
      // beyond the tolerance.
      Diagonalize_SYMM(a, n, plain);
      EXPECT_EQ(values[static_cast<std::size_t>(n)], 0.0f);  // the whole array is zeroed
      for (int k = 0; k < n; ++k) {
        const float lambda = values[static_cast<std::size_t>(k)];
        EXPECT_NEAR(lambda, ref[static_cast<std::size_t>(k)], tol) << "n=" << n << " k=" << k;
        EXPECT_NEAR(plain[static_cast<std::size_t>(k)], ref[static_cast<std::size_t>(k)], tol);
        for (int i = 0; i < n; ++i) {
          // Summed in double so that the check adds hardly any rounding of its own to the single
          // precision result. Eigenvector k is column k of vec.
          double av = 0.0;
          for (int j = 0; j < n; ++j) av += static_cast<double>(a(i, j)) * vec(j, k);
          EXPECT_NEAR(av, lambda * vec(i, k), tol);
        }
        // Runs over all pairs, so l = k tests unit length and the others orthogonality.
        for (int l = 0; l < n; ++l) {
          double dot = 0.0;
          for (int i = 0; i < n; ++i) dot += static_cast<double>(vec(i, k)) * vec(i, l);
          EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, tol);
        }
      }
      ++symm;
    } else {
      ASSERT_EQ(word, "herm");
      Array2_C a(n, n);
      for (C& v : a.data) {
        // The real part is read in its own statement because the order in which two arguments are
        // evaluated is not fixed, and the parts could change places.
        const float re = static_cast<float>(t.Number());
        v = C(re, static_cast<float>(t.Number()));
      }
      const std::vector<double> ref = t.Numbers(n);
      F values(static_cast<std::size_t>(n));
      Array2_C vec(n, n);
      Diagonalize_HERM(a, n, values, &vec);
      ASSERT_FALSE(Err_Numerics);
      for (int k = 0; k < n; ++k) {
        const float lambda = values[static_cast<std::size_t>(k)];
        EXPECT_NEAR(lambda, ref[static_cast<std::size_t>(k)], tol) << "n=" << n << " k=" << k;
        double norm = 0.0;
        for (int i = 0; i < n; ++i) {
          std::complex<double> av = 0.0;
          for (int j = 0; j < n; ++j) av += std::complex<double>(a(i, j)) * std::complex<double>(vec(j, k));
          EXPECT_NEAR(std::abs(av - std::complex<double>(vec(i, k)) * static_cast<double>(lambda)), 0.0, tol);
          // std::norm is the squared modulus, so the sum is the squared length of the vector.
          norm += std::norm(std::complex<double>(vec(i, k)));
        }
        EXPECT_NEAR(norm, 1.0, tol);
      }
      ++herm;
    }
  }
  // Without these counts an empty or shortened fixture would pass unnoticed.
  EXPECT_EQ(symm, 5);
  EXPECT_EQ(herm, 5);
}

TEST(Eigen, OrderingAndVectorsOfSmallCases) {
  F v(3);
  Array2_R vec(3, 3);
  // v has room for three values while n is 1; the rest must come back as 0.
  Diagonalize_SYMM(Array2_R::From_Rows({{5}}), 1, v, &vec);
  EXPECT_EQ(v, F({5, 0, 0}));
  EXPECT_EQ(vec(0, 0), 1.0f);

  // diag(1, 3, 2): no iteration, values decreasing, columns e2, e3, e1.
  Diagonalize_SYMM(Array2_R::From_Rows({{1, 0, 0}, {0, 3, 0}, {0, 0, 2}}), 3, v, &vec);
  EXPECT_EQ(v, F({3, 2, 1}));
  EXPECT_EQ(vec.data, Array2_R::From_Rows({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}).data);

  // A zero off-diagonal beside diagonal values whose sum is inexact in single
  // precision is still negligible: no iteration, no error.
  Diagonalize_SYMM(Array2_R::From_Rows({{1, 0, 0}, {0, 1e-8f, 0}, {0, 0, 3}}), 3, v, &vec);
  EXPECT_FALSE(Err_Numerics) << Err_Numerics_Mess;
  EXPECT_EQ(v, F({3, 1, 1e-8f}));

  // Equal eigenvalues exchange places: 2 I gives the columns (0,1), (1,0).
  F v2(2);
  Array2_R vec2(2, 2);
  Diagonalize_SYMM(Array2_R::From_Rows({{2, 0}, {0, 2}}), 2, v2, &vec2);
  EXPECT_EQ(v2, F({2, 2}));
  EXPECT_EQ(vec2.data, Array2_R::From_Rows({{0, 1}, {1, 0}}).data);

  // Only the lower triangle is read.
  F lower(2), changed(2);
  Diagonalize_SYMM(Array2_R::From_Rows({{1, 2}, {2, 1}}), 2, lower);
  // Differs from the matrix above only in the upper element, so the results must agree to the last
  // bit. The eigenvalues of the symmetric matrix are 1 + 2 = 3 and 1 - 2 = -1.
  Diagonalize_SYMM(Array2_R::From_Rows({{1, -7}, {2, 1}}), 2, changed);
  EXPECT_EQ(lower, changed);
  EXPECT_NEAR(lower[0], 3.0f, 1e-6f);
  EXPECT_NEAR(lower[1], -1.0f, 1e-6f);

  // Hermitian (3): the real form's two equal values swap, the vector is i.
  F h(1);
  Array2_C hv(1, 1);
  Diagonalize_HERM(Array2_C(1, 1, C(3, 0)), 1, h, &hv);
  EXPECT_EQ(h[0], 3.0f);
  // An eigenvector is fixed only up to a factor of modulus 1, so this pins the factor the
  // algorithm gives.
  EXPECT_EQ(hv(0, 0), C(0, 1));
}

TEST(Eigen, HouseholderOfDiagonalIsIdentity) {
  Array2_R a = Array2_R::From_Rows({{4, 0, 0}, {0, -1, 0}, {0, 0, 2}});
  // e starts at 9 so that the zeros expected below must have been written by the call.
  F d(3), e(3, 9.0f);
  Householder_Tridiag2(a, 3, d, e);
  // The diagonal keeps its input order; the reduction does not sort.
  EXPECT_EQ(d, F({4, -1, 2}));
  EXPECT_EQ(e, F({0, 0, 0}));
  EXPECT_EQ(a.data, Array2_R::Identity(3).data);
}

TEST(Eigen, DimensionAndConvergenceErrors) {
  const std::string symm_msg = " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n";
  const std::string herm_msg = " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n";
  // One shape has too few rows and the other too few columns; both must be refused.
  for (auto [r, c] : {std::pair{2, 3}, std::pair{3, 2}}) {
    // The fill values 7 and 5 tell the two outputs apart: a refused call zeroes the eigenvalues
    // but leaves the vectors untouched.
    F v(3, 7.0f);
    Array2_R vec(3, 3, 5.0f);
    Diagonalize_SYMM(Array2_R(r, c, 1.0f), 3, v, &vec);
    EXPECT_TRUE(Err_Numerics);
    EXPECT_EQ(Err_Numerics_Mess, symm_msg);
    EXPECT_EQ(v, F(3, 0.0f));
    EXPECT_EQ(vec.data, Array2_R(3, 3, 5.0f).data);
    Diagonalize_HERM(Array2_C(r, c), 3, v);
    // The text must have changed from the symmetric one set just before, which shows that this
    // call reported its own error.
    EXPECT_EQ(Err_Numerics_Mess, herm_msg);
  }
  // An e_val too short for n is refused the same way.
  F short_v(1);
  Diagonalize_SYMM(Array2_R::Identity(2), 2, short_v);
  EXPECT_TRUE(Err_Numerics);

  // A success clears a previous failure.
  F ok(2);
  Diagonalize_SYMM(Array2_R::Identity(2), 2, ok);
  EXPECT_FALSE(Err_Numerics);
  EXPECT_EQ(Err_Numerics_Mess, "");

  // A value that never converges (NaN) exhausts the iterations; the call
  // still returns what it reached.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  F d{1.0f, 2.0f}, e{0.0f, nan};
  TQLI1(d, e, 2);
  EXPECT_TRUE(Err_Numerics);
  EXPECT_EQ(Err_Numerics_Mess, " Too many iterations in TQLI1");
  Array2_R vec(2, 2);
  // The NaN sits in the lower triangle, the one that is read; in the upper one it would have no
  // effect.
  Diagonalize_SYMM(Array2_R::From_Rows({{1, 0}, {nan, 2}}), 2, ok, &vec);
  EXPECT_TRUE(Err_Numerics);
  EXPECT_EQ(Err_Numerics_Mess, " Too many iterations in TQLI2");
  // Clears the error provoked on purpose, so that tests run later in the same process do not start
  // with it.
  Init_Err_Numerics();
}

}  // namespace
}  // namespace vdl::numerics
