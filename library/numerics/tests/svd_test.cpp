/*
 * Exercises the singular value decomposition in both precisions, together with the rank,
 * hypotenuse and outer-product helpers. A decomposition replaces its first argument by U and fills
 * w and v, so the tests keep the input apart to rebuild it from the factors. Failures are reported
 * through the shared Err_Numerics and Err_Numerics_Mess, which have to be read before another call
 * changes them.
 */
#include "vdl/numerics/svd.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "vdl/numerics/state.hpp"
#include "vdl/numerics/tests/fixture_tokens.hpp"

namespace vdl::numerics {
namespace {

// Checks one decomposition of a0: singular values against the reference as a
// multiset (the extra n - min(m,n) values are zero), a0 = U diag(w) V^T and
// V orthonormal.
template <class T>
void Check_Decomposition(const Array2<T>& a0, const std::vector<double>& ref, double tol) {
  // The routine overwrites a with U, while a0 stays as the target of the reconstruction below.
  Array2<T> a = a0;
  std::vector<T> w(static_cast<std::size_t>(a0.cols));
  Array2<T> v(a0.cols, a0.cols);
  // The branch for the other precision is discarded at compile time, so each instantiation
  // contains only the call that fits its element type.
  if constexpr (std::is_same_v<T, double>)
    SVDcmp_dp(a, w, v);
  else
    SVDcmp_sp(a, w, v);
  // A fatal assertion returns from this helper only; the calling test carries on with its next
  // case.
  ASSERT_FALSE(Err_Numerics) << Err_Numerics_Mess;
  const int m = a0.rows, n = a0.cols;
  std::vector<double> got(w.begin(), w.end());
  for (double x : got) EXPECT_GE(x, 0.0);
  // Sorting through reverse iterators puts the largest value first, so ref has to be listed in
  // descending order. A 2x3 input has two reference values, and the third computed value is
  // compared with zero.
  std::sort(got.rbegin(), got.rend());
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(got[k], k < ref.size() ? ref[k] : 0.0, tol) << m << "x" << n << " k=" << k;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int k = 0; k < n; ++k)
        s += static_cast<double>(a(i, k)) * w[static_cast<std::size_t>(k)] * v(j, k);
      EXPECT_NEAR(s, a0(i, j), tol);
    }
  for (int k = 0; k < n; ++k)
    for (int l = 0; l < n; ++l) {
      double s = 0.0;
      for (int i = 0; i < n; ++i) s += static_cast<double>(v(i, k)) * v(i, l);
      EXPECT_NEAR(s, k == l ? 1.0 : 0.0, tol);
    }
}

TEST(SVD, MatchReferenceSingularValues) {
  testing::Tokens t("svd.txt");
  std::string word;
  int cases = 0;
  while (t.Next_Word(word)) {
    ASSERT_EQ(word, "svd");
    const int m = t.Count(), n = t.Count();
    Array2_D a(m, n);
    // The inputs are single-precision values: round them as they were given.
    for (double& x : a.data) x = static_cast<float>(t.Number());
    const std::vector<double> ref = t.Numbers(std::min(m, n));
    Check_Decomposition(a, ref, 1e-12);
    Array2_R af(m, n);
    // The values were already rounded to float above, so this narrowing loses nothing and both
    // precisions decompose the same matrix.
    std::copy(a.data.begin(), a.data.end(), af.data.begin());
    // The single-precision margin grows with the size: a 3x2 matrix gets 2e-6 * 5 = 1e-5.
    Check_Decomposition(af, ref, 2e-6 * (m + n));
    ++cases;
  }
  EXPECT_EQ(cases, 7);
}

TEST(SVD, SmallMatricesUnsortedAndSigns) {
  Array2_D a = Array2_D::From_Rows({{1, 0}, {0, 2}});
  std::vector<double> w(2);
  Array2_D v(2, 2);
  SVDcmp_dp(a, w, v);
  EXPECT_EQ(w, std::vector<double>({1, 2}));  // not sorted
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      // U and V are both negated, and the signs cancel in the product: (-1) * 2 * (-1) = 2.
      EXPECT_EQ(a(i, j), i == j ? -1.0 : 0.0);
      EXPECT_EQ(v(i, j), i == j ? -1.0 : 0.0);
    }

  Array2_R s(1, 1, -3.0f);
  std::vector<float> ws(1);
  Array2_R vs(1, 1);
  SVDcmp_sp(s, ws, vs);
  EXPECT_EQ(ws[0], 3.0f);
  // Singular values are not negative, so the sign of -3 = (-1) * 3 * 1 ends up in U.
  EXPECT_EQ(s(0, 0), -1.0f);
  EXPECT_EQ(vs(0, 0), 1.0f);

  Array2_D z(3, 2);
  // The fill of 7 shows that the zeros in wz and the identity in vz are really written for a zero
  // matrix.
  std::vector<double> wz(2, 7.0);
  Array2_D vz(2, 2, 7.0);
  SVDcmp_dp(z, wz, vz);
  EXPECT_EQ(wz, std::vector<double>({0, 0}));
  EXPECT_EQ(vz.data, Array2_D::Identity(2).data);
  EXPECT_EQ(z.data, Array2_D::From_Rows({{1, 0}, {0, 1}, {0, 0}}).data);
}

