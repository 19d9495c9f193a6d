#include "vdl/numerics/lindep.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "vdl/numerics/state.hpp"

namespace vdl::numerics {
namespace {

using F = std::vector<float>;
using C = std::complex<float>;

TEST(LinearDependent, RealRowAndColumnForms) {
  struct Case {
    Array2_R b;
    int32_t nb, mb;
    F a;
    bool dependent;
  };
  const Case cases[] = {
      // Rows (1,0,0), (0,1,0).
      {Array2_R::From_Rows({{1, 0, 0}, {0, 1, 0}}), 2, 3, {1, 1, 0}, true},
      {Array2_R::From_Rows({{1, 0, 0}, {0, 1, 0}}), 2, 3, {0, 0, 1}, false},
      // One column (1,0,0).
      {Array2_R::From_Rows({{1}, {0}, {0}}), 3, 1, {2, 0, 0}, true},
      {Array2_R::From_Rows({{1}, {0}, {0}}), 3, 1, {0, 1, 0}, false},
      // Square: more vectors than components, decided without arithmetic.
      {Array2_R::Identity(3), 3, 3, {1, 2, 3}, true},
      // Empty set: the vector alone, its singular value against 1e-6.
      {Array2_R(0, 3), 0, 3, {1, 0, 0}, false},
      {Array2_R(0, 3), 0, 3, {1e-7f, 0, 0}, true},
      // A set dependent among itself makes every vector dependent.
      {Array2_R::From_Rows({{1, 2, 0, 0}, {1, 2, 0, 0}}), 2, 4, {0, 0, 1, 0}, true},
      // Only the leading block of a larger b takes part.
      {Array2_R::From_Rows({{1, 0, 0, 9}, {0, 1, 0, 9}, {9, 9, 9, 9}}), 2, 3, {0, 0, 1}, false},
  };
  for (const Case& c : cases) {
    bool dep = !c.dependent;
    Linear_DependentR(c.a, static_cast<int32_t>(c.a.size()), c.b, c.nb, c.mb, dep);
    EXPECT_EQ(dep, c.dependent) << c.nb << "x" << c.mb << " a0=" << c.a[0];
    EXPECT_FALSE(Err_Numerics);
  }
}

TEST(LinearDependent, IntegerAndComplex) {
  bool dep = false;
  Linear_DependentI(std::vector<int32_t>{2, 4, 6}, 3, Array2_I::From_Rows({{1, 2, 3}}), 1, 3, dep);
  EXPECT_TRUE(dep);
  Linear_DependentI(std::vector<int32_t>{2, 4, 7}, 3, Array2_I::From_Rows({{1, 2, 3}}), 1, 3, dep);
  EXPECT_FALSE(dep);

  // Row form: b = (1, i); a = i * b is dependent, (1, -i) is not.
  Array2_C row(1, 2);
  row(0, 0) = C(1, 0);
  row(0, 1) = C(0, 1);
  Linear_DependentC(std::vector<C>{C(0, 1), C(-1, 0)}, 2, row, 1, 2, dep);
  EXPECT_TRUE(dep);
  Linear_DependentC(std::vector<C>{C(1, 0), C(0, -1)}, 2, row, 1, 2, dep);
  EXPECT_FALSE(dep);

  // Column form: one column (1, i, 0); (1 + i) times it is dependent.
  Array2_C col(3, 1);
  col(0, 0) = C(1, 0);
  col(1, 0) = C(0, 1);
  Linear_DependentC(std::vector<C>{C(1, 1), C(-1, 1), C(0, 0)}, 3, col, 3, 1, dep);
  EXPECT_TRUE(dep);
  Linear_DependentC(std::vector<C>{C(1, 0), C(0, -1), C(0, 0)}, 3, col, 3, 1, dep);
  EXPECT_FALSE(dep);
  EXPECT_FALSE(Err_Numerics);
}

TEST(LinearDependent, DimensionErrors) {
  bool dep = false;
  Linear_DependentR(F{1, 0, 0}, 3, Array2_R(2, 3), 3, 3, dep);  // b has 2 rows, nb = 3
  EXPECT_TRUE(dep);
  EXPECT_TRUE(Err_Numerics);
  EXPECT_EQ(Err_Numerics_Mess, " Linear_DependentR: Error in dimension of input matrix or vector");
  dep = false;
  Linear_DependentR(F{1, 0}, 3, Array2_R(2, 3), 2, 3, dep);  // a shorter than na
  EXPECT_TRUE(dep);
  EXPECT_TRUE(Err_Numerics);

  dep = false;
  Linear_DependentI(std::vector<int32_t>{1, 2}, 2, Array2_I(3, 4), 3, 4, dep);
  EXPECT_TRUE(dep);
  EXPECT_EQ(Err_Numerics_Mess, " Linear_DependentI: input dimension of vector incompatible with matrix");
  Linear_DependentC(std::vector<C>(2), 2, Array2_C(3, 4), 3, 4, dep);
  EXPECT_EQ(Err_Numerics_Mess, " Linear_DependentC: input dimension of vector incompatible with matrix");

  // The next call starts clean.
  Linear_DependentR(F{0, 0, 1}, 3, Array2_R::From_Rows({{1, 0, 0}}), 1, 3, dep);
  EXPECT_FALSE(Err_Numerics);
  EXPECT_EQ(Err_Numerics_Mess, "");
  EXPECT_FALSE(dep);
}

}  // namespace
}  // namespace vdl::numerics
