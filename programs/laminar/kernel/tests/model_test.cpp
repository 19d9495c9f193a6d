// The model's capacity check, existence probabilities, the real LU
// routines and the set-up helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "laminar/kernel/kernel.hpp"

namespace lk = laminar::kernel;

namespace {

// Row i of alpha holds the chances of what follows layer i+1, so each row sums to 1 by
// construction. With both arguments positive the stationary shares are a12 / (a12 + a21) and a21 /
// (a12 + a21).
void Two_Types(double a21, double a12) {
  lk::Reset_Model();
  lk::layer.n_layers = 2;
  lk::stacking.alpha[0][1] = a21;
  lk::stacking.alpha[0][0] = 1.0 - a21;
  lk::stacking.alpha[1][0] = a12;
  lk::stacking.alpha[1][1] = 1.0 - a12;
}

// The model is valid before the loop, and each case then breaks one thing in it, so a refusal can
// come only from that change. The printed message has to name the count or entry concerned, with
// subscripts counted from 1.
TEST(Capacities, EachCountIsCheckedWhereTheModelEnters) {
  lk::Reset_Model();
  lk::layer.n_layers = 2;
  lk::layer.n_unique_layers = 1;
  lk::layer.layer_equiv = {1, 1};
  lk::layer.layer_n_atoms[0] = 3;
  lk::stacking.recursive = true;
  EXPECT_TRUE(lk::Check_Model_Capacities());
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing and change the global
    // records.
    void (*spoil)();
  };
  const Case cases[] = {
      {"n_layers", [] { lk::layer.n_layers = 21; }},
      {"n_unique_layers", [] { lk::layer.n_unique_layers = 3; }},
      {"layer_equiv(2)", [] { lk::layer.layer_equiv[1] = 2; }},
      {"layer_n_atoms(1)", [] { lk::layer.layer_n_atoms[0] = 201; }},
      {"atom_name", [] { lk::layer.atom_name[0][1] = "ABCDE"; }},
      {"nint(l_cnt)",
       [] {
         // The count is a float and is judged after rounding; 5001 is refused.
         lk::stacking.explicit_seq = true;
         lk::stacking.l_cnt = 5001.0f;
       }},
      {"nint(l_cnt) = 0", [] { lk::stacking.recursive = false; }},
      {"layer_sequence(2)",
       [] {
         // Entries 1 and 3 are valid and only the middle one names a third layer where two exist,
         // so the message must point at entry 2.
         lk::stacking.explicit_seq = true;
         lk::stacking.l_cnt = 3.0f;
         lk::stacking.layer_sequence[0] = lk::stacking.layer_sequence[2] = 1;
         lk::stacking.layer_sequence[1] = 3;
       }},
  };
  for (const auto& c : cases) {
    // The records are global, so without these copies one case's damage would carry over and hide
    // what the next case tests.
    auto saved_layer = lk::layer;
    auto saved_stacking = lk::stacking;
    c.spoil();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(lk::Check_Model_Capacities()) << c.what;
    EXPECT_NE(testing::internal::GetCapturedStdout().find(c.what), std::string::npos) << c.what;
    lk::layer = saved_layer;
    lk::stacking = saved_stacking;
  }
}

