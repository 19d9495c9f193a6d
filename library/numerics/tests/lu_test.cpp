#include "vdl/numerics/lu.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "vdl/numerics/tests/fixture_tokens.hpp"

namespace vdl::numerics {
namespace {

using P = std::vector<int32_t>;

Array2_R Column_Major(int n, const std::vector<double>& v) {
  Array2_R a(n, n);
  for (std::size_t k = 0; k < v.size(); ++k) a.data[k] = static_cast<float>(v[k]);
  return a;
}

// Determinants and inverses of random matrices against LAPACK; A times the
// inverse is the identity.
TEST(LU, DeterminantAndInverseMatchReference) {
  testing::Tokens t("lu.txt");
  std::string word;
  int cases = 0;
  while (t.Next_Word(word)) {
    ASSERT_EQ(word, "lu");
    const int n = t.Count();
    const Array2_R a = Column_Major(n, t.Numbers(n * n));
    const double det_ref = t.Number();
    const std::vector<double> inv_ref = t.Numbers(n * n);

    float det = 0.0f;
    Determinant_R(a, n, det);
    EXPECT_NEAR(det, det_ref, 1e-4 * std::fabs(det_ref)) << "n=" << n;

    Array2_R b;
    bool singular = true;
    P perm;
    Invert_Matrix_LU(a, b, singular, &perm);
    ASSERT_FALSE(singular);
    ASSERT_EQ(b.rows, n);
    ASSERT_EQ(perm.size(), static_cast<std::size_t>(n));
    double scale = 0.0;
    for (double v : inv_ref) scale = std::max(scale, std::fabs(v));
    for (std::size_t k = 0; k < inv_ref.size(); ++k) EXPECT_NEAR(b.data[k], inv_ref[k], 2e-5 * n * scale);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int l = 0; l < n; ++l) s += static_cast<double>(a(i, l)) * b(l, j);
        EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 2e-5 * n * scale) << "n=" << n;
      }

    // The same system solved column by column with the factors.
    Array2_R lu = a;
    float d = 0.0f;
    LU_Decomposition(lu, d, singular, &perm);
    std::vector<float> e(static_cast<std::size_t>(n), 0.0f);
    e[0] = 1.0f;
    LU_Back_Substitution(lu, perm, e);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(e[static_cast<std::size_t>(i)], b(i, 0), 1e-6 * scale);

    // Gauss-Jordan gives the same inverse.
    Array2_R g = a;
    Invert_Matrix_Gauss_Jordan(g, n);
    for (std::size_t k = 0; k < inv_ref.size(); ++k) EXPECT_NEAR(g.data[k], inv_ref[k], 2e-5 * n * scale);
    ++cases;
  }
  EXPECT_EQ(cases, 5);
}

TEST(LU, PivotingParityAndPermutation) {
  struct Case {
    Array2_R a;
    float d;
    P perm;
    float det;
    bool singular;
  };
  const Case cases[] = {
      {Array2_R::Identity(2), 1.0f, {1, 2}, 1.0f, false},
      {Array2_R::From_Rows({{0, 1}, {1, 0}}), -1.0f, {2, 2}, -1.0f, false},
      // Equal scaled candidates keep row 1; the second pivot vanishes.
      {Array2_R::From_Rows({{1, 2}, {2, 4}}), 1.0f, {1, 2}, 0.0f, true},
      // An all-zero row stops before any factorisation.
      {Array2_R::From_Rows({{1, 2}, {0, 0}}), 1.0f, {1, 2}, 0.0f, true},
  };
  for (const Case& c : cases) {
    Array2_R a = c.a;
    float d = 0.0f;
    bool singular = !c.singular;
    P perm;
    LU_Decomposition(a, d, singular, &perm);
    EXPECT_EQ(d, c.d);
    EXPECT_EQ(perm, c.perm);
    EXPECT_EQ(singular, c.singular);
    float det = 5.0f;
    Determinant_R(c.a, 2, det);
    EXPECT_NEAR(det, c.det, 1e-6f);
  }

  Array2_R dep = Array2_R::From_Rows({{1, 2}, {2, 4}});
  float d = 0.0f;
  bool singular = false;
  LU_Decomposition(dep, d, singular);
  EXPECT_EQ(dep(1, 1), 1.0e-7f);  // replaced small pivot, factorisation completed
  EXPECT_EQ(dep(1, 0), 2.0f);

  Array2_R zero_row = Array2_R::From_Rows({{1, 2}, {0, 0}});
  const Array2_R kept = zero_row;
  LU_Decomposition(zero_row, d, singular);
  EXPECT_EQ(zero_row.data, kept.data);
}