TEST(SVD, DimensionErrorsLeaveArgumentsAlone) {
  const Array2_D a0 = Array2_D::From_Rows({{1, 2, 3}, {4, 5, 6}});
  Array2_D a = a0;
  // Three columns need three singular values. The fill of 9 reveals any write made before the size
  // check.
  std::vector<double> w_short(2, 9.0);
  Array2_D v(3, 3, 9.0);
  SVDcmp_dp(a, w_short, v);
  EXPECT_TRUE(Err_Numerics);
  EXPECT_EQ(Err_Numerics_Mess, " => Physical dimensions of arguments in SVDcmp_dp are not compatible");
  EXPECT_EQ(a.data, a0.data);
  EXPECT_EQ(w_short, std::vector<double>(2, 9.0));
  std::vector<double> w(3);
  Array2_D v_wide(3, 4, 9.0);
  SVDcmp_dp(a, w, v_wide);
  EXPECT_TRUE(Err_Numerics);
  EXPECT_EQ(v_wide.data, Array2_D(3, 4, 9.0).data);

  Array2_R af(2, 2);
  std::vector<float> wf(3);
  Array2_R vf(2, 2);
  SVDcmp_sp(af, wf, vf);
  EXPECT_EQ(Err_Numerics_Mess, " => Physical dimensions of arguments in SVDcmp_sp are not compatible");

  Array2_D none(4, 0), v0(0, 0);
  std::vector<double> w0;
  SVDcmp_dp(none, w0, v0);
  // An empty matrix is valid input, and success here also shows that the error from the earlier
  // calls does not linger.
  EXPECT_FALSE(Err_Numerics);
}

TEST(SVD, NonConvergenceIsReported) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Array2_D a = Array2_D::From_Rows({{1, 2}, {3, nan}});
  std::vector<double> w(2);
  Array2_D v(2, 2);
  SVDcmp_dp(a, w, v);
  EXPECT_TRUE(Err_Numerics);
  EXPECT_EQ(Err_Numerics_Mess, " => SVDcmp_dp: convergence not reached !");
  int32_t rank = 5;
  Rank_By_SVD_dp(Array2_D::From_Rows({{1, 2}, {3, nan}}), 0.0, rank);
  // The rank starts at 5, so 0 has to be stored when the decomposition fails.
  EXPECT_EQ(rank, 0);
  EXPECT_TRUE(Err_Numerics);
  Init_Err_Numerics();
}

TEST(SVD, RankHypotenuseOuterProduct) {
  const Array2_D d = Array2_D::From_Rows({{1, 0}, {0, 2}});
  struct Case {
    double tol;
    int32_t rank;
  };
  // The singular values are 1 and 2, and only those strictly above the tolerance count: 1.0 leaves
  // one and 2.0 leaves none.
  for (const Case c : {Case{1.5, 1}, Case{1.0, 1}, Case{2.0, 0}, Case{0.5, 2}, Case{-1.0, 2}}) {
    int32_t rank = -1;
    Rank_By_SVD_dp(d, c.tol, rank);
    EXPECT_EQ(rank, c.rank) << c.tol;
  }
  EXPECT_EQ(d.data, Array2_D::From_Rows({{1, 0}, {0, 2}}).data);
  int32_t rank = -1;
  // The second row is twice the first, so the rank is 2; the tolerance absorbs rounding in the
  // singular value that should vanish.
  Rank_By_SVD_sp(Array2_R::From_Rows({{1, 2, 3}, {2, 4, 6}, {1, 0, 1}}), 1e-5f, rank);
  EXPECT_EQ(rank, 2);

  EXPECT_EQ(Safe_Hypotenuse_dp(3, 4), 5.0);
  // Squaring 1e200 would overflow a double. The ratio is compared because an absolute margin means
  // little at this size.
  EXPECT_NEAR(Safe_Hypotenuse_dp(1e200, 1e200) / 1.4142135623730951e200, 1.0, 1e-15);
  EXPECT_EQ(Safe_Hypotenuse_dp(0, 0), 0.0);
  EXPECT_EQ(Safe_Hypotenuse_dp(1e-310, 1e-310), 0.0);  // below the smallest normal
  EXPECT_EQ(Safe_Hypotenuse_sp(-3, 4), 5.0f);
  // Adjacent floats near 5e30 lie about 3e23 apart, so the margin allows roughly three steps.
  EXPECT_NEAR(Safe_Hypotenuse_sp(3e30f, 4e30f), 5e30f, 1e24f);

  const Array2_R op = Outer_Product_sp(std::vector<float>{1, 2}, std::vector<float>{3, 4, 5});
  EXPECT_EQ(op.rows, 2);
  EXPECT_EQ(op.data, Array2_R::From_Rows({{3, 4, 5}, {6, 8, 10}}).data);
  EXPECT_EQ(Outer_Product_dp(std::vector<double>{}, std::vector<double>{1}).data.size(), 0u);
}

}  // namespace
}  // namespace vdl::numerics