TEST(ExistenceProbabilities, StationaryFractionsAndAbsorbingLayers) {
  // Balance of the flow between the types gives the shares: 2/3 * 0.3 = 1/3 * 0.6 = 0.2.
  Two_Types(0.3, 0.6);
  ASSERT_TRUE(lk::GET_G());
  EXPECT_NEAR(lk::layer.existence_prob[0], 2.0 / 3.0, 1e-14);
  EXPECT_NEAR(lk::layer.existence_prob[1], 1.0 / 3.0, 1e-14);

  // Rows that sum to 2 are divided by their sums.
  for (auto& row : lk::stacking.alpha)
    for (double& a : row) a *= 2.0;
  ASSERT_TRUE(lk::GET_G());
  EXPECT_NEAR(lk::layer.existence_prob[0], 2.0 / 3.0, 1e-14);

  // When no type ever changes into the other, any split is stationary; equal shares are expected,
  // and exactly.
  Two_Types(0.0, 0.0);
  ASSERT_TRUE(lk::GET_G());
  EXPECT_EQ(lk::layer.existence_prob[0], 0.5);
  EXPECT_EQ(lk::layer.existence_prob[1], 0.5);

  // The third layer only follows itself once reached, while the other two lose half their weight
  // to it at each step. Their shares must come out as exact zeros, not as small remainders.
  lk::Reset_Model();
  lk::layer.n_layers = 3;
  lk::stacking.alpha[0] = {0.2, 0.3, 0.5};
  lk::stacking.alpha[1] = {0.4, 0.1, 0.5};
  lk::stacking.alpha[2] = {0.0, 0.0, 1.0};
  ASSERT_TRUE(lk::GET_G());
  EXPECT_EQ(lk::layer.existence_prob[0], 0.0);
  EXPECT_EQ(lk::layer.existence_prob[2], 1.0);

  // A single type has share 1 even though its row sums to 0.5.
  lk::Reset_Model();
  lk::layer.n_layers = 1;
  lk::stacking.alpha[0][0] = 0.5;
  ASSERT_TRUE(lk::GET_G());
  EXPECT_EQ(lk::layer.existence_prob[0], 1.0);
}