TEST(LU, DeterminantsSmallAndComplex) {
  float det = 0.0f;
  Determinant_R(Array2_R::From_Rows({{2, 0}, {0, -3}}), 2, det);
  EXPECT_NEAR(det, -6.0f, 1e-5f);
  // Only the leading block is read.
  Determinant_R(Array2_R::From_Rows({{2, 0, 9}, {0, -3, 9}, {9, 9, 9}}), 2, det);
  EXPECT_NEAR(det, -6.0f, 1e-5f);

  using C = std::complex<float>;
  Array2_C c1(1, 1, C(0, 1));
  Determinant_C(c1, 1, det);
  EXPECT_NEAR(det, 1.0f, 1e-6f);
  c1(0, 0) = C(0, 2);
  Determinant_C(c1, 1, det);
  EXPECT_NEAR(det, 4.0f, 1e-5f);
  // |det| squared: det [[1+i, 2], [i, 1]] = 1 + i - 2i = 1 - i, modulus^2 = 2.
  Array2_C c2(2, 2);
  c2(0, 0) = C(1, 1);
  c2(0, 1) = C(2, 0);
  c2(1, 0) = C(0, 1);
  c2(1, 1) = C(1, 0);
  Determinant_C(c2, 2, det);
  EXPECT_NEAR(det, 2.0f, 1e-5f);
}

TEST(LU, InverseSingularCases) {
  Array2_R b;
  bool singular = false;
  Invert_Matrix_LU(Array2_R::From_Rows({{0, 1}, {1, 0}}), b, singular);
  EXPECT_FALSE(singular);
  EXPECT_EQ(b.data, Array2_R::From_Rows({{0, 1}, {1, 0}}).data);

  // Pivots pass the 1e-7 test but the determinant is below 1e-36.
  Array2_R tiny(6, 6);
  for (int i = 0; i < 6; ++i) tiny(i, i) = 5.0e-7f;
  float det = 0.0f;
  Determinant_R(tiny, 6, det);
  EXPECT_NEAR(det, 1.5625e-38f, 1e-40f);
  Invert_Matrix_LU(tiny, b, singular);
  EXPECT_TRUE(singular);
  EXPECT_EQ(b.data, tiny.data);  // the work matrix, not an inverse

  const Array2_R zero_row = Array2_R::From_Rows({{3, 1}, {0, 0}});
  P perm;
  Invert_Matrix_LU(zero_row, b, singular, &perm);
  EXPECT_TRUE(singular);
  EXPECT_EQ(b.data, zero_row.data);
  EXPECT_EQ(perm, P({1, 2}));
}

TEST(LU, BackSubstitutionAndGaussJordan) {
  std::vector<float> b{3.0f, 4.0f};
  LU_Back_Substitution(Array2_R::From_Rows({{2, 1}, {0, 4}}), P{1, 2}, b);
  EXPECT_EQ(b, std::vector<float>({1.0f, 1.0f}));
  std::vector<float> same{5.0f, -2.0f, 0.5f};
  LU_Back_Substitution(Array2_R::Identity(3), P{1, 2, 3}, same);
  EXPECT_EQ(same, std::vector<float>({5.0f, -2.0f, 0.5f}));
  // A permutation entry outside 1..n is refused: b is left as it was.
  LU_Back_Substitution(Array2_R::Identity(3), P{1, 7, 3}, same);
  EXPECT_EQ(same, std::vector<float>({5.0f, -2.0f, 0.5f}));

  Array2_R d = Array2_R::From_Rows({{2, 0}, {0, 4}});
  Invert_Matrix_Gauss_Jordan(d, 2);
  EXPECT_EQ(d.data, Array2_R::From_Rows({{0.5f, 0}, {0, 0.25f}}).data);
  Array2_R x = Array2_R::From_Rows({{0, 1}, {1, 0}});
  Invert_Matrix_Gauss_Jordan(x, 2);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_EQ(x(i, j), i == j ? 0.0f : 1.0f);
  Array2_R big = Array2_R::From_Rows({{2, 0, 7}, {0, 4, 8}, {5, 6, 9}});
  Invert_Matrix_Gauss_Jordan(big, 2);
  EXPECT_EQ(big.data, Array2_R::From_Rows({{0.5f, 0, 7}, {0, 0.25f, 8}, {5, 6, 9}}).data);
  Array2_R z(2, 2);
  Invert_Matrix_Gauss_Jordan(z, 2);
  EXPECT_FALSE(std::isfinite(z(0, 0)));
}

}  // namespace
}  // namespace vdl::numerics

namespace vdl::numerics {
namespace {

// The inverse column by column with the textbook substitutions on the
// factors: each element's sum in the order the inverse must keep.
Array2_R Inverse_By_Columns(const Array2_R& a) {
  Array2_R lu = a;
  float d = 0.0f;
  bool singular = false;
  P p;
  LU_Decomposition(lu, d, singular, &p);
  const int n = a.rows;
  Array2_R b(n, n);
  for (int k = 0; k < n; ++k) {
    b(k, k) = 1.0f;
    int first = -1;
    for (int i = 0; i < n; ++i) {
      const int q = p[static_cast<std::size_t>(i)] - 1;
      float t = b(q, k);
      b(q, k) = b(i, k);
      if (first >= 0) {
        for (int l = first; l < i; ++l) t -= lu(i, l) * b(l, k);
      } else if (t != 0.0f) {
        first = i;
      }
      b(i, k) = t;
    }
    for (int i = n - 1; i >= 0; --i) {
      float t = b(i, k);
      for (int l = i + 1; l < n; ++l) t -= lu(i, l) * b(l, k);
      b(i, k) = t / lu(i, i);
    }
  }
  return b;
}

// The inverse is bitwise that of the column-by-column substitutions, for
// sizes on both sides of the column blocks, with pivoting, and for a
// matrix with an infinite entry (whose NaNs must fall where they fall).
TEST(LU, InverseBitwiseAsColumnSubstitutions) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  for (int n : {1, 2, 3, 7, 15, 16, 17, 33, 50, 71}) {
    for (int weak_diagonal = 0; weak_diagonal < 2; ++weak_diagonal) {
      Array2_R a(n, n);
      for (auto& v : a.data) v = dist(gen);
      if (!weak_diagonal)
        for (int i = 0; i < n; ++i) a(i, i) += 0.5f * static_cast<float>(n);
      Array2_R b;
      bool singular = true;
      Invert_Matrix_LU(a, b, singular);
      ASSERT_FALSE(singular) << "n=" << n;
      const Array2_R ref = Inverse_By_Columns(a);
      ASSERT_EQ(b.rows, n);
      ASSERT_EQ(b.cols, n);
      EXPECT_EQ(0, std::memcmp(b.data.data(), ref.data.data(), ref.data.size() * sizeof(float))) << "n=" << n;
    }
  }
  // Infinite entries that leave signed zeros, NaNs and finite values side
  // by side in the inverse.
  for (auto [i, j] : {std::pair{1, 2}, std::pair{0, 3}, std::pair{3, 3}}) {
    Array2_R a = Array2_R::From_Rows({{2, 1, 0, 3}, {1, 4, 1, 0}, {0, 1, 5, 1}, {3, 0, 1, 6}});
    a(i, j) = std::numeric_limits<float>::infinity();
    Array2_R b;
    bool singular = true;
    Invert_Matrix_LU(a, b, singular);
    ASSERT_FALSE(singular);
    const Array2_R ref = Inverse_By_Columns(a);
    EXPECT_EQ(0, std::memcmp(b.data.data(), ref.data.data(), ref.data.size() * sizeof(float)))
        << i << "," << j;
  }
}

}  // namespace
}  // namespace vdl::numerics