TEST(RealLu, PivotingDeterminantAndSubstitution) {
  // The zero in the first pivot position forces a row exchange. The index records it counted from
  // 1, hence 2, and the determinant of the exchange is -1.
  double a[4] = {0.0, 1.0, 1.0, 0.0};
  int32_t index[2] = {};
  double d = 0.0;
  ASSERT_TRUE(lk::LUDCMP(a, index, 2, 2, d));
  EXPECT_EQ(index[0], 2);
  EXPECT_EQ(d, -1.0);

  // An identity matrix with an order that exchanges nothing stands for finished factors, so the
  // right-hand side must come back unchanged, including its leading zeros.
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int32_t order[3] = {1, 2, 3};
  double b[3] = {0.0, 0.0, 5.0};
  lk::LU_Back_Substitution(identity, b, order, 3, 3);
  EXPECT_EQ(b[0], 0.0);
  EXPECT_EQ(b[2], 5.0);

  // A general system: factor and solve reproduce the right-hand side.
  double m[9] = {2, 1, 1, 4, -6, 0, -2, 7, 2};
  // LUDCMP overwrites m with its factors and the substitution overwrites x with the solution, here
  // (1, 1, 2), so the check needs the matrix as it was.
  const double copy[9] = {2, 1, 1, 4, -6, 0, -2, 7, 2};
  int32_t idx[3] = {};
  ASSERT_TRUE(lk::LUDCMP(m, idx, 3, 3, d));
  // d is the whole determinant, not just the sign of the exchanges: 2 * (-12) - 1 * 8 + 1 * 16 =
  // -16.
  EXPECT_NEAR(d, -16.0, 1e-12);
  double x[3] = {5, -2, 9};
  lk::LU_Back_Substitution(m, x, idx, 3, 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(copy[3 * i] * x[0] + copy[3 * i + 1] * x[1] + copy[3 * i + 2] * x[2],
                (i == 0   ? 5
                 : i == 1 ? -2
                          : 9),
                1e-12);

  testing::internal::CaptureStdout();
  // The order must be refused before any element is read, since m holds only nine numbers.
  EXPECT_FALSE(lk::LUDCMP(m, idx, 101, 101, d));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Matrix too large for LUDCMP\n");
}

TEST(SetUpHelpers, MetricDampingAndNumbers) {
  lk::Reset_Model();
  lk::layer.cell_a = lk::layer.cell_b = 2.46;
  lk::layer.cell_c = 6.7;
  lk::layer.cell_gamma = 120.0 * lk::constants.deg2rad;
  lk::Set_Reciprocal_Metric();
  // a0 is 1 / (a^2 sin^2 gamma) = 1 / (6.0516 * 0.75). d0 carries the factor -2 cos gamma, which
  // is 1 at 120 degrees, so with equal edges all three agree; c0 is 1 / 6.7^2.
  EXPECT_NEAR(lk::constants.a0, 0.220328, 1e-6);
  EXPECT_NEAR(lk::constants.b0, 0.220328, 1e-6);
  EXPECT_NEAR(lk::constants.d0, 0.220328, 1e-6);
  EXPECT_NEAR(lk::constants.c0, 0.0222767, 1e-7);

  lk::layer.n_layers = 3;
  // A marker just outside the 3 by 3 block in use shows that the damping is filled in for the
  // model's layers only.
  lk::stacking.phase_damping[0][3] = 7.0;
  lk::Init_Phase_Damping();
  EXPECT_EQ(lk::stacking.phase_damping[2][2], 0.999);
  EXPECT_EQ(lk::stacking.phase_damping[0][3], 7.0);

  // A value within rounding of an integer counts as that integer, and negative values are lifted
  // into the range from 0 up to 1: -1.25 + 2 = 0.75.
  EXPECT_EQ(lk::Fractional_Part(2.999999), 0.0);
  EXPECT_EQ(lk::Fractional_Part(-1.25), 0.75);
  EXPECT_EQ(lk::Fractional_Part(-1.0), 0.0);

  double x = 0.5;
  bool flag = true;
  // The ratio 1.5005 / 0.5 = 3.001 is near enough to 3, while 1.6 / 0.5 = 3.2 is not. A base of
  // zero means none is known yet, and the first non-zero value becomes the base.
  EXPECT_TRUE(lk::Is_Multiple_Of(x, 1.5005, flag));
  EXPECT_FALSE(lk::Is_Multiple_Of(x, 1.6, flag));
  x = 0.0;
  EXPECT_TRUE(lk::Is_Multiple_Of(x, 2.5, flag));
  EXPECT_EQ(x, 2.5);
  EXPECT_FALSE(lk::Is_Multiple_Of(x, 0.0, flag));
  EXPECT_FALSE(flag);

  lk::layer.n_unique_layers = 1;
  lk::layer.layer_n_atoms[0] = 1;
  lk::layer.atom_pos[0][0] = {0.25, 0.5, 0.1};
  lk::Scale_Layer_Atoms();
  EXPECT_EQ(lk::layer.atom_pos[0][0][0], lk::constants.pi2 * 0.25);
  // The phase is built from positions already multiplied by 2 pi, so the scaling has to come
  // first: 2 pi * (2 * 0.25 + 1 * 0.5) = 2 pi.
  lk::Set_Atom_HK_Phase(2, 1);
  EXPECT_DOUBLE_EQ(lk::work.hk_phase[0][0], lk::constants.pi2);
}

TEST(SetUpHelpers, RandomProbabilitiesSumToOneAndTheBanner) {
  lk::Reset_Model();
  lk::layer.n_layers = 4;
  // No particular values are compared; the checks below hold for whatever numbers the generator
  // yields.
  lk::Seed_Platform_Random(7);
  ASSERT_TRUE(lk::Random_Stacking_Probabilities());
  for (int i = 0; i < 4; ++i) {
    double sum = 0.0;
    for (int j = 0; j < 4; ++j) {
      EXPECT_GE(lk::stacking.alpha[i][j], 0.0);
      sum += lk::stacking.alpha[i][j];
    }
    EXPECT_NEAR(sum, 1.0, 1e-15);
  }
  testing::internal::CaptureStdout();
  lk::Write_Laminar_Banner();
  const std::string banner = testing::internal::GetCapturedStdout();
  // The 21 lines of the banner and two empty records.
  EXPECT_EQ(std::count(banner.begin(), banner.end(), '\n'), 23);
  EXPECT_NE(banner.find("\n             _______ LAMINAR 2016 _______              \n"), std::string::npos);
  EXPECT_EQ(banner.substr(banner.size() - 2), "\n\n");
}

}  // namespace
